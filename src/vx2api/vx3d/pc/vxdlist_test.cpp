// Display lists: the walk, the two tables' coverage, the item and data
// writers and the batch builders.
#include "vx2api/vx3d/pc/vxdlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxmaterial.h"

namespace {

using Calls = std::vector<VxWalkCall>;

// Fixture for these tests. The recording log is one static vector shared by every recording table,
// so a walk through a second table shows up in the same place as one through rec_.
class DListTest : public VxStreamTest {
protected:
    VxRecordingTable rec_;
    // Clears the shared log first, so the result holds this walk's calls alone. It is returned by
    // value, and a later Walk does not alter a result a test has kept.
    Calls Walk(const VxDListItem* list, const VxDListHandler* table = nullptr) {
        VxRecordingTable::Calls().clear();
        VxDisplayListRun(list, table ? table : rec_.Table());
        return VxRecordingTable::Calls();
    }
};

TEST_F(DListTest, TheWalkFollowsKinds) {
    // The recording handlers store the data word without reading through it, so a and b only need
    // to be two distinct addresses that fit a pointer word.
    int* a = Low<int>();
    int* b = a + 1;
    VxDListItem* l = Low<VxDListItem>(8);
    VxDListItemSet(&l[0], VX_OP_MTL, VX_DLIST_CALL, a);
    VxDListItemSet(&l[1], VX_OP_GEOMCALL, VX_DLIST_SKIP, b);  // switched off
    VxDListItemSet(&l[2], VX_OP_NEXT, VX_DLIST_JUMP, &l[5]);
    VxDListItemSet(&l[3], VX_OP_GEOMCALL, VX_DLIST_CALL, a);  // jumped over
    VxDListItemSet(&l[4], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    VxDListItemSet(&l[5], VX_OP_GEOMCALL, VX_DLIST_CALL, b);
    VxDListItemSet(&l[6], VX_OP_NEXT, VX_DLIST_JUMP, nullptr);  // a null jump ends
    // Sits behind the null jump: it would appear as a third call if the walk ran on instead of
    // stopping there.
    VxDListItemSet(&l[7], VX_OP_MTL, VX_DLIST_CALL, b);
    EXPECT_EQ(Walk(l), (Calls{{VX_OP_MTL, a}, {VX_OP_GEOMCALL, b}}));

    // An end item first draws nothing; a null list neither.
    EXPECT_TRUE(Walk(&l[4]).empty());
    EXPECT_TRUE(Walk(nullptr).empty());

    // An opcode without a handler is passed over, the walk goes on.
    VxRecordingTable only;
    // Empties every other slot of this table, so the TXTRLOAD call below meets a null handler.
    only.Keep({VX_OP_GEOMCALL});
    VxDListItem* m = Low<VxDListItem>(3);
    VxDListItemSet(&m[0], VX_OP_TXTRLOAD, VX_DLIST_CALL, a);
    VxDListItemSet(&m[1], VX_OP_GEOMCALL, VX_DLIST_CALL, b);
    VxDListItemSet(&m[2], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    EXPECT_EQ(Walk(m, only.Table()), (Calls{{VX_OP_GEOMCALL, b}}));

    // A kind no builder writes ends the walk with a warning, as does an
    // opcode below the table.
    VxDListItemSet(&m[0], VX_OP_MTL, 2, a);
    EXPECT_TRUE(Walk(m).empty());
    EXPECT_TRUE(Reported("kind 2"));
    // The slot is computed unsigned: 12 - 128 wraps to 4294967180, which fails the test against
    // the table size. The item is passed over without a table read, and the walk goes on to the
    // GEOMCALL item behind it.
    VxDListItemSet(&m[0], 12, VX_DLIST_CALL, a);
    EXPECT_EQ(Walk(m), (Calls{{VX_OP_GEOMCALL, b}}));
}

// Which opcodes each table draws, opcode by opcode.
TEST_F(DListTest, TheTwoTablesCoverTheirOpcodes) {
    const std::vector<int> normal = {128, 130, 131, 139, 140, 143, 144, 147, 148, 152,
                                     153, 154, 165, 166, 167, 169, 170, 171};
    const std::vector<int> depth = {128, 130, 131, 139, 140, 152, 153, 169, 170};
    const VxDListHandler* n = VxRndrDListTable(VX_DLIST_MODE_NORMAL);
    const VxDListHandler* d = VxRndrDListTable(VX_DLIST_MODE_DEPTH);
    ASSERT_TRUE(n && d);
    EXPECT_EQ(VxRndrDListTable(2), nullptr);
    // Checks both directions for every slot: a listed opcode must have a handler, and an unlisted
    // one must be empty. Adding or removing a handler therefore means changing the lists above.
    for (int op = VX_OP_FIRST; op <= VX_OP_LAST; ++op) {
        const bool inNormal = std::find(normal.begin(), normal.end(), op) != normal.end();
        const bool inDepth = std::find(depth.begin(), depth.end(), op) != depth.end();
        EXPECT_EQ(n[op - VX_OP_FIRST] != nullptr, inNormal) << op;
        EXPECT_EQ(d[op - VX_OP_FIRST] != nullptr, inDepth) << op;
    }
    // Geometry, matrices and skinning share one handler in both tables;
    // the material has its depth variant.
    EXPECT_EQ(n[130 - 128], d[130 - 128]);
    EXPECT_EQ(n[139 - 128], n[130 - 128]);
    EXPECT_EQ(n[152 - 128], n[130 - 128]);
    EXPECT_NE(n[128 - 128], d[128 - 128]);
    // VxDListRun takes its handlers from this current table, so the mode decides what a walk
    // draws. An unknown mode must leave the last valid choice in place.
    VxRndrSetDListMode(VX_DLIST_MODE_DEPTH);
    EXPECT_EQ(VxRndrGetDListTable(), d);
    VxRndrSetDListMode(7);  // changes nothing
    EXPECT_EQ(VxRndrGetDListTable(), d);
    VxRndrSetDListMode(VX_DLIST_MODE_NORMAL);
    EXPECT_EQ(VxRndrGetDListTable(), n);
}

TEST_F(DListTest, DrawPairsAndTheirFades) {
    VxTestBatch* t = Low<VxTestBatch>();
    t->Build();
    VxGeomPrim* geometry = Low<VxGeomPrim>(2);
    VuMtx world = VxMtxIdentity;
    world.m[12] = 5.0f;
    ASSERT_EQ(VxDisplayAddGeometry(&t->batch, &geometry[0], &world, -0.5f), 1);
    // A null world matrix stands for identity, so only the fade distinguishes this draw's matrix.
    ASSERT_EQ(VxDisplayAddGeometry(&t->batch, &geometry[1], nullptr, 1.7f), 1);
    // Each pair's chunk is linked at the previous chunk's closing jump, so the calls come out in
    // the order the draws were added: entries 0 and 1 for the first, 2 and 3 for the second.
    Calls c = Walk(t->items);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].opcode, VX_OP_TRANSFORM_REF);
    EXPECT_EQ(c[1], (VxWalkCall{VX_OP_GEOMCALL, &geometry[0]}));
    EXPECT_EQ(c[3], (VxWalkCall{VX_OP_GEOMCALL, &geometry[1]}));
    const f32* m0 = (const f32*)c[0].data;
    const f32* m1 = (const f32*)c[2].data;
    EXPECT_EQ(m0[15], 0.0f);  // -0.5 stored as 0
    EXPECT_EQ(m1[15], 1.0f);  // 1.7 stored as 1
    // Element 12 (row 3, column 0) moves to element 3 (row 0, column 3). Element 15 lies on the
    // diagonal and stays put, which is why the opacity can be written there after the
    // transposition.
    EXPECT_EQ(m0[3], 5.0f);   // stored transposed
    EXPECT_EQ((uintptr_t)m0 % 4, 0u);
    // The opacity writer clamps alike.
    VxDListItem* ref = Low<VxDListItem>();
    VxDListItemSet(ref, VX_OP_TRANSFORM_REF, VX_DLIST_CALL, (void*)m1);
    VxDListSetOpacity(ref, 0.25f);
    EXPECT_EQ(m1[15], 0.25f);

    // A reset returns the chain end to the static list: the next walk sees
    // none of the chunks.
    VxDisplayBatchReset(&t->batch);
    EXPECT_EQ(t->batch.currentTail.Get(), &t->items[1]);
    // The reset moves currentTail only. The static jump still names the first old chunk until a
    // builder links a new one, so the test points it back at the end item by hand.
    t->items[1].data = &t->items[3];
    EXPECT_TRUE(Walk(t->items).empty());
}

TEST_F(DListTest, SkinPalettesTakeAtMostEightJoints) {
    // The joints may live on the stack because the palette copies the matrices and keeps no
    // pointer to them. Element 12 holds the joint's index, so a copied matrix tells which joint it
    // came from.
    VuMtx joints[12];
    for (int i = 0; i < 12; ++i) {
        joints[i] = VxMtxIdentity;
        joints[i].m[12] = (f32)i;
    }
    const u8 none[] = {255, 1, 2};
    VxSkinPalette* p = VxRndrMakeSkinPalette(joints, none);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 0u);
    // Has no 255 at its end: the count limit is tested before the list is read, so the scan stops
    // after eight entries and joints 1 and 0 are left out.
    const u8 ten[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    p = VxRndrMakeSkinPalette(joints, ten);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 8u);
    // The palette keeps the order of the list: slot 0 holds joint 9 and slot 7 holds joint 2.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p->matrices[i].m[12], (f32)(9 - i));
    // From a primitive's joint selection, which ends at 255.
    VxGeomPrim* prim = Low<VxGeomPrim>();
    const u8 selection[8] = {3, 11, 255, 4, 4, 4, 4, 4};
    std::memcpy(prim->joints, selection, 8);
    p = VxRndrMakeSkinData(joints, prim);
    ASSERT_EQ(p->count, 2u);
    EXPECT_EQ(p->matrices[1].m[12], 11.0f);

    VxTestBatch* t = Low<VxTestBatch>();
    t->Build();
    // The skinned builder takes no fade and writes opacity 1 itself, which the check of element 15
    // below relies on.
    ASSERT_EQ(VxDisplayAddSkinnedGeometry(&t->batch, prim, nullptr, joints, selection), 1);
    Calls c = Walk(t->items);
    EXPECT_EQ(VxRecordingTable::Opcodes(),
              (std::vector<int>{VX_OP_TRANSFORM_REF, VX_OP_SKIN_PALETTE, VX_OP_SKINNED_GEOMCALL}));
    EXPECT_EQ(((const f32*)c[0].data)[15], 1.0f);
    EXPECT_EQ(((const VxSkinPalette*)c[1].data)->count, 2u);
}

TEST_F(DListTest, FaceOnDataFacesTheView) {
    VuMtx view;
    VxMtxSetRotateY(&view, 4096);
    // A view translation that must not reach the facing matrix: face-on data is built with a null
    // position, so its last row stays at the origin.
    view.m[12] = 3.0f;
    VxRndrCameraSource source{};
    // The lambda below captures nothing, so it can reach the view only through static storage.
    static VuMtx s_view;
    s_view = view;
    source.view = [] { return (const VuMtx*)&s_view; };
    VxRndrSetCameraSource(&source);
    VuMtx object = VxMtxIdentity;
    object.m[0] = 2.0f;
    object.m[5] = 2.0f;
    object.m[10] = 2.0f;
    object.m[12] = 7.0f;
    VxFaceOnData* d = VxRndrMakeFaceOnData(&object);
    // The face-on data already holds its own facing matrix, so the camera source can be removed
    // before the checks.
    VxRndrSetCameraSource(nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->matrix.m[12], 7.0f);
    // The nine squared elements of the upper 3 x 3 add up to 4 + 4 + 4 = 12, a third of that is 4,
    // and its root is 2. The translation of 7 takes no part.
    EXPECT_NEAR(d->scale, 2.0f, 1e-6f);  // root of the mean squared axis length
    for (int r = 0; r < 3; ++r) {
        const f32 sign = r == 1 ? 1.0f : -1.0f;
        // Row r of the facing matrix is column r of the view, hence the swapped indices; rows 0
        // and 2 are negated.
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(d->facing.m[r * 4 + c], sign * view.m[c * 4 + r]);
        EXPECT_EQ(d->facing.m[r * 4 + 3], 0.0f);
    }
    EXPECT_EQ(d->facing.m[12], 0.0f);
    EXPECT_EQ(d->facing.m[15], 1.0f);

    VxTestBatch* t = Low<VxTestBatch>();
    t->Build();
    VxSpritePrim* sprites = Low<VxSpritePrim>();
    ASSERT_EQ(VxDisplayAddFaceOn(&t->batch, sprites, &object), 1);
    Walk(t->items);
    EXPECT_EQ(VxRecordingTable::Opcodes(), (std::vector<int>{VX_OP_FACEON_TRANSFORM, VX_OP_FACEON}));
}

TEST_F(DListTest, ADynamicMaterialListWithoutChunksEnds) {
    VxMaterial* m = Low<VxMaterial>(2);
    // Starts off alignment on purpose. From a 16-byte boundary, offset 3 rounds up to 16, and two
    // lists of 128 bytes then end at 272, exactly the 17 items taken.
    u8* cursor = (u8*)Low<VxDListItem>(17) + 3;
    VxDListItem* l = VxDisplayMaterialList(&m[0], &cursor);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ((uintptr_t)l % 16, 0u);
    EXPECT_EQ(cursor, (u8*)(l + 8));
    const u8 ops[8] = {VX_OP_MTL_CLIP, VX_OP_DUMMY, VX_OP_DUMMY, VX_OP_MTL,
                       VX_OP_DUMMY,    VX_OP_DUMMY, VX_OP_DYNAMIC_GEOMETRY, VX_OP_TERMINATE};
    const u8 kinds[8] = {1, 0, 0, 3, 0, 0, 1, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l[i].opcode, ops[i]) << i;
        EXPECT_EQ(l[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(l[0].data.Get(), &l[7]);
    EXPECT_EQ(l[6].data.Get(), &l[7]);
    EXPECT_EQ(l[3].data.Get(), &m[0]);
    EXPECT_TRUE(Walk(l).empty());  // item 0 jumps to item 7, which ends
    // Chained: the end item jumps on to the next list, whose material runs
    // once its head lets the walk in.
    VxDListItem* next = VxDisplayMaterialList(&m[1], &cursor);
    VxDListItemSet(&l[7], VX_OP_NEXT, VX_DLIST_JUMP, next);
    // Turning the head from a jump into a skip lets the walk reach the material in item 3; item 6
    // then jumps to the end. The first list's head still jumps, so its material is not called.
    next[0].kind = VX_DLIST_SKIP;
    EXPECT_EQ(Walk(l), (Calls{{VX_OP_MTL, &m[1]}}));
}

TEST_F(DListTest, TwoDimensionalBatchStepNamesEachMaterialOnce) {
    VxTestBatch* t = Low<VxTestBatch>();
    t->Build();
    VxMaterial* two = Low<VxMaterial>(2);
    VxMaterial& a = two[0];
    VxMaterial& b = two[1];
    // A texture above 0 that differs from the batch's current one (-1 after Build) makes the chunk
    // six items long instead of four.
    b.texture = 4;
    VxDisplayBegin2D(&t->batch, &a);
    VxDisplayBegin2D(&t->batch, &a);  // already current: nothing
    ASSERT_EQ(t->batch.currentTail->kind, VX_DLIST_JUMP);
    EXPECT_EQ(t->batch.currentTail->data.Get(), nullptr);  // the chain end jumps nowhere yet
    VxDListItem* firstChunk = (VxDListItem*)t->items[1].data.Get();
    EXPECT_EQ(firstChunk[0].opcode, VX_OP_MTL);
    // The first chunk is MTL, two DUMMY and NEXT, so this call fills in the jump at firstChunk[3].
    VxDisplayBegin2D(&t->batch, &b);
    EXPECT_EQ(t->batch.currentTexture, 4);
    // The textured material's chunk leads with two dummies.
    VxDListItem* chunk = (VxDListItem*)firstChunk[3].data.Get();
    EXPECT_EQ(chunk[0].opcode, VX_OP_DUMMY);
    EXPECT_EQ(chunk[1].opcode, VX_OP_DUMMY);
    EXPECT_EQ(chunk[2].opcode, VX_OP_MTL);
    t->batch.currentTail->data = &t->items[3];
    EXPECT_EQ(Walk(t->items), (Calls{{VX_OP_MTL, &a}, {VX_OP_MTL, &b}}));
    // After a reset the chain names its material again.
    VxDisplayBatchReset(&t->batch);
    t->items[1].data = &t->items[3];
    // The reset cleared both the current material and the current texture, so b is written again
    // although it was the last one named.
    VxDisplayBegin2D(&t->batch, &b);
    t->batch.currentTail->data = &t->items[3];
    EXPECT_EQ(Walk(t->items), (Calls{{VX_OP_MTL, &b}}));
}

TEST_F(DListTest, WritersCopyIndirectWordsAndReserveChunks) {
    struct Record {
        u32 a;
        VxPtr32<u32> word;
    };
    u32* value = Low<u32>();
    *value = 0xC0FFEEu;
    Record* src = Low<Record>();
    Record* dst = Low<Record>();
    src->word = value;
    ASSERT_EQ(VxRndrCopyIndirectWord(src, dst, offsetof(Record, word)), 1);
    ASSERT_NE(dst->word.Get(), nullptr);
    EXPECT_NE(dst->word.Get(), value);
    EXPECT_EQ(*dst->word, 0xC0FFEEu);
    src->word = nullptr;
    // A null source field is a success, not a failure: the call returns 1 and overwrites the
    // copy's address left in dst by the call before.
    ASSERT_EQ(VxRndrCopyIndirectWord(src, dst, offsetof(Record, word)), 1);
    EXPECT_EQ(dst->word.Get(), nullptr);
    int x;
    EXPECT_EQ(VxRndrUseData(&x), &x);

    VxDListItem item;
    VxDListSetMaterial(&item, (VxMaterial*)src);
    EXPECT_EQ(item.opcode, VX_OP_MTL);
    EXPECT_EQ(item.kind, VX_DLIST_CALL);
    VxDListSetDummy(&item);
    EXPECT_EQ(item.opcode, VX_OP_DUMMY);
    EXPECT_EQ(item.kind, VX_DLIST_SKIP);
    EXPECT_EQ(item.data.Get(), nullptr);

    // A batch without a chain end takes nothing.
    VxDisplayBatch loose{};
    // Refused before the stream is asked for memory, since the empty batch has no tail to link
    // from.
    EXPECT_EQ(VxDListReserve(&loose, 2), nullptr);
    EXPECT_TRUE(Reported("chain end"));
}

// A full stream refuses every builder; nothing half-written is linked.
class DListFullStream : public VxStreamTest {
protected:
    DListFullStream() : VxStreamTest(4096) {}
};

TEST_F(DListFullStream, BuildersStopAndLinkNothing) {
    VxTestBatch* t = Low<VxTestBatch>();
    t->Build();
    VxGeomPrim* g = Low<VxGeomPrim>();
    int written = 0;
    while (VxDisplayAddGeometry(&t->batch, g, nullptr, 1.0f)) ++written;
    EXPECT_GT(written, 10);
    // A draw takes a 64-byte matrix and three 16-byte items (two calls and the closing jump), 112
    // bytes in all, so at most 36 fit in 4096. The bound of 43 is looser than that.
    EXPECT_LT(written, 4096 / 96 + 1);
    EXPECT_TRUE(Reported("command stream full"));
    // Every pair that was linked is whole, and the chain still ends.
    VxRecordingTable rec;
    VxRecordingTable::Calls().clear();
    VxDisplayListRun(t->items, rec.Table());
    // The draw that failed may have taken its matrix from the stream, but it linked no items, so
    // the walk finds exactly two calls for each success.
    ASSERT_EQ(VxRecordingTable::Calls().size(), (size_t)written * 2);
    for (int i = 0; i < written; ++i) EXPECT_EQ(VxRecordingTable::Calls()[2 * i + 1].data, g);
    // The last draw failed either on its matrix or on the 48 bytes of items after it, so too
    // little is left for another 64-byte matrix, let alone 136 bytes of face-on data.
    EXPECT_EQ(VxRndrCopyMatrixTransposed(nullptr), nullptr);
    EXPECT_EQ(VxRndrMakeFaceOnData(nullptr), nullptr);
}

}  // namespace
