#pragma once
// Shared by the frontend's tests: the GUI manager of the GUI's tests with the
// game's GUI functions registered, a main heap for the frontend, a frontend
// level whose scene holds named objects, a level list, a cut-scene manager
// played by the test, the 3D texts and menu sounds recorded, and a frame
// that runs the GUI on a fixed frame time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/materialpool.h"
#include "game/frontend/gameguifunctions.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/fxhooks.h"
#include "game/shell/levellist.h"
#include "game/shell/savepayload.h"
#include "game/shell/shell_testkit.h"
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/vxspecial.h"

namespace fetest {

constexpr f32 kFrame = 1.0f / 64.0f;  // exact in binary
constexpr u32 kHeapBytes = 8u << 20;

struct TextDraw {
    std::string text;
    f32 scaleX;
    u32 colour;
};
inline u32& TextColour() {
    static u32 c;
    return c;
}
inline std::vector<TextDraw>& TextDraws() {
    static std::vector<TextDraw> d;
    return d;
}
inline std::vector<std::string>& Sounds() {
    static std::vector<std::string> s;
    return s;
}

// The cut-scene manager as the tests play it.
struct CutScenes {
    std::vector<std::string> triggered;
    bool playing = false;
    bool playOnTrigger = false;  // a trigger starts the cut-scene playing
    std::string current;
};
inline CutScenes& Cuts() {
    static CutScenes c;
    return c;
}

inline PromptFontOps TextOps() {
    PromptFontOps o{};
    o.findGlyph = [](VxFont*, u16 c) -> u16 { return c; };
    o.glyphsWidth = [](VxFont*, const u16* g) {
        f32 n = 0;
        for (; *g; ++g) n += 1.0f;
        return n;
    };
    o.printGlyphs = [](VxFont*, const u16* g) {
        std::string s;
        for (; *g; ++g) s += (char)*g;
        TextDraws().push_back({s, 0.0f, TextColour()});
    };
    o.setColour = [](VxFont*, u32 c) { TextColour() = c; };
    return o;
}

// A level record in a table of the story: name, level set, faction A,
// unlocked by, available, progress.
struct LevelRow {
    const char* name;
    s32 set;
    bool factionA;
    const char* unlockedBy;
    u32 available;
    s8 progress;
};

class FrontEndTest : public GuiTest {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        GuiTest::SetUp();
        GuiPartsInstall();
        PromptTextReset();
        PromptFontOps ops = TextOps();
        PromptTextSetFontOps(&ops);
        TextDraws().clear();
        Sounds().clear();
        GuiSetSoundFn([](const char* name) { Sounds().push_back(name); });
        GuiSetSceneFind(GuiSceneFindSpecial);
        Cuts() = CutScenes{};
        ShellFxHooks fx{};
        fx.cutScenePlaying = [] { return Cuts().playing ? 1 : 0; };
        fx.cutSceneTrigger = [](const char* name, int, int) {
            Cuts().triggered.push_back(name);
            if (Cuts().playOnTrigger) {
                Cuts().playing = true;
                Cuts().current = name;
            }
            return 1;
        };
        fx.cutSceneCurrentName = [] { return Cuts().current.empty() ? (const char*)nullptr : Cuts().current.c_str(); };
        ShellSetFxHooks(&fx);
        RegisterGameGuiFunctions();
        heap_ = static_cast<u8*>(VX_MEM_ALLOC(kHeapBytes));
        MainHeapUse(heap_, kHeapBytes);
        level_.name = "FrontEnd";
        g_currentLevel = &level_;
        g_storyScreen = StoryScreenState{};
        SaveDataReset();
        CheatStateReset(&g_cheatState);
        // The game makes it at start-up; each test makes its own in its heap.
        BonusContentForget();
    }
    void TearDown() override {
        FrontEndShutdown();
        g_frontEndOptionsReset = nullptr;
        BonusContentForget();
        PictureMaterialsForget();
        g_currentLevel = nullptr;
        LevelListReset();
        ShellClearAllHooks();
        PromptTextSetFontOps(nullptr);
        PromptTextReset();
        GuiSetSoundFn(nullptr);
        GuiSetSceneFind(nullptr);
        GuiTest::TearDown();
        MainHeapUse(nullptr, 0);
        VX_MEM_FREE(heap_);
    }

    // The level's scene: special records of the names at their matrices.
    VxScene* Scene(const std::vector<std::pair<std::string, VuMtx>>& specials) {
        const u32 n = (u32)specials.size();
        VxScene* s = low_.Take<VxScene>();
        VxSpecial* sp = low_.Take<VxSpecial>(n);
        VxSceneInstance* in = low_.Take<VxSceneInstance>(n);
        for (u32 i = 0; i < n; ++i) {
            char* name = low_.Take<char>((u32)specials[i].first.size() + 1);
            std::memcpy(name, specials[i].first.c_str(), specials[i].first.size() + 1);
            in[i].matrix = specials[i].second;
            in[i].flags = VX_INSTANCE_VISIBLE;
            sp[i].matrix = specials[i].second;
            sp[i].instance = &in[i];
            sp[i].name = name;
            sp[i].flags = VX_SPECIAL_ENABLED;
        }
        s->specialCount = (s32)n;
        s->specials = sp;
        s->instanceCount = (s32)n;
        s->instances = in;
        level_.scenes[0] = s;
        return s;
    }
    static VuMtx At(f32 x, f32 y, f32 z) {
        VuMtx m = VxMtxIdentity;
        m.m[12] = x;
        m.m[13] = y;
        m.m[14] = z;
        return m;
    }
    VxHSpecial Special(const char* name) {
        VxHSpecial h;
        VxSpecialFind(level_.scenes[0], &h, name);
        return h;
    }

    // The level list: the rows in list order, a LEVELSET before each new set.
    void Levels(const std::vector<LevelRow>& rows) {
        records_.assign(rows.size(), LevelRecord{});
        avail_ = LevelsAvailRecord{};
        g_levelListHead = nullptr;
        for (size_t i = 0; i < rows.size(); ++i) {
            LevelRecord& r = records_[i];
            r.name = rows[i].name;
            r.levelFlags = rows[i].factionA ? LEVEL_FLAG_FACTION_A : 0;
            r.unlockRule.level = rows[i].unlockedBy;
            r.unlocked = rows[i].available;
            r.objectivesDone = rows[i].progress;
            r.next = g_levelListHead;
            g_levelListHead = &r;
            avail_.levelNames[i] = avail_.lookupNames[i] = rows[i].name;
            avail_.records[i] = &r;
            if (rows[i].set + 1 > avail_.setCount) avail_.setCount = rows[i].set + 1;
        }
        avail_.levelCount = (s32)rows.size();
        // A set begins at its first row; a set without rows where the next begins.
        for (s32 j = 0; j < avail_.setCount; ++j) {
            s32 first = avail_.levelCount;
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].set >= j) {
                    first = (s32)i;
                    break;
                }
            avail_.sets[j] = LevelSet{"set", first, 0};
        }
        g_levelsAvail = &avail_;
    }

    // The cube's scene and pages: the cube, the turn's point, the glow and a
    // button object per page on the cube's front face; pages A (z order 0,
    // no turn), B (0.1, a quarter turn about y) and C (0.4, the turn back
    // about y), each a list with one button, and the cube controller. The
    // controller and page A are opened.
    void CubePages() {
        Scene({{"Cube", At(0, 0, 20)},
               {"cubeRotate", At(0, 0, 20)},
               {"Menu_Glow", At(0, 1.5f, 13.9f)},
               {"ButtonA", At(0, 1.5f, 13.8f)},
               {"ButtonB", At(0, 1.5f, 13.8f)},
               {"ButtonC", At(0, -1.5f, 13.8f)}});
        GuiScriptWriter w;
        w.Begin("Font").Name("F").File("fonts\\f").End();
        w.Begin("Style").Name("S").Line("Font", {"F", "128", "128", "128", "128", "16", "16"}).End();
        w.Begin("Style").Name("Lit").Line("Font", {"F", "128", "128", "64", "128", "16", "16"}).End();
        auto page = [&](const char* name, double z, const char* button, const char* action) {
            w.Begin("Window").Name(name).Size(640, 480).Values("ZOrder", {z}).Event("OnBackout", "RequestBackout");
            w.Begin("List").Name(std::string(name) + "List").Position(200, 200).Size(240, 200);
            w.Begin("Button").Name(button).Size(240, 30).Line("Style", {"S", "Lit", "S", "S"})
                .Line("Text", {button}).Line("3dObj", {button})
                .Event("OnActivate", "InitialiseButton")
                .Event("OnProcess", "FrontEndProcess3DTextScale")
                .Event("OnDrawOverride", "FrontEndDraw3DText");
            if (action) w.Line("Action", {"RequestChangePage", action});
            w.End().End().End();
        };
        page("PageC", 0.4, "ButtonC", nullptr);
        page("PageB", 0.1, "ButtonB", "PageC");
        page("PageA", 0.0, "ButtonA", "PageB");
        w.Begin("Window").Name("CubeController").Size(640, 480).Values("ZOrder", {0.9}).Line("3dObj", {"Cube"})
            .Event("OnActivate", "InitialiseCubeMatrix")
            .Event("OnProcess", "ProcessCubeMovement")
            .Event("OnDraw", "DrawDeferredSpecials")
            .End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        m_->RegisterScene3D(level_.scenes[0]);
        ASSERT_EQ(m_->OpenWindow("CubeController", 1), 1);
        ASSERT_EQ(m_->OpenWindow("PageA", 1), 1);
        Frames(2);
    }

    // One frame of the game: the frame time, the GUI's processing and draw.
    void Frame(f32 dt = kFrame) {
        GameFrameTime = dt;
        SeekConstantsUpdate();
        m_->Process(dt);
        m_->Draw();
    }
    void Frames(int n, f32 dt = kFrame) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // A press of the pad's buttons for one frame.
    void Tap(u32 buttons) {
        Press(buttons);
        Frame();
        ReleaseAll();
    }

    // A registered GUI action run on a window, and a query's output.
    void Act(const char* name, GuiWindow* w, GuiArg arg = GuiArgNone()) {
        GuiAction* a = m_->FindAction(name);
        ASSERT_NE(a, nullptr) << name;
        a->function(w, arg);
    }
    template <typename T>
    T Query(const char* name, GuiWindow* w = nullptr, s32 argument = 0) {
        GuiQuery* q = m_->FindQuery(name);
        T out{};
        if (q) q->function(w, &out, argument);
        return out;
    }

    LevelRecord level_{};
    std::vector<LevelRecord> records_;
    LevelsAvailRecord avail_{};
    VxLowArena low_{1u << 20};
    u8* heap_ = nullptr;
};

}  // namespace fetest
