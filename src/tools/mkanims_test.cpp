// The robot's generated animations read back through the engine's own
// sampler and pose step: the part matrices they give are the poses they
// were keyed for (the feet on the ground while walking, a fist thrown
// forward in its marked frames, the robot flat on its back at the end of
// its death), and the definition binds them to the player's slots.
#include "tools/mkanims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chardef/charbasewriter.h"
#include "tools/mkchars.h"
#include "tools/mkpeds.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

using mkdata::AnimFile;

constexpr int kArmL = 3, kArmR = 4, kLegL = 5, kLegR = 6;

class AnimReadBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VxSineTableInit();
        static u8* memory = static_cast<u8*>(VxLowHeapAlloc(64 * 1024));
        u8* cursor = memory;
        VxAnimInit(64, &cursor);
    }
    void SetUp() override { Use(mkdata::PlayerAnimFiles(), mkdata::PlayerModelParts()); }
    // A character's files over the skeleton of its model's parts.
    void Use(std::vector<AnimFile> f, const std::vector<mkdata::ModelPart>& parts) {
        files = std::move(f);
        joints.clear(), map.clear();
        for (const mkdata::ModelPart& p : parts) {
            VxSkelJoint j{};
            j.matrix = VxMtxIdentity;
            j.matrix.m[12] = p.at.x, j.matrix.m[13] = p.at.y, j.matrix.m[14] = p.at.z;
            j.parent = VX_SKEL_NO_PARENT;
            joints.push_back(j);
        }
        for (size_t i = 0; i < joints.size(); ++i) map.push_back((u8)i);
        skeleton = VxSkeleton{(s32)joints.size(), joints.data(), nullptr, map.data(), (s32)map.size()};
    }
    void TearDown() override {
        for (u8* p : loaded) VxLowHeapFree(p);
    }
    void* Load(const std::string& name) {
        for (const AnimFile& f : files) {
            if (f.name != name) continue;
            u8* at = static_cast<u8*>(VxLowHeapAlloc(f.bytes.size() + 16));
            loaded.push_back(at);
            std::memcpy(at, f.bytes.data(), f.bytes.size());
            void* image = at;
            return VxAnimFromMemory((u32)f.bytes.size(), &image);
        }
        return nullptr;
    }
    // The parts' matrices in the model at a frame (from 0).
    std::vector<VuMtx> Pose(void* anim, int frame) {
        VxAnimPose pose;
        VxAnimWorkAlloc(&pose);
        VxAnimSample(&pose, anim, (f32)frame + 1.0f, 1, 0.0f, 0, &skeleton, nullptr);
        std::vector<VuMtx> out(joints.size());
        VxAnimPoseToMatrices(&pose, &skeleton, out.data(), anim, nullptr, nullptr, nullptr);
        VxAnimWorkFree(&pose);
        return out;
    }
    // A point of a part (in its own frame) in the model.
    static VxVec Point(const VuMtx& m, f32 x, f32 y, f32 z) {
        return {x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12], x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13],
                x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]};
    }
    std::vector<AnimFile> files;
    std::vector<VxSkelJoint> joints;
    std::vector<u8> map;
    VxSkeleton skeleton{};
    std::vector<u8*> loaded;
};

TEST_F(AnimReadBack, EveryFileIsABlockOfTheRobotsJointsAndTheSameBytesTwice) {
    const std::vector<AnimFile> again = mkdata::PlayerAnimFiles();
    ASSERT_EQ(files.size(), again.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].bytes, again[i].bytes) << files[i].name;
        void* anim = Load(files[i].name);
        ASSERT_NE(anim, nullptr) << files[i].name;
        EXPECT_EQ(VxAnimJointCount(anim), (int)joints.size()) << files[i].name;
        EXPECT_GE(VxAnimLength(anim), 8.0f) << files[i].name;
    }
}

TEST_F(AnimReadBack, TheStandingPosesKeepTheFeetOnTheGroundAndThePartsTogether) {
    // The bottom of each leg stays at the ground while the legs swing; the
    // rotations stay rotations (unit rows).
    for (const char* name : {"idle", "walk", "run", "jump_land"}) {
        void* anim = Load(name);
        ASSERT_NE(anim, nullptr) << name;
        for (int f = 0; f < (int)VxAnimLength(anim); ++f) {
            const std::vector<VuMtx> m = Pose(anim, f);
            const f32 footL = Point(m[kLegL], 0.0f, -0.6f, 0.0f).y, footR = Point(m[kLegR], 0.0f, -0.6f, 0.0f).y;
            EXPECT_NEAR(std::min(footL, footR), 0.0f, 0.02f) << name << " frame " << f;
            for (const VuMtx& j : m)
                EXPECT_NEAR(j.m[4] * j.m[4] + j.m[5] * j.m[5] + j.m[6] * j.m[6], 1.0f, 0.01f) << name << " " << f;
        }
    }
    // Walking swings the left foot forward (the model's -z) at the start,
    // back half a cycle later.
    void* walk = Load("walk");
    EXPECT_LT(Point(Pose(walk, 0)[kLegL], 0.0f, -0.6f, 0.0f).z, -0.3f);
    EXPECT_GT(Point(Pose(walk, 12)[kLegL], 0.0f, -0.6f, 0.0f).z, 0.3f);
}

TEST_F(AnimReadBack, ASwingThrowsItsFistForwardInItsMarkedFrames) {
    const std::vector<mkdata::SwingMark> swings = mkdata::PlayerSwings();
    ASSERT_GE(swings.size(), 3u);
    for (const mkdata::SwingMark& s : swings) {
        void* anim = Load(s.anim);
        ASSERT_NE(anim, nullptr) << s.anim;
        EXPECT_EQ((int)VxAnimLength(anim), s.frames);
        const int arm = std::string(s.fist) == "LEFTFIST" ? kArmL : kArmR;
        // At the guard the fist is near the body; in the marked frames the
        // arm's point (its locator, the part's origin) is well out in front.
        const f32 guard = Pose(anim, 0)[arm].m[14];
        for (int f = s.first; f <= s.last; ++f) {
            const f32 z = Pose(anim, f)[arm].m[14];
            EXPECT_LT(z, guard - 0.3f) << s.anim << " frame " << f;
            EXPECT_LT(z, -0.6f) << s.anim << " frame " << f;
        }
        EXPECT_GT(Pose(anim, s.frames - 1)[arm].m[14], -0.6f) << s.anim << ": back to the guard";
    }
}

TEST_F(AnimReadBack, TheDeathEndsFlatOnTheBackAndTheDefinitionBindsTheSlots) {
    void* die = Load("die");
    ASSERT_NE(die, nullptr);
    const std::vector<VuMtx> last = Pose(die, (int)VxAnimLength(die) - 1);
    const VxVec head = Point(last[2], 0.0f, 0.0f, 0.0f);
    EXPECT_LT(head.y, 0.6f);
    EXPECT_GT(head.z, 2.0f);  // behind where it stood

    CharDefWriter w;
    w.Character("Robot");
    mkdata::PlayerAnimDefinition(&w);
    w.EndCharacter();
    const std::string text = w.Text();
    for (const char* slot : {"idle", "walk", "run", "jump_launch", "jump_cycle", "jump_land", "punchcombo1",
                             "punchcombo2a", "punchcombo3a", "transformintovehicle", "transformoutofvehicle",
                             "recoil1", "death1"})
        EXPECT_NE(text.find(std::string("ANIMGROUP ") + slot + "\n"), std::string::npos) << slot;
    EXPECT_NE(text.find("ACTIVATEPOI RightFist 6 9 GENERAL RIGHTFIST NORMALMIN"), std::string::npos) << text;
    // Every animation the definition names is a file of the set.
    for (const AnimFile& f : files) EXPECT_NE(text.find(" " + f.name + "\n"), std::string::npos) << f.name;
}

// The civilian's animations over its own six parts: walking and running
// swing its feet forward and back half a cycle apart (running further)
// with a foot on the ground, standing keeps its feet together under it,
// and its definition binds the crowd's three groups to these files alone.
class PedAnimReadBack : public AnimReadBack {
protected:
    void SetUp() override { Use(mkdata::PedestrianAnimFiles(), mkdata::PedestrianModelParts()); }
    static constexpr int kPedLegL = 4, kPedLegR = 5;
    f32 FootZ(void* anim, int frame, int leg) { return Point(Pose(anim, frame)[leg], 0.0f, -0.45f, 0.0f).z; }
};

TEST_F(PedAnimReadBack, TheCivilianWalksRunsAndStandsOnItsFeet) {
    ASSERT_EQ(files.size(), 3u);
    const struct {
        const char* name;
        f32 swing;  // the least reach of a foot either way
    } cases[] = {{"ped_walk", 0.2f}, {"ped_run", 0.45f}, {"ped_standing", 0.0f}};
    for (const auto& c : cases) {
        void* anim = Load(c.name);
        ASSERT_NE(anim, nullptr) << c.name;
        ASSERT_EQ(VxAnimJointCount(anim), (int)joints.size()) << c.name;
        const int frames = (int)VxAnimLength(anim);
        f32 reach = 0.0f;
        for (int f = 0; f < frames; ++f) {
            const std::vector<VuMtx> m = Pose(anim, f);
            const f32 footL = Point(m[kPedLegL], 0.0f, -0.45f, 0.0f).y, footR = Point(m[kPedLegR], 0.0f, -0.45f, 0.0f).y;
            EXPECT_NEAR(std::min(footL, footR), 0.0f, 0.02f) << c.name << " frame " << f;
            reach = std::max(reach, std::fabs(FootZ(anim, f, kPedLegL)));
        }
        if (c.swing == 0.0f) {
            EXPECT_LT(reach, 0.01f) << c.name;
            continue;
        }
        EXPECT_GT(reach, c.swing) << c.name;
        // The left foot forward (the model's -z) at the start, back half a
        // cycle on, the right one the other way.
        EXPECT_LT(FootZ(anim, 0, kPedLegL), -c.swing) << c.name;
        EXPECT_GT(FootZ(anim, frames / 2, kPedLegL), c.swing) << c.name;
        EXPECT_GT(FootZ(anim, 0, kPedLegR), c.swing) << c.name;
    }
    const std::string text = mkdata::PedestrianCreaturesCfg("Ped_civvy");
    for (const char* group : {"walk", "run", "standing"}) {
        const std::string line = std::string("ANIMENTRY ") + group + " ped_" + group + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
    EXPECT_EQ(text.find(" noload"), std::string::npos) << text;
}

}  // namespace
