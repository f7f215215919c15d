#pragma once
// The cube menu's steps: page changes and back-outs that turn the cube by a
// quarter turn, the per-frame movement (scroll, wobble, turns, the GUI
// input's settling), cut-scene requests, the press-start step and the
// continue fast-forward (see cubemenu.cpp).
#include "vx2api/vxcore/vxtypes.h"

class FrontEnd;
class GuiWindow;

// A page's rotation code from its z order: entering it, and leaving it
// (the opposite turn). Codes run 0 (no turn) to 6.
s32 CubeCodeEntering(const GuiWindow* page);
s32 CubeCodeLeaving(const GuiWindow* page);

// The requests the pages' buttons make.
void CubeBeginTurn(FrontEnd* fe);
void CubeRequestChangePage(FrontEnd* fe, GuiWindow* window, GuiWindow* target);
void CubeRequestBackout(FrontEnd* fe, GuiWindow* window);
void CubeRequestAddPage(FrontEnd* fe, GuiWindow* page);
void CubeRequestClose(FrontEnd* fe, GuiWindow* window);
void CubeRequestCutscene(FrontEnd* fe, GuiWindow* window, const char* name);

// Cut-scenes the pages ask for: PlayCutscene, with "wide" appended on a
// wide screen, and the selected element of the window's first list.
bool CubeWindowMayTrigger(const FrontEnd* fe, const GuiWindow* window);
void CubePlayCutscene(FrontEnd* fe, GuiWindow* window, const char* name);
void CubePlayCutsceneInWide(FrontEnd* fe, GuiWindow* window, const char* name);
void CubePlayChildCut(FrontEnd* fe, GuiWindow* window);

// The cube controller's steps: its matrices from its objects, and the
// per-frame movement (ProcessCubeMovement).
void CubeInitialiseMatrix(FrontEnd* fe, GuiWindow* controller);
void CubeProcess(FrontEnd* fe, GuiWindow* controller);

// A back-out along the frontend's back-out table (ActivateBackoutPage):
// the window closes, and once its closing animation has run (or at once for
// an immediate row) the page it returns to opens. The step runs every frame
// from the HUD's update, and from the cube's movement while there is no HUD.
struct PendingBackout {
    GuiWindow* closing;
    GuiWindow* page;
    u8 pending;
    u8 immediate;
};
extern PendingBackout g_pendingBackout;
void CubeBackoutPage(GuiWindow* window);
void CubeBackoutPageStep();

// EnterFrontEnd, the press-start step, the continue fast-forward and
// EnableSpecial.
void CubeEnter(FrontEnd* fe);
void CubeStartPressed(FrontEnd* fe, GuiWindow* window, GuiWindow* target);
void CubeGoToLevelSelectIfNeeded(FrontEnd* fe, GuiWindow* window);
void CubeEnableSpecials(const char* names);
