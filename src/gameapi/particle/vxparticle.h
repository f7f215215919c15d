#pragma once
// The particle system's records: the effect type (VxParticleType) and its
// table of slots (a pointer table over fixed records, index 0 the built-in
// "null" template), the eight effect sets, the emitter record
// (VxParticleEmitter) that the emitter pool holds, the type look-ups, the
// scaled variants and the data paths. See vxparticle.cpp; the pools and
// clocks are vxparticlemem.h, the public emitter calls vxparticleemit.h, the
// generators vxparticlegen.h and the frame vxparticlecore.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int VX_PARTICLE_MAX_TYPES = 160;      // type slots, index 0 included
constexpr int VX_PARTICLE_MAX_EMITTERS = 160;
constexpr int VX_PARTICLE_SETS = 8;             // effect sets (particle list slots)
constexpr int VX_PARTICLE_NAME_SIZE = 16;
constexpr int VX_PARTICLE_POINTS = 8;           // points of an envelope or gradient
constexpr int VX_PARTICLE_SOUNDS = 4;
constexpr int VX_PARTICLE_MAX_SPHERES = 8;
constexpr int VX_PARTICLE_SHARED = 8;           // shared emitters of one-shot effects per type
constexpr int VX_PARTICLE_SORT_TYPES = 13;      // entries of the generator table
constexpr int VX_PARTICLE_POS_GENERATORS = 6;   // velocity modifiers, kinds 1 to 6
constexpr int VX_PARTICLE_CHUNK = 32;           // particles per chunk
constexpr int VX_PARTICLE_GLASS_CHUNK = 12;     // particles per chunk of the glass blend mode
constexpr int VX_PARTICLE_MAX_CHUNKS = 32;      // chunks per emitter
constexpr int VX_PARTICLE_LAYERS = 5;           // draw lists, one per draw layer
constexpr int VX_PARTICLE_SWITCHES = 130;
constexpr int VX_PARTICLE_PATH_SIZE = 256;
// A caller's handle word: the emitter index, this when it holds none.
constexpr u32 VX_PARTICLE_NO_HANDLE = 0xFFFFFFFFu;
constexpr u16 VX_PARTICLE_NO_EMITTER = 0xFFFF;  // own index of a free emitter, empty shared slot

// List kinds: which list a load or save concerns, stored in each type.
constexpr u8 PAR_LIST_GENERAL = 0;
constexpr u8 PAR_LIST_LEVEL = 1;
constexpr u8 PAR_LIST_SECOND_PLACED = 2;  // a list file that carries placements as a level list does
constexpr u8 PAR_LIST_CLIPBOARD = 4;
constexpr u8 PAR_LIST_CHAR = 5;
// Whether a list file of a kind carries placement records after its types.
inline bool ParListHasPlacements(u8 kind) { return kind == PAR_LIST_LEVEL || kind == PAR_LIST_SECOND_PLACED; }

// Generator kinds (the editor's sort types; 1 to 5 generate as Normal).
constexpr u8 VX_PARTICLE_SORT_NORMAL = 0;
constexpr u8 VX_PARTICLE_SORT_RADIAL = 6;
constexpr u8 VX_PARTICLE_SORT_RADIAL_ROTOR = 7;
constexpr u8 VX_PARTICLE_SORT_SPHEROID = 8;
constexpr u8 VX_PARTICLE_SORT_BOUNCE_Y = 9;
constexpr u8 VX_PARTICLE_SORT_BOUNCE_XZ = 10;
constexpr u8 VX_PARTICLE_SORT_IMPROVED_RADIAL = 11;
constexpr u8 VX_PARTICLE_SORT_STAR_RADIAL = 12;

// Blend modes (0 to 8 pick one of nine materials).
constexpr u8 VX_PARTICLE_BLEND_ADDATIVE = 0;
constexpr u8 VX_PARTICLE_BLEND_MODULATIVE = 2;
constexpr u8 VX_PARTICLE_BLEND_SUBTRACTIVE = 3;
constexpr u8 VX_PARTICLE_BLEND_GLASS = 7;
constexpr int VX_PARTICLE_MATERIALS = 9;

// Draw layers (the type's draw flag).
constexpr u8 VX_PARTICLE_DRAW_AFTER_FOG = 0;
constexpr u8 VX_PARTICLE_DRAW_BEFORE_FOG = 1;
constexpr u8 VX_PARTICLE_DRAW_GLASS = 2;
constexpr u8 VX_PARTICLE_DRAW_SUPER_EARLY = 3;
constexpr u8 VX_PARTICLE_DRAW_PANEL = 4;

// Sound modes.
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
// nothing reads them.
struct VxParticleType {
    char name[VX_PARTICLE_NAME_SIZE];
    u8 listKind;
    u8 listSlot;             // its effect set, 0 to 7
    u8 disableInCutScenes;
    u8 discarded;            // set while its list is being unloaded: no emitter starts
    s16 particleCount;       // particles an emitter keeps (derived, see ParTypeUpdateCount)
    s16 particlesPerSecond;  // the rate; 0 emits nothing
    f32 time0;               // phase offset of the on/off cycle
    f32 onTime;
    f32 randomOnTime;
    f32 offTime;
    f32 randomOffTime;
    u8 sortType;             // generator kind
    u8 generatorCode;        // velocity modifier kind, 0 none
    u8 blendMode;
    u8 carriedByte;
    f32 carriedFloat;        // far limit, carried
    f32 cutOnRadius;         // near radius: off while the listener is nearer
    f32 cutOffRadius;        // far radius: off while the listener is farther (when positive)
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
    f32 textureRect[4];      // in 1/256 of the texture; the bake takes (integer & 511) / 255
    void* bakedCurves;       // runtime: the baked curve table, null none
    f32 lastUse;             // runtime: clock time the baked table was last drawn
    VxParticlePoint collision[VX_PARTICLE_POINTS];
    u8 sphereCount;
    u8 drawFlag;             // draw layer 0 to 4
    u8 damageFlags;          // bit 0 good, bit 1 evil
    u8 repeatFlag;
    f32 maxThinning;         // the type's thinning floor
    VxVec repeatBox;
    f32 torusMajor, torusMinor, torusLife;
    VxParticlePoint torusMajorEnvelope[VX_PARTICLE_POINTS];
    VxParticlePoint torusMinorEnvelope1[VX_PARTICLE_POINTS];
    VxParticlePoint torusMinorEnvelope2[VX_PARTICLE_POINTS];
    u16 sharedEmitters[VX_PARTICLE_SHARED];  // runtime: emitters of one-shot bursts, 0xffff none
    VxParticleSoundSlot sounds[VX_PARTICLE_SOUNDS];
    s16 ghosts;
    s16 starPoints;
    f32 ghostSeparation;
    f32 rampTime;
    f32 starRadiusRatio;
    f32 scale;               // 1.0 unless a scaled variant
    s32 sourceType;          // the base type a scaled variant was made from, else 0
};

struct VxParticle;
struct VxParticleBlock;
struct VxParticleEmitter;
struct VxParticleGroup;
// A generator makes one particle of the emitter for an emission time; the
// point is added to its start position (one-shot bursts, whose shared
// emitters sit at the origin). Returns the particle, null when it made none.
typedef VxParticle* (*VxParticleSortGen)(VxParticleEmitter* emitter, f32 time, const VxVec* point);
// A velocity modifier adjusts a new particle's start position p and velocity
// v; rate is its life rate (samples per second), which one modifier changes.
typedef void (*VxParticlePosGen)(VxVec* p, VxVec* v, f32 life, f32* rate);

// A collision-sphere record: a point on the path of the emitter's particles.
struct VxParticleSphere {
    VxVec position;
    VxVec velocity;
    f32 time;        // -1 unused
};

// One emitter of the pool; type 0 marks a free one. Not stored in any file.
struct VxParticleEmitter {
    VuMtx orientation;           // translation row kept at zero
    VuMtx emission;              // rotation applied to generated vectors
    VxParticleBlock* chunks[VX_PARTICLE_MAX_CHUNKS];
    s16 chunkCount;
    u16 type;
    u8 active;                   // 0 off, 1 on, 2 firing once
    u8 releasing;
    u16 capacity;                // particles the chunks hold
    u16 expiryCount;             // chunks that have an expiry event (shared emitters)
    u16 ringIndex;               // next particle slot
    s16 chunksWanted;
    u16 particlesWanted;
    VxVec position;
    VxVec driftOffset;
    VxVec inheritVelocity;
    VxVec driftVelocity;
    VxParticleSortGen sortGen;   // the type's generator
    VxParticlePosGen posGen;     // the type's velocity modifier, or none
    VxParticleEmitter* nextStarted;
    VxParticleEmitter* prevStarted;
    u16 rotorAngles[2];
    s32 cyclesLeft;              // 0 endless
    u16 hold;                    // nonzero: the update emits nothing
    u8 detailMask;               // bit 0 low, 1 medium, 2 high
    f32 phaseStart, phaseEnd, previousPhaseStart;
    VxParticleSphere spheres[VX_PARTICLE_MAX_SPHERES];
    u16 sphereIndex;
    s16 sphereSkip;
    f32 nextSphereTime;
    s32 switchType;              // 1: follows a particle switch
    s32 switchId;                // -1 none
    f32 switchValue;
    u16 reflectAngle[2];         // generator angles A, B
    f32 planeOffset;             // generator factor A
    f32 bounceFactor;            // generator factor B
    u16 soundState[VX_PARTICLE_SOUNDS];  // 9999, or 1 for per-particle and continuous sounds
    u16 groupId;                 // test switch
    u16 zone;                    // 0xffff none
    u8 forcedState;              // 0 off, 2 on, 1 left to the tests
    u8 hasSound;
    u8 inDrawList;               // its render group goes into a draw list
    u8 dying;
    u8 visible;                  // 0 hides it without stopping it
    u8 dynamicPriority;
    u8 startedByHandle;
    u8 highlight;                // set each frame for the positioner's current placement
    void* zoneSet;               // the scene whose zones the zone belongs to
    f32 boundRadius;             // 0: recompute before the next draw
    f32 bounds[6];               // minimum and maximum corner
    f32 listenerDistance;
    f32 startTime;
    f32 lastEmission;
    u16 basePriority;
    u16 ownIndex;                // 0xffff when free
    VxParticleGroup* group;      // its render group, null none
};

// The effect sets: 0 the general list, 1 the character list, 2 to 7 level
// lists. A set is enabled (used) while its list is loaded.
struct VxParticleSet {
    u32 used;
    u32 active;      // its placements run
    void* zoneSet;   // the visibility-zone set its placements attach to
};
extern VxParticleSet VxParticleSets[VX_PARTICLE_SETS];

// What the type table asks of the render buffers above it; the renderer's
// particle module fills it (VxParticleRenderInit). Unset entries do nothing.
struct VxParticleHooks {
    void (*bakeCurves)(VxParticleType* type);
    void (*releaseBaked)(VxParticleType* type);  // give the table back to the pool
};
extern VxParticleHooks g_vxParticleHooks;

// Clears the type table and puts the "null" template into slot 0.
void VxParticleTypesReset();
extern VxParticleType* VxParticleTypes[VX_PARTICLE_MAX_TYPES];
extern s32 VxParticleTypeCount;
extern const VxParticleSortGen g_vxParticleSortGens[VX_PARTICLE_SORT_TYPES];
extern const VxParticlePosGen g_vxParticlePosGens[VX_PARTICLE_POS_GENERATORS];
extern VxParticleEmitter VxParticleEmitters[VX_PARTICLE_MAX_EMITTERS];

const VxParticleType* VxParticleTemplate();
VxParticleType* VxParticleTypeGet(s32 index);   // null when out of range or free
// The record storage of a slot (whether published or not).
VxParticleType* VxParticleTypeStorage(s32 index);
// The lowest free slot from 1, -1 when the table is full.
s32 VxParticleTypeFreeSlot();
// By name, without regard to case, never slot 0 or the excluded index: the
// preferred set (when enabled), then sets 0 and 1 (each when enabled), then
// any enabled set. -1 when absent or for a null name.
s32 VxParticleTypeLookup(const char* name, s32 preferredSet, s32 excluded);
s32 VxParticleTypeFind(const char* name);
s32 VxParticleTypeFindInSet(const char* name, s32 set);
// The first two passes of the look-up only (placements of a list).
s32 VxParticleTypeFindForPlacement(const char* name, s32 set);
// On time + random on time + off time + random off time; 0 for a bad index.
f32 VxParticleTypeCycleTime(s32 index);
// Multiplies the size-related fields by a factor and re-bakes the curves.
void VxParticleTypeScale(s32 index, f32 factor);
// The variant of a type for a scale, made when needed; -1 for a bad index.
s32 VxParticleTypeScaled(s32 index, f32 scale);
void VxParticleBakeCurves(VxParticleType* type);
// Whether a generator kind reads its three vectors as polar (magnitude, Y, Z).
int VxParticleSortIsPolar(u8 sortType);
// The priority a new emitter of a blend mode gets: 2 gives 50000, 3 40000,
// 7 20000, any other 30000.
u16 VxParticlePriorityOfBlend(u8 blendMode);
// The same for a type index, 0 for a bad index or a blend mode other than
// 0, 2, 3 and 7.
u16 VxParticlePriorityOfType(s32 typeIndex);
// The two particle clocks (seconds): types of draw layer 4 run on the panel
// clock, which goes on while the game is paused; all others on the main one.
extern f32 VxParticleClock;
extern f32 VxParticlePanelClock;
f32 VxParticleTypeClock(const VxParticleType* type);

// Data paths: general folder and name, character folder, level folder and
// name, character name. The list files are "folder\name.ptl" of each. The
// editors that keep their own files beside the lists (burnout, bridges,
// grass, PART lists) read the third and sixth strings as their extension;
// the game sets neither.
enum VxParticlePath : int {
    VX_PARTICLE_GENERAL_FOLDER, VX_PARTICLE_GENERAL_NAME, VX_PARTICLE_CHARACTER_FOLDER,
    VX_PARTICLE_LEVEL_FOLDER, VX_PARTICLE_LEVEL_NAME, VX_PARTICLE_CHARACTER_NAME, VX_PARTICLE_PATHS,
    VX_PARTICLE_GENERAL_EXT = VX_PARTICLE_CHARACTER_FOLDER,  // as the editors' files read them
    VX_PARTICLE_LEVEL_EXT = VX_PARTICLE_CHARACTER_NAME,
};
void VxParticleSetDataPaths(const char* generalFolder, const char* generalName, const char* characterFolder,
                            const char* levelFolder, const char* levelName, const char* characterName);
// A data path, with the default for an empty one: "." for a folder,
// "particle" for a name, "ptl" for the third and sixth.
const char* VxParticleDataPath(int which);
// A data path as it was given: empty when none was (other files built from
// these paths have defaults of their own).
const char* VxParticleDataPathGiven(int which);
// The folder that replaces the data folder while the editor loads or saves.
void VxParticleSetEditorFolder(const char* folder);
const char* VxParticleEditorFolder();

// Three words the editors read: the scene particle placements refer to
// (set at level entry), the things browser's scene and the physics scene.
extern void* g_vxParticlePlacementScene;
extern void* g_vxParticleThingsScene;
extern void* g_vxParticlePhysicsScene;
// The level's static world that particles collide with, which the scene
// manager hands over as it builds the physics world (null: none); it is the
// physics-scene word above.
void VxParticleSetCollisionWorld(void* world);
