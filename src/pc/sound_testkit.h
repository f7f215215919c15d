#pragma once
// Test helpers for the sound tests: WAV files written on the fly and a
// headless pull of the mixer.
#include "pc/streamplayer.h"
#include "platform/dsound/dsound.h"
#include "platform/os/osfile.h"
#include "testsupport/wait_testkit.h"
#include "vx2api/vxcore/vxfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace soundtest {

inline void Put32(std::vector<uint8_t>* v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v->push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>* v, uint16_t x) {
    v->push_back(static_cast<uint8_t>(x));
    v->push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutId(std::vector<uint8_t>* v, const char* id) { v->insert(v->end(), id, id + 4); }

struct WavShape {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t fmtLength = 16;          // length field of the fmt chunk
    int32_t dataClaim = -1;           // data length field, -1 = the true length
    const char* extraChunk = nullptr; // id of a chunk before fmt (5 bytes long)
};

// A RIFF WAVE image around data.
inline std::vector<uint8_t> MakeWav(const WavShape& s, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> v;
    PutId(&v, "RIFF");
    Put32(&v, 0);
    PutId(&v, "WAVE");
    if (s.extraChunk) {
        PutId(&v, s.extraChunk);
        Put32(&v, 5);
        for (int i = 0; i < 5; ++i) v.push_back(0x55);
    }
    PutId(&v, "fmt ");
    Put32(&v, s.fmtLength);
    uint16_t block = static_cast<uint16_t>(s.channels * s.bits / 8);
    std::vector<uint8_t> fmt;
    Put16(&fmt, s.tag);
    Put16(&fmt, s.channels);
    Put32(&fmt, s.rate);
    Put32(&fmt, s.rate * block);
    Put16(&fmt, block);
    Put16(&fmt, s.bits);
    fmt.resize(s.fmtLength < 16 ? 16 : s.fmtLength, 0);
    v.insert(v.end(), fmt.begin(), fmt.begin() + s.fmtLength);
    PutId(&v, "data");
    Put32(&v, s.dataClaim < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(s.dataClaim));
    v.insert(v.end(), data.begin(), data.end());
    uint32_t riff = static_cast<uint32_t>(v.size() - 8);
    std::memcpy(v.data() + 4, &riff, 4);
    return v;
}

// Stereo 16-bit frames where left = k * 7 - 20000 wrapped and right = -left.
inline int16_t PatternLeft(uint32_t k) { return static_cast<int16_t>((k * 7) % 40000 - 20000); }
inline std::vector<uint8_t> StereoPattern(uint32_t frames) {
    std::vector<uint8_t> d(frames * 4);
    for (uint32_t k = 0; k < frames; ++k) {
        int16_t l = PatternLeft(k), r = static_cast<int16_t>(-l);
        std::memcpy(&d[k * 4], &l, 2);
        std::memcpy(&d[k * 4 + 2], &r, 2);
    }
    return d;
}

inline std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    OsPathCacheFlush();  // the host layer caches folder listings
    return name;
}

inline std::string TempDir() {
    const char* t = std::getenv("TEST_TMPDIR");
    std::string d = t ? t : "/tmp";
    if (d.back() != '/') d += '/';
    return d;
}

// A data folder of the running test's own; file names below are relative.
inline std::string UseDataDir() {
    std::string d = TempDir() + "snd_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    ::mkdir(d.c_str(), 0755);
    VxFileSetDataPath(d.c_str());
    return d;
}

// Waits until the player's thread has run every queued command.
inline bool Settle(StreamPlayer* p) {
    return testsupport::WaitUntil([p] { return StreamPlayerQueued(p) == 0; });
}

// Waits until the player's thread has handled more than rounds notifications.
inline bool AwaitNotify(StreamPlayer* p, u32 rounds) {
    return testsupport::WaitUntil([p, rounds] { return StreamPlayerNotifyRounds(p) > rounds; });
}

}  // namespace soundtest
