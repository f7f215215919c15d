#pragma once
// The cut-scene player: instances of bound descriptions, the pending and
// active lists, playback, the per-frame clock, binding and the memory
// compaction of a cut-scene area. What the tracks do at a frame is
// cuttracks (the player's other file: the two are one concept). See
// cutplayer.cpp.
#include "game/fx/cutdesc.h"
#include "vx2api/vx3d/vxspecial.h"

struct CameraShakeTableRow;
struct CutsceneInstance;

// Instance flags.
constexpr u32 CUTI_ARMED = 0x1;
constexpr u32 CUTI_PLAYING = 0x2;
constexpr u32 CUTI_HOLD_CLOCK = 0x4;
constexpr u32 CUTI_LOOP = 0x8;
constexpr u32 CUTI_PLACED = 0x80;
constexpr u32 CUTI_IN_VIEW = 0x400;
constexpr u32 CUTI_FINISHED = 0x1000;
constexpr u32 CUTI_STAMP_SHIFT = 19;
constexpr u32 CUTI_STAMP_MASK = 0xFFu << CUTI_STAMP_SHIFT;
constexpr u32 CUTI_SEGMENT_READY = 0x8000000;
constexpr u32 CUTI_SECOND_BUFFER = 0x10000000;
constexpr u32 CUTI_STATIC = 0x20000000;         // streams, or has no embedded animations
constexpr u32 CUTI_STREAM_REQUEST = 0x40000000;
// flags2.
constexpr u32 CUTI2_HOLD_AT_END = 0x40;
constexpr u32 CUTI2_CAMERA_CUT = 0x1000;

constexpr f32 CUT_TIME_FOREVER = 3.4028235e38f;

struct CutCameraState {
    u8 cutCursor;
    s8 current;        // the current camera, negative none
    u8 blendCursor;
    u8 lookAtCursor;
    u32 lookAtTarget;  // 0xFF none
    u32 words[2];
};

struct CutObjectState {
    VxHSpecial special;
    u8 cursor;
    u8 visible;        // objects the player draws itself
    u8 pad[2];
};
static_assert(sizeof(CutObjectState) == 16, "object state row");

struct CutCharacterState {
    void* bound;
    f32 lastDrawn;
    u8 hook[12];
};

struct CutEffectState {
    u32 fired;
    s32 handle;        // particle emitter handle (-1 none), burst armed word
    f32 position[3];   // sound keys: where it last played
};

struct CutsceneInstance {
    CutsceneInstance* next;
    CutsceneInstance* prev;
    char name[16];
    VuMtx placement;
    CutsceneDescription* description;
    CutsceneDescription* baseDescription;
    f32 centre[3];
    f32 region[6];
    f32 cullDistance;
    u32 flags;
    u32 flags2;
    f32 time;
    f32 evalTime;
    f32 rate;
    CutCameraState* cameraState;
    CutObjectState* objectState;
    CutCharacterState* characterState;
    CutEffectState* effectState;
    u32* eventState;
    CutsceneInstance* chained;
    void (*endHook)(CutsceneInstance*);
    u8* streamBuffer[2];
    uintptr_t user[2];
    u16 streamStart;
    u8 segment;
    f32 segmentFrames;
    f32 frameTime;
    f32 opacity;
    u8* fillBuffer;
    u32 size;
    u8* list;          // which list it is on: the pending or the active head's address
};

// The game's hooks (the cut-scene manager installs them).
struct CutsceneGameHooks {
    void (*bindCharacters)(CutsceneDescription* description);
    void (*characterStateInit)(CutCharacterRecord* record, CutCharacterState* state, u8** cursor);
    void (*resetCharacters)(CutsceneInstance* instance);
    void (*placeCreature)(CutsceneInstance* instance, CutsceneDescription* description, CutCharacterState* state,
                          CutCharacterRecord* record, f32 time);
    void (*dropCreature)(CutCharacterState* state, CutCharacterRecord* record);
    void (*drawCharacter)(CutsceneInstance* instance, CutsceneDescription* description, CutCharacterState* state,
                          CutCharacterRecord* record, f32 time, int unused);
    s32 (*findSound)(const char* name);
    void (*playSoundKey)(CutsceneInstance* instance, CutEffectList* resources, CutEffectState* state,
                         CutEffectRecord* record, f32 time, const VuMtx* parent, int paused);
};

// The player's process-wide state.
struct CutscenePlayer {
    CutsceneInstance* pending;
    CutsceneInstance* active;
    const CameraShakeTableRow* shakeTable;
    CutsceneGameHooks hooks;
    s32 (*vfxFind)(const char* name);
    s32 (*vfxPlay)(s32 sequence, const VuMtx* matrix);
    VuMtx cameraMatrix;
    u32 cameraLive;
    u32 stamp;           // 1 to 255
    u8 switches[4];      // camera, objects, characters, effects
};
extern CutscenePlayer g_cutscenePlayer;

// The shake table (and the lists emptied), the game's hooks, the VFX hooks.
void CutsceneSetShakeTable(const CameraShakeTableRow* table);
void CutsceneSetGameHooks(const CutsceneGameHooks* hooks);
void CutsceneSetVfxHooks(s32 (*find)(const char* name), s32 (*play)(s32 sequence, const VuMtx* matrix));

// Binds a description to a scene and the game: the scene's specials, the
// characters, the effect resources (particle types of the set, shakes, VFX
// sequences, sounds). Events stay unbound without a target list.
void CutsceneBind(CutsceneDescription* description, VxScene* scene, void* targets, s32 particleSet);

// An instance at the cursor (16-aligned), kept inside [cursor, end); null
// for a null description or when it does not fit. activation: pending.
CutsceneInstance* CutsceneCreate(CutsceneDescription* description, VxScene* remap, void* targets, const char* name,
                                 u8** cursor, u8* end, int activation);
void CutsceneActivatePending();
void CutsceneRemove(CutsceneInstance* instance);

void CutsceneStart(CutsceneInstance* instance);
void CutscenePlay(CutsceneInstance* instance, int forward);
void CutsceneReset(CutsceneInstance* instance);
void CutsceneFinish(CutsceneInstance* instance);
void CutsceneRewind(CutsceneInstance* instance);
void CutsceneSettleAtEnd(CutsceneInstance* instance);
void CutsceneJumpToEnd(CutsceneInstance* instance);
void CutsceneSetHold(CutsceneInstance* instance, int on);
void CutsceneSetPlacement(CutsceneInstance* instance, const VuMtx* matrix);
int CutsceneIsFinished(const CutsceneInstance* instance);
f32 CutsceneTimeRemaining(const CutsceneInstance* instance);

void CutsceneUpdateAll(u32 paused, u32 unused, f32 frameTime);
void CutsceneUpdate(CutsceneInstance* instance, u32 paused, u32 unused, f32 frameTime);

// Compaction of an area: records of the instances to keep or drop, then the
// move of the kept descriptions to the area start. Returns the cursor after
// the recreated instances.
typedef CutsceneInstance* (*CutCompactInstanceFunc)(void* owner);
typedef CutsceneInstance* (*CutCompactRecreateFunc)(void* owner, CutsceneDescription* description, u8** cursor, u8* end);
typedef void (*CutCompactDropFunc)(void* owner);
void CutsceneCompactBegin(u8* scratch, u8* scratchEnd, u8* areaStart, u8* areaEnd, CutCompactInstanceFunc instanceOf,
                          CutCompactRecreateFunc recreate, CutCompactDropFunc drop);
int CutsceneCompactAdd(void* owner, int keep);
u8* CutsceneCompactRun();

// For tests and the manager: the whole player back to its start state.
void CutscenePlayerReset();
