#pragma once
// The controller screen: the player picks which input of one device (an
// XInput pad, another controller, or the keyboard with the mouse) drives
// each logical control, per control context (robot, ground vehicle,
// aircraft, menus); sets the dead zone, the mouse sensitivity and the
// vibration switch; resets a device to its built-in layout or switches to
// another device. controlremap.cpp holds the rows, the state machine, the
// input step, the loading, saving and resetting of mappings and the
// per-frame choice of the context table; controllerscreen.cpp the one-time
// set-up, the animation, the floating texts and the frame drawing.
//
// The four per-context tables are the input layer's edit tables 0 to 3 (the
// context number is the group number, the edit table and the mapping
// record's scheme); the input layer owns devices, live tables, mapping
// records, "Mappings.dat" and the capture of the next pressed control.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxPad;
struct VxControlMapping;

constexpr int CONTROL_CONTEXTS = 4;           // robot, ground vehicle, aircraft, menus
constexpr int CONTROL_CONTEXT_MENU = 3;
constexpr int CONTROL_ACTION_LABELS = 50;
constexpr int CONTROL_SETTLE_FRAMES = 3;
constexpr f32 CONTROL_REPEAT_FIRST = 0.5f;    // a held direction repeats after this...
constexpr f32 CONTROL_REPEAT_NEXT = 0.1f;     // ...and then every this
constexpr f32 CONTROL_BOX_HIDDEN = -7.0f;     // the box's place while closed
constexpr int CONTROL_TOGGLES = 2;            // toggle 1 is the vibration switch
constexpr int CONTROLLER_TEXTS = 12;
constexpr int CONTROLLER_TEXT_SIZE = 256;     // 255 characters and a terminator
constexpr int CONTROLLER_PALETTE_WORDS = 24;
constexpr int CONTROLLER_MODEL_SLOTS = 5;

// Menu bits of the pad's button word.
constexpr u32 MENU_BACK = 0x10;
constexpr u32 MENU_SELECT = 0x40;
constexpr u32 MENU_START = 0x800;
constexpr u32 MENU_UP = 0x1000;
constexpr u32 MENU_RIGHT = 0x2000;
constexpr u32 MENU_DOWN = 0x4000;
constexpr u32 MENU_LEFT = 0x8000;

// Row kinds.
enum ControlItemKind : s8 {
    CONTROL_ITEM_CONTROL = 0,   // a logical control to map
    CONTROL_ITEM_MOUSE = 1,     // the mouse sensitivity
    CONTROL_ITEM_DEADZONE = 2,  // the pad dead zone
    CONTROL_ITEM_TOGGLE = 3,    // an on/off switch
    CONTROL_ITEM_BUTTON = 4,    // a screen button
};

// Screen button actions.
enum ControlButtonAction : s8 {
    CONTROL_BUTTON_ACCEPT = 0,
    CONTROL_BUTTON_CANCEL = 1,
    CONTROL_BUTTON_CHANGE_DEVICE = 2,
    CONTROL_BUTTON_RESET_DEVICE = 3,
};

enum ControlScreenState : s32 {
    CONTROL_SCREEN_CLOSED = 0,
    CONTROL_SCREEN_OPENING = 1,
    CONTROL_SCREEN_CHANGING = 2,
    CONTROL_SCREEN_READY = 3,
    CONTROL_SCREEN_CLOSING = 4,
};

enum ControlEditMode : s32 {
    CONTROL_EDIT_BROWSE = 0,
    CONTROL_EDIT_WAIT_INPUT = 1,
    CONTROL_EDIT_WAIT_DEVICE = 2,
    CONTROL_EDIT_MOUSE = 3,
    CONTROL_EDIT_DEADZONE = 4,
};

// One row of a group.
struct ControlItem {
    s8 kind;             // ControlItemKind
    s8 sub;              // kind 0: logical kind (1, 2, 3); kind 3: toggle number; kind 4: button action
    s8 index;            // kind 0: axis index (logical kinds 1, 2) or button index (3)
    s8 label;            // action label (kind 0) or screen label
    s8 mouseAxisMode;    // 0, or 2 on the aircraft axes
    u8 visible;
    s8 logicalControl;   // 0..31, -1 when none matches
    f32 highlightScale;  // 1.0 at rest, up to 1.5 on the selected row
};

struct ControlGroup {
    ControlItem* items;
    s32 itemCount;
    f32 sideX;           // the box's place for the group; its sign says where the model stands
    f32 rowSpacing;
    s32 selectedItem;
    s32 visibleCount;
};

// The screen's state, one instance.
struct ControllerScreenState {
    s32 screenState;     // ControlScreenState
    s32 editMode;        // ControlEditMode
    s32 currentGroup;
    s32 currentDevice;   // input layer device index, -1 none
    u8 fromFrontend;
    u8 showMissing;
    u8 initialised;
    f32 deadZone;
    f32 mouseSensitivity;
    f32 savedValue;
    u8 toggles[CONTROL_TOGGLES];
    u32 openChecksum;
    s32 pendingDevice;
    s32 settleFrames;
    s32 settleCount;
    u32 menuWord;
    u32 lastWord;
    f32 repeatTimer;
    // Which context table the device's live table holds.
    s32 appliedContext;
    s32 requestedContext;
    s32 previousContext;
    u8 appliedMenuFlag;
    // ControlSchemeUpdate's memory of its last call.
    s32 updateContext;
    s32 updateMenu;
    // Animation.
    f32 boxOffset;
    f32 targetOffset;
    f32 boxAngle;           // 65536 units a turn
    f32 leftModelOffset;
    f32 rightModelOffset;
    s32 leftModelContext;   // the context drawn at the left model offset, -1 none
    s32 rightModelContext;  // the context drawn at the right model offset
    f32 closingFade;
    f32 dialogFade;
    f32 pulseTime;
    s32 wobble[3];
    s32 spinAngle;
    s32 wheelRoll;
    s32 steeringPhase;
    f32 textScale;
    const u32* palette;
};

extern ControllerScreenState g_controllerScreen;
extern ControlGroup g_controlGroups[CONTROL_CONTEXTS];
// The action labels: label names until ControllerScreenInit, then their texts (the game reads its text tables as UTF-8).
extern const char* g_controlActionLabels[CONTROL_ACTION_LABELS];
extern const u32 g_controllerPaletteFrontend[CONTROLLER_PALETTE_WORDS];
extern const u32 g_controllerPaletteGame[CONTROLLER_PALETTE_WORDS];
// The four built-in keyboard-and-mouse layouts, schemes 0 to 3.
extern const VxControlMapping g_keyboardMouseMappings[CONTROL_CONTEXTS];

// ---- control remapping -----------------------------------------------------------------
// Puts the screen's state back as the program starts (start-up and tests).
void ControllerScreenReset();
// Localises the label lists and binds every control row to its logical control.
void ControlItemsBind();
void ControllerScreenStart(u8 fromFrontend);
bool ControllerScreenIsActive();
// Whether a device record stands for a device that is there.
bool ControlDevicePresent(s32 device);
void ControllerScreenInput(f32 dt, const VxPad* pad);
void ControlSchemeRequest(s32 form);
// Forgets which context table the device holds and what the last update
// saw, so that the next ControlSchemeUpdate applies whatever it is asked.
void ControlSchemeForget();
void ControlSchemeUpdate(bool menu, bool force);
s32 ControlSchemeApply(s32 context, bool force, u8 menuFlag);
void ControlDeviceSelect(s32 device);
void ControlDeviceInitialSelect(s32 logicalPad);
void ControlMappingEnsureAll();
bool ControlMappingComplete();
u32 ControlSettingsChecksum();
void ControlInputSettle();
bool ControlInputSettled();
void ControlMappingLoad(s32 logicalPad);
void ControlMappingLoadDevice(s32 device);
void ControlMappingDefaultPad(s32 device);
void ControlDefaultBackButton(s32 device);
void ControlMappingSave(s32 device);
void ControlItemsUpdateVisibility();
// Select callbacks of the save-changes and reset dialogs.
struct ControllerDialog;
void ControlSaveChangesChoice(ControllerDialog* dialog, s32 button);
void ControlResetChoice(ControllerDialog* dialog, s32 button);
// The group change of the left and right keys: the box slides to the new
// group and its model comes in on the side away from the box.
void ControlGroupSelect(s32 group);

// The menu sounds go through here ("SFX_MENUMOVE", "SFX_MENUSELECT",
// "SFX_MENUBACK"); the default plays them by name without a position.
extern void (*g_controllerSound)(const char* name);

// ---- drawing and animation -------------------------------------------------------------
void ControllerScreenInit(u8** cursor, u8* end);
void ControllerScreenAnimate(f32 dt);
void ControllerScreenDraw(f32 dt);
f32 ControllerScreenFade();
void SetMenuModelLights(const VxVec* direction0, const VxVec* direction1, const VxVec* direction2,
                        const VxVec* colour0, const VxVec* colour1, const VxVec* colour2);
void ControllerTextAdd(u32 key, f32 x, f32 y, f32 z, u8 alignment, f32 size, u32 colour, f32 colourScale,
                       const char* text, f32 wrapWidth);
void ControllerTextsClear();
void ControllerTextsDraw(f32 dt);
u32 ColourScale(u32 colour, f32 channelScale, f32 alphaScale);

// A floating text slot.
struct ControllerText {
    char text[CONTROLLER_TEXT_SIZE];
    f32 alpha;
    f32 x, y, z;
    f32 size;
    f32 wrapWidth;
    u32 colour;
    u32 key;      // 0 when free
    u8 alignment;
    u8 shown;     // added this frame
};
extern ControllerText g_controllerTexts[CONTROLLER_TEXTS];

// The menu-model lights as SetMenuModelLights stored them.
extern VxVec g_menuModelLights[6];

// ---- resources and drawing primitives (controllerdraw.cpp) --------------------------------
struct VxMaterial;
struct VxFont;
struct VxAnim;
struct VxScene;
struct VuMtx;

constexpr int CONTROLLER_WHEEL_SLOT = 4;      // the model slot of the car's wheels
constexpr int CONTROLLER_WHEELS = 4;
constexpr f32 CONTROLLER_TEXT_UNIT = 0.003f;  // world units a font texel takes at text size 1

// A character model of the screen: static settings, then what is loaded.
struct ControllerModel {
    const char* scene;       // null: nothing is drawn for the slot
    const char* animation;   // null: the rest pose
    f32 scale;
    f32 height;
    VxScene* loaded;
    VxAnim* loadedAnimation;
    f32 time;                // frames
};
extern ControllerModel g_controllerModels[CONTROLLER_MODEL_SLOTS];

// A wheel of the car model: its place in the model's space and its base yaw.
struct ControllerWheel {
    f32 x, y, z;
    s32 yaw;
};
extern const ControllerWheel g_controllerWheels[CONTROLLER_WHEELS];

struct ControllerResources {
    VxMaterial* panelMaterial;  // class 1: panels
    VxMaterial* barMaterial;    // class 2: bars and the notice overlay
    VxFont* panelFont;          // rows, titles and dialogs
    VxFont* textFont;           // the floating texts
    const void* border;         // "pauseBorder" and "pauseBackground" of the props scene
    const void* background;
};
extern ControllerResources g_controllerResources;

// Makes the materials, the two private font copies and the models in the
// arena (nothing without one) and finds the dialog box's two objects.
void ControllerResourcesInit(u8** cursor, u8* end);
void ControllerResourcesReset();
// A flat panel centred at (x, y, z) of the matrix's space, one triangle strip.
void ControllerPanelDraw(VxMaterial* material, const VuMtx* matrix, f32 x, f32 y, f32 z, f32 width, f32 height,
                         u32 colour, f32 colourScale, f32 alphaScale);
// One line of text in 3D, its middle at y; alignment 0x40 centres it at x,
// 0x10 starts it there. The black drop shadow is drawn first when asked.
void ControllerTextPrint(VxFont* font, const VuMtx* matrix, f32 x, f32 y, f32 z, f32 size, u32 colour, u8 alignment,
                         const char* text, bool shadow);
// The height a line of text of a size takes (0 without a font).
f32 ControllerTextHeight(const VxFont* font, f32 size);
// A row of a face of context `context` with its top at y; returns the
// height it took.
f32 ControlItemDraw(const ControlItem* row, s32 context, const VuMtx* face, f32 y, f32 pulseScale, f32 alpha);
// The model of a context at x beside the box.
void ControllerModelDraw(s32 context, s32 spin, f32 x, f32 dt);
// The four faces of the box, back to front.
void ControllerFacesDraw(f32 pulse);

// Fills the shell's controller hooks with this screen's entries.
void ControllerScreenInstallHooks();
