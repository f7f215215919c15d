// Frustum culling of bounding-box trees.
//
// A scene may carry a tree of boxes over its objects. The world render
// set-up culls it instead of clipping the objects one by one: a node wholly
// inside the view settles its whole subtree (whose objects lie in one run
// of the object list) with code 1, a node outside drops it, and only the
// own objects of crossing nodes are tested singly. Codes are ORed into the
// caller's buffer, two bits an object, and never cleared here.
//
// Planes face outward (a positive distance is outside) and are kept by
// component, each with a copy of its absolute normal, so one box costs one
// transform of its centre and one of its half extents. The camera-space
// planes are made once a run, at the first cull (a later change of field of
// view keeps them); the world-space ones at every cull.
//
// Limits: the pending-node stack holds 100 nodes; the loader refuses a tree
// that could hold more, and the walk here still does not write past it.
// Object numbers past the caller's buffer are not written.
#include "vx2api/vx3d/vxboxtree.h"

#include <algorithm>
#include <cmath>

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

struct PlaneSet {
    f32 x[4], y[4], z[4], d[4];
};

struct State {
    int culling = 1;
    int built = 0;
    PlaneSet camView, camGuard;       // camera space, d = 0
    PlaneSet view, guard;             // world space
    PlaneSet viewAbs, guardAbs;       // absolute normals, d = 0
    VxVec forward{0, 0, 1}, forwardAbs{0, 0, 1};
    f32 forwardOffset = 0;            // -(Z . camera position)
    f32 zNear = 0, zFar = 0;
    VxSceneRenderSetup* target = nullptr;
    u32 tested = 0;
    int overflowWarned = 0;
};
State g_tree;

void MakeCameraSet(PlaneSet* s, f32 h, f32 t) {
    const f32 n[4][3] = {{-1, 0, -h}, {1, 0, -h}, {0, 1, -t}, {0, -1, -t}};
    for (int i = 0; i < 4; ++i) {
        const f32 len = std::sqrt(n[i][0] * n[i][0] + n[i][1] * n[i][1] + n[i][2] * n[i][2]);
        s->x[i] = n[i][0] / len;
        s->y[i] = n[i][1] / len;
        s->z[i] = n[i][2] / len;
        s->d[i] = 0.0f;
    }
}

// A camera-space set times the view matrix: a world point p has camera
// point p V, so the world normal is V's rotation applied to the normal and
// d the translation row's dot with it.
void ToWorld(PlaneSet* out, PlaneSet* abs, const PlaneSet& c, const VuMtx& v) {
    for (int i = 0; i < 4; ++i) {
        const f32 n[3] = {c.x[i], c.y[i], c.z[i]};
        f32 w[4];
        for (int r = 0; r < 4; ++r) w[r] = v.m[r * 4 + 0] * n[0] + v.m[r * 4 + 1] * n[1] + v.m[r * 4 + 2] * n[2];
        out->x[i] = w[0];
        out->y[i] = w[1];
        out->z[i] = w[2];
        out->d[i] = w[3] + c.d[i];
        abs->x[i] = std::fabs(w[0]);
        abs->y[i] = std::fabs(w[1]);
        abs->z[i] = std::fabs(w[2]);
        abs->d[i] = 0.0f;
    }
}

// The four distances of c and the four reaches of e.
void Distances(const PlaneSet& s, const PlaneSet& a, const VxVec* c, const VxVec* e, f32* d, f32* r) {
    for (int i = 0; i < 4; ++i) {
        d[i] = s.x[i] * c->x + s.y[i] * c->y + s.z[i] * c->z + s.d[i];
        r[i] = a.x[i] * e->x + a.y[i] * e->y + a.z[i] * e->z;
    }
}

inline u32 TestBox(const State& s, const VxVec* c, const VxVec* e, f32 far, int objectLevel) {
    const VxVec& z = s.forward;
    const f32 r = s.forwardAbs.x * e->x + s.forwardAbs.y * e->y + s.forwardAbs.z * e->z;
    const f32 depth = z.x * c->x + z.y * c->y + z.z * c->z + s.forwardOffset;
    if (depth - far > r || depth - s.zNear < -r) return VX_VIS_HIDDEN;
    f32 d[4], rr[4];
    Distances(s.view, s.viewAbs, c, e, d, rr);
    int inside = 1;
    for (int i = 0; i < 4; ++i) {
        if (d[i] > rr[i]) return VX_VIS_HIDDEN;
        if (!(d[i] <= -rr[i])) inside = 0;
    }
    if (inside) {
        if (objectLevel) return VX_VIS_INSIDE;
        return (depth - far > -r || depth - s.zNear < r) ? VX_VIS_CROSSING : VX_VIS_INSIDE;
    }
    if (!objectLevel) return VX_VIS_CROSSING;
    Distances(s.guard, s.guardAbs, c, e, d, rr);
    u32 code = VX_VIS_INSIDE;
    for (int i = 0; i < 4; ++i) {
        if (d[i] > rr[i]) return VX_VIS_HIDDEN;
        if (d[i] > -rr[i]) code = VX_VIS_CROSSING;
    }
    return code;
}


const VxVec* BoxCentre(const VxVec4* boxes, u32 i) { return (const VxVec*)&boxes[2 * i]; }
const VxVec* BoxHalf(const VxVec4* boxes, u32 i) { return (const VxVec*)&boxes[2 * i + 1]; }

void Or(u8* codes, u32 limit, u32 object, u32 code) {
    if (object < limit) codes[object >> 2] |= (u8)(code << ((object & 3) * 2));
}

// Code 1 for every object of a run; an ascending run is a range of
// consecutive object numbers, written a byte (four objects) at a time.
void OrRun(const u16* list, u32 count, bool ascending, u8* codes, u32 limit, u32 code) {
    if (!count) return;
    if (!ascending || (u32)list[count - 1] - list[0] != count - 1) {
        for (u32 k = 0; k < count; ++k) Or(codes, limit, list[k], code);
        return;
    }
    u32 a = list[0], b = std::min(a + count, limit);
    while (a < b && (a & 3)) Or(codes, limit, a++, code);
    const u8 all = (u8)(code * 0x55u);
    for (; a + 4 <= b; a += 4) codes[a >> 2] |= all;
    while (a < b) Or(codes, limit, a++, code);
}

void Walk(const VxBoxTree* t, u32 root, f32 far, u8* codes, u32 limit) {
    const bool ascending = (t->reserved0[0] & VX_BOXTREE_ASCENDING) != 0;
    u16 stack[VX_BOXTREE_STACK];
    u32 depth = 0;
    stack[depth++] = (u16)root;
    const u16* nodes = t->nodes.Get();
    const u16* list = t->objectList.Get();
    while (depth) {
        const u16* node = nodes + 6 * stack[--depth];
        const u32 all = node[1], children = node[2], child = node[3], own = node[4], first = node[5];
        ++g_tree.tested;
        const u32 code = TestBox(g_tree, BoxCentre(t->nodeBoxes.Get(), node[0]), BoxHalf(t->nodeBoxes.Get(), node[0]), far, 0);
        if (code == VX_VIS_HIDDEN) continue;
        if (code == VX_VIS_INSIDE) {
            OrRun(list + first, all, ascending, codes, limit, VX_VIS_INSIDE);
            continue;
        }
        for (u32 c = 0; c < children; ++c) {
            if (depth < VX_BOXTREE_STACK) {
                stack[depth++] = (u16)(child + c);
                continue;
            }
            // No room to visit it: its subtree's objects are drawn with
            // clipping. They follow the node's own objects in the list.
            if (!g_tree.overflowWarned) {
                g_tree.overflowWarned = 1;
                VX_WARNING("box tree: more than %u pending nodes; a subtree is drawn without culling", VX_BOXTREE_STACK);
            }
            const u16* sub = nodes + 6 * (child + c);
            OrRun(list + sub[5], sub[1], ascending, codes, limit, VX_VIS_CROSSING);
        }
        for (u32 k = 0; k < own; ++k) {
            const u32 at = first + k;
            ++g_tree.tested;
            Or(codes, limit, list[at], TestBox(g_tree, BoxCentre(t->objectBoxes.Get(), at), BoxHalf(t->objectBoxes.Get(), at), far, 1));
        }
    }
}

}  // namespace

int VxBoxTreeSetCulling(int on) {
    const int was = g_tree.culling;
    g_tree.culling = on ? 1 : 0;
    return was;
}

int VxBoxTreeGetCulling() { return g_tree.culling; }
void VxBoxTreeResetPlanes() { g_tree.built = 0; }
u32 VxBoxTreeBoxesTested() { return g_tree.tested; }
void VxBoxTreeResetCount() { g_tree.tested = 0; }

void VxBoxTreeCull(VxSceneRenderSetup* setup, u32 codeBytes) {
    if (!setup) return;
    VxBoxTree* t = setup->boxTree.Get();
    if (t && g_tree.culling)
        setup->flags |= VX_SETUP_TREE_FLAG;
    else
        setup->flags &= ~VX_SETUP_TREE_FLAG;
    if (!(setup->flags & VX_SETUP_TREE_FLAG)) return;
    g_tree.target = setup;
    VxBoxTreeSetCamera();
    u8* codes = setup->codes.Get();
    if (!codes) return;
    const u32 limit = codeBytes * 4;
    for (s32 i = t->rootCount; i-- > 0;) {
        const f32 f = t->rootFar[i] != 0.0f ? t->rootFar[i] : g_tree.zFar;
        Walk(t, t->roots[i], f, codes, limit);
    }
}

void VxBoxTreeSetCamera() {
    if (!g_tree.built) {
        MakeCameraSet(&g_tree.camView, VxCam.tanH, VxCam.tanV);
        MakeCameraSet(&g_tree.camGuard, VxCam.guardTanH, VxCam.guardTanV);
        g_tree.built = 1;
    }
    ToWorld(&g_tree.view, &g_tree.viewAbs, g_tree.camView, VxCam.view);
    ToWorld(&g_tree.guard, &g_tree.guardAbs, g_tree.camGuard, VxCam.view);
    VxVec pos;
    VxMtxGetZAxis(&VxCam.camera.matrix, &g_tree.forward);
    VxMtxGetTranslation(&VxCam.camera.matrix, &pos);
    g_tree.forwardAbs = {std::fabs(g_tree.forward.x), std::fabs(g_tree.forward.y), std::fabs(g_tree.forward.z)};
    g_tree.forwardOffset = -(g_tree.forward.x * pos.x + g_tree.forward.y * pos.y + g_tree.forward.z * pos.z);
    g_tree.zNear = VxCam.camera.zNear;
    g_tree.zFar = VxCam.camera.zFar;
}

u32 VxBoxTreeTestBox(const VxVec* c, const VxVec* e, f32 far, int objectLevel) {
    ++g_tree.tested;
    return TestBox(g_tree, c, e, far, objectLevel);
}

