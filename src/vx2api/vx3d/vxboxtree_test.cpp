// Box-tree culling against a brute-force test of every object's box, and
// the tree's shortcuts and limits.
#include "vx2api/vx3d/vxboxtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vx2api/vx3d/vxvis_testkit.h"
#include "vx2api/vx3d/vxworldsetup.h"

namespace {

using vistest::BruteCode;
namespace sw = scenewriter;

class BoxTreeTest : public vistest::VisTest {
protected:
    void TearDown() override {
        VxBoxTreeSetVectorPath(99);
        vistest::VisTest::TearDown();
    }
    // Culls through the set-up (into a buffer below 4 GB, as the record's
    // word needs) and returns each object's code.
    std::vector<u32> Cull(VxScene* s) {
        if (!codes_) codes_ = rig_->arena.Take<u8>(VX_SCENE_CODE_BUFFER_BYTES);
        VxSceneRenderSetup* r = VxWorldRenderSetup(s, codes_, VX_SCENE_CODE_BUFFER_BYTES);
        EXPECT_NE(r, nullptr);
        std::vector<u32> out;
        for (s32 i = 0; i < s->instanceCount; ++i) out.push_back(VxVisCode(codes_, (u32)i));
        return out;
    }
    std::vector<u32> Brute(VxScene* s, f32 far) {
        std::vector<u32> out;
        const VxBoxTree* t = s->setup.boxTree.Get();
        std::vector<u32> byObject(s->instanceCount);
        for (s32 k = 0; k < s->instanceCount; ++k) {
            const VxVec4* b = t->objectBoxes.Get() + 2 * k;
            byObject[t->objectList[k]] = BruteCode(*(const VxVec*)&b[0], *(const VxVec*)&b[1], far);
        }
        return byObject;
    }
    u8* codes_ = nullptr;
};

// The vector box tests against the scalar one: the same codes for every
// object and the same boxes tested, from cameras all over and inside a
// large tree, at both levels.
TEST_F(BoxTreeTest, VectorAndScalarTestsGiveTheSameCodes) {
    VxBoxTreeSetVectorPath(99);
    const int widest = VxBoxTreeVectorPath();
    if (!widest) GTEST_SKIP() << "no vector path on this processor";
    sw::Scene d = vistest::Boxes(2000, 2.5f);
    d.treeLeafSize = 8;
    vistest::KdOrder(&d, 8);
    d.zone = false;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    u32 seed = 12345;
    auto next = [&seed](f32 lo, f32 hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * (f32)(seed >> 8) / (f32)(1u << 24);
    };
    u32 counts[3] = {0, 0, 0};
    for (int v = 0; v < 300; ++v) {
        const VxVec eye{next(-90, 90), next(-5, 40), next(-90, 90)};
        const VxVec target{next(-60, 60), next(-10, 5), next(-60, 60)};
        rig_->Look(eye, target, v % 3 ? 10000.0f : next(5, 80));
        VxBoxTreeSetVectorPath(0);
        VxBoxTreeResetCount();
        const std::vector<u32> scalar = Cull(s);
        const u32 scalarTested = VxBoxTreeBoxesTested();
        for (int path = 1; path <= widest; ++path) {
            VxBoxTreeSetVectorPath(path);
            VxBoxTreeResetCount();
            ASSERT_EQ(Cull(s), scalar) << "view " << v << " path " << path;
            EXPECT_EQ(VxBoxTreeBoxesTested(), scalarTested) << "view " << v << " path " << path;
        }
        for (u32 c : scalar) ++counts[c];
        // Every object's box at once gives, on each path, the codes the
        // one-box test gives.
        if (v % 10 == 0) {
            const VxBoxTree* t = s->setup.boxTree.Get();
            const u32 n = (u32)s->instanceCount;
            std::vector<u8> one(VX_SCENE_CODE_BUFFER_BYTES), all(VX_SCENE_CODE_BUFFER_BYTES);
            VxBoxTreeSetVectorPath(0);
            for (u32 k = 0; k < n; ++k) {
                const VxVec4* b = t->objectBoxes.Get() + 2 * k;
                const u32 c = VxBoxTreeTestBox((const VxVec*)&b[0], (const VxVec*)&b[1], rig_->camera.zFar, 1);
                one[t->objectList[k] >> 2] |= (u8)(c << ((t->objectList[k] & 3) * 2));
            }
            for (int path = 0; path <= widest; ++path) {
                VxBoxTreeSetVectorPath(path);
                std::fill(all.begin(), all.end(), 0);
                VxBoxTreeTestBoxes(t->objectBoxes.Get(), t->objectList.Get(), n, rig_->camera.zFar, all.data(),
                                   (u32)all.size());
                EXPECT_EQ(all, one) << "view " << v << " path " << path;
            }
        }
    }
    EXPECT_GT(counts[0], 0u);
    EXPECT_GT(counts[1], 0u);
    EXPECT_GT(counts[2], 0u);

    // Boxes on the bounds exactly (a touch counts as inside), past them by
    // a little, and not numbers at all, by the public test.
    rig_->Look({0, 0, 0}, {0, 0, 1}, 100);
    VxBoxTreeSetCamera();
    const f32 n = rig_->camera.zNear, edge = 50.0f * VxCam.tanH, nan = std::numeric_limits<f32>::quiet_NaN();
    // A point on the left plane to the bit: the plane's normal is (-a, 0,
    // -b) as the cull normalises it, so (-32b, 0, 32a) has distance 0.
    const f32 h = VxCam.tanH, len = std::sqrt(1.0f + 0.0f + h * h), a = 1.0f / len, b = h / len;
    const VxVec onLeft{-32.0f * b, 0, 32.0f * a}, point{0, 0, 0};
    EXPECT_EQ(VxBoxTreeTestBox(&onLeft, &point, 100, 0), 1u) << "a touch is inside";
    const VxVec pastLeft{std::nextafter(onLeft.x, -1000.0f), 0, onLeft.z};
    EXPECT_EQ(VxBoxTreeTestBox(&pastLeft, &point, 100, 0), 0u);
    const VxVec boxes[][2] = {
        {{0, 0, 99}, {1, 1, 1}},       {{0, 0, 101}, {1, 1, 1}},          {{0, 0, 100.5f}, {1, 1, 1}},
        {{0, 0, n - 1}, {1, 1, 1}},    {{0, 0, n + 1}, {1, 1, 1}},        {{0, 0, n - 0.5f}, {1, 1, 1}},
        {{edge, 0, 50}, {1, 1, 1}},    {{edge + 1, 0, 50}, {1, 1, 1}},    {{-edge - 3, 0, 50}, {1, 1, 1}},
        {{0, 0, 50}, {1, 1, 1}},       {{nan, 0, 50}, {1, 1, 1}},         {{0, 0, 50}, {nan, 1, 1}},
        {{0, 0, 50}, {0, 0, 0}},       {{0, 0, 50}, {500, 500, 500}},     {{0, -200, 50}, {1, 1, 1}},
        {onLeft, point},               {pastLeft, point},
    };
    for (const auto& b : boxes)
        for (int level = 0; level < 2; ++level) {
            VxBoxTreeSetVectorPath(0);
            const u32 scalar = VxBoxTreeTestBox(&b[0], &b[1], 100, level);
            for (int path = 1; path <= widest; ++path) {
                VxBoxTreeSetVectorPath(path);
                EXPECT_EQ(VxBoxTreeTestBox(&b[0], &b[1], 100, level), scalar)
                    << "box at " << b[0].x << "," << b[0].y << "," << b[0].z << " level " << level << " path " << path;
            }
        }
}

TEST_F(BoxTreeTest, TreeCodesMatchABruteForceTestOfEveryBox) {
    sw::Scene d = vistest::Boxes(400, 3.1f);
    d.treeLeafSize = 6;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    struct View {
        VxVec eye, target;
        f32 far;
    };
    const View views[] = {
        {{0, 40, -70}, {0, 0, 0}, 10000},   // the whole field ahead
        {{0, 2, 0}, {5, 1, 3}, 10000},      // from inside the field
        {{-10, 1.5f, -3}, {30, 0, 1}, 25},  // a near far distance cuts the rows
        {{70, 5, 70}, {100, 0, 100}, 10000},  // looking away: nothing
        {{3, 0.5f, -40}, {3, 0.5f, 0}, 10000},  // at ground level, many boxes on the sides
        {{2.2f, 0.5f, 0.9f}, {2.2f, 0.5f, 10}, 10000},  // beside a box that reaches past the guard band
    };
    int seenInside = 0, seenCrossing = 0, seenHidden = 0;
    for (const View& v : views) {
        rig_->Look(v.eye, v.target, v.far);
        const std::vector<u32> got = Cull(s), want = Brute(s, v.far);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], want[i]) << "object " << i << " from " << v.eye.x << "," << v.eye.y << "," << v.eye.z;
            seenInside += got[i] == 1, seenCrossing += got[i] == 2, seenHidden += got[i] == 0;
        }
        EXPECT_TRUE(s->setup.flags & VX_SETUP_TREE_CULLED);
        EXPECT_TRUE(s->setup.flags & VX_SETUP_TREE_FLAG);
    }
    EXPECT_GT(seenInside, 0);
    EXPECT_GT(seenCrossing, 0);
    EXPECT_GT(seenHidden, 0);
}

TEST_F(BoxTreeTest, ARootWhollyInsideSettlesEveryObjectWithOneTest) {
    sw::Scene d = vistest::Boxes(64, 2.0f);
    d.treeLeafSize = 4;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 30, -120}, {0, 0, 0});
    VxBoxTreeResetCount();
    for (u32 c : Cull(s)) EXPECT_EQ(c, 1u);
    EXPECT_EQ(VxBoxTreeBoxesTested(), 1u);
}

TEST_F(BoxTreeTest, FarDistancesNearFacesAndTheFirstCullsPlanes) {
    sw::Scene d = vistest::Boxes(1, 1.0f);
    d.objects[0].boxMin = {-1, -1, 99};
    d.objects[0].boxMax = {1, 1, 101};
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    VxBoxTree* t = s->setup.boxTree.Get();
    rig_->Look({0, 0, 0}, {0, 0, 1});
    // The root reaches past a far distance of 100: crossing, so the object
    // is tested alone (inside at object level).
    rig_->camera.zFar = 100;
    VxCameraSet(&rig_->camera);
    VxBoxTreeResetCount();
    EXPECT_EQ(Cull(s)[0], 1u);
    EXPECT_GT(VxBoxTreeBoxesTested(), 1u);
    // A root far distance of 50 drops a box whose near face lies at 99.
    t->rootFar[0] = 50.0f;
    EXPECT_EQ(Cull(s)[0], 0u);
    t->rootFar[0] = 0.0f;
    // No roots: nothing written, the flags set all the same.
    t->rootCount = 0;
    EXPECT_EQ(Cull(s)[0], 0u);
    EXPECT_TRUE(s->setup.flags & VX_SETUP_TREE_FLAG);
    t->rootCount = 1;

    // A wider field of view after the first cull keeps the first planes: a
    // box just outside the old view stays hidden.
    const f32 x = 100.0f * VxCam.tanH + 3.0f;
    rig_->camera.zFar = 10000;
    rig_->camera.fov = 1.5f;
    VxCameraSet(&rig_->camera);
    VxVec c{x, 0, 100}, e{1, 1, 1};
    EXPECT_EQ(VxBoxTreeTestBox(&c, &e, 1000, 1), 0u);
    VxBoxTreeResetPlanes();
    EXPECT_EQ(Cull(s)[0], 1u);
    EXPECT_NE(VxBoxTreeTestBox(&c, &e, 1000, 1), 0u);
}

TEST_F(BoxTreeTest, GuardBandDecidesObjectsThatCrossASide) {
    VxScene* s = rig_->Load(vistest::Boxes(1, 1.0f));
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 0, 0}, {0, 0, 1});
    Cull(s);
    // A box across the right side, well inside the guard band; one from
    // inside the view to past the guard band's side; one wholly in the
    // band, outside the view.
    const f32 edge = 50.0f * VxCam.tanH, guard = 50.0f * VxCam.guardTanH;
    VxVec e{1, 1, 1};
    VxVec a{edge, 0, 50};
    EXPECT_EQ(VxBoxTreeTestBox(&a, &e, 1000, 1), 1u);
    EXPECT_EQ(VxBoxTreeTestBox(&a, &e, 1000, 0), 2u);
    VxVec b{(edge + guard) * 0.5f, 0, 50}, wide{(guard - edge) * 0.5f + 1.0f, 1, 1};
    EXPECT_EQ(VxBoxTreeTestBox(&b, &wide, 1000, 1), 2u);
    VxVec c{(edge + guard) * 0.5f, 0, 50};
    EXPECT_EQ(VxBoxTreeTestBox(&c, &e, 1000, 1), 0u);
}

// A tree deeper than the walk's stack (one the loader would refuse, put in
// place after the load): a spine of nodes, each with a leaf of one object
// and the next spine node as its children. Every path gives the codes of a
// plain stack walk that tests nodes as it pops them, with code 2 for the
// subtrees it has no room to push.
TEST_F(BoxTreeTest, ASubtreeWithNoRoomOnTheStackIsDrawnWithClipping) {
    constexpr u32 kSpine = 130;
    VxScene* s = rig_->Load(vistest::Boxes(kSpine, 3.0f));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->instanceCount, (s32)kSpine);
    VxBoxTree* t = rig_->arena.Take<VxBoxTree>();
    u16* nodes = rig_->arena.Take<u16>(6 * 2 * kSpine);
    u16* list = rig_->arena.Take<u16>(kSpine);
    VxVec4* nodeBoxes = rig_->arena.Take<VxVec4>(2);
    VxVec4* objectBoxes = rig_->arena.Take<VxVec4>(2 * kSpine);
    u16* roots = rig_->arena.Take<u16>(1);
    f32* rootFar = rig_->arena.Take<f32>(1);
    nodeBoxes[0] = {0, 0, 50, 0}, nodeBoxes[1] = {1000, 1000, 1000, 0};  // crosses every view
    for (u32 k = 0; k < kSpine; ++k) {
        const bool last = k + 1 == kSpine;
        const u16 spine[6] = {0, (u16)(kSpine - k), (u16)(last ? 0 : 2), (u16)(2 * k + 1), (u16)(last ? 1 : 0), (u16)k};
        const u16 leaf[6] = {0, 1, 0, 0, 1, (u16)k};
        std::memcpy(nodes + 6 * (2 * k), spine, sizeof spine);
        if (!last) std::memcpy(nodes + 6 * (2 * k + 1), leaf, sizeof leaf);
        list[k] = (u16)k;
        // A row across the view's left side: outside, crossing, inside.
        objectBoxes[2 * k] = {(f32)k * 0.5f - 40.0f, 0, 30, 0};
        objectBoxes[2 * k + 1] = {1, 1, 1, 0};
    }
    t->objectList = list, t->objectBoxes = objectBoxes, t->nodes = nodes, t->nodeBoxes = nodeBoxes;
    t->roots = roots, t->rootFar = rootFar, t->rootCount = 1;
    t->reserved0[0] = VX_BOXTREE_ASCENDING;
    s->setup.boxTree = t;
    rig_->Look({0, 0, 0}, {0, 0, 1});
    VxBoxTreeSetCamera();

    std::vector<u32> want(kSpine, 0);
    std::vector<u16> stack{0};
    while (!stack.empty()) {
        const u16* node = nodes + 6 * stack.back();
        stack.pop_back();
        const u32 code = VxBoxTreeTestBox((const VxVec*)&nodeBoxes[0], (const VxVec*)&nodeBoxes[1], VxCam.camera.zFar, 0);
        ASSERT_EQ(code, 2u);
        for (u32 c = 0; c < node[2]; ++c) {
            if (stack.size() < VX_BOXTREE_STACK) {
                stack.push_back((u16)(node[3] + c));
                continue;
            }
            const u16* sub = nodes + 6 * (node[3] + c);
            for (u32 k = 0; k < sub[1]; ++k) want[list[sub[5] + k]] |= 2;
        }
        for (u32 k = node[5]; k < node[5] + node[4]; ++k)
            want[list[k]] |= VxBoxTreeTestBox((const VxVec*)&objectBoxes[2 * k], (const VxVec*)&objectBoxes[2 * k + 1], VxCam.camera.zFar, 1);
    }
    for (u32 k = 100; k < kSpine; ++k) EXPECT_EQ(want[k], 2u) << k;
    u32 seen[3] = {0, 0, 0};
    for (u32 k = 0; k < 100; ++k) ++seen[want[k]];
    EXPECT_GT(seen[0], 0u);
    EXPECT_GT(seen[1], 0u);

    VxBoxTreeSetVectorPath(99);
    for (int path = VxBoxTreeVectorPath(); path >= 0; --path) {
        VxBoxTreeSetVectorPath(path);
        EXPECT_EQ(Cull(s), want) << "path " << path;
    }
    bool warned = false;
    for (const std::string& r : reports_) warned |= r.find("pending nodes") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(BoxTreeTest, ObjectNumbersPastTheBufferAreNotWritten) {
    VxScene* s = rig_->Load(vistest::Boxes(40, 3.0f));
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 30, -120}, {0, 0, 0});
    u8* small = rig_->arena.Take<u8>(12);  // 8 bytes of codes, a guard after them
    std::memset(small + 8, 0xAB, 4);
    VxWorldRenderSetup(s, small, 8);
    for (u32 i = 0; i < 32; ++i) EXPECT_EQ(VxVisCode(small, i), 1u) << i;
    for (u32 k = 8; k < 12; ++k) EXPECT_EQ(small[k], 0xAB);
}

}  // namespace
