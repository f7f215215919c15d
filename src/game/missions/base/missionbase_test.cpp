// The base floor: name literals, argument values and the group messages.
#include "game/creatures/creature.h"
#include "game/creatures/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/modulegroupmessage.h"
#include "game/missions/base/nameliteral.h"
#include "game/shell/namehash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameLiteral, TheHashReadsBackLowByteFirstAndPlainWordsAreHashed) {
    char lit[NAME_LITERAL_SIZE + 1] = {};
    AtLiteralWrite(lit, 0xc06fd606);
    EXPECT_EQ((u8)lit[0], (u8)'@');
    EXPECT_EQ((u8)lit[1], 0x06);
    EXPECT_EQ((u8)lit[4], 0xc0);
    EXPECT_EQ(HashFromAtLiteral(lit), 0xc06fd606u);
    EXPECT_EQ(HashFromAtLiteral("Process"), 0u);
    EXPECT_EQ(HashFromAtLiteral(nullptr), 0u);
    EXPECT_EQ(MissionWordHash(lit), 0xc06fd606u);
    EXPECT_EQ(MissionWordHash("Process"), 0xc06fd606u);
}

TEST(MissionArgs, NumbersOrMaxAfterAtMostSixteenSeparators) {
    struct Case {
        std::string text;
        f32 value;
    };
    const Case cases[] = {
        {"= ,max", 3.4028235e38f}, {"MAX", 3.4028235e38f}, {"=2.5", 2.5f}, {" , -3", -3.0f}, {"abc", 0.0f},
        {std::string(16, ' ') + "5", 5.0f}, {std::string(20, ' ') + "5", 0.0f}, {"", 0.0f},
    };
    for (const Case& c : cases) {
        f32 v = -1.0f;
        ArgReadFloatOrMax(c.text.c_str(), &v);
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

class GroupMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = ModuleGroup{};
        for (int i = 0; i < 3; ++i) group.members[2 + 3 * i] = &creatures[i];
        creatures[0].stateNumber = CREATURE_STATE_STRAFE;
        creatures[0].currentState = &states[0];
        creatures[1].stateNumber = CREATURE_STATE_TRANSFORM_SECOND;
        creatures[1].currentState = &states[1];
        creatures[2].stateNumber = 0;
        creatures[2].currentState = &states[2];
    }
    std::string Keyed(u32 hash, const std::string& value) {
        char b[NAME_LITERAL_SIZE];
        AtLiteralWrite(b, hash);
        return std::string(b, NAME_LITERAL_SIZE) + value;
    }
    ModuleGroup group;
    Creature creatures[3];
    CreatureState states[3];
};

TEST_F(GroupMessageTest, OwnershipMarksAndAIBitReachEveryMember) {
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_MISSION_OWNED));
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_STEP_OWNED));
    for (Creature& c : creatures) EXPECT_EQ(c.flags2 & 0x3, 0x3u);
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_NOT_OWNED));
    EXPECT_EQ(group.flags & (MODULE_GROUP_MISSION | MODULE_GROUP_STEP), 0u);
    for (Creature& c : creatures) EXPECT_EQ(c.flags2 & 0x3, 0u);
    creatures[1].extraFlags = CREATURE_EXTRA_GROUP_MARK;
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_NO_MARK));
    EXPECT_EQ(creatures[1].extraFlags, 0u);
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_AI_BIT));
    for (Creature& c : creatures) EXPECT_TRUE(c.moveModeFlags & CREATURE_AI_GROUP_BIT);
    EXPECT_FALSE(ModuleGroupMessage(&group, nullptr, 0x12345678));
    EXPECT_FALSE(ModuleGroupMessage(nullptr, nullptr, GROUP_MSG_MISSION_OWNED));
}

TEST_F(GroupMessageTest, TheMissionWordIsClampedAndStateRequestsGoOnlyToThatState) {
    struct Case {
        std::string value;
        u16 word;
    };
    const Case cases[] = {{"70000", 65535}, {"-5", 0}, {"max", 65535}, {"= 12.9", 12}, {"", 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(ModuleGroupMessage(&group, Keyed(GROUP_MSG_MISSION_WORD, c.value).c_str(), GROUP_MSG_MISSION_WORD));
        for (Creature& m : creatures) EXPECT_EQ(m.missionWord, c.word) << c.value;
    }
    const struct {
        u32 hash;
        int member;
        u32 bits;
    } requests[] = {{GROUP_MSG_STRAFE_1, 0, 0x1},  {GROUP_MSG_STRAFE_2, 0, 0x2},          {GROUP_MSG_STRAFE_4, 0, 0x4},
                    {GROUP_MSG_STRAFE_8, 0, 0x8},  {GROUP_MSG_STRAFE_11, 0, 0x11},        {GROUP_MSG_TRANSFORM_SECOND, 1, 0x1}};
    for (const auto& r : requests) {
        for (CreatureState& s : states) s.requestWord = 0;
        EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, r.hash));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(states[i].requestWord, i == r.member ? r.bits : 0u) << std::hex << r.hash;
    }
    // Taken even when no member strafes.
    creatures[0].stateNumber = 0;
    states[0].requestWord = 0;
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_STRAFE_1));
    EXPECT_EQ(states[0].requestWord, 0u);
}

}  // namespace
