// savemenus: the save and load menus.
//
// The game manager owns the payload (8180 bytes in the game); a save copies
// it into the work buffer with one checksum word after it and has the PC
// save-slot service write that as the slot's data, with the value of the
// pre-save callback (the completion) beside it. A load reads the slot into
// the work buffer and copies the payload into the game's buffer only when
// its checksum agrees; the game manager then reads it, and its own refusal
// shows as "Load Corrupted" too. A failed or refused operation leaves the
// game's buffer as it was and forgets the last slot used, so an autosave
// never writes over it.
//
// The checksum word is savechecksum's.
//
// The service writes and reads at once and stays busy for a second; the
// progress text shows for at least 1.5 s, then the result for 1.5 s.
// Autosaves go to the last slot used once the player has chosen one (the
// notice says so); while the autosave indicator shows, the menus draw it
// in place of any menu.
//
// Threads: the main thread (the game manager's frame and the draw pass).
#include "game/frontend/menus/savemenus.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/menus/gamemenu.h"
#include "game/frontend/menus/menutext.h"
#include "game/shell/gametime.h"
#include "pc/audio.h"
#include "pc/pcsave.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

// Zero-initialised, so chosen and lastSlot name slot 0 until SaveMenuInit or SaveMenuShutdown sets
// them to -1. The null work pointer is what lets the first SaveMenuInit call SaveMenuShutdown with
// nothing to free.
SaveMenuState g_saveMenus = {};

namespace {

SaveMenuState& S() { return g_saveMenus; }

constexpr f32 kMessageY = -0.3f;
constexpr f32 kItemsY = -0.75f;

bool ServiceIdle() { return VxPcSave.busy == 0; }
// The range test comes first because callers pass -1 for "no slot", which must not index the
// array.
bool SlotUsed(s32 slot) { return slot >= 0 && slot < VX_PC_SAVE_SLOTS && VxPcSave.present[slot] != 0; }


// The sizeof bounds the copy only while GameMenuTitle is an array; a pointer there would give the
// pointer's size.
void Title(int text) { VxStrNCpy(g_gameMenu.GameMenuTitle, MenuText(text), (int)sizeof g_gameMenu.GameMenuTitle); }

void Message(const char* text, f32 y, f32 width, int lines) {
    const u8* c = GameMenuColour(1);
    GameMenuDrawText(text, 0.0f, y, 1.0f, g_gameMenu.textScale, g_gameMenu.textScale, 0, c[0], c[1], c[2], width,
                     lines, g_gameMenu.alpha);
}

// Yes is item 0 and No is item 1, the numbers the process handlers test. The confirmations are
// pushed with item 1, so accepting at once answers No.
void YesNo(GameMenuFrame* f) {
    f->listY = kItemsY - g_gameMenu.spacing;
    GameMenuDrawListItem(f, MenuText(MENU_TEXT_YES), g_gameMenu.alpha);
    GameMenuDrawListItem(f, MenuText(MENU_TEXT_NO), g_gameMenu.alpha);
}

void Single(GameMenuFrame* f, int text) {
    f->listY = kItemsY;
    GameMenuDrawListItem(f, MenuText(text), g_gameMenu.alpha);
}

// A negative id means no sound is set and leaves the pending one alone. There is one pending
// sound, so a later call replaces an earlier one that has not been taken.
void PlaySound(int which) {
    const s32 id = g_gameMenu.sounds[which];
    if (id >= 0) g_gameMenu.pendingSound = id;
}

// The slot row: item 0, the slot chosen by column. Up to three slots stand
// side by side; with more, three show at a time and the row slides one slot
// over 10 frames as the choice passes its edge, with "<" and ">" while more
// lie that way.
constexpr s32 kSlotsShown = 3;
constexpr f32 kSlotSpacing = 0.5f;
constexpr s32 kSlotSlideFrames = 10;
constexpr f32 kSlotArrowX = 0.8f;

void SlotArrow(const char* text, f32 x, f32 y) {
    const u8* c = GameMenuColour(1);
    const f32 scale = 2.0f * g_gameMenu.textScale;
    GameMenuDrawText(text, x, y, 1.0f, scale, scale, 0, c[0], c[1], c[2], 0.3f, 1, g_gameMenu.alpha);
}

void SlotRow(GameMenuFrame* f, f32 y) {
    const SaveMenuState& s = S();
    const s32 n = s.slots;
    f->listY = kItemsY - g_gameMenu.spacing;
    // The hook may be null, and the slots stay undrawn while the menu is counting or has faded in
    // by 0.2 or less.
    if (!g_gameMenu.counting && g_gameMenu.fade > 0.2f && g_gameMenu.slotLine) {
        // A short row is centred on 0: three slots stand at -0.5, 0 and 0.5, two at -0.25 and
        // 0.25.
        if (n <= kSlotsShown) {
            for (s32 i = 0; i < n; ++i)
                g_gameMenu.slotLine(-0.25f * (f32)(n - 1) + kSlotSpacing * (f32)i, y, i == f->column ? 1 : 0, i);
        } else {
            // The offset shrinks to 0 with rowSlide: 10 frames left give 0.5, one whole slot to
            // the right, and 4 give 0.2. A negative rowSlide shifts the row to the left in the
            // same way.
            const f32 slide = kSlotSpacing * (f32)s.rowSlide / (f32)kSlotSlideFrames;
            for (s32 i = 0; i < kSlotsShown; ++i) {
                const s32 slot = s.rowFirst + i;
                g_gameMenu.slotLine(kSlotSpacing * (f32)(i - 1) + slide, y, slot == f->column ? 1 : 0, slot);
            }
            if (s.rowFirst > 0) SlotArrow("<", -kSlotArrowX, y);
            if (s.rowFirst + kSlotsShown < n) SlotArrow(">", kSlotArrowX, y);
        }
    }
    // The row still has to count as a list item although its text is null; otherwise Cancel would
    // become item 0 and be taken for a slot.
    GameMenuDrawListItem(f, nullptr, g_gameMenu.alpha);
}

// Once a frame of a slot list: the slide runs down and the row follows the
// choice one slot at a time.
void SlotRowFollow(const GameMenuFrame* f) {
    SaveMenuState& s = S();
    // The sign holds the direction, and both cases step towards 0. Counting down before the edge
    // test leaves a slide that starts below at its full 10 frames.
    if (s.rowSlide > 0) --s.rowSlide;
    if (s.rowSlide < 0) ++s.rowSlide;
    if (s.slots <= kSlotsShown) {
        s.rowFirst = 0;
        return;
    }
    if (f->column < s.rowFirst) {
        s.rowFirst = f->column;
        s.rowSlide = -kSlotSlideFrames;
    } else if (f->column >= s.rowFirst + kSlotsShown) {
        // Puts the choice at the right end of the three: column 3 with rowFirst 0 gives rowFirst
        // 1, showing slots 1, 2 and 3.
        s.rowFirst = f->column - (kSlotsShown - 1);
        s.rowSlide = kSlotSlideFrames;
    }
}

void SlotColumns(GameMenuFrame* f) {
    SaveMenuState& s = S();
    f->columnMode = GAME_MENU_COLUMNS_FIRST_ITEM;
    f->firstColumn = 0;
    // With no slots the last column stays 0 rather than becoming -1.
    f->lastColumn = (s16)(s.slots > 0 ? s.slots - 1 : 0);
    s.rowFirst = 0;
    // Entering with a column beyond the first three shows it at once without a slide: column 4 of
    // 5 gives rowFirst 2.
    if (s.slots > kSlotsShown && f->column >= kSlotsShown && f->column < s.slots) s.rowFirst = f->column - (kSlotsShown - 1);
    s.rowSlide = 0;
}

// Keeps the stack at the same depth, so a progress page lies directly on the slot list where its
// confirmation was. Finish and its two pops depend on that.
void Replace(u32 id, s32 item) {
    GameMenuPop();
    GameMenuPush(id, item);
}

// ---- 1000: the save slot list

void SlotsEnter(GameMenuFrame* f) { SlotColumns(f); }
void SlotsDraw(GameMenuFrame* f) {
    Title(MENU_TEXT_SAVE_GAME);
    SlotRow(f, -0.3f);
    GameMenuDrawListItem(f, MenuText(MENU_TEXT_CANCEL), g_gameMenu.alpha);
}
void SlotsProcess(GameMenuFrame* f) {
    SlotRowFollow(f);
    if (f->accept) {
        if (f->item == 0) {
            // Stored before the confirmation is pushed, because that page reads chosen to word its
            // question and to start the save.
            S().chosen = f->column;
            GameMenuPush(SAVE_MENU_CONFIRM_SAVE, 1);
        } else {
            GameMenuPush(SAVE_MENU_CANCEL_SAVE, -1);
        }
    } else if (f->back) {
        PlaySound(1);
        GameMenuPush(SAVE_MENU_CANCEL_SAVE, -1);
    }
}

// ---- 1008: confirm save

void ConfirmSaveDraw(GameMenuFrame* f) {
    Title(MENU_TEXT_SAVE_GAME);
    Message(MenuText(SlotUsed(S().chosen) ? MENU_TEXT_CONFIRM_OVERWRITE : MENU_TEXT_CONFIRM_SAVE), kMessageY, 1.2f, 2);
    YesNo(f);
}
void ConfirmSaveProcess(GameMenuFrame* f) {
    if (f->accept && f->item == 0) {
        // Only asks for the save; SaveStep starts it in a later SaveMenuUpdate. The request must
        // be set before the progress page is shown, since InProgress would otherwise be false and
        // the page would show a result at once.
        S().save.request = 1;
        S().save.failed = 0;
        S().autosaving = 0;
        // Noted now because a write may change whether the slot counts as used, and the failure
        // text depends on how it was before.
        S().overwriting = SlotUsed(S().chosen) ? 1 : 0;
        S().resultShown = 0;
        Replace(SAVE_MENU_SAVING, -1);
    } else if (f->accept || f->back) {
        GameMenuBack();
    }
}

// ---- 1009 and 1014: saving and loading

bool InProgress(const SaveOperation& op) { return op.request || op.busy || op.timers[0] > 0.0f; }

// Shows the progress text until the operation and its first timer are both done, then the result.
// resultShown makes the fade restart once, on the first frame of the result, and not on each frame
// after it.
void Result(const SaveOperation& op, int progress, int result) {
    if (InProgress(op)) {
        Message(MenuText(progress), kMessageY, 1.2f, 2);
        return;
    }
    if (!S().resultShown) {
        S().resultShown = 1;
        GameMenuRestartFade();
    }
    Message(MenuText(result), kMessageY, 1.2f, 2);
}

void SavingDraw(GameMenuFrame*) {
    Title(MENU_TEXT_SAVE_GAME);
    const SaveOperation& op = S().save;
    Result(op, MENU_TEXT_SAVING,
           !op.failed ? MENU_TEXT_GAME_SAVED : S().overwriting ? MENU_TEXT_FAILED_OVERWRITE : MENU_TEXT_FAILED_SAVE);
}

void Finish(const SaveOperation& op) {
    // The page takes no keys and leaves only when the result timer has run out as well.
    if (InProgress(op) || op.timers[1] > 0.0f) return;
    // One pop returns to the slot list so that the player can try again; success pops the list
    // too. SaveMenuLoadRefused can still set corrupt while the loading page is up, which turns a
    // finished load into this case.
    if (op.failed || op.corrupt) {
        GameMenuPop();
        return;
    }
    GameMenuPop();
    GameMenuPop();
    // Reached after loads as well as saves, since both set lastSlot.
    if (S().autosaveSwitch && S().lastSlot >= 0) GameMenuPush(SAVE_MENU_AUTOSAVE_NOTICE, -1);
}
void SavingProcess(GameMenuFrame*) { Finish(S().save); }

void LoadingDraw(GameMenuFrame*) {
    Title(MENU_TEXT_LOAD_GAME);
    const SaveOperation& op = S().load;
    Result(op, MENU_TEXT_LOADING,
           op.corrupt ? MENU_TEXT_CORRUPT_LOAD : op.failed ? MENU_TEXT_FAILED_LOAD : MENU_TEXT_GAME_LOADED);
}
void LoadingProcess(GameMenuFrame*) { Finish(S().load); }

// ---- 1010: the autosave notice

void NoticeEnter(GameMenuFrame*) { S().autosaveOn = 1; }
void NoticeDraw(GameMenuFrame* f) {
    if (!g_gameMenu.counting && S().indicatorDraw) S().indicatorDraw();
    char text[96];
    // The menu text is the format and takes one integer. Slots count from 0 but are shown from 1,
    // so lastSlot 1 reads as "Game 2".
    std::snprintf(text, sizeof text, MenuText(MENU_TEXT_AUTOSAVE_ENABLED), (int)(S().lastSlot + 1));
    Message(text, 0.45f, 1.5f, 3);
    Single(f, MENU_TEXT_OK);
}
void NoticeProcess(GameMenuFrame* f) {
    if (f->accept) GameMenuPop();
}

// ---- 1012: the load slot list, 1005: no saves

void LoadSlotsEnter(GameMenuFrame* f) {
    SlotColumns(f);
    bool any = false;
    for (s32 i = 0; i < S().slots; ++i) any = any || SlotUsed(i);
    // Pushed on top of the slot list, also when there are no slots at all, which is why
    // NoSavesProcess pops twice.
    if (!any) GameMenuPush(SAVE_MENU_NO_SAVES, -1);
}
void LoadSlotsDraw(GameMenuFrame* f) {
    Title(MENU_TEXT_LOAD_GAME);
    SlotRow(f, -0.2f);
    GameMenuDrawListItem(f, MenuText(MENU_TEXT_CANCEL), g_gameMenu.alpha);
}
void LoadSlotsProcess(GameMenuFrame* f) {
    SlotRowFollow(f);
    if (f->accept) {
        if (f->item != 0) {
            GameMenuPush(SAVE_MENU_CANCEL_LOAD, -1);
            return;
        }
        S().chosen = f->column;
        // An empty slot plays a sound and leaves the list open; no confirmation follows.
        if (!SlotUsed(f->column)) PlaySound(3);
        else GameMenuPush(SAVE_MENU_CONFIRM_LOAD, 1);
    } else if (f->back) {
        PlaySound(1);
        GameMenuPush(SAVE_MENU_CANCEL_LOAD, -1);
    }
}

void NoSavesDraw(GameMenuFrame* f) {
    char text[96];
    std::snprintf(text, sizeof text, MenuText(MENU_TEXT_NO_DATA), MenuText(MENU_TEXT_GAME));
    Message(text, -0.4f, 1.2f, 2);
    Single(f, MENU_TEXT_CANCEL);
}
void NoSavesProcess(GameMenuFrame* f) {
    if (!f->accept && !f->back) return;
    GameMenuPop();
    GameMenuPop();
}

// ---- 1013: confirm load

void ConfirmLoadDraw(GameMenuFrame* f) {
    Title(MENU_TEXT_LOAD_GAME);
    Message(MenuText(MENU_TEXT_CONFIRM_LOAD), kMessageY, 1.2f, 2);
    YesNo(f);
}
void ConfirmLoadProcess(GameMenuFrame* f) {
    if (f->accept && f->item == 0) {
        SaveOperation& op = S().load;
        op.request = 1;
        // Both flags are cleared because an earlier failure would otherwise choose this load's
        // result text and make Finish return to the list.
        op.failed = op.corrupt = 0;
        S().resultShown = 0;
        Replace(SAVE_MENU_LOADING, -1);
    } else if (f->accept || f->back) {
        GameMenuBack();
    }
}

// ---- 1016 and 1017: cancel?

void CancelDraw(GameMenuFrame* f, int title, int question) {
    Title(title);
    Message(MenuText(question), kMessageY, 1.2f, 2);
    YesNo(f);
}
void CancelSaveDraw(GameMenuFrame* f) { CancelDraw(f, MENU_TEXT_SAVE_GAME, MENU_TEXT_ABORT_SAVE); }
void CancelLoadDraw(GameMenuFrame* f) { CancelDraw(f, MENU_TEXT_LOAD_GAME, MENU_TEXT_ABORT_LOAD); }
void CancelProcess(GameMenuFrame* f) {
    if (f->accept && f->item == 0) {
        // Yes drops the question and the slot list under it; any other answer goes back from the
        // question alone.
        GameMenuPop();
        GameMenuPop();
    } else if (f->accept || f->back) {
        GameMenuBack();
    }
}

// ---- 1019: the start-up check, 1022: autosave off

void StartupProcess(GameMenuFrame*) {
    if (ServiceIdle()) GameMenuPop();
}
void StartupEnter(GameMenuFrame*) {}
// Does its work on entry and pops itself, so no page stays up. Clearing lastSlot as well keeps
// AutosaveStep from taking up a request that is still waiting.
void AutosaveOffEnter(GameMenuFrame*) {
    S().autosaveOn = 0;
    S().lastSlot = -1;
    GameMenuPop();
}

// The last two arguments are the record's accept and back flags. The saving and loading pages pass
// 0 for both, and their process handlers look at neither key.
GameMenuRecord Record(u32 id, GameMenuHandler enter, GameMenuHandler draw, GameMenuHandler process, u8 accept,
                      u8 back) {
    return GameMenuRecord{id, enter, draw, process, nullptr, kGameMenuForget, kGameMenuForget, 0, accept, back, 0};
}

// ---- the operations

void Count(f32* timers, f32 dt) {
    // The second timer stands still until the first has reached 0, so a result that arrives early
    // still gets its full time after the progress text. With both at 1.5 s the page lasts about 3
    // s.
    if (timers[0] > 0.0f) {
        timers[0] -= dt;
        if (timers[0] < 0.0f) timers[0] = 0.0f;
    } else if (timers[1] > 0.0f) {
        timers[1] -= dt;
        if (timers[1] < 0.0f) timers[1] = 0.0f;
    }
}

// Every failed save ends here, whether SaveStep or SaveMenuSaveRefused found it. timers[0] is left
// alone, so a failure right at the start still shows the progress text for its least time before
// the result.
void SaveFailed(SaveOperation& op) {
    op.failed = 1;
    op.busy = 0;
    S().lastSlot = -1;
    op.timers[1] = kSaveMenuResultSeconds;
    if (S().autosaving) {
        // The autosave slot is gone: autosave goes off and the slot list
        // lets the player choose another.
        S().indicatorShown = 0;
        S().autosaveOn = 0;
        S().autosaving = 0;
        GameMenuPush(SAVE_MENU_SLOTS, -1);
    }
}

// Works in two phases over several updates: a request is started once the service is idle, and the
// result is taken once the service is idle again. A request made while the service is busy simply
// waits.
void SaveStep() {
    SaveMenuState& s = S();
    SaveOperation& op = s.save;
    if (op.request && ServiceIdle()) {
        op.timers[0] = kSaveMenuProgressSeconds;
        op.timers[1] = 0.0f;
        op.request = 0;
        // work is null when the payload size was refused or the allocation gave nothing, and
        // chosen is -1 when no slot is set; each of these ends as an ordinary failed save.
        if (!s.payload || !s.size || !s.work || s.chosen < 0) {
            SaveFailed(op);
            return;
        }
        // Runs before the copy, so changes the callback makes to the payload are saved. chosen is
        // read again afterwards, so a callback that calls SaveMenuSaveRefused leaves -1 there.
        const u32 value = s.preSave ? s.preSave() : 0;
        SaveMenuSlotData(s.work, s.payload, s.size);
        // The extra 4 bytes are the checksum word: a payload of 8180 bytes is written as 8184.
        const int ok = VxPcSaveSlot(s.chosen, s.work, s.size + 4, value);
        op.serviceError = ok ? 0 : 1;
        // A service that did not become busy took nothing on, so the save fails now. An error from
        // one that did is kept in serviceError and reported when the busy time ends.
        if (!VxPcSave.busy) {
            SaveFailed(op);
            return;
        }
        op.busy = 1;
        // Set as soon as the write starts; SaveFailed takes it back to -1 if the write turns out
        // to have failed.
        s.lastSlot = s.chosen;
    }
    if (op.busy && ServiceIdle()) {
        op.busy = 0;
        if (op.serviceError) {
            SaveFailed(op);
            return;
        }
        s.gameSaved = 1;
        op.timers[1] = kSaveMenuResultSeconds;
        if (s.autosaving) {
            // Keeps the indicator up for another second after the autosave is done; clearing
            // autosaving lets AutosaveStep hide it after that.
            s.indicatorTimers[1] = kSaveMenuIndicatorSeconds;
            s.autosaving = 0;
        }
    }
}

// Sets just one of the two flags, since the loading page has a separate text for each. The payload
// is not touched on this path.
void LoadFailed(SaveOperation& op, bool corrupt) {
    op.busy = 0;
    if (corrupt) op.corrupt = 1;
    else op.failed = 1;
    S().lastSlot = -1;
    op.timers[1] = kSaveMenuResultSeconds;
}

// Runs in the same two phases as SaveStep, but the slot's data goes to the work buffer first and
// reaches the payload only at the end.
void LoadStep() {
    SaveMenuState& s = S();
    SaveOperation& op = s.load;
    if (op.request && ServiceIdle()) {
        op.timers[0] = kSaveMenuProgressSeconds;
        op.timers[1] = 0.0f;
        op.request = 0;
        if (!s.payload || !s.size || !s.work || s.chosen < 0) {
            LoadFailed(op, false);
            return;
        }
        const int ok = VxPcLoadSlot(s.chosen, s.work, s.size + 4);
        op.serviceError = ok ? 0 : 1;
        if (!VxPcSave.busy) {
            LoadFailed(op, false);
            return;
        }
        op.busy = 1;
    }
    if (op.busy && ServiceIdle()) {
        op.busy = 0;
        if (op.serviceError) {
            LoadFailed(op, false);
            return;
        }
        // Must come before the copy: a slot that fails here leaves the game's payload unchanged.
        if (!SaveMenuChecksumOk(s.work, s.size)) {
            LoadFailed(op, true);
            return;
        }
        std::memcpy(s.payload, s.work, s.size);
        s.gameLoaded = 1;
        // Unlike a save, a load names its slot for autosaves only after the data has passed the
        // check.
        s.lastSlot = s.chosen;
        op.timers[1] = kSaveMenuResultSeconds;
    }
}

// Puts the indicator up first and asks for the save a second later, using the same save operation
// as the menu. The indicator then stays until the save is over and its second timer has run out.
void AutosaveStep(f32 dt) {
    SaveMenuState& s = S();
    // Without a last slot the request stays set and nothing starts.
    if (s.autosave.request && s.lastSlot >= 0) {
        s.autosave.request = 0;
        s.indicatorShown = 1;
        s.indicatorTimers[0] = kSaveMenuIndicatorSeconds;
        s.indicatorTimers[1] = 0.0f;
        s.autosave.busy = 1;
    }
    if (!s.indicatorShown) return;
    // The save is requested only when the first indicator timer has run down. SaveStep follows in
    // the same update, so it can start at once if the service is idle.
    if (s.autosave.busy && s.indicatorTimers[0] <= 0.0f) {
        s.autosave.busy = 0;
        s.chosen = s.lastSlot;
        s.autosaving = 1;
        s.overwriting = 1;
        s.save.request = 1;
        s.save.failed = 0;
    }
    // Covers the whole way from waiting to start until the service is done; leaving one stage out
    // would let the indicator vanish between two of them.
    const bool waiting = s.autosave.busy || s.autosaving || s.save.request || s.save.busy;
    if (!waiting && s.indicatorTimers[1] <= 0.0f) s.indicatorShown = 0;
    (void)dt;
}

}  // namespace

// Lists ids 1000 to 1026 in order without a gap; ids with no menu have null handlers. Should the
// list become shorter than kGameMenuBuiltIn, the entries left over would be zeroed records with id
// 0.
const GameMenuRecord g_saveMenuRecords[kGameMenuBuiltIn] = {
    Record(SAVE_MENU_SLOTS, SlotsEnter, SlotsDraw, SlotsProcess, 1, 1),
    Record(1001, nullptr, nullptr, nullptr, 0, 0),
    Record(1002, nullptr, nullptr, nullptr, 0, 0),
    Record(1003, nullptr, nullptr, nullptr, 0, 0),
    Record(1004, nullptr, nullptr, nullptr, 0, 0),
    Record(SAVE_MENU_NO_SAVES, nullptr, NoSavesDraw, NoSavesProcess, 1, 1),
    Record(1006, nullptr, nullptr, nullptr, 0, 0),
    Record(1007, nullptr, nullptr, nullptr, 0, 0),
    Record(SAVE_MENU_CONFIRM_SAVE, nullptr, ConfirmSaveDraw, ConfirmSaveProcess, 1, 1),
    Record(SAVE_MENU_SAVING, nullptr, SavingDraw, SavingProcess, 0, 0),
    Record(SAVE_MENU_AUTOSAVE_NOTICE, NoticeEnter, NoticeDraw, NoticeProcess, 1, 0),
    Record(1011, nullptr, nullptr, nullptr, 0, 0),
    Record(SAVE_MENU_LOAD_SLOTS, LoadSlotsEnter, LoadSlotsDraw, LoadSlotsProcess, 1, 1),
    Record(SAVE_MENU_CONFIRM_LOAD, nullptr, ConfirmLoadDraw, ConfirmLoadProcess, 1, 1),
    Record(SAVE_MENU_LOADING, nullptr, LoadingDraw, LoadingProcess, 0, 0),
    Record(1015, nullptr, nullptr, nullptr, 0, 0),
    Record(SAVE_MENU_CANCEL_SAVE, nullptr, CancelSaveDraw, CancelProcess, 1, 1),
    Record(SAVE_MENU_CANCEL_LOAD, nullptr, CancelLoadDraw, CancelProcess, 1, 1),
    Record(1018, nullptr, nullptr, nullptr, 0, 0),
    Record(SAVE_MENU_STARTUP_CHECK, StartupEnter, nullptr, StartupProcess, 1, 0),
    Record(1020, nullptr, nullptr, nullptr, 0, 0),
    Record(1021, nullptr, nullptr, nullptr, 0, 0),
    Record(SAVE_MENU_AUTOSAVE_OFF, AutosaveOffEnter, nullptr, nullptr, 0, 0),
    Record(1023, nullptr, nullptr, nullptr, 0, 0),
    Record(1024, nullptr, nullptr, nullptr, 0, 0),
    Record(1025, nullptr, nullptr, nullptr, 0, 0),
    Record(1026, nullptr, nullptr, nullptr, 0, 0),
};

void SaveMenuInit(s32 slots, u32 (*preSave)(), void* payload, u32 size, int autosave, int (*indicator)()) {
    // Frees the buffer of an earlier set-up and puts all state back, so calling this twice leaks
    // nothing.
    SaveMenuShutdown();
    SaveMenuState& s = S();
    // Clamped to 0 to 6: 9 becomes 6 and -1 becomes 0.
    s.slots = slots < 0 ? 0 : slots > kSaveMenuSlotsMax ? kSaveMenuSlotsMax : slots;
    s.preSave = preSave;
    s.payload = static_cast<u8*>(payload);
    // A payload that is not whole words has no checksum to compare.
    s.size = (size & 3u) == 0 ? size : 0;
    // One word longer than the payload for the checksum. The payload itself is kept by pointer, so
    // it must outlive the menus.
    s.work = s.size ? static_cast<u8*>(VxMemAlloc(s.size + 4, "apisave", __LINE__)) : nullptr;
    s.autosaveSwitch = autosave ? 1 : 0;
    s.indicatorDraw = indicator;
}

void SaveMenuShutdown() {
    SaveMenuState& s = S();
    // Has to come before the reset, which would lose the pointer.
    if (s.work) VxMemFree(s.work, "apisave", __LINE__);
    s = SaveMenuState{};
    // Needed after the reset because its zeroes would name slot 0.
    s.chosen = s.lastSlot = -1;
}

// The order matters. The service is updated first so that the steps see at once when it becomes
// idle, and the timers count before the steps so that a timer set this frame keeps its full
// length. AutosaveStep precedes SaveStep, which picks up its request in the same frame. When a
// save and a load are both waiting, the save goes first.
void SaveMenuUpdate() {
    SaveMenuState& s = S();
    VxPcSaveUpdate();
    const f32 dt = GameFrameTimeRaw;
    Count(s.save.timers, dt);
    Count(s.load.timers, dt);
    Count(s.indicatorTimers, dt);
    AutosaveStep(dt);
    SaveStep();
    LoadStep();
    s.presentCount = 0;
    for (s32 i = 0; i < s.slots; ++i) s.presentCount += SlotUsed(i) ? 1 : 0;
}

// Only sets the request; the work is spread over later updates. autosaveOn must be set too, which
// happens when the autosave notice is entered.
int SaveMenuStartAutosave() {
    SaveMenuState& s = S();
    if (!s.autosaveSwitch || !s.autosaveOn || s.lastSlot < 0) return 0;
    s.autosave.request = 1;
    return 1;
}

// Leaves the timers alone, so the loading page keeps its remaining time but shows the corrupt text
// and then returns to the slot list.
void SaveMenuLoadRefused() {
    SaveMenuState& s = S();
    s.gameLoaded = 0;
    s.load.corrupt = 1;
    s.lastSlot = -1;
}

void SaveMenuSaveRefused() {
    SaveMenuState& s = S();
    // Cleared so that SaveStep does not start the refused save. Going through SaveFailed gives the
    // usual failure text and, for an autosave, turns autosaving off.
    s.save.request = 0;
    s.chosen = -1;
    SaveFailed(s.save);
}

bool SaveMenuIndicatorShown() { return S().indicatorShown != 0; }
void SaveMenuIndicatorDraw() {
    if (S().indicatorDraw) S().indicatorDraw();
}
