// Writes the bridge target's seeds with the bridge file's own writer: a file
// of three bridges, an empty one, and cuts of the first (which the reader
// refuses).
#include <cstdio>
#include <string>
#include <vector>

#include "game/editors/bridgefuzzinput.h"
#include "testsupport/pakwriter.h"

namespace {

bool Put(const std::string& dir, const std::string& name, const std::vector<u8>& bytes) {
    return !bytes.empty() && testsupport::WriteFileBytes(dir + "/" + name, testsupport::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bridge_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const BridgeFileEntry entries[3] = {bridgefuzz::Sample(0, "plank01", "post01"),
                                        bridgefuzz::Sample(1, "a_very_long_plank_object_name", ""),
                                        bridgefuzz::Sample(2, "", "post02")};
    const std::vector<u8> full = BridgeFileWriteBytes(entries, 3);
    bool ok = Put(dir, "good_bridges", full) && Put(dir, "good_empty", BridgeFileWriteBytes(nullptr, 0));
    for (size_t cut : {(size_t)4, full.size() / 2, full.size() - 1})
        ok = ok && Put(dir, "cut_" + std::to_string(cut), std::vector<u8>(full.begin(), full.begin() + (long)cut));
    return ok ? 0 : 1;
}
