// menulists: the frontend's menu lists, the level menu and the language.
//
// Each menu is a fixed table of items (text key, enabled, page). A list's
// count query fills a map from shown position to table index (the enabled
// items in table order); a list item's text comes by table index, its
// activation by the map. The debug level list names the fourteen story
// levels with their side and picture; an entry is available when its level
// is available in the level list. The challenges are the levels marked as
// bonus levels.
//
// Threads: the main thread (GUI processing and drawing).
#include "game/frontend/pages/menulists.h"

#include <cstdio>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/pages/menupulse.h"
#include "game/frontend/pages/screenfuncs.h"
#include "game/frontend/pages/storyactions.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/simplewindows.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/savepayload.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// The key serves both as the text key and as the name the activation functions compare against, so
// renaming one means changing both places.
struct MenuItem {
    const char* key;
    u8 enabled;
    const char* page;
};

// LevelSelect is disabled, so the main menu shows three items and its map holds 0, 1, 2.
const MenuItem kMain[] = {
    {"NewGame", 1, "GameMenu"}, {"LoadGame", 1, "GameMenu"}, {"Options", 1, "optionsmenu"}, {"LevelSelect", 0, "GameMenu"}};
const MenuItem kOptions[] = {
    {"Game_Settings", 1, "GameSettingsMenu"}, {"Video_Settings", 1, "VideoSettingsMenu"},
    {"Audio_Settings", 1, "AudioSettingsMenu"}};
const MenuItem kGame[] = {{"StoryMode", 1, "Choose_side_screen"},
                          {"ChallengeMode", 1, "challenges_screen"},
                          {"BonusFeatures", 1, "BonusMenu"},
                          {"Credits", 1, "challenges_screen"}};
const MenuItem kBonus[] = {
    {"MovieGallery", 1, "movie_theatre_screen"}, {"ImageGallery", 1, "art_gallery_screen"}, {"Q1Chars", 1, "Q1_Chars"}};

// Only the first shown entries of map are valid. The map has room for four items, so a longer
// table needs a larger map.
struct Menu {
    const MenuItem* items;
    int count;
    int map[4];
    int shown;
};
enum MenuId : int { MENU_MAIN = 0, MENU_OPTIONS, MENU_GAME, MENU_BONUS, MENUS };
// The rows must stand in MenuId order, and each count must match the length of its table, because
// Rebuild and ItemText rely on it as their bound.
Menu g_menus[MENUS] = {{kMain, 4, {}, 0}, {kOptions, 3, {}, 0}, {kGame, 4, {}, 0}, {kBonus, 3, {}, 0}};

// The side is compared with the side of the level rows to decide whether the entry has anything to
// open.
struct LevelMenuItem {
    const char* key;
    u8 enabled;
    s32 side;
    const char* page;
};
// With BonusLevels disabled, the shown positions 0, 1, 2 stand for table entries 0, 1, 3.
const LevelMenuItem kLevelMenu[] = {{"Lumari", 1, 0, "LevelLumariMenu"},
                                    {"Morvai", 1, 1, "LevelMorvaiMenu"},
                                    {"BonusLevels", 0, 2, "LevelBonus"},
                                    {"InProgress", 1, 3, "LevelInProgress"}};
constexpr int kLevelMenuItems = 4;
int g_mainLevelMap[kLevelMenuItems];
int g_mainLevelShown = 0;

constexpr f32 kLevelExitDelay = 2.0f;
constexpr int kVisibleItems = 5;

// Filled on demand by GetFlagIcon; null means not found so far.
GuiIcon* g_flagIcons[kLanguages] = {};

// Writes the indexes of the enabled items to the front of the map. Flags 1, 0, 1 would give the
// map 0, 2 and the result 2.
int Rebuild(Menu& m) {
    m.shown = 0;
    for (int i = 0; i < m.count; ++i)
        if (m.items[i].enabled) m.map[m.shown++] = i;
    return m.shown;
}

// The map is rebuilt first, so the result does not depend on the count query having run before. A
// null window or an index outside the shown items gives null.
const MenuItem* Chosen(Menu& m, GuiWindow* w) {
    if (!w) return nullptr;
    Rebuild(m);
    const int i = w->GetIndex();
    return i >= 0 && i < m.shown ? &m.items[m.map[i]] : nullptr;
}

// The comparison ignores case, and a null item matches nothing, so callers can pass the result of
// Chosen unchecked.
bool Is(const MenuItem* item, const char* key) { return item && VxStrICmp(item->key, key) == 0; }

// Null when there is no GUI manager or no bank holds the window; OpenPage and QueuePage then do
// nothing.
GuiWindow* Page(const char* name) { return g_guiManager ? g_guiManager->FindWindowInBanks(name) : nullptr; }

void CloseRoot(GuiWindow* w) {
    if (GuiWindow* root = GuiGetRootWindow(w)) root->Open(0);
}
void OpenPage(const char* name) {
    if (GuiWindow* p = Page(name)) p->Open(1);
}
void QueuePage(const char* name) {
    // The manager needs no check of its own here, since Page returns a window only when there is
    // one.
    if (GuiWindow* p = Page(name)) g_guiManager->QueuePage(p);
}

bool NoMemCard() { return (g_levelState.debugBits & DEBUG_NO_MEMCARD) != 0; }
bool UnlockAll() { return (g_levelState.debugBits & DEBUG_UNLOCK_ALL) != 0; }

void CountOut(void* out, int n) {
    if (out) *static_cast<s32*>(out) = n;
}
// Hands out the text pointer itself, unlike BonusText, which copies characters into the caller's
// buffer.
void TextOut(void* out, const char* key) {
    if (out) *static_cast<const char**>(out) = LocalText(key);
}
// The index goes straight into the table. Positions and table indexes agree because the one
// disabled item of these menus, LevelSelect, comes last; a disabled item in the middle would shift
// the texts against the activation.
void ItemText(Menu& m, void* out, s32 index) {
    if (index >= 0 && index < m.count) TextOut(out, m.items[index].key);
}

void GetNumMainMenuItems(GuiWindow*, void* out, s32) { CountOut(out, Rebuild(g_menus[MENU_MAIN])); }
void GetNumOptionsMenuItems(GuiWindow*, void* out, s32) { CountOut(out, Rebuild(g_menus[MENU_OPTIONS])); }
void GetNumGameMenuItems(GuiWindow*, void* out, s32) { CountOut(out, Rebuild(g_menus[MENU_GAME])); }
void GetNumBonusMenuItems(GuiWindow*, void* out, s32) { CountOut(out, Rebuild(g_menus[MENU_BONUS])); }
void GetMainMenuItemText(GuiWindow*, void* out, s32 i) { ItemText(g_menus[MENU_MAIN], out, i); }
void GetOptionsMenuItemText(GuiWindow*, void* out, s32 i) { ItemText(g_menus[MENU_OPTIONS], out, i); }
void GetGameMenuItemText(GuiWindow*, void* out, s32 i) { ItemText(g_menus[MENU_GAME], out, i); }
void GetBonusMenuItemText(GuiWindow*, void* out, s32 i) { ItemText(g_menus[MENU_BONUS], out, i); }

int RebuildLevelMenu() {
    g_mainLevelShown = 0;
    for (int i = 0; i < kLevelMenuItems; ++i)
        if (kLevelMenu[i].enabled) g_mainLevelMap[g_mainLevelShown++] = i;
    return g_mainLevelShown;
}
// Works as Chosen does, on the level menu's own table and map; a null window counts as index -1
// and gives null.
const LevelMenuItem* LevelMenuChosen(GuiWindow* w) {
    RebuildLevelMenu();
    const int i = w ? w->GetIndex() : -1;
    return i >= 0 && i < g_mainLevelShown ? &kLevelMenu[g_mainLevelMap[i]] : nullptr;
}
void GetNumMainLevelMenuItems(GuiWindow*, void* out, s32) { CountOut(out, RebuildLevelMenu()); }
// The text goes by the window's index through the map, because a disabled entry sits in the middle
// of this table: position 2 must read InProgress, not BonusLevels.
void GetMainLevelMenuItemText(GuiWindow* w, void* out, s32) {
    if (const LevelMenuItem* item = LevelMenuChosen(w)) TextOut(out, item->key);
}

// An invalid choice returns before the root window closes, so the menu stays up.
void ActivateMainMenuItem(GuiWindow* w, const GuiArg&) {
    const MenuItem* item = Chosen(g_menus[MENU_MAIN], w);
    if (!item) return;
    CloseRoot(w);
    if (Is(item, "NewGame")) {
        // Without a memory card the save data is left as it is, and the game menu opens all the
        // same.
        if (!NoMemCard()) SaveNewGameReset();
        OpenPage("GameMenu");
    } else if (Is(item, "LoadGame")) {
        if (NoMemCard()) {
            OpenPage("GameMenu");
            return;
        }
        // Loading only leaves a request in the save data here, and no page is opened by this
        // branch.
        g_levelState.saveMode[0] = 1;
        g_levelState.saveMode[1] = 0;
        SaveData& s = g_saveData;
        s.loadRequest = 1;
        s.state = SAVE_STATE_REQUESTED;
        s.menuSequence = 0;
    } else {
        OpenPage(item->page);
    }
}

void ActivateOptionsMenuItem(GuiWindow* w, const GuiArg&) {
    const MenuItem* item = Chosen(g_menus[MENU_OPTIONS], w);
    // Is also refuses a null item, so the root closes only after a real match.
    if (!Is(item, "Game_Settings")) return;
    CloseRoot(w);
    OpenPage("GameSettingsMenu");
}

// The story and challenge pages are queued, while the bonus menu is opened directly. The root
// closes only inside a matching branch.
void ActivateGameMenuItem(GuiWindow* w, const GuiArg&) {
    const MenuItem* item = Chosen(g_menus[MENU_GAME], w);
    if (Is(item, "StoryMode") || Is(item, "ChallengeMode")) {
        CloseRoot(w);
        QueuePage(item->page);
    } else if (Is(item, "BonusFeatures")) {
        CloseRoot(w);
        OpenPage("BonusMenu");
    }
}

void ActivateBonusMenuItem(GuiWindow* w, const GuiArg&) {
    const MenuItem* item = Chosen(g_menus[MENU_BONUS], w);
    if (!item) return;
    CloseRoot(w);
    // The movie page goes through the page queue; the other bonus pages open directly.
    if (Is(item, "MovieGallery")) QueuePage(item->page);
    else OpenPage(item->page);
}

void ProcChallengeMenu(GuiWindow* w, const GuiArg&) {
    // The same pad bit leaves the level menu in ProcLevelMenu.
    if (!(PadPressed() & 0x10)) return;
    CloseRoot(w);
    QueuePage("GameMenu");
}

// ---- challenges

s32 ListCount() {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return 0;
    // The count is capped at the list's capacity, so a loop over it never asks for an index beyond
    // that.
    return a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX;
}

// The n-th bonus level that is available, or with any also one that is not.
const LevelRecord* BonusLevel(int n, bool any) {
    // n counts down with every match: for n = 1 the first match is passed over and the second
    // returned. A negative n ends the loop at once and gives null.
    for (s32 i = 0; i < ListCount() && n >= 0; ++i) {
        const LevelRecord* r = LevelRecordOfIndex(i);
        // The flag any changes the numbering as well as the selection. With a locked bonus level
        // ahead of an available one, n = 0 means the locked level when any is set and the
        // available one when it is not.
        if (!r || !(r->levelFlags & LEVEL_FLAG_BONUS) || !(r->unlocked || any)) continue;
        if (n-- == 0) return r;
    }
    return nullptr;
}

// Asks for one entry after another until null comes back. Each call scans the list from the start
// again, which makes the cost grow with the square of the list length.
void GetNumBonusLevels(GuiWindow*, void* out, s32) {
    int n = 0;
    while (BonusLevel(n, UnlockAll())) ++n;
    CountOut(out, n);
}
void BonusText(void* out, const char* format, const LevelRecord* r) {
    if (!r || !r->name || !out) return;
    char label[64];
    // The level's name becomes part of the text key, so each bonus level needs a matching entry in
    // the texts. Keys longer than 63 characters are cut.
    std::snprintf(label, sizeof label, format, r->name);
    if (char* b = QueryTextBuffer(out)) GuiCopyCut(b, kGuiTextRingSize, LocalText(label));
}
void GetBonusLevelName(GuiWindow* w, void* out, s32) {
    if (w) BonusText(out, "bonusname_%s", BonusLevel(w->GetIndex(), false));
}
// The description follows the selection of the ChallengesList window, not the window that asks.
// Without that window or its list part the index is -1 and nothing is written.
void GetBonusLevelDesc(GuiWindow*, void* out, s32) {
    GuiWindow* list = Page("ChallengesList");
    const int n = list && list->list ? list->list->selection : -1;
    BonusText(out, "bonusdesc_%s", BonusLevel(n, UnlockAll()));
}
void PlayBonusLevel(GuiWindow* w, const GuiArg&) {
    // Looks among available levels only, so an index past them starts nothing.
    const LevelRecord* r = w ? BonusLevel(w->GetIndex(), false) : nullptr;
    if (r) StoryPlayLevel(r->name);
}

// ---- the level menu

const LevelMenuRow* AtPosition() {
    const LevelMenuState& s = g_levelMenuShown;
    // An empty list has count 0, so every position fails here and callers get null; the map entry
    // is checked as well before it indexes the level table.
    if (s.position < 0 || s.position >= s.count) return nullptr;
    const int i = s.map[s.position];
    return i >= 0 && i < LEVEL_MENU_ROWS ? &g_levelMenu[i] : nullptr;
}

void OpenMainLevelMenuPage(GuiWindow* w, const GuiArg&) {
    const LevelMenuItem* item = LevelMenuChosen(w);
    if (!item) return;
    bool any = false;
    // The page opens only if its side has at least one available level. The flags read here are
    // refreshed by SetLevelMenuItemAmt.
    for (const LevelMenuRow& e : g_levelMenu) any = any || ((s32)e.side == item->side && e.available);
    if (!any) return;
    GuiWindow* root = GuiGetRootWindow(w);
    if (root) root->Open(0);
    if (GuiWindow* page = Page(item->page)) {
        // The window just closed is remembered as the page to go back to.
        page->backPage = root;
        page->Open(1);
    }
}

// The flags must be refreshed before LevelMenuBuild, which filters by them. The position returns
// to 0 because the old one may lie beyond the new count.
void SetLevelMenuItemAmt(GuiWindow*, const GuiArg& a) {
    for (LevelMenuRow& e : g_levelMenu) {
        const LevelRecord* r = LevelFind(e.levelName);
        e.available = r && r->unlocked ? 1 : 0;
    }
    LevelMenuBuild(IntOfArg(a));
    g_levelMenuShown.position = 0;
}

// Counting rebuilds the shared list for the side given as argument, so it also changes what the
// position refers to; the position itself is kept.
void GetNumLevelMenuItems(GuiWindow*, void* out, s32 side) { CountOut(out, LevelMenuBuild(side)); }
void GetLevelMenuItemText(GuiWindow*, void* out, s32) {
    if (const LevelMenuRow* e = AtPosition()) TextOut(out, e->titleKey);
}
void GetLevelMenuItemImage(GuiWindow* w, void*, s32) {
    const LevelMenuRow* e = AtPosition();
    GuiIcon* icon = e && g_guiManager ? g_guiManager->FindIcon(e->picture) : nullptr;
    // The icon is set on the asking window instead of being written to the output; if none is
    // found, the window keeps the icon it has.
    if (w && icon) w->icon = icon;
}

// A slot counts when its first name is present and not empty. With no level at the position the
// text ends in 0/0.
void SlotsText(void* out, const char* key, bool shields) {
    const LevelMenuRow* e = AtPosition();
    const LevelRecord* r = e ? LevelFind(e->levelName) : nullptr;
    int named = 0;
    if (r) {
        if (shields)
            for (const LevelImageUnlock& u : r->imageUnlocks) named += u.names[0] && u.names[0][0] ? 1 : 0;
        else
            for (const LevelMovieUnlock& u : r->movieUnlocks) named += u.names[0] && u.names[0][0] ? 1 : 0;
    }
    QueryTextPrintf(out, "%s %d/%d", LocalText(key), named, named);
}
void GetLevShieldUnlockTxt(GuiWindow*, void* out, s32) { SlotsText(out, "Shields", true); }
void GetLevMovieUnlockTxt(GuiWindow*, void* out, s32) { SlotsText(out, "Movies", false); }

// Runs in stages: stepping, choosing, going back, and finally the loading screen once the window
// has nearly closed. Stepping comes first, so a choice in the same frame takes the new position.
void ProcLevelMenu(GuiWindow* w, const GuiArg& a) {
    if (!w) return;
    LevelMenuState& s = g_levelMenuShown;
    const u32 pressed = PadPressed();
    if (s.count > 0) {
        // Both directions wrap: with three levels, stepping down from 0 gives 2 and stepping up
        // from 2 gives 0. The count check above keeps an empty list from producing position -1.
        if (pressed & 0x8000) s.position = s.position > 0 ? s.position - 1 : s.count - 1;
        if (pressed & 0x2000) s.position = s.position < s.count - 1 ? s.position + 1 : 0;
    }
    if ((pressed & 0x40) && AtPosition()) {
        VxStrNCpy(g_storyScreen.chosenLevel, AtPosition()->levelName, kStoryNameSize);
        // The terminator is written explicitly, so a name that fills the buffer is cut but still
        // ends.
        g_storyScreen.chosenLevel[kStoryNameSize - 1] = 0;
        g_storyScreen.levelChosen = 1;
        // Closing the window only begins here; levelChosen carries the choice to the later frames
        // that watch the closing.
        w->Open(0);
    }
    if (pressed & 0x10) {
        CloseRoot(w);
        // Argument 0 goes to story screen 1 and any other argument to screen 0.
        OpenPage(StoryScreenName(IntOfArg(a) == 0 ? 1 : 0));
    }
    // Waits until the closing window has at most two frames of progress left; at a frame time of
    // 0.033 that is about 0.067. Clearing levelChosen first makes the loading screen open once per
    // choice.
    if (g_storyScreen.levelChosen && w->progress <= 2.0f * GameFrameTime && w->IsClosing()) {
        g_storyScreen.levelChosen = 0;
        g_menuPulse.loading[0] = 0;
        OpenLoadingScreen();
    }
}

// Takes the window's index as the position in the list last built by LevelMenuBuild, and leaves
// the shared position alone.
void OpenLevelMenuLevel(GuiWindow* w, const GuiArg&) {
    const int n = w ? w->GetIndex() : -1;
    const LevelMenuState& s = g_levelMenuShown;
    if (n < 0 || n >= s.count) return;
    StoryPlayLevel(g_levelMenu[s.map[n]].levelName);
}

void GetNumLevels(GuiWindow*, void* out, s32) { CountOut(out, LEVEL_MENU_ROWS); }
// Here the index is a row of the full level table, matching GetNumLevels, so locked levels are
// named too.
void GetLevelTitleText(GuiWindow* w, void* out, s32) {
    const int n = w ? w->GetIndex() : -1;
    if (n >= 0 && n < LEVEL_MENU_ROWS) TextOut(out, g_levelMenu[n].titleKey);
}
// Null without a current level or a name for it; the mission count is then 0 and no title is
// written.
const LevelMenuRow* CurrentEntry() {
    return g_currentLevel && g_currentLevel->name ? LevelMenuFind(g_currentLevel->name) : nullptr;
}
void GetNumMissions(GuiWindow*, void* out, s32) {
    const LevelMenuRow* e = CurrentEntry();
    CountOut(out, e ? e->missionCount : 0);
}
void GetMissionTitleText(GuiWindow* w, void* out, s32) {
    const LevelMenuRow* e = CurrentEntry();
    const int n = w ? w->GetIndex() : -1;
    // The count bounds the index, and the titles are checked apart from it because a row may have
    // none.
    if (e && n >= 0 && n < e->missionCount && e->missionTitles) TextOut(out, e->missionTitles[n]);
}

// ---- language and lists

void GetFlagIcon(GuiWindow*, void* out, s32 index) {
    if (index < 0 || index >= kLanguages || !out || !g_guiManager) return;
    // A lookup that finds nothing is not remembered as failed, so the next query tries again.
    if (!g_flagIcons[index]) g_flagIcons[index] = g_guiManager->FindIcon(g_languageFlags[index]);
    if (g_flagIcons[index]) *static_cast<GuiIcon**>(out) = g_flagIcons[index];
}
void LanguageSelect(GuiWindow* w, const GuiArg&) {
    if (w) LanguageChoose(w->GetIndex());
}

void GetAlphaList(GuiWindow* w, void* out, s32) {
    GuiWindow* parent = w ? w->parent : nullptr;
    const GuiListPart* l = parent ? parent->list : nullptr;
    if (!l || !out) return;
    // The scroll position in rows: a smooth offset of 30 with spacing 20 gives 1.5, so item 1 lies
    // at -0.5 and gets alpha 0.5. Without a positive spacing the whole-row scroll value is used,
    // which also avoids a division by zero.
    const f32 p = l->spacing > 0.0f ? l->smooth / l->spacing : (f32)l->scroll;
    *static_cast<f32*>(out) = ListEdgeAlpha((f32)w->GetIndex() - p);
}

// The speech caption drops by the HUD's caption offset.
void UpdateCaptionOffset(GuiWindow* w, const GuiArg&) {
    GuiWindow* caption = w ? w->FindChild("Caption") : nullptr;
    // Without a HUD window list or a speech head window, the caption is placed with offset 0.
    const SpeechHeadWindow* head = g_hud.windowList ? g_hud.windowList->SpeechHead() : nullptr;
    if (caption) HudPlaceWindow(&g_screenFuncs.caption, caption, head ? head->captionOffset : 0.0f);
}

// Pages reach these functions by the strings on the left, so a name changed here must change in
// the GUI scripts as well.
const GameGuiActionRow kActions[] = {
    {"ActivateMainMenuItem", ActivateMainMenuItem},
    {"ActivateOptionsMenuItem", ActivateOptionsMenuItem},
    {"ActivateGameMenuItem", ActivateGameMenuItem},
    {"ActivateBonusMenuItem", ActivateBonusMenuItem},
    {"ProcChallengeMenu", ProcChallengeMenu},
    {"PlayBonusLevel", PlayBonusLevel},
    {"OpenMainLevelMenuPage", OpenMainLevelMenuPage},
    {"SetLevelMenuItemAmt", SetLevelMenuItemAmt},
    {"ProcLevelMenu", ProcLevelMenu},
    {"OpenLevelMenuLevel", OpenLevelMenuLevel},
    {"LanguageSelect", LanguageSelect},
    {"UpdateCaptionOffset", UpdateCaptionOffset},
};

const GameGuiQueryRow kQueries[] = {
    {"GetNumMainMenuItems", GetNumMainMenuItems},
    {"GetNumOptionsMenuItems", GetNumOptionsMenuItems},
    {"GetNumGameMenuItems", GetNumGameMenuItems},
    {"GetNumBonusMenuItems", GetNumBonusMenuItems},
    {"GetNumMainLevelMenuItems", GetNumMainLevelMenuItems},
    {"GetMainMenuItemText", GetMainMenuItemText},
    {"GetOptionsMenuItemText", GetOptionsMenuItemText},
    {"GetGameMenuItemText", GetGameMenuItemText},
    {"GetBonusMenuItemText", GetBonusMenuItemText},
    {"GetMainLevelMenuItemText", GetMainLevelMenuItemText},
    {"GetNumBonusLevels", GetNumBonusLevels},
    {"GetBonusLevelName", GetBonusLevelName},
    {"GetBonusLevelDesc", GetBonusLevelDesc},
    {"GetNumLevelMenuItems", GetNumLevelMenuItems},
    {"GetLevelMenuItemText", GetLevelMenuItemText},
    {"GetLevelMenuItemImage", GetLevelMenuItemImage},
    {"GetLevShieldUnlockTxt", GetLevShieldUnlockTxt},
    {"GetLevMovieUnlockTxt", GetLevMovieUnlockTxt},
    {"GetNumLevels", GetNumLevels},
    {"GetLevelTitleText", GetLevelTitleText},
    {"GetNumMissions", GetNumMissions},
    {"GetMissionTitleText", GetMissionTitleText},
    {"GetFlagIcon", GetFlagIcon},
    {"GetAlphaList", GetAlphaList},
};

}  // namespace

// Shared by the level menu's queries and actions; map and count come from LevelMenuBuild, while
// position is moved by ProcLevelMenu.
LevelMenuState g_levelMenuShown = {};

const char* const g_languageFlags[kLanguages] = {"FlagEnglish", "FlagFrench",  "FlagItalian",
                                                 "FlagGerman",  "FlagSpanish", "FlagDanish"};
// Runs parallel to the flags, so both arrays must keep the same order. The ids do not follow the
// positions: index 2 gives 5 and index 4 gives 3.
const s32 g_languageIds[kLanguages] = {1, 2, 5, 4, 3, 8};

// Keeps table order: if only rows 2 and 5 match the side and are available, the map starts 2, 5
// and the result is 2. The position is not adjusted, so a caller that switches lists has to reset
// it.
int LevelMenuBuild(int side) {
    LevelMenuState& s = g_levelMenuShown;
    s.count = 0;
    for (int i = 0; i < LEVEL_MENU_ROWS; ++i)
        if ((int)g_levelMenu[i].side == side && g_levelMenu[i].available) s.map[s.count++] = i;
    return s.count;
}

void LanguageChoose(int index) {
    // Index 0 and anything outside the table fall back to id 1, which is also the table's first
    // id.
    const s32 id = index >= 1 && index <= 5 ? g_languageIds[index] : 1;
    VxSetLanguage(id);
    g_levelState.languageChosen = 1;
    // The GUI manager keeps a language setting of its own, so it is told separately when it
    // exists.
    if (g_guiManager) g_guiManager->SetLanguage(id);
}

// f is the item's row counted from the top of the visible part. Rows 0 up to 5 are opaque and one
// row fades at either edge: -0.25 and 5.25 both give 0.75, while -1 and 6 give 0.
f32 ListEdgeAlpha(f32 f) {
    if (f > -1.0f && f < 0.0f) return 1.0f + f;
    if (f >= 0.0f && f < (f32)kVisibleItems) return 1.0f;
    if (f >= (f32)kVisibleItems && f < (f32)kVisibleItems + 1.0f) return (f32)kVisibleItems + 1.0f - f;
    return 0.0f;
}

// The row counts are taken from the arrays, so a new action or query needs only its table row.
const GameGuiRows g_menuListsGuiRows = {kActions, GameGuiRowCount(kActions), kQueries, GameGuiRowCount(kQueries)};
