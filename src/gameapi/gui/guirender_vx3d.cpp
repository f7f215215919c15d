// The renderer's glue of the GUI: the operations the GUI and the console
// need, mapped onto the engine's texture, material and PC routines.
//
// The fonts, the immediate 2D primitives, the text stacks and the render
// stages are not mapped yet: their entries stay null, so the GUI loads and
// runs its windows but draws nothing on screen until they are.
#include "gameapi/gui/guirender.h"

#include "gameapi/gui/guimem.h"
#include "pc/d3dcore.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"

namespace {

// Render-flag fields of a material.
constexpr u32 kBlendMask = 0xF;
constexpr u32 kCullShift = 12;
constexpr u32 kCullMask = 0x3u << kCullShift;
constexpr u32 kDepthShift = 14;
constexpr u32 kDepthMask = 0x3u << kDepthShift;
constexpr u32 kCullNone = 2;
constexpr u32 kDepthOff = 3;

void Setup2D(VxMaterial* m, s32 texture, u32 blend) {
    m->flags |= VX_MTL_GUI;
    m->renderFlags = (m->renderFlags & ~(kBlendMask | kCullMask | kDepthMask)) | (blend & kBlendMask) |
                     (kCullNone << kCullShift) | (kDepthOff << kDepthShift);
    m->texture = (s16)texture;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = 1.0f;
    VxMaterialUpdate(m);
}

s32 SetClass(s32 materialClass) { return VxMaterialSetClass(materialClass); }

VxMaterial* Create(int kind) {
    VxMaterial* m = VxMaterialAlloc(1);
    if (!m) return nullptr;
    (void)kind;  // all of the GUI's own materials are blended and untextured
    Setup2D(m, 0, 1);
    return m;
}

VxMaterial* ImageMaterial(s32 texture, int blend, int, int, int, u8** cursor, u8* end) {
    VxMaterial* m = VxMaterialCreateInArena(cursor, end);
    if (!m) return nullptr;
    Setup2D(m, texture, (u32)blend);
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

f32 Aspect(int setting) {
    (void)setting;
    return VxPcGetAspectRatio();
}

int PadRead(VxPad* pad) { return VxPadRead(pad); }

GuiRenderOps MakeOps() {
    GuiRenderOps ops{};
    ops.materialSetClass = SetClass;
    ops.materialCreate = Create;
    ops.imageMaterial = ImageMaterial;
    ops.texLoad = TexLoad;
    ops.texFromMemory = TexFromMemory;
    ops.texRelease = TexRelease;
    ops.texWidth = TexWidth;
    ops.texHeight = TexHeight;
    ops.aspectRatio = Aspect;
    ops.padRead = PadRead;
    return ops;
}

const GuiRenderOps g_engineOps = MakeOps();

}  // namespace

const GuiRenderOps* GuiRenderOpsEngine() { return &g_engineOps; }
