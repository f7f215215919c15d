// The proximity doors on a fixed frame time: a door opens when the player
// comes strictly within its radius (or another creature within the
// creature radius), closes when nobody is near, and each change is played
// only once the opposite cut-scene has stopped.
#include "game/missions/events/missionproximitydoors.h"

#include "game/creatures/manager/creatman.h"
#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0xc7414615;
constexpr u32 kStates = 0xa834a16c;  // a class not in the program, standing in for the cut-scenes
constexpr u32 kStopped = 2, kPlaying = 1;

std::vector<std::string> g_played;
s32 g_answer = kStopped;

// A cut-scene module whose keyed scenes answer as the test sets them, and
// that keeps the keys it is told to play.
class ScenesModule : public MissionModule {
public:
    s32 QueryState(const MissionStateQuery* q) override { return q && q->kind == 1 ? g_answer : 0; }
    void Command(const char* text, u32, int) override {
        if (text && HashFromAtLiteral(text) == 0xe8a42a59)
            g_played.push_back(HashFromAtLiteral(text + NAME_LITERAL_SIZE) == NameHash("DoorOpen") ? "open" : "close");
    }
};

class DoorsTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        g_played.clear();
        g_answer = kStopped;
        player.flags2 |= CREATURE_BEHAVIOUR_PLAYER;
        PlacePlayer(100.0f, 0.0f, 0.0f);
        list.first = &player;
        player.next = &other;
        g_positions[&other] = VxVec{200.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        player.next = nullptr;
        player.flags2 &= ~CREATURE_BEHAVIOUR_PLAYER;
        EventTest::TearDown();
    }
    MissionProximityDoors* Doors(std::vector<std::string> door) {
        Create<MissionModule>(kStates, "Scenes");
        std::vector<std::string> words = {Key(0x48f49417, Key("Scenes"))};
        words.insert(words.end(), door.begin(), door.end());
        return Create<MissionProximityDoors>(kType, "Doors", words);
    }
    static std::vector<std::string> Door(const char* name, const char* player, const char* creature = nullptr) {
        std::vector<std::string> w = {Key(0x6308a438, Key(name)), Key(0xfc715f55, Key("DoorOpen")),
                                      Key(0x93e11a2f, Key("DoorClose")), Key(0xd58a2e3e, player)};
        if (creature) w.push_back(Key(0x661408e0, creature));
        return w;
    }
    void Step(MissionProximityDoors* d, int n = 1) {
        for (int i = 0; i < n; ++i) d->UpdateWith(&list);
    }
    MissionModuleClass scenes{kStates, "ScenesModule", MissionModuleConstructIn<ScenesModule>};
    CreatureList list;
    Creature other;
};

TEST_F(DoorsTest, RadiiAreClampedToWholeNumbersFromOneTo255) {
    MissionProximityDoors* d = Doors({Key(0x661408e0, "5")});  // before any door: nothing
    EXPECT_EQ(d->doorCount, 0);
    struct Case {
        const char* value;
        u8 stored;
    };
    for (const Case& k : {Case{"0.4", 1}, Case{"300", 255}, Case{"9.9", 9}, Case{"-3", 1}}) {
        d->Command(Key(0xd58a2e3e, k.value).c_str(), 0, 1);
        EXPECT_EQ(d->doorCount, 0);
        d->Command(Key(0x6308a438, Key("Gate")).c_str(), 0, 1);
        d->Command(Key(0xd58a2e3e, k.value).c_str(), 0, 1);
        EXPECT_EQ(d->doors[d->doorCount - 1].playerRadius, k.stored) << k.value;
        EXPECT_EQ(d->doors[d->doorCount - 1].isOpen, 1u);
        d->doorCount = 0;
    }
    EXPECT_FLOAT_EQ(Value(d, {0x1234}), 1.0f);
}

TEST_F(DoorsTest, OpensStrictlyWithinThePlayerRadiusAndClosesWhenNobodyIsNear) {
    MissionProximityDoors* d = Doors(Door("Gate", "10"));
    ASSERT_EQ(d->doorCount, 1);
    Step(d);  // created open, nobody near: it closes
    EXPECT_EQ(g_played, (std::vector<std::string>{"close"}));
    EXPECT_EQ(d->doors[0].isOpen, 0u);
    g_positions[&player] = VxVec{10.0f, 0.0f, 0.0f};  // exactly the radius
    Step(d, 3);
    EXPECT_EQ(d->doors[0].isOpen, 0u);
    g_positions[&player] = VxVec{0.0f, 9.99f, 0.0f};
    Step(d);
    EXPECT_EQ(d->doors[0].isOpen, 1u);
    EXPECT_EQ(g_played.back(), "open");
    // The other creature does not open a door without a creature radius.
    g_positions[&player] = VxVec{100.0f, 0.0f, 0.0f};
    g_positions[&other] = VxVec{1.0f, 0.0f, 0.0f};
    Step(d);
    EXPECT_EQ(d->doors[0].isOpen, 0u);
}

TEST_F(DoorsTest, AChangeWaitsUntilTheOppositeSceneHasStopped) {
    MissionProximityDoors* d = Doors(Door("Gate", "10", "4"));
    g_answer = kPlaying;
    Step(d, 5);
    EXPECT_TRUE(g_played.empty());
    EXPECT_EQ(d->doors[0].isOpen, 1u);  // held open while asked again every frame
    g_answer = kStopped;
    Step(d);
    EXPECT_EQ(d->doors[0].isOpen, 0u);
    g_positions[&other] = VxVec{0.0f, 0.0f, 3.0f};  // another creature within 4
    Step(d);
    EXPECT_EQ(d->doors[0].isOpen, 1u);
    EXPECT_EQ(g_played, (std::vector<std::string>{"close", "open"}));
}

TEST_F(DoorsTest, DoorsOfOneNameAreDisabledAndEnabledTogether) {
    std::vector<std::string> words = Door("Gate", "10");
    for (const std::string& w : Door("Gate", "10")) words.push_back(w);
    for (const std::string& w : Door("Hatch", "10")) words.push_back(w);
    words.push_back(Key("DISABLE", Key("Gate")));
    MissionProximityDoors* d = Doors(words);
    ASSERT_EQ(d->doorCount, 3);
    Step(d);
    EXPECT_EQ(g_played.size(), 1u);  // only the hatch was watched
    EXPECT_EQ(d->doors[0].isOpen, 1u);
    EXPECT_EQ(d->doors[1].isOpen, 1u);
    d->Command(Key(0x7a256e68, Key("Gate")).c_str(), 0, 1);
    Step(d);
    EXPECT_EQ(d->doors[0].isOpen + d->doors[1].isOpen, 0u);
    // Past the sixteenth door creation is refused.
    for (int i = 0; i < 20; ++i) d->Command(Key(0x6308a438, Key("More")).c_str(), 0, 1);
    EXPECT_EQ(d->doorCount, PROXIMITY_DOORS);
}

}  // namespace
