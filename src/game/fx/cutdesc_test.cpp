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

u32 WordAt(const std::vector<u8>& b, u32 at) {
    u32 v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}
u32 WordAt(const CutsceneDescription* d, u32 at) {
    u32 v = 0;
    std::memcpy(&v, reinterpret_cast<const u8*>(d) + at, 4);
    return v;
}

// A pack member below version 10 is refused (its caller reads the loose file
// then). A description flagged as holding no embedded animations keeps its
// animation and table words as the file holds them and gets its target
// index table, from a loose file and from a pack member alike.
TEST_F(CutsceneTest, PackMembersBelowVersionTenAreRefusedAndTheNoAnimationFlagLeavesAnimationsAsSaved) {
    std::vector<u8> v9 = cw::Write(Sample(9));
    u8* image = static_cast<u8*>(VxLowHeapAlloc(v9.size()));
    std::memcpy(image, v9.data(), v9.size());
    u8* c = cursor;
    EXPECT_EQ(CutsceneFromMemory("old", image, (u32)v9.size(), &c, end), nullptr);
    VxLowHeapFree(image);

    cw::Description still = Sample(10);
    still.flags = CUT_FLAG_NO_ANIMS;
    still.lookAt = {{4.0f, 8.0f}, {0, 1}};
    still.effects.push_back(cw::Effect{});
    still.effects.push_back(cw::Effect{});
    still.effects[2].resource = 1;  // the look-at target: the table's one entry
    still.effects[0].anim = Translation({1}, {2}, {3}, 1);
    still.characters[0].root = Translation({0, 1}, {0}, {0}, 40);
    const std::vector<u8> bytes = cw::Write(still);
    const u32 camera = WordAt(bytes, 0x10) - 0x00400000;
    const u32 object = WordAt(bytes, WordAt(bytes, 0x14) - 0x00400000) - 0x00400000;
    const u32 character = WordAt(bytes, WordAt(bytes, 0x18) - 0x00400000) - 0x00400000;
    const u32 effect = WordAt(bytes, WordAt(bytes, 0x1C) - 0x00400000) - 0x00400000;
    for (bool member : {false, true}) {
        SCOPED_TRACE(member ? "pack member" : "loose file");
        CutsceneDescription* d = nullptr;
        image = nullptr;
        if (member) {
            image = static_cast<u8*>(VxLowHeapAlloc(bytes.size()));
            std::memcpy(image, bytes.data(), bytes.size());
            d = CutsceneFromMemory("still", image, (u32)bytes.size(), &cursor, end);
        } else {
            Put("still.cu2", bytes);
            d = CutsceneLoad("still.cu2", &cursor, end, 0);
        }
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(CutsceneHasAnims(d));
        const CutObjectRecord& door = d->objects->records[0];
        EXPECT_STREQ(door.name, "door");
        const struct {
            u32 word, saved;
        } words[] = {
            {door.anim.Word(), WordAt(bytes, object + 0x4C)},
            {door.visibility.Word(), WordAt(bytes, object + 0x50)},
            {d->camera->cuts.Word(), WordAt(bytes, camera + 0x0C)},
            {d->camera->lookAt.Word(), WordAt(bytes, camera + 0x20)},
            {d->characters->records[0].rootAnim.Word(), WordAt(bytes, character + 0x44)},
            {d->effects->records[0].anim.Word(), WordAt(bytes, effect + 0x50)},
        };
        for (const auto& w : words) {
            EXPECT_NE(w.saved, 0u);
            EXPECT_EQ(w.word, w.saved);
        }
        EXPECT_EQ(CutsceneAnimWord(d, door.anim), nullptr);
        ASSERT_NE(d->targetIndex.Get(), nullptr);
        EXPECT_EQ(d->targetIndex.Get()[0], 2);
        EXPECT_EQ(CutsceneLookAtTarget(d, 0), 2u);
        EXPECT_EQ(CutsceneLookAtTarget(d, 1), 0xFFu);  // past the table
        if (image) VxLowHeapFree(image);
    }

    std::vector<u8> v10 = cw::Write(Sample(10));
    image = static_cast<u8*>(VxLowHeapAlloc(v10.size()));
    std::memcpy(image, v10.data(), v10.size());
    c = cursor;
    CutsceneDescription* m = CutsceneFromMemory("new", image, (u32)v10.size(), &c, end);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->selfAddress, 0u);
    EXPECT_STREQ(m->objects->records[0].name, "door");
    EXPECT_TRUE(CutsceneHasAnims(m));
    VxLowHeapFree(image);
    EXPECT_TRUE(Warnings().empty());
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

// Each header word is kept as the header table gives it for the file's
// version: a word a version does not have, and one only the bind sets, is
// left as the file holds it; a pack member keeps its streamed bit.
TEST_F(CutsceneTest, HeaderWordsAreKeptAsTheirVersionHasThem) {
    const struct {
        u32 version;
        u32 flags;   // as written
        bool animBaseIsDelta, sizeSet;
    } cases[] = {{1, CUT_FLAG_NO_ANIMS | CUT_FLAG_STREAMED, false, false}, {4, 0, true, false}, {10, 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        cursor = area;
        std::vector<u8> bytes = cw::Write(Sample(c.version));
        const u32 marks[] = {0x11110000, 0x22220000, 0x33330000};
        std::memcpy(&bytes[0x38], &c.flags, 4);
        std::memcpy(&bytes[0x44], &marks[0], 4);  // the bind's scene word
        std::memcpy(&bytes[0x48], &marks[1], 4);  // the bind's target list word
        if (c.version < 10) std::memcpy(&bytes[0x58], &marks[2], 4);
        Put("words.cu2", bytes);
        CutsceneDescription* d = CutsceneLoad("words.cu2", &cursor, end, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->flags, c.flags);
        EXPECT_EQ(d->animBase, c.animBaseIsDelta ? (u32)(uintptr_t)d - WordAt(bytes, 0x28) : WordAt(bytes, 0x28));
        EXPECT_EQ(WordAt(d, 0x44), marks[0]);
        EXPECT_EQ(WordAt(d, 0x48), marks[1]);
        EXPECT_EQ(d->imageSize, c.sizeSet ? (u32)bytes.size() : marks[2]);
        // Version 1 ignores its flags word: its animations are relocated.
        EXPECT_NE(d->objects->records[0].anim.Get(), nullptr);
    }
    std::vector<u8> v10 = cw::Write(Sample(10));
    const u32 streamed = CUT_FLAG_STREAMED;
    std::memcpy(&v10[0x38], &streamed, 4);
    u8* image = static_cast<u8*>(VxLowHeapAlloc(v10.size()));
    std::memcpy(image, v10.data(), v10.size());
    u8* c = cursor;
    CutsceneDescription* m = CutsceneFromMemory("member", image, (u32)v10.size(), &c, end);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, CUT_FLAG_STREAMED);
    EXPECT_EQ(m->imageSize, (u32)v10.size());
    VxLowHeapFree(image);
    EXPECT_TRUE(Warnings().empty());
}

// An index that does not fit what it names is refused alike in a loose file
// and in a pack member.
TEST_F(CutsceneTest, IndexesPastTheirTablesAreRefusedInFilesAndPackMembers) {
    const std::vector<u8> good = cw::Write(Sample(10));
    auto at = [&](u32 word, u32 plus) { return WordAt(good, word) - 0x00400000 + plus; };
    const u32 effectRecords = WordAt(good, at(0x1C, 0)) - 0x00400000;
    const u32 objectRecords = WordAt(good, at(0x14, 0)) - 0x00400000;
    const u32 cuts = at(0x10, 0x0C);
    const u32 animBase = WordAt(good, 0x28);  // the camera's tables are saved relative to it
    const u32 cutValues = WordAt(good, WordAt(good, cuts) - animBase + 8) - animBase;
    const struct {
        const char* what;
        u32 offset;
        u8 value;
    } cases[] = {
        {"an effect's resource past the resources", effectRecords + 0x59, 2},
        {"a cut to a camera past the cameras", cutValues, 1},
        {"a first camera past the cameras", at(0x10, 0x10), 1},
        {"an object's effects past the effect records", objectRecords + 0x59, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<u8> bad = good;
        bad[k.offset] = k.value;
        Warnings().clear();
        Put("bad.cu2", bad);
        u8* before = cursor;
        EXPECT_EQ(CutsceneLoad("bad.cu2", &cursor, end, 0), nullptr);
        EXPECT_EQ(cursor, before);
        u8* image = static_cast<u8*>(VxLowHeapAlloc(bad.size()));
        std::memcpy(image, bad.data(), bad.size());
        u8* c = cursor;
        EXPECT_EQ(CutsceneFromMemory("member", image, (u32)bad.size(), &c, end), nullptr);
        VxLowHeapFree(image);
        ASSERT_EQ(Warnings().size(), 2u);
        EXPECT_NE(Warnings()[0].find(k.what), std::string::npos) << Warnings()[0];
        EXPECT_NE(Warnings()[1].find(k.what), std::string::npos) << Warnings()[1];
    }
}

// Events are bound only to a target list given to the bind.
TEST_F(CutsceneTest, EventsAreBoundOnlyToAGivenTargetList) {
    CutsceneDescription* loaded = Load(Sample(10));
    ASSERT_NE(loaded, nullptr);
    // Two events, as a relocated image holds them.
    u8* block = static_cast<u8*>(VxLowHeapAlloc(64));
    std::memset(block, 0, 64);
    CutEventList* events = reinterpret_cast<CutEventList*>(block);
    CutEventRecord* records = reinterpret_cast<CutEventRecord*>(block + 8);
    std::strcpy(reinterpret_cast<char*>(block + 40), "Open");
    std::strcpy(reinterpret_cast<char*>(block + 48), "Shut");
    events->count = 2;
    events->records = records;
    records[0].name = reinterpret_cast<char*>(block + 40);
    records[1].name = reinterpret_cast<char*>(block + 48);
    loaded->events = events;
    for (s32 i = 0; i < 2; ++i) loaded->events->records[i].target = 0x1234;
    CutsceneBind(loaded, nullptr, nullptr, -1);
    EXPECT_EQ(loaded->events->records[0].target, 0x1234);  // no list: left alone
    u8* rows = static_cast<u8*>(VxLowHeapAlloc(3 * CUT_EVENT_TARGET_ROW));
    std::memset(rows, 0, 3 * CUT_EVENT_TARGET_ROW);
    std::strcpy(reinterpret_cast<char*>(rows + CUT_EVENT_TARGET_ROW * 2), "OPEN");
    CutEventTargetList list{{0, 0}, 3, rows};
    CutsceneBind(loaded, nullptr, &list, -1);
    EXPECT_EQ(loaded->events->records[0].target, 2);
    EXPECT_EQ(loaded->events->records[1].target, CUT_UNRESOLVED);
    loaded->events = nullptr;
    VxLowHeapFree(rows);
    VxLowHeapFree(block);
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
