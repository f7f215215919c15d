#pragma once
// The level's real-time lights and fog zones: the set's records (the exact
// image of a ".rtl" file), loading with the upgrades of older files, the
// grid over the lights' reach, the per-frame animation and the modifier
// weights (see rtllightset.cpp and rtlanimate.cpp).
#include <cstddef>

#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int RTL_MAX_LIGHTS = 128;
constexpr int RTL_MAX_FOG_ZONES = 32;
constexpr int RTL_OLD_LIGHTS = 64;        // what version 2 and 3 files hold
constexpr u32 RTL_VERSION = 5;            // every set after loading
constexpr u8 RTL_NO_LINK = 255;           // no alternate setting, no parent
constexpr int RTL_GRID_SIDE = 16;         // cells along the longer side
constexpr int RTL_GRID_MAX_CELLS = RTL_GRID_SIDE * RTL_GRID_SIDE;
constexpr int RTL_MAX_MODIFIERS = 16;
constexpr int RTL_MODIFIER_NAME_SIZE = 32;

enum RtlLightType : u8 {
    RTL_NONE = 0,
    RTL_AMBIENT = 1,
    RTL_POINT = 2,
    RTL_POINTFLICKER = 3,
    RTL_DIRECTIONAL = 4,
    RTL_CAMDIR = 5,
    RTL_POINTBLEND = 6,
    RTL_ANTILIGHT = 7,
    RTL_WIBFLICKER = 8,
};
constexpr u8 RTL_TYPE_COUNT = 9;

// Light flags.
constexpr u8 RTL_FLAG_OFF = 0x1;        // switched off
constexpr u8 RTL_FLAG_SHADOW = 0x2;     // casts the object's shadow
constexpr u8 RTL_FLAG_SPECULAR = 0x4;   // adds to the specular light

// One placed light, 140 bytes as stored in the file. A light is in use when
// its type is not RTL_NONE. The alternate settings of a light form a chain:
// firstAlternate names the next setting, parent the one before it (the
// light itself for the first setting).
struct RtlLight {
    VxVec position;
    VxVec direction;          // directional lights; the blended direction of alternate settings
    VxVec currentColour;      // computed every frame
    VxVec colour;             // the high colour of flickering lights
    VxVec lowColour;
    f32 falloffStart;
    f32 radius;
    f32 highTime;             // the step of WIBFLICKER lights
    f32 randomHighTime;       // the random step of WIBFLICKER lights
    f32 lowTime;              // the duration of WIBFLICKER lights
    f32 randomLowTime;
    f32 flickerTimer;         // run time
    u8 type;                  // RtlLightType
    u8 flags;
    s16 angles[2];            // 16-bit turns about X, then about Y (camera-relative lights)
    u16 assocMask;            // bit n: the light applies to group n
    u16 excludeMask;          // bit n: the light never applies to group n
    u16 pad;
    f32 blendTimer;           // run time of POINTBLEND lights
    u16 userId;
    u16 serial;               // assigned at load
    f32 multiplier;           // at least 1.0 after loading
    f32 blendRate;            // run time of WIBFLICKER lights
    f32 blendFactor;          // run time of WIBFLICKER lights
    u8 groupId;
    u8 firstAlternate;        // index of the next setting, RTL_NO_LINK none
    u8 parent;                // index of the setting before this one, RTL_NO_LINK none
    u8 modifier;              // index into the modifier table
    VxPtr32<RtlLight> set;    // the set's first light (run time)
    u8 reserved[12];
};
static_assert(sizeof(RtlLight) == 140, "light layout");
static_assert(offsetof(RtlLight, type) == 88 && offsetof(RtlLight, blendTimer) == 100 &&
                  offsetof(RtlLight, multiplier) == 108 && offsetof(RtlLight, groupId) == 120 &&
                  offsetof(RtlLight, set) == 124,
              "light field offsets");

constexpr u32 RTL_FOG_UNUSED = 0;
constexpr u32 RTL_FOG_SPHERICAL = 1;

// One fog zone, 76 bytes. In use when zoneType is not RTL_FOG_UNUSED.
struct RtlFogZone {
    f32 fogStart;             // the first ("PS2") pair
    f32 fogEnd;
    u8 fogColour[3];          // red, green, blue
    u8 fogDensity;            // 0 to 128
    s32 blurDensity;          // 0 to 128 for 0.0 to 1.0
    u8 hazeColour[3];
    u8 hazeDensity;
    u32 zoneType;
    u8 fStop;                 // depth-of-field f-stop in tenths
    u8 reserved0[3];
    f32 radius;
    VxVec centre;
    f32 density;              // fog density of the newer model
    f32 fogStart2;            // the second ("PSP") pair
    f32 fogEnd2;
    u8 reserved[20];
};
static_assert(sizeof(RtlFogZone) == 76, "fog zone layout");
static_assert(offsetof(RtlFogZone, zoneType) == 20 && offsetof(RtlFogZone, radius) == 28 &&
                  offsetof(RtlFogZone, density) == 44 && offsetof(RtlFogZone, fogStart2) == 48,
              "fog zone field offsets");

// The whole set, 20,356 bytes: the image of a version 5 file.
struct RtlLightSet {
    u32 version;
    RtlLight lights[RTL_MAX_LIGHTS];
    RtlFogZone fogZones[RTL_MAX_FOG_ZONES];
};
static_assert(sizeof(RtlLightSet) == 20356, "light set layout");

// What version 2 and 3 files hold: the version word, 64 lights, the zones.
constexpr u32 RTL_OLD_IMAGE_SIZE = 4 + RTL_OLD_LIGHTS * sizeof(RtlLight) + RTL_MAX_FOG_ZONES * sizeof(RtlFogZone);
static_assert(RTL_OLD_IMAGE_SIZE == 11396, "old image size");

constexpr u32 RTL_GRID_BUILT = 1;

// The grid placed right behind a loaded set. Its first word is the flag
// word: while it is clear (no grid, or the light editor cleared it) the
// light search takes every light. Each cell is a count byte followed by
// that many light indexes, in index order.
struct RtlLightGrid {
    u32 flags;
    s32 across;               // cells along X, 1 to 16
    s32 down;                 // cells along Z, 1 to 16
    f32 scale;                // cells per unit: 16 / the longer side
    f32 originX;
    f32 originZ;
    u32 cellOffset[RTL_GRID_MAX_CELLS];  // from the grid's start to each cell, row by row along X
};

// Loads a set: aligns the cursor to 4, clears the set there, reads the file
// into it, upgrades it to version 5 and places the grid (or, when none is
// built, its cleared flag word) behind it; the cursor ends past both. A
// missing or refused file gives a cleared set with no lights. Null (and the
// cursor unchanged) only when the set does not fit before end; a null end
// sets no limit. The set becomes the current one.
RtlLightSet* LightSetLoad(const char* name, u8** cursor, u8* end);
// The same from the bytes of a file already in memory.
RtlLightSet* LightSetLoadImage(const void* bytes, u64 size, u8** cursor, u8* end);

// The set LightSetUpdate animates and LightSetSave writes: the one last
// loaded. The level forgets it before it frees the set's memory.
RtlLightSet* LightSetCurrent();
void LightSetForget();

// The grid behind a set that LightSetLoad placed.
RtlLightGrid* LightSetGrid(const RtlLightSet* set);
// Where the set and its grid end (the cursor after its load), read while the
// grid's flag word is still set; behind the flag word alone when it is not.
u8* LightSetExtentEnd(const RtlLightSet* set);
// The cell under a position (its count byte, then the indexes), or null
// when the set has no grid or the position lies outside it.
const u8* LightGridCell(const RtlLightSet* set, const VxVec* position);

// The next serial number of the one 16-bit counter shared by loaded and
// dynamic lights; it never gives 0.
u16 LightSetNextSerial();

// Animates the current set and the dynamic lights by the time step (once a
// frame, from the level update), and advances g_rtlTime by it.
void LightSetUpdate(f32 timeStep);
// Seconds of light animation so far; the swaying specular lights follow it.
extern f32 g_rtlTime;
// (0, 0, 1) turned about X by the first angle and then about Y by the
// second: the direction of a light given by its two angles.
void RtlLightTurnedDirection(VxVec* out, const s16 angles[2]);

// One light by the time step; the set (or null) holds its alternate settings.
void RtlLightAnimate(RtlLightSet* set, RtlLight* light, f32 timeStep);

// The modifier table: named global weights that scale the lights naming
// them. It starts with one modifier, "default", of weight 1.0; the light
// editor edits it.
struct RtlModifier {
    char name[RTL_MODIFIER_NAME_SIZE];
    f32 weight;
};
extern RtlModifier g_rtlModifiers[RTL_MAX_MODIFIERS];
extern int g_rtlModifierCount;
// The weight of a modifier index; an index past the table reads the last
// modifier (as the editor shows it).
f32 RtlModifierWeight(int index);
