// Writes the texload target's seeds with the DDS writer: 32-bit ARGB
// textures with and without their mip chains, a long thin one, A8L8 and
// DXT1 textures, a cube (which the 2D load refuses), and a good texture
// given no room for its record.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vxddswriter.h"

namespace {

using ddswriter::Bytes;

bool Put(const std::string& dir, const std::string& name, u8 room, const Bytes& dds) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put((char)room);
    out.write(reinterpret_cast<const char*>(dds.data()), (std::streamsize)dds.size());
    return (bool)out;
}

std::vector<u32> Texels(u32 count) {
    std::vector<u32> t(count);
    for (u32 i = 0; i < count; ++i) t[i] = 0xFF000000u | (i * 0x10305u);
    return t;
}

// A header of the given layout followed by the bytes of its levels.
Bytes Plain(ddswriter::Pixels pixels, u32 width, u32 height, u32 levels) {
    ddswriter::Header h;
    h.width = width, h.height = height, h.levels = levels, h.pixels = pixels;
    Bytes b = ddswriter::HeaderBytes(h);
    for (u32 l = 0, w = width, ht = height; l < levels; ++l, w = w > 1 ? w / 2 : 1, ht = ht > 1 ? ht / 2 : 1) {
        const u32 n = ddswriter::LevelSize(pixels, w, ht);
        for (u32 i = 0; i < n; ++i) b.push_back((u8)(i * 13 + l));
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: texload_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<u32> faces[6] = {Texels(16), Texels(16), Texels(16), Texels(16), Texels(16), Texels(16)};
    const Bytes chain = ddswriter::Argb(8, 8, Texels(64), ddswriter::FullChain(8, 8));
    const bool ok = Put(dir, "argb_chain", 255, chain) && Put(dir, "argb_one", 255, ddswriter::Argb(1, 1, Texels(1), 1)) &&
                    Put(dir, "argb_thin", 255, ddswriter::Argb(64, 2, Texels(128), ddswriter::FullChain(64, 2))) &&
                    Put(dir, "a8l8", 255, Plain(ddswriter::Pixels::kA8L8, 8, 4, 2)) &&
                    Put(dir, "dxt1", 255, Plain(ddswriter::Pixels::kDxt1, 16, 16, 3)) &&
                    Put(dir, "cube", 255, ddswriter::ArgbCube(4, faces, 1)) && Put(dir, "room_enough", 44, chain) &&
                    Put(dir, "room_short", 30, chain);
    return ok ? 0 : 1;
}
