// Immediate-mode primitives: the coordinate modes, rectangles, colours, and
// the items a primitive links into its material's list.
#include "vx2api/vx3d/pc/vxprim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"

namespace {

class PrimTest : public VxStreamTest {
protected:
    void SetUp() override {
        VxStreamTest::SetUp();
        list_ = Low<VxTestBatch>();
        list_->Build();
        own_ = Low<VxTestBatch>();
        own_->Build();
        materials_ = Low<VxMaterial>(3);
        for (int i = 0; i < 3; ++i) {
            u8* at = (u8*)&materials_[i];
            VxMaterialCreateInArena(&at);
        }
        // The third is dynamic, with a list of its own.
        materials_[2].flags2 &= ~VX_MTL2_STATIC;
        materials_[2].batch = &own_->batch;
        VxRndrSetImmediateDefaults(&materials_[0], &materials_[1], &list_->batch);
        VxRndrSet2DCoordMode(0);
    }
    void TearDown() override {
        VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
        VxStreamTest::TearDown();
    }
    // The walk of a test list, closed at its chain end.
    std::vector<VxWalkCall> Walk(VxTestBatch* t) {
        VxRecordingTable rec;
        VxRecordingTable::Calls().clear();
        VxDisplayListRun(t->items, rec.Table());
        return VxRecordingTable::Calls();
    }
    const VxGeomPrim* LastPrim(VxTestBatch* t) {
        const VxGeomPrim* p = nullptr;
        for (const VxWalkCall& c : Walk(t))
            if (c.opcode == VX_OP_GEOMCALL2D || c.opcode == VX_OP_GEOMCALL) p = (const VxGeomPrim*)c.data;
        return p;
    }
    VxTestBatch* list_;
    VxTestBatch* own_;
    VxMaterial* materials_;
};

TEST_F(PrimTest, CoordinateModesMapToTheScreen) {
    struct Case {
        s32 mode;
        f32 x, y, sx, sy;
    };
    const Case cases[] = {
        {0, 320, 112, 0, 0}, {0, 0, 0, -1, 1}, {0, 640, 224, 1, -1}, {1, 0.5f, 0.5f, 0.5f, -0.5f},
        {2, 0.5f, 0.5f, 0, 0}, {2, 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        VxRndrSet2DCoordMode(c.mode);
        VxRndrBeginPrim2D(VX_PRIM_POINTS, 0, nullptr);
        VxRndrAddVertex2D(c.x, c.y, 0);
        ASSERT_EQ(VxRndrEndPrim(), 1u);
        const VxImmVertex& v = VxGeomPrimVertices(LastPrim(list_))[0];
        EXPECT_NEAR(v.x, c.sx, 1e-6f) << c.mode << " " << c.x;
        EXPECT_NEAR(v.y, c.sy, 1e-6f) << c.mode << " " << c.y;
    }
    // Another mode is recorded and keeps the mapping; the stack restores.
    VxRndrSet2DCoordMode(2);
    VxRndrPush2DCoordMode(9);
    EXPECT_EQ(VxRndrGet2DCoordMode(), 9);
    f32 sx, sy, ox, oy;
    VxRndrGet2DMapping(&sx, &sy, &ox, &oy);
    EXPECT_EQ(sx, 2.0f);
    VxRndrPush2DCoordMode(0);
    VxRndrGet2DMapping(&sx, &sy, &ox, &oy);
    EXPECT_NEAR(sy, -0.008928572f, 1e-9f);
    VxRndrPop2DCoordMode();
    VxRndrPop2DCoordMode();
    EXPECT_EQ(VxRndrGet2DCoordMode(), 2);
    VxRndrPop2DCoordMode();  // the bottom of the stack stays
    EXPECT_EQ(VxRndrGet2DCoordMode(), 2);
}

TEST_F(PrimTest, RectanglesBecomeTwoTriangles) {
    VxRndrSet2DCoordMode(1);
    VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, 0, nullptr);
    VxRndrSetVertexColour(0xFF102030u);
    VxRndrSetVertexUV(0.0f, 0.25f);
    VxRndrAddVertex2D(10, 20, 7);
    VxRndrSetVertexColour(0xFF405060u);
    VxRndrSetVertexUV(1.0f, 0.75f);
    VxRndrAddVertex2D(30, 40, 9);
    VxRndrAddVertex2D(50, 60, 0);  // a third corner alone adds nothing
    EXPECT_EQ(VxRndrEndPrim(), 7u);
    const VxGeomPrim* p = LastPrim(list_);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vertexCount, 7u);
    const VxImmVertex* v = VxGeomPrimVertices(p);
    const u32 top = v[0].colour, bottom = v[2].colour;
    struct Expect {
        f32 x, y, u, v;
        u32 colour;
    };
    const Expect e[6] = {{10, -20, 0, 0.25f, top}, {30, -20, 1, 0.25f, top}, {30, -40, 1, 0.75f, bottom},
                         {30, -40, 1, 0.75f, bottom}, {10, -40, 0, 0.75f, bottom}, {10, -20, 0, 0.25f, top}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, e[i].x) << i;
        EXPECT_EQ(v[i].y, e[i].y) << i;
        EXPECT_EQ(v[i].u, e[i].u) << i;
        EXPECT_EQ(v[i].v, e[i].v) << i;
        EXPECT_EQ(v[i].colour, e[i].colour) << i;
    }
    u32 z;
    std::memcpy(&z, &v[1].z, 4);
    EXPECT_EQ(z, 7u);  // the top edge's z word
    std::memcpy(&z, &v[4].z, 4);
    EXPECT_EQ(z, 9u);
}

TEST_F(PrimTest, ColoursAreStoredRedFirstAndHalvedWithoutATexture) {
    const u32 c = 0x80FF8040u;  // alpha 128, red 255, green 128, blue 64
    for (int textured = 0; textured < 2; ++textured) {
        materials_[0].texture = (s16)textured;
        VxRndrBeginPrim2D(VX_PRIM_POINTS, 0, nullptr);
        VxRndrSetVertexColour(c);
        VxRndrAddVertex2D(0, 0, 0);
        VxRndrEndPrim();
        u8 b[4];
        std::memcpy(b, &VxGeomPrimVertices(LastPrim(list_))[0].colour, 4);
        if (textured) {
            EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{255, 128, 64, 128}));
        } else {
            EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{127, 64, 32, 128}));
        }
    }
}

TEST_F(PrimTest, PrimitivesLinkIntoTheirMaterialsLists) {
    // A null material: the default material made current in the default
    // list, then the screen draw; the render state's parts come first.
    VxRndrBeginPrim2D(VX_PRIM_TRIANGLES, 0, nullptr);
    for (int i = 0; i < 3; ++i) VxRndrAddVertex2D((f32)i, 0, 0);
    VxRndrEndPrim();
    std::vector<int> ops;
    for (const VxWalkCall& c : Walk(list_)) ops.push_back(c.opcode);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops.front(), VX_OP_MTL);
    EXPECT_EQ(ops.back(), VX_OP_GEOMCALL2D);
    EXPECT_EQ(Walk(list_).front().data, &materials_[0]);
    const size_t stateItems = ops.size() - 2;
    EXPECT_GT(stateItems, 0u);  // the fresh list received the lights, camera, fog and tint
    // The tint of a 2D primitive is cleared.
    EXPECT_EQ(VxRndrState.tintEnable, 0u);

    // A second primitive with the same material: no new material item and
    // no state items.
    VxRndrBeginPrim2D(VX_PRIM_LINES, 0, nullptr);
    VxRndrAddVertex2D(0, 0, 0);
    VxRndrAddVertex2D(1, 1, 0);
    VxRndrEndPrim();
    ops.clear();
    for (const VxWalkCall& c : Walk(list_)) ops.push_back(c.opcode);
    EXPECT_EQ(ops.size(), stateItems + 3);  // the screen draw alone
    EXPECT_EQ(ops.back(), VX_OP_GEOMCALL2D);

    // A dynamic material draws into its own list; a 3D primitive without a
    // matrix gets an identity TRANSFORM_REF before its GEOMCALL.
    VxRndrBeginPrim3D(VX_PRIM_TRIFAN, 0, &materials_[2], nullptr);
    VxRndrAddVertex3D(1, 2, 3);
    EXPECT_EQ(VxRndrEndPrim(), 1u);
    std::vector<VxWalkCall> c = Walk(own_);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2].opcode, VX_OP_TRANSFORM_REF);
    EXPECT_EQ(std::memcmp(c[c.size() - 2].data, &VxMtxIdentity, 64), 0);
    EXPECT_EQ(c.back().opcode, VX_OP_GEOMCALL);
    const VxGeomPrim* p = (const VxGeomPrim*)c.back().data;
    EXPECT_EQ(p->type, VX_PRIM_TRIFAN);
    EXPECT_EQ(VxGeomPrimVertices(p)[0].z, 3.0f);

    // A null 3D material is the default 3D one, drawn through the default
    // list with it made current there (the list's current material is the
    // 2D one of the primitives before).
    const size_t before = Walk(list_).size();
    VuMtx m = VxMtxIdentity;
    m.m[13] = 4.0f;
    VxRndrBeginPrim3D(VX_PRIM_LINES, 0, nullptr, &m);
    VxRndrEndPrim();
    c = Walk(list_);
    ASSERT_EQ(c.size(), before + 3);
    EXPECT_EQ(c[before].opcode, VX_OP_MTL);
    EXPECT_EQ(c[before].data, &materials_[1]);
    EXPECT_EQ(((const f32*)c[before + 1].data)[7], 4.0f);  // transposed
    EXPECT_EQ(c.back().opcode, VX_OP_GEOMCALL);
}

// A 3D primitive with a static material of its own draws with that
// material, not with whatever the default list drew last.
TEST_F(PrimTest, AStaticMaterialOfA3DPrimitiveIsMadeCurrent) {
    VxRndrBeginPrim2D(VX_PRIM_LINES, 0, nullptr);
    VxRndrAddVertex2D(0, 0, 0);
    VxRndrAddVertex2D(1, 1, 0);
    VxRndrEndPrim();
    VxMaterial* own = Low<VxMaterial>();
    u8* at = (u8*)own;
    VxMaterialCreateInArena(&at);
    for (int twice = 0; twice < 2; ++twice) {
        VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, own, nullptr);
        for (int i = 0; i < 3; ++i) VxRndrAddVertex3D((f32)i, 0, 0);
        VxRndrEndPrim();
    }
    const VxMaterial* current = nullptr;
    int draws = 0, switches = 0;
    for (const VxWalkCall& c : Walk(list_)) {
        if (c.opcode == VX_OP_MTL) {
            current = (const VxMaterial*)c.data;
            ++switches;
        }
        if (c.opcode != VX_OP_GEOMCALL) continue;
        ++draws;
        EXPECT_EQ(current, own);
    }
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(switches, 2);  // the 2D default, then the 3D material once
}

// A material that draws raw vertices (a font's) has programs that take the
// positions as they stand, so its 3D primitive is placed by its matrix as
// the vertices are written; a dynamic material's programs apply the
// recorded matrix, so its vertices stay in their own frame.
TEST_F(PrimTest, ARawVertexMaterialsPrimitiveIsPlacedByItsMatrix) {
    VxMaterial* raw = Low<VxMaterial>();
    u8* at = (u8*)raw;
    VxMaterialCreateInArena(&at);
    VuMtx m = VxMtxIdentity;
    m.m[0] = 2.0f;   // x doubled
    m.m[5] = 0.0f;   // y turned onto z
    m.m[6] = 1.0f;
    m.m[9] = -1.0f;  // z onto -y
    m.m[10] = 0.0f;
    m.m[12] = 10.0f;
    m.m[13] = 20.0f;
    m.m[14] = 30.0f;
    struct Case {
        VxMaterial* material;
        VxTestBatch* list;
        VxVec want;
    };
    const Case cases[] = {{raw, list_, {12.0f, 17.0f, 32.0f}}, {&materials_[2], own_, {1.0f, 2.0f, 3.0f}}};
    for (const Case& c : cases) {
        VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, c.material, &m);
        VxRndrAddVertex3D(1.0f, 2.0f, 3.0f);
        VxRndrEndPrim();
        const VxImmVertex& v = VxGeomPrimVertices(LastPrim(c.list))[0];
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.z, c.want.z);
    }
    // A 2D primitive after the raw 3D one keeps its mapped positions.
    VxRndrBeginPrim2D(VX_PRIM_LINES, 0, raw);
    VxRndrAddVertex2D(320.0f, 112.0f, 0);
    VxRndrEndPrim();
    EXPECT_EQ(VxGeomPrimVertices(LastPrim(list_))[0].x, 0.0f);
}

TEST_F(PrimTest, AnEndedPrimitiveKeepsItsCount) {
    VxRndrBeginPrim2D(VX_PRIM_POINTS, 0, nullptr);
    VxRndrAddVertex2D(0, 0, 0);
    VxRndrAddVertex2D(0, 0, 0);
    EXPECT_EQ(VxRndrEndPrim(), 2u);
    EXPECT_EQ(VxRndrEndPrim(), 0u);  // nothing open any more
    EXPECT_EQ(LastPrim(list_)->vertexCount, 2u);
    // A 3D primitive after a 2D one left open starts from no vertices.
    VxRndrBeginPrim2D(VX_PRIM_POINTS, 0, nullptr);
    VxRndrAddVertex2D(0, 0, 0);
    VxRndrBeginPrim3D(VX_PRIM_POINTS, 0, nullptr, nullptr);
    VxRndrAddVertex3D(0, 0, 0);
    EXPECT_EQ(VxRndrEndPrim(), 1u);
    // Without a list nothing opens and every vertex is dropped.
    VxRndrSetImmediateDefaults(&materials_[0], nullptr, nullptr);
    VxRndrBeginPrim2D(VX_PRIM_POINTS, 0, nullptr);
    VxRndrAddVertex2D(0, 0, 0);
    EXPECT_EQ(VxRndrEndPrim(), 0u);
    EXPECT_TRUE(Reported("no display list"));
}

class PrimFullStream : public VxStreamTest {
protected:
    PrimFullStream() : VxStreamTest(4096) {}
};

TEST_F(PrimFullStream, VerticesStopAtTheEndOfTheStream) {
    VxTestBatch* list = Low<VxTestBatch>();
    list->Build();
    VxMaterial* m = Low<VxMaterial>();
    u8* at = (u8*)m;
    VxMaterialCreateInArena(&at);
    VxRndrSetImmediateDefaults(m, m, &list->batch);
    VxRndrSet2DCoordMode(0);
    VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, 0, nullptr);
    for (int i = 0; i < 400; ++i) VxRndrAddVertex2D((f32)i, 0, 0);
    const u32 n = VxRndrEndPrim();
    EXPECT_GT(n, 0u);
    EXPECT_EQ(n % 6, 0u);  // whole rectangles only
    EXPECT_LT(n, 4096u / 24);
    EXPECT_LE(*VxStreamCursorPtr(), VxStreamEnd());
    VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
}

}  // namespace
