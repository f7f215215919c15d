// Cut-scene descriptions: what the writer lays out loads and relocates, in
// place from a pack member or from a loose file, and a damaged image is
// refused whole with one warning naming it.
#include "game/fx/cutdesc.h"

#include <cstring>

#include "game/fx/cutscene_testkit.h"

namespace {

using namespace cuttest;

cw::Description Sample(u32 version) {
    cw::Description d;
    d.version = version;
    d.frameCount = 40.0f;
    d.hasCamera = true;
    d.cameras = {cw::Camera{Translated(1, 2, 3), 0, 0}};
    d.firstCamera = 0;
    d.cuts = {{10.0f}, {0}};
    cw::Object o;
    o.name = "door";
    o.anim = Translation({0, 4}, {0, 0}, {1, 1}, 40);
    o.visibility = {{5.0f}, {1}};
    o.flags = CUT_OBJECT_VISIBLE;
    d.objects = {o};
    cw::Character c;
    c.name = "Player";
    d.characters = {c};
    cw::Effect e;
    e.resource = 0;
    d.effects = {e};
    d.resources = {{"boom_big_2", CUT_RES_VFX}, {"target", CUT_RES_LOOKAT}};
    d.hasBounds = true;
    for (int i = 0; i < 6; ++i) d.bounds[i] = (f32)i;
    return d;
}

TEST_F(CutsceneTest, LoadRelocatesEveryTableAndResolvesNames) {
    for (u32 version : {1u, 4u, 10u}) {
        SCOPED_TRACE(version);
        cursor = area;
        u8* before = cursor;
        CutsceneDescription* d = Load(Sample(version));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ((u8*)d, before);
        EXPECT_GT(cursor, before);
        ASSERT_NE(d->camera.Get(), nullptr);
        EXPECT_EQ(d->camera->count, 1u);
        EXPECT_EQ(d->camera->records->matrix.m[13], 2.0f);
        ASSERT_NE(d->camera->cuts.Get(), nullptr);
        EXPECT_EQ(d->camera->cuts->count, 1);
        ASSERT_NE(d->objects.Get(), nullptr);
        EXPECT_STREQ(d->objects->records[0].name, "door");
        EXPECT_NE(d->objects->records[0].anim.Get(), nullptr);
        EXPECT_EQ(d->objects->records[0].visibility->count, 1);
        EXPECT_STREQ(d->characters->records[0].name, "Player");
        EXPECT_STREQ(d->effects->resources[0].name, "boom_big_2");
        EXPECT_EQ(d->bounds.Get()[5], 5.0f);
        // The load keeps the deltas and, from version 10, the image size.
        EXPECT_EQ(d->selfAddress, (u32)(uintptr_t)d - (version < 2 ? 0u : 0x00400000u));
        if (version >= 10) {
            EXPECT_EQ(d->imageSize, (u32)cw::Write(Sample(version)).size());
            EXPECT_EQ(d->targetIndex.Get(), nullptr);  // no look-at table
        }
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(CutsceneTest, PackMembersBelowVersionTenAreRefusedAndNoAnimationFlagClearsAnimations) {
    std::vector<u8> v9 = cw::Write(Sample(9));
    u8* image = static_cast<u8*>(VxLowHeapAlloc(v9.size()));
    std::memcpy(image, v9.data(), v9.size());
    u8* c = cursor;
    EXPECT_EQ(CutsceneFromMemory("old", image, (u32)v9.size(), &c, end), nullptr);
    VxLowHeapFree(image);

    cw::Description still = Sample(10);
    still.flags = CUT_FLAG_NO_ANIMS;
    CutsceneDescription* d = Load(still);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objects->records[0].anim.Get(), nullptr);
    EXPECT_EQ(d->camera->cuts.Get(), nullptr);
    EXPECT_STREQ(d->objects->records[0].name, "door");

    std::vector<u8> v10 = cw::Write(Sample(10));
    image = static_cast<u8*>(VxLowHeapAlloc(v10.size()));
    std::memcpy(image, v10.data(), v10.size());
    c = cursor;
    CutsceneDescription* m = CutsceneFromMemory("new", image, (u32)v10.size(), &c, end);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->selfAddress, 0u);
    EXPECT_STREQ(m->objects->records[0].name, "door");
    VxLowHeapFree(image);
}

// Each damage at a header or record word, and what the warning says.
struct Damage {
    const char* what;
    u32 offset;  // from the image start; 0xFFFFFFFF: the image cut short
    u32 value;
};

TEST_F(CutsceneTest, DamagedImagesAreRefusedWholeWithOneWarning) {
    const std::vector<u8> good = cw::Write(Sample(10));
    u32 objectList = 0;
    std::memcpy(&objectList, &good[0x14], 4);
    objectList -= 0x00400000;
    u32 records = 0;
    std::memcpy(&records, &good[objectList], 4);
    records -= 0x00400000;
    const Damage cases[] = {
        {"the camera track", 0x10, 0x7FFFFFF0},
        {"the object list", 0x14, 0x00400000 + (u32)good.size() - 4},
        {"the object records", objectList + 4, 0xFFFF},               // more records than the image holds
        {"a name outside the image", records + 0x40, 0x7FFF},         // pool offset past the end
        {"an animation outside the image", records + 0x4C, 0x10000},  // animation word past the end
        {"an event table", records + 0x50, 3},                        // misaligned table
        {"too small", 0xFFFFFFFF, 0x20},
        {"a frame count out of range", 0x08, 0x7FC00000},  // not a number
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> bad = good;
        if (c.offset == 0xFFFFFFFF) bad.resize(c.value);
        else std::memcpy(&bad[c.offset], &c.value, 4);
        Warnings().clear();
        Put("bad.cu2", bad);
        u8* before = cursor;
        EXPECT_EQ(CutsceneLoad("bad.cu2", &cursor, end, 0), nullptr);
        EXPECT_EQ(cursor, before);
        ASSERT_FALSE(Warnings().empty());
        EXPECT_EQ(Count(Warnings(), "cut-scene bad.cu2 refused"), 1);
    }
    // A file larger than the area's room is refused before it is read.
    Put("big.cu2", std::vector<u8>(kAreaSize + 16, 0));
    EXPECT_EQ(CutsceneLoad("big.cu2", &cursor, end, 0), nullptr);
    EXPECT_EQ(CutsceneLoad("missing.cu2", &cursor, end, 0), nullptr);
}

TEST_F(CutsceneTest, LookAtTargetsGetTheirTableAndVfxNamesAreCutAtTheLastUnderscore) {
    cw::Description d = Sample(10);
    d.effects.push_back(cw::Effect{});
    d.effects[1].resource = 1;  // the look-at target
    CutsceneDescription* loaded = Load(d);
    ASSERT_NE(loaded, nullptr);
    // Without a look-at table on the camera there is no target table.
    EXPECT_EQ(loaded->targetIndex.Get(), nullptr);
    CutsceneSetVfxHooks([](const char* name) { return std::strcmp(name, "boom_big") == 0 ? 7 : -1; }, nullptr);
    CutsceneBind(loaded, nullptr, nullptr, -1);
    CutsceneBind(loaded, nullptr, nullptr, -1);  // a second bind cuts nothing more
    EXPECT_STREQ(loaded->effects->resources[0].name, "boom_big");
    EXPECT_EQ(loaded->effects->resources[0].resolved, 7);
    EXPECT_EQ(loaded->effects->resources[1].resolved, CUT_UNRESOLVED);
}

}  // namespace
