// The cut-scene modules: the keyed trigger and the cut-scene of a module's
// name, over cut-scene hooks the test plays.
#include "game/missions/modules/missioncutscene.h"

#include "game/missions/modules/modules_testkit.h"
#include "game/shell/fxhooks.h"

namespace {

using namespace moduletest;

constexpr u32 kTrigger = 0xcdcebc81;
constexpr u32 kCutscene = 0xe9b9014f;
constexpr u32 kEntryKey = 0xdcb1770b;

// The cut-scene manager the test plays: which names are loaded, what
// started, what is wanted, and whether one plays.
struct Scenes {
    std::vector<std::string> loaded, started, wanted;
    bool playing = false;
    f32 left = 0.0f;
};
Scenes g_scenes;

class CutsceneTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        g_scenes = Scenes{};
        ShellFxHooks fx{};
        fx.cutSceneTrigger = [](const char* name, int, int) {
            for (const std::string& l : g_scenes.loaded)
                if (l == name) {
                    g_scenes.started.push_back(name);
                    g_scenes.playing = true;
                    return 1;
                }
            return 0;
        };
        fx.cutScenePlaying = [] { return g_scenes.playing ? 1 : 0; };
        fx.cutSceneTimeRemaining = [] { return g_scenes.left; };
        fx.cutSceneSetWanted = [](const char* name) { g_scenes.wanted.push_back(name); };
        fx.cutSceneClearWanted = [](const char* name) { g_scenes.wanted.push_back(std::string("-") + name); };
        fx.cutSceneInstanceState = [](const char* name) -> s32 {
            for (const std::string& s : g_scenes.started)
                if (s == name) return g_scenes.playing ? 1 : 2;
            return 0;
        };
        ShellSetFxHooks(&fx);
    }
};

TEST_F(CutsceneTest, TheTriggerPlaysTheLastEntryOfAKeyAndFinishesOnceItStarted) {
    g_scenes.loaded = {"intro_a", "intro_b", "outro"};
    MissionCutsceneTrigger* t = Create<MissionCutsceneTrigger>(
        kTrigger, "Scenes",
        {Key(kTrigger, "intro_a"), Key(kEntryKey, Key("A")), Key(kTrigger, "intro_b"), Key(kEntryKey, Key("B")),
         Key(kTrigger, "outro"), Key(kEntryKey, Key("A"))});
    EXPECT_EQ(t->entryCount, 3);
    EXPECT_EQ(g_scenes.wanted, (std::vector<std::string>{"intro_a", "intro_b", "outro"}));
    Send(t, {Key(CUTSCENE_PLAY_KEY, Key("A"))});
    EXPECT_EQ(t->current, 2);
    Frames(1);
    EXPECT_EQ(g_scenes.started, (std::vector<std::string>{"outro"}));
    // A play command while it is starting changes nothing.
    Send(t, {Key(CUTSCENE_PLAY_KEY, Key("B"))});
    EXPECT_EQ(t->current, 2);
    Frames(1);
    EXPECT_TRUE(t->flags & MODULE_FINISHED);
    EXPECT_EQ(t->state, CUTSCENE_DONE);
    // Other modules ask about a key: playing, then there but ended.
    MissionStateQuery q{NameHash("A"), 1};
    EXPECT_EQ(t->QueryState(&q), 1);
    g_scenes.playing = false;
    EXPECT_EQ(t->QueryState(&q), 2);
    q.kind = 2;
    EXPECT_EQ(t->QueryState(&q), 0);
    q = MissionStateQuery{NameHash("B"), 1};
    EXPECT_EQ(t->QueryState(&q), 0);
    // Done, it can be selected again.
    Send(t, {Key(CUTSCENE_PLAY_KEY, Key("B"))});
    EXPECT_EQ(t->current, 1);
}

TEST_F(CutsceneTest, ACutSceneThatIsNotLoadedIsTriedEveryFrame) {
    MissionCutscene* c = Create<MissionCutscene>(kCutscene, "Scenes", {"name boss_intro"});
    EXPECT_EQ(g_scenes.wanted, (std::vector<std::string>{"boss_intro"}));
    EXPECT_EQ(Value(c, {}), 1.0f);
    Send(c, {Key(CUTSCENE_PLAY_KEY)});
    Frames(10);
    EXPECT_EQ(c->state, CUTSCENE_REQUESTED);
    g_scenes.loaded = {"boss_intro"};
    Frames(1);
    EXPECT_EQ(c->state, CUTSCENE_STARTED);
    Frames(5);
    EXPECT_EQ(c->state, CUTSCENE_STARTED);  // it waits for the end
    g_scenes.playing = false;
    Frames(1);
    EXPECT_TRUE(c->flags & MODULE_FINISHED);
    EXPECT_EQ(Value(c, {}), 0.0f);
    Send(c, {Key(CUTSCENE_PLAY_KEY)});  // and plays again
    Frames(1);
    EXPECT_EQ(g_scenes.started.size(), 2u);
    c->Release();
    EXPECT_EQ(g_scenes.wanted.back(), "-boss_intro");
}

// Framed by fades: the screen goes dark over the last quarter second and
// comes back when the cut-scene has ended; one that cannot start yet holds
// the fade where it is.
TEST_F(CutsceneTest, AFramedCutSceneFadesOutAtItsEndAndBackInAfterIt) {
    InstallFakeHud();
    MissionCutscene* c = Create<MissionCutscene>(kCutscene, "Scenes", {"name boss_intro"});
    Send(c, {Key(0xf95373c2), Key(CUTSCENE_PLAY_KEY)});
    Frames(1);
    EXPECT_EQ(g_fakeHud.fades, (std::vector<std::string>{"hold 1"}));
    g_scenes.loaded = {"boss_intro"};
    g_fakeHud.fades.clear();
    Frames(1);
    EXPECT_EQ(g_fakeHud.fades, (std::vector<std::string>{"hold 0"}));
    g_fakeHud.fades.clear();
    for (g_scenes.left = 3.0f; g_scenes.left > 0.25f + kFrame / 2; g_scenes.left -= kFrame) Frames(1);
    EXPECT_TRUE(g_fakeHud.fades.empty());  // nothing until 2.75 s in
    Frames(1);
    EXPECT_EQ(g_fakeHud.fades, (std::vector<std::string>{"out 0.25"}));
    Frames(3);  // one fade-out only
    EXPECT_EQ(g_fakeHud.fades.size(), 1u);
    g_scenes.playing = false;
    Frames(1);
    EXPECT_EQ(g_fakeHud.fades, (std::vector<std::string>{"out 0.25", "in 0.25"}));
    EXPECT_TRUE(c->flags & MODULE_FINISHED);
}

}  // namespace
