// Contacts of convex primitives of any kind through GJK and the penetration
// depth: the depth gives the direction, the two shapes' features facing
// along it give the manifold, and a single contact at the witness point
// stands in when clipping finds none. A capsule close to a convex shape is
// handled from its core segment, so that a capsule lying on a face gets its
// two ends.
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/ghk/ghkpendepth.h"
#include "gameapi/rigosdk/ghk/gjk.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

constexpr f32 kFarAway = 3.4028235e38f;
constexpr f32 kTouching = 0.001f;

// The capsule's core for one query.
class SegmentShape final : public SupportShape {
public:
    SegmentShape(const VuVec& a, const VuVec& b) : p0(a), p1(b), d(b.Sub(a)) {}
    f32 GetMargin() const override { return 0.0f; }
    void Support(VuVec* out, const VuVec& v) const override {
        *out = d.x * v.x + d.y * v.y + d.z * v.z > 0.0f ? p1 : p0;
    }
    VuVec p0, p1, d;
};

}  // namespace

void CollideConvexPair(Geom* ga, Geom* gb, ContactPoint** list) {
    PrimitiveGeom* a = GeomAsPrimitive(ga);
    PrimitiveGeom* b = GeomAsPrimitive(gb);
    if (!a || !b) return;
    VuVec v(1.0f, 0.0f, 0.0f);
    ContactFeature fa, fb;
    ContactFeatureClear(&fa);
    ContactFeatureClear(&fb);
    f32 d2 = GjkPenetrationDepth(a, b, &v, &fa.witness, &fb.witness);
    f32 slop = RigoGetContactSlop();
    if (d2 <= slop * slop) return;
    f32 depth = VxSqrt(d2);
    VuVec n = v.Scale(1.0f / depth);
    a->GetFeature(n, &fa);
    b->GetFeature(n.Negate(), &fb);
    ContactPoint* head = *list;
    VuVec cn = n;
    ClipFeatures(list, &fa, &fb, &cn, depth);
    if (*list == head) {
        ContactPush(list, fa.source, fb.source, fa.witness, n.Negate(), depth, 1, fa.material,
                    fb.material);
    }
}

void CollideConvexCapsule(Geom* ga, Geom* gb, ContactPoint** list) {
    PrimitiveGeom* a = GeomAsPrimitive(ga);
    if (!a || gb->shape != GEOM_CAPSULE) return;
    const CapsuleGeom* cap = static_cast<const CapsuleGeom*>(gb);
    const f32 r = cap->radius;
    SegmentShape seg(cap->EndB(), cap->EndA());
    f32 d2 = GjkDistance(a, &seg, r * r);
    if (d2 >= kFarAway) return;
    if (d2 <= kTouching || d2 >= r * r) {
        CollideConvexPair(ga, gb, list);
        return;
    }
    VuVec ca, cs;
    GjkClosestPoints(&ca, &cs);
    VuVec n = cs.Sub(ca);
    if (n.Normalise() <= 0.0f) VxErrorProlog("ContactConvexCapsule", 49)("Bad Normal");
    n.w = 1.0f;
    f32 depth = r - VxSqrt(d2);
    ContactFeature fa, fb;
    ContactFeatureClear(&fa);
    ContactFeatureClear(&fb);
    fa.witness = ca;
    fb.witness = cs.Sub(n.Scale(r));
    a->GetFeature(n, &fa);
    cap->GetFeature(n.Negate(), &fb);
    ContactPoint* head = *list;
    ClipSegmentToFace(list, &fb, &fa, n.Negate());
    if (*list == head) {
        ContactPush(list, a, cap, ca, n.Negate(), depth, 1, a->userWord, cap->userWord);
    }
}
