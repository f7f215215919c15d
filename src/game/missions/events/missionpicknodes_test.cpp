// The pick-node chain: the letter text, nodes cleared strictly in order
// within the reach radius, nodes that are no letters counting from the
// start, a destroy node with nothing to wreck, the radar of the current and
// next node, the last-cleared query and its reset, and the repeat.
#include "game/missions/events/missionpicknodes.h"

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0xa5ad5312;

TEST(PickNodeLetters, ReachDestroyAndPercentages) {
    struct Case {
        const char* text;
        const char* letters;
        f32 fractions[4];
    };
    const Case cases[] = {
        {"RRD50R", "RRDR", {0, 0, 0.5f, 0}},
        {"D", "D", {0}},
        {"D5R", "DR", {0.05f, 0}},
        {"D99", "D", {0.99f}},
        {"D05", "D", {0}},  // a leading 0 is one digit: the 5 is passed over
        {"x-R D7", "RD", {0, 0.07f}},
    };
    for (const Case& c : cases) {
        u8 letters[PICKNODE_MOST] = {};
        f32 fractions[PICKNODE_MOST] = {};
        PickNodeReadLetters(c.text, letters, fractions);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(letters)), c.letters) << c.text;
        for (size_t i = 0; i < std::strlen(c.letters); ++i) EXPECT_FLOAT_EQ(fractions[i], c.fractions[i]) << c.text;
    }
    u8 letters[PICKNODE_MOST] = {};
    f32 fractions[PICKNODE_MOST] = {};
    PickNodeReadLetters(std::string(40, 'R').c_str(), letters, fractions);  // 24 at most
    EXPECT_EQ(letters[PICKNODE_MOST - 1], 'R');
}

class PickNodeTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Chain", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}}}});
        PlacePlayer(0.0f, 0.0f, 500.0f);
    }
    MissionPickNodes* Chain(const char* letters, std::vector<std::string> extra = {}) {
        std::vector<std::string> words = {Key(0x3ca47186, "Chain"), Key(0xb05d3943, letters)};
        words.insert(words.end(), extra.begin(), extra.end());
        return Create<MissionPickNodes>(kType, "Nodes", words);
    }
};

TEST_F(PickNodeTest, NodesClearInOrderWithinTheRadius) {
    MissionPickNodes* c = Chain("RR");
    ASSERT_NE(c, nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(c->progress, 3.0f / 5.0f);  // three points are no nodes
    ClearShown();
    Frames(1);
    EXPECT_EQ(g_fakeHud.blips2, (std::vector<std::string>{"10 80008080 1", "11 80008080 0"}));
    PlacePlayer(100.0f, 0.0f, 0.0f);  // on the second node: not current yet
    Frames(3);
    EXPECT_EQ(c->current, 0);
    PlacePlayer(10.0f, 0.0f, 0.0f);  // exactly 10 away: not within
    Frames(2);
    EXPECT_EQ(c->current, 0);
    PlacePlayer(9.9f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(Value(c, {0x746cc7ee}), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, {0x7ba39d24}), 1.0f);
    Frames(2);  // 0.05 s later the next node is current
    EXPECT_EQ(c->current, 1);
    PlacePlayer(100.0f, 0.0f, 0.0f);
    Frames(4);
    EXPECT_EQ(c->current, 2);
    EXPECT_FLOAT_EQ(c->progress, 1.0f);
    EXPECT_TRUE(c->flags & MODULE_DONE);
    ClearShown();
    Frames(1);
    EXPECT_TRUE(g_fakeHud.blips2.empty());
    Send(c, {Key(0x7d2867c9)});
    EXPECT_FLOAT_EQ(Value(c, {0x746cc7ee}), 0.0f);
    EXPECT_FLOAT_EQ(Value(c, {0x7ba39d24}), 0.0f);
}

TEST_F(PickNodeTest, ADestroyNodeWithNothingToWreckClearsAtItsFirstTest) {
    MissionPickNodes* c = Chain("DRRRR");
    EXPECT_EQ(c->nodes[0].object, nullptr);
    Frames(1);
    EXPECT_EQ(c->nodes[0].pending, 0);
    EXPECT_FLOAT_EQ(c->lastCleared, 0.0f);
}

TEST_F(PickNodeTest, ARepeatingChainStartsOverWhenDone) {
    MissionPickNodes* c = Chain("R", {Key(0x456b98da)});
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_TRUE(c->flags & MODULE_DONE);
    PlacePlayer(0.0f, 0.0f, 50.0f);
    Frames(1);
    EXPECT_FALSE(c->flags & MODULE_DONE);
    EXPECT_EQ(c->current, 0);
    EXPECT_EQ(c->nodes[0].pending, 1);
    EXPECT_LT(c->progress, 1.0f);
}

}  // namespace
