// guiobjects: GUI windows, their trees and the scene objects they name.
//
// The GUI binds a window's 3D object names once and keeps the binding; the
// objects belong to the level's scene, which goes with the level. The
// frontend therefore forgets every binding when its scene comes and goes
// and binds the names again to the scene it draws.
#include "game/frontend/base/guiobjects.h"

#include <cstdarg>
#include <cstdio>

#include "game/shell/framestate.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

// Widens the handle's 32-bit words to full pointers; SlotSpecial does the reverse.
void ToWords(const VxHSpecial& h, GuiSceneObject* out) {
    out->scene = h.scene.Get();
    out->special = h.special.Get();
    out->object = h.object.Get();
}

// Runs as a WindowForTree callback, clearing only the bindings and leaving the names to be bound
// again.
void Forget(GuiWindow* w, void*) {
    if (GuiButtonPart* b = w->button)
        for (GuiSceneObject& o : b->bound) o = GuiSceneObject{};
    if (GuiListPart* l = w->list) {
        l->frameObject = GuiSceneObject{};
        l->buttonObject = GuiSceneObject{};
        // The list part holds its template item by its own pointer, so the template's tree gets a
        // walk of its own.
        if (l->templateItem) WindowForTree(l->templateItem, Forget, nullptr);
    }
}

// Copies the duration as it stands, so a duration set afterwards leaves progress at the old value.
void SetOpened(GuiWindow* w, void*) { w->progress = w->duration; }

void SetDuration(GuiWindow* w, void* context) { w->duration = *static_cast<f32*>(context); }

}  // namespace

bool SlotSpecial(const GuiWindow* w, int slot, VxHSpecial* out) {
    // Cleared before any test, so every false return leaves an empty handle rather than a stale
    // one.
    VxSpecialClear(out);
    if (!w || !w->button || slot < 0 || slot >= kGuiObjectSlots) return false;
    const GuiSceneObject& o = w->button->bound[slot];
    VxHSpecial h;
    VxSpecialClear(&h);
    // The handle stores 32-bit words, so a pointer that does not fit is refused here instead of
    // being cut short.
    if (!VxPtr32Fits(o.scene) || !VxPtr32Fits(o.special) || !VxPtr32Fits(o.object)) return false;
    h.scene = static_cast<VxScene*>(o.scene);
    h.special = static_cast<VxSpecial*>(o.special);
    h.object = static_cast<VxSceneObject*>(o.object);
    // The check runs on a local copy, and out receives the handle only once the object is known to
    // exist.
    if (!VxSpecialExists(&h)) return false;
    *out = h;
    return true;
}

GuiWindow* WindowOfArg(const GuiArg& a) {
    if (GuiWindow* w = GuiArgWindow(a)) return w;
    return WindowNamed(GuiArgText(a));
}

s32 IntOfArg(const GuiArg& a) {
    if (a.kind == GUI_ARG_INT) return a.value;
    const char* text = GuiArgText(a);
    return text ? VxAtoI(text) : 0;
}

GuiWindow* WindowNamed(const char* name) {
    return g_guiManager && name ? g_guiManager->FindWindow(name, 0) : nullptr;
}

bool WindowWithin(const GuiWindow* w, const GuiWindow* ancestor) {
    // The walk starts at the window itself, so a window counts as within itself; null on either
    // side gives false.
    for (const GuiWindow* p = w; p && ancestor; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

void WindowForTree(GuiWindow* w, void (*fn)(GuiWindow*, void*), void* context) {
    if (!w || !fn) return;
    fn(w, context);
    // The children and the next sibling are read after fn has run, so fn must not destroy the
    // window it is given.
    for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) WindowForTree(c, fn, context);
}

void WindowTreeSetOpened(GuiWindow* w) { WindowForTree(w, SetOpened, nullptr); }

// Passing the parameter's address is sound because the walk ends before this function returns.
void WindowTreeSetDuration(GuiWindow* w, f32 seconds) { WindowForTree(w, SetDuration, &seconds); }

void GuiInputReset() {
    if (GuiManager* m = g_guiManager) {
        // Replacing the whole record also wipes the repeat timings, so they must be set after it.
        m->input = GuiInputRecord{};
        m->input.repeatDelay = kGuiRepeatDelay;
        m->input.repeatRate = kGuiRepeatRate;
    }
}

// The output is emptied before the lookup, so a missing scene, name or special leaves three null
// words and returns 0.
int GuiSceneFindSpecial(void* scene, GuiSceneObject* out, const char* name) {
    if (!out) return 0;
    *out = GuiSceneObject{};
    VxHSpecial h;
    if (!scene || !name || !VxSpecialFind(static_cast<VxScene*>(scene), &h, name)) return 0;
    ToWords(h, out);
    return 1;
}

void GuiObjectsRebind(VxScene* scene) {
    GuiManager* m = g_guiManager;
    if (!m) return;
    // Old bindings go first, in every databank, because the GUI keeps a binding once made; a null
    // scene stops there and leaves the names unbound.
    for (int b = 0; b < m->databankCount; ++b)
        for (GuiElement* e = m->databanks[b].lists[GUI_LIST_WINDOWS].first; e; e = e->next)
            WindowForTree(static_cast<GuiWindow*>(e), Forget, nullptr);
    if (scene) m->RegisterScene3D(scene);
}

// Here out is the address of a text pointer, unlike QueryTextCopy, where it is the character
// buffer itself.
char* QueryTextBuffer(void* out) {
    GuiManager* m = g_guiManager;
    if (!m || !out) return nullptr;
    char* buffer = m->NextTextBuffer();
    *static_cast<const char**>(out) = buffer;
    return buffer;
}

void QueryTextPrintf(void* out, const char* format, ...) {
    char* buffer = QueryTextBuffer(out);
    if (!buffer) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kGuiTextRingSize, format, args);
    va_end(args);
}

void QueryTextCopy(void* out, const char* text) {
    if (out) GuiCopyCut(static_cast<char*>(out), kQueryCopySize, text ? text : "");
}

void QueryTextCopyPrintf(void* out, const char* format, ...) {
    if (!out) return;
    // Twice the final size, so the cut at a character's end is left to QueryTextCopy: a 200-byte
    // text fits here whole and is then cut to at most 127 bytes.
    char text[kQueryCopySize * 2];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    QueryTextCopy(out, text);
}

// Never returns null, so the result can be printed or copied without a test.
const char* LocalText(const char* label) {
    const char* text = label ? static_cast<const char*>(VxTextGet(label)) : nullptr;
    return text ? text : " ";
}

u32 PadPressed() {
    // Only the first pad pointer is read.
    const VxPad* pad = g_padPointers[0];
    return pad ? pad->pressed : 0;
}
