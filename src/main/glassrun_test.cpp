// The game with a watch on the buildings' glass (playrun_kit.h). On the
// sample level, whose buildings throw no glass of their own, the watch gives
// every building type the level's PART type as its glass effect; from level
// frame 40 it sets off the level's blast (EFX_GENERIC_MED) at one section of
// each building every fourth frame, sixty times over, and then leaves the
// level to run. Every damaged wall face starts the glass through the
// world's building damage and the PART system runs the emitters down. It
// notes the most PART emitters live at once and, seven seconds after the
// last blast, those still live; then it starts one more effect of the type. The run's end says what it saw on standard output.
#include <algorithm>
#include <cstdio>

#include "game/shell/gamestate.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/buildings.h"
#include "game/world/records/effectids.h"
#include "game/world/records/parttypes.h"
#include "game/world/state/explosions.h"
#include "main/playrun_kit.h"

namespace {

constexpr u32 kGlassFrame = 30, kFirstBlast = 40, kBlastEvery = 4, kBlasts = 60, kLastFrame = 700;

s32 g_glass = -1;
u32 g_blasts = 0;
s32 g_mostLive = 0, g_endLive = -1, g_baseLive = -1;
int g_oneMore = -1;

void WatchGlass() {
    const u32 frame = g_gameState.frameCounter;
    if (frame == 0 || g_buildings.instanceCount == 0) return;
    if (frame == kGlassFrame && g_glass < 0) {
        g_glass = PartTypeFind("PlazaChips");
        g_baseLive = g_parts.emittersLive;
        for (s32 t = 0; g_glass >= 0 && t < g_buildings.typeCount; ++t) g_buildings.types[t].glassEffect = g_glass;
    }
    g_mostLive = std::max(g_mostLive, g_parts.emittersLive);
    if (g_glass >= 0 && frame >= kFirstBlast && (frame - kFirstBlast) % kBlastEvery == 0 && g_blasts < kBlasts) {
        for (s32 i = 0; i < g_buildings.instanceCount; ++i) {
            BuildingInstance* in = &g_buildings.instances[i];
            const BuildingType* t = in->type < g_buildings.typeCount ? &g_buildings.types[in->type] : nullptr;
            VuMtx m;
            if (!t || !t->sectionCount || !BuildingSectionMatrix(in, g_blasts % t->sectionCount, &m)) continue;
            const VuVec at(m.m[12], m.m[13], m.m[14]);
            ExplodeAt(&g_explosionRing, 1, &at, EFX_GENERIC_MED);
        }
        ++g_blasts;
    }
    if (frame == kLastFrame && g_oneMore < 0) {
        g_endLive = g_parts.emittersLive;
        const VxVec at{0.0f, 1.0f, 0.0f};
        const s32 e = PartStartEmitter(g_glass, &at, 1);
        g_oneMore = e >= 0 ? 1 : 0;
        if (e >= 0) PartEmitterRemove(e);
    }
}

void SayGlass() {
    std::printf("glassrun: glass type %d, blasts %u, emitters at the start %d, most %d, at the end %d, one more %d\n",
                (int)g_glass, (unsigned)g_blasts, (int)g_baseLive, (int)g_mostLive, (int)g_endLive, g_oneMore);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchGlass, SayGlass); }
