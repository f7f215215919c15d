#pragma once
// The sample folder's start-up extras, each made by the writer beside its
// reader: the loading picture, the overlay texture, the texture-animation
// bundle with the script that animates the tower's windows, and the button
// glyphs (the button font, and the menu font that carries the same glyph
// rectangles so that copying them from one font to the other shows them).
#include <string>
#include <vector>

#include "gameapi/gui/guiscriptwriter.h"
#include "vx2api/vx3d/vxfontwriter.h"
#include "vx2api/vx3d/vxscenewriter.h"
#include "vx2api/vxcore/vxtypes.h"

namespace mkextras {

using Bytes = std::vector<u8>;

// The files as the texture loader names them ("LumriLoad.tga" and
// "spectxtf" become their platform DDS names).
constexpr const char* kLoadingPictureFile = "LumriLoad_PC.dds";
constexpr const char* kOverlayTextureFile = "spectxtf_PC.dds";
constexpr u32 kLoadingPictureWidth = 256, kLoadingPictureHeight = 128;
constexpr u32 kOverlayTextureSize = 64;
// The texture-animation bundle the start-up reads ("ats/ATS.cfg" in
// "ats/ATS.pak"), its one script and the script's name, which the sample
// scene's animation entry names.
constexpr const char* kTexAnimPak = "ats/ATS.pak";
constexpr const char* kTexAnimList = "ATS.cfg";
constexpr const char* kTexAnimScriptFile = "windows.tas";
constexpr const char* kTexAnimScript = "TowerWindows";
constexpr u32 kTexAnimFrames = 6;  // each texture's time, in 60ths of a second
// The fonts: the button font the start-up loads ("gui\fonts\Buttons") and
// the GUI's default font, the menu font the glyphs are copied into.
constexpr const char* kButtonFontFile = "gui/fonts/Buttons_pc.fnt";
constexpr const char* kMenuFontFile = "gui/fonts/Main_pc.fnt";
constexpr u16 kButtonFirst = 0x531, kButtonLast = 0x53F;
constexpr u32 kButtonSize = 18;         // a glyph's cell: the menu font's line height, square
constexpr u32 kButtonTop = 128;         // texture row of the first glyph row
constexpr u32 kFontTextureHeight = 256;  // the menu font's texture grows below its characters

Bytes LoadingPicture();
Bytes OverlayTexture();

// The script: the first texture for kTexAnimFrames, then the second, again.
std::string TexAnimScriptText();
Bytes TexAnimBundle();
// Gives the scene a lit copy of the windows' texture and an animation entry
// that runs the script on the material over {texture, the lit copy}.
void AddWindowAnimation(scenewriter::Scene* scene, u32 material, u16 texture);

// The alpha of button glyph i (0 to 14), kButtonSize squared, rows top first.
std::vector<u8> ButtonGlyph(u32 i);
// Where glyph i lies in both fonts' textures.
VxFontGlyph ButtonGlyphRect(u32 i);
// The button font: a blank glyph 0, then the fifteen button glyphs.
Bytes ButtonFont();
// The menu font: the built-in font's characters drawn from ttf as the
// built-in font has them, and the button glyphs below them. 0 with why.
int MenuFont(const std::string& ttf, Bytes* out, std::string* why);

// The frontend's main page says its two buttons by the controls that the
// player's mapping binds to them (a pad's button glyphs, a keyboard's key
// names): a text-table row (label, text) and the window that shows it.
constexpr const char* kPromptLabel = "SAMPLE_PROMPTS";
constexpr const char* kPromptText = "[[accept]] Select   [[back]] Back";
void PromptWindow(GuiScriptWriter& w, const char* name);

}  // namespace mkextras
