#pragma once
// The kit's debug drawing primitives. They reach the renderer through a sink
// of function pointers that the side owning the renderer installs; with no
// sink (tests, headless runs) nothing is drawn. Colours are ARGB words.
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

struct RigoDrawSink {
    void (*text2D)(f32 x, f32 y, const char* text, f32 scale, u32 colour);
    // A sphere under the matrix, rows 0 to 2 scaled by the radius.
    void (*sphere)(const VuMtx& m, f32 radius, u32 colour);
    void (*orientedBox)(const VuMtx& m, const VxVec& halfExtents, u32 colour);
    // A capsule along the matrix's Y axis.
    void (*capsule)(const VuMtx& m, f32 halfLength, f32 radius, u32 colour);
    void (*line)(const VuVec& a, const VuVec& b, u32 colour);
    // A solid axis-aligned box.
    void (*box)(const VuVec& min, const VuVec& max, u32 colour);
    void (*solidTriangle)(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour);
    // The current camera: view-projection matrix and position; false when
    // there is none.
    bool (*camera)(VuMtx* viewProjection, VuVec* position);
    // The renderer's view test of a box within a distance.
    bool (*boxInView)(const VuVec& min, const VuVec& max, f32 distance);
};

// Installs the sink (copied); null removes it.
void RigoDrawSetSink(const RigoDrawSink* sink);

// Null text draws nothing.
void RigoDrawText2D(f32 x, f32 y, const char* text, f32 scale, u32 colour);
void RigoDrawSphere(const VuMtx& m, f32 radius, u32 colour);
void RigoDrawOrientedBox(const VuMtx& m, const VxVec& halfExtents, u32 colour);
void RigoDrawCapsule(const VuMtx& m, f32 halfLength, f32 radius, u32 colour);
void RigoDrawLine(const VuVec& a, const VuVec& b, u32 colour);
// The outline a-b-c-a.
void RigoDrawTriangle(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour);
void RigoDrawBox(const VuVec& min, const VuVec& max, u32 colour);
void RigoDrawSolidTriangle(const VuVec& a, const VuVec& b, const VuVec& c, u32 colour);
// A solid cube of the half size around the point.
void RigoDrawMarker(const VuVec& p, f32 halfSize, u32 colour);
// Latitude and longitude lines; start is the first latitude angle in radians.
void RigoDrawWireSphere(const VuMtx& m, f32 start, f32 radius, u32 colour);
// Ten lines of length 0.3 around the axis at the angle, joined at their ends.
void RigoDrawCone(const VuVec& apex, const VuVec& axis, f32 degrees, u32 colour);
// Text at a world point, only within 150 of the camera and in view.
void RigoDrawLabel3D(const VuVec& p, const char* text, u32 colour);
bool RigoDrawBoxInView(const VuVec& min, const VuVec& max, f32 distance);
