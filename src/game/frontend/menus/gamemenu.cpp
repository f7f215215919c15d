// gamemenu: the game menu system.
//
// Records: at most 100, the 27 built-in save menus first (ids 1000 to
// 1026), then the owner's. The stack has 10 frames; frame 0 is the bottom
// and holds no menu while the system is idle, and a push at the deepest
// frame replaces it. A push first runs the menu's draw handler in counting
// mode (texts draw nothing, list items only count), which gives the item
// range; the enter handler runs after it, and again when the menu above is
// closed with GameMenuBack.
//
// Input: once a frame from the owner, only after the menus were drawn since
// the last push or pop and once the fade has reached half way. Accept and
// back are ignored in the frame of any selection change and in the first
// frame after a push, so a held button cannot confirm by accident.
// Opposite directions cancel; held directions repeat after 0.5 s and then
// every 0.1 s.
//
// Threads: the main thread (the game manager's frame and the draw pass).
#include "game/frontend/menus/gamemenu.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/menus/menutext.h"
#include "gameapi/gui/prompttext.h"
#include "pc/audio.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

// Runs the game's menus from a table of records, whose handlers say what a menu does, and a stack
// of frames, which hold the state of the menus opened. g_gameMenu is shared by the functions here
// and written directly by the shell's hooks. GameMenuInit fills the table, and GameMenuPush finds
// a record by id, measures its list and enters it. GameMenuDraw then marks the menu as drawn,
// which lets GameMenuProcess move the selection and pass accept and back to the record's process
// handler. Draw handlers use the text helpers at the end, which draw nothing while a push is
// counting.
GameMenuState g_gameMenu;

namespace {

constexpr u32 kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;
constexpr f32 kShadowOffset = 0.015f;
// Angles run to 65536 a turn, so 16384 is 90 degrees.
constexpr f32 kQuarterTurn = 16384.0f;

GameMenuState& S() { return g_gameMenu; }

GameMenuFrame* Top() {
    GameMenuState& s = S();
    return s.depth >= 0 ? &s.frames[s.depth] : nullptr;
}
// Null for a missing frame, an empty one (menu -1) or an index past the table, so callers test
// this one result instead of the depth.
const GameMenuRecord* RecordOf(const GameMenuFrame* f) {
    return f && f->menu >= 0 && f->menu < S().recordCount ? &S().records[f->menu] : nullptr;
}

void Call(GameMenuHandler h, GameMenuFrame* f) {
    if (h) h(f);
}

// The low bound is tested first and the result is narrowed to the s16 of the item and column
// fields.
s16 Clamp(s32 v, s32 lo, s32 hi) { return (s16)(v < lo ? lo : v > hi ? hi : v); }

// The selection is stored in the record, not the frame, so it outlives the frame and a later push
// of the same id finds it. A field holding kGameMenuForget is never overwritten, which keeps that
// menu opting out.
void Remember(GameMenuFrame* f) {
    const GameMenuRecord* r = RecordOf(f);
    if (!r) return;
    GameMenuRecord& w = S().records[f->menu];
    if (r->rememberedColumn != kGameMenuForget) w.rememberedColumn = f->column;
    if (r->rememberedItem != kGameMenuForget) w.rememberedItem = f->item;
}

// With drawn at 0 GameMenuProcess returns at once, so input and fade wait until GameMenuDraw has
// shown the new top menu. That first draw therefore still has alpha 0.
void ClearShown() {
    GameMenuState& s = S();
    s.fade = 0.0f;
    s.alpha = 0;
    s.drawn = 0;
}

// Frame 0 is never closed. The leave handler runs before Remember, so a selection it changes is
// the one kept, and Remember needs f->menu before it is set to -1. The frame below was not wiped,
// so its menu returns with its old item and column.
void Close(bool back) {
    GameMenuState& s = S();
    if (s.depth <= 0) return;
    GameMenuFrame* f = Top();
    if (const GameMenuRecord* r = RecordOf(f)) Call(r->leave, f);
    Remember(f);
    f->menu = -1;
    s.depth--;
    if (back) {
        GameMenuFrame* below = Top();
        if (const GameMenuRecord* r = RecordOf(below)) Call(r->enter, below);
    }
    // A sound already chosen, for example by a handler, wins over the back sound.
    if (s.pendingSound < 0) s.pendingSound = s.sounds[2];
    ClearShown();
}

// A held direction fires when its countdown crosses zero, then every 0.1 s.
bool GameMenuRepeatKey(f32* countdown, bool held, f32 dt) {
    // Releasing the key reloads the long first delay. The initial press is not reported here; the
    // caller adds it from the pressed bits. At 1/64 s a frame, a reloaded 0.5 s runs out on the
    // 32nd held frame, then 0.1 s on every 7th, since the overshoot is dropped.
    if (!held) {
        *countdown = kGameMenuRepeatFirst;
        return false;
    }
    *countdown -= dt;
    if (*countdown > 0.0f) return false;
    *countdown = kGameMenuRepeatNext;
    return true;
}

// Asked after the vertical move, so the item just reached decides whether left and right count in
// the same frame.
bool ColumnsMove(const GameMenuFrame* f) {
    switch (f->columnMode) {
        case GAME_MENU_COLUMNS_ALWAYS: return true;
        case GAME_MENU_COLUMNS_FIRST_ITEM: return f->item == 0;
        case GAME_MENU_COLUMNS_NOT_LAST: return f->item != f->lastItem;
        default: return false;
    }
}

// A zero time is the mark that makes GameMenuProcess drop accept and back.
void Moved(GameMenuFrame* f) {
    f->timeSinceChange = 0.0f;
    S().pendingSound = S().sounds[0];
}

}  // namespace

// Replaces the whole state, including records, colours and sounds; GameMenuReset only empties the
// stack and the pending sound.
void GameMenuStateReset() { S() = GameMenuState{}; }

// Copies the records, so the remembered selections written into the table start again from the
// source values. The stack is left alone, and its frames refer to records by index. A null
// slotLine keeps the drawer already set.
void GameMenuInit(const GameMenuRecord* records, int count, void (*slotLine)(f32, f32, int, int), int fadeIn,
                  int shadow) {
    GameMenuState& s = S();
    for (int i = 0; i < kGameMenuBuiltIn; ++i) s.records[i] = g_saveMenuRecords[i];
    if (count < 0 || !records) count = 0;
    // With 100 records and 27 built in, at most 73 of the owner's are taken; the rest are dropped.
    if (kGameMenuBuiltIn + count > kGameMenuRecords) count = kGameMenuRecords - kGameMenuBuiltIn;
    for (int i = 0; i < count; ++i) s.records[kGameMenuBuiltIn + i] = records[i];
    s.recordCount = kGameMenuBuiltIn + count;
    if (slotLine) s.slotLine = slotLine;
    s.fadeIn = fadeIn ? 1 : 0;
    s.shadow = shadow ? 1 : 0;
}

void GameMenuSetColours(const u8 rgb[18]) {
    if (rgb) std::memcpy(S().colours, rgb, sizeof S().colours);
}
// Zero or less stops the pulse at 0, which leaves the selected item in plain colour 6.
void GameMenuSetPulseSpeed(f32 turnsPerSecond) { S().pulseSpeed = turnsPerSecond; }
// A negative number means silence, because only sounds of 0 and above are played.
void GameMenuSetSounds(s32 move, s32 select, s32 back, s32 refused) {
    GameMenuState& s = S();
    s.sounds[0] = move, s.sounds[1] = select, s.sounds[2] = back, s.sounds[3] = refused;
}

// Drops open menus without calling their leave handlers or remembering their selections.
void GameMenuReset() {
    GameMenuState& s = S();
    for (GameMenuFrame& f : s.frames) f = GameMenuFrame{};
    for (GameMenuFrame& f : s.frames) f.menu = -1;
    s.depth = 0;
    s.pendingSound = -1;
}

GameMenuFrame* GameMenuPush(u32 id, s32 startItem) {
    GameMenuState& s = S();
    // After this the depth is at least 0, so Top() cannot be null below.
    if (s.depth < 0) GameMenuReset();
    int index = -1;
    for (int i = 0; i < s.recordCount && index < 0; ++i)
        if (s.records[i].id == id) index = i;
    GameMenuFrame* top = Top();
    if (RecordOf(top)) Remember(top);
    // An unknown id opens nothing: the frame on top is emptied at its depth and the caller gets
    // null.
    if (index < 0) {
        top->menu = -1;
        ClearShown();
        return nullptr;
    }
    if (s.depth < kGameMenuFrames - 1) s.depth++;
    GameMenuFrame* f = Top();
    *f = GameMenuFrame{};
    f->menu = (s16)index;
    const GameMenuRecord& r = s.records[index];
    // Both flags are needed: one stops this module's text helpers, the other covers prompt text a
    // handler draws directly. They must be cleared before the enter handler runs.
    s.counting = 1;
    PromptTextSetCounting(1);
    Call(r.draw, f);
    PromptTextSetCounting(0);
    s.counting = 0;
    // The cursor stands one past the last item counted: at 4, the last item is 3.
    f->lastItem = (s16)(f->listCursor - 1);
    f->listCursor = 0;
    // A start item in range beats the remembered one. The -1 passed by the shell's hooks is below
    // a first item of 0, so those menus open on the remembered item, or on 0 if the record keeps
    // none.
    const bool startInRange = startItem >= f->firstItem && startItem <= f->lastItem;
    f->item = (s16)(startInRange ? startItem : 0);
    f->column = 0;
    Call(r.enter, f);
    // Done after the enter handler, so column and item limits it sets are respected; the clamp
    // also covers a list that is shorter than when the selection was stored.
    if (r.rememberedColumn != kGameMenuForget) f->column = Clamp(r.rememberedColumn, f->firstColumn, f->lastColumn);
    if (!startInRange && r.rememberedItem != kGameMenuForget)
        f->item = Clamp(r.rememberedItem, f->firstItem, f->lastItem);
    f->timeSinceChange = 0.0f;
    ClearShown();
    return f;
}

void GameMenuBack() { Close(true); }
void GameMenuPop() { Close(false); }

// Leaves drawn set, so the menu stays up but takes no input until the fade is half way again.
// Without fade-in the next process step puts it straight back to 1.
void GameMenuRestartFade() { S().fade = 0.0f; }

void GameMenuProcess(u32 held, u32 pressed, f32 dt, u32 acceptMask, u32 backMask) {
    GameMenuState& s = S();
    if (!s.drawn) return;
    if (s.fadeIn) {
        // A full fade takes 0.5 s, so input opens after 0.25 s.
        s.fade += 2.0f * dt;
        if (s.fade >= 1.0f) s.fade = 1.0f;
    } else {
        s.fade = 1.0f;
    }
    // A quarter sine eases the alpha out: a fade of 0.5 gives 128 x 0.707, so 90, and a full fade
    // 128.
    s.alpha = (u8)(128.0f * VxAngSin((VxAngle)(s.fade * kQuarterTurn)));
    if (s.pulseSpeed > 0.0f) {
        // The phase wraps by itself in 16 bits. At one turn a second and 1/64 s a frame it
        // advances 1024, so 64 frames make a turn; the pulse is the sine moved into 0 to 1.
        s.phase = (u16)(s.phase + (u16)(s32)(s.pulseSpeed * dt * 65536.0f));
        s.pulse = (VxAngSin((VxAngle)s.phase) + 1.0f) * 0.5f;
    } else {
        s.pulse = 0.0f;
    }
    // Cleared before anything below can choose a sound, so what is played at the end was chosen
    // during this call.
    s.pendingSound = -1;
    GameMenuFrame* f = Top();
    const GameMenuRecord* r = RecordOf(f);
    if (!r || s.fade < 0.5f) return;
    bool up = pressed & kUp, down = pressed & kDown, left = pressed & kLeft, right = pressed & kRight;
    bool hUp = held & kUp, hDown = held & kDown, hLeft = held & kLeft, hRight = held & kRight;
    s32 accept = (s32)(pressed & acceptMask), back = (s32)(pressed & backMask);
    if (f->timeSinceChange == 0.0f) accept = back = 0;
    if (up && down) up = down = false;
    if (left && right) left = right = false;
    if (hUp && hDown) hUp = hDown = false;
    if (hLeft && hRight) hLeft = hRight = false;
    // The repeat is called first so that its countdown runs even in the frame of the press; the
    // other order would skip it.
    up = GameMenuRepeatKey(&f->repeat[0], hUp, dt) || up;
    down = GameMenuRepeatKey(&f->repeat[1], hDown, dt) || down;
    left = GameMenuRepeatKey(&f->repeat[2], hLeft, dt) || left;
    right = GameMenuRepeatKey(&f->repeat[3], hRight, dt) || right;

    // The range can change while the menu is open. An item outside it is pulled to the nearest
    // end, without a sound, and that uses up the frame's vertical move.
    if (f->item < f->firstItem || f->item > f->lastItem) {
        f->item = f->item < f->firstItem ? f->firstItem : f->lastItem;
        f->timeSinceChange = 0.0f;
    } else {
        const s16 was = f->item;
        // With items 0 to 3, down on 3 wraps to 0 and up on 0 to 3. In a list of one the item
        // stays the same, so no move is reported.
        if (r->wrap) {
            if (down) f->item = f->item >= f->lastItem ? f->firstItem : (s16)(f->item + 1);
            else if (up) f->item = f->item <= f->firstItem ? f->lastItem : (s16)(f->item - 1);
        } else {
            if (down && f->item < f->lastItem) f->item++;
            else if (up && f->item > f->firstItem) f->item--;
        }
        if (f->item != was) Moved(f);
    }
    if (ColumnsMove(f)) {
        // Taken before the clamp, so a column pulled back into range counts as a move too.
        const s16 was = f->column;
        f->column = Clamp(f->column, f->firstColumn, f->lastColumn);
        if (right && f->column < f->lastColumn) f->column++;
        if (left && f->column > f->firstColumn) f->column--;
        if (f->column != was) Moved(f);
    }
    // No confirmation in the frame of a change either.
    if (f->timeSinceChange == 0.0f) accept = back = 0;
    // Advanced only after the checks, so a change blocks accept and back for this frame and no
    // longer, provided dt is above 0.
    f->timeSinceChange += dt;
    f->accept = accept;
    f->back = back;
    // The handler may push or pop menus, so f may no longer be the top frame afterwards. The sound
    // waits until now so that the handler can replace the move sound, and one at most is played.
    Call(r->process, f);
    if (s.pendingSound >= 0) {
        AudioPlayAt(s.pendingSound, nullptr);
        s.pendingSound = -1;
    }
}

void GameMenuDraw() {
    GameMenuState& s = S();
    if (SaveMenuIndicatorShown()) {
        SaveMenuIndicatorDraw();
        return;
    }
    GameMenuFrame* f = Top();
    const GameMenuRecord* r = RecordOf(f);
    if (!r) return;
    s.drawn = 1;
    // Restarting at the first item makes the cursor match item numbers as the handler draws.
    f->listCursor = f->firstItem;
    f->listX = 0.0f;
    f->listZ = 1.0f;
    // Centres the list on 0: four items at a spacing of 0.2 start at -0.3 and end at 0.3.
    f->listY = -(f32)(f->lastItem - f->firstItem) * s.spacing * 0.5f;
    // The menus draw with no extra spacing between glyphs.
    VxFont* fonts[2] = {PromptTextOverrideFont() ? PromptTextOverrideFont() : PromptTextMenuFont(),
                        PromptTextButtonFont()};
    f32 spacing[2] = {};
    for (int i = 0; i < 2; ++i) {
        spacing[i] = PromptTextFontSpacing(fonts[i]);
        PromptTextSetFontSpacing(fonts[i], 0.0f);
    }
    Call(r->draw, f);
    GameMenuDrawTitle();
    // The same threshold as in GameMenuProcess, so the prompts appear when the buttons begin to
    // work.
    if (s.fade >= 0.5f) {
        const u8* w = GameMenuColour(1);
        GameMenuDrawPromptsAt(r->acceptPrompt, r->backPrompt, 1, w[0], w[1], w[2], s.alpha);
    }
    // The spacing belongs to the fonts, so the saved values go back to the same pointers, even if
    // a handler has changed the override font.
    for (int i = 0; i < 2; ++i) PromptTextSetFontSpacing(fonts[i], spacing[i]);
}

void GameMenuDrawTitle() {
    const GameMenuState& s = S();
    const u8* c = GameMenuColour(3);
    GameMenuDrawText(s.GameMenuTitle, s.titleX, s.titleY, 1.0f, s.textScale, s.textScale, 0, c[0], c[1], c[2], 1.2f, 1,
                     s.alpha);
}

bool GameMenuIsOpen() { return RecordOf(Top()) != nullptr; }

// False between a push and the first draw, because drawn is still 0.
bool GameMenuIsSaveMenuShown() {
    const GameMenuRecord* r = RecordOf(Top());
    return S().depth >= 0 && S().drawn && r && r->id >= kGameMenuFirstId && r->id <= kGameMenuLastId;
}

GameMenuFrame* GameMenuTop() { return GameMenuIsOpen() ? Top() : nullptr; }
const GameMenuRecord* GameMenuTopRecord() { return RecordOf(Top()); }
s32 GameMenuTopId() {
    const GameMenuRecord* r = GameMenuTopRecord();
    return r ? (s32)r->id : -1;
}

// Colours are numbered from 1 to 6; any other number gives colour 1.
const u8* GameMenuColour(int n) { return S().colours[n >= 1 && n <= 6 ? n - 1 : 0]; }

// A draw handler must call this equally often when counting and when drawing, since the count sets
// the last item and later lines are not drawn. Null text still takes up its line.
void GameMenuDrawListItem(GameMenuFrame* f, const char* text, s32 alpha) {
    if (!f) return;
    GameMenuState& s = S();
    if (!s.counting && f->listCursor >= f->firstItem && f->listCursor <= f->lastItem && text) {
        const u8* c2 = GameMenuColour(2);
        u8 rgb[3] = {c2[0], c2[1], c2[2]};
        if (f->listCursor == f->item) {
            const u8* c6 = GameMenuColour(6);
            const u8* c5 = GameMenuColour(5);
            // With 200 in colour 6, 100 in colour 5 and a pulse of 0.25, the result is 175.
            for (int i = 0; i < 3; ++i) rgb[i] = (u8)((f32)c6[i] * (1.0f - s.pulse) + (f32)c5[i] * s.pulse);
        }
        GameMenuDrawText(text, f->listX, f->listY, f->listZ, s.textScale, s.textScale, 0, rgb[0], rgb[1], rgb[2],
                         1.25f, 1, alpha > 128 ? 128 : alpha);
    }
    f->listY += s.spacing;
    f->listCursor++;
}

void GameMenuDrawText(const char* text, f32 x, f32 y, f32 z, f32 sx, f32 sy, u32 flags, int red, int green, int blue,
                      f32 maxWidth, int maxLines, int alpha) {
    if (!text || S().counting) return;
    // The shadow goes first so that the text covers it, and its offset shrinks with the scale.
    if (S().shadow)
        PromptTextDrawInShadowColour(text, x + kShadowOffset * sx, y - kShadowOffset * sy, z, sx, sy, 0, flags, red,
                                     green, blue, maxWidth, maxLines, nullptr, 0, alpha);
    PromptTextDraw(text, x, y, z, sx, sy, 0, flags, red, green, blue, maxWidth, maxLines, nullptr, 0, alpha);
}

void GameMenuDrawLine(const char* text, f32 x, f32 y, f32 z, f32 sx, f32 sy, u32 flags, int red, int green, int blue,
                      int alpha) {
    if (!text || S().counting) return;
    if (S().shadow)
        PromptTextDrawFitted(text, x + kShadowOffset * sx, y - kShadowOffset * sy, z, sx, sy, 0, flags, 0, 0, 0,
                             alpha);
    PromptTextDrawFitted(text, x, y, z, sx, sy, 0, flags, red, green, blue, alpha);
}

void GameMenuDrawPrompts(int accept, int back, int leftRight, int rightSide, int red, int green, int blue,
                         int alpha) {
    GameMenuState& s = S();
    char lines[3][96];
    int n = 0;
    const char* select = MenuText(MENU_TEXT_SELECT);
    if (leftRight) {
        if (VxPadGetPort(0) >= 0) std::snprintf(lines[n++], sizeof lines[0], "[[padleft]] %s [[padright]]", select);
        else std::snprintf(lines[n++], sizeof lines[0], "%s [[padleft]] / [[padright]]", select);
    }
    // The button symbol comes last on the right side and first on the left, which puts it on the
    // outer side of the line.
    if (accept) std::snprintf(lines[n++], sizeof lines[0], rightSide ? "%s [[accept]]" : "[[accept]] %s", select);
    if (back)
        std::snprintf(lines[n++], sizeof lines[0], rightSide ? "%s [[back]]" : "[[back]] %s", MenuText(MENU_TEXT_BACK));
    const f32 step = 0.8f * s.spacing;
    const f32 x = rightSide ? 0.85f : -0.85f;
    const u32 flags = rightSide ? 12u : 6u;
    for (int i = 0; i < n; ++i) {
        // The last line stays at -0.85 however many there are. With two lines and a spacing of 0.2
        // the step is 0.16, so the first is at -1.01.
        const f32 y = -0.85f - (f32)(n - 1 - i) * step;
        GameMenuDrawLine(lines[i], x, y, 1.0f, 0.8f * s.textScale, 0.8f * s.textScale, flags, red, green, blue, alpha);
    }
}

void GameMenuDrawPromptsAt(int accept, int back, int rightSide, int red, int green, int blue, int alpha) {
    GameMenuDrawPrompts(accept, back, 0, rightSide, red, green, blue, alpha);
}
