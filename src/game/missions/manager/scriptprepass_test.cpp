// The script pre-pass: '#' words of a written level's scripts become name
// literals, and the modules those scripts create are built from them.
#include "game/missions/manager/scriptprepass.h"

#include "ai/ai_testkit.h"
#include "game/missions/manager/mission_testkit.h"
#include "game/shell/aihooks.h"

namespace {

using missiontest::Literal;

std::string Rewrite(const std::string& text, int* raw = nullptr) {
    char out[SCRIPT_PREPASS_TEXT_MAX];
    int n = ScriptLiteralRewrite(text.c_str(), out, sizeof out, raw);
    return n < 0 ? std::string("(too long)") : std::string(out, (size_t)n);
}

TEST(ScriptLiteralRewrite, KeywordsBecomeLiteralsFollowedByTheirValues) {
    struct Case {
        std::string text, want;
    };
    const Case cases[] = {
        {"#Process", Literal(0xc06fd606u)},
        {"#Count=5", Literal("Count", "5")},
        {"#Count = , 5 more", Literal("Count", "5 more")},
        {"#Follow #Leader", Literal("Follow") + Literal("Leader")},
        {"#ab value", Literal("ab", "value")},  // a short keyword makes the text longer
        {"name Tower", "name Tower"},
        {"#", Literal("")},
        {"# x", Literal("", "x")},
        {"lead #Key 3", "lead " + Literal("Key", "3")},
        {"#ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 tail", Literal("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "tail")},
        // A word known by its hash is written as the hash; anything short of
        // exactly eight hexadecimal digits is a plain word.
        {"#0x9aaa9662", Literal(0x9aaa9662u)},
        {"#0XADF0882B #Ring", Literal(0xadf0882bu) + Literal("Ring")},
        {"#0x9aaa966", Literal("0x9aaa966")},
        {"#0x9aaa96621", Literal("0x9aaa96621")},
        {"#0x9aaa966g", Literal("0x9aaa966g")},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewrite(c.text), c.want) << c.text;
    // A keyword whose hash has a zero byte keeps its value and the later
    // keywords of the text. (A hash with a zero low byte, found by search.)
    std::string word;
    for (int i = 0; i < 100000 && word.empty(); ++i) {
        std::string w = "K" + std::to_string(i);
        if ((NameHash(w.c_str()) & 0xFF) == 0) word = w;
    }
    ASSERT_FALSE(word.empty());
    EXPECT_EQ(Rewrite("#" + word + " 7 #Next"), Literal(word.c_str(), "7 ") + Literal("Next"));
    // A script's own '@' stays, in a text with '#' words or without; only
    // where no room is left to give it its four bytes is it dropped.
    int raw = 0;
    EXPECT_EQ(Rewrite("@Process", &raw), "@Process");
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(Rewrite("to @x #Key 1", &raw), "to @x " + Literal("Key", "1"));
    EXPECT_EQ(raw, 1);
    char dropped[32];
    const int n = ScriptLiteralRewrite("@Process #ab", dropped, sizeof dropped, nullptr, true);
    EXPECT_EQ(std::string(dropped, (size_t)n), "Process " + Literal("ab"));
    char tiny[4];
    EXPECT_EQ(ScriptLiteralRewrite("#Longer", tiny, sizeof tiny, nullptr), -1);
}

AiLevel* g_level;

class ScriptPrePassTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        ShellClearAllHooks();
        aiSetActionTable(missiontest::kMissionActions);
        manager = std::make_unique<ModuleManager>();
        level = EmptyLevel();
        g_level = level;
        ShellAiHooks h{};
        h.levelData = [] { return g_level; };
        ShellSetAiHooks(&h);
        missiontest::g_events.clear();
    }
    void TearDown() override {
        ShellClearAllHooks();
        manager.reset();
        aiSetActionTable(nullptr);
        AiTest::TearDown();
    }
    AiActionLine* FirstLine(const char* script) {
        AiScript* s = aiFindScript(level, script, 0, 1, 0);
        return s && s->baseState ? aiFirst<AiActionLine>(s->baseState->actions) : nullptr;
    }

    std::unique_ptr<ModuleManager> manager;
    AiLevel* level = nullptr;
    MissionModuleClass recording{missiontest::kTimerType, "RecordingModule",
                                 MissionModuleConstructIn<missiontest::RecordingModule>};
};

TEST_F(ScriptPrePassTest, TheLevelsActionLinesAreRewrittenOnceAndConditionsLeftAlone) {
    LoadScripts({{"Level", AiScriptWriter()
                               .State("Base", {"IF Timer > 1 goto Base"},
                                      {"CreateModule #Timer #Clock \"#Count = 5\" name=Clock #ab",
                                       "SendToModule #Clock @Render @"})
                               .Text()}},
                level);
    aiBindScripts(level);
    AiActionLine* create = FirstLine("Level");
    ASSERT_TRUE(create);
    ASSERT_EQ(create->argCount, 5);
    char* const before = create->args[4];
    char* const mark = aiNext(create)->args[2];
    ScriptLiteralPrePass();
    EXPECT_EQ(std::string(create->args[0], 5), Literal("Timer"));
    EXPECT_EQ(std::string(create->args[1], 5), Literal("Clock"));
    EXPECT_EQ(std::string(create->args[2], 6), Literal("Count", "5"));
    EXPECT_STREQ(create->args[3], "name=Clock");
    EXPECT_EQ(std::string(create->args[4], 5), Literal("ab"));
    EXPECT_NE(create->args[4], before);  // longer than it was: a block of its own
    AiActionLine* send = aiNext(create);
    ASSERT_TRUE(send);
    // A text without '#' is left as written, even with a '@' of its own
    // (said once): it moves to a block of its own, so that the four bytes a
    // reader takes after the mark are there.
    ASSERT_EQ(send->argCount, 3);
    EXPECT_STREQ(send->args[1], "@Render");
    EXPECT_NE(send->args[2], mark);
    EXPECT_EQ(std::string(send->args[2], 5), std::string("@\0\0\0\0", 5));
    EXPECT_TRUE(AiWarnings::Any("is read as a name literal's mark"));
    // Twice under one manager changes nothing.
    const std::string again(create->args[2], 6);
    ScriptLiteralPrePass();
    EXPECT_EQ(std::string(create->args[2], 6), again);
}

TEST_F(ScriptPrePassTest, AWrittenLevelsScriptCreatesItsModulesFromTheLiterals) {
    LoadScripts({{"Level", AiScriptWriter()
                               .State("Base", {},
                                      {"CreateModule #Timer #Clock \"time 30\" #Process",
                                       "CreateModule Timer Lap range=12", "SendToModule #Clock #Render",
                                       "CreateModule #Radar #Map", "CreateModule #NoSuchType #Ghost"})
                               .Text()}},
                level);
    aiBindScripts(level);
    ScriptLiteralPrePass();
    AiCharacter director{};
    aiSetScript(level, nullptr, &director, nullptr, "Level", nullptr, 0, nullptr, nullptr);
    aiRunScript(level, nullptr, nullptr, &director, 0.0f);
    MissionModule* clock = ModuleManager::FindModule(NameHash("Clock"), &director);
    MissionModule* lap = ModuleManager::FindModule(NameHash("Lap"), &director);
    ASSERT_TRUE(clock && lap);
    EXPECT_EQ(clock->typeHash, missiontest::kTimerType);
    EXPECT_EQ(clock->time, 30.0f);
    EXPECT_EQ(clock->timeLeft, 30.0f);
    EXPECT_EQ(lap->range, 12.0f);
    // The Radar builds nothing; the unknown type is reported with its script and state.
    EXPECT_FALSE(ModuleManager::FindModule(NameHash("Map"), nullptr));
    EXPECT_FALSE(ModuleManager::FindModule(NameHash("Ghost"), nullptr));
    EXPECT_TRUE(AiWarnings::Any("mission script Level, state Base: module type"));
    const std::string c = missiontest::Tag(clock), l = missiontest::Tag(lap);
    EXPECT_EQ(missiontest::g_events,
              (std::vector<std::string>{c + ":Init", c + ":ParseArg:time 30", c + ":ParseArg:@", c + ":ApplyArgs",
                                        c + ":Start", l + ":Init", l + ":ParseArg:range=12", l + ":ApplyArgs",
                                        l + ":Start", c + ":Command:1"}));
}

TEST_F(ScriptPrePassTest, NothingIsRewrittenWithoutAManagerOrLevelData) {
    LoadScripts({{"Level", AiScriptWriter().State("Base", {}, {"CreateModule #Timer #Clock"}).Text()}}, level);
    aiBindScripts(level);
    AiActionLine* line = FirstLine("Level");
    ASSERT_TRUE(line);
    ShellSetAiHooks(nullptr);
    ScriptLiteralPrePass();
    EXPECT_STREQ(line->args[0], "#Timer");
    ShellAiHooks h{};
    h.levelData = [] { return g_level; };
    ShellSetAiHooks(&h);
    manager.reset();
    ScriptLiteralPrePass();
    EXPECT_STREQ(line->args[0], "#Timer");
}

}  // namespace
