#pragma once
// Shared by the maths tests: the sine table must be filled once, as start-up
// does, before anything turns an angle.
#include <gtest/gtest.h>

#include "vx2api/vxmath/vxtrig.h"

class VxMathEnv : public ::testing::Environment {
public:
    void SetUp() override { VxSineTableInit(); }
};
