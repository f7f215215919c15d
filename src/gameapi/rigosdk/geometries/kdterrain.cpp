// Kd-tree terrain.
//
// The offline converter writes a terrain record into the scene: vertices,
// quads (four vertex indices and six bounds selectors; c2 == c3 makes a
// triangle), a kd-tree whose node n has its high child at n + 1 and whose
// leaves own consecutive runs of quads, a material table and one material
// index per quad. The scene loader resolves the record's pointer words and
// must pass the record through KdTerrainCheckRecord before a terrain is
// built on it: the terrain reads the record in place and trusts it.
//
// A quad always splits into triangle 0 = (c2, c1, c0) and, unless it is a
// triangle, triangle 1 = (c0, c3, c2). All queries walk the tree in the
// terrain's local frame; the terrain is placed by an optional offset matrix
// and by SetTransform. The shared ignore mask hides quads whose material
// surface flags share a bit with it. Records older than version 4 carry no
// materials: their quads have surface flags 0 and no material record.
//
// Walks use 255-entry stacks; the check keeps trees shallow enough for them,
// and the gathers stop at 500 quads with an "Array Overflow" warning.
#include "gameapi/rigosdk/geometries/kdterrain.h"

#include <new>

#include "gameapi/rigosdk/geometries/caststack.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/toolkit/primitives.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "gameapi/rigosdk/toolkit/rigomtx.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "gameapi/rigosdk/toolkit/vxstack.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

using namespace rigovec;

namespace {

// One mask serves all terrains, and the constructor sets it to zero. Building or cloning any
// terrain therefore clears it for the others, so set the mask after the last one is built.
u16 g_ignoreFlags;

// Minimum thickness of the terrain's bounds on an axis; anything thinner is widened by this much
// on both sides.
constexpr f32 kFlatExtent = 0.001f;
constexpr u32 kQuadColour = 0xFF0000FFu;
constexpr u32 kMarkedColour = 0xFFFFFFFFu;
constexpr u16 kMarkedSurface = 0x80;


inline VuVec Vertex(const KdTerrainVertex& v) { return VuVec(v.x, v.y, v.z); }

// The comparisons are inclusive, so touching boxes meet and a flat quad, whose box has no
// thickness on one axis, can still be found.
inline bool BoxesMeet(const f32* min, const f32* max, const VuVec& lo, const VuVec& hi) {
    return min[0] <= hi.x && max[0] >= lo.x && min[1] <= hi.y && max[1] >= lo.y &&
           min[2] <= hi.z && max[2] >= lo.z;
}

}  // namespace

// Checks from the outside in: the record before its fields are read, each array's extent before
// its contents, and indices before they are followed. It stops at the first refusal. Keep that
// order when adding a field, because the terrain's own queries do not repeat these range checks.
bool KdTerrainCheckRecord(const KdTerrainRecord* r, const u16* edgeFlags, const void* image,
                          size_t size) {
    const VxSpan span = VxSpanMake(image, size, "KdTerrain");
#define REFUSE(what) VX_SPAN_REFUSE(&span, "bad record (%s)", what)
    if (!image) return REFUSE("no image");
    if (!VxSpanHolds(&span, r, sizeof(KdTerrainRecord), 1, 4)) return REFUSE("record");
    const KdTerrainVertex* vertices = r->vertices;
    const KdTerrainQuad* quads = r->quads;
    const KdTerrainNode* nodes = r->nodes;
    const KdTerrainLeaf* leaves = r->leaves;
    const u32 quadCount = r->quadCount;
    if (r->vertexCount && !VxSpanHolds(&span, vertices, 12, r->vertexCount, 4)) return REFUSE("vertices");
    if (quadCount && !VxSpanHolds(&span, quads, 10, quadCount, 2)) return REFUSE("quads");
    if (r->leafCount && !VxSpanHolds(&span, leaves, 32, r->leafCount, 4)) return REFUSE("leaves");
    if (edgeFlags && quadCount && !VxSpanHolds(&span, edgeFlags, 2, quadCount, 2)) return REFUSE("edge flags");
    for (u32 q = 0; q < quadCount; ++q) {
        // All four indices are checked, including the repeated one of a triangle. The bounds
        // selectors need no check, since each is two bits wide and can name only corners 0 to 3.
        for (u16 c : quads[q].c) {
            if (c >= r->vertexCount) return REFUSE("quad vertex");
        }
    }
    for (u32 i = 0; i < r->leafCount; ++i) {
        // The sum is taken in 64 bits because in 32 bits a first of 0xFFFFFFFF plus a count of 1
        // would wrap to 0 and pass.
        if ((u64)leaves[i].first + leaves[i].count > quadCount) return REFUSE("leaf quads");
    }
    // The version is compared as a signed byte, so 0x80 and above count as negative and are
    // treated as older than any material version. The constructor casts the same way.
    if ((s8)r->version >= (s8)KD_TERRAIN_VERSION_MATERIALS) {
        // The constructor copies only as many table entries as the low byte of the count says, so
        // that is how much table must exist. A count of 256 reads none.
        const u32 tableEntries = r->materialCount & 0xFF;
        if (tableEntries && !VxSpanHolds(&span, r->materials.Get(), 4, tableEntries, 2))
            return REFUSE("materials");
        if (quadCount) {
            const u8* index = r->materialIndex;
            if (!VxSpanHolds(&span, index, 1, quadCount)) return REFUSE("material index");
            // This has to match the number of Material records the constructor builds, which is
            // the full count up to the cap and not its low byte. Otherwise an accepted index could
            // point past the built array.
            u32 reachable = r->materialCount < (u32)KD_TERRAIN_MAX_MATERIALS
                                ? r->materialCount
                                : (u32)KD_TERRAIN_MAX_MATERIALS;
            for (u32 q = 0; q < quadCount; ++q) {
                if (index[q] >= reachable) return REFUSE("quad material");
            }
        }
    }
    // The tree: every reachable node inside the image, leaves naming real
    // leaves, no node met twice (a cycle or a shared subtree) and no path
    // deeper than the walks' stacks allow.
    if (!VxSpanHolds(&span, nodes, sizeof(KdTerrainNode), 1, 4)) return REFUSE("nodes");
    // The record gives no node count, so the limit is the number of whole nodes that fit between
    // the first node and the end of the image. The check above guarantees at least one.
    const u64 room = (span.size - (u64)VxSpanOffsetOf(&span, nodes)) / sizeof(KdTerrainNode);
    u64 visits = 0;
    u32 stackIndex[KD_TERRAIN_MAX_DEPTH + 2];
    int stackDepth[KD_TERRAIN_MAX_DEPTH + 2];
    int top = 0;
    stackIndex[top] = 0;
    stackDepth[top++] = 0;
    while (top > 0) {
        --top;
        u32 n = stackIndex[top];
        int depth = stackDepth[top];
        if (n >= room) return REFUSE("node index");
        // Each visit stays within the first room nodes, so more visits than that prove a repeat.
        // Counting needs no mark per node and bounds the work on a tree that loops back on itself.
        if (++visits > room) return REFUSE("node met twice");
        const KdTerrainNode& node = nodes[n];
        if (node.axis == KD_AXIS_LEAF) {
            // Leaf nodes reuse the child index as a leaf number, so it is checked against the leaf
            // count and not against the node room.
            if (node.index >= r->leafCount) return REFUSE("leaf index");
            continue;
        }
        if (node.axis > KD_AXIS_LEAF) return REFUSE("node axis");
        if (depth >= KD_TERRAIN_MAX_DEPTH) return REFUSE("tree too deep");
        // Depth-first: at most one pending sibling per level.
        stackIndex[top] = node.index;
        stackDepth[top++] = depth + 1;
        stackIndex[top] = n + 1;
        stackDepth[top++] = depth + 1;
        if (top > KD_TERRAIN_MAX_DEPTH + 1) return REFUSE("tree too deep");
    }
#undef REFUSE
    return true;
}

void KdTerrain::SetIgnoreFlags(u16 mask) { g_ignoreFlags = mask; }

u16 KdTerrain::GetIgnoreFlags() { return g_ignoreFlags; }

// Keeps pointers into the record and the edge flags rather than copies, so both must outlive the
// terrain. Only the materials are rebuilt, into kit heap memory. The record must already have
// passed KdTerrainCheckRecord.
KdTerrain::KdTerrain(const KdTerrainRecord* r, const u16* edges) {
    shape = GEOM_KD_TERRAIN;
    flags = GEOM_FLAGS_BUILT;
    VxMtxSetIdentity(&world);
    VxMtxSetIdentity(&inverseRotation);
    g_ignoreFlags = 0;
    // A terrain without a record is allowed: it has its type, flags and identity matrices, and
    // queries that walk the tree first test nodes.
    if (!r) return;
    record = r;
    version = r->version;
    quadCount = r->quadCount;
    vertexCount = r->vertexCount;
    keptCount = r->keptCount;
    leafCount = r->leafCount;
    vertices = r->vertices;
    quads = r->quads;
    nodes = r->nodes;
    leaves = r->leaves;
    edgeFlags = edges;
    if ((s8)version > (s8)KD_TERRAIN_VERSION_TOO_OLD) {
        materialIndex = r->materialIndex;
        // Only the low byte is kept, and the copy loop below stops at it. Records past that point
        // keep their default values.
        materialCount = (u8)r->materialCount;
        // A u8 index reaches 256 records at most; more would only use up
        // the kit heap.
        u32 count = r->materialCount < (u32)KD_TERRAIN_MAX_MATERIALS
                        ? r->materialCount
                        : (u32)KD_TERRAIN_MAX_MATERIALS;
        if (count) {
            void* block = RigoHeapAllocRaw(count * sizeof(Material));
            // If the heap is exhausted, materials stays unset, QuadMaterial answers null and no
            // quad can be ignored. The terrain's geometry still works.
            if (block) {
                materials = static_cast<Material*>(block);
                // The block is raw memory, so each record is constructed in place before its
                // fields are assigned.
                for (u32 i = 0; i < count; ++i) new (&materials[i]) Material();
                const KdTerrainMaterial* table = r->materials;
                for (u32 i = 0; i < materialCount && i < count; ++i) {
                    materials[i].materialId = table[i].surfaceType;
                    materials[i].surfaceFlags = table[i].surfaceFlags;
                }
            }
        }
    } else if ((s8)version == (s8)KD_TERRAIN_VERSION_TOO_OLD) {
        VxErrorProlog("KdTerrain", 62)("Scene is too old : reconvert");
    }
    // The bounds come from the leaf boxes, not the vertices. With no leaves they stay inverted,
    // since adding 0.001 to values this large changes nothing.
    VuVec lo(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX);
    VuVec hi(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
    for (u32 i = 0; i < leafCount; ++i) {
        VuVec a(leaves[i].min[0], leaves[i].min[1], leaves[i].min[2]);
        VuVec b(leaves[i].max[0], leaves[i].max[1], leaves[i].max[2]);
        VxVecMin(&lo, &a, &lo);
        VxVecMax(&hi, &b, &hi);
    }
    f32* l[3] = {&lo.x, &lo.y, &lo.z};
    f32* h[3] = {&hi.x, &hi.y, &hi.z};
    for (int k = 0; k < 3; ++k) {
        // Level ground at y = 0 gets bounds from -0.001 to 0.001, so box tests do not have to cope
        // with a zero thickness.
        if (*h[k] - *l[k] < kFlatExtent) {
            *l[k] -= kFlatExtent;
            *h[k] += kFlatExtent;
        }
    }
    localMin = lo;
    localMax = hi;
    int tris = 0;
    // The count serves only the message below.
    for (u32 q = 0; q < quadCount; ++q) tris += quads[q].c[2] == quads[q].c[3];
    VxWarningProlog("KdTerrain", 942)("KdTerrain : VxVerts(%i), NumQuads(%i) of which Tris(%i)",
                                      (int)vertexCount, (int)quadCount, tris);
}

KdTerrain::~KdTerrain() = default;

// A quad shows unless one of its surface flags is also in the mask: flags 0x81 against mask 0x80
// hide it, against mask 0x02 they do not. A quad without a material counts as flags 0 and is never
// hidden.
bool KdTerrain::Ignored(s32 q) const {
    const Material* m = QuadMaterial(q);
    u16 f = m ? m->surfaceFlags : 0;
    return f != 0 && (f & g_ignoreFlags) != 0;
}

// Null for records without materials or when their allocation failed, so callers must allow for
// it. The index is not range checked here; KdTerrainCheckRecord has already held it below the
// number of built records.
const Material* KdTerrain::QuadMaterial(s32 q) const {
    if (!materials || !materialIndex) return nullptr;
    return &materials[materialIndex[q]];
}

bool KdTerrain::IsTriangle(s32 q) const { return quads[q].c[2] == quads[q].c[3]; }

// Finds the box without comparing vertices. bounds holds six two-bit selectors, lowest bits first,
// for min x, y, z and then max x, y, z, each naming the corner that supplies the value. If bits 8
// and 9 hold 2, for example, max y is the y of vertex c[2].
void KdTerrain::QuadBox(s32 q, VuVec* min, VuVec* max) const {
    const KdTerrainQuad& quad = quads[q];
    const u16 s = quad.bounds;
    auto corner = [&](int field) -> const KdTerrainVertex& {
        return vertices[quad.c[(s >> (field * 2)) & 3]];
    };
    *min = VuVec(corner(0).x, corner(1).y, corner(2).z);
    *max = VuVec(corner(3).x, corner(4).y, corner(5).z);
}

// The two triangles share the edge between c0 and c2 and run along it in opposite directions, so
// both face the same way. On a triangle quad the second would have two equal corners, which is why
// callers ask IsTriangle before requesting it.
void KdTerrain::LocalTriangle(s32 q, int which, VuVec out[3]) const {
    const u16* c = quads[q].c;
    if (which == 0) {
        out[0] = Vertex(vertices[c[2]]);
        out[1] = Vertex(vertices[c[1]]);
        out[2] = Vertex(vertices[c[0]]);
    } else {
        out[0] = Vertex(vertices[c[0]]);
        out[1] = Vertex(vertices[c[3]]);
        out[2] = Vertex(vertices[c[2]]);
    }
}

// The same corners in world space; the matrix is skipped until a placement or offset has been set.
void KdTerrain::GetTriangle(s32 q, int which, VuVec out[3]) const {
    LocalTriangle(q, which, out);
    if (!transformed) return;
    for (int i = 0; i < 3; ++i) VxVecMtxTransform(&out[i], &out[i], &world);
}

// Removes the translation first and then applies the inverse rotation, which is why Refresh clears
// the translation of that matrix. With the terrain moved to x = 10 and not turned, a world x of 12
// becomes 2.
void KdTerrain::ToLocal(const VuVec& p, VuVec* out) const {
    *out = p;
    if (!transformed) return;
    VuVec d(p.x - world.m[12], p.y - world.m[13], p.z - world.m[14]);
    VxVecMtxRotate(out, &d, &inverseRotation);
    out->w = 1.0f;
}

// Transforms the centre and widens the half extents through the absolute values of the matrix. The
// local box encloses the turned world box and may be larger: half extents of 1 become 1.414 on two
// axes after a 45 degree turn. Gathers can thus return extra quads near the edges.
void KdTerrain::WorldBoxToLocal(const VuVec& min, const VuVec& max, VuVec* lo, VuVec* hi) const {
    if (!transformed) {
        *lo = min;
        *hi = max;
        return;
    }
    VuVec c = min.Add(max).Scale(0.5f);
    VuVec h = max.Sub(min).Scale(0.5f);
    VuVec lc;
    ToLocal(c, &lc);
    const f32* m = inverseRotation.m;
    VuVec lh(VxFAbs(m[0]) * h.x + VxFAbs(m[4]) * h.y + VxFAbs(m[8]) * h.z,
             VxFAbs(m[1]) * h.x + VxFAbs(m[5]) * h.y + VxFAbs(m[9]) * h.z,
             VxFAbs(m[2]) * h.x + VxFAbs(m[6]) * h.y + VxFAbs(m[10]) * h.z);
    *lo = lc.Sub(lh);
    *hi = lc.Add(lh);
}

// Collects the quads whose boxes meet a box in local space, skipping ignored ones. Indices are
// added to whatever out already holds. The test is on boxes only, so callers must still test the
// triangles.
void KdTerrain::BoxQuery(const VuVec& lo, const VuVec& hi, Array<s32>* out) const {
    if (!nodes) return;
    VxStack<const KdTerrainNode, KD_TERRAIN_STACK> stack;
    stack.Push(&nodes[0]);
    while (!stack.IsEmpty()) {
        const KdTerrainNode* node = stack.Pop();
        if (node->axis == KD_AXIS_LEAF) {
            const KdTerrainLeaf& leaf = leaves[node->index];
            if (!leaf.count || !BoxesMeet(leaf.min, leaf.max, lo, hi)) continue;
            for (u32 i = 0; i < leaf.count; ++i) {
                s32 q = (s32)(leaf.first + i);
                if (Ignored(q)) continue;
                VuVec qmin, qmax;
                QuadBox(q, &qmin, &qmax);
                const f32 a[3] = {qmin.x, qmin.y, qmin.z};
                const f32 b[3] = {qmax.x, qmax.y, qmax.z};
                if (BoxesMeet(a, b, lo, hi)) out->Add(q);
            }
            continue;
        }
        const int k = node->axis;
        // The children may overlap on the split axis: b is where the high side begins and a is
        // where the low side ends. With b = 4 and a = 5, a box from 4.5 to 4.8 has to visit both.
        if (node->b <= Comp(hi, k)) stack.Push(node + 1);
        if (Comp(lo, k) <= node->a) stack.Push(&nodes[node->index]);
    }
}

// Takes a world box; the indices it returns are the ones QuadMaterial, IsTriangle and GetTriangle
// accept.
void KdTerrain::QueryQuads(const VuVec& min, const VuVec& max, Array<s32>* out) const {
    if (!out) return;
    VuVec lo, hi;
    WorldBoxToLocal(min, max, &lo, &hi);
    BoxQuery(lo, hi, out);
}

// Has to follow each change to world, otherwise queries would convert their input with the
// previous rotation.
void KdTerrain::Refresh() {
    VxMtxInv3x3(&inverseRotation, &world);
    inverseRotation.m[12] = inverseRotation.m[13] = inverseRotation.m[14] = 0.0f;
}

// Stores the pointer, so the matrix must stay alive while it is set. This replaces the current
// placement with the offset alone; SetTransform is needed afterwards to combine the two. A null
// pointer drops the offset but leaves world as it was.
void KdTerrain::SetOffset(const VuMtx* m) {
    offset = m;
    transformed = 1;
    if (m) world = *m;
    Refresh();
}

void KdTerrain::SetTransform(const VuMtx& m) {
    transformed = 1;
    if (offset) {
        // Built from the offset and m on each call, so repeated placements do not accumulate.
        RigoMtxMul(*offset, m, &world);
    } else {
        world = m;
    }
    Refresh();
}

void KdTerrain::GetTransform(VuMtx* out) const {
    if (out) *out = world;
}

// Once placed, the result is the box around the turned local box, found the same way as in
// WorldBoxToLocal, and can be looser than the terrain itself. Either output may be null.
void KdTerrain::GetAABB(VuVec* min, VuVec* max) const {
    if (!transformed) {
        if (min) *min = localMin;
        if (max) *max = localMax;
        return;
    }
    VuVec c = localMin.Add(localMax).Scale(0.5f);
    VuVec h = localMax.Sub(localMin).Scale(0.5f);
    VuVec wc;
    VxVecMtxTransform(&wc, &c, &world);
    const f32* m = world.m;
    VuVec wh(VxFAbs(m[0]) * h.x + VxFAbs(m[4]) * h.y + VxFAbs(m[8]) * h.z,
             VxFAbs(m[1]) * h.x + VxFAbs(m[5]) * h.y + VxFAbs(m[9]) * h.z,
             VxFAbs(m[2]) * h.x + VxFAbs(m[6]) * h.y + VxFAbs(m[10]) * h.z);
    if (min) *min = VuVec(wc.x - wh.x, wc.y - wh.y, wc.z - wh.z);
    if (max) *max = VuVec(wc.x + wh.x, wc.y + wh.y, wc.z + wh.z);
}

// The ignore mask is not consulted, so quads hidden from queries are still drawn.
void KdTerrain::DebugDraw() {
    // Three draws per leaf for a colour that is no longer used; the engine's
    // generator still moves on as it always did.
    VxRandSetSeed(1);
    // The renderer's view test is not reachable from the kit: every leaf is
    // drawn.
    for (u32 i = 0; i < leafCount; ++i) {
        for (int k = 0; k < 3; ++k) (void)VxRandFloat();
        const KdTerrainLeaf& leaf = leaves[i];
        for (u32 j = 0; j < leaf.count; ++j) {
            s32 q = (s32)(leaf.first + j);
            const Material* m = QuadMaterial(q);
            u32 colour = m && (m->surfaceFlags & kMarkedSurface) ? kMarkedColour : kQuadColour;
            VuVec t[3];
            GetTriangle(q, 0, t);
            RigoDrawTriangle(t[0], t[1], t[2], colour);
            if (IsTriangle(q)) continue;
            GetTriangle(q, 1, t);
            RigoDrawTriangle(t[0], t[1], t[2], colour);
        }
    }
}

// Searches a cube of half size limit around the point, so limit preselects and is not a strict
// cutoff: with a limit of 1 a triangle near a corner of the cube can be returned from up to about
// 1.73 away. If nothing is found the result is VX_FLT_MAX and out is untouched.
f32 KdTerrain::ClosestPoint(const VuVec& p, VuVec* out, f32 limit) {
    if (!nodes) return VX_FLT_MAX;
    VuVec lp;
    ToLocal(p, &lp);
    VuVec r(limit, limit, limit);
    ArrayBuffer<s32, KD_TERRAIN_GATHER_MAX> found;
    BoxQuery(lp.Sub(r), lp.Add(r), &found);
    f32 best = VX_FLT_MAX;
    VuVec bestPoint;
    for (s32 i = 0; i < found.count; ++i) {
        s32 q = found.data[i];
        for (int which = 0; which < (IsTriangle(q) ? 1 : 2); ++which) {
            TriangleGeom t;
            VuVec v[3];
            LocalTriangle(q, which, v);
            t.Set(v[0], v[1], v[2], 0);
            VuVec c;
            // Measured in the local frame, so the value equals the world one as long as the
            // placement does not scale.
            f32 d = t.ClosestPoint(lp, &c);
            if (d < best) {
                best = d;
                bestPoint = c;
            }
        }
    }
    if (best == VX_FLT_MAX) return best;
    if (transformed) VxVecMtxTransform(&bestPoint, &bestPoint, &world);
    bestPoint.w = 1.0f;
    if (out) *out = bestPoint;
    return best;
}

// Walks the tree roughly front to back and keeps the best hit in hit->distance, which starts at
// the ray's length and shrinks. Subtrees and boxes that begin beyond it are skipped. On a miss it
// still holds the ray's length, and wordA is -1.
bool KdTerrain::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags) {
    VuVec o = ray.origin, d = ray.direction;
    if (transformed) {
        ToLocal(ray.origin, &o);
        // The local direction is not normalised again, so a distance along the local ray is the
        // same distance along the world ray.
        VxVecMtxRotate(&d, &ray.direction, &inverseRotation);
        d.w = 1.0f;
    }
    hit->distance = ray.length;
    hit->wordA = -1;
    if (!nodes) return false;
    const bool twoSided = (castFlags & RIGO_CAST_TWO_SIDED) != 0;
    // Children that contain the ray's current position go on the near stack, and those it reaches
    // only after crossing a plane go on the far stack with their entry distance. The near stack is
    // emptied first, so closer hits can rule out far entries.
    CastStack<const KdTerrainNode, KD_TERRAIN_STACK> nearStack, farStack;
    nearStack.Push(&nodes[0], 0.0f);
    VuVec normal;
    const f32 org[3] = {o.x, o.y, o.z};
    const f32 dir[3] = {d.x, d.y, d.z};
    while (!nearStack.IsEmpty() || !farStack.IsEmpty()) {
        const KdTerrainNode* node;
        f32 t;
        if (!(nearStack.IsEmpty() ? farStack : nearStack).Pop(&node, &t)) break;
        // The entry was pushed against an older distance; a closer hit found since may have made
        // it pointless.
        if (t > hit->distance) continue;
        if (node->axis != KD_AXIS_LEAF) {
            const int k = node->axis;
            const KdTerrainNode* low = &nodes[node->index];
            const KdTerrainNode* high = node + 1;
            // The ray's position on the split axis where it enters this node. With origin 0,
            // direction 1 and t = 2 this is 2; if b is 5, the high child is queued at 2 + 3 = 5.
            f32 x = t * dir[k] + org[k];
            if (x < node->b) {
                nearStack.Push(low, t);
                // Moving away from the plane makes s negative and drops the far child. Without
                // movement on this axis s is the positive gap, so the child may be queued
                // needlessly, which costs time but cannot change the hit.
                f32 s = dir[k] != 0.0f ? (node->b - x) / dir[k] : node->b - x;
                if (s >= 0.0f && s < hit->distance) farStack.Push(high, t + s);
            } else if (x <= node->a) {
                nearStack.Push(low, t);
                nearStack.Push(high, t);
            } else {
                nearStack.Push(high, t);
                f32 s = dir[k] != 0.0f ? (node->a - x) / dir[k] : node->a - x;
                if (s >= 0.0f && s < hit->distance) farStack.Push(low, t + s);
            }
            continue;
        }
        const KdTerrainLeaf& leaf = leaves[node->index];
        VuVec lmin(leaf.min[0], leaf.min[1], leaf.min[2]);
        VuVec lmax(leaf.max[0], leaf.max[1], leaf.max[2]);
        f32 e = RayAabbEntry(lmin, lmax, o, d, hit->distance);
        // Written as a negated range so that a NaN entry distance is rejected as well.
        if (!(e >= 0.0f && e < hit->distance) || !leaf.count) continue;
        for (u32 i = 0; i < leaf.count; ++i) {
            s32 q = (s32)(leaf.first + i);
            if (Ignored(q)) continue;
            VuVec qmin, qmax;
            QuadBox(q, &qmin, &qmax);
            f32 eq = RayAabbEntry(qmin, qmax, o, d, hit->distance);
            if (!(eq >= 0.0f && eq < hit->distance)) continue;
            for (int which = 0; which < (IsTriangle(q) ? 1 : 2); ++which) {
                VuVec v[3];
                LocalTriangle(q, which, v);
                VuVec n;
                f32 th = RayTriangle(v[0], v[1], v[2], o, d, &n, twoSided);
                // Equality is accepted, so of two triangles hit at the same distance, such as on a
                // shared edge, the one tested later supplies the normal and the quad.
                if (th >= 0.0f && th <= hit->distance) {
                    hit->distance = th;
                    normal = n;
                    hit->wordA = q;
                    // Carries the address of the material as an integer, or 0 when the quad has
                    // none.
                    hit->wordB = (uintptr_t)QuadMaterial(q);
                }
            }
        }
    }
    if (hit->wordA == -1) return false;
    // Uses the world ray, which avoids transforming the local point back.
    VecAddScaled(&hit->point, ray.origin, ray.direction, hit->distance);
    if (transformed) {
        // The normal was computed in the local frame and has to be turned back to world space
        // before it is returned.
        VxVecInvMtxRotate(&normal, &normal, &inverseRotation);
        VxVecNormalise(&normal, &normal);
    }
    normal.w = 1.0f;
    hit->normal = normal;
    return true;
}

// Collects the triangles near the whole path into a temporary list and lets the list do the cast.
// The gather limit applies, so on a long path through dense ground only the first quads found take
// part.
bool KdTerrain::SphereCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags) {
    hit->wordB = 0;
    const f32 r = ray.radius;
    VuVec lo(ray.origin.x - r, ray.origin.y - r, ray.origin.z - r);
    VuVec hi(ray.origin.x + r, ray.origin.y + r, ray.origin.z + r);
    VuVec travel = ray.direction.Scale(ray.length);
    f32* l[3] = {&lo.x, &lo.y, &lo.z};
    f32* h[3] = {&hi.x, &hi.y, &hi.z};
    const f32 dir[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const f32 tr[3] = {travel.x, travel.y, travel.z};
    // Only the side facing the movement is extended. A radius of 1 from x = 0 travelling 10 along
    // +X gives a range of -1 to 11.
    for (int k = 0; k < 3; ++k) *(dir[k] > 0.0f ? h[k] : l[k]) += tr[k];
    TriangleListGeom list;
    GatherInBox(lo, hi, &list);
    return list.SphereCast(ray, hit, castFlags);
}

// Collects the triangles whose boxes cover the point in local x and z. Height is compared at the
// tree's y splits but not against leaf or quad boxes, so a result may lie above or below the
// point. Triangles are in world space and are added after those already in the pool.
void KdTerrain::GatherTrianglesAt(const VuVec& p, TrianglePool* pool) {
    if (!nodes || !pool) return;
    VuVec lp;
    ToLocal(p, &lp);
    const f32 pk[3] = {lp.x, lp.y, lp.z};
    VxStack<const KdTerrainNode, KD_TERRAIN_STACK> stack;
    stack.Push(&nodes[0]);
    while (!stack.IsEmpty()) {
        const KdTerrainNode* node = stack.Pop();
        if (node->axis != KD_AXIS_LEAF) {
            const int k = node->axis;
            if (node->b <= pk[k]) stack.Push(node + 1);
            if (pk[k] <= node->a) stack.Push(&nodes[node->index]);
            continue;
        }
        const KdTerrainLeaf& leaf = leaves[node->index];
        if (!(leaf.min[0] <= lp.x && lp.x <= leaf.max[0] && leaf.min[2] <= lp.z &&
              lp.z <= leaf.max[2]))
            continue;
        for (u32 i = 0; i < leaf.count; ++i) {
            s32 q = (s32)(leaf.first + i);
            if (Ignored(q)) continue;
            VuVec qmin, qmax;
            QuadBox(q, &qmin, &qmax);
            if (!(qmin.x <= lp.x && lp.x <= qmax.x && qmin.z <= lp.z && lp.z <= qmax.z)) continue;
            for (int which = 0; which < (IsTriangle(q) ? 1 : 2); ++which) {
                // Tested before each triangle, so a full pool ends the whole walk without a report
                // and may hold only the first half of a quad.
                if (pool->count >= pool->capacity) return;
                VuVec v[3];
                GetTriangle(q, which, v);
                pool->triangles[pool->count++].Set(v[0], v[1], v[2],
                                                   (uintptr_t)QuadMaterial(q));
            }
        }
    }
}

// Takes a world box and fills the list with world space triangles, each carrying its material, its
// edge flags and the quad it came from. SphereCast and Sweep both depend on it.
void KdTerrain::GatherInBox(const VuVec& min, const VuVec& max, TriangleListGeom* list) {
    if (!list) return;
    list->owner = owner;
    VuVec lo, hi;
    WorldBoxToLocal(min, max, &lo, &hi);
    ArrayBuffer<s32, KD_TERRAIN_GATHER_MAX> found;
    BoxQuery(lo, hi, &found);
    for (s32 i = 0; i < found.count; ++i) {
        s32 q = found.data[i];
        u16 edges = edgeFlags && (u32)q < quadCount ? edgeFlags[q] : 0;
        for (int which = 0; which < (IsTriangle(q) ? 1 : 2); ++which) {
            TriangleGeom* t = new TriangleGeom();
            // When the heap runs out the list keeps what it has so far, and the caller works with
            // that partial set.
            if (!t) return;
            VuVec v[3];
            GetTriangle(q, which, v);
            t->Set(v[0], v[1], v[2], (uintptr_t)QuadMaterial(q));
            // The source number identifies both the quad and which half of it this triangle is.
            t->source = (u32)q + (which ? TRIANGLE_SOURCE_SECOND : 0);
            // One 16-bit word covers both halves, the low byte for triangle 0 and the high byte
            // for triangle 1: 0x0205 gives 5 and 2.
            t->edgeFlags = (u8)(which ? edges >> 8 : edges);
            list->AddTriangle(t);
        }
    }
}

// Moves the other shape against a terrain that stays still. Its bounds, grown by margin, are
// stretched along the motion as in SphereCast, so the shape must already be placed when this is
// called.
bool KdTerrain::Sweep(Geom* other, const VuVec& motion, RigoRayHit* hit, f32 margin) {
    if (!other || !hit) return false;
    VuVec lo, hi;
    other->GetAABB(&lo, &hi);
    lo = VuVec(lo.x - margin, lo.y - margin, lo.z - margin);
    hi = VuVec(hi.x + margin, hi.y + margin, hi.z + margin);
    f32* l[3] = {&lo.x, &lo.y, &lo.z};
    f32* h[3] = {&hi.x, &hi.y, &hi.z};
    const f32 m[3] = {motion.x, motion.y, motion.z};
    for (int k = 0; k < 3; ++k) *(m[k] > 0.0f ? h[k] : l[k]) += m[k];
    TriangleListGeom list;
    GatherInBox(lo, hi, &list);
    return list.Sweep(other, motion, hit, margin);
}

// The copy reads the same record, so that must outlive both terrains. Edge flags, offset and
// placement are not carried over, and the constructor clears the shared ignore mask.
Geom* KdTerrain::Clone() const { return new KdTerrain(record, nullptr); }
