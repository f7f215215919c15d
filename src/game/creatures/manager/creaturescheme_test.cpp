// The player's form picks the control context of its pad.
#include <gtest/gtest.h>

#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/shell/controllerscreen.h"

namespace {

// Steps one player through four pairs of form flag and aircraft answer, and checks which control
// context CreaturePlayerStep requested for each.
TEST(CreatureScheme, ThePlayersFormRequestsItsControlContextEachStep) {
    static Creature player;
    static bool flying = false;
    g_creatureFormIsAircraft = [](const Creature*) { return flying; };
    struct Case {
        u32 flags;
        bool aircraft;
        s32 context;  // 0 robot, 1 ground vehicle, 2 aircraft
    };
    // The last case shows that the aircraft answer counts only in vehicle form.
    for (const Case& k : {Case{0, false, 0}, Case{CREATURE_VEHICLE_FORM, false, 1}, Case{CREATURE_VEHICLE_FORM, true, 2},
                          Case{0, true, 0}}) {
        player.flags = k.flags;
        flying = k.aircraft;
        // Reset to a value no case expects, so that a request left by the case before cannot pass.
        g_controllerScreen.requestedContext = -1;
        CreaturePlayerStep(&player);
        EXPECT_EQ(g_controllerScreen.requestedContext, k.context) << k.flags << " " << k.aircraft;
    }
    g_creatureFormIsAircraft = nullptr;
}

}  // namespace
