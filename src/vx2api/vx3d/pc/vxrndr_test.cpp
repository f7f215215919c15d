/*
 * Tests how changes to the current render-state block reach display lists, and which device calls
 * a material's flags turn into. The list tests change the shared block through its setters, let
 * VxRndrEmitStateChanges compare it with the list's revision record, then walk the chain and check
 * the opcodes and the snapshots they point at. Snapshots and inserted items live in the stream, so
 * the fixture opens the stream and resets the block before a list is built. The material tests
 * need no list: they clear the recording device's log, apply a mode or a material, and compare the
 * logged calls in exact order.
 */
#include "vx2api/vx3d/pc/vxrndr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// One call item as the walk met it. The data pointer is not a copy: it leads to the snapshot
// itself, so tests can compare addresses to see whether two lists share one.
struct Called {
    u8 opcode;
    void* data;
};

// Walks a list the way the draw side does and collects the calls.
std::vector<Called> Walk(VxDListItem* item) {
    std::vector<Called> calls;
    // The guard ends the walk after 1000 items, so a chain that was linked into a loop by mistake
    // fails a test instead of hanging it.
    for (int guard = 0; item && guard < 1000; ++guard) {
        switch (item->kind) {
        case VX_DLIST_SKIP: ++item; break;
        case VX_DLIST_JUMP: item = (VxDListItem*)item->data.Get(); break;
        case VX_DLIST_CALL:
            calls.push_back({item->opcode, item->data.Get()});
            ++item;
            break;
        // The end item stops the walk, and so does an item of a kind not handled above; what was
        // collected so far is returned.
        default: return calls;
        }
    }
    return calls;
}

std::vector<int> Opcodes(const std::vector<Called>& calls) {
    std::vector<int> ops;
    for (const Called& c : calls) ops.push_back(c.opcode);
    return ops;
}

// A display list in low memory: a head, the static tail (a jump), the
// return item and the end behind it, with its revision record.
struct TestList {
    // The items, the record and the batch come from the low arena because display lists refer to
    // each other through 32-bit pointers.
    VxDListItem* items;
    VxRenderRevisions* sent;
    VxDisplayBatch* batch;
    explicit TestList(VxLowArena& arena) {
        items = (VxDListItem*)arena.cursor;
        arena.cursor += 4 * sizeof(VxDListItem);
        sent = (VxRenderRevisions*)arena.cursor;
        // The record takes 28 bytes, rounded up to 32 so that what follows it stays aligned.
        arena.cursor += 32;
        batch = (VxDisplayBatch*)arena.cursor;
        arena.cursor += 80;
        std::memset(sent, 0, sizeof *sent);
        std::memset(batch, 0, sizeof *batch);
        VxDListItemSet(&items[0], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
        // The chain starts as items 0, 1, 3. An insertion redirects this jump to the new call and
        // gives the new tail the old target, so item 3 stays the end; item 2 lies off the path.
        VxDListItemSet(&items[1], VX_OP_NEXT, VX_DLIST_JUMP, &items[3]);
        VxDListItemSet(&items[2], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
        VxDListItemSet(&items[3], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        batch->head = &items[0];
        batch->staticTail = &items[1];
        batch->currentTail = &items[1];
        batch->returnItem = &items[2];
        batch->stateCache = sent;
        VxRenderStateResetSent(sent);
    }
    // Emits into the list and returns only what this emit added. New items go in at the tail, so
    // the calls past the old count are the new ones: with 4 calls before and 5 after, the result
    // is the single opcode at index 4.
    std::vector<int> Emit() {
        size_t before = Walk(items).size();
        VxRndrEmitStateChanges(batch, &VxRndrState);
        std::vector<Called> all = Walk(items);
        return Opcodes(std::vector<Called>(all.begin() + before, all.end()));
    }
};

class RenderStateTest : public VxReportTest {
protected:
    // The stream must be open before a test emits, as snapshots and items are written there. With
    // the camera source cleared, view and projection read as identity, so a test that registers
    // none does not depend on an earlier one.
    void SetUp() override {
        VxReportTest::SetUp();
        ASSERT_EQ(VxStreamInit(64 * 1024, nullptr), 1);
        VxRndrSetCameraSource(nullptr);
        VxRenderStateInit();
    }
    void TearDown() override {
        // The camera test registers a source that sits on its own stack, so it is cleared before
        // another test can read through it.
        VxRndrSetCameraSource(nullptr);
        VxStreamShutdown();
        VxReportTest::TearDown();
    }
    VxLowArena arena_{4096};
};

enum Action { kNothing, kAmbient, kTint, kFog, kGroupsNone, kGroups, kCullFlip, kResetSent };

void Do(Action a, TestList& list) {
    // Static because the block keeps a pointer to the table, which is read at a later emit, after
    // this function has returned.
    static s8 values[5] = {1, -2, 3, -4, 5};
    static VxVertexGroups table{5, 7, {0, 0}, values};
    VxVec white{1, 1, 1};
    switch (a) {
    case kNothing: break;
    case kAmbient: VxRndrSetAmbientLight(&white); break;
    case kTint: VxRndrSetTint(1, 0, 0.5f, 0, 0); break;
    case kFog: VxRndrSetFogEnable(1); break;
    case kGroupsNone: VxRndrSetVertexGroups(nullptr); break;
    case kGroups: VxRndrSetVertexGroups(&table); break;
    case kCullFlip:
        // No setter of its own: game code flips a copy's word; here the block's.
        VxRndrState.cullFlip = 1;
        // A change made by hand has to do all that a setter does: raise the part's own revision
        // and the global one, and drop the cached snapshot so that the old value is not sent
        // again.
        ++VxRndrState.rev.cullFlip;
        ++VxRndrState.rev.global;
        VxRndrState.cullFlipSnapshot = nullptr;
        break;
    case kResetSent: VxRenderStateResetSent(list.sent); break;
    }
}

// An unchanged state emits nothing; a changed part is emitted once.
TEST_F(RenderStateTest, EmitRules) {
    TestList list(arena_);
    struct Step {
        Action action;
        std::vector<int> emitted;
    };
    // The steps run on one list and build on each other, so their order matters: the step with no
    // action after a change proves that the change was recorded as sent.
    const Step steps[] = {
        // A reset record receives every part but the vertex groups and the cull flip.
        {kNothing, {VX_OP_LIGHTS, VX_OP_CAMERA, VX_OP_FOG, VX_OP_TINT}},
        {kNothing, {}},
        {kAmbient, {VX_OP_LIGHTS}},
        {kNothing, {}},
        {kTint, {VX_OP_TINT}},
        {kFog, {VX_OP_FOG}},
        {kGroupsNone, {}},   // no table: nothing, but seen
        {kNothing, {}},
        {kGroups, {VX_OP_VERTEX_GROUPS}},
        {kCullFlip, {VX_OP_CULL_FLIP}},
        {kResetSent, {VX_OP_LIGHTS, VX_OP_CAMERA, VX_OP_FOG, VX_OP_TINT}},
    };
    int i = 0;
    for (const Step& s : steps) {
        Do(s.action, list);
        EXPECT_EQ(list.Emit(), s.emitted) << "step " << i;
        ++i;
    }
    // Every inserted item pair sits in the stream, 16-aligned, and the
    // chain still ends where the list ends.
    std::vector<Called> calls = Walk(list.items);
    // The sum of the steps above: 4 for the first, 1 each for ambient, tint, fog, groups and cull
    // flip, and 4 after the reset.
    EXPECT_EQ(calls.size(), 13u);
    EXPECT_EQ(list.batch->currentTail->kind, VX_DLIST_JUMP);
    EXPECT_EQ(list.batch->currentTail->data.Get(), &list.items[3]);
    EXPECT_EQ((uintptr_t)list.batch->currentTail.Get() % 16, 0u);
}

// The first list to emit a changed part writes the snapshot and the block remembers it; the second
// list gets an item pointing at the same memory.
TEST_F(RenderStateTest, SnapshotsAreSharedUntilThePartChanges) {
    TestList a(arena_), b(arena_);
    VxVec c{1.0f, 0.5f, 0.0f};
    VxRndrSetAmbientLight(&c);
    a.Emit();
    b.Emit();
    std::vector<Called> ca = Walk(a.items), cb = Walk(b.items);
    ASSERT_EQ(ca[0].opcode, VX_OP_LIGHTS);
    EXPECT_EQ(ca[0].data, cb[0].data);
    const VxLightsSnapshot* l = (const VxLightsSnapshot*)ca[0].data;
    EXPECT_FLOAT_EQ(l->ambient.x, 0.5f);
    EXPECT_FLOAT_EQ(l->ambient.y, 0.25f);
    EXPECT_FLOAT_EQ(l->ambient.w, 1.0f);
    EXPECT_FLOAT_EQ(l->direction[2].w, 1.0f);
    EXPECT_FLOAT_EQ(l->shine.m[0], 1.0f);  // the shine matrix starts as the identity
    // The same colour again still counts as a change: the setter raises the revision without
    // comparing values, so a new snapshot is written.
    VxRndrSetAmbientLight(&c);
    a.Emit();
    std::vector<Called> again = Walk(a.items);
    EXPECT_NE(again.back().data, ca[0].data);  // a new snapshot for the new revision
    // The vertex groups are written afresh each time, padded to whole vectors.
    // Pointer words hold low addresses: static data, not the stack.
    static s8 values[5] = {1, -2, 3, -4, 5};
    static VxVertexGroups table{5, 7, {0, 0}, values};
    VxRndrSetVertexGroups(&table);
    a.Emit();
    // The data is two words, the count and the second byte, followed by the signed bytes as
    // floats. Five values are filled up with zeros to eight, two vectors of four.
    const u32* vg = (const u32*)Walk(a.items).back().data;
    EXPECT_EQ(vg[0], 5u);
    EXPECT_EQ(vg[1], 7u);
    const f32* f = (const f32*)(vg + 2);
    const f32 want[8] = {1, -2, 3, -4, 5, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(f[i], want[i]) << i;
}

// The fog part: the values ride in the snapshot the FOG item points at; a
// list that has them receives nothing more until a setter runs, and the
// next change gives every list a new snapshot.
TEST_F(RenderStateTest, TheFogItemCarriesTheFogValues) {
    TestList a(arena_), b(arena_);
    a.Emit();
    b.Emit();
    VxRndrSetFogEnable(1);
    VxRndrSetFog(40.0f, 160.0f, 0x60907050u, 0.0125f);
    // Two setters ran, yet one item comes out: the emit compares revisions and does not count the
    // changes between.
    EXPECT_EQ(a.Emit(), std::vector<int>{VX_OP_FOG});
    EXPECT_EQ(a.Emit(), std::vector<int>{});
    const VxFogSnapshot* f = (const VxFogSnapshot*)Walk(a.items).back().data;
    EXPECT_EQ(f->enable, 1u);
    EXPECT_FLOAT_EQ(f->start, 40.0f);
    EXPECT_FLOAT_EQ(f->end, 160.0f);
    EXPECT_EQ(f->colour, 0x60907050u);
    EXPECT_FLOAT_EQ(f->fourth, 0.0125f);
    EXPECT_EQ(b.Emit(), std::vector<int>{VX_OP_FOG});
    EXPECT_EQ(Walk(b.items).back().data, f);  // shared while unchanged

    // List b does not emit after this change, so it skips this range; the switch-off below reaches
    // it together with the new range as one item.
    VxRndrSetFog(10.0f, 20.0f, 0x80FF0000u, 0.0f);
    EXPECT_EQ(a.Emit(), std::vector<int>{VX_OP_FOG});
    const VxFogSnapshot* g = (const VxFogSnapshot*)Walk(a.items).back().data;
    EXPECT_NE(g, f);
    EXPECT_FLOAT_EQ(g->start, 10.0f);
    EXPECT_FLOAT_EQ(g->end, 20.0f);
    EXPECT_EQ(g->colour, 0x80FF0000u);
    EXPECT_FLOAT_EQ(f->start, 40.0f);  // the earlier snapshot stays as it was
    // Switched off, the values are kept for the next time it is on.
    VxRndrSetFogEnable(0);
    EXPECT_EQ(b.Emit(), std::vector<int>{VX_OP_FOG});
    EXPECT_EQ(((const VxFogSnapshot*)Walk(b.items).back().data)->enable, 0u);
    VxRndrSetFogEnable(1);
    // The snapshot sent while fog was off held the enable word alone, so the end of 20 checked
    // below can only come from the block.
    EXPECT_EQ(b.Emit(), std::vector<int>{VX_OP_FOG});
    EXPECT_FLOAT_EQ(((const VxFogSnapshot*)Walk(b.items).back().data)->end, 20.0f);
}

// The source's functions take no arguments, so the matrices they hand out have to be globals.
VuMtx g_view, g_proj;
const VuMtx* TestView() { return &g_view; }
const VuMtx* TestProj() { return &g_proj; }
void TestPos(f32* x, f32* y) { *x = 64.0f, *y = 22.4f; }
void TestSize(f32* w, f32* h) { *w = 320.0f, *h = 112.0f; }
u32 TestWidth() { return 1280; }
u32 TestHeight() { return 720; }

TEST_F(RenderStateTest, TheCameraSnapshotCarriesViewProjectionAndPixels) {
    for (int i = 0; i < 16; ++i) {
        g_view.m[i] = (f32)(i + 1);
        g_proj.m[i] = (f32)(100 + i);
    }
    VxRndrCameraSource source{TestView, TestProj, TestPos, TestSize, TestWidth, TestHeight};
    VxRndrSetCameraSource(&source);
    TestList list(arena_);
    // Sends the initial parts first, so that the later emit shows the camera alone.
    list.Emit();
    VxSys.frameCounter = 777;
    VxRndrUpdateCameraState();
    // Both revisions are read after the update and before the emit, since the snapshot's key is
    // computed from the values in force at that moment.
    const u16 cam = VxRndrState.rev.camera;
    const u32 global = VxRndrState.rev.global;
    EXPECT_EQ(list.Emit(), std::vector<int>{VX_OP_CAMERA});
    const VxCameraSnapshot* c = (const VxCameraSnapshot*)Walk(list.items).back().data;
    EXPECT_EQ(c->key, (u32)((s32)(s16)cam + 5) * (global + 13) + 777u);
    EXPECT_EQ(std::memcmp(&c->view, &g_view, 64), 0);
    // The block keeps five projection terms and the snapshot rebuilds the matrix from them with
    // zeros elsewhere. No element of the source is zero, so a term copied by mistake would show.
    for (int i = 0; i < 16; ++i) {
        const bool term = i == 0 || i == 5 || i == 10 || i == 11 || i == 14;
        EXPECT_FLOAT_EQ(c->projection.m[i], term ? (f32)(100 + i) : 0.0f) << i;
    }
    // Positions and sizes scale from a virtual screen of 640 by 224 to pixels: x is 64 * 1280 /
    // 640 = 128 and y is 22.4 * 720 / 224 = 72. The size scales alike, 320 to 640 and 112 to 360.
    EXPECT_FLOAT_EQ(c->viewport[0], 128.0f);
    EXPECT_FLOAT_EQ(c->viewport[1], 72.0f);
    EXPECT_FLOAT_EQ(c->viewport[2], 640.0f);
    EXPECT_FLOAT_EQ(c->viewport[3], 360.0f);
    // A camera revision read as a negative 16-bit value enters the key so.
    VxRndrState.rev.camera = 0xFFF0;
    // The revision was set by hand, so the cached snapshot has to go and the global revision has
    // to rise for the next emit to write a new one.
    VxRndrState.cameraSnapshot = nullptr;
    ++VxRndrState.rev.global;
    list.Emit();
    c = (const VxCameraSnapshot*)Walk(list.items).back().data;
    // 0xFFF0 is -16 as a signed 16-bit value, which makes the first factor -11; read as unsigned
    // it would be 65525 and give another key. The product wraps in 32 bits.
    EXPECT_EQ(c->key, (u32)(-16 + 5) * (VxRndrState.rev.global + 13) + 777u);
    // The frame counter is global state, put back for the tests that follow.
    VxSys.frameCounter = 0;
}

// With null data the function reserves 16 bytes right behind the new item pair and returns them
// for the caller to fill; the call item already points there.
TEST_F(RenderStateTest, AStateItemWithoutDataGetsSixteenBytesToFill) {
    TestList list(arena_);
    u8* p = (u8*)VxDListAddStateItem(list.batch, VX_OP_OFFSET_TABLE, nullptr);
    ASSERT_NE(p, nullptr);
    // The call and the jump behind it fill the 32 bytes before the data.
    VxDListItem* call = (VxDListItem*)(p - 32);
    EXPECT_EQ(list.items[1].data.Get(), call);
    EXPECT_EQ(call->opcode, VX_OP_OFFSET_TABLE);
    EXPECT_EQ(call->kind, VX_DLIST_CALL);
    EXPECT_EQ(call->data.Get(), p);
    EXPECT_EQ(call[1].opcode, VX_OP_NEXT);
    EXPECT_EQ(call[1].data.Get(), &list.items[3]);
    EXPECT_EQ(VxStreamTake(1), p + 16);  // the 16 bytes are the caller's
    static int value = 5;
    // With data given there is nothing to fill, so null is returned although the item was added.
    // Null alone is therefore no sign of failure; the walk below and the report count tell the two
    // cases apart.
    EXPECT_EQ(VxDListAddStateItem(list.batch, VX_OP_TINT, &value), nullptr);
    EXPECT_EQ(Opcodes(Walk(list.items)), (std::vector<int>{VX_OP_OFFSET_TABLE, VX_OP_TINT}));
    // A list without a chain end gets nothing.
    VxDisplayBatch empty{};
    EXPECT_EQ(VxDListAddStateItem(&empty, VX_OP_TINT, &value), nullptr);
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(RenderStateTest, AFullStreamLeavesTheListIntactAndThePartsUnsent) {
    VxStreamShutdown();
    // The lights snapshot alone takes 47 * 4 = 188 bytes, more than the 160 there are.
    ASSERT_EQ(VxStreamInit(160, nullptr), 1);  // room for less than the first snapshots
    TestList list(arena_);
    const VxRenderRevisions before = *list.sent;
    EXPECT_EQ(list.Emit(), std::vector<int>{});
    EXPECT_EQ(list.sent->lights, before.lights);
    // The record must not move on when nothing was written, or the list would count the parts as
    // received and never get them.
    EXPECT_EQ(list.sent->global, before.global);
    EXPECT_EQ(list.batch->currentTail.Get(), &list.items[1]);
    EXPECT_EQ(reports_.size(), 1u);
    // The next frame has room again for what still differs.
    VxStreamShutdown();
    ASSERT_EQ(VxStreamInit(4096, nullptr), 1);
    // The cached snapshots belong to the stream that was shut down and must be dropped before the
    // next emit. The invalidated revisions equal those of a reset record, so of all parts only the
    // lights, changed next, are sent.
    VxRenderStateInvalidate();
    VxVec c{1, 1, 1};
    VxRndrSetAmbientLight(&c);
    EXPECT_EQ(list.Emit(), (std::vector<int>{VX_OP_LIGHTS}));
}

TEST_F(RenderStateTest, CopiesCachesAndInvalidation) {
    TestList list(arena_);
    list.Emit();
    VxRenderState copy;
    // A copy takes the values and revisions but no snapshots, while the block keeps its own.
    VxRenderStateCopy(&copy);
    EXPECT_EQ(copy.lightsSnapshot.Get(), nullptr);
    EXPECT_EQ(copy.cameraSnapshot.Get(), nullptr);
    EXPECT_EQ(copy.fogSnapshot.Get(), nullptr);
    EXPECT_EQ(copy.tintSnapshot.Get(), nullptr);
    EXPECT_EQ(copy.rev.global, VxRndrState.rev.global);
    EXPECT_NE(VxRndrState.lightsSnapshot.Get(), nullptr);

    copy.tintEnable = 1;
    copy.spareCache = 9;
    copy.lightsSnapshot = VxRndrState.lightsSnapshot.Get();
    // This works on two objects: it clears the tint enable, the spare cache and the snapshots of
    // the record passed in, and sets the revisions of the current block to all ones. The block's
    // own snapshots last until the invalidation below.
    VxRenderStateResetCaches(&copy);
    EXPECT_EQ(copy.tintEnable, 0u);
    EXPECT_EQ(copy.spareCache, 0u);
    EXPECT_EQ(copy.lightsSnapshot.Get(), nullptr);
    // The current block's revisions are what goes stale.
    EXPECT_EQ(VxRndrState.rev.global, 0xFFFFFFFFu);
    EXPECT_EQ(VxRndrState.rev.lights, 0xFFFF);
    EXPECT_EQ(VxRndrState.rev.word1, -1);
    EXPECT_NE(VxRndrState.lightsSnapshot.Get(), nullptr);

    VxRenderStateInvalidate();
    EXPECT_EQ(VxRndrState.lightsSnapshot.Get(), nullptr);
    EXPECT_EQ(VxRndrState.cameraSnapshot.Get(), nullptr);
    // A list reset against an invalidated block has nothing to receive
    // until a part changes; the change wraps its revision to 0.
    VxRenderStateResetSent(list.sent);
    EXPECT_EQ(list.Emit(), std::vector<int>{});
    VxRndrSetFogEnable(0);
    EXPECT_EQ(list.Emit(), std::vector<int>{VX_OP_FOG});
    const VxFogSnapshot* fog = (const VxFogSnapshot*)Walk(list.items).back().data;
    EXPECT_EQ(fog->enable, 0u);
    // The item pair starts at the next 16-byte boundary after the snapshot. One word ends within
    // the first 16 bytes; the full 20 bytes would have pushed the pair to 32.
    EXPECT_EQ((u8*)(list.batch->currentTail.Get() - 1), (u8*)fog + 16);  // a disabled fog is one word
}

class MaterialStatesTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxRenderStateInit();
        VxRndrHooks h{};
        h.loadTint = LoadTint;
        VxRndrSetHooks(&h);
        g_tintLoads = 0;
    }
    void TearDown() override {
        VxRndrSetHooks(nullptr);
        VxDeviceTest::TearDown();
    }
    // The hook is a plain function pointer, so what it records is static and is reset in SetUp.
    // Just the first and fourth tint values are kept.
    static void LoadTint(const f32* t) {
        ++g_tintLoads;
        g_tint[0] = t[0], g_tint[3] = t[3];
    }
    static inline int g_tintLoads;
    static inline f32 g_tint[4];
    VxLowArena arena_{4096};
};

// Builds the text the recording device logs for one call, with the state and the value as decimal
// numbers, so expected and logged calls compare as strings.
std::string RS(D3dRenderState s, u32 v) { return "SetRenderState(" + std::to_string(s) + ", " + std::to_string(v) + ")"; }

TEST_F(MaterialStatesTest, DepthModes) {
    struct Case {
        s32 mode;
        std::vector<std::string> calls;
    };
    // The order of the cases matters: mode 3 only switches the depth test off, so the write and
    // compare states read back at the end are those of mode 2. Mode 7 is unknown and makes no
    // device call, yet it is remembered.
    const Case cases[] = {
        {0, {RS(D3DRS_ZENABLE, 1), RS(D3DRS_ZWRITEENABLE, 1), RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL)}},
        {1, {RS(D3DRS_ZENABLE, 1), RS(D3DRS_ZWRITEENABLE, 0), RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL)}},
        {2, {RS(D3DRS_ZENABLE, 1), RS(D3DRS_ZWRITEENABLE, 1), RS(D3DRS_ZFUNC, D3DCMP_ALWAYS)}},
        {3, {RS(D3DRS_ZENABLE, 0)}},  // write and compare stay as mode 2 left them
        {7, {}},
    };
    for (const Case& c : cases) {
        ClearLog();
        VxRndrSetDepthMode(c.mode);
        EXPECT_EQ(Log(), c.calls) << c.mode;
        EXPECT_EQ(VxRndrDraw.depthMode, c.mode);
    }
    u32 write = 0, func = 0;
    VxPcDev.device->GetRenderState(D3DRS_ZWRITEENABLE, &write);
    VxPcDev.device->GetRenderState(D3DRS_ZFUNC, &func);
    EXPECT_EQ(write, 1u);
    EXPECT_EQ(func, (u32)D3DCMP_ALWAYS);
}

// Packs a render-flag word from its fields. Blend 2, cull 1, alpha mode 5 and reference 77 give 2
// | 0x1000 | 0x500000 | 0x26800000 = 0x26D01002.
u32 Flags(u32 blend, u32 cull, u32 depth, u32 alphaMode, u32 ref, bool alphaWrite) {
    return blend | cull << 12 | depth << 14 | (alphaWrite ? 1u << 19 : 0) | alphaMode << 20 | ref << 23;
}

TEST_F(MaterialStatesTest, RenderFlagsBecomeDeviceStates) {
    const std::vector<std::string> depth0 = {RS(D3DRS_ZENABLE, 1), RS(D3DRS_ZWRITEENABLE, 1),
                                             RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL)};
    struct Case {
        const char* what;
        u32 flags, flags2, cullFlip;
        std::vector<std::string> states;  // after the depth states, before the write mask
        u32 writeMask;
    };
    // The rows cover the choices one by one. The flip swaps the sides for cull 0 and 1, while cull
    // 2 culls nothing and cull 3 leaves the state alone. Alpha mode 5 takes the reference from the
    // flags, mode 3 uses 0 whatever they say. Blend 10 first switches the test off, then on again
    // with its own compare. The write mask is 7 for colour, 15 with alpha and 0 for blend 13.
    const Case cases[] = {
        {"opaque", Flags(0, 0, 0, 0, 0, false), 0, 0,
         {RS(D3DRS_ALPHATESTENABLE, 0), RS(D3DRS_ALPHABLENDENABLE, 0), RS(D3DRS_CULLMODE, D3DCULL_CCW)}, 7},
        {"alpha blend, flipped", Flags(1, 0, 0, 1, 0, true), 0, 1,
         {RS(D3DRS_ALPHATESTENABLE, 0), RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_BLENDOP, D3DBLENDOP_ADD),
          RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
          RS(D3DRS_CULLMODE, D3DCULL_CW)},
         15},
        {"additive, alpha test 5", Flags(2, 1, 0, 5, 77, false), 0, 0,
         {RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAFUNC, D3DCMP_GREATER), RS(D3DRS_ALPHAREF, 77),
          RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_BLENDOP, D3DBLENDOP_ADD), RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
          RS(D3DRS_DESTBLEND, D3DBLEND_ONE), RS(D3DRS_CULLMODE, D3DCULL_CW)},
         7},
        {"subtract, alpha test 3", Flags(3, 1, 0, 3, 77, false), 0, 1,
         {RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAFUNC, D3DCMP_GREATER), RS(D3DRS_ALPHAREF, 0),
          RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT), RS(D3DRS_SRCBLEND, D3DBLEND_ZERO),
          RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), RS(D3DRS_CULLMODE, D3DCULL_CCW)},
         7},
        {"cut-out", Flags(10, 2, 0, 0, 128, true), 0, 0,
         {RS(D3DRS_ALPHATESTENABLE, 0), RS(D3DRS_ALPHABLENDENABLE, 0), RS(D3DRS_ALPHATESTENABLE, 1),
          RS(D3DRS_ALPHAREF, 128), RS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL), RS(D3DRS_CULLMODE, D3DCULL_NONE)},
         15},
        {"no colour, forced test", Flags(13, 3, 0, 0, 0, false), VX_RF2_FORCE_ALPHATEST, 0,
         {RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAREF, 2), RS(D3DRS_ALPHAFUNC, D3DCMP_GREATER)}, 0},
        {"blend 5 keeps blending", Flags(5, 3, 0, 0, 0, true), 0, 0, {RS(D3DRS_ALPHATESTENABLE, 0)}, 15},
    };
    VxMaterial* m = (VxMaterial*)arena_.cursor;
    for (const Case& c : cases) {
        std::memset(m, 0, sizeof *m);
        m->renderFlags = c.flags;
        m->flags2 = c.flags2;
        VxRndrDraw.cullFlip = c.cullFlip;
        // Set to a value other than -1 so that the reset by the material is visible.
        VxRndrDraw.lastMatrixOpacity = 0.5f;
        ClearLog();
        VxRndrApplyMaterialStates(m);
        std::vector<std::string> want = depth0;
        want.insert(want.end(), c.states.begin(), c.states.end());
        want.push_back(RS(D3DRS_COLORWRITEENABLE, c.writeMask));
        EXPECT_EQ(Log(), want) << c.what;
        EXPECT_FLOAT_EQ(VxRndrDraw.lastMatrixOpacity, -1.0f);
    }
    // One load for each of the seven materials, with the default tint, whose fourth value is 1.
    EXPECT_EQ(g_tintLoads, 7);
    EXPECT_FLOAT_EQ(g_tint[3], 1.0f);
    ClearLog();
    // A null material is accepted and makes no device call.
    VxRndrApplyMaterialStates(nullptr);
    EXPECT_TRUE(Log().empty());
}

}  // namespace
