#pragma once
// The writer of RIFF WAVE files beside the reader: the sample-data tool
// writes its synthesised sounds with it, the sound tests their fixtures
// (with the faulty shapes the reader must refuse).
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

struct WavWriterShape {
    u16 tag = 1;                       // 1: PCM
    u16 channels = 2;
    u32 rate = 44100;
    u16 bits = 16;
    u32 fmtLength = 16;                // length field of the fmt chunk
    s32 dataClaim = -1;                // data length field, -1: the true length
    const char* extraChunk = nullptr;  // id of a 5-byte chunk before fmt
};

// The file's bytes around the sample data.
std::vector<u8> WavImage(const WavWriterShape& shape, const std::vector<u8>& data);
