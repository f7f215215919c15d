// The processor time of one movie frame at 640 x 480 in the video library:
// decode, conversion and the copy into a texture's memory, as the movie
// player asks for them, with the sound track decoded by its feeder (the
// mixer is pulled one frame's worth of sound per frame). Process time, so
// the feeder thread counts.
//
//   cmake -S . -B build/bench -G Ninja -DBM_BENCH=ON -DBM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/bench -j4 --target movie_bench && ./build/bench/bench/movie_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bink/bink.h"
#include "platform/bink/binkclip.h"
#include "platform/dsound/dsound.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480, kFrames = 90, kFps = 30;

// Moving shapes over grain, so the codec has real work in every frame.
void Scene(uint32_t frame, uint32_t w, uint32_t h, uint8_t* p, void*) {
    uint32_t seed = frame * 2654435761u;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x, p += 4) {
            seed = seed * 1664525u + 1013904223u;
            int grain = (int)(seed >> 28) - 8;
            double fx = (double)x / w, fy = (double)y / h, t = frame / 30.0;
            int r = (int)(128 + 100 * std::sin(6.0 * fx + 2.0 * t)) + grain;
            int g = (int)(128 + 100 * std::sin(5.0 * fy - 1.5 * t)) + grain;
            int b = ((x + frame * 4) / 32 + (y + frame * 2) / 32) % 2 ? 220 : 40;
            p[0] = (uint8_t)std::clamp(b + grain, 0, 255);
            p[1] = (uint8_t)std::clamp(g, 0, 255);
            p[2] = (uint8_t)std::clamp(r, 0, 255);
            p[3] = 255;
        }
}

std::string Clip(const char* codec) {
    std::string path = "/tmp/movie_bench_" + std::to_string(getpid()) + "_" + codec + ".bik";
    BinkClipDesc d = BinkClipDefaults(kWidth, kHeight, kFrames, Scene);
    d.videoCodec = codec;
    d.fps = kFps;
    d.trackCount = 1;
    d.tracks[0] = {1, 440.0f, 0.5f};
    char error[256] = {};
    if (!BinkClipWrite(path.c_str(), &d, error)) std::fprintf(stderr, "movie_bench: %s\n", error);
    return path;
}

// tile: 0 copies the whole picture into one texture, else into tiles of that size.
void Frames(benchmark::State& state, const char* codec, uint32_t tile) {
    std::string path = Clip(codec);
    DsDevice* sound = nullptr;
    DsCreateWithBackend(&sound, DS_BACKEND_HEADLESS);
    BinkSetSoundSystem(BinkOpenDirectSound, sound);
    BinkMovie* m = BinkOpen(path.c_str(), 0);
    if (!m) {
        state.SkipWithError(BinkGetError());
        DsRelease(sound);
        return;
    }
    std::vector<uint8_t> texture((size_t)kWidth * kHeight * 4);
    std::vector<int16_t> mixed(DS_MIX_RATE / kFps * 2);
    for (auto _ : state) {
        BinkDoFrame(m);
        if (!tile) {
            BinkCopyToBufferRect(m, texture.data(), kWidth * 4, kHeight, 0, 0, 0, 0, kWidth, kHeight,
                                 BINK_COPY_X8R8G8B8 | BINK_COPY_ALL);
        } else {
            for (uint32_t y = 0; y < kHeight; y += tile)
                for (uint32_t x = 0; x < kWidth; x += tile)
                    BinkCopyToBufferRect(m, texture.data(), (int32_t)tile * 4, tile, 0, 0, x, y,
                                         std::min(tile, kWidth - x), std::min(tile, kHeight - y),
                                         BINK_COPY_X8R8G8B8 | BINK_COPY_ALL);
        }
        DsMixerRender(sound, mixed.data(), DS_MIX_RATE / kFps);
        benchmark::DoNotOptimize(texture.data());
        if (m->frameNum == m->frames) {
            state.PauseTiming();
            BinkGoto(m, 1, 0);
            state.ResumeTiming();
        } else {
            BinkNextFrame(m);
        }
    }
    BinkClose(m);
    DsRelease(sound);
    std::remove(path.c_str());
}

void BM_Frame640x480Mpeg4(benchmark::State& s) { Frames(s, "mpeg4", 0); }
void BM_Frame640x480Mpeg4Tiles(benchmark::State& s) { Frames(s, "mpeg4", 256); }
void BM_Frame640x480Ffv1(benchmark::State& s) { Frames(s, "ffv1", 0); }

BENCHMARK(BM_Frame640x480Mpeg4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Frame640x480Mpeg4Tiles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Frame640x480Ffv1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
