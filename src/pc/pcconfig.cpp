// The PC settings: one record, PcConfig, and its file "pcconfig.txt" in the
// user folder.
//
// The file is text, one key a line: the key padded with blanks to 31
// characters, then a signed decimal value. It is read with the engine's text
// parser and a table of the 21 keys: keys match without regard to case, a
// line whose first word is no key is skipped, and the rest of a line is an
// integer expression (decimal or "$" hex; a missing value reads as 0). A value out of range falls back to its default, so a
// damaged file never stops the game; the file keeps the bad value until the
// next save. Saving writes a temporary file and renames it over the old one,
// so a failed save leaves the previous settings intact.
//
// The PC option words are a separate table of VX_PC_OPTION_COUNT words.
#include "pc/pcconfig.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "pc/pcapi.h"
#include "pc/pcwindow.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

PcConfig VxPcConfig;

namespace {


s32 g_desktopWidth = 800, g_desktopHeight = 600, g_desktopRefresh = 60;
s32 g_options[VX_PC_OPTION_COUNT];

enum FieldKind { INT_FIELD, FLAG_FIELD, VERSION_FIELD };

struct Key {
    const char* name;
    FieldKind kind;
    size_t offset;
    bool writtenAsByte;  // InvertY and Vibration keep the byte they hold
};

#define PC_INT(name) {#name, INT_FIELD, offsetof(PcConfig, name), false}
#define PC_FLAG(key, name, raw) {key, FLAG_FIELD, offsetof(PcConfig, name), raw}

// File order: FileVersion first, KorvaneUseHiresPending last.
const Key kKeys[] = {
    {"FileVersion", VERSION_FIELD, offsetof(PcConfig, fileVersion), false},
    PC_INT(ScreenWidth),
    PC_INT(ScreenHeight),
    PC_INT(ScreenRefreshRate),
    PC_INT(FSAA),
    PC_INT(Widescreen),
    PC_INT(SFXVolume),
    PC_INT(MusicVolume),
    PC_INT(MouseSensitivity),
    PC_FLAG("InvertY", InvertY, true),
    PC_FLAG("Vibration", Vibration, true),
    PC_INT(BloomMethod),
    PC_INT(DesiredBloomMethod),
    PC_FLAG("BloomEnabled", BloomEnabled, false),
    PC_INT(ShadowMethod),
    PC_INT(DesiredShadowMethod),
    PC_FLAG("ShadowsEnabled", ShadowsEnabled, false),
    PC_FLAG("SpeedBlurSupported", SpeedBlurSupported, false),
    PC_FLAG("SpeedBlurEnabled", SpeedBlurEnabled, false),
    PC_FLAG("KorvaneUseHires", UseHires, false),
    PC_FLAG("KorvaneUseHiresPending", UseHiresPending, false),
};
static_assert(sizeof kKeys / sizeof kKeys[0] == 21, "the file has 21 keys");

s32* IntAt(size_t offset) { return reinterpret_cast<s32*>(reinterpret_cast<char*>(&VxPcConfig) + offset); }
u8* ByteAt(size_t offset) { return reinterpret_cast<u8*>(&VxPcConfig) + offset; }

void ApplyKey(const Key& key, s32 value) {
    switch (key.kind) {
    case INT_FIELD:
    case VERSION_FIELD: *IntAt(key.offset) = value; break;
    case FLAG_FIELD: *ByteAt(key.offset) = value > 0 ? 1 : 0; break;
    }
}

// One handler per key: the rest of the line is an integer expression (0 when
// the line has nothing more).
template <size_t I>
void HandleKey(VxFPar* parser, void*) {
    ApplyKey(kKeys[I], VxFParGetExprInt(parser));
}

template <size_t... I>
constexpr std::array<VxFParCmd, sizeof...(I) + 1> MakeKeyTable(std::index_sequence<I...>) {
    return {{{kKeys[I].name, &HandleKey<I>}..., {nullptr, nullptr}}};
}

const auto kKeyTable = MakeKeyTable(std::make_index_sequence<sizeof kKeys / sizeof kKeys[0]>());

bool OutOfRange(s32 v, s32 low, s32 high) { return v < low || v > high; }

void RangeCheck() {
    PcConfig& c = VxPcConfig;
    if (c.ScreenWidth <= 0) c.ScreenWidth = g_desktopWidth;
    if (c.ScreenHeight <= 0) c.ScreenHeight = g_desktopHeight;
    if (c.ScreenRefreshRate < 0) c.ScreenRefreshRate = g_desktopRefresh;
    if (OutOfRange(c.FSAA, 0, 4)) c.FSAA = 0;
    if (OutOfRange(c.Widescreen, 0, 3)) c.Widescreen = 3;
    if (OutOfRange(c.SFXVolume, 0, 10)) c.SFXVolume = 10;
    if (OutOfRange(c.MusicVolume, 0, 10)) c.MusicVolume = 8;
    if (OutOfRange(c.BloomMethod, 0, 2)) c.BloomMethod = 2;
    if (OutOfRange(c.DesiredBloomMethod, 0, 2)) c.DesiredBloomMethod = 2;
    if (OutOfRange(c.ShadowMethod, 0, 2)) c.ShadowMethod = 2;
    if (OutOfRange(c.DesiredShadowMethod, 0, 2)) c.DesiredShadowMethod = 2;
}

void (*g_optionsMenuSetup)();

}  // namespace

void VxPcSetDesktopMode(s32 width, s32 height, s32 refreshRate) {
    g_desktopWidth = width;
    g_desktopHeight = height;
    g_desktopRefresh = refreshRate;
}

void PcConfig::SetDefaults() {
    PcConfig& c = VxPcConfig;
    c.fileVersion = -1;
    c.ScreenWidth = g_desktopWidth;
    c.ScreenHeight = g_desktopHeight;
    c.ScreenRefreshRate = g_desktopRefresh;
    c.FSAA = 0;
    c.Widescreen = 3;
    c.SFXVolume = 10;
    c.MusicVolume = 8;
    c.MouseSensitivity = 10;
    c.InvertY = 0;
    c.Vibration = 0;
    c.BloomMethod = 2;
    c.DesiredBloomMethod = 2;
    c.BloomEnabled = 1;
    c.ShadowMethod = 2;
    c.DesiredShadowMethod = 2;
    c.ShadowsEnabled = 1;
    c.SpeedBlurSupported = 1;
    c.SpeedBlurEnabled = 1;
    c.UseHires = 1;
    c.UseHiresPending = 1;
    c.HiresPresent = 1;
}

int VxPcConfigInitPath() {
    char folder[VX_PC_USER_PATH_SIZE];
    VxPcConfig.path[0] = 0;
    PcConfig::SetDefaults();
    if (!VxPcGetUserFolder(folder)) return 0;
    int n = std::snprintf(VxPcConfig.path, sizeof VxPcConfig.path, "%spcconfig.txt", folder);
    if (n < 0 || n >= (int)sizeof VxPcConfig.path) {
        VxPcConfig.path[0] = 0;
        return 0;
    }
    return 1;
}

void PcConfig::Load() {
    // The settings live in the user folder, outside the data folder: the
    // parser's explicit host open, which keeps the name for its warnings.
    VxFPar* parser = VxPcConfig.path[0] ? VxFParOpenAbsolute(VxPcConfig.path) : nullptr;
    if (!parser) {
        SetDefaults();
        Save();
        return;
    }
    VxFParPushCommands(parser, kKeyTable.data());
    while (VxFParGetLine(parser)) {
        if (VxFParGetWord(parser)) VxFParCommand(parser);
    }
    VxFParPopCommands(parser);
    VxFParClose(parser);
    if (VxPcConfig.UseHiresPending != VxPcConfig.UseHires) VxPcConfig.UseHires = VxPcConfig.UseHiresPending;
    RangeCheck();
}

int PcConfig::Save() {
    if (!VxPcConfig.path[0]) return 0;
    std::string text;
    char line[128];
    for (const Key& k : kKeys) {
        s32 value;
        switch (k.kind) {
        case VERSION_FIELD: value = 1; break;
        case INT_FIELD: value = *IntAt(k.offset); break;
        default: value = k.writtenAsByte ? *ByteAt(k.offset) : (*ByteAt(k.offset) ? 1 : 0); break;
        }
        std::snprintf(line, sizeof line, "%-*s%d\n", VX_PC_CONFIG_KEY_WIDTH, k.name, (int)value);
        text += line;
    }
    if (!OsFileWriteAtomic(VxPcConfig.path, text.data(), (int64_t)text.size())) {
        char shown[OS_PATH_MAX];
        VX_WARNING("could not write %s", OsPathShow(VxPcConfig.path, shown, sizeof shown));
        return 0;
    }
    return 1;
}

void PcConfig::SetScreenWidth(s32 v) { VxPcConfig.ScreenWidth = v; }
void PcConfig::SetScreenHeight(s32 v) { VxPcConfig.ScreenHeight = v; }
void PcConfig::SetScreenRefreshRate(s32 v) { VxPcConfig.ScreenRefreshRate = v; }
void PcConfig::SetFSAA(s32 v) { VxPcConfig.FSAA = v; }
void PcConfig::SetWidescreen(s32 v) { VxPcConfig.Widescreen = v; }
void PcConfig::SetSFXVolume(s32 v) { VxPcConfig.SFXVolume = v; }
void PcConfig::SetMusicVolume(s32 v) { VxPcConfig.MusicVolume = v; }
void PcConfig::SetMouseSensitivity(s32 v) { VxPcConfig.MouseSensitivity = v; }
void PcConfig::SetInvertY(u8 v) { VxPcConfig.InvertY = v; }
void PcConfig::SetVibration(u8 v) { VxPcConfig.Vibration = v; }
void PcConfig::SetBloomMethod(s32 v) { VxPcConfig.BloomMethod = v; }
void PcConfig::SetDesiredBloomMethod(s32 v) { VxPcConfig.DesiredBloomMethod = v; }
void PcConfig::SetBloomEnabled(u8 v) { VxPcConfig.BloomEnabled = v; }
void PcConfig::SetDesiredShadowMethod(s32 v) { VxPcConfig.DesiredShadowMethod = v; }
void PcConfig::SetShadowMethod(s32 v) { VxPcConfig.ShadowMethod = v; }
void PcConfig::SetShadowsEnabled(u8 v) { VxPcConfig.ShadowsEnabled = v; }
void PcConfig::SetSpeedBlurEnabled(u8 v) { VxPcConfig.SpeedBlurEnabled = v; }
void PcConfig::SetUseHiresPending(u8 v) { VxPcConfig.UseHiresPending = v; }
void PcConfig::SetHiresPresent(u8 v) { VxPcConfig.HiresPresent = v; }
void PcConfig::SetUseHires(u8 v) {
    VxPcConfig.UseHires = v;
    VxPcConfig.UseHiresPending = v;
}

void VxPcSetOptionsMenuSetup(void (*setup)()) { g_optionsMenuSetup = setup; }

void VxPcLoadSettings() {
    PcConfig::Load();
    if (g_optionsMenuSetup) g_optionsMenuSetup();
}

s32* VxPcGetOptionTable() { return g_options; }

void VxPcSetOption(int id, s32 value) {
    if (id < 0 || id >= VX_PC_OPTION_COUNT) {
        VX_WARNING("PC option %d does not exist", id);
        return;
    }
    g_options[id] = value;
}

s32 VxPcGetOption(int id) { return id >= 0 && id < VX_PC_OPTION_COUNT ? g_options[id] : 0; }
