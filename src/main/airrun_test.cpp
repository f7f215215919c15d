// The whole game as the program runs it, with the program's own glue, and
// a watch on the player in a flying form. On the first level frame the
// player's robot is given a jet form in place of its own (the sample's
// robot drives a car; its form goes back to the level's form slots); the
// scripted keys then change the robot into the jet, open the throttle and
// hold the primary and then the secondary fire button. Every level frame
// the player spends in the jet the watch notes the jet's height over where
// it first stood, how far it has gone across the ground, its speed, and the
// frames in which a weapon of its set fired a round (a weapon's shot
// counter moved on), its primary pair (weapons 0 and 1) apart from the
// rest. At the run's end it says them on standard output.
#include <cmath>
#include <cstdio>

#include "chardef/weapondef.h"
#include "game/creatures/base/creature.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/managers/vehicleform.h"
#include "main/playrun_kit.h"

namespace {

constexpr s32 kJetForm = 6;  // a jet with two guns and two missiles

bool g_given, g_inJet;
u32 g_flown, g_primaryShots, g_secondaryShots;
VuVec g_start;
f32 g_climb, g_travelled, g_topSpeed;
s8 g_lastShot[VEHICLE_WEAPONS_PER_SET];

void GiveJet(Creature* c) {
    g_given = true;
    VehicleFormRelease(c->vehicleForm1);
    c->vehicleForm1 = VehicleFormNew(kJetForm);
    if (!c->vehicleForm1) {
        c->flags &= ~CREATURE_HAS_VEHICLE_FORM;
        std::printf("airrun: no jet form to give\n");
        return;
    }
    c->flags |= CREATURE_HAS_VEHICLE_FORM;
    std::printf("airrun: the player's form is a jet\n");
}

// Runs on the main thread after the frame, once the level's frames count.
void WatchJet() {
    Creature* c = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !c || FrontEndActive() || (g_levelState.gameFlags & GAME_FLAG_LOADING)) return;
    if (!g_given) GiveJet(c);
    const VehicleForm* f = c->vehicleForm1;
    if (!f || !f->vehicle || !f->vehicle->IsActive() || !f->IsAircraft() || !(c->flags & 0x40000u)) return;
    const VuVec at = f->GetPosition();
    const VehicleWeaponSet* set = f->GetWeaponSet();
    bool shot[2] = {false, false};
    for (int i = 0; set && i < VEHICLE_WEAPONS_PER_SET; ++i) {
        const VehicleWeapon* w = set->weapons[i];
        if (!w) continue;
        shot[i < 2 ? 0 : 1] |= g_inJet && w->weapon.shotCounter != g_lastShot[i];
        g_lastShot[i] = w->weapon.shotCounter;
    }
    if (!g_inJet) {
        g_inJet = true;
        g_start = at;
        std::printf("airrun: in the jet at %.1f %.1f %.1f\n", (double)at.x, (double)at.y, (double)at.z);
        return;
    }
    ++g_flown;
    g_climb = std::fmax(g_climb, at.y - g_start.y);
    g_travelled = std::fmax(g_travelled, std::hypot(at.x - g_start.x, at.z - g_start.z));
    g_topSpeed = std::fmax(g_topSpeed, f->GetSpeed());
    g_primaryShots += shot[0];
    g_secondaryShots += shot[1];
}

void SayJet() {
    std::printf("airrun: flown %u frames, climbed %.1f m, travelled %.1f m, top speed %.1f m/s, primary shots in %u "
                "frames, secondary shots in %u frames\n",
                (unsigned)g_flown, (double)g_climb, (double)g_travelled, (double)g_topSpeed,
                (unsigned)g_primaryShots, (unsigned)g_secondaryShots);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchJet, SayJet); }
