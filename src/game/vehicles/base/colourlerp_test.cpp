// Colour blends: the ends, the middle, the alpha, and t out of range.
#include "game/vehicles/base/colourlerp.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourLerp, BlendsEachChannelWithFullAlpha) {
    struct Case {
        u32 a, b;
        f32 t;
        u32 want;
    };
    for (const Case& c : {Case{0x0000ffffu, 0x0000ff00u, 0.0f, 0xff00ffffu}, Case{0x0000ffffu, 0x0000ff00u, 1.0f, 0xff00ff00u},
                          Case{0x00000000u, 0x00ff00c8u, 0.5f, 0xff800064u}, Case{0x11223344u, 0x55667788u, -3.0f, 0xff223344u},
                          Case{0x11223344u, 0x55667788u, 7.0f, 0xff667788u}})
        EXPECT_EQ(ColourLerp(c.a, c.b, c.t), c.want) << c.t;
}

}  // namespace
