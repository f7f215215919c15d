/*
 * Checks what a hit costs a creature and what follows from it: filtered damage, pushback, score,
 * the death flag and scenery tipped over. The tests build creatures through one fixture, write the
 * hit fields straight onto them, call a damage function and read the result back from the
 * creature, the score or the box. The tipping test goes in through the body's stand-on callback
 * instead. No test steps a simulation, so expected numbers come straight from the calls. The score
 * is global, so gains are measured as differences.
 */
#include "game/creatures/combat/creaturedamage.h"

#include <gtest/gtest.h>

#include <memory>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/shell/gamestate.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/toolkit/material.h"

namespace {

using creaturetest::CreatureTest;

class CreatureDamageTest : public CreatureTest {
protected:
    // The base fixture comes first, then the definition is cleared, so a test depends only on the
    // fields it sets itself.
    void SetUp() override {
        CreatureTest::SetUp();
        def = std::make_unique<CharacterDef>();
        *def = CharacterDef{};
    }
    // Victims hold a plain pointer to the fixture's definition, so all victims of one test share
    // it. The default energy of 1500 is part of the sums in the filter table.
    Creature* Victim(s32 kind, f32 energy = 1500.0f) {
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 2000.0f);
        CreatureSetEnergy(c, energy);
        c->characterDef = def.get();
        c->characterKind = kind;
        return c;
    }
    std::unique_ptr<CharacterDef> def;
};

TEST_F(CreatureDamageTest, FiltersByVictimKindAndBlow) {
    // The recorded column becomes the physics record's damage for this frame. In the two
    // small-floor rows of mode 2 the victim has 1500 energy and a recorded energy of 1000: a hit
    // of 3000 is cut to 1400, leaving 100, while a hit of 200 passes whole.
    struct Case {
        const char* what;
        s32 kind, type, mode;
        bool player;
        f32 recorded, in, out;
        s32 levelOut;  // -1: not checked
    } cases[] = {
        {"slam on anyone", KIND_NONE, 31, 0, false, 0.0f, 300.0f, 0.0f, -1},
        {"slam on the player", KIND_TAMBER, 30, 0, true, 0.0f, 300.0f, 0.0f, -1},
        {"plain hit", KIND_NONE, 12, 0, false, 0.0f, 300.0f, 300.0f, -1},
        {"drone car takes the record's damage", 18, 12, 0, false, 40.0f, 300.0f, 40.0f, -1},
        {"turret against a fist", KIND_WRENLOCK_TURRET, 22, 0, false, 55.0f, 300.0f, 0.0f, 0},
        {"turret against a thrown crate", KIND_WRENLOCK_TURRET, 5, 0, false, 55.0f, 300.0f, 55.0f, 0},
        {"kind 7 shielded in mode 0", KIND_CORVATH, 12, 0, false, 0.0f, 300.0f, 0.0f, 0},
        {"kind 7 player untouched", KIND_CORVATH, 12, 0, true, 0.0f, 300.0f, 300.0f, -1},
        {"kind 7 mode 2 keeps above its floor", KIND_CORVATH, 12, 2, false, 0.0f, 3000.0f, 1400.0f, -1},
        {"kind 7 mode 2 small hit", KIND_CORVATH, 12, 2, false, 0.0f, 200.0f, 200.0f, -1},
        {"kind 22 mode 1 heavy", 22, 5, 1, false, 80.0f, 300.0f, 0.0f, 2},
        {"kind 22 mode 4 nothing", 22, 12, 4, false, 80.0f, 300.0f, 0.0f, 0},
        {"kind 10 in its vehicle", KIND_MURKAN, 12, 0, false, 0.0f, 300.0f, 0.0f, 0},
    };
    // Each row gets a new creature, because the filter may rewrite the hit level and other state.
    for (const Case& k : cases) {
        Creature* c = Victim(k.kind);
        if (k.player) c->flags2 |= CREATURE_BEHAVIOUR_PLAYER, c->notPlayer = 0;
        if (k.kind == KIND_MURKAN) c->flags |= CREATURE_VEHICLE_FORM;
        c->hitType = k.type;
        // Starting at 3 makes the expected levels 0 and 2 show up as changes made by the filter.
        c->hitLevel = 3;
        c->specialState.mode = (u32)k.mode;
        c->specialState.recordedEnergy = 1000.0f;  // kind 7's floor energy
        c->body.physObj.damageThisFrame = k.recorded;
        f32 d = k.in;
        CreatureFilterDamage(c, &d);
        EXPECT_FLOAT_EQ(d, k.out) << k.what;
        if (k.levelOut >= 0) {
            EXPECT_EQ(c->hitLevel, k.levelOut) << k.what;
        }
    }
}

TEST_F(CreatureDamageTest, ShockwaveOnABlockerPushesItBack) {
    Creature* c = Victim(KIND_NONE);
    c->hitType = 37;
    c->hitLevel = 2;
    c->flags4 |= CREATURE_POSE_BLOCKING;
    // The hit lies on the -X side of a creature at the origin, so being pushed away from it must
    // show as velocity along +X.
    c->body.physObj.hitPoint = VuVec(-4.0f, 0.0f, 0.0f);
    f32 d = 250.0f;
    CreatureFilterDamage(c, &d);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(c->hitLevel, 0);
    EXPECT_NEAR(c->body.velocity.x, 2.0f, 1e-4f);
}

TEST_F(CreatureDamageTest, RecoilPointsOncePerDueHit) {
    Creature* c = Victim(KIND_NONE);
    g_gameState.SetScore(0);
    struct Case {
        s32 slot;
        bool due;
        s32 gain;
    } cases[] = {{ANIM_SLOT_RECOIL2, true, 100}, {ANIM_SLOT_RECOIL2, false, 0}, {42, true, 200},
                 {ANIM_SLOT_FLYBACKINAIR, true, 150}, {7, true, 0}};
    // One creature runs through all rows, so their order matters: the second row sets no flag and
    // gains 0 only if the first award used the flag up. Slot 7 is due and still earns nothing.
    for (const Case& k : cases) {
        if (k.due) c->flags3 |= CREATURE_RECOIL_AWARD_DUE;
        const s32 before = g_gameState.Score();
        CreatureAwardRecoilPoints(k.slot, c);
        EXPECT_EQ(g_gameState.Score() - before, k.gain) << k.slot;
    }
    // The player's robot earns nothing, and the kill shortcut takes its
    // energy and marks it down.
    Creature* p = Victim(KIND_TAMBER);
    p->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
    p->flags3 |= CREATURE_RECOIL_AWARD_DUE;
    // Read afresh, since the rows above have already left 100 + 200 + 150 = 450 points on the
    // score.
    const s32 before = g_gameState.Score();
    CreatureKillNow(p);
    EXPECT_EQ(g_gameState.Score(), before);
    EXPECT_LE(CreatureGetEnergy(p), 0.0f);
    EXPECT_TRUE(p->flags2 & CREATURE_DOWN);
}

TEST_F(CreatureDamageTest, DeathEffectOnceAtItsTime) {
    Creature* c = Victim(KIND_NONE);
    // With no effect to play, the done flag must still be set; progress 1.0 is past the 0.5 set
    // below.
    def->deathVfx = CREATURE_DEATH_VFX_NONE;
    def->deathVfxTime = 0.5f;
    CreatureDeathVfx(c);  // no animation: progress 1.0
    EXPECT_TRUE(c->flags3 & CREATURE_DEATH_VFX_DONE);
}

TEST_F(CreatureDamageTest, AnUprightTippingObjectStoodOnFallsOver) {
    // Every row after the first changes one condition of the tipping case, so a failure points at
    // that condition.
    struct Case {
        const char* what;
        u16 material;     // the material's flag word
        u32 kind;
        f32 speed;        // the object's own linear speed
        VuVec robot;      // where the robot stands, the object at the origin
        bool tips;
    } cases[] = {
        {"stood on", 0x80, PHYSOBJ_KIND_MANAGED, 0.0f, VuVec(0.0f, 2.0f, 0.0f), true},
        {"no tip flag", 0x00, PHYSOBJ_KIND_MANAGED, 0.0f, VuVec(0.0f, 2.0f, 0.0f), false},
        {"not scenery", 0x80, PHYSOBJ_KIND_PLAIN, 0.0f, VuVec(0.0f, 2.0f, 0.0f), false},
        {"moving", 0x80, PHYSOBJ_KIND_MANAGED, 1.5f, VuVec(0.0f, 2.0f, 0.0f), false},
        {"beside it", 0x80, PHYSOBJ_KIND_MANAGED, 0.0f, VuVec(2.0f, 1.0f, 0.0f), false},
    };
    for (const Case& k : cases) {
        Creature* c = Make(k.robot);
        RigidBody* box = RigidBody::CreateBox(50.0f, VuVec(0.5f, 0.5f, 0.5f));
        PhysObj record{};
        record.Init(box, k.kind, 0, "POST");
        // The record and the material are locals reached through user words, so both must live
        // until the stand-on call returns.
        box->userWord = reinterpret_cast<uintptr_t>(&record);
        Material m;
        m.surfaceFlags = k.material;
        box->geom->userWord = reinterpret_cast<uintptr_t>(&m);
        box->mass->linearVelocity = VuVec(k.speed, 0.0f, 0.0f);
        // The controller reports what it stands on.
        c->body.OnStandOn(box);
        const VuVec spin = box->mass->angularVelocity;
        EXPECT_NEAR(spin.x, k.tips ? 5.0f : 0.0f, 1e-5f) << k.what;  // about its own X axis
        EXPECT_EQ(spin.y, 0.0f) << k.what;
        delete box;
    }
}

}  // namespace
