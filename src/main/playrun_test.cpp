// The game with a watch on the player (playrun_kit.h): the frame end
// records where the player's creature stands on each level frame, and the
// run's end says, on standard output, where it stood on the first and on
// the last level frame, in centimetres, how far it went over the ground,
// whether it ended in its vehicle form, and how its changes of form played
// on its transform model: the frames it was changing with one, and how far
// that model's change animation went, in hundredths; and how its car was
// drawn: the frames it drove, those its car model was drawn on, and those
// its car's vehicle was on screen with wheels and a wheel model to draw;
// and, for the level's police car and taxi, the frames each was on screen
// with a body model and wheels with a wheel model to draw, and the frames
// the taxi was out with both models to draw.
#include <cmath>
#include <cstdio>

#include "chardef/animinstance.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/draw/creaturedraw.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclemanager.h"
#include "game/world/records/lodmodelset.h"
#include "main/playrun_kit.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace {

bool g_seen;
bool g_lastInVehicle;  // the player was in its vehicle form on the last level frame
u32 g_firstFrame, g_lastFrame;
VxVec g_first, g_last;
u32 g_changeFrames;
f32 g_changeReached;
u32 g_carFrames, g_carDrawn, g_wheelsDrawn;
u32 g_policeDrawn, g_taxiDrawn, g_taxiReady;

bool SkinModels(const DDGroundVehicle* g, int slot) {
    const char* name = g->skins[slot];
    const LodModelSet* set = name ? ObjectSkinGet(ObjectSkinKindOf(name)) : nullptr;
    return set && set->count > 0;
}

// Drive mode 0 in the vehicle form: the car is drawn with the creature (its
// vehicle model), and its wheels by its ground vehicle at the wheels' frames
// (the level's wheel model for its wheel skin).
void WatchCar(Creature* player) {
    if (((player->flags >> 6) & 7u) != 0 || !(player->flags & CREATURE_VEHICLE_FORM)) return;
    ++g_carFrames;
    if (player->models.vehicleModelInstance && (player->flags2 & CREATURE_DRAWN)) ++g_carDrawn;
    const VehicleForm* f = CreatureGetVehicleForm(player);
    const DDGroundVehicle* g = f && f->vehicle ? f->vehicle->ground : nullptr;
    if (!g || !(g->flags & DDG_VISIBLE) || g->wheeled.wheelCount == 0 || !g->wheeled.frameSet.count) return;
    if (SkinModels(g, DDG_SKIN_WHEEL)) ++g_wheelsDrawn;
}

// A managed car the frame drew: in view, with its body's model and wheels
// with a wheel model.
void WatchManaged(const ManagedVehicle* mv) {
    if (!mv || !mv->Alive() || !mv->vehicle || !mv->vehicle->ground) return;
    const DDGroundVehicle* g = mv->vehicle->ground;
    if (!SkinModels(g, DDG_SKIN_BODY) || !SkinModels(g, DDG_SKIN_WHEEL) || g->wheeled.wheelCount == 0) return;
    if (mv->driveType == DDRIVETYPE_TAXI) ++g_taxiReady;
    if (!(g->flags & DDG_VISIBLE) || !g->wheeled.frameSet.count) return;
    if (mv->driveType == DDRIVETYPE_POLICECAR) ++g_policeDrawn;
    if (mv->driveType == DDRIVETYPE_TAXI) ++g_taxiDrawn;
}

void WatchTraffic() {
    const VehicleManager* m = g_vehicleManager;
    if (!m) return;
    for (u32 i = 0; i < m->patrolCount; ++i) WatchManaged(m->patrols[i]);
    for (u32 i = 0; i < m->traffic.activeCount; ++i) WatchManaged(m->traffic.active[i]);
}

// Runs on the main thread after the frame: the level's creatures are not
// being built then (the loader's job is over once level frames count).
void WatchPlayer() {
    Creature* player = g_gameState.player;
    VxVec at{};
    if (g_gameState.frameCounter != 0 && player && g_shellCreature.position && g_shellCreature.position(player, &at)) {
        if (!g_seen) g_first = at, g_firstFrame = g_gameState.frameCounter;
        g_seen = true;
        g_last = at;
        g_lastFrame = g_gameState.frameCounter;
        g_lastInVehicle = g_shellCreature.flagWord && (g_shellCreature.flagWord(player) & 0x40000u) != 0;
        // Drive modes 1 and 2: the change of form, drawn on the transform model.
        const u32 drive = (player->flags >> 6) & 7u;
        const AnimInstance* change = player->models.transformModelInstance;
        if ((drive == 1 || drive == 2) && change) {
            ++g_changeFrames;
            if (change->current.group >= 0 && change->current.phase > g_changeReached)
                g_changeReached = change->current.phase;
        }
        WatchCar(player);
        WatchTraffic();
    }
}

long Cm(f32 v) { return std::lround(v * 100.0f); }

void SayWhere() {
    if (!g_seen) {
        std::printf("playrun: no player on any level frame\n");
        return;
    }
    const f32 dx = g_last.x - g_first.x, dz = g_last.z - g_first.z;
    std::printf("playrun: frame %u at %ld %ld %ld; frame %u at %ld %ld %ld; moved %ld; vehicle %d; changing %u, "
                "transform model to %ld; car %u, drawn %u, wheels %u; police drawn %u, taxi drawn %u of %u\n",
                (unsigned)g_firstFrame, Cm(g_first.x), Cm(g_first.y), Cm(g_first.z), (unsigned)g_lastFrame,
                Cm(g_last.x), Cm(g_last.y), Cm(g_last.z), Cm(std::sqrt(dx * dx + dz * dz)), g_lastInVehicle ? 1 : 0,
                (unsigned)g_changeFrames, Cm(g_changeReached), (unsigned)g_carFrames, (unsigned)g_carDrawn,
                (unsigned)g_wheelsDrawn, (unsigned)g_policeDrawn, (unsigned)g_taxiDrawn, (unsigned)g_taxiReady);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchPlayer, SayWhere); }
