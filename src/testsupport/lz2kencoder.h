#pragma once
// An -lh5- encoder for tests and benchmarks that need LZ2K blocks beyond
// the shared vectors: greedy LZ77 over the 8 KB window, one Huffman block a
// call. The engine only decodes.
#include "testsupport/pakwriter.h"

namespace testsupport {

// The payload for data of at most 32768 bytes; the data itself when coding
// would not make it shorter.
Bytes Lz2kEncodePayload(const Bytes& data);
// A literal (c below 256) or a copy of c - 253 bytes from dist + 1 back.
struct Lz2kToken {
    uint16_t c;
    uint16_t dist;
};
// The payload that codes the tokens as they stand, a Huffman block for each
// codesPerBlock of them (at most 65535), for streams the greedy search does
// not make: copies from before the first byte, skewed codes, short blocks.
Bytes Lz2kEncodeTokens(const std::vector<Lz2kToken>& tokens, size_t codesPerBlock = 0xFFFF);
// Whole blocks of at most blockSize bytes each.
std::vector<Bytes> Lz2kEncodeBlocks(const Bytes& data, size_t blockSize = 32768);

}  // namespace testsupport
