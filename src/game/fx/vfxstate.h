#pragma once
// VFX sequences: the one VFX state, the sequence and key records, the pools
// keys draw from, the string pool and the cut-scene name table, the hooks
// through which the game offers cut-scenes, parameters and game functions,
// and the lookups on all of these. The script files (vfxscript), the player
// (vfxplayer), the special-object drawing (vfxdraw) and the VFX Editor share
// them. See vfxstate.cpp.
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct CutsceneDescription;
struct CutsceneInstance;
struct VxFont;
struct VxMaterial;
struct VxScene;
// A game parameter the game offers by name (its own record).
struct VfxParam;

constexpr int VFX_MAX_SEQUENCES = 150;
constexpr int VFX_MAX_KEYS = 32;
constexpr int VFX_SPECIAL_HANDLES = 350;
constexpr int VFX_PICKER_SPECIAL_LIMIT = 300;  // the object picker adds only below this
constexpr int VFX_SPECIAL_ANIMS = 350;
constexpr int VFX_SLOTS = 40;
constexpr int VFX_SLOT_ENTRIES = 16;
constexpr int VFX_CUTSCENE_NAMES = 512;
constexpr u32 VFX_STRING_POOL_SIZE = 10240;
constexpr int VFX_NAME_SIZE = 32;
constexpr int VFX_NAME_KEPT = 30;            // characters of a sequence name kept
constexpr int VFX_SPECIAL_NAME_KEPT = 63;    // characters of a Special key's object name
constexpr u32 VFX_CONSOLE_FAILURE = 0x10000;  // the console's flag word of failures
// The byte of a material that says what it draws; 130 is a copy of the
// screen, which a fade would spoil.
constexpr u32 VFX_MATERIAL_KIND_BYTE = 120;
constexpr u8 VFX_SCREEN_COPY_MATERIAL = 130;

enum VfxKeyKind : s8 {
    VFX_KEY_PARTICLE = 0,
    VFX_KEY_PART = 1,
    VFX_KEY_SFX = 2,
    VFX_KEY_VFX = 3,
    VFX_KEY_CUTSCENE = 4,
    VFX_KEY_SPECIAL = 5,
    VFX_KEY_PARAM = 6,
    VFX_KEY_CALLBACK = 7,
    VFX_KEY_KINDS = 8
};

// Key flags.
constexpr u8 VFX_KEY_HIDDEN = 0x01;       // the VFX Editor's previews skip it
constexpr u8 VFX_KEY_BACKWARDS = 0x02;    // a Cutscene key plays backwards
constexpr u8 VFX_KEY_FACE_CAMERA = 0x04;
constexpr u8 VFX_KEY_REQUESTED = 0x08;    // its cut-scene was asked for
constexpr u8 VFX_KEY_SCREEN_COPY = 0x20;  // the Special object has a screen-copy material
constexpr u8 VFX_KEY_FACE_CAMERA_Y = 0x40;

// A game function a Callback key calls with the key's world matrix.
typedef void (*VfxCallback)(const VuMtx* world);

// The animation of a Special key's object over the key's duration: each pair
// is the value at the start and at the end.
struct VfxSpecialAnim {
    f32 scaleFrom, scaleTo;  // uniform scale
    f32 rotXFrom, rotXTo, rotYFrom, rotYTo, rotZFrom, rotZTo;  // degrees
    f32 moveXFrom, moveXTo, moveYFrom, moveYTo, moveZFrom, moveZTo;
    f32 scaleXFrom, scaleXTo, scaleYFrom, scaleYTo, scaleZFrom, scaleZTo;
    s32 animType;  // 0 linear, 1 accelerate, 2 decelerate
};
static_assert(sizeof(VfxSpecialAnim) == 84, "special animation record");
constexpr int VFX_ANIM_FLOATS = 20;
constexpr s32 VFX_ANIM_LINEAR = 0, VFX_ANIM_ACCELERATE = 1, VFX_ANIM_DECELERATE = 2;

// What a key fires, by its kind: an index (Particle, PART and SFX: -1
// unknown; VFX: a sequence), the offered cut-scene (null unknown), a
// VFX_SPECIAL handle (null when the pools were full), the offered parameter
// (null unknown) or the offered game function (null unknown).
union VfxKeyItem {
    s32 index;
    CutsceneDescription* cutscene;
    VxHSpecial* special;
    VfxParam* param;
    VfxCallback callback;
};

struct VfxKey {
    VuMtx matrix;      // where it acts, in the play matrix's frame
    s8 kind;           // VfxKeyKind
    u8 flags;
    VfxKeyItem item;
    f32 valueA;        // shots, volume, rate, duration or value
    union {
        s32 priority;  // Particle
        f32 alpha;     // Cutscene and Special
        f32 valueB;    // the others: 1 when made by the editor
    };
    f32 fadeIn, fadeOut;
    f32 time;          // seconds from the sequence's start
    const char* storedName;  // a name that did not resolve, in the string pool
    s32 cutsceneName;        // Cutscene: its entry of the cut-scene name table
    VfxSpecialAnim* anim;    // Special: its animation, null when the pool was full
};

struct VfxSequence {
    VfxKey* keys;  // room for 32 while editable, in file order
    char name[VFX_NAME_SIZE];
    s8 keyCount;
    // While a script is read the time of its next key; then the length (the
    // latest key time + 0.01), which the player may lengthen.
    f32 time;
};

// Slot flags.
constexpr u16 VFX_SLOT_PLAYING = 0x1;
constexpr u16 VFX_SLOT_ATTACHED = 0x2;
constexpr u16 VFX_SLOT_MOVED = 0x4;
constexpr u32 VFX_PART_NONE = 0xFFFFFFFFu;

// One play of a sequence (see vfxplayer.cpp).
struct VfxSlot {
    VuMtx matrix;
    s32 sequence;  // -1 free
    f32 time;      // seconds since the play began
    u16 flags;
    CutsceneInstance* cutscenes[VFX_SLOT_ENTRIES];
    s8 cutsceneKeys[VFX_SLOT_ENTRIES];
    // The instance block each was built in, for the pool to take back (the
    // instance need not start at its block).
    void* cutsceneBlocks[VFX_SLOT_ENTRIES];
    u32 particles[VFX_SLOT_ENTRIES];  // VX_PARTICLE_NO_HANDLE free
    s8 particleKeys[VFX_SLOT_ENTRIES];
    s32 parts[VFX_SLOT_ENTRIES];      // -1 free
    s8 partKeys[VFX_SLOT_ENTRIES];
    VxHSpecial* specials[VFX_SLOT_ENTRIES];
    s8 specialKeys[VFX_SLOT_ENTRIES];
};

// What the game offers by name. A null entry: nothing offered there.
struct VfxHooks {
    int (*cutsceneCount)();
    int (*paramCount)();
    int (*callbackCount)();
    void (*editorEnter)();
    void (*editorLeave)();
    void (*cutsceneRequest)(const char* name);  // have the cut-scene loaded
    void (*cutsceneInfo)(int index, const char** name, CutsceneDescription** value);
    void (*spare)();
    void (*paramInfo)(int index, const char** name, VfxParam** value);
    void (*callbackInfo)(int index, const char** name, VfxCallback* value);
};

// State flags.
constexpr u16 VFX_STATE_EDITABLE = 0x1;

struct VfxState {
    char scriptName[128];  // the script file last read: the writer's default
    VfxSequence* sequences;
    s16 sequenceCount;
    VxHSpecial specials[VFX_SPECIAL_HANDLES];
    s16 specialCount;
    VfxSpecialAnim* anims;
    s16 animCount;
    VxFreeList* blocks;    // the memory Cutscene keys build instances in
    u32 blockSize;
    u32 blockCount;
    s32 cutsceneNameCount;
    VxScene* scene;        // whose named objects Special keys show
    char* poolBase;
    char* poolCursor;
    u16 flags;
    VfxSlot slots[VFX_SLOTS];
    VfxHooks hooks;
    // Beside the state: the cut-scene names, in the string pool.
    const char* cutsceneNames[VFX_CUTSCENE_NAMES];
    // What the tables hold room for: 150, 32 and 350 after an editable read,
    // exactly what was read after another (nothing can be added then).
    s16 sequenceCapacity;
    s16 animCapacity;
};

// The one state (set up by VfxInit, vfxplayer.h); null before, or when the
// memory could not hold it.
extern VfxState* g_vfxState;
// The 2D overlays' material, taken by VfxInit.
extern VxMaterial* g_vfxOverlayMaterial;
// The VFX Editor's open flag and font: the player skips hidden keys and
// the statistics overlay stays off while a sequence is open; the overlay
// prints with the editor's font (null: the current font).
extern u8 g_vfxEditorOpen;
extern VxFont* g_vfxEditorFont;

// Forgets the state and the read flags (the memory is the caller's).
void VfxForget();
void VfxSetScene(VxScene* scene);
// The game's offers (null clears them); the state must exist.
void VfxSetHooks(const VfxHooks* hooks);

s32 VfxFind(const char* name);
const char* VfxGetName(s32 index);
VfxSequence* VfxSequenceGet(s32 index);  // null outside the table
VfxSequence* VfxSequenceCreate(const char* name);
char* VfxStringPoolAdd(const char* text);

s32 VfxCutsceneNameFind(const char* name);
s32 VfxCutsceneNameAdd(const char* name);
const char* VfxCutsceneNameGet(s32 index);

void VfxSpecialResolve(const char* name, VxHSpecial** handle, VfxSpecialAnim** anim);
int VfxKeyCheckScreenCopy(VfxKey* key);

// What the game offers of one kind (cut-scenes, parameters or game
// functions), walked through its count and info hooks: the value of the
// first item whose name matches without regard to case, and the name of the
// first whose value matches. Empty results without both hooks.
template <typename V>
struct VfxOffers {
    int (*count)();
    void (*info)(int index, const char** name, V* value);
    bool Offered() const { return count && info; }
    V ValueOf(const char* name) const {
        for (int i = 0, n = Offered() && name ? count() : 0; i < n; ++i) {
            const char* offered = nullptr;
            V value{};
            info(i, &offered, &value);
            if (offered && VxStrICmp(offered, name) == 0) return value;
        }
        return V{};
    }
    const char* NameOf(V value) const {
        for (int i = 0, n = Offered() && value ? count() : 0; i < n; ++i) {
            const char* offered = nullptr;
            V v{};
            info(i, &offered, &v);
            if (v == value) return offered;
        }
        return nullptr;
    }
};
VfxOffers<CutsceneDescription*> VfxOfferedCutscenes();
VfxOffers<VfxParam*> VfxOfferedParams();
VfxOffers<VfxCallback> VfxOfferedCallbacks();

const char* VfxHookCutsceneName(CutsceneDescription* value);
const char* VfxHookParamName(VfxParam* value);
const char* VfxHookCallbackName(VfxCallback value);
const char* VfxKeyItemName(const VfxKey* key);
void VfxRequestCutscenes(VfxSequence* sequence, int force);

// The script reader's two flags, kept for the run: a script was read (later
// reads do nothing), and it was read editable, so the tables hold room to
// add sequences, keys and animation records.
extern u8 g_vfxScriptLoaded;
extern u8 g_vfxFullCapacity;

// A new key of a kind at the end of a sequence, with its kind's defaults (a
// Special key takes a new animation record); null when the sequence is full
// or the tables were not read with full capacity.
VfxKey* VfxKeyCreate(VfxSequence* sequence, s8 kind, f32 time);

// Console lines of this subsystem: channel 0, the failure flag word.
void VfxConsoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
