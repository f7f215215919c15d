// Writes the rtledit target's seeds: the sample light set (a chain of two
// alternate settings, a light past a gap) under runs of editor operations,
// and a set whose alternate lies in front of its parent.
#include <cstdio>
#include <string>
#include <vector>

#include "gameapi/rtl/rtleditfuzzinput.h"
#include "testsupport/pakwriter.h"

namespace {

// Operation bytes: light index in bits 2-5 (bit 7 adds 64), the kind in bits 0-1.
constexpr u8 Op(int kind, int light) { return (u8)((light & 15) << 2 | kind); }

bool Put(const std::string& dir, const std::string& name, const std::vector<u8>& ops, const RtlLightSet& set) {
    static std::vector<u8> image(sizeof(RtlLightSet));
    const u32 n = LightSetWriteImage(&set, RTL_VERSION, image.data(), (u32)image.size());
    testsupport::Bytes b(1, (u8)ops.size());
    b.insert(b.end(), ops.begin(), ops.end());
    b.insert(b.end(), image.begin(), image.begin() + n);
    return testsupport::WriteFileBytes(dir + "/" + name, b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_rtledit_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    static RtlLightSet set;
    RtlFuzzSampleSet(&set);
    bool ok = Put(dir, "delete_parent", {Op(3, 3), Op(0, 3)}, set) &&
              Put(dir, "add_alternates", {Op(2, 1), Op(1, 0), Op(1, 0), Op(2, 0), Op(0, 1)}, set) &&
              Put(dir, "delete_alternate", {Op(0, 4), Op(0, 0), Op(1, 0)}, set);
    // 3's alternate lies in front of it: 1, then 4.
    static RtlLightSet front;
    RtlFuzzSampleSet(&front);
    front.lights[3].firstAlternate = 1;
    front.lights[1].parent = 3;
    front.lights[1].firstAlternate = 4;
    front.lights[4].parent = 1;
    front.lights[4].firstAlternate = front.lights[5].parent = RTL_NO_LINK;
    ok = ok && Put(dir, "alternate_in_front", {Op(0, 3), Op(0, 0)}, front);
    return ok ? 0 : 1;
}
