/*
 * Takes the seat lists through their stored form and back: first the built lists, with their
 * counts and some seats, then a small list written here and read with sizes and limits that must
 * be refused. The last test is for the pedestrian marker style, whose two states are shared by the
 * whole program and so are set back to their defaults at the end.
 */
#include "game/vehicles/base/pedspawnlists.h"

#include <gtest/gtest.h>

namespace {

TEST(PedSpawnLists, TheElevenListsReadBackWithTheirSeatsKindsAndFacings) {
    PedSpawnListsBuild();
    // Seats per list by index, without the end point; the 18 are the bus's nine rows of two.
    const int counts[PED_SPAWN_LISTS] = {2, 18, 2, 3, 2, 4, 2, 2, 2, 2, 1};
    for (int i = 0; i < PED_SPAWN_LISTS; ++i) {
        size_t size = 0;
        const u8* bytes = PedSpawnListBytes(i, &size);
        ASSERT_NE(bytes, nullptr);
        // The extra point is the end point: the bus list takes (18 + 1) x 8 = 152 bytes.
        EXPECT_EQ(size, (counts[i] + 1) * PED_SPAWN_POINT_BYTES);
        PedSeat seats[PED_SPAWN_POINTS_MAX];
        EXPECT_EQ(PedSpawnListRead(bytes, size, seats, PED_SPAWN_POINTS_MAX), counts[i]) << i;
    }
    PedSeat seats[PED_SPAWN_POINTS_MAX];
    size_t size = 0;
    const u8* ambulance = PedSpawnListBytes(3, &size);
    ASSERT_EQ(PedSpawnListRead(ambulance, size, seats, PED_SPAWN_POINTS_MAX), 3);
    EXPECT_EQ(seats[0].x, -55);
    EXPECT_EQ(seats[0].Quadrant(), 3u);
    EXPECT_EQ(seats[0].Kind(), 4u);
    EXPECT_EQ(seats[2].z, -209);
    EXPECT_EQ(seats[2].Quadrant(), 2u);
    EXPECT_EQ(seats[2].Kind(), 1u);
    const u8* bus = PedSpawnListBytes(1, &size);
    ASSERT_EQ(PedSpawnListRead(bus, size, seats, PED_SPAWN_POINTS_MAX), 18);
    // The last seat written is the right-hand one of the ninth row.
    EXPECT_EQ(seats[17].x, 80);
    EXPECT_EQ(seats[17].z, -505);
    // The first index past the lists. The size still holds the bus list's 152 here, so the 0 below
    // shows that it was overwritten.
    EXPECT_EQ(PedSpawnListBytes(11, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(PedSpawnLists, AListIsRefusedWhenItsEndPointIsMissingOrItHoldsMoreThanAsked) {
    PedSeat in[3];
    for (int i = 0; i < 3; ++i) {
        // Negative x values and z values above 255 make both bytes of a coordinate count.
        in[i].x = (s16)(-100 * i), in[i].y = 7, in[i].z = (s16)(300 + i);
        in[i].flags = PedSeatFlags((u32)i, 5u);
    }
    const std::vector<u8> bytes = PedSpawnListWrite(in, 3);
    PedSeat out[PED_SPAWN_POINTS_MAX];
    ASSERT_EQ(PedSpawnListRead(bytes.data(), bytes.size(), out, PED_SPAWN_POINTS_MAX), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].x, in[i].x);
        EXPECT_EQ(out[i].z, in[i].z);
        EXPECT_EQ(out[i].flags, in[i].flags);
    }
    struct Case {
        size_t size;
        int most;
        int result;
    };
    // The list takes 4 x 8 = 32 bytes. With 31 the end point is cut short, with 24 it is gone, and
    // with 0 there is nothing to read. A limit of 2 refuses the third seat, while a limit of 3
    // just fits.
    for (const Case& c : {Case{bytes.size() - 1, 32, -1}, Case{3 * PED_SPAWN_POINT_BYTES, 32, -1}, Case{0, 32, -1},
                          Case{bytes.size(), 2, -1}, Case{bytes.size(), 3, 3}}) {
        EXPECT_EQ(PedSpawnListRead(bytes.data(), c.size, out, c.most), c.result) << c.size << " " << c.most;
    }
    EXPECT_EQ(PedSpawnListRead(nullptr, 8, out, 4), -1);
    // An empty list is still one end point of 8 bytes, so it reads as 0 seats and not as the -1 of
    // missing data.
    const std::vector<u8> none = PedSpawnListWrite(nullptr, 0);
    EXPECT_EQ(PedSpawnListRead(none.data(), none.size(), out, 4), 0);
}

}  // namespace

#include "game/vehicles/base/pedmarker.h"

namespace {

TEST(PedMarker, TwoStatesAndAnyOtherReadsTheFirst) {
    // Only its address matters, as something to compare the returned image pointer with.
    static const int image = 0;
    PedMarkerSetStyle(0, PedMarkerState{&image, 0.5f, 0x80FF0000u, 0.5f});
    PedMarkerSetStyle(1, PedMarkerState{nullptr, 2.0f, 0xFF00FF00u, 1.0f});
    // Dropped by the setter, so PedMarkerSize(2) below gives state 0's 0.5 and not 9.
    PedMarkerSetStyle(2, PedMarkerState{nullptr, 9.0f, 0u, 0.0f});  // no third state
    EXPECT_EQ(PedMarkerImage(0), &image);
    EXPECT_EQ(PedMarkerImage(7), &image);
    EXPECT_FLOAT_EQ(PedMarkerSize(1), 2.0f);
    EXPECT_FLOAT_EQ(PedMarkerSize(2), 0.5f);
    EXPECT_EQ(PedMarkerColour(1), 0xFF00FF00u);
    // The top byte of 0x80FF0000 is 0x80, or 128.
    EXPECT_FLOAT_EQ(PedMarkerOpacity(0), 128.0f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(PedMarkerOpacity(1), 1.0f);
    PedMarkerSetStyle(0, PedMarkerState{});
    PedMarkerSetStyle(1, PedMarkerState{});
}

}  // namespace
