// The base floor: name literals, argument values and the group messages.
#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/modulegroupmessage.h"
#include "game/missions/base/nameliteral.h"
#include "game/shell/namehash.h"
#include "game/shell/placements.h"
#include "vx2api/vxmath/vxmtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The four hash bytes follow the '@' low byte first, so 0xc06fd606 is stored as 06 d6 6f c0.
// HashFromAtLiteral answers 0 for a text without the mark, while MissionWordHash takes either
// spelling of a word to the same number.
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
    // Sixteen blanks are all skipped and the 5 is read; with twenty the reader stops on the
    // seventeenth, still a blank, and the number there is 0.0.
    const Case cases[] = {
        {"= ,max", 3.4028235e38f}, {"MAX", 3.4028235e38f}, {"=2.5", 2.5f}, {" , -3", -3.0f}, {"abc", 0.0f},
        {std::string(16, ' ') + "5", 5.0f}, {std::string(20, ' ') + "5", 0.0f}, {"", 0.0f},
    };
    for (const Case& c : cases) {
        // Starts at -1, which no case expects, so a reader that leaves it unwritten fails even
        // where 0.0 is due.
        f32 v = -1.0f;
        ArgReadFloatOrMax(c.text.c_str(), &v);
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

class GroupMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = ModuleGroup{};
        // The creatures sit in slots 2, 5 and 8 with empty slots between them, so a message has to
        // pass over the gaps to reach the last one.
        for (int i = 0; i < 3; ++i) group.members[2 + 3 * i] = &creatures[i];
        creatures[0].stateNumber = CREATURE_STATE_STRAFE;
        creatures[0].currentState = &states[0];
        creatures[1].stateNumber = CREATURE_STATE_TRANSFORM_SECOND;
        creatures[1].currentState = &states[1];
        // State 0 matches none of the state requests below, which makes this creature the
        // bystander that must stay unchanged.
        creatures[2].stateNumber = 0;
        creatures[2].currentState = &states[2];
    }
    std::string Keyed(u32 hash, const std::string& value) {
        char b[NAME_LITERAL_SIZE];
        AtLiteralWrite(b, hash);
        // The buffer has no terminator and a hash may hold a zero byte, so the string is built
        // with an explicit length.
        return std::string(b, NAME_LITERAL_SIZE) + value;
    }
    // The group points to the creatures and they to the states, so the three must live equally
    // long; SetUp links them again for each test.
    ModuleGroup group;
    Creature creatures[3];
    CreatureState states[3];
};

TEST_F(GroupMessageTest, OwnershipMarksAndAIBitReachEveryMember) {
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_MISSION_OWNED));
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_STEP_OWNED));
    // Both marks are sent before the check, so the second must not clear the first.
    for (Creature& c : creatures) EXPECT_EQ(c.flags2 & 0x3, 0x3u);
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_NOT_OWNED));
    EXPECT_EQ(group.flags & (MODULE_GROUP_MISSION | MODULE_GROUP_STEP), 0u);
    for (Creature& c : creatures) EXPECT_EQ(c.flags2 & 0x3, 0u);
    creatures[1].extraFlags = CREATURE_EXTRA_GROUP_MARK;
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_NO_MARK));
    EXPECT_EQ(creatures[1].extraFlags, 0u);
    EXPECT_TRUE(ModuleGroupMessage(&group, nullptr, GROUP_MSG_AI_BIT));
    for (Creature& c : creatures) EXPECT_TRUE(c.moveModeFlags & CREATURE_AI_GROUP_BIT);
    // False means that the message is unknown or that there is no group.
    EXPECT_FALSE(ModuleGroupMessage(&group, nullptr, 0x12345678));
    EXPECT_FALSE(ModuleGroupMessage(nullptr, nullptr, GROUP_MSG_MISSION_OWNED));
}

TEST_F(GroupMessageTest, TheMissionWordIsClampedAndStateRequestsGoOnlyToThatState) {
    struct Case {
        std::string value;
        u16 word;
    };
    // The word has 16 bits: 70000 and "max" stop at 65535, -5 stops at 0 and 12.9 loses its
    // fraction. Zero cases come after nonzero ones, so a value left over from the case before
    // would show.
    const Case cases[] = {{"70000", 65535}, {"-5", 0}, {"max", 65535}, {"= 12.9", 12}, {"", 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(ModuleGroupMessage(&group, Keyed(GROUP_MSG_MISSION_WORD, c.value).c_str(), GROUP_MSG_MISSION_WORD));
        for (Creature& m : creatures) EXPECT_EQ(m.missionWord, c.word) << c.value;
    }
    const struct {
        // STRAFE_11 sets two bits at once, 0x10 and 0x1. TRANSFORM_SECOND uses the same 0x1 as
        // STRAFE_1, so only the member's state number keeps the two requests apart.
        u32 hash;
        int member;
        u32 bits;
    } requests[] = {{GROUP_MSG_STRAFE_1, 0, 0x1},  {GROUP_MSG_STRAFE_2, 0, 0x2},          {GROUP_MSG_STRAFE_4, 0, 0x4},
                    {GROUP_MSG_STRAFE_8, 0, 0x8},  {GROUP_MSG_STRAFE_11, 0, 0x11},        {GROUP_MSG_TRANSFORM_SECOND, 1, 0x1}};
    for (const auto& r : requests) {
        // Cleared for each request because the comparison is exact and a bit left from the last
        // one would spoil it.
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

TEST(MissionArgs, ListsVectorsAndKeyedValues) {
    f32 a = -1.0f, b = -1.0f, c = -1.0f;
    // The first read stops at the ',', the second skips ", " and stops at the blank after -2, the
    // third skips " =". Only a blank or ',' ends a number, so the blank before '=' is needed here.
    const char* t = ArgReadFloatList(" 1.5, -2 =3", &a);
    t = ArgReadFloatList(t, &b);
    ArgReadFloatList(t, &c);
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, -2.0f);
    EXPECT_EQ(c, 3.0f);
    f32 m = -1.0f;
    ArgReadFloatList("max", &m);
    EXPECT_EQ(m, 0.0f);  // no "max" in a list

    // Filled with 9 and a w of 0 to show that all four fields are written, the missing z included.
    VuVec v(9.0f, 9.0f, 9.0f);
    v.w = 0.0f;
    ArgReadVector("4 5", &v);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_EQ(v.z, 0.0f);  // missing
    EXPECT_EQ(v.w, 1.0f);

    f32 f = -1.0f;
    EXPECT_FALSE(ArgFindFloat("speed=3", "range", &f));
    // A key that is not found leaves the number as it was, whereas ArgFindString empties its
    // buffer first.
    EXPECT_EQ(f, -1.0f);
    EXPECT_TRUE(ArgFindFloat("Range = 12.5", "range", &f));
    EXPECT_EQ(f, 12.5f);
    // Without a key the number is read from the start of the text; ArgFindString refuses a null
    // key instead.
    EXPECT_TRUE(ArgFindFloat("7", nullptr, &f));
    EXPECT_EQ(f, 7.0f);

    char s[6];
    EXPECT_FALSE(ArgFindString("name=Bob", nullptr, s, sizeof s));
    EXPECT_EQ(s[0], 0);
    EXPECT_TRUE(ArgFindString("NAME= Roberta", "name", s, sizeof s));
    EXPECT_STREQ(s, "Rober");  // size - 1 characters
    EXPECT_FALSE(ArgFindString("other", "name", s, sizeof s));
    EXPECT_EQ(s[0], 0);
}

TEST(MissionHelpers, NumbersPlacementsAndTables) {
    EXPECT_EQ(SafeDivide(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(SafeDivide(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(SafeDivide(6.0f, 3.0f), 2.0f);
    // The step is the distance times the third argument, cut to the fourth: 10 x 2 = 20 becomes 3,
    // and 10 x 0.1 = 1 passes whole. A negative factor gives no step rather than one away from the
    // target.
    EXPECT_EQ(SeekClamped(0.0f, 10.0f, 2.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(SeekClamped(0.0f, 10.0f, 0.1f, 3.0f), 1.0f);
    EXPECT_EQ(SeekClamped(10.0f, 0.0f, -1.0f, 3.0f), 10.0f);
    EXPECT_EQ(SeekClamped(10.0f, 0.0f, 1.0f, 3.0f), 7.0f);
    EXPECT_EQ(CutToInt(3.9f), 3);
    // A plain cast of a float this large is undefined in C++, so the result has to be limited to
    // the largest int.
    EXPECT_EQ(CutToInt(3e38f), 0x7FFFFFFF);

    PlacementRecord p{};
    // Positions are stored in tenths: 305 reads as 30.5.
    p.position[0] = 305;
    p.position[1] = -20;
    p.position[2] = 7;
    VuVec at;
    at.w = 5.0f;
    PlacementPosition(&p, &at);
    EXPECT_FLOAT_EQ(at.x, 30.5f);
    EXPECT_FLOAT_EQ(at.y, -2.0f);
    EXPECT_FLOAT_EQ(at.z, 0.7f);
    EXPECT_EQ(at.w, 5.0f);  // untouched

    // Full turns about every axis are no turn at all (to a unit of 65536); a quarter turn about y
    // (128 of 511 steps, near enough) takes x to -z.
    VuMtx m;
    p.rotation = PlacementPackRotation(511, 511, 511);
    PackedPlacementToMatrix(&p, &m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i * 4 + j], i == j ? 1.0f : 0.0f, 1e-3f) << i << j;
    EXPECT_FLOAT_EQ(m.m[12], 30.5f);
    EXPECT_EQ(m.m[15], 1.0f);
    // 128 / 511 of a turn is about 90.2 degrees, whose cosine is near -0.003, hence the tolerance
    // of 0.01.
    p.rotation = PlacementPackRotation(0, 128, 0);
    PackedPlacementToMatrix(&p, &m);
    EXPECT_NEAR(m.m[0], 0.0f, 0.01f);
    EXPECT_NEAR(std::fabs(m.m[2]), 1.0f, 0.01f);

    // The product forces the fourth column whatever the inputs hold there.
    VuMtx a = VxMtxIdentity, b = VxMtxIdentity;
    b.m[3] = 7.0f;
    b.m[15] = 3.0f;
    a.m[12] = 1.0f;
    b.m[12] = 2.0f;
    b.m[0] = 2.0f;
    // The result overwrites the first input, so its old values must be read in time. A full 4x4
    // product would leave 7 in m[3] and 10 in m[15].
    VuMtxMulAffine(&a, &b, &a);
    EXPECT_EQ(a.m[3], 0.0f);
    EXPECT_EQ(a.m[15], 1.0f);
    EXPECT_EQ(a.m[12], 4.0f);  // 1 x 2 + 2
    EXPECT_EQ(a.m[0], 2.0f);

    EXPECT_EQ(PortraitIndexFromHash(0xa6279b8d), 1);
    EXPECT_EQ(PortraitIndexFromHash(0x4ee94ce3), 13);
    EXPECT_EQ(PortraitIndexFromHash(0x12345678), 0);
    const struct {
        u32 hash;
        s32 kind;
        u32 colour;
    } blips[] = {{0xf489a4d0, 7, 0xFF00FF00}, {0x645837bd, 33, 0xFFFFFFFF}, {0xa030fcad, 0, 0xFFFF0000},
                 {0xd8a43562, 7, 0xFF0000FF}, {0xf011c5a5, 7, 0xFF00FFFF}, {0xfe698850, 0, 0xFF00FF00},
                 {0x12345678, 7, 0xFFFFFFFF}};
    for (const auto& c : blips) {
        const RadarBlipStyleRecord r = RadarBlipStyle(c.hash);
        EXPECT_EQ(r.kind, c.kind) << std::hex << c.hash;
        EXPECT_EQ(r.colour, c.colour) << std::hex << c.hash;
    }
}

namespace {

// A text of exactly its own bytes in a heap block of that size, as the
// script pre-pass leaves a short form (the literal alone, then its
// terminator): a byte read past it is a fault the sanitizer reports.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
    auto p = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(p.get(), bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    return p;
}

TEST(MissionMessage, TheBytesAfterTheLiteralAreReadOnlyWhenTheTextCarriesThemAll) {
    VxVec at{};
    f32 heading = 0.0f;
    // A module's message, its floats holding zero bytes (0.0 and 1.0), read whole.
    {
        // 0.0 is four zero bytes, so the length of such a message cannot be found by looking for a
        // terminator.
        const MissionSpawnAtMessage m(VxVec{0.0f, 1.0f, -2.5f}, 16384.0f);
        EXPECT_EQ(HashFromAtLiteral(m.Text()), MISSION_SPAWN_AT_KEY);
        ASSERT_TRUE(MissionSpawnAtRead(m.Text(), &at, &heading));
        EXPECT_EQ(at.y, 1.0f);
        EXPECT_EQ(at.z, -2.5f);
        EXPECT_EQ(heading, 16384.0f);
        // One sent while handling it is known too; the outer one still is.
        const MissionBinaryMessage inner(0xb57e8911, "\1\0\0\0", 4);
        u32 word = 0;
        EXPECT_TRUE(MissionMessageBytes(inner.Text(), &word, 4));
        EXPECT_EQ(word, 1u);
        // Four bytes are carried and sixteen asked for, so the read is refused rather than partly
        // filled.
        EXPECT_FALSE(MissionMessageBytes(inner.Text(), &at, 16));  // it carries four
        EXPECT_TRUE(MissionSpawnAtRead(m.Text(), &at, &heading));
    }
    // What a script wrote: the short form, and a value shorter than the
    // message, are refused without a byte past their end read; sixteen
    // characters are read as they stand.
    char literal[NAME_LITERAL_SIZE];
    AtLiteralWrite(literal, MISSION_SPAWN_AT_KEY);
    const std::string key(literal, NAME_LITERAL_SIZE);
    // The temporary block lives until the whole expression ends, so the pointer stays valid during
    // the call.
    EXPECT_FALSE(MissionSpawnAtRead(Exact(key).get(), &at, &heading));
    EXPECT_FALSE(MissionSpawnAtRead(Exact(key + "1 2 3").get(), &at, &heading));
    char bytes[16];
    EXPECT_TRUE(MissionMessageBytes(Exact(key + "abcdefghijklmnop").get(), bytes, 16));
    EXPECT_EQ(bytes[15], 'p');
    // A message whose values are no usable numbers spawns nothing.
    const MissionSpawnAtMessage bad(VxVec{std::nanf(""), 0.0f, 0.0f}, 0.0f);
    // All the bytes are there this time; the refusal comes from the NaN among the values.
    EXPECT_FALSE(MissionSpawnAtRead(bad.Text(), &at, &heading));
    EXPECT_FALSE(MissionSpawnAtRead("plain words", &at, &heading));
    EXPECT_FALSE(MissionSpawnAtRead(nullptr, &at, &heading));
}

}  // namespace
