// Writes the seat-list target's seeds with the list writer: the eleven
// lists of the game, an empty list, and the bus list cut before its end.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/vehicles/base/pedspawnlists.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pedspawn_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    auto put = [&](const std::string& name, const u8* bytes, size_t size) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), (std::streamsize)size);
    };
    PedSpawnListsBuild();
    for (int i = 0; i < PED_SPAWN_LISTS; ++i) {
        size_t size = 0;
        const u8* bytes = PedSpawnListBytes(i, &size);
        put("seed_list" + std::to_string(i), bytes, size);
    }
    const std::vector<u8> none = PedSpawnListWrite(nullptr, 0);
    put("seed_empty", none.data(), none.size());
    size_t size = 0;
    const u8* bus = PedSpawnListBytes(1, &size);
    put("seed_bus_cut", bus, size - 5);
    return 0;
}
