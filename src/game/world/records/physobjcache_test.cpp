/*
 * Tests the cache of placed physics objects: turning an area set into a byte image, reading that
 * image back into level-heap memory, and deciding whether a cache file on disc may still be used.
 * Most tests build a known set with MakeSet, turn it into bytes with Image, alter the schema or
 * the bytes, and hand the result to Read, which needs no file. The file tests go through
 * WritePhysObjCache and ReadPhysObjCache instead, and these also take the type table that SetUp
 * loads. Areas, records and type names all come from the level heap, so several tests watch or
 * reset its cursor. The path cache is flushed after files change, before the next lookup.
 */
#include "game/world/records/physobjcache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/world/records/physobjtype.h"
#include "game/world/world_testkit.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

// Gives each test two loaded types, a crate and a barrel, and helpers that make an area set, its
// image and a reading of it.
class PhysObjCacheTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The models come before the type table is read, because the type reader leaves out a
        // section whose first model is not found in the level. The count of 2 at the end of SetUp
        // shows that both were found.
        AddModel("crate_mdl");
        AddModel("barrel_mdl");
        WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}, PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"}});
        types_ = static_cast<PhysObjTypeTable*>(LevelHeapAlloc(sizeof(PhysObjTypeTable), true));
        // The heap hands out raw memory, so the table is constructed in place. The read that
        // follows copies the model names in at the heap cursor, above the table.
        new (types_) PhysObjTypeTable{};
        ASSERT_EQ(ReadPhysObjTypes(types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), 2);
    }
    // Two used areas and an unused one: three crates and a barrel.
    PhysAreaSet MakeSet() {
        PhysAreaSet s{};
        s.areaCount = 3;
        s.areas = static_cast<PhysArea*>(LevelHeapAlloc(3 * sizeof(PhysArea), true));
        const VxVec centres[3] = {{10, 0, 20}, {-50, 2, 5}, {400, 0, 0}};
        // Area 2 gets a group but no placements, which gives the writer an area to leave out. It
        // stands last, so the used areas keep the same indices in the set that is read back.
        const s16 counts[3] = {3, 1, 0};
        for (int a = 0; a < 3; ++a) {
            PhysArea& area = s.areas[a];
            area.centre = VuVec(centres[a].x, centres[a].y, centres[a].z);
            // Radii of 30, 31 and 32 tell the areas apart, so a swapped area shows up in the
            // comparison.
            area.radius = 30.0f + (f32)a;
            area.groups = static_cast<PhysObjGroup**>(LevelHeapAlloc(sizeof(void*), true));
            area.groups[0] = static_cast<PhysObjGroup*>(LevelHeapAlloc(sizeof(PhysObjGroup), true));
            area.groupCount = 1;
            PhysObjGroup* g = area.groups[0];
            g->kind = PHYS_GROUP_PLACED;
            g->count = counts[a];
            // Skips the used flag as well as the placements; the area count of the set still
            // includes this area.
            if (!counts[a]) continue;
            area.flags = PHYS_AREA_USED;
            g->placements = static_cast<PhysPlacement*>(LevelHeapAlloc(counts[a] * sizeof(PhysPlacement), true));
            for (s16 k = 0; k < counts[a]; ++k) {
                PhysPlacement& p = g->placements[k];
                // A quarter turn about Y: X points along -z and Z along +x. A transposed matrix
                // would put X along +z, so the sign checked later catches it.
                const VxVec axes[3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
                // The area goes in with its centre already set, since the record holds an offset
                // and needs the area to give a position. For area 0 and k = 2 the position is (12,
                // -1.25, 17).
                EXPECT_TRUE(PhysPlacementSet(&p, &area, VxVec{centres[a].x + k, centres[a].y - 1.25f, centres[a].z - 3}, axes));
                p.type = (u16)(a == 1 ? PHYSOBJ_TYPE_BARREL : PHYSOBJ_TYPE_CRATE);
            }
        }
        return s;
    }
    PhysCacheResult Read(const std::vector<u8>& image, PhysAreaSet* out) {
        // The name opens no file here; it is the one the tests look for in the warnings.
        return PhysObjCacheFromImage(out, image.data(), (u32)image.size(), "lvl\\newphysobj.dat",
                                     LevelHeapCursorAddress(), *LevelHeapEndAddress());
    }
    static std::vector<u8> Image(const PhysAreaSet& s, const PhysCacheSchema& schema = PhysObjCacheGameSchema()) {
        // Two passes: a null buffer of size 0 returns the bytes needed, and the second call fills
        // a buffer of just that size and must report the same number.
        std::vector<u8> image(PhysObjCacheImageAs(&s, schema, nullptr, 0));
        EXPECT_EQ(PhysObjCacheImageAs(&s, schema, image.data(), (u32)image.size()), image.size());
        return image;
    }
    static s32 WordAt(const std::vector<u8>& b, size_t at) {
        s32 v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    // Replaces the cache file alone. The side file of an earlier write stays as it was, which the
    // test of stale caches relies on.
    static void SaveRaw(const std::vector<u8>& bytes) {
        VxFileHandle f = VxFileBeginAtomic("lvl\\newphysobj.dat");
        ASSERT_TRUE(f);
        ASSERT_EQ(VxFileWrite(f, bytes.data(), (int)bytes.size()), (int)bytes.size());
        ASSERT_TRUE(VxFileCommit(f));
        OsPathCacheFlush();
    }
    PhysObjTypeTable* types_ = nullptr;
};

// Placement-record fields, compared as the reader keeps them.
void ExpectSamePlacements(const PhysAreaSet& r, const PhysAreaSet& s, int areas) {
    // Compares area a with area a, which holds only while the used areas come first in the source
    // set.
    for (int a = 0; a < areas; ++a) {
        const PhysObjGroup* g = r.areas[a].groups[0];
        // Must stop here on a mismatch, since the loop below indexes both placement arrays by this
        // one count.
        ASSERT_EQ(g->count, s.areas[a].groups[0]->count);
        for (s16 k = 0; k < g->count; ++k) {
            const PhysPlacement& p = g->placements[k];
            const PhysPlacement& q = s.areas[a].groups[0]->placements[k];
            // Compared bit for bit, without a tolerance: the stored form has to pass through the
            // file unchanged.
            EXPECT_EQ(std::memcmp(p.offset, q.offset, sizeof p.offset), 0);
            EXPECT_EQ(std::memcmp(p.rotation, q.rotation, sizeof p.rotation), 0);
            EXPECT_EQ(p.type, q.type);
        }
    }
}

TEST_F(PhysObjCacheTest, AWrittenCacheHasTheGamesLayoutAndReadsBackToTheSameAreasAndRecords) {
    const PhysAreaSet s = MakeSet();
    const std::vector<u8> image = Image(s);
    // Three kinds, the area count at 96, two areas of 18 bytes, two groups
    // of 4, four placements of 12, and nothing after them.
    EXPECT_EQ(WordAt(image, 0), (s32)PHYS_CACHE_MAGIC);
    EXPECT_EQ(WordAt(image, 4), 3);
    EXPECT_EQ(WordAt(image, 96), 2);
    EXPECT_EQ(WordAt(image, 100 + 2 * 18), 2);
    EXPECT_EQ(WordAt(image, 100 + 2 * 18 + 4 + 2 * 4), 4);
    // 100 + 36 + 4 + 8 + 4 + 48 = 200 bytes. The third area would have added 18 for itself and 4
    // for its group.
    EXPECT_EQ(image.size(), 100u + 2 * 18 + 4 + 2 * 4 + 4 + 4 * 12);
    PhysAreaSet r{};
    ASSERT_EQ(Read(image, &r), PHYS_CACHE_READ);
    ASSERT_EQ(r.areaCount, 2);  // the unused area is left out
    EXPECT_EQ(r.totalPlacements, 4);
    EXPECT_EQ(r.firstPlacement, r.areas[0].groups[0]->placements);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(r.areas[a].centre.x, s.areas[a].centre.x);
        EXPECT_EQ(r.areas[a].centre.y, s.areas[a].centre.y);
        EXPECT_EQ(r.areas[a].radius, s.areas[a].radius);
        EXPECT_EQ(r.areas[a].flags, PHYS_AREA_USED);
        ASSERT_EQ(r.areas[a].groupCount, 1);
        for (s16 k = 0; k < r.areas[a].groups[0]->count; ++k) {
            const PhysPlacement& p = r.areas[a].groups[0]->placements[k];
            EXPECT_EQ(p.flags, 0);
            VuMtx m;
            PhysPlacementMatrix(&r.areas[a], &p, &m);
            // Element 13 is the height: 0 - 1.25 = -1.25 in area 0 and 2 - 1.25 = 0.75 in area 1.
            EXPECT_NEAR(m.m[13], s.areas[a].centre.y - 1.25f, 1e-4f);
            // The tolerance is wide because a 12-byte record with an offset and a type has no room
            // for full float axes.
            EXPECT_NEAR(m.m[2], -1.0f, 0.02f);  // X axis along -z
        }
    }
    ExpectSamePlacements(r, s, 2);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PhysObjCacheTest, TheFileIsWrittenAndReadThroughTheLevelFolder) {
    const PhysAreaSet s = MakeSet();
    std::vector<u8> scratch(PhysObjCacheImageSize(&s));
    EXPECT_EQ(WritePhysObjCache(&s, types_, scratch.data(), (u32)scratch.size()), 1);
    OsPathCacheFlush();
    EXPECT_TRUE(CacheExists());
    EXPECT_EQ(VxFileSize("lvl\\newphysobj.dat"), (s64)Image(s).size());
    PhysAreaSet r{};
    EXPECT_EQ(ReadPhysObjCache(&r, types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), PHYS_CACHE_READ);
    EXPECT_EQ(r.totalPlacements, 4);
    RemoveCache();
    EXPECT_EQ(ReadPhysObjCache(&r, types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), PHYS_CACHE_MISSING);
    // Ten bytes cannot hold the image, so the write must report 0.
    EXPECT_EQ(WritePhysObjCache(&s, types_, scratch.data(), 10), 0);  // no room for the image
}

// Files the format allows that the game's own writer does not make: each is
// read field by field as its schema says.
TEST_F(PhysObjCacheTest, EverySchemaTheFormatAllowsIsRead) {
    const PhysAreaSet s = MakeSet();
    // Inserts a field, given as size then id, into one kind's list at a position, or at the end
    // when none is given. Later fields move up from the back so that none is overwritten.
    auto with = [](int kind, PhysCacheField f, int at = -1) {
        PhysCacheSchema c = PhysObjCacheGameSchema();
        PhysCacheField* list = c.fields[kind];
        s32& n = c.fieldCount[kind];
        if (at < 0) at = n;
        for (int i = n; i > at; --i) list[i] = list[i - 1];
        list[at] = f;
        ++n;
        return c;
    };
    auto resized = [](int kind, int field, s32 size) {
        PhysCacheSchema c = PhysObjCacheGameSchema();
        c.fields[kind][field].size = size;
        return c;
    };
    PhysCacheSchema noRadius = PhysObjCacheGameSchema();
    // The group count moves into the radius's place and the list shrinks to two, so the radius is
    // absent and must read as 0.
    noRadius.fields[0][1] = noRadius.fields[0][2];
    noRadius.fieldCount[0] = 2;
    PhysCacheSchema noGroupCount = PhysObjCacheGameSchema();
    // Cuts off the last field, the group count. Each area must still come back with its group,
    // since the comparison reads groups[0].
    noGroupCount.fieldCount[0] = 2;
    PhysCacheSchema fourKinds = PhysObjCacheGameSchema();
    fourKinds.kinds = 4;
    struct Case {
        const char* what;
        PhysCacheSchema schema;
        f32 radius;   // of the first area
        int warnings;
    };
    // Unknown or absent fields are expected to pass silently; a known field with an unexpected
    // size still yields its value, but with one warning.
    const std::vector<Case> cases = {
        {"an unknown field of size 6 in each placement", with(2, {6, 99}, 1), 30.0f, 0},
        {"an unknown field first in each area", with(0, {4, 11}, 0), 30.0f, 0},
        {"an unknown field of no bytes in each group", with(1, {0, 40}), 30.0f, 0},
        {"a radius given 6 bytes", resized(0, 1, 6), 30.0f, 1},
        {"offsets given 8 bytes", resized(2, 0, 8), 30.0f, 1},
        {"no radius", noRadius, 0.0f, 0},
        {"no group count in an area", noGroupCount, 30.0f, 0},
        {"a fourth kind", fourKinds, 30.0f, 0},
    };
    for (const Case& c : cases) {
        shelltest::g_warnings.clear();
        u8* before = g_heapCursor;
        PhysAreaSet r{};
        ASSERT_EQ(Read(Image(s, c.schema), &r), PHYS_CACHE_READ) << c.what;
        ASSERT_EQ(r.areaCount, 2) << c.what;
        // z is the last part of the centre, so it shows a shift: with 4 unknown bytes in front, a
        // read at fixed offsets would fetch y, which is 0.
        EXPECT_EQ(r.areas[0].centre.z, 20.0f) << c.what;
        EXPECT_EQ(r.areas[0].radius, c.radius) << c.what;
        EXPECT_EQ(r.totalPlacements, 4) << c.what;
        ExpectSamePlacements(r, s, 2);
        EXPECT_EQ((s32)Warnings().size(), c.warnings) << c.what;
        if (c.warnings) {
            EXPECT_NE(Warnings()[0].find("newphysobj.dat"), std::string::npos) << Warnings()[0];
        }
        // Drops what this case read, so the cases do not pile up in the level heap.
        g_heapCursor = before;
    }
    // A group of another kind: its count and kind are read as fields and
    // its placements follow it; the manager spawns from placed-object
    // groups only.
    s.areas[1].groups[0]->kind = 2;
    PhysCacheSchema every = PhysObjCacheGameSchema();
    // Has the image carry groups of other kinds too, so the changed group in area 1 comes back
    // with its barrel.
    every.everyGroup = true;
    PhysAreaSet r{};
    ASSERT_EQ(Read(Image(s, every), &r), PHYS_CACHE_READ);
    EXPECT_EQ(r.areas[1].groups[0]->kind, 2u);
    EXPECT_EQ(r.areas[1].groups[0]->count, 1);
    EXPECT_EQ(r.areas[1].groups[0]->placements[0].type, PHYSOBJ_TYPE_BARREL);
    EXPECT_EQ(r.totalPlacements, 4);
    // An odd centre or radius is set to 0 with one warning.
    std::vector<u8> image = Image(MakeSet());
    const f32 nan = std::nanf(""), inf = INFINITY;
    std::memcpy(image.data() + 100 + 4, &nan, 4);
    // Byte 130 is the radius of area 1: the areas start at 100, one takes 18 bytes, and the radius
    // follows 12 bytes of centre. Two areas now hold a bad value, yet one warning is expected,
    // naming the first.
    std::memcpy(image.data() + 100 + 18 + 12, &inf, 4);
    shelltest::g_warnings.clear();
    ASSERT_EQ(Read(image, &r), PHYS_CACHE_READ);
    EXPECT_EQ(r.areas[0].centre.y, 0.0f);
    EXPECT_EQ(r.areas[1].radius, 0.0f);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("area 0"), std::string::npos) << Warnings()[0];
}

TEST_F(PhysObjCacheTest, ADamagedCacheIsRefusedWholeAndGivesItsMemoryBack) {
    const std::vector<u8> good = Image(MakeSet());
    auto patched = [&](size_t at, s32 v) {
        std::vector<u8> b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    constexpr size_t kAreas = 96;
    // 96 + 4 + 36 + 4 = 140. A group record is one word here, with the kind in the low half and
    // the count in the high half, so 1 | 300 << 16 means kind 1 with 300 placements.
    constexpr size_t kGroups = kAreas + 4 + 2 * 18 + 4;  // the first group record
    PhysCacheSchema negative = PhysObjCacheGameSchema();
    negative.fields[2][negative.fieldCount[2]++] = {-4, 99};
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    // Counts are tested against the manager's limits and against the 200 bytes of the good image:
    // 40 areas would need 720 bytes and 300 placements 3600. The type case patches the last word,
    // whose high half is the type of the last placement.
    const std::vector<Case> cases = {
        {"cut short", std::vector<u8>(good.begin(), good.begin() + (long)good.size() - 3)},
        {"cut in its schema", std::vector<u8>(good.begin(), good.begin() + 40)},
        {"a kind count below 0", patched(4, -1)},
        {"more areas than the manager has", patched(kAreas, 513)},
        {"a negative area count", patched(kAreas, -1)},
        {"more areas than the file holds", patched(kAreas, 40)},
        {"a group of more placements than a group holds", patched(kGroups, 1 | 40000 << 16)},
        {"a group of more placements than the file holds", patched(kGroups, 1 | 300 << 16)},
        {"a type outside the list", patched(good.size() - 4, 2000 << 16)},
        {"an unknown field of negative size", Image(MakeSet(), negative)},
    };
    for (const Case& c : cases) {
        shelltest::g_warnings.clear();
        // Taken inside the loop, after the sets behind the cases were allocated, so it measures
        // only what this read takes and must give back.
        u8* before = g_heapCursor;
        PhysAreaSet r{};
        EXPECT_EQ(Read(c.bytes, &r), PHYS_CACHE_REFUSED) << c.what;
        EXPECT_EQ(r.areaCount, 0) << c.what;
        EXPECT_EQ(r.areas, nullptr) << c.what;
        EXPECT_EQ(g_heapCursor, before) << c.what;
        ASSERT_EQ(Warnings().size(), 1u) << c.what;
        EXPECT_NE(Warnings()[0].find("newphysobj.dat"), std::string::npos) << Warnings()[0];
    }
}

// The side file lets only our own cache, unchanged since we wrote it, be
// judged stale when the type file moves on; the cache itself keeps the
// game's layout, and a cache another tool wrote is read as it stands.
TEST_F(PhysObjCacheTest, OnlyOurOwnCacheMadeForAnotherTypeFileIsBuiltAgain) {
    const PhysAreaSet s = MakeSet();
    std::vector<u8> scratch(PhysObjCacheImageSize(&s));
    ASSERT_EQ(WritePhysObjCache(&s, types_, scratch.data(), (u32)scratch.size()), 1);
    OsPathCacheFlush();
    std::vector<u8> onDisc(scratch.size());
    ASSERT_EQ(VxFileLoadBuffer("lvl\\newphysobj.dat", onDisc.data(), (int)onDisc.size()), (int)onDisc.size());
    EXPECT_EQ(onDisc, Image(s));
    EXPECT_EQ(VxFileSize("lvl\\newphysobj.stamp"), 16);
    auto read = [&] {
        PhysAreaSet r{};
        return ReadPhysObjCache(&r, types_, LevelHeapCursorAddress(), *LevelHeapEndAddress());
    };
    EXPECT_EQ(read(), PHYS_CACHE_READ);
    // A type added since: the stamp of the table differs.
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}, PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"},
                PhysObjTypeSpec{5, "crate_mdl"}});
    // The table is read again in place, so the read helper sees the new types. PhysObjTypesStamp
    // covers each type's number, its no-placement flag and its first model name; a changed mass
    // alone would leave the stamp as it was.
    ASSERT_EQ(ReadPhysObjTypes(types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), 3);
    EXPECT_EQ(read(), PHYS_CACHE_STALE);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("another type file"), std::string::npos) << Warnings()[0];
    // The same areas written by another tool (a field more): trusted.
    SaveRaw(Image(s, [] {
        PhysCacheSchema c = PhysObjCacheGameSchema();
        c.fields[2][c.fieldCount[2]++] = {6, 99};
        return c;
    }()));
    // The side file is still there, but the extra field changes the bytes, so the cache no longer
    // counts as ours and the type stamp is not held against it.
    EXPECT_EQ(read(), PHYS_CACHE_READ);
    // And without a side file at all.
    SaveRaw(Image(s));
    EXPECT_EQ(read(), PHYS_CACHE_STALE);  // byte for byte ours again
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "lvl")) {
        std::string leaf = e.path().filename().string();
        // Upper-cased before the comparison, so the side file is found whatever case its name has
        // on disc.
        for (char& ch : leaf) ch = (char)std::toupper((unsigned char)ch);
        if (leaf == "NEWPHYSOBJ.STAMP") std::filesystem::remove(e.path());
    }
    OsPathCacheFlush();
    // The same bytes that were stale a moment ago are now read: without the side file nothing ties
    // them to an older type table.
    EXPECT_EQ(read(), PHYS_CACHE_READ);
}

}  // namespace
