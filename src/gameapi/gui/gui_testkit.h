#pragma once
// Shared by the GUI's tests: a recorder behind the GUI's renderer table (2D
// primitives, prompt texts, console prints, textures and fonts by name), a
// fixture with a temporary data folder, a manager of three databanks, a pad
// record and a fixed frame time, and helpers to write and load scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gameapi/gui/console.h"
#include "gameapi/gui/guiactions.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiscript.h"
#include "gameapi/gui/guiscriptwriter.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/vxpad.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

constexpr f32 kGuiTestFrame = 0.0625f;  // exact in binary: timers add up without drift

// Holds its own copy of the vertices, so it stays valid after the caller's array is gone.
struct GuiPrim {
    int type;
    std::vector<GuiVertex> v;
    VxMaterial* material;
};
struct GuiPrompt {
    std::string text;
    f32 x, y, scaleX, scaleY;
    u32 flags, colour;
    f32 wrap;
    int maxLines;
};
struct GuiPrint {
    std::string text;
    f32 x, y;
    u32 colour;
};
struct GuiRect {
    f32 x, y, w, h;
    u32 colour;
};

// Draw calls gather until ClearDraws, while loads, texture sizes and counters last until the
// fixture replaces the whole recorder.
struct GuiRecorder {
    std::vector<GuiPrim> prims;
    std::vector<GuiPrompt> prompts;
    std::vector<GuiPrint> prints;
    std::vector<GuiRect> rects;
    std::vector<std::string> texLoads;  // names asked for
    std::vector<s32> texReleased;
    std::map<s32, std::pair<u32, u32>> texSizes;
    std::map<std::string, std::pair<u32, u32>> sizesByName;  // set by tests; 64 x 64 otherwise
    std::vector<std::string> fontLoads;
    int stages = 0;
    // Pushes less pops of the coordinate mode; zero when they balance.
    int coordDepth = 0;
    // Ids start at 1 because 0 is the answer of a failed load.
    s32 nextTexture = 1;
    void ClearDraws() {
        prims.clear();
        prompts.clear();
        prints.clear();
        rects.clear();
    }
};

// The table's functions are plain pointers without a context argument, so they reach the recorder
// through this single instance.
inline GuiRecorder& Recorder() {
    static GuiRecorder r;
    return r;
}

// Fake materials and fonts: distinct addresses, never dereferenced.
inline VxMaterial* FakeMaterial(int index) {
    // The mask wraps the index: 64 gives the same address as 0.
    static u8 store[64][16];
    return reinterpret_cast<VxMaterial*>(store[index & 63]);
}
inline VxFont* FakeFont(int index) {
    // A store of its own, so a font never has the address of a material.
    static u8 store[64][16];
    return reinterpret_cast<VxFont*>(store[index & 63]);
}

inline GuiRenderOps GuiTestOps() {
    GuiRenderOps o{};
    o.materialSetClass = [](s32) { return 0; };
    o.materialCreate = [](int kind) { return FakeMaterial(kind); };
    // Image materials take slots 8 to 39, apart from small kind numbers. Textures whose ids differ
    // by 32 share one: 1 and 33 both give slot 9.
    o.imageMaterial = [](s32 texture, int, int, int, int, u8**, u8*) { return FakeMaterial(8 + (texture & 31)); };
    o.materialSetClamp = [](VxMaterial*, int, int) {};
    o.texLoad = [](const char* name, u8** cursor, u8*) -> s32 {
        GuiRecorder& r = Recorder();
        r.texLoads.push_back(name);
        // The name is looked up through the file layer, so a test must Put the file first. A
        // missing one is still noted in texLoads, but uses up no id.
        if (!VxFileExists(name)) return 0;
        s32 id = r.nextTexture++;
        auto it = r.sizesByName.find(name);
        r.texSizes[id] = it != r.sizesByName.end() ? it->second : std::make_pair(64u, 64u);
        // A fixed 1024 bytes are taken from the caller's memory, so a test can see that a load
        // moved the cursor.
        if (cursor && *cursor) *cursor += 1024;  // the texture's memory
        return id;
    };
    o.texFromMemory = [](const void*, u32 size) -> s32 {
        GuiRecorder& r = Recorder();
        s32 id = r.nextTexture++;
        // The byte count serves as width and height, which lets a test recognise the texture by
        // its size.
        r.texSizes[id] = {size, size};
        return id;
    };
    o.texRelease = [](s32 id) { Recorder().texReleased.push_back(id); };
    // The count is checked first because operator[] would add an entry for an unknown id; such an
    // id has size 0.
    o.texWidth = [](s32 id) { return Recorder().texSizes.count(id) ? Recorder().texSizes[id].first : 0u; };
    o.texHeight = [](s32 id) { return Recorder().texSizes.count(id) ? Recorder().texSizes[id].second : 0u; };
    o.fontLoad = [](const char* name, u8**, u8*) -> VxFont* {
        Recorder().fontLoads.push_back(name);
        // Loaded fonts get even slots and clones the odd one after the latest load: the first font
        // is 2, its clone 3. Clones made with no load between them share an address.
        return FakeFont((int)Recorder().fontLoads.size() * 2);
    };
    o.fontClone = [](VxFont*, u8**, u8*) { return FakeFont((int)Recorder().fontLoads.size() * 2 + 1); };
    o.fontRelease = [](VxFont*) {};
    o.fontSetSpacing = [](VxFont*, f32, f32) {};
    o.fontSetCoordMode = [](int) {};
    o.fontPushState = [](u32, int) {};
    o.fontPopState = [] {};
    o.fontSelect = [](VxFont*, f32) {};
    o.fontHeight = [](VxFont*) { return 10.0f; };
    o.fontBaseline = [](VxFont*) { return 8.0f; };
    // Each character is 6 wide, so "abc" measures 18 and expected positions can be worked out by
    // hand.
    o.fontTextWidth = [](VxFont*, const char* text) { return 6.0f * (f32)VxStrLen(text); };
    o.fontPrint = [](VxFont*, f32 x, f32 y, u32 colour, const char* text) {
        Recorder().prints.push_back({text, x, y, colour});
    };
    o.coordModePush = [](int) { ++Recorder().coordDepth; };
    o.coordModePop = [] { --Recorder().coordDepth; };
    o.prim = [](int type, const GuiVertex* v, int count, VxMaterial* material) {
        Recorder().prims.push_back({type, std::vector<GuiVertex>(v, v + count), material});
    };
    o.rect = [](f32 x, f32 y, f32 w, f32 h, u32 colour, VxMaterial*) {
        Recorder().rects.push_back({x, y, w, h, colour});
    };
    o.viewportSize = [](f32* w, f32* h) {
        *w = 640.0f;
        *h = 448.0f;
    };
    o.stageBegin = [] { return 1; };
    o.stageClear = [](u32, f32) {};
    o.stageEnd = [] { ++Recorder().stages; };
    o.drawQueue = [] {};
    return o;
}

// The prompt text of the tests: records each line it is asked to draw.
inline GuiPartHooks GuiTestPromptHooks() {
    GuiPartHooks h{};
    h.promptDraw = [](const char* text, f32 x, f32 y, f32 sx, f32 sy, u32 flags, u32 colour, f32 wrap, int lines) {
        Recorder().prompts.push_back({text, x, y, sx, sy, flags, colour, wrap, lines});
    };
    h.promptMeasure = [](const char*, const GuiStyle*, f32, f32 sy) { return 0.05f * sy; };
    return h;
}

// Base of the GUI tests; each test gets its own folder, arena, pad and manager.
class GuiTest : public ::testing::Test {
protected:
    static constexpr u32 kArenaBytes = 4u << 20;

    void SetUp() override {
        // Set before the sink, since the static Capture finds the running test through this
        // pointer.
        current_ = this;
        VxReportSetSink(Capture);
        VxSineTableInit();
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/guitestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_ + "/").c_str());
        OsPathCacheFlush();
        // A fresh recorder also restarts texture ids at 1.
        Recorder() = GuiRecorder{};
        GuiRenderOps ops = GuiTestOps();
        GuiSetRenderOps(&ops);
        // No prompt hooks by default: a test that wants prompts recorded installs
        // GuiTestPromptHooks itself.
        GuiSetPartHooks(nullptr);
        GuiScriptSetIncludeFolder("");
        TheConsole().Reset();
        arena_ = static_cast<u8*>(VX_MEM_ALLOC(kArenaBytes));
        cursor_ = arena_;
        pad_ = new VxPad{};
        pad_->sticks[0] = pad_->sticks[1] = pad_->sticks[2] = pad_->sticks[3] = 128;
        m_ = GuiStart(3);
        ASSERT_NE(m_, nullptr);
        m_->SetPad(pad_);
    }
    void TearDown() override {
        // The manager goes first, while the arena its scripts were loaded into and the pad it was
        // given still exist.
        GuiManager::Destroy();
        m_ = nullptr;
        GuiSetPartHooks(nullptr);
        GuiRenderOps none{};
        GuiSetRenderOps(&none);
        VX_MEM_FREE(arena_);
        delete pad_;
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir_);
        // An update leaves the pad's address in the console; the reset drops it now that the pad
        // is deleted.
        TheConsole().Reset();
        VxReportSetSink(nullptr);
        current_ = nullptr;
    }

    void Put(const std::string& rel, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(text.data(), (std::streamsize)text.size());
        // Without the flush, a path looked up before the file was written could still be answered
        // from the cache.
        OsPathCacheFlush();
    }
    // Writes the script as "gui/test.gui" and loads it into the databank.
    int LoadScript(int bank, const std::string& text, const std::string& name = "gui/test.gui") {
        Put(name, text);
        // The cursor is passed by address and kept between calls, so further loads continue in the
        // same arena up to its end.
        return m_->Load(bank, &cursor_, arena_ + kArenaBytes, name.c_str(), 0);
    }
    void Frames(int n, f32 dt = kGuiTestFrame) {
        // 16 frames of the default length make exactly one second.
        for (int i = 0; i < n; ++i) m_->Process(dt);
    }
    void DrawFrame() {
        // Cleared first, so the lists hold this one frame only.
        Recorder().ClearDraws();
        m_->Draw();
    }
    GuiWindow* Window(const char* name) { return m_->FindWindowInBanks(name); }
    void Press(u32 buttons) {
        // The new presses replace the old ones, while held buttons add up: Press(1) then Press(2)
        // leaves pressed 2 and buttons 3. Nothing here ends a press after a frame; call ReleaseAll
        // for that.
        pad_->pressed = buttons;
        pad_->buttons |= buttons;
    }
    void ReleaseAll() {
        pad_->pressed = 0;
        pad_->buttons = 0;
    }
    int Reported(const char* text) const {
        for (const std::string& r : reports_)
            if (r.find(text) != std::string::npos) return 1;
        return 0;
    }
    // The console's lines of a channel, oldest first.
    static std::vector<std::string> ConsoleLines(int channel) {
        std::vector<std::string> out;
        const ConsoleChannel& c = TheConsole().channels[channel];
        for (int i = 0; i < kConsoleLines; ++i) {
            const char* line = c.lines[(c.writeIndex + i) % kConsoleLines];
            if (line[0]) out.push_back(line);
        }
        return out;
    }
    static int ConsoleHas(int channel, const std::string& text) {
        for (const std::string& l : ConsoleLines(channel))
            if (l.find(text) != std::string::npos) return 1;
        return 0;
    }

    GuiManager* m_ = nullptr;
    VxPad* pad_ = nullptr;
    u8* arena_ = nullptr;
    u8* cursor_ = nullptr;
    std::string dir_;
    std::vector<std::string> reports_;

private:
    static void Capture(VxReportKind, const char* text) {
        // A report that arrives while no test is running is dropped.
        if (current_) current_->reports_.push_back(text);
    }
    static inline GuiTest* current_ = nullptr;
};
