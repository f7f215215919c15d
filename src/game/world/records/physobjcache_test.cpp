#include "game/world/records/physobjcache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/world/records/physobjtype.h"
#include "game/world/world_testkit.h"

namespace {

// Words of a hand-made cache.
struct Bytes {
    std::vector<u8> b;
    Bytes& I32(s32 v) { return Raw(&v, 4); }
    Bytes& U16(u16 v) { return Raw(&v, 2); }
    Bytes& F32(f32 v) { return Raw(&v, 4); }
    Bytes& U8(u8 v) { return Raw(&v, 1); }
    Bytes& Raw(const void* p, size_t n) {
        const u8* c = static_cast<const u8*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
};

class PhysObjCacheTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AddModel("crate_mdl");
        AddModel("barrel_mdl");
        WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}, PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"}});
        types_ = static_cast<PhysObjTypeTable*>(LevelHeapAlloc(sizeof(PhysObjTypeTable), true));
        new (types_) PhysObjTypeTable{};
        ASSERT_EQ(ReadPhysObjTypes(types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), 2);
    }
    // Two used areas and an unused one: three crates and a barrel.
    PhysAreaSet MakeSet() {
        PhysAreaSet s{};
        s.areaCount = 3;
        s.areas = static_cast<PhysArea*>(LevelHeapAlloc(3 * sizeof(PhysArea), true));
        const VxVec centres[3] = {{10, 0, 20}, {-50, 2, 5}, {400, 0, 0}};
        const s16 counts[3] = {3, 1, 0};
        for (int a = 0; a < 3; ++a) {
            PhysArea& area = s.areas[a];
            area.centre = VuVec(centres[a].x, centres[a].y, centres[a].z);
            area.radius = 30.0f + (f32)a;
            area.groups = static_cast<PhysObjGroup**>(LevelHeapAlloc(sizeof(void*), true));
            area.groups[0] = static_cast<PhysObjGroup*>(LevelHeapAlloc(sizeof(PhysObjGroup), true));
            area.groupCount = 1;
            PhysObjGroup* g = area.groups[0];
            g->kind = PHYS_GROUP_PLACED;
            g->count = counts[a];
            if (!counts[a]) continue;
            area.flags = PHYS_AREA_USED;
            g->placements = static_cast<PhysPlacement*>(LevelHeapAlloc(counts[a] * sizeof(PhysPlacement), true));
            for (s16 k = 0; k < counts[a]; ++k) {
                PhysPlacement& p = g->placements[k];
                const VxVec axes[3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
                EXPECT_TRUE(PhysPlacementSet(&p, &area, VxVec{centres[a].x + k, centres[a].y - 1.25f, centres[a].z - 3}, axes));
                p.type = (u16)(a == 1 ? PHYSOBJ_TYPE_BARREL : PHYSOBJ_TYPE_CRATE);
            }
        }
        return s;
    }
    PhysCacheResult Read(const std::vector<u8>& image, PhysAreaSet* out) {
        return PhysObjCacheFromImage(out, image.data(), (u32)image.size(), types_, "lvl\\newphysobj.dat",
                                     LevelHeapCursorAddress(), *LevelHeapEndAddress());
    }
    std::vector<u8> Image(const PhysAreaSet& s) {
        std::vector<u8> image(PhysObjCacheImageSize(&s));
        EXPECT_EQ(PhysObjCacheImage(&s, types_, image.data(), (u32)image.size()), image.size());
        return image;
    }
    // The game's own three-kind layout, optionally with a field more in
    // the placement kind.
    static Bytes ThreeKindCache(s32 extraId, s32 extraSize) {
        Bytes w;
        w.I32((s32)PHYS_CACHE_MAGIC).I32(3);
        for (s32 v : {12, 3, 4, 4, 2, 5, 4, 2, 2, 6, 2, 7, 4, 2, 6, 8, 4, 9}) w.I32(v);
        if (extraId) w.I32(extraSize).I32(extraId);
        w.I32(2).I32(10).I32(4).I32(2);
        w.I32(1).F32(5).F32(0).F32(5).F32(30).U16(1);
        w.I32(1).U16(1).U16(2);
        w.I32(2);
        for (int k = 0; k < 2; ++k) {
            w.U16((u16)(100 * k)).U16(0).U16((u16)-200).U8(0).U8(0).U8(0).U8(127);
            for (s32 i = 0; i < extraSize; ++i) w.U8(0xEE);
            w.U16((u16)PHYSOBJ_TYPE_CRATE);
        }
        return w;
    }
    PhysObjTypeTable* types_ = nullptr;
};

TEST_F(PhysObjCacheTest, AWrittenCacheReadsBackToTheSameAreasAndRecords) {
    const PhysAreaSet s = MakeSet();
    const std::vector<u8> image = Image(s);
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
        const PhysObjGroup* g = r.areas[a].groups[0];
        ASSERT_EQ(g->count, s.areas[a].groups[0]->count);
        for (s16 k = 0; k < g->count; ++k) {
            const PhysPlacement& p = g->placements[k];
            const PhysPlacement& q = s.areas[a].groups[0]->placements[k];
            EXPECT_EQ(std::memcmp(p.offset, q.offset, sizeof p.offset), 0);
            EXPECT_EQ(std::memcmp(p.rotation, q.rotation, sizeof p.rotation), 0);
            EXPECT_EQ(p.type, q.type);
            EXPECT_EQ(p.flags, 0);
            VuMtx m;
            PhysPlacementMatrix(&r.areas[a], &p, &m);
            EXPECT_NEAR(m.m[13], s.areas[a].centre.y - 1.25f, 1e-4f);
            EXPECT_NEAR(m.m[2], -1.0f, 0.02f);  // X axis along -z
        }
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PhysObjCacheTest, TheFileIsWrittenAndReadThroughTheLevelFolder) {
    const PhysAreaSet s = MakeSet();
    std::vector<u8> scratch(PhysObjCacheImageSize(&s));
    EXPECT_EQ(WritePhysObjCache(&s, types_, scratch.data(), (u32)scratch.size()), 1);
    OsPathCacheFlush();
    EXPECT_TRUE(CacheExists());
    PhysAreaSet r{};
    EXPECT_EQ(ReadPhysObjCache(&r, types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), PHYS_CACHE_READ);
    EXPECT_EQ(r.totalPlacements, 4);
    RemoveCache();
    EXPECT_EQ(ReadPhysObjCache(&r, types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), PHYS_CACHE_MISSING);
    EXPECT_EQ(WritePhysObjCache(&s, types_, scratch.data(), 10), 0);  // no room for the image
}

TEST_F(PhysObjCacheTest, AFieldTheReaderDoesNotKnowIsSkippedByItsSize) {
    PhysAreaSet r{};
    ASSERT_EQ(Read(ThreeKindCache(99, 6).b, &r), PHYS_CACHE_READ);  // the game's files carry no stamp
    ASSERT_EQ(r.totalPlacements, 2);
    const PhysPlacement& p = r.areas[0].groups[0]->placements[1];
    EXPECT_EQ(p.offset[0], 100);
    EXPECT_EQ(p.offset[2], -200);
    EXPECT_EQ(p.rotation[3], 127);
    EXPECT_EQ(p.type, PHYSOBJ_TYPE_CRATE);
    EXPECT_EQ(r.areas[0].groups[0]->kind, 1u);
    PhysAreaSet plain{};
    EXPECT_EQ(Read(ThreeKindCache(0, 0).b, &plain), PHYS_CACHE_READ);
}

TEST_F(PhysObjCacheTest, ADamagedCacheIsRefusedWholeAndGivesItsMemoryBack) {
    const std::vector<u8> good = Image(MakeSet());
    auto patched = [&](size_t at, s32 v) {
        std::vector<u8> b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    const f32 nan = std::nanf("");
    s32 nanBits;
    std::memcpy(&nanBits, &nan, 4);
    constexpr size_t kAreas = 8 + 26 * 4;  // the magic, the kinds and the schemas
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases = {
        {"cut short", std::vector<u8>(good.begin(), good.begin() + (long)good.size() - 3)},
        {"cut in its schema", std::vector<u8>(good.begin(), good.begin() + 40)},
        {"no kinds", patched(4, 0)},
        {"too many areas", patched(kAreas, 513)},
        {"a negative count", patched(kAreas, -1)},
        {"a centre that is not a number", patched(kAreas + 4, nanBits)},
        {"a schema size that is not its field's", patched(8, 8)},
        {"an area without room for its group", patched(kAreas + 4 + 16, 0)},
        // The first group (after two areas of 18 bytes and the group count)
        // of a kind no level builds, with its three records.
        {"a group of another kind", patched(kAreas + 4 + 2 * 18 + 4, 3 << 16 | 3)},
    };
    std::vector<u8> badType = good;
    const size_t lastType = good.size() - 8 - 2;  // before the stamp kind's count and stamp
    const u16 t = 2000;
    std::memcpy(badType.data() + lastType, &t, 2);
    cases.push_back({"a type outside the list", badType});
    for (const Case& c : cases) {
        shelltest::g_warnings.clear();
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

TEST_F(PhysObjCacheTest, ACacheMadeForAnotherTypeFileIsBuiltAgain) {
    const std::vector<u8> image = Image(MakeSet());
    // The barrel is no longer loaded: the cache places a type the file does not.
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}});
    ASSERT_EQ(ReadPhysObjTypes(types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), 1);
    PhysAreaSet r{};
    EXPECT_EQ(Read(image, &r), PHYS_CACHE_STALE);
    EXPECT_EQ(r.areas, nullptr);
    // A type added since: every record is still loaded, the stamp tells.
    WriteTypes({PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}, PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"},
                PhysObjTypeSpec{5, "crate_mdl"}});
    ASSERT_EQ(ReadPhysObjTypes(types_, LevelHeapCursorAddress(), *LevelHeapEndAddress()), 3);
    EXPECT_EQ(Read(image, &r), PHYS_CACHE_STALE);
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_NE(Warnings()[1].find("another type file"), std::string::npos) << Warnings()[1];
}

}  // namespace
