#pragma once
// The button part of a window: selection, accept, back and info input, the
// button's actions, its tooltips, an integer slider and the names of its 3D
// objects (see guibutton.cpp).
#include "gameapi/gui/guielement.h"
#include "gameapi/gui/guipartbase.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;
class GuiAction;
class GuiManager;
struct VxFPar;

constexpr int kGuiButtonActions = 4;
constexpr int kGuiButtonObjects = 9;
constexpr int kGuiObjectNameSize = 32;
// A slider whose range exceeds this starts in its middle.
constexpr int kGuiSliderMidRange = 100;
// Steps a held fast input moves a slider.
constexpr int kGuiSliderFastSteps = 10;

struct GuiButtonPart {
    GuiWindow* window;
    // Tooltip texts by state: the Tooltip line's first key for the enabled
    // and selected states, its second for the disabled ones; a tooltip
    // query writes the current state's.
    const char* tooltips[4];
    s16 sliderValue;
    s16 sliderStep;
    s16 sliderMin;
    s16 sliderMax;
    s32 latch;  // selected while active
    s32 actionCount;
    GuiAction* actions[kGuiButtonActions];
    GuiArg arguments[kGuiButtonActions];
    s32 objectCount;
    char objects[kGuiButtonObjects][kGuiObjectNameSize];
    GuiSceneObject bound[kGuiButtonObjects];
    // The size the frontend draws the 3D objects and text at: 1.0 at rest,
    // grown while the button is selected (0 until the frontend first sets it).
    f32 scale3D;

    void HandleInput();
    // Runs the actions in order; the number that ran.
    int RunActions();
    void SetSlider(int minimum, int maximum, int step);
};

GuiButtonPart* GuiButtonPartEnsure(GuiWindow* window);
void GuiButtonPartDestroy(GuiWindow* window);
// "Action action [argument]": the action named (Dummy when missing) and its
// argument; a fifth action is dropped.
int GuiButtonAddAction(GuiManager* manager, GuiWindow* window, const char* action, const char* argument);
// The hooks the window calls.
void GuiButtonInput(GuiWindow* window);
void GuiButtonActive(GuiWindow* window, int active);
void GuiButtonDraw(GuiWindow* window);
// Whether the window is the focused window or inside it (always with an
// empty focus stack).
int GuiInsideFocus(const GuiWindow* window);
