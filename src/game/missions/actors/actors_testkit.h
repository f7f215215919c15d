#pragma once
// Shared by the actor classes' tests: the module test on level data, with
// one character and a creature types file on the level heap, and the
// splines the test writes loaded as the level's.
#include <gtest/gtest.h>

#include <vector>

#include "chardef/characterdef.h"
#include "chardef/chargamehooks.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/splinefile.h"

namespace actortest {

class ActorTest : public moduletest::ModuleTestOn<leveltest::LevelDataTest> {
protected:
    using Base = moduletest::ModuleTestOn<leveltest::LevelDataTest>;
    // The character (character index 0) and the creature types file's text.
    void SetUpActors(CharacterDef* character, const char* typesText) {
        ModuleGroupsReset();
        ModuleGroupCountersReset();
        table = CharacterDefTable{};
        table.defs[0] = character;
        table.count = 1;
        CharacterDefTableSet(&table);
        // The creature types are kept on the level heap.
        static CharGameHooks heap = [] {
            CharGameHooks h{};
            h.heapCursor = [] { return &g_heapCursor; };
            h.heapEnd = [] { return g_mainHeapEnd; };
            return h;
        }();
        CharGameSetHooks(&heap);
        Write("ModCreTypes.cfg", typesText);
        ASSERT_EQ(ModCreTypesRead("ModCreTypes.cfg"), 1);
    }
    void LoadSplines(const std::vector<SplineWriterEntry>& splines) {
        WriteSplines(splines);
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        g_heapCursor = cursor;
    }
    void TearDown() override {
        CharacterDefTableSet(nullptr);
        ModCreTypesClear();
        CharGameSetHooks(nullptr);
        ModuleGroupsReset();
        Base::TearDown();
    }
    CharacterDefTable table;
};

}  // namespace actortest
