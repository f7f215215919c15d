// The whole game as the program runs it, with the program's own glue, and a
// watch on the player: the frame end records where the player's creature
// stands on each level frame, and the run's end says, on standard output,
// where it stood on the first and on the last level frame, in centimetres,
// how far it went over the ground and whether it ended in its vehicle form. The settings are the program's
// (BRINDLEMARK_HEADLESS_FRAMES, BRINDLEMARK_HEADLESS_KEYS, ...), so a test
// drives it with scripted keys as it drives the program.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamestate.h"
#include "main/charglue.h"
#include "main/gameglue.h"
#include "pc/pcapi.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace {

f32 (*g_frameEnd)();
bool g_seen;
bool g_lastInVehicle;  // the player was in its vehicle form on the last level frame
u32 g_firstFrame, g_lastFrame;
VxVec g_first, g_last;

// Runs on the main thread after the frame: the level's creatures are not
// being built then (the loader's job is over once level frames count).
f32 WatchedFrameEnd() {
    Creature* player = g_gameState.player;
    VxVec at{};
    if (g_gameState.frameCounter != 0 && player && g_shellCreature.position && g_shellCreature.position(player, &at)) {
        if (!g_seen) g_first = at, g_firstFrame = g_gameState.frameCounter;
        g_seen = true;
        g_last = at;
        g_lastFrame = g_gameState.frameCounter;
        g_lastInVehicle = g_shellCreature.flagWord && (g_shellCreature.flagWord(player) & 0x40000u) != 0;
    }
    return g_frameEnd ? g_frameEnd() : 0.0f;
}

long Cm(f32 v) { return std::lround(v * 100.0f); }

void SayWhere() {
    if (!g_seen) {
        std::printf("playrun: no player on any level frame\n");
        return;
    }
    const f32 dx = g_last.x - g_first.x, dz = g_last.z - g_first.z;
    std::printf("playrun: frame %u at %ld %ld %ld; frame %u at %ld %ld %ld; moved %ld; vehicle %d\n",
                (unsigned)g_firstFrame, Cm(g_first.x), Cm(g_first.y), Cm(g_first.z), (unsigned)g_lastFrame,
                Cm(g_last.x), Cm(g_last.y), Cm(g_last.z), Cm(std::sqrt(dx * dx + dz * dz)), g_lastInVehicle ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!OsEnvironmentCheck()) return 1;
    std::vector<GameGlueScriptedKey> keys;
    if (!GameGlueParseKeys(std::getenv("BRINDLEMARK_HEADLESS_KEYS"), &keys)) return 1;
    static std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    GameGlueSetEngineHooks();
    GameGlueInstall();
    CharGlueInstall();
    ShellEngineHooks e = g_shellEngine;
    g_frameEnd = e.frameEnd;
    e.frameEnd = WatchedFrameEnd;
    ShellSetEngineHooks(&e);
    std::atexit(SayWhere);
    return VxPcWinMain(nullptr, line.data(), OS_SW_SHOWNORMAL, GameMain);
}
