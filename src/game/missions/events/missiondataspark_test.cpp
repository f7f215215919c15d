// The data spark without a physics world: the set-up waits for the second
// update and answers nothing before it; with no objects it reports nothing
// lost but is finished within that update; the keys it claims.
#include "game/missions/events/missiondataspark.h"

#include "game/missions/base/missionmessage.h"
#include "game/missions/events/events_testkit.h"
#include "game/world/managers/physman.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x2f582893;

using DataSparkTest = EventTest;

TEST_F(DataSparkTest, SetUpOnTheSecondUpdateAndNothingAnsweredBefore) {
    MissionDataSpark* d = Create<MissionDataSpark>(kType, "Spark", {Key(0x12cf3f6a, "30"), Key("breakable")});
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->watchTimer, 30.0f);
    EXPECT_TRUE(d->sparkFlags & SPARK_BREAKABLE);
    Frames(1);
    EXPECT_EQ(d->setUp, 0);
    EXPECT_FLOAT_EQ(Value(d, {0x95a5d336}), 0.0f);
    Frames(1);
    EXPECT_EQ(d->setUp, 1);
    EXPECT_FLOAT_EQ(Value(d, {0x95a5d336}), 30.0f);
    EXPECT_EQ(d->count, 0u);
    EXPECT_FLOAT_EQ(d->progress, 0.0f);
    EXPECT_FALSE(d->flags & MODULE_FINISHED);  // finished only inside the update that found nothing
}

TEST_F(DataSparkTest, KeysSetTheirFlagsAndClaimOnlyTheirOwn) {
    MissionDataSpark* d = Create<MissionDataSpark>(kType, "Spark");
    struct Case {
        u32 key;
        const char* value;
        bool claimed;
        u32 set, cleared;
    };
    const Case cases[] = {
        {0xc83fd157, "GREEN", true, SPARK_GREEN, SPARK_BLUE},
        {0xc83fd157, "BLUE", true, SPARK_BLUE, SPARK_GREEN},
        {0xc83fd157, "RED", true, 0, SPARK_BLUE | SPARK_GREEN},
        {0xb035e1c3, "", true, SPARK_COLOURED, 0},
        {0xb035e1c3, "0", true, 0, SPARK_COLOURED},
        {0x082fdbce, "", false, SPARK_PICKABLE, 0},
        {0x22e8ae1f, "", false, 0, SPARK_VIEW_TESTS},
        {0xc049f72d, "", true, SPARK_PINNED, 0},
    };
    for (const Case& k : cases) {
        const std::string text = Key(k.key, k.value);
        EXPECT_EQ(d->HandleKey(text.c_str(), k.key), k.claimed) << std::hex << k.key;
        if (k.set) {
            EXPECT_EQ(d->sparkFlags & k.set, k.set) << std::hex << k.key;
        }
        EXPECT_EQ(d->sparkFlags & k.cleared, 0u) << std::hex << k.key;
    }
    // A spawn without a physics world adds nothing.
    const MissionSpawnAtMessage message(VxVec{1, 2, 3}, 0.0f);
    EXPECT_TRUE(d->HandleKey(message.Text(), MISSION_SPAWN_AT_KEY));
    EXPECT_EQ(d->count, 0u);
}

// Objects as the set-up would have taken them in, the anchor at the last.
class DataSparkObjectsTest : public EventTest {
protected:
    MissionDataSpark* Spark(const std::vector<VxVec>& at, std::vector<std::string> words = {}) {
        MissionDataSpark* d = Create<MissionDataSpark>(kType, "Spark", words);
        d->setupDelay = 0;
        d->setUp = 1;
        for (const VxVec& p : at) {
            d->objects[d->count++] = DataSparkObject{kit.Body(p, 300.0f), 0xFFFF, 0, 0};
            d->anchor = VuVec(p.x, p.y, p.z);
        }
        return d;
    }
    BodyKit kit;
};

TEST_F(DataSparkObjectsTest, ObjectsAreLostWhenSpentOrCarriedOffWhileTheWatchRuns) {
    MissionDataSpark* d = Spark({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {Key(0x12cf3f6a, "30"), Key(0x174a9e34, Key(0xc9312364))});
    Frames(1);
    EXPECT_FLOAT_EQ(d->watchTimer, 30.0f - 3.0f * kFrame);  // once for each live object
    EXPECT_FLOAT_EQ(d->progress, 0.0f);
    kit.records[0]->SetEnergy(0.0f);
    Frames(1);
    EXPECT_TRUE(d->objects[0].state & DATASPARK_LOST);
    EXPECT_NEAR(d->progress, 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(d->watchTimer, 30.0f - 6.0f * kFrame);  // the spent one ran it down as it went
    BodyKit::Move(d->objects[1].body, VxVec{50.0f, 0.0f, 0.0f});  // 40 from the anchor
    Frames(1);
    EXPECT_TRUE(d->objects[1].state & DATASPARK_LOST);
    EXPECT_LT(kit.records[1]->energy, 0.0f);
    EXPECT_FLOAT_EQ(d->lastLost.x, 50.0f);
    EXPECT_EQ(d->pickupName, 0xc9312364u);  // not all gone yet
    PhysObjInstance gone{};
    gone.body = d->objects[2].body;
    d->OnPhysObjNotice(&gone);
    Frames(1);
    EXPECT_FLOAT_EQ(d->progress, 1.0f);
    EXPECT_EQ(d->pickupName, 0u);  // dropped once
    EXPECT_FLOAT_EQ(Value(d, {0x3bb22f68}), 1.0f);
    EXPECT_FLOAT_EQ(Value(d, {0x9cb55b5c}), 1.0f);  // the first object is lost
    Send(d, {Key(0x6033e358)});
    EXPECT_FLOAT_EQ(Value(d, {0x3bb22f68}), 0.0f);
}

TEST_F(DataSparkObjectsTest, TheFirstObjectsEnergyAgainstTheThreshold) {
    MissionDataSpark* d = Spark({{0, 0, 0}}, {Key(0x70050a2a, "100")});
    Frames(1);
    EXPECT_FLOAT_EQ(Value(d, {0xf54fbe27}), 300.0f / 400.0f);
    EXPECT_FLOAT_EQ(Value(d, {0x9cb55b5c}), 0.0f);
    kit.records[0]->SetEnergy(90.0f);
    EXPECT_FLOAT_EQ(Value(d, {0x9cb55b5c}), 1.0f);
}

// In the player's hands a watched object takes no damage but from hits and
// throws, which it takes a thousandfold (the scale table's largest).
TEST_F(DataSparkObjectsTest, AnObjectInThePlayersHandsTakesOnlyHitsAndThrows) {
    MissionDataSpark* d = Spark({{0, 0, 0}}, {Key(0x082fdbce)});
    static PhysObj* s_held;
    s_held = kit.records[0].get();
    s_held->scalars.Reset();
    ShellCreatureHooks c = g_shellCreature;
    c.heldObject = [](Creature*) { return s_held; };
    ShellSetCreatureHooks(&c);
    PlacePlayer(0.0f, 0.0f, 0.0f);
    Frames(1);
    EXPECT_TRUE(d->sparkFlags & SPARK_PICKED);
    for (int k = 0; k < IMPACTSCALAR_COUNT; ++k) {
        const bool kept = k == IMPACTSCALAR_THROWN || k == IMPACTSCALAR_COLLISION;
        EXPECT_FLOAT_EQ(s_held->scalars.Scale(k), kept ? 25.0f : 0.0f) << "class " << k;
    }
}

}  // namespace
