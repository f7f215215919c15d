#pragma once
// The shell's hook tables, and how a folder fills its own.
//
// A call down the game's folders (shell, world, vehicles, creatures, hud,
// fx, missions, frontend, ai, editors) is a direct include. A call up them,
// or from the shell into the engine pieces built beside it, goes through a
// table of function pointers in the shell, one header per provider:
//
//   enginehooks.h     the frame bracket, PC start-up, movies    (program)
//   renderhooks.h     the renderer, real-time lights            (glue)
//   characterhooks.h  character definitions and animation       (glue)
//   guihooks.h        the GUI system                            (glue)
//   worldhooks.h      game/world       WorldInstallHooks()
//   vehicleshooks.h   game/vehicles    VehiclesInstallHooks()
//   creatureshooks.h  game/creatures   CreaturesInstallHooks()
//   hudhooks.h        game/hud         HudInstallHooks()
//   fxhooks.h         game/fx          FxInstallHooks()
//   missionshooks.h   game/missions    MissionsInstallHooks()
//   frontendhooks.h   game/frontend    FrontendInstallHooks()
//   aihooks.h         game/ai          AiInstallHooks()
//   editorshooks.h    game/editors     EditorsInstallHooks()
//   shellhooks.h      the shell's own upward calls (this file)
//
// The convention for a game folder's tables:
// - A table is typed with forward declarations of the provider's records
//   (class Creature;, struct PhysObj;), never void* for a creature, a
//   vehicle or a world object. A hook header includes nothing of its
//   provider's folder (the shell never includes upward). A new entry goes
//   into its provider's table, with a comment that says what it does and
//   what a null entry means.
// - The folder declares void <Folder>InstallHooks(); in its own
//   game/<folder>/<folder>install.h and defines it in <folder>install.cpp,
//   the folder's top floor. It copies the table, fills the entries it
//   provides and sets it back (T t = g_shellT; t.entry = Fn; ShellSetTHooks(&t);),
//   so the entries another folder provided stay. It may fill another
//   folder's table only with functions of its own.
// - The program calls every folder's install once, from
//   GameFoldersInstall() in src/main/gameglue.cpp (one line a folder, in
//   the folders' order, marked there), before GameMain; never a folder from
//   another folder, nor from the shell.
// - A null entry means the service is absent: every caller tests the entry
//   and then does what the game does without that service. The tables are
//   read on the main thread and, during a level load, by the loader on the
//   worker; they are filled before either runs and not changed while the
//   game runs.
// - Tests fill the tables they need with their own functions and clear
//   them all with ShellClearAllHooks().
//
// The shell's own tables below let a lower floor of the shell reach a higher
// one (the level data, the play state, the managers) where tests use the
// table as a seam; the modules that provide them fill them at start-up.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxPad;
struct VxScene;
struct LevelRecord;
struct LevelsAvailRecord;
struct RtlLightSet;
struct VxControlMapping;

// The shell's own later parts: the main configuration file, level records
// and the level list, level data, the play state's own code, the sound
// manager, bonus content, the advertising glue, soak test and memory watch,
// the save payload, completion and cheats, and the controller screen.
struct ShellLevelHooks {
    // ReadCompiledCfg, the main configuration file reader
    void (*configRead)(const char* name, int compiledFirst);
    LevelsAvailRecord* (*levelsAvailResolve)();  // LevelsAvailResolve
    s32 (*levelIndexByNameChecked)(const char* name);  // LevelIndexByNameChecked
    void (*levelSetUp)(s32 index, u8** cursor, u8* limit);  // LevelSetUp
    LevelRecord* (*levelRecordOfIndex)(s32 index);  // LevelRecordOfIndex
    void (*levelDataSetPath)(const char* path);  // LevelDataSetPath
    void (*levelDataSetDataPath)(const char* path);  // LevelDataSetDataPath
    void (*levelDataSetThingsScene)(VxScene* scene);
    void (*memWatchDump)();  // MemWatchDump
    void (*soakTestStep)();  // SoakTestStep
    void (*lightingUpdate)();  // the level's lights near the view to the renderer; LevelLightingUpdate
    // The level's scene list of the level data (eight slots).
    void (*sceneListClear)();
    void (*sceneListAdd)(VxScene* scene);
    // LevelManagerLightSet; null without a level manager
    const RtlLightSet* (*levelManagerLightSet)();
    VxScene* (*vfxRemapScene)();  // the scene of the VFX remap table
};

struct ShellPlayHooks {
    void (*reset)();                 // the play state's reset at the end of a cycle; GameState::Reset
    void (*setScreenAspect)(int mode);  // GameState::SetScreenAspect
    void (*setScore)(s32 score);  // GameState::SetScore
    void (*levelEntryExtras)();
    void (*alternateSkinUnlock)(int robot);  // 0 draxmoor, 1 tamber, 2 velkrys, 3 aldrix
    u32 (*cheatWord)();
    u8* (*awardFlags)();             // 44 bytes of the save data; AwardFlags
    const char* (*alternateSkinFind)(const char* name);  // null: no skin applies; AlternateSkinFind
    void (*cheatEntryStep)();
    void (*resetParts)(s32 a, s32 b);  // GameState::ResetParts
};

struct ShellSaveHooks {
    void (*setup)();
    void (*frameStep)(VxPad* pad);
    void (*bootCheckStart)();
    int (*bootCheckDone)();
    void (*padSlotsSetup)();
    int (*writing)();                // a save is being written
    void (*bonusContentCreate)();  // BonusContentGet
    void (*bonusContentAddProgress)(int kind);  // BonusContent::AddProgress
    // The bonus content's seven unlock counters into (0) or back from (1)
    // their snapshot.
    void (*bonusCountersSnapshot)(int restore);
};

// The sound manager (a thing of its own) and the sound layer's ducking.
struct ShellSoundHooks {
    // While a loading screen runs: bit 0 of both duck requests, both duck
    // timers 0.2 s, the effects duck and music fade volumes 0.0.
    void (*loadingDuck)();
    // Bit 0 of both duck requests (the blocking-load frame).
    void (*loadingDuckStep)();
    void (*setEffectsDuck)(f32 volume);  // AudioSetEffectsDuck
    void (*setMusicFadeLevel)(f32 level, int atOnce);  // MusicSetFadeLevel
    void (*setMusicVolume)(f32 volume, int atOnce);
    // The music manager of the sound manager.
    int (*musicSelectAlbum)(const char* name);  // 1 when the album exists; MusicSelectAlbum
    s32 (*musicFindTrack)(u32 kind, const char* name);  // MusicFindTrack, -1 absent
    int (*musicSelectTrack)(u32 kind, s32 handle);  // MusicSelectTrack
    int (*musicPlayKind)(u32 kind);  // MusicPlayKind
};

struct ShellAdvertHooks {
    // The per-frame tick without its pause handling.
    void (*tick)(f32 frameTime);  // AdvertFrame, AdvertMaterialsUpdate
    void (*frame)(f32 frameTime, int menu);  // AdvertFrame
    void (*zoneEnter)(const char* name);  // the advert zone named like the level
    void (*zoneLeave)();
};

struct ShellControllerHooks {
    void (*screenInit)(u8** cursor, u8* end);  // ControllerScreenInit
    void (*deviceInitialSelect)(int value);  // ControlDeviceInitialSelect, ControlMappingEnsureAll
    int (*screenActive)();  // ControllerScreenIsActive
    void (*screenDraw)(f32 frameTime);  // ControllerScreenDraw
    int (*dialogsActive)();  // ControllerDialogsActive
    void (*schemeUpdate)(int menu, int value);  // ControlSchemeUpdate
    void (*deviceWatch)(VxPad* pad);  // ControllerDeviceWatch
    // The four built-in keyboard-and-mouse mappings.
    const VxControlMapping* (*keyboardMouseMappings)();
};

extern ShellLevelHooks g_shellLevel;
extern ShellPlayHooks g_shellPlay;
extern ShellSaveHooks g_shellSave;
extern ShellSoundHooks g_shellSound;
extern ShellAdvertHooks g_shellAdvert;
extern ShellControllerHooks g_shellController;

// Fills the table (null clears it).
void ShellSetLevelHooks(const ShellLevelHooks* hooks);
void ShellSetPlayHooks(const ShellPlayHooks* hooks);
void ShellSetSaveHooks(const ShellSaveHooks* hooks);
void ShellSetSoundHooks(const ShellSoundHooks* hooks);
void ShellSetAdvertHooks(const ShellAdvertHooks* hooks);
void ShellSetControllerHooks(const ShellControllerHooks* hooks);

// Clears every table, the providers' as well (tests).
void ShellClearAllHooks();
