// Shadow maps.
//
// A set holds up to two maps, one per split of the camera's depth range;
// eight sets exist, each taken once at start-up. Every frame the game fits
// a set to the camera: each map gets the world corners of its slice of the
// frustum, its bounding sphere, and a caster volume of at most 9 planes
// (the slice's faces turned away from the light and the planes through its
// silhouette edges along the light), so that a box can be asked whether it
// may cast into a map. When a map is rendered its light projection is
// fitted: a perspective warp along the view, whose distance grows as the
// view turns towards the light; the distance divides by 1 - |cos| of the
// angle between them, which is kept at 0.01 or more so that a view along
// the light gives a large but finite warp rather than a division by zero.
// Render stages that capture casters record their display lists into a
// map (8 at most; more are refused with a warning).
#include "vx2api/vx3d/vxshadowmap.h"

#include <cmath>
#include <cstring>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

VxShadowMapSet g_sets[VX_SHADOW_SETS];
s32 g_taken;
VxShadowMapSet* g_gathering;  // the set whose maps take the casters drawn now
VxShadowMapSet* g_drawing;    // the set a game draw casts into, and into which maps
u32 g_drawMask;

// The open chunk of each caster batch while the static casters are gathered.
struct BuildCursor {
    VxDListItem* at;
    u32 left;
};
BuildCursor g_cursor[VX_SHADOW_MAPS][2];
// Display objects drawn by the object walk instead (they move, are hidden
// or animated), so that they are not cast twice.
constexpr u32 kSkipObjects = 1u << 16;
u8 g_skip[kSkipObjects / 8];

constexpr f32 kPi = 3.14159265358979f;
// Face corners (near 0-3, far 4-7) and the two faces beside each edge.
constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
constexpr int kEdges[12][4] = {{0, 1, 0, 2}, {1, 2, 0, 3}, {2, 3, 0, 4}, {3, 0, 0, 5}, {4, 5, 1, 2}, {5, 6, 1, 3},
                               {6, 7, 1, 4}, {7, 4, 1, 5}, {0, 4, 2, 5}, {1, 5, 2, 3}, {2, 6, 3, 4}, {3, 7, 4, 5}};

VxVec V3(const VxVec4& v) { return {v.x, v.y, v.z}; }
VxVec Sub(const VxVec& a, const VxVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
VxVec Unit(const VxVec& v) {
    VxVec out;
    VxVecNormalise(&out, &v);
    return out;
}

VxPlane PlaneThrough(const VxVec& n, const VxVec& p) { return {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)}; }
f32 Distance(const VxPlane& pl, const VxVec& p) { return pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d; }

// Clip space to texture coordinates: x and y from -1..1 to 0..1 (y
// downwards), z halved.
void TextureBias(VuMtx* out) {
    VxMtxSetZero(out);
    out->m[0] = 0.5f;
    out->m[5] = -0.5f;
    out->m[10] = 0.5f;
    out->m[12] = out->m[13] = out->m[14] = 0.5f;
    out->m[15] = 1.0f;
}

void InitBatch(VxShadowMap& m, int i) {
    VxDListItem* it = m.batchItems[i];
    VxDListItemSet(&it[0], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
    VxDListItemSet(&it[1], VX_OP_NEXT, VX_DLIST_JUMP, &it[3]);
    VxDListItemSet(&it[2], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
    VxDListItemSet(&it[3], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    VxDisplayBatch& b = m.batch[i];
    b = VxDisplayBatch{};
    b.head = &it[0];
    b.staticTail = &it[1];
    b.currentTail = &it[1];
    b.returnItem = &it[2];
    b.stateCache = &m.batchSent[i];
    b.currentTexture = -1;
    VxRenderStateResetSent(&m.batchSent[i]);
}

// Rewound and terminated again: the chain end jumps straight to the end
// item (the render closed it where the last frame's chain ended).
void RewindBatch(VxShadowMap& m, int i) {
    VxDisplayBatchReset(&m.batch[i]);
    VxDListItemSet(&m.batchItems[i][1], VX_OP_NEXT, VX_DLIST_JUMP, &m.batchItems[i][3]);
}

// The caster batches hold this frame's casters only: the items they chain
// lie in the frame's stream, so the first casters after a flip start them
// again. The level's scenes and the game's draws cast into one set a frame.
void ThisFramesBatches(VxShadowMapSet* set) {
    const u32 flip = VxStreamFlipCount();
    if (set->batchFlip == flip) return;
    set->batchFlip = flip;
    for (VxShadowMap& m : set->maps)
        for (int i = 0; i < 2; ++i) RewindBatch(m, i);
}

void InitMap(VxShadowMap& m) {
    std::memset((void*)&m, 0, sizeof m);
    VxMtxSetIdentity(&m.lightView);
    VxMtxSetIdentity(&m.lightProjection);
    VxMtxSetIdentity(&m.lightViewProj);
    VxMtxSetIdentity(&m.textureMatrix);
    m.depthBias = 0.01f;
    m.slope = 0.001f;
    m.warp = 1.0f;
    InitBatch(m, 0);
    InitBatch(m, 1);
}

// The caster volume of one slice: faces turned away from the light, then
// the planes through the edges between a kept and a dropped face.
void BuildVolume(VxShadowMap& m, const VxVec& light) {
    VxVec c[8];
    VxVec centre = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        c[i] = V3(m.corners[i]);
        VxVecAddScaledIn(&centre, &c[i], 0.125f);
    }
    bool kept[6];
    m.planeCount = 0;
    for (int f = 0; f < 6; ++f) {
        const VxVec a = c[kFaces[f][0]], b = c[kFaces[f][1]], d = c[kFaces[f][3]];
        VxVec n;
        const VxVec e1 = Sub(b, a), e2 = Sub(d, a);
        VxVecCross(&n, &e1, &e2);
        n = Unit(n);
        VxVec faceCentre = {0, 0, 0};
        for (int k = 0; k < 4; ++k) VxVecAddScaledIn(&faceCentre, &c[kFaces[f][k]], 0.25f);
        const VxVec out = Sub(faceCentre, centre);
        if (VxVecDot(&n, &out) < 0.0f) VxVecNegate(&n, &n);  // outward
        kept[f] = VxVecDot(&n, &light) > 0.0f;
        if (kept[f] && m.planeCount < VX_SHADOW_PLANES_MAX) {
            VxVec inward;
            VxVecNegate(&inward, &n);
            m.planes[m.planeCount++] = PlaneThrough(inward, a);
        }
    }
    for (const auto& e : kEdges) {
        if (m.planeCount >= VX_SHADOW_PLANES_MAX) break;
        if (kept[e[2]] == kept[e[3]]) continue;
        const VxVec p0 = c[e[0]], along = Sub(c[e[1]], p0);
        VxVec n;
        VxVecCross(&n, &along, &light);
        if (VxVecLengthSq(&n) <= 0.0f) continue;  // an edge along the light bounds nothing
        n = Unit(n);
        VxPlane pl = PlaneThrough(n, p0);
        if (Distance(pl, centre) < 0.0f) pl = {-pl.a, -pl.b, -pl.c, -pl.d};
        m.planes[m.planeCount++] = pl;
    }
}

}  // namespace

VxShadowMapSet* VxShadowMapSetCreate() {
    if (g_taken >= VX_SHADOW_SETS) return nullptr;
    VxShadowMapSet* s = &g_sets[g_taken++];
    std::memset((void*)s, 0, sizeof *s);
    for (VxShadowMap& m : s->maps) InitMap(m);
    s->maxMaps = VX_SHADOW_MAPS;
    s->variant = 1;
    s->strength = 0.8f;
    s->softness = 4.0f;
    s->fade = 0.25f;
    s->offset = 0.0f;
    s->fadeStart = 100.0f;
    s->fadeEnd = 110.0f;
    s->lightDirection = {0, -1, 0};
    VxMtxSetIdentity(&s->lightMatrix[0]);
    VxMtxSetIdentity(&s->lightMatrix[1]);
    VxMtxSetIdentity(&s->cameraToWorld);
    VxMtxSetIdentity(&s->cameraProjection);
    return s;
}

void VxShadowMapPoolReset() {
    g_taken = 0;
    g_drawing = nullptr;
    g_drawMask = 0;
}

void VxShadowMapSetFit(VxShadowMapSet* set, const VxCamera* camera, const f32* distances, s32 count) {
    if (!set || !camera || !distances) return;
    if (count < 0 || count > set->maxMaps) {
        VX_WARNING("shadow maps: a fit of %d maps is refused (a set holds %d)", count, set->maxMaps);
        return;
    }
    VxMtxPerspective(&set->cameraProjection, camera->fov * 180.0f / kPi, 1.0f / camera->aspect, camera->zNear,
                     camera->zFar);
    set->cameraToWorld = camera->matrix;
    set->cameraNear = camera->zNear;
    set->cameraPosition = {camera->matrix.m[12], camera->matrix.m[13], camera->matrix.m[14], 1.0f};
    set->viewDirection = {camera->matrix.m[8], camera->matrix.m[9], camera->matrix.m[10], 0.0f};
    set->mapCount = count;
    for (s32 i = 0; i <= count; ++i) set->split[i] = distances[i];
    const VxAngle half = (VxAngle)(camera->fov * 0.5f * VX_RADIANS_TO_ANGLE);
    const f32 tanHalf = VxAngSin(half) / VxAngCos(half);
    const VxVec light = Unit(set->lightDirection);
    for (s32 k = 0; k < count; ++k) {
        VxShadowMap& m = set->maps[k];
        const f32 nearD = distances[k], farD = distances[k + 1];
        const f32 h = tanHalf * nearD, w = h / camera->aspect;
        const f32 xy[4][2] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
        const f32 scale = nearD != 0.0f ? farD / nearD : 0.0f;
        for (int i = 0; i < 8; ++i) {
            const f32 s = i < 4 ? 1.0f : scale;
            const VxVec p = {xy[i & 3][0] * s, xy[i & 3][1] * s, i < 4 ? nearD : farD};
            VxVec wp;
            VxVecMtxTransform(&wp, &p, &camera->matrix);
            m.corners[i] = {wp.x, wp.y, wp.z, 1.0f};
        }
        BuildVolume(m, light);
        m.lightView = set->lightMatrix[0];
        m.lightProjection = set->lightMatrix[1];
        VxVec centre = {0, 0, 0};
        for (const VxVec4& c : m.corners) {
            const VxVec p = V3(c);
            VxVecAddScaledIn(&centre, &p, 0.125f);
        }
        f32 radius = 0.0f;
        for (const VxVec4& c : m.corners) {
            const VxVec p = V3(c);
            radius = std::fmax(radius, VxVecDistNoDiff(&centre, &p));
        }
        m.centre = centre;
        m.radius = radius;
        VxVecAddScaled(&m.capsuleEnd, &centre, &light, -VX_SHADOW_CAPSULE_LENGTH);
        set->depthRow[k] = {0.0f, 0.0f, farD != 0.0f ? 1.0f / farD : 0.0f, -1.0f};
    }
}

f32 VxShadowMapLightFit(VxShadowMapSet* set, s32 map) {
    if (!set || map < 0 || map >= set->mapCount) return 0.0f;
    VxShadowMap& m = set->maps[map];
    const VxVec light = Unit(set->lightDirection);
    const VxVec view = Unit(V3(set->viewDirection));
    // The light's orientation: y against the light, z the view made
    // perpendicular to it, x = y x z.
    VxVec y, x, z, t;
    VxVecNegate(&y, &light);
    VxVecCross(&t, &y, &view);
    VxVecCross(&z, &t, &y);
    if (VxVecLengthSq(&z) <= 0.0f) {
        // A view along the light: any axis across it will do.
        const VxVec across = std::fabs(y.x) < 0.9f ? VxVec{1, 0, 0} : VxVec{0, 0, 1};
        VxVecCross(&t, &y, &across);
        VxVecCross(&z, &t, &y);
    }
    z = Unit(z);
    VxVecCross(&x, &y, &z);
    VuMtx orient;
    VxMtxSetIdentity(&orient);
    const VxVec axes[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {  // world to light: the axes as columns
        orient.m[0 * 4 + r] = (&axes[r].x)[0];
        orient.m[1 * 4 + r] = (&axes[r].x)[1];
        orient.m[2 * 4 + r] = (&axes[r].x)[2];
    }
    VxVec pts[10];
    for (int i = 0; i < 8; ++i) pts[i] = V3(m.corners[i]);
    VxVecAddScaled(&pts[8], &pts[0], &light, VX_SHADOW_FIT_REACH);
    VxVecAddScaled(&pts[9], &pts[0], &light, -VX_SHADOW_FIT_REACH);
    VxVec lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
    for (VxVec& p : pts) {
        VxVecMtxRotate(&p, &p, &orient);
        VxVecMin(&lo, &lo, &p);
        VxVecMax(&hi, &hi, &p);
    }
    const f32 depth = hi.z - lo.z;
    const f32 cosGamma = VxVecDot(&view, &light);
    const f32 term = std::fmax(1.0f - std::fabs(cosGamma), VX_SHADOW_WARP_MIN_TERM);
    const f32 n = m.warp / term * (set->cameraNear + std::sqrt(std::fmax(set->cameraNear * depth, 0.0f)));
    VxVec camLight;
    const VxVec camPos = V3(set->cameraPosition);
    VxVecMtxRotate(&camLight, &camPos, &orient);
    const VxVec c = {camLight.x, (lo.y + hi.y) * 0.5f, lo.z - n};
    f32 l = 1e30f, r = -1e30f, b = 1e30f, tp = -1e30f;
    for (const VxVec& p : pts) {
        const VxVec q = Sub(p, c);
        const f32 px = q.z > 0.0f ? q.x * n / q.z : 0.0f, py = q.z > 0.0f ? q.y * n / q.z : 0.0f;
        l = std::fmin(l, px);
        r = std::fmax(r, px);
        b = std::fmin(b, py);
        tp = std::fmax(tp, py);
    }
    if (r <= l) r = l + 1e-3f;
    if (tp <= b) tp = b + 1e-3f;
    VuMtx trans, proj, swap, a, bm;
    VxMtxSetIdentity(&trans);
    trans.m[12] = -c.x;
    trans.m[13] = -c.y;
    trans.m[14] = -c.z;
    VxMtxPerspectiveOffCentre(&proj, l, r, b, tp, n, n + depth);
    VxMtxSetZero(&swap);
    swap.m[0] = 1.0f;
    swap.m[6] = -1.0f;
    swap.m[9] = 1.0f;
    swap.m[15] = 1.0f;
    VxMtxMulD3DX(&a, &orient, &trans);
    VxMtxMulD3DX(&bm, &a, &proj);
    VxMtxMulD3DX(&m.lightViewProj, &bm, &swap);
    VuMtx bias;
    TextureBias(&bias);
    VuMtx ct;
    VxMtxMulD3DX(&ct, &set->cameraToWorld, &m.lightViewProj);
    VxMtxMulD3DX(&m.textureMatrix, &ct, &bias);
    return n;
}

u32 VxShadowTestBox(const VxShadowMapSet* set, const VxVec* minimum, const VxVec* maximum) {
    if (!set || !minimum || !maximum) return 0;
    u32 bits = 0;
    for (s32 k = 0; k < set->mapCount; ++k) {
        const VxShadowMap& m = set->maps[k];
        bool outside = false;
        for (s32 p = 0; p < m.planeCount && !outside; ++p) {
            bool allOut = true;
            for (int i = 0; i < 8 && allOut; ++i) {
                const VxVec c = {(i & 1) ? maximum->x : minimum->x, (i & 2) ? maximum->y : minimum->y,
                                 (i & 4) ? maximum->z : minimum->z};
                if (Distance(m.planes[p], c) > 0.0f) allOut = false;
            }
            outside = allOut;
        }
        if (!outside) bits |= 1u << k;
    }
    return bits;
}

void VxShadowMapAddDisplayList(VxShadowMapSet* set, s32 map, s32 handle) {
    if (!set || map < 0 || map >= VX_SHADOW_MAPS) return;
    VxShadowMap& m = set->maps[map];
    if (m.listCount >= VX_SHADOW_LISTS_MAX) {
        VX_WARNING("shadow maps: more than %d display lists for map %d, the rest are not cast", VX_SHADOW_LISTS_MAX,
                   map);
        return;
    }
    m.lists[m.listCount++] = handle;
}

s32 VxShadowMapSetIsActive(const VxShadowMapSet* set) { return set ? set->active : 0; }

void VxShadowMapSetActive(VxShadowMapSet* set, s32 active) {
    if (!set) return;
    if (active && !set->active) VxShadowMapSetResetBatches(set);
    set->active = active;
}

s32 VxShadowMapSetCount(const VxShadowMapSet* set) { return set ? set->mapCount : 0; }

VxDisplayBatch* VxShadowMapBatch(VxShadowMapSet* set, s32 map, s32 flip) {
    if (!set || map < 0 || map >= VX_SHADOW_MAPS) return nullptr;
    return &set->maps[map].batch[flip ? 1 : 0];
}

void VxShadowMapSetResetBatches(VxShadowMapSet* set) {
    if (!set) return;
    for (VxShadowMap& m : set->maps) {
        for (int i = 0; i < 2; ++i) RewindBatch(m, i);
        m.listCount = 0;
    }
}

void VxShadowSetConstants(VxShadowMapSet* set) {
    if (!set) return;
    const VuMtx* view = VxCameraGetViewMatrix();
    VuMtx lightToWorld;
    VxMtxInvert(&lightToWorld, &set->lightMatrix[0]);
    f32 reg[4] = {0, 0, 0, 0};
    if (set->pointLight) {
        const VxVec p = {lightToWorld.m[12], lightToWorld.m[13], lightToWorld.m[14]};
        VxVec v;
        VxVecMtxTransform(&v, &p, view);
        reg[0] = v.x;
        reg[1] = v.y;
        reg[2] = v.z;
        reg[3] = 1.0f;  // the programs tell a position from a direction by w
    } else {
        VxVec d = {0, 0, -1};
        VxVecMtxRotate(&d, &d, &lightToWorld);
        VxVecMtxRotate(&d, &d, view);
        d = Unit(d);
        reg[0] = d.x;
        reg[1] = d.y;
        reg[2] = d.z;
    }
    d3dSetPixelShaderConstantF(VX_SHADOW_REG_LIGHT_POSITION, reg, 1);
    const f32 params[4] = {set->strength, set->softness != 0.0f ? 1.0f / set->softness : 0.0f, 1.0f - set->fade,
                           set->offset};
    d3dSetPixelShaderConstantF(VX_SHADOW_REG_PARAMS, params, 1);
    const f32 separate[4] = {set->split[1], 0, 0, 0};
    d3dSetPixelShaderConstantF(VX_SHADOW_REG_SEPARATE, separate, 1);
    VuMtx bias;
    TextureBias(&bias);
    for (s32 k = 0; k < set->mapCount && k < VX_SHADOW_MAPS; ++k) {
        const VxShadowMap& m = set->maps[k];
        const u32 base = VX_SHADOW_REG_MAP + VX_SHADOW_REGS_PER_MAP * (u32)k;
        VuMtx t;
        VxMtxTranspose(&t, &m.textureMatrix);
        d3dSetPixelShaderConstantF(base, t.m, 4);
        VuMtx a, b, inv;
        VxMtxMulD3DX(&a, &lightToWorld, &m.lightViewProj);
        VxMtxMulD3DX(&b, &a, &bias);
        VxMtxSetIdentity(&inv);
        VxMtxInvert(&inv, &b);
        const f32 cols[8] = {inv.m[2], inv.m[6], inv.m[10], inv.m[14], inv.m[3], inv.m[7], inv.m[11], inv.m[15]};
        d3dSetPixelShaderConstantF(base + 4, cols, 2);
        const f32 biasReg[4] = {m.depthBias, 1.0f - m.slope, set->fadeStart, set->fadeEnd - set->fadeStart};
        d3dSetPixelShaderConstantF(base + 6, biasReg, 1);
    }
}

namespace {

// The caster batch a material's geometry goes to: cut-out casters, whose
// shadow reads layer 0, apart from the plain ones.
int CasterBatchOf(const VxMaterial* m) {
    return m && (m->attributes.lastWord & VX_ATTR_SHADOW_LAYER0) ? 1 : 0;
}

// Room for one caster group in a map's batch: a new chunk from the frame's
// stream when the open one is used up. Null when the stream is full.
VxDListItem* TakeGroup(VxShadowMap& m, s32 k, int b) {
    BuildCursor& c = g_cursor[k][b];
    if (c.left < VX_SHADOW_GROUP_ITEMS) {
        c.at = VxDListReserve(&m.batch[b], VX_SHADOW_CHUNK_ITEMS - 1);
        c.left = c.at ? VX_SHADOW_CHUNK_ITEMS - 1 : 0;
        if (!c.at) return nullptr;
    }
    VxDListItem* group = c.at;
    c.at += VX_SHADOW_GROUP_ITEMS;
    c.left -= VX_SHADOW_GROUP_ITEMS;
    return group;
}

void MarkDrawnElsewhere(const VxSceneDisplay* d) {
    std::memset(g_skip, 0, sizeof g_skip);
    if (!d->objects) return;
    const VxSceneObject* objects = (const VxSceneObject*)d->objects.Get();
    for (s32 i = 0; i < d->objectCount; ++i) {
        const VxSceneObject& o = objects[i];
        if ((o.flags & VX_OBJECT_VISIBLE) && !VxSceneObjectIsDynamic(&o)) continue;
        const s32 k = o.index >= 0 && o.index < d->objectCount ? o.index : i;
        if ((u32)k < kSkipObjects) g_skip[k >> 3] |= (u8)(1u << (k & 7));
    }
}

// The display's static casters into the maps in use.
void GatherStatic(VxShadowMapSet* set, VxSceneDisplay* d) {
    if (d->entryCount <= 0 || !d->objectBounds || !d->objectFlags || !d->switchDistances || !d->entries ||
        !d->items || !d->batchMaterials)
        return;
    MarkDrawnElsewhere(d);
    const VxDisplayEntry* entries = (const VxDisplayEntry*)d->entries.Get();
    const f32* switches = d->switchDistances.Get();
    const u32 entryCount = (u32)d->entryCount;
    const VxVec eye = V3(set->cameraPosition);
    u32 first = 0;
    for (u32 i = 0; i < (u32)d->objectCount && first < entryCount; ++i) {
        u32 last = first;
        while (last < entryCount - 1 && switches[last] != 0.0f) ++last;
        const u32 runFirst = first;
        first = last + 1;
        if ((d->objectFlags[i] & VX_SHADOW_CASTER_FLAGS) != VX_SHADOW_CASTER_FLAGS) continue;
        if (i < kSkipObjects && (g_skip[i >> 3] & (1u << (i & 7)))) continue;
        VxVec c, h;
        VxSceneDisplayObjectBox(d, i, &c, &h);
        const f32* bounds = d->objectBounds.Get() + 8 * i;
        const f32 radius = (d->flags & VX_DISPLAY_BOX_BOUNDS) ? bounds[3] : VxVecLength(&h);
        const VxVec toEye = Sub(c, eye);
        const u32 e = VxSceneLodEntry(switches, runFirst, last + 1, VxVecDot(&toEye, &toEye));
        const VxVec lo = Sub(c, h), hi = {c.x + h.x, c.y + h.y, c.z + h.z};
        const u32 boxBits = VxShadowTestBox(set, &lo, &hi);
        const VxDisplayEntry& entry = entries[e];
        for (s32 k = 0; k < set->mapCount && k < VX_SHADOW_MAPS; ++k) {
            VxShadowMap& m = set->maps[k];
            const s32 code = VxShadowCapsuleTest(&m, &c, radius);
            if (code == 0 || (code == 2 && !((boxBits >> k) & 1))) continue;
            for (u32 j = 0; j < entry.batchCount; ++j) {
                const u32 b = entry.batches[j], it = entry.items[j];
                if (b >= (u32)d->batchCount || it == 0 || it >= (u32)d->itemCount) continue;
                VxMaterial* mat = d->batchMaterials[b].Get();
                const int which = CasterBatchOf(mat);
                VxDListItem* g = TakeGroup(m, k, which);
                if (!g) return;
                m.batch[which].owner = d;
                VxDListSetMaterial(&g[0], mat);
                // The prebuilt pair, running whatever the view's clip made of it.
                const VxDListItem& matrix = d->items[it - 1];
                const VxDListItem& geometry = d->items[it];
                VxDListItemSet(&g[1], matrix.opcode, VX_DLIST_CALL, matrix.data.Get());
                VxDListItemSet(&g[2], geometry.opcode, VX_DLIST_CALL, geometry.data.Get());
            }
        }
    }
}

}  // namespace

s32 VxShadowCapsuleTest(const VxShadowMap* m, const VxVec* centre, f32 radius) {
    if (!m || !centre) return 0;
    const VxVec axis = Sub(m->capsuleEnd, m->centre);
    const VxVec rel = Sub(*centre, m->centre);
    const f32 len2 = VxVecDot(&axis, &axis);
    f32 t = len2 > 0.0f ? VxVecDot(&rel, &axis) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const VxVec near = {m->centre.x + axis.x * t, m->centre.y + axis.y * t, m->centre.z + axis.z * t};
    const VxVec off = Sub(*centre, near);
    const f32 dist = VxVecLength(&off);
    if (dist > m->radius + radius) return 0;
    if (dist + radius <= m->radius) return 1;
    return 2;
}

void VxShadowGatherScene(VxShadowMapSet* set, VxScene* instance) {
    if (!set || !instance) return;
    std::memset(g_cursor, 0, sizeof g_cursor);
    ThisFramesBatches(set);
    // A hidden instance, or one drawn once already, casts nothing, as its
    // object walk does.
    const bool drawn = !(VxSceneInstanceFlags(instance) & (VX_INSTANCE_HIDDEN | VX_INSTANCE_NO_DRAW));
    if (VxSceneDisplay* d = instance->display.Get(); d && drawn) GatherStatic(set, d);
    std::memset(g_cursor, 0, sizeof g_cursor);
    g_gathering = set;
    VxSceneInstanceDrawCasters(instance, 0, 0);
    g_gathering = nullptr;
    // Each batch that took casters ends by leaving no material behind.
    for (s32 k = 0; k < set->mapCount && k < VX_SHADOW_MAPS; ++k)
        for (VxDisplayBatch& b : set->maps[k].batch)
            if (b.currentTail != b.staticTail)
                if (VxDListItem* close = VxDListReserve(&b, 1)) VxDListSetMaterial(close, nullptr);
}

u32 VxShadowClipTest(const VxVec* centre, const VxVec* half) {
    if (!centre || !half) return 0;
    const VxRenderStage& st = VxRndrPendingStage;
    const VxShadowMapSet* set = (const VxShadowMapSet*)(uintptr_t)st.word[VX_STAGE_CAPTURE_SET];
    const s32 map = st.sword[VX_STAGE_CAPTURE_MAP];
    if (!st.word[VX_STAGE_CAPTURE] || !set || map < 0 || map >= set->mapCount) return 0;
    const VxVec lo = {centre->x - half->x, centre->y - half->y, centre->z - half->z};
    const VxVec hi = {centre->x + half->x, centre->y + half->y, centre->z + half->z};
    return (VxShadowTestBox(set, &lo, &hi) >> map) & 1 ? 2u : 0u;
}

void VxShadowMapSetDrawCasters(VxShadowMapSet* set, u32 mask) {
    g_drawing = mask ? set : nullptr;
    g_drawMask = set ? mask : 0;
}

void VxShadowMapRegisterHooks() {
    VxDisplaySetShadowBoxTest(VxShadowClipTest);
    VxShadowGatherOps ops{};
    // A scene's gathering casts into every map in use; a game draw into the
    // maps its box touches, while the set is on.
    ops.gatherMask = []() -> u32 {
        if (g_gathering) return g_gathering->mapCount > 0 ? (1u << g_gathering->mapCount) - 1 : 0u;
        if (!g_drawing || !g_drawing->active || g_drawing->mapCount <= 0) return 0u;
        return g_drawMask & ((1u << g_drawing->mapCount) - 1);
    };
    ops.casterBatch = [](int map, VxMaterial* m) -> VxDisplayBatch* {
        VxShadowMapSet* set = g_gathering ? g_gathering : g_drawing;
        if (!set || map < 0 || map >= set->mapCount) return nullptr;
        ThisFramesBatches(set);
        return &set->maps[map].batch[CasterBatchOf(m)];
    };
    VxObjectDrawSetShadowOps(&ops);
    VxSceneHooks h = *VxSceneGetHooks();
    h.shadowMapIsActive = [](VxShadowMapSet* set) { return (int)VxShadowMapSetIsActive(set); };
    h.shadowMapAddDisplayList = VxShadowMapAddDisplayList;
    VxSceneSetHooks(&h);
}
