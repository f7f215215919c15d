#include "game/world/managers/buildingfx.h"

#include <cstring>
#include <new>
#include <vector>

#include "game/shell/shell_testkit.h"
#include "game/shell/worldhooks.h"
#include "game/world/part_testkit.h"
#include "game/world/managers/building_testkit.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/state/explosions.h"

namespace {

s32 g_rubble = -1;  // the PART type "BuildRubble"

// The PART emitters live: the building effects' one-shots.
std::vector<const PartEmitter*> LiveEmitters() {
    std::vector<const PartEmitter*> live;
    for (const PartEmitter& e : g_parts.emitters)
        if (e.type >= 0) live.push_back(&e);
    return live;
}

// The shared building (building_testkit.h) and the module, with a file of
// records made by the writer.
class BuildingFxTest : public ::testing::Test, protected buildingtest::OneBuilding {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        heap_ = new shelltest::Heap(8u << 20);
        parttest::PartSetup(&partMemory_);
        g_rubble = parttest::MakeType("BuildRubble");
        ShellWorldHooks w{};
        w.partTypeFind = [](const char* name) { return std::strcmp(name, "BuildRubble") == 0 ? g_rubble : -1; };
        ShellSetWorldHooks(&w);
        ExplosionSetBuildingHit(BuildingExplosionHit);
        Make();
        fx = new (LevelHeapAlloc(sizeof(BuildingFXMan), true)) BuildingFXMan(LevelHeapCursorAddress(), LevelHeapEndAddress());
        fx->ComputeFaceMasks();
    }
    void TearDown() override {
        fx->~BuildingFXMan();
        ExplosionSetBuildingHit(nullptr);
        ShellSetWorldHooks(nullptr);
        BuildingsClear();
        parttest::PartTeardown();
        delete heap_;
    }
    void UseFile(const std::vector<BuildFxEntry>& entries) {
        BuildFxSource s;
        s.entries = entries;
        s.classes[0] = 5;
        s.grades[0] = 2;
        const std::vector<u8> image = BuildFxImage(s);
        ASSERT_TRUE(BuildFxFromImage(&fx->file, image.data(), (u32)image.size(), "test", LevelHeapCursorAddress(),
                                     g_mainHeapEnd));
    }
    void Destroy(u32 section) {
        VuMtx m;
        ASSERT_TRUE(BuildingSectionMatrix(&instance, section, &m));
        fx->SectionDestroyed(&instance, m, section);
    }
    s32 Active() const {
        s32 n = 0;
        for (const BuildingFx& e : fx->effects) n += (e.flags & BUILDFX_ACTIVE) != 0;
        return n;
    }

    shelltest::Heap* heap_ = nullptr;
    std::vector<u8> partMemory_;
    BuildingFXMan* fx = nullptr;
};

TEST_F(BuildingFxTest, FaceMasksMarkTheWallsOnTheOutside) {
    // Grid (x, floor): the ends take their side wall, every section the
    // front and back of a one-deep building.
    const struct {
        u32 section;
        u8 mask;
    } cases[] = {{0, 0x1 | 0x4 | 0x8}, {2, 0x1 | 0x4 | 0x8}, {4, 0x1 | 0x4}, {9, 0x1 | 0x2 | 0x4}, {11, 0x1 | 0x2 | 0x4}};
    for (const auto& c : cases) EXPECT_EQ(fx->FaceMask(0, c.section), c.mask) << c.section;
    UseFile({});
    EXPECT_EQ(fx->DestructionClass(0), 5);
    EXPECT_EQ(fx->DebrisGrade(0), 2);
    EXPECT_FLOAT_EQ(BuildingDebrisFactor(fx->DebrisGrade(0)), 0.33f);
}

TEST_F(BuildingFxTest, AFireEndsInABlastThatBreaksMoreOfTheBuilding) {
    // Effect 9 (a fire of 14 s) on section 0 ends with effect 12, a small
    // blast of radius 3 at the fire; a record of another section waits.
    UseFile({{0, BUILDFX_KIND_PARTICLE, 9, 0, 128, 128, 128, 0, 0}, {0, BUILDFX_KIND_PARTICLE, 9, 5, 128, 128, 128, 0, 0}});
    const VuVec eye(0.0f, 2.0f, -20.0f);
    fx->Update(eye, 0.0f);  // the free lists for this frame
    Destroy(0);
    ASSERT_EQ(Active(), 1);
    EXPECT_FLOAT_EQ(fx->effects[0].remaining, 14.0f);
    fx->Update(eye, 13.5f);
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(instance.SectionDamage(0), 0u);
    fx->Update(eye, 1.0f);  // the fire ends: the blast is set
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(fx->effects[1].defFlags, 0x09u);
    EXPECT_LT(fx->effects[1].remaining, 2.0f);  // a follow-up waits up to 2 s
    EXPECT_EQ(instance.SectionDamage(0), 0u);
    fx->Update(eye, 2.0f);  // and goes off: section 0 falls, its own fire starts again
    EXPECT_EQ(instance.SectionDamage(0), 12u);
    EXPECT_EQ(instance.SectionDamage(2), 8u);  // spread from the floor below
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(fx->effects[0].defFlags, 0u);
}

TEST_F(BuildingFxTest, AnObjectShowsForItsTimeThenItsPartStarts) {
    // Effect 41 shows the air-conditioning unit for 10 s, then PART effect 5.
    UseFile({{0, BUILDFX_KIND_PARTICLE, 41, 4, 0, 255, 0, 64, 0}, {0, BUILDFX_KIND_PART, 1, 4, 0, 0, 0, 0, 0}});
    const VuVec eye(0.0f, 2.0f, -20.0f);
    fx->Update(eye, 0.0f);
    Destroy(4);
    // The record's own PART, "BuildRubble": a one-shot of one burst, tipped
    // forward about z.
    std::vector<const PartEmitter*> live = LiveEmitters();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->type, g_rubble);
    EXPECT_EQ(live[0]->burstsLeft, 1u);
    EXPECT_EQ(live[0]->rotation[0], 0x0E38);
    EXPECT_EQ(live[0]->rotation[2], 0);
    fx->Update(eye, 9.9f);
    EXPECT_EQ(LiveEmitters().size(), 1u);
    fx->Update(eye, 0.2f);
    live = LiveEmitters();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[1]->type, g_rubble);
    EXPECT_EQ(live[1]->burstsLeft, 1u);
    EXPECT_EQ(Active(), 0);
    // Their bursts over, the PART system frees both emitters.
    parttest::Step(1.0f / 30.0f, 90);
    EXPECT_TRUE(LiveEmitters().empty());
}

TEST_F(BuildingFxTest, AFrameStartsAtMostSixteenAndFarEffectsStop) {
    UseFile({});
    const VuVec eye(0.0f, 0.0f, 0.0f);
    fx->Update(eye, 0.0f);
    for (int i = 0; i < 20; ++i) fx->StartEffect(VuVec(0.0f, 0.0f, 10.0f), 18, 0, 0.0f);
    EXPECT_EQ(Active(), BUILDFX_FREE);
    fx->Update(eye, 0.0f);
    fx->StartEffect(VuVec(0.0f, 0.0f, 10.0f), 18, 0, 0.0f);
    EXPECT_EQ(Active(), BUILDFX_FREE + 1);
    // A definition whose lifetime is the record's: none given, none started.
    fx->StartEffect(VuVec(0.0f, 0.0f, 10.0f), 44, 0, 0.0f);
    EXPECT_EQ(Active(), BUILDFX_FREE + 1);
    // From 300 away (past the draw distance) every one stops.
    fx->Update(VuVec(0.0f, 0.0f, 310.0f), 0.0f);
    EXPECT_EQ(Active(), 0);
}

}  // namespace

namespace {

// A record's point is measured by the building's own half size as placed
// (its extents times its scale), from the broken section's centre: the
// far x byte of section 4 (centre x -2) reaches 8 units along, scaled 1.5.
TEST_F(BuildingFxTest, ARecordsPointIsMeasuredByTheBuildingsScaledSize) {
    UseFile({{0, BUILDFX_KIND_PART, 1, 4, 255, 128, 128, 0, 0}});
    const VuVec eye(0.0f, 2.0f, -20.0f);
    fx->Update(eye, 0.0f);
    instance.scale[0] = 1.5f;
    Destroy(4);
    instance.scale[0] = 1.0f;
    const std::vector<const PartEmitter*> live = LiveEmitters();
    ASSERT_EQ(live.size(), 1u);
    VuMtx m;
    ASSERT_TRUE(BuildingSectionMatrix(&instance, 4, &m));
    EXPECT_NEAR(live[0]->position[0] - m.m[12], 0.9999f * 8.0f * 1.5f, 0.05f);
    EXPECT_NEAR(live[0]->position[2] - m.m[14], 0.0f, 0.05f);
}

// The glass a damaged wall face throws is a one-shot: sixty faces broken a
// round at a time (the PART system running between) leave the 40 emitters
// free, and one more effect still starts.
TEST_F(BuildingFxTest, GlassOfDamagedWallFacesEndsAndLeavesItsEmitterFree) {
    const s32 glass = parttest::MakeType("BuildGlass");
    ASSERT_GE(glass, 0);
    type.glassEffect = glass;
    int faces = 0;
    for (int round = 0; faces < 60; ++round) {
        ASSERT_LT(round, 10) << "only " << faces << " faces threw glass";
        for (u32 s = 0; s < type.sectionCount; ++s) {
            const size_t before = LiveEmitters().size();
            BuildingSectionDamaged(&instance, s, Centre(s), 1);
            for (const PartEmitter* e : LiveEmitters()) EXPECT_EQ(e->burstsLeft, 1u);
            faces += (int)(LiveEmitters().size() - before);
        }
        parttest::Step(1.0f / 30.0f, 60);
    }
    EXPECT_TRUE(LiveEmitters().empty());
    const VxVec at{0.0f, 2.0f, 0.0f};
    EXPECT_GE(PartStartEmitter(g_rubble, &at, 1), 0);
}

}  // namespace
