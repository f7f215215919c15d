// Geometry objects: the record layout the scene code reads and the attach
// step that turns buffer indices into device buffers.
#include "vx2api/vx3d/pc/vxgobj.h"

#include <gtest/gtest.h>

#include "vx2api/vx3d/pc/vxdlist_testkit.h"

namespace {

class GeomTest : public VxStreamTest {};

TEST_F(GeomTest, AttachingResolvesEveryBufferIndexOrLeavesNull) {
    // Stand-ins for device buffers: distinct low addresses, never used as objects.
    u8* fake = Low<u8>(64);
    auto vb = [&](int i) { return (D3d9VertexBuffer*)(fake + i); };
    auto ib = [&](int i) { return (D3d9IndexBuffer*)(fake + 32 + i); };
    VxPtr32<D3d9VertexBuffer>* vbs = Low<VxPtr32<D3d9VertexBuffer>>(3);
    VxPtr32<D3d9IndexBuffer>* ibs = Low<VxPtr32<D3d9IndexBuffer>>(2);
    vbs[0] = vb(0);
    vbs[1] = nullptr;  // an empty entry
    vbs[2] = vb(2);
    ibs[0] = ib(0);
    ibs[1] = ib(1);

    // Two primitives (the second names two buffers) and a sprite, by index.
    u8* block = (u8*)Low<u32>(64);
    VxGeomPrim* p0 = (VxGeomPrim*)block;
    VxGeomPrim* p1 = (VxGeomPrim*)(block + 64);  // room for a second buffer word
    VxSpritePrim* s0 = (VxSpritePrim*)(block + 128);
    p0->indexBuffer.SetWord(1);
    p0->vertexBuffer[0].SetWord(2);
    p1->vertexBufferCount = 2;
    p1->indexBuffer.SetWord(0);
    p1->vertexBuffer[0].SetWord(1);
    p1->vertexBuffer[1].SetWord(0);
    s0->vertexBuffer.SetWord(0);
    VxPtr32<VxGeomPrim>* prims = Low<VxPtr32<VxGeomPrim>>(2);
    prims[0] = p0;
    prims[1] = p1;
    VxPtr32<VxSpritePrim>* sprites = Low<VxPtr32<VxSpritePrim>>(1);
    sprites[0] = s0;
    VxSceneGeometry* g = Low<VxSceneGeometry>();
    g->prims = prims;
    g->primCount = 2;
    g->sprites = sprites;
    g->spriteCount = 1;

    EXPECT_EQ(VxGeomAttachBuffers(g, vbs, 3, ibs, 2), 0);
    EXPECT_EQ(p0->indexBuffer.Get(), ib(1));
    EXPECT_EQ(p0->vertexBuffer[0].Get(), vb(2));
    EXPECT_EQ(p1->indexBuffer.Get(), ib(0));
    EXPECT_EQ(p1->vertexBuffer[0].Get(), nullptr);  // the empty entry
    EXPECT_EQ((&p1->vertexBuffer[0])[1].Get(), vb(0));
    EXPECT_EQ(s0->vertexBuffer.Get(), vb(0));
    EXPECT_TRUE(reports_.empty());

    // An index past its table is refused: null and a warning; the others
    // attach as before.
    g->primCount = 1;
    g->spriteCount = 0;
    p0->indexBuffer.SetWord(2);
    p0->vertexBuffer[0].SetWord(1);
    EXPECT_EQ(VxGeomAttachBuffers(g, vbs, 3, ibs, 2), 1);
    EXPECT_EQ(p0->indexBuffer.Get(), nullptr);
    EXPECT_EQ(p0->vertexBuffer[0].Get(), nullptr);
    EXPECT_TRUE(Reported("outside the scene's tables"));
}

TEST(GeomRecords, PrimitiveCountsSpanBothHalves) {
    VxGeomPrim p{};
    p.primCountLow = 0x1234;
    p.primCountHigh = 2;
    EXPECT_EQ(VxGeomPrimCount(&p), 0x21234u);  // more than 65535 triangles
    EXPECT_EQ((u8*)VxGeomPrimVertices(&p) - (u8*)&p, 100);
}

}  // namespace
