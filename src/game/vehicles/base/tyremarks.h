#pragma once
// Tyre marks: the skid marks the player's vehicle leaves, as strips of
// one-metre segments in a ring of 64 (the oldest overwritten). Four strips
// exist for the level; a player-driven vehicle takes one per wheel (at most
// four) and the vehicle manager draws them, the fade bytes as alpha.
//
// Main thread only.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr u32 TYRE_MARK_SEGMENTS = 64;
constexpr u32 TYRE_MARK_STRIPS = 4;

// TyreMarkSegment::flags.
constexpr u8 TMS_OPEN = 0x01;       // in use and drawn
constexpr u8 TMS_JOINED = 0x02;     // starts where the previous one ended
constexpr u8 TMS_CONTINUED = 0x04;  // the next one starts at its end

struct alignas(16) TyreMarkSegment {
    VuVec start;
    VuVec end;
    // Start minus side, start plus side, end plus side, end minus side.
    VuVec corners[4];
    u8 startFade = 0;
    u8 endFade = 0;
    u8 flags = 0;

    // The corners of a mark 0.4 m wide, lying 0.1 m above the contact points.
    void BuildQuad();
};

struct TyreMarkStrip {
    u16 count = 0;  // 0..64
    u16 head = 0;   // 0..63
    TyreMarkSegment segments[TYRE_MARK_SEGMENTS];

    // The wheel's contact point this frame with the mark's strength 0..1
    // (0 when the wheel does not skid).
    void AddPoint(const VuVec& point, f32 strength);
    // Back to no marks: count and head 0, every segment closed.
    void Empty();
};

// One corner of a drawn mark: white, the fade byte as alpha; u runs across
// the mark and v along it.
struct TyreMarkVertex {
    VxVec point;
    u32 colour;
    f32 u, v;
};
constexpr u32 TYRE_MARK_VERTICES = TYRE_MARK_SEGMENTS * 6;  // two triangles a segment

// The triangles of a strip's open segments, oldest first: a joined segment
// starts at the corners its previous one ended with, so a mark has no seams.
// The number of vertices written (at most most).
u32 TyreMarkStripTriangles(const TyreMarkStrip& strip, TyreMarkVertex* out, u32 most);

// The level's four strips and how many are handed out.
struct TyreMarkStrips {
    TyreMarkStrip strips[TYRE_MARK_STRIPS];
    u32 handedOut = 0;

    // The next strip not yet handed out, or null when all four are.
    TyreMarkStrip* Take();
    // A new level: every strip empty and none handed out.
    void Reset();
};

extern TyreMarkStrips g_tyreMarkStrips;
