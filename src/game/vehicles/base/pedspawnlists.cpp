// pedspawnlists: the eleven seat lists and their stored form (pedspawnlists.h).
#include "game/vehicles/base/pedspawnlists.h"

namespace {

struct SeatRow {
    s16 x, y, z;
    u8 quadrant, kind;
};

// The stored bytes of each list, empty until PedSpawnListsBuild has run.
std::vector<u8> g_lists[PED_SPAWN_LISTS];

// Going through u16 gives a negative value its two's complement bytes: -55 is 0xFFC9, stored as C9
// then FF.
void Put16(std::vector<u8>* out, s16 v) {
    out->push_back((u8)((u16)v & 0xFF));
    out->push_back((u8)((u16)v >> 8));
}

// The reverse of Put16: C9 FF joins to 0xFFC9, and the cast to s16 brings back -55.
s16 Get16(const u8* p) { return (s16)(u16)(p[0] | (p[1] << 8)); }

std::vector<PedSeat> Seats(std::initializer_list<SeatRow> rows) {
    std::vector<PedSeat> seats;
    for (const SeatRow& r : rows) {
        PedSeat s;
        s.x = r.x, s.y = r.y, s.z = r.z;
        s.flags = PedSeatFlags(r.quadrant, r.kind);
        seats.push_back(s);
    }
    return seats;
}

}  // namespace

std::vector<u8> PedSpawnListWrite(const PedSeat* seats, int count) {
    std::vector<u8> out;
    // Runs one step past the last seat to write the end point. That step doesn't read seats, so a
    // null pointer with count 0 is fine.
    for (int i = 0; i <= count; ++i) {
        const PedSeat s = i < count ? seats[i] : PedSeat{};
        Put16(&out, s.x);
        Put16(&out, s.y);
        Put16(&out, s.z);
        // The present bit is forced on, since a seat stored without it would read back as the end
        // of the list.
        out.push_back(i < count ? (u8)(s.flags | PED_SEAT_PRESENT) : 0);
        out.push_back(s.spare);
    }
    return out;
}

// On -1 the first seats may already have been written to out, so only a result of 0 or more says
// how many are valid. The array must have room for most seats, or for 32 if most is larger.
int PedSpawnListRead(const u8* data, size_t size, PedSeat* out, int most) {
    if (!data || most < 0) return -1;
    if (most > PED_SPAWN_POINTS_MAX) most = PED_SPAWN_POINTS_MAX;
    int n = 0;
    // Only whole 8-byte points are read; a shorter tail is passed over, and the list then counts
    // as having no end.
    for (size_t at = 0; at + PED_SPAWN_POINT_BYTES <= size; at += PED_SPAWN_POINT_BYTES) {
        const u8* p = data + at;
        // The end is tested before the room left, so a list of exactly most seats is still
        // accepted.
        if (!(p[6] & PED_SEAT_PRESENT)) return n;
        if (n >= most) return -1;
        PedSeat& s = out[n++];
        s.x = Get16(p);
        s.y = Get16(p + 2);
        s.z = Get16(p + 4);
        s.flags = p[6];
        s.spare = p[7];
    }
    return -1;
}

void PedSpawnListsBuild() {
    std::vector<PedSeat> lists[PED_SPAWN_LISTS];
    lists[0] = Seats({{-55, 20, 40, 3, 1}, {55, 20, 40, 1, 1}});
    // A bus: nine rows of two down its length.
    for (s16 z : {334, 229, 125, 20, -85, -189, -295, -400, -505}) {
        // Each row has a seat on either side, facing quadrants 3 and 1; nine rows give 18 seats,
        // within the limit of 32.
        const std::vector<PedSeat> row = Seats({{-80, 50, z, 3, 1}, {80, 50, z, 1, 1}});
        lists[1].insert(lists[1].end(), row.begin(), row.end());
    }
    lists[2] = Seats({{-55, 10, 89, 3, 1}, {55, 10, 89, 1, 1}});
    lists[3] = Seats({{-55, 10, 89, 3, 4}, {55, 10, 89, 1, 4}, {0, 10, -209, 2, 1}});
    lists[4] = Seats({{-55, 30, 30, 3, 1}, {55, 30, 30, 1, 1}});
    lists[5] = Seats({{-55, 30, 30, 3, 1}, {55, 30, 30, 1, 1}, {55, 30, -69, 1, 1}, {-55, 30, -69, 3, 1}});
    lists[6] = Seats({{-55, 20, 10, 3, 3}, {55, 20, 10, 1, 3}});
    lists[7] = Seats({{-55, 80, 60, 3, 1}, {55, 80, 60, 1, 1}});
    lists[8] = Seats({{-55, 80, 60, 3, 6}, {55, 80, 60, 1, 6}});
    lists[9] = Seats({{-55, 80, 60, 3, 5}, {55, 80, 60, 1, 5}});
    lists[10] = Seats({{-55, 80, 60, 3, 5}});
    for (int i = 0; i < PED_SPAWN_LISTS; ++i) g_lists[i] = PedSpawnListWrite(lists[i].data(), (int)lists[i].size());
}

const u8* PedSpawnListBytes(int list, size_t* size) {
    // Builds on first use. A built list holds at least its end point, so list 0 is empty only
    // before the build.
    if (g_lists[0].empty()) PedSpawnListsBuild();
    if (list < 0 || list >= PED_SPAWN_LISTS || g_lists[list].empty()) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = g_lists[list].size();
    return g_lists[list].data();
}
