#pragma once
// PART debris: the static side. The 64 types (what a PART looks like and how
// it is thrown), the eight sets types load into (0 the general list, 1..7
// level lists), the scene pairs model names are looked up in, and the 40
// emitters that throw PARTs of a type from a point on an on/off schedule.
// Module state, fixed tables, main thread only; the effects manager owns
// the cycle (see parttypes.cpp). The per-frame pass is state/partemitters,
// the live PARTs state/partinstances, the files records/partfile.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxScene;

constexpr int PART_TYPES = 64;
constexpr int PART_EMITTERS = 40;
constexpr int PART_SETS = 8;
constexpr int PART_SCENE_SLOTS = 32;
constexpr int PART_MODELS = 8;
constexpr int PART_SOUNDS = 4;
constexpr int PART_NAME_SIZE = 16;
constexpr int PART_SWITCHES = 129;  // global switch ids 0..128

constexpr u16 PART_MODEL_EMPTY = 0xFFFF;
constexpr u16 PART_MODEL_NULL = 9999;     // "NULL instance": a PART without a model
constexpr u16 PART_MODEL_MISSING = 9998;  // named, found in no scene
constexpr u8 PART_SCENE_WORLD = 0, PART_SCENE_THINGS = 1, PART_SCENE_UNSET = 0xFF;
constexpr u8 PART_LIST_GENERAL = 0, PART_LIST_LEVEL = 1;
constexpr const char* PART_NULL_INSTANCE = "NULL instance";

// Type flags (the editor's toggle labels are in parteditor.cpp).
constexpr u32 PART_DIE_WHEN_STOPPED = 0x1;
constexpr u32 PART_COLLIDE_CHARACTERS = 0x2;
constexpr u32 PART_ACTIVE_CHARS_ONLY = 0x4;
constexpr u32 PART_DAMAGE_CHARACTERS = 0x8;
constexpr u32 PART_KEEP_OFF_SCREEN = 0x10;
constexpr u32 PART_COLLECTIBLE = 0x40;
constexpr u32 PART_ROTATE_RANDOMLY = 0x80;
constexpr u32 PART_NO_BOUNCE = 0x100;
constexpr u32 PART_SLOT_PROTECTED = 0x200;
constexpr u32 PART_IGNORE_TERRAIN = 0x400;
constexpr u32 PART_FACE_MOVEMENT = 0x800;
constexpr u32 PART_DISABLE_DRAW = 0x1000;
constexpr u32 PART_REAL_TIME_LIGHTING = 0x2000;
constexpr u32 PART_IGNORE_CREATURE = 0x4000;
constexpr u32 PART_THROWN = 0x8000;
constexpr u32 PART_DAMAGE_OWNER = 0x10000;
constexpr u32 PART_HAS_EMITTER = 0x20000;  // runtime: a riding particle emitter
constexpr u32 PART_HAS_TRAIL = 0x40000;    // runtime: a trail
constexpr u32 PART_ORDERED_ROTATE = 0x100000;
constexpr u32 PART_DEBRIS_STOPS = 0x200000;
constexpr u32 PART_TRIGGER_INSIDE_CUTOFF = 0x400000;
constexpr u32 PART_RUNTIME_BITS = PART_HAS_EMITTER | PART_HAS_TRAIL;

// Sound control values.
constexpr u8 PART_SOUND_OFF = 0, PART_SOUND_ON_EDGE = 1, PART_SOUND_OFF_EDGE = 2, PART_SOUND_PER_PART = 3,
             PART_SOUND_CONTINUOUS = 4;

// Emitter states and switch types.
constexpr u8 PART_EMITTER_OFF = 0, PART_EMITTER_ON = 1, PART_EMITTER_TRIGGERED = 2;
constexpr u16 PART_SWITCH_NONE = 0, PART_SWITCH_GLOBAL = 1;
constexpr f32 PART_FAR_CAMERA = 9999.9f;

// A scene model's special-object handle, held as its 12 bytes (the
// physics kit's headers name another VxHSpecial, so the PART headers stay
// clear of the renderer's); all zero names nothing.
struct PartModelHandle {
    alignas(4) u8 bytes[12];
};

struct PartType {
    char name[PART_NAME_SIZE];  // NUL-padded; empty = free slot
    char modelNames[PART_MODELS][PART_NAME_SIZE];
    u16 modelIndex[PART_MODELS];  // PART_MODEL_EMPTY, _NULL, _MISSING or a special index
    u8 modelScene[PART_MODELS];
    u8 modelSlot[PART_MODELS];  // the scene pair it was found in
    u8 modelCount;              // slots neither empty nor "NULL instance"
    u8 distribution;            // 0 random, 1 sequential
    u8 set;
    u8 list;
    f32 instanceScale;
    f32 debrisScale;
    f32 baseMaxLife;
    f32 randomMaxLife;
    f32 emitterVelocity;
    f32 gravity;
    f32 emitsPerSecond;
    f32 bounce;
    f32 randomStart[3];
    f32 randomEmit[3];
    f32 onTime, randomOnTime, offTime, randomOffTime;
    s32 baseRotation[3];
    s32 rotationVariation[3];
    u32 flags;
    s32 trail1, trail2;
    f32 trail1Rate, trail2Rate;
    s32 emitterDebris;
    s32 impactDebris;
    s32 impactPart;
    char impactPartName[PART_NAME_SIZE];
    s32 dieDebris;
    s32 sounds[PART_SOUNDS];
    u8 soundControl[PART_SOUNDS];
    f32 cutoffRadius;
    f32 tint[3];
    f32 lastEmission;
    f32 variantScale;
    s32 baseType;
};

struct PartEmitter {
    f32 position[3];
    s32 type;  // -1 free
    char typeName[PART_NAME_SIZE];
    f32 lastEmission;
    f32 windowStart;
    f32 windowEnd;
    u16 rotation[3];  // about z, y, x
    u8 set;
    u8 sequence;
    u32 burstsLeft;  // 0: placed, runs for ever
    f32 processTime;
    u8 hasSounds;
    u8 state;
    f32 cameraDistance;
    u16 switchType;
    u16 switchId;
};

struct PartSet {
    u8 active;
    u8 loaded;
};

struct PartSceneSlot {
    s32 set;  // -1 free
    VxScene* scene;
};

struct PartSystem {
    PartType types[PART_TYPES];
    PartEmitter emitters[PART_EMITTERS];
    PartSet sets[PART_SETS];
    PartSceneSlot scenes[PART_SCENE_SLOTS];
    f32 clock;
    u32 seed;
    s32 typesInUse;
    s32 emittersLive;
    s32 levelSet;
    u32 frameCounter;   // variant collection: one slot every 6th frame
    s32 variantCursor;
    // The scenes the lists were loaded for: the level's World scene and the
    // global Things scene (run-time emitters and new types pair with them).
    VxScene* worldScene;
    VxScene* thingsScene;
};
extern PartSystem g_parts;

// The global effect switches mission code sets (1 on, 0 off, 2 trigger)
// and the emitter pass reads and rewrites.
extern u8 GlobalEffectSwitch[PART_SWITCHES];

// Every type, emitter, set and scene pair cleared; clock 0, seed reset.
void PartTablesClear();
// A type slot back to never used (empty name, models empty, scenes unset).
void PartTypeClear(PartType* type);
// The system's random draw, 0 (included) to 1 (excluded).
f32 PartRandom();
// 1 when the type's slot is in use (named with a first model index set).
int PartTypeInUse(s32 index);
// 1 when the type has a sound whose control is not "Off".
int PartTypeHasSounds(const PartType* type);
// The type recounts its models (slots neither empty nor "NULL instance").
void PartTypeCountModels(PartType* type);
// Every length-like field of a type multiplied by a factor: the instance
// and debris scales, the emitter velocity, gravity, the random start and
// emit half-extents and the cut-off radius.
void PartTypeScaleLengths(PartType* type, f32 factor);
// Frees a type and every emitter of it.
void PartTypeFree(s32 index);

s32 PartTypeFind(const char* name);
s32 PartTypeFindInSet(const char* name, s32 set);
s32 PartTypeCapacity();
PartType* PartTypeGet(s32 index);
f32 PartTypeMaxOnTime(s32 index);
f32 PartTypeMaxOffTime(s32 index);
s32 PartTypeScaled(s32 index, f32 scale);

// The first free scene pair made (set, scene); -1 when all 32 are taken.
s32 PartSceneSlotAdd(s32 set, VxScene* scene);

s32 PartEmitterCreate(s32 type, const VxVec* position);
void PartEmitterResetTiming(PartEmitter* emitter, f32 offset);
s32 PartStartEmitter(s32 type, const VxVec* position, u32 bursts);
s32 PartStartScaledEmitter(s32 type, const VxVec* position, u32 bursts, f32 scale);
void PartEmitterRemove(s32 index);
void PartEmitterSetPosition(s32 index, f32 x, f32 y, f32 z);
void PartEmitterSetRotation(s32 index, u16 aboutZ, u16 aboutY, u16 aboutX);
// The live emitter of an index, null for -1, out of range or free.
PartEmitter* PartEmitterGet(s32 index);

void PartSetEnable(s32 set);
void PartSetDisable(s32 set);
void PartSetUnload(s32 set);
