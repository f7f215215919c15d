// gamemain: the game's start-up.
//
// GameMain is called by the PC layer's program entry with the argument
// words and does not come back while the game runs. It parses the options,
// takes the main heap (85 MB, or what BIGBUFFER says; 4 MB and the
// low-memory flag when that fails), sets the data paths and refuses to go on
// when the data folder is not there, then runs the start-up phases in order,
// each between two memory marks so that the memory-watch report shows what
// each took: "Init Hardware" (the PC start-up), the loading picture,
// "Init CharBase", "Fonts", "GameInit", "PadRecord"; then the run loop.
//
// InitGlobalsOnce is the game-wide set-up that needs the GUI manager and the
// worker: it runs once, on the worker, inside the first level load, and what
// it takes from the heap lies below the persistent mark it sets at its end.
//
// One concept in two files with runloop.cpp: the start-up ends in the run
// loop, and the run loop's first level load runs the start-up's once-only
// global set-up.
#include "game/shell/gamemain.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/shell/advert.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/characterhooks.h"
#include "game/shell/cheats.h"
#include "game/shell/completion.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/editorshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gameframe.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/helpmanager.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelcycle.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelinstall.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmodule.h"
#include "game/shell/levelstate.h"
#include "game/shell/loadhandshake.h"
#include "game/shell/options.h"
#include "game/shell/renderhooks.h"
#include "game/shell/runloop.h"
#include "game/shell/savemodule.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/soaktest.h"
#include "game/shell/soundmgr.h"
#include "game/shell/thing.h"
#include "game/shell/vfxremap.h"
#include "pc/audio.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcsave.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "platform/os/osfile.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxscalar.h"

char g_saveIdentifier[16];
const u32 g_startupColours[15] = {
    0x80FF0000, 0x8000FF00, 0x800000FF, 0x80FFFF00, 0x80FF00FF, 0x8000FFFF, 0x80FFFFFF, 0xFFFFFFFF,
    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
};

const char* const g_saveMessageLabels[SAVE_MESSAGES] = {
    "KORVANE",
    "TCR_YES",
    "TCR_NO",
    "TCR_OK",
    "TCR_CANCEL",
    "TCR_RETRY",
    "TCR_SLOT",
    "TCR_PRESENT",
    "TCR_EMPTY",
    "TCR_NOSPACE",
    "TCR_CONTINUE",
    "TCR_SAVEGAME",
    "TCR_LOADGAME",
    "TCR_DELETEGAME",
    "TCR_GAMESAVED",
    "TCR_GAMEOVERWRITTEN",
    "TCR_GAMELOADED",
    "TCR_DELETING",
    "TCR_FORMATTING",
    "TCR_CORRUPTLOAD",
    "TCR_CONFIRMLOAD",
    "TCR_CONFIRMSAVE",
    "TCR_CONFIRMOVERWRITE",
    "TCR_DOYOUWANTTOSTART",
    "TCR_DOYOUWANTTOABORT",
    "TCR_DOYOUWANTTOABORTLOAD",
    "TCR_DOYOUWANTTOABORTFORMAT",
    "TCR_CONTINUEWITHOUTSAVING",
    "TCR_GAMEOVERWRITING",
    "TCR_NEWSAVE",
    "TCR_CONTINUEWITHOUTLOADING",
    "TCR_COMPLETED",
    "TCR_SELECT",
    "TCR_BACK",
    "TCR_VIBRATION",
    "TCR_CONFIRMDELETE",
    "PC_GAMESAVING",
    "PC_GAMELOADING",
    "PC_FAILEDTOLOAD",
    "PC_FAILEDTOSAVE",
    "PC_FAILEDTOOVERWRITE",
    "PC_NODATAAVAILABLE",
    "PC_AUTOSAVE_ENABLED",
    "PC_FORMATTINGCOMPLETE",
    "PC_DELETECOMPLETE",
    "PC_NOTENOUGHSPACE",
};

// English until the string table is read.
const char* g_saveMessages[SAVE_MESSAGES] = {
    "Korvane",
    "Yes",
    "No",
    "OK",
    "Cancel",
    "Retry",
    "Slot",
    "Present",
    "Empty",
    "Not enough space",
    "Continue",
    "Save game",
    "Load game",
    "Delete game",
    "Game saved",
    "Game overwritten",
    "Game loaded",
    "Deleting...",
    "Formatting...",
    "The saved game is corrupt",
    "Load this game?",
    "Save the game?",
    "Overwrite the saved game?",
    "Do you want to start?",
    "Do you want to abort?",
    "Do you want to abort loading?",
    "Do you want to abort formatting?",
    "Continue without saving?",
    "Overwriting...",
    "New save",
    "Continue without loading?",
    "Completed",
    "Select",
    "Back",
    "Vibration",
    "Delete the saved game?",
    "Saving...",
    "Loading...",
    "Failed to load",
    "Failed to save",
    "Failed to overwrite",
    "No data available",
    "Autosave enabled",
    "Formatting complete",
    "Delete complete",
    "Not enough space",
};

namespace {

char g_myexeWord[] = "myexe";
char* g_myexe[2] = {g_myexeWord, nullptr};
u32 g_zeroWord = 0;

const char kMainCfgDefault[] = "Brindlemark.cfg";
constexpr u32 kDiscFrameBudget = 450;
constexpr u32 kLoadingPictureFrames = 2;
constexpr u32 kStreamBufferKept = 0x300000;

// Part of the start-up list that asks for a call back; nothing to do.
void StartupCallback() {}

void SoundRequestCallback(s32 id) { AudioRequestSound(id); }
s32 SoundLookupCallback(const char* name) { return AudioFindSound(name); }

void Phase(const char* name, void (*step)()) {
    LevelStateMemMarkStart();
    step();
    LevelStateMemMarkEnd(name);
}

void FontsPhase() {
    if (g_shellRender.fontGet) {
        g_debugMenuFont = g_shellRender.fontGet(1);
        g_overlayFont = g_shellRender.fontGet(0);
    }
    if (g_shellRender.fontSelect) g_shellRender.fontSelect(g_overlayFont);
}

void GameInitPhase() {
    LevelStateGameInit(&g_heapCursor, g_mainHeapEnd);
    g_gameState.pad = g_padPointers[0];
    VxErrorHook = nullptr;
}

const char* MainConfigName() {
    const char* name = g_levelState.configFileName;
    return name && *name ? name : kMainCfgDefault;
}

// With no level to start there is nothing to play: a main configuration that
// lists none (not one, or damaged) and a Level that names none of its levels
// end the program with one line, as a missing configuration does.
void RefuseNoStartLevel() {
    const LevelState& ls = g_levelState;
    if (ls.currentLevelIndex >= 0) return;
    if (!ls.levelList || !ls.startLevelName || !ls.startLevelName[0]) {
        VxPcFatalError(nullptr, "The main configuration %s lists no level to play (no LEVELSAVAIL block with a "
                                "LEVEL): it is not a main configuration, or it is damaged.",
                       MainConfigName());
    }
    VxPcFatalError(nullptr, "Level %s: the main configuration %s lists no such level.", ls.startLevelName,
                   MainConfigName());
}

void Progress(const char* stage) {
    LoaderProgress();
    if (stage) LoaderStage(stage);
}

}  // namespace

void ApplyDefaultArguments(int* argc, char*** argv) {
    if (!argc || !argv) return;
    if (*argc < 2) {
        *argc = 1;
        *argv = g_myexe;
    }
}

void SetDataPaths() {
    LevelState& ls = g_levelState;
    if (!g_hiresDataPath[0] && (ls.gameFlags & GAME_FLAG_NEXTGEN) && g_fileDeviceMode == 0)
        VxStrCpy(g_hiresDataPath, ".\\highres\\");
    if (!g_dataPath[0] && g_fileDeviceMode == 0) VxStrCpy(g_dataPath, ".\\");
    VxFileSetDataPath(g_dataPath);
    VxFileSetSysPath("sys300");
    VxFileSetAltPath(g_thirdDevicePath);
}

int GameCheckDataFolder(char* message, int size) {
    char folder[VX_FILE_FOLDER_MAX];
    VxFileGetDataPath(folder);
    const char* shown = folder[0] ? folder : ".";
    char host[OS_PATH_MAX];
    host[0] = 0;
    bool found = OsPathResolve(shown, host, sizeof host) && OsDirExists(host);
    // The message names the folder as the host sees it, from the root.
    std::error_code error;
    std::string where = std::filesystem::absolute(host[0] ? host : shown, error).lexically_normal().string();
    if (error) where = host[0] ? host : shown;
    if (!found) {
        if (message)
            std::snprintf(message, (size_t)size,
                          "No data folder: \"%s\" does not exist. Name the data folder with PATH <folder>.",
                          where.c_str());
        return 0;
    }
    const char* cfg = MainConfigName();
    if (!VxFileExists(cfg)) {
        if (message)
            std::snprintf(message, (size_t)size,
                          "The data folder \"%s\" holds no main configuration file \"%s\". "
                          "Name the data folder with PATH <folder>, the file with CFG <name>.",
                          where.c_str(), cfg);
        return 0;
    }
    return 1;
}

void DefaultControlMappings(VxInputSystem* system) {
    (void)system;
    struct Logical {
        int kind, first, second;
    };
    static const Logical kLogical[24] = {
        {1, 1, -1},  {2, 1, -1},  {1, 0, -1},  {2, 0, -1},  {1, 3, -1},  {2, 3, -1},
        {1, 2, -1},  {2, 2, -1},  {3, -1, 12}, {3, -1, 14}, {3, -1, 15}, {3, -1, 13},
        {3, -1, 4},  {3, -1, 5},  {3, -1, 6},  {3, -1, 7},  {3, 6, 3},   {3, 4, 2},
        {3, 7, 1},   {3, 5, 0},   {3, -1, 9},  {3, -1, 10}, {3, -1, 11}, {3, -1, 8},
    };
    VxInputClearControls();
    for (const Logical& l : kLogical) VxInputPushControl(l.kind, l.first, l.second, 0);
    const VxControlMapping* keyboardMouse =
        g_shellController.keyboardMouseMappings ? g_shellController.keyboardMouseMappings() : nullptr;
    if (keyboardMouse && VxInputFindUserMapping(&keyboardMouse[1]) < 0)
        for (int i = 0; i < 4; ++i) VxInputAddUserMapping(&keyboardMouse[i]);
}

bool IsKeyboardMouseActive() { return VxInputPortIsKeyboard(0) != 0; }

void InitHardware() {
    LevelState& ls = g_levelState;
    VxInputSetSetupHook(DefaultControlMappings);
    if (g_shellEngine.pcInit) {
        int hires = (ls.gameFlags & GAME_FLAG_NEXTGEN) ? 1 : 0;
        g_shellEngine.pcInit(
            &g_heapCursor, &g_mainHeapEnd, 0u,                                            //
            4, g_fileDeviceMode, 6, g_optionRebootIop, 30, g_optionProfile,               //
            8, g_streamBufferSize, 18, 9, 32, 512, 224, 25, 1538,                          //
            22, g_dataMarkerLo, 23, g_dataMarkerHi, 24, g_dataMarkerLo,                   //
            20, 0, 0, 21, 1, 5, &g_zeroWord, 9, &g_zeroWord, g_startupColours,            //
            ls.noSound ? 27 : 10, 0, 850, 0, 0, 35, 4,                                    //
            14, &g_padPointers[0], 15, &g_padPointers[1], 39, 0x10000, 40, 0x37000,       //
            44, "Korvane: The Game", 45, "Korvane", 46, "MARROWICK", 47, "Korvane",       //
            48, g_saveIdentifier, 49, StartupCallback, 50, 0, 51, 1280, 1024,             //
            52, 2, 52, 5, 52, 8, 53, 1, 76, hires, 8, kStreamBufferKept, 25, 2048, 77, 1, //
            67, 1, 70, 1, 66, 2, 72, 1, 74, 200, 0);
    }
    if (g_shellCharacter.setAnimSwitch) g_shellCharacter.setAnimSwitch(1);
    if (ls.loadGameName[0]) {
        for (int slot = 0; slot < VX_PC_SAVE_SLOTS; ++slot) {
            const char* path = VxPcSaveGetPath(slot);
            if (!path) continue;
            char base[VX_FILE_NAME_MAX];
            VxFileBaseName(base, path);
            const char* leaf = std::strrchr(path, '\\');
            leaf = leaf ? leaf + 1 : path;
            if (VxStrICmp(ls.loadGameName, path) == 0 || VxStrICmp(ls.loadGameName, base) == 0 ||
                VxStrICmp(ls.loadGameName, leaf) == 0) {
                ls.loadGameSlot = slot;
                break;
            }
        }
        // A name that is no slot's would otherwise start the game as if the
        // option had not been given.
        if (ls.loadGameSlot < 0)
            VX_WARNING("LoadGame %s: no save slot has that name (SaveGame0 to SaveGame%d); no game is loaded",
                       ls.loadGameName, VX_PC_SAVE_SLOTS - 1);
        VxFileSetDataPath(g_dataPath);
    }
    VxPadSetSwitch(1);
    if (g_shellEngine.inputSetup) g_shellEngine.inputSetup(&g_heapCursor, g_mainHeapEnd);
    if (VxPcConfig.UseHires)
        ls.gameFlags |= GAME_FLAG_NEXTGEN;
    else
        ls.gameFlags &= ~GAME_FLAG_NEXTGEN;
    if (!(ls.gameFlags & GAME_FLAG_NEXTGEN)) g_hiresDataPath[0] = 0;
}

void ShowLoadingPicture() {
    u8* cursor = g_heapCursor;  // the picture's memory is reused afterwards
    s32 texture = g_shellRender.texLoad ? g_shellRender.texLoad("LumriLoad.tga", &cursor, g_mainHeapEnd) : 0;
    const f32 white[3] = {1.0f, 1.0f, 1.0f};
    ShellMaterial material = g_shellRender.materialCreate2D
                                 ? g_shellRender.materialCreate2D(texture, 0xBF7E65D1, 0x3F066511, white, 0.999f)
                                 : nullptr;
    for (u32 frame = 0; frame < kLoadingPictureFrames; ++frame) {
        ShellFrameBegin();
        RenderStageBegin(1, 2, 1);
        RenderClear(0xB00, LOADING_BACKGROUND, 1.0f);
        if (g_shellRender.rect2D) g_shellRender.rect2D(0x1200, 0x600, 0x400, 0x200, 0x80808080, material);
        RenderStageEnd();
        ShellFrameEnd();
    }
    if (material && g_shellRender.materialRelease) g_shellRender.materialRelease(material);
    if (texture > 0 && g_shellRender.texRelease) g_shellRender.texRelease(texture);
}

void InitCharBase() {
    if (!g_shellCharacter.charbaseInit) return;
    const LevelState& ls = g_levelState;
    g_shellCharacter.charbaseInit(&g_heapCursor, g_mainHeapEnd,                         //
                                  1, 150, 35, 5, 2, 100, 3, 250, 4, 4, 5, 100, 6, 100,   //
                                  8, 50, 22, 16, 21, 12, 7, 498, 10, 300,                //
                                  13, ConfigStringStore, 14, ConfigStoreCursor,          //
                                  15, ConfigStoreSetCursor,                              //
                                  19, (ls.debugBits & DEBUG_FORCE_PACK) ? 1 : 0,         //
                                  20, (ls.debugBits & DEBUG_NO_PACK) ? 1 : 0,            //
                                  36, g_hiresDataPath, 24, 60,                           //
                                  25, SoundRequestCallback, 26, SoundLookupCallback, 31, 0);
}

void PadRecordSetup() {
    if (g_padRecordMode == 1 || g_padRecordMode == 2) LevelHeapAlloc(PAD_RECORD_BYTES, false);
}

void CreateOverlayMaterials() {
    if (!g_shellRender.materialCreateKind) return;
    s32 texture = g_shellRender.texLoad ? g_shellRender.texLoad("spectxtf", &g_heapCursor, g_mainHeapEnd) : 0;
    g_overlayMaterials[0] = g_shellRender.materialCreateKind(129, texture, nullptr);
    g_overlayMaterials[1] = g_shellRender.materialCreateKind(130, texture, g_overlayMaterials[0]);
    g_overlayMaterials[2] = g_shellRender.materialCreateKind(21, 0, nullptr);
    g_overlayMaterials[3] = g_shellRender.materialCreateKind(21, 0, nullptr);
}

void LoadStringTable() {
    VxTextSelectTable(2);
    VxTextSetWide(0);
    const char* language = g_shellGui.languageName ? g_shellGui.languageName() : nullptr;
    VxTextLoad("gui\\strings_TCR_all.csv", &g_heapCursor, g_mainHeapEnd, "LABEL",
               language && *language ? language : "english");
    for (int i = 0; i < SAVE_MESSAGES; ++i)
        g_saveMessages[i] = static_cast<const char*>(VxTextGet(g_saveMessageLabels[i]));
    g_levelState.gameFlags |= GAME_FLAG_STRINGS_LOADED;
}

void InitGlobalsOnce() {
    LevelState& ls = g_levelState;
    u8** cursor = &g_heapCursor;
    VxPowFast(1.0f, 1.0f);  // builds its tables
    // The loading screen's labels look their texts up in this table while the
    // first level loads on the worker: the table is loaded between frames.
    Phase("TCR strings", [] { VxBGOnMainThread([] { LoadStringTable(); }); });

    LevelStateMemMarkStart();
    if (GuiExists() && g_shellGui.load) {
        Progress("Gui Data");
        g_shellGui.load(0, cursor, &g_mainHeapEnd, "GUI\\game_global.gui", 0);
        LevelStateSetDefaultFont(1);
        ls.globalGui = 1;
    }
    LevelStateMemMarkEnd("GuiScript");

    if (g_shellGui.loadFont) g_shellGui.loadFont("gui\\fonts\\Buttons", cursor, g_mainHeapEnd);
    if (g_shellHud.coloursAndIcons) g_shellHud.coloursAndIcons();
    Progress("ATS");
    if (g_shellRender.texSlotsPrepare) g_shellRender.texSlotsPrepare();

    LevelStateMemMarkStart();
    if (g_shellRender.texAnimLoad) g_shellRender.texAnimLoad("ats/ATS.cfg", cursor, g_mainHeapEnd);
    ls.texAnimMask = 0xFFFF;
    ls.texAnimRunMask = 0xFFFF;
    ls.texAnimPausedMask = 0;
    LevelHeapAlloc(0, false);
    LevelStateMemMarkEnd("ATS");

    LevelStateMemMarkStart();
    int previousClass = g_shellRender.materialSetClass ? g_shellRender.materialSetClass(21) : 0;
    char saved[VX_FILE_FOLDER_MAX];
    SelectHiresDataPath(saved);
    g_thingsScene =
        g_shellRender.sceneLoadNamed ? g_shellRender.sceneLoadNamed("stuff\\things.gsc", cursor, g_mainHeapEnd) : nullptr;
    RestoreDataPath(saved);
    LevelStateMemMarkEnd("Things Scene");

    LevelStateMemMarkStart();
    if (g_shellHud.init) g_shellHud.init();
    if (g_shellRender.materialSetClass) g_shellRender.materialSetClass(previousClass);
    LevelStateMemMarkEnd("HUDManager");

    Progress("Debris");
    LevelStateMemMarkStart();
    previousClass = g_shellRender.materialSetClass ? g_shellRender.materialSetClass(14) : 0;
    if (g_shellFx.particleSystemInit)
        g_shellFx.particleSystemInit(cursor, g_mainHeapEnd, "misc\\particle", 768, 32, 160, 160);
    if (g_shellFx.particleDebrisSetup) g_shellFx.particleDebrisSetup();
    if (g_shellRender.materialSetClass) g_shellRender.materialSetClass(previousClass);
    LevelStateMemMarkEnd("Debris Stuff");

    Progress("Once Only Before CFG");
    LevelStateCreateGlobalThings(cursor, &g_mainHeapEnd);

    LevelStateMemMarkStart();
    if (g_shellFx.effectTablesReset) g_shellFx.effectTablesReset();
    if (VxFileSize("misc\\general.ptl") > 0 && g_shellEditor.parFileLoad) g_shellEditor.parFileLoad("misc\\general.ptl");
    LevelStateMemMarkEnd("Other bits");

    LevelStateMemMarkStart();
    if (g_shellCreature.globalTablesInit) g_shellCreature.globalTablesInit();
    LevelStateMemMarkEnd("Creature Init");

    Progress("CFG");
    LevelStateMemMarkStart();
    ConfigAllocSet(cursor, g_mainHeapEnd);
    if (g_shellLevel.configRead) g_shellLevel.configRead(MainConfigName(), (ls.debugBits & DEBUG_COMPILED_CFG) ? 1 : 0);
    if (g_shellCharacter.readModCreTypes) g_shellCharacter.readModCreTypes();
    LevelStateMemMarkEnd("ReadCFG");

    Progress("Once Only");
    LevelStateStart(cursor, &g_mainHeapEnd);
    if (g_shellLevel.configRead) RefuseNoStartLevel();
    if (g_shellController.screenInit) g_shellController.screenInit(cursor, g_mainHeapEnd);
    if (g_shellController.deviceInitialSelect) g_shellController.deviceInitialSelect(0);

    Progress(nullptr);
    g_heapPersistentMark = g_heapCursor;
    LoaderStage("Done");

    LevelStateGlobalInitPass();
    ls.gameFlags |= GAME_FLAG_GLOBAL_INIT_DONE;
    g_globalInitPending = 0;
}

int GameStartup(int argc, char** argv, char* message, int size) {
    LevelState& ls = g_levelState;
    // The engine keeps the addresses of the count and the list, and the
    // options point into the words: both must outlive the start-up.
    static int s_argc;
    static char** s_argv;
    s_argc = argc;
    s_argv = argv;
    VxSetCommandLine(&s_argc, &s_argv);
    ApplyDefaultArguments(&s_argc, &s_argv);
    ParseOptions(s_argc, s_argv);
    if (OptionsRefusal(message, size)) return 0;
    // The disc switch is one of the options, so its budget follows them.
    if (ls.discMode) ls.discFrameBudget = kDiscFrameBudget;
    VxStrCpy(g_saveIdentifier, "TEST99999");

    SetDataPaths();
    if (!GameCheckDataFolder(message, size)) return 0;
    if (!MainHeapCreate(g_mainHeapSize)) {
        if (message) std::snprintf(message, (size_t)size, "No main heap: not even 4 MB of memory could be had.");
        return 0;
    }

    ls.memMarkCount = 0;
    Phase("Init Hardware", InitHardware);
    ShowLoadingPicture();
    if (g_shellPlay.setScreenAspect) g_shellPlay.setScreenAspect(VxGetWidescreen() ? 1 : 0);
    Phase("Init CharBase", InitCharBase);
    Phase("Fonts", FontsPhase);
    Phase("GameInit", GameInitPhase);
    Phase("PadRecord", PadRecordSetup);
    FrameRateConstantsInit(0);
    g_frameTimeConstant = FramePeriod;
    CreateOverlayMaterials();
    if (g_shellRender.setSwitches) g_shellRender.setSwitches();
    return 1;
}

int GameMain(int argc, char** argv) {
    // The configuration reader and the level list are the shell's own; they
    // fill their level hooks unless something took their place already.
    LevelListInstallHooks();
    LevelDataInstallHooks();
    PlayStateInstallHooks();
    LevelModulesRegister();
    SaveModuleInstall();
    CompletionInstall();
    CheatsInstall();
    BonusContentInstall();
    SoundMgrInstall();
    VfxRemapInstall();
    HelpManagerInstall();
    // So are the controller screen, the advert glue and the soak test (the
    // editors offer the debug menus themselves).
    ControllerScreenInstallHooks();
    AdvertInstallHooks();
    SoakTestInstallHooks();
    char message[1024];
    if (!GameStartup(argc, argv, message, (int)sizeof message)) {
        // Nothing has been started or written yet: put the desktop back and
        // say what is missing.
        VxPcShutdown();
        VxPcFatalError(nullptr, "%s", message);
    }
    RunGame();
    return 0;
}
