/*
 * Checks the creature effect code that works from plain fields: the choice of a move sound by side
 * and size, the combat mode driven by request bits, and the test for which blows shake. Each test
 * builds a bare Creature, sets the few fields the function reads and compares the result. The
 * first two run through tables of cases on one shared object, so each case sets every input again.
 */
#include "game/creatures/creaturefx.h"

#include <gtest/gtest.h>

#include <memory>

#include "chardef/characterdef.h"
#include "game/creatures/creature.h"

namespace {

TEST(CreatureMoveSounds, SideAndSizePickTheRow) {
    struct Case {
        s32 side, size;
        s32 walk;  // index of the walk sound
        const char* name;
    } cases[] = {
        {SIDE_LUMARI, SIZE_LARGE, 0, "anim_lumari_lg_walk"},
        {SIDE_LUMARI, SIZE_SMALL, 1, "anim_lumari_sm_walk"},
        {SIDE_MORVAI, SIZE_LARGE, 2, "anim_morvai_lg_walk"},
        {SIDE_MORVAI, SIZE_MEDIUM, 3, "anim_morvai_sm_walk"},
        {SIDE_FRIEND, SIZE_LARGE, 0, "anim_lumari_lg_walk"},
        {SIDE_ENEMY, SIZE_MEDIUM, 1, "anim_lumari_sm_walk"},
    };
    auto def = std::make_unique<CharacterDef>();
    auto c = std::make_unique<Creature>();
    // The creature holds a plain pointer, so def is declared first and is destroyed after c.
    c->characterDef = def.get();
    for (const Case& k : cases) {
        def->side = k.side;
        def->size = k.size;
        const s32 i = CreatureMoveSound(c.get(), CREATURE_MOVE_SOUND_WALK);
        EXPECT_EQ(i, k.walk) << k.side << " " << k.size;
        EXPECT_STREQ(g_creatureMoveSoundNames[i], k.name);
        // The walk block starts at 0, so k.walk is also the bare offset and can be added to
        // another block: 45 + 3 = 48 for the small Morvai recoil.
        EXPECT_EQ(CreatureMoveSound(c.get(), CREATURE_MOVE_SOUND_RECOIL), CREATURE_MOVE_SOUND_RECOIL + k.walk);
    }
    // The single stop sound takes no offset.
    EXPECT_EQ(CreatureMoveSound(c.get(), CREATURE_MOVE_SOUND_STOP), CREATURE_MOVE_SOUND_STOP);
    EXPECT_STREQ(g_creatureMoveSoundNames[CREATURE_MOVE_SOUND_STOP], "Ald_FS_Stop");
    // Pins the last row, which would shift if a name were added or dropped anywhere above it.
    EXPECT_STREQ(g_creatureMoveSoundNames[48], "anim_morvai_sm_recoil");
}

TEST(CreatureModeSound, RequestBitsStepTheCombatMode) {
    auto c = std::make_unique<Creature>();
    CreatureSpecialState& g = c->specialState;
    struct Case {
        u32 mode, requests, modeOut;
    } cases[] = {
        {3, 0x2, 1}, {0, 0x30, 1}, {2, 0x30, 3}, {3, 0x30, 3}, {4, 0x30, 0}, {1, 0x20, 4}, {2, 0x0, 2},
    };
    for (const Case& k : cases) {
        g.mode = k.mode;
        g.requests = k.requests;
        CreatureModeSound(c.get());
        EXPECT_EQ(g.mode, k.modeOut) << k.mode << " " << k.requests;
        // Holds for these cases because none sends 0x10 without 0x20, which would be left pending.
        EXPECT_EQ(g.requests, 0u);
    }
}

TEST(CreatureHitShake, OnlyScoringMeleeBlowsShake) {
    auto c = std::make_unique<Creature>();
    c->body.physObj.Reset();
    c->hitType = 22;
    EXPECT_EQ(CreatureHitShake(c.get(), 1), 0);  // not marked as scoring
    c->body.physObj.flags1 |= PHYSOBJ_F1_SCORING;
    EXPECT_EQ(CreatureHitShake(c.get(), 0), 1);
    c->hitType = 28;
    EXPECT_EQ(CreatureHitShake(c.get(), 1), 0);
    // Back to a shaking type with the scoring bit still set, so only the drone kind can explain
    // the 0.
    c->hitType = 22;
    c->characterKind = KIND_ENERGY_DRONE;
    EXPECT_EQ(CreatureHitShake(c.get(), 1), 0);
}

}  // namespace
