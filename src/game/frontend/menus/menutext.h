#pragma once
// The game menus' texts, each looked up once by its label in the
// string table; a label the table lacks keeps its default (see
// menutext.cpp).
#include "vx2api/vxcore/vxtypes.h"

enum MenuTextId : int {
    MENU_TEXT_GAME = 0,
    MENU_TEXT_YES,
    MENU_TEXT_NO,
    MENU_TEXT_OK,
    MENU_TEXT_CANCEL,
    MENU_TEXT_SAVE_GAME,
    MENU_TEXT_LOAD_GAME,
    MENU_TEXT_GAME_SAVED,
    MENU_TEXT_GAME_LOADED,
    MENU_TEXT_CORRUPT_LOAD,
    MENU_TEXT_CONFIRM_LOAD,
    MENU_TEXT_CONFIRM_SAVE,
    MENU_TEXT_CONFIRM_OVERWRITE,
    MENU_TEXT_ABORT_SAVE,
    MENU_TEXT_ABORT_LOAD,
    MENU_TEXT_SLOT,
    MENU_TEXT_EMPTY,
    MENU_TEXT_NO_SPACE,
    MENU_TEXT_COMPLETED,
    MENU_TEXT_NEW_SAVE,
    MENU_TEXT_SELECT,
    MENU_TEXT_BACK,
    MENU_TEXT_SAVING,
    MENU_TEXT_LOADING,
    MENU_TEXT_FAILED_LOAD,
    MENU_TEXT_FAILED_SAVE,
    MENU_TEXT_FAILED_OVERWRITE,
    MENU_TEXT_NO_DATA,
    MENU_TEXT_AUTOSAVE_ENABLED,
    MENU_TEXTS_REACHED,
    // Texts of menus no path reaches; kept so the table is whole.
    MENU_TEXT_RETRY = MENU_TEXTS_REACHED,
    MENU_TEXT_CONTINUE,
    MENU_TEXT_DELETE_GAME,
    MENU_TEXT_GAME_OVERWRITTEN,
    MENU_TEXT_DELETING,
    MENU_TEXT_FORMATTING,
    MENU_TEXT_OVERWRITING,
    MENU_TEXT_WANT_START,
    MENU_TEXT_ABORT_FORMAT,
    MENU_TEXT_WITHOUT_SAVING,
    MENU_TEXT_WITHOUT_LOADING,
    MENU_TEXT_PRESENT,
    MENU_TEXT_VIBRATION,
    MENU_TEXT_CONFIRM_DELETE,
    MENU_TEXT_FORMATTED,
    MENU_TEXT_DELETED,
    MENU_TEXT_NOT_ENOUGH_SPACE,
    MENU_TEXTS,
};
static_assert(MENU_TEXTS == 46, "the menu text table");

// Looks every text up again (the shell's start-up, once the string table
// is read).
void MenuTextLookUp();
// The text; its default before the look-up.
const char* MenuText(int id);
