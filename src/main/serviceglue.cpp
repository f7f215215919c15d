// The program's wiring of the shell's smaller engine services: the renderer's
// textures, 2D materials and rectangles, fonts, time bars and camera view;
// the GUI manager's windows, flags and language; the button prompts' font
// and texts; the input layer's start-up step; the real-time lights' time
// bars. Each entry forwards to the engine's own function, turning the
// shell's opaque handles into the engine's records.
#include "main/serviceglue.h"

#include <cstdint>
#include <cstring>

#include "game/shell/enginehooks.h"
#include "game/hud/hud/hud.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/prompttext.h"
#include "gameapi/gui/guiscript.h"
#include "gameapi/rtl/rtlgather.h"
#include "gameapi/rtl/rtlhooks.h"
#include "main/servicegluerender.h"
#include "pc/vxinput.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

VxMaterial* Material(ShellMaterial m) { return static_cast<VxMaterial*>(m); }
VxFont* Font(ShellFont f) { return f ? static_cast<VxFont*>(f) : VxFontGetCurrent(); }

// ---- textures and 2D materials ---------------------------------------------------------

s32 TexLoad(const char* name, u8** cursor, u8* limit) {
    const VxTexId id = name ? VxTexLoad(name, cursor, limit) : VX_TEX_NONE;
    return id > 0 ? id : 0;
}

void TexRelease(s32 id) {
    if (id > 0) VxTexRelease(id);
}

// A dynamic material (its own display batch, which 2D primitives need) of
// the current class over a texture (0: none), its render-flag
// word kept by the AND mask and given the OR mask.
ShellMaterial MaterialCreate2D(s32 texture, u32 andMask, u32 orMask, const f32 colour[3], f32 alpha) {
    VxMaterial* m = VxMaterialAllocDynamic(1);
    if (!m) return nullptr;
    m->texture = (s16)(texture > 0 ? texture : VX_TEX_NONE);
    if (colour) {
        m->diffuse[0] = colour[0];
        m->diffuse[1] = colour[1];
        m->diffuse[2] = colour[2];
    }
    m->alpha = alpha;
    m->renderFlags = (m->renderFlags & andMask) | orMask;
    VxMaterialUpdate(m);
    // Its display batch comes with the next frame's fix-up; the start-up's
    // loading picture is drawn in the frame it is made, so it takes it now
    // (under the display-list lock, as the fix-up does).
    if (!m->batch) VxDynMaterialUpdate();
    return m;
}

void MaterialRelease(ShellMaterial m) {
    if (m) VxMaterialRelease(Material(m));
}
u32 MaterialGetFlags(ShellMaterial m) { return m ? Material(m)->renderFlags : 0; }
void MaterialSetFlags(ShellMaterial m, u32 flags) {
    if (m) Material(m)->renderFlags = flags;
}
void MaterialUpdate(ShellMaterial m) {
    if (m) VxMaterialUpdate(Material(m));
}
int MaterialSetClass(int klass) { return VxMaterialSetClass(klass); }

void Rect2D(s32 x, s32 y, s32 width, s32 height, u32 colour, ShellMaterial m) {
    VxRndrRect2DFixed(x, y, width, height, colour, Material(m));
}

// The shell gives the four corners' texture coordinates in order; the
// rectangle takes its first and its opposite corner.
void Rect2DUV(f32 x, f32 y, f32 width, f32 height, f32 depth, const f32 uv[8], u32 colour, ShellMaterial m) {
    if (!uv) return;
    VxRndrRect2DUV(x, y, depth, width, height, uv[0], uv[1], uv[4], uv[5], colour, Material(m));
}

// ---- fonts -----------------------------------------------------------------------------

// The engine keeps one font of its own, the built-in one: it serves as its
// default and as its second font.
ShellFont FontGet(int) { return VxFontGetCurrent(); }
void FontSelect(ShellFont f) {
    if (VxFont* font = Font(f)) VxFontSelect(font);
}

void FontMeasure(ShellFont f, const char* text, f32 scale, f32* width, f32* height) {
    VxFont* font = Font(f);
    if (width) *width = font && text ? VxFontGetTextWidth(font, text) * scale : 0.0f;
    if (height) *height = font ? VxFontGetHeight(font) * scale : 0.0f;
}

void FontPrint2D(ShellFont f, f32 x, f32 y, f32 scale, u32 colour, const char* text) {
    VxFont* font = Font(f);
    if (!font || !text) return;
    VxFontSetScale2D(font, scale, scale);
    VxFontSetColour2D(font, colour);
    VxFontSetPosition2D(font, x, y, 0.0f);
    VxFontPrint2D(font, text);
}

// ---- time bars ---------------------------------------------------------------------------

// The shell's handle of a set is its index moved up by two, so that the
// engine's default set (-1) and set 0 are handles too and null is none.
ShellTimeBar BarHandle(s32 set) { return set >= -1 ? reinterpret_cast<ShellTimeBar>((intptr_t)set + 2) : nullptr; }
s32 BarSet(ShellTimeBar bar) { return bar ? (s32)(reinterpret_cast<intptr_t>(bar) - 2) : -1; }

ShellTimeBar TimeBarCreate(int marks) {
    return BarHandle(marks == 16 ? VxTimeBarCreateGame(nullptr)
                                 : VxTimeBarCreate(0, nullptr, 0, nullptr, (u32)(marks > 0 ? marks : 1)));
}
void TimeBarStart(ShellTimeBar bar, int mark, const char* name) {
    if (bar) VxTimeBarStart(BarSet(bar), mark, name);
}
void TimeBarStop(ShellTimeBar bar, int mark) {
    if (bar) VxTimeBarStop(BarSet(bar), mark);
}
void TimeBarDraw(ShellTimeBar bar) { VxTimeBarDraw(BarSet(bar)); }

// ---- the camera ------------------------------------------------------------------------

// The current camera as the play state's view tests read it: its place and
// axes from the camera-to-world matrix, the world-to-view matrix and the
// view-space side planes, inside positive, that the renderer keeps. The
// frame moves the camera on the main thread; a level loading on the worker
// (the crowd's spawn centre, the level's first queries) reads it there.
void CameraView(ShellViewCamera* out) {
    if (!out) return;
    if (VxBGIsWorkerThread()) {
        VxBGOnMainThread([out] { CameraView(out); });
        return;
    }
    if (!VxCameraGetCurrent()) return;
    const VuMtx& c = VxCam.camera.matrix;
    out->right = VxVec{c.m[0], c.m[1], c.m[2]};
    out->forward = VxVec{c.m[8], c.m[9], c.m[10]};
    out->position = VxVec{c.m[12], c.m[13], c.m[14]};
    std::memcpy(out->worldToView, VxCam.view.m, sizeof out->worldToView);
    const VuMtx& s = VxCam.sidePlanes;
    for (int i = 0; i < 4; ++i) out->sides[i] = VxPlane{s.m[i], s.m[4 + i], s.m[8 + i], s.m[12 + i]};
}

// ---- the frame's render stage and lights -----------------------------------------------------

void SetBloom(u32 paused, const u32 words[21]) { VxRenderStageSetBloom((int)paused, words); }
void SetPreviousMatrix(const VuMtx* matrix) { VxRenderStageSetPreviousCamera(matrix); }
// Off: every zone counts as visible (free and cut-scene cameras).
void SetZoneVisibility(int on) { VxSetPortalVisibility(on); }

void SetAmbient(const f32 colour[4]) {
    if (!colour) return;
    const VxVec c{colour[0], colour[1], colour[2]};
    VxRndrSetAmbientLight(&c);
}

// The colour's fourth word is the intensity; a null direction or colour is
// switched off.
void SetSpecularLight(const VxVec* direction, const f32* colour, f32 intensity) {
    const VxVec4 c{colour ? colour[0] : 0.0f, colour ? colour[1] : 0.0f, colour ? colour[2] : 0.0f, intensity};
    VxRndrSetSpecularLight(direction, colour ? &c : nullptr);
}

// ---- the GUI manager -------------------------------------------------------------------

void GuiSetScriptMode(u32 mode) {
    if (g_guiManager) g_guiManager->scriptMode = mode;
}
void GuiSetFlags(u32 bits) {
    if (g_guiManager) g_guiManager->flags |= bits;
}
void GuiCloseDatabank(int databank) {
    if (g_guiManager) g_guiManager->UnloadDatabank(databank);
}
// The loader asks from the worker while the GUI's frame refreshes its
// language on the main thread: it is read there.
const char* GuiLanguageName() {
    const char* name = nullptr;
    VxBGOnMainThread([&] { name = g_guiManager ? GuiManager::LanguageName(g_guiManager->language) : nullptr; });
    return name;
}

ShellMaterial GuiImageMaterial(const char* name) {
    GuiImage* image = g_guiManager && name ? g_guiManager->FindImage(name) : nullptr;
    return image ? image->material : nullptr;
}

// Read on the main thread, as the language name is.
const char* GuiLanguageFolder() {
    const char* code = nullptr;
    VxBGOnMainThread([&] { code = g_guiManager ? GuiLanguageCode(g_guiManager->language) : nullptr; });
    return code;
}

// The window's animated open (1) or close (0).
int GuiWindowShow(GuiWindow* w, int show) {
    if (!w) return 0;
    w->Open(show ? 1 : 0);
    return 1;
}
int GuiShowWindow(const char* name, int show) {
    return g_guiManager && name ? GuiWindowShow(g_guiManager->FindWindow(name, 1), show) : 0;
}
int GuiWindowShown(GuiWindow* w) { return w && w->IsOpen(); }
// GUI alpha bytes run to 128, opaque.
void GuiWindowSetAlpha(GuiWindow* w, u8 alpha) {
    if (w) w->alpha = (alpha >= 128 ? 128 : alpha) / 128.0f;
}

// ---- the button prompts ----------------------------------------------------------------

// The button font is read from the memory the start-up hands it.
u8** g_fontCursor;
u8* g_fontEnd;
VxFont* LoadFontAtCursor(const char* name) { return VxFontLoad(name, nullptr, 0, 0, g_fontCursor, g_fontEnd); }

void LoadButtonFont(const char* name, u8** cursor, u8* end) {
    if (!cursor || !*cursor || !end) return;
    g_fontCursor = cursor;
    g_fontEnd = end;
    PromptTextLoadButtonFont(name, LoadFontAtCursor);
    g_fontCursor = nullptr;
    g_fontEnd = nullptr;
}

// The prompt texts take the GUI's "default" font (its size and scale are
// the font's own) and the button glyphs go into it. The level loader asks
// for it on the worker while the loading screen's label draws with the
// prompt font: the change is handed to the main thread, between frames, as
// the GUI's loads are.
int ApplyDefaultFont() {
    int applied = 0;
    VxBGOnMainThread([&applied] {
        GuiFont* f = g_guiManager ? g_guiManager->FindFont("default") : nullptr;
        if (!f || !f->font) return;
        PromptTextSetMenuFont(f->font);
        FontCopyButtonGlyphs(f->font, nullptr);
        applied = 1;
    });
    return applied;
}

void PromptScale(f32 x, f32 y) { PromptTextSetScale(x, y); }

void PromptExpand(const char* text, char* out, int size) {
    if (!out || size <= 0) return;
    char expanded[kPromptTextSize];
    PromptTextExpandTags(text ? text : "", expanded);
    VxStrNCpy(out, expanded, size);
}

int PromptWrap(char* text, f32 width) {
    if (!text) return 0;
    PromptTextWrap(text, width);
    int lines = 1;
    for (const char* p = text; *p; ++p) lines += *p == '\n';
    return lines;
}

// ---- the input layer -------------------------------------------------------------------

VxFont* CloneCurrentFont(int materialClass, u8** cursor, u8* end) {
    const VxFont* current = VxFontGetCurrent();
    return current ? VxFontClone(current, 0, materialClass, cursor, end) : nullptr;
}

// An entry a folder filled with its own function keeps it.
template <typename F, typename G>
void Fill(F*& entry, G function) {
    if (!entry) entry = function;
}

}  // namespace

void ServiceGlueInstall() {
    ShellRenderHooks r = g_shellRender;
    Fill(r.texLoad, TexLoad);
    Fill(r.texRelease, TexRelease);
    Fill(r.materialCreate2D, MaterialCreate2D);
    Fill(r.materialRelease, MaterialRelease);
    Fill(r.materialGetFlags, MaterialGetFlags);
    Fill(r.materialSetFlags, MaterialSetFlags);
    Fill(r.materialUpdate, MaterialUpdate);
    Fill(r.materialSetClass, MaterialSetClass);
    Fill(r.materialSetTimeScale, VxMaterialSetScrollRate);
    Fill(r.rect2D, Rect2D);
    Fill(r.rect2DUV, Rect2DUV);
    Fill(r.fontGet, FontGet);
    Fill(r.fontSelect, FontSelect);
    Fill(r.fontMeasure, FontMeasure);
    Fill(r.fontPrint2D, FontPrint2D);
    Fill(r.timeBarCreate, TimeBarCreate);
    Fill(r.timeBarStart, TimeBarStart);
    Fill(r.timeBarStop, TimeBarStop);
    Fill(r.timeBarDraw, TimeBarDraw);
    Fill(r.timeBarShow, VxTimeBarShow);
    Fill(r.cameraView, CameraView);
    Fill(r.setBloom, SetBloom);
    Fill(r.setPreviousMatrix, SetPreviousMatrix);
    Fill(r.setZoneVisibility, SetZoneVisibility);
    Fill(r.setAmbient, SetAmbient);
    Fill(r.setSpecularLight, SetSpecularLight);
    // The view's light gatherer and the shader runtime's time step.
    Fill(r.lightGatherBlend, LightGatherBlend);
    Fill(r.lightGatherSetBlend, LightGatherSetBlend);
    Fill(r.lightGatherPrepare, LightGatherPrepare);
    Fill(r.lightGatherAmbient, LightGatherAmbient);
    Fill(r.shaderSetTimeStep, ShaderSetWaterTime);
    // The loading screen's labels, lights and model, the start-up's class
    // materials and texture-animation reset, a scene display's flags.
    ServiceGlueRenderFill(&r);
    ShellSetRenderHooks(&r);

    ShellGuiHooks g = g_shellGui;
    Fill(g.setScriptMode, GuiSetScriptMode);
    Fill(g.setFlags, GuiSetFlags);
    Fill(g.closeDatabank, GuiCloseDatabank);
    Fill(g.languageName, GuiLanguageName);
    Fill(g.image, GuiImageMaterial);
    Fill(g.showWindow, GuiShowWindow);
    Fill(g.windowShow, GuiWindowShow);
    Fill(g.windowOpen, GuiWindowShow);
    Fill(g.windowShown, GuiWindowShown);
    Fill(g.windowSetAlpha, GuiWindowSetAlpha);
    Fill(g.loadFont, LoadButtonFont);
    Fill(g.applyDefaultFont, ApplyDefaultFont);
    Fill(g.promptScale, PromptScale);
    Fill(g.promptTextExpand, PromptExpand);
    Fill(g.promptTextWrap, PromptWrap);
    // "#LAN" in the shell's file names becomes the code the GUI puts into
    // its own.
    Fill(g.languageFolderText, GuiLanguageFolder);
    ShellSetGuiHooks(&g);

    // The pause window's open byte: while it is up the sound manager ducks
    // and Start in a paused game ends the pause.
    ShellHudHooks hud = g_shellHud;
    Fill(hud.pauseState, [] { return (int)g_hud.PauseStateWord(); });
    ShellSetHudHooks(&hud);

    VxInputSetFontCloner(CloneCurrentFont);
    ShellEngineHooks e = g_shellEngine;
    Fill(e.inputSetup, [](u8** cursor, u8* end) { VxInputInitFont(cursor, end); });
    ShellSetEngineHooks(&e);

    RtlHooks rtl = *RtlGetHooks();
    Fill(rtl.timeBarStart, [](int bar, int mark, const char* label) { VxTimeBarStart(bar, mark, label); });
    Fill(rtl.timeBarStop, [](int bar, int mark) { VxTimeBarStop(bar, mark); });
    RtlSetHooks(&rtl);
}
