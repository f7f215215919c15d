// Writes the texanim target's seeds: lists and scripts as the game's data
// holds them, loose and bundled, using every keyword, and a few past the
// limits.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The mode goes out as a single raw byte in front of the text, so 0x06 is one byte and not digits.
bool Put(const std::string& dir, const std::string& name, char mode, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << mode << text;
    return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_texanim_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The list names four scripts, but all carries only three texts behind it, so missing.tas is
    // left without one.
    const std::string list = "s1.tas\ns2.tas\ns3.tas\nmissing.tas\n";
    const std::string blink = "scriptname Blink\nrate 10 5\nstart:\ntex 0\nwait 30\ntexr 1 3\nwait 15\ngoto start\n";
    const std::string loops =
        "scriptname Loops\nxdef Reset\nrepeat 3\ntexadj 1\nwait 2\nrepend\nuntiltex 3\ngosub sub\nbtex 2 == done\n"
        "on 1\ntexadjr -1 1\noff 1\ntex 2\ndone:\nxref Reset\nend\nsub:\ntex 1\nret\n";
    std::string deep = "scriptname Deep\n";
    // Twenty nested repeats of 2 around one tex would make 2^20 = 1,048,576 passes if each level
    // ran in full.
    for (int i = 0; i < 20; ++i) deep += "repeat 2\n";
    deep += "tex 9\n";
    for (int i = 0; i < 20; ++i) deep += "repend\n";
    std::string labels = "scriptname Labels\n";
    // Each label is followed by a jump to itself, so the script has 70 labels and 70 jumps to
    // resolve.
    for (int i = 0; i < 70; ++i) labels += "l" + std::to_string(i) + ":\ngoto l" + std::to_string(i) + "\n";
    const std::string all = list + "\n@@\n" + blink + "\n@@\n" + loops + "\n@@\n" + deep;
    // The first two seeds hold the same text and differ only in bit 0 of the mode. Spin jumps back
    // to its label without a wait, so the script never pauses by itself.
    const bool ok = Put(dir, "loose", 0x06, all) && Put(dir, "bundle", 0x07, all) &&
                    Put(dir, "labels", 0x00, "s1.tas\n\n@@\n" + labels) &&
                    Put(dir, "spin", 0x02, "s1.tas\n\n@@\nscriptname Spin\nx:\ngoto x\n");
    return ok ? 0 : 1;
}
