#pragma once
// The header every databank element begins with, element lists, and the
// tagged argument that bindings carry (see guielement.cpp).
#include <new>

#include "gameapi/gui/guimem.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;
class GuiIcon;

// Script values may be anything a float holds: these turn them into the
// integers the drawing needs without leaving their range.
inline u32 GuiByteOf(f32 v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u32)v;
}
inline s32 GuiAngleOf(f32 a) {
    if (!(a > -2.0e9f && a < 2.0e9f)) return 0;
    return (s32)a;
}

// Element kinds.
enum GuiKind : u8 {
    GUI_KIND_NODE = 1,  // a named action or query
    GUI_KIND_FONT = 2,
    GUI_KIND_IMAGE = 3,
    GUI_KIND_MOVIE = 4,
    GUI_KIND_ICON = 5,
    GUI_KIND_STYLE = 6,
    GUI_KIND_WINDOW = 7,
    GUI_KIND_TEXT = 8,
    GUI_KIND_BUTTON = 9,
    GUI_KIND_LIST = 10,
};

// The operations every element has, in their slot order; windows add theirs.
class GuiElement {
public:
    explicit GuiElement(u8 elementKind) : kind(elementKind) {}
    virtual ~GuiElement();
    virtual void SetName(const char* text);
    // Copies the name into out (size bytes, always terminated); its length.
    virtual int CopyName(char* out, int size) const;
    virtual const char* GetName() const { return name ? name : ""; }
    virtual void Process(f32 frameTime, int active);
    virtual void Link() { linked = 1; }
    virtual void Load(int databank, u8** cursor, u8* end);
    virtual int IsDrawable() const { return 0; }

    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    GuiPool* pool = nullptr;  // where the element goes back to
    GuiElement* next = nullptr;
    GuiElement* prev = nullptr;
    char* name = nullptr;
    u8 kind;
    s8 bank = -1;  // the databank the element was made in
    u32 linked = 0;
};

// An element of type T taken from a pool and constructed there; null when
// the pool refuses.
template <typename T, typename... Args>
T* GuiElementCreate(GuiPool* pool, const char* what, Args... args) {
    void* memory = GuiPoolTake(pool, sizeof(T), what);
    if (!memory) return nullptr;
    T* element = new (memory) T(args...);
    element->pool = pool;
    return element;
}
// Runs the destructor and gives the element back to its pool.
void GuiElementDestroy(GuiElement* element);

// A doubly linked list of elements.
struct GuiElementList {
    GuiElement* first;
    GuiElement* last;
    s32 count;
};
void GuiListAppend(GuiElementList* list, GuiElement* element);
void GuiListInsertBefore(GuiElementList* list, GuiElement* element, GuiElement* before);
void GuiListRemove(GuiElementList* list, GuiElement* element);
int GuiListContains(const GuiElementList* list, const GuiElement* element);
// The first element whose name matches without regard to case, or null.
GuiElement* GuiListFind(const GuiElementList* list, const char* name);
// Destroys every element of the list and empties it.
void GuiListDestroyAll(GuiElementList* list);

// The argument a binding hands its action: untyped words in the original
// scripts, tagged here so that a pointer never has to fit in 32 bits.
enum GuiArgKind : u8 {
    GUI_ARG_NONE = 0,
    GUI_ARG_INT = 1,
    GUI_ARG_WINDOW = 2,
    GUI_ARG_ICON = 3,
    GUI_ARG_TEXT = 4,  // a string-table text (not owned)
    GUI_ARG_WORD = 5,  // a copy of the script's word (owned by the binding)
};
struct GuiArg {
    u8 kind;
    s32 value;  // the integer of GUI_ARG_INT
    void* pointer;
};
inline GuiArg GuiArgNone() { return GuiArg{GUI_ARG_NONE, 0, nullptr}; }
inline GuiArg GuiArgInt(s32 v) { return GuiArg{GUI_ARG_INT, v, nullptr}; }
// The argument as one kind; null (0) when it holds another.
GuiWindow* GuiArgWindow(const GuiArg& arg);
GuiIcon* GuiArgIcon(const GuiArg& arg);
const char* GuiArgText(const GuiArg& arg);  // a text or a copied word
s32 GuiArgIntValue(const GuiArg& arg);
// Frees an owned word and clears the argument.
void GuiArgRelease(GuiArg* arg);
