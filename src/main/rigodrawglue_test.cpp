// The physics kit's debug drawing as the glue's sink hands it to the
// renderer: each kit primitive becomes the immediate primitive it names,
// and without the sink nothing is recorded.
#include "main/rigodrawglue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

class RigoDrawGlueTest : public VxDrawTest {
protected:
    void TearDown() override {
        RigoDrawSetSink(nullptr);
        VxDrawTest::TearDown();
    }
};

TEST_F(RigoDrawGlueTest, EachKitPrimitiveIsTheRenderersPrimitive) {
    VuMtx at = VxMtxIdentity;
    at.m[12] = 5.0f;
    struct Case {
        const char* name;
        std::function<void()> draw;
        u32 type;
        u32 vertices;
    };
    const Case cases[] = {
        {"line", [] { RigoDrawLine(VuVec(0, 0, 0), VuVec(1, 2, 3), 0xFFFF0000u); }, VX_PRIM_LINES, 2},
        {"box", [] { RigoDrawBox(VuVec(-1, -1, -1), VuVec(1, 1, 1), 0xFF00FF00u); }, VX_PRIM_TRIANGLES, 36},
        {"oriented box", [&] { RigoDrawOrientedBox(at, VxVec{1, 2, 3}, 0xFF0000FFu); }, VX_PRIM_TRIANGLES, 36},
        {"marker", [] { RigoDrawMarker(VuVec(4, 4, 4), 0.1f, 0xFFFF00FFu); }, VX_PRIM_TRIANGLES, 36},
        {"solid triangle", [] { RigoDrawSolidTriangle(VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 1, 0), 0xFFFFFFFFu); },
         VX_PRIM_TRISTRIP, 3},
    };
    RigoDrawGlueInstall();
    for (const Case& c : cases) {
        list_->Build();
        c.draw();
        const std::vector<const VxGeomPrim*> prims = Prims();
        ASSERT_EQ(prims.size(), 1u) << c.name;
        EXPECT_EQ(prims[0]->type, c.type) << c.name;
        EXPECT_EQ(Vertices(prims[0]).size(), c.vertices) << c.name;
    }
    // The oriented box is drawn from -half to +half under its matrix (which
    // moves it 5 along x).
    list_->Build();
    RigoDrawOrientedBox(at, VxVec{1, 2, 3}, 0xFF0000FFu);
    for (const VxImmVertex& v : Vertices(Prims()[0]))
        EXPECT_TRUE(std::fabs(v.x - 5.0f) == 1 && std::fabs(v.y) == 2 && std::fabs(v.z) == 3) << v.x;
    // A sphere and a capsule are drawn in lines.
    list_->Build();
    RigoDrawSphere(at, 2.0f, 0xFFFFFFFFu);
    EXPECT_FALSE(Prims().empty());
    list_->Build();
    RigoDrawCapsule(at, 1.0f, 0.5f, 0xFFFFFFFFu);
    EXPECT_GT(Prims().size(), 4u);
}

TEST_F(RigoDrawGlueTest, WithoutTheSinkNothingIsDrawn) {
    RigoDrawSetSink(nullptr);
    RigoDrawLine(VuVec(0, 0, 0), VuVec(1, 1, 1), 0xFFFFFFFFu);
    RigoDrawBox(VuVec(-1, -1, -1), VuVec(1, 1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(Prims().empty());
}

}  // namespace
