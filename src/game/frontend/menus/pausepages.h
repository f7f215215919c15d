#pragma once
// The pause menu's option pages: a tree of static pages of rows (resume,
// audio, video, effects, controls, game settings, quit), the input of the
// open page and its drawing (see pausepages.cpp). The pause screen itself
// belongs to the HUD, which calls these through the shell's frontend hooks.
#include "game/shell/frontendhooks.h"
#include "vx2api/vxcore/vxtypes.h"

struct PauseMenuRow;
typedef int (*PauseRowAvailable)(const PauseMenuRow* row);

enum PauseRowKind : u32 {
    PAUSE_ROW_END = 0,
    PAUSE_ROW_RESUME = 1,
    PAUSE_ROW_QUIT_YES = 2,
    PAUSE_ROW_NO = 3,
    PAUSE_ROW_PAGE = 4,
    PAUSE_ROW_ON_OFF = 5,
    PAUSE_ROW_TEN = 6,
    PAUSE_ROW_THREE = 7,
    PAUSE_ROW_OFFSET = 8,
    PAUSE_ROW_RESOLUTION = 9,
    PAUSE_ROW_REFRESH = 10,
    PAUSE_ROW_WIDESCREEN = 11,
    PAUSE_ROW_FSAA = 12,
    PAUSE_ROW_VIDEO_BACK = 13,
    PAUSE_ROW_KEEP_NO = 14,
    PAUSE_ROW_BACK = 15,
    PAUSE_ROW_MESSAGE = 16,
    PAUSE_ROW_CONTROLS = 17,
    PAUSE_ROW_QUIT = 18,
    PAUSE_ROW_QUIT_MISSION_YES = 19,
};

struct PauseMenuPage;
struct PauseMenuRow {
    const char* label;
    u32 kind;
    PauseMenuPage* target;
    s32* value;
    PauseRowAvailable available;
};

struct PauseMenuPage {
    s32 selected;
    void (*enter)();
    void (*leave)();
    const PauseMenuRow* rows;
};

constexpr int kPausePageDepth = 8;

struct PausePagesState {
    PauseMenuPage* stack[kPausePageDepth];
    s32 depth;  // 0 the main page
    f32 blink;  // 0..1
};
extern PausePagesState g_pausePages;

// The pages (tests and the HUD's pause screen reach them by name).
extern PauseMenuPage g_pauseMain, g_pauseAudio, g_pauseVideo, g_pauseEffects, g_pauseGame, g_pauseQuit,
    g_pauseQuitMission, g_pauseNextRun, g_pauseKeepVideo;

// Back to the main page; the working options read from the settings.
void PausePagesOpen();
// One frame's input (pressed pad bits); 1 when no row acted at depth 0.
int PausePagesInput(u32 pressed, const ShellPauseHost* host);
void PausePagesDraw(const ShellPauseHost* host);
PauseMenuPage* PausePagesTop();
// The selected row of a page (counting only selectable rows), null for none.
const PauseMenuRow* PauseSelectedRow(const PauseMenuPage* page);
// The chapter number of a level (0 for any other).
s32 ChapterNumber(const char* level);
