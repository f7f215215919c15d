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
// transform of its centre and one of its half extents: the four planes of
// a set in the four lanes of a vector register, or with eight lanes two
// boxes at once (nodes) or the view and guard-band sets at once (objects).
// All paths make the same products and sums in the same order, so their
// codes agree to the bit with the scalar test. The camera-space planes are
// made once a run, at the first cull (a later change of field of view keeps
// them); the world-space ones at every cull.
//
// Speed comes from the walk's order: pending nodes are taken first in first
// out, so the box tests along a walk do not wait on one another.
//
// Limits: a walk keeps the subtrees of a stack of 100 pending nodes (a
// child with no room on it has its objects drawn with clipping); the loader
// refuses a tree that could hold more. Object numbers past the caller's
// buffer are not written.
#include "vx2api/vx3d/vxboxtree.h"

#include <algorithm>
#include <cmath>

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxerror.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight-lane tests where the compiler can build them for a processor it
// then checks for at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VX_BOXTREE_WIDE 1
#define VX_WIDE __attribute__((target("avx")))
#include <immintrin.h>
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

#if defined(VX_BOXTREE_WIDE)
// Eight-lane copies: node tests take two boxes against the view planes
// (the four planes in each half), object tests one box against the view
// planes (low half) and the guard-band planes (high half).
struct alignas(32) WideSet {
    f32 x[8], y[8], z[8], d[8], ax[8], ay[8], az[8];
};
struct alignas(32) WideState {
    WideSet pair, object;
    f32 fx[8], fy[8], fz[8], fax[8], fay[8], faz[8], offset[8];
};
#endif

// Box-test paths: by scalars, four lanes, eight lanes.
constexpr int kPathScalar = 0, kPathVector = 1, kPathWide = 2;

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
    int vectorPath = -1;              // the best there is, found at the first use
#if defined(__SSE2__)
    VectorState v;
#endif
#if defined(VX_BOXTREE_WIDE)
    WideState w;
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

#if defined(VX_BOXTREE_WIDE)
void FillWide(WideSet* out, const PlaneSet& lowS, const PlaneSet& lowA, const PlaneSet& highS, const PlaneSet& highA) {
    for (int k = 0; k < 8; ++k) {
        const PlaneSet& s = k < 4 ? lowS : highS;
        const PlaneSet& a = k < 4 ? lowA : highA;
        out->x[k] = s.x[k & 3], out->y[k] = s.y[k & 3], out->z[k] = s.z[k & 3], out->d[k] = s.d[k & 3];
        out->ax[k] = a.x[k & 3], out->ay[k] = a.y[k & 3], out->az[k] = a.z[k & 3];
    }
}

void LoadWideState(State* s) {
    FillWide(&s->w.pair, s->view, s->viewAbs, s->view, s->viewAbs);
    FillWide(&s->w.object, s->view, s->viewAbs, s->guard, s->guardAbs);
    for (int k = 0; k < 8; ++k) {
        s->w.fx[k] = s->forward.x, s->w.fy[k] = s->forward.y, s->w.fz[k] = s->forward.z;
        s->w.fax[k] = s->forwardAbs.x, s->w.fay[k] = s->forwardAbs.y, s->w.faz[k] = s->forwardAbs.z;
        s->w.offset[k] = s->forwardOffset;
    }
}

int HasWide() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") ? 1 : 0;
}

// Distances (x c + y c + z c + d) and reaches (|x| e + |y| e + |z| e) of
// eight lanes, summed in TestBox's order.
VX_WIDE inline __m256 WideDistance(const f32* x, const f32* y, const f32* z, const f32* d, __m256 cx, __m256 cy, __m256 cz) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(x), cx), _mm256_mul_ps(_mm256_load_ps(y), cy)),
                                       _mm256_mul_ps(_mm256_load_ps(z), cz)),
                         _mm256_load_ps(d));
}
VX_WIDE inline __m256 WideReach(const f32* x, const f32* y, const f32* z, __m256 ex, __m256 ey, __m256 ez) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(x), ex), _mm256_mul_ps(_mm256_load_ps(y), ey)),
                         _mm256_mul_ps(_mm256_load_ps(z), ez));
}
VX_WIDE inline __m256 WideNegate(__m256 v) { return _mm256_xor_ps(v, _mm256_set1_ps(-0.0f)); }
VX_WIDE inline u32 WideMask(__m256 a, __m256 b, int gt) {
    return (u32)_mm256_movemask_ps(gt ? _mm256_cmp_ps(a, b, _CMP_GT_OQ) : _mm256_cmp_ps(a, b, _CMP_LE_OQ));
}

// Two boxes at node level (lanes 0-3 the first, 4-7 the second): their two
// codes, the second in bits 16 and up. farNear holds far, near, far, near
// in each half.
VX_WIDE inline u32 WideNodePair(const WideState& w, __m128 c0, __m128 e0, __m128 c1, __m128 e1, __m256 farNear) {
    const __m256 c = _mm256_insertf128_ps(_mm256_castps128_ps256(c0), c1, 1);
    const __m256 e = _mm256_insertf128_ps(_mm256_castps128_ps256(e0), e1, 1);
    const __m256 cx = _mm256_permute_ps(c, 0x00), cy = _mm256_permute_ps(c, 0x55), cz = _mm256_permute_ps(c, 0xAA);
    const __m256 ex = _mm256_permute_ps(e, 0x00), ey = _mm256_permute_ps(e, 0x55), ez = _mm256_permute_ps(e, 0xAA);
    const __m256 sign = _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    const __m256 r = WideReach(w.fax, w.fay, w.faz, ex, ey, ez);
    const __m256 bound = _mm256_xor_ps(_mm256_sub_ps(WideDistance(w.fx, w.fy, w.fz, w.offset, cx, cy, cz), farNear), sign);
    const __m256 d = WideDistance(w.pair.x, w.pair.y, w.pair.z, w.pair.d, cx, cy, cz);
    const __m256 rr = WideReach(w.pair.ax, w.pair.ay, w.pair.az, ex, ey, ez);
    const u32 hidden = WideMask(bound, r, 1) | WideMask(d, rr, 1);
    const u32 inside = WideMask(d, WideNegate(rr), 0), reaches = WideMask(bound, WideNegate(r), 1);
    u32 out = 0;
    for (u32 half = 0; half < 2; ++half) {
        const u32 shown = ((hidden >> (4 * half)) & 15u) == 0, in = ((inside >> (4 * half)) & 15u) == 15u;
        const u32 reach = ((reaches >> (4 * half)) & 15u) != 0;
        out |= (shown << (1u - (in & (reach ^ 1u)))) << (16 * half);
    }
    return out;
}

// One box at object level: the view planes in the low half, the guard
// band's in the high half, the depth bounds in four lanes.
VX_WIDE inline u32 WideObject(const WideState& w, __m128 c4, __m128 e4, __m128 farNear) {
    const __m256 c = _mm256_insertf128_ps(_mm256_castps128_ps256(c4), c4, 1);
    const __m256 e = _mm256_insertf128_ps(_mm256_castps128_ps256(e4), e4, 1);
    const __m256 cx = _mm256_permute_ps(c, 0x00), cy = _mm256_permute_ps(c, 0x55), cz = _mm256_permute_ps(c, 0xAA);
    const __m256 ex = _mm256_permute_ps(e, 0x00), ey = _mm256_permute_ps(e, 0x55), ez = _mm256_permute_ps(e, 0xAA);
    const __m128 sign = _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
    const __m128 cx4 = _mm256_castps256_ps128(cx), cy4 = _mm256_castps256_ps128(cy), cz4 = _mm256_castps256_ps128(cz);
    const __m128 ex4 = _mm256_castps256_ps128(ex), ey4 = _mm256_castps256_ps128(ey), ez4 = _mm256_castps256_ps128(ez);
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(w.fax), ex4), _mm_mul_ps(_mm_load_ps(w.fay), ey4)),
                                _mm_mul_ps(_mm_load_ps(w.faz), ez4));
    const __m128 depth = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(w.fx), cx4), _mm_mul_ps(_mm_load_ps(w.fy), cy4)), _mm_mul_ps(_mm_load_ps(w.fz), cz4)),
        _mm_load_ps(w.offset));
    const __m128 bound = _mm_xor_ps(_mm_sub_ps(depth, farNear), sign);
    const __m256 d = WideDistance(w.object.x, w.object.y, w.object.z, w.object.d, cx, cy, cz);
    const __m256 rr = WideReach(w.object.ax, w.object.ay, w.object.az, ex, ey, ez);
    const u32 beyond = WideMask(d, rr, 1), within = WideMask(d, WideNegate(rr), 0), across = WideMask(d, WideNegate(rr), 1);
    const u32 shown = ((beyond & 15u) | (u32)_mm_movemask_ps(_mm_cmpgt_ps(bound, r))) == 0;
    const u32 inside = (within & 15u) == 15u, inGuard = (beyond >> 4) == 0, crossesGuard = (across >> 4) != 0;
    return (shown & (inside | inGuard)) << (crossesGuard & (inside ^ 1u));
}

VX_WIDE inline __m128 WideLoad3(const VxVec* v) {
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), (const __m64*)&v->x), _mm_load_ss(&v->z));
}

// The public single-box test on this path.
VX_WIDE u32 WideTestOne(const VxVec* c, const VxVec* e, f32 far, int objectLevel) {
    const __m128 c4 = WideLoad3(c), e4 = WideLoad3(e), farNear = _mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear);
    if (objectLevel) return WideObject(g_tree.w, c4, e4, farNear);
    return WideNodePair(g_tree.w, c4, e4, c4, e4, _mm256_insertf128_ps(_mm256_castps128_ps256(farNear), farNear, 1)) & 0xFFFFu;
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

// The pending nodes of a walk, first in first out, each a word: node index
// (bits 0-15), the code of its box (16-17, tested when it was queued) and
// the depth it would have on a walk's stack of VX_BOXTREE_STACK (18 up).
// Each node is queued at most once a walk (the loader refuses a tree that
// reaches a node twice), so the ring holds every node index there is.
constexpr u32 kQueue = 65536;
u32 g_queue[kQueue];

u32 Pending(u32 node, u32 code, u32 depth) { return (node & 0xFFFFu) | code << 16 | depth << 18; }

// The box tests of one walk, by scalars.
struct ScalarTests {
    f32 far;
    u32 Node(const VxVec4* box) const { return TestBox(g_tree, (const VxVec*)&box[0], (const VxVec*)&box[1], far, 0); }
    u32 Object(const VxVec4* box) const { return TestBox(g_tree, (const VxVec*)&box[0], (const VxVec*)&box[1], far, 1); }
    // Codes of count consecutive nodes (node indices are 16 bits and wrap).
    void Nodes(const u16* nodes, const VxVec4* boxes, u32 first, u32 count, u32* out) const {
        for (u32 c = 0; c < count; ++c) out[c] = Node(boxes + 2 * nodes[6 * ((first + c) & 0xFFFFu)]);
    }
};

#if defined(__SSE2__)
struct VectorTests {
    __m128 farNear;
    u32 Node(const VxVec4* box) const { return TestBoxVector(g_tree.v, _mm_loadu_ps(&box[0].x), _mm_loadu_ps(&box[1].x), farNear, 0); }
    u32 Object(const VxVec4* box) const { return TestBoxVector(g_tree.v, _mm_loadu_ps(&box[0].x), _mm_loadu_ps(&box[1].x), farNear, 1); }
    void Nodes(const u16* nodes, const VxVec4* boxes, u32 first, u32 count, u32* out) const {
        for (u32 c = 0; c < count; ++c) out[c] = Node(boxes + 2 * nodes[6 * ((first + c) & 0xFFFFu)]);
    }
};
#endif

#if defined(VX_BOXTREE_WIDE)
struct WideTests {
    __m128 farNear;
    __m256 farNear8;
    VX_WIDE u32 Node(const VxVec4* box) const {
        const __m128 c = _mm_loadu_ps(&box[0].x), e = _mm_loadu_ps(&box[1].x);
        return WideNodePair(g_tree.w, c, e, c, e, farNear8) & 0xFFFFu;
    }
    VX_WIDE u32 Object(const VxVec4* box) const {
        return WideObject(g_tree.w, _mm_loadu_ps(&box[0].x), _mm_loadu_ps(&box[1].x), farNear);
    }
    VX_WIDE void Pair(const u16* nodes, const VxVec4* boxes, u32 first, u32* out) const {
        const VxVec4* a = boxes + 2 * nodes[6 * (first & 0xFFFFu)];
        const VxVec4* b = boxes + 2 * nodes[6 * ((first + 1) & 0xFFFFu)];
        const u32 two = WideNodePair(g_tree.w, _mm_loadu_ps(&a[0].x), _mm_loadu_ps(&a[1].x), _mm_loadu_ps(&b[0].x),
                                     _mm_loadu_ps(&b[1].x), farNear8);
        out[0] = two & 0xFFFFu;
        out[1] = two >> 16;
    }
    // Two children a test. Two children, the usual count, take no loop: a
    // loop would first move the planes into registers it has too few of.
    VX_WIDE void Nodes(const u16* nodes, const VxVec4* boxes, u32 first, u32 count, u32* out) const {
        if (count == 2) return Pair(nodes, boxes, first, out);
        u32 c = 0;
        for (; c + 1 < count; c += 2) Pair(nodes, boxes, first + c, out + c);
        if (c < count) out[c] = Node(boxes + 2 * nodes[6 * ((first + c) & 0xFFFFu)]);
    }
};
#endif

// Children that do not fit on the stack: their subtrees' objects are drawn
// with clipping. They follow the node's own objects in the list.
void Unvisited(const u16* nodes, const u16* list, bool ascending, u32 first, u32 count, u8* codes, u32 limit) {
    if (!count) return;
    if (!g_tree.overflowWarned) {
        g_tree.overflowWarned = 1;
        VX_WARNING("box tree: more than %u pending nodes; a subtree is drawn without culling", VX_BOXTREE_STACK);
    }
    for (u32 c = first; c < first + count; ++c) {
        const u16* sub = nodes + 6 * c;
        OrRun(list + sub[5], sub[1], ascending, codes, limit, VX_VIS_CROSSING);
    }
}

// One root's walk with the given tests. It visits the nodes, tests the
// boxes and writes the codes of a walk that pops the last node pushed,
// tests it and pushes its children when it crosses the view, but takes the
// nodes in the order they were queued: the next node's code is known long
// before it is needed, so no step waits on the test made just before. A
// node's depth on that walk's stack is its parent's plus its place among
// the children, whatever the order, so the children with no room on that
// stack are the same ones.
template <class Tests>
__attribute__((always_inline)) inline void WalkWith(const Tests& tests, const VxBoxTree* t, u32 root, u8* codes, u32 limit) {
    const bool ascending = (t->reserved0[0] & VX_BOXTREE_ASCENDING) != 0;
    const u16* nodes = t->nodes.Get();
    const u16* list = t->objectList.Get();
    const VxVec4* nodeBoxes = t->nodeBoxes.Get();
    const VxVec4* objectBoxes = t->objectBoxes.Get();
    u32* queue = g_queue;
    u32 childCodes[VX_BOXTREE_STACK];
    u32 head = 0, tail = 0, tested = 1;
    queue[tail++] = Pending(root, tests.Node(nodeBoxes + 2 * nodes[6 * root]), 0);
    while (head != tail) {
        const u32 p = queue[head++ % kQueue], code = (p >> 16) & 3u, at = p >> 18;
        if (code == VX_VIS_HIDDEN) continue;
        const u16* node = nodes + 6 * (p & 0xFFFFu);
        const u32 all = node[1], children = node[2], child = node[3], own = node[4], first = node[5];
        if (code == VX_VIS_INSIDE) {
            OrRun(list + first, all, ascending, codes, limit, VX_VIS_INSIDE);
            continue;
        }
        // Popped, it leaves the stack at its own depth.
        const u32 pushed = std::min(children, VX_BOXTREE_STACK - at);
        tests.Nodes(nodes, nodeBoxes, child, pushed, childCodes);
        for (u32 c = 0; c < pushed; ++c) queue[tail++ % kQueue] = Pending(child + c, childCodes[c], at + c);
        tested += pushed + own;
        Unvisited(nodes, list, ascending, child + pushed, children - pushed, codes, limit);
        for (u32 k = first; k < first + own; ++k) {
            const u32 object = list[k], code = tests.Object(objectBoxes + 2 * k);
            if (object < limit) codes[object >> 2] |= (u8)(code << ((object & 3) * 2));
        }
    }
    g_tree.tested += tested;
}

void WalkScalar(const VxBoxTree* t, u32 root, f32 far, u8* codes, u32 limit) {
    WalkWith(ScalarTests{far}, t, root, codes, limit);
}

#if defined(__SSE2__)
void WalkVector(const VxBoxTree* t, u32 root, f32 far, u8* codes, u32 limit) {
    WalkWith(VectorTests{_mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear)}, t, root, codes, limit);
}
#endif

#if defined(VX_BOXTREE_WIDE)
VX_WIDE void WalkWide(const VxBoxTree* t, u32 root, f32 far, u8* codes, u32 limit) {
    const __m128 farNear = _mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear);
    WalkWith(WideTests{farNear, _mm256_insertf128_ps(_mm256_castps128_ps256(farNear), farNear, 1)}, t, root, codes, limit);
}
#endif

// Object tests of many boxes with the given tests.
template <class Tests>
__attribute__((always_inline)) inline void TestAllWith(const Tests& tests, const VxVec4* boxes, const u16* numbers,
                                                        u32 count, u8* codes, u32 limit) {
    for (u32 k = 0; k < count; ++k) Or(codes, limit, numbers[k], tests.Object(boxes + 2 * k));
}

void TestAllScalar(const VxVec4* boxes, const u16* numbers, u32 count, f32 far, u8* codes, u32 limit) {
    TestAllWith(ScalarTests{far}, boxes, numbers, count, codes, limit);
}

#if defined(__SSE2__)
void TestAllVector(const VxVec4* boxes, const u16* numbers, u32 count, f32 far, u8* codes, u32 limit) {
    TestAllWith(VectorTests{_mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear)}, boxes, numbers, count, codes, limit);
}
#endif

#if defined(VX_BOXTREE_WIDE)
VX_WIDE void TestAllWide(const VxVec4* boxes, const u16* numbers, u32 count, f32 far, u8* codes, u32 limit) {
    const __m128 farNear = _mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear);
    TestAllWith(WideTests{farNear, _mm256_insertf128_ps(_mm256_castps128_ps256(farNear), farNear, 1)}, boxes, numbers,
                count, codes, limit);
}
#endif

int BestPath() {
#if defined(VX_BOXTREE_WIDE)
    if (HasWide()) return kPathWide;
#endif
#if defined(__SSE2__)
    return kPathVector;
#else
    return kPathScalar;
#endif
}

int Path() {
    if (g_tree.vectorPath < 0) g_tree.vectorPath = BestPath();
    return g_tree.vectorPath;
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
        switch (Path()) {
#if defined(VX_BOXTREE_WIDE)
            case kPathWide: WalkWide(t, t->roots[i], f, codes, limit); break;
#endif
#if defined(__SSE2__)
            case kPathVector: WalkVector(t, t->roots[i], f, codes, limit); break;
#endif
            default: WalkScalar(t, t->roots[i], f, codes, limit); break;
        }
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
#if defined(VX_BOXTREE_WIDE)
    LoadWideState(&g_tree);
#endif
}

u32 VxBoxTreeTestBox(const VxVec* c, const VxVec* e, f32 far, int objectLevel) {
    ++g_tree.tested;
#if defined(VX_BOXTREE_WIDE)
    if (Path() == kPathWide) return WideTestOne(c, e, far, objectLevel);
#endif
#if defined(__SSE2__)
    if (Path() == kPathVector) {
        // A caller's vector may be a bare three words: read no further.
        return TestBoxVector(g_tree.v, Load3(c), Load3(e), _mm_setr_ps(far, g_tree.zNear, far, g_tree.zNear), objectLevel);
    }
#endif
    return TestBox(g_tree, c, e, far, objectLevel);
}

void VxBoxTreeTestBoxes(const VxVec4* boxes, const u16* numbers, u32 count, f32 far, u8* codes, u32 codeBytes) {
    if (!boxes || !numbers || !codes) return;
    g_tree.tested += count;
    const u32 limit = codeBytes * 4;
    switch (Path()) {
#if defined(VX_BOXTREE_WIDE)
        case kPathWide: TestAllWide(boxes, numbers, count, far, codes, limit); break;
#endif
#if defined(__SSE2__)
        case kPathVector: TestAllVector(boxes, numbers, count, far, codes, limit); break;
#endif
        default: TestAllScalar(boxes, numbers, count, far, codes, limit); break;
    }
}

int VxBoxTreeSetVectorPath(int path) {
    const int previous = Path();
    g_tree.vectorPath = std::clamp(path, kPathScalar, BestPath());
    return previous;
}

int VxBoxTreeVectorPath() { return Path(); }

