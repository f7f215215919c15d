#pragma once
// The realtime light editor: an in-game editor with which a designer places
// and tunes the level's real-time lights, its fog zones and its burnout
// spots while the game runs. Three sub-editors share one state: lights
// (here), fog zones (edrtlfog.h) and burnouts (edrtlburnout.h); the menus,
// clipboards and the light history are edrtlmenu.h. See edrtl.cpp.
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/rtl/rtllightset.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxCamera;
struct VxMaterial;

constexpr const char* EDRTL_NAME = "Realtime Light Editor";

// Sub-editors; ldown steps through them: lights, fog zones, burnouts, lights.
constexpr int EDRTL_SUB_LIGHTS = 0;
constexpr int EDRTL_SUB_BURNOUTS = 1;
constexpr int EDRTL_SUB_FOG = 2;

// Help states: which help lines the light sub-editor shows.
constexpr int EDRTL_HELP_MENU = 0;
constexpr int EDRTL_HELP_NONE_SELECTED = 1;
constexpr int EDRTL_HELP_ADJUSTING = 2;
constexpr int EDRTL_HELP_SELECTED = 3;
constexpr int EDRTL_HELP_ALTERNATE = 4;
constexpr int EDRTL_HELP_SELECT_MODE = 5;
constexpr int EDRTL_HELP_STATES = 6;

// Control schemes: the eight actions the light and fog sub-editors read.
constexpr int EDRTL_SCHEMES = 2;
constexpr int EDRTL_DEFAULT_SCHEME = 1;
enum EdrtlAction : int {
    EDRTL_ADD, EDRTL_DELETE, EDRTL_ADJUST, EDRTL_LOCK, EDRTL_MENU, EDRTL_SELECT, EDRTL_PREVIOUS, EDRTL_NEXT,
    EDRTL_ACTIONS
};
extern const u32 g_edrtlSchemes[EDRTL_SCHEMES][EDRTL_ACTIONS];
// Buttons of every scheme.
constexpr u32 EDRTL_PAD_START = 0x800;
constexpr u32 EDRTL_PAD_LUP = 0x1000;
constexpr u32 EDRTL_PAD_LRIGHT = 0x2000;
constexpr u32 EDRTL_PAD_LDOWN = 0x4000;    // the next sub-editor
constexpr u32 EDRTL_PAD_LLEFT = 0x8000;    // the alternate-setting mode
// The pad's pressure bytes of the direction pad.
constexpr int EDRTL_PRESSURE_LLEFT = 0;
constexpr int EDRTL_PRESSURE_LRIGHT = 1;
constexpr int EDRTL_PRESSURE_LUP = 2;
constexpr int EDRTL_PRESSURE_LDOWN = 3;

constexpr f32 EDRTL_BLINK_PERIOD = 0.7f;   // "**LOCKED**" shows in the first half
constexpr s32 EDRTL_CIRCLE_SEGMENTS = 16;
constexpr f32 EDRTL_CURSOR_SIZE = 2.0f;
constexpr f32 EDRTL_CAMDIR_SIZE = 2.0f;
constexpr f32 EDRTL_ADJUST_RATE = 0.1f;    // per pressure step, second and speed unit

// New lights.
constexpr f32 EDRTL_NEW_FALLOFF_START = 1.0f;
constexpr f32 EDRTL_NEW_RADIUS = 2.0f;
constexpr f32 EDRTL_NEW_TIME = 0.1f;
constexpr f32 EDRTL_MIN_FALLOFF_START = 1.0f;

// Colours of the heads-up displays and the shapes.
constexpr u32 EDRTL_TEXT_COLOUR = 0x80FFFFFFu;
constexpr u32 EDRTL_HUD_BACKGROUND = 0x20404040u;
constexpr u32 EDRTL_WHITE = 0xFFFFFFFFu;

// Heads-up display layout, in sixteenths of the 640 x 224 screen.
constexpr s32 EDRTL_HUD_X = 640;
constexpr s32 EDRTL_HUD_Y = 512;
constexpr s32 EDRTL_HUD_BOX_X = 128;
constexpr s32 EDRTL_HUD_BOX_WIDTH = 4160;
constexpr s32 EDRTL_HUD_WEIGHTS_X = 9600;
constexpr s32 EDRTL_HELP_Y = 3040;

// The editor's state, one for the program.
struct EdrtlEditor {
    int subEditor;
    RtlLightSet* set;           // the level's set, taken on entering
    u8* setEnd;                 // the end of the memory behind the set, for reloads
    const RtlLightSet* setEndOf;  // the set setEnd belongs to
    // Light selection: the selected light, the light whose alternate
    // settings are edited (none in the normal mode), the locked light.
    RtlLight* selected;
    RtlLight* altParent;
    RtlLight* locked;
    // Fog zones (edrtlfog.h).
    RtlFogZone* selectedFog;
    int fogIndex;               // the last zone picked or stepped to, -1 none
    int fogMode;                // EDRTL_FOG_SELECTION or EDRTL_FOG_CAMERA
    int fogAdjusting;
    RtlFogZone* fogAdjusted;
    VxVec fogLastCursor;
    int helpState;
    int scheme;
    int mainMenuOpen;
    int deleteQuestionOpen;
    int waitAfterMenu;          // while either is set and a button is held,
    int waitAfterEnter;         // the sub-editors do nothing
    // The light sub-editor's adjust mode.
    int adjusting;
    RtlLight* adjusted;
    VxVec adjustLastCursor;
    int firstChange;
    // The cursor (the editor camera's pivot) and its angles, this frame and
    // the one before; the speed factor of adjusting.
    VxVec cursor;
    VxAngle angles[2];
    VxAngle lastAngles[2];
    f32 speed;
    // Where the cursor and the angles are without an editor camera.
    VxVec pivot;
    VxAngle pivotAngles[2];
    // The editor camera and its clip distances.
    VxCamera* camera;
    f32 nearClip;
    f32 farClip;
    int noZBuffer;
    int nearClipAtCursor;
    u8 hidden[RTL_TYPE_COUNT];  // hide switches by light type
    f32 blink;
    // Line materials: normal, without depth test, and without depth test
    // and translucent (the heads-up displays' backgrounds).
    VxMaterial* lineMaterial;
    VxMaterial* noDepthMaterial;
    VxMaterial* noDepthTranslucent;
    int initialised;
};
extern EdrtlEditor g_edrtl;

// What the framework registers: "Realtime Light Editor", tag "rtl.".
extern const EditorDescriptor g_edrtlDescriptor;

void edrtl_init();
void edrtl_enter();
void edrtl_leave();
// 0 to stay in the editor, 1 when start was pressed.
int edrtl_update(f32 frameTime, VxPad* pad);
void edrtl_draw();
// Frees what the editor holds for the run (menus, camera, burnout set,
// materials) and puts its state back to the start; the framework's shutdown
// leaves them, the tests call it.
void edrtl_free();

// The light sub-editor.
int edrtl_light_input(f32 frameTime, VxPad* pad);
// The nearest light to a point that may be picked; with anyDistance clear
// only a light whose radius holds the point.
RtlLight* edrtl_pick_light(const VxVec* point, int anyDistance);
// The first light not in use, or none.
RtlLight* edrtl_free_light();
// Removes a light with its alternate settings; the lights behind move down.
void edrtl_delete_light(RtlLight* light);
// Non-zero when two lights differ in what the editor changes.
int edrtl_lights_differ(const RtlLight* a, const RtlLight* b);
// Links a light in as the alternate parent's first alternate setting.
void edrtl_link_alternate(RtlLight* light);
void edrtl_draw_lights();
void edrtl_light_hud();

// Shared by the sub-editors.
// No light or zone selected, locked or adjusted, no alternate parent.
void edrtl_clear_selections();
int edrtl_light_index(const RtlLight* light);  // -1 for none
RtlLight* edrtl_light_at(int index);           // none outside the set
// The pad's bit of an action in the current scheme.
u32 edrtl_button(int action);
// The cursor read from the editor camera (also its angles).
void edrtl_read_cursor();
void edrtl_set_pivot(const VxVec* position);
f32 edrtl_camera_distance();
void edrtl_camera_update(VxPad* pad, f32 frameTime);
// The white cross of the cursor.
void edrtl_draw_cursor();
// 0x80BBGGRR from a float colour: each channel the low byte of its whole
// part of x 255.
u32 edrtl_colour_word(const VxVec* colour);
// The font's line height as a whole number.
s32 edrtl_line_height();
// The adjust speed factor: a tenth of the camera distance, at least 1.0.
f32 edrtl_speed_factor();
// The line material of the light shapes ("No Z Buffer" picks the one without
// depth test).
VxMaterial* edrtl_shape_material();
