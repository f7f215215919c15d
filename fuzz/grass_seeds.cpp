// Writes the grass target's seeds with the grass file's own writer: a file
// of a wind, a faded static and an individual clump, an empty one, and cuts
// of the first (which the reader refuses).
#include <cstdio>
#include <string>
#include <vector>

#include "game/editors/grassfuzzinput.h"
#include "testsupport/pakwriter.h"

namespace {

bool Put(const std::string& dir, const std::string& name, const std::vector<u8>& bytes) {
    return !bytes.empty() && testsupport::WriteFileBytes(dir + "/" + name, testsupport::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_grass_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<GrassFileClump> clumps = {grassfuzz::Sample(0, "grass01", GRASS_MODE_WIND, 6),
                                                grassfuzz::Sample(1, "a_very_long_grass_object_name", GRASS_MODE_FADED, 4),
                                                grassfuzz::Sample(2, "flower", GRASS_MODE_INDIVIDUAL, 5)};
    const std::vector<u8> full = GrassFileWriteBytes(clumps);
    bool ok = Put(dir, "good_clumps", full) && Put(dir, "good_empty", GrassFileWriteBytes({}));
    for (size_t cut : {(size_t)6, full.size() / 2, full.size() - 1})
        ok = ok && Put(dir, "cut_" + std::to_string(cut), std::vector<u8>(full.begin(), full.begin() + (long)cut));
    return ok ? 0 : 1;
}
