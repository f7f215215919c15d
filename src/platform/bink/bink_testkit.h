#pragma once
// For tests of movie sound: the mixer pulled by hand and the strength of a
// tone in what it gave.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dsound/dsound.h"

namespace binktest {

inline std::vector<int16_t> Mix(DsDevice* device, uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    DsMixerRender(device, out.data(), frames);
    return out;
}

// The amplitude (0..1 of full scale) of a tone in the left channel of
// interleaved stereo at the mixer's rate (Goertzel).
inline double ToneLevel(const std::vector<int16_t>& stereo, double hz) {
    const size_t n = stereo.size() / 2;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / DS_MIX_RATE);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        double s0 = stereo[2 * i] / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return n ? std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) * 2.0 / (double)n : 0.0;
}

}  // namespace binktest
