// Writes the seed inputs of the level data target: ini-tree texts made with
// the ini writer (and a few hand-made faults), and Spline.dat images made
// with the spline writer, each behind the mode byte the harness reads first
// (bit 0 a spline image, bit 1 the tree at the top, bit 2 the loaders too).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/shell/initreewriter.h"
#include "game/shell/splinewriter.h"

namespace {

// The mode is a char, so the stream writes it as one raw byte in front of the contents. Zero bytes
// inside a spline image are kept, since a std::string is written by its length.
bool Put(const std::string& folder, const std::string& name, char mode, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << mode << bytes;
    // A failed open also gives false here, because a stream in a failed state ignores the writes
    // and stays failed.
    return (bool)out;
}

std::string Triggers() {
    IniTextWriter w;
    w.Comment("every shape").Begin("Triggers");
    // Indexed by trigger type: types 4 and 5 get a Spline key, the others none. The names match
    // splines in the image that main builds.
    const char* splines[] = {nullptr, nullptr, nullptr, nullptr, "Yard", "Posts", nullptr, nullptr};
    for (int type = 0; type < 8; ++type) {
        // Odd types are tagged "12" and even ones "ab", so both digits and letters appear as tags.
        w.BeginTagged("Trigger", type % 2 ? "12" : "ab")
            .Value("TagString", std::string("t") + std::to_string(type))
            .Value("Type", (f32)type)
            .Value("ActivatorCount", 1.0f)
            .Value("Layers", 1.0f)
            .Value("PosX", 1.5f * type)
            .Value("Rotation", 16384.0f)
            .Value("BoxSizeX", 2.0f)
            .Value("Radius", 3.0f)
            .Value("LineEndZ", 10.0f)
            .Value("SphereSplineRadius", 1.0f);
        if (splines[type]) w.Value("Spline", splines[type]);
        w.End();
    }
    w.End();
    return w.Text();
}

// The second placement sits inside a Group, one level deeper than the first.
std::string Placements() {
    IniTextWriter w;
    w.Begin("Placements")
        .Begin("Placement").Value("TagString", "spawn_a").Value("PosX", -12.5f).Value("Scale", 10.0f)
        .Value("RotY", 128.0f).End()
        .Begin("Group").Begin("Placement").Value("TagString", "spawn_b").Value("PosZ", 40000.0f).End().End()
        .End();
    return w.Text();
}

std::string Speech() {
    IniTextWriter w;
    w.Begin("Speech").Value("Tag", "intro").Value("Sound", "line1").Value("Head", "Wexbolt").Value("Text", "LBL")
        .Value("ActiveTime", 4.0f).End();
    // Raw text goes in after the finished block: a section that ends inside an open string, with
    // neither the quote nor the brace closed.
    w.Raw("Speech @99 { Tag = \"open string");
    return w.Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_leveldata_seeds OUT_DIR\n");
        return 2;
    }
    std::string out = argv[1];
    // Three sizes of spline: four points, one point, and an entry with an empty name and no
    // points.
    std::vector<u8> splines =
        SplineFileImage({{"Yard", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}}, {"Posts", {{1, 2, 3}}}, {"", {}}});
    // Keeps the first 50 bytes, so the image must be at least that long or the range runs past its
    // end.
    std::vector<u8> truncated(splines.begin(), splines.begin() + 50);
    // Mode 4 runs the loaders with the tree at the cursor, 2 builds it at the top without the
    // loaders, and 6 does both. Mode 0 only walks the tree, and 1 reads a spline image.
    bool ok = Put(out, "triggers", 4, Triggers()) && Put(out, "triggers_top", 2, Triggers()) &&
              Put(out, "placements", 4, Placements()) && Put(out, "speech", 6, Speech()) &&
              Put(out, "faults", 0, "} a = 1,b = 2 # c\nv = 1e3 w = -. s = \"x\" Sec @abcdef { n = -.5 } }\nOpen {") &&
              Put(out, "splines", 1, std::string(splines.begin(), splines.end())) &&
              Put(out, "splines_truncated", 1, std::string(truncated.begin(), truncated.end()));
    return ok ? 0 : 1;
}
