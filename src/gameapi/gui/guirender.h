#pragma once
// What the GUI and the console need of the renderer and the PC layer: one
// table of operations (see guirender.cpp). The renderer's glue fills it with the
// engine's texture, material, font and immediate 2D routines; tests install
// a recorder; a null entry means the service is not there, and the caller
// then does without it (nothing loads, nothing is drawn).
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;
struct VxFont;
struct VxPad;

// One vertex of an immediate 2D primitive, in the renderer's normalised 2D
// space (coordinate mode 2: the unit square, y down). Colour: red in the
// lowest byte, alpha in the highest.
struct GuiVertex {
    f32 x;
    f32 y;
    f32 u;
    f32 v;
    u32 colour;
};

// Primitive types, as the immediate layer numbers them.
constexpr int kGuiPrimTriStrip = 13;
constexpr int kGuiPrimLineStrip = 15;
constexpr int kGuiPrimRects = 16;  // two vertices, top left and bottom right, make one quad

// The 2D coordinate mode the GUI draws in, and the text mode it leaves the
// fonts in after a load.
constexpr int kGui2DCoordMode = 2;
constexpr int kGuiFontCoordMode = 3;

// The GUI's materials.
enum GuiMaterialKind : int {
    GUI_MATERIAL_BACKDROP = 0,  // blended, untextured
    GUI_MATERIAL_SOLID = 1,     // blended, for rectangles and outlines
    GUI_MATERIAL_FONT_A = 2,    // font class
    GUI_MATERIAL_FONT_B = 3,
    GUI_MATERIAL_CONSOLE = 4,   // translucent, no depth test
    GUI_MATERIAL_KINDS = 5,
};

struct GuiRenderOps {
    // Materials and textures.
    s32 (*materialSetClass)(s32 materialClass);  // the previous class
    VxMaterial* (*materialCreate)(int kind);
    // An image's material in the memory cursor: blend mode (0 none, 1 normal,
    // 2 add, 3 subtract, 4 lighten, 5 darken, 6 scale), clamping, filtering.
    VxMaterial* (*imageMaterial)(s32 texture, int blend, int clampU, int clampV, int filtered,
                                 u8** cursor, u8* end);
    void (*materialSetClamp)(VxMaterial* material, int clampU, int clampV);
    s32 (*texLoad)(const char* name, u8** cursor, u8* end);  // 0 on failure
    // A texture from a file image already in memory (a pak-file item); its
    // record is taken from the GUI's general area.
    s32 (*texFromMemory)(const void* data, u32 size);
    void (*texRelease)(s32 texture);
    u32 (*texWidth)(s32 texture);
    u32 (*texHeight)(s32 texture);

    // Fonts.
    VxFont* (*fontLoad)(const char* name, u8** cursor, u8* end);
    // A copy with its own material (76 and 22 passed to the clone call).
    VxFont* (*fontClone)(VxFont* font, u8** cursor, u8* end);
    void (*fontRelease)(VxFont* font);
    void (*fontSetSpacing)(VxFont* font, f32 spacing, f32 second);
    void (*fontSetCoordMode)(int mode);
    // Console text and rectangles, in units of the 640 x 224 screen: the
    // text flags and coordinate mode pushed (with the 2D mode of that
    // screen), printing with y naming the baseline.
    void (*fontPushState)(u32 flags, int coordMode);
    void (*fontPopState)();
    void (*fontSelect)(VxFont* font, f32 scale);  // null: the current font
    f32 (*fontHeight)(VxFont* font);
    f32 (*fontBaseline)(VxFont* font);
    f32 (*fontTextWidth)(VxFont* font, const char* text);
    void (*fontPrint)(VxFont* font, f32 x, f32 y, u32 colour, const char* text);

    // Immediate 2D drawing.
    void (*coordModePush)(int mode);
    void (*coordModePop)();
    void (*prim)(int type, const GuiVertex* vertices, int count, VxMaterial* material);
    // A filled rectangle in the console's units.
    void (*rect)(f32 x, f32 y, f32 width, f32 height, u32 colour, VxMaterial* material);
    void (*viewportSize)(f32* width, f32* height);  // in the console's units

    // The halt screen's own frame.
    int (*stageBegin)();
    void (*stageClear)(u32 colour, f32 depth);
    void (*stageEnd)();
    void (*drawQueue)();

    // Screen values of the engine: the 2D output offset and scale, the
    // widescreen setting (-1 none) and margin override (0 none), the PC
    // aspect ratio.
    void (*outputOffset)(f32* x, f32* y);
    void (*outputScale)(f32* x, f32* y);
    int (*widescreenSetting)();
    f32 (*widescreenMargin)();
    f32 (*aspectRatio)(int setting);

    // The halt screen reads its pad record itself.
    int (*padRead)(VxPad* pad);
};

// The table in use; never null (an empty table before any is set).
const GuiRenderOps* GuiRender();
// Installs a table (copied); null installs the renderer's glue.
void GuiSetRenderOps(const GuiRenderOps* ops);
// The renderer's glue (guirender_vx3d.cpp).
const GuiRenderOps* GuiRenderOpsEngine();
