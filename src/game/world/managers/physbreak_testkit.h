#pragma once
// A character's jointed model under test, where 32-bit words reach it:
// three joints and two part sets. Set 0 has a 2 x 1 x 1 part (box 0..2,
// 0..1, 0..1) on joint 0, none on joint 1 and a part of 0.5 x 0.5 x 0.5 on
// joint 2; set 1 has a unit part (box 0..1) on joint 1. Made in
// physbreak_test.cpp, where the renderer's handles are seen: the loose-body
// tests' unit sees the physics kit's instead.
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"

struct CharSceneModel;

namespace physbreaktest {

class Fixture {
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    const CharSceneModel* model = nullptr;
    ShellSpecial parts[2][3] = {};  // by set and joint; null where none

private:
    u8* base_ = nullptr;
};

}  // namespace physbreaktest
