/*
 * Checks light sets by building them in memory, passing them through the writer or straight to the
 * loader, and comparing the loaded set with what went in. Several tests start from one sample set
 * and change a field or two, so a failure points at that change. The loaded sets and their grids
 * are placed in the fixture's arena, whose used size is itself checked, and the loader's messages
 * are matched by a piece of their text. The serial counter, the modifier table and the current set
 * are shared by the whole program, so serials are compared with each other and not with fixed
 * numbers.
 */
#include "gameapi/rtl/rtllightset.h"

#include <set>

#include "gameapi/rtl/rtl_testkit.h"

namespace {

class LightSetTest : public RtlTest {};

// A set with lights 0..2 in use, light 70 in use (lost by the 64-light
// versions) and two fog zones.
RtlLightSet* SampleSet() {
    RtlLightSet* s = RtlTestSet();
    s->lights[0] = RtlTestLight(RTL_POINT, {1, 2, 3}, 5.0f, 1.0f);
    // One multiplier lies below 1.0 and the next above it: loading must raise 0.5 to 1.0 and leave
    // 2.0 as it is.
    s->lights[0].multiplier = 0.5f;
    s->lights[1] = RtlTestLight(RTL_POINTFLICKER, {-4, 0, 8}, 3.0f);
    s->lights[1].multiplier = 2.0f;
    s->lights[2] = RtlTestLight(RTL_DIRECTIONAL, {0, 10, 0}, 50.0f);
    // light 2 is an alternate setting of light 1
    s->lights[1].firstAlternate = 2;
    // The link has to be set from both ends. With light 1 naming light 2 but no parent here, the
    // loader would refuse the set as not linked back.
    s->lights[2].parent = 1;
    s->lights[2].modifier = 0;
    s->lights[70] = RtlTestLight(RTL_POINT, {9, 9, 9}, 1.0f);
    s->fogZones[0].zoneType = RTL_FOG_SPHERICAL;
    s->fogZones[0].radius = 4.0f;
    s->fogZones[0].centre = {1, 1, 1};
    s->fogZones[0].fogColour[0] = 200;
    s->fogZones[3].zoneType = RTL_FOG_SPHERICAL;
    s->fogZones[3].radius = 7.0f;
    // A field besides the type and radius, so that the version 2 case can tell a zone that was
    // merely marked unused from one that was wiped.
    s->fogZones[3].fogEnd = 123.0f;
    return s;
}

// Writes the same sample in each version and loads it back, so every difference between cases
// comes from the version word and its layout. Version 7 is newer than RTL_VERSION and is still
// expected to load, as version 5 with nothing lost.
TEST_F(LightSetTest, EveryVersionLoadsAsVersionFiveWithItsUpgrades) {
    struct Case {
        u32 version;
        bool keepsHighLights;   // 128-light layout
        bool keepsLinks;        // alternate settings existed
        bool zoneZeroBecomesGlobalSphere;
    };
    const Case cases[] = {
        {1, true, true, false}, {2, false, false, true}, {3, false, false, false},
        {4, true, false, false}, {5, true, true, false}, {7, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RtlLightSet* written = SampleSet();
        // Taken by value before writing, as the reference for the byte comparison of the fog zones
        // below.
        RtlLightSet original = *written;
        PutVersion("level.rtl", written, c.version);
        RtlLightSet* s = Load("level.rtl");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->version, RTL_VERSION);
        EXPECT_EQ(s->lights[0].type, RTL_POINT);
        EXPECT_EQ(s->lights[0].position.z, 3.0f);
        EXPECT_EQ(s->lights[0].multiplier, 1.0f) << "a multiplier below 1.0 is raised";
        EXPECT_EQ(s->lights[1].multiplier, 2.0f);
        EXPECT_EQ(s->lights[70].type, c.keepsHighLights ? RTL_POINT : RTL_NONE);
        if (!c.keepsHighLights) {
            for (int i = RTL_OLD_LIGHTS; i < RTL_MAX_LIGHTS; ++i) EXPECT_EQ(s->lights[i].type, RTL_NONE) << i;
        }
        // Version 4 is the case that separates the two flags: it has room for 128 lights yet loses
        // its links. The cleared value is 255, since 0 would name light 0.
        EXPECT_EQ(s->lights[1].firstAlternate, c.keepsLinks ? 2 : RTL_NO_LINK);
        EXPECT_EQ(s->lights[2].parent, c.keepsLinks ? 1 : RTL_NO_LINK);
        // Holds for all 128 slots, used or not: the unused ones take a serial number too.
        for (const RtlLight& l : s->lights) {
            EXPECT_NE(l.serial, 0);
            EXPECT_EQ(l.set.Get(), &s->lights[0]);
        }
        // The zones sit behind light 128 whichever layout the file had.
        if (c.zoneZeroBecomesGlobalSphere) {
            // The sample's radius 4 and centre (1, 1, 1) give way to radius 10 at the origin. Zone
            // 3 only has its type cleared, so its fogEnd of 123 survives.
            EXPECT_EQ(s->fogZones[0].zoneType, RTL_FOG_SPHERICAL);
            EXPECT_EQ(s->fogZones[0].radius, 10.0f);
            EXPECT_EQ(s->fogZones[0].centre.x, 0.0f);
            EXPECT_EQ(s->fogZones[0].fogColour[0], 200) << "the rest of zone 0 is kept";
            EXPECT_EQ(s->fogZones[3].zoneType, RTL_FOG_UNUSED);
            EXPECT_EQ(s->fogZones[3].fogEnd, 123.0f);
        } else {
            EXPECT_EQ(std::memcmp(s->fogZones, original.fogZones, sizeof original.fogZones), 0);
        }
    }
}

TEST_F(LightSetTest, SerialNumbersContinueAcrossLoadsAndNeverTakeZero) {
    PutVersion("a.rtl", SampleSet(), 5);
    std::set<u16> seen;
    for (int load = 0; load < 3; ++load) {
        RtlLightSet* s = Load("a.rtl");
        for (const RtlLight& l : s->lights) {
            // The insert reports false for a number already seen, so a repeat within one load or
            // between loads fails here.
            EXPECT_TRUE(seen.insert(l.serial).second);
        }
    }
    EXPECT_EQ(seen.size(), 3u * RTL_MAX_LIGHTS);
    u16 last = 0;
    // 70000 steps exceed the 65535 values a nonzero u16 can take, so the counter must wrap at
    // least once wherever it starts. The first number has no predecessor to compare with; after
    // that each is one more than the last, except that 1 follows 0xFFFF.
    for (int i = 0; i < 70000; ++i) {
        u16 n = LightSetNextSerial();
        ASSERT_NE(n, 0);
        if (i) {
            EXPECT_TRUE(n == (u16)(last + 1) || (last == 0xFFFF && n == 1));
        }
        last = n;
    }
}

// A refused file still yields a set that can be used: not null, with no lights, no fog zones and
// no grid, and made the current one. Each case also expects its own message, so a file refused for
// another reason fails the test.
TEST_F(LightSetTest, BadFilesAreRefusedAndLeaveAClearedSet) {
    struct Case {
        const char* what;
        u32 version;
        size_t size;            // bytes of the image kept (0: all)
        int badLight;           // -1 none
        u8 firstAlternate, parent;
        const char* report;
    };
    // The sizes stop one byte short of what each layout needs: 20355 of 20356, 11395 of 11396, and
    // 3 of the 4 bytes of the version word. Index 128 is the first past the lights, while 255
    // means no link and is allowed. Light 70 names light 1 as its parent, but light 1 names light
    // 2.
    const Case cases[] = {
        {"truncated", 5, sizeof(RtlLightSet) - 1, -1, 0, 0, "needs 20356 bytes"},
        {"truncated old", 3, RTL_OLD_IMAGE_SIZE - 1, -1, 0, 0, "needs 11396 bytes"},
        {"no version", 5, 3, -1, 0, 0, "hold no version"},
        {"alternate out of range", 5, 0, 9, 200, RTL_NO_LINK, "past the 128 lights"},
        {"parent out of range", 1, 0, 4, RTL_NO_LINK, 128, "past the 128 lights"},
        {"alternate cycle", 5, 0, 5, 5, RTL_NO_LINK, "cycle"},
        {"parent cycle", 5, 0, 6, RTL_NO_LINK, 6, "cycle"},
        // Light 1's alternate is light 2, whose parent is light 1.
        {"alternate not linked back", 5, 0, 0, 2, RTL_NO_LINK, "do not link back"},
        {"parent not linked back", 5, 0, 70, RTL_NO_LINK, 1, "do not link back"},
        {"alternate not in use", 5, 0, 0, 50, RTL_NO_LINK, "do not link back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by the previous case could satisfy the check of this one.
        reports_.clear();
        RtlLightSet* image = SampleSet();
        if (c.badLight >= 0) {
            // Lights 4, 5, 6 and 9 are unused in the sample; the type puts the bad link on a light
            // in use.
            image->lights[c.badLight].type = RTL_POINT;
            image->lights[c.badLight].firstAlternate = c.firstAlternate;
            image->lights[c.badLight].parent = c.parent;
        }
        std::vector<u8> bytes(sizeof(RtlLightSet));
        u32 size = LightSetWriteImage(image, c.version, bytes.data(), (u32)bytes.size());
        Put("bad.rtl", bytes.data(), c.size ? c.size : size);
        RtlLightSet* s = Load("bad.rtl");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(RtlLightsInUse(s), 0);
        EXPECT_EQ(s->fogZones[0].zoneType, RTL_FOG_UNUSED);
        EXPECT_EQ(LightSetGrid(s)->flags, 0u);
        EXPECT_TRUE(Reported(c.report));
        EXPECT_EQ(LightSetCurrent(), s);
    }
    // A longer cycle through three lights, found from any of them.
    RtlLightSet* image = SampleSet();
    image->lights[2].firstAlternate = 3;
    image->lights[3] = RtlTestLight(RTL_POINT, {0, 0, 0}, 1.0f);
    // The sample already links 1 to 2, so the chain now runs 1, 2, 3 and back to 1.
    image->lights[3].firstAlternate = 1;
    s32 loaded = RtlLightsInUse(LoadImage(image));
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(Reported("cycle"));

    // More than 128 lights: a file longer than the set.
    std::vector<u8> longer(sizeof(RtlLightSet) + 140, 0);
    LightSetWriteImage(SampleSet(), 5, longer.data(), (u32)longer.size());
    // The whole buffer is stored, 20496 bytes: a complete version 5 image and 140 zero bytes, the
    // size of one more light.
    Put("long.rtl", longer.data(), longer.size());
    reports_.clear();
    EXPECT_EQ(RtlLightsInUse(Load("long.rtl")), 0);
    EXPECT_TRUE(Reported("more than 128 lights"));

    // A missing file is no fault: a cleared set and no report.
    reports_.clear();
    EXPECT_EQ(RtlLightsInUse(Load("none.rtl")), 0);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(LightSetTest, AModifierPastTheTableIsReportedAndReadsTheLastOne) {
    RtlLightSet* image = SampleSet();
    image->lights[0].modifier = 3;
    // With two modifiers the valid indexes are 0 and 1, so index 3 must read modifier 1 and its
    // weight of 0.25. The light itself is still loaded.
    g_rtlModifierCount = 2;
    std::strcpy(g_rtlModifiers[1].name, "night");
    g_rtlModifiers[1].weight = 0.25f;
    RtlLightSet* s = LoadImage(image);
    EXPECT_EQ(s->lights[0].type, RTL_POINT);
    EXPECT_EQ(s->lights[0].modifier, 3) << "the stored index is kept for the editor";
    EXPECT_TRUE(Reported("name a modifier past the 2"));
    EXPECT_EQ(RtlModifierWeight(3), 0.25f);
    EXPECT_EQ(RtlModifierWeight(-1), 1.0f);
    EXPECT_EQ(RtlModifierWeight(0), 1.0f);
}

// Radius 5 about the origin gives a reach of 10 units on both axes, hence 16 / 10 = 1.6 cells per
// unit and cells 0.625 wide.
TEST_F(LightSetTest, OnePointLightGivesSixteenBySixteenCellsEachListingIt) {
    RtlLightSet* image = RtlTestSet();
    image->lights[0] = RtlTestLight(RTL_POINT, {0, 0, 0}, 5.0f);
    RtlLightSet* s = LoadImage(image);
    const RtlLightGrid* g = LightSetGrid(s);
    ASSERT_EQ(g->flags, RTL_GRID_BUILT);
    EXPECT_EQ(g->across, 16);
    EXPECT_EQ(g->down, 16);
    EXPECT_EQ(g->originX, -5.0f);
    EXPECT_EQ(g->originZ, -5.0f);
    EXPECT_FLOAT_EQ(g->scale, 1.6f);
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x) {
            // The centre of each cell, the first at -4.6875 on both axes. That corner is about 6.6
            // from the light, beyond its radius, and must list it all the same: cells go by the
            // square around the reach, not by the circle.
            VxVec p{-5.0f + (x + 0.5f) / 1.6f, 0.0f, -5.0f + (z + 0.5f) / 1.6f};
            const u8* cell = LightGridCell(s, &p);
            ASSERT_NE(cell, nullptr);
            ASSERT_EQ(cell[0], 1);
            EXPECT_EQ(cell[1], 0);
        }
    VxVec outside{5.5f, 0.0f, 0.0f};
    EXPECT_EQ(LightGridCell(s, &outside), nullptr);
    // The set, the grid's header and 256 cells of two bytes.
    EXPECT_EQ(arena_.Used(), sizeof(RtlLightSet) + sizeof(RtlLightGrid) + 256 * 2);
}

TEST_F(LightSetTest, TheShorterSideGetsItsShareOfCellsAndCameraLightsAreEverywhere) {
    RtlLightSet* image = RtlTestSet();
    image->lights[0] = RtlTestLight(RTL_POINT, {0, 0, 0}, 1.0f);     // reach x -1..1, z -1..1
    image->lights[1] = RtlTestLight(RTL_POINT, {18, 0, 2}, 1.0f);    // reach x 17..19, z 1..3
    // A camera light must not stretch the grid to its position at 500, yet has to appear in every
    // cell looked up below.
    image->lights[2] = RtlTestLight(RTL_CAMDIR, {500, 0, 500}, 0.0f);
    RtlLightSet* s = LoadImage(image);
    const RtlLightGrid* g = LightSetGrid(s);
    ASSERT_EQ(g->flags, RTL_GRID_BUILT);
    EXPECT_EQ(g->across, 16);
    // The reaches span 20 units in X and 4 in Z, so 3.2 is cut to 3 before the 1 is added.
    EXPECT_EQ(g->down, 4);   // 16 x 4 / 20, plus 1
    EXPECT_EQ(g->originX, -1.0f);
    VxVec a{0, 0, 0}, b{18, 0, 2}, between{9, 0, 1};
    // Copies a cell's indexes in their stored order. A point off the grid gives an empty list,
    // which matches none of the expected ones.
    auto lists = [&](const VxVec& p) {
        std::vector<int> v;
        const u8* cell = LightGridCell(s, &p);
        if (cell)
            for (int k = 0; k < cell[0]; ++k) v.push_back(cell[1 + k]);
        return v;
    };
    EXPECT_EQ(lists(a), (std::vector<int>{0, 2}));
    EXPECT_EQ(lists(b), (std::vector<int>{1, 2}));
    EXPECT_EQ(lists(between), (std::vector<int>{2}));
}

TEST_F(LightSetTest, NoGridWithoutLightsOrReachAndWithoutRoom) {
    // No light, or only a light of no reach: the flag word alone, cleared.
    RtlLightSet* image = RtlTestSet();
    RtlLightSet* s = LoadImage(image);
    EXPECT_EQ(LightSetGrid(s)->flags, 0u);
    EXPECT_EQ(arena_.Used(), sizeof(RtlLightSet) + 4);
    // The light is in use, but a radius of 0 leaves no area to divide into cells.
    image->lights[0] = RtlTestLight(RTL_POINT, {3, 0, 3}, 0.0f);
    s = LoadImage(image);
    EXPECT_EQ(LightSetGrid(s)->flags, 0u);

    // Room for the set but not its grid: every light is searched.
    image->lights[0].radius = 2.0f;
    u8* cursor = arena_.Base();
    // 100 bytes remain behind the set, while the grid's header alone takes 1048. The four bytes of
    // the flag word still fit, and the cursor stops right after them.
    s = LightSetLoadImage(image, sizeof *image, &cursor, arena_.Base() + sizeof(RtlLightSet) + 100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lights[0].type, RTL_POINT);
    EXPECT_EQ(LightSetGrid(s)->flags, 0u);
    EXPECT_TRUE(Reported("no room for its grid"));
    EXPECT_EQ(cursor, arena_.Base() + sizeof(RtlLightSet) + 4);

    // No room for the set: nothing placed.
    cursor = arena_.Base() + 1;
    EXPECT_EQ(LightSetLoadImage(image, sizeof *image, &cursor, arena_.Base() + 1000), nullptr);
    // The cursor keeps even its unaligned value on failure, so the next load starts from the same
    // place and rounds it up itself.
    EXPECT_EQ(cursor, arena_.Base() + 1);
    // The cursor is aligned to 4 before the set.
    EXPECT_EQ(LightSetLoadImage(image, sizeof *image, &cursor, arena_.End()), (void*)(arena_.Base() + 4));
}

TEST_F(LightSetTest, TheWriterKeepsWhatTheLoaderReads) {
    RtlLightSet* s = LoadImage(SampleSet());
    ASSERT_EQ(LightSetWriteFile("saved.rtl", s), 1);
    RtlLightSet copy = *s;
    RtlLightSet* again = Load("saved.rtl");
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        RtlLight a = copy.lights[i], b = again->lights[i];
        // These two fields are set anew by each load, so they are blanked on both sides; every
        // other byte of a light must survive the round trip.
        a.serial = b.serial = 0;
        a.set = b.set = nullptr;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    EXPECT_EQ(std::memcmp(copy.fogZones, again->fogZones, sizeof copy.fogZones), 0);

    // The run-time set reference is not written.
    std::vector<u8> bytes(sizeof(RtlLightSet));
    LightSetWriteImage(s, 5, bytes.data(), (u32)bytes.size());
    u32 word;
    // The 4 skips the version word, which leads to the set field of light 0.
    std::memcpy(&word, bytes.data() + 4 + offsetof(RtlLight, set), 4);
    EXPECT_EQ(word, 0u);
    // A buffer too small for the image gives a size of 0.
    EXPECT_EQ(LightSetWriteImage(s, 5, bytes.data(), 100), 0u);
}

TEST_F(LightSetTest, SaveWritesTheCurrentSetUnderTheLevelsName) {
    // Has to run before the hooks below supply a level path and name.
    EXPECT_EQ(LightSetSave(), 0);   // no level to name the file
    EXPECT_TRUE(Reported("no level"));
    RtlHooks h{};
    h.levelPathWithSlash = [] { return "levels\\"; };
    h.levelLightSetName = [] { return "docks"; };
    RtlSetHooks(&h);
    std::filesystem::create_directories(dir_ / "levels");
    OsPathCacheFlush();
    RtlLightSet* s = LoadImage(SampleSet());
    // Changed after loading, so finding 42 in the file proves that the save takes the live current
    // set and not the image it was loaded from.
    s->lights[0].radius = 42.0f;
    ASSERT_EQ(LightSetSave(), 1);
    RtlLightSet* again = Load("levels\\docks.rtl");
    EXPECT_EQ(again->lights[0].radius, 42.0f);
}

}  // namespace
