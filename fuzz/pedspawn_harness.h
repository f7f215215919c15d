#pragma once
// One run of the seat-list reader over arbitrary bytes, shared by the
// libFuzzer target and the corpus replay test: the bytes are read as a
// stored list with room for every seat and for fewer; a list that reads is
// written again and must read back the same.
#include <cstdlib>
#include <vector>

#include "game/vehicles/base/pedspawnlists.h"

namespace pedspawnfuzz {

// The number of seats read with full room (-1 refused).
inline int RunOne(const u8* data, size_t size) {
    PedSeat seats[PED_SPAWN_POINTS_MAX];
    const int n = PedSpawnListRead(data, size, seats, PED_SPAWN_POINTS_MAX);
    PedSeat few[4];
    const int m = PedSpawnListRead(data, size, few, 4);
    if (n >= 0 && n <= 4 && m != n) std::abort();
    if (n > 4 && m != -1) std::abort();
    if (n > 0) {
        const std::vector<u8> again = PedSpawnListWrite(seats, n);
        PedSeat back[PED_SPAWN_POINTS_MAX];
        if (PedSpawnListRead(again.data(), again.size(), back, PED_SPAWN_POINTS_MAX) != n) std::abort();
        for (int i = 0; i < n; ++i)
            if (back[i].x != seats[i].x || back[i].y != seats[i].y || back[i].z != seats[i].z ||
                back[i].flags != seats[i].flags)
                std::abort();
    }
    return n;
}

}  // namespace pedspawnfuzz
