// The game with a watch on a player that drives its second vehicle form
// when the game puts it back in its first (playrun_kit.h). Nothing in the
// sample gives a robot a second form, so on the first level frame the watch
// takes one from the vehicles module's form slots (as the creature manager
// takes the first) and gives it to the player. It then starts the change
// into the second form (the state a request for it enters) and waits until
// the player drives it; once it has driven a second it puts the car 20 beyond the ground's
// edge. The game's reset after the fall puts the player back at the start
// in its first form: the watch notes, every frame after that, whether the
// second form's vehicle is still active. The run's end says what it saw.
#include <cmath>
#include <cstdio>

#include "game/creatures/base/creature.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "main/playrun_kit.h"

namespace {

constexpr s32 kTransformSecond = 7;  // the creature's state of the change into its second form
constexpr f32 kGroundEdge = 200.0f;
constexpr u32 kDriveFrames = 60;

VehicleForm* g_second;
u32 g_inSecond;        // frames driven in the second form
bool g_overTheEdge;
u32 g_backFrames;      // frames in the first form after the reset
u32 g_secondActive;    // of them, frames the second form's vehicle was active
f32 g_backX = 1e9f, g_backZ = 1e9f;

bool Driving(const Creature* p) { return (p->flags & CREATURE_VEHICLE_FORM) && CreatureVehicleActive(p); }

void Watch() {
    Creature* p = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !p || (g_levelState.gameFlags & GAME_FLAG_LOADING)) return;
    if (!g_second) {
        if (!p->vehicleForm1 || p->vehicleForm2 || !g_creatManLinks.newForm) return;
        g_second = g_creatManLinks.newForm(p->vehicleForm1->kind);
        p->vehicleForm2 = g_second;
        return;
    }
    if (!g_overTheEdge) {
        const bool inSecond = Driving(p) && CreatureGetVehicleForm(p) == g_second;
        if (!inSecond) {
            if (p->stateNumber != kTransformSecond && !Driving(p)) CreatureSetState(p, kTransformSecond, nullptr);
            return;
        }
        if (++g_inSecond < kDriveFrames) return;
        RigidBody* chassis = g_second->vehicle && g_second->vehicle->ground ? g_second->vehicle->ground->Chassis() : nullptr;
        if (!chassis) return;
        VuMtx m = chassis->GetTransform();
        m.m[12] = kGroundEdge + 20.0f;
        m.m[13] = 2.0f;
        chassis->SetTransform(m);
        g_overTheEdge = true;
        return;
    }
    if (!Driving(p) || CreatureGetVehicleForm(p) != p->vehicleForm1) return;
    const VuVec at = CreatureGetPosition(p);
    if (std::fabs(at.x) > 50.0f) return;  // not yet put back
    ++g_backFrames;
    g_backX = at.x, g_backZ = at.z;
    if (g_second->IsActive()) ++g_secondActive;
}

void Say() {
    std::printf("formswaprun: second form %d, driven %u frames, over the edge %d; back in the first form %u frames "
                "at %.1f %.1f, the second's vehicle active in %u of them\n",
                g_second ? 1 : 0, (unsigned)g_inSecond, g_overTheEdge ? 1 : 0, (unsigned)g_backFrames,
                (double)g_backX, (double)g_backZ, (unsigned)g_secondActive);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, Watch, Say); }
