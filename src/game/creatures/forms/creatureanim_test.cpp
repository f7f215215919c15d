/*
 * These tests build a small robot character from text, bind an animation instance to a creature
 * and check how requests, modes and body-part layers reach that instance. A test writes a slot
 * request into the creature, runs the update and reads back which group the instance plays. Other
 * tests step and pose the instance directly, reading the shared joint matrices or a sampled root.
 * The last one goes through creature creation and teardown with a registered character table. The
 * fixture holds the set, the definition and the creature, and the instance has to be released
 * before the base fixture shuts down.
 */
#include "game/creatures/forms/creatureanim.h"

#include <memory>
#include <string>

#include "chardef/charbase.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "chardef/instance_testkit.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/gametime.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"

namespace {

// The order of the groups matters, because the tests name them by number: idle is 0, walk 1, run 2
// and punch 3. A group inserted before these would shift the expected values. Run borrows the walk
// animation and punch the idle one, so two animation files are enough for four groups.
const char kRobot[] =
    "CHARACTER Robot\n"
    "  PATH chars\\robot\n"
    "  OBJECT robot\n"
    "  DEFINEJOINT waist 1\n"
    "  ANIMGROUP idle\n    ANIMENTRY idle idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "  ANIMGROUP walk\n    ANIMENTRY walk walk\n      BLEND 0\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "  ANIMGROUP run\n    ANIMENTRY run walk\n      BLEND 0\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "  ANIMGROUP punch\n    ANIMENTRY punch idle\n      BLEND 0\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "ENDCHARACTER\n";

// Holds one creature whose definition belongs to the fixture. The definition and its set are in
// place before the instance is bound, and tests fill in just the slots they need.
class CreatureAnimTest : public cdtest::InstanceTest {
protected:
    void SetUp() override {
        cdtest::InstanceTest::SetUp();
        ASSERT_EQ(Init({}), 1);
        set = LoadSet(kRobot, "chars/robot", "Robot",
                      {{"idle.an3", cdtest::MovingAnim(25)}, {"walk.an3", cdtest::MovingAnim(25, 100)}});
        ASSERT_NE(set, nullptr);
        def = std::make_unique<CharacterDef>();
        def->scale = 1.0f;
        def->animSet = set;
        // A slot left at zero would read as group 0, which is idle here, so each entry is marked
        // as having no animation before a test assigns its own.
        for (u32& s : def->animSlots) s = CHARACTER_SLOT_NONE;
        c = std::make_unique<Creature>();
        c->characterDef = def.get();
        GameFrameTime = 1.0f / 30.0f;
        ASSERT_TRUE(CreatureBindAnimInstance(c.get()));
    }
    void TearDown() override {
        // The null check serves a test that swaps in an instance of its own and clears the pointer
        // at its end. The release comes before the base teardown.
        if (c->animInstance) charbaseReleaseInstance(c->animInstance);
        cdtest::InstanceTest::TearDown();
    }
    AnimSet* set = nullptr;
    std::unique_ptr<CharacterDef> def;
    std::unique_ptr<Creature> c;
};

// The links run in sequence on one instance, so each result depends on the one before. Walk gives
// group 1, run 2 and idle 0; strafe_n has no group and leaves 0 playing; run then gives 2 again.
TEST_F(CreatureAnimTest, EachSlotPlaysTheGroupItsCharacterGives) {
    struct Link {
        const char* slot;
        s32 group;  // -1: the character has no animation for it
    } links[] = {{"walk", 1}, {"run", 2}, {"idle", 0}, {"strafe_n", -1}, {"run", 2}};
    def->animSlots[CharacterAnimSlotFind("idle")] = 0;
    def->animSlots[CharacterAnimSlotFind("walk")] = 1;
    def->animSlots[CharacterAnimSlotFind("run")] = 2;
    s32 playing = c->animInstance->current.group;
    for (const Link& l : links) {
        const int slot = CharacterAnimSlotFind(l.slot);
        ASSERT_GE(slot, 0) << l.slot;
        c->requestedAnim = slot;
        c->animRequestFlags = CB_ANIM_IMMEDIATE;
        CreatureAnimUpdate(c.get());
        if (l.group >= 0) playing = l.group;
        EXPECT_EQ(c->animInstance->current.group, playing) << l.slot;
        // The request flags are consumed even when the slot has no group, so a request that cannot
        // be met does not stay queued for the next frame.
        EXPECT_EQ(c->animRequestFlags, 0u);
    }
    // Slot 151 stands for no animation.
    c->requestedAnim = CREATURE_ANIM_NONE;
    CreatureAnimUpdate(c.get());
    EXPECT_EQ(c->animInstance->current.group, playing);
}

// Modes 1 to 4 name an instance outright, while 0 and 7 are decided by the creature's flags. Mode
// 0 gives the robot until the vehicle-form flag is set. Mode 7 with 1 in the drive-mode bits,
// which start at bit 6, gives the transformation model.
TEST_F(CreatureAnimTest, TheInstanceOfEachMode) {
    AnimInstance robot, vehicle, transform;
    c->animInstance = &robot;
    c->models.vehicleModelInstance = &vehicle;
    c->models.transformModelInstance = &transform;
    struct Case {
        s32 mode;
        u32 flags;
        AnimInstance* want;
    } cases[] = {{1, 0, &transform}, {2, 0, &transform}, {3, 0, &vehicle}, {4, 0, &robot},
                 {0, 0, &robot},     {0, CREATURE_VEHICLE_FORM, &vehicle}, {7, 1u << 6, &transform}};
    for (const Case& k : cases) {
        c->flags = k.flags;
        EXPECT_EQ(CreatureGetModeInstance(c.get(), k.mode), k.want) << k.mode;
    }
    // The pointer leads to a local of this test, and the fixture's teardown would otherwise try to
    // release it.
    c->animInstance = nullptr;
}

// Follows one layer through a full cycle: requested (3 with a pending mark), held (2), then free
// (0). The requests go through CreatureSetWeaponLayer, the mode acknowledges them, and
// CreatureUpdateWeaponLayers completes the step.
TEST_F(CreatureAnimTest, BodyPartLayersChangeOnceAndFreeUpAfterRest) {
    BodyPart arm{};
    arm.arm = 0;
    arm.attackClass = 2;
    arm.ints[0] = 3;
    arm.intCount = 1;
    def->bodyParts[0] = &arm;
    def->bodyPartCount = 1;
    CreatureBindBodyParts(c.get());
    CreatureBodyPartLayer& l = c->bodyParts[0];
    ASSERT_EQ(l.def, &arm);
    // The part's single joint number, 3, becomes bit 3 of the mask, so the value is 8. The same
    // bit is looked for in the instance's active layers below.
    EXPECT_EQ(l.jointBits, 1u << 3);
    CreatureSetWeaponLayer(c.get(), 0, 2);
    EXPECT_EQ(l.state, 3);  // raising, the request pending
    EXPECT_EQ(l.pending, 1);
    EXPECT_TRUE(c->animInstance->layersOn & (1u << 3));
    // A copy is kept because asking again for the state already requested must change nothing;
    // without that rule a request repeated each frame could restart the raise.
    const CreatureBodyPartLayer before = l;
    CreatureSetWeaponLayer(c.get(), 0, 2);
    EXPECT_EQ(l.state, before.state);
    EXPECT_EQ(l.pending, before.pending);
    // The mode names the layer's state: the request is taken and the raise,
    // having no animation of its own, is over at once.
    CreatureSetBodyPartMode(c.get(), 0, 2);
    EXPECT_EQ(l.pending, 0);
    CreatureUpdateWeaponLayers(c.get());
    EXPECT_EQ(l.state, 2);
    // Held (2) refuses anything but rest.
    CreatureSetWeaponLayer(c.get(), 0, 4);
    EXPECT_EQ(l.state, 2);
    // The mode frees it: it rests, and without a rest animation goes at once.
    CreatureSetBodyPartMode(c.get(), 0, 0);
    CreatureUpdateWeaponLayers(c.get());
    EXPECT_EQ(l.state, 0);
    EXPECT_FALSE(c->animInstance->layersOn & (1u << 3));
    // The part is a local, so the definition must let go of it before the test returns.
    def->bodyPartCount = 0;
    def->bodyParts[0] = nullptr;
}

// The break field starts at 2 and counts down. A minor robot goes 2, 1, 3 and stays at 3, while
// the player, a named robot and a vehicle form go 2, 1, 0 and stay at 0. The third call shows that
// both end values are stable.
TEST_F(CreatureAnimTest, OnlyMinorRobotsBreakApartOnTheSecondPass) {
    struct Case {
        u32 flags, flags2;
        u32 after;
    } cases[] = {{0, 0, 3}, {0, CREATURE_BEHAVIOUR_PLAYER, 0}, {CREATURE_NAMED_ROBOT, 0, 0}, {CREATURE_VEHICLE_FORM, 0, 0}};
    for (const Case& k : cases) {
        c->flags = k.flags;
        c->flags2 = k.flags2 | (2u << 5);
        CreatureBreakApart(c.get());
        EXPECT_EQ((c->flags2 & CREATURE_BREAK_FIELD) >> 5, 1u);
        CreatureBreakApart(c.get());
        EXPECT_EQ((c->flags2 & CREATURE_BREAK_FIELD) >> 5, k.after) << k.flags << " " << k.flags2;
        CreatureBreakApart(c.get());
        EXPECT_EQ((c->flags2 & CREATURE_BREAK_FIELD) >> 5, k.after);
    }
}

// The hook is a plain function with no state of its own, so what it saw is kept in a global that
// the test resets before use.
struct HookProbe {
    AnimInstance* instance = nullptr;
    int calls = 0;
};
HookProbe g_hookProbe;

// Element 13 is the vertical part of the joint's position. The user word arrives as an integer and
// is converted, so 50 raises the joint by 50 units.
void LiftJoint(AnimInstance* instance, VuMtx* joint, uintptr_t user, const VxQuat*) {
    g_hookProbe.instance = instance;
    ++g_hookProbe.calls;
    joint->m[13] += (f32)user;
}

// The pose mode picks the posing: the standard one is left to the locators'
// own reading and leaves the joint hooks queued; the custom one runs them
// into the shared joints and releases them.
TEST_F(CreatureAnimTest, CustomPosingRunsTheJointHooksOnceAndReleasesThem) {
    def->animSlots[CharacterAnimSlotFind("walk")] = 1;
    c->requestedAnim = CharacterAnimSlotFind("walk");
    c->animRequestFlags = CB_ANIM_IMMEDIATE;
    CreatureAnimUpdate(c.get());
    for (int f = 0; f < 5; ++f) charbaseUpdateInstance(c->animInstance, 1.0f / 30.0f);
    AnimInstance* in = c->animInstance;
    g_hookProbe = HookProbe{};
    ASSERT_EQ(charbaseAddJointHook(in, 0, LiftJoint, 50), 1);
    uintptr_t hooks[4];
    s32 joints[4];
    // Modes 1 and 3 both write no joints and leave the hook uncalled. The listing after mode 1
    // proves the hook is still queued, so the later call in mode 2 is the one that runs it.
    g_characterPoseMode = 1;
    EXPECT_EQ(CharacterPose(in), 0);
    EXPECT_EQ(g_hookProbe.calls, 0);
    EXPECT_EQ(charbaseListJointHooks(in, hooks, joints, 3), 1);
    g_characterPoseMode = 3;
    EXPECT_EQ(CharacterPose(in), 0);
    g_characterPoseMode = 2;
    EXPECT_EQ(CharacterPose(in), 2);
    // The mode is a global that outlives this test, so it is set to 1 again before the remaining
    // checks.
    g_characterPoseMode = 1;
    EXPECT_EQ(g_hookProbe.calls, 1);
    EXPECT_EQ(g_hookProbe.instance, in);
    EXPECT_EQ(charbaseListJointHooks(in, hooks, joints, 3), 0);
    // The walk's root runs from x = 100 one unit a frame; its second joint
    // stands 1 above the root and the hook lifted it by 50.
    const VuMtx* posed = charbaseGetJointMatrices();
    EXPECT_GE(posed[0].m[12], 100.0f);
    EXPECT_NEAR(posed[1].m[13], 51.0f, 1e-3f);
    // A second pose finds no hook left: the call count stays at 1 and the joint drops from 51 back
    // to 1, so the lift did not carry over in the shared buffer.
    CharacterPoseCustom(in);
    EXPECT_EQ(g_hookProbe.calls, 1);
    EXPECT_NEAR(charbaseGetJointMatrices()[1].m[13], 1.0f, 1e-3f);
}

TEST_F(CreatureAnimTest, TheRootOfAnEntryIsSampledAtItsTime) {
    def->animSlots[CharacterAnimSlotFind("walk")] = 1;
    c->requestedAnim = CharacterAnimSlotFind("walk");
    c->animRequestFlags = CB_ANIM_IMMEDIATE;
    CreatureAnimUpdate(c.get());
    AnimInstance* in = c->animInstance;
    for (int f = 0; f < 5; ++f) charbaseUpdateInstance(in, 1.0f / 30.0f);
    // This pose stores a root in the playback. Time then moves on by half a second without another
    // pose, so the stored root falls behind and the two values can be told apart.
    charbasePoseInstance(in, nullptr, nullptr, nullptr, CB_POSE_SAMPLE_ONLY, -1);
    // Later than the last pose: the sample follows the playback's time, not
    // the root the pose stored.
    charbaseUpdateInstance(in, 0.5f);
    VuVec root;
    CharacterSampleRoot(in, in->current.entry, &root);
    // The walk stands at x = 100 on frame 1 and gains one unit a frame, hence the subtraction:
    // frame 6 would give 105.
    EXPECT_NEAR(root.x, 100.0f + in->current.frame - 1.0f, 0.05f);
    EXPECT_GT(root.x, in->current.root[0]);
    CharacterSampleRoot(in, nullptr, &root);
    EXPECT_EQ(root.x, 0.0f);
}

// A robot made of a character with a vehicle form shows the models of its
// kind, named after its character, each playing its first group; its
// teardown gives every instance back.
TEST_F(CreatureAnimTest, CreationShowsTheFormModelsOfItsKind) {
    // Idle is deliberately checked as group 1 of the car, so a model merely left on group 0 would
    // fail. The transformation model's expected group also stands second.
    const std::string car = "CHARACTER WexBoltCar\n  PATH chars\\robot\n"
                            "  ANIMGROUP drive\n    ANIMENTRY drive walk\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                            "  ANIMGROUP idle\n    ANIMENTRY idle idle\n    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n";
    const std::string tran = "CHARACTER WexBoltTran\n  PATH chars\\robot\n"
                             "  ANIMGROUP transformfromvehicle\n    ANIMENTRY a walk\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                             "  ANIMGROUP transformfromrobot\n    ANIMENTRY b idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                             "ENDCHARACTER\n";
    AnimSet* carSet = LoadSet(car.c_str(), "chars/robot", "WexBoltCar",
                              {{"idle.an3", cdtest::MovingAnim(25)}, {"walk.an3", cdtest::MovingAnim(25, 100)}});
    AnimSet* tranSet = LoadSet(tran.c_str(), "chars/robot", "WexBoltTran",
                               {{"idle.an3", cdtest::MovingAnim(25)}, {"walk.an3", cdtest::MovingAnim(25, 100)}});
    ASSERT_NE(carSet, nullptr);
    ASSERT_NE(tranSet, nullptr);
    // The copy keeps the fixture's definition untouched. The kind and the names of the form models
    // follow from the name set here.
    CharacterDef wex = *def;
    wex.name = "WexBolt";
    wex.animSet = nullptr;
    wex.energy = 100;
    wex.mass = 100.0f;
    wex.loadState = CHARACTER_LOADED;
    for (s32& w : wex.weaponTypes) w = 70;
    // The table and the definition it points to are locals registered globally, so the
    // registration is withdrawn before they go out of scope.
    CharacterDefTable table{};
    table.defs[table.count++] = &wex;
    CharacterDefTableSet(&table);
    // The robots' bodies come from a physics heap of the test's own.
    constexpr size_t kKit = 4u << 20;
    // The reserve is 4 << 20, or 4,194,304 bytes. It has to outlast both creatures, which is why
    // they live in an inner block that closes before the release.
    u8* kit = static_cast<u8*>(OsLowMemReserve(kKit));
    ASSERT_NE(kit, nullptr);
    VxPtr32<u8> kitCursor = kit, kitEnd = kit + kKit;
    ASSERT_EQ(RigoHeapInit(&kitCursor, &kitEnd), 0);
    {
        Creature robot;
        CreatureCreate(&robot, 0, 0, 0);
        EXPECT_EQ(robot.characterKind, KIND_WEXBOLT);
        EXPECT_EQ(robot.models.vehicleModelSet, carSet);
        EXPECT_EQ(robot.models.transformModelSet, tranSet);
        ASSERT_NE(robot.models.vehicleModelInstance, nullptr);
        ASSERT_NE(robot.models.transformModelInstance, nullptr);
        EXPECT_EQ(robot.models.vehicle2ModelInstance, nullptr);
        EXPECT_EQ(robot.models.vehicleModelInstance->current.group, 1);    // idle
        EXPECT_EQ(robot.models.transformModelInstance->current.group, 1);  // transformfromrobot
        CreatureDestroy(&robot);
        EXPECT_EQ(robot.models.vehicleModelInstance, nullptr);
        EXPECT_EQ(robot.models.transformModelInstance, nullptr);
        EXPECT_EQ(robot.models.vehicleModelSet, nullptr);
        // A kind without such models (the drone of kind 17) shows none.
        wex.name = "VyriumDrone";
        Creature drone;
        CreatureCreate(&drone, 0, 0, 0);
        EXPECT_EQ(drone.models.vehicleModelInstance, nullptr);
        EXPECT_EQ(drone.models.transformModelInstance, nullptr);
        CreatureDestroy(&drone);
        CharacterDefTableSet(nullptr);
    }
    // Clears address-sanitizer marks the heap may have left on the range before the memory is
    // handed back.
    VX_UNPOISON(kit, kKit);
    OsLowMemRelease(kit, kKit);
}

}  // namespace
