// The game with a watch on the crowd (playrun_kit.h): after each level
// frame it counts the pedestrians alive, those holding an animation slot
// (the ones drawn), those of them posed by an animation that moved on
// since the last frame, those running (fleeing a danger), and the crowd's
// character types that have a model to draw; the run's end says the
// largest of each on standard output.
#include <algorithm>
#include <cstdio>

#include "chardef/charbaseinstance.h"
#include "chardef/characterdef.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/actors/pedestrian.h"
#include "game/vehicles/managers/pedestrians.h"
#include "main/playrun_kit.h"

namespace {

u32 g_alive, g_drawn, g_running, g_modelled, g_posed;
f32 g_lastFrame[PED_POOL];  // each slot's animation frame after the last level frame

// Runs on the main thread after the frame, once the level's frames count.
void WatchCrowd() {
    const Pedestrians* crowd = g_pedestrians;
    if (g_gameState.frameCounter == 0 || !crowd || !crowd->pool) return;
    u32 alive = 0, drawn = 0, running = 0, modelled = 0;
    for (int i = 0; i < PED_POOL; ++i) {
        const Pedestrian& p = crowd->pool[i];
        if (!p.Alive()) continue;
        ++alive;
        running += p.State() == PED_RUN;
    }
    u32 posed = 0;
    for (int i = 0; i < PED_POOL; ++i) {
        const AnimInstance* in = crowd->animSlots[i].instance;
        if (!in) continue;
        ++drawn;
        const f32 frame = in->current.frame;
        posed += charbaseEntryAnim(in->set, in->current.entry) && frame != g_lastFrame[i];
        g_lastFrame[i] = frame;
    }
    for (u32 i = 0; i < crowd->crowd.typeCount; ++i) {
        const CharacterDef* def = crowd->crowd.types[i].def;
        modelled += def && def->animSet;
    }
    g_alive = std::max(g_alive, alive);
    g_drawn = std::max(g_drawn, drawn);
    g_running = std::max(g_running, running);
    g_modelled = std::max(g_modelled, modelled);
    g_posed = std::max(g_posed, posed);
}

void SayCrowd() {
    std::printf("crowdrun: alive %u drawn %u running %u modelled %u posed %u\n", (unsigned)g_alive,
                (unsigned)g_drawn, (unsigned)g_running, (unsigned)g_modelled, (unsigned)g_posed);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchCrowd, SayCrowd); }
