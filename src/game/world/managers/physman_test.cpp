/*
 * Drives the physics-object manager, and the debris queue that spawns through it, inside a small
 * level built for each test. A test describes its placements and type file first and then calls
 * MakeManager, because loading reads both at that moment; a test that wants bodies also calls
 * MakeWorld beforehand. From there it either runs whole frames, so that objects come and go with
 * the camera, or calls the static operations on the data block directly. Results are read back
 * through the globals g_physMan and g_physManData, through placement flags and handles, and
 * through g_calls, which the installed callbacks fill.
 */
#include "game/world/managers/physman.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/shell/levelrecord.h"
#include "game/world/managers/physdebris.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobjcache.h"
#include "game/world/shadow_testkit.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

// What the callbacks saw during one test. The hooks are plain function pointers, so their lambdas
// cannot capture and have to write to a global instead.
struct Calls {
    int explosions = 0;
    u32 lastEffect = 0;
    std::vector<PhysObjHandle> released;
};
Calls g_calls;

// Fixture that adds a zeroed camera, an explosion hook and two models to the common test world. It
// makes no manager itself, since the level and type file must exist before one is built.
class PhysManTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The camera is a global that outlives a test, so it is cleared here to keep one test's
        // viewpoint out of the next.
        std::memset(static_cast<void*>(&VxCam), 0, sizeof VxCam);
        g_calls = Calls{};
        PhysObjWorldOps w{};
        // Stands in for the real explosion: it counts the call and keeps the effect number, so
        // that a test can check both that an object blew up and with which effect.
        w.explodeAt = [](u32, const VuVec*, u32 type) {
            ++g_calls.explosions;
            g_calls.lastEffect = type;
        };
        PhysObjSetWorldOps(&w);
        AddModel("crate_mdl");
        AddModel("barrel_mdl");
    }
    void TearDown() override {
        // The manager is placed in the level heap, so its destructor is called by hand and nothing
        // is deleted. It has to run before the base teardown. Tests that make no manager, or that
        // destroy theirs themselves, must leave the pointer null here or it would be destroyed
        // twice.
        if (g_physMan) g_physMan->~PhysMan();
        WorldTest::TearDown();
    }
    // Moves the camera without turning it: the rotation stays identity and the translation goes in
    // elements 12 to 14.
    static void Camera(VxVec at) {
        VxCam.camera.matrix = VxMtxIdentity;
        VxCam.camera.matrix.m[12] = at.x, VxCam.camera.matrix.m[13] = at.y, VxCam.camera.matrix.m[14] = at.z;
    }
    // One frame is Process and then Draw, and the order matters: Draw finds the spawn candidates
    // and the following Process makes them, so a placement needs more than one frame to become a
    // body.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g_physMan->Process(nullptr, nullptr);
            g_physMan->Draw();
        }
    }
    // A level: one area of radius 30 around (0, 0, 40) holding the given
    // crates, and the type file.
    void Level(const std::vector<VxVec>& crates, const std::vector<PhysObjTypeSpec>& types) {
        // Placed gives a list of points for one crate, so the lists are joined in crate order;
        // Placement(k) relies on that order to mean the k-th crate.
        std::vector<VxVec> points;
        for (VxVec p : crates) {
            const std::vector<VxVec> one = Placed(p);
            points.insert(points.end(), one.begin(), one.end());
        }
        SetPointLists({{"AREA_400", {{0, 0, 40}}}, {"crate_mdl_a", points}});
        WriteTypes(types);
    }
    // Room in the pool for objects spawned by hand.
    static PhysObjTypeSpec Crate() { return PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}.Number("IncreaseNumObj", 4); }
    // The type number can be chosen, so the same model can serve for a type with special rules,
    // such as the one that respawns on a reset.
    static PhysObjTypeSpec Barrel(u32 type = PHYSOBJ_TYPE_BARREL) {
        return PhysObjTypeSpec{type, "barrel_mdl"}.Number("IncreaseNumObj", 4);
    }
    // Looks only at the first group of the first area, so it is valid only in a level that has an
    // area with at least k + 1 placements.
    static PhysPlacement& Placement(int k) { return g_physMan->areaSet.areas[0].groups[0]->placements[k]; }
    static VuMtx At(VxVec p) {
        VuMtx m = VxMtxIdentity;
        m.m[12] = p.x, m.m[13] = p.y, m.m[14] = p.z;
        return m;
    }
    // Reads the position from the live body, not from the placement. The handle must be in use,
    // because the result of ObjectOf is not checked for null.
    static VxVec Position(PhysObjHandle h) {
        const VuMtx& m = PhysMan::ObjectOf(g_physManData, h)->body->GetTransform();
        return VxVec{m.m[12], m.m[13], m.m[14]};
    }
};

TEST_F(PhysManTest, TheFirstLoadBuildsAndWritesTheCacheTheNextReadsIt) {
    Level({{1, 0, 40}, {-3, 0, 45}}, {Crate()});
    PhysMan* first = MakeManager();
    EXPECT_EQ(first->type, QL_PHYSOBJ);
    EXPECT_EQ(first->areaCount, 1);
    EXPECT_EQ(first->areaSet.totalPlacements, 2);
    EXPECT_TRUE(CacheExists());
    first->~PhysMan();
    // Without the point lists a rebuild would find nothing, so two placements in the second
    // manager can only come from the cache.
    SplineFileClear();  // no point lists: only the cache can give the objects now
    PhysMan* second = MakeManager();
    EXPECT_EQ(second->areaSet.totalPlacements, 2);
    // Offsets are whole hundredths relative to the area's centre: the second crate at z 45 in the
    // area at z 40 gives 5 * 100 = 500.
    EXPECT_EQ(Placement(1).offset[2], 500);
    second->~PhysMan();
    // With BUILD_PHYSOBJ the scenes are always read and nothing is written.
    RemoveCache();
    // Bit 2 forces the build from the scenes. The lists are still cleared, so the count of 0 below
    // shows that the cache was not consulted.
    g_gameState.physObjBuildFlags |= 2;
    PhysMan* third = MakeManager();
    EXPECT_EQ(third->areaSet.totalPlacements, 0);
    EXPECT_FALSE(CacheExists());
    EXPECT_TRUE(Warnings().empty());
}

// The manager trusts a cache another tool wrote in any schema the format
// allows, also after the type file has changed; only its own cache, made
// for another type file, is built again.
TEST_F(PhysManTest, ACacheAnotherToolWroteLoadsAsItStandsAndOnlyOurOwnStaleOneIsBuilt) {
    Level({{1, 0, 40}, {-3, 0, 45}}, {Crate()});
    PhysMan* first = MakeManager();
    ASSERT_EQ(first->areaSet.totalPlacements, 2);
    PhysCacheSchema other = PhysObjCacheGameSchema();
    // Makes the schema differ from the game's in two ways: one more field in the third record and
    // another size for a field of the first. The reader has to follow the schema stored in the
    // file, not its own layout.
    other.fields[2][other.fieldCount[2]++] = {6, 99};
    other.fields[0][1].size = 8;
    // The first call, with no buffer, only returns the size; the second fills the image and must
    // report the same size.
    std::vector<u8> image(PhysObjCacheImageAs(&first->areaSet, other, nullptr, 0));
    ASSERT_EQ(PhysObjCacheImageAs(&first->areaSet, other, image.data(), (u32)image.size()), image.size());
    first->~PhysMan();
    VxFileHandle f = VxFileBeginAtomic("lvl\\newphysobj.dat");
    ASSERT_TRUE(f);
    ASSERT_EQ(VxFileWrite(f, image.data(), (int)image.size()), (int)image.size());
    ASSERT_TRUE(VxFileCommit(f));
    SplineFileClear();  // only the cache can give the objects now
    // A second type is added so that the type file no longer matches the one present when the
    // placements were gathered; a foreign cache must load regardless.
    WriteTypes({Crate(), Barrel()});
    PhysMan* second = MakeManager();
    EXPECT_EQ(second->areaSet.totalPlacements, 2);
    EXPECT_EQ(Placement(1).offset[2], 500);
    EXPECT_EQ(VxFileSize("lvl\\newphysobj.dat"), (s64)image.size());  // not written again
    second->~PhysMan();
    EXPECT_EQ(Warnings().size(), 1u);  // the radius's odd size
    // Our own cache, then a type file it was not made for.
    RemoveCache();
    Level({{1, 0, 40}}, {Crate(), Barrel()});
    MakeManager()->~PhysMan();
    SplineFileClear();
    WriteTypes({Crate()});
    shelltest::g_warnings.clear();
    PhysMan* fourth = MakeManager();
    // The stale cache is dropped and the rebuild reads the scenes, which are empty by now, so 0
    // placements prove that the old data was not used.
    EXPECT_EQ(fourth->areaSet.totalPlacements, 0);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("built again"), std::string::npos) << Warnings()[0];
}

TEST_F(PhysManTest, WithoutAWorldNothingSpawnsAndTheObjectsStayPlaced) {
    Level({{1, 0, 40}}, {Crate()});
    MakeManager();
    // The grace time is still running and the crate is within spawn range, so the missing physics
    // world is what keeps it from spawning.
    Frame(4);
    EXPECT_FALSE(Placement(0).flags & PHYS_PLACEMENT_SPAWNED);
    EXPECT_TRUE(Placement(0).flags & PHYS_PLACEMENT_PRESENT);
    const VuMtx m = At({0, 0, 40});
    EXPECT_EQ(PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0), PHYSOBJ_HANDLE_NONE);
}

// A placed object drawn within the level's object shadow range casts into
// the shadow maps its box touches (the caster mask set around its draw);
// beyond the range, or with shadow maps off, nothing is handed over.
TEST_F(PhysManTest, APlacedObjectCastsIntoTheShadowMapsWithinTheShadowRange) {
    Level({{1, 0, 40}}, {Crate()});
    MakeManager();
    Camera({0, 0, 0});
    shadowtest::ShadowMapsOn shadows([](VxShadowMapSet*, const VxVec* lo, const VxVec* hi) {
        // Gives mask 6 only when the box handed over spans z 40, so a box built in the wrong place
        // would yield 0 and fail the comparison below.
        return lo->z <= 40.0f && hi->z >= 40.0f ? 6u : 0u;  // round the crate
    });
    LevelRecord level{};
    level.physObjShadowRange = 100.0f;
    // The level record is a local, so the global pointer to it is put back at the end. The checks
    // in between are EXPECTs, which do not return early and skip that step.
    LevelRecord* const savedLevel = g_currentLevel;
    g_currentLevel = &level;
    Frame(4);  // the area comes in
    shadows.masks.clear();
    Frame(1);
    // The mask is set for the crate's draw and cleared to 0 straight after, so that whatever is
    // drawn next does not inherit it.
    EXPECT_EQ(shadows.masks, (std::vector<u32>{6u, 0u}));
    shadows.masks.clear();
    level.physObjShadowRange = 30.0f;  // the crate lies 40 away
    Frame(1);
    EXPECT_TRUE(shadows.masks.empty());
    level.physObjShadowRange = 100.0f;
    shadowtest::ShadowMapsOn::Enable(false);
    Frame(1);
    EXPECT_TRUE(shadows.masks.empty());
    g_currentLevel = savedLevel;
}

TEST_F(PhysManTest, ObjectsSpawnWherePlacedAtOnceWhileTheGraceTimeLasts) {
    RigoScene* world = MakeWorld();
    // The pin count comes from energy times PinRelease: 80 * 0.5 gives the 40 checked below.
    Level({{1, 0, 40}, {-3, 2, 45}, {5, 0, 60}}, {Crate().Number("Energy", 80).Number("PinRelease", 0.5f).Number("SizeY", 2)});
    MakeManager();
    Frame(2);
    for (int k = 0; k < 3; ++k) {
        const PhysPlacement& p = Placement(k);
        ASSERT_TRUE(p.flags & PHYS_PLACEMENT_SPAWNED) << k;
        PhysObj* o = PhysMan::ObjectOf(g_physManData, p.handle);
        ASSERT_NE(o, nullptr);
        const VuVec placed = PhysPlacementPosition(&g_physMan->areaSet.areas[0], &p);
        const VxVec at = Position(p.handle);
        EXPECT_NEAR(at.x, placed.x, 1e-4f);
        EXPECT_NEAR(at.y, placed.y, 1e-4f);
        EXPECT_EQ(o->kind, PHYSOBJ_KIND_MANAGED);
        EXPECT_EQ(o->type, PHYSOBJ_TYPE_CRATE);
        EXPECT_EQ(o->energy, 80.0f);
        EXPECT_EQ(o->pinCount, 40);
        EXPECT_TRUE(o->body->flags & BODY_IN_SCENE);
        // A fresh object is in the scene but frozen, and stays so until it is unpinned.
        EXPECT_TRUE(o->body->flags & BODY_FROZEN);
        EXPECT_EQ(o->body->scene, world);
        EXPECT_EQ(PhysObjHandleSlot(p.handle), 0u);
        // The record and the placement must name the same handle, since code reaches the object
        // from either side.
        EXPECT_EQ(o->handle, p.handle);
        EXPECT_NE(o->serial, 0u);
    }
}

TEST_F(PhysManTest, AfterTheGraceTimeTheThreeNearestSpawnTheFrameAfter) {
    MakeWorld();
    std::vector<VxVec> crates;
    // Each crate is farther from the origin than the one before: the squared distances run 964,
    // 1181, 1448, 1765, 2132, 2549. Index order is therefore spawn order, and the first three are
    // the nearest.
    for (int i = 0; i < 6; ++i) crates.push_back({(f32)(i * 3 - 8), 0, (f32)(30 + i * 4)});
    Level(crates, {Crate()});
    MakeManager();
    // Ending the grace time by hand sends the candidates through the queue of three instead of
    // spawning them all at once.
    g_physMan->graceTimer = 0.0f;
    Frame(2);  // the second frame's draw finds the candidates
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(Placement(k).flags & PHYS_PLACEMENT_SPAWNED) << k;
    Frame(1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ((Placement(k).flags & PHYS_PLACEMENT_SPAWNED) != 0, k < 3) << k;
    Frame(1);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(Placement(k).flags & PHYS_PLACEMENT_SPAWNED) << k;
}

TEST_F(PhysManTest, PoolsAndTheThreeHundredBlocksRefuseWhenFull) {
    MakeWorld(700);
    // With no placements, a pool's size is just its IncreaseNumObj. The crates' 2 test a full
    // pool; the other two types' 255 each add up to more than 300, so there the shared blocks run
    // out first.
    Level({}, {PhysObjTypeSpec{PHYSOBJ_TYPE_CRATE, "crate_mdl"}.Number("IncreaseNumObj", 2),
               PhysObjTypeSpec{PHYSOBJ_TYPE_BARREL, "barrel_mdl"}.Number("IncreaseNumObj", 255),
               PhysObjTypeSpec{5, "barrel_mdl"}.Number("IncreaseNumObj", 255)});
    MakeManager();
    const VuMtx m = At({0, 0, 10});
    const PhysObjHandle a = PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0);
    const PhysObjHandle b = PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0);
    ASSERT_NE(a, PHYSOBJ_HANDLE_NONE);
    ASSERT_NE(b, PHYSOBJ_HANDLE_NONE);
    EXPECT_NE(a, b);
    EXPECT_EQ(PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0), PHYSOBJ_HANDLE_NONE);  // pool full
    PhysMan::Release(g_physManData, a);
    EXPECT_FALSE(PhysMan::IsInUse(g_physManData, a));
    EXPECT_NE(PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0), PHYSOBJ_HANDLE_NONE);
    // Two crates are alive at this point, b and the one that took the freed place. The loop adds
    // 298 more, alternating types, so each of the two pools gets 149 and neither fills up.
    s32 made = 2;
    for (int i = 0; made < (s32)PHYSMAN_BLOCKS; ++i, ++made)
        ASSERT_NE(PhysMan::SpawnObject(g_physManData, i % 2 ? PHYSOBJ_TYPE_BARREL : 5u, &m, 0), PHYSOBJ_HANDLE_NONE) << made;
    EXPECT_EQ(g_physManData->activeCount, PHYSMAN_BLOCKS);
    EXPECT_EQ(PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_BARREL, &m, 0), PHYSOBJ_HANDLE_NONE);  // the 301st
    EXPECT_EQ(PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_DEBRIS, &m, 0), PHYSOBJ_HANDLE_NONE);  // not loaded
    // Handles outside what is loaded name nothing.
    EXPECT_EQ(PhysMan::GetInstance(g_physManData, PhysObjHandleMake(200, 0)), nullptr);
    EXPECT_EQ(PhysMan::GetInstance(g_physManData, PhysObjHandleMake(0, 200)), nullptr);
    EXPECT_EQ(PhysMan::GetInstance(g_physManData, PHYSOBJ_HANDLE_NONE), nullptr);
    PhysMan::Release(g_physManData, PHYSOBJ_HANDLE_NONE);
    PhysMan::ReleaseAll(g_physManData);
    EXPECT_EQ(g_physManData->activeCount, 0);
    // Spawning again after ReleaseAll shows that the blocks were given back, not just the
    // instances.
    EXPECT_NE(PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_BARREL, &m, 0), PHYSOBJ_HANDLE_NONE);
}

TEST_F(PhysManTest, AThrownObjectOutOfSightGoesAfterItsRemovalTime) {
    MakeWorld();
    Level({}, {Crate().Number("RemovalTime", 2), Barrel().Number("RemovalTime", 0)});
    MakeManager();
    const VuMtx m = At({0, 0, 10});
    // A thrown object counts as released from the start, which is what makes it eligible for
    // removal once out of sight.
    const PhysObjHandle crate = PhysMan::SpawnThrown(g_physManData, PHYSOBJ_TYPE_CRATE, &m, VuVec(0, 0, 0), 0, 1);
    const PhysObjHandle barrel = PhysMan::SpawnThrown(g_physManData, PHYSOBJ_TYPE_BARREL, &m, VuVec(0, 0, 0), 0, 1);
    ASSERT_TRUE(PhysMan::IsReleased(g_physManData, crate));
    g_physMan->UpdateActive();  // seen once
    for (PhysObjHandle h : {crate, barrel}) PhysMan::ObjectOf(g_physManData, h)->body->SetTransform(At({0, 0, -50}));
    // Times run in 1/256 second, so 2 seconds are 512 units; with a frame of 8 units that is 64
    // frames. The object must survive exactly that many and go on the next one.
    const int frames = (int)(2.0f * 256.0f) / FrameTime256;
    for (int i = 0; i < frames; ++i) g_physMan->UpdateActive();
    EXPECT_TRUE(PhysMan::IsInUse(g_physManData, crate));
    g_physMan->UpdateActive();
    EXPECT_FALSE(PhysMan::IsInUse(g_physManData, crate));
    for (int i = 0; i < 500; ++i) g_physMan->UpdateActive();
    EXPECT_TRUE(PhysMan::IsInUse(g_physManData, barrel));  // removal time 0: never this way
}

TEST_F(PhysManTest, ADestroyedObjectExplodesAfterItsDetonationTimeUnlessHeld) {
    MakeWorld();
    Level({}, {Crate().Number("DetonateTime", 2).Text("ExplosionFX", "EFX_GENERIC_MAX")});
    MakeManager();
    const VuMtx m = At({0, 0, 10});
    const PhysObjHandle held = PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0);
    const PhysObjHandle h = PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0);
    // The timer starts between 512 and 640 units, that is 2 to 2.5 seconds, so objects destroyed
    // together need not explode together.
    for (PhysObjHandle x : {held, h}) {
        PhysObj* o = PhysMan::ObjectOf(g_physManData, x);
        EXPECT_GE(o->detonationTimer, 512);
        EXPECT_LT(o->detonationTimer, 640);
        o->SetEnergy(-1.0f);
        o->flags0 |= PHYSOBJ_F0_RELEASED;
    }
    PhysMan::ObjectOf(g_physManData, held)->flags1 |= PHYSOBJ_F1_HELD;
    int frames = 0;
    // The frame cap keeps a detonation that never comes from hanging the test; the time checks
    // below fail instead.
    while (PhysMan::IsInUse(g_physManData, h) && frames < 1000) {
        g_physMan->UpdateActive();
        ++frames;
    }
    const f32 seconds = frames * FrameTime256 / 256.0f;
    EXPECT_GE(seconds, 2.0f);
    // The extra 0.04 allows for the frame in which the timer runs out.
    EXPECT_LE(seconds, 2.5f + 0.04f);
    EXPECT_EQ(g_calls.explosions, 1);
    EXPECT_EQ(g_calls.lastEffect, (u32)EFX_GENERIC_MAX);
    EXPECT_TRUE(PhysMan::IsInUse(g_physManData, held));
    // A held object's timer stops short of zero, so it can still detonate once it is let go.
    EXPECT_GE(PhysMan::ObjectOf(g_physManData, held)->detonationTimer, 1);
}

TEST_F(PhysManTest, LeavingAnAreaReleasesItsObjectsAndThoseThrownAwayDoNotComeBack) {
    MakeWorld();
    Level({{0, 0, 40}, {2, 0, 40}}, {Crate()});
    MakeManager();
    Frame(2);
    ASSERT_TRUE(Placement(0).flags & PHYS_PLACEMENT_SPAWNED);
    PhysObj* thrown = PhysMan::ObjectOf(g_physManData, Placement(1).handle);
    ASSERT_NE(thrown, nullptr);
    // Marks the second object as both released and thrown; the first stays untouched, so the two
    // leave the area by different rules.
    thrown->flags0 |= PHYSOBJ_F0_RELEASED;
    thrown->flags1 |= PHYSOBJ_F1_THROWN;
    Camera({5000, 0, 5000});
    Frame(2);
    // An undisturbed object goes back to being a mere placement: present, but without a body.
    EXPECT_EQ(Placement(0).flags & (PHYS_PLACEMENT_PRESENT | PHYS_PLACEMENT_SPAWNED), PHYS_PLACEMENT_PRESENT);
    EXPECT_FALSE(PhysMan::IsInUse(g_physManData, Placement(0).handle));
    // With the present flag cleared the placement is neither drawn nor spawned again, which the
    // return of the camera confirms below.
    EXPECT_FALSE(Placement(1).flags & PHYS_PLACEMENT_PRESENT);  // gone for good
    EXPECT_EQ(g_physMan->areaSet.areas[0].state, (u32)PHYS_AREA_STEADY);
    Camera({0, 0, 0});
    Frame(3);
    EXPECT_TRUE(Placement(0).flags & PHYS_PLACEMENT_SPAWNED);
    EXPECT_FALSE(Placement(1).flags & PHYS_PLACEMENT_SPAWNED);
}

TEST_F(PhysManTest, ResettingWithKeepPlacedBringsBackOnlyTheRespawningType) {
    MakeWorld();
    // The two names put different types into the same group, crate first, so Placement(0) is the
    // crate and Placement(1) the respawning barrel.
    SetPointLists({{"AREA_400", {{0, 0, 40}}}, {"crate_mdl_a", Placed({0, 0, 40})}, {"barrel_mdl_a", Placed({3, 0, 40})}});
    WriteTypes({Crate(), Barrel(PHYSOBJ_TYPE_RESPAWN_ON_RESET)});
    MakeManager();
    Frame(2);
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(Placement(k).flags & PHYS_PLACEMENT_SPAWNED);
    const PhysObjHandle crate = Placement(0).handle, respawn = Placement(1).handle;
    g_physMan->ResetAreas(1);
    EXPECT_TRUE(PhysMan::IsInUse(g_physManData, crate));
    EXPECT_FALSE(PhysMan::IsInUse(g_physManData, respawn));
    // The whole flag word is compared, so a spawned bit left behind would fail here; the handle
    // must be cleared too, or it could later name another object in the reused instance.
    EXPECT_EQ(Placement(1).flags, PHYS_PLACEMENT_PRESENT);
    EXPECT_EQ(Placement(1).handle, PHYSOBJ_HANDLE_NONE);
    g_physMan->ResetAreas(0);
    EXPECT_EQ(g_physManData->activeCount, 0);
    EXPECT_EQ(Placement(0).flags, PHYS_PLACEMENT_PRESENT);
    EXPECT_EQ(g_physMan->graceTimer, PHYSMAN_GRACE_TIME);
}

TEST_F(PhysManTest, AMeleeBlowReachesTakeHitAndCountsEachAttackerOnce) {
    MakeWorld();
    Level({}, {Crate()});
    MakeManager();
    // Fixes the damage so the result can be predicted: an object starts with energy 100 here, and
    // one blow leaves 70.
    GetImpactDef(IMPACT_MELEEWEAPON_MED)->damage = 30.0f;
    const VuMtx m = At({0, 0, 10});
    const PhysObjHandle h = PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0);
    PhysObj* o = PhysMan::ObjectOf(g_physManData, h);
    PhysBlast blow;
    blow.Init();
    blow.position = VuVec(0, 0, 9);
    blow.velocity = VuVec(0, 0, 1);
    blow.radius = 1.0f;
    blow.force = 1000.0f;
    blow.impactType = IMPACT_MELEEWEAPON_MED;
    blow.side = 1;
    blow.attacker = 7;
    blow.word = 3;
    EXPECT_EQ(PhysMan::MeleeSweep(&blow), 2);
    EXPECT_EQ(o->energy, 70.0f);
    EXPECT_EQ(o->attackers[0], 7);
    EXPECT_TRUE(o->flags2 & PHYSOBJ_F2_KNOCKED_FLYING);
    EXPECT_TRUE(o->flags1 & PHYSOBJ_F1_THROW_TRACKING);
    EXPECT_EQ(o->score.unnamed1, 3);
    EXPECT_GT(o->body->mass->linearVelocity.z, 0.0f);
    // The attacker was recorded by the first blow, so the repeated sweep touches the object but
    // takes no energy. Without that record, one swing swept over several frames would hurt it each
    // time.
    EXPECT_EQ(PhysMan::MeleeSweep(&blow), 1);  // the same attacker again
    EXPECT_EQ(o->energy, 70.0f);
    blow.position = VuVec(0, 0, -50);
    EXPECT_EQ(PhysMan::MeleeSweep(&blow), 0);
}

TEST_F(PhysManTest, ClaimsTakePlacedAndLiveObjectsForTheirOwner) {
    MakeWorld();
    Level({{0, 0, 40}, {1, 0, 42}, {20, 0, 40}}, {Crate()});
    MakeManager();
    RigidBody* bodies[4] = {};
    PhysObjHandle handles[4];
    const PhysReleaseCallback note = [](PhysObjHandle h) { g_calls.released.push_back(h); };
    // The crates lie 0, about 2.2 and 20 units from the point, so a radius of 5 takes two. No
    // frame has run yet: the claim itself spawns the placed ones.
    EXPECT_EQ(g_physMan->ClaimAround(VxVec{0, 0, 40}, 5.0f, bodies, nullptr, 0, 4, handles, note), 2);
    // Claiming clears the present flag, so the area will not spawn a second copy of an object that
    // now belongs to its claimer.
    EXPECT_FALSE(Placement(0).flags & PHYS_PLACEMENT_PRESENT);  // no longer its area's
    PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, handles[0]);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(inst->Kept());
    EXPECT_EQ(bodies[0], inst->body);
    PhysMan::RemoveInstance(g_physManData, inst);
    ASSERT_EQ(g_calls.released.size(), 1u);
    EXPECT_EQ(g_calls.released[0], handles[0]);
    const u16 crate = PHYSOBJ_TYPE_CRATE;
    // The third crate is in reach, but its type is on the excluded list, so it is passed over and
    // stays with its area.
    EXPECT_EQ(g_physMan->ClaimAround(VxVec{20, 0, 40}, 5.0f, bodies, &crate, 1, 4, handles, note), 0);  // excluded
    EXPECT_TRUE(Placement(2).flags & PHYS_PLACEMENT_PRESENT);
}

TEST_F(PhysManTest, UnpinningReleasesTheLinkedObjectsStackedAbove) {
    MakeWorld();
    // The link is one-way and by type: unpinning a crate also wakes barrels resting above it.
    Level({}, {Crate().Number("PinRelease", 0.5f).Number("PickupForcedWakeupType1", PHYSOBJ_TYPE_BARREL),
               Barrel().Number("PinRelease", 0.5f)});
    MakeManager();
    // Two barrels of the same linked type, one 1.6 above the crate and one 40 to the side, show
    // that type alone is not enough and position counts too.
    const VuMtx low = At({0, 0, 10}), high = At({0, 1.6f, 10}), aside = At({40, 0, 10});
    PhysObj* base = PhysMan::ObjectOf(g_physManData, PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &low, 0));
    PhysObj* top = PhysMan::ObjectOf(g_physManData, PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_BARREL, &high, 0));
    PhysObj* far = PhysMan::ObjectOf(g_physManData, PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_BARREL, &aside, 0));
    ASSERT_TRUE(base && top && far);
    EXPECT_EQ(top->pinCount, 50);
    // Only the crate is unpinned directly; the change in the upper barrel comes from the chain
    // that this call starts.
    base->Unpin();
    EXPECT_EQ(base->pinCount, 0);
    EXPECT_FALSE(base->body->flags & BODY_FROZEN);
    EXPECT_EQ(top->pinCount, 0);
    EXPECT_FALSE(top->body->flags & BODY_FROZEN);
    EXPECT_EQ(far->pinCount, 50);
}

// Debris pieces: queued around a body, spawned (eight a frame at most) as
// kept objects of the first of their allowed kinds that the level loads,
// flying through the level's objects (group 7) for half a second; freeing a
// piece's object frees its slot.
TEST_F(PhysManTest, DebrisPiecesSpawnAsTheKindsTheLevelLoadsAndLandAfterHalfASecond) {
    MakeWorld();
    AddModel("debris_mdl");
    Level({}, {Crate(), PhysObjTypeSpec{PHYSOBJ_TYPE_DEBRIS, "debris_mdl"}.Number("IncreaseNumObj", 12)});
    MakeManager();
    const VuMtx m = At({0, 0, 10});
    PhysObj* wreck = PhysMan::ObjectOf(g_physManData, PhysMan::SpawnObject(g_physManData, PHYSOBJ_TYPE_CRATE, &m, 0));
    ASSERT_NE(wreck, nullptr);
    PhysDebris& d = *g_physDebris;
    ASSERT_EQ(d.kinds[16].type, PHYSOBJ_TYPE_DEBRIS);
    ASSERT_EQ(d.kinds[18].type, PHYSOBJ_TYPE_VEHICLE_DEBRIS);  // not loaded here
    std::vector<u8> kinds(10, 16);
    kinds[0] = 18;
    d.Queue(wreck->body, 2.0f, kinds.data(), (s32)kinds.size());
    d.Process();
    // The limit counts requests, not pieces made: the first frame takes 8 of the 10 and the
    // unloaded kind yields nothing, leaving 7. The second frame takes the last 2, making 9.
    EXPECT_EQ(d.usedCount, 7u);  // eight requests taken, the unloaded kind's gave nothing
    d.Process();
    EXPECT_EQ(d.usedCount, 9u);
    const PhysDebrisPiece* piece = nullptr;
    for (const PhysDebrisPiece& p : d.pieces)
        if (p.body) piece = &p;
    ASSERT_NE(piece, nullptr);
    PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, piece->handle);
    ASSERT_TRUE(inst && inst->Kept());
    const PhysObj& obj = inst->block->obj;
    EXPECT_TRUE(obj.IsReleased());
    EXPECT_TRUE(obj.flags2 & PHYSOBJ_F2_KNOCKED_FLYING);
    EXPECT_EQ(piece->body->geom->group, PHYSDEBRIS_GROUP_FLYING);
    for (int i = 0; i < 16; ++i) d.Process();  // half a second at 1/32
    EXPECT_EQ(piece->body->geom->group, PHYSDEBRIS_GROUP_LANDED);
    // Removing the object from the manager's side runs the kept object's release callback, which
    // frees the debris slot as well and brings 9 down to 8.
    PhysMan::RemoveInstance(g_physManData, inst);
    EXPECT_EQ(d.usedCount, 8u);
    d.Clear();
    EXPECT_EQ(d.usedCount, 0u);
    EXPECT_EQ(g_physManData->activeCount, 1);  // the wreck alone
}

// A damaged building side: its sound by damage level and material, and one
// request a piece, each allowing the four kinds of its piece class.
TEST_F(PhysManTest, ABuildingSideQueuesItsSoundAndPiecesByDamageKind) {
    // Only the queue is exercised here, so the test needs neither a physics world nor a manager.
    PhysDebris& d = *g_physDebris;
    const BuildingDebrisSource brick{VuVec(2, 2, 2), 0x21, 1};
    const VuMtx m = At({5, 0, 5});
    BuildingSpawnDebris(&d, brick, m, 0, 1);
    EXPECT_EQ(d.pendingSound, (u32)SFX_IMPACT_STRUCTURE_LARGE_ROCK);
    EXPECT_EQ(d.requestCursor, 0u);  // a sound, no pieces
    BuildingSpawnDebris(&d, brick, m, 0, 3);
    EXPECT_EQ(d.pendingSound, (u32)SFX_IMPACT_STRUCTURE_MED_BRICK);
    EXPECT_EQ(d.pendingLevel, 3u);
    // Level 3 queues four requests, where level 1 gave only a sound; the cursor counts them from
    // 0.
    ASSERT_EQ(d.requestCursor, 4u);
    const u8 kinds[4] = {0, 4, 4, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.requests[i].kind, kinds[i]) << i;
        EXPECT_EQ(d.requests[i].flags, PHYSDEBRIS_QUEUED | 3) << i;
        EXPECT_NEAR(d.requests[i].position.x, 5.0f, 1.9f) << i;
        EXPECT_EQ(d.requests[i].velocity.y, 10.0f) << i;
    }
    // The pending sound is replaced only by a higher level, so level 2 after level 3 leaves it
    // alone, while its own four pieces are still queued and the cursor goes from 4 to 8.
    BuildingSpawnDebris(&d, brick, m, 0, 2);  // a lower level keeps the sound
    EXPECT_EQ(d.pendingSound, (u32)SFX_IMPACT_STRUCTURE_MED_BRICK);
    EXPECT_EQ(d.requestCursor, 8u);
}

}  // namespace
