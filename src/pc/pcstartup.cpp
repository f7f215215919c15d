// The PC layer's start-up decisions.
//
// Capability level: 0 to 4 from the adapter's shader versions (1 = 1.1,
// 2 = 2.0, 3 = above 2.0, 4 = 3.0). A few early NVIDIA cards report 2.0 but
// run the game only at level 1; a card without pixel shaders still runs at
// level 1 when it can do ps 1.0 or is an Intel adapter. Anything else is
// refused with a message in the engine language (the registry language is
// not read yet, so that is the program's default) and exit code 3.
//
// Language: the desktop's registry key of the original is a small value
// store file here ("name value" lines), named after the key in the user's
// documents folder; the installer's "LanguageVal" in it is a Windows
// language id. Without the file or the value the user's own locale decides.
// The key name is the program's, but it still becomes part of a path, so
// only a plain name (letters, digits, '_', '-', '.') is accepted.
//
// Paks: the main pak is made current for every look-up; the high-resolution
// pak is opened only when the settings use it and is made current only
// around the loads that want it (VxPcSelectHiresPak / VxPcSelectMainPak).
#include "pc/pcstartup.h"

#include <cstdio>
#include <cstring>

#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcwindow.h"
#include "pc/vxsound.h"
#include "platform/os/ossystem.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxtime.h"

int VxPcIntelLowEnd;

namespace {

constexpr u32 kVendorIntel = 0x8086;
constexpr u32 kVendorNvidia = 0x10DE;
constexpr u32 kUsEnglish = 1033;
constexpr u32 kUkEnglish = 2057;
constexpr int kEnglishUs = 18;
constexpr const char* kLanguageValue = "LanguageVal";

// Cards that report shader model 2 but run the game only at level 1.
constexpr u32 kNvidiaLevelOne[] = {0x311, 0x312, 0x314, 0x321, 0x322, 0x323, 0x326, 0x341, 0x342, 0x343, 0x344};
// Intel integrated adapters without pixel shaders that the shader builder treats specially.
constexpr u32 kIntelLowEnd[] = {0x2572, 0x3582, 0x2562, 0x3577};
// NVIDIA cards that never get the high-resolution textures.
constexpr u32 kNvidiaNoHires[] = {0x161, 0x162, 0x1DF};

int g_checked;
int g_keepUsEnglish;
VxPak* g_mainPak;
VxPak* g_hiresPak;

template <size_t N>
bool Listed(const u32 (&table)[N], u32 value) {
    for (u32 v : table)
        if (v == value) return true;
    return false;
}

u32 Version(u32 word) { return word & 0xFFFF; }  // major << 8 | minor

struct LanguageRow {
    u32 id;
    int language;
};
constexpr LanguageRow kLanguages[] = {
    {1041, 0},  {2057, 1},  {3081, 1},  {4105, 1},  {5129, 1},  {6153, 1},  {7177, 1},  {8201, 1},
    {9225, 1},  {10249, 1}, {11273, 1}, {12297, 1}, {13321, 1}, {1036, 2},  {2060, 2},  {3084, 2},
    {4108, 2},  {5132, 2},  {6156, 2},  {1034, 3},  {2058, 3},  {3082, 3},  {4106, 3},  {5130, 3},
    {6154, 3},  {7178, 3},  {8202, 3},  {9226, 3},  {10250, 3}, {11274, 3}, {12298, 3}, {13322, 3},
    {14346, 3}, {15370, 3}, {16394, 3}, {17418, 3}, {18442, 3}, {19466, 3}, {20490, 3}, {1031, 4},
    {2055, 4},  {3079, 4},  {4103, 4},  {5127, 4},  {1040, 5},  {2064, 5},  {1043, 6},  {1030, 8},
    {1032, 9},  {1029, 10}, {1045, 11}, {1049, 12}, {1042, 13}, {1053, 14}, {1044, 15}, {1046, 16},
};
// By primary language (the id's low 10 bits) for ids the table does not list.
constexpr LanguageRow kPrimaryLanguages[] = {{6, 8}, {7, 4}, {10, 3}, {12, 2}, {16, 5}, {21, 11}, {25, 12}};

bool PlainName(const char* name) {
    if (!name || !name[0]) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

void ClearHires() {
    PcConfig::SetUseHires(0);
    PcConfig::SetHiresPresent(0);
    PcConfig::Save();
}

bool HiresInUse() { return VxPcConfig.UseHires != 0; }

}  // namespace

int VxPcShaderLevelFor(u32 vertexShaderVersion, u32 pixelShaderVersion, u32 vendor, u32 device, int* intelLowEnd) {
    const u32 vs = Version(vertexShaderVersion), ps = Version(pixelShaderVersion);
    const u32 v11 = 0x0101, v20 = 0x0200, v30 = 0x0300, v10 = 0x0100;
    int level = 0;
    if (vs >= v11 && ps >= v11) level = 1;
    if (vs >= v20) {
        if (ps >= v20) level = 2;
        if (vs > v20 && ps > v20) level = 3;
    }
    if (vs >= v30 && ps >= v30) {
        level = 4;
    } else if (level == 0) {
        if (ps >= v10) {
            level = 1;
        } else if (vendor == kVendorIntel) {
            level = 1;
            if (intelLowEnd && Listed(kIntelLowEnd, device)) *intelLowEnd = 1;
        }
    }
    if (vendor == kVendorNvidia && level > 1 && Listed(kNvidiaLevelOne, device)) level = 1;
    return level;
}

const char* VxPcShaderRefusalText(int language) {
    switch (language) {
        case 2:
            return "Impossible de lancer ce jeu sur votre ordinateur.\nUne carte graphique compatible avec Pixel "
                   "Shaders v.1.1 est nécessaire.\nLe jeu va maintenant être fermé.";
        case 3:
            return "Lo sentimos, pero tu ordenador no puede ejecutar este juego.\nSe necesita una tarjeta gráfica "
                   "compatible con Pixel Shaders v1.1.\nEl juego finalizará ahora.";
        case 4:
            return "Das Spiel kann auf diesem System leider nicht ausgeführt werden.\nDu brauchst eine Pixel Shader "
                   "v1.1-kompatible Grafikkarte.\nDas Spiel wird nun beendet.";
        case 5:
            return "Purtroppo, il tuo sistema non è in grado di eseguire il gioco.\nÈ necessaria una scheda video "
                   "che supporti Pixel Shaders v1.1.\nIl gioco verrà chiuso.";
        case 6:
            return "Helaas is je pc niet geschikt voor dit spel.\nJe hebt een grafische kaart met Pixel Shaders "
                   "v1.1-ondersteuning nodig.\nHet spel wordt nu afgesloten.";
        case 8:
            return "Beklager, men din maskine kan ikke køre dette spil.\nDen skal have et grafikkort der "
                   "understøtter Pixel Shaders v1.1.\nSpillet vil nu blive lukket.";
        default:
            return "Sorry, but your machine is unable to run this game.\nIt requires a graphics card which supports "
                   "Pixel Shaders v1.1.\nThe game will now exit.";
    }
}

int VxPcCheckShaders() {
    if (g_checked) return 1;
    VxPcDeviceInit();  // refuses with its own fatal box when Direct3D cannot be made
    const VxPcDevice& d = VxPcDev;
    VxPcIntelLowEnd = 0;
    VxPcShaderLevel = VxPcShaderLevelFor(d.caps.vertexShaderVersion, d.caps.pixelShaderVersion,
                                         d.identifier.vendorId, d.identifier.deviceId, &VxPcIntelLowEnd);
    if (VxPcShaderLevel == 0) VxPcFatalError(&VxPcDiag, "%s", VxPcShaderRefusalText(VxGetLanguage()));
    g_checked = 1;
    return 1;
}

void VxPcSetKeepUsEnglish(int keep) { g_keepUsEnglish = keep ? 1 : 0; }

int VxPcLanguageFromId(u32 languageId, int keepUsEnglish) {
    if (!keepUsEnglish && languageId == kUsEnglish) languageId = kUkEnglish;
    if (languageId == kUsEnglish) return kEnglishUs;
    for (const LanguageRow& row : kLanguages)
        if (row.id == languageId) return row.language;
    const u32 primary = languageId & 0x3FF;
    for (const LanguageRow& row : kPrimaryLanguages)
        if (row.id == primary) return row.language;
    return 1;
}

int VxPcLanguageStorePath(const char* keyName, char* out, u32 size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!PlainName(keyName)) return 0;
    const char* docs = VxPcGetDocumentsFolder();
    if (!docs || !docs[0]) return 0;
    int n = std::snprintf(out, size, "%s/%s.values", docs, keyName);
    if (n < 0 || (u32)n >= size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int VxPcSetLanguageFromRegistry(const char* keyName) {
    char path[VX_PC_DOCUMENTS_PATH_SIZE + 64];
    u32 id = 0;
    // A value that cannot be read counts as no key: the user's own language.
    if (!VxPcLanguageStorePath(keyName, path, sizeof path) || !OsValueStoreGet(path, kLanguageValue, &id))
        id = OsUserDefaultLanguageId();
    int language = VxPcLanguageFromId(id, g_keepUsEnglish);
    VxSetLanguage(language);
    return language;
}

void VxPcDecideHires(const char* mainPak, const char* hiresPak, int hiresWanted) {
    if (!mainPak || !mainPak[0]) {
        PcConfig::SetUseHires(hiresWanted > 0 ? 1 : 0);
        PcConfig::Save();
    }
    if (hiresPak && hiresPak[0]) {
        if (!VxFileExists(hiresPak)) ClearHires();
        else PcConfig::SetHiresPresent(1);
    }
    if (VxPcShaderLevel < 4) ClearHires();
    const u32 vendor = VxPcDev.identifier.vendorId, device = VxPcDev.identifier.deviceId;
    if (vendor == kVendorNvidia && Listed(kNvidiaNoHires, device)) ClearHires();
}

void VxPcOpenPaks(const char* mainName, const char* hiresName, u8** cursor, const u8* limit) {
    if (mainName && mainName[0]) {
        g_mainPak = VxPakOpenRead(mainName, cursor, nullptr, limit);
        if (g_mainPak) {
            VxPakSetCurrent(g_mainPak);
            VxSoundSetAudioPak(g_mainPak);
        }
    }
    if (hiresName && hiresName[0] && HiresInUse()) g_hiresPak = VxPakOpenRead(hiresName, cursor, nullptr, limit);
}

void VxPcSelectMainPak() {
    if (HiresInUse()) VxPakSetCurrent(g_mainPak);
}

void VxPcSelectHiresPak() {
    if (HiresInUse()) VxPakSetCurrent(g_hiresPak);
}

VxPak* VxPcMainPak() { return g_mainPak; }
VxPak* VxPcHiresPak() { return g_hiresPak; }

void VxPcStartupReset() {
    g_mainPak = nullptr;
    g_hiresPak = nullptr;
    g_checked = 0;
    VxPcIntelLowEnd = 0;
}
