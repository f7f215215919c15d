// The character library's game services and the shell's character entries
// as the glue fills them: the level record's loaded list, the scene objects
// of the level, the weapons' clock, ammo, HUD and projectile look-ups, the
// definitions by index and the background loader's lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "chardef/characterdef.h"
#include "chardef/charactermem.h"
#include "chardef/chargamehooks.h"
#include "chardef/weapondef.h"
#include "game/shell/characterhooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "main/charglue.h"
#include "testsupport/wait_testkit.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxvis_testkit.h"

namespace {

std::vector<std::string>& HudCalls() {
    static std::vector<std::string> calls;
    return calls;
}

class CharGlueGameTest : public vistest::VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        savedGame_ = *CharGameGetHooks();
        savedCharacter_ = g_shellCharacter;
        savedHud_ = g_shellHud;
        savedTable_ = CharacterDefTableGet();
        savedLevel_ = g_currentLevel;
        savedDebug_ = g_levelState.debugBits;
        CharGlueInstall();  // the whole character wiring, as the program makes it
        std::memset(static_cast<void*>(&record_), 0, sizeof record_);  // a plain record
        g_currentLevel = &record_;
        for (int i = 0; i < 3; ++i) {
            std::memset(&defs_[i], 0, sizeof defs_[i]);
            defs_[i].name = kNames[i];
            defs_[i].side = i == 1 ? SIDE_MORVAI : SIDE_LUMARI;
            table_.defs[i] = &defs_[i];
        }
        table_.count = 3;
        CharacterDefTableSet(&table_);
        HudCalls().clear();
    }
    void TearDown() override {
        CharacterBGLoader* l = CharacterBGLoaderGet();
        l->loadCount = l->unloadCount = 0;
        l->swapName = nullptr;
        CharacterDefTableSet(savedTable_);
        g_currentLevel = savedLevel_;
        g_levelState.debugBits = savedDebug_;
        ShellSetHudHooks(&savedHud_);
        ShellSetCharacterHooks(&savedCharacter_);
        CharGameSetHooks(&savedGame_);
        VisTest::TearDown();
    }
    static constexpr const char* kNames[3] = {"wexbolt", "murkan", "tamber"};
    CharGameHooks savedGame_{};
    ShellCharacterHooks savedCharacter_{};
    ShellHudHooks savedHud_{};
    CharacterDefTable* savedTable_ = nullptr;
    LevelRecord* savedLevel_ = nullptr;
    u32 savedDebug_ = 0;
    LevelRecord record_;
    CharacterDef defs_[3];
    CharacterDefTable table_{};
};

TEST_F(CharGlueGameTest, TheLoadedListBecomesTheRecordsLevelCharacters) {
    const CharGameHooks& h = *CharGameGetHooks();
    record_.levelCharacters[2] = &defs_[2];  // what the level block gave goes
    record_.levelCharacterCount = 3;
    CharacterDef* list[2] = {&defs_[1], &defs_[0]};
    h.levelSetLoaded(list, 2);
    EXPECT_EQ(record_.levelCharacterCount, 2u);
    EXPECT_EQ(record_.levelCharacters[0], &defs_[1]);
    EXPECT_EQ(record_.levelCharacters[1], &defs_[0]);
    EXPECT_EQ(record_.levelCharacters[2], nullptr);
    // A list longer than the record holds keeps the record's size.
    std::vector<CharacterDef*> many(LEVEL_CHARACTERS + 4, &defs_[2]);
    h.levelSetLoaded(many.data(), (int)many.size());
    EXPECT_EQ(record_.levelCharacterCount, (u32)LEVEL_CHARACTERS);
    g_currentLevel = nullptr;
    h.levelSetLoaded(list, 2);  // no level: nothing to write
}

TEST_F(CharGlueGameTest, SceneObjectsAreFoundInTheLevelsMainSceneAndTheHandleIsClearedOtherwise) {
    const CharGameHooks& h = *CharGameGetHooks();
    record_.scenes[0] = rig_->Load(vistest::Boxes(2, 2.0f));
    ASSERT_NE(record_.scenes[0], nullptr);
    VxHSpecial handle;
    ASSERT_EQ(h.specialFind(&handle, "box1"), 1);
    EXPECT_TRUE(VxSpecialExists(&handle));
    EXPECT_EQ(handle.scene.Get(), record_.scenes[0]);
    EXPECT_EQ(h.specialFind(&handle, "nothere"), 0);
    EXPECT_FALSE(VxSpecialExists(&handle));
    const VxHSpecial zero{};
    EXPECT_EQ(std::memcmp(&handle, &zero, sizeof handle), 0);
}

TEST_F(CharGlueGameTest, TheWeaponsReadTheClockTheAmmoOptionTheHudAndTheProjectileTables) {
    const CharGameHooks& h = *CharGameGetHooks();
    g_levelState.levelTime = 12.5f;
    EXPECT_EQ(h.gameTime(), 12.5f);
    g_levelState.debugBits &= ~DEBUG_UNLIMITED_AMMO;
    EXPECT_EQ(h.unlimitedAmmo(), 0);
    g_levelState.debugBits |= DEBUG_UNLIMITED_AMMO;
    EXPECT_EQ(h.unlimitedAmmo(), 1);
    // The slot goes to the ammo display's slot, the icon to its weapon flag.
    ShellHudHooks hud = g_shellHud;
    hud.setWeaponSlot = [](s32 slot) { HudCalls().push_back("slot " + std::to_string(slot)); };
    hud.setWeaponFlag = [](s32 flag) { HudCalls().push_back("flag " + std::to_string(flag)); };
    ShellSetHudHooks(&hud);
    h.hudSetWeaponSlot(2);
    h.hudSetWeaponIcon(1);
    EXPECT_EQ(HudCalls(), (std::vector<std::string>{"slot 2", "flag 1"}));
    EXPECT_EQ(h.projectileTypeFind("grenade"), 5);
    EXPECT_EQ(h.projectileTypeFind("NOT_A_SHOT"), PROJECTILE_NONE);
    s32 sound = 0, explosion = 0;
    EXPECT_EQ(h.projectileSounds(-1, &sound, &explosion), 0);
    EXPECT_EQ(sound, WEAPON_SOUND_NONE);
    EXPECT_EQ(explosion, WEAPON_SOUND_NONE);
}

// The swap job stamps its times from the worker: the clock is read at the
// main thread's next wait step, not under the frame's feet.
TEST_F(CharGlueGameTest, TheClockReadFromTheWorkerIsTheMainThreadsReading) {
    static std::atomic<int> done{0};
    static std::atomic<int> onWorker{-1};
    static f32 read = -1.0f;
    done = 0;
    g_levelState.levelTime = 40.25f;
    VxBGStart();
    ASSERT_TRUE(VxBGIsStarted());
    ASSERT_NE(VxBGQueueData(
                  [](VxBGJob*) {
                      onWorker = VxBGIsWorkerThread();
                      read = CharGameGetHooks()->gameTime();
                      done = 1;
                  },
                  nullptr, nullptr, 0),
              nullptr);
    // The frames go on meanwhile, each one setting the clock.
    ASSERT_TRUE(testsupport::WaitUntil([] {
        g_levelState.levelTime = 40.25f;
        VxBGWaitStep();
        return done.load() == 1;
    }));
    EXPECT_EQ(onWorker.load(), 1);
    EXPECT_EQ(read, 40.25f);
}

TEST_F(CharGlueGameTest, DefinitionsByIndexAndTheBackgroundLoadersLists) {
    const ShellCharacterHooks& c = g_shellCharacter;
    EXPECT_EQ(c.definitionIndex("murkan"), 1);
    EXPECT_EQ(c.definitionIndex("nobody"), -1);
    EXPECT_STREQ(c.definitionName(2), "tamber");
    EXPECT_EQ(c.definitionName(3), nullptr);
    EXPECT_EQ(c.definitionSide(1), (s32)SIDE_MORVAI);
    EXPECT_EQ(c.definitionSide(0), (s32)SIDE_LUMARI);
    EXPECT_EQ(c.definitionSide(-3), -1);
    EXPECT_STREQ(c.characterDefName(&defs_[0]), "wexbolt");
    EXPECT_EQ(c.characterDefName(nullptr), nullptr);

    CharacterBGLoader* l = CharacterBGLoaderGet();
    c.backgroundLoad("tamber");
    c.backgroundUnload("murkan");
    ASSERT_EQ(l->loadCount, 1u);
    ASSERT_EQ(l->unloadCount, 1u);
    EXPECT_STREQ(l->loadNames[0], "tamber");
    EXPECT_STREQ(l->unloadNames[0], "murkan");
    // The player's replacement: the level's start character out, the new one in.
    l->loadCount = l->unloadCount = 0;
    record_.startCharacter = "wexbolt";
    c.backgroundReplacePlayer("murkan");
    EXPECT_STREQ(l->swapName, "murkan");
    ASSERT_EQ(l->unloadCount, 1u);
    EXPECT_STREQ(l->unloadNames[0], "wexbolt");
    EXPECT_STREQ(l->loadNames[0], "murkan");
}

}  // namespace
