// Drawing live PARTs: unseen ones end outside pause, tints under one
// lighting state.
#include <cstring>

#include "game/world/part_testkit.h"
#include "game/world/state/partinstances.h"
#include "vx2api/vx3d/vxspecial.h"

namespace {

using namespace parttest;
using PartDrawTest = PartTest;

PartSpawnRequest At(f32 x, f32 y, f32 z) {
    PartSpawnRequest r = PartSpawnRequestTemplate();
    r.hasStart = 1;
    r.start = {x, y, z};
    return r;
}

TEST_F(PartDrawTest, DrawingEndsUnseenPartsOutsidePauseAndTintsUnderOneLightingState) {
    PartSpawnRequest r = At(0, 0, 0);  // no model and not protected
    PartInstance* unseen = PartInstanceCreate(&r);
    PartDrawAll(1);
    EXPECT_TRUE(unseen->state & PART_ALIVE);  // paused: kept
    PartDrawAll(0);
    EXPECT_FALSE(unseen->state & PART_ALIVE);

    PartResetInstances();
    PartSpawnRequest m = At(0, 0, 0);
    m.flags = PART_KEEP_OFF_SCREEN;
    m.hasModel = 1;
    const VxHSpecial model = [] {
        VxHSpecial h{};
        h.object = reinterpret_cast<VxSceneObject*>(WorldScene());
        return h;
    }();
    std::memcpy(m.model.bytes, &model, sizeof model);
    m.tint[0] = 0.5f;
    m.drawScale = 2.0f;
    PartInstance* drawn = PartInstanceCreate(&m);
    R().seen = 0;
    PartDrawAll(0);
    EXPECT_EQ(R().draws, 1);
    EXPECT_EQ(R().ambient, 1);
    EXPECT_EQ(R().pushes, 3);  // one lighting state a draw
    EXPECT_EQ(R().pops, 3);
    EXPECT_TRUE(drawn->state & PART_ALIVE);  // kept by "Don't die when off-screen"
    drawn->flags |= PART_DISABLE_DRAW;
    PartDrawAll(0);
    EXPECT_EQ(R().draws, 1);
}

}  // namespace
