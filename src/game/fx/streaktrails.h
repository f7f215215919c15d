#pragma once
// Streak trails: fading ribbons behind fast-moving things (swung weapons,
// wing tips, vehicles). See streaktrails.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxMaterial;

constexpr int STREAK_POINTS = 64;
constexpr int STREAK_TRAILS = 8;
constexpr int STREAK_OWNERS = 8;
constexpr int STREAK_MAX_PAIRS = 7;          // intermediate edge pairs of a segment
constexpr int STREAK_MAX_SUBDIVISIONS = 8;
constexpr int STREAK_MAX_STRIPS = 5;         // strips across a ribbon
constexpr int STREAK_MAX_VERTICES = 200;     // a trail's pairs stop before this many vertices
constexpr u32 STREAK_BLOCK_BYTES = 14400;    // a trail's vertex block on the scratch stack
constexpr int STREAK_MATERIALS = 4;

// Trail flag bits.
constexpr u32 STREAK_ADDED = 1u << 0;        // a point came this frame
constexpr u32 STREAK_TENT_U = 1u << 1;       // split strips map u as a tent
constexpr int STREAK_STYLE_SHIFT = 2;        // bits 2 to 9: the style value
constexpr u32 STREAK_STYLE_MASK = 0xFFu << STREAK_STYLE_SHIFT;

// One pair of edge points of a ribbon and the curved segment towards the next
// older pair.
struct StreakPoint {
    VuVec edges[2];
    VuVec tangents[2];
    VuVec pairs[STREAK_MAX_PAIRS][2];
    StreakPoint* older;
    StreakPoint* newer;
    u32 subdivisions;  // of the segment towards the older point, 1 to 8
    f32 timeLeft;      // seconds
};

struct StreakTrail {
    StreakTrail* next;
    StreakTrail* prev;
    StreakPoint* newest;
    u32* owner;         // the owner's handle word, null once it let go
    u32 colour;         // ARGB
    f32 fade;           // 2 sqrt(life)
    u32 flags;          // STREAK_ADDED, STREAK_TENT_U, the style
    u16 strips;         // across the ribbon, 1 to 5
    u16 index;          // 0 to 7
    u32 horizontal;     // bit 0: the horizontal texture
};

// A key and the handle word of a caller that has none of its own.
struct StreakOwner {
    u32 key;
    u32 trail;
};

// The alpha of a trail's vertices at a point: the square root of its time
// left times the colour's alpha and the trail's fade, 0 to 255.
u32 StreakAlpha(const StreakTrail* trail, const StreakPoint* point);

// The handle words the callers keep hold the trail's index plus one, 0 for
// none (a word, whatever the width of an address).
class StreakTrails {
public:
    // Free lists in order, no active trail, the four materials (textures
    // loaded at the cursor; a null name gives material 0 no texture).
    void Init(u8** cursor, u8* end, const char* texture, const char* horizontalTexture);
    // One pair of edge points for the trail of a handle word, which is given
    // a trail when it holds 0. Nothing without a free trail; a trail without
    // a free point takes none this frame.
    void AddPoint(const VuVec edges[2], f32 life, u32 colour, u32* handle, u32 style, u8 horizontal);
    // The owner-table word of a key (a free one, given the key, when none
    // has it); null when the table is full.
    u32* HandleFor(u32 key);
    // Once a frame: trails no point came to belong to nobody and fade; the
    // points age; trails without points go back.
    void Age(f32 frameTime, u32 frozen);
    void Clear();
    void Draw();

    StreakPoint points[STREAK_POINTS];
    StreakTrail trails[STREAK_TRAILS];
    StreakOwner owners[STREAK_OWNERS];
    StreakPoint* freePoints;
    StreakTrail* freeTrails;
    StreakTrail* active;
    VxMaterial* materials[STREAK_MATERIALS];

private:
    StreakTrail* TrailOf(u32 word);
    void Release(StreakTrail* t);
    void Orphan(StreakTrail* t);
};
