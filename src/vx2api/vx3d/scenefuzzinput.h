#pragma once
// One input of the scene fuzzer, shared by the fuzz target and the test that
// replays its corpus: the bytes are a whole scene file, loaded from memory
// on a headless device. A refused file must leave nothing behind (no device
// object, texture slot, registration or scratch memory: the oracle). An
// accepted one has its display copied, one stage of it walked through the
// draw handlers, and is freed, after which the same must hold.
#include <cstdio>
#include <cstdlib>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxgscn_dlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxdisplaycopy.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

constexpr u32 SCENE_FUZZ_MEMORY = 8u << 20;

struct SceneFuzzState {
    u8* memory;
    u8* scenes;  // past the texture slot table: where every load starts
    u8* stream;
};

inline SceneFuzzState* SceneFuzzSetUp() {
    static SceneFuzzState state = [] {
        SceneFuzzState s{};
        if (!scenetest::HeadlessDeviceOpen(64, 64)) {
            std::fprintf(stderr, "scene fuzzer: no headless device\n");
            std::abort();
        }
        // Nothing reads the device's call log here; kept, it grows with every run.
        D3dHeadlessSetCallLog(VxPcDev.device, false);
        s.memory = (u8*)VxLowHeapAlloc(SCENE_FUZZ_MEMORY);
        s.stream = (u8*)VxLowHeapAlloc(1u << 20);
        u8* c = s.memory;
        VxTexInit(&c, 64, s.memory + SCENE_FUZZ_MEMORY);
        s.scenes = c;
        u8* sc = s.stream;
        VxStreamInit(256u * 1024, &sc, s.stream + (1u << 20));
        VxRndrInitLists(nullptr, nullptr);
        if (!d3dLockId()) d3dLockCreate();
        VxDisplayRegisterHooks();
        VxDisplayScenesInit(nullptr, nullptr);
        VxBuiltinMaterialSetsInit();
        VxRndrDrawHandlersReset();
        VxTexGetBlack();
        VxTexAnimReset();
        // The cameras the visibility steps draw from.
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(64, 64);
        VxCameraSystemInit();
        return s;
    }();
    return &state;
}

// Everything the set-up made, given back (the end of a replay or of a
// fuzzing run), so that the leak check sees only what a scene kept.
inline void SceneFuzzTearDown() {
    SceneFuzzState* st = SceneFuzzSetUp();
    if (!st->memory) return;
    VxStreamShutdown();
    VxBuiltinShutdown();
    VxSceneDevicePartShutdown();
    VxDisplayShutdown();
    VxTexShutdown();
    scenetest::HeadlessDeviceClose();
    VxLowHeapFree(st->stream);
    VxLowHeapFree(st->memory);
    st->memory = st->stream = st->scenes = nullptr;
}

struct SceneFuzzCounts {
    u32 live;
    u32 slots;
    u32 displays;
    u32 animScenes;  // scenes registered for texture animation
    bool operator==(const SceneFuzzCounts& o) const {
        return live == o.live && slots == o.slots && displays == o.displays && animScenes == o.animScenes;
    }
};

inline SceneFuzzCounts SceneFuzzCount() {
    SceneFuzzCounts c{D3dHeadlessGetStats(VxPcDev.device).liveObjects, 0, VxSceneDisplayRegisteredCount(), 0};
    for (const VxTexAnimNode* n = VxTexAnim.scenes; n; n = n->next.Get()) ++c.animScenes;
    for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) c.slots += VxTexGetRecord(id) != nullptr;
    return c;
}

inline void SceneFuzzOracle(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "scene fuzzer: %s\n", what);
    std::abort();
}

// The device holds a reference to what the last draw bound, as Direct3D
// does; dropped before the oracle counts what a freed scene left.
inline void SceneFuzzUnbind() {
    for (u32 stage = 0; stage < 16; ++stage) d3dSetTexture(stage, nullptr);
    for (u32 stream = 0; stream < 16; ++stream) d3dSetStreamSource(stream, nullptr, 0, 0);
    d3dSetIndices(nullptr);
}

// Returns 1 when the file was accepted.
inline int SceneFuzzRun(const u8* data, size_t size) {
    SceneFuzzState* st = SceneFuzzSetUp();
    if (!st->memory || size > (4u << 20)) return 0;
    const SceneFuzzCounts before = SceneFuzzCount();
    u8* cursor = st->scenes;
    u8* const end = st->memory + SCENE_FUZZ_MEMORY;
    VxScene* s = VxSceneLoadMemory(data, (u32)size, &cursor, end);
    if (!s) {
        SceneFuzzOracle(cursor == st->scenes, "a refused file moved the cursor");
        SceneFuzzOracle(SceneFuzzCount() == before, "a refused file left objects behind");
        SceneFuzzOracle(VxSceneScratchUsed() == 0, "a refused file kept scratch memory");
        return 0;
    }
    SceneFuzzOracle(cursor <= end, "a load passed the end of its memory");
    VxDisplayFrameFlip();
    VxSceneDisplay* copy = s->display ? VxSceneDisplayCopy(s->display, &cursor, end) : nullptr;
    SceneFuzzOracle(cursor <= end, "a copy passed the end of its memory");
    // The visibility steps (grid, zones and portals, the box tree, the
    // clip) and the instance draw from a camera outside and one inside.
    for (int view = 0; view < 2; ++view) {
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        camera.matrix.m[13] = 1.0f;
        camera.matrix.m[14] = view ? -1.0f : -20.0f;
        VxCameraSet(&camera);
        VxClipSetsReset();
        VxSceneInstanceDraw(s);
        VxDisplayFixup();
    }
    if (s->display) {
        s->display->flags |= VX_DISPLAY_CLIPPED;
        const s32 stage = VxDisplayStageSnapshot();
        if (stage >= 0) VxDisplayScenesRun(stage);
    }
    VxStreamFlip();
    if (copy) VxSceneDisplayUnregister(copy);
    VxSceneFree(s);
    VxDisplayFrameFlip();
    SceneFuzzUnbind();
    const SceneFuzzCounts after = SceneFuzzCount();
    if (!(after == before))
        std::fprintf(stderr, "scene fuzzer: device objects %u -> %u, slots %u -> %u, displays %u -> %u, animated scenes %u -> %u\n",
                     before.live, after.live, before.slots, after.slots, before.displays, after.displays,
                     before.animScenes, after.animScenes);
    SceneFuzzOracle(after == before, "a freed scene left objects behind");
    SceneFuzzOracle(VxSceneScratchUsed() == 0, "a loaded scene kept scratch memory");
    return 1;
}
