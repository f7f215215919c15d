// Writes the seeds of the physics block target into the folder given: blocks
// from the block writer with their pointer words as offsets from the start.
#include <cstdio>
#include <fstream>
#include <string>

#include "gameapi/rigosdk/engine/blockfuzzinput.h"
#include "gameapi/rigosdk/engine/rigoscenewrite.h"

namespace {

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

bool Put(const std::string& dir, const std::string& name, const RigoPhysicsDesc& d) {
    RigoPhysicsBytes w = RigoPhysicsBlockWrite(d);
    // Changes the block's bytes in place at the listed slots, so it has to run before the write
    // below.
    RigoBlockFuzzOffsets(w.bytes.data(), w.slots);
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(w.bytes.data()), (std::streamsize)w.bytes.size());
    // An ofstream does not create folders: if dir is absent the open fails, the write does nothing
    // and this returns false.
    return (bool)f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_physblock_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    RigoPhysicsDesc ground;
    ground.placements = {At(0, -1, 0), At(7, 2, 0)};
    ground.geoms = {{RIGO_GEOM_BOX, 0, -1, 0, 0, 50, 1, 50}, {RIGO_GEOM_BOX, 0, -1, 1, 0, 2, 2, 10}};
    // With &= the call is made whatever ok holds, so one failed seed does not keep the later ones
    // from being written.
    ok &= Put(dir, "seed_static_boxes", ground);
    RigoPhysicsDesc props = ground;
    // The copy keeps ground's placements as 0 and 1, so the two added here become 2 and 3; new
    // ones belong at the end to leave those indices alone.
    props.placements.push_back(At(0, 3, 0));
    props.placements.push_back(At(0, 0.5f, 0));
    props.geoms.push_back({RIGO_GEOM_BOX, 0, 0, -1, 0, 0.5f, 0.5f, 0.5f});
    props.geoms.push_back({RIGO_GEOM_SPHERE, 0, 1, -1, 0, 0.5f, 0, 0});
    props.geoms.push_back({RIGO_GEOM_CAPSULE, 0, 1, 3, 0, 0.4f, 1.0f, 0.4f});
    props.bodies = {{"crate", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, 10.0f, -1, 2}, {"pole", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, 5.0f, -1, 2},
                    {"kept", RIGO_BODY_DYNAMIC, 1.0f, -1, -1}, {"lift", RIGO_BODY_PLATFORM, 1.0f, -1, -1}};
    ok &= Put(dir, "seed_props", props);
    RigoPhysicsDesc old = props;
    old.version = 11;
    // Index 2 is "kept" in the list above, so reordering props.bodies would put the plain 1 on
    // another body.
    old.bodies[2].flags = 1;
    ok &= Put(dir, "seed_old_flags", old);
    return ok ? 0 : 1;
}
