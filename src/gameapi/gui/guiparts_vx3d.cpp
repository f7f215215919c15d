// The engine's side of the window parts and the button-prompt text: the
// font routines the prompt text draws and measures with, the input layer's
// control names, the current camera, and the audio layer that plays the
// menu sounds. Everything else of the parts and the prompt text reaches the
// engine only through these tables, so that the script reader's fuzz target
// builds without the renderer.
#include "gameapi/gui/guipartbase.h"
#include "gameapi/gui/prompttext.h"
#include "pc/audio.h"
#include "pc/vxinputmap.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

static_assert(kPromptControlSize == VX_INPUT_TEXT_SIZE, "control names fit the input layer's texts");
static_assert(kPromptSixteenthsMode == VX_TEXT_MODE_SIXTEENTHS, "the sixteenths text mode");

namespace {

u16 Find(VxFont* f, u16 c) { return VxFontFindGlyph(f, c); }
f32 Width(VxFont* f, const u16* g) { return VxFontGetGlyphsWidth(f, g); }
f32 Height(VxFont* f) { return VxFontGetHeight(f); }
f32 Baseline(VxFont* f) { return VxFontGetBaseline(f); }
void Scale(VxFont* f, f32 x, f32 y) { VxFontSetScale(f, x, y); }
void Colour(VxFont* f, u32 c) { VxFontSetColour(f, c); }
void Position(VxFont* f, f32 x, f32 y, f32 z) { VxFontSetPosition(f, x, y, z); }
void Print(VxFont* f, const u16* g) { VxFontPrintGlyphs(f, g); }
void Mode(int m) { VxFontSetCoordMode(m); }
void Matrix(VxFont* f, const VuMtx* m) { VxFontSetMatrix(f, m); }
void Spacing(VxFont* f, f32 s) { VxFontSetSpacing(f, s); }
f32 SpacingOf(VxFont* f) { return VxFontGetSpacing(f); }

const VuMtx* Camera() {
    const VxCamera* c = VxCameraGetCurrent();
    return c ? &c->matrix : nullptr;
}

// The glyph records of the button code points that both fonts have.
void CopyButtonGlyphs(VxFont* d, VxFont* s) {
    for (u16 c = kPromptButtonFirst; c <= kPromptButtonLast; ++c) {
        const VxFontGlyph* from = VxFontGlyphOf(s, VxFontFindGlyph(s, c));
        const VxFontGlyph* to = VxFontGlyphOf(d, VxFontFindGlyph(d, c));
        if (from && to) *const_cast<VxFontGlyph*>(to) = *from;
    }
}

const PromptFontOps kOps = {Find,   Width,           Height,         Baseline,           Scale,
                            Colour, Position,        Print,          Mode,               VxFontPushFlags,
                            VxFontPopFlags, VxFontPushCoordMode, VxFontPopCoordMode, VxFontSetSpaceWidth, Matrix,
                            Spacing, VxInputGetControlName, Camera, CopyButtonGlyphs, SpacingOf};

void Play(const char* name) { AudioPlayNameAt(name, nullptr); }

}  // namespace

const PromptFontOps* PromptFontOpsEngine() { return &kOps; }

GuiSoundFn GuiSoundFnEngine() { return Play; }
