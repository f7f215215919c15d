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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct alignas(16) PlaneSet {
    f32 x[4], y[4], z[4], d[4];
};

#if defined(__SSE2__)
// The planes as the vector test loads them: each component of the four
// planes in one register, the forward axis and the offset in all four lanes.
struct VectorPlanes {
    __m128 x, y, z, d, ax, ay, az;
};
struct VectorState {
    VectorPlanes view, guard;
    __m128 fx, fy, fz, fax, fay, faz, offset;
};
#endif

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
#if defined(__SSE2__)
    int vectorPath = 1;
    VectorState v;
#else
    int vectorPath = 0;
#endif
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

#if defined(__SSE2__)
void LoadPlanes(VectorPlanes* out, const PlaneSet& s, const PlaneSet& a) {
    out->x = _mm_load_ps(s.x), out->y = _mm_load_ps(s.y), out->z = _mm_load_ps(s.z), out->d = _mm_load_ps(s.d);
    out->ax = _mm_load_ps(a.x), out->ay = _mm_load_ps(a.y), out->az = _mm_load_ps(a.z);
}

__m128 Load3(const VxVec* v) {
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), (const __m64*)&v->x), _mm_load_ss(&v->z));
}

void LoadVectorState(State* s) {
    LoadPlanes(&s->v.view, s->view, s->viewAbs);
    LoadPlanes(&s->v.guard, s->guard, s->guardAbs);
    s->v.fx = _mm_set1_ps(s->forward.x), s->v.fy = _mm_set1_ps(s->forward.y), s->v.fz = _mm_set1_ps(s->forward.z);
    s->v.fax = _mm_set1_ps(s->forwardAbs.x), s->v.fay = _mm_set1_ps(s->forwardAbs.y), s->v.faz = _mm_set1_ps(s->forwardAbs.z);
    s->v.offset = _mm_set1_ps(s->forwardOffset);
}

// The box test with the four planes of a set in the four lanes, and no
// branch: the same products and sums in the same order as TestBox, so the
// same codes to the bit. farNear holds far, near, far, near; the fourth
// lanes of c and e are not used.
inline u32 TestBoxVector(const VectorState& s, __m128 c, __m128 e, __m128 farNear, int objectLevel) {
    const __m128 cx = _mm_shuffle_ps(c, c, 0x00), cy = _mm_shuffle_ps(c, c, 0x55), cz = _mm_shuffle_ps(c, c, 0xAA);
    const __m128 ex = _mm_shuffle_ps(e, e, 0x00), ey = _mm_shuffle_ps(e, e, 0x55), ez = _mm_shuffle_ps(e, e, 0xAA);
    const __m128 sign = _mm_castsi128_ps(_mm_setr_epi32(0, (int)0x80000000u, 0, (int)0x80000000u));
    const __m128 negate = _mm_castsi128_ps(_mm_set1_epi32((int)0x80000000u));
    // Lanes 0 and 2: depth - far; lanes 1 and 3: -(depth - near), so that
    // both bounds read "beyond when above the reach".
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(s.fax, ex), _mm_mul_ps(s.fay, ey)), _mm_mul_ps(s.faz, ez));
    const __m128 depth =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(s.fx, cx), _mm_mul_ps(s.fy, cy)), _mm_mul_ps(s.fz, cz)), s.offset);
    const __m128 bound = _mm_xor_ps(_mm_sub_ps(depth, farNear), sign);
    const __m128 d = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(s.view.x, cx), _mm_mul_ps(s.view.y, cy)), _mm_mul_ps(s.view.z, cz)), s.view.d);
    const __m128 rr = _mm_add_ps(_mm_add_ps(_mm_mul_ps(s.view.ax, ex), _mm_mul_ps(s.view.ay, ey)), _mm_mul_ps(s.view.az, ez));
    // Codes by bit arithmetic rather than branches: the walk tests boxes
    // whose codes a predictor cannot guess.
    const u32 shown = _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(bound, r), _mm_cmpgt_ps(d, rr))) == 0;
    const u32 inside = _mm_movemask_ps(_mm_cmple_ps(d, _mm_xor_ps(rr, negate))) == 15;
    if (!objectLevel) {
        const u32 reaches = _mm_movemask_ps(_mm_cmpgt_ps(bound, _mm_xor_ps(r, negate))) != 0;
        return shown << (1u - (inside & (reaches ^ 1u)));
    }
    const __m128 g = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(s.guard.x, cx), _mm_mul_ps(s.guard.y, cy)), _mm_mul_ps(s.guard.z, cz)), s.guard.d);
    const __m128 gr = _mm_add_ps(_mm_add_ps(_mm_mul_ps(s.guard.ax, ex), _mm_mul_ps(s.guard.ay, ey)), _mm_mul_ps(s.guard.az, ez));
    const u32 inGuard = _mm_movemask_ps(_mm_cmpgt_ps(g, gr)) == 0;
    const u32 crossesGuard = _mm_movemask_ps(_mm_cmpgt_ps(g, _mm_xor_ps(gr, negate))) != 0;
    // Inside the view: 1; else 0 past the guard band, 2 across it, 1 within.
    return (shown & (inside | inGuard)) << (crossesGuard & (inside ^ 1u));
}
#endif

void Or(u8* codes, u32 limit, u32 object, u32 code) {
    if (object < limit) codes[object >> 2] |= (u8)(code << ((object & 3) * 2));
}

// Code for every object of a run; an ascending run is a range of
// consecutive object numbers, written a byte (four objects) at a time.
void OrRun(const u16* list, u32 count, bool ascending, u8* codes, u32 limit, u32 code) {
    if (!count) return;
    if (!ascending || (u32)list[count - 1] - list[0] != count - 1) {
        for (u32 k = 0; k < count; ++k) Or(codes, limit, list[k], code);
        return;
    }
    const u32 a = list[0], b = std::min(a + count, limit);
    if (a >= b) return;
    // The first and last bytes take a mask of the objects they hold.
    const u32 all = code * 0x55u;
    const u32 head = a >> 2, tail = (b - 1) >> 2;
    const u32 headMask = 0xFFu << ((a & 3) * 2), tailMask = 0xFFu >> ((3 - ((b - 1) & 3)) * 2);
    if (head == tail) {
        codes[head] |= (u8)(all & headMask & tailMask);
        return;
    }
    codes[head] |= (u8)(all & headMask);
    for (u32 k = head + 1; k < tail; ++k) codes[k] |= (u8)all;
    codes[tail] |= (u8)(all & tailMask);
}

// A pending node with the code of its box (bits 16 and up), tested when it
// was pushed: the tests of a node's children do not wait on one another.
// One word, stored and loaded whole.
u32 Pending(u32 node, u32 code) { return node | code << 16; }

// One root's walk; Vector picks the vector box test.
template <bool Vector>
void Walk(const VxBoxTree* t, u32 root, f32 far, u8* codes, u32 limit) {
    const bool ascending = (t->reserved0[0] & VX_BOXTREE_ASCENDING) != 0;
    const u16* nodes = t->nodes.Get();
    const u16* list = t->objectList.Get();
    const VxVec4* nodeBoxes = t->nodeBoxes.Get();
    const VxVec4* objectBoxes = t->objectBoxes.Get();
#if defined(__SSE2__)
    const __m128 farNear = _mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear);
    auto test = [&](const VxVec4* box, int objectLevel) -> u32 {
        if constexpr (Vector) return TestBoxVector(g_tree.v, _mm_loadu_ps(&box[0].x), _mm_loadu_ps(&box[1].x), farNear, objectLevel);
        return TestBox(g_tree, (const VxVec*)&box[0], (const VxVec*)&box[1], far, objectLevel);
    };
#else
    auto test = [&](const VxVec4* box, int objectLevel) -> u32 {
        return TestBox(g_tree, (const VxVec*)&box[0], (const VxVec*)&box[1], far, objectLevel);
    };
#endif
    auto nodeCode = [&](u32 index) { return test(nodeBoxes + 2 * nodes[6 * index], 0); };
    u32 stack[VX_BOXTREE_STACK];
    u32 depth = 0, tested = 1;
    stack[depth++] = Pending(root, nodeCode(root));
    while (depth) {
        const u32 p = stack[--depth], code = p >> 16;
        if (code == VX_VIS_HIDDEN) continue;
        const u16* node = nodes + 6 * (p & 0xFFFFu);
        const u32 all = node[1], children = node[2], child = node[3], own = node[4], first = node[5];
        if (code == VX_VIS_INSIDE) {
            OrRun(list + first, all, ascending, codes, limit, VX_VIS_INSIDE);
            continue;
        }
        const u32 pushed = std::min(children, VX_BOXTREE_STACK - depth);
        for (u32 c = 0; c < pushed; ++c) stack[depth + c] = Pending((child + c) & 0xFFFFu, nodeCode(child + c));
        depth += pushed;
        tested += pushed + own;
        for (u32 c = pushed; c < children; ++c) {
            // No room to visit it: its subtree's objects are drawn with
            // clipping. They follow the node's own objects in the list.
            if (!g_tree.overflowWarned) {
                g_tree.overflowWarned = 1;
                VX_WARNING("box tree: more than %u pending nodes; a subtree is drawn without culling", VX_BOXTREE_STACK);
            }
            const u16* sub = nodes + 6 * (child + c);
            OrRun(list + sub[5], sub[1], ascending, codes, limit, VX_VIS_CROSSING);
        }
        for (u32 k = first; k < first + own; ++k) {
            const u32 object = list[k], code = test(objectBoxes + 2 * k, 1);
            if (object < limit) codes[object >> 2] |= (u8)(code << ((object & 3) * 2));
        }
    }
    g_tree.tested += tested;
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
        if (g_tree.vectorPath)
            Walk<true>(t, t->roots[i], f, codes, limit);
        else
            Walk<false>(t, t->roots[i], f, codes, limit);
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
#if defined(__SSE2__)
    LoadVectorState(&g_tree);
#endif
}

u32 VxBoxTreeTestBox(const VxVec* c, const VxVec* e, f32 far, int objectLevel) {
    ++g_tree.tested;
#if defined(__SSE2__)
    if (g_tree.vectorPath) {
        // A caller's vector may be a bare three words: read no further.
        return TestBoxVector(g_tree.v, Load3(c), Load3(e), _mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear), objectLevel);
    }
#endif
    return TestBox(g_tree, c, e, far, objectLevel);
}

int VxBoxTreeSetVectorPath(int on) {
    const int previous = g_tree.vectorPath;
#if defined(__SSE2__)
    g_tree.vectorPath = on ? 1 : 0;
#else
    (void)on;
#endif
    return previous;
}

int VxBoxTreeVectorPath() { return g_tree.vectorPath; }

