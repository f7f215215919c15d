// Scene files: a written scene loaded, bound, copied and freed; the device
// part's slots and buffers; refused images leaving nothing behind.
#include "vx2api/vx3d/vxscene.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxgscn_dlist.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

namespace sw = scenewriter;
using scenetest::Example;

class SceneFileTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        rig_ = new scenetest::SceneRig();
        // The black texture, which loads may fall back on, lives for the run.
        black_ = VxTexGetBlack();
        baseline_ = D3dHeadlessGetStats(VxPcDev.device).liveObjects;
        reports_.clear();
    }
    void TearDown() override {
        delete rig_;
        VxSceneSetHooks(nullptr);
        VxDeviceTest::TearDown();
    }
    VxScene* Load(const sw::Bytes& file) {
        return VxSceneLoadMemory(file.data(), (u32)file.size(), &arena_.cursor, arena_.End());
    }
    u32 Live() { return D3dHeadlessGetStats(VxPcDev.device).liveObjects; }
    static s32 Word(const void* record, u32 offset) {
        s32 v;
        std::memcpy(&v, (const u8*)record + offset, 4);
        return v;
    }
    // Texture slots in use.
    static u32 SlotsUsed() {
        u32 n = 0;
        for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) n += VxTexGetRecord(id) != nullptr;
        return n;
    }
    scenetest::SceneRig* rig_ = nullptr;
    VxLowArena arena_{4u << 20};
    u32 baseline_ = 0;
    VxTexId black_ = 0;
};

// Texture slots of the example: 0 wall, 1 to 6 the cube map, 7 the
// reference-only entry, 8 the DXT1 texture.
constexpr s32 kWall = 0, kSky = 1, kShared = 7, kGrass = 8;

TEST_F(SceneFileTest, AWrittenSceneLoadsBoundAndFreesToNothing) {
    const sw::Bytes file = sw::WriteScene(Example());
    u8* const start = arena_.cursor;
    VxScene* s = Load(file);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(arena_.cursor, start);
    EXPECT_LE(arena_.cursor, arena_.End());
    EXPECT_EQ(VxSceneScratchUsed(), 0u);
    EXPECT_TRUE(reports_.empty()) << reports_[0];

    // Textures: created entries have slots and their device textures, the
    // reference-only ones and a cube map's other faces the placeholder.
    ASSERT_EQ(s->textures.count, 9);
    const u32* ids = s->textures.ids;
    for (s32 i : {kWall, kSky, kGrass}) {
        EXPECT_GE((s32)ids[i], 1) << i;
        EXPECT_EQ(VxTexGetRecord((VxTexId)ids[i]), s->textures.entries[i].Get()) << i;
        EXPECT_NE(s->textures.entries[i]->texture.Get(), nullptr) << i;
        EXPECT_EQ(s->textures.entries[i]->data.Get(), nullptr) << i;
    }
    for (s32 i : {2, 3, 4, 5, 6, kShared}) EXPECT_EQ(ids[i], VX_SCENE_TEX_PLACEHOLDER) << i;
    EXPECT_EQ(SlotsUsed(), 4u);  // the black texture and three entries

    // Materials: texture references became ids; the key nobody carries fell
    // back on the black texture, counted once.
    const VxPtr32<VxMaterial>* m = s->materials.Get();
    const VxTexId black = black_;
    EXPECT_EQ(m[0]->texture, (s16)ids[kWall]);
    EXPECT_EQ(m[0]->attributes.layerTexture[0], (s32)ids[kWall]);
    EXPECT_EQ(m[1]->texture, 0);
    EXPECT_EQ(m[2]->texture, (s16)black);
    EXPECT_EQ(VxTexGetRecord(black)->refs, 2);  // the material's texture and its layer 0
    EXPECT_EQ(m[3]->texture, (s16)ids[kGrass]);
    VxSceneDisplay* d = s->display;
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i]->flags2 & VX_MTL2_SCENE_LOADED, 0u) << i;
        // Batched: geometry of a display list, not raw vertices.
        EXPECT_EQ(m[i]->batch.Get(), d->batches[i].Get()) << i;
        EXPECT_EQ(m[i]->attributes.vertexFormat & VX_VF_STATIC, 0u) << i;
    }

    // The display is registered, the geometry has its device buffers, the
    // texture animation its table and material.
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 1u);
    EXPECT_EQ(VxDisplaySceneCount(), 1);
    const VxSceneGeometry* g = s->devicePart;
    ASSERT_EQ(g->primCount, 4);
    EXPECT_EQ(g->vertexBufferCount, 1);
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_EQ(g->prims[i]->vertexBuffer[0].Get(), g->vertexBuffers[0].Get());
        EXPECT_EQ(g->prims[i]->indexBuffer.Get(), g->indexBuffers[0].Get());
    }
    EXPECT_NE(g->vertexBuffers[0].Get(), nullptr);
    const VxTexAnimEntry& a = s->texAnims[0];
    EXPECT_EQ(a.material.Get(), m[0]);
    EXPECT_EQ(a.firstTexture.Get(), s->textureIndices.Get());
    EXPECT_EQ(s->textureIndices[0], (u16)ids[kWall]);
    EXPECT_EQ(s->textureIndices[1], (u16)ids[kGrass]);
    EXPECT_EQ(s->copies.Get(), nullptr);
    EXPECT_EQ(s->portalDepthInUse, s->portalDepth);
    EXPECT_STREQ(s->specials[0].name, "door");
    EXPECT_EQ(s->specials[0].instance.Get(), &s->instances[1]);

    VxSceneFree(s);
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 0u);
    EXPECT_EQ(VxDisplaySceneCount(), 0);
    EXPECT_EQ(SlotsUsed(), 1u);
    EXPECT_EQ(VxTexGetRecord(black)->refs, 0);
    // The references are back in their file form.
    EXPECT_EQ(Word(m[0], 116), kWall);
    EXPECT_EQ(Word(m[1], 116), VX_SCENE_TEX_NONE);
    EXPECT_EQ(Word(m[2], 116), VX_SCENE_TEX_NONE);
    EXPECT_EQ(Word(m[3], 116), kGrass);
    EXPECT_EQ(Word(m[0], 184), kWall);
    // Everything the device held for the scene is gone.
    EXPECT_EQ(Live(), baseline_);

    // The same memory takes the scene again.
    arena_.cursor = start;
    VxScene* again = Load(file);
    ASSERT_EQ(again, s);
    VxSceneFree(again);
    EXPECT_EQ(Live(), baseline_);
}

TEST_F(SceneFileTest, TextureAnimationsGetTheirScriptInstanceAndRegistration) {
    VxTexAnimReset();
    const std::string text = "scriptname flicker\ntex 1\nwait 60 0\ntex 2\nend\n";
    u8* copy = arena_.cursor;  // the memory file reads low memory
    std::memcpy(copy, text.data(), text.size());
    arena_.cursor += text.size();
    const VxFileHandle h = VxMemFileOpen(copy, (int)text.size(), VX_FILE_MODE_READ);
    const VxTexAnimScript* script = VxTexAnimCompile(h, &arena_.cursor, arena_.End());
    VxFileClose(h);
    ASSERT_NE(script, nullptr);
    VxScene* s = Load(sw::WriteScene(Example()));
    ASSERT_NE(s, nullptr);
    const VxTexAnimEntry& a = s->texAnims[0];
    ASSERT_NE(a.instance.Get(), nullptr);
    EXPECT_EQ(a.instance->script.Get(), script);
    EXPECT_EQ(a.instance->material.Get(), s->materials[0].Get());
    EXPECT_EQ(a.instance->textures.Get(), s->textureIndices.Get());
    EXPECT_EQ(a.instance->textureCount, 3);
    ASSERT_NE(VxTexAnim.scenes, nullptr);
    EXPECT_EQ(VxTexAnim.scenes->instances.Get(), (void*)s->texAnims.Get());
    // The script runs over the scene's textures: its second entry first.
    VxTexAnimUpdate(1.0f / 60.0f);
    EXPECT_EQ(s->materials[0]->texture, (s16)s->textureIndices[1]);
    VxSceneFree(s);
    EXPECT_EQ(VxTexAnim.scenes, nullptr);
    VxTexAnimReset();
}

TEST_F(SceneFileTest, CopiesShareGeometryAndOwnTheirDisplays) {
    char tmpl[] = "/tmp/vxsceneXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    VxFileInit();
    VxFileSetDataPath((dir + "/").c_str());
    // Names are asked for with the platform suffix of the data and opened
    // with the PC one.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/example_pc.gsc", sw::WriteScene(Example())));
    OsPathCacheFlush();

    u8* const start = arena_.cursor;
    VxScene* s = VxSceneLoadCopies(&arena_.cursor, arena_.End(), "example.gsc", 3);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->copies.Get(), nullptr);
    VxScene* c[2] = {s->copies[0], s->copies[1]};
    ASSERT_NE(c[0], nullptr);
    ASSERT_NE(c[1], nullptr);
    EXPECT_EQ(s->copies[2].Get(), nullptr);
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 3u);
    EXPECT_EQ(VxDisplaySceneCount(), 3);
    for (VxScene* copy : c) {
        VxSceneDisplay* d = copy->display;
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d, s->display.Get());
        EXPECT_EQ(d->scene.Get(), copy);
        EXPECT_TRUE(d->flags & VX_DISPLAY_COPY);
        EXPECT_EQ(copy->devicePart.Get(), s->devicePart.Get());       // shared geometry
        EXPECT_EQ(copy->textures.ids.Get(), s->textures.ids.Get());   // and textures
        EXPECT_EQ(d->objects.Get(), s->display->objects.Get());       // and object tables
        EXPECT_NE(d->items.Get(), s->display->items.Get());
        for (s32 b = 0; b < d->batchCount; ++b) {
            VxMaterial* own = d->batchMaterials[b];
            EXPECT_NE(own, s->display->batchMaterials[b].Get());
            EXPECT_EQ(own->batch.Get(), d->batches[b].Get());
            EXPECT_EQ(own->texture, s->display->batchMaterials[b]->texture);
            EXPECT_EQ(d->batches[b]->owner.Get(), d);
            // The batch's material item names the copy's material, its head
            // jumps inside the copy's items.
            const VxDListItem* head = d->batches[b]->head;
            EXPECT_EQ(head[1].data.Get(), (void*)own);
            EXPECT_GE((const VxDListItem*)head->data.Get(), d->items.Get());
            EXPECT_LT((const VxDListItem*)head->data.Get(), d->items.Get() + d->itemCount);
        }
        EXPECT_EQ(d->scenes[0].list.Get(), d->items.Get());
    }
    VxSceneFree(s);
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 0u);
    EXPECT_EQ(VxDisplaySceneCount(), 0);
    EXPECT_EQ(VxSceneScratchUsed(), 0u);
    EXPECT_EQ(Live(), baseline_);
    arena_.cursor = start;
    EXPECT_EQ(VxSceneLoadCopies(&arena_.cursor, arena_.End(), "example.gsc", 3), s);
    VxSceneFree(s);

    // A missing file: null, nothing taken from the memory.
    u8* const before = arena_.cursor;
    EXPECT_EQ(VxSceneLoadNamed("missing.gsc", &arena_.cursor, arena_.End()), nullptr);
    EXPECT_EQ(arena_.cursor, before);
    VxFileSetDataPath("");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST_F(SceneFileTest, ASceneWithoutADisplayLeavesTheRegistryAlone) {
    sw::Scene e = Example();
    e.display = false;
    VxScene* s = Load(sw::WriteScene(e));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->display.Get(), nullptr);
    EXPECT_EQ(VxSceneDisplayRegisteredCount(), 0u);
    const VxPtr32<VxMaterial>* m = s->materials.Get();
    EXPECT_NE(m[0]->attributes.vertexFormat & VX_VF_STATIC, 0u);  // no batch: raw vertices
    VxSceneFree(s);
    EXPECT_TRUE(reports_.empty()) << reports_[0];
}

// A key that names one of the scene's own textures resolves to it; freeing
// gives every texture back, its device texture with it.
TEST_F(SceneFileTest, AKeyNamingTheScenesOwnTextureFreesToNothing) {
    // "wall" is the first entry's key; the cube map and the DXT1 texture
    // carry none, so an empty key names the newer of them.
    for (const char* key : {"wall", ""}) {
        sw::Scene e = Example();
        scenetest::Key(e.textures[2].key, key);
        VxScene* s = Load(sw::WriteScene(e));
        ASSERT_NE(s, nullptr) << key;
        const VxPtr32<VxMaterial>* m = s->materials.Get();
        EXPECT_EQ(m[2]->texture, (s16)s->textures.ids[*key ? kWall : kGrass]) << key;
        VxSceneFree(s);
        EXPECT_EQ(SlotsUsed(), 1u) << key;
        EXPECT_EQ(Live(), baseline_) << key;
        EXPECT_EQ(Word(m[0], 116), kWall) << key;
        EXPECT_EQ(Word(m[3], 116), kGrass) << key;
        EXPECT_TRUE(reports_.empty()) << reports_[0];
    }
    // A reference by key to an entry with a texture of its own is that
    // texture, even when another carries the same (empty) key.
    sw::Scene e = Example();
    scenetest::Key(e.textures[0].key, "");
    e.materials[0].texture = VX_TEX_SHARED | 0;
    VxScene* s = Load(sw::WriteScene(e));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->materials[0]->texture, (s16)s->textures.ids[kWall]);
    VxSceneFree(s);
    EXPECT_EQ(SlotsUsed(), 1u);
    EXPECT_EQ(Live(), baseline_);
}

// Damage done to a written file at a place the layout names.
struct Damage {
    const char* what;
    const char* reported;
    void (*apply)(sw::Bytes* file, const sw::Layout& l);
    // In the scene of many objects, where a few damages meet another record
    // first, when the report differs.
    const char* reportedInMany = nullptr;
};

void Poke(sw::Bytes* f, u32 at, s32 v) { std::memcpy(f->data() + at, &v, 4); }
s32 Peek(const sw::Bytes& f, u32 at) {
    s32 v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}
u32 HeaderWord(const sw::Layout& l, size_t offset) { return l.blockOffset + l.header + (u32)offset; }
// The file offset a pointer word of the block leads to.
u32 Target(const sw::Bytes& f, u32 slot) { return slot + (u32)Peek(f, slot); }
// The pointer word at slot made to lead where the one at other leads.
void LayOver(sw::Bytes* f, u32 slot, u32 other) { Poke(f, slot, (s32)(Target(*f, other) - slot)); }

const Damage kDamage[] = {
    {"a truncated image", "fix-up", [](sw::Bytes* f, const sw::Layout&) { f->erase(f->end() - 40, f->end()); }},
    {"a device part longer than the file", "does not fit the file",
     [](sw::Bytes* f, const sw::Layout&) { Poke(f, 0, (s32)f->size()); }},
    {"a device part cut in its textures", "a texture's bytes",
     [](sw::Bytes* f, const sw::Layout&) { Poke(f, 0, 40); }},
    {"a fix-up slot outside the block", "names a slot",
     [](sw::Bytes* f, const sw::Layout& l) { Poke(f, l.blockOffset + l.fixupTable + 4, 0x40000000); }},
    {"a material count that overruns", "the material table",
     [](sw::Bytes* f, const sw::Layout& l) { Poke(f, HeaderWord(l, offsetof(VxScene, materialCount)), 100000); },
     "a material lies outside"},
    {"a negative instance count", "an instance count",
     [](sw::Bytes* f, const sw::Layout& l) { Poke(f, HeaderWord(l, offsetof(VxScene, instanceCount)), -1); }},
    {"a texture reference past the table", "past the table",
     [](sw::Bytes* f, const sw::Layout& l) { Poke(f, l.blockOffset + l.materials + 116, 50); }},
    {"a shared reference past the table", "past the table",
     [](sw::Bytes* f, const sw::Layout& l) { Poke(f, l.blockOffset + l.materials + 188, 0x4000 | 9); }},
    {"a texture count past the entries", "texture",
     [](sw::Bytes* f, const sw::Layout& l) { Poke(f, HeaderWord(l, offsetof(VxScene, textures.count)), 5000); }},
    {"a geometry index past the table", "geometry",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 instances = Target(*f, HeaderWord(l, offsetof(VxScene, instances)));
         const s16 far = 20000;
         std::memcpy(f->data() + instances + offsetof(VxSceneInstance, geometry), &far, 2);
     }},
    {"an item that jumps back", "does not lead forward",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 items = Target(*f, l.blockOffset + l.display + offsetof(VxSceneDisplay, items));
         // The first batch's return item jumps to itself.
         const u32 ret = items + 16 * 4;
         Poke(f, ret + 4, -4);
     },
     "two records overlap"},
    {"an entry naming the last item index there is", "names item",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 entries = Target(*f, l.blockOffset + l.display + offsetof(VxSceneDisplay, entries));
         const u32 items = Target(*f, entries + offsetof(VxDisplayEntry, items));
         Poke(f, items, -1);
     }},
    {"a batch of another display", "another owner",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 table = Target(*f, l.blockOffset + l.display + offsetof(VxSceneDisplay, batches));
         const u32 batch = Target(*f, table);
         Poke(f, batch + 4, 3);  // its index
     }},
    {"the display's item array past the block", "item array",
     [](sw::Bytes* f, const sw::Layout& l) {
         Poke(f, l.blockOffset + l.display + offsetof(VxSceneDisplay, itemCount), 1 << 24);
     }},
    {"an animation frame past the textures", "texture index table",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 table = Target(*f, HeaderWord(l, offsetof(VxScene, textureIndices)));
         const u16 past = 60;
         std::memcpy(f->data() + table, &past, 2);
     }},
    {"two records at one place", "overlap",
     [](sw::Bytes* f, const sw::Layout& l) {
         // The texture-id table laid over the first material.
         const u32 slot = HeaderWord(l, offsetof(VxScene, textures.ids));
         Poke(f, slot, (s32)(l.blockOffset + l.materials - slot));
     }},
    // Two tables the loader fills apart, of one size at one place: the
    // index buffer written over the vertex buffer would leave the vertex
    // buffer to no one; the code and batch-bit arrays are flipped per frame.
    {"the index-buffer table laid over the vertex-buffer table", "overlap",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 g = Target(*f, HeaderWord(l, offsetof(VxScene, devicePart)));
         LayOver(f, g + offsetof(VxSceneGeometry, indexBuffers), g + offsetof(VxSceneGeometry, vertexBuffers));
     }},
    {"the second code array laid over the first", "overlap",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 d = l.blockOffset + l.display + offsetof(VxSceneDisplay, codes);
         LayOver(f, d + 4, d);
     }},
    {"the second batch-bit array laid over the first", "overlap",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 d = l.blockOffset + l.display + offsetof(VxSceneDisplay, batchBits);
         LayOver(f, d + 4, d);
     }},
    {"two batches with one tail item", "listed twice",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 table = Target(*f, l.blockOffset + l.display + offsetof(VxSceneDisplay, batches));
         const u32 first = Target(*f, table), second = Target(*f, table + 4);
         LayOver(f, second + offsetof(VxDisplayBatch, staticTail), first + offsetof(VxDisplayBatch, staticTail));
     }},
    {"two batches with one draw-state record", "listed twice",
     [](sw::Bytes* f, const sw::Layout& l) {
         const u32 table = Target(*f, l.blockOffset + l.display + offsetof(VxSceneDisplay, batches));
         const u32 first = Target(*f, table), second = Target(*f, table + 4);
         LayOver(f, second + offsetof(VxDisplayBatch, stateCache), first + offsetof(VxDisplayBatch, stateCache));
     }},
};

// The example, and a scene of many objects whose thousands of records the
// check meets out of their order in the image.
TEST_F(SceneFileTest, ABadImageIsRefusedWholeAndLeavesNothingBehind) {
    for (const sw::Scene& scene : {Example(), scenetest::ManyObjects(Example(), 600)}) {
        const std::string size = std::to_string(scene.objects.size()) + " objects: ";
        sw::Layout layout;
        const sw::Bytes good = sw::WriteScene(scene, &layout);
        ASSERT_GT(layout.display, 0u);
        for (const Damage& c : kDamage) {
            sw::Bytes file = good;
            c.apply(&file, layout);
            reports_.clear();
            u8* const before = arena_.cursor;
            EXPECT_EQ(Load(file), nullptr) << size << c.what;
            EXPECT_EQ(arena_.cursor, before) << size << c.what;
            EXPECT_EQ(SlotsUsed(), 1u) << size << c.what;
            EXPECT_EQ(VxSceneDisplayRegisteredCount(), 0u) << size << c.what;
            EXPECT_EQ(Live(), baseline_) << size << c.what;
            EXPECT_EQ(VxSceneScratchUsed(), 0u) << size << c.what;
            const char* reported = c.reportedInMany && scene.objects.size() > 4 ? c.reportedInMany : c.reported;
            EXPECT_TRUE(Reported(reported)) << size << c.what << ": " << (reports_.empty() ? "no report" : reports_[0]);
        }
        // The undamaged file still loads.
        VxScene* s = Load(good);
        ASSERT_NE(s, nullptr) << size;
        VxSceneFree(s);
    }
}

TEST_F(SceneFileTest, MemoryThatCannotHoldTheImageIsRefused) {
    const sw::Bytes file = sw::WriteScene(Example());
    u8* const end = arena_.cursor + 1000;
    u8* const before = arena_.cursor;
    EXPECT_EQ(VxSceneLoadMemory(file.data(), (u32)file.size(), &arena_.cursor, end), nullptr);
    EXPECT_EQ(arena_.cursor, before);
    EXPECT_TRUE(Reported("does not fit the memory given"));
    EXPECT_EQ(Live(), baseline_);

    // A vertex buffer one byte larger than the scratch arena, with a texture
    // and a buffer made before it: the part is refused whole.
    const sw::Bytes dds = testsupport::DdsImage({4, 4, 1, testsupport::DdsPixels::kArgb8888, 0xFF112233u, false});
    const u32 big = VX_SCENE_SCRATCH_SIZE + 1;
    sw::Bytes part = {1, 0, 4, 0, 0, 0, 4, 0, 0, 0};
    part.insert(part.end(), 12, 0);
    for (int i = 0; i < 4; ++i) part.push_back((u8)(dds.size() >> (8 * i)));
    part.insert(part.end(), dds.begin(), dds.end());
    part.insert(part.end(), {2, 0, 16, 0, 0, 0});
    part.insert(part.end(), 16, 7);
    for (int i = 0; i < 4; ++i) part.push_back((u8)(big >> (8 * i)));
    part.resize(part.size() + big, 7);
    part.insert(part.end(), {0, 0});
    sw::Bytes whole;
    for (int i = 0; i < 4; ++i) whole.push_back((u8)(part.size() >> (8 * i)));
    whole.insert(whole.end(), part.begin(), part.end());
    const VxFileHandle h = VxMemFileOpen(whole.data(), (int)whole.size(), VX_MEMFILE_READ);
    ASSERT_NE(h, 0);
    EXPECT_EQ(VxSceneReadDevicePart(h), 0u);
    VxFileClose(h);
    EXPECT_TRUE(Reported("larger than the scratch arena"));
    EXPECT_EQ(VxSceneGetDeviceTables()->textureCount, 0u);
    EXPECT_EQ(VxSceneScratchUsed(), 0u);
    EXPECT_EQ(Live(), baseline_);
}

// Device parts: texture slots with a cube map, empty entries and filler.
struct PartCase {
    const char* what;
    std::vector<int> slots;      // per written slot: 0 empty, 1 texture, 6 a cube map (no header after)
    std::vector<u32> buffers;    // vertex buffer sizes
    u32 filler;
    std::vector<int> made;       // slots that hold a texture afterwards
};

const PartCase kParts[] = {
    {"a cube map in slot 3 of 10", {1, 0, 1, 6, 1}, {64, 0, 32}, 0, {0, 2, 3, 9}},
    {"an empty cube map still takes six slots", {6, 1}, {}, 0, {6}},
    {"a part longer than its contents is skipped", {1}, {16}, 100, {0}},
};

TEST_F(SceneFileTest, TheDevicePartReadsSlotsBuffersAndSkipsItsFiller) {
    const sw::Bytes dds = testsupport::DdsImage({4, 4, 1, testsupport::DdsPixels::kArgb8888, 0xFF112233u, false});
    const sw::Bytes cube = testsupport::DdsImage({4, 4, 1, testsupport::DdsPixels::kArgb8888, 0xFF112233u, true});
    for (const PartCase& c : kParts) {
        sw::Bytes part;
        u32 count = 0;
        for (int kind : c.slots) count += kind == 6 ? 6 : 1;
        auto u16le = [&](u32 v) { part.push_back((u8)v), part.push_back((u8)(v >> 8)); };
        auto u32le = [&](u32 v) {
            for (int i = 0; i < 4; ++i) part.push_back((u8)(v >> (8 * i)));
        };
        u16le(count);
        for (size_t i = 0; i < c.slots.size(); ++i) {
            const int kind = c.slots[i];
            // An empty cube map: the second case's first slot.
            const sw::Bytes& bytes = kind == 6 ? (c.slots.size() == 2 && i == 0 ? sw::Bytes() : cube) : (kind ? dds : sw::Bytes());
            u32le(kind == 6 ? (u32)-4 : 4);
            u32le(4);
            part.insert(part.end(), 12, 0);
            u32le((u32)bytes.size());
            part.insert(part.end(), bytes.begin(), bytes.end());
        }
        u16le((u32)c.buffers.size());
        for (u32 size : c.buffers) {
            u32le(size);
            part.insert(part.end(), size, 7);
        }
        u16le(0);
        part.insert(part.end(), c.filler, 0);
        sw::Bytes file;
        const u32 length = (u32)part.size();
        for (int i = 0; i < 4; ++i) file.push_back((u8)(length >> (8 * i)));
        file.insert(file.end(), part.begin(), part.end());
        file.push_back(0xEE);  // the image would start here
        const VxFileHandle h = VxMemFileOpen(file.data(), (int)file.size(), VX_MEMFILE_READ);
        ASSERT_NE(h, 0);
        EXPECT_EQ(VxSceneReadDevicePart(h), length + 4) << c.what;
        u8 next = 0;
        EXPECT_EQ(VxFileRead(h, &next, 1), 1);
        EXPECT_EQ(next, 0xEE) << c.what;
        VxFileClose(h);
        const VxSceneDeviceTables* t = VxSceneGetDeviceTables();
        ASSERT_EQ(t->textureCount, count) << c.what;
        std::vector<int> made;
        for (u32 i = 0; i < t->textureCount; ++i)
            if (t->textures[i]) made.push_back((int)i);
        EXPECT_EQ(made, c.made) << c.what;
        ASSERT_EQ(t->vertexBufferCount, c.buffers.size()) << c.what;
        for (size_t i = 0; i < c.buffers.size(); ++i) EXPECT_EQ(t->vertexBuffers[i].Get() != nullptr, c.buffers[i] != 0) << c.what;
        VxSceneDiscardDevicePart();
        EXPECT_EQ(Live(), baseline_) << c.what;
    }
}

// Buffers larger than the arena's copy step arrive whole, each byte where
// the file had it; a part that ends inside one is refused with nothing kept.
TEST_F(SceneFileTest, LargeBuffersArriveWholeAndACutOneLeavesNothing) {
    const std::vector<u32> vertexSizes = {(3u << 20) + 5, 1u << 20, 48};
    const u32 indexSize = (2u << 20) + 2;
    auto bytesOf = [](u32 buffer, u32 i) { return (u8)(i * 7 + (i >> 12) + buffer * 31); };
    sw::Bytes part;
    auto u32le = [&](u32 v) {
        for (int i = 0; i < 4; ++i) part.push_back((u8)(v >> (8 * i)));
    };
    part.insert(part.end(), {0, 0, (u8)vertexSizes.size(), 0});
    for (u32 b = 0; b < vertexSizes.size(); ++b) {
        u32le(vertexSizes[b]);
        for (u32 i = 0; i < vertexSizes[b]; ++i) part.push_back(bytesOf(b, i));
    }
    part.insert(part.end(), {1, 0});
    u32le(indexSize);
    for (u32 i = 0; i < indexSize; ++i) part.push_back(bytesOf(9, i));
    auto fileOf = [](const sw::Bytes& p, u32 length) {
        sw::Bytes file;
        for (int i = 0; i < 4; ++i) file.push_back((u8)(length >> (8 * i)));
        file.insert(file.end(), p.begin(), p.end());
        return file;
    };
    auto holds = [&](D3d9Buffer* buffer, u32 id, u32 size) {
        void* p = nullptr;
        if (!buffer || buffer->Lock(0, 0, &p, D3DLOCK_READONLY) != D3D_OK) return false;
        u32 wrong = 0;
        for (u32 i = 0; i < size; ++i) wrong += ((const u8*)p)[i] != bytesOf(id, i);
        buffer->Unlock();
        return wrong == 0;
    };

    sw::Bytes file = fileOf(part, (u32)part.size());
    VxFileHandle h = VxMemFileOpen(file.data(), (int)file.size(), VX_MEMFILE_READ);
    ASSERT_NE(h, 0);
    EXPECT_EQ(VxSceneReadDevicePart(h), (u32)file.size());
    VxFileClose(h);
    const VxSceneDeviceTables* t = VxSceneGetDeviceTables();
    ASSERT_EQ(t->vertexBufferCount, vertexSizes.size());
    for (u32 b = 0; b < vertexSizes.size(); ++b) EXPECT_TRUE(holds(t->vertexBuffers[b].Get(), b, vertexSizes[b])) << b;
    ASSERT_EQ(t->indexBufferCount, 1u);
    EXPECT_TRUE(holds(t->indexBuffers[0].Get(), 9, indexSize));
    VxSceneDiscardDevicePart();
    EXPECT_EQ(Live(), baseline_);

    // A part whose announced length ends one byte short of the last
    // buffer: refused whole, the buffers made before it released.
    file = fileOf(sw::Bytes(part.begin(), part.end() - 1), (u32)part.size() - 1);
    h = VxMemFileOpen(file.data(), (int)file.size(), VX_MEMFILE_READ);
    ASSERT_NE(h, 0);
    EXPECT_EQ(VxSceneReadDevicePart(h), 0u);
    VxFileClose(h);
    EXPECT_EQ(VxSceneGetDeviceTables()->vertexBufferCount, 0u);
    EXPECT_EQ(VxSceneScratchUsed(), 0u);
    EXPECT_EQ(Live(), baseline_);
}

}  // namespace
