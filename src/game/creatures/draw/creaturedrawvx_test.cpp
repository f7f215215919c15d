// The renderer's special-object draw as the shield test watches it: kept in
// a file of its own, apart from the physics kit's headers.
#include "game/creatures/draw/creaturedrawvx.h"

#include <gtest/gtest.h>

#include "vx2api/vx3d/vxscenehooks.h"

namespace {
VxSceneHooks g_saved;
const void** g_sink = nullptr;
}  // namespace

// Every special the renderer is asked to draw lands in *sink; restored by
// the second.
void WatchSpecialDraws(const void** sink) {
    g_saved = *VxSceneGetHooks();
    g_sink = sink;
    VxSceneHooks h = g_saved;
    h.specialExists = [](const VxHSpecial*) { return 1; };
    h.sceneObjectDraw = [](const VxHSpecial* s, const VuMtx*) -> s32 {
        if (g_sink) *g_sink = s;
        return 1;
    };
    VxSceneSetHooks(&h);
}
void RestoreSpecialDraws() {
    VxSceneSetHooks(&g_saved);
    g_sink = nullptr;
}

TEST(CreatureDrawVx, ANullSpecialDrawsNothing) {
    const void* drawn = nullptr;
    WatchSpecialDraws(&drawn);
    CreatureDrawSpecialFaded(nullptr, nullptr, 1.0f);
    EXPECT_EQ(drawn, nullptr);
    static int special = 0;
    CreatureDrawSpecialFaded(&special, nullptr, 0.5f);
    EXPECT_EQ(drawn, &special);
    RestoreSpecialDraws();
}
