// The timings editor.
//
// Its menu lists "Off", "System", "No Things" and "All Things", then one
// toggle per thing of the shell's registry, checked while the thing's
// timing switch is on. The choice is the shell's timings selection (0 off,
// 1 the engine's own time bars, 2 and 3 the registry's bar with no thing or
// every thing timed, 4 and up a thing's switch flipped), which the debug
// overlay draws the time bars by; the renderer's time-bar display goes on
// for any choice but "Off" at once, so that "Off" hides the bars even
// though the overlay then has nothing left to draw. "Off" and "System"
// close the menu; the menu goes at the end of the update that chose them,
// never inside the toolkit's processing of it. Main thread only.
#include "game/editors/timingseditor.h"

#include "game/shell/renderhooks.h"
#include "game/shell/thing.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"

namespace {

const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};
const char* const kFixed[kTimingsFixedItems] = {"Off", "System", "No Things", "All Things"};

eduiMenu* g_menu = nullptr;
bool g_closing = false;

void Chosen(eduiMenu*, eduiItem* item, u32) {
    if (item) TimingsEditorSelect(item->id);
}

void Backed(eduiMenu*, eduiMenu*) { g_closing = true; }

void Destroy() {
    eduiMenu* m = g_menu;
    g_menu = nullptr;
    g_closing = false;
    eduiMenuDestroy(m);
}

}  // namespace

const EditorDescriptor g_timingsDescriptor = {
    "Timings", nullptr, nullptr, TimingsEditorEnter, nullptr, {'t', 'i', 'm', 'e'}, TimingsEditorUpdate,
    TimingsEditorDraw, nullptr, 0,
};

eduiMenu* TimingsEditorMenu() { return g_menu; }

void TimingsEditorEnter() {
    if (g_menu) Destroy();
    g_menu = eduiMenuCreate(kTimingsX, kTimingsY, kTimingsWidth, kTimingsHeight, 0, Backed, "Timings");
    if (!g_menu) return;
    for (u32 id = 0; id < (u32)kTimingsFixedItems; ++id)
        eduiMenuAppendItem(g_menu, eduiItemCreate(id, kColours, 0, id + 1, Chosen, kFixed[id]));
    for (int i = 0; i < g_thingCount && i < THING_MAX; ++i) {
        const char* label = g_things[i] ? ThingTypeName(g_things[i]->type) : "";
        const u32 id = (u32)(kTimingsFixedItems + i);
        eduiMenuAppendItem(g_menu, eduiItemCreateToggle(id, kColours, g_thingTiming[i], id + 1, Chosen, label));
    }
}

void TimingsEditorSelect(u32 id) {
    g_timingsSelection = (int)id;
    if (id >= (u32)kTimingsFixedItems) {
        const u32 index = id - kTimingsFixedItems;
        if (index < (u32)THING_MAX) g_thingTiming[index] ^= 1;
    } else {
        const u8 all = id == 3 ? 1 : 0;
        for (int i = 0; i < THING_MAX; ++i) g_thingTiming[i] = all;
        if (id >= 2) {
            int k = 0;
            for (eduiItem* item = g_menu ? g_menu->first : nullptr; item; item = item->next, ++k) {
                const bool tick = k >= 3 && all;
                if (tick) item->flags |= EDUI_ITEM_TICKED;
                else item->flags &= (u8)~EDUI_ITEM_TICKED;
            }
        } else {
            g_closing = true;
        }
    }
    if (g_shellRender.timeBarShow) g_shellRender.timeBarShow(id > 0 ? 1 : 0);
}

int TimingsEditorUpdate(f32 frameTime, VxPad* pad) {
    if (g_menu && !g_closing) eduiMenuProcess(g_menu, frameTime, pad);
    if (g_closing) Destroy();
    return g_menu ? 0 : EDITOR_RESULT_LEAVE_EDITORS;
}

void TimingsEditorDraw() {
    if (g_menu) eduiMenuDraw(g_menu);
}
