// Compound geom.
//
// A compound holds up to its capacity of children, each with an optional
// local matrix (null means identity) that places it in the compound's frame;
// the matrices belong to the caller and must outlive the compound. Casts,
// sweeps and closest-point queries ask every child and keep the best answer;
// contact dispatch pairs the children one by one. The mass of a compound is
// shared out by volume; its inertia is that of the box of its bounds.
//
// Refused: a null child, a child beyond the capacity (with a warning), and
// mass queries on a compound without volume, which have no shares to give.
#include "gameapi/rigosdk/geometries/compoundgeom.h"

#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigomtx.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

// Lets a ray entry that rounding put just below zero still count.
constexpr f32 kRayEntrySlack = -1.1920929e-07f;
// Widens the closest-point limit so that a child exactly at the limit passes the strict
// comparison.
constexpr f32 kClosestSlack = 0.001f;

// The byte count picks the heap, so GiveArray must be told the same count that was used here.
void* TakeArray(size_t bytes) {
    return bytes <= RIGO_HEAP_MAX_BLOCK ? RigoHeapAlloc(bytes) : RigoHeapAllocLarge(bytes);
}
void GiveArray(void* block, size_t bytes) {
    if (bytes <= RIGO_HEAP_MAX_BLOCK) RigoHeapFree(block, bytes);  // large ones stay
}

// Copies just these fields; one added to RigoRayHit must be added here too if casts are to return
// it.
void CopyHit(RigoRayHit* to, const RigoRayHit& from) {
    to->distance = from.distance;
    to->point = from.point;
    to->normal = from.normal;
    to->wordA = from.wordA;
    to->wordB = from.wordB;
}

}  // namespace

CompoundGeom::CompoundGeom(s16 cap) {
    flags = GEOM_FLAGS_BUILT;
    shape = GEOM_COMPOUND;
    VxMtxSetIdentity(&matrix);
    // Inverted bounds, so that the first child's box replaces them in the min and max of
    // SetTransform.
    boundsMin = VuVec(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
    boundsMax = VuVec(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
    if (cap <= 0) return;
    children = static_cast<Geom**>(TakeArray((size_t)cap * sizeof(Geom*)));
    locals = static_cast<const VuMtx**>(TakeArray((size_t)cap * sizeof(VuMtx*)));
    // Half an allocation is useless: both arrays are dropped and capacity stays 0, so AddChild
    // then refuses every child as if the compound were full.
    if (!children || !locals) {
        GiveArray(children, (size_t)cap * sizeof(Geom*));
        GiveArray(locals, (size_t)cap * sizeof(VuMtx*));
        children = nullptr;
        locals = nullptr;
        return;
    }
    capacity = cap;
}

CompoundGeom::~CompoundGeom() {
    for (s16 i = 0; i < count; ++i) delete children[i];
    GiveArray(children, (size_t)capacity * sizeof(Geom*));
    GiveArray(locals, (size_t)capacity * sizeof(VuMtx*));
}

// Ownership passes only on success; a refused child is still the caller's to delete. The child
// receives the owner but not the group, and neither its placement nor the bounds change until the
// next SetTransform.
Geom* CompoundGeom::AddChild(Geom* child, const VuMtx* local) {
    if (!child) return nullptr;
    if (count >= capacity) {
        VxWarningProlog(__FILE__, __LINE__)("Compound Full");
        return nullptr;
    }
    children[count] = child;
    locals[count] = local;
    ++count;
    child->owner = owner;
    return child;
}

// Places the children and rebuilds the cached world bounds from theirs. Each child must be moved
// before its box is read.
void CompoundGeom::SetTransform(const VuMtx& m) {
    matrix = m;
    boundsMin = VuVec(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
    boundsMax = VuVec(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
    for (s16 i = 0; i < count; ++i) {
        if (locals[i]) {
            VuMtx placed;
            // Local first, then world: vectors are rows here, with the translation in entries 12
            // to 14.
            RigoMtxMul(*locals[i], m, &placed);
            children[i]->SetTransform(placed);
        } else {
            children[i]->SetTransform(m);
        }
        VuVec lo(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
        VuVec hi(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
        children[i]->GetAABB(&lo, &hi);
        VxVecMin(&boundsMin, &lo, &boundsMin);
        VxVecMax(&boundsMax, &hi, &boundsMax);
    }
}

void CompoundGeom::GetTransform(VuMtx* out) const {
    if (out) *out = matrix;
}

void CompoundGeom::SetGroup(int g) {
    Geom::SetGroup(g);
    for (s16 i = 0; i < count; ++i) children[i]->SetGroup(g);
}

void CompoundGeom::GetAABB(VuVec* min, VuVec* max) const {
    if (min) *min = boundsMin;
    if (max) *max = boundsMax;
}

void CompoundGeom::DebugDraw() {
    for (s16 i = 0; i < count; ++i) children[i]->DebugDraw();
}

// Each child is given the best distance so far as its limit. When none is nearer, the result is
// limit + 0.001 and out is left unwritten, so callers must compare the result before using the
// point.
f32 CompoundGeom::ClosestPoint(const VuVec& p, VuVec* out, f32 limit) {
    f32 best = limit + kClosestSlack;
    for (s16 i = 0; i < count; ++i) {
        VuVec tmp;
        f32 d = children[i]->ClosestPoint(p, &tmp, best);
        if (d < best) {
            best = d;
            *out = tmp;
        }
    }
    return best;
}

// hit->distance doubles as the best so far, starting at the ray's length. It is overwritten even
// on a miss, and a hit at exactly that length does not count.
bool CompoundGeom::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    hit->distance = ray.length;
    hit->wordB = userWord;
    for (s16 i = 0; i < count; ++i) {
        VuVec lo(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
        VuVec hi(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
        children[i]->GetAABB(&lo, &hi);
        // Skips children whose box the ray enters no sooner than the best hit. The negated test
        // also rejects a NaN.
        f32 t = RayAabbEntry(lo, hi, ray.origin, ray.direction, hit->distance);
        if (!(t >= kRayEntrySlack && t < hit->distance)) continue;
        RigoRayHit tmp = *hit;
        tmp.distance = ray.length;
        if (children[i]->RayCast(ray, &tmp, flags) && tmp.distance < hit->distance) {
            CopyHit(hit, tmp);
        }
    }
    return hit->distance < ray.length;
}

// There is no box test as in RayCast: the centre line can miss a child's box that the sphere still
// touches.
bool CompoundGeom::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    hit->distance = ray.length;
    hit->wordB = 0;
    for (s16 i = 0; i < count; ++i) {
        RigoRayHit tmp = *hit;
        tmp.distance = ray.length;
        if (children[i]->SphereCast(ray, &tmp, flags) && tmp.distance < hit->distance) {
            CopyHit(hit, tmp);
        }
    }
    return hit->distance < ray.length;
}

void CompoundGeom::GatherTrianglesAt(const VuVec& p, TrianglePool* pool) {
    for (s16 i = 0; i < count; ++i) children[i]->GatherTrianglesAt(p, pool);
}

void CompoundGeom::GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) {
    for (s16 i = 0; i < count; ++i) children[i]->GatherInBox(min, max, list);
}

// Unlike the casts, this reads hit->distance as the limit, so the caller must set it first. Only a
// hit nearer than that returns true.
bool CompoundGeom::Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) {
    const f32 entry = hit->distance;
    for (s16 i = 0; i < count; ++i) {
        RigoRayHit tmp = *hit;
        if (children[i]->Sweep(other, motion, &tmp, margin) && tmp.distance < hit->distance) {
            CopyHit(hit, tmp);
        }
    }
    return hit->distance < entry;
}

// The cached bounds keep their old size until the next SetTransform.
void CompoundGeom::Inflate(f32 amount) {
    for (s16 i = 0; i < count; ++i) children[i]->Inflate(amount);
}

// The copy has exactly the capacity it needs, so it has no room for more children. It shares the
// caller's local matrices, and its own matrix and bounds stay at their initial values until
// SetTransform.
Geom* CompoundGeom::Clone() const {
    CompoundGeom* c = new CompoundGeom(count);
    if (!c) return nullptr;
    for (s16 i = 0; i < count; ++i) {
        Geom* g = children[i]->Clone();
        // A refused clone has no owner, so it is deleted here.
        if (g && !c->AddChild(g, locals[i])) delete g;
    }
    return c;
}

f32 CompoundGeom::GetVolume() const {
    f32 v = 0.0f;
    for (s16 i = 0; i < count; ++i) v += children[i]->GetVolume();
    return v;
}

// Averages the children's centres by volume in the compound's frame: volumes 1 and 3 at x = 0 and
// x = 4 give x = 3. Without volume the answer is the origin.
void CompoundGeom::GetCentreOfMass(VuVec* out) const {
    VuVec c(0.0f, 0.0f, 0.0f);
    f32 volume = GetVolume();
    if (volume > 0.0f) {
        for (s16 i = 0; i < count; ++i) {
            VuVec ci;
            children[i]->GetCentreOfMass(&ci);
            if (locals[i]) VxVecMtxTransform(&ci, &ci, locals[i]);
            VecAddScaled(&c, c, ci, children[i]->GetVolume() / volume);
        }
    }
    *out = c;
}

// Density is uniform: mass 8 over volumes 1 and 3 makes k = 2 and shares of 2 and 6. The parts are
// added to whatever out already holds.
void CompoundGeom::SetMassProps(f32 mass, MassProps* out) {
    if (!out || mass < MASS_PROPS_MIN_MASS) return;
    f32 volume = GetVolume();
    if (!(volume > 0.0f)) {
        VxWarningProlog(__FILE__, __LINE__)("Compound Has No Volume");
        return;
    }
    f32 k = mass / volume;
    for (s16 i = 0; i < count; ++i) {
        MassProps part;
        part.Clear();
        children[i]->SetMassProps(children[i]->GetVolume() * k, &part);
        part.Transform(locals[i]);
        out->Add(&part);
    }
    // Half extents of the cached world bounds, so SetTransform must have run, and the orientation
    // it set affects the result.
    VuVec size = boundsMax.Sub(boundsMin).Scale(0.5f);
    out->SetBox(mass, size);
}

void CompoundGeom::ComputeInertia(f32 mass, VuMtx* out) const {
    VxMtxSetZero(out);
    f32 volume = GetVolume();
    if (!(volume > 0.0f)) return;
    f32 k = mass / volume;
    for (s16 i = 0; i < count; ++i) {
        f32 mi = children[i]->GetVolume() * k;
        VuMtx I;
        children[i]->ComputeInertia(mi, &I);
        if (const VuMtx* L = locals[i]) {
            VuMtx r = *L;
            // Scale is taken out of the rows because the rigid inverse below holds only for a pure
            // rotation.
            for (int row = 0; row < 3; ++row) {
                VxVec* axis = reinterpret_cast<VxVec*>(&r.m[row * 4]);
                VxVecNormalise(axis, axis);
            }
            r.m[12] = r.m[13] = r.m[14] = 0.0f;
            VuMtx rt, tmp;
            // Turns the child's tensor into the compound's axes as inverse(r) * I * r, the order
            // that row vectors need.
            RigoMtxInvertRigid(r, &rt);
            RigoMtxMul3x3(rt, I, &tmp);
            RigoMtxMul3x3(tmp, r, &I);
            f32 tx = VxFAbs(L->m[12]), ty = VxFAbs(L->m[13]), tz = VxFAbs(L->m[14]);
            I.m[0] += mi * (ty * ty + tz * tz);
            I.m[5] += mi * (tx * tx + tz * tz);
            I.m[10] += mi * (tx * tx + ty * ty);
            I.m[1] += mi * tx * ty, I.m[4] += mi * tx * ty;
            I.m[2] += mi * tx * tz, I.m[8] += mi * tx * tz;
            I.m[6] += mi * ty * tz, I.m[9] += mi * ty * tz;
        }
        for (int e = 0; e < 16; ++e) out->m[e] += I.m[e];
    }
}
