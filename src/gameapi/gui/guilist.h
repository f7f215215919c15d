#pragma once
// The list part of a window: its children as a navigable list or grid with
// a selection, a scroll position, smooth scrolling, scroll arrows and items
// made and removed by a count query (see guilist.cpp).
#include "gameapi/gui/guipartbase.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;
class GuiQuery;

// List flags.
constexpr u32 kGuiListConstrainX = 0x1;
constexpr u32 kGuiListConstrainY = 0x2;
constexpr u32 kGuiListHorizontal = 0x4;
constexpr u32 kGuiListLoop = 0x8;
constexpr u32 kGuiListPageScroll = 0x10;
constexpr u32 kGuiListSkipDead = 0x20;
// How far the smooth scroll goes toward its target each frame.
constexpr f32 kGuiListScrollEase = 0.4f;
// Wrap-arounds a looping search makes at most.
constexpr int kGuiListWrapsMax = 2;

struct GuiListPart {
    GuiWindow* window;
    f32 spacing;
    GuiQuery* countQuery;
    s32 countArgument;
    GuiWindow* templateItem;  // copied for each dynamic item
    GuiWindow* upArrow;
    GuiWindow* downArrow;
    s16 selection;  // -1: none
    s16 visible;
    s16 columns;
    s16 rows;
    s32 scroll;  // the first visible item
    s32 itemCount;
    u32 flags;
    s32 wrap;
    f32 smooth;  // virtual units
    char frameName[32];
    char buttonName[32];
    GuiSceneObject frameObject;
    GuiSceneObject buttonObject;

    void Select(GuiWindow* item);
    void SelectIndex(int index);
    GuiWindow* SelectedItem() const;
    void UpdateDynamic();
    void RemoveDynamicItems();
    GuiWindow* HitTest(f32 x, f32 y, int* skip);
    void Link();
    void Navigate();
    void Process(f32 frameTime, int active);
    void Draw();
    void Step(int step);

    int Count() const;
    GuiWindow* ItemAt(int index) const;
    int IndexOf(const GuiWindow* item) const;
    // The item a primary move forward (backward) reaches from the index.
    int NextLive(int from) const;
    int PreviousLive(int from) const;
    int Search(int from, int dir) const;
    void UpdateArrows();
};

GuiListPart* GuiListPartEnsure(GuiWindow* window);
void GuiListPartDestroy(GuiWindow* window);
// An item is live while it is enabled or selected.
int GuiItemLive(const GuiWindow* item);
// A copy of a window with its parts and children, from its databank's
// pools; null when a pool refuses. The copy is closed and has no parent.
GuiWindow* GuiWindowCopy(const GuiWindow* source);

// Destroys the items lists let go of (the end of a frame).
void GuiListDestroyReleased();

// The hooks the window calls.
int GuiListAdoptTemplate(GuiWindow* parent, GuiWindow* child);
void GuiListStep(GuiWindow* window, int step);
int GuiListProcess(GuiWindow* window, f32 frameTime, int active);
int GuiListDraw(GuiWindow* window);
f32 GuiListOffsetY(GuiWindow* parent, GuiWindow* child);
