// The drawing's range test and what it feeds back (the drawn bit, the
// crowd's record of the player), the ground blob's size, the muzzle effects,
// the egg shield and the mirror image; the effects step's smoke, damage
// locator effects and low-energy puffs.
#include "game/creatures/draw/creaturedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "chardef/animinstance.h"
#include "chardef/animset.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/combat/creaturedamage.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/shell/fxhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelmanager.h"
#include "game/shell/levelrecord.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/vehicles/actors/aircraft.h"

// The renderer's special draws as the shield test watches them (creaturedrawvx_test.cpp).
void WatchSpecialDraws(const void** sink);
void RestoreSpecialDraws();

namespace {

using creaturetest::CreatureFormTest;

class DrawTest : public CreatureFormTest {
protected:
    void SetUp() override {
        CreatureFormTest::SetUp();
        def = std::make_unique<CharacterDef>();
        std::memset(static_cast<void*>(def.get()), 0, sizeof *def);
        def->scale = 1.0f;
        def->loadState = CHARACTER_LOADED;
        def->drawDistance = 200.0f;
        for (s32& j : def->jointSlots) j = -1;
        robot->characterDef = def.get();
        record = std::make_unique<LevelRecord>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
        g_currentLevel = record.get();
        ShellRenderHooks r = g_shellRender;
        r.cameraView = [](ShellViewCamera* out) { *out = ShellViewCamera{}; };  // at the origin
        ShellSetRenderHooks(&r);
    }
    void TearDown() override {
        g_currentLevel = nullptr;
        robot->characterDef = nullptr;
        CreatureFormTest::TearDown();
    }
    // Whether a draw at x from the camera reached the models (the drawn bit
    // is rewritten only then; nothing here shows on screen).
    bool DrawnAt(f32 x) {
        robot->body.PlaceAt(VuVec(x, 0.0f, 0.0f), 0);
        robot->flags2 |= CREATURE_DRAWN;
        CreatureDraw(robot, 0);
        return !(robot->flags2 & CREATURE_DRAWN);
    }
    std::unique_ptr<CharacterDef> def;
    std::unique_ptr<LevelRecord> record;
};

TEST_F(DrawTest, TheDrawRangeIsTheCreaturesOwnOrItsCharactersScaledByTheLevel) {
    record->drawRangeScale = 0.5f;  // range 200 reaches sqrt(0.5) x 200 = 141.4
    EXPECT_TRUE(DrawnAt(141.0f));
    EXPECT_FALSE(DrawnAt(142.0f));
    robot->drawRange = 100;
    EXPECT_TRUE(DrawnAt(70.0f));
    EXPECT_FALSE(DrawnAt(71.0f));
    // Hidden creatures are not drawn at any range.
    robot->flags2 |= CREATURE_HIDDEN;
    EXPECT_FALSE(DrawnAt(1.0f));
}

TEST_F(DrawTest, AnAirVehicleFormIsDrawnFarAndAWreckDrawsNothingButCounts) {
    auto air = std::make_unique<DDAirVehicle>();
    air->aircraft.body = carBody;
    air->active = 1;
    car.air = air.get();
    robot->flags |= CREATURE_VEHICLE_FORM;
    robot->drawRange = 10;
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{540.0f, 0.0f, 0.0f});
    carBody->SetTransform(m);
    robot->flags2 |= CREATURE_DRAWN;
    CreatureDraw(robot, 0);
    EXPECT_FALSE(robot->flags2 & CREATURE_DRAWN);  // reached: the model did not show
    EXPECT_TRUE(robot->flags & CREATURE_FORM_AT_DRAW);
    car.air = nullptr;
    // A wrecked ground form draws nothing and still counts as drawn.
    m.SetTrans(VxVec{5.0f, 0.0f, 0.0f});
    carBody->SetTransform(m);
    carVehicle.SetActive(false);
    carVehicle.SetWrecked(true);
    robot->flags2 &= ~CREATURE_DRAWN;
    CreatureDraw(robot, 0);
    EXPECT_TRUE(robot->flags2 & CREATURE_DRAWN);
    robot->flags &= ~CREATURE_VEHICLE_FORM;
}

TEST_F(DrawTest, TheGroundBlobKeepsItsSizeWithinItsLimitsAndIsAskedEveryFrame) {
    const struct {
        f32 size, expect;
    } cases[] = {{0.5f, 1.0f}, {35.0f, 20.0f}, {7.0f, 7.0f}};
    for (const auto& k : cases) {
        robot->shadowFade = 0.0f;
        robot->shadowSize = k.size;
        robot->flags |= CREATURE_SHADOW_BLOB;
        EXPECT_TRUE(DrawnAt(1.0f));
        EXPECT_FLOAT_EQ(robot->shadowSize, k.expect);
        EXPECT_GT(robot->shadowFade, 0.01f);
        EXPECT_FALSE(robot->flags & CREATURE_SHADOW_BLOB);
    }
    // Not asked again: the blob fades and the size is left alone.
    for (int i = 0; i < 120; ++i) DrawnAt(1.0f);
    EXPECT_LT(robot->shadowFade, 0.01f);
    robot->shadowSize = 0.5f;
    DrawnAt(1.0f);
    EXPECT_FLOAT_EQ(robot->shadowSize, 0.5f);
}

TEST_F(DrawTest, SmokeRunsHalfOfEvery64FramesWhileItsTimeLasts) {
    robot->smokeTime = 10.0f;
    int lit = 0;
    for (int i = 0; i < 128; ++i) {
        CreatureEffectsStep(robot);
        lit += (robot->smokeCounter & 0x10) ? 1 : 0;
    }
    EXPECT_EQ(lit, 64);
    // Spent time runs down to its floor and stops there.
    robot->smokeTime = -19.99f;
    CreatureEffectsStep(robot);
    CreatureEffectsStep(robot);
    EXPECT_FLOAT_EQ(robot->smokeTime, -19.99f - kDt);
}

// What the crowd was told of the player at the last draw.
struct PedRecord {
    VuVec at;
    f32 speed = 0.0f, size[3] = {};
    u16 heading = 0;
    int calls = 0;
};
PedRecord g_ped;

// The player's record in the crowd, before each draw: on foot at the body
// origin with its heading and the first, third and fourth values of its
// camera tuning row; in the vehicle form at the model's place with the
// second, fifth and sixth; a creature that is not the player tells nothing.
TEST_F(DrawTest, ThePlayerTellsTheCrowdItsPlaceSpeedAndTuningSizes) {
    g_creaturePedestrianPlayer = [](const VuVec& at, f32 speed, const f32 size[3], u16 heading) {
        g_ped.at = at, g_ped.speed = speed, g_ped.heading = heading, ++g_ped.calls;
        for (int i = 0; i < 3; ++i) g_ped.size[i] = size[i];
    };
    robot->cameraClass = 1;  // 6, 8, 1, 0.7, 0.4, 1
    robot->heading = 0x4000;
    robot->flags2 &= ~CREATURE_BEHAVIOUR_PLAYER;
    g_ped = PedRecord{};
    DrawnAt(5.0f);
    EXPECT_EQ(g_ped.calls, 0);
    robot->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
    DrawnAt(5.0f);
    ASSERT_EQ(g_ped.calls, 1);
    EXPECT_FLOAT_EQ(g_ped.at.x, CreatureBodyOrigin(robot).x);
    EXPECT_FLOAT_EQ(g_ped.at.y, CreatureBodyOrigin(robot).y);
    EXPECT_EQ(g_ped.heading, 0x4000);
    EXPECT_FLOAT_EQ(g_ped.speed, 0.2f + CreatureGetSpeed(robot) * 0.05f);
    EXPECT_FLOAT_EQ(g_ped.size[0], 6.0f);
    EXPECT_FLOAT_EQ(g_ped.size[1], 1.0f);
    EXPECT_FLOAT_EQ(g_ped.size[2], 0.7f);
    robot->flags |= CREATURE_VEHICLE_FORM;
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{7.0f, 0.0f, 0.0f});
    carBody->SetTransform(m);
    DrawnAt(5.0f);
    ASSERT_EQ(g_ped.calls, 2);
    EXPECT_FLOAT_EQ(g_ped.at.x, 7.0f);
    EXPECT_FLOAT_EQ(g_ped.size[0], 8.0f);
    EXPECT_FLOAT_EQ(g_ped.size[1], 0.4f);
    EXPECT_FLOAT_EQ(g_ped.size[2], 1.0f);
    robot->flags &= ~CREATURE_VEHICLE_FORM;
    robot->flags2 &= ~CREATURE_BEHAVIOUR_PLAYER;
    g_creaturePedestrianPlayer = nullptr;
}

// What the damage-effects test sees: the effects started and where, the
// slot moves, and the puffs.
struct DamageFxLog {
    std::vector<VuVec> started, puffs;
    std::vector<s32> moved;
    int playing = 1;
};
DamageFxLog* g_fxLog = nullptr;

// A hit armed a locator's record (its level counts down, its effect has a
// period of 0.25 s): the effect starts each time the count crosses a
// multiple of the period, not when it runs out, rides the locator while it
// plays and lets its slot go once it stopped; an unarmed locator shows
// nothing. The low-energy puff comes at a locator, next after a time that
// shrinks with the energy.
TEST_F(DrawTest, ADamagedLocatorRestartsItsEffectEachPeriodAndPuffsByItsEnergy) {
    const ShellFxHooks savedFx = g_shellFx;
    const CreatureDamageFxLinks savedLinks = g_creatureDamageFx;
    const CreatureDamageEffectsOps savedOps = g_creatureDamageEffects;
    int block = 0;
    def->damageEffects = &block;
    CreatureDamageEffectsOps ops = g_creatureDamageEffects;
    ops.locatorJoint = [](Creature*, const void*, s32 i, VuVec* out) {
        *out = VuVec((f32)i, 1.0f, 0.0f);
        return 1;
    };
    g_creatureDamageEffects = ops;
    static const int entry = 0;
    CreatureDamageFxLinks links{};
    links.locatorCount = [](const void*) { return 2; };
    links.period = [](const void*, u32 effect) { return effect == 4 ? 0.25f : 0.0f; };
    links.start = [](const void*, u32, const VuVec& at) {
        g_fxLog->started.push_back(at);
        return 7;
    };
    links.lowEnergy = [](const void*, f32 fraction, CreatureLowEnergyEntry* out) {
        if (fraction >= 0.5f) return 0;
        *out = CreatureLowEnergyEntry{0.5f, 2.0f, 0.5f, &entry};
        return 1;
    };
    links.emitLowEnergy = [](const void*, const VuVec& at) { g_fxLog->puffs.push_back(at); };
    g_creatureDamageFx = links;
    ShellFxHooks fx = g_shellFx;
    fx.vfxIsPlaying = [](s32) { return g_fxLog->playing; };
    fx.vfxSetPosition = [](s32 slot, const VxVec*) { g_fxLog->moved.push_back(slot); };
    ShellSetFxHooks(&fx);
    robot->maxEnergy = 1000.0f;
    CreatureSetEnergy(robot, 1000.0f);
    const struct {
        int playing;
        size_t starts;  // 0.6 s of count: crossings at 0.5 and 0.25, none at 0
        bool slotKept;
    } cases[] = {{1, 1, true}, {0, 2, false}};
    for (const auto& k : cases) {
        DamageFxLog log;
        log.playing = k.playing;
        g_fxLog = &log;
        robot->locators[0] = CreatureLocatorState{4, 0.6f, 0.6f, 0.25f, -1};
        robot->locators[1] = CreatureLocatorState{4, 0.0f, 0.0f, 0.25f, -1};
        for (int frame = 0; frame < 30; ++frame) CreatureEffectsStep(robot);
        ASSERT_EQ(log.started.size(), k.starts) << "playing " << k.playing;
        EXPECT_FLOAT_EQ(log.started[0].x, robot->body.GetPosition().x);  // locator 0, turned by the heading
        EXPECT_FLOAT_EQ(robot->locators[0].level, 0.0f);
        EXPECT_EQ(robot->locators[0].vfx, k.slotKept ? 7 : -1);
        EXPECT_EQ(robot->locators[1].vfx, -1);
        if (k.playing) {
            EXPECT_FALSE(log.moved.empty());
        }
        EXPECT_TRUE(log.puffs.empty());  // full energy: no puff
    }
    // A quarter of the energy: a puff at once, the next after
    // 250 / (0.5 x 1000) x (2.0 - 0.5) + 0.5 = 1.25 s.
    DamageFxLog log;
    g_fxLog = &log;
    CreatureSetEnergy(robot, 250.0f);
    robot->puffTime = 0.0f;
    CreatureEffectsStep(robot);
    EXPECT_EQ(log.puffs.size(), 1u);
    EXPECT_FLOAT_EQ(robot->puffTime, 1.25f);
    CreatureEffectsStep(robot);
    EXPECT_EQ(log.puffs.size(), 1u);
    g_fxLog = nullptr;
    def->damageEffects = nullptr;
    g_creatureDamageFx = savedLinks;
    g_creatureDamageEffects = savedOps;
    ShellSetFxHooks(&savedFx);
}

// The level's two shield specials, and the one the renderer was asked to draw.
int g_red = 0, g_blue = 0;
const void* g_drawnShield = nullptr;

std::vector<s32>& MovedEffects() {
    static std::vector<s32> moved;
    return moved;
}

TEST_F(DrawTest, AWeaponsStoppedMuzzleEffectFreesItsSlotAndAPlayingOneRidesItsMount) {
    const ShellFxHooks savedFx = g_shellFx;
    ShellFxHooks fx = g_shellFx;
    fx.vfxIsPlaying = [](s32 slot) { return slot == 3 ? 1 : 0; };
    fx.vfxSetMatrix = [](s32 slot, const VuMtx*) { MovedEffects().push_back(slot); };
    ShellSetFxHooks(&fx);
    MovedEffects().clear();
    g_creatureMountMatrix = [](Creature*, int where, int, VuMtx* out) {
        *out = VxMtxIdentity;
        return where == CREATURE_MOUNT_WEAPON ? 1 : 0;
    };
    for (WeaponDef& w : robot->weapons) {  // copies of the robot's with free slots, as their defaults leave them
        w.owner = robot;
        for (u16& h : w.muzzleEffectHandles) h = CREATURE_ATTACHED_NONE;
    }
    robot->weapons[3].owner = nullptr;  // an empty slot: its zero words are no effects
    std::memset(robot->weapons[3].muzzleEffectHandles, 0, sizeof robot->weapons[3].muzzleEffectHandles);
    const u16 playing = 3 << 10, stopped = (5 << 10) | (2 << 7);
    robot->weapons[1].muzzleEffectHandles[0] = playing;
    robot->weapons[1].muzzleEffectUsed[0] = 1;
    robot->weapons[2].muzzleEffectHandles[4] = stopped;
    robot->weapons[2].muzzleEffectUsed[4] = 1;
    g_creatureAttachedVfxCount = 2;
    for (int frame = 0; frame < 2; ++frame) EXPECT_TRUE(DrawnAt(1.0f));
    EXPECT_EQ(robot->weapons[2].muzzleEffectHandles[4], CREATURE_ATTACHED_NONE);
    EXPECT_EQ(robot->weapons[2].muzzleEffectUsed[4], 0);
    EXPECT_EQ(robot->weapons[1].muzzleEffectHandles[0], playing);
    EXPECT_EQ(robot->weaponVfxCounters[1][0], 2);  // one a draw
    EXPECT_EQ(g_creatureAttachedVfxCount, 1);
    EXPECT_EQ(MovedEffects(), (std::vector<s32>{3, 3}));
    g_creatureMountMatrix = nullptr;
    ShellSetFxHooks(&savedFx);
}

TEST_F(DrawTest, TheEggShieldIsRedForSideOneAndBlueForTheOthers) {
    int sceneStandIn = 0;
    LevelScenesClear();
    LevelScenesAdd(reinterpret_cast<VxScene*>(&sceneStandIn));
    ShellRenderHooks r = g_shellRender;
    r.specialFindFlags = [](VxScene*, const char* name, u32) -> ShellSpecial {
        if (std::strcmp(name, "redEggShield") == 0) return &g_red;
        if (std::strcmp(name, "blueEggShield") == 0) return &g_blue;
        return nullptr;
    };
    ShellSetRenderHooks(&r);
    CreatureEggShieldsLookUp();
    WatchSpecialDraws(&g_drawnShield);
    const struct {
        s32 side;
        f32 flash;
        u32 flags3;
        const void* expect;
    } cases[] = {
        {1, 0.5f, 0, &g_red},   {0, 0.5f, 0, &g_blue}, {2, 1.0f, 0, &g_blue}, {3, 0.5f, 0, &g_blue},
        {1, 0.01f, 0, nullptr},  // faded out
        {1, 0.5f, CREATURE_NO_SHIELD_FLASH, nullptr},
    };
    for (const auto& k : cases) {
        g_drawnShield = nullptr;
        def->side = k.side;
        robot->shieldFlash[1] = k.flash;
        robot->flags3 = k.flags3;
        CreatureDrawEggShield(robot);
        EXPECT_EQ(g_drawnShield, k.expect) << k.side << " " << k.flash;
    }
    RestoreSpecialDraws();
    LevelScenesClear();
    CreatureEggShieldsLookUp();
}

// What the mirror test sees of a draw: the matrix of every robot model
// draw and the light directions handed before each.
struct MirrorLog {
    std::vector<VuMtx> draws;
    std::vector<std::vector<VxVec>> lights;
};
MirrorLog* g_mirrorLog = nullptr;

// The robot's drawn reflection: with the mirror bit set and a body probe
// length of 0 or more, the robot is drawn again at its mirror matrix, lit
// with the y of its three light directions negated; otherwise once.
TEST_F(DrawTest, TheMirrorImageIsTheRobotAgainAtItsMirrorMatrixLitFromBelow) {
    // A robot model of no joints that draws whenever it is asked.
    int object = 0;
    AnimLod lod{};
    lod.object = &object;
    AnimSet set{};
    set.loadCount = 1;
    set.lodCount = 1;
    set.lods = &lod;
    AnimInstance instance{};
    instance.set = &set;
    instance.current.group = instance.incoming.group = -1;
    CharJointObjHooks objects{};
    objects.describe = [](void*, CharJointObj*) { return 1; };
    objects.draw = [](void*, const VuMtx* m, int, const s32*, const VuMtx*, VxAnimValues**) {
        g_mirrorLog->draws.push_back(*m);
        return 1;
    };
    charbaseSetJointObjHooks(&objects);
    ShellRenderHooks r = g_shellRender;
    r.storeDirectionalLights = [](const VxVec* d, const f32 (*)[3], int n) {
        g_mirrorLog->lights.emplace_back(d, d + n);
    };
    ShellSetRenderHooks(&r);
    // The level's light set is loaded: the creature hands its lights.
    int lightSet = 0;
    LevelManager manager(nullptr, nullptr);
    manager.lightSet = &lightSet;
    robot->animInstance = &instance;
    for (int i = 0; i < RTL_OBJECT_LIGHTS; ++i) robot->lights.direction[i] = {0.5f * (f32)i, -0.8f, 0.3f};
    VxMtxSetTranslation(&robot->mirrorMatrix, VxVecTemp(2.0f, -3.0f, 4.0f));
    const struct {
        u32 flags3;
        f32 probe;
        bool mirrored;
    } cases[] = {{CREATURE_DRAW_MIRROR, 0.0f, true}, {CREATURE_DRAW_MIRROR, 1.5f, true},
                 {CREATURE_DRAW_MIRROR, -1.0f, false}, {0, 0.0f, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.probe);
        MirrorLog log;
        g_mirrorLog = &log;
        robot->flags3 = k.flags3;
        robot->body.bodyProbeLength = k.probe;
        robot->flags2 &= ~CREATURE_DRAWN;
        CreatureDraw(robot, 0);
        EXPECT_TRUE(robot->flags2 & CREATURE_DRAWN);
        ASSERT_EQ(log.draws.size(), k.mirrored ? 2u : 1u);
        ASSERT_EQ(log.lights.size(), k.mirrored ? 2u : 1u);
        // The robot itself at its body origin, lit as its light record says.
        EXPECT_NEAR(log.draws[0].m[12], CreatureGetPosition(robot).x, 1e-4f);
        for (int i = 0; i < RTL_OBJECT_LIGHTS; ++i) EXPECT_FLOAT_EQ(log.lights[0][i].y, -0.8f);
        if (!k.mirrored) continue;
        for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(log.draws[1].m[e], robot->mirrorMatrix.m[e]) << e;
        for (int i = 0; i < RTL_OBJECT_LIGHTS; ++i) {
            EXPECT_FLOAT_EQ(log.lights[1][i].x, robot->lights.direction[i].x);
            EXPECT_FLOAT_EQ(log.lights[1][i].y, 0.8f);
            EXPECT_FLOAT_EQ(log.lights[1][i].z, 0.3f);
        }
    }
    g_mirrorLog = nullptr;
    robot->animInstance = nullptr;
    charbaseSetJointObjHooks(nullptr);
}

TEST(PlayerShadowViewCompute, LooksAlongTheLightAndReachesTheScreensGround) {
    VxSineTableInit();
    const VuVec player(10.0f, 5.0f, 20.0f);
    // Corner rays pointing down at 45 degrees: 7 units up, the ground is 7 away.
    VuVec corners[4];
    for (VuVec& c : corners) c = VuVec(0.7071068f, -0.7071068f, 0.0f);
    PlayerShadowAim aim;
    PlayerShadowViewCompute(player, 0.0f, 0.0f, 7.0f, corners, 1000.0f, &aim);
    EXPECT_NEAR(aim.eye.z - player.z, 400.0f, 1e-3f);
    EXPECT_NEAR(aim.rangeNear, 420.0f, 1e-3f);
    EXPECT_NEAR(aim.rangeFar, 17.0f, 1e-3f);
    // A corner that looks up leaves the reach to the camera's far value.
    corners[2] = VuVec(0.0f, 0.2f, 1.0f);
    PlayerShadowViewCompute(player, 90.0f, 0.0f, 7.0f, corners, 800.0f, &aim);
    EXPECT_NEAR(aim.rangeFar, 800.0f, 1e-3f);
    EXPECT_NEAR(aim.eye.Sub(player).Length(), 400.0f, 1e-2f);
    EXPECT_GT(std::fabs(aim.eye.y - player.y), 399.0f);  // pitched a quarter: straight above or below
}

}  // namespace
