// The full-screen moments of a level as state machines in their windows'
// update: level complete, chapter complete, the chapter text with its
// mission picture, game over and mission failed, sub-mission complete. Each
// runs while its active byte is set; a finished state moves on at once
// unless it waits; at the end it clears its active byte, its HUD bit and
// the offer byte, marks the screen done and closes the HUD's fade window.
// While a screen runs the game is paused and the radar refuses blips.
//
// One walker runs every screen from its table of steps: a step is a short
// list of operations (music, pause, the black fade, a wait on a fader or the
// timer, a window opened or closed, a save) and the step after it. A wait
// that is not over ends the frame there, and the step runs again from its
// start next frame; a step may also end the frame once done. What one
// screen does that no other does is a function of that screen's, called as
// one operation. A step the table does not list runs as the first row.
#include <cstdio>

#include "game/hud/base/hudbits.h"
#include "game/hud/base/hudview.h"
#include "game/hud/windows/hudmap.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/screenwindows.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/completion.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/picturebuffer.h"
#include "game/shell/runloop.h"
#include "game/shell/savedata.h"
#include "game/shell/soundmgr.h"
#include "game/shell/worldhooks.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/audio.h"
#include "pc/d3dcore.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr u32 kPadAccept = 0x40;
constexpr u32 kPadStartSelect = 0x900;
constexpr int kKeySpace = 57;
// The Module Manager's module slots.
constexpr int kHudMissionSlots = 26;

void Music(const char* text) {
    if (g_soundMgr) g_soundMgr->MusicCommand(text);
}
void Pause(bool on) { LevelStateRequestPause(on ? 1 : 0); }
GuiWindowFader* Black() { return g_hudScreenLinks.hudFade; }
// A fader without its GUI window has nothing to wait for.
bool FaderDone(GuiWindowFader* f, u8 show) {
    if (!f || !f->window) return true;
    f->Step(show);
    return f->done != 0;
}
void BlackNow(bool dark, f32 duration = -1.0f) {
    GuiWindowFader* f = Black();
    if (!f) return;
    if (duration > 0.0f) f->duration = duration;
    if (dark)
        f->ShowNow();
    else
        f->HideNow();
}
void Open(const char* name) {
    if (GuiWindow* w = HudFindWindow(name))
        if (!w->IsOpen()) w->Open(1);
}
void Close(const char* name, bool atOnce = false) {
    if (GuiWindow* w = HudFindWindow(name)) HudClose(w, atOnce ? 1 : 0);
}
void CloseAllButBlack() {
    if (g_guiManager) g_guiManager->CloseAllExcept(Black() ? Black()->window : nullptr);
}
void RadarBlock(bool on) {
    if (!g_radarManager) return;
    g_radarManager->blocked = on ? 1 : 0;
    if (on) g_radarManager->Reset();
}
void SaveRequest() {
    g_saveData.saveRequest = 1;
    g_saveData.state = SAVE_STATE_REQUESTED;
    g_saveData.writing = 1;
}
bool SaveBusy() { return g_saveData.saveRequest || g_saveData.writing; }
// The soak test saves nothing (nor does a run without memory cards).
bool SoakTest() { return (g_levelState.debugBits & DEBUG_NO_MEMCARD) != 0; }
u32 Pressed() {
    const VxPad* pad = g_gameState.pad;
    return pad ? pad->pressed : 0;
}
void Sfx(s32 id) {
    if (g_shellWorld.sfxPlay) g_shellWorld.sfxPlay(id, 1.0f);
}
// The end every screen shares.
void Finish(u64 bit) {
    HudLinkedFlag(bit, false);
    if (u8* o = g_hudScreenLinks.offer) *o = 0;
    if (u8* c = g_hudScreenLinks.screenClosed) *c = 1;
    if (u8* s = g_hudScreenLinks.screen) *s = 0;
    if (GuiWindowFader* f = Black()) {
        f->open = 0;
        HudClose(f->window, 0);
    }
}
bool Waited(f32* timer, f32 seconds) {
    *timer += g_hudPrevFrameTime;
    return *timer >= seconds;
}
bool NameHas(const char* name, const char* part) {
    if (!name || !part) return false;
    for (const char* p = name; *p; ++p) {
        int i = 0;
        while (part[i] && p[i] && (p[i] | 0x20) == (part[i] | 0x20)) ++i;
        if (!part[i]) return true;
    }
    return false;
}
// The story's level after the current one (the level its completion
// unlocks); null when the story ends here.
const char* NextLevelName() {
    const LevelRecord* next = LevelUnlockedBy(g_currentLevel);
    return next ? next->name : nullptr;
}
// The level's award for all four challenges of its hub done, 0 for a level
// without one.
s32 ChallengeAwardFlag(const char* level) {
    static const struct {
        const char* name;
        s32 flag;
    } kLevels[] = {{"demotranquility", 1}, {"tranquility2", 3}, {"hooverint", 5},    {"city", 7},
                   {"qatar", 10},          {"sentraxtranquility", 12}, {"airbase", 14}, {"inthecity", 16}};
    if (!level) return 0;
    for (const auto& l : kLevels)
        if (VxStrICmp(l.name, level) == 0) return l.flag;
    return 0;
}
// The first mission module with a challenge record: its four 2-bit states
// all 3 (completed) award the level's challenge flag.
void AwardChallenges() {
    if (!g_shellMission.moduleProgress) return;
    for (int slot = 0; slot < kHudMissionSlots; ++slot) {
        u32 subMissions[5], states = 0;
        if (!g_shellMission.moduleProgress(slot, subMissions, &states)) continue;
        if ((states & 0xff) == 0xff)
            if (const s32 flag = ChallengeAwardFlag(g_currentLevel ? g_currentLevel->name : nullptr)) AwardFlagSet(flag);
        return;
    }
}
bool NewBonusItems() {
    BonusContent* b = BonusContentGet();
    if (!b || !b->HasNew()) return false;
    b->ClearNewMarks();
    return true;
}

}  // namespace

namespace {

// ---- the walker --------------------------------------------------------------------------

enum ScreenOpKind : u8 {
    SO_NONE = 0,
    SO_MUSIC,        // text: the music command
    SO_PAUSE,        // value: 1 pauses, 0 goes on
    SO_BLACK,        // value: 1 dark, 0 clear, at once; seconds above 0 set the fade's duration
    SO_WAIT_BLACK,   // value: the show byte the HUD's fade steps towards
    SO_WAIT_TITLE,   // value: the show byte the screen's own title fader steps towards
    SO_TIMER,        // the timer back to 0
    SO_WAIT,         // seconds: on the timer
    SO_WAIT_ACCEPT,  // the accept button (the soak test does not wait)
    SO_OPEN,         // text: a HUD window
    SO_CLOSE,        // text: a HUD window, animated
    SO_CLOSE_ALL,    // every window but the black
    SO_SAVE,         // a save requested
    SO_WAIT_SAVE,    // until the save is written
    SO_RADAR,        // value: 1 blocks the radar, 0 lets it go
    SO_SOUND,        // text: a sound at no position
    SO_FADE,         // value: the screen fade's third value (white over 1, 1)
    SO_STEP,         // value: the step set at once (a window closing may move it on)
    SO_CALL,         // the screen's own operation
};

// What a screen's own operation answers: the step that follows, or one of
// these.
constexpr int kStay = -1;  // the frame ends, the step unchanged
constexpr int kGoOn = -2;  // the step's next operation
constexpr int kEnd = -3;   // the step's next is taken and the frame ends

using ScreenCall = int (*)(HUDWindow* window);

struct ScreenOp {
    ScreenOpKind kind;
    const char* text;
    f32 value;
    f32 seconds;
    ScreenCall call;
};

constexpr ScreenOp MusicOp(const char* text) { return {SO_MUSIC, text, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp PauseOp(bool on) { return {SO_PAUSE, nullptr, on ? 1.0f : 0.0f, 0.0f, nullptr}; }
// seconds <= 0 keeps the fade's duration.
constexpr ScreenOp BlackOp(bool dark, f32 seconds = -1.0f) {
    return {SO_BLACK, dark ? "dark" : nullptr, seconds, 0.0f, nullptr};
}
constexpr ScreenOp WaitBlack(u8 show) { return {SO_WAIT_BLACK, nullptr, (f32)show, 0.0f, nullptr}; }
constexpr ScreenOp WaitTitle(u8 show) { return {SO_WAIT_TITLE, nullptr, (f32)show, 0.0f, nullptr}; }
constexpr ScreenOp TimerOp() { return {SO_TIMER, nullptr, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp WaitOp(f32 seconds) { return {SO_WAIT, nullptr, 0.0f, seconds, nullptr}; }
constexpr ScreenOp WaitAccept() { return {SO_WAIT_ACCEPT, nullptr, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp OpenOp(const char* name) { return {SO_OPEN, name, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp CloseOp(const char* name) { return {SO_CLOSE, name, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp CloseAllOp() { return {SO_CLOSE_ALL, nullptr, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp SaveOp() { return {SO_SAVE, nullptr, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp WaitSave() { return {SO_WAIT_SAVE, nullptr, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp RadarOp(bool block) { return {SO_RADAR, nullptr, block ? 1.0f : 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp SoundOp(const char* name) { return {SO_SOUND, name, 0.0f, 0.0f, nullptr}; }
constexpr ScreenOp FadeOp(f32 third) { return {SO_FADE, nullptr, third, 0.0f, nullptr}; }
constexpr ScreenOp StepNow(int step) { return {SO_STEP, nullptr, (f32)step, 0.0f, nullptr}; }
constexpr ScreenOp CallOp(ScreenCall call) { return {SO_CALL, nullptr, 0.0f, 0.0f, call}; }

constexpr int kScreenOps = 6;
constexpr s16 kKeepStep = -1;  // next: the step as the operations left it

// Steps first..last run the operations, then the screen takes the next step
// and, with stop, ends its frame.
struct ScreenStep {
    s16 first, last;
    ScreenOp ops[kScreenOps];
    s16 next;
    bool stop;
};

struct ScreenRun {
    HUDWindow* window;
    s32* step;
    f32* timer;
    GuiWindowFader* title;  // null for a screen without one
};

// Runs one operation; false when the frame ends there.
bool RunOp(const ScreenRun& run, const ScreenOp& op, s32* next) {
    switch (op.kind) {
        case SO_NONE: return true;
        case SO_MUSIC: Music(op.text); return true;
        case SO_PAUSE: Pause(op.value != 0.0f); return true;
        case SO_BLACK: BlackNow(op.value != 0.0f, op.seconds); return true;
        case SO_WAIT_BLACK: return FaderDone(Black(), (u8)op.value);
        case SO_WAIT_TITLE: return FaderDone(run.title, (u8)op.value);
        case SO_TIMER: *run.timer = 0.0f; return true;
        case SO_WAIT: return Waited(run.timer, op.seconds);
        case SO_WAIT_ACCEPT: return (Pressed() & kPadAccept) || g_levelState.soakTest;
        case SO_OPEN: Open(op.text); return true;
        case SO_CLOSE: Close(op.text); return true;
        case SO_CLOSE_ALL: CloseAllButBlack(); return true;
        case SO_SAVE: SaveRequest(); return true;
        case SO_WAIT_SAVE: return !SaveBusy();
        case SO_RADAR: RadarBlock(op.value != 0.0f); return true;
        case SO_SOUND: AudioPlayNameAt(op.text, nullptr); return true;
        case SO_FADE:
            if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, op.value);
            return true;
        case SO_STEP: *run.step = (s32)op.value; return true;
        case SO_CALL: {
            const int r = op.call(run.window);
            if (r == kStay) return false;
            if (r == kEnd) {
                if (*next != kKeepStep) *run.step = *next;
                return false;
            }
            if (r >= 0) *next = r;
            return true;
        }
    }
    return true;
}

// The screen's steps until one ends the frame, at most guard of them (a
// table that loops without waiting stops there).
template <int N>
void WalkScreen(const ScreenRun& run, const ScreenStep (&steps)[N], int guard) {
    for (int g = 0; g < guard; ++g) {
        const ScreenStep* row = &steps[0];
        for (const ScreenStep& s : steps)
            if (*run.step >= s.first && *run.step <= s.last) {
                row = &s;
                break;
            }
        s32 next = row->next;
        for (const ScreenOp& op : row->ops)
            if (!RunOp(run, op, &next)) return;
        if (next != kKeepStep) *run.step = next;
        if (row->stop) return;
    }
}

}  // namespace

// ---- the chapter text and its picture -------------------------------------------------------

namespace {

// The mission picture's file by level: the language's folder, the level's
// part and, but for the two boss levels, the objective's number. The word's
// low-left flag for the first five levels.
u32 ChapterPictureName(char* out, int size) {
    static const struct {
        const char* level;
        const char* part;
        bool lowLeft, numbered;
    } kLevels[] = {
        {"demotranquility", "tranq1_ch", true, true}, {"tranquility2", "tranq2_ch", true, true},
        {"hooverint", "hooverint_ch", true, true},    {"city", "lu_city_ch", true, true},
        {"LumrCityBoss", "LU_CityBoss", true, false}, {"qatar", "Qatar_ch", false, true},
        {"sentraxtranquility", "TranqB_ch", false, true}, {"airbase", "Airbase_ch", false, true},
        {"inthecity", "MO_City_ch", false, true},     {"MrviCityBoss", "MO_CityBoss", false, false},
    };
    const char* level = g_currentLevel ? g_currentLevel->name : nullptr;
    const char* part = "";
    u32 flag = 0;
    bool numbered = false;
    for (const auto& l : kLevels)
        if (level && VxStrICmp(l.level, level) == 0) {
            part = l.part;
            flag = l.lowLeft ? kChapterPictureLowLeft : 0;
            numbered = l.numbered;
        }
    char number[16] = "";
    if (numbered && g_hudScreenLinks.objectiveIndex) g_hudScreenLinks.objectiveIndex(number, sizeof number);
    std::snprintf(out, (size_t)size, "gui\\gfx\\missionscreens\\%s%s%s", LevelStateLanguageFolder(0), part, number);
    return flag;
}

}  // namespace

void ChapterTextWindow::ReleasePicture() {
    if (pictureMaterial) VxMaterialRelease(pictureMaterial);
    if (pictureTexture > 0) VxTexRelease((VxTexId)pictureTexture);
    pictureMaterial = nullptr;
    pictureTexture = 0;
}

namespace {

// ---- level complete -------------------------------------------------------------------------

int LevelCompleteRequest(HUDWindow*) {
    if (u64* r = g_hudScreenLinks.requested) *r = (*r & HUD_BIT_KEPT) | HUD_BIT_LEVEL_COMPLETE;
    return kGoOn;
}
int LevelScoreText(HUDWindow*) {
    if (char* t = g_hudScreenLinks.levelScoreText)
        std::snprintf(t, (size_t)g_hudScreenLinks.levelScoreTextSize, "%d", (int)g_gameState.ShownScore());
    return kGoOn;
}
int LevelScoreShown(HUDWindow* w) {
    static_cast<LevelCompleteWindow*>(w)->scoreShown = 1;
    return kGoOn;
}
int LevelFlagAward(HUDWindow*) {
    AwardLevelFlag();
    return kGoOn;
}
// The credits after a boss level, else the next level of the faction (the
// frontend after the last).
int LevelCompleteEnd(HUDWindow* w) {
    if (u8* d = g_hudScreenLinks.levelDone) *d = 1;
    Music("outmission ACTION generic QUIET generic STOP");
    const char* here = g_currentLevel ? g_currentLevel->name : nullptr;
    if (NameHas(here, "Boss")) {
        PlayLangMovie("FMV\\$langCredits.pss");
        if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, 1.0f);
        LevelRequestByName("FrontEnd");
    } else {
        const char* next = NextLevelName();
        LevelRequestByName(!next || (here && VxStrICmp(next, here) == 0) ? "FrontEnd" : next);
    }
    Finish(HUD_BIT_LEVEL_COMPLETE);
    Pause(false);
    static_cast<LevelCompleteWindow*>(w)->active = 0;
    return kStay;
}

// Step 10 waits for LevelCompleteContinuePressed, 12 for
// LevelCompleteScreenClosed. The screen's closing may say at once that it is
// closed (a window without a closing animation does): the step 13 it sets
// stands.
const ScreenStep kLevelComplete[] = {
    {0, 0, {MusicOp("INMISSION STOPSOFT"), PauseOp(true), CallOp(LevelCompleteRequest), BlackOp(true, 2.0f)}, 1, false},
    {1, 1, {WaitBlack(1)}, 2, false},
    {2, 2, {TimerOp(), CallOp(LevelScoreText), OpenOp("levelCompleteScreen"), OpenOp("levelCompleteText")}, 3, false},
    {3, 3, {CallOp(LevelScoreShown), MusicOp("CLEARFADE QUIET tag1 PLAYONCE QUIET")}, 4, false},
    {4, 6, {TimerOp(), CallOp(LevelFlagAward)}, 9, false},
    {9, 9, {TimerOp(), OpenOp("ContinueToStartButton")}, 10, true},
    {10, 10, {}, kKeepStep, true},
    {11, 11, {StepNow(12), CloseOp("levelCompleteScreen"), CloseOp("levelCompleteText"), BlackOp(true)}, kKeepStep, true},
    {12, 12, {}, kKeepStep, true},
    {13, 13, {}, 16, false},
    {14, 14, {TimerOp(), CloseAllOp(), SaveOp()}, 15, true},
    {15, 15, {WaitSave()}, 16, false},
    {16, 16, {CallOp(LevelCompleteEnd)}, kKeepStep, true},
};

// ---- chapter complete -----------------------------------------------------------------------

// The black going and the title coming together: both step every frame.
int ChapterTitleIn(HUDWindow* w) {
    const bool black = FaderDone(Black(), 0);
    const bool title = FaderDone(&static_cast<ChapterCompleteWindow*>(w)->fader, 1);
    return black && title ? kGoOn : kStay;
}
int GabiStore(HUDWindow*) {
    if (g_hudScreenLinks.gabiStore) g_hudScreenLinks.gabiStore();
    return kGoOn;
}
// A scripted camera path plays on through the screen.
int ChapterCount(HUDWindow*) {
    LevelObjectivesCount();
    if (!HudCameraPathRunning()) Pause(true);
    return kGoOn;
}
int ChapterUnlocks(HUDWindow*) {
    LevelObjectivesCount();
    if (HudChapterMissionsDone()) {
        LevelEndUnlocks unlocks{};
        LevelsUnlockedByCurrent(&unlocks);
    }
    return NewBonusItems() ? 17 : 21;
}
// The soak test saves nothing.
int ChapterSaveOrNot(HUDWindow*) {
    if (!SoakTest()) return 19;
    CloseAllButBlack();
    return 25;
}
int ChapterCompleteEnd(HUDWindow* w) {
    Pause(false);
    static_cast<ChapterCompleteWindow*>(w)->active = 0;
    Close("UnlockScreen", true);
    Close("ContinueWindow", true);
    Music("outmission ACTION generic QUIET generic STOP");
    VxPcCaptureScreen(256, 0);
    RadarBlock(false);
    Finish(HUD_BIT_CHAPTER_COMPLETE);
    return kStay;
}

const ScreenStep kChapterComplete[] = {
    {0, 0, {BlackOp(false, 2.0f), TimerOp(), MusicOp("CLEARFADE QUIET tag1 PLAYONCE QUIET")}, 1, false},
    {1, 1, {WaitBlack(1)}, 2, false},
    {2, 2, {TimerOp()}, 3, false},
    {3, 3, {WaitOp(0.5f)}, 4, false},
    {4, 4, {BlackOp(true, 3.0f)}, 5, false},
    {5, 5, {CallOp(ChapterTitleIn)}, 6, true},
    {6, 9, {WaitTitle(1), TimerOp()}, 10, false},
    {10, 11, {WaitOp(1.5f)}, 12, false},
    {12, 12, {BlackOp(false, 3.0f), TimerOp()}, 13, false},
    {13, 13, {WaitBlack(1), CallOp(GabiStore)}, 14, false},
    {14, 14, {TimerOp(), RadarOp(true)}, 15, false},
    {15, 15, {CallOp(ChapterCount)}, 16, false},
    {16, 16, {CallOp(ChapterUnlocks)}, 21, false},
    {17, 17, {TimerOp(), OpenOp("UnlockScreen"), SoundOp("UnLock")}, 18, true},
    {18, 18, {WaitOp(2.0f)}, 21, false},
    {21, 21, {TimerOp(), OpenOp("ContinueWindow")}, 22, true},
    {22, 22, {WaitAccept(), SoundOp("SFX_MENUSELECT"), BlackOp(false), CallOp(ChapterSaveOrNot)}, 19, false},
    {19, 19, {TimerOp(), CloseAllOp(), SaveOp()}, 20, true},
    {20, 20, {WaitSave()}, 25, false},
    {25, 25, {CallOp(ChapterCompleteEnd)}, kKeepStep, true},
};

// ---- the chapter text and its picture -------------------------------------------------------

ChapterTextWindow* Text(HUDWindow* w) { return static_cast<ChapterTextWindow*>(w); }

int ScoreStore(HUDWindow*) {
    if (g_hudScreenLinks.scoreStore) g_hudScreenLinks.scoreStore();
    return kGoOn;
}
// The chapter's picture loaded into a material of its own; a missing one
// (or no material for it) goes on without.
int ChapterPictureLoad(HUDWindow* w) {
    ChapterTextWindow* t = Text(w);
    t->pictureWord = 31;
    if (t->pictureState != 0) return kStay;  // the last picture's buffer is still held
    t->pictureTold = 0;
    char name[160];
    t->pictureWord |= ChapterPictureName(name, sizeof name);
    const s32 texture = PictureLoad(name);
    if (texture < 0) {
        FaderDone(Black(), 1);
        t->pictureState = 0xff;
        return kGoOn;
    }
    t->pictureMaterial = VxMaterialAlloc(1);
    if (!t->pictureMaterial) {
        VxTexRelease((VxTexId)texture);
        t->pictureState = -1;
        return kGoOn;
    }
    for (f32& c : t->pictureMaterial->diffuse) c = 1.0f;
    HudOverlayFlags(t->pictureMaterial, texture);
    t->pictureTexture = texture;
    t->pictureState = 1;
    return kGoOn;
}
int ChapterStartTime(HUDWindow* w) {
    Text(w)->startTime = g_levelState.levelTime;
    return kGoOn;
}
// The picture up until the accept button; then (or with no picture) the
// game goes on once and the picture's buffer is let go.
int ChapterPictureShown(HUDWindow* w) {
    ChapterTextWindow* t = Text(w);
    if (t->pictureState == -1) {
        if (PictureRelease()) {
            t->pictureState = 0;
            BlackNow(false);
        }
        return kStay;
    }
    if (t->pictureState == 0) return kGoOn;
    if (t->pictureState == 1) {
        t->pictureWord = (t->pictureWord & kChapterPictureLowLeft) | (((t->pictureWord & 0x3ff) + 1) & 0x3ff);
        if (!(Pressed() & kPadAccept) && !g_levelState.soakTest) return kStay;
    }
    if (!t->pictureTold) {
        AudioPlayNameAt("SFX_MENUSELECT", nullptr);
        Pause(false);
        t->pictureTold = 1;
    }
    t->ReleasePicture();
    t->pictureState = 0xff;
    if (PictureRelease()) t->pictureState = 0;
    return kStay;
}
int ChapterTextEnd(HUDWindow* w) {
    ChapterTextWindow* t = Text(w);
    t->pictureState = 0;
    if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, 1.0f);
    Finish(HUD_BIT_CHAPTER_TEXT);
    t->Reset(Black());
    t->active = 0;
    if (GuiWindowFader* f = Black()) f->elapsed -= GameFrameTime;
    return kStay;
}

// Steps 3 and 4 play no movie and pass at once: the shell has no movie by a
// chapter's index.
const ScreenStep kChapterText[] = {
    {0, 0, {BlackOp(false, 2.0f), TimerOp()}, 1, false},
    {1, 1, {WaitBlack(1)}, 2, false},
    {2, 2, {CallOp(ScoreStore), TimerOp()}, 3, true},
    {3, 4, {}, 5, false},
    {5, 5, {TimerOp()}, 6, false},
    {6, 6, {CallOp(ChapterPictureLoad)}, 7, false},
    {7, 7, {TimerOp()}, 8, false},
    {8, 8, {WaitOp(0.25f), PauseOp(true), CallOp(ChapterStartTime)}, 9, false},
    {9, 9, {CallOp(ChapterPictureShown)}, 10, false},
    {10, 10, {CallOp(ChapterTextEnd)}, kKeepStep, true},
};

// ---- game over and mission failed -----------------------------------------------------------

MissionFailedWindow* Failed(HUDWindow* w) { return static_cast<MissionFailedWindow*>(w); }
bool GameOver(HUDWindow* w) { return Failed(w)->variant == 0; }

int FailedTitleHeld(HUDWindow* w) { return Waited(&Failed(w)->timer, GameOver(w) ? 5.0f : 2.0f) ? kGoOn : kStay; }
int FailedBlackGoes(HUDWindow* w) {
    BlackNow(false, GameOver(w) ? 2.0f : -1.0f);
    return kGoOn;
}
// Mission failed plays its sound and opens its prompt a frame later.
int FailedSound(HUDWindow* w) {
    if (GameOver(w)) return kGoOn;
    Sfx(212);
    return kEnd;
}
// Game over goes on with start, select, accept or the space key; mission
// failed with accept, from the frame after its prompt opened.
int FailedPrompt(HUDWindow* w) {
    MissionFailedWindow* f = Failed(w);
    const bool over = GameOver(w);
    if (!f->promptOpen) {
        if (f->continueWindow && !f->continueWindow->IsOpen()) f->continueWindow->Open(1);
        f->promptOpen = 1;
        if (!over) return kStay;
    }
    const u32 p = Pressed();
    const bool go =
        over ? ((p & (kPadStartSelect | kPadAccept)) || VxInputKeyPressed(kKeySpace)) : (p & kPadAccept) != 0;
    if (!go) return kStay;
    AudioPlayNameAt("SFX_MENUSELECT", nullptr);
    return kGoOn;
}
int FailedPromptCloses(HUDWindow* w) {
    if (GuiWindow* c = Failed(w)->continueWindow) HudClose(c, 0);
    return kGoOn;
}
int FailedAfterTitle(HUDWindow* w) { return GameOver(w) ? 12 : 10; }
int GameOverBlack(HUDWindow* w) {
    if (GameOver(w)) BlackNow(true, 2.0f);
    return kGoOn;
}
int FailedEnd(HUDWindow* w) {
    Music("outmission ACTION generic QUIET generic");
    Failed(w)->active = 0;
    if (u64* r = g_hudScreenLinks.requested) *r = (*r & HUD_BIT_KEPT) | HUD_DEFAULT_SET;
    g_gameState.ClearScoreTarget();
    RadarBlock(false);
    Finish(0);
    return kStay;
}

const ScreenStep kMissionFailed[] = {
    {0, 0, {MusicOp("CLEARFADE QUIET tag2 PLAYONCE QUIET")}, 1, false},
    {1, 1, {WaitTitle(1), TimerOp()}, 2, false},
    {2, 3, {CallOp(FailedTitleHeld)}, 4, false},
    {4, 4, {CallOp(FailedBlackGoes)}, 5, false},
    {5, 5, {WaitBlack(1)}, 6, false},
    {6, 6, {CallOp(GabiStore), PauseOp(true), TimerOp(), RadarOp(true), CallOp(FailedSound)}, 7, false},
    {7, 7, {CallOp(FailedPrompt)}, 8, false},
    {8, 8, {CallOp(FailedPromptCloses)}, 9, false},
    {9, 9, {WaitTitle(0), PauseOp(false), TimerOp(), CallOp(FailedAfterTitle)}, 12, false},
    {10, 10, {WaitOp(2.0f)}, 12, false},
    {12, 12, {CallOp(GameOverBlack)}, 13, false},
    {13, 13, {WaitBlack(0)}, 16, false},
    {16, 16, {CallOp(FailedEnd)}, kKeepStep, true},
};

// ---- sub-mission complete -------------------------------------------------------------------

int SubTitleSecond(HUDWindow* w) {
    static_cast<SubMissionCompleteWindow*>(w)->fader.duration = 1.0f;
    return kGoOn;
}
int SubAwards(HUDWindow*) {
    AwardFlagSet(36);
    AwardChallenges();
    return NewBonusItems() ? 9 : 11;
}
int SubSaveOrNot(HUDWindow*) { return SoakTest() ? 16 : 14; }
int SubEnd(HUDWindow* w) {
    Pause(false);
    static_cast<SubMissionCompleteWindow*>(w)->active = 0;
    Music("outmission ACTION generic QUIET generic STOP");
    RadarBlock(false);
    Finish(HUD_BIT_SUBMISSION_COMPLETE);
    return kStay;
}

// Step 12 waits for SubMissionCompleteContinuePressed.
const ScreenStep kSubMissionComplete[] = {
    {0, 0, {PauseOp(true), FadeOp(-1.0f), BlackOp(true, 2.0f)}, 1, false},
    {1, 1, {WaitBlack(1), TimerOp(), RadarOp(true)}, 3, false},
    {2, 3, {WaitOp(0.5f), CallOp(SubTitleSecond)}, 5, false},
    {4, 5, {WaitTitle(1), TimerOp()}, 7, false},
    {6, 7, {WaitOp(0.5f)}, 8, false},
    {8, 8, {CallOp(SubAwards)}, 11, false},
    {9, 9, {TimerOp(), OpenOp("UnlockScreen"), SoundOp("UnLock")}, 10, true},
    {10, 10, {WaitOp(2.0f)}, 11, false},
    {11, 11, {OpenOp("SubMissionContinue")}, 12, true},
    {12, 12, {}, kKeepStep, true},
    {13, 13, {CloseOp("SubMissionContinue"), CloseOp("UnlockScreen"), WaitTitle(0), CallOp(SubSaveOrNot)}, 14, false},
    {14, 14, {SaveOp()}, 15, true},
    {15, 15, {WaitSave()}, 16, false},
    {16, 16, {FadeOp(1.0f), TimerOp()}, 17, true},
    {17, 17, {WaitOp(0.5f), BlackOp(false)}, 18, false},
    {18, 18, {CallOp(SubEnd)}, kKeepStep, true},
};

}  // namespace

void LevelCompleteWindow::Update(int show, u8 hudOff) {
    if (scoreShown) HUDWindow::Update(show, hudOff);
    if (!active) return;
    SoundMgr::Duck(1, 0);
    WalkScreen({this, &step, &timer, nullptr}, kLevelComplete, 20);
}

void ChapterCompleteWindow::Update(int, u8) {
    if (!active) return;
    SoundMgr::Duck(1, 0);
    WalkScreen({this, &step, &timer, &fader}, kChapterComplete, 30);
}

void ChapterTextWindow::Update(int, u8) {
    if (!active) return;
    SoundMgr::Duck(1, 1);
    WalkScreen({this, &step, &timer, &fader}, kChapterText, 20);
}

void MissionFailedWindow::Update(int, u8) {
    if (!active) return;
    if (step < 11) SoundMgr::Duck(1, 0);
    WalkScreen({this, &step, &timer, &fader}, kMissionFailed, 20);
}

void SubMissionCompleteWindow::Update(int, u8) {
    if (!active) return;
    SoundMgr::Duck(1, 0);
    WalkScreen({this, &step, &timer, &fader}, kSubMissionComplete, 20);
}
