// The game with a watch on the start-up's extras (playrun_kit.h), headless
// with the device's call log kept: the textures the shell loads by name are
// noted as they load, and after each frame the watch reads the device calls
// since the previous one. The run's end says on standard output:
//   - the loading picture's size, and the frames whose calls drew with it
//     bound (a SetTexture of it followed by a draw);
//   - whether the overlay texture loaded and both overlay materials hold it;
//   - the button glyphs the button font has, and how many of them the menu
//     font (the GUI's default font) shows with the button font's rectangles;
//   - the textures the animated material of the level's scene showed, and
//     how many of them the device was given to draw with;
//   - on the frontend, its main page's prompt line as the player reads it
//     (its control tags named by the player's controls), the button glyphs
//     in that of the menu font's with the button font's rectangles, and the
//     frames in which the line was up and the device drew with the menu
//     font's texture.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "game/shell/gamepaths.h"
#include "game/shell/renderhooks.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/prompttext.h"
#include "main/playrun_kit.h"
#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

s32 (*g_texLoad)(const char*, u8**, u8*);
s32 g_picture, g_overlay;
u32 g_pictureDevice, g_pictureWidth, g_pictureHeight, g_pictureFrames;
bool g_overlayHeld;
u32 g_buttonGlyphs, g_menuGlyphs;
std::set<s32> g_animShown;     // the animated material's textures, frame by frame
std::set<u32> g_animDevice;    // and their device textures
std::set<u32> g_boundDevice;   // device textures a SetTexture gave stage 0
std::set<u32> g_drawnDevice;   // this frame's device textures that a draw used
u32 g_promptGlyphs, g_promptFrames;
std::string g_promptLine;  // the line as drawn, its tags named

u32 DeviceId(s32 texture) {
    const VxTexture* r = texture > 0 ? VxTexGetRecord(texture) : nullptr;
    return r && r->texture.Get() && VxPcDev.device ? D3dHeadlessObjectId(VxPcDev.device, r->texture.Get()) : 0;
}

s32 NotedTexLoad(const char* name, u8** cursor, u8* limit) {
    const s32 id = g_texLoad ? g_texLoad(name, cursor, limit) : 0;
    if (name && std::strcmp(name, "LumriLoad.tga") == 0) {
        g_picture = id;
        g_pictureDevice = DeviceId(id);
        g_pictureWidth = id > 0 ? VxTexGetWidth(id) : 0;
        g_pictureHeight = id > 0 ? VxTexGetHeight(id) : 0;
    }
    if (name && std::strcmp(name, "spectxtf") == 0) g_overlay = id;
    return id;
}

void Setup() {
    ShellRenderHooks r = g_shellRender;
    g_texLoad = r.texLoad;
    r.texLoad = NotedTexLoad;
    ShellSetRenderHooks(&r);
    D3dHeadlessKeepCallLogs(true);
}

u32 IdOf(const std::string& text) {
    const size_t at = text.find('#');
    return at == std::string::npos ? 0 : (u32)std::strtoul(text.c_str() + at + 1, nullptr, 10);
}

void ReadCalls() {
    D3d9Device* device = VxPcDev.device;
    g_drawnDevice.clear();
    if (!device) return;
    u32 bound = 0;
    for (const std::string& call : D3dHeadlessCallTexts(device)) {
        if (call.rfind("SetTexture(0, ", 0) == 0) {
            bound = IdOf(call);
            if (bound) g_boundDevice.insert(bound);
        } else if (call.rfind("Draw", 0) == 0 && bound) {
            g_drawnDevice.insert(bound);
        }
    }
    g_pictureFrames += g_pictureDevice && g_drawnDevice.count(g_pictureDevice);
    D3dHeadlessClearCallLog(device);
}

void WatchAnimations() {
    for (const VxTexAnimNode* n = VxTexAnim.scenes; n; n = n->next.Get())
        for (const VxTexAnimEntry* e = (const VxTexAnimEntry*)n->instances.Get(); e; e = e->next.Get()) {
            const VxTexAnimInstance* in = e->instance.Get();
            if (!in || !in->script.Get() || !e->material.Get()) continue;
            const s32 t = e->material.Get()->texture;
            g_animShown.insert(t);
            if (const u32 d = DeviceId(t)) g_animDevice.insert(d);
        }
}

VxFont* MenuFont() {
    GuiFont* gui = g_guiManager ? g_guiManager->FindFont("default") : nullptr;
    return gui ? gui->font : nullptr;
}

// Whether the menu font draws character c with the button font's glyph.
bool ShowsButton(VxFont* menu, VxFont* buttons, u16 c) {
    if (c < kPromptButtonFirst || c > kPromptButtonLast || !menu || !buttons) return false;
    const VxFontGlyph* from = VxFontGlyphOf(buttons, VxFontFindGlyph(buttons, c));
    const VxFontGlyph* to = VxFontGlyphOf(menu, VxFontFindGlyph(menu, c));
    return from && to && from->width > 0.0f && to->u == from->u && to->v == from->v && to->width == from->width;
}

void WatchFonts() {
    VxFont* buttons = PromptTextButtonFont();
    VxFont* menu = MenuFont();
    u32 have = 0, shown = 0;
    for (u16 c = kPromptButtonFirst; c <= kPromptButtonLast; ++c) {
        const VxFontGlyph* from = buttons ? VxFontGlyphOf(buttons, VxFontFindGlyph(buttons, c)) : nullptr;
        if (!from || from->width <= 0.0f) continue;
        ++have;
        shown += ShowsButton(menu, buttons, c);
    }
    g_buttonGlyphs = have;
    g_menuGlyphs = shown;
}

bool Shown(const GuiWindow* w) {
    for (; w; w = w->parent)
        if (!w->IsOpen()) return false;
    return true;
}

void WatchPrompts() {
    GuiWindow* page = g_guiManager ? g_guiManager->FindWindow("FrontEnd", 1) : nullptr;
    GuiWindow* line = page ? page->FindChild("FE_Prompts") : nullptr;
    VxFont* menu = MenuFont();
    if (!line || !Shown(line) || !line->text || !line->text->text || !menu || !menu->material.Get()) return;
    char expanded[kPromptTextSize];
    PromptTextExpandTags(line->text->text, expanded);
    g_promptLine = expanded;
    u32 glyphs = 0;
    for (const char* c = expanded; *c;) {
        VxWChar w = 0;
        c = VxUtf8DecodeChar(&w, c);
        glyphs += ShowsButton(menu, PromptTextButtonFont(), (u16)w);
    }
    g_promptGlyphs = glyphs > g_promptGlyphs ? glyphs : g_promptGlyphs;
    g_promptFrames += g_drawnDevice.count(DeviceId(menu->material.Get()->texture)) != 0;
}

void Watch() {
    ReadCalls();
    WatchAnimations();
    WatchFonts();
    WatchPrompts();
    const auto* a = static_cast<const VxMaterial*>(g_overlayMaterials[0]);
    const auto* b = static_cast<const VxMaterial*>(g_overlayMaterials[1]);
    g_overlayHeld = g_overlay > 0 && a && b && a->texture == g_overlay && b->texture == g_overlay;
}

void Say() {
    u32 bound = 0;
    for (u32 d : g_animDevice) bound += g_boundDevice.count(d) != 0;
    std::printf("extrasrun: picture %ux%u drawn %u frames\n", (unsigned)g_pictureWidth, (unsigned)g_pictureHeight,
                (unsigned)g_pictureFrames);
    std::printf("extrasrun: overlay %s\n", g_overlayHeld ? "held" : "missing");
    std::printf("extrasrun: buttons %u in the menu font %u\n", (unsigned)g_buttonGlyphs, (unsigned)g_menuGlyphs);
    std::printf("extrasrun: animation textures %u bound %u\n", (unsigned)g_animShown.size(), (unsigned)bound);
    std::printf("extrasrun: prompt glyphs %u drawn %u frames\n", (unsigned)g_promptGlyphs, (unsigned)g_promptFrames);
    std::printf("extrasrun: prompt line '%s'\n", g_promptLine.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMainWithSetup(argc, argv, Setup, Watch, Say); }
