// The game with a watch on the player (playrun_kit.h): the frame end
// records where the player's creature stands on each level frame, and the
// run's end says, on standard output, where it stood on the first and on
// the last level frame, in centimetres, how far it went over the ground,
// whether it ended in its vehicle form, and how its changes of form played
// on its transform model: the frames it was changing with one, and how far
// that model's change animation went, in hundredths.
#include <cmath>
#include <cstdio>

#include "chardef/animinstance.h"
#include "game/creatures/creature.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "main/playrun_kit.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace {

bool g_seen;
bool g_lastInVehicle;  // the player was in its vehicle form on the last level frame
u32 g_firstFrame, g_lastFrame;
VxVec g_first, g_last;
u32 g_changeFrames;
f32 g_changeReached;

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
                "transform model to %ld\n",
                (unsigned)g_firstFrame, Cm(g_first.x), Cm(g_first.y), Cm(g_first.z), (unsigned)g_lastFrame,
                Cm(g_last.x), Cm(g_last.y), Cm(g_last.z), Cm(std::sqrt(dx * dx + dz * dz)), g_lastInVehicle ? 1 : 0,
                (unsigned)g_changeFrames, Cm(g_changeReached));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchPlayer, SayWhere); }
