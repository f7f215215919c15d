// A written scene loaded and freed again and again with the shader builder
// in place: its materials' programs are built once, cached by key, and every
// free gives their references back, so nothing grows from one load to the
// next.
#include <gtest/gtest.h>

#include "vx2api/shaderbuilder/shaderbuilder_testkit.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"

namespace {

class ShaderScene : public ShaderDeviceTest {};

u32 LiveObjects() { return D3dHeadlessGetStats(VxPcDev.device).liveObjects; }

// References held on records other than the reserved record 0.
s64 HeldReferences(const ShaderBuilder* b) {
    s64 n = 0;
    for (s32 i = 1; i < SHADER_RECORD_COUNT; ++i) n += b->records[i].refCount;
    return n;
}

TEST_F(ShaderScene, RepeatedLoadAndFreeOfOneSceneStaysBounded) {
    ShaderBuilder* b = MakeBuilder(4);
    ASSERT_NE(b, nullptr);
    {
        scenetest::SceneRig rig;
        VxLowArena arena{4u << 20};
        VxTexGetBlack();  // the fallback texture lives for the run
        const scenewriter::Bytes file = scenewriter::WriteScene(scenetest::Example());
        u32 live = 0, misses = 0;
        for (int round = 0; round < 5; ++round) {
            u8* const start = arena.cursor;
            VxScene* s = VxSceneLoadMemory(file.data(), (u32)file.size(), &arena.cursor, arena.End());
            ASSERT_NE(s, nullptr) << round;
            ASSERT_GT(s->materialCount, 0);
            for (s32 i = 0; i < s->materialCount; ++i) {
                EXPECT_GT(s->materials[i]->attributes.vertexProgram, 0) << round << " material " << i;
                EXPECT_GT(s->materials[i]->attributes.fragmentProgram, 0) << round << " material " << i;
            }
            // Two references a material while the scene is loaded.
            EXPECT_EQ(HeldReferences(b), 2 * s->materialCount) << round;
            VxSceneFree(s);
            // Freed: no record stays pinned by the scene, the handles are
            // cleared, and the programs stay cached for the next load.
            EXPECT_EQ(HeldReferences(b), 0) << round;
            for (s32 i = 0; i < s->materialCount; ++i) {
                EXPECT_EQ(s->materials[i]->attributes.vertexProgram, 0) << round;
                EXPECT_EQ(s->materials[i]->attributes.fragmentProgram, 0) << round;
            }
            if (round == 0) {
                live = LiveObjects();
                misses = b->misses;
                EXPECT_GT(misses, 0u);
            } else {
                EXPECT_EQ(LiveObjects(), live) << round;  // no device shader or other object added
                EXPECT_EQ(b->misses, misses) << round;    // every program found in the cache
            }
            arena.cursor = start;
        }
        VxSceneDevicePartShutdown();
    }
    ShaderReleaseAll();
}

}  // namespace
