#pragma once
// Button-prompt text: "[[accept]]"-style tags expanded into the names of the
// keys or pad controls bound to them, text turned into a font's glyphs,
// broken into lines, squeezed to a width and drawn in 2D with colour
// escapes, or in 3D (see prompttext.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxFont;
struct GuiPartHooks;
class GuiWindow;

constexpr int kPromptTextSize = 512;      // the expanded text's buffer
constexpr int kPromptTextLimit = 480;     // bytes an expansion writes at most
constexpr int kPromptTagSize = 512;       // a tag name's buffer; longer names are cut
constexpr int kPromptLinesMax = 8;
constexpr int kPromptLineSize = 512;      // 511 bytes and the terminator
constexpr int kPromptGlyphsMax = 512;
constexpr int kPromptPaletteSize = 12;
constexpr f32 kPromptDefaultWidth = 1.5f;
constexpr f32 kPrompt3DScale = 0.004f;
constexpr f32 kPromptPositionLimit = 2.0f;
// Button glyphs: U+0531 to U+053F.
constexpr u16 kPromptButtonFirst = 0x531;
constexpr u16 kPromptButtonLast = 0x53F;
constexpr u16 kPromptMissingGlyph = 0x25A1;
// Text coordinate modes the drawing selects, by the coordinate switch.
constexpr int kPromptCoordModeOff = 3;
constexpr int kPromptCoordModeOn = 3;
constexpr int kPrompt3DCoordMode = 4;
constexpr u32 kPrompt3DFlags = 4;
constexpr f32 kPromptMenuSpaceWidth = 12.0f;
constexpr f32 kPrompt3DSpacing = 2.0f;
constexpr int kPromptSixteenthsMode = 1;  // the text mode the icon hook measures in
constexpr int kPromptControlSize = 128;   // a control name from the input layer

// Drawing flags: 2 x is the left edge, 8 the right edge, neither the centre;
// 4 the text hangs half a line lower, 1 half a line higher.
constexpr u32 kPromptLeft = 2;
constexpr u32 kPromptRight = 8;
constexpr u32 kPromptLower = 4;
constexpr u32 kPromptHigher = 1;

// What the prompt text needs of the fonts, the input layer and the camera:
// the engine's routines (guiparts_vx3d.cpp) unless a test installs its
// own. A null entry does nothing (measures 0, finds no glyph).
struct PromptFontOps {
    u16 (*findGlyph)(VxFont* font, u16 code);  // 0xFFFF when missing
    f32 (*glyphsWidth)(VxFont* font, const u16* glyphs);
    f32 (*height)(VxFont* font);
    f32 (*baseline)(VxFont* font);
    void (*setScale)(VxFont* font, f32 x, f32 y);
    void (*setColour)(VxFont* font, u32 colour);
    void (*setPosition)(VxFont* font, f32 x, f32 y, f32 z);
    void (*printGlyphs)(VxFont* font, const u16* glyphs);
    void (*setCoordMode)(int mode);
    void (*pushFlags)(u32 flags);
    void (*popFlags)();
    void (*pushCoordMode)(int mode);
    void (*popCoordMode)();
    void (*setSpaceWidth)(f32 width);
    void (*setMatrix)(VxFont* font, const VuMtx* matrix);
    void (*setSpacing)(VxFont* font, f32 spacing);
    // The name of the control player's mapping binds to a pad button
    // number; 1 when it is a keyboard key's (VxInputGetControlName).
    int (*controlName)(int player, int button, char* text);
    // The current camera's matrix, null without a camera.
    const VuMtx* (*cameraMatrix)();
    // Copies the button glyphs' images of source into destination.
    void (*copyButtonGlyphs)(VxFont* destination, VxFont* source);
    f32 (*spacing)(VxFont* font);
};
// Null restores the engine's.
void PromptTextSetFontOps(const PromptFontOps* ops);
// The engine's table (guiparts_vx3d.cpp); null in a program that does not link that file (the unit tests).
const PromptFontOps* PromptFontOpsEngine();

struct PromptLayout {
    f32 x;
    f32 y;
    f32 width;   // of the widest line
    f32 height;  // minus the line count times the line height
};

void PromptTextDraw(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int spare, u32 flags, int red,
                    int green, int blue, f32 maxWidth, int maxLines, PromptLayout* layout, int measureOnly,
                    int alpha);
void PromptTextDrawFitted(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int spare, u32 flags,
                          int red, int green, int blue, int alpha);
void PromptTextDrawWithShadow(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int spare, u32 flags,
                              int red, int green, int blue, f32 maxWidth, int maxLines, PromptLayout* layout,
                              int measureOnly, int alpha);
void PromptTextDrawInShadowColour(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int spare,
                                  u32 flags, int red, int green, int blue, f32 maxWidth, int maxLines,
                                  PromptLayout* layout, int measureOnly, int alpha);

void PromptTextSetScale(f32 glyphScaleX, f32 positionScaleX);
void PromptTextGetScale(f32* glyphScaleX, f32* positionScaleX);
void PromptTextSetOverrideFont(VxFont* font);
VxFont* PromptTextOverrideFont();
void PromptTextSetMenuFont(VxFont* font);
VxFont* PromptTextMenuFont();
void PromptTextSet3DFont(VxFont* font);
void PromptTextSetCoordSwitch(int on);
void PromptTextSetCounting(int on);
void PromptTextSelectMenuFont();
// Forgets every font and setting (shutdown, tests).
void PromptTextReset();

// Creates the button font from the named font once (later calls return it)
// and copies its button glyphs into the menu font.
typedef VxFont* (*PromptFontLoader)(const char* name);
VxFont* PromptTextLoadButtonFont(const char* name, PromptFontLoader load);
VxFont* PromptTextButtonFont();
// A font's extra advance after every glyph (null: none is read or set).
f32 PromptTextFontSpacing(VxFont* font);
void PromptTextSetFontSpacing(VxFont* font, f32 spacing);
void FontCopyButtonGlyphs(VxFont* destination, VxFont* source);

// The tags of text expanded into out (kPromptTextSize bytes).
void PromptTextExpandTags(const char* text, char* out);
// A tag's control name into out (kPromptTagSize bytes).
void PromptTagToControlName(const char* tag, char* out);
// The text's glyphs in the prompt font (override, else menu) into out
// (kPromptGlyphsMax entries, 0-terminated); the count.
int PromptTextToGlyphs(const char* text, u16* out);
// Breaks text in place into lines that fit the width (newline bytes).
void PromptTextWrap(char* text, f32 width);
void Text3DDraw(VxFont* font, const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, u32 flags,
                u32 colour, const VuMtx* matrix, int billboard);
// The width of a text drawn in 3D at that scale (what Text3DDraw centres by).
f32 Text3DWidth(VxFont* font, const char* text, f32 scaleX, f32 scaleY);

// The manager's button-prompt hook: the icon of a tag drawn in a GUI text
// window at the place of the tag.
void GuiButtonPromptHook(GuiWindow* window, int characterIndex, const char* tag, const char* text);
// The shell's values the hook reads.
void PromptHookSetShell(const s32* guiLoaded, const s32* smallIcons, const f32* hudIconOffset, int wide);

// Fills the prompt entries of the windows' hook table.
void PromptTextFillHooks(GuiPartHooks* hooks);

// The palette entry of an escape character (clamped to the palette).
int PromptPaletteIndex(char c);
u32 PromptPaletteColour(int index);  // red lowest, 0..128 a channel
