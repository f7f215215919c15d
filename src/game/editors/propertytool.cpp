// The Property Tool.
//
// The windows follow the selection every frame: a selected object keeps the
// window that shows it; one no window shows joins a window of its class
// (at most eight objects a window) or gets a new window; a window that
// shows no selected object closes. So selecting three objects of one class
// shows one window listing them, and an edit in it goes to all three.
//
// A new window is a menu titled with the class name, filled by walking the
// class's fields: a nested field is a fold named after it with its class's
// fields inside, every other field is shown by its property editor (its own
// or its type's, propertyeditors.h). Its place is found when it is first
// drawn: from (20, 5) it moves right in steps of 10 while it overlaps
// another window, back to (20, 5) when it would leave the screen. A line
// joins it to its object in the world. Windows and their records come from
// the editor pool. Main thread only.
#include "game/editors/propertytool.h"

#include "game/editors/editorservices.h"
#include "game/editors/leveleditor.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "vx2api/vx3d/vxcamera.h"

PropertyTool g_propertyTool;

namespace {

const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};

bool Shows(const PropertyWindow* w, const void* object) {
    for (s32 i = 0; i < w->refCount; ++i)
        if (w->refs[i].object == object) return true;
    return false;
}

void CloseWindow(PropertyTool* t, PropertyWindow* w) {
    if (w->previous) w->previous->next = w->next;
    else t->first = w->next;
    if (w->next) w->next->previous = w->previous;
    else t->last = w->previous;
    --t->count;
    // A picker or text editor opened from the window goes off its chain.
    if (w->menu && w->menu->next) eduiMenuClose(w->menu->next);
    eduiMenuDestroy(w->menu);
    PropertyBindingsRelease(w);
    EditorPoolFree(TheClassEditor().Pool(), w, (u32)sizeof *w);
}

// The fields of cls into the window: nested ones as folds.
void AddFields(PropertyWindow* w, const ClassEditorClass* cls, const ClassEditorField** path, s32 depth,
               eduiItem* fold) {
    for (const ClassEditorField* f = cls->first; f; f = f->next) {
        if (f->IsNested()) {
            const ClassEditorClass* inner = ClassEditorClassAt(cls->registry, f->type);
            if (!inner || depth >= kPropertyNesting) continue;
            eduiItem* sub = eduiItemCreateFold(0, kColours, nullptr, f->name);
            if (!sub) continue;
            if (fold) eduiItemFoldAdd(fold, sub);
            else eduiMenuAppendItem(w->menu, sub);
            path[depth] = f;
            AddFields(w, inner, path, depth + 1, sub);
            continue;
        }
        EditorPropertyEditor* editor = f->property ? f->property : EditorDefaultPropertyEditor(f->type);
        if (!editor) continue;
        PropertyBinding* b = PropertyBindingNew(w);
        if (!b) return;
        b->editor = editor;
        b->holder = cls;
        for (s32 d = 0; d < depth; ++d) b->path[d] = path[d];
        b->depth = depth;
        b->field = f;
        b->menu = w->menu;
        b->fold = fold;
        editor->AddItems(b);
    }
}

PropertyWindow* OpenWindow(PropertyTool* t, const EditorObjectRef& ref) {
    ClassEditor& ce = TheClassEditor();
    PropertyWindow* w = static_cast<PropertyWindow*>(EditorPoolAlloc(ce.Pool(), (u32)sizeof(PropertyWindow), 1));
    if (!w) return nullptr;
    w->menu = eduiMenuCreate(kPropertyWindowX, kPropertyWindowY, kPropertyWindowWidth, kPropertyWindowHeight, 0,
                             nullptr, ref.cls->name);
    if (!w->menu) {
        EditorPoolFree(ce.Pool(), w, (u32)sizeof *w);
        return nullptr;
    }
    w->ref = ref;
    w->refs[0] = ref;
    w->refCount = 1;
    w->positionUnset = 1;
    w->previous = t->last;
    if (t->last) t->last->next = w;
    else t->first = w;
    t->last = w;
    ++t->count;
    const ClassEditorField* path[kPropertyNesting] = {};
    PropertyBindingsBuilding(1);
    AddFields(w, ref.cls, path, 0, nullptr);
    PropertyBindingsBuilding(0);
    eduiMenuSetColours(w->menu, t->colours[0]);
    return w;
}

template <typename F>
void ForBindings(PropertyWindow* w, F f) {
    for (u32 i = 0; i < (u32)kPropertyBindings; ++i)
        if (PropertyBinding* b = PropertyBindingAt(i))
            if (b->window == w) f(b);
}

void Follow(PropertyTool* t) {
    ClassEditor& ce = TheClassEditor();
    // The new reference lists, built from the selection.
    struct Fresh {
        EditorObjectRef refs[kPropertyWindowRefs];
        s32 count;
    };
    static Fresh fresh[kPropertyBindings];
    PropertyWindow* windows[kPropertyBindings];
    int n = 0;
    for (PropertyWindow* w = t->first; w && n < kPropertyBindings; w = w->next) {
        windows[n] = w;
        fresh[n].count = 0;
        ++n;
    }
    EditorObjectRef homeless[64];
    int homelessCount = 0;
    for (ClassEditorSelection* e = ce.selFirst; e; e = e->next) {
        int at = -1;
        for (int k = 0; k < n && at < 0; ++k)
            if (Shows(windows[k], e->object)) at = k;
        if (at >= 0 && fresh[at].count < kPropertyWindowRefs) {
            fresh[at].refs[fresh[at].count++] = EditorObjectRef{e->cls, e->object, e->part};
        } else if (at < 0 && homelessCount < 64) {
            homeless[homelessCount++] = EditorObjectRef{e->cls, e->object, e->part};
        }
    }
    // An object no window showed joins a kept window of its class.
    for (int h = 0; h < homelessCount; ++h) {
        for (int k = 0; k < n; ++k)
            if (fresh[k].count > 0 && fresh[k].count < kPropertyWindowRefs && windows[k]->ref.cls == homeless[h].cls) {
                fresh[k].refs[fresh[k].count++] = homeless[h];
                homeless[h].object = nullptr;
                break;
            }
    }
    bool changed = false;
    for (int k = 0; k < n; ++k) {
        PropertyWindow* w = windows[k];
        if (fresh[k].count == 0) {
            CloseWindow(t, w);
            changed = true;
            continue;
        }
        if (fresh[k].count != w->refCount) changed = true;
        for (s32 i = 0; i < fresh[k].count; ++i) {
            if (i >= w->refCount || w->refs[i].object != fresh[k].refs[i].object) changed = true;
            w->refs[i] = fresh[k].refs[i];
        }
        w->refCount = fresh[k].count;
    }
    // Those left open windows of their own, the next ones of their class
    // joining them.
    for (int h = 0; h < homelessCount; ++h) {
        if (!homeless[h].object) continue;
        PropertyWindow* w = nullptr;
        for (PropertyWindow* k = t->first; k && !w; k = k->next)
            if (k->ref.cls == homeless[h].cls && k->refCount < kPropertyWindowRefs && k->positionUnset) w = k;
        if (w) w->refs[w->refCount++] = homeless[h];
        else OpenWindow(t, homeless[h]);
        changed = true;
    }
    if (changed) t->RefreshAll();
}

}  // namespace

void PropertyTool::RefreshAll() {
    for (PropertyWindow* w = first; w; w = w->next)
        ForBindings(w, [](PropertyBinding* b) { b->editor->RefreshItems(b); });
}

void PropertyTool::CloseAll() {
    while (first) CloseWindow(this, first);
}

int PropertyTool::Update(LevelEditorInput* in) {
    s32 order = 0;
    for (PropertyWindow* w = first; w; w = w->next) w->order = order++;
    Follow(this);
    int used = 0;
    if (!TheLevelEditor().MenuOpen()) {
        PropertyWindow* clicked = nullptr;
        for (PropertyWindow* w = first; w; w = w->next) {
            ForBindings(w, [](PropertyBinding* b) {
                b->editor->Refresh(b);
                b->editor->RefreshItems(b);
            });
            if (!eduiMenuProcess(w->menu, in->frameTime, in->pad)) continue;
            used = 1;
            if (LevelEditorPressed(in, LE_LEFT) != 0.0f && !clicked) clicked = w;
        }
        // A clicked window comes to the front (it is drawn last), once the
        // walk is over: moved during it, it would be met and processed again.
        if (clicked && clicked != last) {
            if (clicked->previous) clicked->previous->next = clicked->next;
            else first = clicked->next;
            clicked->next->previous = clicked->previous;
            clicked->previous = last;
            clicked->next = nullptr;
            last->next = clicked;
            last = clicked;
        }
    }
    for (PropertyWindow* w = first; w; w = w->next)
        ForBindings(w, [in](PropertyBinding* b) { b->editor->Input(b, in); });
    return used;
}

namespace {

s32 Height(const eduiMenu* m) { return m->drawnHeight >= 0 ? m->drawnHeight : m->heightLimit; }

bool OverlapsAnother(const PropertyTool* t, const PropertyWindow* w) {
    for (const PropertyWindow* k = t->first; k; k = k->next) {
        if (k == w || k->positionUnset) continue;
        const s32 kw = k->menu->drawnWidth >= 0 ? k->menu->drawnWidth : k->menu->width;
        if (w->menu->x < k->menu->x + kw && k->menu->x < w->menu->x + w->menu->width) return true;
    }
    return false;
}

}  // namespace

void PropertyTool::Draw() {
    for (PropertyWindow* w = first; w; w = w->next) {
        if (!w->positionUnset) continue;
        eduiMenu* m = w->menu;
        m->x = kPropertyWindowX;
        m->y = kPropertyWindowY;
        for (int steps = 0; OverlapsAnother(this, w) && steps < EDUI_SCREEN_WIDTH / kPropertyWindowStep; ++steps) {
            m->x += kPropertyWindowStep;
            if (m->x + m->width > EDUI_SCREEN_WIDTH) {
                m->x = kPropertyWindowX;
                m->y = kPropertyWindowY;
                break;
            }
        }
        w->positionUnset = 0;
    }
    const VxCamera* camera = TheLevelEditor().Camera();
    for (PropertyWindow* w = first; w; w = w->next) {
        VuVec at;
        if (!camera || !ClassEditorGetPosition(w->refs[0].cls, w->refs[0].object, &at)) continue;
        const eduiMenu* m = w->menu;
        const f32 sx = ((f32)m->x + (f32)m->width * 0.5f) / (f32)EDUI_SCREEN_WIDTH;
        const f32 sy = ((f32)m->y + (f32)Height(m) * 0.125f) / (f32)EDUI_SCREEN_HEIGHT;
        VxVec nearPoint;
        VxCameraScreenToRay(sx, sy, &nearPoint, nullptr, camera);
        EditorDrawBegin(1);
        EditorDrawLine(nearPoint, at, 0xff000000u | colours[0][2]);
        EditorDrawEnd();
    }
    for (PropertyWindow* w = first; w; w = w->next) {
        eduiMenuDraw(w->menu);
        ForBindings(w, [](PropertyBinding* b) { b->editor->AfterDraw(b); });
    }
}
