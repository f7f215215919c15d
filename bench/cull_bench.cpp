// Culling a written scene of 5,000 boxes (a 71 x 71 field, 3 units apart)
// in a box tree split down to leaves of 8, from 100 camera positions on a
// ring around and inside the field, against a brute-force loop that tests
// every object's box (with the tree's own object test in one batched call,
// by vector registers and by scalars; with the public one-box test called
// for each box, which pays its dispatch and count each time; and with the
// per-object clip's test). Each iteration runs the 100 frames; "frames" is
// frames a second, so microseconds a frame is 1e6 / frames.
// BM_TreeBesideBruteForce runs them by turns and gives the ratios, which
// hold steady on a loaded machine where the separate times do not, and the
// tree's eight-lane path beside its four-lane one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxvisscenes_testkit.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kObjects = 5000;
constexpr int kViews = 100;

struct Bench {
    VxScene* scene = nullptr;
    u8* codes = nullptr;
    VxCamera cameras[kViews];
    scenetest::SceneRig* rig = nullptr;
};
Bench g;

bool SetUp() {
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!scenetest::HeadlessDeviceOpen(640, 480)) return std::fprintf(stderr, "cull_bench: no device\n"), false;
    VxSineTableInit();
    VxRndrViewportReset();
    VxRndrSetScreenSize(640, 480);
    VxRenderStateInit();
    VxCameraSystemInit();
    g.rig = new scenetest::SceneRig();
    scenewriter::Scene d = vistest::Boxes(kObjects, 3.0f);
    d.treeLeafSize = 8;
    vistest::KdOrder(&d, 8);
    d.zone = false;
    const scenewriter::Bytes file = scenewriter::WriteScene(d);
    const u32 bytes = (u32)file.size() * 2 + (1u << 20);
    u8* memory = (u8*)VxMemAlloc(bytes, "cullbench", __LINE__);
    u8* cursor = memory;
    g.scene = VxSceneLoadMemory(file.data(), (u32)file.size(), &cursor, memory + bytes);
    g.codes = (u8*)VxMemAlloc(VX_SCENE_CODE_BUFFER_BYTES, "cullbench", __LINE__);
    if (!g.scene || !g.codes) return std::fprintf(stderr, "cull_bench: the scene of %u bytes did not load\n", (u32)file.size()), false;
    // Half the views from a ring outside the field looking across it, half
    // from inside at eye height looking outwards.
    for (int i = 0; i < kViews; ++i) {
        const f32 a = (f32)i * 6.2831853f / (kViews / 2);
        VxCameraSetDefaults(&g.cameras[i]);
        g.cameras[i].zFar = 400.0f;
        if (i < kViews / 2)
            g.cameras[i].matrix = vistest::LookAt({150 * std::cos(a), 20, 150 * std::sin(a)}, {0, 0, 0});
        else
            g.cameras[i].matrix = vistest::LookAt({20 * std::cos(a), 2, 20 * std::sin(a)}, {100 * std::cos(a + 1), 1, 100 * std::sin(a + 1)});
    }
    state = 1;
    return true;
}

// The hundred frames of a tree cull.
void TreeFrames() {
    for (int v = 0; v < kViews; ++v) {
        VxCameraSet(&g.cameras[v]);
        benchmark::DoNotOptimize(VxWorldRenderSetup(g.scene, g.codes, VX_SCENE_CODE_BUFFER_BYTES));
    }
}

// The hundred frames of a brute-force test of every object's box with the
// tree's object test, all boxes in one call, on the current box-test path.
void BruteFrames() {
    const VxBoxTree* t = g.scene->setup.boxTree.Get();
    for (int v = 0; v < kViews; ++v) {
        VxCameraSet(&g.cameras[v]);
        VxBoxTreeSetCamera();
        std::memset(g.codes, 0, VX_SCENE_CODE_BUFFER_BYTES);
        VxBoxTreeTestBoxes(t->objectBoxes.Get(), t->objectList.Get(), kObjects, 400.0f, g.codes,
                           VX_SCENE_CODE_BUFFER_BYTES);
        benchmark::DoNotOptimize(g.codes[0]);
    }
}

// The same with the public one-box test called for each box.
void OneByOneFrames() {
    const VxBoxTree* t = g.scene->setup.boxTree.Get();
    const VxVec4* boxes = t->objectBoxes.Get();
    for (int v = 0; v < kViews; ++v) {
        VxCameraSet(&g.cameras[v]);
        VxBoxTreeSetCamera();
        std::memset(g.codes, 0, VX_SCENE_CODE_BUFFER_BYTES);
        for (u32 k = 0; k < kObjects; ++k) {
            const u32 c = VxBoxTreeTestBox((const VxVec*)&boxes[2 * k], (const VxVec*)&boxes[2 * k + 1], 400.0f, 1);
            g.codes[t->objectList[k] >> 2] |= (u8)(c << ((t->objectList[k] & 3) * 2));
        }
        benchmark::DoNotOptimize(g.codes[0]);
    }
}

// The tree's cull by eight-lane or four-lane vector registers (range 2 or
// 1) or by scalars (range 0).
void BM_TreeCull(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no scene");
    const int was = VxBoxTreeSetVectorPath((int)state.range(0));
    if (VxBoxTreeVectorPath() != (int)state.range(0)) return state.SkipWithError("no vector path here");
    u64 tested = 0;
    for (auto _ : state) {
        VxBoxTreeResetCount();
        TreeFrames();
        tested += VxBoxTreeBoxesTested();
    }
    VxBoxTreeSetVectorPath(was);
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["boxes_a_frame"] = (f64)tested / (f64)(state.iterations() * kViews);
    state.counters["frames"] = benchmark::Counter((f64)state.iterations() * kViews, benchmark::Counter::kIsRate);
}

// Every object's box with the same test the tree uses at object level, in
// one batched call, by eight-lane or four-lane vector registers (range 2 or
// 1) or by scalars (range 0: the same codes, with early outs that a plain
// loop over neighbouring boxes predicts well). The fastest is the honest
// brute force.
void BM_BruteForce(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no scene");
    const int was = VxBoxTreeSetVectorPath((int)state.range(0));
    if (VxBoxTreeVectorPath() != (int)state.range(0)) return state.SkipWithError("no vector path here");
    for (auto _ : state) BruteFrames();
    VxBoxTreeSetVectorPath(was);
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["frames"] = benchmark::Counter((f64)state.iterations() * kViews, benchmark::Counter::kIsRate);
}

// The same boxes through the public one-box test, one call each, on the
// widest path.
void BM_BruteForceOneByOne(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no scene");
    for (auto _ : state) OneByOneFrames();
    state.SetItemsProcessed(state.iterations() * kViews);
    state.counters["frames"] = benchmark::Counter((f64)state.iterations() * kViews, benchmark::Counter::kIsRate);
}

void ClipTestFrames();

// The tree's cull (widest path), the brute force (the fastest of its
// batched paths), the brute force with the per-object clip's test and the
// tree's cull on the four-lane path by turns, a hundred frames each, so that
// all see the same load on a shared machine: the medians of microseconds a
// frame, of the brute forces' times over the tree's and of the eight-lane
// tree's time over the four-lane one's.
void BM_TreeBesideBruteForce(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no scene");
    const int was = VxBoxTreeSetVectorPath(99);
    const int widest = VxBoxTreeVectorPath();
    std::vector<f64> tree, brute, ratio, clip, clipRatio, four, wideOverFour;
    auto micros = [](auto run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<f64, std::micro>(std::chrono::steady_clock::now() - start).count() / kViews;
    };
    for (auto _ : state) {
        VxBoxTreeSetVectorPath(widest);
        const f64 t = micros(TreeFrames);
        f64 best = micros(BruteFrames);
        for (int path = widest - 1; path >= 0; --path) {
            VxBoxTreeSetVectorPath(path);
            best = std::min(best, micros(BruteFrames));
        }
        const f64 c = micros(ClipTestFrames);
        VxBoxTreeSetVectorPath(widest > 1 ? 1 : widest);
        const f64 t4 = micros(TreeFrames);
        tree.push_back(t), brute.push_back(best), ratio.push_back(best / t), clip.push_back(c), clipRatio.push_back(c / t);
        four.push_back(t4), wideOverFour.push_back(t / t4);
    }
    VxBoxTreeSetVectorPath(was);
    auto median = [](std::vector<f64> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["tree_us"] = median(tree);
    state.counters["brute_us"] = median(brute);
    state.counters["brute_over_tree"] = median(ratio);
    state.counters["clip_us"] = median(clip);
    state.counters["clip_over_tree"] = median(clipRatio);
    state.counters["tree4_us"] = median(four);
    state.counters["tree8_over_tree4"] = median(wideOverFour);
}

// Every object's box with the per-object clip's test (the camera's box
// test by centre and half extents), as a display without a tree is clipped.
void ClipTestFrames() {
    const VxBoxTree* t = g.scene->setup.boxTree.Get();
    const VxVec4* boxes = t->objectBoxes.Get();
    for (int v = 0; v < kViews; ++v) {
        VxCameraSet(&g.cameras[v]);
        std::memset(g.codes, 0, VX_SCENE_CODE_BUFFER_BYTES);
        for (u32 k = 0; k < kObjects; ++k) {
            const u32 c = (u32)VxCameraTestBoxFar((const VxVec*)&boxes[2 * k], (const VxVec*)&boxes[2 * k + 1], 400.0f);
            g.codes[t->objectList[k] >> 2] |= (u8)(c << ((t->objectList[k] & 3) * 2));
        }
        benchmark::DoNotOptimize(g.codes[0]);
    }
}

void BM_BruteForceClipTest(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no scene");
    for (auto _ : state) ClipTestFrames();
    state.counters["frames"] = benchmark::Counter((f64)state.iterations() * kViews, benchmark::Counter::kIsRate);
}

// The camera changes alone, which both figures above include.
void BM_CameraOnly(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no scene");
    for (auto _ : state)
        for (int v = 0; v < kViews; ++v) {
            VxCameraSet(&g.cameras[v]);
            VxBoxTreeSetCamera();
        }
    state.counters["frames"] = benchmark::Counter((f64)state.iterations() * kViews, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TreeCull)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForce)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceOneByOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceClipTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeBesideBruteForce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
