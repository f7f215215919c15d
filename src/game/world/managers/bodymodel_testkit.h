#pragma once
// A character's jointed model under test, in the level heap (its pointer
// words are 32-bit): three joints and two part sets. Set 0 has a 2 x 1 x 1
// part (box 0..2, 0..1, 0..1) on joint 0, none on joint 1 and a part of
// 0.5 x 0.5 x 0.5 on joint 2; set 1 has a unit part (box 0..1) on joint 1.
// Made in bodymodelparts_test.cpp, where the renderer's handles are seen:
// the loose-body tests' unit sees the physics kit's instead.
#include "game/shell/shellhandles.h"

struct CharSceneModel;

namespace bodymodeltest {

struct Fixture {
    const CharSceneModel* model;
    ShellSpecial parts[2][3];  // by set and joint; null where none
};
Fixture Make();

}  // namespace bodymodeltest
