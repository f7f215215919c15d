// The editor framework's host.
//
// The editors offered are the descriptors registered with it (the toolkit
// keeps their table). The debug pause shows the editors menu: one item a
// descriptor, its index in the item's id, disabled while the descriptor's
// flag says so. Choosing one starts a run (the toolkit's frame hooks then
// drive it: init on its first start, enter, update and draw each frame
// until its update ends the run, leave); backing out of the menu leaves the
// editors, and so does an editor whose update ends with 2. While the editors
// run, the game stands in the debug pause.
//
// The module host runs one editor module every frame, in every game: the
// console (its channel and size keys, its pane), or another module set
// active. (The level editor module runs inside its own entry of the editors
// menu, whose update and draw are the module's.) Main thread only.
#include "game/editors/editorhost.h"

#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/gui/console.h"
#include "gameapi/gui/editormodule.h"

namespace {

const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};

eduiMenu* g_menu = nullptr;
int g_menuItems = 0;   // the descriptors the menu was built with
bool g_leave = false;
EditorModule* g_active = nullptr;

void Chosen(eduiMenu*, eduiItem* item, u32) {
    if (item) eduiDescriptorStart((int)item->id);
}

void Backed(eduiMenu*, eduiMenu*) { g_leave = true; }

void Build() {
    if (g_menu && g_menuItems == eduiDescriptorCount()) return;
    eduiSetRootMenu(nullptr);
    eduiSetDrawRoot(nullptr);
    eduiMenuDestroy(g_menu);
    g_menu = eduiMenuCreate(kEditorsMenuX, kEditorsMenuY, kEditorsMenuWidth, kEditorsMenuHeight, 0, Backed, "Editors");
    g_menuItems = eduiDescriptorCount();
    if (!g_menu) return;
    for (int i = 0; i < g_menuItems; ++i)
        eduiMenuAppendItem(g_menu, eduiItemCreate((u32)i, kColours, 0, 0, Chosen, eduiDescriptorAt(i)->name));
    eduiMenuLayout(g_menu, 5);
    eduiSetRootMenu(g_menu);
    eduiSetDrawRoot(g_menu);
}

}  // namespace

int EditorsRegisterEditor(const EditorDescriptor* d) { return eduiDescriptorRegister(d); }

eduiMenu* EditorHostMenu() {
    Build();
    return g_menu;
}

int EditorHostFrame(f32 frameTime, VxPad* pad) {
    Build();
    g_leave = false;
    const int result = eduiFrameProcess(frameTime, pad);
    if (g_leave) {
        g_leave = false;
        return 1;
    }
    return result;
}

void EditorHostDraw() {
    Build();
    eduiFrameDraw();
}

void EditorHostReset() {
    // The editors are torn down with the debug pause: every editor started
    // shuts down (closes its menus) and initialises again on its next start.
    eduiDescriptorReset();
    eduiDescriptorsShutdown();
    g_leave = false;
}

int EditorHostStart(const char* tag) { return eduiDescriptorStart(eduiDescriptorFind(tag)); }

void EditorHostClear() {
    eduiDescriptorsClear();
    eduiSetRootMenu(nullptr);
    eduiSetDrawRoot(nullptr);
    eduiMenuDestroy(g_menu);
    g_menu = nullptr;
    g_menuItems = 0;
    g_leave = false;
    g_active = nullptr;
}

void EditorModulesSetActive(EditorModule* module) { g_active = module; }

EditorModule* EditorModulesActive() { return g_active ? g_active : &TheConsole(); }

void EditorModulesUpdate(f32 frameTime, VxPad* pad) {
    VxPad* padRecord = pad;
    EditorUpdateArgs args{frameTime, 0, &padRecord, 1};
    EditorModulesActive()->Update(&args);
}

void EditorModulesDraw() { EditorModulesActive()->Draw(0); }
