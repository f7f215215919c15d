#pragma once
// A module's GUI functions as rows of a table: the name a script binds and
// the function it runs. Each module that gives the GUI scripts functions
// keeps its own rows beside its code; gameguifunctions.h says how the
// tables are registered.
#include "gameapi/gui/guievent.h"
#include "vx2api/vxcore/vxtypes.h"

struct GameGuiActionRow {
    const char* name;
    GuiActionFn function;
};
struct GameGuiQueryRow {
    const char* name;
    GuiQueryFn function;
};

// One module's rows, in the order they are registered.
struct GameGuiRows {
    const GameGuiActionRow* actions;
    s32 actionCount;
    const GameGuiQueryRow* queries;
    s32 queryCount;
};

template <int N>
constexpr s32 GameGuiRowCount(const GameGuiActionRow (&)[N]) {
    return N;
}
template <int N>
constexpr s32 GameGuiRowCount(const GameGuiQueryRow (&)[N]) {
    return N;
}
