// What the window parts share below their keywords.
//
// A part (text, button, list) comes from the pool of its window's own
// databank, or of the current one while the window has none, and goes back
// there. The menu sounds go to the function the game set, else to the
// audio layer's; the 3D scene finder stays unset until the game sets one,
// and names stay unbound until then.
#include "gameapi/gui/guipartbase.h"

#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"

namespace {

GuiSoundFn g_sound = nullptr;
GuiSceneFindFn g_sceneFind = nullptr;

GuiPool* PoolOf(GuiWindow* w, int pool) {
    GuiManager* m = g_guiManager;
    if (!m || !w || pool < 0 || pool >= GUI_POOLS) return nullptr;
    GuiDatabank* d = m->Databank(w->bank >= 0 ? w->bank : m->currentDatabank);
    return d ? &d->pools[pool] : nullptr;
}

}  // namespace

void* GuiPartTake(GuiWindow* w, int pool, u32 size, const char* what) {
    GuiPool* p = PoolOf(w, pool);
    return p ? GuiPoolTake(p, size, what) : nullptr;
}

void GuiPartGive(GuiWindow* w, int pool, void* part) {
    if (GuiPool* p = PoolOf(w, pool)) GuiPoolGive(p, part);
}

void GuiMenuSound(const char* name) {
    if (!name) return;
    GuiSoundFn fn = g_sound ? g_sound : GuiSoundFnEngine();
    if (fn) fn(name);
}

void GuiSetSoundFn(GuiSoundFn fn) { g_sound = fn; }

void GuiSetSceneFind(GuiSceneFindFn fn) { g_sceneFind = fn; }
GuiSceneFindFn GuiSceneFind() { return g_sceneFind; }

int GuiCopyCut(char* out, int size, const char* text) {
    if (!out || size <= 0) return 0;
    int n = 0;
    if (text)
        for (; text[n] && n < size - 1; ++n) out[n] = text[n];
    out[n] = 0;
    return n;
}
