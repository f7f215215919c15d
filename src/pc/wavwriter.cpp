// RIFF WAVE files, little-endian: "RIFF", "WAVE", the fmt chunk and the data.
#include "pc/wavwriter.h"

#include <cstring>

namespace {

// Low byte first whatever the host's order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(std::vector<u8>* v, u32 x) {
    for (int i = 0; i < 4; ++i) v->push_back(static_cast<u8>(x >> (8 * i)));
}
void Put16(std::vector<u8>* v, u16 x) {
    v->push_back(static_cast<u8>(x));
    v->push_back(static_cast<u8>(x >> 8));
}
// Takes exactly four characters and no terminator, so id must have at least four.
void PutId(std::vector<u8>* v, const char* id) {
    for (int i = 0; i < 4; ++i) v->push_back(static_cast<u8>(id[i]));
}

constexpr u32 kExtraChunkSize = 5;
constexpr u8 kExtraChunkByte = 0x55;

}  // namespace

std::vector<u8> WavImage(const WavWriterShape& s, const std::vector<u8>& data) {
    std::vector<u8> v;
    PutId(&v, "RIFF");
    // Placeholder, filled in once the total size is known.
    Put32(&v, 0);
    PutId(&v, "WAVE");
    if (s.extraChunk) {
        PutId(&v, s.extraChunk);
        Put32(&v, kExtraChunkSize);
        for (u32 i = 0; i < kExtraChunkSize; ++i) v.push_back(kExtraChunkByte);
    }
    PutId(&v, "fmt ");
    Put32(&v, s.fmtLength);
    const u16 block = static_cast<u16>(s.channels * s.bits / 8);
    std::vector<u8> fmt;
    Put16(&fmt, s.tag);
    Put16(&fmt, s.channels);
    Put32(&fmt, s.rate);
    Put32(&fmt, s.rate * block);
    Put16(&fmt, block);
    Put16(&fmt, s.bits);
    // Padded to at least 16 so that a shorter fmtLength can cut it: 14 drops the bits field, 18
    // adds two zero bytes.
    fmt.resize(s.fmtLength < 16 ? 16 : s.fmtLength, 0);
    v.insert(v.end(), fmt.begin(), fmt.begin() + s.fmtLength);
    PutId(&v, "data");
    Put32(&v, s.dataClaim < 0 ? static_cast<u32>(data.size()) : static_cast<u32>(s.dataClaim));
    v.insert(v.end(), data.begin(), data.end());
    // The RIFF size leaves out its own 8-byte header: 40 data bytes make an 84-byte file and a
    // size of 76.
    const u32 riff = static_cast<u32>(v.size() - 8);
    std::memcpy(v.data() + 4, &riff, 4);
    return v;
}
