// Convex mesh geom.
//
// A hull record of the converted scene names a vertex array, a face array
// ({vertex count, position of the first index}) and an index array; beside
// it lies a reference matrix whose translation row is the hull's centre of
// mass, whose 3x3 part is the second-moment tensor per unit mass and whose
// element [3][3] is the volume. The geom points into that data, computes the
// face planes (unit normals, from the kit heap and never returned) and the
// half extents around the reference centre, and keeps a world matrix and
// the inverse of its 3x3 part. A clone shares every array and may not
// change the vertices.
//
// The sphere cast sweeps each face as a fan of triangles read from its face
// record, so hulls with faces of any size (up to a feature's 50 vertices)
// are swept as they are drawn and featured.
#include "gameapi/rigosdk/geometries/convexmesh.h"

#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/rigomtx.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxmath/vxscalar.h"

using namespace rigovec;

namespace {

constexpr u32 kEdgeColour = 0xFFFFFFFFu;
constexpr u32 kNormalColour = 0xFFFF0000u;
// Lowest distance SphereCast accepts under RIGO_CAST_NO_INSIDE. It sits just below 0 because the
// comparison is a strict greater-than: a start in contact that reports exactly 0 still counts,
// while -0.1 does not.
constexpr f32 kInsideBound = -0.000001f;


}  // namespace

// Each part is checked before it is read: the record before its counts, the faces before their
// sizes, and the indices last, because the record stores no index count and their length has to
// come from the faces. The first failing test warns and returns false, so later steps can rely on
// the earlier ones.
bool ConvexMeshCheckRecord(const ConvexMeshRecord* r, const VuMtx* reference, const void* image,
                           size_t size) {
    const VxSpan span = VxSpanMake(image, size, "ConvexMesh");
#define REFUSE(what) VX_SPAN_REFUSE(&span, "bad record (%s)", what)
    if (!image) return REFUSE("no image");
    if (!VxSpanHolds(&span, r, sizeof(ConvexMeshRecord), 1, 4)) return REFUSE("record");
    if (reference && !VxSpanHolds(&span, reference, sizeof(VuMtx), 1, 4)) return REFUSE("reference");
    if (!r->vertexCount) return REFUSE("no vertices");
    if (!r->faceCount) return REFUSE("no faces");
    if (!VxSpanHolds(&span, r->vertices.Get(), sizeof(ConvexMeshVertex), r->vertexCount, 4))
        return REFUSE("vertices");
    const ConvexMeshFace* faces = r->faces;
    if (!VxSpanHolds(&span, faces, sizeof(ConvexMeshFace), r->faceCount, 2)) return REFUSE("faces");
    u32 extent = 0;
    for (u32 f = 0; f < r->faceCount; ++f) {
        if (faces[f].count < CONVEX_FACE_MIN_VERTICES || faces[f].count > CONTACT_FEATURE_MAX_VERTICES)
            return REFUSE("face size");
        // The sum needs more than 16 bits: first = 65535 with count = 50 ends at 65585, which a
        // u16 would wrap to 49, and the run check below would then test far too short a range.
        u32 last = (u32)faces[f].first + faces[f].count;
        if (last > extent) extent = last;
    }
    const u16* indices = r->indices;
    // The run must reach the furthest face end. Six faces of four indices laid end to end give an
    // extent of 24, so 48 bytes have to lie inside the image.
    if (!VxSpanHolds(&span, indices, 2, extent, 2)) return REFUSE("indices");
    for (u32 i = 0; i < extent; ++i) {
        if (indices[i] >= r->vertexCount) return REFUSE("index");
    }
#undef REFUSE
    return true;
}

// The reference is stored before Init because ComputeHalfExtents measures from its translation. A
// null record leaves an empty geom with zero counts and null arrays. Both the reference and the
// record's arrays are kept by pointer, so they have to outlive the geom.
ConvexMesh::ConvexMesh(const ConvexMeshRecord* r, const VuMtx* ref) {
    shape = GEOM_CONVEX_MESH;
    VxMtxSetIdentity(&world);
    VxMtxSetIdentity(&worldInverse);
    halfExtents = VuVec(0.0f, 0.0f, 0.0f);
    reference = ref;
    if (!r) return;
    Init(r->vertexCount, r->vertices, r->faceCount, r->faces, r->indices, r->thirdCount);
}

ConvexMesh::~ConvexMesh() = default;

void ConvexMesh::Init(u16 nv, ConvexMeshVertex* v, u16 nf, const ConvexMeshFace* f,
                      const u16* idx, u16 third) {
    vertexCount = nv;
    vertices = v;
    faceCount = nf;
    planeCount = nf;
    faces = f;
    indices = idx;
    thirdCount = third;
    // Zero lets Inflate write to the vertices; Clone sets it to 1 on the copy.
    sharedData = 0;
    ComputeHalfExtents();
    ComputePlanes();
}

VuVec ConvexMesh::LocalVertex(int i) const {
    const ConvexMeshVertex& v = vertices[i];
    return VuVec(v.x, v.y, v.z);
}

VuVec ConvexMesh::WorldVertex(int i) const {
    VuVec p = LocalVertex(i);
    VxVecMtxTransform(&p, &p, &world);
    p.w = 1.0f;
    return p;
}

// Takes the largest absolute distance from the reference centre on each axis, so the box is
// symmetric about that centre and need not fit tightly. Vertices from x = -1 to 1 around a centre
// at 0.5 give 1.5, a span of -1 to 2. Without a reference the local origin serves as centre.
void ConvexMesh::ComputeHalfExtents() {
    VuVec r(0.0f, 0.0f, 0.0f);
    if (reference) r = VuVec(reference->m[12], reference->m[13], reference->m[14]);
    f32 h[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < vertexCount; ++i) {
        const ConvexMeshVertex& v = vertices[i];
        h[0] = VxFMax(h[0], VxFAbs(v.x - r.x));
        h[1] = VxFMax(h[1], VxFAbs(v.y - r.y));
        h[2] = VxFMax(h[2], VxFAbs(v.z - r.z));
    }
    halfExtents = VuVec(h[0], h[1], h[2]);
}

// Stores one normal per face and no plane distance. If there is no memory, planes stays null,
// which DebugDraw and GetFeature test for.
void ConvexMesh::ComputePlanes() {
    planes = planeCount ? static_cast<VuVec*>(RigoHeapAllocRaw(planeCount * sizeof(VuVec)))
                        : nullptr;
    if (!planes) return;
    for (int k = 0; k < planeCount; ++k) {
        const ConvexMeshFace& f = faces[k];
        if (f.count < CONVEX_FACE_MIN_VERTICES) {
            VxErrorProlog("ConvexMesh", 414)("Degenerate Poly");
        }
        VuVec a = LocalVertex(indices[f.first]);
        VuVec b = LocalVertex(indices[f.first + 1]);
        VuVec c = LocalVertex(indices[f.first + 2]);
        VuVec n;
        // The first three vertices fix the normal; further ones are taken to lie in the same
        // plane. Swapping the operands would turn the normals round and make GetFeature choose
        // faces on the far side.
        n.Cross(c.Sub(a), b.Sub(a));
        planes[k] = Unit(n);
    }
}

// Keeps the pointer, not a copy: SetTransform and the mass methods read the matrix again later, so
// it must stay alive. Until the next SetTransform the offset alone is the world matrix. Null drops
// the offset but leaves world as it was.
void ConvexMesh::SetLocalOffset(const VuMtx* m) {
    localOffset = m;
    if (m) world = *m;
    VxMtxInv3x3(&worldInverse, &world);
    worldInverse.m[12] = worldInverse.m[13] = worldInverse.m[14] = 0.0f;
}

void ConvexMesh::SetTransform(const VuMtx& m) {
    if (localOffset) {
        RigoMtxMul(*localOffset, m, &world);
    } else {
        world = m;
    }
    VxMtxInv3x3(&worldInverse, &world);
    // The inverse serves to turn directions and normals, never points, so it carries no
    // translation. It must be rebuilt whenever world changes, or Support and GetFeature would
    // choose for the old orientation.
    worldInverse.m[12] = worldInverse.m[13] = worldInverse.m[14] = 0.0f;
}

void ConvexMesh::GetTransform(VuMtx* out) const {
    if (out) *out = world;
}

// Carries the reference centre into world space and spreads the half extents around it, without
// visiting the vertices. The centre must be the one the half extents were measured from.
void ConvexMesh::GetAABB(VuVec* min, VuVec* max) const {
    VuVec c(0.0f, 0.0f, 0.0f);
    if (reference) c = VuVec(reference->m[12], reference->m[13], reference->m[14]);
    VxVecMtxTransform(&c, &c, &world);
    const f32* w = world.m;
    const f32 h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    f32 e[3];
    for (int j = 0; j < 3; ++j) {
        // Row i of world is local axis i, so the absolute components in column j add up to the
        // reach along world axis j. Half extents of 1 turned 45 degrees about z give 0.707 + 0.707
        // = 1.414 on x and y, and still 1 on z.
        e[j] = VxFAbs(w[j]) * h[0] + VxFAbs(w[4 + j]) * h[1] + VxFAbs(w[8 + j]) * h[2];
    }
    if (min) *min = VuVec(c.x - e[0], c.y - e[1], c.z - e[2]);
    if (max) *max = VuVec(c.x + e[0], c.y + e[1], c.z + e[2]);
}

void ConvexMesh::DebugDraw() {
    for (int k = 0; k < faceCount; ++k) {
        const ConvexMeshFace& f = faces[k];
        if (!f.count) continue;
        VuVec centroid(0.0f, 0.0f, 0.0f);
        for (int j = 0; j < f.count; ++j) {
            VuVec a = WorldVertex(indices[f.first + j]);
            // The remainder joins the last vertex back to the first, closing the outline.
            VuVec b = WorldVertex(indices[f.first + (j + 1) % f.count]);
            RigoDrawLine(a, b, kEdgeColour);
            centroid.AddAssign(a);
        }
        centroid = centroid.Scale(1.0f / f.count);
        if (!planes || k >= planeCount) continue;
        VuVec n;
        VxVecInvMtxRotate(&n, &planes[k], &worldInverse);
        // A scaling offset changes the normal's length, so it is made unit again before drawing.
        n = Unit(n);
        RigoDrawLine(centroid, centroid.Add(n), kNormalColour);
    }
}

// The limit is ignored; the shared convex routine searches without it.
f32 ConvexMesh::ClosestPoint(const VuVec& p, VuVec* out, f32) {
    return GeomConvexClosestPoint(*this, p, out);
}

bool ConvexMesh::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags) {
    return GeomConvexRayCast(*this, ray, hit, castFlags);
}

// Sweeps the sphere against a fan of count - 2 triangles per face, all starting at the face's
// first vertex, and keeps the nearest hit. The distance is overwritten with the ray length at
// once, so a caller's earlier best is not taken into account and changes even on a miss.
bool ConvexMesh::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags) {
    hit->distance = ray.length;
    // A negative distance means the sphere already overlaps at the start. Normally anything above
    // minus the radius is accepted, so a radius of 0.5 admits -0.4 but not -0.5.
    const f32 lower = (castFlags & RIGO_CAST_NO_INSIDE) ? kInsideBound : -ray.radius;
    TriangleGeom best;
    bool found = false;
    for (int k = 0; k < faceCount; ++k) {
        const ConvexMeshFace& f = faces[k];
        const u16* idx = indices + f.first;
        VuVec v0 = WorldVertex(idx[0]);
        for (int j = 1; j + 1 < f.count; ++j) {
            TriangleGeom t;
            t.Set(WorldVertex(idx[j + 1]), WorldVertex(idx[j]), v0, 0);
            // The triangle works on a copy, so a rejected sweep cannot disturb the best hit so
            // far.
            RigoRayHit h = *hit;
            if (!t.SphereCast(ray, &h, castFlags)) continue;
            if (!(h.distance > lower && h.distance <= hit->distance)) continue;
            hit->distance = h.distance;
            hit->point = h.point;
            hit->normal = h.normal;
            hit->wordB = h.wordB;
            // The position of the face's first index tells the caller which face was hit.
            hit->wordA = f.first;
            // t ends with this pass, so the winning corners are kept in best for the final closest
            // point.
            best.Set(t.v[0], t.v[1], t.v[2], 0);
            found = true;
        }
    }
    if (!found) return false;
    VuVec p;
    // Point and normal are derived afresh from the sphere's centre at the moment of contact.
    // Falling from y = 5 with radius 0.5 onto a top at y = 1 gives distance 3.5, centre height
    // 1.5, a point at height 1 and the normal (0, 1, 0).
    VecAddScaled(&p, ray.origin, ray.direction, hit->distance);
    best.ClosestPoint(p, &hit->point);
    hit->normal = Unit(p.Sub(hit->point));
    hit->wordB = 0;
    return true;
}

// Pushes each vertex away from the local origin, not from the reference centre. The write goes
// into the shared vertex array, so clones of this geom see the moved vertices too.
void ConvexMesh::Inflate(f32 amount) {
    if (sharedData) return;
    for (int i = 0; i < vertexCount; ++i) {
        VuVec v = LocalVertex(i);
        VuVec u = Unit(v);
        vertices[i].x += u.x * amount;
        vertices[i].y += u.y * amount;
        vertices[i].z += u.z * amount;
    }
}

// Vertices, faces and indices are shared, but the planes are computed into an array of the clone's
// own. The current placement is not carried over: the clone starts at the identity or at the local
// offset and needs its own SetTransform. Group, family, owner and user word keep their defaults.
Geom* ConvexMesh::Clone() const {
    ConvexMesh* c = new ConvexMesh();
    if (!c) return nullptr;
    c->shape = GEOM_CONVEX_MESH;
    VxMtxSetIdentity(&c->world);
    VxMtxSetIdentity(&c->worldInverse);
    c->reference = reference;
    c->localOffset = localOffset;
    c->halfExtents = halfExtents;
    c->vertexCount = vertexCount;
    c->vertices = vertices;
    c->faceCount = faceCount;
    c->planeCount = planeCount;
    c->faces = faces;
    c->indices = indices;
    c->thirdCount = thirdCount;
    c->ComputePlanes();
    c->sharedData = 1;
    if (localOffset) c->SetLocalOffset(localOffset);
    return c;
}

// Without a reference the volume counts as 1, whatever the vertices span.
f32 ConvexMesh::GetVolume() const {
    f32 v = reference ? reference->m[15] : 1.0f;
    // A placement scales the volume by its determinant; a rotation leaves it.
    if (localOffset) v *= VxFAbs(VxMtxDet3x3(localOffset));
    return v;
}

// The result is in the body's frame: the local offset is applied, the world matrix is not. Without
// a reference it is the plain mean of the vertices, which depends on how they are spread.
void ConvexMesh::GetCentreOfMass(VuVec* out) const {
    VuVec c(0.0f, 0.0f, 0.0f);
    if (reference) {
        c = VuVec(reference->m[12], reference->m[13], reference->m[14]);
    } else if (vertexCount) {
        for (int i = 0; i < vertexCount; ++i) c.AddAssign(LocalVertex(i));
        c = c.Scale(1.0f / vertexCount);
    }
    if (localOffset) VxVecMtxTransform(&c, &c, localOffset);
    c.w = 1.0f;
    *out = c;
}

void ConvexMesh::ComputeInertia(f32 mass, VuMtx* out) const {
    if (!reference) {
        VxMtxSetIdentity(out);
    } else {
        *out = *reference;
        f32* s = out->m;
        if (localOffset) {
            const f32* o = localOffset->m;
            f32 len[3];
            for (int i = 0; i < 3; ++i) {
                len[i] = VxSqrt(o[i * 4] * o[i * 4] + o[i * 4 + 1] * o[i * 4 + 1] +
                                o[i * 4 + 2] * o[i * 4 + 2]);
            }
            for (int i = 0; i < 3; ++i) {
                // Element (i, j) is a mean of products of two coordinates, so it grows with both
                // axis lengths.
                for (int j = 0; j < 3; ++j) s[i * 4 + j] *= len[i] * len[j];
            }
        }
        // Inertia is the trace times the identity minus the second moments. A cube of side 2 has
        // 1/3 on the diagonal and trace 1, so each axis gets 2/3, and mass 3 makes it 2. The trace
        // is taken first because the loop overwrites the diagonal.
        f32 trace = s[0] + s[5] + s[10];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                s[i * 4 + j] = i == j ? trace - s[i * 4 + j] : -s[i * 4 + j];
            }
            s[i * 4 + 3] = 0.0f;
        }
        s[12] = s[13] = s[14] = 0.0f;
        s[15] = 1.0f;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i * 4 + j] *= mass;
    }
}

// Picks the face whose normal points most nearly along d; on a tie the lowest face number wins.
// The witness point and edge flags are not written here.
void ConvexMesh::GetFeature(const VuVec& d, ContactFeature* out) const {
    out->source = this;
    out->radius = 0.0f;
    out->material = userWord;
    VuVec ld;
    VxVecMtxRotate(&ld, &d, &worldInverse);
    int best = 0;
    f32 bestDot = -VX_FLT_MAX;
    for (int k = 0; k < faceCount && planes; ++k) {
        f32 p = VxVecDot(&planes[k], &ld);
        if (k == 0 || p > bestDot) {
            best = k;
            bestDot = p;
        }
    }
    VuVec n = planes ? planes[best] : VuVec(0.0f, 1.0f, 0.0f);
    VxVecInvMtxRotate(&n, &n, &worldInverse);
    out->normal = Unit(n);
    out->side = 0;
    const ConvexMeshFace& f = faces[best];
    // The feature has room for 50 vertices. The record check refuses larger faces, but Init can be
    // called without it.
    int count = f.count < CONTACT_FEATURE_MAX_VERTICES ? f.count : CONTACT_FEATURE_MAX_VERTICES;
    for (int j = 0; j < count; ++j) out->vertices[j] = WorldVertex(indices[f.first + j]);
    out->vertexCount = count;
}

// The half extents are distances from the reference centre, so a new centre makes the old ones
// useless to GetAABB.
void ConvexMesh::SetReference(const VuMtx* m) {
    reference = m;
    ComputeHalfExtents();
}

// Scans the vertices for the largest dot product with the local direction; d need not be of unit
// length, since products are only compared. The lowest index wins a tie, and an empty hull answers
// with its world position.
void ConvexMesh::Support(VuVec* out, const VuVec& d) const {
    VuVec ld;
    VxVecMtxRotate(&ld, &d, &worldInverse);
    int best = 0;
    f32 bestDot = -VX_FLT_MAX;
    for (int i = 0; i < vertexCount; ++i) {
        VuVec v = LocalVertex(i);
        f32 p = VxVecDot(&v, &ld);
        if (i == 0 || p > bestDot) {
            best = i;
            bestDot = p;
        }
    }
    *out = vertexCount ? WorldVertex(best) : VuVec(world.m[12], world.m[13], world.m[14]);
}
