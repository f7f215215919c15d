// Loading a written scene file of about 24 MB (a large vertex buffer,
// textures and a few thousand objects) on the headless device: the whole
// load (read, device part, fix-ups, checks, binding, display registration)
// and its free, beside a plain read of the same file's bytes. Bytes per
// second are the file's size over the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace sw = scenewriter;

namespace {

constexpr u32 kObjects = 4000;
constexpr u32 kVertexBytes = 20u << 20;
constexpr u32 kMemory = 96u << 20;

// The example's materials and textures, kObjects quads drawn from one
// vertex buffer of kVertexBytes, and four 256 x 256 textures more.
sw::Scene Large() {
    sw::Scene s = scenetest::Example();
    for (int i = 0; i < 4; ++i) {
        sw::Texture t;
        t.dds = testsupport::DdsImage({256, 256, 1, testsupport::DdsPixels::kArgb8888, 0xFF102030u + (u32)i, false});
        s.textures.push_back(t);
    }
    return scenetest::ManyObjects(s, kObjects, kVertexBytes);
}

struct Fixture {
    std::string dir;
    std::string path;
    u64 bytes = 0;
    u8* memory = nullptr;
    scenetest::SceneRig* rig = nullptr;
    bool ok = false;
    Fixture() {
        VxReportSetSink([](VxReportKind, const char*) {});
        char tmpl[] = "/tmp/bmscenebenchXXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        path = dir + "/large_pc.gsc";  // the name the platform suffix makes of "large.gsc"
        const sw::Bytes file = sw::WriteScene(Large());
        bytes = file.size();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) return;
        std::fclose(f);
        VxFileInit();
        VxFileSetDataPath((dir + "/").c_str());
        if (!scenetest::HeadlessDeviceOpen(640, 480)) return;
        D3dHeadlessSetCallLog(VxPcDev.device, false);
        memory = (u8*)VxLowHeapAlloc(kMemory);
        rig = new scenetest::SceneRig();
        ok = memory != nullptr;
    }
    ~Fixture() {
        delete rig;
        if (memory) VxLowHeapFree(memory);
        scenetest::HeadlessDeviceClose();
        VxFileSetDataPath("");
        if (!path.empty()) std::remove(path.c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_SceneLoad(benchmark::State& state) {
    Fixture& f = F();
    if (!f.ok) return state.SkipWithError("no headless device or scene file");
    for (auto _ : state) {
        u8* cursor = f.memory;
        VxScene* s = VxSceneLoadNamed("large.gsc", &cursor, f.memory + kMemory);
        if (!s) return state.SkipWithError("the scene was refused");
        benchmark::DoNotOptimize(s);
        VxSceneFree(s);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
    state.counters["file_MB"] = (double)f.bytes / (1 << 20);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    Fixture& f = F();
    if (!f.ok) return state.SkipWithError("no scene file");
    std::vector<u8> buffer(f.bytes);
    for (auto _ : state) {
        const int fd = open(f.path.c_str(), O_RDONLY);
        u64 got = 0;
        for (ssize_t n; fd >= 0 && got < f.bytes && (n = read(fd, buffer.data() + got, f.bytes - got)) > 0;) got += (u64)n;
        if (fd >= 0) close(fd);
        if (got != f.bytes) return state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
