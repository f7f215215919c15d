// Sphere geom: closed-form queries on the world centre and the radius.
// A zero radius makes a point: its volume and inertia are 0 and the nearest
// point of a query at the centre is the centre itself.
#include "gameapi/rigosdk/geometries/spheregeom.h"

#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {
constexpr u32 kSphereColour = 0xFFFF0000u;
constexpr f32 kFourPi = 12.566316f;  // four times the kit's pi
}  // namespace

SphereGeom::SphereGeom(f32 radius) {
    shape = GEOM_SPHERE;
    centre = VuVec(0.0f, 0.0f, 0.0f);
    // Set after the centre is assigned as a whole, since that assignment would overwrite w.
    centre.w = GeomCheckSize(radius);
}

SphereGeom::~SphereGeom() = default;

// Writes the three coordinates singly so that the radius in w survives. The rotation is ignored,
// as it cannot change a sphere.
void SphereGeom::SetTransform(const VuMtx& m) {
    centre.x = m.m[12];
    centre.y = m.m[13];
    centre.z = m.m[14];
}

void SphereGeom::GetTransform(VuMtx* out) const {
    if (out) VxMtxSetTranslation(out, &centre);
}

void SphereGeom::GetAABB(VuVec* min, VuVec* max) const {
    f32 r = centre.w;
    if (min) *min = VuVec(centre.x - r, centre.y - r, centre.z - r);
    if (max) *max = VuVec(centre.x + r, centre.y + r, centre.z + r);
}

void SphereGeom::DebugDraw() {
    VuMtx m;
    VxMtxSetTranslation(&m, &centre);
    RigoDrawSphere(m, centre.w, kSphereColour);
}

f32 SphereGeom::ClosestPoint(const VuVec& p, VuVec* out, f32) {
    VuVec d = p.Sub(centre);
    f32 s = d.LengthSq();
    f32 r = centre.w;
    if (s < r * r) {
        *out = p;
        return 0.0f;
    }
    f32 len = VxSqrt(s);
    // Zero length gets this far only with a zero radius; returning here avoids dividing by it
    // below.
    if (len <= 0.0f) {  // a point sphere, asked at its centre
        *out = p;
        return 0.0f;
    }
    // Scales the offset to the radius. With radius 2 and a point 5 away, the result lies 2/5 along
    // the offset and the squared distance returned is 9.
    VecAddScaled(out, centre, d, r / len);
    return (len - r) * (len - r);
}

bool SphereGeom::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    f32 r = centre.w;
    VuVec m = ray.origin.Sub(centre);
    f32 b = VxVecDot(&m, &ray.direction);
    // Solves for the ray meeting the surface, which assumes a unit direction. Starting 5 before
    // the centre of a unit sphere, b = -5 and disc = 25 - 24 = 1, so the ray enters at 4 and
    // leaves at 6.
    f32 disc = b * b - (m.LengthSq() - r * r);
    if (disc < 0.0f) return false;
    f32 s = VxSqrt(disc);
    f32 t0 = -b - s;
    f32 t1 = s - b;
    if ((flags & RIGO_CAST_NO_INSIDE) && t0 < 0.0f) return false;
    if (t1 < 0.0f) return false;
    if (t0 > ray.length) return false;
    // Negative when the ray starts inside and RIGO_CAST_NO_INSIDE is not set: from the centre of a
    // unit sphere it is -1.
    hit->distance = t0;
    if (flags & RIGO_CAST_NORMAL) {
        VecAddScaled(&hit->point, ray.origin, ray.direction, t0);
        hit->point.w = ray.origin.w;
        // Not normalised: its length is the radius.
        hit->normal = hit->point.Sub(centre);
    }
    hit->wordB = userWord;
    return true;
}

bool SphereGeom::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 flags) {
    // The sweep becomes a ray against a sphere grown by the ray's radius. The real radius must be
    // back before any return, and nothing else may use this geom meanwhile.
    f32 keep = centre.w;
    centre.w = keep + ray.radius;
    bool got = SphereGeom::RayCast(ray, hit, flags);
    centre.w = keep;
    if (!got) return false;
    // An entry up to one ray radius behind the start still counts. On rejection hit has already
    // been written, so callers must go by the return value.
    if (hit->distance < -ray.radius || hit->distance > ray.length) return false;
    // This is the swept sphere's centre at contact, not a point on the surface.
    VecAddScaled(&hit->point, ray.origin, ray.direction, hit->distance);
    hit->normal = hit->point.Sub(centre);
    return true;
}

void SphereGeom::Inflate(f32 amount) { centre.w += amount; }

Geom* SphereGeom::Clone() const { return new SphereGeom(centre.w); }

f32 SphereGeom::GetVolume() const {
    f32 r = centre.w;
    return kFourPi / 3.0f * r * r * r;
}

void SphereGeom::ComputeInertia(f32 mass, VuMtx* out) const {
    VxMtxSetZero(out);
    f32 r = centre.w;
    // Two fifths of m r squared about every axis: mass 2 and radius 0.5 give 0.2.
    out->m[0] = out->m[5] = out->m[10] = 0.4f * mass * r * r;
}

void SphereGeom::GetFeature(const VuVec&, ContactFeature* out) const {
    // One vertex plus a radius describes the sphere from any direction, so the direction is not
    // used.
    out->vertices[0] = centre;
    out->vertexCount = 1;
    out->radius = centre.w;
    out->material = userWord;
}

void SphereGeom::Support(VuVec* out, const VuVec&) const { *out = centre; }
