#pragma once
// A GUI window: a rectangle with a style per state, an icon, children, an
// opening and closing animation, and optional parts (see guiwindow.cpp).
// The windows and the manager (guimanager.h) are one concept in two files:
// a page opening or closing changes the manager's open-window and focus
// tables, and the manager's frame runs and draws the pages on them.
#include "gameapi/gui/guielement.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guieventpart.h"
#include "vx2api/vxcore/vxtypes.h"

struct GuiTextPart;
struct GuiButtonPart;
struct GuiListPart;

// Window flags.
constexpr u8 kGuiWindowNoBlockInput = 0x1;
constexpr u8 kGuiWindowAnimPivot = 0x2;
constexpr u8 kGuiWindowHold = 0x4;
constexpr u8 kGuiWindowWideLeft = 0x8;
constexpr u8 kGuiWindowWideRight = 0x10;
constexpr u8 kGuiWindowWideCentre = 0x20;

// States.
enum GuiState : s32 {
    GUI_STATE_ENABLED = 0,
    GUI_STATE_SELECTED = 1,
    GUI_STATE_DISABLED = 2,
    GUI_STATE_SELECTED_DISABLED = 3,
};

// Animation kinds.
enum GuiAnimation : s32 {
    GUI_ANIM_NONE = 0,
    GUI_ANIM_CHILDREN = 1,
    GUI_ANIM_LINEAR = 2,
    GUI_ANIM_ACCELERATE = 3,
    GUI_ANIM_DECELERATE = 4,
    GUI_ANIM_JUDDER = 5,
};

constexpr f32 kGuiDefaultZOrder = 0.5f;
constexpr f32 kGuiDefaultDuration = 0.1f;
constexpr f32 kGuiHoldProgress = 0.01f;
constexpr f32 kGuiJudderAmplitude = 40.0f;
constexpr u32 kGuiOutlineGrey = 0x80808080;
constexpr int kGuiWindowStates = 4;
constexpr u16 kGuiIndexUnknown = 0x7FFF;

// The animated values: open, from and to.
struct GuiAnimValue {
    f32 open;
    f32 from;
    f32 to;
};

class GuiWindow : public GuiElement {
public:
    GuiWindow();
    ~GuiWindow() override;
    void Process(f32 frameTime, int active) override;
    void Link() override;
    int IsDrawable() const override { return 1; }

    GuiWindow* HitTest(f32 x, f32 y, int* skip);
    GuiWindow* HitTestRotated(f32 x, f32 y, int* skip);
    void Open(int open);
    void SetOpenNow(int open);
    void SetState(s32 requested);
    void Animate(f32 frameTime);
    void Draw();
    void DrawContent();

    GuiWindow* FindChild(const char* name);
    void SetPosition(f32 x, f32 y);
    f32 GetX() const { return x; }
    f32 GetY() const { return y; }
    int IsSettled() const;
    f32 AbsoluteX() const;
    f32 AbsoluteY() const;
    int GetIndex();
    int IsOpen() const { return (openWord & 1) != 0; }
    int IsOpening() const { return IsOpen() && direction > 0.0f; }
    int IsClosing() const { return direction < 0.0f; }
    // Whether the window or an ancestor is still opening.
    int AnyOpening() const;
    int FireEvent(s32 eventId);
    GuiQuery* FindQuery(s32 queryId, s32* argument) const;
    void SetUserValue(u32 value);
    u32 GetUserValue() const;
    // Takes child into the children, ordered by z order (after equal ones).
    void AddChild(GuiWindow* child);
    void RemoveChild(GuiWindow* child);
    GuiWindow* FirstChild() const { return static_cast<GuiWindow*>(children.first); }
    GuiWindow* NextSibling() const { return static_cast<GuiWindow*>(next); }
    GuiStyle* CurrentStyle() const { return styles[state & 3]; }
    // Sets the animation kind and makes the ancestors wait for it.
    void SetAnimation(s32 kind, f32 seconds);

    GuiStyle* styles[kGuiWindowStates] = {};
    GuiElementList children = {};
    GuiWindow* parent = nullptr;
    GuiWindow* dependsOn = nullptr;
    GuiWindow* backPage = nullptr;
    u16 openWord = 0xFFFE;
    u8 windowFlags = 0;
    s32 state = GUI_STATE_ENABLED;
    f32 x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    f32 zOrder = kGuiDefaultZOrder;
    f32 alpha = 1.0f;
    f32 scale = 1.0f;
    f32 selectedTextHeight = 0.0f;
    GuiEventPart* events = nullptr;
    GuiTextPart* text = nullptr;
    GuiButtonPart* button = nullptr;
    GuiListPart* list = nullptr;
    f32 pivotX = 0.0f, pivotY = 0.0f;
    f32 angle = 0.0f;
    GuiAnimValue angleValues = {0.0f, 0.0f, 0.0f};
    s32 animation = GUI_ANIM_NONE;
    f32 direction = 0.0f;
    GuiAnimValue xValues = {0.0f, 0.0f, 0.0f};
    GuiAnimValue yValues = {0.0f, 0.0f, 0.0f};
    GuiAnimValue widthValues = {0.0f, 0.0f, 0.0f};
    GuiAnimValue heightValues = {0.0f, 0.0f, 0.0f};
    GuiAnimValue alphaValues = {1.0f, 1.0f, 1.0f};
    GuiAnimValue scaleValues = {1.0f, 1.0f, 1.0f};
    f32 duration = 0.0f;
    f32 progress = 0.0f;
    f32 age = 0.0f;
    f32 timeout = 0.0f;
    GuiIcon* icon = nullptr;
    GuiIcon* previousIcon = nullptr;
    f32 iconFade = 1.0f;

private:
    // Every current value to its open (or from, or to) value.
    void SnapTo(f32 GuiAnimValue::*which);
    void Activate();
    void Deactivate();
    void FetchQueries();
    void ChangeIcon(GuiIcon* newIcon);
};

// Inserts a window into a list after the windows of equal or lower z order;
// sorts a list of windows by z order, keeping the order of equal ones.
void GuiListInsertByZ(GuiElementList* list, GuiWindow* window);
void GuiListSortByZ(GuiElementList* list);

// The window's event part, made from the current databank's pool on first
// need; null when the pool refuses.
GuiEventPart* GuiEnsureEventPart(GuiWindow* window);
// Frees the words the bindings own and gives the part back.
void GuiEventPartDestroy(GuiWindow* window);

// Easing factor of an animation kind at t (0..1).
f32 GuiEase(s32 kind, f32 t);
