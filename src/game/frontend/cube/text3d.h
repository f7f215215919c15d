#pragma once
// The frontend's texts in space: a window's text drawn on its first object,
// standing on the cube, or spinning in letter by letter under one of three
// fixed text styles; and the small records the pages keep beside their
// windows (list information, remembered selections). See text3d.cpp.
//
// A window's user value (GuiWindow::SetUserValue) names what the frontend
// keeps for it: a text style or a list information entry, each tagged in
// its top byte so that the two never read as each other.
#include "vx2api/vxcore/vxtypes.h"

class FrontEnd;
class GuiWindow;

constexpr int kText3DItems = 42;
constexpr int kText3DChars = 128;
constexpr int kTextStyles = 3;
constexpr int kListInfos = 2;
constexpr int kSelections = 6;
constexpr f32 kText3DRunDepth = 0.25f;     // a text run stands this far out in its own frame
constexpr f32 kText3DFacingMin = 0.175f;  // the cube faces the camera at least this much
constexpr f32 kDraw3DTextScaleX = 25.0f;
constexpr f32 kDraw3DTextScaleY = 35.0f;

constexpr u32 kUserValueTagMask = 0xFF000000u;
constexpr u32 kUserValueTextStyle = 0x53000000u;  // low bits: style index + 1
constexpr u32 kUserValueListInfo = 0x4C000000u;   // low bits: entry index + 1

struct Text3DItem {
    f32 start[kText3DChars];
    f32 countdown[kText3DChars];
    s32 started;
    f32 total;
    f32 elapsed;
    GuiWindow* owner;  // null: free
};

struct TextStyle {
    u32 active;
    const char* name;
    f32 delay;  // between characters
    f32 spin;   // of one character
    f32 blink;  // period; 0 none
    f32 depth;
    u8 attached;
};
extern const TextStyle g_textStyles[kTextStyles];

struct ListInfo {
    u32 active;
    u8 selected;
    GuiWindow* window;
};

struct RememberedSelection {
    GuiWindow* window;
    GuiWindow* element;
};

// The style or list information a window's user value names, or null.
const TextStyle* WindowTextStyle(const GuiWindow* window);
ListInfo* WindowListInfo(FrontEnd* fe, const GuiWindow* window);

// Text of a window: its text query's, else its own; a single blank when empty.
void WindowText(GuiWindow* window, char* out, int size);
// Whether a window is greyed (state 2 or 3) and the grey of a colour.
bool WindowGreyed(const GuiWindow* window);
u32 GreyColour(u32 colour);
// A half-intensity text colour (128 full) doubled, each byte up to 255.
u32 FullIntensity(u32 colour);

// The actions of the texts.
void Text3DSetStyle(GuiWindow* window, const char* name);
void Text3DDrawOnObject(FrontEnd* fe, GuiWindow* window);  // FrontEndDraw3DText
void Text3DDrawSimple(FrontEnd* fe, GuiWindow* window);    // Draw3DText
void Text3DDrawSpinning(FrontEnd* fe, GuiWindow* window);  // DrawSpinningText
// The 3D text item of a window (claimed when free, else item 0).
Text3DItem* Text3DItemOf(FrontEnd* fe, GuiWindow* window);
// Frees the items of the window and its descendants.
void Text3DRelease(FrontEnd* fe, GuiWindow* window);

// SetupListInfo, RegisterSelection, SetSelection and GetSelection.
void ListInfoSetup(FrontEnd* fe, GuiWindow* window);
void SelectionRegister(FrontEnd* fe, GuiWindow* window);
void SelectionRemember(FrontEnd* fe, GuiWindow* window);
void SelectionRestore(FrontEnd* fe, GuiWindow* window);
