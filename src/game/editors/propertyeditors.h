#pragma once
// The property windows' records and the field editors that fill them: a
// window lists the fields of the objects of one class it was opened for,
// each field through its property editor, which adds the window's items for
// the field and writes an edit back to every object the window shows (see
// propertyeditors.cpp). A field without a property editor of its own gets
// its type's.
#include "game/editors/classedit.h"

struct eduiMenu;
struct eduiItem;
class EditorPropertyEditor;

constexpr int kPropertyWindowRefs = 8;
constexpr int kPropertyBindings = 512;
constexpr int kPropertyBindingItems = 4;
constexpr int kPropertyNesting = 4;

struct PropertyWindow {
    PropertyWindow* next;
    PropertyWindow* previous;
    eduiMenu* menu;
    u32 word;
    EditorObjectRef ref;                      // the object it was opened for
    EditorObjectRef refs[kPropertyWindowRefs];  // the objects it shows
    s32 positionUnset;
    s32 refCount;
    s32 order;
};

// One field of one window: where its value lies from the window's objects
// (the nested fields leading to it) and the items showing it.
struct PropertyBinding {
    PropertyWindow* window;
    EditorPropertyEditor* editor;
    const ClassEditorClass* holder;           // the class the field belongs to
    const ClassEditorField* path[kPropertyNesting];
    s32 depth;
    const ClassEditorField* field;
    eduiMenu* menu;
    eduiItem* fold;                           // the fold the items go in, or none
    eduiItem* items[kPropertyBindingItems];
    s32 itemCount;
    f32 values[3];                            // what the colour picker edits
    f32 written[3];
    s32 inUse;
};

// The property editor of a field, slots 0 to 4.
class EditorPropertyEditor {
public:
    virtual ~EditorPropertyEditor() = default;
    virtual void Refresh(PropertyBinding*) {}                      // 0: before the input
    virtual void Input(PropertyBinding*, LevelEditorInput*) {}     // 1: after the menus took theirs
    virtual void AfterDraw(PropertyBinding*) {}                    // 2
    virtual void AddItems(PropertyBinding* binding) = 0;           // 3
    virtual void RefreshItems(PropertyBinding* binding) = 0;       // 4: the items' values from the object
};

// The default editor of a type (none for an unknown type).
EditorPropertyEditor* EditorDefaultPropertyEditor(s32 type);

// The binding table the items' ids index.
PropertyBinding* PropertyBindingNew(PropertyWindow* window);
PropertyBinding* PropertyBindingAt(u32 index);
void PropertyBindingsRelease(PropertyWindow* window);
// Appends an item to the binding's menu or fold and makes its id the
// binding's index; the item, or null.
eduiItem* PropertyBindingAdd(PropertyBinding* binding, eduiItem* item);
// The object the binding's field lies in, for the window's object i.
void* PropertyBindingObject(const PropertyBinding* binding, int i);
// The field's value of the window's first object into buffer; the bytes.
s32 PropertyBindingGet(const PropertyBinding* binding, void* buffer, s32 size);
// An edit written to every object the window shows.
void PropertyBindingSet(const PropertyBinding* binding, const void* buffer, s32 size);
// While set, the items' callbacks write nothing (the items being made).
void PropertyBindingsBuilding(int on);
