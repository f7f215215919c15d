#include "game/creatures/combat/creaturemelee.h"

#include <memory>

#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/world/records/impactdefs.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

using creaturetest::CreatureTest;

class MeleeTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // Each melee class does as much damage as its number: the victim's
        // last damage names the class that struck.
        for (u32 k = 21; k <= 32; ++k) GetImpactDef(k)->damage = (f32)k;
        g_creatureFrame = 100;
        CreatureSetHitIdCounter(7);
        def = std::make_unique<CharacterDef>();
        for (u32& s : def->animSlots) s = CHARACTER_SLOT_NONE;
        attacker = Make(VuVec(0.0f, 1.0f, 0.0f));  // heading 0: faces -Z
        attacker->characterDef = def.get();
        attacker->body.physObj.SetSide(1);
        front = Make(VuVec(0.0f, 1.0f, -2.5f));
        behind = Make(VuVec(0.0f, 1.0f, 3.0f));
        attacker->modelMatrix = attacker->body.matrix;
    }
    void TearDown() override {
        ImpactDefsClear();
        CreatureTest::TearDown();
    }
    // A GENERAL event of the robot's animation with its datum.
    u8 Fire(u32 event, f32 a = 0.0f, f32 b = 0.0f, f32 c = 0.0f, const VuMtx* pose = nullptr) {
        datum = GeneralPoiData{event, a, b, c};
        poi = ActivePoi{};
        poi.data = reinterpret_cast<uintptr_t>(&datum);
        return CreatureAnimEvent(attacker, pose, &poi, pose);
    }
    // The request the weapons step builds from the fist: one sphere there.
    MeleeHitRequest Punch(s32 attackType, s32 spheres = 1) {
        MeleeHitRequest r{};
        r.force = 20.0f;
        r.radius = 1.0f;
        r.damage = 1.0f;
        r.attackType = attackType;
        r.sphereCount = spheres;
        r.buildingRow = -1;
        r.soundIndex = -1;
        r.hitId = (u16)CreatureNextHitId();  // a new blow each time
        const VuVec fist = VuVec(attacker->events[EVENT_RIGHTFIST].matrix.m[12], attacker->events[EVENT_RIGHTFIST].matrix.m[13],
                                 attacker->events[EVENT_RIGHTFIST].matrix.m[14]);
        for (s32 i = 0; i < spheres; ++i) r.spheres[i] = MeleeSphere{fist, 1.0f, 0};
        return r;
    }
    std::unique_ptr<CharacterDef> def;
    Creature* attacker = nullptr;
    Creature* front = nullptr;
    Creature* behind = nullptr;
    GeneralPoiData datum{};
    ActivePoi poi{};
};

TEST_F(MeleeTest, StampsAreCurrentForTwoFramesAndKeepTheirIdWhileFiring) {
    CreatureEventRecord r;
    CreatureEventStamp(&r);
    EXPECT_EQ(r.stamp, 101u);
    EXPECT_EQ(r.hitId, 7);
    EXPECT_TRUE(r.eventFlags & 1);
    struct Case {
        u32 frame;
        bool current;
    } cases[] = {{99, false}, {100, true}, {101, true}, {102, false}};
    for (const Case& k : cases) {
        g_creatureFrame = k.frame;
        EXPECT_EQ(CreatureEventCurrent(r), k.current) << k.frame;
    }
    // Fired again the next frame: the same firing, no longer new.
    g_creatureFrame = 101;
    CreatureEventStamp(&r);
    EXPECT_EQ(r.hitId, 7);
    EXPECT_FALSE(r.eventFlags & 1);
    // After a frame's gap: a new firing.
    g_creatureFrame = 104;
    CreatureEventStamp(&r);
    EXPECT_EQ(r.hitId, 8);
    EXPECT_TRUE(r.eventFlags & 1);
}

TEST_F(MeleeTest, APunchHitsInFrontWithinReachAndMissesBehind) {
    VuMtx pose = VxMtxIdentity;
    pose.SetTrans(VxVec{0.0f, 0.0f, -2.0f});  // the fist's joint, ahead of the robot
    ASSERT_EQ(Fire(EVENT_RIGHTFIST, 0, 0, 0, &pose), 1);
    EXPECT_TRUE(CreatureEventCurrent(attacker->events[EVENT_RIGHTFIST]));
    MeleeHitRequest r = Punch(0);
    CreatureApplyMeleeHits(attacker, &r);
    EXPECT_EQ(front->body.physObj.lastDamage, 21.0f);
    EXPECT_EQ(behind->body.physObj.damageThisFrame, 0.0f);
    EXPECT_EQ(attacker->body.physObj.damageThisFrame, 0.0f);
    // The same blow does not strike twice: a second request of its id
    // leaves the one it hit alone.
    front->body.physObj.lastDamage = 0.0f;
    CreatureApplyMeleeHits(attacker, &r);
    EXPECT_EQ(front->body.physObj.lastDamage, 0.0f);
    // Without a pose the fist is dropped.
    EXPECT_EQ(Fire(EVENT_LEFTFIST), 0);
}

TEST_F(MeleeTest, ClassesByAttackSpheresAndSlams) {
    VuMtx pose = VxMtxIdentity;
    pose.SetTrans(VxVec{0.0f, 0.0f, -2.0f});
    Fire(EVENT_RIGHTFIST, 0, 0, 0, &pose);
    struct Case {
        s32 attackType, spheres;
        f32 cls;
    } cases[] = {{0, 1, 21}, {1, 1, 22}, {2, 1, 23}, {5, 1, 24}, {6, 1, 25}, {7, 1, 26},
                 {1, 2, 28}, {2, 2, 29}, {7, 2, 27}};
    for (const Case& k : cases) {
        MeleeHitRequest r = Punch(k.attackType, k.spheres);
        CreatureApplyMeleeHits(attacker, &r);
        EXPECT_EQ(front->body.physObj.lastDamage, k.cls) << k.attackType << " x" << k.spheres;
    }
    // While a slam is current every request strikes with the slam classes.
    VuMtx slam = VxMtxIdentity;
    Fire(EVENT_SLAM, 0, 0, 0, &slam);
    for (const Case& k : {Case{0, 1, 30}, Case{1, 3, 31}, Case{2, 1, 32}}) {
        MeleeHitRequest r = Punch(k.attackType, k.spheres);
        CreatureApplyMeleeHits(attacker, &r);
        EXPECT_EQ(front->body.physObj.lastDamage, k.cls) << k.attackType;
    }
}

TEST_F(MeleeTest, MaxBlowRaisesTheSoundAndRadiusDoubles) {
    VuMtx pose = VxMtxIdentity;
    pose.SetTrans(VxVec{0.0f, 0.0f, 0.3f});  // 2.8 from the victim: beyond 0.5 and its size, within 1
    Fire(EVENT_RIGHTFIST, 0, 0, 0, &pose);
    MeleeHitRequest miss = Punch(1);
    miss.radius = 0.5f;
    CreatureApplyMeleeHits(attacker, &miss);
    EXPECT_EQ(front->body.physObj.damageThisFrame, 0.0f);
    MeleeHitRequest r = Punch(2);
    r.radius = 0.5f;  // doubled for MAX: reaches
    r.soundIndex = 10;
    CreatureApplyMeleeHits(attacker, &r);
    EXPECT_EQ(front->body.physObj.lastDamage, 23.0f);
    EXPECT_EQ(r.soundIndex, 12);
    // A unit sphere ignores the request's radius.
    MeleeHitRequest u = Punch(0);
    u.radius = 100.0f;
    u.spheres[0].flags = MELEE_SPHERE_UNIT_RADIUS;
    u.spheres[0].factor = 0.1f;
    front->body.physObj.damageThisFrame = 0.0f;
    CreatureApplyMeleeHits(attacker, &u);
    EXPECT_EQ(front->body.physObj.damageThisFrame, 0.0f);
}

TEST_F(MeleeTest, FlailKeepsAtMostThreePoints) {
    VuMtx pose = VxMtxIdentity;
    Fire(EVENT_FLAIL, 2.0f, 0.0f, 0.0f, &pose);  // BEGIN
    for (int i = 0; i < 3; ++i) Fire(EVENT_FLAIL, 2.0f, 1.0f, 0.0f, &pose);  // MID
    const CreatureEventRecord& r = attacker->events[EVENT_FLAIL];
    EXPECT_EQ(r.params[2], 3.0f);
    EXPECT_EQ(r.params[0], 2.0f);
    EXPECT_FALSE(CreatureEventCurrent(r));  // only END and SOLO stamp
    Fire(EVENT_FLAIL, 2.0f, 2.0f, 0.0f, &pose);  // END
    EXPECT_TRUE(CreatureEventCurrent(r));
    const u16 id = r.hitId;
    Fire(EVENT_FLAIL, 0.0f, 4.0f, 0.0f, nullptr);  // RESET runs without a pose
    EXPECT_NE(r.hitId, id);
}

TEST_F(MeleeTest, AlternateAnimationSwapsTheSlotForTheCharacter) {
    def->animSlots[40] = 3;
    def->animSlots[41] = 5;  // the slot's "_alternate" form
    def->animSlots[42] = 6;
    ASSERT_EQ(Fire(EVENT_USEANIM, 42.0f, 2.0f), 1);  // UseAlternateAnim on slot 40
    EXPECT_EQ(def->animSlots[40], 6u);
    ASSERT_EQ(Fire(EVENT_USEANIM, 41.0f, 1.0f), 1);  // UseStandardAnim
    EXPECT_EQ(def->animSlots[40], 5u);
}

TEST_F(MeleeTest, FloorImpactStampsOnlyNearTheGround) {
    VuMtx pose = VxMtxIdentity;
    pose.SetTrans(VxVec{0.0f, -0.5f, 0.0f});  // the foot, near the slab's top
    attacker->modelMatrix = VxMtxIdentity;
    Fire(EVENT_FLOORIMPACT, 0, 0, 0, &pose);
    EXPECT_TRUE(CreatureEventCurrent(attacker->events[EVENT_FLOORIMPACT]));
    EXPECT_NEAR(attacker->events[EVENT_FLOORIMPACT].matrix.m[13], 0.0f, 1e-3f);
    g_creatureFrame += 5;
    pose.SetTrans(VxVec{0.0f, 3.0f, 0.0f});  // in the air
    Fire(EVENT_FLOORIMPACT, 0, 0, 0, &pose);
    EXPECT_FALSE(CreatureEventCurrent(attacker->events[EVENT_FLOORIMPACT]));
}

}  // namespace
