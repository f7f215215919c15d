#pragma once
// Shared by the PART tests (no renderer header here: the physics kit's
// headers name another VxHSpecial): the engine services replaced by a recorder (two
// scenes of named models, a table of particle effects and sounds, the camera
// distance, every emit, play and draw counted), the PART system set up on a
// pool of the test's own, and type and emitter helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <strings.h>
#include <string>
#include <vector>

#include "game/world/records/partfile.h"
#include "game/world/records/partservices.h"
#include "game/world/records/parttypes.h"
#include "game/world/state/partemitters.h"
#include "game/world/state/partinstances.h"
#include "game/world/state/partsweep.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace parttest {

struct Recorder {
    std::vector<std::string> models[2];  // the World and the Things scene
    std::vector<std::string> particles = {"", "Smoke", "Sparks", "Dust"};  // index 0 is never a type
    std::vector<std::string> sounds = {"Clang", "Thud"};
    f32 cameraDistance = 0.0f;
    int seen = 1;  // what a model draw answers
    int emits = 0, atRate = 0, emitterStarts = 0, emitterStops = 0, emitterReleases = 0, draws = 0, ambient = 0,
        pushes = 0, pops = 0;
    std::map<s32, int> plays;  // sound -> times played
    std::vector<s32> emitted;  // particle types of one-shot effects
};

inline Recorder& R() {
    static Recorder r;
    return r;
}

// Scene tags the fake services know (static, so their addresses fit a
// 32-bit handle word).
alignas(16) inline u8 g_worldScene[16], g_thingsScene[16];
inline VxScene* WorldScene() { return reinterpret_cast<VxScene*>(g_worldScene); }
inline VxScene* ThingsScene() { return reinterpret_cast<VxScene*>(g_thingsScene); }
inline int SceneOf(VxScene* s) { return s == WorldScene() ? 0 : s == ThingsScene() ? 1 : -1; }

// The recorder's services (part_fakes_test.cpp).
PartServices Fakes();

inline std::vector<std::string>& PartWarnings() {
    static std::vector<std::string> w;
    return w;
}

// The PART system on a pool in the memory given, with the fake services.
inline void PartSetup(std::vector<u8>* memory, s32 pool = 64) {
    VxSineTableInit();
    R() = Recorder{};
    R().models[0] = {"crate", "plank", "brick"};
    R().models[1] = {"bolt", "nut"};
    const PartServices f = Fakes();
    PartServicesSet(&f);
    PartSetPhysicsScene(nullptr, 1);
    memory->assign(sizeof(PartInstance) * (size_t)pool + 64, 0);
    u8* cursor = memory->data();
    PartSystemInit(pool, &cursor, memory->data() + memory->size());
    std::memset(GlobalEffectSwitch, 0, sizeof GlobalEffectSwitch);
    PartWarnings().clear();
    VxReportSetSink([](VxReportKind, const char* text) { PartWarnings().push_back(text ? text : ""); });
}

inline void PartTeardown() {
    VxReportSetSink(nullptr);
    PartSetPhysicsScene(nullptr, 1);
    PartServicesDefault();
}

// A type in use in a free slot: one model of the World scene (or the
// "NULL instance"), emitting straight up, no life limit.
inline s32 MakeType(const char* name, u8 list = PART_LIST_LEVEL, bool nullInstance = true) {
    for (s32 i = 0; i < PART_TYPES; ++i) {
        PartType& t = g_parts.types[i];
        if (t.name[0]) continue;
        PartTypeClear(&t);
        std::strncpy(t.name, name, PART_NAME_SIZE);
        t.list = list;
        t.set = list == PART_LIST_GENERAL ? 0 : 1;
        if (nullInstance) {
            std::strcpy(t.modelNames[0], PART_NULL_INSTANCE);
            t.modelIndex[0] = PART_MODEL_NULL;
            t.modelScene[0] = PART_SCENE_WORLD;
            t.flags |= PART_KEEP_OFF_SCREEN;
        } else {
            std::strcpy(t.modelNames[0], "crate");
            t.modelIndex[0] = 0;
            t.modelScene[0] = PART_SCENE_WORLD;
            t.modelSlot[0] = 1;
        }
        PartTypeCountModels(&t);
        t.instanceScale = t.debrisScale = 1.0f;
        t.emitterVelocity = 1.0f;
        t.gravity = -5.0f;
        t.emitsPerSecond = 10.0f;
        t.bounce = 0.75f;
        t.onTime = 1.0f;
        t.trail1Rate = t.trail2Rate = 60.0f;
        t.tint[0] = t.tint[1] = t.tint[2] = 1.0f;
        ++g_parts.typesInUse;
        g_parts.sets[t.set].loaded = g_parts.sets[t.set].active = 1;
        return i;
    }
    return -1;
}

inline void Step(f32 dt, int frames) {
    for (int i = 0; i < frames; ++i) PartUpdate(dt);
}

class PartTest : public ::testing::Test {
protected:
    void SetUp() override { PartSetup(&memory_); }
    void TearDown() override { PartTeardown(); }
    std::vector<u8> memory_;
};

}  // namespace parttest
