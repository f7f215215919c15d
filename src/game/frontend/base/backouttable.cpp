// backouttable: where the frontend's pages back out to.
#include "game/frontend/base/backouttable.h"

#include "vx2api/vxcore/vxstr.h"

// Maps a page name to the page one step back from it, and FrontEndBackoutFind searches the rows
// from the top. A longer way back is a chain of lookups: level_select_screen_lumr gives
// continue_replay_screen_lumr, then lumari_rtn_side_screen, Choose_side_screen, GameMenu and
// StartMenu, which has no row and so ends the chain. The rows are constant and shared, so a found
// row stays valid for the whole run.
const FrontEndBackoutRow g_frontEndBackout[kFrontEndBackoutRows] = {
    {"GameMenu", "StartMenu", 0},
    {"Choose_side_screen", "GameMenu", 0},
    {"Choose_side_screen_Lumr", "GameMenu", 0},
    {"Choose_side_screen_Mrv", "GameMenu", 0},
    {"lumari_side_screen", "Choose_side_screen", 0},
    {"lumari_rtn_side_screen", "Choose_side_screen", 0},
    {"continue_replay_screen_lumr", "lumari_rtn_side_screen", 0},
    {"continue_only_screen_lumr", "lumari_rtn_side_screen", 0},
    {"Begin_story_screen_lumr", "lumari_rtn_side_screen", 0},
    {"replay_only_screen_lumr", "lumari_rtn_side_screen", 0},
    {"level_select_screen_lumr", "continue_replay_screen_lumr", 0},
    {"morvai_side_screen", "Choose_side_screen", 0},
    {"morvai_rtn_side_screen", "Choose_side_screen", 0},
    {"continue_replay_screen_mrv", "morvai_rtn_side_screen", 0},
    {"continue_only_screen_mrv", "morvai_rtn_side_screen", 0},
    {"Begin_story_screen_mrv", "morvai_rtn_side_screen", 0},
    {"replay_only_screen_mrv", "morvai_rtn_side_screen", 0},
    {"level_select_screen_mrv", "continue_replay_screen_mrv", 0},
    {"OptionsMenu", "StartMenu", 0},
    {"VideoSettingsMenu", "OptionsMenu", 0},
    {"AudioSettingsMenu", "OptionsMenu", 0},
    {"GameSettingsMenu", "OptionsMenu", 0},
    {"challenges_screen", "GameMenu", 0},
    {"BonusMenu", "GameMenu", 0},
    {"movie_theatre_screen", "BonusMenu", 0},
    {"art_gallery_screen", "BonusMenu", 0},
    {"Q1_Chars", "BonusMenu", 0},
};

const FrontEndBackoutRow* FrontEndBackoutFind(const char* page) {
    if (!page) return nullptr;
    // The first match wins, so a second row for the same page would never be reached.
    for (const FrontEndBackoutRow& row : g_frontEndBackout)
        if (VxStrICmp(row.page, page) == 0) return &row;
    // Null means the page has no fixed way back, so callers must test the result before reading
    // backPage.
    return nullptr;
}
