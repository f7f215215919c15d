#pragma once
// The level editor's input state: the camera and the mouse ray, and 37
// named channels of mouse and keyboard with their edges, values and hold
// times, which every level-editing piece reads (see editorinput.cpp).
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxCamera;

enum LevelEditorChannel : int {
    LE_MOUSE_X = 0, LE_MOUSE_Y = 1, LE_MOUSE_WHEEL = 2,
    LE_LEFT = 3,        // the left button alone, without Alt/Space and Ctrl
    LE_RIGHT = 4,       // the right button alone, likewise
    LE_Q = 5, LE_W = 6, LE_E = 7, LE_R = 8, LE_F = 9, LE_G = 10,
    LE_INSERT = 11, LE_DELETE = 12,
    LE_ALT_SPACE = 13,  // either Alt key or the space bar
    LE_EQUALS = 14, LE_MINUS = 15, LE_SHIFT = 16,
    LE_RBRACKET = 17, LE_LBRACKET = 18,
    LE_RIGHT_ARROW = 19, LE_LEFT_ARROW = 20,
    LE_SHIFT2 = 21, LE_CTRL = 22,
    LE_CTRL_S = 23,     // S with Ctrl
    LE_ESCAPE = 24,
    LE_CTRL_LEFT = 25,  // the left button alone with Ctrl, without Alt/Space
    LE_DIGIT_1 = 26,    // 1 to 9, then 0 on 35
    LE_DIGIT_0 = 35,
    LE_NONE = 36,       // no source
    LE_CHANNELS = 37,
};

struct LevelEditorChannelState {
    u8 held, pressed, released, repeat;
    f32 value;
    f32 holdTime;
};

struct LevelEditorInput {
    VxVec cameraPosition;
    VuVec rayNear;
    VuVec rayDirection;  // far point minus near point
    VxPad* pad;
    f32 frameTime;
    f32 repeatDelay, repeatInterval;
    LevelEditorChannelState channels[LE_CHANNELS];
};

// The channel's value on the frame it became non-zero / while it is, else 0;
// 0 for a channel outside 0..36.
f32 LevelEditorPressed(const LevelEditorInput* input, int channel);
f32 LevelEditorHeld(const LevelEditorInput* input, int channel);
bool LevelEditorReleased(const LevelEditorInput* input, int channel);

// One channel's frame: fed a value (0 lets it go).
void LevelEditorFeed(LevelEditorInput* input, int channel, f32 value);
// Each channel's source this frame, from the input layer's keyboard and
// mouse (sources[LE_CHANNELS]).
void LevelEditorReadSources(f32* sources);
// One frame of the input state: the camera's position and the ray through
// the mouse position (fractions of the screen), then every channel fed its
// source, or 0 while a text entry has the keyboard.
void LevelEditorInputUpdate(LevelEditorInput* input, const VxCamera* camera, f32 mouseX, f32 mouseY, VxPad* pad,
                            f32 frameTime, int keyboardTaken);
