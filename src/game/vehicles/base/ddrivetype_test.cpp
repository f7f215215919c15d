/*
 * Checks the name search, the kind and slot rules over the whole range of types, and a few control
 * masks picked by index.
 */
#include "game/vehicles/base/ddrivetype.h"

#include <gtest/gtest.h>

TEST(DDriveType, NamesAreFoundWithoutRegardToCase) {
    struct Case {
        const char* name;
        u32 type;
    };
    // "DDRIVETYPE_JEEPS" gives 0 because the whole name must match, not just its beginning.
    const Case cases[] = {
        {"DDRIVETYPE_JEEP", DDRIVETYPE_JEEP},
        {"ddrivetype_jeep", DDRIVETYPE_JEEP},
        {"DDRIVETYPE_DRAXMOORJET_Q1", DDRIVETYPE_DRAXMOORJET_Q1},
        {"DDRIVETYPE_POLICECAR", 1},
        {"DDRIVETYPE_JEEPS", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DDriveTypeFromName(c.name), c.type) << (c.name ? c.name : "(null)");
    EXPECT_EQ(g_dDriveTypeNames[DDRIVETYPE_COUNT], nullptr);
}

TEST(DDriveType, KindsAndSlotClasses) {
    int air = 0, large = 0;
    for (u32 t = 1; t < DDRIVETYPE_COUNT; ++t) {
        air += DDriveTypeIsAir(t);
        large += DDriveTypeSlotClass(t) == DDRIVE_SLOT_LARGE_GROUND;
        // Air slots and air types must be the same set, whichever way a type is asked about.
        EXPECT_EQ(DDriveTypeSlotClass(t) == DDRIVE_SLOT_AIR, DDriveTypeIsAir(t));
    }
    // The totals are those of the case lists in the two switches; a new flying or large type
    // changes them.
    EXPECT_EQ(air, 13);
    EXPECT_EQ(large, 6);
    EXPECT_TRUE(DDriveTypeIsAir(DDRIVETYPE_WRENLOCK_HELI));
    EXPECT_TRUE(DDriveTypeIsGround(DDRIVETYPE_WRENLOCK_TURRET));
    EXPECT_EQ(DDriveTypeKind(0), DDRIVE_KIND_NONE);
    EXPECT_EQ(DDriveTypeSlotClass(DDRIVETYPE_COUNT), DDRIVE_SLOT_NONE);
    EXPECT_EQ(GetControlMaskTable()[6], 0x8000u);
    EXPECT_EQ(GetControlMaskTable()[15], 0x4000u);
    EXPECT_EQ(GetControlMaskTable2()[18], 0x80u);
}
