// The program's wiring of the shell to the renderer, the real-time lights
// and the GUI system.
//
// The shell reaches everything built after it through hook tables; this is
// the one place that fills them: the engine's tables with the engine's
// functions here, and each game folder's table by that folder's own
// <Folder>InstallHooks(), called from GameFoldersInstall below in the
// folders' order (game/shell/shellhooks.h says the convention). An entry
// nothing fills stays null (src/main/hookwaits.txt names each with why), and
// the shell does what the game does without it.
//
// The view: the shell's camera record is the loading screen's, at (0, 0, -4)
// looking at the origin; in a level the game camera (game/fx) is the
// current controller and makes its own engine camera current each frame.
#include "main/gameglue.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "frame/vxframe.h"
#include "frame/vxpcinit.h"
#include "main/shadowglue.h"
#include "pc/dsplay_bink.h"
#include "vx2api/vxcore/vxfile.h"
#include "game/ai/aiinstall.h"
#include "game/creatures/creaturesinstall.h"
#include "game/creatures/draw/creaturedraw.h"
#include "game/creatures/base/creatureworld.h"
#include "game/editors/editorsinstall.h"
#include "game/frontend/frontendinstall.h"
#include "game/fx/fxinstall.h"
#include "game/hud/hudinstall.h"
#include "game/missions/missionsinstall.h"
#include "game/shell/editorshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/gameframe.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/loadtimes.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/vehiclesinstall.h"
#include "game/world/state/scorchmarks.h"
#include "game/world/worldinstall.h"
#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guifade.h"
#include "gameapi/gui/guimanager.h"
#include "main/kitspecialglue.h"
#include "main/rigodrawglue.h"
#include "main/scenephysicsglue.h"
#include "main/serviceglue.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/pckeynames.h"
#include "gameapi/gui/prompttext.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/rtl/rtllightset.h"
#include "gameapi/rtl/rtlgather.h"
#include "gameapi/rtl/rtlsearch.h"
#include "pc/d3dcore.h"
#include "pc/pcstartup.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/d3dx/d3dxcache.h"
#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/os/osthread.h"
#include "platform/os/osfile.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/shaderbuilder/shadercompile.h"
#include "vx2api/vx3d/pc/vxgscn_dlist.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscreenshot.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

// Handles the shell keeps of named scene objects (the sky, the pause
// page's models, the models of the physics-object types, ...): a fixed pool,
// each found object one entry. An entry stays where it is until its scene is
// freed, so the handles given out stay valid. The level loader finds objects
// on the worker while the loading screen may find its own on the main
// thread: the pool is taken under its lock.
constexpr int kSpecialHandles = 1024;
VxHSpecial g_specials[kSpecialHandles];
int g_specialCount;  // entries in use or freed below this
std::mutex g_specialLock;

// The pool's entry of a found object: the one it has, or a free one.
ShellSpecial KeepSpecial(const VxHSpecial& h, const char* name) {
    std::lock_guard<std::mutex> guard(g_specialLock);
    int free = -1;
    for (int i = 0; i < g_specialCount; ++i) {
        if (VxSpecialSame(&g_specials[i], &h)) return &g_specials[i];
        if (free < 0 && !g_specials[i].scene) free = i;
    }
    if (free < 0 && g_specialCount < kSpecialHandles) free = g_specialCount++;
    if (free < 0) {
        VX_WARNING("scene object %s: all %d handles are in use", name ? name : "", kSpecialHandles);
        return nullptr;
    }
    g_specials[free] = h;
    return &g_specials[free];
}

constexpr const char* kScreenshotBase = "pictures\\screenshot";
constexpr f32 kScreenshotScale = 1.0f;
int g_screenshotFrame;  // 0 none
int g_screenshotState;  // 0 waiting, 1 running, 2 done
f32 (*g_engineFrameEnd)();
const char* g_callLogPath;  // BRINDLEMARK_CALL_LOG: null none
int g_frameLimit;           // the level frames a run lasts; 0 none
bool g_quitPosted;
bool g_timesAsked;          // BRINDLEMARK_TIMES=1
u32 g_timesFrameSeen;       // the level frame last marked

// A headless run's scripted keys (BRINDLEMARK_HEADLESS_KEYS): each key is
// down for the input read at the end of the game frame it names; the clock
// then runs on the nominal frame period, so that the same script meets the
// same frames in every run.
constexpr u64 kScriptClockFrequency = 1000000000ull;
constexpr u64 kScriptFramePeriod = kScriptClockFrequency / 60;
std::vector<GameGlueScriptedKey> g_scriptedKeys;
bool g_scripted;
bool g_scriptMouse;  // the script turns the mouse wheel, moves the mouse or holds a mouse button
int32_t g_scriptMouseX, g_scriptMouseY;  // where the script has moved the mouse
int g_scriptGameFrames;
u32 g_scriptLastCounter;

// ---- the renderer ----------------------------------------------------------

void DrawQueue(int present) { VxRndrDrawQueue(present); }
void StageReset(int value) { VxRenderStageReset(value); }

// The scenes loaded and not yet freed: their device buffers and textures
// must go before the device at shutdown (the records themselves live in the
// level's memory block, which stays for the program's life).
constexpr int kMaxLoadedScenes = 64;
VxScene* g_loadedScenes[kMaxLoadedScenes];
int g_loadedSceneCount;

// Kept for the shutdown; the loads run on the worker while the main thread
// may free a scene of the level before.
std::mutex g_loadedLock;

void RememberScene(VxScene* scene, const char* name) {
    std::lock_guard<std::mutex> guard(g_loadedLock);
    if (g_loadedSceneCount < kMaxLoadedScenes)
        g_loadedScenes[g_loadedSceneCount++] = scene;
    else
        VX_WARNING("SceneLoadCopies: more than %d scenes loaded, \"%s\" is not freed at shutdown", kMaxLoadedScenes,
                   name);
}

VxScene* SceneLoadCopies(u8** cursor, u8* limit, const char* name, int copies) {
    VxScene* scene = VxSceneLoadCopies(cursor, limit, name, copies);
    if (!scene) {
        // A damaged scene has said why; a missing one the level names is said here.
        char path[VX_FILE_NAME_MAX];
        VxFileRewriteSuffix(path, name);
        if (!VxFileExists(path)) VX_WARNING("scene %s: no such file; the level is drawn without it", path);
    }
    if (scene) RememberScene(scene, name);
    return scene;
}

void SceneFree(VxScene* scene) {
    // Handles into the scene go with it; the others stay where they are.
    {
        std::lock_guard<std::mutex> guard(g_specialLock);
        for (int i = 0; i < g_specialCount; ++i)
            if (g_specials[i].scene.Get() == scene) VxSpecialClear(&g_specials[i]);
        while (g_specialCount > 0 && !g_specials[g_specialCount - 1].scene) --g_specialCount;
    }
    {
        std::lock_guard<std::mutex> guard(g_loadedLock);
        int kept = 0;
        for (int i = 0; i < g_loadedSceneCount; ++i)
            if (g_loadedScenes[i] != scene) g_loadedScenes[kept++] = g_loadedScenes[i];
        g_loadedSceneCount = kept;
    }
    VxSceneFree(scene);
}

void SayScreenshotMissed();

// Shutdown: the GUI (its fonts' materials and programs) and every scene still
// loaded give their device objects back, so that the device can go.
void ReleaseDeviceObjects() {
    SayScreenshotMissed();
    GuiManager::Destroy();
    for (;;) {
        VxScene* last = nullptr;
        {
            std::lock_guard<std::mutex> guard(g_loadedLock);
            if (g_loadedSceneCount > 0) last = g_loadedScenes[g_loadedSceneCount - 1];
        }
        if (!last) break;
        SceneFree(last);
    }
}

void VisibilityUpdate(VxScene* scene) { VxVisibilityUpdate(scene); }

ShellSpecial SpecialFind(VxScene* scene, const char* name) {
    if (!scene || !name) return nullptr;
    VxHSpecial h;
    if (!VxSpecialFind(scene, &h, name)) return nullptr;
    return KeepSpecial(h, name);
}

// The level data's look-ups: by name (the flags select nothing the renderer
// tells apart), and every object whose name holds a text.
ShellSpecial SpecialFindFlags(VxScene* scene, const char* name, u32) { return SpecialFind(scene, name); }

s32 SpecialCollect(VxScene* scene, ShellSpecial* out, const char* text, s32 most, u32) {
    if (!scene || !out || !text || most <= 0) return 0;
    constexpr s32 kCollectMost = 256;
    VxHSpecial found[kCollectMost];
    const s32 n = VxSpecialFindAll(found, scene, text, most < kCollectMost ? most : kCollectMost);
    s32 kept = 0;
    for (s32 i = 0; i < n; ++i)
        if (ShellSpecial s = KeepSpecial(found[i], text)) out[kept++] = s;
    return kept;
}

// A scene's named point lists are its splines, laid out as special entries.
static_assert(sizeof(VxSpline) == sizeof(SpecialEntry) && offsetof(VxSpline, name) == offsetof(SpecialEntry, name) &&
                  offsetof(VxSpline, points) == offsetof(SpecialEntry, points),
              "a scene's spline is a special entry");
const SpecialEntry* AsEntry(const VxSpline* s) { return reinterpret_cast<const SpecialEntry*>(s); }

s32 SceneEntryCount(VxScene* scene) { return scene && scene->splines ? scene->splineCount : 0; }

const SpecialEntry* SceneEntryAt(VxScene* scene, s32 index) {
    return index >= 0 && index < SceneEntryCount(scene) ? AsEntry(&scene->splines[index]) : nullptr;
}

const SpecialEntry* SceneFindEntry(VxScene* scene, const char* name) {
    const VxSpline* s = VxSceneFindSpline(scene, name);
    return s ? AsEntry(s) : nullptr;
}

s32 SceneFindEntries(VxScene* scene, const char* text, const SpecialEntry** out, s32 most) {
    if (!out || most <= 0) return 0;
    constexpr s32 kFindMost = 256;
    VxSpline* found[kFindMost];
    const s32 n = VxSceneFindSplines(scene, text, found, most < kFindMost ? most : kFindMost);
    for (s32 i = 0; i < n; ++i) out[i] = AsEntry(found[i]);
    return n;
}

int SpecialExists(ShellSpecial special) {
    return special && VxSpecialExists(static_cast<const VxHSpecial*>(special));
}

int SpecialDraw(ShellSpecial special, const VuMtx* matrix) {
    return special ? VxSpecialDraw(static_cast<const VxHSpecial*>(special), matrix) : 0;
}

void CameraSet(const ShellCamera* c) {
    // The PC start-up does not register the camera with the render state;
    // the first camera the game sets does, after the start-up ran.
    static bool registered;
    if (!registered) {
        VxCameraSystemInit();
        registered = true;
    }
    VxCamera camera;
    VxCameraSetDefaults(&camera);
    if (c->fieldOfView > 0.0f) camera.fov = c->fieldOfView;
    if (c->aspect > 0.0f) camera.aspect = c->aspect;
    if (c->nearPlane > 0.0f) camera.zNear = c->nearPlane;
    if (c->farPlane > camera.zNear) camera.zFar = c->farPlane;
    const VxVec eye{c->position[0], c->position[1], c->position[2]};
    const VxVec target{c->target[0], c->target[1], c->target[2]};
    const VxVec up{0.0f, 1.0f, 0.0f};
    const bool aimed = eye.x != target.x || eye.y != target.y || eye.z != target.z;
    if (aimed) VxMtxLookAt(&camera.matrix, &eye, &target, &up);
    VxCameraSet(&camera);
}

void CameraCopyCurrent(VuMtx* out) {
    VxCamera c;
    VxCameraCopyCurrent(&c);
    *out = c.matrix;
}

void CameraSetMatrix(const VuMtx* matrix) {
    VxCamera c;
    VxCameraCopyCurrent(&c);
    c.matrix = *matrix;
    VxCameraSet(&c);
}

// ---- the real-time lights --------------------------------------------------

const RtlLightSet* LightSetLoadHook(const char* name, u8** cursor, u8* limit) { return LightSetLoad(name, cursor, limit); }

VxVec ViewPosition() {
    VxCamera c;
    VxCameraCopyCurrent(&c);
    return VxVec{c.matrix.m[12], c.matrix.m[13], c.matrix.m[14]};
}

// The lights that reach the view, into the view's gatherer; the level's
// lighting update then has it prepare them for the renderer.
void LightSearchAtView(const RtlLightSet* set, int, f32 weight) {
    const VxVec at = ViewPosition();
    LightGatherSearch(static_cast<const RtlLightSet*>(set), &at, weight);
}

const u32* FogZoneAtCamera() {
    const RtlLightSet* set = static_cast<const RtlLightSet*>(g_shellLevel.levelManagerLightSet
                                                                 ? g_shellLevel.levelManagerLightSet()
                                                                 : nullptr);
    if (!set) return nullptr;
    const VxVec at = ViewPosition();
    const int zone = FogZoneAt(set, &at);
    if (zone < 0 || zone >= RTL_MAX_FOG_ZONES) return nullptr;
    static_assert(sizeof(RtlFogZone) == 19 * sizeof(u32), "a fog record is 19 words");
    return reinterpret_cast<const u32*>(&set->fogZones[zone]);
}

// The level's fog: the switch and the values, each a setter of the render
// state's fog part.
void SetFog(u32 enable, f32 nearDistance, f32 farDistance, u32 colour, f32 density) {
    VxRndrSetFogEnable(enable);
    VxRndrSetFog(nearDistance, farDistance, colour, density);
}

// ---- the GUI system --------------------------------------------------------

int GuiCreate(int databanks) {
    if (g_guiManager) return 1;
    GuiSetRenderOps(nullptr);
    GuiPartsInstall();
    PcControlTextsSelect();
    GuiManager* m = GuiStart(databanks);
    if (!m) return 0;
    m->promptHook = GuiButtonPromptHook;
    // The GUI reads the first player's pad, which the PC start-up made.
    m->SetPad(g_padPointers[0]);
    if (g_screenshotFrame > 0) m->frameTimeOverride = g_frameTimeConstant;
    return 1;
}

int GuiExistsHook() { return g_guiManager != nullptr; }
void GuiClear() {
    if (g_guiManager) g_guiManager->Clear();
}
int GuiLoad(int databank, u8** cursor, u8** end, const char* file, int flag) {
    return g_guiManager && end ? g_guiManager->Load(databank, cursor, *end, file, flag) : 0;
}
void GuiUnload(int databank) {
    if (g_guiManager) g_guiManager->UnloadDatabank(databank);
}
void GuiSetFirstScene(VxScene* scene) {
    if (g_guiManager && scene) g_guiManager->RegisterScene3D(scene);
}
void GuiProcess(f32 frameTime) {
    if (g_guiManager) g_guiManager->Process(frameTime);
}
void GuiDraw() {
    if (g_guiManager) g_guiManager->Draw();
}
// The world pass's walk over the open pages' elements: their 3D draws. The
// pages themselves are drawn once, over the world, with the HUD.
void GuiDrawElements() {
    if (g_guiManager) g_guiManager->FireDraw3D();
}
void GuiOpenWindow(const char* name, int open) {
    if (g_guiManager && name) g_guiManager->OpenWindow(name, open);
}
void GuiCloseAllExcept(const char* name) {
    if (!g_guiManager) return;
    g_guiManager->CloseAllExcept(name ? g_guiManager->FindWindow(name, 0) : nullptr);
}

// The general particle list at start-up, into effect set 0.
void ParticleListLoad(const char* name) { ParFileLoad(name, PAR_LIST_GENERAL, nullptr); }

// ---- the screenshot capture ------------------------------------------------

// The device calls since the previous frame end (the frame's draw among
// them), one a line, in place of the previous frame's. The headless device
// keeps the log; another backend writes an empty file (said at start-up). A
// log that cannot be written is said once and given up.
void WriteCallLog() {
    D3d9Device* device = VxPcDev.device;
    if (!device) return;
    VxFileHandle f = VxFileBeginAtomicAbsolute(g_callLogPath);
    if (!f) {
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_CALL_LOG=%s cannot be written; no call log is kept\n",
                     g_callLogPath);
        g_callLogPath = nullptr;
        return;
    }
    // The frame's lines are written at once: a write a line cost more than
    // the frame itself. A frame of more calls than the log holds keeps its
    // latest; the file says so rather than pass for the whole frame.
    std::string text;
    if (const size_t dropped = D3dHeadlessCallLogDropped(device)) {
        char line[96];
        std::snprintf(line, sizeof line, "(%zu earlier calls of the frame not kept)\n", dropped);
        text = line;
    }
    for (const std::string& line : D3dHeadlessCallTexts(device)) {
        text += line;
        text += '\n';
    }
    const bool ok = VxFileWrite(f, text.data(), (int)text.size()) == (int)text.size();
    if (!ok) VxFileClose(f);  // given up: the previous frame's log stays
    if (!ok || !VxFileCommit(f)) {
        VX_WARNING("the call log %s could not be written; no call log is kept", g_callLogPath);
        g_callLogPath = nullptr;
    }
    D3dHeadlessClearCallLog(device);
}

// Counts the game frames (the loading screens' frames do not count) and
// holds down the keys of the frame that just ran.
void ScriptedInputStep() {
    if (g_gameState.frameCounter != g_scriptLastCounter) {
        g_scriptLastCounter = g_gameState.frameCounter;
        ++g_scriptGameFrames;
    }
    DiHeadlessClearKeys();
    int wheel = 0;
    u8 buttons = 0;
    for (const GameGlueScriptedKey& k : g_scriptedKeys) {
        if (k.frame != g_scriptGameFrames) continue;
        if (k.key == GAME_GLUE_WHEEL_UP) wheel = 120;
        else if (k.key >= GAME_GLUE_MOUSE_MOVE && k.key < GAME_GLUE_MOUSE_MOVE + 4) {
            static const int kStep[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};  // right, left, up, down
            g_scriptMouseX += kStep[k.key - GAME_GLUE_MOUSE_MOVE][0] * GAME_GLUE_MOUSE_STEP;
            g_scriptMouseY += kStep[k.key - GAME_GLUE_MOUSE_MOVE][1] * GAME_GLUE_MOUSE_STEP;
        }
        else if (k.key >= GAME_GLUE_MOUSE_BUTTON && k.key < GAME_GLUE_MOUSE_BUTTON + 3)
            buttons |= (u8)(1u << (k.key - GAME_GLUE_MOUSE_BUTTON));
        else DiHeadlessSetKey(k.key, 1);
    }
    // The wheel turns one notch on its frames and the buttons are held on
    // theirs; the mouse rests on the others.
    if (g_scriptMouse) DiHeadlessSetMouse(g_scriptMouseX, g_scriptMouseY, wheel, buttons);
    OsPerfAdvance(kScriptFramePeriod);
}

// Where a data-folder name lies on the host, for a line that tells the
// player where a file went.
std::string HostPathOf(const char* name) {
    char folder[VX_FILE_FOLDER_MAX];
    VxFileGetDataPath(folder);
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    for (char& c : path)
        if (c == '\\') c = '/';
    char host[OS_PATH_MAX];
    return OsPathResolve(path.c_str(), host, sizeof host) ? std::string(host) : path;
}

// A screenshot asked for whose frame never came (the window was closed
// first) is said at the end of the run; a capture that failed said why.
void SayScreenshotMissed() {
    if (g_screenshotFrame <= 0 || (s32)g_gameState.frameCounter >= g_screenshotFrame) return;
    std::fprintf(stderr, "brindlemark: no screenshot: the run ended after %u of the level's frames, before "
                         "BRINDLEMARK_SCREENSHOT_FRAME=%d\n", (unsigned)g_gameState.frameCounter, g_screenshotFrame);
}

// Once the frame the setting names has ended, the capture runs a step at
// every frame end until the renderer says it is over.
f32 FrameEnd() {
    if (g_scripted) ScriptedInputStep();
    const f32 t = g_engineFrameEnd ? g_engineFrameEnd() : 0.0f;
    if (g_callLogPath) WriteCallLog();
    if (g_timesAsked && g_gameState.frameCounter != 0 && g_gameState.frameCounter != g_timesFrameSeen) {
        g_timesFrameSeen = g_gameState.frameCounter;
        LoadTimesFrameEnd();
    }
    // After the level's frame limit (or, with no limit, once the screenshot
    // is written) the run ends through the game's own shut-down, a window of
    // either backend alike.
    if (g_screenshotFrame > 0 && g_screenshotState < 2 && (s32)g_gameState.frameCounter >= g_screenshotFrame) {
        g_screenshotState = VxScreenshot(kScreenshotBase, kScreenshotScale, 0, 0, 0, -1) ? 1 : 2;
        // Each shot takes the next free name: the line says which it was.
        if (g_screenshotState == 2 && VxScreenshotWritten()[0])
            std::printf("brindlemark: screenshot written to %s\n", HostPathOf(VxScreenshotWritten()).c_str());
    }
    const bool shotPending = g_screenshotFrame > 0 && g_screenshotState < 2;
    const bool ended = g_frameLimit > 0 ? (s32)g_gameState.frameCounter >= g_frameLimit : g_screenshotFrame > 0;
    if (ended && !shotPending && !g_quitPosted) {
        // A run without a window would otherwise end without a word.
        if (g_frameLimit > 0)
            std::printf("brindlemark: ran %u frames of the level %s and ended; warnings and errors, if any, went to "
                        "standard error (no log file is kept)\n",
                        (unsigned)g_gameState.frameCounter,
                        g_currentLevel && g_currentLevel->name ? g_currentLevel->name : "(none)");
        std::fflush(stdout);
        OsPostQuitMessage(0);
        g_quitPosted = true;
    }
    return t;
}

// ---- the game's folders ----------------------------------------------------

// Each game folder above the shell fills the tables the shell reaches it
// through (game/shell/<folder>hooks.h) with its <Folder>InstallHooks(),
// declared in game/<folder>/<folder>install.h. The calls stand here, once,
// in the folders' order, after the engine's tables are filled and before
// GameMain; a folder's line is added with the folder. A folder may fill an
// entry another folder's code needs from it only with its own functions.
void GameFoldersInstall() {
    WorldInstallHooks();         // game/world
    VehiclesInstallHooks();      // game/vehicles
    CreaturesInstallHooks();     // game/creatures
    {
        // The marks landings and slams leave: the world's scorch marks, which
        // turn each mark at random and take no speed.
        CreatureWorldLinks links = g_creatureWorld;
        links.addScorchMark = [](const VuVec* point, u16, f32 size, f32) {
            if (point) AddScorchMark(&g_scorchMarks, *point, size);
        };
        CreatureWorldSetLinks(&links);
    }
    HudInstallHooks();           // game/hud
    FxInstallHooks();            // game/fx
    MissionsInstallHooks();      // game/missions
    FrontendInstallHooks();      // game/frontend
    AiInstallHooks();            // game/ai
    EditorsInstallHooks();  // game/editors
}

// The timing report, once, as the program ends.
void SayTimes() {
    const LoadTimes t = LoadTimesGet();
    const D3dxProgramCacheStats cache = D3dxProgramCacheGetStats();
    std::fprintf(stderr, "brindlemark: times: start-up to the level load %.1f ms, the level load %.1f ms, "
                         "a level frame %.2f ms (median of %u); shader programs compiled %u; programs read "
                         "from the program cache %u, kept in it %u\n",
                 t.startupMs, t.levelMs, t.frameMs, (unsigned)t.frames, (unsigned)ShaderCompileCount(),
                 (unsigned)cache.hits, (unsigned)cache.written);
}

}  // namespace

// The physics kit's scene-object calls (kitspecialglue.h): the kit's handles
// are entries of the handle pool above.
int GlueSpecialExists(void* h) { return SpecialExists(h); }
VuMtx* GlueSpecialMatrix(void* h) {
    return h ? const_cast<VuMtx*>(VxSpecialGetMatrix(static_cast<const VxHSpecial*>(h))) : nullptr;
}
const char* GlueSpecialName(void* h) { return h ? VxSpecialGetName(static_cast<const VxHSpecial*>(h)) : nullptr; }
s32 GlueSpecialEnabled(void* h) { return h ? VxSpecialIsEnabled(static_cast<const VxHSpecial*>(h)) : 0; }
void GlueSpecialSetEnabled(void* h, s32 on) {
    if (h) VxSpecialSetEnabled(static_cast<const VxHSpecial*>(h), on);
}
void* GlueSpecialByIndex(const void* scene, s32 index) {
    VxHSpecial h{};
    VxSpecialGetByIndex(&h, static_cast<VxScene*>(const_cast<void*>(scene)), index);
    return VxSpecialExists(&h) ? const_cast<void*>(KeepSpecial(h, VxSpecialGetName(&h))) : nullptr;
}

VxScene* GlueSceneLoadNamed(const char* name, u8** cursor, u8* end) {
    VxScene* scene = VxSceneLoadNamed(name, cursor, end);
    if (scene) RememberScene(scene, name);
    return scene;
}

VxScene* GlueSceneLoadMemory(const void* image, u32 size, u8** cursor, u8* end) {
    VxScene* scene = VxSceneLoadMemory(image, size, cursor, end);
    if (scene) RememberScene(scene, "(from memory)");
    return scene;
}

void GlueSceneFree(VxScene* scene) { SceneFree(scene); }

int GameGlueTimesAsked() {
    const char* text = std::getenv("BRINDLEMARK_TIMES");
    if (!text) return 0;
    return std::strcmp(text, "1") == 0 ? 1 : -1;
}

int GameGlueScreenshotFrame() {
    const char* text = std::getenv("BRINDLEMARK_SCREENSHOT_FRAME");
    if (!text) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (!text[0] || *end || n < 1 || n > 1000000) return -1;
    return (int)n;
}

namespace {

struct KeyName {
    const char* name;
    int code;
};
const KeyName kKeyNames[] = {{"RETURN", DIK_RETURN}, {"ESCAPE", DIK_ESCAPE}, {"SPACE", DIK_SPACE},
                             {"BACK", DIK_BACK},     {"UP", DIK_UP},         {"DOWN", DIK_DOWN},
                             {"LEFT", DIK_LEFT},     {"RIGHT", DIK_RIGHT},
                             // the left stick's keys, which walk the player
                             {"W", DIK_W}, {"A", DIK_A}, {"S", DIK_S}, {"D", DIK_D},
                             // the on-foot attacks
                             {"E", DIK_E}, {"Q", DIK_Q},
                             // the mouse: its wheel up a notch, its three buttons
                             {"WHEEL", GAME_GLUE_WHEEL_UP}, {"MOUSE0", GAME_GLUE_MOUSE_BUTTON},
                             {"MOUSE1", GAME_GLUE_MOUSE_BUTTON + 1}, {"MOUSE2", GAME_GLUE_MOUSE_BUTTON + 2},
                             // the mouse moved, a step a frame
                             {"MOUSERIGHT", GAME_GLUE_MOUSE_MOVE}, {"MOUSELEFT", GAME_GLUE_MOUSE_MOVE + 1},
                             {"MOUSEUP", GAME_GLUE_MOUSE_MOVE + 2}, {"MOUSEDOWN", GAME_GLUE_MOUSE_MOVE + 3}};

}  // namespace

int GameGlueParseKeys(const char* text, std::vector<GameGlueScriptedKey>* out) {
    out->clear();
    if (!text) return 1;
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) break;
        char* end = nullptr;
        const long frame = std::strtol(p, &end, 10);
        if (end == p || *end != ':' || frame < 1 || frame > 1000000) return 0;
        p = end + 1;
        const char* word = p;
        while (*p && *p != ' ' && *p != ',') ++p;
        const std::string name(word, (size_t)(p - word));
        int code = -1;
        for (const KeyName& k : kKeyNames)
            if (name == k.name) code = k.code;
        if (code < 0) return 0;
        out->push_back({(int)frame, code});
    }
    return 1;
}

// ---- the movie player, as the shell's PlayLangMovie asks for it --------------------
//
// The shell hands its tag list (2 name, 3, 14 the address of its volume
// word, 4 mode, 7 frame callback, 9, end tag 1); the player takes its own
// tags, with the volume as a float. Tags 3 and 9 carry no value.
static int GlueMoviePlay(u32 tag, ...) {
    const char* name = nullptr;
    int mode = 0;
    MovieCallback callback = nullptr;
    va_list args;
    va_start(args, tag);
    for (int n = 0; tag != (u32)MOVIE_TAG_END && n < 32; ++n, tag = va_arg(args, u32)) {
        if (tag == (u32)MOVIE_TAG_NAME) name = va_arg(args, const char*);
        else if (tag == 14) (void)va_arg(args, u32*);
        else if (tag == (u32)MOVIE_TAG_MODE) mode = (int)va_arg(args, u32);
        else if (tag == (u32)MOVIE_TAG_CALLBACK) callback = va_arg(args, MovieCallback);
    }
    va_end(args);
    if (!name) return 0;
    // A data folder may come without the movies (the sample data has none):
    // a movie that is not there is passed over, as if it had been skipped.
    char file[VX_FILE_NAME_MAX];
    if (!MovieMakeFileName(file, (int)sizeof file, name) || !VxFileExists(file)) return 0;
    f32 volume = 1.0f;
    if (callback)
        MoviePlay(MOVIE_TAG_NAME, name, MOVIE_TAG_VOLUME, &volume, MOVIE_TAG_MODE, mode, MOVIE_TAG_CALLBACK, callback,
                  MOVIE_TAG_END);
    else
        MoviePlay(MOVIE_TAG_NAME, name, MOVIE_TAG_VOLUME, &volume, MOVIE_TAG_MODE, mode, MOVIE_TAG_END);
    return 1;
}

void GameGlueSetEngineHooks() {
    ShellEngineHooks engine{};
    engine.pcInit = VxPcInit;
    engine.frameBegin = VxFrameBegin;
    engine.frameEnd = VxFrameEnd;
    engine.selectHiresPak = VxPcSelectHiresPak;
    engine.selectMainPak = VxPcSelectMainPak;
    engine.displayAspect = VxPcGetAspectRatio;
    ShellSetEngineHooks(&engine);
}

void GameGlueInstall() {
    VxPcInitSetReleaseHook(ReleaseDeviceObjects);
    KitSpecialsInstall();
    RigoDrawGlueInstall();
    if (!g_shellEngine.moviePlay) {
        ShellEngineHooks movie = g_shellEngine;
        movie.moviePlay = GlueMoviePlay;
        ShellSetEngineHooks(&movie);
    }
    ShellRenderHooks r = g_shellRender;
    r.stageBegin = VxRenderStageBegin;
    r.stageEnd = VxRenderStageEnd;
    r.stageReset = StageReset;
    r.clear = VxRenderClear;
    r.drawQueue = DrawQueue;
    r.cameraSet = CameraSet;
    r.cameraCopyCurrent = CameraCopyCurrent;
    r.cameraSetMatrix = CameraSetMatrix;
    r.sceneLoadNamed = VxSceneLoadNamed;
    r.sceneLoadCopies = SceneLoadCopies;
    r.scenePhysics = ScenePhysicsOf;
    r.sceneFree = SceneFree;
    r.visibilityUpdate = VisibilityUpdate;
    r.sceneDraw = VxSceneDraw;
    r.specialFind = SpecialFind;
    r.specialFindFlags = SpecialFindFlags;
    r.specialCollect = SpecialCollect;
    r.sceneEntryCount = SceneEntryCount;
    r.sceneEntryAt = SceneEntryAt;
    r.sceneFindEntry = SceneFindEntry;
    r.sceneFindEntries = SceneFindEntries;
    r.specialExists = SpecialExists;
    r.specialDraw = SpecialDraw;
    r.lightSetLoad = LightSetLoadHook;
    r.lightSetUpdate = LightSetUpdate;
    r.lightSearchAtView = LightSearchAtView;
    r.fogZoneAtCamera = FogZoneAtCamera;
    r.setFog = SetFog;
    // The texture-animation scripts the start-up reads ("ats" bundle) and
    // the level state's trigger and group masks, set each frame.
    r.texAnimLoad = VxTexAnimLoad;
    r.texAnimSetTriggerMask = VxTexAnimSetTriggers;
    r.texAnimSetGroupMask = VxTexAnimSetMask;
    ShellSetRenderHooks(&r);
    // The shadow view, its maps and the screen-space shadow.
    ShadowGlueInstall();

    ShellGuiHooks g = g_shellGui;
    g.create = GuiCreate;
    g.exists = GuiExistsHook;
    g.clear = GuiClear;
    g.load = GuiLoad;
    g.unloadDatabank = GuiUnload;
    g.setFirstScene = GuiSetFirstScene;
    g.process = GuiProcess;
    g.draw = GuiDraw;
    g.drawElements = GuiDrawElements;
    g.openWindow = GuiOpenWindow;
    g.closeAllExcept = GuiCloseAllExcept;
    g.findWindow = [](const char* name) -> GuiWindow* {
        return g_guiManager && name ? g_guiManager->FindWindow(name, 0) : nullptr;
    };
    g.windowFade = GuiWindowFade;
    ShellSetGuiHooks(&g);

    // The general particle list is the particle system's (an engine piece),
    // read at start-up through the editors' table, where the shell asks for it.
    ShellEditorHooks ed = g_shellEditor;
    ed.parFileLoad = ParticleListLoad;
    ShellSetEditorHooks(&ed);
    GameFoldersInstall();
    // The engine's smaller services, where the folders left them empty.
    ServiceGlueInstall();

    g_screenshotFrame = GameGlueScreenshotFrame();
    const char* keys = std::getenv("BRINDLEMARK_HEADLESS_KEYS");
    g_scripted = keys && GameGlueParseKeys(keys, &g_scriptedKeys);
    if (g_scripted) OsPerfSetFake(1, 0, kScriptClockFrequency);
    // A scripted run on a window takes its input from the script alone.
    if (g_scripted && OsBackendGet() == OS_BACKEND_SDL) DiSetBackend(DI_BACKEND_HEADLESS);
    for (const GameGlueScriptedKey& k : g_scriptedKeys)
        if (g_scripted && k.key >= GAME_GLUE_WHEEL_UP) g_scriptMouse = true;
    const char* log = std::getenv("BRINDLEMARK_CALL_LOG");
    g_callLogPath = log && log[0] ? log : nullptr;
    // The headless device records its calls only when the log is asked for.
    D3dHeadlessKeepCallLogs(g_callLogPath != nullptr);
    if (g_callLogPath && OsBackendGet() == OS_BACKEND_SDL)
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_CALL_LOG: only the headless backend keeps the device's "
                             "calls; %s stays empty\n", g_callLogPath);
    // The frame limit counts the level's frames, as the screenshot frame does
    // (the loading screen's, whose number depends on the machine, do not),
    // on either backend: the headless window's own count of pumps is off.
    g_frameLimit = OsHeadlessFrameLimit();
    if (g_frameLimit > 0) OsHeadlessPumpLimitSet(0);
    g_timesAsked = GameGlueTimesAsked() > 0;
    if (g_timesAsked) std::atexit(SayTimes);
    if ((g_screenshotFrame > 0 || g_callLogPath || g_frameLimit > 0 || g_timesAsked || g_scripted) &&
        g_shellEngine.frameEnd != FrameEnd) {
        ShellEngineHooks e = g_shellEngine;
        g_engineFrameEnd = e.frameEnd;
        e.frameEnd = FrameEnd;
        ShellSetEngineHooks(&e);
    }
}
