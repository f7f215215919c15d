#pragma once
// Shared by the event modules' tests: the module test fixture over the
// level data (splines the test writes), and a module that records what it
// is told, standing in for an actor or any linked module.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/missions/base/missionmessage.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/splinefile.h"

namespace eventtest {

using namespace moduletest;

constexpr u32 kCreatureType = 0x35e98724;  // answers as an actor in these tests

inline std::vector<std::string> g_told;        // "hash" of commands without text, "spawn x z" of spawn messages
inline std::vector<Creature> g_spawnedPool(32);
inline bool g_growGroup = false;               // each spawn message adds a member to the group

class TellingModule : public MissionModule {
public:
    void Command(const char* text, u32 hash, int first) override {
        (void)first;
        VxVec at;
        if (text && HashFromAtLiteral(text) == MISSION_SPAWN_AT_KEY && MissionSpawnAtRead(text, &at, nullptr)) {
            g_told.push_back("spawn " + std::to_string((int)at.x) + " " + std::to_string((int)at.z));
            if (g_growGroup)
                for (Creature*& m : g_group.members)
                    if (!m) {
                        m = &g_spawnedPool[g_told.size() % g_spawnedPool.size()];
                        break;
                    }
            return;
        }
        char b[16];
        std::snprintf(b, sizeof b, "%08x", hash);
        g_told.push_back(b);
    }
};

class EventTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        InstallFakeHud();
        g_told.clear();
        g_growGroup = false;
    }
    // Level splines of the given names and points.
    void Splines(const std::vector<SplineWriterEntry>& s) {
        WriteSplines(s);
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        g_heapCursor = cursor;  // the splines stay while the test allocates
    }
    MissionModule* Teller(const char* name) { return Create<MissionModule>(kCreatureType, name); }

    MissionModuleClass telling{kCreatureType, "TellingModule", MissionModuleConstructIn<TellingModule>};
};

// Physics objects the test places: box bodies on a kit heap of the test's
// own, each with its record.
class BodyKit {
public:
    BodyKit() {
        kit_ = static_cast<u8*>(OsLowMemReserve(kKitHeap));
        EXPECT_NE(kit_, nullptr);
        cursor_ = kit_;
        end_ = kit_ + kKitHeap;
        EXPECT_EQ(RigoHeapInit(&cursor_, &end_), 0);
    }
    ~BodyKit() {
        for (RigidBody* b : bodies_) delete b;
        if (kit_) {
            VX_UNPOISON(kit_, kKitHeap);
            OsLowMemRelease(kit_, kKitHeap);
        }
    }
    // A body at a point with a record of that energy (of 400).
    RigidBody* Body(const VxVec& at, f32 energy) {
        RigidBody* b = RigidBody::CreateBox(10.0f, VuVec(0.5f, 0.5f, 0.5f));
        bodies_.push_back(b);
        Move(b, at);
        records.push_back(std::make_unique<PhysObj>());
        PhysObj* o = records.back().get();
        o->Init(b, PHYSOBJ_KIND_MANAGED, 217, nullptr);
        o->maxEnergy = 400;
        o->energy = energy;
        b->userWord = reinterpret_cast<uintptr_t>(o);
        return b;
    }
    static void Move(RigidBody* b, const VxVec& at) {
        VuMtx m = VxMtxIdentity;
        m.SetTrans(at);
        b->SetTransform(m);
    }
    std::vector<std::unique_ptr<PhysObj>> records;

private:
    static constexpr size_t kKitHeap = 1u << 20;
    u8* kit_ = nullptr;
    VxPtr32<u8> cursor_, end_;
    std::vector<RigidBody*> bodies_;
};

}  // namespace eventtest
