// Writes the programcache target's seeds (d3dxcachefuzzinput.h) into the
// folder given.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/d3dx/d3dxcachefuzzinput.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_programcache_seeds OUT_DIR\n");
        return 2;
    }
    for (const auto& [name, bytes] : programcachefuzz::Seeds()) {
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
        // Ends at the first file that fails, leaving the earlier seeds in place. The folder must
        // already exist, because opening an ofstream does not create it.
        if (!out) return 1;
    }
    return 0;
}
