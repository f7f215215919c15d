// The controller screen's set-up, animation and frame.
//
// The four contexts sit on the side faces of a box that turns about the
// vertical axis to bring the current one to the front and slides sideways to
// the current group's place; a model of the context's form stands on the
// side away from the box, and floating texts name the screen, the device and
// what the player may do. Texts live only while they are added again every
// frame: a text shown fades in over 0.5 s, one no longer added fades out over
// 0.5 s and frees its slot; twelve slots exist and a thirteenth text is dropped.
//
// Everything here is driven by the frame time handed in.
//
// One concept in two files with controllerdialog.cpp, which holds the
// screen's dialogs and device notices.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/shellhooks.h"
#include "pc/vxinput.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxmath/vxmtx.h"

const u32 g_controllerPaletteFrontend[CONTROLLER_PALETTE_WORDS] = {
    0x50404040, 0x50202020, 0x8080806E, 0x80805028, 0x80402828, 0x80808080, 0x60808060, 0x00808040,
    0xFF804020, 0x10808040, 0xFF4096C8, 0x10808040, 0x80C89640, 0x10808040, 0xFF4096C8, 0x80408080,
    0x80804040, 0xFF000000, 0x80808060, 0x80FFFFFF, 0x80608080, 0x601040A0, 0x601040A0, 0x80606060,
};
const u32 g_controllerPaletteGame[CONTROLLER_PALETTE_WORDS] = {
    0x40808040, 0x60FFC864, 0x80808060, 0x80806060, 0x80402828, 0x80808080, 0x60808060, 0x00808040,
    0xFF804020, 0x10808040, 0xFF4096C8, 0x10808040, 0x80C89640, 0x10808040, 0xFF4096C8, 0x80408080,
    0x80804040, 0xFF000000, 0x80808060, 0x80FFFFFF, 0x80608080, 0x601040A0, 0x601040A0, 0x80606060,
};

ControllerText g_controllerTexts[CONTROLLER_TEXTS];
VxVec g_menuModelLights[6];

namespace {

constexpr f32 kTwoPi = 6.28318530718f;
constexpr f32 kTextDepth = 10.0f;   // floating texts stand at the models' depth
constexpr f32 kTextColumn = -3.0f;
constexpr u8 kTextCentred = 0x40;
constexpr s32 kWobbleSpeeds[3] = {2000, 3200, 4300};
constexpr s32 kSpinSpeed = 4000;
constexpr f32 kScreenFov = 0.75f;

// Palette words.
constexpr int PAL_SCREEN_TITLE = 2;
constexpr int PAL_PROMPT = 5;
constexpr int PAL_DEVICE_NAME = 16;

ControllerScreenState& S() { return g_controllerScreen; }

u32 TextKey(const char* text) {
    u32 h = 2166136261u;
    for (const u8* p = (const u8*)text; *p; ++p) h = (h ^ *p) * 16777619u;
    return h ? h : 1;  // 0 marks a free slot
}

u8 Clamp255(f32 v) { return v >= 255.0f ? 255 : v <= 0.0f ? 0 : (u8)v; }

void Seek(f32* v, f32 aim, f32 factor) { *v += (aim - *v) * factor; }

const char* Text(int label) { return g_controllerScreenLabels[label]; }

void AddPromptTexts(f32 pulse) {
    const ControllerScreenState& s = S();
    const u32* pal = s.palette;
    const ControlGroup& g = g_controlGroups[s.currentGroup];
    ControllerTextAdd(0, kTextColumn, 2.3f, kTextDepth, kTextCentred, 2.5f, pal[PAL_SCREEN_TITLE], 1.0f,
                      Text(SL_CTRL_CON), 0.0f);
    const f32 waiting = 1.2f + 0.2f * pulse;
    switch (s.editMode) {
        case CONTROL_EDIT_BROWSE: {
            const bool button = g.items[g.selectedItem].kind == CONTROL_ITEM_BUTTON;
            ControllerTextAdd(0, kTextColumn, -1.9f, kTextDepth, kTextCentred, 2.0f, pal[PAL_PROMPT], 1.0f,
                              Text(button ? SL_MENU_OPTION : SL_EDIT_VALUE), 0.0f);
            ControllerTextAdd(0, kTextColumn, -2.1f, kTextDepth, kTextCentred, 2.0f, pal[PAL_PROMPT], 1.0f,
                              Text(SL_PRESS_LR), 0.0f);
            break;
        }
        case CONTROL_EDIT_WAIT_INPUT:
        case CONTROL_EDIT_WAIT_DEVICE:
            ControllerTextAdd(0, kTextColumn, -1.9f, kTextDepth, kTextCentred, 2.0f, pal[PAL_PROMPT], waiting,
                              Text(s.editMode == CONTROL_EDIT_WAIT_INPUT ? SL_WAITING_INPUT : SL_WAIT_DEV), 0.0f);
            break;
        case CONTROL_EDIT_MOUSE:
            ControllerTextAdd(0, kTextColumn, -1.9f, kTextDepth, kTextCentred, 2.0f, pal[PAL_PROMPT], 1.0f,
                              Text(SL_ADJUST_MS), 0.0f);
            break;
        case CONTROL_EDIT_DEADZONE:
            ControllerTextAdd(0, kTextColumn, -1.9f, kTextDepth, kTextCentred, 2.0f, pal[PAL_PROMPT], 1.0f,
                              Text(SL_ADJUST_DZ), 0.0f);
            break;
        default: break;
    }
    const VxInputSystem* sys = VxInputGetSystem();
    if (sys && s.currentDevice >= 0 && s.currentDevice < VX_INPUT_DEVICES) {
        char name[VX_INPUT_NAME_SIZE];
        std::memcpy(name, sys->devices[s.currentDevice].name, sizeof name);
        name[VX_INPUT_NAME_SIZE - 1] = 0;
        ControllerTextAdd(0, kTextColumn, 2.1f, kTextDepth, kTextCentred, 1.5f, pal[PAL_DEVICE_NAME], 1.0f, name,
                          0.0f);
    }
}

// The box turns the short way round to bring the current group to the front.
void TurnBox() {
    ControllerScreenState& s = S();
    f32 diff = (f32)(s.currentGroup * 16384) - s.boxAngle;
    diff = std::fmod(diff, 65536.0f);
    if (diff > 32767.0f) diff -= 65536.0f;
    if (diff < -32768.0f) diff += 65536.0f;
    s.boxAngle += diff * SEEK_0_25;
    if (s.boxAngle >= 65536.0f) s.boxAngle -= 65536.0f;
    if (s.boxAngle < 0.0f) s.boxAngle += 65536.0f;
}

// The start-up's loader calls both hooks on the worker. The items, the
// dialogs (the save module asks every frame whether one is up), the texts,
// the screen's state, the pad ports and the input mappings are the frame's:
// the main thread sets them, between frames; the loader loads the screen's
// fonts and models itself.
void InitHook(u8** cursor, u8* end) {
    // The device choice is the hook's second step (the start-up calls both).
    VxBGOnMainThread([] {
        ControlItemsBind();
        ControllerDialogsClear();
        ControllerTextsClear();
    });
    ControllerResourcesInit(cursor, end);
    VxBGOnMainThread([] {
        S().initialised = 1;
        // A level started without the frontend has had no menu up: its
        // first frame must still apply the player's table.
        ControlSchemeForget();
    });
}

void InitialSelectHook(int logicalPad) {
    VxBGOnMainThread([&] {
        ControlMappingEnsureAll();
        ControlDeviceInitialSelect(logicalPad);
    });
}

int ScreenActiveHook() { return ControllerScreenIsActive() ? 1 : 0; }
int DialogsActiveHook() { return ControllerDialogsActive() ? 1 : 0; }
void SchemeUpdateHook(int menu, int force) { ControlSchemeUpdate(menu != 0, force != 0); }
void DeviceWatchHook(VxPad* pad) { ControllerDeviceWatch(pad); }
const VxControlMapping* KeyboardMouseHook() { return g_keyboardMouseMappings; }

}  // namespace

void ControllerScreenInit(u8** cursor, u8* end) {
    InitHook(cursor, end);
    InitialSelectHook(0);
}

void ControllerScreenInstallHooks() {
    ShellControllerHooks h = g_shellController;
    if (!h.screenInit) h.screenInit = InitHook;
    if (!h.deviceInitialSelect) h.deviceInitialSelect = InitialSelectHook;
    if (!h.screenActive) h.screenActive = ScreenActiveHook;
    if (!h.screenDraw) h.screenDraw = ControllerScreenDraw;
    if (!h.dialogsActive) h.dialogsActive = DialogsActiveHook;
    if (!h.schemeUpdate) h.schemeUpdate = SchemeUpdateHook;
    if (!h.deviceWatch) h.deviceWatch = DeviceWatchHook;
    if (!h.keyboardMouseMappings) h.keyboardMouseMappings = KeyboardMouseHook;
    ShellSetControllerHooks(&h);
}

f32 ControllerScreenFade() { return S().closingFade; }

u32 ColourScale(u32 colour, f32 channelScale, f32 alphaScale) {
    const u32 b = Clamp255((f32)(colour & 0xFF) * channelScale);
    const u32 g = Clamp255((f32)((colour >> 8) & 0xFF) * channelScale);
    const u32 r = Clamp255((f32)((colour >> 16) & 0xFF) * channelScale);
    const u32 a = Clamp255((f32)(colour >> 24) * alphaScale);
    return a << 24 | r << 16 | g << 8 | b;
}

void SetMenuModelLights(const VxVec* direction0, const VxVec* direction1, const VxVec* direction2,
                        const VxVec* colour0, const VxVec* colour1, const VxVec* colour2) {
    const VxVec* in[6] = {direction0, direction1, direction2, colour0, colour1, colour2};
    for (int i = 0; i < 6; ++i)
        if (in[i]) g_menuModelLights[i] = *in[i];
    VxRndrSetDirectionalLights(&g_menuModelLights[0], &g_menuModelLights[3], &g_menuModelLights[1],
                               &g_menuModelLights[4], &g_menuModelLights[2], &g_menuModelLights[5]);
}

// ---- floating texts ---------------------------------------------------------------------------

void ControllerTextsClear() {
    for (ControllerText& t : g_controllerTexts) t = ControllerText{};
}

void ControllerTextAdd(u32 key, f32 x, f32 y, f32 z, u8 alignment, f32 size, u32 colour, f32 colourScale,
                       const char* text, f32 wrapWidth) {
    if (!text || !text[0]) return;
    if (key == 0) key = TextKey(text);
    ControllerText* slot = nullptr;
    for (ControllerText& t : g_controllerTexts)
        if (t.key == key) slot = &t;
    if (!slot) {
        for (ControllerText& t : g_controllerTexts) {
            if (t.key == 0) {
                slot = &t;
                slot->alpha = 0.0f;
                break;
            }
        }
    }
    if (!slot) return;  // all twelve are showing
    if (g_shellGui.promptTextExpand) {
        g_shellGui.promptTextExpand(text, slot->text, CONTROLLER_TEXT_SIZE);
        slot->text[CONTROLLER_TEXT_SIZE - 1] = 0;
    } else {
        std::snprintf(slot->text, sizeof slot->text, "%s", text);
    }
    slot->key = key;
    slot->x = x;
    slot->y = y;
    slot->z = z;
    slot->size = size;
    slot->wrapWidth = wrapWidth;
    slot->alignment = alignment;
    slot->colour = ColourScale(colour, colourScale, 1.0f);
    slot->shown = 1;
}

void ControllerTextsDraw(f32 dt) {
    const ControllerScreenState& s = S();
    VxFont* font = g_controllerResources.textFont;
    const VxCamera* camera = VxCameraGetCurrent();
    const VuMtx* matrix = camera ? &camera->matrix : &VxMtxIdentity;
    for (ControllerText& t : g_controllerTexts) {
        if (t.key == 0) continue;
        if (t.shown) {
            t.alpha += 2.0f * dt;
            if (t.alpha > 1.0f) t.alpha = 1.0f;
            t.shown = 0;
        } else {
            t.alpha -= 2.0f * dt;
            if (t.alpha <= 0.0f) {
                t = ControllerText{};
                continue;
            }
        }
        if (!font) continue;
        const u32 colour = (t.colour & 0x00FFFFFFu) | (u32)Clamp255(t.alpha * 128.0f) << 24;
        const f32 push = 4.0f * s.dialogFade;
        const f32 x = t.x + (t.x < 0.0f ? -push : push);
        if (t.wrapWidth <= 0.0f) {
            ControllerTextPrint(font, matrix, x, t.y, t.z, t.size, colour, t.alignment, t.text, true);
            continue;
        }
        // Broken to the wrap width, the lines centred around y.
        char lines[CONTROLLER_TEXT_SIZE];
        std::memcpy(lines, t.text, sizeof lines);
        lines[CONTROLLER_TEXT_SIZE - 1] = 0;
        if (g_shellGui.promptTextWrap) {
            const f32 unit = t.size * CONTROLLER_TEXT_UNIT;
            VxFontSetScale(font, unit, 2.0f * unit);
            g_shellGui.promptTextWrap(lines, t.wrapWidth);
        }
        int count = 1;
        for (const char* p = lines; *p; ++p) count += *p == '\n';
        const f32 step = 0.6f * ControllerTextHeight(font, t.size);
        f32 y = t.y + 0.5f * step * (f32)(count - 1);
        for (char* line = lines; line;) {
            char* next = std::strchr(line, '\n');
            if (next) *next++ = 0;
            ControllerTextPrint(font, matrix, x, y, t.z, t.size, colour, t.alignment, line, true);
            y -= step;
            line = next;
        }
    }
}

// ---- animation and the frame ----------------------------------------------------------------------

void ControllerScreenAnimate(f32 dt) {
    ControllerScreenState& s = S();
    if (s.screenState == CONTROL_SCREEN_CLOSING) {
        s.closingFade += 2.0f * dt;
        if (s.closingFade > 1.0f) s.closingFade = 1.0f;
    } else {
        s.closingFade -= 2.0f * dt;
        if (s.closingFade < 0.0f) s.closingFade = 0.0f;
    }
    if (s.screenState < CONTROL_SCREEN_OPENING || s.screenState > CONTROL_SCREEN_CLOSING) return;
    // The visible model stands on the side away from the box.
    const bool boxLeft = s.targetOffset < 0.0f;
    const f32 leftAim = boxLeft ? -12.0f : -3.0f;
    const f32 rightAim = boxLeft ? 3.0f : 12.0f;
    switch (s.screenState) {
        case CONTROL_SCREEN_OPENING:
        case CONTROL_SCREEN_CHANGING:
            Seek(&s.leftModelOffset, leftAim, SEEK_0_25);
            Seek(&s.rightModelOffset, rightAim, SEEK_0_25);
            Seek(&s.boxOffset, s.targetOffset, SEEK_0_25);
            if (std::fabs(s.boxOffset - s.targetOffset) < 0.1f) s.screenState = CONTROL_SCREEN_READY;
            break;
        case CONTROL_SCREEN_READY:
            Seek(&s.leftModelOffset, leftAim, 0.05f);
            Seek(&s.rightModelOffset, rightAim, 0.05f);
            for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
                ControlGroup& g = g_controlGroups[k];
                for (int i = 0; i < g.itemCount; ++i) {
                    f32& h = g.items[i].highlightScale;
                    if (k == s.currentGroup && i == g.selectedItem) {
                        h += 4.0f * dt;
                        if (h > 1.5f) h = 1.5f;
                    } else {
                        h -= dt;
                        if (h < 1.0f) h = 1.0f;
                    }
                }
            }
            break;
        case CONTROL_SCREEN_CLOSING:
            s.targetOffset = CONTROL_BOX_HIDDEN;
            Seek(&s.leftModelOffset, -9.0f, SEEK_0_25);
            Seek(&s.rightModelOffset, 9.0f, SEEK_0_25);
            Seek(&s.boxOffset, CONTROL_BOX_HIDDEN, SEEK_0_25);
            if (std::fabs(s.boxOffset - CONTROL_BOX_HIDDEN) < 2.0f) s.screenState = CONTROL_SCREEN_CLOSED;
            break;
        default: break;
    }
}

void ControllerScreenDraw(f32 dt) {
    ControllerScreenState& s = S();
    s.pulseTime += dt;
    s.pulseTime -= std::floor(s.pulseTime);
    const f32 pulse = std::sin(s.pulseTime * kTwoPi);
    for (int i = 0; i < 3; ++i) s.wobble[i] += (s32)(kWobbleSpeeds[i] * dt);

    if (ControllerDialogsActive()) ControllerDialogsDraw(dt);
    if (s.screenState == CONTROL_SCREEN_CLOSED) return;

    // The screen's own camera looks down +z from the origin; its models are
    // lit by three coloured lights and a white specular one.
    VxCamera camera;
    VxCameraCopyCurrent(&camera);
    camera.matrix = VxMtxIdentity;
    camera.fov = kScreenFov;
    VxCameraSet(&camera);
    const VxVec specularDirection = {0.0f, 0.0f, -1.0f};
    const VxVec4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    VxRndrSetSpecularLight(&specularDirection, &white);
    const VxVec d0 = {0.577f, -0.577f, 0.577f}, d1 = {0.577f, -0.577f, -0.577f}, d2 = {-0.577f, 0.577f, -0.577f};
    const VxVec c0 = {0.7f, 0.7f, 0.5f}, c1 = {0.5f, 0.7f, 0.7f}, c2 = {0.5f, 0.5f, 0.5f};
    SetMenuModelLights(&d0, &d1, &d2, &c0, &c1, &c2);
    const VxVec ambient = {0.7f, 0.7f, 0.7f};
    VxRndrSetAmbientLight(&ambient);
    VxFontPushFlags(VX_TEXT_3D);
    VxFontPushCoordMode(VX_TEXT_MODE_WORLD);

    if (s.screenState != CONTROL_SCREEN_CLOSING) AddPromptTexts(pulse);
    TurnBox();
    ControllerFacesDraw(pulse);

    s.spinAngle += (s32)(kSpinSpeed * dt);
    ControllerModelDraw(s.rightModelContext, s.spinAngle, s.leftModelOffset, dt);
    ControllerModelDraw(s.leftModelContext, s.spinAngle, s.rightModelOffset, dt);

    if (g_controllerResources.textFont) VxFontSetMatrix(g_controllerResources.textFont, &camera.matrix);
    ControllerTextsDraw(dt);
    VxFontPopCoordMode();
    VxFontPopFlags();
}
