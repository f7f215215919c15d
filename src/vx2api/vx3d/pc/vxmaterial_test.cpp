/*
 * Runs the material pool against a small arena: start-up, creation, update, release, records
 * placed in caller memory and the shared-material list. The fixture installs render hooks that
 * append to file-level vectors, so a test can read which materials reached the shader builder or
 * the dynamic display scene, and in what order. The hooks go in before the pool is laid out,
 * because start-up itself creates two built-in materials and sends them through those hooks. A
 * test therefore begins with 2 of 8 records used, one entry in g_added and two in g_built, and
 * counts from there.
 */
#include "vx2api/vx3d/pc/vxmaterial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vx2api/gamelib/listman.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"

namespace {

// The hook lambdas capture nothing, so what they record has to live outside the fixture. It
// outlives a test, which is why SetUp empties it.
std::vector<VxMaterial*> g_added, g_removed, g_built;
int g_setsInit;

class MaterialTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        g_added.clear();
        g_removed.clear();
        g_built.clear();
        g_setsInit = 0;
        VxRndrHooks h{};
        h.builtinMaterialSetsInit = [] { ++g_setsInit; };
        h.materialBuildShaders = [](VxMaterial* m) { g_built.push_back(m); };
        h.dynamicMaterialAdd = [](VxMaterial* m) { g_added.push_back(m); };
        h.dynamicMaterialRelease = [](VxMaterial* m) { g_removed.push_back(m); };
        VxRndrSetHooks(&h);
        // The current class is module state that one test changes to 7; without this reset its
        // check that the previous class was 0 would depend on test order.
        VxMaterialSetClass(0);
        Init(8);
    }
    void TearDown() override {
        // The pool lies inside arena_, which dies with the fixture, so the module has to forget it
        // here.
        VxMaterialSystemShutdown();
        VxRndrSetHooks(nullptr);
        VxReportTest::TearDown();
    }
    void Init(u32 count) {
        // With a 16-aligned base, a cursor 4 bytes in leaves the alignment to the initialiser. A
        // second Init starts from the same place and lays its pool over the first.
        arena_.cursor = arena_.Base() + 4;
        VxMaterialSystemInit(&arena_.cursor, count, arena_.End());
    }
    VxLowArena arena_{16 * 628 + 64};
};

TEST_F(MaterialTest, StartUpMakesTwoBuiltInMaterials) {
    EXPECT_EQ(g_setsInit, 1);
    EXPECT_EQ((uintptr_t)VxMaterialPoolBase() % 16, 0u);
    EXPECT_EQ(VxMaterialPoolCount(), 8u);
    EXPECT_EQ(VxMaterialPoolUsed(), 2u);
    VxMaterial* dynamic = VxMaterialGetBuiltin(1);
    VxMaterial* fixed = VxMaterialGetBuiltin(0);
    ASSERT_TRUE(dynamic && fixed);
    EXPECT_EQ(g_added, std::vector<VxMaterial*>{dynamic});
    EXPECT_EQ(g_built, (std::vector<VxMaterial*>{fixed, dynamic}));
    for (VxMaterial* m : {dynamic, fixed}) {
        EXPECT_EQ(m->attributes.colour, 0xFFFFFFFFu);
        EXPECT_EQ(m->attributes.features, VX_ATTR_DEFAULT_FEATURES);
        EXPECT_FLOAT_EQ(m->attributes.param36, 1.0f);
        EXPECT_EQ(m->attributes.vertexFormat & VX_VF_DEFAULT, VX_VF_DEFAULT);
        // Creation leaves the revision at 0, so 1 here means the built-ins have been through one
        // update as well.
        EXPECT_EQ(m->revision, 1);
        EXPECT_FLOAT_EQ(m->diffuse[0], 1.0f);
    }
    EXPECT_EQ(fixed->attributes.vertexFormat & VX_VF_STATIC, VX_VF_STATIC);
    EXPECT_EQ(dynamic->attributes.vertexFormat & VX_VF_STATIC, 0u);
    EXPECT_TRUE(VxMaterialIsDynamic(dynamic));
    EXPECT_FALSE(VxMaterialIsDynamic(fixed));
}

TEST_F(MaterialTest, CreationLinksTheSetAndSetsTheDefaults) {
    // The call returns the last record made, and next leads back to the ones before it. Class 300
    // is cut to eight bits: 300 - 256 = 44.
    VxMaterial* third = VxMaterialCreate(300, 3, 0);
    ASSERT_NE(third, nullptr);
    VxMaterial* second = third->next;
    ASSERT_NE(second, nullptr);
    VxMaterial* first = second->next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->next.Get(), nullptr);
    for (VxMaterial* m : {first, second, third}) {
        EXPECT_EQ((m->flags >> 4) & 0xFF, 300u & 255);
        EXPECT_EQ(m->flags & 5u, 5u);
        EXPECT_EQ(m->renderFlags, VX_MTL_DEFAULT_RENDER_FLAGS);
        EXPECT_EQ(m->flags2, VX_MTL2_CREATED | VX_MTL2_STATIC);
        EXPECT_FLOAT_EQ(m->alpha, 1.0f);
        EXPECT_FLOAT_EQ(m->diffuse[2], 1.0f);
        EXPECT_EQ(m->attributes.colour, 0xFFFFFFFFu);  // the white diffuse, packed
        EXPECT_EQ(m->attributes.scrollSlot[3], -1);
        EXPECT_EQ(m->attributes.vertexFormat, VX_VF_DEFAULT | VX_VF_STATIC);
        EXPECT_EQ(m->revision, 0);
    }
    EXPECT_TRUE(g_added.size() == 1);  // only the built-in dynamic one
    EXPECT_EQ(VxMaterialGetClass(third), 44);
    VxMaterial* dyn = VxMaterialAllocDynamicOfClass(2, 200);
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(VxMaterialGetClass(dyn), -56);  // read as a signed byte
    EXPECT_EQ(dyn->flags2 & VX_MTL2_STATIC, 0u);
    EXPECT_EQ(dyn->attributes.vertexFormat & VX_VF_STATIC, 0u);
    // Handed to the dynamic display scene only once its creator has filled
    // it (a loader's font clone sets class and sort after the creation).
    EXPECT_EQ(g_added.size(), 1u);
    dyn->sort = 5;
    // An update is what hands a dynamic material to the scene, here one call per record: g_added
    // grows from 1 to 3 in the order of the calls.
    VxMaterialUpdate(dyn);
    VxMaterialUpdate(dyn->next);
    ASSERT_EQ(g_added.size(), 3u);
    EXPECT_EQ(g_added[1], dyn);
    EXPECT_EQ(g_added[2], dyn->next.Get());
    // A count below 1 gives null without a report, as the empty reports_ at the end confirms.
    EXPECT_EQ(VxMaterialCreate(0, 0, 0), nullptr);
    EXPECT_EQ(VxMaterialCreate(0, -2, 1), nullptr);
    // The forms without a class take the current one.
    EXPECT_EQ(VxMaterialSetClass(7), 0);
    // Takes the last free record: 2 built-in, 3 fixed and 2 dynamic ones already fill 7 of 8.
    EXPECT_EQ(VxMaterialGetClass(VxMaterialAlloc(1)), 7);
    EXPECT_EQ(VxMaterialSetClass(0), 7);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(MaterialTest, AFullPoolRefusesTheWholeRequest) {
    ASSERT_NE(VxMaterialAlloc(4), nullptr);  // 6 of 8 used
    // 6 used and 3 wanted make 9, more than the pool's 8, so not even the two that would fit are
    // made.
    EXPECT_EQ(VxMaterialAlloc(3), nullptr);
    EXPECT_EQ(VxMaterialPoolUsed(), 6u);     // nothing half made
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_NE(VxMaterialAllocDynamic(2), nullptr);
    EXPECT_EQ(VxMaterialAlloc(1), nullptr);
    EXPECT_EQ(reports_.size(), 2u);
    // A pool that was never laid out refuses too.
    Init(0);
    EXPECT_EQ(VxMaterialAlloc(1), nullptr);
}

TEST_F(MaterialTest, AReleasedMaterialIsFreeOnlyOnceItsBatchLetsGo) {
    VxMaterial* m = VxMaterialAllocDynamic(1);
    ASSERT_NE(m, nullptr);
    static VxDisplayBatch batch;
    m->batch = &batch;  // given by the dynamic display scene
    VxMaterialRelease(m);
    EXPECT_EQ(m->flags & VX_MTL_IN_USE, 0u);
    EXPECT_EQ(g_removed, std::vector<VxMaterial*>{m});
    // The in-use bit is clear, but a record still holding a batch is not handed out again, so this
    // request has to land elsewhere.
    VxMaterial* next = VxMaterialAlloc(1);
    EXPECT_NE(next, m);
    m->batch = nullptr;  // the removal ran
    VxMaterialRelease(next);
    EXPECT_EQ(VxMaterialAlloc(1), m);  // the lowest free record again
}

TEST_F(MaterialTest, UpdateAppliesTheTextureRulesAndRaisesTheRevision) {
    struct Case {
        s16 texture;
        u32 vertexFormat;   // before
        u32 word168;        // before
        u32 wantFormat;
        u32 wantWord168;
        s32 wantLayer0;
    };
    // Row 1: no bit of the 0x3800 mask is set, so 0x101 gains 0x800 and the static bit, giving
    // 0x40901, and the zero word becomes 1. Row 2: 0x1000 lies in the mask, so 0x800 is not added,
    // and the 9 stays. Row 3: without a texture just the static bit is added.
    const Case cases[] = {
        {5, VX_VF_DEFAULT, 0, VX_VF_DEFAULT | VX_VF_TEXTURE_USE | VX_VF_STATIC, 1, 5},
        {6, VX_VF_DEFAULT | 0x1000, 9, VX_VF_DEFAULT | 0x1000 | VX_VF_STATIC, 9, 6},  // a use mode already set
        {0, VX_VF_DEFAULT, 0, VX_VF_DEFAULT | VX_VF_STATIC, 0, 0},
    };
    for (const Case& c : cases) {
        VxMaterial* m = VxMaterialAlloc(1);
        ASSERT_NE(m, nullptr);
        m->texture = c.texture;
        m->diffuse[0] = 0.0f;
        m->diffuse[1] = 0.5f;
        // Overwrites the static bit that creation had set, so finding it afterwards proves that
        // the update put it there.
        m->attributes.vertexFormat = c.vertexFormat;
        VxMaterialSetAttrWord(&m->attributes, VX_ATTR_TEXTURE_WORD, c.word168);
        g_built.clear();
        VxMaterialUpdate(m);
        EXPECT_EQ(m->attributes.vertexFormat, c.wantFormat) << c.texture;
        EXPECT_EQ(VxMaterialAttrWord(&m->attributes, VX_ATTR_TEXTURE_WORD), c.wantWord168) << c.texture;
        EXPECT_EQ(m->attributes.layerTexture[0], c.wantLayer0);
        EXPECT_EQ(m->revision, 1);
        EXPECT_EQ(g_built, std::vector<VxMaterial*>{m});
        if (c.texture < 1) {
            EXPECT_EQ(m->attributes.colour, 0xFFFF7F00u);  // red 0, green 127, blue 255
        }
        // Frees the record for the next row; the revision of 1 expected there shows that creation
        // starts a reused record at 0 again.
        VxMaterialRelease(m);
    }
    // A material owned by a display keeps its vertex format as it is.
    VxMaterial* m = VxMaterialAlloc(1);
    static VxDisplayBatch batch;
    m->batch = &batch;
    m->attributes.vertexFormat = VX_VF_DEFAULT;
    VxMaterialUpdate(m);
    EXPECT_EQ(m->attributes.vertexFormat & VX_VF_STATIC, 0u);
    m->batch = nullptr;
}

TEST_F(MaterialTest, AttributesAndInArenaMaterials) {
    VxMaterial* m = VxMaterialAlloc(1);
    VxMaterialAttributes block;
    std::memset(&block, 0x11, sizeof block);
    block.colour = 0x80FF4000u;  // alpha 0x80, blue 0xFF, green 0x40, red 0
    // The reverse of an update: the packed colour is spread into the diffuse floats, green 0x40
    // becoming 64 / 255.
    VxMaterialSetAttributes(m, &block);
    EXPECT_EQ(std::memcmp(&m->attributes, &block, sizeof block), 0);
    EXPECT_FLOAT_EQ(m->diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(m->diffuse[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(m->diffuse[2], 1.0f);

    VxLowArena memory(1024);
    memory.cursor = memory.Base() + 3;
    u32 used = VxMaterialPoolUsed();
    VxMaterial* a = VxMaterialCreateInArena(&memory.cursor, memory.End());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ(memory.cursor, (u8*)a + 628);
    // The from-pool bit is absent, and the pool's used count does not move.
    EXPECT_EQ(a->flags, VX_MTL_IN_USE);
    EXPECT_EQ(a->flags2, VX_MTL2_CREATED | VX_MTL2_STATIC);
    EXPECT_EQ(a->attributes.vertexFormat, VX_VF_DEFAULT | VX_VF_STATIC);
    EXPECT_EQ(VxMaterialPoolUsed(), used);
    // Two records need 1256 bytes and the arena has 1024.
    EXPECT_EQ(VxMaterialCreateInArena(&memory.cursor, memory.End()), nullptr);  // no room for a second
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(MaterialTest, ReleasingASourceReleasesItsSharedCopies) {
    VxLowArena memory(1024);
    ASSERT_EQ(VxMaterialSharedListInit(4, &memory.cursor, memory.End()), 1);
    VxMaterial* source = VxMaterialAlloc(1);
    VxMaterial* copy = VxMaterialAlloc(1);
    VxMaterial* other = VxMaterialAlloc(1);
    ListManList* list = VxMaterialSharedList();
    VxSharedMaterial* e1 = (VxSharedMaterial*)ListManAlloc(list);
    VxSharedMaterial* e2 = (VxSharedMaterial*)ListManAlloc(list);
    e1->copy = copy, e1->source = source;
    e2->copy = copy, e2->source = other;
    // Both entries name the same copy under different sources. Releasing one source releases the
    // copy although e2 still refers to it; e1 goes back to the list and e2 stays.
    VxMaterialRelease(source);
    EXPECT_EQ(copy->flags & VX_MTL_IN_USE, 0u);
    EXPECT_EQ(g_removed, (std::vector<VxMaterial*>{source, copy}));
    EXPECT_EQ(ListManUsedCount(list), 1);
    EXPECT_EQ(ListManNext(list, nullptr), (void*)e2);
    // Four entries of 12 bytes need 48, far beyond an end 8 bytes past the base.
    EXPECT_EQ(VxMaterialSharedListInit(4, &memory.cursor, memory.Base() + 8), 0);
}

}  // namespace
