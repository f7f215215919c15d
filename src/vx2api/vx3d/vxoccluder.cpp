// Occluders.
//
// Game code registers large opaque quads (walls, building sides) while it
// draws a frame; they are tested against the next frame's objects, the two
// sets swapping at every frame start. A quad is refused when it is seen too
// edge-on (the absolute depth component of its view-space normal below the
// minimum facing, 0.3 by default), when a corner lies behind the camera, or
// when it covers too little of the screen (off by default); a full set
// drops the rest of the frame's quads. The tested set is built once per
// camera change: every quad projected with the view-projection, those in
// front and overlapping the screen kept and sorted by their farthest depth,
// nearest first. A sphere or a box is hidden when its screen square (or its
// projected corners) lies inside the four screen edges of one occluder
// nearer than it by a margin; at most the 100 nearest occluders are looked
// at.
#include "vx2api/vx3d/vxoccluder.h"

#include <algorithm>
#include <cmath>

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxvec.h"

VxOccluderState VxOccluders;

namespace {

struct Point {
    f32 x, y;
};

VxVec4 Project(const VxVec4& p, const VuMtx* m) {
    VxVec4 out;
    VxVec4MtxTransform(&out, &p, m);
    return out;
}

bool Overlaps(f32 aMinX, f32 aMaxX, f32 aMinY, f32 aMaxY, const VxOccluder& o) {
    return aMaxX >= o.minX && aMinX <= o.maxX && aMaxY >= o.minY && aMinY <= o.maxY;
}

// The signed distance of a screen point from each edge of the occluder,
// positive inside; the smallest of the four.
f32 InsideDistance(const VxOccluder& o, f32 x, f32 y) {
    const VxVec4* s = o.screen;
    const f32 cross = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
    const f32 sign = cross >= 0.0f ? 1.0f : -1.0f;
    f32 least = 1e30f;
    for (int i = 0; i < 4; ++i) {
        const VxVec4& a = s[i];
        const VxVec4& b = s[(i + 1) & 3];
        f32 nx = -(b.y - a.y) * sign, ny = (b.x - a.x) * sign;
        const f32 l = std::sqrt(nx * nx + ny * ny);
        if (l <= 0.0f) return -1.0f;  // a degenerate edge hides nothing
        nx /= l;
        ny /= l;
        least = std::min(least, (x - a.x) * nx + (y - a.y) * ny);
    }
    return least;
}

}  // namespace

int VxOccluderSetInit(VxOccluderSet* set, s32 capacity, u8** cursor, const u8* limit) {
    if (!set || !cursor || !*cursor || capacity < 0) return 0;
    u8* at = (u8*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    const u64 bytes = (u64)capacity * (sizeof(VxOccluder) + sizeof(s32));
    if (limit && (at > limit || (u64)(limit - at) < bytes)) {
        VX_WARNING("occluders: a set of %d does not fit the memory given", capacity);
        return 0;
    }
    *set = VxOccluderSet{};
    set->occluders = (VxOccluder*)at;
    set->indexes = (s32*)(at + (size_t)capacity * sizeof(VxOccluder));
    set->capacity = capacity;
    *cursor = at + bytes;
    return 1;
}

int VxOccludersInit(s32 capacity, u8** cursor, const u8* limit) {
    VxOccluders = VxOccluderState{};
    if (!VxOccluderSetInit(&VxOccluders.sets[0], capacity, cursor, limit) ||
        !VxOccluderSetInit(&VxOccluders.sets[1], capacity, cursor, limit)) {
        VxOccluders = VxOccluderState{};
        return 0;
    }
    VxOccluders.filling = &VxOccluders.sets[0];
    VxOccluders.testing = &VxOccluders.sets[1];
    VxOccluders.minFacing = VX_OCCLUDER_DEFAULT_FACING;
    VxOccluders.minArea = VX_OCCLUDER_DEFAULT_AREA;
    VxOccluders.enable[0] = VxOccluders.enable[1] = 1;
    return 1;
}

void VxOccludersShutdown() { VxOccluders = VxOccluderState{}; }

void VxOccluderAddQuad(VxOccluderState* block, const VxVec* p0, const VxVec* p1, const VxVec* p2, const VxVec* p3) {
    if (!block || !p0 || !p1 || !p2 || !p3) return;
    VxOccluderSet* set = block->filling;
    if (!block->enable[0] || !block->enable[1] || !set || set->count >= set->capacity) return;
    const VxVec* p[4] = {p0, p1, p2, p3};
    if (block->minFacing > 0.0f || block->minArea > 0.0f) {
        if (block->minFacing >= 0.0f) {
            VxVec v[3];
            for (int i = 0; i < 3; ++i) VxVecMtxTransform(&v[i], p[i], &VxCam.view);
            const VxVec e1 = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
            const VxVec e2 = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
            VxVec n;
            VxVecCross(&n, &e1, &e2);
            const f32 l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (!(l > 0.0f) || std::fabs(n.z / l) < block->minFacing) return;
        }
        f32 minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            VxVec4 c;
            VxVecMtxTransform4(&c, p[i], &VxCam.viewProj);
            if (c.w < VX_OCCLUDER_MIN_W) return;
            minX = std::min(minX, c.x / c.w);
            maxX = std::max(maxX, c.x / c.w);
            minY = std::min(minY, c.y / c.w);
            maxY = std::max(maxY, c.y / c.w);
        }
        if (block->minArea >= 0.0f && (maxY - minY) * (maxX - minX) * 0.25f < block->minArea) return;
    }
    VxOccluder& o = set->occluders[set->count++];
    for (int i = 0; i < 4; ++i) o.world[i] = {p[i]->x, p[i]->y, p[i]->z, 1.0f};
    set->built = 0;
}

void VxOccluderAddBoxSections(VxOccluderState* block, const VxVec* mn, const VxVec* mx, const VuMtx* matrix) {
    if (!mn || !mx) return;
    const f32 x0 = mn->x, y0 = mn->y, z0 = mn->z, x1 = mx->x, y1 = mx->y, z1 = mx->z;
    VxVec q[8] = {{x0, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z0},
                  {x0, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z1}};
    if (matrix)
        for (VxVec& v : q) VxVecMtxTransform(&v, &v, matrix);
    VxOccluderAddQuad(block, &q[0], &q[1], &q[2], &q[3]);
    VxOccluderAddQuad(block, &q[4], &q[5], &q[6], &q[7]);
}

void VxOccluderAddBox(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix) {
    VxOccluderAddBoxSections(&VxOccluders, minimum, maximum, matrix);
}

void VxOccluderSetBuild(VxOccluderSet* set, const VuMtx* view, const VuMtx* viewProj) {
    if (!set || !view || !viewProj) return;
    set->view = *view;
    set->viewProj = *viewProj;
    for (s32 i = 0; i < set->count; ++i) {
        VxOccluder& o = set->occluders[i];
        set->indexes[i] = -1;
        bool front = true;
        o.minX = o.minY = 1e30f;
        o.maxX = o.maxY = -1e30f;
        o.nearW = 1e30f;
        o.farW = -1e30f;
        for (int k = 0; k < 4 && front; ++k) {
            VxVec4 c = Project(o.world[k], viewProj);
            if (c.w <= 0.0f) {
                front = false;
                break;
            }
            o.screen[k] = {c.x / c.w, c.y / c.w, c.z / c.w, c.w};
            o.minX = std::min(o.minX, o.screen[k].x);
            o.maxX = std::max(o.maxX, o.screen[k].x);
            o.minY = std::min(o.minY, o.screen[k].y);
            o.maxY = std::max(o.maxY, o.screen[k].y);
            o.nearW = std::min(o.nearW, c.w);
            o.farW = std::max(o.farW, c.w);
        }
        if (front && o.maxX >= -1.0f && o.minX <= 1.0f && o.maxY >= -1.0f && o.minY <= 1.0f) set->indexes[i] = i;
    }
    const VxOccluder* occ = set->occluders;
    std::sort(set->indexes, set->indexes + set->count, [occ](s32 a, s32 b) {
        if (a < 0 || b < 0) return a >= 0 && b < 0;
        return occ[a].farW < occ[b].farW;
    });
    set->built = 1;
}

void VxOccluderSwap() {
    VxOccluderState& b = VxOccluders;
    if (!b.enable[0] || !b.enable[1] || !b.filling || !b.testing) return;
    std::swap(b.filling, b.testing);
    b.filling->count = 0;
    b.filling->built = 0;
    // The new tested set is built for the first camera that tests it.
    b.testing->built = 0;
    VxOccluderInvalidate();
    VxOccluderClearCounts();
}

void VxOccluderRegisterOps() {
    // The entry points name a set by the block's set in use; the tested set
    // here is always the one filled last frame, whichever that is.
    VxOccluderOps ops{};
    ops.build = [](int, const VuMtx* view, const VuMtx* viewProj) {
        VxOccluderSetBuild(VxOccluders.testing, view, viewProj);
    };
    ops.testSphere = [](int, const VxVec* centre, f32 radius) {
        return VxOccluderSetTestSphere(VxOccluders.testing, centre, radius);
    };
    ops.testBox = [](int, const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix) {
        return VxOccluderSetTestBox(VxOccluders.testing, minimum, maximum, matrix);
    };
    VxOccluderSetOps(&ops);
}

int VxOccluderSetTestSphere(const VxOccluderSet* set, const VxVec* centre, f32 radius) {
    if (!set || !centre || !set->built) return 0;
    VxVec4 c;
    VxVecMtxTransform4(&c, centre, &set->viewProj);
    int hidden = 0;
    if (c.w >= radius && c.w > 0.0f) {
        const f32 s = radius / c.w, x = c.x / c.w, y = c.y / c.w;
        const f32 nearest = c.w - radius;
        const s32 n = std::min(set->count, (s32)VX_OCCLUDER_TESTED_MAX);
        for (s32 i = 0; i < n && !hidden; ++i) {
            const s32 k = set->indexes[i];
            if (k < 0) break;
            const VxOccluder& o = set->occluders[k];
            if (nearest - VX_OCCLUDER_DEPTH_MARGIN < o.farW) break;  // the rest lie farther
            if (!Overlaps(x - s, x + s, y - s, y + s, o)) continue;
            if (InsideDistance(o, x, y) >= s) hidden = 1;
        }
    }
    return hidden;
}

int VxOccluderSetTestBox(const VxOccluderSet* set, const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix) {
    if (!set || !minimum || !maximum || !set->built) return 0;
    Point corners[8];
    f32 minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, nearW = 1e30f;
    for (int i = 0; i < 8; ++i) {
        VxVec p = {(i & 1) ? maximum->x : minimum->x, (i & 2) ? maximum->y : minimum->y,
                   (i & 4) ? maximum->z : minimum->z};
        if (matrix) VxVecMtxTransform(&p, &p, matrix);
        VxVec4 c;
        VxVecMtxTransform4(&c, &p, &set->viewProj);
        if (c.w <= 0.0f) return 0;
        corners[i] = {c.x / c.w, c.y / c.w};
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
        nearW = std::min(nearW, c.w);
    }
    int hidden = 0;
    const s32 n = std::min(set->count, (s32)VX_OCCLUDER_TESTED_MAX);
    for (s32 i = 0; i < n && !hidden; ++i) {
        const s32 k = set->indexes[i];
        if (k < 0) break;
        const VxOccluder& o = set->occluders[k];
        if (nearW - VX_OCCLUDER_DEPTH_MARGIN < o.farW) break;
        if (!Overlaps(minX, maxX, minY, maxY, o)) continue;
        hidden = 1;
        for (const Point& c : corners)
            if (InsideDistance(o, c.x, c.y) < 0.0f) {
                hidden = 0;
                break;
            }
    }
    return hidden;
}
