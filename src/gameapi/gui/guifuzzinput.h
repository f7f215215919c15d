#pragma once
// One input of the GUI script fuzzer, shared by the fuzz target and the test
// that replays its corpus. The bytes are a ".GUI" script read into databank
// 0 of a fresh manager of three databanks, whose data folder holds a script
// to include, a window fragment, an image file and a pak-file bundle with an
// image; the load's link pass and resource loading run; every top-level
// window is opened; a few frames are processed and drawn with pad input
// taken from the bytes, through a renderer table that draws nothing; then
// everything closes and the manager ends. Returns 1 when the script was
// read.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/prompttext.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiscript.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/vxpad.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

constexpr size_t GUI_FUZZ_AREA = 4u << 20;
constexpr size_t GUI_FUZZ_LOAD = 4u << 20;
constexpr int GUI_FUZZ_FRAMES = 6;
constexpr size_t GUI_FUZZ_MAX_INPUT = 64u << 10;

// The fuzzer's data folder, made once and removed at exit.
struct GuiFuzzFolder {
    std::string path;
    GuiFuzzFolder() {
        char tmpl[] = "/tmp/guifuzzXXXXXX";
        if (!mkdtemp(tmpl)) return;
        path = tmpl;
        Put("gui/piece.gui", "Begin Window\r\nName Piece\r\nSize 10 10\r\nEnd\r\nAlpha 0.5\r\n");
        Put("gui/img", "image");
        testsupport::BundleItem item{"gui\\inpak_pc.dds", testsupport::Bytes(64, 7), 0, 0};
        testsupport::Bytes bundle = testsupport::BuildBundle({item});
        Put("gui/menu.pak", std::string(bundle.begin(), bundle.end()));
    }
    ~GuiFuzzFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    void Put(const std::string& rel, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(path) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(text.data(), (std::streamsize)text.size());
    }
};

// A renderer table that loads by file name and draws nothing.
inline GuiRenderOps GuiFuzzOps() {
    static u8 fakes[8][16];
    GuiRenderOps o{};
    o.materialSetClass = [](s32) { return 0; };
    o.materialCreate = [](int kind) { return reinterpret_cast<VxMaterial*>(fakes[kind & 7]); };
    o.imageMaterial = [](s32, int, int, int, int, u8**, u8*) { return reinterpret_cast<VxMaterial*>(fakes[7]); };
    o.materialSetClamp = [](VxMaterial*, int, int) {};
    o.texLoad = [](const char* name, u8**, u8*) -> s32 { return VxFileExists(name) ? 5 : 0; };
    o.texFromMemory = [](const void*, u32) -> s32 { return 6; };
    o.texWidth = [](s32) { return 64u; };
    o.texHeight = [](s32) { return 32u; };
    o.fontLoad = [](const char* name, u8**, u8*) {
        return name[0] ? reinterpret_cast<VxFont*>(fakes[0]) : nullptr;
    };
    o.fontClone = [](VxFont*, u8**, u8*) { return reinterpret_cast<VxFont*>(fakes[1]); };
    o.prim = [](int, const GuiVertex* v, int count, VxMaterial*) {
        volatile f32 sink = 0.0f;
        for (int i = 0; i < count; ++i) sink = sink + v[i].x + v[i].y + v[i].u + v[i].v;
    };
    return o;
}

// A prompt-text font whose glyphs are the ASCII codes, each 0.01 wide at
// scale 1, that draws nothing: the text paths run as with a real font.
inline PromptFontOps GuiFuzzPromptOps() {
    static f32 scale = 1.0f;
    PromptFontOps o{};
    o.findGlyph = [](VxFont*, u16 c) -> u16 { return c < 0x80 ? c : 0xFFFF; };
    o.glyphsWidth = [](VxFont*, const u16* g) {
        f32 n = 0.0f;
        for (; *g; ++g) n += 0.01f;
        return n * scale;
    };
    o.height = [](VxFont*) { return -0.05f; };
    o.baseline = [](VxFont*) { return -0.04f; };
    o.setScale = [](VxFont*, f32 x, f32) { scale = x; };
    return o;
}

inline int GuiFuzzRun(const u8* data, size_t size) {
    static GuiFuzzFolder folder;
    static std::vector<u8> area(GUI_FUZZ_AREA + 16);
    static std::vector<u8> load(GUI_FUZZ_LOAD + 16);
    static bool ready = [] {
        VxSineTableInit();
        return true;
    }();
    (void)ready;
    if (size > GUI_FUZZ_MAX_INPUT || folder.path.empty()) return 0;

    VxFileInit();
    VxPakSetCurrent(nullptr);
    VxFileSetDataPath((folder.path + "/").c_str());
    OsPathCacheFlush();
    GuiRenderOps ops = GuiFuzzOps();
    GuiSetRenderOps(&ops);
    GuiPartsInstall();
    PromptFontOps prompt = GuiFuzzPromptOps();
    PromptTextSetFontOps(&prompt);
    GuiSetSoundFn([](const char*) {});
    GuiScriptSetIncludeFolder("gui");
    u8* areaCursor = reinterpret_cast<u8*>(((uintptr_t)area.data() + 15) & ~(uintptr_t)15);
    GuiMemorySet(&areaCursor, areaCursor + GUI_FUZZ_AREA);

    int read = 0;
    GuiManager* m = GuiStart(3);
    if (m) {
        static VxPad pad;
        pad = VxPad{};
        pad.sticks[0] = pad.sticks[1] = 128;
        m->SetPad(&pad);
        std::vector<u8> text(data, data + size);
        text.push_back(0);
        u8* cursor = reinterpret_cast<u8*>(((uintptr_t)load.data() + 15) & ~(uintptr_t)15);
        u8* end = cursor + GUI_FUZZ_LOAD;
        m->currentDatabank = 0;
        VxFileHandle h = VxMemFileOpen(text.data(), (int)size, VX_MEMFILE_READ);
        if (h) {
            read = GuiScriptLoadHandle(m, h);
            m->LinkDatabank(0);
            m->FinishLoad(0, &cursor, end, 1);
        }
        for (GuiElement* e = m->Databank(0)->lists[GUI_LIST_WINDOWS].first; e; e = e->next)
            static_cast<GuiWindow*>(e)->Open(1);
        for (int f = 0; f < GUI_FUZZ_FRAMES; ++f) {
            u8 b = size ? data[(f * 7) % size] : 0;
            pad.buttons = (u32)b << 8 | (b & 0xF0);
            pad.pressed = (u32)(b & 0x5F);
            pad.sticks[0] = (u8)(b * 3);
            m->Process(1.0f / 16.0f);
            m->Draw();
            if (f == GUI_FUZZ_FRAMES / 2) m->CloseAllBut(nullptr);
        }
        GuiManager::Destroy();
    }
    GuiMemorySet(nullptr, nullptr);
    GuiSetPartHooks(nullptr);
    GuiSetSoundFn(nullptr);
    PromptTextSetFontOps(nullptr);
    PromptTextReset();
    GuiRenderOps none{};
    GuiSetRenderOps(&none);
    VxFileSetDataPath("");
    GuiScriptSetIncludeFolder("");
    return read;
}
