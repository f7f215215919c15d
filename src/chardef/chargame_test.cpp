// The game's character definitions: CREATURE blocks (defaults and keyword
// table), body parts, pickup spawns, a definition bound to a character
// loaded from a pack and played by slot, the creature point-of-interest
// data, creatures.cfg and ModCreTypes.cfg, and weapon definitions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "chardef/chargame_testkit.h"
#include "chardef/creaturepoi.h"
#include "vx2api/vxmath/vxtrig.h"

using namespace cdtest;

namespace {

using CharacterDefs = GameTest;

}  // namespace

// Plain's block holds nothing but a name and so shows the defaults. Wexbolt's block mixes valid,
// out-of-range and unknown values to show which are stored, clamped, replaced or dropped. Both
// come from one file, so their indices follow the order of the blocks.
TEST_F(CharacterDefs, CreatureBlocksTakeTheirDefaultsAndKeywords) {
    ASSERT_EQ(Init(), 1);
    ReadConfig("game.cfg",
               "CREATURE\n"
               "  CHARACTER Plain\n  ENDCHARACTER\n"
               "ENDCREATURE\n"
               "CREATURE\n"
               "  CHARACTER Wexbolt\n  ENDCHARACTER\n"
               "  VIEWANGLE 90\n"
               "  VIEWDISTANCE 70000\n"
               "  MINVIEWHEIGHT -40000\n"
               "  ENERGY 150\n"
               "  SIDE MORVAI\n"
               "  SIZE HUGE\n"
               "  MASS 2500\n"
               "  WEAPONTYPE Weapon2NonPlayer LASERBOLT\n"
               "  WEAPONTYPE Weapon1 NOSUCHGUN\n"
               "  ANIMCONTROL PickupBias always\n"
               "  ANIMCONTROL StrafeBackwardSpeed -4\n"
               "  ANIMCONTROL CanRunAfterJumping 0\n"
               "  ANIMCONTROL RecoilTypes 9 -1 2 3 4\n"
               "  ENABLEABILITY Jump DoubleJump\n"
               "  ENABLEABILITY SpecialFlail\n"
               "  SKIDEFFECT PFX_DUST 5 Grass\n"
               "  SKIDEFFECT PFX_SPARKS 9 Building\n"
               "  SKIDEFFECT PFX_NOPE 1 Mud\n"
               "  COMBONAME \"Big Hit\" VFX_BOOM Finisher VFX_NONE2 Last VFX_FLASH\n"
               "  PICKUPSPAWN TYPE PICKUP_ENERGY_25 PLAYERHEALTHMIN 10 PLAYERHEALTHMAX 90 MINSPAWN 1 MAXSPAWN 3\n"
               "  RECOILRUNOVERVELOCITIES 10 20 30 600 -5\n"
               "  IMPACTVELOCITY IMPACT_MELEESLAM_MAX 20 0.5\n"
               "  MELEEWEAPONRECOIL FLYBACK\n"
               "  DEATHVFX VFX_SPARK\n"
               "  FIRERATE 0\n"
               "<<<<<<< HEAD\n"
               "ENDCREATURE\n");
    // The marker line before the last ENDCREATURE is no keyword; it adds no definition and does
    // not undo the lines read before it.
    ASSERT_EQ(table_.count, 2);
    const CharacterDef* p = table_.defs[0];
    EXPECT_STREQ(p->name, "Plain");
    EXPECT_EQ(p->defIndex, 0);
    // The field is the cosine of half the view angle, so -1 is a half angle of 180 degrees: by
    // default the view covers the full circle.
    EXPECT_EQ(p->viewCosHalfAngle, -1.0f);
    EXPECT_EQ(p->viewDistance, 100);
    EXPECT_EQ(p->hearDistance, 50);
    EXPECT_EQ(p->maxViewHeight, 10);
    EXPECT_EQ(p->minViewHeight, -10);
    EXPECT_EQ(p->mass, 1000.0f);
    EXPECT_EQ(p->energy, 100);
    EXPECT_EQ(p->drawDistance, 150.0f);
    EXPECT_EQ(p->jumpPower, 5.0f);
    EXPECT_EQ(p->side, SIDE_FRIEND);
    EXPECT_EQ(p->abilities2, 0x80000u);
    for (s32 s : p->sounds) EXPECT_EQ(s, -1);
    ASSERT_EQ(p->skidEffectCount, 2);
    EXPECT_EQ(p->skidEffects[0].effect, 6u);
    EXPECT_EQ(p->skidEffects[0].parameter, 720);
    EXPECT_EQ(p->skidEffects[1].effect, 7u);
    // Weapon types are stored in pairs, the player's at twice the slot number and the non-player's
    // right after it. Index 4 is therefore the player's entry of slot 2.
    EXPECT_EQ(p->weaponTypes[0], 6);
    EXPECT_EQ(p->weaponTypes[1], 8);
    EXPECT_EQ(p->weaponTypes[4], 70);
    // Run-over velocities are stored multiplied by this factor, so they must not be compared with
    // the numbers in the text directly.
    EXPECT_FLOAT_EQ(p->runOverRecoilVelocities[1], 15.0f * 0.44694445f);
    EXPECT_EQ(p->impactVelocities[25].speed, 10.0f);  // IMPACT_MELEECOMBO_MED
    EXPECT_EQ(p->impactVelocities[25].lift, 0.3f);
    EXPECT_EQ(p->deathVfx, 175);
    EXPECT_EQ(p->animSet, nullptr);

    const CharacterDef* w = table_.defs[1];
    EXPECT_STREQ(w->name, "Wexbolt");
    // A full turn is 65536 angle units. VIEWANGLE 90 has a half angle of 45 degrees, which is
    // 65536 / 8 = 8192.
    EXPECT_FLOAT_EQ(w->viewCosHalfAngle, VxAngCos(8192));
    // 70000 is cut to 65535 and the -40000 of the view height is raised to -32000, instead of
    // wrapping in a narrower field.
    EXPECT_EQ(w->viewDistance, 65535);
    EXPECT_EQ(w->minViewHeight, -32000);
    // The energy is not kept as written: 150 comes out as 200.
    EXPECT_EQ(w->energy, 200);
    EXPECT_EQ(w->side, SIDE_MORVAI);
    EXPECT_EQ(w->size, SIZE_SMALL);
    EXPECT_EQ(w->mass, 2500.0f);
    EXPECT_EQ(w->weaponTypes[2], 6);  // slot 1, player: unchanged
    EXPECT_EQ(w->weaponTypes[3], 6);  // slot 1, non-player: LASERBOLT
    EXPECT_EQ(w->weaponFeedbackKind[1], 4);
    // Weapon1 without a Player or NonPlayer suffix sets both entries of slot 0. The unknown name
    // stores 70, the same number an unknown projectile gets in the weapon tests.
    EXPECT_EQ(w->weaponTypes[0], 70);
    EXPECT_EQ(w->weaponTypes[1], 70);
    // The word "always" is stored as a very large number, so the field stays a plain float for its
    // users.
    EXPECT_EQ(w->pickupBias, 100000.0f);
    // The sign is dropped: a backward speed written as -4 is stored as 4.
    EXPECT_EQ(w->strafeBackwardSpeed, 4.0f);
    // Plain shows the default of 0x80000. CanRunAfterJumping 0 removes that bit and SpecialFlail
    // adds 0x100, which leaves 0x100 alone.
    EXPECT_EQ(w->abilities2, 0x100u);  // run-after-jumping cleared, SpecialFlail set
    EXPECT_EQ(w->abilities, 0x4000u);   // one name per line: Jump only
    // Recoil types are clamped to 0..5, so 9 becomes 5 and -1 becomes 0.
    EXPECT_EQ(w->recoilTypes[0], 5);
    EXPECT_EQ(w->recoilTypes[1], 0);
    // The block's own skid lines replace the two defaults instead of following them, and the line
    // with the unknown particle name is dropped. That leaves two entries out of three lines.
    ASSERT_EQ(w->skidEffectCount, 2);
    EXPECT_EQ(w->blockFlags & 1, 1u);
    EXPECT_EQ(w->skidEffects[0].effect, 12u);
    EXPECT_EQ(w->skidEffects[0].surface, 2u);
    EXPECT_EQ(w->skidEffects[1].surface, 5u);
    // A line holds texts, each optionally followed by an effect word. The quotes keep the blank
    // inside the first text, and VFX_BOOM is then taken as its effect.
    EXPECT_STREQ(w->comboNames[0].text, "Big Hit");
    EXPECT_EQ(w->comboNames[0].vfx, 12);
    EXPECT_STREQ(w->comboNames[1].text, "Finisher");
    EXPECT_STREQ(w->comboNames[2].text, "VFX_NONE2");  // the unknown VFX word is the next text
    EXPECT_EQ(w->pickupSpawns[0].type, 2);
    // Health limits are written in percent and stored as fractions: 10 becomes 0.1.
    EXPECT_FLOAT_EQ(w->pickupSpawns[0].healthMin, 0.1f);
    EXPECT_EQ(w->pickupSpawns[0].maxCount, 3);
    // The limits apply before the factor: 600 is cut to 500 and then scaled, while -5 is raised to
    // 0.
    EXPECT_FLOAT_EQ(w->runOverRecoilVelocities[3], 500.0f * 0.44694445f);
    EXPECT_EQ(w->runOverRecoilVelocities[4], 0.0f);
    EXPECT_EQ(w->impactVelocities[32].speed, 20.0f);
    EXPECT_EQ(w->meleeWeaponRecoil, 2);
    EXPECT_EQ(w->deathVfx, 3);
    // A rate of 0 is replaced by the single precision epsilon, so the stored value is not zero.
    EXPECT_FLOAT_EQ(w->fireRate, 1.1920929e-07f);

    // Lookups.
    EXPECT_EQ(CharacterDefFind(&table_, "WEXBOLT"), w);
    EXPECT_EQ(CharacterDefIndex(&table_, "wexbolt"), 1);
    EXPECT_EQ(CharacterDefFind(&table_, "Nobody"), nullptr);
    EXPECT_EQ(CharacterDefGet(&table_, 1), w);
    EXPECT_EQ(CharacterDefGet(&table_, 2), nullptr);
    EXPECT_EQ(CharacterDefGet(&table_, CHARACTER_DEF_DEFAULT), nullptr);  // no DEFAULTCHAR
    // CHARACTER_DEF_DEFAULT is resolved through the game's default character name at the time of
    // the call, so the same index answers differently once that name is set.
    Game().defaultChar = "plain";
    EXPECT_EQ(CharacterDefGet(&table_, CHARACTER_DEF_DEFAULT), p);
    EXPECT_EQ(CharacterAnimSlotFind("Electrocuted"), 125);
    EXPECT_EQ(CharacterAnimSlotFind("WEAPONS_DOWN"), 150);
    EXPECT_EQ(CharacterAnimSlotFind("nope"), -1);
    EXPECT_EQ(CharacterNameToKind("q1draxmoor"), 8);
    EXPECT_EQ(CharacterNameToKind("Wexbolt07"), 4);
    // Compares pointers, not text: interning a known name in another case returns the string
    // already stored.
    EXPECT_EQ(CharacterNameIntern("PLAIN"), p->name);
}

// A block written from a definition reads back as the same definition:
// every field the writer covers, from the defaults and from a block that
// changes them.
TEST_F(CharacterDefs, AWrittenCreatureBlockReadsBackTheSame) {
    ASSERT_EQ(Init(), 1);
    VxSineTableInit();  // the view cone's cosine
    ReadConfig("game.cfg",
               "CREATURE\n  CHARACTER Plain\n  ENDCHARACTER\nENDCREATURE\n"
               "CREATURE\n"
               "  CHARACTER Wexbolt\n  ENDCHARACTER\n"
               "  VIEWANGLE 90\n  VIEWDISTANCE 700\n  HEARDISTANCEVEH 30\n  MINVIEWHEIGHT -40\n"
               "  ENERGY 1250\n  SIDE MORVAI\n  SIZE LARGE\n  MASS 2500\n  JUMPPOWER 7.25\n  YOFFSET -0.5\n"
               "  WEAPONTYPE Weapon1Player WEXBOLTMACHINEGUN Weapon2NonPlayer MISSILE\n"
               "  ANIMCONTROL WalkSpeed 4.5\n  ANIMCONTROL RunSpeed 9\n  ANIMCONTROL ClimbSpeedUp 3.125\n"
               "  ANIMCONTROL StrafeBackwardSpeed -4\n  ANIMCONTROL CanRunAfterJumping 0\n"
               "  ANIMCONTROL CanRunAfterFalling 1\n  ANIMCONTROL PickupBias never\n"
               "  ANIMCONTROL RecoilTypes 4 3 2 1 0\n"
               "  ENABLEABILITY Walk\n  ENABLEABILITY Run\n  ENABLEABILITY Jump\n  ENABLEABILITY SpecialFlail\n"
               "  TRANSFORMMETER 1 2 3\n  VEHICLEOFFSET 0 1.5 -2\n  PICKEDUPPOSITION 1 2 3\n"
               "  RECOILRUNOVERVELOCITIES 10 20 30 40 50\n  IMPACTVELOCITY IMPACT_MELEESLAM_MAX 20 0.5\n"
               "  MELEEWEAPONRECOIL MEDIUMRECOIL\n  FIRERATE 2.5\n"
               "ENDCREATURE\n");
    ASSERT_EQ(table_.count, 2);
    // Copied by value because the table is wiped below before the second reading.
    CharacterDef first[2] = {*table_.defs[0], *table_.defs[1]};
    // Both blocks go into one text in their old order, so each definition gets its former index
    // back.
    const std::string text = CreatureBlockText(&first[0]) + CreatureBlockText(&first[1]);
    EXPECT_EQ(CreatureBlockText(nullptr), "");
    std::memset(&table_, 0, sizeof table_);
    CharacterDefReset();
    ReadConfig("again.cfg", text);
    ASSERT_EQ(table_.count, 2) << text;
    for (int i = 0; i < 2; ++i) {
        const CharacterDef& a = first[i];
        const CharacterDef& b = *table_.defs[i];
        SCOPED_TRACE(a.name);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.side, b.side);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.energy, b.energy);
        // The cosine has to be turned into an angle for the text and back again on reading, so
        // only an approximate match can be expected.
        EXPECT_NEAR(a.viewCosHalfAngle, b.viewCosHalfAngle, 1e-3f);
        EXPECT_EQ(a.viewDistance, b.viewDistance);
        EXPECT_EQ(a.hearDistanceVehicle, b.hearDistanceVehicle);
        EXPECT_EQ(a.minViewHeight, b.minViewHeight);
        EXPECT_EQ(a.maxViewHeight, b.maxViewHeight);
        EXPECT_EQ(a.abilities, b.abilities);
        EXPECT_EQ(a.abilities2, b.abilities2);
        EXPECT_EQ(a.meleeWeaponRecoil, b.meleeWeaponRecoil);
        for (int k = 0; k < 2 * CHARACTER_WEAPON_SLOTS; ++k) EXPECT_EQ(a.weaponTypes[k], b.weaponTypes[k]) << k;
        for (int k = 0; k < CHARACTER_RECOIL_TYPES; ++k) {
            EXPECT_EQ(a.recoilTypes[k], b.recoilTypes[k]);
            // These are stored scaled, so writing has to undo the factor and reading applies it
            // again; rounding may change the last digits.
            EXPECT_NEAR(a.runOverRecoilVelocities[k], b.runOverRecoilVelocities[k], 1e-4f);
        }
        for (int k = 0; k < CHARACTER_IMPACT_CLASSES; ++k) {
            EXPECT_EQ(a.impactVelocities[k].speed, b.impactVelocities[k].speed) << k;
            EXPECT_EQ(a.impactVelocities[k].lift, b.impactVelocities[k].lift) << k;
        }
        // Member pointers let one loop compare all these fields. A float added to the definition
        // is covered only when it is listed here.
        static f32 CharacterDef::* const kFloats[] = {
            &CharacterDef::mass, &CharacterDef::scale, &CharacterDef::yOffset, &CharacterDef::dieWait,
            &CharacterDef::drawDistance, &CharacterDef::recoilTimer, &CharacterDef::runSpeed, &CharacterDef::walkSpeed,
            &CharacterDef::strafeBackwardSpeed, &CharacterDef::climbSpeedUp, &CharacterDef::climbSpeedJumpIn,
            &CharacterDef::jumpPower, &CharacterDef::jumpSlamGravityScale, &CharacterDef::fallEntryHeightOffset,
            &CharacterDef::vehicleToRobotJumpVelocity, &CharacterDef::throwScale, &CharacterDef::pickupBias,
            &CharacterDef::fireRate, &CharacterDef::blockChance, &CharacterDef::speedStreak,
            &CharacterDef::flyBackUpForce, &CharacterDef::deathVfxTime};
        // The tolerance grows with the value: 0.25 for a mass of 2500, but no less than 0.0001 for
        // small values.
        for (f32 CharacterDef::* f : kFloats) EXPECT_NEAR(a.*f, b.*f, 1e-4f * std::max(1.0f, std::fabs(a.*f)));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.transformMeter[k], b.transformMeter[k]);
        EXPECT_EQ(a.vehicleOffset.y, b.vehicleOffset.y);
        EXPECT_EQ(a.vehicleOffset.z, b.vehicleOffset.z);
        EXPECT_EQ(a.pickedUpPosition.x, b.pickedUpPosition.x);
    }
}

// Each part names a file with a CREATURE block of its own, read while Walker's block is still
// open. Walker thus has index 0, and the parts follow in the order their files are read.
TEST_F(CharacterDefs, BodyPartsReadTheirFilesAndAnUnreadableOneIsDropped) {
    ASSERT_EQ(Init(), 1);
    Put("parts/gunarm.cfg", "CREATURE\n  CHARACTER WalkerLeftArm\n  ENDCHARACTER\nENDCREATURE\n");
    Put("parts/turret.cfg", "CREATURE\n  CHARACTER WalkerVehicleWeapon\n  ENDCHARACTER\nENDCREATURE\n");
    ReadConfig("game.cfg",
               "CREATURE\n"
               "  CHARACTER Walker\n  ENDCHARACTER\n"
               "  TRANSFORMINGBODYPART 3 LeftArm 7 9 parts\\gunarm.cfg Ranged\n"
               "  TRANSFORMINGBODYPART 1 LeftArm parts\\missing.cfg Melee\n"
               "  TRANSFORMINGBODYPART 2 Turret 5 parts\\turret.cfg\n"
               "ENDCREATURE\n");
    // Walker, the arm and the turret; the part whose file is missing adds no definition.
    ASSERT_EQ(table_.count, 3);
    const CharacterDef* w = table_.defs[0];
    EXPECT_STREQ(table_.defs[1]->name, "WalkerLeftArm");
    EXPECT_EQ(table_.defs[1]->defIndex, 1);
    // Of the three part lines only the arm is listed here. The missing file's part is dropped, and
    // the turret goes to vehicleWeaponPart instead.
    ASSERT_EQ(w->bodyPartCount, 1);
    const BodyPart* arm = w->bodyParts[0];
    EXPECT_STREQ(arm->name, "parts\\gunarm.cfg");
    EXPECT_EQ(arm->def, table_.defs[1]);
    // The line is split by position: the 3 before the part's place is the parameter, the 7 and 9
    // after it are the integers, then come the file and the attack word.
    EXPECT_EQ(arm->parameter, 3);
    EXPECT_EQ(arm->intCount, 2);
    EXPECT_EQ(arm->ints[1], 9);
    EXPECT_EQ(arm->arm, 0);
    EXPECT_EQ(arm->attackClass, 2);
    EXPECT_EQ(arm->value, 2.0f);
    ASSERT_NE(w->vehicleWeaponPart, nullptr);
    EXPECT_EQ(w->vehicleWeaponPart->def, table_.defs[2]);
    EXPECT_EQ(w->vehicleWeaponPart->arm, 2);
    // Dropping the part must leave exactly one report that names the file.
    EXPECT_EQ(ReportsWith("body part \"parts\\missing.cfg\" could not be read"), 1);
}

TEST_F(CharacterDefs, PickupSpawnRollsWithinItsEntries) {
    ASSERT_EQ(Init(), 1);
    ReadConfig("game.cfg",
               "CREATURE\n  CHARACTER Dropper\n  ENDCHARACTER\n"
               "  PICKUPSPAWN TYPE PICKUP_ENERGY_50 PLAYERHEALTHMIN 0 PLAYERHEALTHMAX 100 MINSPAWN 2 MAXSPAWN 2\n"
               "  PICKUPSPAWN CHANCE 50\n"
               "ENDCREATURE\n");
    const CharacterDef* d = table_.defs[0];
    s32 count = -1, type = -1;
    // Player health is passed as a fraction, so 0.5 lies inside the 0 to 100 percent of the first
    // entry. Type 3 is what PICKUP_ENERGY_50 is stored as.
    EXPECT_EQ(PickupSpawnRoll(d, 0, &count, &type, 0.5f), 1);
    EXPECT_EQ(type, 3);
    EXPECT_GE(count, 1);
    // A CHANCE alone does not make an entry usable: without a TYPE it yields nothing.
    EXPECT_EQ(PickupSpawnRoll(d, 1, &count, &type, 0.5f), 0);  // its type stayed 0: free
    EXPECT_EQ(PickupSpawnRoll(d, 5, &count, &type, 0.5f), 0);
    // An index past the entries returns 0 like an unused entry, but is also reported.
    EXPECT_EQ(ReportsWith("pickup spawn entry 5 refused"), 1);
    EXPECT_EQ(PickupSpawnRoll(d, -1, &count, &type, 0.5f), 0);
}

// Covers the path from text to pose: a definition and a character set are read separately,
// CharacterAnimBind links named slots to groups, and the slots then drive an instance whose joint
// positions reveal the frame in use.
TEST_F(CharacterDefs, ADefinitionBindsItsSlotsAndPlaysThemThroughRules) {
    ASSERT_EQ(Init(), 1);
    ReadConfig("game.cfg", "CREATURE\n  CHARACTER Walker\n  ENDCHARACTER\n  SCALE 2\nENDCREATURE\n");
    CharacterDef* def = table_.defs[0];
    AnimSet* set = LoadSet("CHARACTER Walker\n"
                           "  PATH chars\\walker\n"
                           "  OBJECT walker\n"
                           "  DEFINEPOI weapon1 1\n"
                           "  DEFINEJOINT waist 1\n"
                           "  ANIMGROUP idle\n    ANIMENTRY idle idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                           "  ANIMGROUP walk\n    ANIMENTRY walk walk\n"
                           "      NEXTANIM run BETWEEN 0.5 1.0 FROM 5 BLEND 0\n"
                           "    ENDANIMENTRY\n  ENDANIMGROUP\n"
                           "  ANIMGROUP run\n    ANIMENTRY run run\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                           "  ANIMGROUP death1\n    ANIMENTRY d idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                           "  ANIMGROUP death1_standard\n    ANIMENTRY ds idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
                           "ENDCHARACTER\n",
                           "chars/walker", "Walker",
                           {{"idle.an3", MovingAnim(25)}, {"walk.an3", MovingAnim(25, 100)},
                            {"run.an3", MovingAnim(25, 200)}});
    ASSERT_NE(set, nullptr);
    def->animSet = set;
    CharacterAnimBind(def, set);
    // Each word packs two tables. The low half at index n is the group that slot n plays; the high
    // half at index n is the slot that plays group n. The halves of one word are therefore
    // unrelated to each other.
    const u32* s = def->animSlots;
    // Groups are numbered in file order: idle 0, walk 1, run 2, death1 3 and death1_standard 4.
    EXPECT_EQ(s[1] & 0xFFFF, 0u);   // idle
    EXPECT_EQ(s[3] & 0xFFFF, 1u);   // walk
    EXPECT_EQ(s[4] & 0xFFFF, 2u);   // run
    EXPECT_EQ(s[29] & 0xFFFF, 4u);  // death1 plays its _standard form
    EXPECT_EQ(s[30] & 0xFFFF, 4u);
    EXPECT_EQ(s[13] & 0xFFFF, CHARACTER_SLOT_NONE);  // strafe_dodge_n
    EXPECT_EQ(s[0] & 0xFFFF, CHARACTER_SLOT_NONE);   // "none" is no group here
    EXPECT_EQ(s[1] >> 16, 3u);  // group 1 is played by slot 3
    EXPECT_EQ(s[4] >> 16, 30u); // group 4: the last slot binding it
    // Group 0 is idle, which slot 1 plays.
    EXPECT_EQ(s[0] >> 16, 1u);
    int bound = 0;
    for (u32 w : def->animSlots) bound += (w & 0xFFFF) != CHARACTER_SLOT_NONE;
    // The five are slots 1, 3, 4, 29 and 30; the two death slots share one group.
    EXPECT_EQ(bound, 5);
    // 0 is a valid index here, the first point defined, so an unused slot has to be recognised by
    // -1.
    EXPECT_EQ(def->poiSlots[0], -1);
    EXPECT_EQ(def->poiSlots[1], 0);
    EXPECT_EQ(def->jointSlots[1], 0);
    // The scale of 2 turns 0.3 into 0.6, so binding changes the set itself as well as the
    // definition.
    EXPECT_FLOAT_EQ(set->terrainA, 0.6f);  // times the definition's scale

    // Played by slot: walk, then run through walk's rule at phase 0.6 (FROM
    // 5, BLEND 0: at once), then twelve frames on.
    AnimInstance* in = charbaseCreateInstance(set);
    ASSERT_NE(in, nullptr);
    charbaseSetAnim(in, (int)(s[3] & 0xFFFF), CB_ANIM_IMMEDIATE);
    // Places walk by hand at frame 15 of 25, a phase of 0.6. That lies inside the rule's window of
    // 0.5 to 1.0, so the rule applies on the next call.
    in->current.accumulator = in->current.frame = 15.0f;
    in->current.phase = 0.6f;
    EXPECT_EQ(charbaseSetAnim(in, (int)(s[4] & 0xFFFF), 0), 2);
    EXPECT_EQ(in->current.frame, 5.0f);
    VuMtx joints[4];
    charbasePoseInstance(in, nullptr, joints, nullptr, 0, 4);
    // Run starts at 200 and moves one unit a frame, counted from frame 1: frame 5 gives 200 + 4 =
    // 204.
    EXPECT_NEAR(joints[0].m[12], 204.0f, 1e-2);
    // Twelve steps of 1/24 second advance twelve frames, from 5 to 17, and so give 200 + 16 = 216.
    for (int i = 0; i < 12; ++i) charbaseUpdateInstance(in, 1.0f / 24.0f);
    charbasePoseInstance(in, nullptr, joints, nullptr, 0, 4);
    EXPECT_NEAR(joints[0].m[12], 216.0f, 1e-2);
    EXPECT_NEAR(joints[1].m[13], 1.0f, 1e-3);
    // Back to walk below the window: a blend from frame 1.
    charbaseSetAnim(in, (int)(s[3] & 0xFFFF), 0);
    EXPECT_EQ(in->incoming.group, 1);
    in->blend = 0.5f;
    charbasePoseInstance(in, nullptr, joints, nullptr, 0, 4);
    // At half blend the outgoing run at 216 and the incoming walk at 100 average to 158.
    EXPECT_NEAR(joints[0].m[12], 0.5f * 216.0f + 0.5f * 100.0f, 0.05);
    // The instance plays from the set, so it is released before the definitions let go of their
    // sets.
    charbaseReleaseInstance(in);
    CharacterDefClearAnimSets(&table_);
    EXPECT_EQ(def->animSet, nullptr);
}

TEST_F(CharacterDefs, GeneralAndObjectDataAreParsedByTheirWords) {
    ASSERT_EQ(Init(), 1);
    // Each row is the text after the handler word and the event and three numbers it must produce.
    // SNAPROTATE turns degrees into angle units, so 90 becomes 90 * 65536 / 360 = 16384 and -45
    // becomes -8192. In the SHOOT row the unknown effect NOPE is stored as 175.
    struct Case {
        const char* line;
        u32 event;
        f32 a, b, c;
    } cases[] = {
        {"LEFTFIST COMBOMAX USE_OLD_HITID", 0, 7, 1234, 0},
        {"SNAPROTATE 90", 29, 16384, 0, 0},
        {"SNAPROTATE -45", 29, -8192, 0, 0},
        {"FLAIL", 21, 0, 0, 0},
        {"FLAIL MID WEAPONMAX", 21, 2, 1, 0},
        {"FLOORIMPACT LARGE 3 FORCECAMSHAKE", 9, 2, 3, 1},
        {"FLOORIMPACT", 9, 0, 0, 0},
        {"Transform LeftArm Melee", 22, -1, 0, 4},
        {"Transform RightArm Ranged Wexbolt", 22, 3, 1, 2},
        {"FINISHDAMAGE 10 NODAMAGECRE", 14, 10, 0, 1},
        {"sparks2 IGNORESPEED", 27, 1, 0, 0},
        {"SHOOT NORMALMED VFX_BOOM NOPE", 25, 1, 12, 175},
        {"UseAlternateAnim run", 23, 6, 2, 0},
        {"UseStandardAnim idle", 23, 2, 1, 0},
        {"STREAK3 END", 19, 1, 0, 0},
        {"POLEATTACK 1 2 3", 15, 1, 2, 3},
        // No known keyword, and no slot of that name: no event.
        {"NOSUCHEVENT 5", CREATURE_EVENT_NONE, 0, 0, 0},
        {"", CREATURE_EVENT_NONE, 0, 0, 0},
        {"UseStandardAnim nosuchslot", CREATURE_EVENT_NONE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Put("poi.txt", std::string("GENERAL ") + c.line + "\n");
        VxFPar* p = VxFParOpen("poi.txt");
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(VxFParGetLine(p));
        // The parser under test expects the handler word to be consumed already and starts with
        // the word after it.
        VxFParGetWord(p);  // the handler word
        ActivePoi a = {};
        GeneralPoiParse(p, &a);
        VxFParClose(p);
        const GeneralPoiData* d = reinterpret_cast<const GeneralPoiData*>(a.data);
        // Data is attached even when the line yields no event; such a record carries
        // CREATURE_EVENT_NONE, so users must check the event and not the pointer.
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_EQ(d->event, c.event) << c.line;
        EXPECT_EQ(d->a, c.a) << c.line;
        EXPECT_EQ(d->b, c.b) << c.line;
        EXPECT_EQ(d->c, c.c) << c.line;
    }
    // One report for each of the last three rows: the unknown keyword, the empty line and the
    // unknown slot.
    EXPECT_EQ(ReportsWith("no event stored"), 3);

    // The run side: a creature's record takes the parameters; without a
    // locator only the events that need none go on; a Transform with no
    // robot named is refused when no creature owns the instance.
    static f32 record[3];
    static int partModes = 0;
    // Starts from the test kit's table, so only the two hooks replaced below differ.
    CharGameHooks h = GameHooks();
    h.creatureEventRecord = [](void*, int, ActivePoi*, const VuMtx*) { return record; };
    h.creatureAnimEventPartMode = [](const VuMtx*, ActivePoi*, AnimInstance*) { ++partModes; };
    CharGameSetHooks(&h);
    GeneralPoiData fist = {0, 7, 1234, 0}, transform = {22, -1, 0, 4}, snap = {29, 16384, 0, 0};
    ActivePoi a = {};
    int creature = 0;
    a.data = (uintptr_t)&fist;
    // Event 0 needs a locator. With none given, the record keeps its initial zero; the call with
    // the identity matrix then stores the parameters, with b landing in record[1].
    GeneralPoiRun(nullptr, nullptr, (uintptr_t)&creature, &a);
    EXPECT_EQ(record[0], 0.0f);
    GeneralPoiRun(nullptr, &VxMtxIdentity, (uintptr_t)&creature, &a);
    EXPECT_EQ(record[1], 1234.0f);
    a.data = (uintptr_t)&snap;
    // A snap rotation is one of the events that need no locator, so its angle is stored even
    // without one.
    GeneralPoiRun(nullptr, nullptr, (uintptr_t)&creature, &a);
    EXPECT_EQ(record[0], 16384.0f);
    a.data = (uintptr_t)&transform;
    // With owner 0 there is no creature to supply the robot, and -1 means the line named none. The
    // event is refused before the part hook is reached.
    GeneralPoiRun(nullptr, nullptr, 0, &a);
    EXPECT_EQ(partModes, 0);
    EXPECT_EQ(ReportsWith("outside 0..149; refused"), 1);
    // Naming robot 3 makes the same event complete, so the hook runs although there is still no
    // owner.
    transform.a = 3;
    GeneralPoiRun(nullptr, nullptr, 0, &a);
    EXPECT_EQ(partModes, 1);

    // OBJECT: a name and a window.
    Put("poi.txt", "OBJECT Shield 0.25 0.75\n");
    VxFPar* p = VxFParOpen("poi.txt");
    ASSERT_TRUE(VxFParGetLine(p));
    VxFParGetWord(p);
    ActivePoi o = {};
    ObjectPoiParse(p, &o);
    VxFParClose(p);
    const ObjectPoiData* od = reinterpret_cast<const ObjectPoiData*>(o.data);
    ASSERT_NE(od, nullptr);
    EXPECT_STREQ(od->name, "Shield");
    EXPECT_EQ(od->windowStart, 0.25f);
    EXPECT_EQ(od->windowEnd, 0.75f);
    // Joining the three with a bitwise or checks in one step that none of them is set.
    EXPECT_EQ(od->special[0] | od->special[1] | od->special[2], 0u);
}

// Loads a level's creatures.cfg twice, the second time with an alternate skin available, and tells
// the two skins apart by how many groups the bound set has.
TEST_F(CharacterDefs, CreaturesCfgBindsCharactersAndFollowsAlternateSkins) {
    ASSERT_EQ(Init(), 1);
    ReadConfig("game.cfg", "CREATURE\n  CHARACTER Wexbolt\n  ENDCHARACTER\nENDCREATURE\n");
    // Both files define the same character name. This one has a single group and the next has two,
    // so the group count shows which file was read.
    const char kOne[] = "CHARACTER Wexbolt\n  ANIMGROUP idle\n    ANIMENTRY idle\n    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n";
    const char kTwo[] =
        "CHARACTER Wexbolt\n  ANIMGROUP idle\n    ANIMENTRY idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
        "  ANIMGROUP walk\n    ANIMENTRY walk\n    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n";
    Put("chars/Wexbolt/wexbolt.txt", kOne);
    Put("chars/WexboltGold/wexbolt.txt", kTwo);
    // Contains an include, a character with no CREATURE block and an include of a missing file,
    // which must not spoil the others.
    Put("levels/l1/creatures.cfg",
        "INCLUDE chars\\Wexbolt\\wexbolt.txt\n"
        "CHARACTER Unbound\n  ANIMGROUP idle\n    ANIMENTRY idle\n    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n"
        "INCLUDE chars\\nothere.txt\n");
    // CreaturesCfgLoad takes no path; it finds the file through the game's level data path.
    Game().dataPath = "levels\\l1";
    CreaturesCfgLoad();
    CharacterDef* w = table_.defs[0];
    ASSERT_NE(w->animSet, nullptr);
    EXPECT_EQ(w->animSet->groupCount, 1);
    EXPECT_EQ(w->animSlots[1] & 0xFFFF, 0u);
    // A character without a definition is still loaded as a set, although nothing is bound to it.
    EXPECT_NE(charbaseFindCharacter("Unbound"), nullptr);
    // With the alternate skin unlocked the include reads its file.
    CharGameHooks h = GameHooks();
    h.alternateSkinFind = [](const char* name, const char** base, const char** alt) -> int {
        // Compares only the first seven characters, the length of "Wexbolt".
        if (VxStrNICmp(name, "Wexbolt", 7) != 0) return 0;
        *base = "Wexbolt";
        *alt = "WexboltGold";
        return 1;
    };
    CharGameSetHooks(&h);
    // Loading again must replace the earlier set and bind the slots anew; slot 3 now finds walk as
    // group 1.
    CreaturesCfgLoad();
    ASSERT_NE(w->animSet, nullptr);
    EXPECT_EQ(w->animSet->groupCount, 2);
    EXPECT_EQ(w->animSlots[3] & 0xFFFF, 1u);
}

// Names are unique only within a kind, so a creature and a drone may both be called Guard.
TEST_F(CharacterDefs, CreatureTypesAreFoundByNameAndKind) {
    ASSERT_EQ(Init(), 1);
    ReadConfig("game.cfg", "CREATURE\n  CHARACTER Murkan\n  ENDCHARACTER\nENDCREATURE\n");
    // The first and last lines stand outside any block. They must neither create a type nor change
    // one that has been read.
    Put("ModCreTypes.cfg",
        "NAME Stray\n"
        "BEGINCREATURE\n  NAME Guard\n  SPECIES Murkan\n  SPECIES Wexbolt\n  ENERGYSCALE 2\nEND\n"
        "BEGINCREATURE\n  NAME guard\n  ENERGYAMOUNT 5\nEND\n"
        "BEGINDRONE\n  NAME Guard\n  ENERGYAMOUNT 7\nEND\n"
        "ENERGYSCALE 9\n");
    EXPECT_EQ(ModCreTypesRead("ModCreTypes.cfg"), 1);
    // Kind 1 is a creature and 0 a drone. Of the two creatures whose names differ only in case,
    // the first is found: its energy is the default 1000, not the 5 of the second.
    ModCreType* c = ModCreTypeFind("GUARD", 1);
    ASSERT_NE(c, nullptr);
    // The first SPECIES line wins; the second does not overwrite it.
    EXPECT_STREQ(c->species, "Murkan");
    EXPECT_EQ(c->energyScale, 2.0f);
    EXPECT_EQ(c->energyAmount, 1000.0f);
    ModCreType* d = ModCreTypeFind("Guard", 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->energyAmount, 7.0f);
    EXPECT_EQ(ModCreTypeFind("Stray", 1), nullptr);
    // The index comes from the species name: Murkan is definition 0, while the drone names no
    // species and gets -1.
    EXPECT_EQ(ModCreTypeCharacterIndex(c), 0);
    EXPECT_EQ(ModCreTypeCharacterIndex(d), -1);
}

// First checks the definitions as read, then follows owned copies through firing, reloading, the
// HUD and muzzle effects. The steps build on each other, because the same copy w is used from its
// first fill to the last shot.
TEST_F(CharacterDefs, WeaponDefinitionsAsATable) {
    ASSERT_EQ(Init(), 1);
    ReadConfig("game.cfg",
               "Weapon Laser\n  ClipSize 30\n  ReloadTime 0.5\n  FastReloadTime 2.0\n  PostFireDelay 0.25\n"
               "  TracerRate 3\n  MuzzleVFX VFX_SPARK\n  MuzzleVFX VFX_BOOM\n  MuzzleVFX VFX_FLASH\n"
               "  MuzzleParticle PFX_DUST\n  Projectile LASERBOLT\n  MaxActiveBullets 2\n  Explosion Big\nEndWeapon\n"
               "Weapon Empty\n  ClipSize 0\nEndWeapon\n"
               "Weapon Instant\n  ClipSize 5\n  ReloadTime 0\n  FastReloadTime 9\n  Projectile NOPE\nEndWeapon\n"
               "ForceProjectiles 3\n");
    const WeaponDef* laser = WeaponDefFind("LASER");
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(WeaponDefGet(0), laser);
    struct Row {
        const char* name;
        u32 clip, rounds;
        // The values 70, 175 and 39 are what a missing or unknown projectile, effect and particle
        // are stored as, so 0 cannot be used to test for absence.
        s32 projectile, vfx0, vfx1, pfx0;
    } rows[] = {{"Laser", 30, 1, 6, 3, 12, 12}, {"Empty", 0, 0, 70, 175, 175, 39}, {"Instant", 5, 1, 70, 175, 175, 39}};
    for (const Row& r : rows) {
        const WeaponDef* d = WeaponDefFind(r.name);
        ASSERT_NE(d, nullptr) << r.name;
        EXPECT_EQ(d->ClipSize(), r.clip) << r.name;
        // A definition is not loaded with a full clip: it holds one round, or none when the clip
        // size is 0.
        EXPECT_EQ(d->Rounds(), r.rounds) << r.name;
        EXPECT_EQ(d->projectile, r.projectile) << r.name;
        EXPECT_EQ(d->muzzleVfx[0], r.vfx0) << r.name;
        EXPECT_EQ(d->muzzleVfx[1], r.vfx1) << r.name;
        EXPECT_EQ(d->muzzleParticles[0], r.pfx0) << r.name;
        EXPECT_EQ(d->HudSlot(), 4u) << r.name;
    }
    EXPECT_EQ(WeaponForceProjectiles(), 3);

    // A copy for an owner: the first update fills the clip; a shot that
    // leaves rounds arms the post-fire delay, the one that empties it 0.0001.
    int owner = 0;
    WeaponDef w;
    WeaponFind(&w, "laser", &owner);
    EXPECT_EQ(w.owner, &owner);
    // Needed before the first shot, since the fresh copy does not yet hold the whole clip.
    WeaponUpdate(&w, 0.125f);
    EXPECT_EQ(WeaponGetRounds(&w), 30u);
    EXPECT_TRUE(WeaponCanFire(&w, 1));
    WeaponOnFired(&w, 1);
    EXPECT_EQ(w.Rounds(), 29u);
    // Taken from PostFireDelay; until it has run down the weapon cannot fire, even with 29 rounds
    // left.
    EXPECT_EQ(w.fireTimer, 0.25f);
    EXPECT_FALSE(WeaponCanFire(&w, 1));
    EXPECT_EQ(w.shotCounter, 1);
    // Tracers depend on the rounds left, not on the shots made: with a rate of 3, the counts 9, 6,
    // 3 and 0 qualify and 29 does not.
    EXPECT_FALSE(WeaponIsTracerShot(&w));
    for (u32 r : {9u, 6u, 3u, 0u}) {
        w.SetRounds(r);
        EXPECT_TRUE(WeaponIsTracerShot(&w)) << r;
    }
    w.SetRounds(1);
    WeaponOnFired(&w, 1);
    EXPECT_EQ(w.Rounds(), 0u);
    EXPECT_EQ(w.fireTimer, 0.0001f);
    // One round each 0.5 s until 2 s after the shot, then the whole clip.
    int frames = 0;
    // Sixteen steps of 0.125 make exactly 2 s, with no rounding error in binary. Three single
    // rounds have come back by then, and the seventeenth step brings the full clip.
    for (; frames < 16; ++frames) WeaponUpdate(&w, 0.125f);
    EXPECT_EQ(w.Rounds(), 3u);
    WeaponUpdate(&w, 0.125f);
    EXPECT_EQ(w.Rounds(), 30u);
    // Two live projectiles hold both timers full.
    Game().liveProjectiles = 2;
    w.SetRounds(0);
    w.reloadTimer = w.fastReloadTimer = 0.0f;
    // The live count has reached MaxActiveBullets, so no round is added even though both timers
    // had run out.
    WeaponUpdate(&w, 0.125f);
    EXPECT_EQ(w.reloadTimer, 0.5f);
    EXPECT_EQ(w.fastReloadTimer, 0.5f);
    EXPECT_EQ(w.Rounds(), 0u);
    Game().liveProjectiles = 0;

    // A refill time of 0 fills at once instead of never ending.
    WeaponDef instant;
    WeaponFind(&instant, "Instant", &owner);
    instant.SetRounds(0);
    // Keeps the fast reload far off, so the full clip can only come from the reload time of 0.
    instant.fastReloadTimer = 9.0f;
    WeaponUpdate(&instant, 0.125f);
    EXPECT_EQ(instant.Rounds(), 5u);
    // No definition: the defaults, with the owner.
    WeaponDef none;
    // An unknown name does not fail: the copy gets a clip of 1 and no projectile, and stays
    // usable.
    WeaponFind(&none, "nothing", &owner);
    EXPECT_EQ(none.ClipSize(), 1u);
    EXPECT_EQ(none.projectile, 70);
    EXPECT_EQ(none.owner, &owner);

    // The player's copy tells the HUD its slot and icon ("laser" is row 3).
    Game().player = &owner;
    w.SetRounds(5);
    WeaponOnFired(&w, 1);
    // Exactly one entry: the earlier shots, fired before the owner was the player, told the HUD
    // nothing.
    EXPECT_EQ(Game().hudSlots, (std::vector<int>{2}));
    EXPECT_EQ(Game().hudIcons, (std::vector<int>{1}));

    // Muzzle effects: eight handle slots; the ninth shot stops the second.
    u32 sequence = 0;
    const VxVec at = {0, 0, 0}, dir = {0, 0, 1};
    // Each shot consumes two sequence numbers, one for each muzzle effect, so nine shots end at
    // 18.
    for (int shot = 0; shot < 9; ++shot) WeaponStartMuzzleEffects(&w, &at, &dir, 0, 0, &sequence);
    EXPECT_EQ(Game().vfxStops, (std::vector<int>{4}));
    // The sequence number sits above the low ten bits of a handle; 18 shows that this slot was
    // reused by the last effect started.
    EXPECT_EQ(w.muzzleEffectHandles[1] >> 10, 18);
    EXPECT_EQ(sequence, 18u);
}

// Weapon counts share a packed word of narrow fields, so a value too large for its field has to be
// limited before it is stored.
TEST_F(CharacterDefs, WeaponCountsAndTimesOutOfRangeAreClampedOrRefused) {
    ASSERT_EQ(Init(), 1);
    // Static so that the sink, a lambda without captures, can count in it; set to 0 separately
    // because a static is initialised only once.
    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    ReadConfig("game.cfg",
               "Weapon Wild\n  ClipSize 600\n  ReloadTime -3\n  PostFireDelay -1\n  BulletsPerShot -2\n"
               "  MaxActiveBullets 40\nEndWeapon\n"
               "Weapon Tame\n  ClipSize 12\n  ReloadTime 0.5\nEndWeapon\n");
    VxReportSetSink(nullptr);
    const WeaponDef* wild = WeaponDefFind("Wild");
    ASSERT_NE(wild, nullptr);
    WeaponDef defaults;
    defaults.SetDefaults();
    // Counts are clamped to what the packed word holds, not wrapped by it.
    EXPECT_EQ(wild->ClipSize(), 0x1FFu);
    // A negative count is raised to 0, and 40 active bullets are cut to the 15 that four bits
    // hold.
    EXPECT_EQ(wild->BulletsPerShot(), 0u);
    EXPECT_EQ(wild->MaxActiveBullets(), 15u);
    // Negative times keep their defaults.
    EXPECT_EQ(wild->reloadTime, defaults.reloadTime);
    EXPECT_EQ(wild->postFireDelay, defaults.postFireDelay);
    // One warning for each of the five bad lines of Wild; the valid lines of Tame add none.
    EXPECT_EQ(warnings, 5);
    // The bad values of one block must not affect the block that follows it.
    const WeaponDef* tame = WeaponDefFind("Tame");
    ASSERT_NE(tame, nullptr);
    EXPECT_EQ(tame->ClipSize(), 12u);
    EXPECT_EQ(tame->reloadTime, 0.5f);
}
