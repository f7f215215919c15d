// runloop: the level cycle, the loading screen and the level loader.
//
// After the start-up the game runs level cycles for ever; the frontend is a
// level of its own ("FrontEnd"). A cycle:
//   1. loading: the loading screen runs frames on the main thread while the
//      loader runs as one job on the background worker;
//   2. the hand-shake: the loader sets the done word and waits, polling
//      every 50 ms, until the screen sets the acknowledge word (three frames
//      after the last image has gone); the job's completion sets the
//      job-finished word; the screen then opens "Fadein" and shows 30 more
//      frames;
//   3. play: frames until the level asks to leave, no game menu is open and
//      no device notice holds the level;
//   4. five black frames, the exit-level pass, the level's things deleted
//      down to the persistent ones, its scenes released, the play state
//      reset.
// Threads: the loader keeps to the contract in loadhandshake.cpp. What the
// loading screen shows of the level being loaded is chosen by the loader
// (LoadingImagesLoad) and published by the images' ready word; the screen
// touches the images only while it is set.
//
// With background loading off the loader runs on the main thread behind 30
// frames of the GUI's "Loading" window (a hand-over runs at once there);
// nothing would ever acknowledge it there, so it does not wait.
//
// One concept in two files with gamemain.cpp: the first load runs the
// start-up's once-only global set-up (InitGlobalsOnce) on the worker.
#include "game/shell/runloop.h"

#include <cstdio>
#include <cstring>

#include "game/shell/creatureshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gameframe.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelcycle.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/loadhandshake.h"
#include "game/shell/loadtimes.h"
#include "game/shell/modules.h"
#include "game/shell/options.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/thing.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "pc/audio.h"
#include "pc/musicplayer.h"
#include "pc/pcapi.h"
#include "pc/vxpad.h"
#include "pc/vxsound.h"
#include "platform/os/osthread.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxtrig.h"

// Set by LoadingScreen on the worker path before the job is queued; the job itself receives the
// value through LoadJobData or as a direct argument, not from here.
u32 g_loadArgument = 0;
ShellCamera g_shellCamera = {};
LoadingImages g_loadingImages;
// LoadingScreen sets it to 1 when the global set-up is pending and no start level is named. The
// frame then steps through several timed images instead of holding one until a button press. It
// keeps its value until the next LoadingScreen call.
u32 g_startupImagesMode = 0;

namespace {

constexpr u32 kClearAll = 0xB00;
constexpr u32 kBlack = 0x80000000;
constexpr u32 kGrey = 0x80808080;
constexpr u32 kPadAccept = 0x40;
constexpr u32 kPadStart = 0x800;
constexpr u32 kPadSelect = 0x100;
constexpr u32 kPadX = 0x10;
constexpr int kFrameRateLoading = 6;
constexpr int kFrameRateAfterLevel = 4;
constexpr int kSoakMovieFrames = 300;
constexpr int kParticleCountdown = 4;
constexpr u32 kParticleSlack = 4096;

const char* const kStartupImages[5] = {"logo_screen1", "logo_screen2", "logo_screen3", "legal_screen1",
                                       "legal_screen2"};
// Levels that show the second faction's model while loading.
const char* const kSecondModelLevels[6] = {"qatar", "sentraxtranquility", "airbase", "inthecity", "MrviCityBoss",
                                           "hexamarmrvi"};
const f32 kLoadingCameraPosition[3] = {0.0f, 0.0f, -4.0f};

u8* g_savedHeapEnd = nullptr;  // the end before the first boot's language block
// Set only around the direct job call in LoadWithoutWorker. LoadLevel reads it to skip the wait
// for the acknowledge word, since no loading-screen frame could set that word while the loader
// occupies the main thread.
int g_loaderOnMainThread = 0;
// Counts movie callbacks down during a soak test; the callback that finds 1 ends the movie.
// Started at 300, the 300th callback is the one that skips; 0 means no automatic skip.
int g_soakSkipCounter = 0;
// 1 from the moment LoadImageTexture stops the particle system to use its memory until the
// particle system is restarted.
int g_particleLent = 0;
int g_particleCountdown = 0;

// The job handed to the worker: the loader function and its argument.
struct LoadJobData {
    // The struct travels as raw bytes, which LoadJobWork takes out of the job's arguments with
    // memcpy, so its fields must stay trivially copyable.
    LoadJobFunc job;
    u32 argument;
};

void LoadJobWork(VxBGJob* job) {
    LoadJobData data;
    std::memcpy(&data, job->arguments, sizeof data);
    if (data.job) data.job(data.argument);
}

// LoadingScreenFrame reads this word with acquire before it starts the closing countdown, so the
// loader's writes are visible to the main thread by then.
void LoadJobDone(VxBGJob*) { g_loadJobFinished.store(1, std::memory_order_release); }

bool SoakRunning() { return g_levelState.soakTest != 0; }

bool ScreenIsWide() { return (g_gameState.flags & 0x18) != 0; }

bool GameMenusReady() { return GameMenuCount() > 0 && !GameMenuInputBlocked(); }

void PresentEmptyStage() {
    RenderStageBegin(1, 2, 1);
    RenderStageEnd();
}

// Writes into the shared g_shellCamera, aspect included, so a caller that passes a different
// aspect has to put the old one back. DrawLoadingModel does this with its Restore object.
void PlaceLoadingCamera(f32 aspect) {
    g_shellCamera.fieldOfView = 0.75f;
    g_shellCamera.aspect = aspect;
    std::memcpy(g_shellCamera.position, kLoadingCameraPosition, sizeof g_shellCamera.position);
    g_shellCamera.target[0] = g_shellCamera.target[1] = g_shellCamera.target[2] = 0.0f;
    if (g_shellRender.cameraSet) g_shellRender.cameraSet(&g_shellCamera);
}

void LoadingLights() {
    static const f32 kAmbient[3] = {0.7f, 0.7f, 0.7f};
    if (g_shellRender.lightsLoadingScreen) g_shellRender.lightsLoadingScreen(kAmbient);
}

void Label(const char* label, f32 x, f32 y, f32 size, u32 grey, u32 alpha) {
    // A label's text and the menu font it is printed in are made by the global
    // set-up, which the first level load runs on the worker while these frames
    // are drawn: until it is done there is nothing to print.
    if (g_globalInitPending.load(std::memory_order_acquire)) return;
    if (g_shellRender.labelPrint) g_shellRender.labelPrint(VxTextOf(VxTextGet(label)), x, y, size, grey, alpha);
}

// The loading screen's own frame state.
struct ScreenFrame {
    // -1 while the load runs, then LOAD_FADEIN_FRAMES counted down to 0, which ends the loop in
    // LoadingScreen. The value -1 also makes sure the fade-in is opened only once.
    int countdown = -1;
    f32 imageAlpha = 1.0f;
    int fadingIn = 0;
    f32 modelAlpha = 1.0f;
    // Index of the image now on screen. In the start-up sequence it ends up equal to the image
    // count, which DrawLoadingImage accepts by drawing nothing.
    int index = 0;
    f32 imageTime = 0.0f;
    // The current image is to go: in the start-up sequence because its time is up, otherwise
    // because the player pressed accept or there is no image to wait for.
    int due = 0;
    int allShown = 0;
    // Frames since the last image was shown, counted so that the acknowledge word is set once,
    // exactly at LOAD_ACK_FRAMES.
    int ackCounter = 0;
    int pressed = 0;
    int soundPlayed = 0;
    f32 promptPhase = 0.0f;
};

// Draws one frame of the loading screen; LoadingScreen calls it until the countdown reaches 0. It
// follows the loader through the ready, done and job-finished words and answers with the
// acknowledge word, which LoadLevel waits for before it releases the images.
void LoadingScreenFrame(ScreenFrame& s) {
    const f32 dt = GameFrameTime;
    if (g_soundManager.load(std::memory_order_acquire)) {
        if (g_shellSound.loadingDuck) g_shellSound.loadingDuck();
        if (g_shellSound.setEffectsDuck) g_shellSound.setEffectsDuck(0.0f);
        if (g_shellSound.setMusicFadeLevel) g_shellSound.setMusicFadeLevel(0.0f, 1);
    }

    // LoadLevel can finish only after the acknowledge set at the bottom of this function, so the
    // fade-in opens on a later frame than the acknowledge. The opening frame does not count down:
    // with 30, thirty more frames follow before the loop ends.
    if (GuiExists() && g_loadJobFinished.load(std::memory_order_acquire) && s.countdown == -1 &&
        (!g_startupImagesMode || s.allShown)) {
        if (g_shellGui.showWindow) {
            g_shellGui.showWindow("Loading", 0);
            g_shellGui.showWindow("LoadingInfo", 0);
        }
        if (g_shellGui.openWindow) g_shellGui.openWindow("Fadein", 1);
        s.countdown = LOAD_FADEIN_FRAMES;
    } else if (s.countdown > 0) {
        s.countdown--;
    }

    FrameInput(0);
    LevelStateBootBegin();
    if (GuiExists() && g_shellGui.process) g_shellGui.process(dt);
    LoadingModelsUpdate();
    VxSoundRequestSamples();
    if (g_shellAdvert.tick) g_shellAdvert.tick(dt);

    ShellFrameBegin();
    RenderStageBegin(1, 2, 1);
    RenderClear(kClearAll, LOADING_BACKGROUND, 1.0f);
    PlaceLoadingCamera(g_shellCamera.aspect);
    LoadingLights();

    // The ready word must be read first. Its acquire pairs with the release store at the end of
    // LoadingImagesLoad, so a frame that sees it set also sees the complete count and materials.
    // Without it the count may still be growing, which is why allShown needs ready too.
    bool ready = g_loadingImages.ready.load(std::memory_order_acquire) != 0;
    int count = g_loadingImages.count.load(std::memory_order_relaxed);
    bool done = LoaderDone();
    if (g_startupImagesMode) {
        // The display time also runs during the fade-in, so LOADING_IMAGE_SECONDS is measured from
        // the moment the image starts to appear, not from full strength.
        if (s.index < count) {
            s.imageTime += dt;
            if (s.imageTime > LOADING_IMAGE_SECONDS) s.due = 1;
        }
        if (s.fadingIn) {
            // Two units a second take the value from 0 to 1 in half a second, about 30 frames at
            // 60 frames a second. The fade-out below runs at the same rate.
            s.imageAlpha += 2.0f * dt;
            if (s.imageAlpha > 1.0f) {
                s.imageAlpha = 1.0f;
                s.fadingIn = 0;
            }
        } else if (s.due) {
            s.imageAlpha -= 2.0f * dt;
            if (s.imageAlpha < 0.0f) {
                // The index moves on only once the old image has reached zero, and the timer
                // restarts with it, so the next image begins its own fade-in with a full display
                // time.
                s.index++;
                s.imageAlpha = 0.0f;
                s.imageTime = 0.0f;
                s.due = 0;
                s.fadingIn = 1;
            }
        }
        // With no image left (or none at all) every image counts as shown.
        if (s.index >= count && ready) s.allShown = 1;
        if (ready) DrawLoadingImage(s.imageAlpha, s.fadingIn, s.index);
    } else {
        // Here one unit a second is taken off, so the image stays for about one second after due
        // is set, and allShown follows when the value reaches 0.
        if (s.due) s.imageAlpha -= dt;
        if (ready && !s.allShown) {
            DrawLoadingImage(s.imageAlpha, s.fadingIn, s.index);
            if (s.imageAlpha <= 0.0f) s.allShown = 1;
        }
        RenderStageEnd();
        RenderStageReset();
        // Both words set means the loader has finished its work and is waiting for the
        // acknowledge. The model fades over half a second, and the clamp to exactly 0 lets the
        // test further down stop drawing it.
        if (ready && done) {
            s.modelAlpha -= 2.0f * dt;
            if (s.modelAlpha < 0.0f) s.modelAlpha = 0.0f;
            const VxPad* pad = g_padPointers[0];
            bool press = (pad && (pad->pressed & kPadAccept)) || SoakRunning();
            if (press && !s.soundPlayed) {
                AudioPlayNameAt("SFX_MENUSELECT", nullptr);
                s.soundPlayed = 1;
            }
            // The press is remembered. If a game menu is ready at that moment, due stays unset and
            // the image starts to go on the first later frame without a menu, with no second press
            // needed.
            if (press) s.pressed = 1;
            // With no image to read, such as when the frontend is loaded, nothing waits for a
            // button and the screen moves on by itself.
            if (s.pressed || count == 0) {
                if (!GameMenusReady()) s.due = 1;
            } else if (!s.due) {
                // 65536 angle units are one full turn, so the prompt pulses once a second. Its
                // alpha swings between 80 - 48 = 32 and 80 + 48 = 128 and never vanishes
                // completely.
                s.promptPhase += dt * 65536.0f;
                if (s.promptPhase >= 65536.0f) s.promptPhase -= 65536.0f;
                f32 alpha = 80.0f + 48.0f * VxAngSin((VxAngle)s.promptPhase);
                Label("XtoContinue", ScreenIsWide() ? 0.18f : 0.23f, -0.8f, 0.55f, 0xFF, (u32)alpha);
            }
        }
        if (GuiExists() && g_shellGui.draw) g_shellGui.draw();
        if (GameMenusReady() && g_shellFrontend.menuDrawPrompts) g_shellFrontend.menuDrawPrompts(0);
    }

    // LoadLevel releases the materials and the texture as soon as it sees this word, so a few
    // frames without any image pass first. The equality test makes the store happen once per load.
    if (s.allShown && s.ackCounter < LOAD_ACK_FRAMES) {
        if (++s.ackCounter == LOAD_ACK_FRAMES) g_loadAcknowledge.store(1, std::memory_order_release);
    }

    // In the start-up sequence the model appears only after the last image; in the other mode it
    // is drawn together with the image until it has faded out.
    if ((!g_startupImagesMode || s.allShown) && s.modelAlpha != 0.0f) {
        RenderStageEnd();
        RenderStageReset();
        DrawLoadingModel(s.modelAlpha);
        if (!done) Label("Loading", -0.15f, -0.8f, 0.6f, 0xFF, 128);
    }

    RenderStageEnd();
    ShellFrameEnd();
}

// Adds a material to the loader's list. Null materials and those beyond LOADING_IMAGES_MAX are
// dropped, so the counted slots have no gaps. Relaxed order is enough because the ready word
// publishes the list as a whole.
void CountImage(ShellMaterial material) {
    s32 n = g_loadingImages.count.load(std::memory_order_relaxed);
    if (!material || n >= LOADING_IMAGES_MAX) return;
    g_loadingImages.materials[n] = material;
    g_loadingImages.count.store(n + 1, std::memory_order_relaxed);
}

const char* RequestedLevelName() {
    // While a load runs the current level belongs to the loader; the level
    // it is setting up is the requested one.
    const LevelRecord* r = (g_levelState.gameFlags & GAME_FLAG_LOADING) ? nullptr : g_currentLevel;
    // Also used without the worker, where the loading flag is not set: ReleaseLevelScenes has
    // cleared the current level after the last session, so the lookup goes by the index of the
    // level to come.
    if (!r && g_shellLevel.levelRecordOfIndex) r = g_shellLevel.levelRecordOfIndex(g_levelState.currentLevelIndex);
    return r ? r->name : nullptr;
}

}  // namespace

// ---- frame bracket and hand-shake helpers ---------------------------------------

// ---- the run loop ------------------------------------------------------------------

void RunGameSetup() {
    LevelState& ls = g_levelState;
    g_shellCamera = ShellCamera{};
    g_shellCamera.fieldOfView = 0.75f;
    g_shellCamera.aspect = 0.75f;
    g_shellCamera.nearPlane = 0.3f;
    g_shellCamera.farPlane = 6000.0f;
    g_shellCamera.colour[0] = g_shellCamera.colour[1] = g_shellCamera.colour[2] = 1.0f;
    g_shellCamera.extra[2] = g_shellCamera.extra[3] = 1.0f;
    if (g_shellRender.cameraSet) g_shellRender.cameraSet(&g_shellCamera);
    if (!ls.configFileName) ls.configFileName = "Brindlemark.cfg";
    ls.backgroundColour = kBlack;

    LevelStateMemMarkStart();
    g_debugPause = 0;
    if (g_shellFx.particleSetDataPaths) g_shellFx.particleSetDataPaths("misc", "general", nullptr, "misc", "Level", nullptr);
    LevelStateMemMarkEnd("Editors");

    LevelStateMemMarkStart();
    if (g_shellGui.create && g_shellGui.create(3)) {
        if (g_shellGui.setScriptMode) g_shellGui.setScriptMode(ls.guiSourceMode);
        if (g_shellFrontend.registerGameFunctions) g_shellFrontend.registerGameFunctions();
        if (g_shellHud.registerGuiFunctions) g_shellHud.registerGuiFunctions();
        if (g_shellGui.clear) g_shellGui.clear();
    }
    LevelStateMemMarkEnd("GUIMaker");

    // The worker has to be started before RunSession, since the first LoadingScreen may queue the
    // loader on it.
    VxBGStart();
    if (!ls.startLevelName) {
        ls.gameFlags |= GAME_FLAG_FIRST_BOOT;
        PlayLangMovie("fmv\\$langMarrowick_Logo.pss");
        PlayLangMovie("fmv\\$langQL_Logo.pss");
    }
    if (ls.gameFlags & GAME_FLAG_FIRST_BOOT) {
        // Takes a block off the top of the main heap for the language GUI and lowers the heap end,
        // so the first level load cannot overwrite it. RunSession restores the saved end after
        // that load.
        g_savedHeapEnd = g_mainHeapEnd;
        // Rounds up to a multiple of 16: an address ending in 0x1234 becomes 0x1240. The block can
        // therefore be up to 15 bytes smaller than FIRST_BOOT_TOP_BLOCK.
        uintptr_t top = ((uintptr_t)g_mainHeapEnd - FIRST_BOOT_TOP_BLOCK + 15) & ~(uintptr_t)15;
        g_mainHeapEnd = (u8*)top;
        u8* block = g_mainHeapEnd;
        u8* blockEnd = g_savedHeapEnd;
        if (GuiExists() && g_shellGui.load) g_shellGui.load(2, &block, &blockEnd, "GUI\\game_language.gui", 0);
    }
    if (g_shellFrontend.frontEndCreateSharedMaterials) g_shellFrontend.frontEndCreateSharedMaterials();
}

void RunGame() {
    RunGameSetup();
    for (;;) RunSession();
}

void RunSession() {
    LevelState& ls = g_levelState;
    LevelStateRequestPause(0);
    ls.gameFlags |= GAME_FLAG_CYCLE | GAME_FLAG_LEVEL_REQUESTED;
    LoadingScreen(LoadLevel, 0);
    LevelStateResetTimers();
    if (g_shellFrontend.optionsFromSettings) g_shellFrontend.optionsFromSettings();
    // Runs once, after the first load. The databank in the top block is unloaded before the heap
    // end is raised over it again, and the flag is cleared last so later sessions skip all of
    // this.
    if (ls.gameFlags & GAME_FLAG_FIRST_BOOT) {
        if (g_shellGui.unloadDatabank) g_shellGui.unloadDatabank(2);
        if (g_savedHeapEnd) g_mainHeapEnd = g_savedHeapEnd;
        g_savedHeapEnd = nullptr;
        PlayLangMovie("fmv\\$langKorvane_intro.pss");
        ls.gameFlags &= ~GAME_FLAG_FIRST_BOOT;
    }
    RunLevel();
    // The exit pass needs the level record, so it must come before ReleaseLevelScenes, which sets
    // g_currentLevel to null.
    LevelStateExitLevelPass(g_currentLevel, 1);
    LevelStateExit();
    ReleaseLevelScenes();
    // The pad pointer is saved and put back, so the player's pad stays the same whatever the play
    // reset does to the game state.
    VxPad* pad = g_gameState.pad;
    if (g_shellPlay.reset) g_shellPlay.reset();
    g_gameState.pad = pad;
    if (g_shellVehicle.routeTrafficReset) g_shellVehicle.routeTrafficReset();
}

// Returns only when the job has run and the fade-in frames have been shown, whether the job went
// to the worker or ran on the main thread. RunSession can therefore use the loaded level
// immediately afterwards.
void LoadingScreen(LoadJobFunc job, u32 argument) {
    LevelState& ls = g_levelState;
    // The frontend closes GUI windows and releases its materials as it goes:
    // here, on the main thread, before the loader's job can meet the frame
    // (the loader's own call then finds no frontend).
    if (FrontEndActive() && g_shellFrontend.frontEndShutdown) g_shellFrontend.frontEndShutdown();
    g_startupImagesMode = 0;
    if (!g_backgroundLoading) {
        LoadWithoutWorker(job, argument);
        return;
    }
    ScreenFrame s;
    if (g_globalInitPending.load(std::memory_order_acquire) && !ls.startLevelName) {
        g_startupImagesMode = 1;
        s.imageAlpha = 0.0f;
        s.fadingIn = 1;
    }
    // Has to be set before the job is queued: RequestedLevelName, called by the loader, uses this
    // flag to decide whether g_currentLevel still counts.
    ls.gameFlags |= GAME_FLAG_LOADING;
    g_loadArgument = argument;
    g_loadProgress.store(0, std::memory_order_relaxed);
    g_loadJobFinished.store(0, std::memory_order_relaxed);
    // The words of the last load are cleared before the new one starts, so
    // that no frame reads them as this load's.
    g_loadDone.store(0, std::memory_order_relaxed);
    g_loadAcknowledge.store(0, std::memory_order_relaxed);
    if (GuiExists()) {
        if (g_shellGui.showWindow) {
            g_shellGui.showWindow("Loading", 1);
            g_shellGui.showWindow("LoadingInfo", 1);
        }
        if (g_shellGui.closeAllExcept) g_shellGui.closeAllExcept("Loading");
    }
    LoadJobData data{job, argument};
    // When queueing fails the job has not run, so the loading flag is taken back and the same job
    // runs directly here. Otherwise the loop below would wait for a finished word that never
    // comes.
    if (!VxBGQueueData(LoadJobWork, LoadJobDone, &data, sizeof data)) {
        VX_WARNING("the level loader could not be queued on the worker; loading on the main thread");
        ls.gameFlags &= ~GAME_FLAG_LOADING;
        LoadWithoutWorker(job, argument);
        return;
    }
    if (g_shellRender.cameraSet) g_shellRender.cameraSet(&g_shellCamera);
    while (s.countdown != 0) LoadingScreenFrame(s);
    // Cleared only after the loop, when the job has finished and g_currentLevel no longer belongs
    // to the worker.
    ls.gameFlags &= ~GAME_FLAG_LOADING;
}

// Runs the job directly on the main thread between two runs of LOAD_FADEIN_FRAMES frames. The
// first run gets the Loading window onto the screen, because nothing is drawn while the job itself
// is busy.
void LoadWithoutWorker(LoadJobFunc job, u32 argument) {
    auto present = [](bool bootBegin) {
        if (bootBegin) LevelStateBootBegin();
        ShellFrameBegin();
        if (GuiExists() && g_shellGui.process) g_shellGui.process(GameFrameTime);
        if (HudExists() && g_shellHud.shown && g_shellHud.shown() && g_shellHud.update) g_shellHud.update();
        RenderStageBegin(1, 2, 1);
        RenderClear(kClearAll, LOADING_BACKGROUND, 1.0f);
        RenderStageEnd();
        if (GuiExists() && g_shellGui.draw) g_shellGui.draw();
        if (g_shellRender.drawQueue) g_shellRender.drawQueue(1);
        ShellFrameEnd();
    };
    if (GuiExists() && g_shellGui.showWindow) g_shellGui.showWindow("Loading", 1);
    for (int i = 0; i < LOAD_FADEIN_FRAMES; ++i) present(false);
    g_loaderOnMainThread = 1;
    if (job) job(argument);
    g_loaderOnMainThread = 0;
    // Set by hand, since LoadJobDone is called only for a job that went through the worker's
    // queue.
    g_loadJobFinished.store(1, std::memory_order_release);
    if (GuiExists()) {
        if (g_shellGui.closeAllExcept) g_shellGui.closeAllExcept(nullptr);
        if (g_shellGui.openWindow) g_shellGui.openWindow("Fadein", 1);
    }
    for (int i = 0; i < LOAD_FADEIN_FRAMES; ++i) present(true);
}

// The loader itself, run as the job by LoadingScreen. The images come first so the screen has
// something to show during the long part; then the heap is reset, the level is set up and its
// things are loaded. The returned value is the progress reached.
u32 LoadLevel(u32 argument) {
    (void)argument;
    LoadTimesLevelBegin();
    if (FrontEndActive() && g_shellFrontend.frontEndShutdown) g_shellFrontend.frontEndShutdown();
    g_gameState.ResetForLoad();
    AudioStopMusic();
    // Must come before InitGlobalsOnce: it tests the same pending word to choose between the
    // start-up images and the level's own image.
    LoadingImagesLoad();
    if (g_globalInitPending.load(std::memory_order_acquire)) InitGlobalsOnce();

    if (g_shellGui.databankReset) g_shellGui.databankReset(0);
    LevelHeapReset();

    LoaderProgress();
    LoaderStage("Level");
    // Settles g_currentLevel, which is read only afterwards. The record can still be null, so the
    // steps that use its fields test it first.
    SetupNextLevel(&g_heapCursor, g_mainHeapEnd);
    LevelRecord* record = g_currentLevel;
    if (record) {
        if (g_shellLevel.levelDataSetPath) g_shellLevel.levelDataSetPath(record->path);
        if (g_shellLevel.levelDataSetDataPath) g_shellLevel.levelDataSetDataPath(record->dataPath);
        if (g_shellLevel.levelDataSetThingsScene) g_shellLevel.levelDataSetThingsScene(record->thingsScene);
    }
    g_gameState.SetupSide(record && (record->levelFlags & LEVEL_FLAG_FACTION_A));

    LoaderProgress();
    LoaderStage("Level Pre Load");
    LevelStateLoadPass(record, &g_heapCursor, &g_mainHeapEnd);

    LoaderProgress();
    LoaderStage("Add Level Only");
    LevelStateEnter(&g_heapCursor, &g_mainHeapEnd);
    LevelStateEnterLevelPass(record, &g_heapCursor, &g_mainHeapEnd);

    if (thing* physMan = ThingFind(QL_PHYSOBJ)) {
        LevelStateMemMarkStart();
        if (g_shellWorld.loadLevelAreas) g_shellWorld.loadLevelAreas(physMan);
        LevelStateMemMarkEnd("PhysObjArenaInit");
    }

    if (record) record->levelHeapUsed = LevelHeapUsed();
    if (g_shellLevel.memWatchDump) g_shellLevel.memWatchDump();

    LoadTimesLevelEnd();
    // Must precede the wait. Outside the start-up sequence the screen lets its image go only after
    // it sees the load done, and acknowledges only after that; with the order reversed both sides
    // would wait for each other.
    g_loadDone.store(1, std::memory_order_release);
    // No loading-screen frame runs while the loader has the main thread.
    while (!g_loaderOnMainThread && !g_loadAcknowledge.load(std::memory_order_acquire)) OsSleep(LOAD_ACK_POLL_MS);

    // Allowed only now: before the acknowledge a frame could still be drawing with these
    // materials.
    LoadingImagesRelease();
    // The aspect reaches the prompt text's scale, the game camera's projection
    // and the HUD's layout, which the loading screen's frames read: it is set
    // between frames.
    VxBGOnMainThread([] {
        if (g_shellPlay.setScreenAspect) g_shellPlay.setScreenAspect(2);
    });
    LoaderProgress();
    LoaderStage("Done");
    return g_loadProgress.load(std::memory_order_acquire);
}

// Reads g_currentLevel only after levelSetUp, because ReleaseLevelScenes leaves it null between
// sessions. The level-requested flag is set in both cases; the frontend flag is only added here,
// never removed.
void SetupNextLevel(u8** cursor, u8* end) {
    LevelState& ls = g_levelState;
    if (g_shellLevel.levelSetUp) g_shellLevel.levelSetUp(ls.currentLevelIndex, cursor, end);
    if (g_currentLevel && LevelIsFrontEnd(g_currentLevel))
        ls.gameFlags |= GAME_FLAG_FRONTEND | GAME_FLAG_LEVEL_REQUESTED;
    else
        ls.gameFlags |= GAME_FLAG_LEVEL_REQUESTED;
}

// Frees the scenes through references to the record's own slots, so each slot becomes null and a
// second call frees nothing twice. The things scene is only forgotten, without a free of its own.
// Clearing g_currentLevel makes the next load look its level up by index.
void ReleaseLevelScenes() {
    LevelRecord* record = g_currentLevel;
    if (record) {
        for (VxScene*& scene : record->scenes) {
            if (scene && g_shellRender.sceneFree) g_shellRender.sceneFree(scene);
            scene = nullptr;
        }
        record->thingsScene = nullptr;
    }
    g_currentLevel = nullptr;
    if (g_shellWorld.collisionSetWorldNone) g_shellWorld.collisionSetWorldNone();
}

void RunLevel() {
    LevelState& ls = g_levelState;
    // An exit request left over from before the level started is dropped here; otherwise the loop
    // would end after its first frame.
    ls.levelExitRequest = 0;
    LevelStateRequestPause(0);
    if (g_gameState.activeCamera && g_shellFx.cameraSetLevelStart) g_shellFx.cameraSetLevelStart(g_gameState.activeCamera);
    ls.paused = 0;
    if (g_shellGui.openWindow) g_shellGui.openWindow("Fadein", 1);
    UpdateSunLight();
    VxSetFrameRateMode(kFrameRateLoading);
    // Runs at least one frame. An exit request is not lost while something holds the level: if it
    // comes while a menu is open, frames go on until the menu count is 0 and the exit-held flag is
    // clear, and then the loop ends.
    do {
        GameFrame();
        if (g_shellCreature.playerSwapStep) g_shellCreature.playerSwapStep();
    } while (!(ls.levelExitRequest && GameMenuCount() == 0 && !(ls.gameFlags & GAME_FLAG_EXIT_HELD)));
    ls.gameFlags &= ~(GAME_FLAG_MENU_PAUSE | GAME_FLAG_MENU_PAUSE_PREV);
    VxSetFrameRateMode(kFrameRateAfterLevel);
    LevelStateRequestPause(0);
    if (g_shellGui.closeAllExcept) g_shellGui.closeAllExcept(nullptr);
    for (int i = 0; i < LEVEL_BLACK_FRAMES; ++i) {
        RenderStageBegin(1, 2, 1);
        RenderClear(kClearAll, kBlack, 1.0f);
        RenderStageEnd();
        if (g_shellRender.drawQueue) g_shellRender.drawQueue(1);
    }
}

// Must be called with a frame open: it draws, ends that frame and begins the next, so the caller
// again has an open frame on return. LoadingScreenFrame, by contrast, opens and closes its own.
void DrawLoadingFrame() {
    LoadingModelsUpdate();
    if (thing* sound = g_soundManager.load(std::memory_order_acquire)) {
        if (g_shellSound.loadingDuckStep) g_shellSound.loadingDuckStep();
        sound->PreProcess(nullptr, nullptr);
    }
    RenderStageBegin(1, 2, 1);
    RenderClear(kClearAll, LOADING_BACKGROUND, 1.0f);
    PlaceLoadingCamera(g_shellCamera.aspect);
    LoadingLights();
    bool textScreen = g_shellHud.textScreenUp && g_shellHud.textScreenUp();
    if (textScreen && g_shellHud.drawTextScreen) g_shellHud.drawTextScreen(1.0f, 0);
    RenderStageEnd();
    RenderStageBegin(1, 2, 0x200);
    DrawLoadingModel(1.0f);
    if (!textScreen)
        Label("Loading", -0.15f, -0.8f, 0.6f, 0xFF, 128);
    else if (g_shellHud.textScreenFlags && (g_shellHud.textScreenFlags() & 0x400))
        Label("Loading", -0.65f, -0.7f, 0.75f, 128, 128);
    else
        Label("Loading", -0.18f, -0.66f, 0.9f, 128, 128);
    RenderStageEnd();
    ShellFrameEnd();
    ShellFrameBegin();
    FrameInput(0);
    if (g_shellAdvert.frame) g_shellAdvert.frame(GameFrameTime, 0);
}

// Works both inside and outside a frame. If one is open it is ended first and a new one is begun
// afterwards, so the caller's bracket stays balanced, even when n is 0.
void RenderEmptyFrames(int n) {
    bool open = g_inFrame != 0;
    if (open) ShellFrameEnd();
    for (int i = 0; i < n; ++i) {
        ShellFrameBegin();
        PresentEmptyStage();
        ShellFrameEnd();
    }
    if (open) ShellFrameBegin();
}

void PlayLangMovie(const char* name) {
    if (!name) return;
    char rewritten[VX_FILE_NAME_MAX];
    // When the suffix rewrite does not apply, the name is used as it was given.
    if (!VxFileRewriteSuffix(rewritten, name)) VxStrNCpy(rewritten, name, (int)sizeof rewritten);
    if (g_levelState.noMovies) return;
    char path[VX_FILE_NAME_MAX + 16];
    // For example, fmv\$langX.pss becomes fmv\MultiLang\X.pss. The replacement is five characters
    // longer than the marker, which the 16 extra bytes of the path buffer leave room for.
    VxStrIReplace(path, rewritten, "$lang", "MultiLang\\");
    if (g_shellSound.setMusicVolume) g_shellSound.setMusicVolume(0.0f, 1);
    PresentEmptyStage();
    PresentEmptyStage();
    g_gameState.pauseButtonDelay = 0.0f;
    if (SoakRunning()) g_soakSkipCounter = kSoakMovieFrames;
    u32 volume = g_shellEngine.movieVolume ? g_shellEngine.movieVolume() : 0;
    if (g_shellEngine.moviePlay)
        g_shellEngine.moviePlay(2, path, 3, 14, &volume, 4, 2, 7, MovieFrameCallback, 9, 1);
}

// Reads the input itself, as no game frame runs during a movie. It returns 2 when the movie is to
// be skipped and 0 otherwise; Start and Select skip, and a further button does so when the
// frontend accepts with it.
int MovieFrameCallback() {
    if (g_shellEngine.keyboardClearEdges) g_shellEngine.keyboardClearEdges();
    VxPadUpdate();
    FrameInput(1);
    u32 skip = kPadStart | kPadSelect;
    if (g_shellFrontend.frontEndAcceptWithX && g_shellFrontend.frontEndAcceptWithX()) skip |= kPadX;
    const VxPad* pad = g_padPointers[0];
    int result = ((pad && (pad->pressed & skip)) || g_soakSkipCounter == 1) ? 2 : 0;
    if (g_soakSkipCounter > 0) g_soakSkipCounter--;
    return result;
}

// ---- loading-screen images -------------------------------------------------------------

void LoadingImagesLoad() {
    LoadingImages& li = g_loadingImages;
    // With background loading off, LoadingScreen returns before it clears these words, so this is
    // where a load on the main thread gets rid of the previous load's values.
    g_loadDone.store(0, std::memory_order_release);
    g_loadAcknowledge.store(0, std::memory_order_release);
    li.count.store(0, std::memory_order_relaxed);
    li.textureId = 0;
    li.guiOwned = 0;
    li.models[0] = li.models[1] = nullptr;
    if (g_shellHud.factionModels) g_shellHud.factionModels(li.models);
    // Chosen here, not by the screen: the level list is the loader's (the
    // first load's configuration reader fills it).
    li.modelIndex = 0;
    if (const char* name = RequestedLevelName())
        for (const char* level : kSecondModelLevels)
            if (VxStrICmp(name, level) == 0) li.modelIndex = 1;

    if (g_globalInitPending.load(std::memory_order_acquire)) {
        // These materials come from the GUI, so LoadingImagesRelease must only forget them and not
        // release them.
        li.guiOwned = 1;
        if (g_shellGui.image)
            for (const char* name : kStartupImages) CountImage(g_shellGui.image(name));
    } else {
        LevelRecord* record =
            g_shellLevel.levelRecordOfIndex ? g_shellLevel.levelRecordOfIndex(g_levelState.currentLevelIndex) : nullptr;
        // The frontend has no image of its own. The count stays 0, and the loading screen then
        // goes on without asking for a button.
        if (record && VxStrICmp(record->name, "frontend") != 0) {
            const char* character = record->controllerScreenCharacter;
            // An empty name counts as missing. The level's start character is the fallback, and if
            // that is null too the file name simply ends after the underscore, plus _WS on a wide
            // screen.
            if (!character || !*character) character = record->startCharacter;
            char name[VX_FILE_NAME_MAX];
            std::snprintf(name, sizeof name, "gui\\gfx\\controllerScreens\\#LAN\\controllerscreen_%s%s",
                          character ? character : "", ScreenIsWide() ? "_WS" : "");
            const char* folder = g_shellGui.languageFolderText ? g_shellGui.languageFolderText() : nullptr;
            char localised[VX_FILE_NAME_MAX + 16];
            VxStrIReplace(localised, name, "#LAN", folder ? folder : "");
            // At the heap cursor, which the load does not move: the fill of
            // the level heap comes after and the texture keeps its own copy.
            u8* cursor = g_heapCursor;
            s32 id;
            // 0 means ask again. When the particle memory is used, the first call stops the
            // particles, the next four count down and the sixth loads the texture. A missing file
            // or a failed load gives -1 and ends the loop.
            while ((id = LoadImageTexture(localised, &cursor, g_mainHeapEnd)) == 0) {
            }
            if (id > 0) {
                // The two masks share no bit, so the order of clearing and setting does not
                // matter. Clearing 0xE and setting 0x1 leaves the lowest four bits at exactly 1.
                const u32 set = 0x100 | 0x400 | 0x2000 | 0x4000 | 0x10 | 0x20000 | 0x40000 | 0x1;
                const u32 cleared = 0x200 | 0x800 | 0x1000 | 0x8000 | 0x20 | 0x10000 | 0xE;
                const f32 white[3] = {1.0f, 1.0f, 1.0f};
                // Recorded before the material is made, so the texture is released later even if
                // the material could not be created.
                li.textureId = id;
                ShellMaterial m = g_shellRender.materialCreate2D
                                      ? g_shellRender.materialCreate2D(id, ~cleared, set | 0x3F000000, white, 0.999f)
                                      : nullptr;
                CountImage(m);
            }
        }
    }
    // Must stay the last store: it publishes the models, the materials and the count to the main
    // thread in one step.
    li.ready.store(1, std::memory_order_release);
}

void LoadingImagesRelease() {
    LoadingImages& li = g_loadingImages;
    // Cleared before anything is released, so that frames after this point neither draw the images
    // nor touch the models.
    li.ready.store(0, std::memory_order_release);
    if (!li.guiOwned) {
        if (li.textureId > 0 && g_shellRender.texRelease) g_shellRender.texRelease(li.textureId);
        int n = li.count.load(std::memory_order_relaxed);
        for (int i = 0; i < n && i < LOADING_IMAGES_MAX; ++i)
            if (li.materials[i] && g_shellRender.materialRelease) g_shellRender.materialRelease(li.materials[i]);
    }
    for (ShellMaterial& m : li.materials) m = nullptr;
    li.count.store(0, std::memory_order_relaxed);
    li.textureId = 0;
    li.guiOwned = 0;
    // Gives the borrowed particle memory back at once, without the countdown. A later
    // ParticleMemoryReturn then finds nothing lent and returns 1.
    if (g_particleLent) {
        if (g_shellFx.particleSystemRestart) g_shellFx.particleSystemRestart(nullptr, 0);
        g_particleLent = 0;
        g_particleCountdown = 0;
    }
}

void LoadingModelsUpdate() {
    LoadingImages& li = g_loadingImages;
    if (li.ready.load(std::memory_order_acquire)) {
        for (int i = 0; i < 2; ++i) {
            // Each model is prepared once. One that does not exist yet is passed over without
            // being marked, so the next frame tries it again.
            if (li.prepared[i] || !li.models[i]) continue;
            if (!g_shellRender.specialExists || !g_shellRender.specialExists(li.models[i])) continue;
            if (g_shellRender.specialPrepareModel) g_shellRender.specialPrepareModel(li.models[i]);
            li.prepared[i] = 1;
        }
    }
    // The phase runs from 0 to 1 and gives the model one turn a second: 0.9 plus 0.2 wraps to
    // about 0.1.
    li.spinPhase += GameFrameTimeRaw;
    if (li.spinPhase >= 1.0f) li.spinPhase -= 1.0f;
}

void DrawLoadingImage(f32 alpha, int fading, int index) {
    (void)alpha;
    (void)fading;
    LoadingImages& li = g_loadingImages;
    // The start-up sequence asks for index == count once its last image has gone, so an index past
    // the end is a normal case and draws nothing.
    if (index < 0 || index >= li.count.load(std::memory_order_relaxed) || index >= LOADING_IMAGES_MAX) return;
    ShellMaterial m = li.materials[index];
    if (!m || !g_shellRender.rect2DUV) return;
    static const f32 kFull[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    static const f32 kBorder[8] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    // On a wide screen the image is drawn 480 units wide in the middle, with 80 on each side. The
    // full-width rectangle behind it has the same texture point at all four corners, so the sides
    // get one flat colour taken from the image.
    if (g_startupImagesMode && ScreenIsWide()) {
        g_shellRender.rect2DUV(0, 0, 640, 224, 1.0f, kBorder, kGrey, m);
        g_shellRender.rect2DUV(80, 0, 480, 224, 1.0f, kFull, kGrey, m);
    } else {
        g_shellRender.rect2DUV(0, 0, 640, 224, 1.0f, kFull, kGrey, m);
    }
}

void DrawLoadingModel(f32 alpha) {
    LoadingImages& li = g_loadingImages;
    // The model's own narrow view; the camera the frames after keep (the
    // frontend draws its cube through it) goes back to the shell's aspect.
    const f32 aspect = g_shellCamera.aspect;
    PlaceLoadingCamera(0.56f);
    struct Restore {
        f32 aspect;
        // As a destructor this also runs on the early returns below, so the narrow aspect never
        // stays in the shared camera.
        ~Restore() { PlaceLoadingCamera(aspect); }
    } restore{aspect};
    // Turns the phase into angle units, 65536 to a turn: 0.25 gives 16384, a quarter turn.
    f32 turn = li.spinPhase * 65536.0f;
    if (turn >= 65536.0f) turn -= 65536.0f;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (g_levelState.loadingModelColourOn) std::memcpy(colour, g_levelState.loadingModelColour, sizeof colour);
    if (!li.ready.load(std::memory_order_acquire)) return;
    ShellSpecial model = li.models[li.modelIndex];
    if (!model || !g_shellRender.specialExists || !g_shellRender.specialExists(model)) return;
    f32 a = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    if (g_shellRender.specialDrawTurned) g_shellRender.specialDrawTurned(model, (s32)turn, colour, a);
}

// Returns a texture id above 0, -1 when the file is missing or cannot be loaded, or 0 when the
// caller must call again because the particle memory is still being emptied. The particle block is
// preferred; the heap at the cursor serves when the block is absent or too small.
s32 LoadImageTexture(const char* name, u8** cursor, u8* end) {
    char platformName[VX_FILE_NAME_MAX];
    VxFileMakePlatformName(platformName, name, "dds");
    s64 size = VxFileSize(platformName);
    if (size <= 0) return -1;
    u32 blockSize = 0;
    u8* block = g_shellFx.particleBlock ? g_shellFx.particleBlock(&blockSize) : nullptr;
    // The file plus 4096 bytes has to be smaller than the block. For a block of 1048576 bytes the
    // largest file that fits is 1044479 bytes. The sum is made in 64 bits so it cannot wrap.
    if (!block || (u64)size + kParticleSlack >= blockSize) {
        s32 id = g_shellRender.texLoad ? g_shellRender.texLoad(platformName, cursor, end) : 0;
        return id > 0 ? id : -1;
    }
    // The first call only stops and clears the particle system and starts the countdown; the block
    // is not written until the countdown has reached 0.
    if (!g_particleLent) {
        if (g_shellFx.particleSystemStop) g_shellFx.particleSystemStop();
        if (g_shellFx.particleSystemClear) g_shellFx.particleSystemClear();
        g_particleLent = 1;
        g_particleCountdown = kParticleCountdown;
        return 0;
    }
    if (g_particleCountdown > 0) {
        g_particleCountdown--;
        return 0;
    }
    // A local cursor, so a load into the particle block leaves the caller's heap cursor where it
    // was.
    u8* inBlock = block;
    s32 id = g_shellRender.texLoad ? g_shellRender.texLoad(platformName, &inBlock, block + blockSize) : 0;
    return id > 0 ? id : -1;
}

// Returns 1 once the particle system has its memory back, or never lent it, and 0 while it must be
// called again. From a countdown of 0 the first call sets 4, the next three count down, and the
// fifth restarts the particles and returns 1.
int ParticleMemoryReturn() {
    if (!g_particleLent) return 1;
    if (g_particleCountdown == 0) {
        g_particleCountdown = kParticleCountdown;
        return 0;
    }
    int was = g_particleCountdown--;
    if (was == 1) {
        if (g_shellFx.particleSystemRestart) g_shellFx.particleSystemRestart(nullptr, 0);
        g_particleLent = 0;
        return 1;
    }
    return 0;
}
