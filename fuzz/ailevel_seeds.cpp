// Writes the ailevel target's seeds: whole packs (the fixed level with its
// list and scripts, one without an image, one whose list names a missing
// script) and script lists (plain, with names too long, with too many).
#include <cstdio>
#include <string>

#include "ai/ailevelfuzzinput.h"

namespace {

bool Put(const std::string& dir, const std::string& name, u8 mode, const testsupport::Bytes& bytes) {
    testsupport::Bytes b(1, mode);
    b.insert(b.end(), bytes.begin(), bytes.end());
    return testsupport::WriteFileBytes(dir + "/" + name, b);
}
testsupport::Bytes Text(const std::string& s) { return testsupport::Bytes(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_ailevel_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string many;
    for (int i = 0; i < 140; ++i) many += "s" + std::to_string(i) + "\n";
    const std::string fixed = AiFuzzFixedScript();
    const testsupport::Bytes noImage = testsupport::BuildBundle(
        {{"script.txt", Text("a\n"), 0, 0}, {"a.scp", Text(fixed), 0, 0}});
    const bool ok = Put(dir, "pack", 0, ailevelfuzz::PackOf("a\nb\n")) && Put(dir, "pack_no_image", 0, noImage) &&
                    Put(dir, "pack_missing_script", 0, ailevelfuzz::PackOf("a\nnothere\n")) &&
                    Put(dir, "list", 1, Text("; scripts\na\nb\n")) &&
                    Put(dir, "list_long_names", 1, Text("a_name_far_longer_than_nineteen\nb\n")) &&
                    Put(dir, "list_many", 1, Text(many + "a\n"));
    return ok ? 0 : 1;
}
