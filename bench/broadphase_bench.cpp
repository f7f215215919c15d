// Broad-phase update: every box of a field of moving boxes gets its new box
// once per update, and the encounter list is drained as the scene would.
// The field keeps one density of unit boxes at every size, each box moving
// a fixed small step, so the boxes whose projections a box passes on an
// axis grow with the field's side: the adjacent exchanges of end points an
// update makes grow as n^(5/3) (n boxes, side n^(1/3)), ten times for four
// times the boxes, while the encounters grow as n. Counters: exchanges and
// encounters an update, and the time an exchange takes (seconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"

namespace {

constexpr size_t kHeap = 32u << 20;

void BM_BroadPhaseUpdate(benchmark::State& state) {
    const int n = (int)state.range(0);
    u8* block = static_cast<u8*>(OsLowMemReserve(kHeap));
    if (!block) {
        state.SkipWithError("no low memory");
        return;
    }
    VxPtr32<u8> cursor = block, end = block + kHeap;
    RigoHeapInit(&cursor, &end);
    BroadPhase* bp = new BroadPhase(n);
    // The same density of unit boxes at every size.
    const f32 side = 40.0f * std::cbrt(n / 1000.0f);
    std::mt19937 gen(7);
    std::uniform_real_distribution<f32> place(-side * 0.5f, side * 0.5f), speed(-0.05f, 0.05f);
    std::vector<Collider> colliders(n, Collider(nullptr));
    std::vector<VuVec> pos(n), vel(n);
    for (int i = 0; i < n; ++i) {
        pos[i] = VuVec(place(gen), place(gen), place(gen));
        vel[i] = VuVec(speed(gen), speed(gen), speed(gen));
        bp->AddCollider(&colliders[i], pos[i].Sub(VuVec(0.5f, 0.5f, 0.5f)), pos[i].Add(VuVec(0.5f, 0.5f, 0.5f)));
    }
    bp->encounterCount = 0;
    const VuVec h(0.5f, 0.5f, 0.5f);
    s64 encounters = 0;
    const u64 exchangesBefore = bp->exchanges;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            VuVec& p = pos[i];
            p.AddAssign(vel[i]);
            if (std::fabs(p.x) > side * 0.5f) vel[i].x = -vel[i].x;
            if (std::fabs(p.y) > side * 0.5f) vel[i].y = -vel[i].y;
            if (std::fabs(p.z) > side * 0.5f) vel[i].z = -vel[i].z;
            colliders[i].SetAABB(p.Sub(h), p.Add(h));
        }
        encounters += bp->encounterCount;
        bp->encounterCount = 0;
    }
    state.counters["encounters/update"] =
        benchmark::Counter((double)encounters / (double)state.iterations());
    const double exchanges = (double)(bp->exchanges - exchangesBefore);
    state.counters["exchanges/update"] = benchmark::Counter(exchanges / (double)state.iterations());
    state.counters["time/exchange"] = benchmark::Counter(exchanges, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    OsLowMemRelease(block, kHeap);
}

}  // namespace

BENCHMARK(BM_BroadPhaseUpdate)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
