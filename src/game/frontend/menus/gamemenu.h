#pragma once
// The game menu system: a small menu engine beside the GUI scripts. A
// fixed table of menu records and a stack of open menus; each frame the
// owner hands it the pad, it moves the selection, sets the accept and back
// presses of the open menu's frame and calls that menu's process handler;
// a separate draw call draws the open menu as a title, a vertical list of
// items and the prompt lines (see gamemenu.cpp). The save menus are its
// built-in records (savemenus.h).
#include "vx2api/vxcore/vxtypes.h"

struct GameMenuFrame;
typedef void (*GameMenuHandler)(GameMenuFrame* frame);

constexpr int kGameMenuRecords = 100;
constexpr int kGameMenuFrames = 10;
constexpr int kGameMenuBuiltIn = 27;
constexpr u32 kGameMenuFirstId = 1000;
constexpr u32 kGameMenuLastId = 1026;
constexpr s16 kGameMenuForget = -1;  // 0xFFFF: the record does not remember
constexpr f32 kGameMenuRepeatFirst = 0.5f;
constexpr f32 kGameMenuRepeatNext = 0.1f;

struct GameMenuRecord {
    u32 id;
    GameMenuHandler enter;
    GameMenuHandler draw;
    GameMenuHandler process;
    GameMenuHandler leave;
    s16 rememberedColumn;
    s16 rememberedItem;
    u8 wrap;
    u8 acceptPrompt;
    u8 backPrompt;
    u8 spare;
};

// When left and right change the column.
enum GameMenuColumnMode : s32 {
    GAME_MENU_COLUMNS_NEVER = 0,
    GAME_MENU_COLUMNS_ALWAYS = 1,
    GAME_MENU_COLUMNS_FIRST_ITEM = 2,
    GAME_MENU_COLUMNS_NOT_LAST = 3,
};

struct GameMenuFrame {
    f32 timeSinceChange;
    s16 column;
    s16 item;
    s16 firstColumn, firstItem, lastColumn, lastItem;
    s16 menu;  // index of the record, -1 none
    f32 repeat[4];  // up, down, left, right
    s32 accept;
    s32 back;
    s32 listCursor;
    f32 listX, listY, listZ;
    s32 columnMode;
};

struct GameMenuState {
    GameMenuRecord records[kGameMenuRecords] = {};
    s32 recordCount = 0;
    GameMenuFrame frames[kGameMenuFrames] = {};
    s32 depth = -1;  // -1 before the first reset
    s32 pendingSound = -1;
    s32 sounds[4] = {-1, -1, -1, -1};  // move, select, back, refused
    u8 fadeIn = 0;
    f32 fade = 0.0f;
    u8 alpha = 0;
    u8 drawn = 0;
    u8 counting = 0;
    f32 pulseSpeed = 0.0f;
    u16 phase = 0;
    f32 pulse = 0.0f;
    u8 shadow = 0;
    u8 colours[6][3] = {};
    f32 textScale = 0.5f;
    f32 secondScale = 0.8f;
    f32 spacing = -0.10664f;
    f32 titleX = 0.0f, titleY = 0.8f;
    char GameMenuTitle[128] = {};  // the open menu's title
    void (*slotLine)(f32 x, f32 y, int selected, int slot) = nullptr;
};
extern GameMenuState g_gameMenu;

// The built-in records (the save menus), from savemenus.cpp.
extern const GameMenuRecord g_saveMenuRecords[kGameMenuBuiltIn];
// The save menus' autosave indicator: whether it shows, and its drawing
// (savemenus.cpp).
bool SaveMenuIndicatorShown();
void SaveMenuIndicatorDraw();

// Back to the state of a fresh run (tests).
void GameMenuStateReset();

void GameMenuInit(const GameMenuRecord* records, int count, void (*slotLine)(f32 x, f32 y, int selected, int slot),
                  int fadeIn, int shadow);
void GameMenuSetColours(const u8 rgb[18]);
void GameMenuSetPulseSpeed(f32 turnsPerSecond);
void GameMenuSetSounds(s32 move, s32 select, s32 back, s32 refused);
void GameMenuReset();
GameMenuFrame* GameMenuPush(u32 id, s32 startItem);
void GameMenuBack();
void GameMenuPop();
void GameMenuProcess(u32 held, u32 pressed, f32 frameTime, u32 acceptMask, u32 backMask);
void GameMenuDraw();
// The title of the open menu, in colour 3 at the title position.
void GameMenuDrawTitle();
bool GameMenuIsOpen();
bool GameMenuIsSaveMenuShown();
// The open menu: its frame and record (null when none).
GameMenuFrame* GameMenuTop();
const GameMenuRecord* GameMenuTopRecord();
// The id of the open menu, -1 when none is.
s32 GameMenuTopId();
// The menu fade restarts (a result text fades in).
void GameMenuRestartFade();

// Drawing helpers for the menus' handlers.
void GameMenuDrawListItem(GameMenuFrame* frame, const char* text, s32 alpha);
void GameMenuDrawText(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, u32 flags, int red, int green,
                      int blue, f32 maxWidth, int maxLines, int alpha);
void GameMenuDrawLine(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, u32 flags, int red, int green,
                      int blue, int alpha);
void GameMenuDrawPrompts(int accept, int back, int leftRight, int rightSide, int red, int green, int blue, int alpha);
void GameMenuDrawPromptsAt(int accept, int back, int rightSide, int red, int green, int blue, int alpha);
// Colour n (1..6) of the six.
const u8* GameMenuColour(int n);
