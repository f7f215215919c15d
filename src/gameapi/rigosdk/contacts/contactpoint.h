#pragma once
// ContactPoint: what every contact generator produces, pushed at the head of
// a singly linked list that the agent reduces and turns into contact joints.
// The normal points from the generator's second geom towards its first; a
// positive depth is penetration. Also the polygon clipping that builds small
// manifolds from two contact features.
#include <cstdint>

#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxmath/vxvec.h"

class ContactPoint : public RigoHeapObject {
public:
    ContactPoint(const void* geomA, const void* geomB, const VuVec& point, const VuVec& normal, f32 depth,
                 u32 featureId, uintptr_t materialA, uintptr_t materialB);

    VuVec point;
    VuVec normal;
    ContactPoint* next;
    f32 depth;
    u32 featureId;
    uintptr_t materialA;  // the geoms' user words: their Material records
    uintptr_t materialB;
    // The geoms the generator names: usually geoms, but a triangle names its
    // source word (the object or terrain quad it came from), so that the
    // contact is recognised next step while it rests on the same source.
    const void* geomA;
    const void* geomB;
    u32 word;
};

// Makes a contact point and pushes it at the head of *list. A full kit heap
// leaves the list as it was and gives null.
ContactPoint* ContactPush(ContactPoint** list, const void* geomA, const void* geomB, const VuVec& point,
                          const VuVec& normal, f32 depth, u32 featureId, uintptr_t materialA,
                          uintptr_t materialB);
// Returns every point of the list to the kit heap and empties it.
void ContactFreeList(ContactPoint** list);
s32 ContactCount(const ContactPoint* list);

// Room of the clipping buffers.
constexpr int CLIP_MAX_VERTICES = 50;
constexpr int CLIP_MAX_PLANES = 50;
constexpr int CLIP_SEGMENT_MAX_PLANES = 20;
// Feature flags hold the input vertex index in the top byte and one bit per
// plane below it.
constexpr int CLIP_FLAG_PLANES = 24;

// A plane is (normal, offset) in x, y, z and w; v is inside when
// normal . v < offset. out must hold CLIP_MAX_VERTICES; flags, when given,
// as many words.
int ClipPolygon(int planeCount, int vertexCount, const VuVec* in, const VuVec* planes, VuVec* out,
                u32* flags);
// May negate *normal when f1 has more vertices than f2.
void ClipFeatures(ContactPoint** list, const ContactFeature* f1, const ContactFeature* f2,
                  VuVec* normal, f32 depth);
void ClipSegmentToFace(ContactPoint** list, const ContactFeature* segment,
                       const ContactFeature* face, const VuVec& normal);

// A feature record as the generators start it: material, edge flags, source
// and radius cleared.
void ContactFeatureClear(ContactFeature* f);
