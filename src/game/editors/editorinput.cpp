// The level editor's input state.
//
// Every piece of the level editor reads the mouse and keyboard through 37
// channels, so that a text entry can take the keyboard from all of them at
// once and every piece sees the same edges. A channel is fed its source once
// a frame: on the frame it turns non-zero it is pressed, while non-zero it
// is held, and on the frame it turns zero it is released, which it stays
// until the next frame that feeds it zero (a press in between does not clear
// it). A held channel repeats: on its first frame and then whenever its hold
// time passes delay plus interval (both 0, so every held frame repeats).
// Mouse movements are the input layer's per-frame deltas (through the toolkit pointer's host,
// so that the pointer and the channels see one mouse); buttons and keys give
// 1 or 0. Keys are read by their scan codes. Main thread only.
#include "game/editors/editorinput.h"

#include "gameapi/edtools/eduipointer.h"
#include "pc/vxinput.h"
#include "platform/dinput/dikeys.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

bool Key(int code) { return VxInputKeyDown(code) != 0; }

// The channels fed by a single key, by channel.
struct KeyChannel {
    int channel;
    int key;
};
const KeyChannel kKeys[] = {
    {LE_Q, DIK_Q},          {LE_W, DIK_W},          {LE_E, DIK_E},          {LE_R, DIK_R},
    {LE_F, DIK_F},          {LE_G, DIK_G},          {LE_INSERT, DIK_INSERT}, {LE_DELETE, DIK_DELETE},
    {LE_EQUALS, DIK_EQUALS}, {LE_MINUS, DIK_MINUS}, {LE_RBRACKET, DIK_RBRACKET}, {LE_LBRACKET, DIK_LBRACKET},
    {LE_RIGHT_ARROW, DIK_RIGHT}, {LE_LEFT_ARROW, DIK_LEFT}, {LE_ESCAPE, DIK_ESCAPE},
};
const int kDigits[10] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0};

constexpr u32 kMouseLeft = 1, kMouseRight = 2;

}  // namespace

f32 LevelEditorPressed(const LevelEditorInput* in, int c) {
    if (!in || c < 0 || c >= LE_CHANNELS) return 0.0f;
    return in->channels[c].pressed ? in->channels[c].value : 0.0f;
}

f32 LevelEditorHeld(const LevelEditorInput* in, int c) {
    if (!in || c < 0 || c >= LE_CHANNELS) return 0.0f;
    return in->channels[c].held ? in->channels[c].value : 0.0f;
}

bool LevelEditorReleased(const LevelEditorInput* in, int c) {
    return in && c >= 0 && c < LE_CHANNELS && in->channels[c].released;
}

void LevelEditorFeed(LevelEditorInput* in, int c, f32 value) {
    if (!in || c < 0 || c >= LE_CHANNELS) return;
    LevelEditorChannelState& s = in->channels[c];
    if (value != 0.0f) {
        s.pressed = s.held ? 0 : 1;
        s.held = 1;
        s.value = value;
        s.repeat = 0;
        if (s.holdTime > in->repeatDelay + in->repeatInterval) {
            s.holdTime = in->repeatDelay;
            s.repeat = 1;
        } else if (s.holdTime == 0.0f) {
            s.repeat = 1;
        }
        s.holdTime += in->frameTime;
    } else {
        s.released = s.held ? 1 : 0;
        s.pressed = 0;
        s.held = 0;
        s.repeat = 0;
        s.value = 0.0f;
        s.holdTime = 0.0f;
    }
}

void LevelEditorReadSources(f32* out) {
    for (int c = 0; c < LE_CHANNELS; ++c) out[c] = 0.0f;
    // The mouse is the one the toolkit's pointer reads (the input layer's).
    const eduiPointerHost* mouse = eduiPointerGetHost();
    out[LE_MOUSE_X] = mouse->mouseDeltaX();
    out[LE_MOUSE_Y] = mouse->mouseDeltaY();
    out[LE_MOUSE_WHEEL] = mouse->mouseWheel ? mouse->mouseWheel() : 0.0f;
    const u32 buttons = mouse->mouseButtons() & 7;
    const bool altSpace = Key(DIK_LMENU) || Key(DIK_RMENU) || Key(DIK_SPACE);
    const bool ctrl = Key(DIK_LCONTROL) || Key(DIK_RCONTROL);
    const bool shift = Key(DIK_LSHIFT) || Key(DIK_RSHIFT);
    out[LE_LEFT] = buttons == kMouseLeft && !altSpace && !ctrl ? 1.0f : 0.0f;
    out[LE_RIGHT] = buttons == kMouseRight && !altSpace && !ctrl ? 1.0f : 0.0f;
    out[LE_CTRL_LEFT] = buttons == kMouseLeft && !altSpace && ctrl ? 1.0f : 0.0f;
    for (const KeyChannel& k : kKeys) out[k.channel] = Key(k.key) ? 1.0f : 0.0f;
    out[LE_ALT_SPACE] = altSpace ? 1.0f : 0.0f;
    out[LE_SHIFT] = out[LE_SHIFT2] = shift ? 1.0f : 0.0f;
    out[LE_CTRL] = ctrl ? 1.0f : 0.0f;
    out[LE_CTRL_S] = ctrl && Key(DIK_S) ? 1.0f : 0.0f;
    for (int d = 0; d < 10; ++d) out[LE_DIGIT_1 + d] = Key(kDigits[d]) ? 1.0f : 0.0f;
}

void LevelEditorInputUpdate(LevelEditorInput* in, const VxCamera* camera, f32 mouseX, f32 mouseY, VxPad* pad,
                            f32 frameTime, int keyboardTaken) {
    if (!in) return;
    in->pad = pad;
    in->frameTime = frameTime;
    VxVec nearPoint{0.0f, 0.0f, 0.0f}, farPoint{0.0f, 0.0f, 1.0f};
    if (camera) {
        in->cameraPosition = VxVec{camera->matrix.m[12], camera->matrix.m[13], camera->matrix.m[14]};
        VxCameraScreenToRay(mouseX, mouseY, &nearPoint, &farPoint, camera);
    }
    in->rayNear = VuVec::FromVxVec(nearPoint);
    in->rayDirection = VuVec(farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z);
    f32 sources[LE_CHANNELS];
    if (keyboardTaken)
        for (f32& s : sources) s = 0.0f;
    else
        LevelEditorReadSources(sources);
    for (int c = 0; c < LE_CHANNELS; ++c) LevelEditorFeed(in, c, sources[c]);
}
