/*
 * Pins down two rules of the drawing code without a scene: when a vehicle's lights are on, and
 * what the headlight list does when it is full, handed no model, or emptied.
 */
#include <gtest/gtest.h>

#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/world/records/lodmodelset.h"

TEST(GroundVehicleDraw, LightsNeedThePlayerOrNinetyPercentEnergy) {
    struct Case {
        bool player;
        f32 energy;
        bool on;
    };
    // With 1000 as full energy the limit is 900, so 900 and 899 sit on either side of it.
    const Case cases[] = {{false, 1000.0f, true}, {false, 900.0f, true}, {false, 899.0f, false},
                          {true, 10.0f, true}};
    for (const Case& c : cases) {
        DDGroundVehicle v;
        v.physObj.maxEnergy = 1000;
        v.physObj.energy = c.energy;
        if (c.player) v.flags |= DDG_PLAYER;
        EXPECT_EQ(v.LightsOn(), c.on) << c.energy;
    }
}

TEST(GroundVehicleDraw, HeadlightListDropsPastSixtyFour) {
    DDGroundHeadlights list;
    LodModelSet empty{};
    // Entries 64 to 69 are refused, which leaves number 63 as the last.
    for (u32 i = 0; i < 70; ++i) {
        VuMtx m = VxMtxIdentity;
        m.m[12] = (f32)i;
        list.Queue(m, &empty);
    }
    EXPECT_EQ(list.count, DDG_HEADLIGHTS_MAX);
    EXPECT_EQ(list.matrices[63].m[12], 63.0f);
    list.Queue(VxMtxIdentity, nullptr);
    list.DrawAndEmpty();  // an empty set draws nothing
    EXPECT_EQ(list.count, 0u);
}
