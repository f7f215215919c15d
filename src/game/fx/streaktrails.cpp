// Streak trails.
//
// A caller adds, every frame, the two edge points of a ribbon at its current
// place through a handle word of its own (or one of the owner table's, by
// key). A trail keeps its recent pairs, newest first, and joins each to the
// next older one by a cubic curve subdivided by the bend at the older point
// (a straight path one segment, a right angle eight), whose intermediate
// pairs are worked out once, when the next pair arrives. A frame without a
// new pair lets the owner go: the trail belongs to nobody, fades as its
// pairs age out and goes back to the free list with its last pair.
//
// Drawing turns each trail into one textured triangle strip, or up to five
// side by side for a wide ribbon, with alpha falling with the square root of
// each pair's time left. Pools are fixed (64 pairs, 8 trails, 8 owner
// entries); an empty pool drops the request without a word. Main thread.
#include "game/fx/streaktrails.h"

#include <cmath>
#include <cstring>

#include "pc/d3dapicalls.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdrawprim.h"

namespace {

constexpr s32 kMaterialClass = 15;
constexpr f32 kBendScale = 24.0f;
constexpr f32 kStripsPerUnit = 4.0f;
constexpr f32 kEdgeU0 = 0.01f, kEdgeU1 = 0.99f, kPairU1 = 1.01f;
constexpr f32 kVScale = 0.99f;
constexpr int kBlockVertices = (int)(STREAK_BLOCK_BYTES / sizeof(VxWorldVertex));
constexpr int kMaxPairs = STREAK_MAX_VERTICES / 2;

VuVec Mid(const StreakPoint* p) { return VuVec((p->edges[0].x + p->edges[1].x) * 0.5f, (p->edges[0].y + p->edges[1].y) * 0.5f,
                                               (p->edges[0].z + p->edges[1].z) * 0.5f); }

VuVec Bezier(const VuVec& p, const VuVec& c1, const VuVec& c2, const VuVec& q, f32 t) {
    const f32 u = 1.0f - t;
    const f32 a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
    return VuVec(a * p.x + b * c1.x + c * c2.x + d * q.x, a * p.y + b * c1.y + c * c2.y + d * q.y,
                 a * p.z + b * c1.z + c * c2.z + d * q.z);
}

// The intermediate pairs of the segment from p to its older point.
void Subdivide(StreakPoint* p) {
    const StreakPoint* q = p->older;
    if (!q) return;
    const u32 n = p->subdivisions;
    for (u32 k = 1; k < n && k <= (u32)STREAK_MAX_PAIRS; ++k) {
        const f32 t = (f32)k / (f32)n;
        for (int e = 0; e < 2; ++e)
            p->pairs[k - 1][e] =
                Bezier(p->edges[e], p->edges[e].Add(p->tangents[e]), q->edges[e].Sub(q->tangents[e]), q->edges[e], t);
    }
}

VxMaterial* MakeMaterial(bool dynamic, s32 texture) {
    VxMaterial* m = dynamic ? VxMaterialAllocDynamic(1) : VxMaterialAllocOfClass(1, kMaterialClass);
    if (!m) return nullptr;
    m->texture = (s16)texture;
    m->alpha = 1.0f;
    // The base layer in white: the strip's own colours show as they are.
    ShaderAttrSetWord(&m->attributes, SHADER_ATTR_LAYER_COLOUR, 0xFFFFFFFFu);
    u32 f = m->renderFlags;
    if (!dynamic) {
        f &= ~(0x300u | 0xC00u | 0x8000u | 0xEu | 0x20u | 0x1000u | (texture ? 0x10000u : 0u));
        f |= 0x4000u | 0x1u | 0x10u | 0x2000u | (texture ? 0x20000u : 0u);
    } else {
        f &= ~(0x300u | 0xC00u | 0xC000u | 0xEu | 0x20u | 0x1000u);
        f |= 0x1u | 0x10u | 0x2000u;
    }
    m->renderFlags = f;
    VxMaterialUpdate(m);
    return m;
}

struct Pair {
    VuVec a, b;
    f32 ua, ub;
    u32 colour;
};

}  // namespace

u32 StreakAlpha(const StreakTrail* t, const StreakPoint* p) {
    if (!t || !p) return 0;
    const f32 left = p->timeLeft > 0.0f ? p->timeLeft : 0.0f;
    const f32 a = std::sqrt(left) * (f32)(t->colour >> 24) * t->fade;
    if (!(a > 0.0f)) return 0;
    return a >= 255.0f ? 255u : (u32)a;
}

void StreakTrails::Init(u8** cursor, u8* end, const char* texture, const char* horizontalTexture) {
    Clear();
    for (VxMaterial*& m : materials) m = nullptr;
    if (!VxMaterialPoolBase()) return;  // no renderer: nothing to draw with
    const s32 tex = texture && cursor ? VxTexLoad(texture, cursor, end) : 0;
    const s32 horizontal = horizontalTexture && cursor ? VxTexLoad(horizontalTexture, cursor, end) : 0;
    materials[0] = MakeMaterial(false, tex);
    materials[1] = MakeMaterial(true, tex);
    materials[2] = MakeMaterial(false, horizontal);
    materials[3] = MakeMaterial(true, tex);
}

void StreakTrails::Clear() {
    freePoints = nullptr;
    for (int i = STREAK_POINTS - 1; i >= 0; --i) {
        points[i].older = freePoints;
        points[i].newer = nullptr;
        freePoints = &points[i];
    }
    freeTrails = nullptr;
    for (int i = STREAK_TRAILS - 1; i >= 0; --i) {
        trails[i] = StreakTrail{};
        trails[i].index = (u16)i;
        trails[i].next = freeTrails;
        freeTrails = &trails[i];
    }
    active = nullptr;
    for (StreakOwner& o : owners) o = StreakOwner{};
}

StreakTrail* StreakTrails::TrailOf(u32 word) {
    if (word == 0 || word > (u32)STREAK_TRAILS) return nullptr;
    StreakTrail* t = &trails[word - 1];
    for (StreakTrail* a = active; a; a = a->next)
        if (a == t) return t;
    return nullptr;
}

void StreakTrails::AddPoint(const VuVec edges[2], f32 life, u32 colour, u32* handle, u32 style, u8 horizontal) {
    if (!handle || !edges) return;
    StreakTrail* t = TrailOf(*handle);
    if (t && t->owner != handle) t = nullptr;  // a word that names a trail someone else holds
    if (!t) {
        t = freeTrails;
        if (!t) return;
        freeTrails = t->next;
        t->prev = nullptr;
        t->next = active;
        if (active) active->prev = t;
        active = t;
        t->newest = nullptr;
        *handle = (u32)t->index + 1;
        t->owner = handle;
        t->colour = colour;
        t->flags = (style << STREAK_STYLE_SHIFT) & STREAK_STYLE_MASK;
        t->horizontal = horizontal & 1u;
        t->fade = 2.0f * std::sqrt(life > 0.0f ? life : 0.0f);
        const VuVec across = edges[1].Sub(edges[0]);
        s32 strips = (s32)(across.Length() * kStripsPerUnit);
        t->strips = (u16)(strips < 1 ? 1 : strips > STREAK_MAX_STRIPS ? STREAK_MAX_STRIPS : strips);
    }
    t->flags |= STREAK_ADDED;
    StreakPoint* p = freePoints;
    if (!p) return;
    freePoints = p->older;
    p->edges[0] = edges[0];
    p->edges[1] = edges[1];
    p->tangents[0] = p->tangents[1] = VuVec(0.0f, 0.0f, 0.0f);
    p->subdivisions = 1;
    p->timeLeft = life;
    p->newer = nullptr;
    p->older = t->newest;
    t->newest = p;
    StreakPoint* q = p->older;
    if (!q) return;
    q->newer = p;
    for (int e = 0; e < 2; ++e) p->tangents[e] = q->tangents[e] = q->edges[e].Sub(p->edges[e]).Scale(1.0f / 3.0f);
    // The bend at the older point sets how finely its segment curves.
    if (const StreakPoint* r = q->older) {
        VuVec in = Mid(p).Sub(Mid(q)), out = Mid(q).Sub(Mid(r));
        in.Normalise();
        out.Normalise();
        s32 n = (s32)((1.0f - VxVecDot(&in, &out)) * kBendScale);
        n = n < 1 ? 1 : n > STREAK_MAX_SUBDIVISIONS ? STREAK_MAX_SUBDIVISIONS : n;
        if ((u32)n > q->subdivisions) q->subdivisions = (u32)n;
    }
    Subdivide(q);
}

u32* StreakTrails::HandleFor(u32 key) {
    for (StreakOwner& o : owners)
        if (o.key == key && key != 0) return &o.trail;
    for (StreakOwner& o : owners)
        if (o.key == 0) {
            o.key = key;
            return &o.trail;
        }
    return nullptr;
}

void StreakTrails::Orphan(StreakTrail* t) {
    const u32 word = (u32)t->index + 1;
    if (t->owner && *t->owner == word) *t->owner = 0;
    t->owner = nullptr;
    for (StreakOwner& o : owners)
        if (o.trail == word) o = StreakOwner{};
}

void StreakTrails::Release(StreakTrail* t) {
    Orphan(t);
    if (t->prev) t->prev->next = t->next;
    else active = t->next;
    if (t->next) t->next->prev = t->prev;
    t->prev = nullptr;
    t->next = freeTrails;
    freeTrails = t;
}

void StreakTrails::Age(f32 frameTime, u32 frozen) {
    if (!(frameTime > 0.0f) || frozen) return;
    for (StreakTrail *t = active, *next = nullptr; t; t = next) {
        next = t->next;
        if (!(t->flags & STREAK_ADDED)) Orphan(t);
        t->flags &= ~STREAK_ADDED;
        StreakPoint* oldest = nullptr;
        for (StreakPoint* p = t->newest; p; p = p->older) {
            p->timeLeft -= frameTime;
            oldest = p;
        }
        // Points age out from the old end; a long frame may take several.
        while (oldest && oldest->timeLeft <= 0.0f) {
            StreakPoint* newer = oldest->newer;
            if (newer) newer->older = nullptr;
            else t->newest = nullptr;
            oldest->older = freePoints;
            oldest->newer = nullptr;
            freePoints = oldest;
            oldest = newer;
        }
        if (!t->newest) Release(t);
    }
}

void StreakTrails::Draw() {
    int drawn = 0;
    for (StreakTrail* t = active; t && drawn < STREAK_TRAILS; t = t->next, ++drawn) {
        Pair pairs[kMaxPairs];
        int count = 0;
        for (const StreakPoint* p = t->newest; p; p = p->older) {
            const int more = p->older ? (int)p->subdivisions - 1 : 0;
            if (2 * (count + 1 + more) >= STREAK_MAX_VERTICES) break;
            const u32 colour = (t->colour & 0x00FFFFFFu) | StreakAlpha(t, p) << 24;
            pairs[count++] = {p->edges[0], p->edges[1], kEdgeU0, kEdgeU1, colour};
            for (int k = 0; k < more && k < STREAK_MAX_PAIRS; ++k)
                pairs[count++] = {p->pairs[k][0], p->pairs[k][1], kEdgeU0, kPairU1, colour};
        }
        if (count < 2) continue;
        VxWorldVertex* block = static_cast<VxWorldVertex*>(VxScratchPush(STREAK_BLOCK_BYTES));
        if (!block) return;
        const bool style = (t->flags & STREAK_STYLE_MASK) != 0;
        const int strips = t->strips >= 2 ? t->strips : 1;
        VxMaterial* m = strips >= 2 ? materials[t->horizontal ? (style ? 3 : 2) : (style ? 1 : 0)] : materials[style ? 1 : 0];
        for (int s = 0; s < strips && 2 * count <= kBlockVertices; ++s) {
            const f32 f0 = (f32)s / (f32)strips, f1 = (f32)(s + 1) / (f32)strips;
            for (int i = 0; i < count; ++i) {
                const Pair& q = pairs[i];
                const f32 v = (f32)i / (f32)count * kVScale;
                for (int side = 0; side < 2; ++side) {
                    const f32 f = side ? f1 : f0;
                    const VuVec at = strips >= 2 ? VuVecLerpClamped(q.a, q.b, f) : (side ? q.b : q.a);
                    f32 u = side ? q.ub : q.ua;
                    if (strips >= 2) u = (t->flags & STREAK_TENT_U) ? (f < 0.5f ? 2.0f * f : 2.0f * (1.0f - f))
                                                                   : q.ua + (q.ub - q.ua) * f;
                    VxWorldVertex& w = block[2 * i + side];
                    w = VxWorldVertex{};
                    w.x = at.x;
                    w.y = at.y;
                    w.z = at.z;
                    w.colour = q.colour;
                    w.u = u;
                    w.v = v;
                }
            }
            VxRndrTriStrip3D(block, 2 * count, nullptr, m);
        }
        VxScratchPop();
    }
}
