#pragma once
// Shared by the tests of the save payload, the save module, completion,
// cheats, bonus content and progress marks: the configuration fixture with
// the progress state as the program starts, levels read from a LEVELSAVAIL
// text and bonus content from a BonusContent block (the payload helpers are
// in savepayload_testkit.h).
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/completion.h"
#include "game/shell/config_testkit.h"
#include "game/shell/gamestate.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmenu.h"
#include "game/shell/savepayload.h"
#include "game/shell/savepayload_testkit.h"
#include "pc/pcconfig.h"

namespace progresstest {

class ProgressTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        configtest::ConfigTest::SetUp();
        savedPcConfig_ = VxPcConfig;
        ResetProgressState();
        CompletionInstall();
        BonusContentInstall();
        CheatsInstall();
    }
    void TearDown() override {
        ResetProgressState();
        VxPcConfig = savedPcConfig_;  // the settings' defaults would change other tests' screen
        configtest::ConfigTest::TearDown();
    }
    PcConfig savedPcConfig_{};

    // LEVEL blocks for the names (with extra lines per name), then a
    // LEVELSAVAIL list of them: a set "story" of the first setSplit names and
    // a set "bonus" of the rest; resolved.
    void Levels(const std::vector<std::string>& names, size_t setSplit = 1000, const std::string& extra = "") {
        std::string text;
        for (const std::string& n : names) text += "LEVEL " + n + "\n" + extra + "ENDLEVEL\n";
        text += "LEVELSAVAIL game\nLEVELSET story\n";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i == setSplit) text += "LEVELSET second\nLEVELSET bonus\n";
            text += "LEVEL " + names[i] + " x\n";
        }
        text += "ENDLEVELSAVAIL\n";
        Read(text);
        LevelsAvailResolve();
    }

    // A BonusContent block; lines are "Begin kind list" ... "End" groups.
    void Bonus(const std::string& lines) {
        ASSERT_NE(BonusContentGet(), nullptr);
        Read("BonusContent\n" + lines + "EndBonusContent\n");
    }
};

}  // namespace progresstest
