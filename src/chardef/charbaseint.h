#pragma once
// Private module state of the character-definition library, shared by its
// set-up, its definition reader and its set loader.
#include "chardef/charbase.h"
#include "vx2api/gamelib/listman.h"

struct CharJointObj;
struct CharJointObjHooks;

namespace charbase {

// The twelve per-character scratch arrays, in the order of the set's counts.
enum ScratchKind : int {
    kGroups = 0,
    kEntries,
    kFiles,
    kLods,
    kPoiDefs,
    kJointDefs,
    kPois,
    kFuncs,
    kFlagRanges,
    kRules,
    kSounds,
    kLayers,
    kScratchKinds
};

struct Limits {
    int sets = 16;
    int files = 64;
    int rules = 64;
    int funcs = 0;
    int entries = 64;
    int groups = 64;
    int instances = 16;
    int poiDefs = 64;
    int locatorRequests = 64;
    int pois = 64;
    int jointDefs = 64;
    int jointHooks = 64;
    int layers = 0;
    int poiHandlers = 0;
    int names = 0;
    int sounds = 0;
    int flagRanges = 64;
    int stringPool = 0;
    int lods = 64;
};

struct State {
    Limits limits;
    CharStringStoreFunc store;
    CharStringMarkFunc mark;
    CharStringReleaseFunc release;
    CharUserWordFunc userWord;
    CharAppDataFunc appData;
    CharSoundPlayFunc soundPlay;
    CharSoundFindFunc soundFind;
    CharPoiAllocFunc poiAlloc;
    CharCopyOutFunc copyOut;
    int packs;
    char lodSuffix[16];
    char animSuffix[16];
    char anim2Suffix[16];
    char* altDataFolder;
    int consoleChannel;
    bool ready;                       // the pools exist

    // Pools and tables carved by charbaseInit.
    AnimSet* sets;
    AnimSet* freeHead;
    AnimSet* freeTail;
    AnimSet* definedHead;             // newest first
    CharLocatorRequest* freeRequests;
    JointHook* freeHooks;
    ListManList* instances;
    PoiDataHandler* poiHandlers;
    int poiHandlerCount;
    const char** names;               // semaphore/function names (none are added)
    int nameCount;
    char* pool;                       // the library's own string pool
    int poolUsed;

    // Scratch arrays of the character being defined.
    AnimGroup* groups;
    AnimEntry* entries;
    AnimFileRef* files;
    AnimLod* lods;
    PoiDef* poiDefs;
    JointDef* jointDefs;
    ActivePoi* pois;
    SemRange* funcs;
    AnimFlagRange* flagRanges;
    NextAnimRule* rules;
    SoundEvent* sounds;
    LayerRange* layers;
    int scratch[kScratchKinds];

    // Registries.
    CharHandler handlers[CB_MAX_NAMED_HANDLERS];
    int handlerCount;
    CharHandlerSet handlerSets[CB_MAX_HANDLER_SETS];
    int handlerSetCount;
    u32 instanceDataBytes;
    VxFParCmd* handlerTable;          // the named handlers' keyword table, or null
    const char* attributeNames[CB_ATTRIBUTE_NAMES];
    char flagText[CB_ANIMFLAG_TEXT_BYTES];
    int flagTextUsed;
    const char* flagNames[CB_MAX_ANIMFLAG_NAMES];
    int flagNameCount;

    // The definition being read.
    AnimSet* set;
    AnimGroup* group;
    AnimEntry* entry;
    NextAnimRule* rule;
    bool ended;
    VxFPar* parser;
    f32 defaultBlend;
    f32 defaultRate;
    bool defaultTrackRoot;
    u8** copyCursor;
    u8* copyEnd;
};

State& S();
const CharbaseHooks& Hooks();
int LimitOf(ScratchKind kind);

// Stores a string for the set being defined: its offset from the set's
// string base, or -1 (with a warning) when the store refuses it or the
// offset does not fit below `limit`.
s32 StoreString(const char* text, s32 limit);
// Bounded copy of a name from a file into a fixed field, with a warning when
// it is cut. Returns the length copied.
int CopyBounded(char* out, int size, const char* text, const char* what);
// 1 when a name from a file stays inside the data folder (a warning otherwise).
int NameInsideData(const char* name, const char* what);
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FreeSet(AnimSet* set);

// Posing (charbasepose.cpp): the renderer's jointed objects, and the points
// of interest run after a full pose (charbasepoi.cpp) with that pose's
// object and joint matrices (scene null: no object).
const CharJointObjHooks& JointObjHooks();
void RunPois(AnimInstance* instance, void* scene, const CharJointObj* object, const VuMtx* joints);

}  // namespace charbase
