#pragma once
// Instances under test: a character loaded from a pack written by the test,
// a stand-in jointed object for its LOD scenes (a chain of joints, one
// locator per joint), and animations whose root moves by one unit a frame,
// so a pose shows the frame it sampled.
#include <string>
#include <utility>
#include <vector>

#include "chardef/charbase_testkit.h"
#include "chardef/charbaseinstance.h"
#include "chardef/charbasepose.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxanim/animwriter.h"

namespace cdtest {

// The stand-in object every LOD scene describes as: `joints` joints in a
// chain (joint i + 1 hangs from joint i), joint identifiers mapped one to
// one, one locator per joint.
struct StandInObject {
    int joints = 2;
    int locators = 2;
    std::vector<VxSkelJoint> records;
    std::vector<u8> map;
    std::vector<std::pair<int, int>> draws;  // (layer count, first layer) per draw
    std::vector<const VuMtx*> drawJoints;
    int drawFlag = -1;
    void Build(int n) {
        joints = n;
        records.assign((size_t)n, VxSkelJoint{});
        map.assign((size_t)n, 0);
        for (int i = 0; i < n; ++i) {
            records[(size_t)i].matrix = VxMtxIdentity;
            records[(size_t)i].parent = i == 0 ? VX_SKEL_NO_PARENT : (u8)(i - 1);
            map[(size_t)i] = (u8)i;
        }
    }
};
inline StandInObject& Obj() {
    static StandInObject o;
    return o;
}

inline const CharJointObjHooks& StandInHooks() {
    static CharJointObjHooks h = [] {
        CharJointObjHooks x = {};
        x.describe = [](void* scene, CharJointObj* out) -> int {
            if (!scene) return 0;
            StandInObject& o = Obj();
            out->skeleton = {o.joints, o.records.data(), nullptr, o.map.data(), (s32)o.map.size()};
            out->locatorCount = o.locators;
            out->boundsMin[0] = -1, out->boundsMin[1] = 0, out->boundsMin[2] = -1;
            out->boundsMax[0] = 1, out->boundsMax[1] = 4, out->boundsMax[2] = 1;
            return 1;
        };
        x.locatorMatrix = [](void*, int locator, const VuMtx* joints, VuMtx* out) { *out = joints[locator]; };
        x.setDrawFlag = [](void*, u8 flag) { Obj().drawFlag = flag; };
        x.draw = [](void*, const VuMtx*, int n, const s32* layers, const VuMtx* joints, VxAnimValues**) -> int {
            Obj().draws.push_back({n, layers[0]});
            Obj().drawJoints.push_back(joints);
            return 1;
        };
        return x;
    }();
    return h;
}

// A two-joint block of `frames` frames whose root x is base + (frame - 1)
// and whose second joint sits one unit above the root.
inline std::vector<u8> MovingAnim(u16 frames, f32 base = 0.0f) {
    namespace aw = animwriter;
    aw::Block b;
    b.tag = VX_ANIM_TAG_ANI5;
    b.frameCount = frames;
    b.keyCount = frames;
    std::vector<f32> x;
    for (int k = 0; k < frames; ++k) x.push_back(base + (f32)k);
    aw::Joint root;
    root.mask = VX_ANIM_HAS_TRANSLATION;
    root.t[0] = aw::Encode(x, VX_ANIM_CODE_WORD16);
    root.t[1] = aw::Encode(std::vector<f32>((size_t)frames, 0.0f), VX_ANIM_CODE_WORD16);
    root.t[2] = root.t[1];
    aw::Joint child;
    child.mask = VX_ANIM_HAS_TRANSLATION;
    child.t[0] = root.t[1];
    child.t[1] = aw::Encode(std::vector<f32>((size_t)frames, 1.0f), VX_ANIM_CODE_WORD16);
    child.t[2] = root.t[1];
    b.joints = {root, child};
    return aw::WriteBlock(b);
}

inline std::vector<u8> Bundle(const std::vector<std::pair<std::string, std::vector<u8>>>& members) {
    std::vector<testsupport::BundleItem> items;
    for (const auto& m : members) items.push_back({m.first, m.second, 16, 0});
    return testsupport::BuildBundle(items);
}

// The default pose the samplers start from, made once as the start-up does.
inline void DefaultPoseOnce() {
    static u8* poseMemory = [] {
        u8* m = static_cast<u8*>(VxLowHeapAlloc(64 * 1024));
        u8* c = m;
        VxAnimInit(256, &c);
        return m;
    }();
    (void)poseMemory;
}

class InstanceTest : public CharbaseTest {
protected:
    void SetUp() override {
        CharbaseTest::SetUp();
        DefaultPoseOnce();
        Obj() = StandInObject{};
        Obj().Build(2);
        charbaseSetJointObjHooks(&StandInHooks());
    }
    void TearDown() override {
        charbaseSetJointObjHooks(nullptr);
        CharbaseTest::TearDown();
    }
    // Reads the definition, writes its pack (the scene member and the
    // animations) and loads it.
    AnimSet* LoadSet(const std::string& def, const std::string& folder, const std::string& name,
                     std::vector<std::pair<std::string, std::vector<u8>>> members) {
        AnimSet* set = Parse(name + ".def", def);
        if (!set) return nullptr;
        members.push_back({name + "_pc.ghg", std::vector<u8>(64, 1)});
        PutBytes(folder + "/" + name + "_PC.pak", Bundle(members));
        charbaseLoadAnims(set, &cursor_, memory_ + kMemoryBytes, nullptr);
        return set;
    }
};

}  // namespace cdtest
