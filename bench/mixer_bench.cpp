// The software mixer with 64 playing voices: time per 10 ms of output.
#include "platform/dsound/dsound.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_Mixer64Voices(benchmark::State& state) {
    DsDevice* dev = nullptr;
    DsCreateWithBackend(&dev, DS_BACKEND_HEADLESS);
    // a mix of the formats the game plays: mono and stereo, 22 and 44 kHz,
    // each voice at its own volume, pan and pitch
    std::vector<DsBuffer*> voices;
    for (int i = 0; i < 64; ++i) {
        uint16_t channels = (i & 1) ? 2 : 1;
        uint32_t rate = (i & 2) ? 22050 : 44100;
        uint16_t block = static_cast<uint16_t>(channels * 2);
        DsWaveFormat f{DS_FORMAT_PCM, channels, rate, rate * block, block, 16, 0};
        uint32_t bytes = rate * block;  // one second
        DsBufferDesc d{sizeof(DsBufferDesc),
                       DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRL3D,
                       bytes, 0, &f};
        DsBuffer* b = nullptr;
        DsCreateBuffer(dev, &d, &b);
        void* p1; void* p2; uint32_t n1, n2;
        DsBufferLock(b, 0, bytes, &p1, &n1, &p2, &n2, 0);
        int16_t* s = static_cast<int16_t*>(p1);
        for (uint32_t k = 0; k < n1 / 2; ++k) s[k] = static_cast<int16_t>((k * 37 + i * 101) % 20000 - 10000);
        DsBufferUnlock(b, p1, n1, p2, n2);
        DsBufferSetVolume(b, -100 * (i % 20));
        DsBufferSetPan(b, (i % 9 - 4) * 1000);
        DsBufferSetFrequency(b, rate + 37 * i);
        DsBufferPlay(b, DSBPLAY_LOOPING);
        voices.push_back(b);
    }
    std::vector<int16_t> out(441 * 2);
    for (auto _ : state) {
        DsMixerRender(dev, out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per 10 ms of output");
    DsRelease(dev);
}
BENCHMARK(BM_Mixer64Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
