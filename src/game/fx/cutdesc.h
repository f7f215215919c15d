#pragma once
// The cut-scene description: one self-relocating memory image (a ".cu2"
// file or a member of a level's cut-scene pack) that the player uses in
// place. Its records keep the exact layout of the files; pointer words hold
// save-time addresses until the load relocates them. See cutdesc.cpp.
#include "vx2api/vxanim/vxeventtrack.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxScene;

constexpr u32 CUT_DEAD_VERSION = 0x44454144u;   // "DEAD": a description a compaction dropped
constexpr u32 CUT_FLAG_STREAMED = 0x1;
constexpr u32 CUT_FLAG_HAS_SOUND = 0x4;
constexpr u32 CUT_FLAG_NO_ANIMS = 0x8;
constexpr int CUT_HEADER_SIZE = 0x5C;
constexpr int CUT_STREAM_SLACK = 1024;          // a stream buffer holds this plus the chunk size

// Object record flags.
constexpr u8 CUT_OBJECT_VISIBLE = 0x1;
constexpr u8 CUT_OBJECT_OWNED = 0x2;            // the player draws it itself
constexpr u8 CUT_OBJECT_BOUND = 0x4;            // its special was found at bind
// Character record flags.
constexpr u8 CUT_CHAR_VISIBLE = 0x1;
constexpr u8 CUT_CHAR_DEFINITION = 0x2;         // a character definition, not an AI creature
// Effect record flags.
constexpr u8 CUT_EFFECT_ATTACHED = 0x3;         // evaluated with its object
constexpr u8 CUT_EFFECT_OFFSET = 0x4;
constexpr u8 CUT_EFFECT_ACTIVE = 0x8;           // active when it has no animation
constexpr u8 CUT_EFFECT_BURST = 0x10;
constexpr u8 CUT_EFFECT_KEEP_ALIVE = 0x20;
// Resource kinds.
constexpr u8 CUT_RES_PARTICLE = 0x1;
constexpr u8 CUT_RES_SHAKE = 0x2;
constexpr u8 CUT_RES_SOUND = 0x4;
constexpr u8 CUT_RES_LOOKAT = 0x8;
constexpr u8 CUT_RES_VFX = 0x10;
constexpr u16 CUT_UNRESOLVED = 0xFFFF;

struct CutCameraRecord {
    VuMtx matrix;      // used when the camera is not animated
    u8 flags;          // bit 0 animated
    u8 unused41;
    u8 joint;          // its joint in the camera and lens animations
    u8 flags2;
    u8 unused[12];
};
static_assert(sizeof(CutCameraRecord) == 80, "camera record layout");

struct CutCameraTrack {
    u32 count;
    VxPtr32<CutCameraRecord> records;
    VxPtr32<u8> anim;                  // jointed, one joint per animated camera
    VxPtr32<VxEventTrack> cuts;        // values: camera indices
    s8 firstCamera;                    // negative: none
    u8 blend[11];
    VxPtr32<u8> lens;                  // version 5 and later
    VxPtr32<VxEventTrack> lookAt;      // version 5 and later
};
static_assert(sizeof(CutCameraTrack) == 0x24, "camera track layout");

struct CutObjectRecord {
    VuMtx matrix;
    VxPtr32<char> name;
    VxPtr32<VxScene> scene;            // set at bind
    VxPtr32<void> object;              // set at bind
    VxPtr32<u8> anim;
    VxPtr32<VxEventTrack> visibility;
    u32 firstEffect;                   // an index; at bind the record's address
    u8 flags;
    u8 effectCount;
    u8 firstEffectIndex;               // set at bind, 0xFF none
    u8 unused;
};
static_assert(sizeof(CutObjectRecord) == 92, "object record layout");

struct CutObjectList {
    VxPtr32<CutObjectRecord> records;
    u16 count;
    u16 pad;
};
static_assert(sizeof(CutObjectList) == 8, "object list layout");

struct CutCharacterRecord {
    VuMtx matrix;
    VxPtr32<char> name;
    VxPtr32<u8> rootAnim;
    VxPtr32<u8> bodyAnim;
    VxPtr32<u8> bsaAnim;
    VxPtr32<void> bound;               // set at bind: the model or the binding
    u32 firstEffect;
    f32 extra;                         // channel 9 when absent
    u8 flags;
    u8 selection;                      // channel 7 when absent
    u8 effectCount;
    u8 binding;                        // set at bind: 1 model, 2 binding entry
    u8 firstEffectIndex;
    u8 value8;                         // channel 8 when absent
    u8 unused;
    s8 animTime;                       // channel 10 when absent
};
static_assert(sizeof(CutCharacterRecord) == 100, "character record layout");

struct CutCharacterList {
    VxPtr32<CutCharacterRecord> records;
    u16 count;
    u16 pad;
};
static_assert(sizeof(CutCharacterList) == 8, "character list layout");

struct CutEffectRecord {
    VuMtx matrix;
    f32 offset[3];
    f32 amount;                        // used when the record has no animation
    VxPtr32<u8> anim;
    u32 unused54;
    u8 flags;
    u8 resource;
    u8 faceRefs[10];
};
static_assert(sizeof(CutEffectRecord) == 100, "effect record layout");

struct CutResource {
    VxPtr32<char> name;
    u8 kinds;
    u8 unused5;                        // set once a VFX name was cut at bind
    u16 resolved;                      // set at bind, 0xFFFF none
    u32 unused8;
};
static_assert(sizeof(CutResource) == 12, "resource record layout");

struct CutEffectList {
    VxPtr32<CutEffectRecord> records;
    VxPtr32<CutResource> resources;
    u8 count;
    u8 resourceCount;
    u16 pad;
};
static_assert(sizeof(CutEffectList) == 12, "effect list layout");

struct CutEventRecord {
    u16 target;                        // set at bind, 0xFFFF none
    u16 pad;
    VxPtr32<char> name;                // a plain pointer, not a pool offset
    VxPtr32<VxEventTrack> track;
};
static_assert(sizeof(CutEventRecord) == 12, "event record layout");

struct CutEventList {
    s32 count;
    VxPtr32<CutEventRecord> records;
};
static_assert(sizeof(CutEventList) == 8, "event list layout");

// An event target list a bind may be given: rows of 52 bytes, each a name
// first; the third word the row count, the fourth the rows.
constexpr u32 CUT_EVENT_TARGET_ROW = 52;
struct CutEventTargetList {
    u32 unused[2];
    u32 count;
    VxPtr32<u8> rows;
};
static_assert(sizeof(CutEventTargetList) == 16, "event target list layout");

struct CutsceneDescription {
    u32 version;
    u32 selfAddress;                   // save-time address; at load the relocation delta
    f32 frameCount;                    // playback runs from 1 to frameCount - 1
    VxPtr32<char> pool;
    VxPtr32<CutCameraTrack> camera;
    VxPtr32<CutObjectList> objects;
    VxPtr32<CutCharacterList> characters;
    VxPtr32<CutEffectList> effects;
    VxPtr32<f32> bounds;               // min x, y, z, max x, y, z
    VxPtr32<CutEventList> events;
    u32 animBase;                      // version 2+: what animations are relative to; at load its delta
    VxPtr32<char> streamName;
    VxPtr32<u8> streamBuffer[2];
    u32 flags;
    u32 chunkSize;
    u8 segmentCount;
    u8 pad41;
    u16 totalFrames;                   // version 10+
    VxPtr32<VxScene> scene;            // set at bind
    VxPtr32<void> targets;             // set at bind
    u32 residentSize;
    VxPtr32<u8> charAnimTable;         // version 4+: 16 bytes a character
    VxPtr32<u16> targetIndex;          // version 10+, built at load
    u32 imageSize;                     // version 10+, set at load
};
static_assert(sizeof(CutsceneDescription) == CUT_HEADER_SIZE, "description header layout");

// Loads a loose description file at the cursor (rounded up to 16), limited
// to end, relocates it and moves the cursor past what it keeps. A damaged
// file is refused whole with one warning naming it: null, the cursor as it
// was.
CutsceneDescription* CutsceneLoad(const char* name, u8** cursor, u8* end, int noStream);
// Makes an image already in the area (a pack member, version 10 and later)
// ready in place; the target index table goes at the cursor. Null when
// refused (the caller then reads the loose file).
CutsceneDescription* CutsceneFromMemory(const char* name, void* image, u32 size, u8** cursor, u8* end);
// Relocates an image of size bytes: mode 0 after a load (names are pool
// offsets), 1 after a move (names are addresses). 1 when every pointer,
// count and table was found inside the image; 0 (with a warning) when not,
// the image then unfit for use.
int CutsceneRelocate(CutsceneDescription* description, u32 size, intptr_t animDelta, int mode);
// The release hook is never set here: the memory goes with the area.
void CutsceneRelease(CutsceneDescription* description);

// Whether the load relocated the description's animation words and the
// camera's and objects' event tables. A description flagged as holding no
// embedded animations (flags bit 3, from version 2) keeps them as the file
// holds them: save-time addresses nothing may follow. Every reader of those
// words takes them through CutsceneAnimWord, which gives null for such a
// description.
inline bool CutsceneHasAnims(const CutsceneDescription* d) {
    return d && !(d->version >= 2 && (d->flags & CUT_FLAG_NO_ANIMS));
}
template <typename T>
T* CutsceneAnimWord(const CutsceneDescription* d, const VxPtr32<T>& word) {
    return CutsceneHasAnims(d) ? word.Get() : nullptr;
}

// The target index table (version 10 and later, when the camera has a
// look-at table and the description has effect records): one u16 a look-at
// target record, its index, in record order, at the cursor rounded up to 2;
// its address goes to 0x54 and the cursor past it. 0 when it would pass end
// (0x54 then null).
int CutsceneBuildTargetIndex(CutsceneDescription* description, u8** cursor, u8* end);
// The effect record a look-at event value names through the target index
// table, 0xFF for none (0xFF, a value past the table, or no table).
u32 CutsceneLookAtTarget(const CutsceneDescription* description, u8 value);

// The end frame of the time remaining (frame count - 1, or the total frame
// count from version 10).
f32 CutsceneEndFrame(const CutsceneDescription* description);
