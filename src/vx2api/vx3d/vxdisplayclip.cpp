// Scene displays: the per-object clip, the shadow clip, level of detail and
// distance fade.
//
// Each object of a display owns a run of level-of-detail entries, far to
// near, the last with switch distance 0.0. The clip picks the entry the
// camera's squared distance selects, tests the object's box against the
// view with that entry's far distance (and the zones, the grid's set and
// the occluders), and records the result in the current buffers: the
// entry's 2-bit code and the bits of its batches. Nothing else is written:
// the fix-up compares these buffers with the previous frame's.
//
// The tables are checked at load (runs end, indices inside their arrays);
// the walk here still stops at the entry count and the batch count.
#include "vx2api/vx3d/vxdisplayclip.h"

#include <cmath>

#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vx3d/vxzone.h"

namespace {

VxShadowBoxTest g_shadowTest = nullptr;

// Starts of each object's run, walked once a clip.
struct Runs {
    const f32* switches;
    u32 entries;
    u32 next = 0;
    // The first entry of the next object's run and its length.
    bool Take(u32* first, u32* count) {
        if (next >= entries) return false;
        *first = next;
        u32 e = next;
        while (e < entries && switches[e] != 0.0f) ++e;
        *count = (e < entries ? e + 1 : entries) - next;
        next = *first + *count;
        return true;
    }
};

void SetBatchBits(VxSceneDisplay* d, const VxDisplayEntry& entry, u8* bits) {
    for (u32 k = 0; k < entry.batchCount; ++k) {
        const u32 b = entry.batches[k];
        if (b < (u32)d->batchCount) bits[b >> 3] |= (u8)(1u << (b & 7));
    }
}

void OrCode(u8* codes, u32 e, u32 code) { codes[e >> 2] |= (u8)(code << ((e & 3) * 2)); }

}  // namespace

f32 VxDistanceFade(f32 d2, f32 a, f32 b) {
    if (b < a) {
        if (d2 <= b * b) return 0.0f;
        const f32 f = (std::sqrt(d2) - b) / (a - b);
        return f > 1.0f ? 1.0f : f;
    }
    if (d2 <= a * a) return 1.0f;
    const f32 f = (b - std::sqrt(d2)) / (b - a);
    return f < 0.0f ? 0.0f : f;
}

u32 VxSceneLodEntry(const f32* switches, u32 first, u32 limit, f32 d2) {
    u32 e = first;
    while (e + 1 < limit && switches[e] != 0.0f && d2 < switches[e]) ++e;
    return e;
}

void VxSceneDisplayObjectBox(const VxSceneDisplay* d, u32 i, VxVec* c, VxVec* h) {
    const f32* b = d->objectBounds.Get() + 8 * i;
    if (d->flags & VX_DISPLAY_BOX_BOUNDS) {
        *c = {b[0], b[1], b[2]};
        *h = {b[4], b[5], b[6]};
    } else {
        *c = {(b[0] + b[4]) * 0.5f, (b[1] + b[5]) * 0.5f, (b[2] + b[6]) * 0.5f};
        *h = {(b[4] - b[0]) * 0.5f, (b[5] - b[1]) * 0.5f, (b[6] - b[2]) * 0.5f};
    }
}

void VxSceneDisplayClip(VxSceneDisplay* d, const VxSceneRenderSetup* setup) {
    if (!d || d->entryCount <= 0 || !d->objectBounds || !d->objectFlags || !d->switchDistances) return;
    VxTimeBarStart(VX_DRAW_TIMEBAR, VX_DISPLAY_MARK_CLIP, "DLCLIP");
    f32* fades = nullptr;
    if (d->fadeRanges) {
        fades = (f32*)VxStreamTake(4 * (u32)d->entryCount);
        d->fadeOutput = fades;
    }
    const int buffer = VxSceneDisplayBuffer(d);
    u8* codes = d->codes[buffer].Get();
    u8* bits = d->batchBits[buffer].Get();
    const VxDisplayEntry* entries = (const VxDisplayEntry*)d->entries.Get();
    const u8* set = setup ? setup->visibilitySet.Get() : nullptr;
    const bool zones = setup && setup->portalData && VxGetPortalVisibility() && setup->zoneVisible;
    // A culled box tree has settled each object's code already.
    const u8* treeCodes = setup && (setup->flags & VX_SETUP_TREE_CULLED) ? setup->codes.Get() : nullptr;
    const VxSceneObject* objects = (const VxSceneObject*)d->objects.Get();
    VxVec eye;
    VxMtxGetTranslation(&VxCam.camera.matrix, &eye);
    Runs runs{d->switchDistances.Get(), (u32)d->entryCount};
    u32 first, count;
    for (u32 i = 0; i < (u32)d->objectCount && runs.Take(&first, &count); ++i) {
        const u8 flags = d->objectFlags[i];
        if (set && !(set[i >> 3] & (1u << (i & 7)))) continue;
        if (zones && !(flags & VX_OBJFLAG_ALL_ZONES) && !VxZoneObjectMarked(i)) continue;
        if (!(flags & VX_OBJFLAG_CLIP)) continue;
        if (objects && VxSceneObjectIsDynamic(&objects[i])) continue;
        VxVec c, h;
        VxSceneDisplayObjectBox(d, i, &c, &h);
        const f32 dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
        const f32 d2 = dx * dx + dy * dy + dz * dz;
        const u32 e = VxSceneLodEntry(runs.switches, first, first + count, d2);
        f32 far = d->farDistances[e];
        const f32* range = d->fadeRanges ? d->fadeRanges.Get() + 2 * i : nullptr;
        if ((flags & VX_OBJFLAG_FADE) && range && range[1] < range[0]) far = range[1];
        const int code = treeCodes && i < 4 * VX_SCENE_CODE_BUFFER_BYTES ? (int)VxVisCode(treeCodes, i)
                                                                          : VxCameraTestBoxFar(&c, &h, far);
        if (code == 0) continue;
        const VxVec lo{c.x - h.x, c.y - h.y, c.z - h.z}, hi{c.x + h.x, c.y + h.y, c.z + h.z};
        if (VxOccluderTestBox(&lo, &hi, nullptr)) continue;
        if (fades) fades[e] = (flags & VX_OBJFLAG_FADE) && range ? VxDistanceFade(d2, range[0], range[1]) : 1.0f;
        if (bits) SetBatchBits(d, entries[e], bits);
        if (codes) OrCode(codes, e, (u32)code);
    }
    VxTimeBarStop(VX_DRAW_TIMEBAR, VX_DISPLAY_MARK_CLIP);
}

void VxDisplaySetShadowBoxTest(VxShadowBoxTest test) { g_shadowTest = test; }

void VxSceneDisplayClipShadow(VxSceneDisplay* d) {
    if (!d || d->entryCount <= 0 || !d->objectBounds || !d->objectFlags || !d->switchDistances || !g_shadowTest) return;
    VxTimeBarStart(VX_DRAW_TIMEBAR, VX_DISPLAY_MARK_CLIP_SHADOW, "DLCLIPSH");
    const int buffer = VxSceneDisplayBuffer(d);
    u8* codes = d->codes[buffer].Get();
    u8* bits = d->batchBits[buffer].Get();
    const VxDisplayEntry* entries = (const VxDisplayEntry*)d->entries.Get();
    VxVec eye;
    VxMtxGetTranslation(&VxCam.camera.matrix, &eye);
    Runs runs{d->switchDistances.Get(), (u32)d->entryCount};
    u32 first, count;
    for (u32 i = 0; i < (u32)d->objectCount && runs.Take(&first, &count); ++i) {
        if (!(d->objectFlags[i] & VX_OBJFLAG_SHADOW)) continue;
        VxVec c, h;
        VxSceneDisplayObjectBox(d, i, &c, &h);
        u32 e = first;
        if (count > 1) {
            const f32 dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
            e = VxSceneLodEntry(runs.switches, first, first + count, dx * dx + dy * dy + dz * dz);
        }
        const u32 code = g_shadowTest(&c, &h);
        if (code == 0) continue;
        if (bits) SetBatchBits(d, entries[e], bits);
        if (codes) OrCode(codes, e, code & 3);
    }
    VxTimeBarStop(VX_DRAW_TIMEBAR, VX_DISPLAY_MARK_CLIP_SHADOW);
}
