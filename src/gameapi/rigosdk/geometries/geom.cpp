// Geom base: the defaults of every virtual operation, and the GJK sweep that
// all primitives share.
//
// A geom's header holds its flags (primitive, castable, static-world
// contacts, fast, no internal-edge correction, static-world time of impact),
// its shape code, collision group (0 to 15), family (0 none; equal non-zero
// families never pair), owner body and an opaque user word that casts copy
// into their hits. Kinds override what the base leaves empty; a kind that
// has no box writes nothing in GetAABB, so callers never ask those.
#include "gameapi/rigosdk/geometries/geom.h"

#include "gameapi/rigosdk/agents/agent.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

Geom::~Geom() {
    if (agents) Agent::DetachGeom(this);
}

void Geom::SetTransform(const VuMtx&) {}

void Geom::GetTransform(VuMtx* out) const {
    if (out) VxMtxSetIdentity(out);
}

void Geom::SetGroup(int g) {
    if (g < 0 || g >= GEOM_GROUP_COUNT) return;
    group = (s8)g;
}

void Geom::GetAABB(VuVec*, VuVec*) const {}

void Geom::DebugDraw() {}

f32 Geom::ClosestPoint(const VuVec&, VuVec*, f32) { return VX_FLT_MAX; }

bool Geom::RayCast(const RigoRay&, RigoRayHit*, u32) { return false; }

bool Geom::SphereCast(const RigoRay&, RigoRayHit*, u32) { return false; }

void Geom::GatherTrianglesAt(const VuVec&, TrianglePool*) {}

void Geom::GatherInBox(const VuVec&, const VuVec&, TriangleListGeom*) {}

bool Geom::Sweep(Geom*, const VuVec&, RigoRayHit*, f32) { return false; }

void Geom::Inflate(f32) {}

Geom* Geom::Clone() const { return nullptr; }

f32 Geom::GetVolume() const { return 1.0f; }

void Geom::SetMassProps(f32 mass, MassProps* out) {
    if (!out) return;
    out->mass = mass;
    VuVec c;
    GetCentreOfMass(&c);
    out->SetCentreOfMass(c);
    VuMtx inertia;
    ComputeInertia(mass, &inertia);
    out->inertia = inertia;
}

void Geom::GetCentreOfMass(VuVec* out) const {
    if (out) *out = VuVec(0.0f, 0.0f, 0.0f);
}

void Geom::ComputeInertia(f32 mass, VuMtx* out) const {
    if (!out) return;
    VxMtxSetZero(out);
    out->m[0] = out->m[5] = out->m[10] = mass;
}

bool PrimitiveGeom::Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) {
    if (!other || !hit) return false;
    const SupportShape* moving = GeomSupport(other);
    if (!moving) {
        // Let the container sweep this primitive the other way.
        if (!other->Sweep(this, motion.Negate(), hit, margin)) return false;
        hit->normal = hit->normal.Negate();
        return true;
    }
    VuVec n;
    f32 t, d2;
    if (!GjkLinearCast(moving, this, motion, &n, &t, &d2, margin)) return false;
    if (!(t < hit->distance)) return false;
    // The contact point: this shape's closest core point to the mover placed
    // at the fraction, pushed out by this shape's margin.
    struct Moved final : SupportShape {
        const SupportShape* s;
        VuVec offset;
        f32 GetMargin() const override { return s->GetMargin(); }
        void Support(VuVec* out, const VuVec& d) const override {
            s->Support(out, d);
            out->AddAssign(offset);
        }
    } placed;
    placed.s = moving;
    placed.offset = motion.Scale(t);
    VuVec pa, pb;
    GjkDistance(&placed, this, VX_FLT_MAX);
    GjkClosestPoints(&pa, &pb);
    // n runs from the mover into this shape; the hit reports this shape's
    // surface normal, facing the mover.
    hit->distance = t;
    VecAddScaled(&hit->point, pb, n, -GetMargin());
    hit->normal = n.Negate();
    hit->wordB = userWord;
    return true;
}

bool GeomPairAllowed(const Geom& a, const Geom& b, bool groupsCollide) {
    if (!groupsCollide) return false;
    return !(a.family != 0 && a.family == b.family);
}

f32 GeomCheckSize(f32 value) {
    if (value >= 0.0f && value <= VX_FLT_MAX) return value;
    VxWarningProlog(__FILE__, __LINE__)("Bad Geom Size");
    return 0.0f;
}

bool ReturnFalse() { return false; }
