#pragma once
// The character-definition library: set-up through a tag list, the
// definition file reader, the sets of defined characters and the loading of
// their animations and LOD scenes (see charbase.cpp).
#include "chardef/animinstance.h"
#include "chardef/animset.h"
#include "vx2api/vxcore/vxfpar.h"

// ---- callbacks the game installs through the tag list (its ConfigStringStore,
// ConfigStringMark and ConfigStringRewind are the string store, mark and release)
typedef char* (*CharStringStoreFunc)(const char* text);
typedef char* (*CharStringMarkFunc)();
typedef void (*CharStringReleaseFunc)(char* mark);
typedef u32 (*CharUserWordFunc)();
typedef void (*CharAppDataFunc)(VxFPar* parser, AnimSet* set);
typedef void (*CharSoundPlayFunc)(s32 sound, const VxVec* position, f32 volume);
typedef s32 (*CharSoundFindFunc)(const char* name);
typedef void* (*CharPoiAllocFunc)(u32 size, u32 alignment);
typedef int (*CharCopyOutFunc)(AnimSet* set, u8** cursor, u8* end);

// A keyword handler registered by name (searched after the CHARACTER table).
typedef void (*CharHandlerParseFunc)(uintptr_t* word, AnimSet* set, VxFPar* parser);
typedef void (*CharHandlerReleaseFunc)(uintptr_t word, AnimSet* set);
struct CharHandler {
    const char* keyword;
    CharHandlerParseFunc parse;
    CharHandlerReleaseFunc release;
};

// Per-instance handler set: its data follows the instance record.
typedef void (*CharSetInitFunc)(int index, u8** cursor, u8* end);
typedef void (*CharSetInstanceFunc)(AnimInstance* instance, void* data);
struct CharHandlerSet {
    const char* name;
    u32 size;
    u32 alignMask;            // alignment - 1
    CharSetInitFunc init;
    CharSetInstanceFunc create;
    CharSetInstanceFunc release;
    CharSetInstanceFunc update;
    uintptr_t spare;          // not read
    u32 dataOffset;           // computed at registration
};

// POI data handlers: parse the rest of an activation line, run after poses.
typedef void (*PoiParseFunc)(VxFPar* parser, ActivePoi* activation);
typedef void (*PoiRunFunc)(AnimInstance* instance, const VuMtx* locator, uintptr_t user, ActivePoi* activation);
struct PoiDataHandler {
    const char* name;
    PoiParseFunc parse;
    PoiRunFunc run;
};

// ---- tags of charbaseInit (each followed by its values; 0 ends the list)
enum CharTag : uintptr_t {
    CB_TAG_END = 0,
    CB_TAG_SETS = 1,
    CB_TAG_FILES = 2,
    CB_TAG_RULES = 3,
    CB_TAG_FUNCS = 4,
    CB_TAG_ENTRIES = 5,
    CB_TAG_GROUPS = 6,
    CB_TAG_INSTANCES = 7,
    CB_TAG_POI_DEFS = 8,
    CB_TAG_LOCATOR_REQUESTS = 9,
    CB_TAG_POIS = 10,
    CB_TAG_JOINT_DEFS = 11,
    CB_TAG_JOINT_HOOKS = 12,
    CB_TAG_STRING_STORE = 13,
    CB_TAG_STRING_MARK = 14,
    CB_TAG_STRING_RELEASE = 15,
    CB_TAG_USER_WORD = 16,
    CB_TAG_UNUSED_FUNCTION = 17,
    CB_TAG_APP_DATA = 18,
    CB_TAG_FORCE_PACK = 19,
    CB_TAG_NO_PACK = 20,
    CB_TAG_LAYERS = 21,
    CB_TAG_POI_HANDLERS = 22,
    CB_TAG_NAMES = 23,
    CB_TAG_SOUNDS = 24,
    CB_TAG_SOUND_PLAY = 25,
    CB_TAG_SOUND_FIND = 26,
    CB_TAG_HANDLER_SET = 27,
    CB_TAG_POI_ALLOC = 28,
    CB_TAG_FLAG_RANGES = 29,
    CB_TAG_SKIPPED = 30,
    CB_TAG_ACCEPTED = 31,
    CB_TAG_COPY_OUT = 32,
    CB_TAG_STRING_POOL = 33,
    CB_TAG_HANDLER = 34,
    CB_TAG_LODS = 35,
    CB_TAG_ALT_DATA_FOLDER = 36,
    CB_TAG_CONSOLE = 37,
};
// One word of a VxTagList: pointer-wide, so functions and texts fit.
typedef uintptr_t CharTagWord;

// Limits of the library's own tables.
constexpr int CB_MAX_HANDLER_SETS = 32;
constexpr int CB_MAX_ANIMFLAG_NAMES = 32;
constexpr int CB_ANIMFLAG_TEXT_BYTES = 1024;
constexpr int CB_ATTRIBUTE_NAMES = 16;
constexpr int CB_SHARED_JOINTS = 256;
constexpr int CB_ENTRY_NAME_MAX = 63;
constexpr int CB_ANIM_NAME_MAX = 63;
constexpr int CB_SCENE_NAME_MAX = 255;
constexpr int CB_LOAD_NAME_MAX = 131;
constexpr int CB_ENTRY_POIS_MAX = 32;       // one active bit each in a playback
constexpr int CB_RATE_INPUT_IDS = 8;
constexpr int CB_MATERIAL_CLASS = 15;
constexpr int CB_MESSAGE_MAX = 512;
constexpr u32 CB_CONSOLE_ERROR = 0x20000;
constexpr u32 CB_CONSOLE_WARNING = 0x10000;

// ---- what the library calls above it (the renderer, the game, the editors)
// The later subsystems fill these in; each names the call it stands for.
struct CharbaseHooks {
    // Renderer: VxSceneLoadMemory, VxSceneLoadNamed, VxSceneFree for the LOD
    // scene objects, and VxMaterialSetClass (returns the previous class).
    void* (*sceneLoadMemory)(void* image, u32 size, u8** cursor, u8* end);
    void* (*sceneLoadNamed)(const char* name, u8** cursor, u8* end);
    void (*sceneFree)(void* scene);
    int (*materialSetClass)(int materialClass);
    // PC layer: VxPcSelectHiresPak and VxPcSelectMainPak around loose LOD scenes.
    void (*selectHiresPak)();
    void (*selectMainPak)();
    // Game shell: DrawLoadingFrame, one loading-screen frame during a blocking load.
    void (*drawLoadingFrame)();
    // Editors: ConsoleOpenChannel and ConsoleMessage (channel, kind, text).
    int (*consoleOpenChannel)(const char* name);
    void (*consoleMessage)(int channel, u32 kind, const char* text);
    // Debug traces of loading, formatted and handed here (null: discarded).
    void (*trace)(const char* text);
};
void charbaseSetHooks(const CharbaseHooks* hooks);  // null clears them
const CharbaseHooks* charbaseGetHooks();           // the table in use, to add to

// ---- set-up
// The tag list as the game writes it: tags and counts as ints, functions,
// texts and descriptors as pointers, ended by tag 0.
int charbaseInit(u8** cursor, u8* end, ...);
// The same list as pointer-wide words (tools and tests build it in an array).
int charbaseInitTags(u8** cursor, u8* end, const CharTagWord* tags);
constexpr int CB_TAG_WORDS_MAX = 512;
int charbaseRegisterHandler(const char* name, CharHandlerParseFunc parse, CharHandlerReleaseFunc release,
                            u8** cursor, u8* end);
int charbaseRegisterHandlerSet(const CharHandlerSet* descriptor, u8** cursor, u8* end);
int charbaseAddHandlerSet(const char* name, PoiParseFunc parse, PoiRunFunc run);
int charbaseFindPoiHandler(const char* name);
VuMtx* charbaseGetJointMatrices();
void charbaseResetDefinitions();
void charbaseDispatchHandler(VxFPar* parser, void* arg);
void charbaseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void charbaseWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Read-only views for tools and tests.
struct CharbaseInfo {
    int sets, files, rules, funcs, entries, groups, instances, poiDefs, locatorRequests, pois, jointDefs,
        jointHooks, layers, poiHandlers, names, sounds, flagRanges, stringPool, lods;
    int packs;                 // 1 packs, 0 loose files
    int consoleChannel;        // -1 none
    int namedHandlers, handlerSets, poiHandlerCount;
    u32 instanceBytes;         // per-instance data of the handler sets
    const char* lodSuffix;
    const char* animSuffix;
    const char* anim2Suffix;
    const char* altDataFolder;
    const CharHandlerSet* handlerSetTable;
    const struct ListManList* instancePool;
    const PoiDataHandler* poiHandlerTable;
    int animFlagNames;
};
CharbaseInfo charbaseGetInfo();
const char* charbaseAnimFlagName(int bit);

// ---- definitions
AnimSet* charbaseParseFile(const char* name, u8** cursor, u8* end);
AnimSet* charbaseLoadCharacter(const char* name, u8** cursor, u8* end);
AnimSet* charbaseBeginCharacter(VxFPar* parser, const char* name, u8** cursor, u8* end, int readBlock);
int charbaseCopyOutAnimSet(AnimSet* set, u8** cursor, u8* end);

// ---- sets
AnimSet* charbaseFindCharacter(const char* name);
int charbaseFindAnimGroup(const AnimSet* set, const char* name);
int charbaseFindAnimGroupOfInstance(const AnimInstance* instance, const char* name);
int charbaseFindPoiDef(const AnimSet* set, const char* name);
int charbaseFindPoiDefOfInstance(const AnimInstance* instance, const char* name);
int charbaseFindJointDef(const AnimSet* set, const char* name);
void charbaseLoadAnims(AnimSet* set, u8** cursor, u8* end, const char* prefix);
int charbaseLoadAnimsBackground(AnimSet* set, u8** cursor, u8* end, const char* prefix);
int charbaseReleaseAnimSet(AnimSet* set);
void charbaseReleaseAllAnimSets();
int charbaseNextSoundEvent(const AnimSet* set, u16* iterator, s32* sound);
int charbaseNextPoiData(const AnimSet* set, PoiRunFunc run, u16* iterator, uintptr_t* data);
// The folder of a set's pack and loose files: its PATH, else its name.
const char* charbaseSetFolder(const AnimSet* set);
