#pragma once
// The burnout sub-editor of the realtime light editor: the editor's own
// burnout set, its spots added, moved, deleted and selected at the cursor,
// its values edited in the "Burnout Menu" and kept in the burnout file (see
// edrtlburnout.cpp).
#include "gameapi/edtools/edui.h"
#include "gameapi/rtl/burnout.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"

// Fixed buttons of the burnout sub-editor.
constexpr u32 EDRTL_BURN_START = 0x800;
constexpr u32 EDRTL_BURN_SELECT = 0x100;
constexpr u32 EDRTL_BURN_NEXT = 0x8;      // r1, in select mode
constexpr u32 EDRTL_BURN_PREVIOUS = 0x2;  // r2, in select mode
constexpr u32 EDRTL_BURN_MENU = 0x80;
constexpr u32 EDRTL_BURN_ADD = 0x40;
constexpr u32 EDRTL_BURN_MOVE = 0x20;     // held
constexpr u32 EDRTL_BURN_DELETE = 0x10;
constexpr u32 EDRTL_BURN_BACK = 0x4000;   // to the light sub-editor

constexpr u32 EDRTL_BURN_SELECTED_COLOUR = 0xF0F0F0F0u;
constexpr u32 EDRTL_BURN_COLOUR = 0x60606060u;
constexpr s32 EDRTL_BURN_SELECTED_SEGMENTS = 48;
constexpr f32 EDRTL_BURN_TEXT_SCALE = 1.2f;

// The edited set: none until the sub-editor's first frame.
extern BurnoutSet* edrtl_edit_burnset;
extern int g_edrtlBurnoutMenuOpen;

// 1 when start was pressed this frame, else 0.
int edrtl_burnout_input(f32 frameTime, VxPad* pad);
// The new spot's index, or -1 without a set or with every spot in use.
int edrtl_add_burnset(const VxVec* point);
void edrtl_remove_burnset(int index);
void edrtl_move_burnset(int index, const VxVec* point);
// Creates and opens the "Burnout Menu".
void edrtl_build_burnout_menu();
eduiMenu* edrtl_burnout_menu();
// The burnout file: the particle data paths' first three parts where they
// were given, else "." "burnout" "bur"; 1 when it fits.
int edrtl_burnout_path(char* out, int size);
// The menu's save and load (each tells the designer in a message box).
int edrtl_save_burnouts(eduiMenu* menu);
void edrtl_load_burnouts(eduiMenu* menu);
void edrtl_burnout_draw();
void edrtl_burnout_hud();
// Frees the set and a menu still open.
void edrtl_burnout_free();
