// The "Game Changes" debug menus.
//
// A small tree of menus on the editor toolkit: "Game Changes" leads to
// "Reset" (reset the level, kill the player), to the level sets and levels
// (a chosen level is requested) and to the memory watch, whose items open a
// mark's detail. Each menu is built on first use and kept until it closes;
// five menus stack, the current one on top, and closing one destroys it and
// makes the one below current. Choosing a level, a reset or a kill asks for
// every menu to close. Places in the heap are shown as offsets from its base.
//
// The menus are the editor toolkit's own: each is a standalone menu (not
// chained to the one below it), so the toolkit's back button on the current
// menu calls its back callback, which destroys it.
//
// Main thread only, while the editor framework runs the menu (the
// descriptor below: it calls the update with the frame time and the pad).
#include "game/shell/debugmenu.h"

#include <cstdio>
#include <initializer_list>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "game/shell/soaktest.h"
#include "game/shell/thing.h"
#include "game/shell/worldhooks.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdldump.h"
#include "vx2api/vxmath/vxmtx.h"

DebugMenuState g_debugMenus = {};

namespace {

constexpr f32 kMegabyte = 1048576.0f;
constexpr f32 kKilobyte = 1024.0f;
constexpr int kMemWatchLines = LEVEL_MARK_MAX + 1;
constexpr int kMarkLines = 4;

// The menus' texts live here; the toolkit keeps copies of them.
char g_memWatchTitle[DEBUG_MENU_TEXT_SIZE];
char g_memWatchText[kMemWatchLines][DEBUG_MENU_TEXT_SIZE];
char g_markTitle[DEBUG_MENU_TEXT_SIZE];
char g_markText[kMarkLines][DEBUG_MENU_TEXT_SIZE];
constexpr u32 kOwner = 0;  // the owner word every debug menu shares
// The item colours every debug menu shares: text, checked text, background,
// checked background.
const u32 kItemColours[4] = {EDUI_WHITE, 0x8000ffffu, EDUI_DARK_GREY, EDUI_GREY};

DebugMenuState& M() { return g_debugMenus; }

eduiMenu* Create(s32 x, s32 y, s32 width, s32 height, const char* title) {
    return eduiMenuCreate(x, y, width, height, kOwner, DebugMenuPop, title);
}

eduiItem* Item(eduiMenu* menu, int id, bool checked, eduiItemFunc select, const char* text) {
    if (!menu) return nullptr;
    return eduiMenuAppendItem(menu, eduiItemCreate((u32)id, kItemColours, checked ? 1 : 0, 0, select, text));
}

void AlignLeft(eduiItem* item) {
    if (item) item->alignment = DEBUG_MENU_ALIGN_LEFT;
}

// A menu already on the stack moves to the top rather than standing there
// twice: closing it must leave no other entry pointing at it.
void Push(eduiMenu* menu) {
    if (!menu) return;
    int from = DEBUG_MENU_STACK - 1;
    for (int i = 0; i < DEBUG_MENU_STACK; ++i)
        if (M().stack[i] == menu) from = i;
    for (int i = from; i > 0; --i) M().stack[i] = M().stack[i - 1];
    M().stack[0] = menu;
}

void Forget(eduiMenu* menu) {
    for (eduiMenu** cached : {&M().gameChanges, &M().reset, &M().selectLevel, &M().selectLevelSet, &M().memWatch, &M().mark})
        if (*cached == menu) *cached = nullptr;
}

u32 Offset(uintptr_t address) {
    return address >= (uintptr_t)g_mainHeapBase ? (u32)(address - (uintptr_t)g_mainHeapBase) : 0;
}

void BuildGameChanges() {
    if (M().gameChanges) return;
    eduiMenu* menu = Create(70, 70, 180, 320, "Game Changes");
    if (!menu) return;
    M().gameChanges = menu;
    Item(menu, 0, false, DebugMenuReset, "Reset");
    Item(menu, 1, false, DebugMenuOpenLevelSets, "Change Level");
    Item(menu, 2, false, MemWatchOpen, "Mem Watch");
    Item(menu, 3, false, DebugMenuDumpDisplayLists, "Dump Display Lists");
    if (g_sceneManagerIndex >= 0 && g_shellWorld.debugMenuAddEntries) g_shellWorld.debugMenuAddEntries(menu);
}

void BuildMemWatch() {
    f32 size, free, unaccounted;
    MemWatchSizes(&size, &free, &unaccounted);
    std::snprintf(g_memWatchTitle, sizeof g_memWatchTitle, "Size %1.2fM Free %1.2fM Unac %1.1fM", size / kMegabyte,
                  free / kMegabyte, unaccounted / kMegabyte);
    eduiMenu* menu = Create(120, 70, 400, 250, g_memWatchTitle);
    if (!menu) return;
    M().memWatch = menu;
    const LevelState& ls = g_levelState;
    const int marks = ls.memMarkCount < LEVEL_MARK_MAX ? ls.memMarkCount : LEVEL_MARK_MAX;
    uintptr_t previous = (uintptr_t)g_mainHeapBase;
    int line = 0;
    for (int i = 0; i < marks; ++i) {
        const LevelStateMemMark& m = ls.marks[i];
        if (m.start == m.stop) continue;
        const char sign = i < ls.persistentMarkCount ? '+' : '-';
        char* text = g_memWatchText[line++];
        if (m.start == previous)
            std::snprintf(text, DEBUG_MENU_TEXT_SIZE, "%c %s [%1.1fk]", sign, m.name, m.used / kKilobyte);
        else
            std::snprintf(text, DEBUG_MENU_TEXT_SIZE, "%c %s [%1.1fk]    Unac{%1.1fk}", sign, m.name,
                          m.used / kKilobyte, (f32)((s64)m.start - (s64)previous) / kKilobyte);
        AlignLeft(Item(menu, i, false, MemWatchOpenMark, text));
        previous = m.stop;
    }
    if ((uintptr_t)g_heapCursor != previous) {
        char* text = g_memWatchText[line];
        std::snprintf(text, DEBUG_MENU_TEXT_SIZE, "Free [%1.1fk]    Unac{%1.1fk}", free / kKilobyte,
                      (f32)((s64)(uintptr_t)g_heapCursor - (s64)previous) / kKilobyte);
        AlignLeft(Item(menu, -1, false, nullptr, text));
    }
}

void BuildMark() {
    const LevelState& ls = g_levelState;
    const s32 i = M().selectedMark;
    if (i < 0 || i >= ls.memMarkCount || i >= LEVEL_MARK_MAX) return;
    const LevelStateMemMark& m = ls.marks[i];
    std::snprintf(g_markTitle, sizeof g_markTitle, "Mem for %s", m.name);
    eduiMenu* menu = Create(256, 70, 250, 250, g_markTitle);
    if (!menu) return;
    M().mark = menu;
    std::snprintf(g_markText[0], DEBUG_MENU_TEXT_SIZE, "Used %1.1fk", m.used / kKilobyte);
    std::snprintf(g_markText[1], DEBUG_MENU_TEXT_SIZE, "Used %d bytes", (int)m.used);
    std::snprintf(g_markText[2], DEBUG_MENU_TEXT_SIZE, "Start 0X%X", Offset(m.start));
    std::snprintf(g_markText[3], DEBUG_MENU_TEXT_SIZE, "Stop 0X%X", Offset(m.stop));
    for (int k = 0; k < kMarkLines; ++k) AlignLeft(Item(menu, k, false, nullptr, g_markText[k]));
}

int LevelCount() {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return 0;
    return a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX;
}

}  // namespace

void DebugMenusReset() {
    M().closeRequest = 0;
    MemWatchCloseAll();
    // Menus dropped off the stack are still built; each is destroyed once.
    eduiMenu* built[] = {M().gameChanges, M().reset, M().selectLevel, M().selectLevelSet, M().memWatch, M().mark};
    for (int i = 0; i < (int)(sizeof built / sizeof built[0]); ++i) {
        if (!built[i]) continue;
        for (int k = i + 1; k < (int)(sizeof built / sizeof built[0]); ++k)
            if (built[k] == built[i]) built[k] = nullptr;
        eduiMenuDestroy(built[i]);
    }
    M() = DebugMenuState{};
}

const EditorDescriptor g_gameChangesDescriptor = {
    "Game Changes", nullptr, nullptr, nullptr, nullptr, {'g', 'c', 'h', 'n'}, GameChangesUpdate, GameChangesDraw,
    nullptr,        0,
};

int GameChangesUpdate(f32 frameTime, VxPad* pad) {
    BuildGameChanges();
    if (!M().stack[0]) {
        M().stack[0] = M().gameChanges;
        if (!M().stack[0]) {
            if (M().closeRequest) {
                MemWatchCloseAll();
                M().closeRequest = 0;
                return 2;
            }
            return 1;
        }
    }
    eduiMenuProcess(M().stack[0], frameTime, pad);
    if (M().closeRequest) {
        MemWatchCloseAll();
        M().closeRequest = 0;
        return 2;
    }
    return M().stack[0] ? 0 : 1;
}

void GameChangesDraw() {
    if (M().stack[0]) eduiMenuDraw(M().stack[0]);
}

void DebugMenuPop(eduiMenu*, eduiMenu*) {
    eduiMenu* menu = M().stack[0];
    if (!menu) return;
    Forget(menu);
    for (int i = 0; i < DEBUG_MENU_STACK - 1; ++i) M().stack[i] = M().stack[i + 1];
    M().stack[DEBUG_MENU_STACK - 1] = nullptr;
    // A menu dropped off the stack earlier may still be pushed further down.
    for (int i = 0; i < DEBUG_MENU_STACK; ++i)
        if (M().stack[i] == menu) M().stack[i] = nullptr;
    eduiMenuDestroy(menu);
}

void MemWatchCloseAll() {
    while (M().stack[0]) DebugMenuPop(M().stack[0], nullptr);
}

// ---- item callbacks ---------------------------------------------------------------------

void DebugMenuReset(eduiMenu*, eduiItem*, u32) {
    if (!M().reset) {
        eduiMenu* menu = Create(256, 70, 180, 250, "Reset");
        if (!menu) return;
        M().reset = menu;
        Item(menu, 0, false, DebugMenuResetLevel, "Level");
        Item(menu, 1, false, DebugMenuKillPlayer, "Kill Now");
    }
    Push(M().reset);
}

void DebugMenuOpenLevelSets(eduiMenu*, eduiItem*, u32) {
    if (g_shellGui.closeAllExcept) g_shellGui.closeAllExcept(nullptr);
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a || a->setCount <= 0) {
        M().rangeFirst = 0;
        M().rangeEnd = LevelCount();
        DebugMenuOpenLevels();
        return;
    }
    if (!M().selectLevelSet) {
        eduiMenu* menu = Create(70, 70, 180, 250, "Select Level Set");
        if (!menu) return;
        M().selectLevelSet = menu;
        const int sets = a->setCount < LEVEL_SETS_MAX ? a->setCount : LEVEL_SETS_MAX;
        const s32 current = g_levelState.currentLevelIndex;
        for (int j = 0; j < sets; ++j) {
            const s32 first = a->sets[j].first;
            const s32 end = (j + 1 < sets && a->sets[j + 1].name) ? a->sets[j + 1].first : LevelCount();
            Item(menu, j, current >= first && current < end, DebugMenuSelectLevelSet,
                 a->sets[j].name ? a->sets[j].name : "");
        }
    }
    Push(M().selectLevelSet);
}

void DebugMenuSelectLevelSet(eduiMenu*, eduiItem* item, u32) {
    const s32 id = item ? (s32)item->id : -1;
    const LevelsAvailRecord* a = g_levelsAvail;
    const int sets = a ? (a->setCount < LEVEL_SETS_MAX ? a->setCount : LEVEL_SETS_MAX) : 0;
    if (id < 0 || id >= sets) return;
    M().rangeFirst = a->sets[id].first;
    M().rangeEnd = (id + 1 < sets && a->sets[id + 1].name) ? a->sets[id + 1].first : LevelCount();
    DebugMenuOpenLevels();
}

void DebugMenuOpenLevels() {
    if (!M().selectLevel) {
        eduiMenu* menu = Create(70, 70, 180, 250, "Select Level");
        if (!menu) return;
        M().selectLevel = menu;
        const LevelsAvailRecord* a = g_levelsAvail;
        const s32 current = g_levelState.currentLevelIndex;
        const s32 end = M().rangeEnd < LevelCount() ? M().rangeEnd : LevelCount();
        eduiItem* checked = nullptr;
        for (s32 i = M().rangeFirst < 0 ? 0 : M().rangeFirst; a && i < end; ++i) {
            eduiItem* item = Item(menu, i, i == current, DebugMenuSelectLevel, a->levelNames[i] ? a->levelNames[i] : "");
            if (i == current) checked = item;
        }
        if (checked) menu->current = checked;
    }
    Push(M().selectLevel);
}

void DebugMenuSelectLevel(eduiMenu*, eduiItem* item, u32) {
    if (!item) return;
    const s32 id = (s32)item->id;
    M().closeRequest = 1;
    LevelRequestByIndex(id);
}

void DebugMenuResetLevel(eduiMenu*, eduiItem*, u32) {
    if (g_shellPlay.resetParts) g_shellPlay.resetParts(-1, -1);
    M().closeRequest = 1;
}

void DebugMenuKillPlayer(eduiMenu*, eduiItem*, u32) {
    Creature* player = g_gameState.player;
    const ShellCreatureHooks& c = g_shellCreature;
    if (player && !(c.creatureKilled && c.creatureKilled(player)) && c.creatureSetEnergy) {
        c.creatureSetEnergy(player, 0.0f);
        if (c.creatureGetEnergy && c.creatureGetEnergy(player) <= 1.0f && c.creatureSetState)
            c.creatureSetState(player, DEBUG_KILL_STATE, 0);
    }
    M().closeRequest = 1;
}

// The next frame draw writes every display list it runs, items and all, to
// "dlist.htm"; the menus stay open so that the dump can be asked for again.
void DebugMenuDumpDisplayLists(eduiMenu*, eduiItem*, u32) { VxDumpRequest(DEBUG_DUMP_REQUEST); }

void MemWatchOpen(eduiMenu*, eduiItem*, u32) {
    if (!M().memWatch) BuildMemWatch();
    Push(M().memWatch);
}

void MemWatchOpenMark(eduiMenu*, eduiItem* item, u32) {
    if (!item) return;
    M().selectedMark = (s32)item->id;
    if (!M().mark) BuildMark();
    Push(M().mark);
}

// ---- debug text -----------------------------------------------------------------------------

void DrawShadowedText(f32 x, f32 y, u32 colour, u32, const char* text, f32 size) {
    if (!text) return;
    VxFont* font = g_debugMenuFont ? (VxFont*)g_debugMenuFont : VxFontGetCurrent();
    if (!font) return;
    VxFont* previous = VxFontGetCurrent();
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontPushCoordMode(VX_TEXT_MODE_SIXTEENTHS);
    VxFontSelect(font);
    VxFontSetScale(font, size, size);
    VxFontSetCharSize(font, size, size);
    VxFontSetColour(font, DEBUG_SHADOW_COLOUR);
    VxFontSetPosition(font, 16.0f * x, 7.0f * y, 0.0f);
    VxFontPrint(font, text);
    VxFontSetColour(font, colour);
    VxFontSetPosition(font, 16.0f * x - 2.0f * VxFontGetModeScaleX(), 7.0f * y - VxFontGetModeScaleY(), 0.0f);
    VxFontPrint(font, text);
    VxFontPopCoordMode();
    VxFontPopFlags();
    if (previous && previous != font) VxFontSelect(previous);
}

void ProjectToVirtualScreen(VxVec* out, const VxVec* point) {
    VxVec4 clip;
    VxVecMtxTransform4(&clip, point, VxCameraGetViewProjMatrix());
    // Points behind the camera are not treated apart; a point on the camera
    // plane itself gives the screen's centre rather than a division by zero.
    const f32 w = clip.w != 0.0f ? clip.w : 1.0f;
    out->x = VIRTUAL_SCREEN_HALF_WIDTH + VIRTUAL_SCREEN_HALF_WIDTH * clip.x / w;
    out->y = VIRTUAL_SCREEN_HALF_HEIGHT - VIRTUAL_SCREEN_HALF_HEIGHT * clip.y / w;
    out->z = 0.0f;
}
