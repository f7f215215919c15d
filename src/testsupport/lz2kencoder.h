#pragma once
// An -lh5- encoder for tests and benchmarks that need LZ2K blocks beyond
// the shared vectors: greedy LZ77 over the 8 KB window, one Huffman block a
// call. The engine only decodes.
#include "testsupport/pakwriter.h"

namespace testsupport {

// The payload for data of at most 32768 bytes; the data itself when coding
// would not make it shorter.
Bytes Lz2kEncodePayload(const Bytes& data);
// Whole blocks of at most blockSize bytes each.
std::vector<Bytes> Lz2kEncodeBlocks(const Bytes& data, size_t blockSize = 32768);

}  // namespace testsupport
