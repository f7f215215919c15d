#pragma once
// Test helpers for the sound tests: WAV files written on the fly and a
// headless pull of the mixer.
#include "pc/streamplayer.h"
#include "pc/wavwriter.h"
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

using WavShape = WavWriterShape;

// A RIFF WAVE image around data.
inline std::vector<uint8_t> MakeWav(const WavShape& s, const std::vector<uint8_t>& data) { return WavImage(s, data); }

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
