// The render-state block's emit: with nothing changed since the list last
// received the state it is one comparison of the global revision; beside it
// the cost of emitting one changed part (a tint, the lights), with the
// setter, and the setter alone. Figures are ns per emit.
#include <benchmark/benchmark.h>

#include <cstring>

#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// One display list in low memory, its chain ending in a jump to its end.
struct List {
    VxDListItem items[4];
    VxRenderRevisions sent;
    VxDisplayBatch batch;
};

List* g_list;

void Rewind() {
    // What the frame's fix-up does: the list's chain back to its static end.
    g_list->batch.currentTail = &g_list->items[1];
    g_list->items[1].data = &g_list->items[3];
}

void SetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    VxStreamInit(4 * 1024 * 1024, nullptr);
    VxRenderStateInit();
    g_list = (List*)VxMemAlloc(sizeof(List), "bench", __LINE__);
    VxDListItem* it = g_list->items;
    VxDListItemSet(&it[0], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
    VxDListItemSet(&it[1], VX_OP_NEXT, VX_DLIST_JUMP, &it[3]);
    VxDListItemSet(&it[2], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
    VxDListItemSet(&it[3], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    g_list->batch.head = &it[0];
    g_list->batch.staticTail = &it[1];
    g_list->batch.currentTail = &it[1];
    g_list->batch.returnItem = &it[2];
    g_list->batch.stateCache = &g_list->sent;
    VxRenderStateResetSent(&g_list->sent);
}

// A new frame every so often, so the stream never fills.
void NextFrameEvery(int64_t i) {
    if ((i & 4095) == 4095) {
        VxStreamFlip();
        VxRenderStateInvalidate();
        Rewind();
    }
}

void BM_EmitUnchanged(benchmark::State& state) {
    SetUp();
    VxRndrEmitStateChanges(&g_list->batch, &VxRndrState);  // the list has it all now
    for (auto _ : state) {
        VxRndrEmitStateChanges(&g_list->batch, &VxRndrState);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmitUnchanged);

void BM_EmitChangedTint(benchmark::State& state) {
    SetUp();
    int64_t i = 0;
    for (auto _ : state) {
        VxRndrSetTint(1, 0, 0.5f, 0, 0);
        VxRndrEmitStateChanges(&g_list->batch, &VxRndrState);
        NextFrameEvery(i++);
    }
}
BENCHMARK(BM_EmitChangedTint);

void BM_EmitChangedLights(benchmark::State& state) {
    SetUp();
    const VxVec c{0.5f, 0.5f, 0.5f};
    int64_t i = 0;
    for (auto _ : state) {
        VxRndrSetAmbientLight(&c);
        VxRndrEmitStateChanges(&g_list->batch, &VxRndrState);
        NextFrameEvery(i++);
    }
}
BENCHMARK(BM_EmitChangedLights);

void BM_SetTintOnly(benchmark::State& state) {
    SetUp();
    for (auto _ : state) {
        VxRndrSetTint(1, 0, 0.5f, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetTintOnly);

}  // namespace

BENCHMARK_MAIN();
