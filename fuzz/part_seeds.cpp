// Writes the PART target's seeds with the PART file's own writer: a level
// list of three types and three emitters in the current version and in
// versions 12, 8, 4 and 1, an empty general list, and cuts of the first
// (which the reader refuses).
#include <cstdio>
#include <string>
#include <vector>

#include "game/world/records/partfuzzinput.h"
#include "testsupport/pakwriter.h"

namespace {

bool Put(const std::string& dir, const std::string& name, const std::vector<u8>& bytes) {
    return !bytes.empty() && testsupport::WriteFileBytes(dir + "/" + name, testsupport::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_part_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    PartFileImage level;
    level.types = {partfuzz::Sample(0, "Crate_Debris"), partfuzz::Sample(1, "Chip"),
                   partfuzz::Sample(2, "a_sixteen_chars_")};
    level.emitters = {partfuzz::Emitter(0, "Chip"), partfuzz::Emitter(1, "Crate_Debris"), partfuzz::Emitter(2, "None")};
    const std::vector<u8> full = PartFileWriteBytes(level);
    bool ok = Put(dir, "good_level", full) && Put(dir, "good_general_empty", PartFileWriteBytes(PartFileImage{}));
    for (s32 v : {12, 8, 4, 1}) ok = ok && Put(dir, "good_version_" + std::to_string(v), PartFileWriteBytes(level, v));
    for (size_t cut : {(size_t)6, full.size() / 2, full.size() - 1})
        ok = ok && Put(dir, "cut_" + std::to_string(cut), std::vector<u8>(full.begin(), full.begin() + (long)cut));
    return ok ? 0 : 1;
}
