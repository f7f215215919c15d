#pragma once
// Shared by the visibility, display and object-drawing tests: a rig that
// loads written scenes on the headless device with the renderer parts the
// visibility code reads (the scenes and cameras are in
// vxvisscenes_testkit.h).
#include <cmath>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxvisscenes_testkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace vistest {

// The renderer parts the visibility code reads, for tests and the bench:
// the sine table, the screen, the render state, the camera, a command
// stream and the scene rig.
class VisRig {
public:
    explicit VisRig(u32 arenaBytes = 16u << 20) : arena(arenaBytes) {
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxRenderStateInit();
        VxCameraSystemInit();
        VxBoxTreeResetPlanes();
        VxBoxTreeSetCulling(1);
        stream.cursor = stream.Base();
        VxStreamInit(768u << 10, &stream.cursor, stream.End());
        rig = new scenetest::SceneRig();
    }
    ~VisRig() {
        for (VxScene* s : scenes) VxSceneFree(s);
        delete rig;
        VxStreamShutdown();
        VxRndrSetCameraSource(nullptr);
    }
    VisRig(const VisRig&) = delete;
    VisRig& operator=(const VisRig&) = delete;
    VxScene* Load(const sw::Scene& s) {
        const sw::Bytes file = sw::WriteScene(s);
        VxScene* h = VxSceneLoadMemory(file.data(), (u32)file.size(), &arena.cursor, arena.End());
        if (h) scenes.push_back(h);
        return h;
    }
    // The start of a frame: the other half of the stream, no clip sets, and
    // every display's buffers swapped.
    void Frame() {
        VxStreamFlip();
        VxClipSetsReset();
        VxDisplayFrameFlip();
    }
    void Look(VxVec eye, VxVec target, f32 zFar = 10000.0f) {
        VxCameraSetDefaults(&camera);
        camera.matrix = LookAt(eye, target);
        camera.zFar = zFar;
        VxCameraSet(&camera);
    }
    VxLowArena arena;
    VxLowArena stream{2u << 20};
    VxCamera camera{};
    scenetest::SceneRig* rig = nullptr;
    std::vector<VxScene*> scenes;
};

// A headless device with the rig; portal visibility on and no fixed eye.
class VisTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        rig_ = new VisRig();
        VxSetPortalVisibility(1);
        VxZoneSetEyePoint(nullptr);
    }
    void TearDown() override {
        VxSetPortalVisibility(1);
        delete rig_;
        VxDeviceTest::TearDown();
    }
    VisRig* rig_ = nullptr;
};

// The geometry draws appended to a batch this frame.
inline int GeometryDraws(const VxDisplayBatch& b) {
    int n = 0;
    const VxDListItem* it = b.staticTail.Get();
    for (int guard = 0; guard < 10000 && it && it != b.currentTail.Get(); ++guard) {
        if (it->kind == VX_DLIST_JUMP) {
            it = (const VxDListItem*)it->data.Get();
            continue;
        }
        n += it->opcode == VX_OP_GEOMCALL;
        ++it;
    }
    return n;
}

// Object 0 of a scene of (at least) three boxes with a material each made a
// model of three pieces, the boxes' items in order; its handle. The level is
// static: the scene's pointer words hold addresses below 4 GB.
inline VxHSpecial ThreePieceModel(VxScene* s) {
    static u32 materials[3], items[3];
    static VxSceneLod lod;
    const VxDisplayEntry* entries = (const VxDisplayEntry*)s->display->entries.Get();
    for (u32 o = 0; o < 3; ++o) materials[o] = entries[o].batches[0], items[o] = entries[o].items[0];
    lod.count = 3;
    lod.materials = materials;
    lod.items = items;
    VxHSpecial h;
    VxSpecialClear(&h);
    VxSpecialGetByIndex(&h, s, 0);
    if (h.object) h.object->lods = &lod;
    return h;
}

}  // namespace vistest
