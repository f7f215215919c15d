#pragma once
// The pedestrian spawn-point lists: eleven runs of seats, each ended by an
// all-zero point, chosen by the list index a pedestrian spawner carries.
// The occupants of a stopped vehicle step out of the seats of its drive
// type's list. A seat is x, y, z in hundredths of a unit in the spawning
// object's frame and a flag byte: bits 0-1 the facing quadrant, bits 2-5 the
// pedestrian kind, bit 6 set on every seat and clear on the end point.
//
// The lists are written once at start-up (PedSpawnListsBuild) into their
// stored form, 8 bytes a point (three little-endian i16, the flag byte, a
// spare byte), and every user reads a list back through PedSpawnListRead,
// which stops at the end point or the end of the bytes it was given.
#include <cstddef>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

constexpr int PED_SPAWN_LISTS = 11;
constexpr int PED_SPAWN_POINTS_MAX = 32;  // seats a list may hold
constexpr u32 PED_SPAWN_POINT_BYTES = 8;
constexpr u8 PED_SEAT_PRESENT = 0x40;

struct PedSeat {
    s16 x = 0, y = 0, z = 0;  // hundredths, in the spawning object's frame
    u8 flags = 0;
    u8 spare = 0;

    u32 Quadrant() const { return flags & 3u; }
    u32 Kind() const { return (flags >> 2) & 0xFu; }
};

// The flag byte of a present seat.
constexpr u8 PedSeatFlags(u32 quadrant, u32 kind) { return (u8)(PED_SEAT_PRESENT | (quadrant & 3u) | ((kind & 0xFu) << 2)); }

// The stored form of one list: its seats and the end point.
std::vector<u8> PedSpawnListWrite(const PedSeat* seats, int count);
// The seats of a stored list, up to most (at most PED_SPAWN_POINTS_MAX):
// their number, 0 for a list whose first point is the end point, and -1 for
// bytes that end before the end point or hold more seats than most.
int PedSpawnListRead(const u8* data, size_t size, PedSeat* out, int most);

// Builds the eleven lists (start-up, once; again is harmless).
void PedSpawnListsBuild();
// The stored form of list i, with its size; null and 0 outside 0..10.
const u8* PedSpawnListBytes(int list, size_t* size);
