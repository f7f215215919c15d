/*
 * Turns plain vectors into the packed records that KdTerrain and the convex mesh code read. A test
 * fills a TerrainLayout, either with nodes and leaves written by hand or through BuildKdTree, and
 * LayOutTerrain then copies it into a LowImage, working out quad bounds and leaf boxes on the way.
 * BuildKdTree has to come first, because it reorders the quads that the leaves refer to by
 * position. LayOutHull and LayOutCubeHull do the same for hulls. The records and their arrays live
 * inside the LowImage and are gone when it is destroyed.
 */
#pragma once
// Test helpers: terrain and hull images laid out in a low block the way the
// converter lays them out, with resolved pointer words, and a small kd-tree
// builder for triangle soups.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gameapi/rigosdk/geometries/convexmesh.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "platform/os/oslowmem.h"

// The entries of materialIndex and edgeFlags go with quads by position, and leaves name runs of
// quads, so reordering quads means reordering the other two and rewriting the leaves.
struct TerrainLayout {
    u8 version = 4;
    std::vector<KdTerrainVertex> vertices;
    std::vector<KdTerrainQuad> quads;  // bounds filled by the builder
    std::vector<u8> materialIndex;     // one per quad
    std::vector<KdTerrainMaterial> materials;
    std::vector<u16> edgeFlags;        // empty: none
    std::vector<KdTerrainNode> nodes;
    std::vector<std::pair<u32, u32>> leaves;  // first, count; boxes filled
};

// A block below 4 GB holding one image; released with the object.
class LowImage {
public:
    explicit LowImage(size_t size) : m_size(size) {
        m_base = static_cast<u8*>(OsLowMemReserve(size));
        // The layout helpers set just some fields of a record and rely on the rest reading as
        // zero.
        if (m_base) std::memset(m_base, 0, size);
    }
    ~LowImage() {
        if (m_base) OsLowMemRelease(m_base, m_size);
    }
    // A copy would release the same block a second time.
    LowImage(const LowImage&) = delete;
    LowImage& operator=(const LowImage&) = delete;

    u8* base() const { return m_base; }
    size_t size() const { return m_size; }
    // Takes bytes at the next 16-byte boundary.
    u8* Take(size_t bytes) {
        // Rounds up to a multiple of 16: with 20 bytes used, the next piece starts at 32.
        m_used = (m_used + 15) & ~(size_t)15;
        u8* p = m_base + m_used;
        m_used += bytes;
        // When a piece does not fit, m_used stays past the end, so later calls give null too. Size
        // the image for the whole layout, as the helpers write to their pieces at once.
        return m_used <= m_size ? p : nullptr;
    }
    size_t used() const { return m_used; }

private:
    u8* m_base = nullptr;
    size_t m_size;
    size_t m_used = 0;
};

// Packs, for the three axes, which corner is lowest (bits 0 to 5) and which is highest (bits 6 to
// 11), two bits apiece. For corners (0,0,0), (4,0,0), (4,0,4), (0,0,4) the highest x is corner 1
// and the highest z corner 2, and the rest are 0, which gives 1 << 6 | 2 << 10 = 0x840.
inline u16 QuadBoundsSelectors(const std::vector<KdTerrainVertex>& v, const KdTerrainQuad& q) {
    u16 s = 0;
    // A triangle is stored as a quad whose last corner is repeated.
    int count = q.c[2] == q.c[3] ? 3 : 4;
    for (int axis = 0; axis < 3; ++axis) {
        int lo = 0, hi = 0;
        for (int i = 1; i < count; ++i) {
            // Indexing from x relies on x, y and z lying next to each other in the vertex.
            const f32* p = &v[q.c[i]].x;
            // The strict comparisons keep the earliest corner on a tie.
            if (p[axis] < (&v[q.c[lo]].x)[axis]) lo = i;
            if (p[axis] > (&v[q.c[hi]].x)[axis]) hi = i;
        }
        s |= (u16)(lo << (axis * 2));
        s |= (u16)(hi << ((axis + 3) * 2));
    }
    return s;
}

// Both pointers lead into the image. edgeFlags stays null when the layout has none.
struct TerrainImage {
    KdTerrainRecord* record = nullptr;
    u16* edgeFlags = nullptr;
};

// Lays the terrain out in the image: record first, then the arrays.
inline TerrainImage LayOutTerrain(LowImage* img, TerrainLayout layout) {
    TerrainImage out;
    auto* r = reinterpret_cast<KdTerrainRecord*>(img->Take(sizeof(KdTerrainRecord)));
    out.record = r;
    r->version = layout.version;
    // Vertex and leaf counts are stored in 16 bits, so a layout can have at most 65535 of either.
    r->vertexCount = (u16)layout.vertices.size();
    r->quadCount = (u32)layout.quads.size();
    r->leafCount = (u16)layout.leaves.size();
    r->materialCount = (u32)layout.materials.size();
    // This must come before the quads are copied below, or the image would hold the old bounds.
    for (KdTerrainQuad& q : layout.quads) q.bounds = QuadBoundsSelectors(layout.vertices, q);
    auto copy = [&](const void* src, size_t bytes) -> u8* {
        // An empty array still takes a byte, which gives it an address inside the image that no
        // other array shares. Its copy is skipped, as data() of an empty vector may be null.
        u8* p = img->Take(bytes ? bytes : 1);
        if (bytes) std::memcpy(p, src, bytes);
        return p;
    };
    r->vertices = reinterpret_cast<KdTerrainVertex*>(
        copy(layout.vertices.data(), layout.vertices.size() * sizeof(KdTerrainVertex)));
    r->quads = reinterpret_cast<KdTerrainQuad*>(
        copy(layout.quads.data(), layout.quads.size() * sizeof(KdTerrainQuad)));
    r->nodes = reinterpret_cast<KdTerrainNode*>(
        copy(layout.nodes.data(), layout.nodes.size() * sizeof(KdTerrainNode)));
    std::vector<KdTerrainLeaf> leaves;
    for (auto [first, count] : layout.leaves) {
        KdTerrainLeaf l{};
        // The box starts inside out so that the first corner sets both ends. A leaf with no quads
        // keeps it that way.
        for (int k = 0; k < 3; ++k) l.min[k] = 3.4e38f, l.max[k] = -3.4e38f;
        for (u32 q = first; q < first + count; ++q) {
            const KdTerrainQuad& quad = layout.quads[q];
            // A triangle's repeated corner is visited twice, which does not change the box.
            for (u16 c : quad.c) {
                const f32* p = &layout.vertices[c].x;
                for (int k = 0; k < 3; ++k) {
                    l.min[k] = std::min(l.min[k], p[k]);
                    l.max[k] = std::max(l.max[k], p[k]);
                }
            }
        }
        l.first = first;
        l.count = count;
        leaves.push_back(l);
    }
    r->leaves = reinterpret_cast<KdTerrainLeaf*>(
        copy(leaves.data(), leaves.size() * sizeof(KdTerrainLeaf)));
    r->materials = reinterpret_cast<KdTerrainMaterial*>(
        copy(layout.materials.data(), layout.materials.size() * sizeof(KdTerrainMaterial)));
    r->materialIndex = copy(layout.materialIndex.data(), layout.materialIndex.size());
    if (!layout.edgeFlags.empty()) {
        out.edgeFlags =
            reinterpret_cast<u16*>(copy(layout.edgeFlags.data(), layout.edgeFlags.size() * 2));
    }
    return out;
}

// A kd-tree over layout.quads: quads are reordered so each leaf owns a run;
// order[i] is the original index of quad i. Leaves hold up to leafSize quads.
inline void BuildKdTree(TerrainLayout* layout, std::vector<u32>* order, size_t leafSize = 4) {
    // Sorting works on indices alone; the quads and what goes with them are moved once at the end.
    const size_t n = layout->quads.size();
    std::vector<u32> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = (u32)i;
    auto bound = [&](u32 q, int k, bool hi) {
        const KdTerrainQuad& quad = layout->quads[q];
        f32 v = (&layout->vertices[quad.c[0]].x)[k];
        for (u16 c : quad.c) {
            f32 p = (&layout->vertices[c].x)[k];
            v = hi ? std::max(v, p) : std::min(v, p);
        }
        return v;
    };
    std::vector<KdTerrainNode> nodes;
    std::vector<std::pair<u32, u32>> leaves;
    // Recursion over idx[lo, hi); returns the node index.
    auto build = [&](auto&& self, size_t lo, size_t hi, int depth) -> u16 {
        u16 me = (u16)nodes.size();
        // The slot is reserved before the recursion so that the high child lands right behind it.
        // It is filled later through its index, since the vector may move as it grows.
        nodes.push_back({});
        // Halving reaches leafSize by itself when that is 1 or more. With 0, a single quad would
        // split into itself and an empty run without end, and the depth limit stops that.
        if (hi - lo <= leafSize || depth > 30) {
            // In a leaf node the field that otherwise holds the low child's index holds the leaf's
            // index.
            nodes[me] = {0.0f, 0.0f, (u16)leaves.size(), KD_AXIS_LEAF, 0};
            leaves.push_back({(u32)lo, (u32)(hi - lo)});
            return me;
        }
        int axis = depth % 3;
        std::sort(idx.begin() + lo, idx.begin() + hi, [&](u32 a, u32 b) {
            // Lowest plus highest is twice the centre, which sorts the same way as the centre.
            return bound(a, axis, false) + bound(a, axis, true) <
                   bound(b, axis, false) + bound(b, axis, true);
        });
        size_t mid = (lo + hi) / 2;
        f32 a = -3.4e38f, b = 3.4e38f;
        // a is how far the lower half reaches up and b how far the upper half reaches down. They
        // may overlap: quads spanning 0 to 4 and 3 to 7 give a = 4 and b = 3.
        for (size_t i = lo; i < mid; ++i) a = std::max(a, bound(idx[i], axis, true));
        for (size_t i = mid; i < hi; ++i) b = std::min(b, bound(idx[i], axis, false));
        // High child first, at me + 1.
        self(self, mid, hi, depth + 1);
        // The low child follows the whole high subtree, so its index has to be stored. Eight quads
        // with leafSize 4 give root 0, high leaf node 1 owning quads 4 to 7, and low leaf node 2
        // owning quads 0 to 3.
        u16 low = self(self, lo, mid, depth + 1);
        nodes[me] = {a, b, low, (u8)axis, 0};
        return me;
    };
    build(build, 0, n, 0);
    std::vector<KdTerrainQuad> quads(n);
    std::vector<u8> mats(n);
    std::vector<u16> edges(layout->edgeFlags.empty() ? 0 : n);
    // Quads, materials and edge flags are moved by the same order, so they still match by
    // position.
    for (size_t i = 0; i < n; ++i) {
        quads[i] = layout->quads[idx[i]];
        if (!layout->materialIndex.empty()) mats[i] = layout->materialIndex[idx[i]];
        if (!edges.empty()) edges[i] = layout->edgeFlags[idx[i]];
    }
    layout->quads = quads;
    if (!layout->materialIndex.empty()) layout->materialIndex = mats;
    layout->edgeFlags = edges;
    layout->nodes = nodes;
    layout->leaves = leaves;
    if (order) *order = idx;
}

// LayOutHull leaves reference null; LayOutCubeHull fills it.
struct HullImage {
    ConvexMeshRecord* record = nullptr;
    VuMtx* reference = nullptr;
};

// A hull of the given vertices and faces, each face listed anticlockwise
// seen from outside and stored reversed, so that (c - a) x (b - a) points
// out; no reference matrix.
inline HullImage LayOutHull(LowImage* img, const std::vector<VuVec>& vertices,
                            const std::vector<std::vector<u16>>& faces) {
    size_t indexCount = 0;
    for (const auto& f : faces) indexCount += f.size();
    HullImage out;
    out.record = reinterpret_cast<ConvexMeshRecord*>(img->Take(sizeof(ConvexMeshRecord)));
    auto* verts = reinterpret_cast<ConvexMeshVertex*>(img->Take(vertices.size() * 16));
    for (size_t i = 0; i < vertices.size(); ++i) {
        verts[i] = {vertices[i].x, vertices[i].y, vertices[i].z, 1.0f};
    }
    auto* f = reinterpret_cast<ConvexMeshFace*>(img->Take(faces.size() * 4));
    auto* idx = reinterpret_cast<u16*>(img->Take(indexCount * 2));
    // A face stores where its indices start in 16 bits, which limits the total number of indices.
    // The cube's six faces start at 0, 4, 8, 12, 16 and 20.
    u16 first = 0;
    for (size_t k = 0; k < faces.size(); ++k) {
        const u16 n = (u16)faces[k].size();
        f[k] = {n, first};
        // The cube's +x face, listed as 4, 6, 7, 5, is stored as 5, 7, 6, 4.
        for (u16 j = 0; j < n; ++j) idx[first + j] = faces[k][n - 1 - j];
        first = (u16)(first + n);
    }
    out.record->vertices = verts;
    out.record->faces = f;
    out.record->indices = idx;
    out.record->faceCount = (u16)faces.size();
    out.record->vertexCount = (u16)vertices.size();
    return out;
}

// A cube of half size 1 around the origin: eight vertices, six square faces
// and its reference matrix.
inline HullImage LayOutCubeHull(LowImage* img) {
    static const f32 s[2] = {-1.0f, 1.0f};
    std::vector<VuVec> v;
    for (f32 x : s)
        for (f32 y : s)
            for (f32 z : s) v.push_back(VuVec(x, y, z));
    // Matches the order of the loops above, with x outermost: id(1, 0, 1) is 5, the vertex (1, -1,
    // 1).
    auto id = [](int x, int y, int z) { return (u16)(x * 4 + y * 2 + z); };
    HullImage out = LayOutHull(img, v,
                               {
                                   {id(1, 0, 0), id(1, 1, 0), id(1, 1, 1), id(1, 0, 1)},  // +x
                                   {id(0, 0, 0), id(0, 0, 1), id(0, 1, 1), id(0, 1, 0)},  // -x
                                   {id(0, 1, 0), id(0, 1, 1), id(1, 1, 1), id(1, 1, 0)},  // +y
                                   {id(0, 0, 0), id(1, 0, 0), id(1, 0, 1), id(0, 0, 1)},  // -y
                                   {id(0, 0, 1), id(1, 0, 1), id(1, 1, 1), id(0, 1, 1)},  // +z
                                   {id(0, 0, 0), id(0, 1, 0), id(1, 1, 0), id(1, 0, 0)},  // -z
                               });
    out.reference = reinterpret_cast<VuMtx*>(img->Take(sizeof(VuMtx)));
    VxMtxSetZero(out.reference);
    out.reference->m[0] = out.reference->m[5] = out.reference->m[10] = 1.0f / 3.0f;
    out.reference->m[15] = 8.0f;
    out.record->thirdCount = 5;
    return out;
}
