#pragma once
// The particle system's tables as the particle files and the particle
// positioner see them: the effect type table (a pointer table over fixed type
// records, index 0 the built-in "null" template), the emitter pool, the calls
// that start, set up and release emitters, the type look-ups and the data
// paths. See vxparticle.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int VX_PARTICLE_MAX_TYPES = 160;      // type slots, index 0 included
constexpr int VX_PARTICLE_MAX_EMITTERS = 160;
constexpr int VX_PARTICLE_SETS = 8;             // particle list slots
constexpr int VX_PARTICLE_NAME_SIZE = 16;
constexpr int VX_PARTICLE_POINTS = 8;           // points of an envelope or gradient
constexpr int VX_PARTICLE_SOUNDS = 4;
constexpr int VX_PARTICLE_MAX_SPHERES = 8;
constexpr int VX_PARTICLE_SORT_TYPES = 13;      // entries of the sort generator table
constexpr int VX_PARTICLE_POS_GENERATORS = 6;   // position generators, codes 1 to 6
constexpr int VX_PARTICLE_CHUNK = 32;           // particles per chunk
constexpr int VX_PARTICLE_GLASS_CHUNK = 12;     // particles per chunk of the glass blend mode
constexpr int VX_PARTICLE_MAX_CHUNKS = 32;      // chunks per emitter
constexpr s32 VX_PARTICLE_NO_HANDLE = -1;
constexpr int VX_PARTICLE_PATH_SIZE = 256;

// List kinds: which list a load or save concerns, stored in each type.
constexpr u8 PAR_LIST_GENERAL = 0;
constexpr u8 PAR_LIST_LEVEL = 1;
constexpr u8 PAR_LIST_CLIPBOARD = 4;
constexpr u8 PAR_LIST_CHAR = 5;

// Sort types the editor offers (1 to 5 generate as Normal).
constexpr u8 VX_PARTICLE_SORT_NORMAL = 0;
constexpr u8 VX_PARTICLE_SORT_RADIAL = 6;
constexpr u8 VX_PARTICLE_SORT_RADIAL_ROTOR = 7;
constexpr u8 VX_PARTICLE_SORT_SPHEROID = 8;
constexpr u8 VX_PARTICLE_SORT_BOUNCE_Y = 9;
constexpr u8 VX_PARTICLE_SORT_BOUNCE_XZ = 10;
constexpr u8 VX_PARTICLE_SORT_IMPROVED_RADIAL = 11;
constexpr u8 VX_PARTICLE_SORT_STAR_RADIAL = 12;

// Blend modes.
constexpr u8 VX_PARTICLE_BLEND_ADDATIVE = 0;
constexpr u8 VX_PARTICLE_BLEND_MODULATIVE = 2;
constexpr u8 VX_PARTICLE_BLEND_SUBTRACTIVE = 3;
constexpr u8 VX_PARTICLE_BLEND_GLASS = 7;

// Draw flags.
constexpr u8 VX_PARTICLE_DRAW_AFTER_FOG = 0;
constexpr u8 VX_PARTICLE_DRAW_BEFORE_FOG = 1;
constexpr u8 VX_PARTICLE_DRAW_GLASS = 2;
constexpr u8 VX_PARTICLE_DRAW_SUPER_EARLY = 3;
constexpr u8 VX_PARTICLE_DRAW_PANEL = 4;

// Sound controls.
constexpr s32 VX_PARTICLE_SOUND_OFF = 0;
constexpr s32 VX_PARTICLE_SOUND_ON_EDGE = 1;
constexpr s32 VX_PARTICLE_SOUND_OFF_EDGE = 2;
constexpr s32 VX_PARTICLE_SOUND_PER_PARTICLE = 3;
constexpr s32 VX_PARTICLE_SOUND_CONTINUOUS = 4;

struct VxParticlePoint {
    f32 time;   // 0 .. 1 over the particle's life
    f32 value;
};
static_assert(sizeof(VxParticlePoint) == 8, "envelope point layout");

struct VxParticleColourPoint {
    f32 time;
    u8 red, green, blue, alpha;
};
static_assert(sizeof(VxParticleColourPoint) == 8, "gradient point layout");

struct VxParticleSoundSlot {
    s32 index;      // into the sound-effect table, -1 none
    s32 control;    // VX_PARTICLE_SOUND_*
    s32 parameter;  // carried
};

// One particle effect type. Fields marked carried are kept and written back,
// nothing here reads them.
struct VxParticleType {
    char name[VX_PARTICLE_NAME_SIZE];
    u8 listKind;
    u8 listSlot;
    u8 disableInCutScenes;
    u8 discarded;            // set when its list slot is discarded: no emitter starts
    s16 particleCount;       // derived, see ParTypeUpdateCount
    s16 particlesPerSecond;
    f32 time0;               // carried
    f32 onTime;
    f32 randomOnTime;
    f32 offTime;
    f32 randomOffTime;
    u8 sortType;
    u8 generatorCode;
    u8 blendMode;
    u8 carriedByte;
    f32 carriedFloat;
    f32 cutOnRadius;
    f32 cutOffRadius;
    f32 drawCutOffRadius;
    f32 soundCutOffRadius;
    f32 cameraCutOffRadius;
    f32 emitterVelocity;
    VxVec variation;
    VxVec start;
    VxVec velocity;
    f32 carriedFloats[12];
    f32 gravity;
    f32 life;
    u16 carriedValue;
    u8 carriedBytes[2];
    f32 carriedFloat2;
    f32 jibber[4];           // X frequency, X amplitude, Y frequency, Y amplitude
    VxParticleColourPoint colour[VX_PARTICLE_POINTS];
    VxParticlePoint alpha[VX_PARTICLE_POINTS];
    f32 distortion[2];
    f32 minSize, maxSize;
    VxParticlePoint width[VX_PARTICLE_POINTS];
    VxParticlePoint height[VX_PARTICLE_POINTS];
    f32 minRotation, maxRotation;
    VxParticlePoint rotation[VX_PARTICLE_POINTS];
    VxParticlePoint carriedEnvelopes[2][VX_PARTICLE_POINTS];
    f32 textureRect[4];      // each 524288 + 256 x coordinate
    void* bakedCurves;       // runtime: the baked curve table, null none
    u32 runtimeWord;         // runtime, cleared on load and copy
    VxParticlePoint collision[VX_PARTICLE_POINTS];
    u8 sphereCount;
    u8 drawFlag;
    u8 damageFlags;          // bit 0 good, bit 1 evil
    u8 repeatFlag;
    f32 maxThinning;
    VxVec repeatBox;
    f32 torusMajor, torusMinor, torusLife;
    VxParticlePoint torusMajorEnvelope[VX_PARTICLE_POINTS];
    VxParticlePoint torusMinorEnvelope1[VX_PARTICLE_POINTS];
    VxParticlePoint torusMinorEnvelope2[VX_PARTICLE_POINTS];
    s32 soundHandles[VX_PARTICLE_SOUNDS];  // runtime, -1
    VxParticleSoundSlot sounds[VX_PARTICLE_SOUNDS];
    s16 ghosts;
    s16 starPoints;
    f32 ghostSeparation;
    f32 rampTime;
    f32 starRadiusRatio;
    f32 scale;               // 1.0 unless a scaled variant
    s32 sourceType;          // the type a scaled variant was made from, else 0
};

struct VxParticleEmitter;
// A sort generator makes one particle; a position generator adjusts a new
// particle's start position p and velocity v (the rate word may change too).
typedef void (*VxParticleSortGen)(VxParticleEmitter* emitter, f32 time);
typedef void (*VxParticlePosGen)(VxVec* p, VxVec* v, f32 life, f32* rate);

// One emitter of the pool; type 0 marks a free one.
struct VxParticleEmitter {
    VuMtx orientation;
    VuMtx emission;
    u16 type;
    u16 ownIndex;            // 0xffff when free
    VxVec position;
    VxParticleSortGen sortGen;
    VxParticlePosGen posGen;
    s32 switchType;
    s32 switchId;
    f32 switchValue;
    u16 reflectAngle[2];
    f32 planeOffset;
    f32 bounceFactor;
    u16 groupId;
    u8 dynamicPriority;
    u8 detailMask;
    u16 basePriority;
    u8 highlight;            // set each frame for the positioner's current placement
    u8 hidden;
    u8 hasSound;
    u8 active;
    u16 continuous[VX_PARTICLE_SOUNDS];  // 1 for per-particle and continuous sounds, else 9999
    u16 zone;                // 0xffff none
    void* zoneSet;
    s16 chunksWanted;
    u16 particlesWanted;
    u16 capacity;
    s16 chunkCount;
    f32 phaseStart, phaseEnd, previousPhaseStart;
    f32 sphereTimes[VX_PARTICLE_MAX_SPHERES];  // collision-sphere start times, -1 unused
    f32 burstTimes[VX_PARTICLE_MAX_SPHERES];   // burst start times
    f32 startTime;
    u16 rotorAngles[2];
};

// The particle list slots: 0 the general list, 1 the character list, 2 to 7
// level lists.
struct VxParticleSet {
    u32 used;
    u32 active;      // its emitters are meant to run
    void* zoneSet;   // the visibility-zone set its emitters attach to
};
extern VxParticleSet VxParticleSets[VX_PARTICLE_SETS];

// What the particle system asks of the renderer and the visibility zones;
// the renderer's particle module and the zone code fill it. Unset entries do
// nothing (no baked tables, no zones).
struct VxParticleHooks {
    void (*bakeCurves)(VxParticleType* type);
    void (*releaseBaked)(VxParticleType* type);  // give the table back to the pool
    // The zone of a position in a zone set, 0xffff when it lies in none.
    u16 (*zoneOf)(void* zoneSet, const VxVec* position);
    // Hands a type's particle chunks to the dying lists.
    void (*releaseChunks)(VxParticleType* type);
};
extern VxParticleHooks g_vxParticleHooks;

// Set-up: clears the tables and puts the "null" template into slot 0.
void VxParticleSystemReset();
extern VxParticleType* VxParticleTypes[VX_PARTICLE_MAX_TYPES];
extern s32 VxParticleTypeCount;
extern f32 VxParticleClock;
extern VxParticleSortGen g_vxParticleSortGens[VX_PARTICLE_SORT_TYPES];
extern const VxParticlePosGen g_vxParticlePosGens[VX_PARTICLE_POS_GENERATORS];
extern VxParticleEmitter VxParticleEmitters[VX_PARTICLE_MAX_EMITTERS];

const VxParticleType* VxParticleTemplate();
VxParticleType* VxParticleTypeGet(s32 index);   // null when out of range or free
// The record storage of a slot (whether published or not).
VxParticleType* VxParticleTypeStorage(s32 index);
// The lowest free slot from 1, -1 when the table is full.
s32 VxParticleTypeFreeSlot();
s32 VxParticleTypeFindSkip(const char* name, s32 preferredSet, s32 skip);
s32 VxParticleTypeFindWithShared(const char* name, s32 set);
void VxParticleTypeScale(s32 index, f32 factor);
void VxParticleTypeReleaseChunks(VxParticleType* type);
void VxParticleBakeCurves(VxParticleType* type);
// Whether a sort type reads its three vectors as polar (magnitude, Y, Z).
int VxParticleSortIsPolar(u8 sortType);
u16 VxParticlePriorityOfBlend(u8 blendMode);

// Emitters by handle (the emitter's index, -1 none).
VxParticleEmitter* VxParticleEmitterGet(s32 handle);
void VxParticleStart(s32* handle, s32 typeIndex, f32 x, f32 y, f32 z);
void VxParticleRelease(s32* handle);
void VxParticleReleaseType(s32 typeIndex);   // every emitter running the type
void VxParticleSetPosition(s32 handle, const VxVec* position);
void VxParticleSetRotation(s32 handle, VxAngle z, VxAngle y);
void VxParticleSetEmitRotation(s32 handle, VxAngle z, VxAngle y, VxAngle x);
void VxParticleSetGenParams(s32 handle, u16 angle1, u16 angle2, f32 planeOffset, f32 bounceFactor);
void VxParticleSetSwitch(s32 handle, s32 switchType, s32 switchId, f32 switchValue);
void VxParticleSetVisZone(s32 handle, void* zoneSet);
void VxParticleInitTiming(VxParticleEmitter* emitter, f32 phase);
void VxParticleSetCount(VxParticleEmitter* emitter, s32 count);
// The has-sound flag and the continuous marks from the type's sound slots.
void VxParticleEmitterSoundsFromType(VxParticleEmitter* emitter);

// Data paths: general folder, name, extension; level folder, name, extension.
enum VxParticlePath : int {
    VX_PARTICLE_GENERAL_FOLDER, VX_PARTICLE_GENERAL_NAME, VX_PARTICLE_GENERAL_EXT,
    VX_PARTICLE_LEVEL_FOLDER, VX_PARTICLE_LEVEL_NAME, VX_PARTICLE_LEVEL_EXT, VX_PARTICLE_PATHS
};
void VxParticleSetDataPaths(const char* generalFolder, const char* generalName, const char* generalExt,
                            const char* levelFolder, const char* levelName, const char* levelExt);
// A data path, with the default (".", "particle", "ptl") for an empty one.
const char* VxParticleDataPath(int which);
// A data path as it was given: empty when none was (other files built from
// these paths have defaults of their own).
const char* VxParticleDataPathGiven(int which);
// The folder that replaces the data folder while the editor loads or saves.
void VxParticleSetEditorFolder(const char* folder);
const char* VxParticleEditorFolder();
