// The renderer's glue of the GUI: the operations the GUI and the console
// need, mapped onto the engine's texture, material, font, text, immediate
// primitive and render-stage routines and the PC layer's pad and aspect.
//
// Units: the GUI hands over vertices in the 2D coordinate mode it pushes
// (the unit square, y down); the console works in units of the 640 x 224
// screen, which the glue turns into the sixteenths of text coordinate mode 1
// and of the fixed 2D routines (2D mode 0).
//
// An image's clamping is its material's layer-0 addressing (the wrap byte
// of the attribute block, which the layer's sampler is set from); its
// filtering is not mapped: a material keeps no filter of its own.
//
// Not mapped: the 2D output offset and scale and the widescreen setting and
// margin (the GUI's defaults hold) and the release of a font (a GUI font is
// carved from the GUI's area and goes with it).
#include "gameapi/gui/guirender.h"

#include "gameapi/gui/guimem.h"
#include "pc/d3dcore.h"
#include "pc/vxpad.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"

namespace {

// Render-flag fields of a material.
constexpr u32 kBlendMask = 0xF;
constexpr u32 kCullShift = 12;
constexpr u32 kCullMask = 0x3u << kCullShift;
constexpr u32 kDepthShift = 14;
constexpr u32 kDepthMask = 0x3u << kDepthShift;
constexpr u32 kCullNone = 2;
constexpr u32 kDepthOff = 3;
constexpr u32 kBlendNormal = 1;
// What the GUI's fonts are cloned with: their own dynamic, depth-free
// material in the GUI's material class.
constexpr u32 kFontCloneFlags = 76;
constexpr s32 kFontCloneClass = 22;
constexpr f32 kFixed = 16.0f;  // sixteenths of a unit
constexpr f32 kScreenWidth = 640.0f;
constexpr f32 kScreenHeight = 224.0f;
constexpr s32 kScreenCoordMode = 0;

void Setup2D(VxMaterial* m, s32 texture, u32 blend, u32 flags) {
    m->flags |= flags;
    m->renderFlags = (m->renderFlags & ~(kBlendMask | kCullMask | kDepthMask)) | (blend & kBlendMask) |
                     (kCullNone << kCullShift) | (kDepthOff << kDepthShift);
    m->texture = (s16)texture;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = 1.0f;
    VxMaterialSetAttrWord(&m->attributes, VX_ATTR_LAYER0_COLOUR, 0xFFFFFFFFu);
    VxMaterialUpdate(m);
}

s32 SetClass(s32 materialClass) { return VxMaterialSetClass(materialClass); }

VxMaterial* Create(int kind) {
    VxMaterial* m = VxMaterialAlloc(1);
    if (!m) return nullptr;
    u32 flags = (kind == GUI_MATERIAL_FONT_A || kind == GUI_MATERIAL_FONT_B) ? VX_MTL_FONT : VX_MTL_GUI;
    Setup2D(m, 0, kBlendNormal, flags);
    return m;
}

// Layer 0's address modes: U in bits 0-1 of its wrap byte, V in bits 2-3
// (0 wrap, 1 clamp); the other modes of a material made elsewhere stay.
constexpr u8 kWrapClampU = 0x1;
constexpr u8 kWrapClampV = 0x4;
constexpr u8 kWrapFieldsUV = 0xF;

void MaterialSetClamp(VxMaterial* m, int clampU, int clampV) {
    if (!m) return;
    u8 wrap = (u8)(ShaderAttrByte(&m->attributes, SHADER_ATTR_WRAP) & ~kWrapFieldsUV);
    if (clampU) wrap |= kWrapClampU;
    if (clampV) wrap |= kWrapClampV;
    ShaderAttrSetByte(&m->attributes, SHADER_ATTR_WRAP, wrap);
}

VxMaterial* ImageMaterial(s32 texture, int blend, int clampU, int clampV, int, u8** cursor, u8* end) {
    VxMaterial* m = VxMaterialCreateInArena(cursor, end);
    if (!m) return nullptr;
    MaterialSetClamp(m, clampU, clampV);
    Setup2D(m, texture, (u32)blend, VX_MTL_GUI);
    return m;
}

s32 TexLoad(const char* name, u8** cursor, u8* end) { return VxTexLoad(name, cursor, end); }

s32 TexFromMemory(const void* data, u32 size) {
    VxTexture* record = static_cast<VxTexture*>(GuiMemoryTake(sizeof(VxTexture)));
    if (!record) return 0;
    record->data = static_cast<const u8*>(data);
    record->size = size;
    return VxTexCreate(record);
}

void TexRelease(s32 id) { VxTexRelease(id); }
u32 TexWidth(s32 id) { return VxTexGetWidth(id); }
u32 TexHeight(s32 id) { return VxTexGetHeight(id); }

VxFont* FontLoad(const char* name, u8** cursor, u8* end) { return VxFontLoad(name, nullptr, 0, 0, cursor, end); }

VxFont* FontClone(VxFont* font, u8** cursor, u8* end) {
    return VxFontClone(font, kFontCloneFlags, kFontCloneClass, cursor, end);
}

// The extra advance after each glyph, and the advance of a space.
void FontSetSpacing(VxFont* font, f32 spacing, f32 space) {
    if (!font) return;
    VxFontSetSpacing(font, spacing);
    font->spaceWidth = space;
}

void FontSetCoordMode(int mode) { VxFontSetCoordMode(mode); }

void FontPushState(u32 flags, int coordMode) {
    VxFontPushFlags(flags);
    VxFontPushCoordMode(coordMode);
    VxRndrPush2DCoordMode(kScreenCoordMode);
}

void FontPopState() {
    VxRndrPop2DCoordMode();
    VxFontPopCoordMode();
    VxFontPopFlags();
}

void FontSelect(VxFont* font, f32 scale) {
    VxFontSelect(font);
    VxFontSetScale(font, scale, scale);
}

f32 FontHeight(VxFont* font) { return VxFontGetHeight(font) / kFixed; }
f32 FontBaseline(VxFont* font) { return VxFontGetBaseline(font) / kFixed; }
f32 FontTextWidth(VxFont* font, const char* text) { return VxFontGetTextWidth(font, text) / kFixed; }

void FontPrint(VxFont* font, f32 x, f32 y, u32 colour, const char* text) {
    VxFontSetColour(font, colour);
    VxFontSetPosition(font, x * kFixed, y * kFixed, 0.0f);
    VxFontPrint(font, text);
}

void CoordPush(int mode) { VxRndrPush2DCoordMode(mode); }
void CoordPop() { VxRndrPop2DCoordMode(); }

void Prim(int type, const GuiVertex* vertices, int count, VxMaterial* material) {
    VxRndrBeginPrim2D((u32)type, VX_DRAW_FORMAT_TEXTURED, material);
    for (int i = 0; i < count; ++i) {
        VxRndrSetVertexColour(vertices[i].colour);
        VxRndrSetVertexUV(vertices[i].u, vertices[i].v);
        VxRndrAddVertex2D(vertices[i].x, vertices[i].y, 0);
    }
    VxRndrEndPrim();
}

void Rect(f32 x, f32 y, f32 w, f32 h, u32 colour, VxMaterial* material) {
    VxRndrRect2DFixed((s32)(x * kFixed), (s32)(y * kFixed), (s32)(w * kFixed), (s32)(h * kFixed), colour, material);
}

void ViewportSize(f32* w, f32* h) {
    *w = kScreenWidth;
    *h = kScreenHeight;
}

int StageBegin() {
    VxRenderStageBegin(0, 0, 0);
    return 1;
}

void StageClear(u32 colour, f32 depth) { VxRenderClear(VX_CLEAR_COLOUR | VX_CLEAR_DEPTH, colour, depth); }

void StageEnd() { VxRenderStageEnd(); }

// The halt screen's frame is drawn and shown by the screen itself: the game's
// frame end no longer runs.
void DrawQueue() { VxRndrDrawQueue(1); }

f32 Aspect(int) { return VxPcGetAspectRatio(); }

int PadRead(VxPad* pad) { return VxPadRead(pad); }

GuiRenderOps MakeOps() {
    GuiRenderOps ops{};
    ops.materialSetClass = SetClass;
    ops.materialCreate = Create;
    ops.imageMaterial = ImageMaterial;
    ops.materialSetClamp = MaterialSetClamp;
    ops.texLoad = TexLoad;
    ops.texFromMemory = TexFromMemory;
    ops.texRelease = TexRelease;
    ops.texWidth = TexWidth;
    ops.texHeight = TexHeight;
    ops.fontLoad = FontLoad;
    ops.fontClone = FontClone;
    ops.fontSetSpacing = FontSetSpacing;
    ops.fontSetCoordMode = FontSetCoordMode;
    ops.fontPushState = FontPushState;
    ops.fontPopState = FontPopState;
    ops.fontSelect = FontSelect;
    ops.fontHeight = FontHeight;
    ops.fontBaseline = FontBaseline;
    ops.fontTextWidth = FontTextWidth;
    ops.fontPrint = FontPrint;
    ops.coordModePush = CoordPush;
    ops.coordModePop = CoordPop;
    ops.prim = Prim;
    ops.rect = Rect;
    ops.viewportSize = ViewportSize;
    ops.stageBegin = StageBegin;
    ops.stageClear = StageClear;
    ops.stageEnd = StageEnd;
    ops.drawQueue = DrawQueue;
    ops.aspectRatio = Aspect;
    ops.padRead = PadRead;
    return ops;
}

const GuiRenderOps g_engineOps = MakeOps();

}  // namespace

const GuiRenderOps* GuiRenderOpsEngine() { return &g_engineOps; }
