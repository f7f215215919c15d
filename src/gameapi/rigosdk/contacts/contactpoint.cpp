// Contact points and feature clipping.
//
// Generators describe a touch as one or more ContactPoints on a list. Where
// two flat features meet (a face against a face, a segment against a face)
// the manifold comes from clipping the feature with fewer vertices (the
// incident one) by the side planes of the other (the reference one), then
// measuring each clipped vertex's depth below the reference face.
//
// Limits: polygons of at most 50 vertices, 50 planes (25 with feature
// tracking, whose flags keep the vertex index in the top byte), and 20 face
// vertices for a segment against a face. The buffers are shared by the whole
// kit: clipping is not re-entrant. Oversized input is reported and cut to
// the buffers' room; nothing is written beyond them.
#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"

using namespace rigovec;

namespace {

VuVec g_clipPlanes[CLIP_MAX_PLANES];
VuVec g_clipVertices[CLIP_MAX_VERTICES];
VuVec g_segmentPlanes[CLIP_SEGMENT_MAX_PLANES];
VuVec g_segmentVertices[CLIP_MAX_VERTICES];
VuVec g_polyScratch[CLIP_MAX_VERTICES];
u32 g_polyFlags[CLIP_MAX_VERTICES];


// Side planes of a reference face for a contact direction n; inside is the
// face's interior.
int BuildSidePlanes(const ContactFeature* ref, const VuVec& n, VuVec* planes, int room) {
    int count = ref->vertexCount < room ? ref->vertexCount : room;
    for (int i = 0; i < count; ++i) {
        const VuVec& a = ref->vertices[i];
        const VuVec& b = ref->vertices[i + 1 < count ? i + 1 : 0];
        VuVec pn = Cross(n, b.Sub(a));
        if (!ref->side) pn = pn.Negate();
        planes[i] = pn;
        planes[i].w = Dot(pn, a);
    }
    return count;
}

}  // namespace

ContactPoint::ContactPoint(const void* ga, const void* gb, const VuVec& p, const VuVec& n, f32 d,
                           u32 id, uintptr_t ma, uintptr_t mb)
    : point(p), normal(n), next(nullptr), depth(d), featureId(id), materialA(ma), materialB(mb),
      geomA(ga), geomB(gb), word(0) {
    if (!(Dot(n, n) > 0.0f)) VX_ERROR("Bad Normal");
}

ContactPoint* ContactPush(ContactPoint** list, const void* ga, const void* gb, const VuVec& p,
                          const VuVec& n, f32 d, u32 id, uintptr_t ma, uintptr_t mb) {
    ContactPoint* c = new ContactPoint(ga, gb, p, n, d, id, ma, mb);
    if (!c) return nullptr;
    c->next = *list;
    *list = c;
    return c;
}

void ContactFreeList(ContactPoint** list) {
    ContactPoint* c = *list;
    while (c) {
        ContactPoint* next = c->next;
        delete c;
        c = next;
    }
    *list = nullptr;
}

s32 ContactCount(const ContactPoint* c) {
    s32 n = 0;
    for (; c; c = c->next) ++n;
    return n;
}

void ContactFeatureClear(ContactFeature* f) {
    f->material = 0;
    f->edgeFlagsA = 0;
    f->edgeFlagsB = 0;
    f->source = nullptr;
    f->radius = 0.0f;
    f->vertexCount = 0;
    f->side = 0;
}

int ClipPolygon(int planeCount, int vertexCount, const VuVec* in, const VuVec* planes, VuVec* out,
                u32* flags) {
    if (flags && planeCount > CLIP_FLAG_PLANES) {
        VX_ERROR("Feature Flag overflow: Too many planes!");
        planeCount = CLIP_FLAG_PLANES;
    }
    if (vertexCount > CLIP_MAX_VERTICES) {
        VX_ERROR("");
        vertexCount = CLIP_MAX_VERTICES;
    }
    if (vertexCount <= 0) return 0;

    // The input is copied to the output first, then each plane clips from
    // one buffer into the other.
    u32 scratchFlags[CLIP_MAX_VERTICES];
    u32* outFlags = flags ? flags : scratchFlags;
    if (out != in) std::memmove(static_cast<void*>(out), in, sizeof(VuVec) * vertexCount);
    for (int i = 0; i < vertexCount; ++i) outFlags[i] = (u32)i << CLIP_FLAG_PLANES;

    VuVec* src = out;
    u32* srcFlags = outFlags;
    VuVec* dst = g_polyScratch;
    u32* dstFlags = g_polyFlags;
    int count = vertexCount;
    bool full = false;
    for (int k = 0; k < planeCount && count > 0; ++k) {
        const VuVec& pl = planes[k];
        int n = 0;
        // A segment is open: walking its closing edge back would produce its
        // crossing point a second time.
        int edges = count == 2 ? 1 : count;
        // Each vertex's distance is taken once and handed on to the next edge.
        const f32 d0 = Dot(pl, src[0]) - pl.w;
        f32 da = d0;
        for (int i = 0; i < edges; ++i) {
            const int next = i + 1 < count ? i + 1 : 0;
            const VuVec& a = src[i];
            const VuVec& b = src[next];
            const f32 db = next ? Dot(pl, b) - pl.w : d0;
            if (da < 0.0f) {
                if (n >= CLIP_MAX_VERTICES) {
                    full = true;
                    break;
                }
                dst[n] = a;
                dstFlags[n++] = srcFlags[i];
            }
            if ((da < 0.0f) != (db < 0.0f)) {
                if (n >= CLIP_MAX_VERTICES) {
                    full = true;
                    break;
                }
                f32 t = da / (da - db);
                dst[n] = a.Add(b.Sub(a).Scale(t));
                dstFlags[n++] = srcFlags[i] | (flags ? (1u << k) : 0u);
            }
            da = db;
        }
        if (count == 2 && !full && Dot(pl, src[1]) - pl.w < 0.0f) {
            dst[n] = src[1];
            dstFlags[n++] = srcFlags[1];
        }
        count = n;
        VuVec* tv = src;
        src = dst;
        dst = tv;
        u32* tf = srcFlags;
        srcFlags = dstFlags;
        dstFlags = tf;
    }
    if (full) VX_ERROR("");
    if (src != out) {
        std::memcpy(static_cast<void*>(out), src, sizeof(VuVec) * count);
        std::memcpy(outFlags, srcFlags, sizeof(u32) * count);
    }
    return count;
}

void ClipFeatures(ContactPoint** list, const ContactFeature* f1, const ContactFeature* f2,
                  VuVec* normal, f32 depth) {
    const VuVec n = *normal;
    const ContactFeature* inc = f1;
    const ContactFeature* ref = f2;
    if (f1->vertexCount > f2->vertexCount) {
        inc = f2;
        ref = f1;
        *normal = normal->Negate();
    }
    const VuVec np = *normal;
    if (inc->vertexCount == 1 || (inc->vertexCount == 2 && ref->vertexCount == 2)) {
        ContactPush(list, inc->source, ref->source, inc->witness.Add(np.Scale(inc->radius)),
                    n.Negate(), depth, 0, 0, 0);
        return;
    }
    if (ref->vertexCount >= CLIP_MAX_PLANES) {
        VX_ERROR("Clipping Overflow");
        return;
    }
    int planes = BuildSidePlanes(ref, np, g_clipPlanes, CLIP_MAX_PLANES);
    int count = ClipPolygon(planes, inc->vertexCount, inc->vertices, g_clipPlanes, g_clipVertices,
                            nullptr);
    f32 s = Dot(ref->normal, np);
    if (s == 0.0f) return;
    for (int j = 0; j < count; ++j) {
        const VuVec& q = g_clipVertices[j];
        f32 d = Dot(q.Sub(ref->vertices[0]), ref->normal) / s + ref->radius + inc->radius;
        if (d >= 0.0f) {
            ContactPush(list, inc->source, ref->source, q.Sub(n.Scale(inc->radius)), n.Negate(), d,
                        (u32)(j + 1), inc->material, ref->material);
        }
    }
}

void ClipSegmentToFace(ContactPoint** list, const ContactFeature* seg, const ContactFeature* face,
                       const VuVec& n) {
    if (face->vertexCount < 3) return;
    // Faces beyond the plane buffer are clipped by their first 20 edges only.
    int planes = BuildSidePlanes(face, n, g_segmentPlanes, CLIP_SEGMENT_MAX_PLANES);
    int count = ClipPolygon(planes, seg->vertexCount, seg->vertices, g_segmentPlanes,
                            g_segmentVertices, nullptr);
    f32 s = Dot(face->normal, n);
    if (s == 0.0f) return;
    for (int j = 0; j < count; ++j) {
        const VuVec& q = g_segmentVertices[j];
        f32 d = Dot(q.Sub(face->vertices[0]), face->normal) / s + face->radius + seg->radius;
        if (d > 0.0f) {
            VuVec p = q.Sub(n.Scale(d)).Add(n.Scale(seg->radius));
            ContactPush(list, seg->source, face->source, p, n, d, (u32)(j + 1), seg->material,
                        face->material);
        }
    }
}
