#pragma once
// The records of a defined character: an AnimSet and the sub-records its
// arrays hold. They are built while a CHARACTER block is read, copied into
// the caller's memory when it ends, and read by the runtime. All names are
// 16-bit offsets into the set's string block (CB_NO_NAME: none).
#include "vx2api/vxcore/vxtypes.h"

struct AnimSet;

constexpr u16 CB_NO_NAME = 0xFFFF;
constexpr int CB_MAX_DEPENDS = 4;
constexpr int CB_MAX_NAMED_HANDLERS = 8;

constexpr u16 CB_SET_IN_USE = 0x0001;
constexpr u16 CB_SET_LOADING = 0x0002;  // its animations are being loaded (cycle guard)

struct AnimGroup {
    u16 name;
    s16 entryCount;
    s16 firstEntry;
};

// Sub-record kinds an entry indexes, in the order of its first-index fields.
enum AnimEntryList : int {
    CB_LIST_RULES = 0,
    CB_LIST_FUNCS,
    CB_LIST_POIS,
    CB_LIST_SOUNDS,
    CB_LIST_LAYERS,        // ACTIVELAYERS
    CB_LIST_LAYERS_ON,     // ACTIVELAYERSMASKON
    CB_LIST_LAYERS_OFF,    // ACTIVELAYERSMASKOFF
    CB_LIST_FLAGS,         // anim-flag ranges
    CB_ENTRY_LISTS
};

// Entry flags (first byte).
constexpr u8 CB_ENTRY_RATE_X = 0x01;
constexpr u8 CB_ENTRY_RATE_Y = 0x02;
constexpr u8 CB_ENTRY_RATE_Z = 0x04;
constexpr u8 CB_ENTRY_RATE_ANIM = 0x08;
constexpr u8 CB_ENTRY_LOOP = 0x10;
constexpr u8 CB_ENTRY_HOLD = 0x20;
constexpr u8 CB_ENTRY_PER_CYCLE = 0x40;
constexpr u8 CB_ENTRY_TRACK_ROOT = 0x80;
// Entry flags (second byte).
constexpr u8 CB_ENTRY_REVERSED = 0x01;
constexpr u8 CB_ENTRY_STORE = 0x02;

struct AnimEntry {
    u16 name;
    s16 anim;                 // first animation: index into the files, -1 none
    s16 anim2;                // second animation
    s16 first[CB_ENTRY_LISTS];
    f32 blendVel[3];
    f32 velocity[3];          // FLT_MAX: the current playback's component
    f32 terrainVec[3];
    f32 tbrScale[3];          // used when the third is not 0
    f32 frameRate;
    f32 rateScale;
    f32 rateMin;
    f32 rateMax;
    f32 blendIn;
    f32 blendOut;             // -1 none
    f32 frameDistance;        // 0: time-driven
    f32 sinA;
    f32 sinB;
    f32 velStart;
    f32 velEnd;
    f32 lock;                 // -1 none
    f32 terrainA;
    f32 terrainB;
    f32 exitPhase;            // set at load time
    f32 loopStart;            // set at load time
    s16 rateInput;            // -1 none
    s16 exitFrame;            // -1 none
    s16 loopFrame;            // -1 none
    u16 attributes;
    u8 flags;
    u8 flags2;
    u8 sinAxes;               // bit 0 X, 1 Y, 2 Z
    s8 count[CB_ENTRY_LISTS];
    s8 blendPriority;
};

constexpr u8 CB_FILE_SECOND = 0x01;  // the second-animation kind
constexpr u8 CB_FILE_NOLOAD = 0x02;

struct AnimFileRef {
    u16 name;
    u8 flags;
    void* anim;               // loaded animation, null when not loaded
    uintptr_t raw;            // while loading its pack member number, then its raw data
};

struct AnimLod {
    u16 scene;
    void* object;             // the loaded scene object
    f32 distSq;               // FLT_MAX: any distance
};

struct PoiDef {
    u16 name;
    u16 number;               // locator number
};

struct JointDef {
    u16 name;
    u16 number;               // index into the scene object's joint map
};

struct SoundEvent {
    s32 sound;
    f32 phase;
};

struct LayerRange {
    u16 set;
    u16 clear;
    f32 start;
    f32 end;
};

constexpr u8 CB_RANGE_FRAMES = 0x01;

struct AnimFlagRange {
    f32 start;
    f32 end;
    u32 mask;
    u8 flags;                 // CB_RANGE_FRAMES
};

constexpr u8 CB_SEM_ONE_SHOT = 0x01;
constexpr u8 CB_SEM_FRAMES = 0x02;

struct SemRange {
    f32 startWritten;
    f32 endWritten;
    f32 start;
    f32 end;
    u8 group;
    u8 entry;
    u8 nameIndex;             // 255 none
    u8 flags;
};

// Next-anim rule flags.
constexpr u8 CB_RULE_MATCHCYCLE = 0x01;
constexpr u8 CB_RULE_BLENDVEL = 0x02;
constexpr u8 CB_RULE_FREEZE = 0x08;
constexpr u8 CB_RULE_UNPROMPTED = 0x10;
constexpr u8 CB_RULE_ALWAYS = 0x20;
constexpr u8 CB_RULE_FRAMES = 0x40;
constexpr u8 CB_RULE_HOLD = 0x80;

struct NextAnimRule {
    u16 target;               // target group name
    s16 groupEntryName;       // GROUPENTRY, -1
    s16 groupName;            // GROUP, -1
    s16 targetGroup;          // resolved when the character ends, -1
    s16 group;                // the GROUP group, -1
    s16 entry;                // entry index in the set, -1
    f32 windowStart;
    f32 windowEnd;
    f32 from;
    f32 blend;                // -1: the entries' own
    f32 lock;                 // -1
    u8 flags;
    s8 after;
    f32 blendVel[3];
};

// POI activation flags.
constexpr u8 CB_POI_ONE_SHOT = 0x01;
constexpr u8 CB_POI_FRAMES = 0x02;
constexpr u8 CB_POI_STARTS = 0x04;
constexpr u8 CB_POI_CURRENT = 0x08;
constexpr u8 CB_POI_INCOMING = 0x10;

struct ActivePoi {
    s16 handler;              // -1 none
    uintptr_t data;           // written by the handler's parse function
    f32 startWritten;
    f32 endWritten;
    f32 start;
    f32 end;
    s8 poi;                   // -1: NONE
    s8 group;                 // -1 for a global activation
    s8 entry;
    u8 flags;
};

struct AnimSet {
    u16 name;
    s16 path;                 // 0: no PATH line
    s16 depends[CB_MAX_DEPENDS];  // -1 empty
    s16 loadCount;
    u16 flags;
    f32 friction;
    f32 tbrScale[3];
    u32 userWord;
    f32 terrainA;
    f32 terrainB;
    f32 terrainVec[3];
    s16 globalPoiCount;
    u8* loadedStart;
    u8* loadedEnd;
    AnimSet* loadedPrev;      // a list nothing fills
    AnimSet* loadedNext;
    char* strings;
    AnimGroup* groups;
    AnimEntry* entries;
    AnimFileRef* files;
    PoiDef* poiDefs;
    JointDef* jointDefs;
    ActivePoi* pois;
    SemRange* funcs;
    AnimFlagRange* flagRanges;
    NextAnimRule* rules;
    SoundEvent* sounds;
    LayerRange* layers;
    AnimLod* lods;
    u16 stringLength;
    s16 groupCount;
    s16 entryCount;
    s16 fileCount;
    s16 poiDefCount;
    s16 jointDefCount;
    s16 poiCount;
    s16 funcCount;
    s16 flagRangeCount;
    s16 ruleCount;
    s16 soundCount;
    s16 layerCount;
    s16 lodCount;
    uintptr_t handlerWords[CB_MAX_NAMED_HANDLERS];
    u8* copyStart;
    u8* copyEnd;
    AnimSet* prev;
    AnimSet* next;
};

// A name of the set (empty for none).
const char* AnimSetName(const AnimSet* set, u16 offset);
