/*
 * Checks the type names' hashes and look-up, then runs whole type files through the reader and
 * compares the loaded table with what was written. The file tests share one path: specs are
 * written out as the level's type file, the fixture reads that file into its table, and the
 * assertions look at slots, the map and the collected warnings. Models must be registered before a
 * read, because a section whose model is unknown never reaches the table. Each read clears the
 * table first, so one test can write and read several files in turn.
 */
#include "game/world/records/physobjtype.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/world/records/effectids.h"
#include "game/world/records/explosionnames.h"
#include "game/shell/initreewriter.h"
#include "game/world/world_testkit.h"

namespace {

using worldtest::WorldTest;

// The look-up returns the first index whose hash matches, so two names with one hash would make
// the higher index unreachable. The set counts distinct hashes and the round trip shows that each
// index comes back as itself.
TEST(PhysObjTypeNames, EveryNameHasItsOwnHashAndLooksUpToItsIndex) {
    std::set<u32> hashes;
    char name[PHYSOBJ_TYPE_NAME_MAX];
    for (u32 i = 0; i < PHYSOBJ_TYPE_COUNT; ++i) {
        ASSERT_TRUE(PhysObjTypeName(i, name, sizeof name)) << i;
        hashes.insert(PhysObjTypeHash(i));
        EXPECT_EQ(PhysObjTypeIndex((std::string("PHYSOBJTYPE_") + name).c_str()), i) << name;
    }
    EXPECT_EQ(hashes.size(), (size_t)PHYSOBJ_TYPE_COUNT);
    EXPECT_FALSE(PhysObjTypeName(PHYSOBJ_TYPE_COUNT, name, sizeof name));
    // An unknown name gives 0, which is also the index of DEFAULT, so a caller cannot tell the two
    // apart from the result.
    EXPECT_EQ(PhysObjTypeIndex("PHYSOBJTYPE_NO_SUCH_THING"), 0u);
    EXPECT_EQ(PhysObjTypeIndex("physobjtype_crate"), PHYSOBJ_TYPE_CRATE);
    // The first twelve characters are skipped whatever they are.
    EXPECT_EQ(PhysObjTypeIndex("XXXXXXXXXXXXBARREL"), PHYSOBJ_TYPE_BARREL);
    // Five characters are fewer than the twelve that are skipped, so the look-up must not step
    // past the end of the text.
    EXPECT_EQ(PhysObjTypeIndex("SHORT"), 0u);
    EXPECT_EQ(PhysObjTypeIndex("PHYSOBJTYPE_GUN_SHIELD"), PHYSOBJ_TYPE_GUN_SHIELD);
    // Piece 15 is class 15 / 4 = 3 and kind 15 % 4 = 3, the last of the sixteen building pieces.
    EXPECT_EQ(PhysObjTypeIndex("PHYSOBJTYPE_BUILDING_DEBRIS_3_3"), PHYSOBJ_TYPE_BUILDING_DEBRIS + 15);
}

// Holds an empty table on the level heap and three known models. A test that names any other model
// gets its section dropped, which one test below relies on.
class PhysObjTypeFile : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        table_ = static_cast<PhysObjTypeTable*>(LevelHeapAlloc(sizeof(PhysObjTypeTable), true));
        // Heap memory has no constructed object in it yet; the braces zero the table, so the count
        // is 0 and the map says that nothing is loaded even before the first read.
        new (table_) PhysObjTypeTable{};
        AddModel("crate_mdl");
        AddModel("crate_dm1");
        AddModel("barrel_mdl");
    }
    // The cursor goes in by address because copied model names move it forward, while the end is
    // passed by value as a fixed limit.
    s32 Read() { return ReadPhysObjTypes(table_, LevelHeapCursorAddress(), *LevelHeapEndAddress()); }
    PhysObjTypeTable* table_ = nullptr;
};

TEST_F(PhysObjTypeFile, ASectionWithOnlyItsTypeAndModelTakesEveryDefault) {
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}});
    ASSERT_EQ(Read(), 1);
    const PhysObjType* t = table_->Find(PHYSOBJ_TYPE_CRATE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->halfSize.x, 0.5f);
    EXPECT_EQ(t->halfSize.z, 0.5f);
    EXPECT_EQ(t->mass, 100.0f);
    EXPECT_EQ(t->energy, 100.0f);
    EXPECT_EQ(t->removalTime, 20.0f);
    EXPECT_EQ(t->drawDistance, 100.0f);
    EXPECT_EQ(t->kind, 32u);
    EXPECT_EQ(t->impactSound, (u32)SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_HARD);
    EXPECT_EQ(t->destructionEffect, (u32)EFX_GENERIC_MIN);
    // The whole byte is compared: NO_KILL is on by default, and ENERGY_GIVEN stays off although
    // the energy is 100, since that bit records that the key was present.
    EXPECT_EQ(t->flags, PHYSOBJTYPE_NO_KILL);
    EXPECT_EQ(t->detonateFx, PFX_NONE);
    for (u16 l : t->linkedTypes) EXPECT_EQ(l, PHYSOBJ_TYPE_NONE);
    EXPECT_EQ(t->models.count, 1u);
    EXPECT_EQ(table_->SlotOf(PHYSOBJ_TYPE_BARREL), -1);
    EXPECT_EQ(table_->textBytes, 10u);  // "crate_mdl" and its terminator
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PhysObjTypeFile, KeysAreConvertedAsTheFileGivesThem) {
    PhysObjTypeSpec t{PHYSOBJ_TYPE_CRATE, "crate_mdl"};
    t.Text("SpecialName_DM1", "crate_dm1")
        .Text("SFX_Impact", "sfx_impact_object_large_glass")
        .Text("ExplosionFX", "EFX_GENERIC_MAX")
        .Text("PinReleaseFX", "EFX_UNKNOWN")
        .Text("HoldType", "pole")
        .Text("PickupMode", "UNPINNEDONLY")
        .Text("Flags", "NEVERKICK")
        .Text("DetonateFX", "PFX_FIRE")
        .Number("SizeX", 3.0f)
        .Number("SpecialNrgy_DM1", 40.0f)
        .Number("PickupRotY", 90.0f)
        .Number("PickupRotX", -90.0f)
        .Number("NoKill", 0.0f)
        .Number("AddQCTarget", 1.0f)
        .Number("NoPlacement", 0.0f)
        .Number("Score_ThrowScale", 7.0f)
        .Number("Score_AttackScale", 9.0f)
        .Number("Impactscalar_Projectile", 0.3f)
        .Number("DamageMin", 5.0f)
        .Number("WantedPoints", 5.0f)
        .Number("Impactscalar_MeleeSlam", 5.0f)
        .Number("Impactscalar_Missile", 5.0f);
    // Five keys give 101 to 105, one more than the four linked slots can hold.
    for (int i = 1; i <= 5; ++i) t.Number("PickupForcedWakeupType" + std::to_string(i), (f32)(100 + i));
    WriteTypes({t});
    ASSERT_EQ(Read(), 1);
    const PhysObjType* r = table_->Find(PHYSOBJ_TYPE_CRATE);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->halfSize.x, 1.5f);
    EXPECT_EQ(r->impactSound, (u32)SFX_IMPACT_OBJECT_LARGE_GLASS);
    EXPECT_EQ(r->destructionEffect, (u32)EFX_GENERIC_MAX);
    EXPECT_EQ(r->pinReleaseEffect, EXPLOSION_TYPE_NONE);
    // The file says "pole" in lower case and still matches "POLE", entry 1 of the hold type names.
    EXPECT_EQ(r->holdType, 1u);
    EXPECT_EQ(r->pickupMode, 2u);
    EXPECT_EQ(r->typeFlags, PHYSOBJTYPE_NEVERKICK);
    EXPECT_EQ(r->detonateFx, (u32)PFX_FIRE);
    EXPECT_EQ(r->pickupRotation[1], 16384u);  // 90 x 182.04445 = 16384.0004, truncated
    // The field is unsigned, so a negative angle is stored as its two's complement and has to be
    // cast back to compare with -16384.
    EXPECT_EQ((s32)r->pickupRotation[0], -16384);
    // NoKill given as 0 clears its default bit, but NoPlacement given as 0 still sets its own: for
    // that key presence counts, not the number. The rotation keys bring in PICKUP_GIVEN.
    EXPECT_EQ(r->flags, PHYSOBJTYPE_ADD_QC_TARGET | PHYSOBJTYPE_NO_PLACEMENT | PHYSOBJTYPE_PICKUP_GIVEN);
    // Score_ThrowScale's 7 arrives in the field called attackScale and Score_AttackScale's 9 in
    // unnamed2, so go by the word position here and not by the field names.
    EXPECT_EQ(r->score.attackScale, 7);  // word 4
    EXPECT_EQ(r->score.unnamed2, 9);     // word 5
    EXPECT_EQ(r->scalars.Index(IMPACTSCALAR_PROJECTILE), 2);
    EXPECT_EQ(r->scalars.Index(IMPACTSCALAR_MELEESLAM), IMPACT_SCALE_ONE);
    EXPECT_EQ(r->scalars.Index(IMPACTSCALAR_MISSILE), IMPACT_SCALE_ONE);
    // The plain model and the first damage model make two entries; the second switches at the 40
    // given by SpecialNrgy_DM1.
    EXPECT_EQ(r->models.count, 2u);
    EXPECT_EQ(r->models.entries[1].switchValue, 40.0f);
    const u16 linked[4] = {101, 102, 103, 104};  // the fifth is dropped
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r->linkedTypes[i], linked[i]);
}

// A dropped section uses up no slot: the first crate takes slot 0, the barrel is skipped, and the
// second crate takes slot 1. Both crates count towards the 2 returned, but the map points only to
// the later one.
TEST_F(PhysObjTypeFile, SectionsWithoutTheirModelAreDroppedAndTheLaterOfATypeWins) {
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}.Number("Mass", 5.0f),
                PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "not_in_the_level"},
                PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "barrel_mdl"}.Number("Mass", 7.0f)});
    ASSERT_EQ(Read(), 2);
    EXPECT_EQ(table_->Find(PHYSOBJ_TYPE_CRATE)->mass, 7.0f);
    EXPECT_EQ(table_->SlotOf(PHYSOBJ_TYPE_CRATE), 1);
    EXPECT_EQ(table_->Find(PHYSOBJ_TYPE_BARREL), nullptr);
    EXPECT_TRUE(Warnings().empty());
}

// One odd value costs only itself: the rest of its section and of the file
// load, the value is clamped into its range or left at its default, and one
// warning names the file, the section and the key.
TEST_F(PhysObjTypeFile, AnOddValueCostsOnlyItselfWithOneWarning) {
    // At 300 characters the name is over PHYSOBJ_MODEL_NAME_MAX, which is 255.
    const std::string longName(300, 'm');
    // The key is both the text expected in the warning and the label of a failure; the function
    // says what the loaded type must look like after the odd value was handled.
    struct Case {
        const char* key;
        PhysObjTypeSpec odd;
        std::function<bool(const PhysObjType&)> kept;
    };
    // The mass of 7 differs from the default of 100, so finding it afterwards proves that the rest
    // of the section was still read.
    auto barrel = [] { return PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"}.Number("Mass", 7.0f); };
    // Limits apply to the number in the file: SizeY 100000 is held to 1000, which is stored as a
    // half size of 500. A clamped Energy still counts as given, while the text "lots" does not. A
    // linked type of 5000 is past the last type and is left out without using a slot, so the 12
    // that follows lands in slot 0.
    const std::vector<Case> cases = {
        {"Energy", barrel().Number("Energy", 40000.0f),
         [](const PhysObjType& t) { return t.energy == 32767.0f && (t.flags & PHYSOBJTYPE_ENERGY_GIVEN); }},
        {"RemovalTime", barrel().Number("RemovalTime", 200.0f), [](const PhysObjType& t) { return t.removalTime == 127.0f; }},
        {"DetonateTime", barrel().Number("DetonateTime", 500.0f),
         [](const PhysObjType& t) { return t.detonateTime == 100.0f; }},
        {"Mass", PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"}.Number("Mass", -1.0f).Number("SizeX", 4.0f),
         [](const PhysObjType& t) { return t.mass > 0.0f && t.mass < 0.01f && t.halfSize.x == 2.0f; }},
        {"SizeY", barrel().Number("SizeY", 1.0e5f), [](const PhysObjType& t) { return t.halfSize.y == 500.0f; }},
        {"Energy", barrel().Text("Energy", "lots"),
         [](const PhysObjType& t) { return t.energy == 100.0f && !(t.flags & PHYSOBJTYPE_ENERGY_GIVEN); }},
        {"ExplosionFX", barrel().Number("ExplosionFX", 3.0f),
         [](const PhysObjType& t) { return t.destructionEffect == (u32)EFX_GENERIC_MIN; }},
        {"PickupForcedWakeupType1",
         barrel().Number("PickupForcedWakeupType1", 5000.0f).Number("PickupForcedWakeupType2", 12.0f),
         [](const PhysObjType& t) { return t.linkedTypes[0] == 12 && t.linkedTypes[1] == PHYSOBJ_TYPE_NONE; }},
        {"SpecialName_DM1", barrel().Text("SpecialName_DM1", longName),
         [](const PhysObjType& t) { return t.modelNames[1] == nullptr && t.models.count == 1u; }},
    };
    for (const Case& c : cases) {
        // Warnings add up across reads, so they are emptied to let each case count exactly its
        // own.
        shelltest::g_warnings.clear();
        // The sound crate goes first, which makes the odd section number 2 in the warning and
        // shows that its neighbour loads untouched.
        WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}.Number("Energy", 50.0f), c.odd});
        EXPECT_EQ(Read(), 2) << c.key;
        const PhysObjType* crate = table_->Find(PHYSOBJ_TYPE_CRATE);
        const PhysObjType* t = table_->Find(PHYSOBJ_TYPE_BARREL);
        ASSERT_TRUE(crate && t) << c.key;
        EXPECT_EQ(crate->energy, 50.0f) << c.key;
        EXPECT_TRUE(c.kept(*t)) << c.key;
        // The Mass case makes the mass itself the odd value, and its predicate checks SizeX
        // instead.
        if (std::string(c.key) != "Mass") {
            EXPECT_EQ(t->mass, 7.0f) << c.key;  // the rest of the section stands
        }
        // This must stop the test on failure, since the lines below index the first warning.
        ASSERT_EQ(Warnings().size(), 1u) << c.key;
        for (const char* part : {"lvl\\PhysObjTypes", "PhysObjType 2", c.key})
            EXPECT_NE(Warnings()[0].find(part), std::string::npos) << Warnings()[0];
    }
    // A section without a global type is dropped, and types past the
    // table's 255 likewise; the others load.
    shelltest::g_warnings.clear();
    // The text is built by hand because a spec always writes a GlobalID, and this section has to
    // lack one.
    IniTextWriter w;
    w.Begin(PHYSOBJ_TYPE_SECTION).Value("SpecialName", "crate_mdl").End();
    w.Begin(PHYSOBJ_TYPE_SECTION).Value("GlobalID", "PHYSOBJTYPE_BARREL").Value("SpecialName", "barrel_mdl").End();
    ASSERT_EQ(w.Save("lvl\\PhysObjTypes"), 1);
    EXPECT_EQ(Read(), 1);
    EXPECT_NE(table_->Find(PHYSOBJ_TYPE_BARREL), nullptr);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("PhysObjType 1: GlobalID"), std::string::npos) << Warnings()[0];
    // That is 257 sections for 255 slots. They may share one type, because each loaded section
    // takes a slot of its own whether or not its type is already mapped.
    std::vector<PhysObjTypeSpec> many(PHYSOBJ_TYPE_SLOTS + 2, PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"});
    WriteTypes(many);
    EXPECT_EQ(Read(), (s32)PHYSOBJ_TYPE_SLOTS);
    EXPECT_EQ(Warnings().size(), 2u);
    // Only names that do not fit the level's memory fail the file.
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}});
    IniTreeReader r;
    IniTreeInit(&r);
    // A local copy of the cursor is moved by the open, so the level heap's own cursor is not
    // advanced by this step.
    u8* cursor = g_heapCursor;
    ASSERT_TRUE(IniTreeOpen(&r, "lvl\\PhysObjTypes", &cursor, *LevelHeapEndAddress()));
    u8* names = cursor;
    // "crate_mdl" needs 10 bytes with its terminator and only 4 are allowed. The failure must
    // leave the table empty and put the names cursor back where it began.
    EXPECT_EQ(PhysObjTypesFromTree(table_, r.tree, "lvl\\PhysObjTypes", &names, names + 4), -1);
    EXPECT_EQ(table_->count, 0u);
    EXPECT_EQ(names, cursor);
}

TEST_F(PhysObjTypeFile, TheNextGenerationFileAndAMissingFile) {
    EXPECT_EQ(Read(), 0);
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}});
    // The types were saved under the plain name, so with this flag set the reader looks for a file
    // that does not exist and returns 0, as it did before anything was written.
    g_levelState.gameFlags |= GAME_FLAG_NEXTGEN;
    EXPECT_EQ(Read(), 0);  // it reads PhysObjTypes_NG
    char name[VX_FILE_NAME_MAX];
    ASSERT_TRUE(PhysObjTypesFileName(name, sizeof name));
    EXPECT_STREQ(name, "lvl\\PhysObjTypes_NG");
    // The flag sits in global state, so it is taken off again before the test ends.
    g_levelState.gameFlags &= ~GAME_FLAG_NEXTGEN;
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PhysObjTypeFile, TheQueriesOtherFoldersMake) {
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}.Number("SizeY", 4.0f).Number("CrossHairOffset", 2.5f)});
    ASSERT_EQ(Read(), 1);
    VuVec size;
    // The file's 4 is stored as a half size of 2 and doubled again by the query; SizeX was not
    // given and comes back as its default of 1.
    PhysObjTypeSize(table_, PHYSOBJ_TYPE_CRATE, &size);
    EXPECT_EQ(size.y, 4.0f);
    EXPECT_EQ(size.x, 1.0f);
    PhysObjTypeSize(table_, PHYSOBJ_TYPE_BARREL, &size);
    EXPECT_EQ(size.y, 0.0f);
    EXPECT_EQ(size.w, 1.0f);
    EXPECT_EQ(PhysObjTypeCrossHairOffset(table_, PHYSOBJ_TYPE_CRATE), 2.5f);
    EXPECT_EQ(PhysObjTypeCrossHairOffset(table_, PHYSOBJ_TYPE_BARREL), 0.0f);
    // Kept by value, since the reads below refill the same table. Only the global type, model name
    // and no-placement bit enter the stamp, so a new mass leaves it alone and a new model changes
    // it.
    const u32 stamp = PhysObjTypesStamp(table_);
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}.Number("Mass", 3.0f)});
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(PhysObjTypesStamp(table_), stamp);  // a mass does not move an object
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "barrel_mdl"}});
    ASSERT_EQ(Read(), 1);
    EXPECT_NE(PhysObjTypesStamp(table_), stamp);
}

}  // namespace
