// menutext: the game menus' text table.
#include "game/frontend/menus/menutext.h"

#include "vx2api/vxcore/vxtext.h"

namespace {

// Resolves the menus' labels against the string table once and hands the texts out by id.
// MenuTextLookUp walks the label table and leaves one pointer per id in g_texts, either the string
// table's text or the row's English default. MenuText only reads that array, so a changed string
// table shows up after the next look-up and not before.
struct Row {
    const char* label;
    const char* fallback;
};

// Indexed by MenuTextId, so the rows must stay in the enum's order: id 5, MENU_TEXT_SAVE_GAME,
// picks the TCR_SAVEGAME row. A row left out still compiles, but shifts the texts after it and
// leaves null pointers in the last row.
const Row MenuTextTable[MENU_TEXTS] = {
    {"KORVANE", "Game"},
    {"TCR_YES", "Yes"},
    {"TCR_NO", "No"},
    {"TCR_OK", "OK"},
    {"TCR_CANCEL", "Cancel"},
    {"TCR_SAVEGAME", "Save Game"},
    {"TCR_LOADGAME", "Load Game"},
    {"TCR_GAMESAVED", "Save Successful"},
    {"TCR_GAMELOADED", "Game Loaded"},
    {"TCR_CORRUPTLOAD", "Load Corrupted"},
    {"TCR_CONFIRMLOAD", "Confirm Load?"},
    {"TCR_CONFIRMSAVE", "Confirm Save?"},
    {"TCR_CONFIRMOVERWRITE", "Are you sure you wish to overwrite this save file?"},
    {"TCR_DOYOUWANTTOABORT", "Do you want to cancel the Save?"},
    {"TCR_DOYOUWANTTOABORTLOAD", "Do you want to cancel the Load?"},
    {"TCR_SLOT", "Profile"},
    {"TCR_EMPTY", "Empty"},
    {"TCR_NOSPACE", "No Space"},
    {"TCR_COMPLETED", "Completed"},
    {"TCR_NEWSAVE", "New Save"},
    {"TCR_SELECT", "Select"},
    {"TCR_BACK", "Back"},
    {"PC_GAMESAVING", "Saving game..."},
    {"PC_GAMELOADING", "Loading game..."},
    {"PC_FAILEDTOLOAD", "Failed to Load"},
    {"PC_FAILEDTOSAVE", "Failed to Save"},
    {"PC_FAILEDTOOVERWRITE", "Failed to Overwrite"},
    {"PC_NODATAAVAILABLE", "No %s data present"},
    {"PC_AUTOSAVE_ENABLED", "Autosave will now use Game %i"},
    {"TCR_RETRY", "Retry"},
    {"TCR_CONTINUE", "Continue"},
    {"TCR_DELETEGAME", "Delete Game"},
    {"TCR_GAMEOVERWRITTEN", "Game Overwritten"},
    {"TCR_DELETING", "Deleting..."},
    {"TCR_FORMATTING", "Formatting..."},
    {"TCR_GAMEOVERWRITING", "Overwriting..."},
    {"TCR_DOYOUWANTTOSTART", "Do you want to start?"},
    {"TCR_DOYOUWANTTOABORTFORMAT", "Do you want to cancel the Format?"},
    {"TCR_CONTINUEWITHOUTSAVING", "Continue without saving"},
    {"TCR_CONTINUEWITHOUTLOADING", "Continue without loading"},
    {"TCR_PRESENT", "Present"},
    {"TCR_VIBRATION", "Vibration"},
    {"TCR_CONFIRMDELETE", "Confirm Delete?"},
    {"PC_FORMATTINGCOMPLETE", "Formatting complete"},
    {"PC_DELETECOMPLETE", "Delete complete"},
    {"PC_NOTENOUGHSPACE", "Not enough space"},
};

// Null until MenuTextLookUp has run. The entries are borrowed pointers, not copies of the texts.
const char* g_texts[MENU_TEXTS] = {};

// A missing label reads as a single blank.
bool Missing(const char* t) { return !t || (t[0] == ' ' && t[1] == 0) || !t[0]; }

}  // namespace

void MenuTextLookUp() {
    for (int i = 0; i < MENU_TEXTS; ++i) {
        const char* t = static_cast<const char*>(VxTextGet(MenuTextTable[i].label));
        g_texts[i] = Missing(t) ? MenuTextTable[i].fallback : t;
    }
}

const char* MenuText(int id) {
    // An id out of range gives an empty string, so the caller gets no null for it.
    if (id < 0 || id >= MENU_TEXTS) return "";
    return g_texts[id] ? g_texts[id] : MenuTextTable[id].fallback;
}
