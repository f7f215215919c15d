// Whole missions on a fixed frame time: a director creates the controller and
// the mission's modules through the factory, polls them each frame as a
// level script's conditions do and commands the controller: the mission
// succeeds (level complete) or fails (mission failed) by what the modules
// report.
#include <functional>

#include "game/missions/modules/missiongeneral.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/missions/modules/missionscorecounter.h"
#include "game/missions/modules/missionspeech.h"
#include "game/missions/modules/missiontimer.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/speech.h"

namespace {

using namespace moduletest;

constexpr u32 kGeneral = 0xf3a62acd;
constexpr u32 kTimer = 0xfd0cc910;
constexpr u32 kKeyLocation = 0x035aadc1;
constexpr u32 kScoreCounter = 0xcab5c476;
constexpr u32 kSpeech = 0x2f2f9177;
constexpr u32 kQueryFinish = 0x1f5c1028;
constexpr u32 kQueryInside = 0xa7c74427;
constexpr u32 kQueryFailed = 0x981b9ad7;
constexpr u32 kCompleteCommand = 0x9aaa9662;
constexpr u32 kFailCommand = 0x981b9ad7;

enum Outcome { RUNNING, WON, LOST };

class MissionTableTest : public ModuleTest {
public:
    using ModuleTest::Create;
    using ModuleTest::PlacePlayer;

protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ShellSoundHooks s{};
        s.musicSelectTrack = [](u32, s32) { return 1; };
        s.musicPlayKind = [](u32) { return SPEECH_PLAY_STARTED; };
        ShellSetSoundHooks(&s);
    }
    Outcome Of(const MissionGeneral* g) const {
        if (g->completeSeq) return WON;
        if (g->failSeq) return LOST;
        return RUNNING;
    }

public:
    f32 Ask(const char* module, u32 query) {  // as a script's Module condition
        const u32 words[2] = {query, MISSION_QUERY_END};
        return ModuleManager::GetModuleValue(NameHash(module), nullptr, words);
    }
    void Tell(const char* module, u32 command) {  // as a script's SendToModule
        std::string word = Key(command);
        char* words[1] = {word.data()};
        ModuleManager::SendToModule(NameHash(module), nullptr, 1, words, nullptr);
    }
};

struct Mission {
    const char* name;
    // Creates the mission's modules beside the controller "Boss".
    std::function<void(MissionTableTest*)> setup;
    // The world at a time: where the player is, what the score is.
    std::function<void(MissionTableTest*, f32)> world;
    // The script's conditions: WON or LOST once they say so.
    std::function<Outcome(MissionTableTest*)> conditions;
    Outcome outcome;
    f32 byTime;  // the outcome comes at this time, within a frame
};

TEST_F(MissionTableTest, MissionsSucceedAndFailByWhatTheirModulesReport) {
    SpeechEntry briefing{};
    briefing.sound = 1;
    briefing.activeTime = 2.0f;
    static SpeechEntry* s_briefing;
    static bool s_heard;
    s_briefing = &briefing;
    auto zone = [](MissionTableTest* t, f32 x) {
        auto* k = t->Create<MissionKeyLocation>(kKeyLocation, "Goal", {Key("Radius", "5")});
        k->mode = KEY_LOCATION_POINT;
        k->keyPoint = VuVec(x, 0.0f, 0.0f);
    };
    const Mission missions[] = {
        {"reach the goal before the clock runs out",
         [&](MissionTableTest* t) {
             t->Create<MissionTimer>(kTimer, "Clock", {Key("Time", "10"), Key("Start")});
             zone(t, 40.0f);
         },
         [](MissionTableTest* t, f32 s) { t->PlacePlayer(5.0f * s, 0.0f, 0.0f); },  // 5 units a second
         [](MissionTableTest* t) {
             if (t->Ask("Clock", kQueryFinish) == 1.0f) return LOST;
             return t->Ask("Goal", kQueryInside) == 1.0f && t->Ask("Clock", kQueryFinish) == 0.0f ? WON : RUNNING;
         },
         WON, 7.0f},
        {"too slow for the clock",
         [&](MissionTableTest* t) {
             t->Create<MissionTimer>(kTimer, "Clock", {Key("Time", "10"), Key("Start")});
             zone(t, 80.0f);
         },
         [](MissionTableTest* t, f32 s) { t->PlacePlayer(5.0f * s, 0.0f, 0.0f); },
         [](MissionTableTest* t) {
             if (t->Ask("Clock", kQueryFinish) == 1.0f) return LOST;
             return t->Ask("Goal", kQueryInside) == 1.0f ? WON : RUNNING;
         },
         LOST, 10.0f},
        {"strayed from the escort zone for too long",
         [&](MissionTableTest* t) { zone(t, 0.0f); },
         [](MissionTableTest* t, f32 s) { t->PlacePlayer(s < 2.0f ? 0.0f : 30.0f, 0.0f, 0.0f); },
         [](MissionTableTest* t) { return t->Ask("Goal", kQueryFailed) == 1.0f ? LOST : RUNNING; },
         LOST, 22.5f},
        {"came back to the zone in time",
         [&](MissionTableTest* t) {
             zone(t, 0.0f);
             t->Create<MissionTimer>(kTimer, "Clock", {Key("Time", "30"), Key("Start")});
         },
         [](MissionTableTest* t, f32 s) { t->PlacePlayer(s > 2.0f && s < 20.0f ? 30.0f : 0.0f, 0.0f, 0.0f); },
         [](MissionTableTest* t) {
             if (t->Ask("Goal", kQueryFailed) == 1.0f) return LOST;
             return t->Ask("Clock", kQueryFinish) == 1.0f ? WON : RUNNING;  // held out to the end
         },
         WON, 30.0f},
        {"enough damage done",
         [](MissionTableTest* t) { t->Create<MissionScoreCounter>(kScoreCounter, "Damage", {Key(kScoreCounter, "1000")}); },
         [](MissionTableTest*, f32 s) { g_gameState.score = (s32)(s * 200.0f); },
         [](MissionTableTest* t) { return t->Ask("Damage", MISSION_QUERY_COMPLETE) >= 1.0f ? WON : RUNNING; },
         WON, 5.0f},
        {"the briefing is heard to its end",
         [](MissionTableTest* t) {
             auto* line = t->Create<MissionSpeech>(kSpeech, "Brief", {Key(0x54feba36, "1")});
             line->line = s_briefing;  // as the "Speech" key finds it in the level's table
             t->Tell("Brief", NameHash("Start"));
             s_heard = false;
         },
         [](MissionTableTest*, f32) {},
         [](MissionTableTest* t) {
             // The line's time left while it plays, then 0 once it is over.
             const f32 left = t->Ask("Brief", MISSION_QUERY_END);
             if (left > 0.0f && left < 10.0f) s_heard = true;
             return s_heard && left == 0.0f ? WON : RUNNING;
         },
         WON, 3.0f},
    };
    for (const Mission& m : missions) {
        manager = std::make_unique<ModuleManager>();
        g_gameState.score = 0;
        MissionGeneral* boss = Create<MissionGeneral>(kGeneral, "Boss");
        ASSERT_NE(boss, nullptr) << m.name;
        m.setup(this);
        f32 t = 0.0f;
        Outcome result = RUNNING;
        for (; t < 60.0f && result == RUNNING; t += kFrame) {
            m.world(this, t);
            Frames(1);
            const Outcome said = m.conditions(this);
            if (said == WON) Tell("Boss", kCompleteCommand);
            if (said == LOST) Tell("Boss", kFailCommand);
            result = Of(boss);
        }
        EXPECT_EQ(result, m.outcome) << m.name;
        if (m.byTime > 0.0f) {
            EXPECT_NEAR(t, m.byTime, 2 * kFrame) << m.name;
        }
        Frames(1);
        EXPECT_TRUE(MissionSequenceRunning()) << m.name;
    }
}

}  // namespace
