// The controller screen's drawing primitives and resources.
//
// Everything is drawn in 3D through the renderer's immediate primitives: a
// panel is one triangle strip of four corners under a matrix, a text line is
// printed with a font in world mode under the same matrix. Text sizes are in
// units of CONTROLLER_TEXT_UNIT world units per font texel, so a size-1 line
// of an 18-texel font is 0.054 units tall (a dialog sits one unit in front
// of the camera, the box's faces six to sixteen).
//
// The resources are made once by the screen's set-up in the start-up arena:
// two dynamic materials (panels; bars and the notice overlay), two copies
// of the game's main font that keep their own draw state (the screen sets
// their scale, colour and matrix every line without touching the main
// font), the character models and their animations. Nothing is allocated
// while the screen runs.
#include <cmath>
#include <cstring>

#include "game/shell/characterhooks.h"
#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gamepaths.h"
#include "game/shell/renderhooks.h"
#include "pc/vxinputmap.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

ControllerModel g_controllerModels[CONTROLLER_MODEL_SLOTS] = {
    {"wexbolt\\robot", "wexbolt\\walk", 0.7f, -2.0f, nullptr, nullptr, 0.0f},
    {"tamber\\car", nullptr, 1.0f, -1.0f, nullptr, nullptr, 0.0f},
    {"murkan\\car", nullptr, 0.3f, -1.0f, nullptr, nullptr, 0.0f},
    {nullptr, nullptr, 0.0f, 0.0f, nullptr, nullptr, 0.0f},
    {"tamber\\tamber_wheel", nullptr, 0.3f, -1.0f, nullptr, nullptr, 0.0f},
};

// Front right, front left, rear right, rear left; the first two steer.
const ControllerWheel g_controllerWheels[CONTROLLER_WHEELS] = {
    {0.7f, 0.35f, -1.2f, 0x8000},
    {-0.7f, 0.35f, -1.2f, 0},
    {0.7f, 0.35f, 1.2f, 0x8000},
    {-0.7f, 0.35f, 1.2f, 0},
};

ControllerResources g_controllerResources = {};

namespace {

constexpr s32 kPanelClass = 1;
constexpr s32 kBarClass = 2;
constexpr s32 kFontClass = 12;
constexpr u32 kPanelFontSetting = 2;
constexpr u32 kTextFontSetting = 22;
constexpr f32 kFontSpacing = 2.0f;
// Render-flag bits of the two materials: alpha blend, no culling, no depth test.
constexpr u32 kPanelFlagsClear = 0xE;
constexpr u32 kPanelFlagsSet = 0x1;
constexpr u32 kPanelAttrClear = 0x3000;
constexpr u32 kPanelAttrSet = 0xC000;
constexpr u32 kLayerWhite = 0xFFFFFFFFu;
// The fonts' material: render flags masked and set, two bits of the second word.
constexpr u32 kFontFlagsKeep = 0x885FFFFF;
constexpr u32 kFontFlagsSet = 0x08500000;
constexpr u32 kFontFlags2Set = 0x3;
constexpr f32 kShadowOffset = 0.05f;   // of the line height, down and left
constexpr f32 kShadowDepth = 0.001f;   // a hair behind the text
constexpr u32 kShadowColour = 0x00000000;
constexpr u8 kAlignLeft = 0x10;

// The face's layout (face units: the outer panel spans -1.5..1.5 by -1.3..1.3).
constexpr f32 kFaceHalfWidth = 1.5f, kFaceHalfHeight = 1.3f;
constexpr f32 kFaceInset = 0.03f;
constexpr f32 kFaceDepth = 1.5f;       // the face's distance from the box centre
constexpr f32 kFaceTitleY = 1.12f;
constexpr f32 kFaceTitleSize = 2.0f;
constexpr f32 kRowsTop = 0.92f;
constexpr f32 kRowSize = 1.5f;
constexpr f32 kColumn = 0.7f;          // labels left of the face centre, inputs right
constexpr f32 kControlHighlight = 1.5f, kButtonHighlight = 0.75f;
constexpr f32 kStripX = 1.38f, kStripWidth = 0.04f;
constexpr f32 kBarWidth = 0.55f;
constexpr int kSenseSteps = 10;
constexpr f32 kBoxDepth = 6.0f;
constexpr f32 kBoxPush = 10.0f;        // the box goes back this far as a dialog opens
constexpr f32 kYawPerOffset = 3000.0f;
constexpr s32 kQuarterTurn = 16384;
constexpr f32 kHalfTurn = 32768.0f;

// Models.
constexpr f32 kModelDepth = 10.0f;
constexpr f32 kModelPush = 12.0f;      // outward as a dialog opens
constexpr s32 kModelPitch = -2000;
constexpr f32 kAnimationRate = 30.0f;  // frames a second
constexpr s32 kWheelRollSpeed = 30000;
constexpr s32 kSteerSpeed = 4000;
constexpr f32 kSteerAmount = 4000.0f;

// Palette words.
constexpr int PAL_FACE_OUTER = 0, PAL_FACE_INNER = 1, PAL_CONTEXT_TITLE = 3;
constexpr int PAL_STRIP = 6, PAL_WARNING = 7;
constexpr int PAL_MARKER_GLOW = 9, PAL_MARKER = 10;
constexpr int PAL_ROW_GLOW = 11, PAL_ROW = 12, PAL_BUTTON_GLOW = 13, PAL_BUTTON = 14;
constexpr int PAL_BAR = 21, PAL_BAR_BACK = 22, PAL_LABEL = 23;

ControllerResources& R() { return g_controllerResources; }
ControllerScreenState& S() { return g_controllerScreen; }

// The context titles, by context.
constexpr int kContextTitles[CONTROL_CONTEXTS] = {SL_ROBOT_CON, SL_CAR_CON, SL_AIR_CON, SL_MISC};

u8* Align16(u8* p) { return (u8*)(((uintptr_t)p + 15) & ~(uintptr_t)15); }

// A font copy with its own draw state, so that the screen's settings stay
// its own; null when the copy fails.
VxFont* CopyFont(const VxFont* source, u32 setting, u8** cursor, u8* end) {
    if (!source) return nullptr;
    // Text in 3D draws with its font's own material only from a list of its
    // own, so the copies are dynamic.
    VxFont* f = VxFontClone(source, setting | VX_FONT_CLONE_DYNAMIC, kFontClass, cursor, end);
    if (!f) return nullptr;
    u8* block = Align16(*cursor);
    const u32 size = sizeof(VxFontDrawState) + 2 * sizeof(f32);
    if (block + size > end) return f;  // the copy shares the source's state
    std::memcpy(block, source->drawState ? (const void*)source->drawState.Get() : block, sizeof(VxFontDrawState));
    f32* scales = (f32*)(block + sizeof(VxFontDrawState));
    scales[0] = source->scaleX ? *source->scaleX : 1.0f;
    scales[1] = source->scaleY ? *source->scaleY : 0.5f;
    f->drawState = (VxFontDrawState*)block;
    f->drawState2 = (VxFontDrawState*)block;
    f->scaleX = &scales[0];
    f->scaleY = &scales[1];
    *cursor = block + size;
    if (VxMaterial* m = f->material) {
        m->renderFlags = (m->renderFlags & kFontFlagsKeep) | kFontFlagsSet;
        m->flags2 |= kFontFlags2Set;
        VxMaterialUpdate(m);
    }
    VxFontSetSpacing(f, kFontSpacing);
    return f;
}

VxMaterial* PanelMaterial(s32 klass) {
    VxMaterial* m = VxMaterialAllocDynamicOfClass(1, klass);
    if (!m) return nullptr;
    // Layer 0 in white, so the panels show their vertex colours as they are.
    ShaderAttrSetWord(&m->attributes, SHADER_ATTR_LAYER_COLOUR, kLayerWhite);
    m->renderFlags = (m->renderFlags & ~kPanelFlagsClear) | kPanelFlagsSet;
    m->renderFlags = (m->renderFlags & ~kPanelAttrClear) | kPanelAttrSet;
    VxMaterialUpdate(m);
    return m;
}

void LoadModels(u8** cursor, u8* end) {
    const s32 previous = VxMaterialSetClass(0);
    for (ControllerModel& m : g_controllerModels) {
        m.loaded = nullptr;
        m.loadedAnimation = nullptr;
        m.time = 0.0f;
        if (!m.scene || !g_shellRender.sceneLoadNamed) continue;
        m.loaded = g_shellRender.sceneLoadNamed(m.scene, cursor, end);
        *cursor = Align16(*cursor);
        if (m.loaded && m.animation && g_shellCharacter.animLoad) {
            m.loadedAnimation = g_shellCharacter.animLoad(m.animation, cursor, end);
            *cursor = Align16(*cursor);
        }
    }
    VxMaterialSetClass(previous);
}

// World units a font texel takes at a text size.
f32 Unit(f32 size) { return size * CONTROLLER_TEXT_UNIT; }

// A face's angle from the viewer, wrapped into -32768..32767.
f32 Wrap(f32 angle) {
    angle = std::fmod(angle, 65536.0f);
    if (angle >= kHalfTurn) angle -= 65536.0f;
    if (angle < -kHalfTurn) angle += 65536.0f;
    return angle;
}

const char* ScreenText(int label) {
    if (label < 0 || label >= CONTROLLER_SCREEN_LABELS) {
        VX_WARNING("Controller screen: label %d is not in the list of %d", label, CONTROLLER_SCREEN_LABELS);
        return "";
    }
    return g_controllerScreenLabels[label];
}

const char* ActionText(int label) {
    if (label < 0 || label >= CONTROL_ACTION_LABELS) {
        VX_WARNING("Controller screen: action label %d is not in the list of %d", label, CONTROL_ACTION_LABELS);
        return "";
    }
    return g_controlActionLabels[label];
}

}  // namespace

void ControllerResourcesReset() {
    R() = ControllerResources{};
    for (ControllerModel& m : g_controllerModels) {
        m.loaded = nullptr;
        m.loadedAnimation = nullptr;
        m.time = 0.0f;
    }
}

void ControllerResourcesInit(u8** cursor, u8* end) {
    ControllerResourcesReset();
    if (g_thingsScene && g_shellRender.specialFind) {
        R().border = g_shellRender.specialFind(g_thingsScene, "pauseBorder");
        R().background = g_shellRender.specialFind(g_thingsScene, "pauseBackground");
    }
    if (!cursor || !*cursor || !end) return;
    R().panelMaterial = PanelMaterial(kPanelClass);
    R().barMaterial = PanelMaterial(kBarClass);
    const VxFont* main = g_overlayFont ? (const VxFont*)g_overlayFont : VxFontGetCurrent();
    R().panelFont = CopyFont(main, kPanelFontSetting, cursor, end);
    R().textFont = CopyFont(R().panelFont, kTextFontSetting, cursor, end);
    LoadModels(cursor, end);
}

// ---- primitives --------------------------------------------------------------------------

void ControllerPanelDraw(VxMaterial* material, const VuMtx* matrix, f32 x, f32 y, f32 z, f32 width, f32 height,
                         u32 colour, f32 colourScale, f32 alphaScale) {
    if (width <= 0.0f || height <= 0.0f) return;
    const u32 c = ColourScale(colour, colourScale, alphaScale);
    const f32 hw = 0.5f * width, hh = 0.5f * height;
    const VxWorldVertex corners[4] = {
        {x - hw, y + hh, z, {0, 0, 0}, c, 0.0f, 0.0f},
        {x + hw, y + hh, z, {0, 0, 0}, c, 1.0f, 0.0f},
        {x - hw, y - hh, z, {0, 0, 0}, c, 0.0f, 1.0f},
        {x + hw, y - hh, z, {0, 0, 0}, c, 1.0f, 1.0f},
    };
    VxRndrTriStrip3D(corners, 4, matrix, material);
}

f32 ControllerTextHeight(const VxFont* font, f32 size) { return font ? font->lineHeight * Unit(size) : 0.0f; }

void ControllerTextPrint(VxFont* font, const VuMtx* matrix, f32 x, f32 y, f32 z, f32 size, u32 colour, u8 alignment,
                         const char* text, bool shadow) {
    if (!font || !text || !text[0] || !matrix) return;
    VxFontPushFlags(VX_TEXT_3D);
    VxFontPushCoordMode(VX_TEXT_MODE_WORLD);
    const f32 unit = Unit(size);
    VxFontSetScale(font, unit, 2.0f * unit);
    VxFontSetMatrix(font, matrix);
    const f32 height = ControllerTextHeight(font, size);
    // The measure counts the spacing after the last glyph too; the line's
    // ink is centred.
    const f32 width = VxFontGetTextWidth(font, text) - font->spacing * unit;
    const f32 left = alignment == kAlignLeft ? x : x - 0.5f * width;
    const f32 top = y + 0.5f * height;  // glyphs hang below the print position
    if (shadow) {
        const f32 d = kShadowOffset * height;
        VxFontSetColour(font, (colour & 0xFF000000u) | kShadowColour);
        VxFontSetPosition(font, left - d, top - d, z + kShadowDepth);
        VxFontPrint(font, text);
    }
    VxFontSetColour(font, colour);
    VxFontSetPosition(font, left, top, z);
    VxFontPrint(font, text);
    VxFontPopCoordMode();
    VxFontPopFlags();
}

// ---- rows and faces --------------------------------------------------------------------------

f32 ControlItemDraw(const ControlItem* row, s32 context, const VuMtx* face, f32 y, f32 pulseScale, f32 alpha) {
    if (!row || context < 0 || context >= CONTROL_CONTEXTS) return 0.0f;
    const ControllerScreenState& s = S();
    const u32* pal = s.palette;
    VxFont* font = R().panelFont;
    const f32 size = kRowSize * row->highlightScale;
    const f32 height = ControllerTextHeight(font, kRowSize) * row->highlightScale;
    const f32 mid = y - 0.5f * height;
    const u32 colour = ColourScale(pal[PAL_LABEL], pulseScale, alpha);
    switch (row->kind) {
        case CONTROL_ITEM_CONTROL: {
            char name[VX_INPUT_TEXT_SIZE] = "";
            bool set = false;
            if (row->logicalControl >= 0 && s.currentDevice >= 0 && VxInputGetSystem()) {
                const VxDeviceControl* table = VxInputEditTable(context);
                set = VxInputIsControlSet(s.currentDevice, row->logicalControl, table) != 0;
                if (set) VxInputControlName(s.currentDevice, row->logicalControl, name, table);
            }
            if (s.showMissing && !set) {
                // The warning strip: reddened, its alpha following the face's.
                const u32 w = pal[PAL_WARNING];
                const u32 red = (u32)(120.0f * alpha) & 0xFF;
                const u32 g = ((w >> 8) & 0xFF) / 4, b = (w & 0xFF) / 4;
                ControllerPanelDraw(R().panelMaterial, face, 0.0f, mid, 0.0f, 2.0f * kFaceHalfWidth - 0.2f, height,
                                    red << 24 | red << 16 | g << 8 | b, 1.0f, 1.0f);
            }
            ControllerTextPrint(font, face, -kColumn, mid, 0.0f, size, colour, 0x40,
                                ActionText((int)row->label), false);
            ControllerTextPrint(font, face, kColumn, mid, 0.0f, size, colour, 0x40, name, false);
            break;
        }
        case CONTROL_ITEM_MOUSE: {
            ControllerTextPrint(font, face, -kColumn, mid, 0.0f, size, colour, 0x40, ScreenText((int)row->label), false);
            const f32 segment = kBarWidth / (f32)kSenseSteps;
            s32 steps = (s32)s.mouseSensitivity;
            if (steps < 1) steps = 1;
            if (steps > kSenseSteps) steps = kSenseSteps;
            const f32 x0 = kColumn - 0.5f * kBarWidth;
            ControllerPanelDraw(R().barMaterial, face, kColumn, mid, 0.0f, kBarWidth, 0.6f * height, pal[PAL_BAR_BACK],
                                1.0f, 0.3f * alpha);
            for (s32 i = 0; i < steps; ++i)
                ControllerPanelDraw(R().barMaterial, face, x0 + (i + 0.5f) * segment, mid, 0.0f, 0.8f * segment,
                                    0.6f * height, pal[PAL_BAR], pulseScale, alpha);
            break;
        }
        case CONTROL_ITEM_DEADZONE: {
            ControllerTextPrint(font, face, -kColumn, mid, 0.0f, size, colour, 0x40, ScreenText((int)row->label), false);
            f32 fill = s.deadZone / 100.0f;
            if (fill < 0.0f) fill = 0.0f;
            if (fill > 1.0f) fill = 1.0f;
            const f32 x0 = kColumn - 0.5f * kBarWidth;
            ControllerPanelDraw(R().barMaterial, face, kColumn, mid, 0.0f, kBarWidth, 0.6f * height, pal[PAL_BAR_BACK],
                                1.0f, 0.3f * alpha);
            ControllerPanelDraw(R().barMaterial, face, x0 + 0.5f * fill * kBarWidth, mid, 0.0f, fill * kBarWidth,
                                0.6f * height, pal[PAL_BAR], pulseScale, alpha);
            break;
        }
        case CONTROL_ITEM_TOGGLE: {
            ControllerTextPrint(font, face, -kColumn, mid, 0.0f, size, colour, 0x40, ScreenText((int)row->label), false);
            const int t = row->sub >= 0 && row->sub < CONTROL_TOGGLES ? s.toggles[(int)row->sub] : 0;
            ControllerTextPrint(font, face, kColumn, mid, 0.0f, size, colour, 0x40, ScreenText(t ? SL_YES : SL_NO),
                                false);
            break;
        }
        case CONTROL_ITEM_BUTTON:
            ControllerTextPrint(font, face, 0.0f, mid, 0.0f, size, colour, 0x40, ScreenText((int)row->label), false);
            break;
        default: break;
    }
    return height;
}

namespace {

// One face: panels, title, rows, the selection's highlight and the list
// markers. d is the face's angular distance from the viewer (-1..1).
void FaceDraw(s32 context, const VuMtx* face, f32 d, f32 pulse) {
    const ControllerScreenState& s = S();
    const u32* pal = s.palette;
    const f32 faceAlpha = 1.0f - 0.65f * std::fabs(d);
    ControllerPanelDraw(R().panelMaterial, face, 0.0f, 0.0f, 0.0f, 2.0f * kFaceHalfWidth, 2.0f * kFaceHalfHeight,
                        pal[PAL_FACE_OUTER], 1.0f, 1.0f);
    ControllerPanelDraw(R().panelMaterial, face, 0.0f, 0.0f, 0.0f, 2.0f * (kFaceHalfWidth - kFaceInset),
                        2.0f * (kFaceHalfHeight - kFaceInset), pal[PAL_FACE_INNER], 1.0f, 1.0f);
    f32 titleAlpha = faceAlpha * 128.0f;
    if (titleAlpha > 255.0f) titleAlpha = 255.0f;
    const u32 title = (pal[PAL_CONTEXT_TITLE] & 0x00FFFFFFu) | (u32)titleAlpha << 24;
    ControllerTextPrint(R().panelFont, face, 0.0f, kFaceTitleY, 0.0f, kFaceTitleSize, title, 0x40,
                        ScreenText(kContextTitles[context]), false);

    const ControlGroup& g = g_controlGroups[context];
    const bool current = context == s.currentGroup;
    const f32 editPulse = s.editMode != CONTROL_EDIT_BROWSE ? 1.0f + 0.3f * (1.0f + pulse) : 1.0f;
    f32 y = kRowsTop;
    int visibleIndex = 0, selectedVisible = -1;
    for (int i = 0; i < g.itemCount; ++i) {
        const ControlItem& row = g.items[i];
        if (!row.visible) continue;
        const bool selected = current && i == g.selectedItem;
        const f32 rowHeight = ControllerTextHeight(R().panelFont, kRowSize) * row.highlightScale;
        if (selected) {
            const bool button = row.kind == CONTROL_ITEM_BUTTON;
            const f32 w = button ? kButtonHighlight : kControlHighlight;
            const f32 mid = y - 0.5f * rowHeight;
            ControllerPanelDraw(R().panelMaterial, face, 0.0f, mid, 0.0f, w + 0.1f, rowHeight + 0.04f,
                                pal[button ? PAL_BUTTON_GLOW : PAL_ROW_GLOW], editPulse, faceAlpha);
            ControllerPanelDraw(R().panelMaterial, face, 0.0f, mid, 0.0f, w, rowHeight,
                                pal[button ? PAL_BUTTON : PAL_ROW], editPulse, faceAlpha);
            selectedVisible = visibleIndex;
        }
        const f32 h = ControlItemDraw(&row, context, face, y, selected ? editPulse : 1.0f, faceAlpha);
        y -= row.kind == CONTROL_ITEM_BUTTON ? h : h * g.rowSpacing;
        ++visibleIndex;
    }
    // The list's strip and, for control rows, where the selection lies in it.
    const f32 listHeight = kRowsTop - y;
    if (listHeight <= 0.0f) return;
    ControllerPanelDraw(R().panelMaterial, face, kStripX, kRowsTop - 0.5f * listHeight, 0.0f, kStripWidth, listHeight,
                        pal[PAL_STRIP], 1.0f, faceAlpha);
    if (current && selectedVisible >= 0 && g.items[g.selectedItem].kind != CONTROL_ITEM_BUTTON) {
        const f32 share = listHeight / (f32)visibleIndex;
        const f32 mid = kRowsTop - (selectedVisible + 0.5f) * share;
        ControllerPanelDraw(R().panelMaterial, face, kStripX, mid, 0.0f, 2.0f * kStripWidth, share + 0.02f,
                            pal[PAL_MARKER_GLOW], 1.0f, faceAlpha);
        ControllerPanelDraw(R().panelMaterial, face, kStripX, mid, 0.0f, kStripWidth, share, pal[PAL_MARKER], 1.0f,
                            faceAlpha);
    }
}

}  // namespace

void ControllerFacesDraw(f32 pulse) {
    const ControllerScreenState& s = S();
    // The box's wobble.
    VuMtx wobble;
    VxAngVec wobbleAngles;
    wobbleAngles.x = (VxAngle)(VxAngSin((VxAngle)s.wobble[0]) * 500.0f);
    wobbleAngles.y = (VxAngle)(VxAngSin((VxAngle)s.wobble[1]) * 500.0f);
    wobbleAngles.z = (VxAngle)(VxAngSin((VxAngle)s.wobble[2]) * 500.0f);
    VxMtxSetRotateXYZ(&wobble, &wobbleAngles);
    VuMtx centre;
    const VxVec place = {s.boxOffset, 0.0f, kBoxDepth + kBoxPush * s.dialogFade};
    VxMtxSetTranslation(&centre, &place);
    const VxCamera* camera = VxCameraGetCurrent();
    const VuMtx cameraMatrix = camera ? camera->matrix : VxMtxIdentity;
    // Back to front: the face opposite the front first, the front one last.
    const s32 q = (s32)std::lround(s.boxAngle / (f32)kQuarterTurn);
    const s32 order[CONTROL_CONTEXTS] = {(q + 2) & 3, (q + 3) & 3, (q + 1) & 3, q & 3};
    for (s32 context : order) {
        const f32 angle = Wrap((f32)(context * kQuarterTurn) - s.boxAngle);
        const f32 d = angle / kHalfTurn;
        VuMtx face, step;
        const VxVec out = {0.0f, 0.0f, -kFaceDepth};
        VxMtxSetTranslation(&face, &out);
        VxMtxRotateY(&face, (VxAngle)(s32)(angle + s.boxOffset * kYawPerOffset));
        VxMtxMul(&step, &face, &wobble);
        VxMtxMul(&face, &step, &centre);
        VxMtxMul(&step, &face, &cameraMatrix);
        FaceDraw(context, &step, d, pulse);
    }
}

// ---- models ------------------------------------------------------------------------------------

void ControllerModelDraw(s32 context, s32 spin, f32 x, f32 dt) {
    if (context < 0 || context >= CONTROL_CONTEXTS) return;
    ControllerModel& m = g_controllerModels[context];
    if (!m.scene || !m.loaded || !g_shellCharacter.modelDrawPosed) return;
    ControllerScreenState& s = S();
    const f32 push = kModelPush * s.dialogFade;
    const VxVec place = {x + (x < 0.0f ? -push : push), m.height, kModelDepth};
    const VxVec scale = {m.scale, m.scale, m.scale};
    VuMtx model, step;
    VxMtxSetScale(&model, &scale);
    VxMtxRotateY(&model, (VxAngle)spin);
    VxMtxRotateX(&model, (VxAngle)kModelPitch);
    VxMtxTranslate(&model, &place);
    const VxCamera* camera = VxCameraGetCurrent();
    VxMtxMul(&step, &model, camera ? &camera->matrix : &VxMtxIdentity);
    model = step;
    if (m.loadedAnimation) {
        m.time += kAnimationRate * dt;
        const f32 length = g_shellCharacter.animLength ? g_shellCharacter.animLength(m.loadedAnimation) : 0.0f;
        if (length > 0.0f) m.time = std::fmod(m.time, length);
        else m.time = 0.0f;
    }
    g_shellCharacter.modelDrawPosed(m.loaded, m.loadedAnimation, m.time, &model);
    if (context != 1) return;
    const ControllerModel& wheel = g_controllerModels[CONTROLLER_WHEEL_SLOT];
    if (!wheel.loaded) return;
    s.wheelRoll -= (s32)(kWheelRollSpeed * dt);
    s.steeringPhase += (s32)(kSteerSpeed * dt);
    const s32 steer = (s32)(VxAngSin((VxAngle)s.steeringPhase) * kSteerAmount);
    for (int i = 0; i < CONTROLLER_WHEELS; ++i) {
        const ControllerWheel& w = g_controllerWheels[i];
        // The right-hand wheels are turned round, so they roll the other way.
        const s32 roll = w.yaw ? -s.wheelRoll : s.wheelRoll;
        VuMtx at;
        VxMtxSetRotateX(&at, (VxAngle)roll);
        VxMtxRotateY(&at, (VxAngle)(w.yaw + (i < 2 ? steer : 0)));
        const VxVec p = {w.x, w.y, w.z};
        VxMtxTranslate(&at, &p);
        VxMtxMul(&step, &at, &model);
        g_shellCharacter.modelDrawPosed(wheel.loaded, nullptr, 0.0f, &step);
    }
}
