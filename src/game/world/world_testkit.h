#pragma once
// Shared by the world folder's tests: the shell put back as the program
// starts, a main heap, a data folder of the test's own with a level folder
// "lvl", level scenes whose named objects are the models a test declares,
// point lists read from a written "\Spline.dat", and a physics world on a
// kit heap of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/shell/leveldata.h"
#include "game/shell/levelfolders.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/splinefile.h"
#include "game/shell/splinewriter.h"
#include "game/shell/worldhooks.h"
#include "game/world/managers/physdebris.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physobjowner.h"
#include "game/world/records/physobjtypewriter.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/osfile.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxmath/vxtrig.h"

namespace worldtest {

// The models the level's scenes hold, by name (case-blind).
inline std::set<std::string>& Models() {
    static std::set<std::string> models;
    return models;
}
inline std::string Upper(std::string s) {
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}
// A found model: the handle's contents are never read by the tests' draws.
alignas(16) inline u8 g_modelHandle[16];
inline int g_sceneMark;

inline ShellSpecial FindModel(VxScene*, const char* name, u32) {
    return name && Models().count(Upper(name)) ? static_cast<ShellSpecial>(g_modelHandle) : nullptr;
}

class WorldTest : public ::testing::Test {
protected:
    static constexpr u32 kHeap = 48u << 20;
    static constexpr size_t kKitHeap = 16u << 20;

    void SetUp() override {
        shelltest::ResetShellState();
        VxSineTableInit();
        heap_ = new shelltest::Heap(kHeap);
        dir_ = std::filesystem::temp_directory_path() /
               ("bm_world_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "lvl");
        OsPathCacheFlush();
        VxFileSetDataPath(dir_.c_str());
        LevelDataSetDataPath("lvl");
        LevelScenesClear();
        LevelScenesAdd(reinterpret_cast<VxScene*>(&g_sceneMark));
        SplineFileClear();
        Models().clear();
        ShellRenderHooks r{};
        r.specialFindFlags = FindModel;
        ShellSetRenderHooks(&r);
        ResetWorld();
    }

    void TearDown() override {
        ResetWorld();
        SplineFileClear();
        LevelScenesClear();
        if (kit_) {
            VX_UNPOISON(kit_, kKitHeap);
            OsLowMemRelease(kit_, kKitHeap);
        }
        delete heap_;
        std::filesystem::remove_all(dir_);
        VxWarningHook = nullptr;
    }

    static void ResetWorld() {
        g_physMan = nullptr;
        g_physManData = nullptr;
        g_physObjTypes = nullptr;
        PhysWorldSet(nullptr);
        PhysObjClearOwnerOps();
        PhysObjSetWorldOps(nullptr);
        ImpactDefsClear();
        PhysContactPoolReset();
        g_physDebris->Reset();
        for (u32& b : g_physDebris->usedBits) b = 0;
        g_physDebris->usedCount = 0;
        for (PhysDebrisRequest& q : g_physDebris->requests) q.flags = 0;
        GameFrameTime = 1.0f / 32.0f;
        FrameTime256 = 8;
    }

    // A physics world on a kit heap of the test's own.
    RigoScene* MakeWorld(s32 capacity = 400) {
        kit_ = static_cast<u8*>(OsLowMemReserve(kKitHeap));
        EXPECT_NE(kit_, nullptr);
        kitCursor_ = kit_;
        kitEnd_ = kit_ + kKitHeap;
        EXPECT_EQ(RigoHeapInit(&kitCursor_, &kitEnd_), 0);
        RigoScene* w = new RigoScene(capacity);
        PhysWorldSet(w);
        return w;
    }

    // A flat static ground 200 x 200 whose top is y = 0.
    static void AddGround(RigoScene* w) {
        BoxGeom* g = new BoxGeom(100.0f, 0.5f, 100.0f);
        VuMtx at = VxMtxIdentity;
        at.SetTrans(VuVec(0.0f, -0.5f, 0.0f));
        g->SetTransform(at);
        StaticWorld* s = new StaticWorld();
        s->AddGeom(g);
        w->staticWorld = s;
    }

    // The shell's world table with the physics scene the world publishes.
    static void PublishScene() {
        ShellWorldHooks w{};
        w.physicsScene = [] { return PhysWorldGet(); };
        ShellSetWorldHooks(&w);
    }

    // A box body of the world at a point, with a record of its own (kind,
    // energy 100 of 100); the records go with the test.
    RigidBody* AddBox(RigoScene* w, VuVec at, f32 half, f32 mass = 10.0f, u32 kind = PHYSOBJ_KIND_MANAGED) {
        RigidBody* b = RigidBody::CreateBox(mass, VuVec(half, half, half));
        VuMtx m = VxMtxIdentity;
        m.SetTrans(at);
        b->SetTransform(m);
        w->AddBody(b);
        boxRecords_.emplace_back(new PhysObj{});
        PhysObj* o = boxRecords_.back().get();
        o->Init(b, kind, 217, nullptr);
        o->maxEnergy = 100;
        o->energy = 100.0f;
        b->userWord = reinterpret_cast<uintptr_t>(o);
        return b;
    }

    void AddModel(const std::string& name) { Models().insert(Upper(name)); }

    // The level's point lists, as "\Spline.dat" gives them.
    void SetPointLists(const std::vector<SplineWriterEntry>& lists) {
        image_ = SplineFileImage(lists);
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileRead(image_.data(), image_.size(), &cursor, g_mainHeapEnd));
        g_heapCursor = cursor;
    }

    // One placed object: its position and an unturned frame.
    static std::vector<VxVec> Placed(VxVec p) {
        return {p, {p.x + 1, p.y, p.z}, {p.x, p.y + 1, p.z}, {p.x, p.y, p.z + 1}};
    }

    void WriteTypes(const std::vector<PhysObjTypeSpec>& types) {
        ASSERT_EQ(PhysObjTypesSave("lvl\\PhysObjTypes", types), 1);
        OsPathCacheFlush();
    }

    // The level folder's cache file, whatever case the file layer gave its
    // name; empty when there is none.
    std::filesystem::path CachePath() const {
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "lvl"))
            if (Upper(e.path().filename().string()) == "NEWPHYSOBJ.DAT") return e.path();
        return {};
    }
    bool CacheExists() const { return !CachePath().empty(); }
    void RemoveCache() const {
        if (CacheExists()) std::filesystem::remove(CachePath());
        OsPathCacheFlush();
    }

    // The manager made as the level loader makes it, and its load job.
    PhysMan* MakeManager() {
        void* mem = LevelHeapAlloc(sizeof(PhysMan), true);
        PhysMan* m = new (mem) PhysMan(LevelHeapCursorAddress(), LevelHeapEndAddress());
        LoadLevelAreas(m->data);
        return m;
    }

    std::vector<std::string> Warnings() const { return shelltest::g_warnings; }

    shelltest::Heap* heap_ = nullptr;
    std::filesystem::path dir_;
    std::vector<u8> image_;
    u8* kit_ = nullptr;
    std::vector<std::unique_ptr<PhysObj>> boxRecords_;
    VxPtr32<u8> kitCursor_;
    VxPtr32<u8> kitEnd_;
};

}  // namespace worldtest
