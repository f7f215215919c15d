// The full-screen moments of a level as state machines in their windows'
// update: level complete, chapter complete, the chapter text with its
// mission picture, game over and mission failed, sub-mission complete. Each
// runs while its active byte is set; a finished state moves on at once
// unless it waits; at the end it clears its active byte, its HUD bit and
// the offer byte, marks the screen done and closes the HUD's fade window.
// While a screen runs the game is paused and the radar refuses blips.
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
// The level after the current one among the levels of its faction; null
// when it is the last.
const char* NextLevelName() {
    if (!g_currentLevel) return nullptr;
    const s32 at = LevelIndexOfRecord(g_currentLevel);
    if (at < 0) return nullptr;
    const u32 faction = g_currentLevel->levelFlags & LEVEL_FLAG_FACTION_A;
    for (s32 i = at + 1;; ++i) {
        LevelRecord* r = LevelRecordOfIndex(i);
        if (!r) return nullptr;
        if ((r->levelFlags & LEVEL_FLAG_FACTION_A) == faction && LevelSetOfIndex(i) == LevelSetOfIndex(at))
            return r->name;
    }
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

// ---- level complete -------------------------------------------------------------------------

void LevelCompleteWindow::Update(int show, u8 hudOff) {
    if (scoreShown) HUDWindow::Update(show, hudOff);
    if (!active) return;
    SoundMgr::Duck(1, 0);
    for (int guard = 0; guard < 20; ++guard) {
        switch (step) {
            default:
                Music("INMISSION STOPSOFT");
                Pause(true);
                if (u64* r = g_hudScreenLinks.requested) *r = (*r & HUD_BIT_KEPT) | HUD_BIT_LEVEL_COMPLETE;
                BlackNow(true, 2.0f);
                step = 1;
                continue;
            case 1:
                if (!FaderDone(Black(), 1)) return;
                step = 2;
                continue;
            case 2:
                timer = 0.0f;
                if (char* t = g_hudScreenLinks.levelScoreText)
                    std::snprintf(t, (size_t)g_hudScreenLinks.levelScoreTextSize, "%d", (int)g_gameState.ShownScore());
                Open("levelCompleteScreen");
                Open("levelCompleteText");
                step = 3;
                continue;
            case 3:
                scoreShown = 1;
                Music("CLEARFADE QUIET tag1 PLAYONCE QUIET");
                step = 4;
                continue;
            case 4:
            case 5:
            case 6:
                timer = 0.0f;
                AwardLevelFlag();
                step = 9;
                continue;
            case 9:
                timer = 0.0f;
                Open("ContinueToStartButton");
                step = 10;
                return;
            case 10: return;  // LevelCompleteContinuePressed moves it on
            case 11:
                // The screen's closing may say at once that it is closed
                // (a window without a closing animation does): its step 13
                // stands.
                step = 12;
                Close("levelCompleteScreen");
                Close("levelCompleteText");
                BlackNow(true);
                return;
            case 12: return;  // LevelCompleteScreenClosed
            case 13: step = 16; continue;
            case 14:
                timer = 0.0f;
                CloseAllButBlack();
                SaveRequest();
                step = 15;
                return;
            case 15:
                if (SaveBusy()) return;
                step = 16;
                continue;
            case 16: {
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
                active = 0;
                return;
            }
        }
    }
}

// ---- chapter complete -----------------------------------------------------------------------

void ChapterCompleteWindow::Update(int, u8) {
    if (!active) return;
    SoundMgr::Duck(1, 0);
    for (int guard = 0; guard < 30; ++guard) {
        switch (step) {
            default:
                BlackNow(false, 2.0f);
                timer = 0.0f;
                Music("CLEARFADE QUIET tag1 PLAYONCE QUIET");
                step = 1;
                continue;
            case 1:
                if (!FaderDone(Black(), 1)) return;
                step = 2;
                continue;
            case 2:
                timer = 0.0f;
                step = 3;
                continue;
            case 3:
                if (!Waited(&timer, 0.5f)) return;
                step = 4;
                continue;
            case 4:
                BlackNow(true, 3.0f);
                step = 5;
                continue;
            case 5: {
                const bool black = FaderDone(Black(), 0);
                const bool title = FaderDone(&fader, 1);
                if (!black || !title) return;
                step = 6;
                return;
            }
            case 6:
            case 7:
            case 8:
            case 9:
                if (!FaderDone(&fader, 1)) return;
                timer = 0.0f;
                step = 10;
                continue;
            case 10:
            case 11:
                if (!Waited(&timer, 1.5f)) return;
                step = 12;
                continue;
            case 12:
                BlackNow(false, 3.0f);
                timer = 0.0f;
                step = 13;
                continue;
            case 13:
                if (!FaderDone(Black(), 1)) return;
                if (g_hudScreenLinks.gabiStore) g_hudScreenLinks.gabiStore();
                step = 14;
                continue;
            case 14:
                timer = 0.0f;
                RadarBlock(true);
                step = 15;
                continue;
            case 15:
                LevelObjectivesCount();
                // A scripted camera path plays on through the screen.
                if (!HudCameraPathRunning()) Pause(true);
                step = 16;
                continue;
            case 16: {
                LevelObjectivesCount();
                if (HudChapterMissionsDone()) {
                    LevelEndUnlocks unlocks{};
                    LevelsUnlockedByCurrent(&unlocks);
                }
                step = NewBonusItems() ? 17 : 21;
                continue;
            }
            case 17:
                timer = 0.0f;
                Open("UnlockScreen");
                AudioPlayNameAt("UnLock", nullptr);
                step = 18;
                return;
            case 18:
                if (!Waited(&timer, 2.0f)) return;
                step = 21;
                continue;
            case 21:
                timer = 0.0f;
                Open("ContinueWindow");
                step = 22;
                return;
            case 22:
                if (!(Pressed() & kPadAccept) && !g_levelState.soakTest) return;
                AudioPlayNameAt("SFX_MENUSELECT", nullptr);
                BlackNow(false);
                if (SoakTest()) {
                    CloseAllButBlack();
                    step = 25;
                    continue;
                }
                step = 19;
                continue;
            case 19:
                timer = 0.0f;
                CloseAllButBlack();
                SaveRequest();
                step = 20;
                return;
            case 20:
                if (SaveBusy()) return;
                step = 25;
                continue;
            case 25:
                Pause(false);
                active = 0;
                Close("UnlockScreen", true);
                Close("ContinueWindow", true);
                Music("outmission ACTION generic QUIET generic STOP");
                VxPcCaptureScreen(256, 0);
                RadarBlock(false);
                Finish(HUD_BIT_CHAPTER_COMPLETE);
                return;
        }
    }
}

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

void ChapterTextWindow::Update(int, u8) {
    if (!active) return;
    SoundMgr::Duck(1, 1);
    for (int guard = 0; guard < 20; ++guard) {
        switch (step) {
            default:
                BlackNow(false, 2.0f);
                timer = 0.0f;
                step = 1;
                continue;
            case 1:
                if (!FaderDone(Black(), 1)) return;
                step = 2;
                continue;
            case 2:
                if (g_hudScreenLinks.scoreStore) g_hudScreenLinks.scoreStore();
                timer = 0.0f;
                step = 3;
                return;
            case 3:
            case 4:
                // The chapter's movies play by index where the shell has them.
                step = 5;
                continue;
            case 5:
                timer = 0.0f;
                step = 6;
                continue;
            case 6: {
                pictureWord = 31;
                if (pictureState != 0) return;  // the last picture's buffer is still held
                pictureTold = 0;
                char name[160];
                pictureWord |= ChapterPictureName(name, sizeof name);
                const s32 texture = PictureLoad(name);
                if (texture < 0) {
                    FaderDone(Black(), 1);
                    pictureState = 0xff;
                    step = 7;
                    continue;
                }
                pictureMaterial = VxMaterialAlloc(1);
                if (!pictureMaterial) {
                    VxTexRelease((VxTexId)texture);
                    pictureState = -1;
                    step = 7;
                    continue;
                }
                for (f32& c : pictureMaterial->diffuse) c = 1.0f;
                HudOverlayFlags(pictureMaterial, texture);
                pictureTexture = texture;
                pictureState = 1;
                step = 7;
                continue;
            }
            case 7:
                timer = 0.0f;
                step = 8;
                continue;
            case 8:
                if (!Waited(&timer, 0.25f)) return;
                Pause(true);
                startTime = g_levelState.levelTime;
                step = 9;
                continue;
            case 9:
                if (pictureState == -1) {
                    if (PictureRelease()) {
                        pictureState = 0;
                        BlackNow(false);
                    }
                    return;
                }
                if (pictureState == 0) {
                    step = 10;
                    continue;
                }
                if (pictureState == 1) {
                    pictureWord = (pictureWord & kChapterPictureLowLeft) | (((pictureWord & 0x3ff) + 1) & 0x3ff);
                    if (!(Pressed() & kPadAccept) && !g_levelState.soakTest) return;
                }
                // Taken, or there was no picture: the game goes on once.
                if (!pictureTold) {
                    AudioPlayNameAt("SFX_MENUSELECT", nullptr);
                    Pause(false);
                    pictureTold = 1;
                }
                ReleasePicture();
                pictureState = 0xff;
                if (PictureRelease()) pictureState = 0;
                return;
            case 10:
                pictureState = 0;
                if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, 1.0f);
                Finish(HUD_BIT_CHAPTER_TEXT);
                Reset(Black());
                active = 0;
                if (GuiWindowFader* f = Black()) f->elapsed -= GameFrameTime;
                return;
        }
    }
}

// ---- game over and mission failed -----------------------------------------------------------

void MissionFailedWindow::Update(int, u8) {
    if (!active) return;
    if (step < 11) SoundMgr::Duck(1, 0);
    const bool over = variant == 0;
    for (int guard = 0; guard < 20; ++guard) {
        switch (step) {
            default:
                Music("CLEARFADE QUIET tag2 PLAYONCE QUIET");
                step = 1;
                continue;
            case 1:
                if (!FaderDone(&fader, 1)) return;
                timer = 0.0f;
                step = 2;
                continue;
            case 2:
            case 3:
                if (!Waited(&timer, over ? 5.0f : 2.0f)) return;
                step = 4;
                continue;
            case 4:
                BlackNow(false, over ? 2.0f : -1.0f);
                step = 5;
                continue;
            case 5:
                if (!FaderDone(Black(), 1)) return;
                step = 6;
                continue;
            case 6:
                if (g_hudScreenLinks.gabiStore) g_hudScreenLinks.gabiStore();
                Pause(true);
                timer = 0.0f;
                RadarBlock(true);
                if (!over) Sfx(212);
                step = 7;
                // Mission failed opens its prompt a frame later.
                if (!over) return;
                continue;
            case 7: {
                if (!promptOpen) {
                    if (continueWindow && !continueWindow->IsOpen()) continueWindow->Open(1);
                    promptOpen = 1;
                    if (!over) return;
                }
                const u32 p = Pressed();
                const bool go = over ? ((p & (kPadStartSelect | kPadAccept)) || VxInputKeyPressed(kKeySpace))
                                     : (p & kPadAccept) != 0;
                if (!go) return;
                AudioPlayNameAt("SFX_MENUSELECT", nullptr);
                step = 8;
                continue;
            }
            case 8:
                if (continueWindow) HudClose(continueWindow, 0);
                step = 9;
                continue;
            case 9:
                if (!FaderDone(&fader, 0)) return;
                Pause(false);
                timer = 0.0f;
                step = over ? 12 : 10;
                continue;
            case 10:
                if (!Waited(&timer, 2.0f)) return;
                step = 12;
                continue;
            case 12:
                if (over) BlackNow(true, 2.0f);
                step = 13;
                continue;
            case 13:
                if (!FaderDone(Black(), 0)) return;
                step = 16;
                continue;
            case 16:
                Music("outmission ACTION generic QUIET generic");
                active = 0;
                if (u64* r = g_hudScreenLinks.requested) *r = (*r & HUD_BIT_KEPT) | HUD_DEFAULT_SET;
                g_gameState.ClearScoreTarget();
                RadarBlock(false);
                Finish(0);
                return;
        }
    }
}

// ---- sub-mission complete -------------------------------------------------------------------

void SubMissionCompleteWindow::Update(int, u8) {
    if (!active) return;
    SoundMgr::Duck(1, 0);
    for (int guard = 0; guard < 20; ++guard) {
        switch (step) {
            default:
                Pause(true);
                if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, -1.0f);
                BlackNow(true, 2.0f);
                step = 1;
                continue;
            case 1:
                if (!FaderDone(Black(), 1)) return;
                timer = 0.0f;
                RadarBlock(true);
                step = 3;
                continue;
            case 2:
            case 3:
                if (!Waited(&timer, 0.5f)) return;
                fader.duration = 1.0f;
                step = 5;
                continue;
            case 4:
            case 5:
                if (!FaderDone(&fader, 1)) return;
                timer = 0.0f;
                step = 7;
                continue;
            case 6:
            case 7:
                if (!Waited(&timer, 0.5f)) return;
                step = 8;
                continue;
            case 8:
                AwardFlagSet(36);
                AwardChallenges();
                step = NewBonusItems() ? 9 : 11;
                continue;
            case 9:
                timer = 0.0f;
                Open("UnlockScreen");
                AudioPlayNameAt("UnLock", nullptr);
                step = 10;
                return;
            case 10:
                if (!Waited(&timer, 2.0f)) return;
                step = 11;
                continue;
            case 11:
                Open("SubMissionContinue");
                step = 12;
                return;
            case 12: return;  // SubMissionCompleteContinuePressed
            case 13:
                Close("SubMissionContinue");
                Close("UnlockScreen");
                if (!FaderDone(&fader, 0)) return;
                step = SoakTest() ? 16 : 14;
                continue;
            case 14:
                SaveRequest();
                step = 15;
                return;
            case 15:
                if (SaveBusy()) return;
                step = 16;
                continue;
            case 16:
                if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, 1.0f);
                timer = 0.0f;
                step = 17;
                return;
            case 17:
                if (!Waited(&timer, 0.5f)) return;
                BlackNow(false);
                step = 18;
                continue;
            case 18:
                Pause(false);
                active = 0;
                Music("outmission ACTION generic QUIET generic STOP");
                RadarBlock(false);
                Finish(HUD_BIT_SUBMISSION_COMPLETE);
                return;
        }
    }
}
