// The class editor's frame, draw and menus.
//
// The class editor is one class in two files: classedit.cpp holds its state
// and the operations the tools and modes use; this file runs them. Each
// frame: the snap cast, the selection upkeep and the arrow keys that step
// the selection through its class's instances, the digit keys that show
// and hide classes (1 to 9, then 0, for the first ten; Ctrl shows that
// class alone), then, unless Alt or the space bar holds the mouse for the
// camera, the property windows, the mode keys (Q Select, W Move, E Rotate,
// R Scale), the mode's handler and, when it left the input alone, the
// current tool; F frames the selection, G centres on it. While the
// "Destroy Selected Objects" question is open nothing else runs.
//
// The right-click menu: "File", "Tools", "Snap", "Mode", "Show/Hide",
// "Select", then "New" (or "New/Copy" and "Delete" with a selection), then
// the items of each class among the selected objects. Every menu it opens
// is the level editor's to destroy with the main menu. Main thread only.
#include <cstdio>
#include <cstring>

#include "game/editors/classedit.h"
#include "game/editors/editorlist.h"
#include "game/editors/editorservices.h"
#include "game/editors/editortools.h"
#include "game/editors/leveleditor.h"
#include "game/editors/propertytool.h"
#include "game/editors/transformmodes.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"

namespace {

const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};
constexpr s32 kMenuWidth = 100, kMenuHeight = 200;
// The radio items of "Snap" and "Mode" carry different group numbers, so that choosing in one set
// is kept apart from the other.
constexpr u32 kSnapGroup = 1, kModeGroup = 2;

ClassEditor& CE() { return TheClassEditor(); }
LevelEditor& LE() { return TheLevelEditor(); }

bool Pressed(const LevelEditorInput* in, int c) { return LevelEditorPressed(in, c) != 0.0f; }
bool Held(const LevelEditorInput* in, int c) { return LevelEditorHeld(in, c) != 0.0f; }

void RefreshWindows() { g_propertyTool.RefreshAll(); }

// Menu items carry a class's registry index as their id. The callbacks test the result for null
// before they use it.
ClassEditorClass* ClassOf(u32 id) { return ClassEditorClassAt(CE().Registry(), (s32)id); }

// Makes an empty submenu placed against the right edge of the main menu, or at (100, 50) when
// there is no main menu yet. A parent at x = 40 with width 100 puts it at x = 140. The result can
// be null, which Plain and Opens accept.
eduiMenu* SubMenu(const char* title) {
    LevelEditor& le = LE();
    eduiMenu* parent = le.menu;
    const s32 x = parent ? parent->x + parent->width : 100, y = parent ? parent->y : 50;
    return le.TrackMenu(eduiMenuCreate(x, y, kMenuWidth, kMenuHeight, 0, eduiMenuPopBack, title));
}

// A null menu makes no item at all, so a failed SubMenu can be passed straight in. A null f gives
// a line that only shows its text, as the "No Object" placeholders do.
eduiItem* Plain(eduiMenu* m, u32 id, eduiItemFunc f, const char* text) {
    return m ? eduiMenuAppendItem(m, eduiItemCreate(id, kColours, 0, 0, f, text)) : nullptr;
}

// Lays the submenu out before attaching it, so callers must have appended its items first. If
// either menu is null the line is simply left out of the parent.
void Opens(eduiMenu* m, eduiMenu* sub, const char* text) {
    if (m && sub) {
        eduiMenuLayout(sub, 5);
        eduiMenuAppendItem(m, eduiItemCreate((u32)(uintptr_t)sub, kColours, 0, 0, eduiItemOpenSubMenu, text));
    }
}

// Opens a menu after the chain of the one an item was chosen in.
void OpenAfter(eduiMenu* from, eduiMenu* m) {
    // The layout comes after the caller has filled the menu. The callbacks create theirs at (0,
    // 0), and the position is set below, once the menu they were chosen from is known.
    if (!m) return;
    eduiMenuLayout(m, 5);
    if (from) {
        m->x = from->x + from->width;
        m->y = from->y;
        eduiMenuOpenSub(from, m);
    } else {
        LE().OpenSub(m);
    }
}

// ---- the callbacks ------------------------------------------------------------

void OnSave(eduiMenu* menu, eduiItem* item, u32) { LE().SaveAndReport(menu, item); }
void OnRemoveDuplicates(eduiMenu*, eduiItem*, u32) {
    CE().RemoveDuplicates();
    LE().RequestMenuClose();
}
// The radio item's id is the snap mode itself, as FillMainMenu set it, so no table is needed here.
void OnSnap(eduiMenu*, eduiItem* item, u32) {
    if (item) CE().snapMode = (s32)item->id;
}
void OnMode(eduiMenu*, eduiItem* item, u32) {
    if (item) CE().SetMode((s32)item->id);
}

// Works the ticks out afresh from showMask instead of flipping them, so one routine serves all
// four callbacks and the ticks can't drift from the mask. The kind test matters: "All", "None" and
// "Invert" have id 0, which would otherwise be read as the first class.
void ShowHideTicks(eduiMenu* m) {
    for (eduiItem* i = m ? m->first : nullptr; i; i = i->next) {
        if (i->kind != EDUI_KIND_TOGGLE) continue;
        const ClassEditorClass* c = ClassOf(i->id);
        if (c && CE().ClassShown(c)) i->flags |= EDUI_ITEM_TICKED;
        else i->flags &= (u8)~EDUI_ITEM_TICKED;
    }
}
void OnShowAll(eduiMenu* m, eduiItem*, u32) {
    CE().showMask = 0xffffffffu;
    ShowHideTicks(m);
}
void OnShowNone(eduiMenu* m, eduiItem*, u32) {
    CE().showMask = 0;
    ShowHideTicks(m);
}
void OnShowInvert(eduiMenu* m, eduiItem*, u32) {
    // Flips all 32 bits, including those no class uses yet, so a class registered later in such a
    // place takes the flipped state.
    CE().showMask = ~CE().showMask;
    ShowHideTicks(m);
}
void OnShowClass(eduiMenu* m, eduiItem* item, u32) {
    // showMask has 32 bits, and shifting a 32-bit value by 32 or more is undefined, so higher
    // indices are ignored.
    if (!item || item->id >= 32) return;
    CE().showMask ^= 1u << item->id;
    ShowHideTicks(m);
}

void OnSelectInstance(eduiMenu*, eduiItem* item, u32);

// Lists the class's instances by walking them with Next, where Next(nullptr) gives the first. An
// instance whose name is missing or empty is shown under its class's name, so several lines may
// read alike; their ids still tell them apart.
void OnSelectClass(eduiMenu* menu, eduiItem* item, u32) {
    ClassEditorClass* c = item ? ClassOf(item->id) : nullptr;
    if (!c || !c->object) return;
    eduiMenu* m = LE().TrackMenu(eduiMenuCreate(0, 0, kMenuWidth, kMenuHeight, 0, eduiMenuPopBack, c->name));
    if (!m) return;
    // Bounds the walk below, so it ends after Count() instances even if Next keeps returning
    // objects.
    const s32 n = c->object->Count();
    void* o = c->object->Next(nullptr);
    char name[kClassEditorNameSize + 1];
    for (s32 k = 0; o && k < n; ++k, o = c->object->Next(o)) {
        if (!ClassEditorGetName(c, o, name, (s32)sizeof name) || !name[0]) std::snprintf(name, sizeof name, "%s", c->name);
        // The item's id is the instance's place in its class's walk.
        Plain(m, (u32)(c->index << 16 | k), OnSelectInstance, name);
    }
    // A class without instances still opens a menu, with one line that does nothing.
    if (!m->first) Plain(m, 0, nullptr, "No Object");
    OpenAfter(menu, m);
}

// Finds the instance again by walking to its place instead of keeping a pointer in the menu, so an
// object destroyed meanwhile is never touched. If the walk is now shorter than that place, nothing
// is selected; if instances were added or removed before it, the one now standing there is taken.
void OnSelectInstance(eduiMenu*, eduiItem* item, u32) {
    if (!item) return;
    // The class index is in the upper 16 bits and the place in the lower 16. Class 3, place 5 was
    // packed as 3 << 16 | 5 = 196613, and comes apart here as 3 and 5.
    ClassEditorClass* c = ClassOf(item->id >> 16);
    if (!c || !c->object) return;
    const s32 at = (s32)(item->id & 0xffff);
    void* o = c->object->Next(nullptr);
    for (s32 k = 0; o && k < at; ++k) o = c->object->Next(o);
    if (!o) return;
    CE().SelectionChange(EditorObjectRef{c, o, 0}, SELECT_REPLACE);
    CE().FrameSelection();
    LE().RequestMenuClose();
}

// NewObject returns null on success and otherwise the reason as text. On failure the main menu
// stays open and the error menu opens beside it.
void OnNew(eduiMenu* menu, eduiItem* item, u32) {
    ClassEditorClass* c = item ? ClassOf(item->id) : nullptr;
    const char* why = c ? CE().NewObject(c) : "Unknown class id";
    if (!why) {
        LE().RequestMenuClose();
        return;
    }
    eduiMenu* m = LE().TrackMenu(eduiMenuCreate(0, 0, 180, 60, 0, eduiMenuPopBack, "Error!"));
    Plain(m, 0, nullptr, "Failed to create new object");
    if (why[0]) Plain(m, 1, nullptr, why);
    OpenAfter(menu, m);
}

// Nothing is deleted here: this only opens the question at the mouse, whose position is scaled to
// menu coordinates. The question belongs to the class editor, so it outlives the main menu closed
// here and is run by Update.
void OnDelete(eduiMenu*, eduiItem*, u32) {
    LevelEditor& le = LE();
    CE().OpenDeleteConfirm((s32)(le.mouseX * EDUI_SCREEN_WIDTH), (s32)(le.mouseY * EDUI_SCREEN_HEIGHT));
    le.RequestMenuClose();
}

// Keeps a class out of the "Show/Hide", "Select" and "New" lists. The digit keys go by index alone
// and still act on such a class.
bool Listed(const ClassEditorClass* c) { return c && !(c->flags & CLASS_NOT_LISTED); }

// The next (step 1) or previous (-1) instance of an object in its class's
// ring of instances.
void* StepInstance(const ClassEditorClass* c, void* o, int step) {
    if (!c || !c->object || !o) return nullptr;
    if (step > 0) {
        // Next gives null after the last instance, and the walk then starts over; a lone instance
        // therefore steps to itself.
        void* next = c->object->Next(o);
        return next ? next : c->object->Next(nullptr);
    }
    void* at = c->object->Next(nullptr);
    void* previous = nullptr;
    // The walk only goes forwards, so the previous one is remembered on the way. With A, B, C,
    // stepping back from C returns B. At A there is no previous yet, so the loop runs to the end
    // and C is returned. The step limit stops a walk that never reaches null.
    for (int k = 0; at && k < kClassEditorRingSteps; ++k) {
        if (at == o && previous) return previous;
        previous = at;
        at = c->object->Next(at);
    }
    return previous;  // the first one's previous is the last
}

}  // namespace

ClassEditor::ClassEditor() { handler = &g_selectHandler; }
ClassEditor::~ClassEditor() = default;

// Constructed on the first call, so code that runs during static initialisation can use it
// whatever the order of the files.
ClassEditor& TheClassEditor() {
    static ClassEditor editor;
    return editor;
}

// Puts every field back to its starting state. The windows and the question are closed first,
// while the registry and the selection they may refer to are still in place. Selection entries and
// the pool are only let go of here, not freed.
void ClassEditor::Forget() {
    g_propertyTool.CloseAll();
    if (confirm) CloseDeleteConfirm();
    // The tools are globals that outlive this list, so their links are cleared for the next
    // AddTool. The next pointer has to be read before it is wiped.
    for (EditorTool* t = toolFirst; t;) {
        EditorTool* next = t->next;
        t->next = t->previous = nullptr;
        t = next;
    }
    toolFirst = toolLast = toolCurrent = nullptr;
    toolCount = 0;
    handler = &g_selectHandler;
    selFirst = selLast = nullptr;
    selCount = 0;
    hover = EditorObjectRef{nullptr, nullptr, 0};
    hoverColour = kClassEditorHoverColour;
    snapCast = VuVec();
    snapBackOff = kClassEditorSnapBackOff;
    snapMode = CLASS_EDITOR_SNAP_OFF;
    modeNumber = CLASS_EDITOR_SELECT;
    showMask = 0xffffffffu;
    // With the registry fresh, the next Init does its work instead of returning early.
    registry = ClassEditorRegistry{};
    pool = nullptr;
    selectionChanged = nullptr;
    confirmClose = 0;
}

// Calling it again after success changes nothing and returns 1. A null pool or a failed registry
// step returns 0, before any tool or hook is set.
int ClassEditor::Init(EditorPool* p) {
    if (registry.initialised) return 1;
    pool = p;
    if (!p || !ClassEditorRegistryInit(&registry, &p->area, kClassEditorLiveTypes, kClassEditorLiveClasses) ||
        !ClassEditorRegisterBuiltInTypes(&registry))
        return 0;
    // Adds the classes registered before the editor was started. The built-in types must be there
    // first, as the fields of those classes name their types.
    ClassEditorRegisterPending(&registry);
    if (!toolFirst) {
        AddTool(&g_cursorTool);
        AddTool(&g_splineTool);
    }
    toolCurrent = &g_cursorTool;
    // Lets a change of the selection refresh the property windows without the selection code
    // knowing about them.
    selectionChanged = RefreshWindows;
    TheLevelEditor().optionsHook = CursorToolOptions;
    return 1;
}

void ClassEditor::Serialise(EditorStream* s) {
    if (!s) return;
    if (s->Reading()) ClassEditorReadLists(s, &registry);
    else ClassEditorWriteLists(s, &registry);
}

// Windows, selection and hover hold pointers to objects, so they are dropped before the classes
// are reset and those objects may go.
void ClassEditor::NotifyReset() {
    g_propertyTool.CloseAll();
    SelectionClear();
    hover = EditorObjectRef{nullptr, nullptr, 0};
    for (s32 i = 0; i < registry.classCount; ++i)
        if (registry.classes[i].object) registry.classes[i].object->Reset();
}

void ClassEditor::NotifyEnter() {
    for (s32 i = 0; i < registry.classCount; ++i)
        if (EditorObjectClass* o = registry.classes[i].object) {
            o->Rebuild();
            o->EditingStarts();
        }
}

// Closes what is open on screen but leaves the selection as it is.
void ClassEditor::NotifyLeave() {
    g_propertyTool.CloseAll();
    if (confirm) CloseDeleteConfirm();
    for (s32 i = 0; i < registry.classCount; ++i)
        if (registry.classes[i].object) registry.classes[i].object->EditingEnds();
}

// A number out of range leaves the mode and its handler unchanged. The handler may come back null;
// Update and Draw both allow for that.
void ClassEditor::SetMode(s32 number) {
    if (number < CLASS_EDITOR_SELECT || number > CLASS_EDITOR_SCALE) return;
    modeNumber = number;
    handler = EditorHandlerForMode(number);
    g_propertyTool.RefreshAll();
}

void ClassEditor::Update(LevelEditorInput* in) {
    if (!in || !registry.initialised) return;
    LevelEditor& le = TheLevelEditor();
    // Every class object refreshes before this frame's selection, picking or drawing code walks
    // its instances.
    for (s32 i = 0; i < registry.classCount; ++i)
        if (registry.classes[i].object) registry.classes[i].object->Refresh();
    SetSnapCast(in);
    SelectionUpkeep();
    // Steps from the first selected object only and replaces the whole selection with the result.
    // If both arrows are pressed in one frame, right wins.
    if (selFirst && (Pressed(in, LE_RIGHT_ARROW) || Pressed(in, LE_LEFT_ARROW))) {
        ClassEditorClass* c = selFirst->cls;
        void* o = StepInstance(c, selFirst->object, Pressed(in, LE_RIGHT_ARROW) ? 1 : -1);
        if (o) {
            SelectionChange(EditorObjectRef{c, o, 0}, SELECT_REPLACE);
            CentreSelection();
        }
    }
    // Keys beyond the number of registered classes do nothing. For the key "3", k is 2: alone it
    // flips bit value 4 in showMask, with Ctrl it sets showMask to 4.
    const s32 keys = registry.classCount < kClassEditorShowKeys ? registry.classCount : kClassEditorShowKeys;
    for (s32 k = 0; k < keys; ++k) {
        if (!Pressed(in, LE_DIGIT_1 + k)) continue;
        if (Held(in, LE_CTRL)) showMask = 1u << k;
        else showMask ^= 1u << k;
    }
    // confirmClose is acted on only after eduiMenuProcess has returned, so the menu isn't
    // destroyed while it is being processed. Once the question is closed, the rest of the frame
    // runs as usual.
    if (confirm) {
        le.picking = 0;
        eduiMenuProcess(confirm, in->frameTime, in->pad);
        if (confirmClose) CloseDeleteConfirm();
        if (confirm) return;
    }
    // The arrow and digit keys above still work while the camera has the mouse; F, G and EditFrame
    // below do not run.
    if (Held(in, LE_ALT_SPACE)) return;
    le.picking = 1;
    // Reset each frame, so a colour set by a handler or tool lasts only as long as it keeps
    // setting it.
    hoverColour = kClassEditorHoverColour;
    // A nonzero result means a property window took the input. The mode keys, the handler and the
    // tool are then skipped, so a click on a window doesn't also pick an object behind it.
    if (!g_propertyTool.Update(in)) {
        if (Pressed(in, LE_Q)) SetMode(CLASS_EDITOR_SELECT);
        if (Pressed(in, LE_W)) SetMode(CLASS_EDITOR_MOVE);
        if (Pressed(in, LE_E)) SetMode(CLASS_EDITOR_ROTATE);
        if (Pressed(in, LE_R)) SetMode(CLASS_EDITOR_SCALE);
        // The mode keys come first, so a new mode's handler already gets this frame. A nonzero
        // result keeps the tool out, so that dragging a gizmo handle doesn't change the selection
        // as well.
        const int taken = handler ? handler->Update(in, this) : 0;
        if (!taken && toolCurrent) toolCurrent->Update(in);
    }
    // Tested again because the handler or the tool may have changed the selection. The loop reads
    // e->next after EditFrame, so EditFrame must not remove its own object from the selection.
    if (selFirst) {
        if (Pressed(in, LE_F)) FrameSelection();
        if (Pressed(in, LE_G)) CentreSelection();
        for (ClassEditorSelection* e = selFirst; e; e = e->next)
            if (e->cls && e->cls->object) e->cls->object->EditFrame(e->object, in);
    }
}

void ClassEditor::Draw() {
    if (!registry.initialised) return;
    g_propertyTool.Draw();
    if (toolCurrent) toolCurrent->Draw();
    EditorDrawBegin(0);
    // A selected object gets no hover sphere, as the handler, or the fallback below, marks the
    // selection.
    if (hover.object && !IsSelected(hover.object, hover.part)) {
        VuVec p;
        if (ClassEditorGetPosition(hover.cls, hover.object, &p))
            EditorDrawSphere(p, ClassEditorRadius(hover.cls, hover.object), hoverColour);
    }
    EditorDrawEnd();
    if (handler) {
        handler->Draw(this);
    } else {
        EditorDrawBegin(0);
        for (ClassEditorSelection* e = selFirst; e; e = e->next) {
            VuVec p;
            if (ClassEditorGetPosition(e->cls, e->object, &p))
                EditorDrawSphere(p, ClassEditorRadius(e->cls, e->object), kClassEditorSelectedColour);
        }
        EditorDrawEnd();
    }
    // Selected objects are drawn whether or not their class is shown; showMask only governs the
    // loop after this one.
    for (ClassEditorSelection* e = selFirst; e; e = e->next)
        if (e->cls && e->cls->object) e->cls->object->DrawInstance(e->object, 1);
    for (s32 i = 0; i < registry.classCount; ++i) {
        ClassEditorClass* c = &registry.classes[i];
        if (!c->object || !ClassShown(c)) continue;
        const s32 n = c->object->Count();
        void* o = c->object->Next(nullptr);
        for (s32 k = 0; o && k < n; ++k, o = c->object->Next(o)) {
            const bool selected = IsSelected(o, 0);
            // Selected instances were already drawn by the loop above, with 1 as the second
            // argument, so only the others are drawn here.
            if ((c->flags & CLASS_DRAW_UNSELECTED) && !selected) c->object->DrawInstance(o, 0);
            // The hovered object is left out, so the mark is not laid over it.
            if ((c->flags & CLASS_MARK_SELECTED) && selected && o != hover.object) {
                VuVec p;
                if (ClassEditorGetPosition(c, o, &p)) {
                    EditorDrawBegin(0);
                    EditorDrawSphere(p, ClassEditorRadius(c, o), kClassEditorMarkColour);
                    EditorDrawEnd();
                }
            }
        }
    }
    // Drawn last, so the question lies over everything else.
    if (confirm) eduiMenuDraw(confirm);
}

// Each submenu is created, filled and then attached with Opens, in that order. One that could not
// be created is skipped and the others still appear.
void ClassEditor::FillMainMenu(eduiMenu* m) {
    if (!m) return;
    eduiMenu* file = SubMenu("File");
    Plain(file, 0, OnSave, "Save");
    Opens(m, file, "File");

    eduiMenu* tools = SubMenu("Tools");
    Plain(tools, 0, OnRemoveDuplicates, "Remove Duplicates");
    Opens(m, tools, "Tools");

    eduiMenu* snap = SubMenu("Snap");
    if (snap) {
        const struct {
            s32 mode;
            const char* text;
        } snaps[3] = {{CLASS_EDITOR_SNAP_HEIGHT, "Height"}, {CLASS_EDITOR_SNAP_RAY, "Ray"}, {CLASS_EDITOR_SNAP_OFF, "Off"}};
        for (const auto& s : snaps)
            eduiMenuAppendItem(snap, eduiItemCreateRadio((u32)s.mode, kColours, snapMode == s.mode, kSnapGroup, OnSnap, s.text));
    }
    Opens(m, snap, "Snap");

    eduiMenu* mode = SubMenu("Mode");
    if (mode) {
        // The place in this array is the mode number handed to SetMode, so the order must match
        // the CLASS_EDITOR_ mode values.
        const char* const names[6] = {"Select", "Create", "Delete", "Move", "Rotate", "Scale"};
        for (u32 i = 0; i < 6; ++i)
            eduiMenuAppendItem(mode, eduiItemCreateRadio(i, kColours, modeNumber == (s32)i, kModeGroup, OnMode, names[i]));
    }
    Opens(m, mode, "Mode");

    eduiMenu* show = SubMenu("Show/Hide");
    if (show) {
        if (registry.classCount == 0) {
            Plain(show, 0, nullptr, "No Registered Classes");
        } else {
            Plain(show, 0, OnShowAll, "All");
            Plain(show, 0, OnShowNone, "None");
            Plain(show, 0, OnShowInvert, "Invert");
            // The id is the registry index, not the line's place in the menu, since OnShowClass
            // uses it as the bit number. Unlisted classes leave gaps: if index 1 is unlisted, the
            // lines read "1" and "3".
            for (s32 i = 0; i < registry.classCount; ++i) {
                const ClassEditorClass* c = &registry.classes[i];
                if (!Listed(c)) continue;
                char text[96];
                // Shows the digit key for the class: index 0 gives 1, and index 9 gives 10 % 10 =
                // 0.
                if (i < kClassEditorShowKeys) std::snprintf(text, sizeof text, "%d %s", (i + 1) % 10, c->name);
                else std::snprintf(text, sizeof text, "  %s", c->name);
                eduiMenuAppendItem(show, eduiItemCreateToggle((u32)i, kColours, ClassShown(c), 0, OnShowClass, text));
            }
        }
    }
    Opens(m, show, "Show/Hide");
    eduiMenuAppendItem(m, eduiItemCreateSeparator(0, kColours));

    eduiMenu* select = SubMenu("Select");
    if (select) {
        for (s32 i = 0; i < registry.classCount; ++i) {
            const ClassEditorClass* c = &registry.classes[i];
            // Only classes with a class object can be walked for instances, so the others are left
            // out here.
            if (Listed(c) && c->object) Plain(select, (u32)i, OnSelectClass, c->name);
        }
        if (!select->first) Plain(select, 0, nullptr, "No Registered Classes");
    }
    Opens(m, select, "Select");
    eduiMenuAppendItem(m, eduiItemCreateSeparator(0, kColours));

    eduiMenu* make = SubMenu(selFirst ? "New/Copy" : "New");
    if (make) {
        // Unlike "Select", this also lists classes without a class object; choosing one opens the
        // error menu with NewObject's reason.
        for (s32 i = 0; i < registry.classCount; ++i)
            if (Listed(&registry.classes[i])) Plain(make, (u32)i, OnNew, registry.classes[i].name);
        if (!make->first) Plain(make, 0, nullptr, "No Registered Classes");
    }
    Opens(m, make, selFirst ? "New/Copy" : "New");
    if (selFirst) Plain(m, 0, OnDelete, "Delete");

    // The items of each class among the selected objects, each class once.
    for (ClassEditorSelection* e = selFirst; e; e = e->next) {
        bool seen = false;
        // Looks only at entries before e, so the first object of each class adds the items. With
        // two Markers and one Other selected, AddMenuItems runs once for each class.
        for (ClassEditorSelection* k = selFirst; k != e; k = k->next)
            if (k->cls == e->cls) seen = true;
        if (!seen && e->cls && e->cls->object) e->cls->object->AddMenuItems(m);
    }
}
