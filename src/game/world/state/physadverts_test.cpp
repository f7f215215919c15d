#include "game/world/state/physadverts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/leveldata.h"
#include "game/shell/levelfolders.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/world/records/physobjtype.h"
#include "platform/os/osfile.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The board's model stands at (10, 0, 40); its surface was laid out beside
// it in the level's scene.
alignas(16) VxSceneObject g_boardObject;
int g_boardScene;
VxHSpecial g_board;
VxVec g_corners[3];
SpecialEntry g_surface;

struct Registered {
    u32 id;
    u16 placement;
    u16 area;
    const SpecialEntry* surface;
};
std::vector<Registered> g_registered;
s32 g_takes = 1000;

s32 Record(u32 id, u16 placement, u16 area, const SpecialEntry* surface) {
    if ((s32)g_registered.size() >= g_takes) return 0;
    g_registered.push_back({id, placement, area, surface});
    return 1;
}

// A level by hand: a board type (its model "advert_board") and a crate, one
// area around (0, 0, 40) placing two boards and a crate, the level's
// folder for the advert file, and one scene whose point list is the
// board's surface. (The physics kit's headers name the renderer's handle
// otherwise, so this test leaves the world's test kit out.)
class PhysAdvertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_registered.clear();
        g_takes = 1000;
        dir_ = std::filesystem::temp_directory_path() /
               ("bm_adverts_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "lvl");
        OsPathCacheFlush();
        VxFileSetDataPath(dir_.c_str());
        LevelDataSetDataPath("lvl");
        LevelScenesClear();
        LevelScenesAdd(reinterpret_cast<VxScene*>(&g_boardScene));

        g_boardObject = VxSceneObject{};
        g_boardObject.world = VxMtxIdentity;
        g_boardObject.world.m[12] = 10.0f, g_boardObject.world.m[14] = 40.0f;
        g_board = VxHSpecial{};
        g_board.scene = reinterpret_cast<VxScene*>(&g_boardScene);
        g_board.object = &g_boardObject;
        g_corners[0] = {10, 1, 40}, g_corners[1] = {11, 1, 40}, g_corners[2] = {11, 2, 40};
        g_surface = SpecialEntry{};
        g_surface.pointCount = 3;
        g_surface.stride = SPECIAL_ENTRY_STRIDE;
        g_surface.name = "Advert_Board_curve01";
        g_surface.points = g_corners;
        ShellRenderHooks r{};
        r.specialFindFlags = [](VxScene*, const char* name, u32) -> ShellSpecial {
            return name && VxStrICmp(name, "advert_board") == 0 ? static_cast<ShellSpecial>(&g_board) : nullptr;
        };
        r.sceneEntryCount = [](VxScene*) -> s32 { return 1; };
        r.sceneEntryAt = [](VxScene*, s32 i) -> const SpecialEntry* { return i == 0 ? &g_surface : nullptr; };
        ShellSetRenderHooks(&r);

        types_ = std::make_unique<PhysObjTypeTable>();
        types_->Clear();
        const struct {
            u32 type;
            const char* model;
        } loaded[] = {{5, "advert_board"}, {PHYSOBJ_TYPE_CRATE, "crate"}};
        for (const auto& l : loaded) {
            PhysObjType& t = types_->slots[types_->count++];
            t.globalType = l.type;
            t.modelNames[0] = l.model;
            types_->map[l.type] = (u16)types_->count;
        }
        area_ = PhysArea{};
        area_.centre = VuVec(0, 0, 40);
        area_.radius = 30.0f;
        area_.flags = PHYS_AREA_USED;
        area_.groupCount = 1;
        area_.groups = groupList_;
        groupList_[0] = &group_;
        group_ = PhysObjGroup{placements_, PHYS_GROUP_PLACED, 3};
        const VxVec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const struct {
            VxVec at;
            u16 type;
        } placed[] = {{{10, 0, 40}, 5}, {{14, 0, 40}, 5}, {{0, 0, 40}, (u16)PHYSOBJ_TYPE_CRATE}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(PhysPlacementSet(&placements_[i], &area_, placed[i].at, axes));
            placements_[i].type = placed[i].type;
        }
        set_ = PhysAreaSet{1, &area_, 3, placements_};
    }
    void TearDown() override {
        LevelScenesClear();
        ShellSetRenderHooks(nullptr);
        std::filesystem::remove_all(dir_);
    }
    // The level's advert file: an entry at the second board's place and one
    // no object stands at any more.
    void WriteKeptIds() {
        PhysAdvertTable t;
        t.Clear();
        t.count = 2;
        t.nextId = 10;
        t.entries[0].position = {14.1f, 0, 39.9f};
        t.entries[0].id = 7;
        t.entries[1].position = {99, 0, 99};
        t.entries[1].id = 8;
        ASSERT_EQ(PhysAdvertObjectsSave("lvl\\physadobjects.dat", &t), 1);
        OsPathCacheFlush();
    }
    s32 RunSetup() { return SetupAdvertObjects(&set_, types_.get(), Record); }

    std::filesystem::path dir_;
    std::unique_ptr<PhysObjTypeTable> types_;
    PhysArea area_;
    PhysObjGroup* groupList_[1];
    PhysObjGroup group_;
    PhysPlacement placements_[3];
    PhysAreaSet set_;
};

TEST_F(PhysAdvertsTest, BoardsKeepTheirIdsByPlaceAndNewOnesTakeTheNext) {
    WriteKeptIds();
    EXPECT_EQ(RunSetup(), 2);
    const PhysAdvertTable& t = g_physAdverts;
    ASSERT_EQ(t.count, 2);  // the entry nothing stands at is dropped
    EXPECT_EQ(t.nextId, 11u);
    ASSERT_EQ(g_registered.size(), 2u);
    // The kept id goes to the second board (placement 1), the first takes
    // the next id; the crate (placement 2) carries no surface.
    EXPECT_EQ(g_registered[0].id, 7u);
    EXPECT_EQ(g_registered[0].placement, 1);
    EXPECT_EQ(g_registered[1].id, 10u);
    EXPECT_EQ(g_registered[1].placement, 0);
    for (const Registered& r : g_registered) {
        EXPECT_EQ(r.area, 0);
        EXPECT_EQ(r.surface, &g_surface);
    }
    // The surface now lies in the model's frame, once: a second load
    // leaves it.
    const VxVec local[3] = {{0, 1, 0}, {1, 1, 0}, {1, 2, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g_corners[i].x, local[i].x, 1e-4f) << i;
        EXPECT_NEAR(g_corners[i].y, local[i].y, 1e-4f) << i;
        EXPECT_NEAR(g_corners[i].z, local[i].z, 1e-4f) << i;
    }
    g_registered.clear();
    EXPECT_EQ(RunSetup(), 2);
    EXPECT_NEAR(g_corners[1].x, 1.0f, 1e-4f);
}

TEST_F(PhysAdvertsTest, WithoutAFileIdsStartAtOneAndTheGlueMayStopTakingThem) {
    g_takes = 1;
    EXPECT_EQ(RunSetup(), 1);
    ASSERT_EQ(g_registered.size(), 1u);
    EXPECT_EQ(g_registered[0].id, PHYS_ADVERT_FIRST_ID);
    EXPECT_EQ(g_physAdverts.count, 2);
    EXPECT_EQ(g_physAdverts.nextId, 3u);
    // A surface laid out far from its model stays as it is.
    g_corners[0] = {200, 0, 0};
    g_registered.clear();
    g_takes = 1000;
    EXPECT_EQ(RunSetup(), 2);
    EXPECT_EQ(g_corners[0].x, 200.0f);
}

}  // namespace
