// The game's general rows: the tables installed ahead of the built-in ones,
// conditions read through their set-ups, and the energy, message and flag
// actions.
#include "game/ai/gametables.h"

#include <cstring>

#include "ai/aibuiltin.h"
#include "ai/aihooks.h"
#include "game/ai/gameai_testkit.h"
#include "game/ai/scripts.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/levelheap.h"

namespace {

using gameaitest::GameAiManTest;

// Each test starts with npc at the origin and the player ten units along z. Conditions and actions
// are reached by name through the same lookup the engine offers, so a test covers the installed
// table as well as the row's function.
class TablesTest : public GameAiManTest {
protected:
    void SetUp() override {
        GameAiManTest::SetUp();
        GameAiInstallTables();
        npc = Npc(VuVec(0.0f, 0.0f, 0.0f));
        PlacePlayer(VuVec(0.0f, 0.0f, 10.0f));
    }
    // The tables, hooks and settings are global to the AI engine and would outlive the fixture, so
    // they are put back before the base class tears down the level.
    void TearDown() override {
        aiSetConditionTable(nullptr);
        aiSetActionTable(nullptr);
        aiSetGameHooks(nullptr);
        aiResetSettings();
        GameAiManTest::TearDown();
    }
    // Runs a condition in two steps: the row's setup turns the argument into a word, then evaluate
    // receives that word beside the raw argument. A row without a setup gets 0. An unknown name
    // fails the test and yields -1 instead of dereferencing null.
    f32 Cond(const char* name, const char* arg = nullptr) {
        const AiConditionDef* d = aiLookupCondition(name);
        EXPECT_NE(d, nullptr) << name;
        if (!d) return -1.0f;
        const AiWord setup = d->setup ? d->setup(level, arg, nullptr) : 0;
        return d->evaluate(level, &npc->ai, &npc->ai, arg, setup);
    }
    // Runs an action row on npc unless another creature is given; -1 means the name was not found.
    int Act(const char* name, const std::vector<std::string>& words, Creature* who = nullptr) {
        const AiActionDef* d = aiLookupAction(name);
        EXPECT_NE(d, nullptr) << name;
        return d ? Call(d->function, who ? who : npc, words, true) : -1;
    }
    Creature* npc = nullptr;
};

TEST_F(TablesTest, TheGamesRowsShadowTheBuiltInOnesAndTheSettingsAreTheGames) {
    // Both tables end with a row whose name is null, which is why the arrays are declared one
    // longer than their constants.
    int n = 0;
    for (const AiConditionDef* d = g_gameAiConditions; d->name; ++d) ++n;
    EXPECT_EQ(n, GAMEAI_CONDITIONS);
    n = 0;
    for (const AiActionDef* d = g_gameAiActions; d->name; ++d) ++n;
    EXPECT_EQ(n, GAMEAI_ACTIONS);
    // GoToOrigin is a built-in name too: the lookup finds the game's row.
    bool builtIn = false;
    for (const AiActionDef* d = g_aiBuiltinActions; d->name; ++d)
        if (std::strcmp(d->name, "GoToOrigin") == 0) builtIn = true;
    EXPECT_TRUE(builtIn);
    // The lower-case spelling shows that lookup ignores case. Since both tables hold the name,
    // only the row's address can tell which one answered.
    const AiActionDef* row = aiLookupAction("gotoorigin");
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row, &g_gameAiActions[0]);
    EXPECT_LT(row, &g_gameAiActions[GAMEAI_ACTIONS]);
    EXPECT_EQ(aiSettings()->defaultHalfHeight, 5.0f);
    EXPECT_EQ(aiSettings()->arrivalTolerance, 0.5f);
    EXPECT_EQ(aiSettings()->moveAwayStep, 0.5f);
    int kinds = 0;
    const AiConnectionKind* k = aiConnectionKinds(&kinds);
    ASSERT_EQ(kinds, 1);
    EXPECT_STREQ(k[0].name, "Requires Jump");
    EXPECT_EQ(k[0].mask, 0x4000000u);
    GameAiInstallTables();  // installed twice, registered once
    aiConnectionKinds(&kinds);
    EXPECT_EQ(kinds, 1);
}

TEST_F(TablesTest, HooksAnswerForTheCreatureBehindABody) {
    const AiGameHooks* h = aiGameHooks();
    EXPECT_EQ(h->typeIndex("Everyone"), 64);
    EXPECT_EQ(h->typeIndex("Nobody"), -1);
    EXPECT_EQ(h->placementType("Grundel"), 1);
    EXPECT_EQ(h->bodyByName("Player_1"), &player->aiBody);
    EXPECT_EQ(h->bodyByName("enemy"), nullptr);
    // The speed checks run with a global frame time of half a second, which is set back to kDt
    // once they are done.
    GameFrameTime = 0.5f;
    npc->ai.walk = 0;
    EXPECT_FLOAT_EQ(h->moveSpeed(&npc->aiBody), 3.0f);
    // A result of 1 means the hook recognised the word and applied it, here by changing walk; an
    // unknown word returns 0.
    EXPECT_EQ(h->actionArgument(&npc->ai, "walk"), 1);
    EXPECT_EQ(npc->ai.walk, 1);
    EXPECT_FLOAT_EQ(h->moveSpeed(&npc->aiBody), 1.0f);
    npc->ai.walk = 2;
    EXPECT_EQ(h->moveSpeed(&npc->aiBody), 0.0f);
    EXPECT_EQ(h->actionArgument(&npc->ai, "sprint"), 0);
    GameFrameTime = kDt;
    EXPECT_EQ(h->viewDistance(1), 60.0f);
    // Type numbers outside the table, below or above, give a distance of 0.
    EXPECT_EQ(h->hearDistance(-1), 0.0f);
    EXPECT_EQ(h->viewDistance(99), 0.0f);
}

TEST_F(TablesTest, FlagsAbilitiesAndDistancesReadTheCreature) {
    // GetFlag StuckByObstacle is the two-bit count; the others one bit each.
    for (u32 count = 0; count < 4; ++count) {
        // The count sits in bits 13 and 14, so 3 is stored as 0x6000 and must read back as 3.
        npc->moveModeFlags = count << 13;
        EXPECT_EQ(Cond("GetFlag", "StuckByObstacle"), (f32)count);
    }
    npc->moveModeFlags = 0x20000;
    EXPECT_EQ(Cond("GetFlag", "FollowingSpline"), 1.0f);
    EXPECT_EQ(Cond("GetFlag", "ForceDummy"), 0.0f);
    // SetFlag and the saved copy of the hit event bits.
    Act("SetFlag", {"TakeHitMelee=1", "ForceDummy=1", "StuckByPickup=1"});
    // One action can write to two fields: TakeHitMelee goes to hitEventFlags, ForceDummy to
    // moveModeFlags.
    EXPECT_EQ(npc->hitEventFlags, 0x2);
    EXPECT_TRUE(npc->moveModeFlags & 0x8000);
    EXPECT_FALSE(npc->moveModeFlags & 0x1000);  // StuckByPickup is not set by scripts
    Act("SetFlag", {"TakeHitSave"});
    // The bit is cleared between save and restore, so its return can only come from the saved
    // copy.
    Act("SetFlag", {"TakeHitMelee=0"});
    EXPECT_EQ(npc->hitEventFlags, 0);
    Act("SetFlag", {"TakeHitRestore"});
    EXPECT_EQ(npc->hitEventFlags, 0x2);

    EXPECT_EQ(Cond("Ability", "NoSuchAbility"), 0.0f);
    // Abilities belong to the shared definition, not to the creature, so the bit is set there and
    // read through npc.
    defs[1]->abilities |= ABILITY_BLOCK;
    EXPECT_EQ(Cond("Ability", "Block"), 1.0f);
    EXPECT_EQ(Cond("Ability", "Pickup"), 0.0f);

    // Ten apart less both radii; without an opponent the largest float.
    EXPECT_FLOAT_EQ(Cond("DistanceBetweenOpponent"), 10.0f - 2.0f * CreatureGetRadius(npc));
    // With the largest float as the answer, a script asking whether the opponent is nearer than
    // some distance gets no.
    npc->ai.opponent = nullptr;
    EXPECT_EQ(Cond("DistanceBetweenOpponent"), AI_FLT_MAX);
    EXPECT_EQ(Cond("DistanceToOpponentY"), AI_FLT_MAX);
    // A director (no body) gets each row's default.
    const AiConditionDef* d = aiLookupCondition("LOSTimer");
    // Evaluate is called directly because Cond would pass npc as the character.
    AiCharacter director{};
    EXPECT_EQ(d->evaluate(level, &director, nullptr, nullptr, 0), AI_FLT_MAX);
}

TEST_F(TablesTest, EnergyActionsKeepToTheMaximum) {
    npc->maxEnergy = 200.0f;
    CreatureSetEnergyAllForms(npc, 200.0f);
    // set and inc are fractions of the maximum: 0.5 of 200 gives 100, then 0.75 adds 150 and the
    // sum of 250 is held at 200. abs is in plain energy units, and -5 is held at 0.
    Act("SetEnergy", {"set=0.5"});
    EXPECT_FLOAT_EQ(CreatureGetEnergy(npc), 100.0f);
    Act("SetEnergy", {"inc=0.75"});
    EXPECT_FLOAT_EQ(CreatureGetEnergy(npc), 200.0f);
    Act("SetEnergy", {"abs=-5"});
    EXPECT_FLOAT_EQ(CreatureGetEnergy(npc), 0.0f);
    EXPECT_EQ(Cond("GetEnergy"), 0.0f);

    player->maxEnergy = 200.0f;
    CreatureSetEnergyAllForms(player, 100.0f);
    // A bare number is a percentage of the maximum: 25 percent of 200 adds 50 to the 100 already
    // there. A missing or negative amount changes nothing.
    Act("IncreasePlayerHealth", {"25"});
    EXPECT_FLOAT_EQ(CreatureGetEnergy(player), 150.0f);
    Act("IncreasePlayerHealth", {});
    Act("IncreasePlayerHealth", {"-10"});
    EXPECT_FLOAT_EQ(CreatureGetEnergy(player), 150.0f);
    Act("IncreasePlayerHealth", {"max"});
    EXPECT_FLOAT_EQ(CreatureGetEnergy(player), 200.0f);
}

TEST_F(TablesTest, MessagesLiveInThePoolOfEight) {
    // Scripts is built through local copies of the heap pointers, leaving the fixture's own cursor
    // and end as they were.
    u8* c = cursor;
    u8* e = end;
    Scripts* s = new (LevelHeapAllocAt(&c, e, sizeof(Scripts), true)) Scripts(&c, &e);
    ASSERT_NE(ScriptsMessagePool(), nullptr);
    EXPECT_EQ(Cond("Message", "Alarm"), 0.0f);
    Act("SetMessage", {"name=Alarm", "value=3"});
    EXPECT_EQ(Cond("Message", "Alarm"), 3.0f);
    // Increment and decrement work on the stored value: 3 + 2 - 0.5 = 4.5.
    Act("SetMessage", {"name=Alarm", "increment=2"});
    Act("SetMessage", {"name=Alarm", "decrement=0.5"});
    EXPECT_EQ(Cond("Message", "Alarm"), 4.5f);
    Act("SetMessage", {"value=7"});  // without a name nothing happens
    EXPECT_EQ(Cond("Message", "Alarm"), 4.5f);
    // Alarm holds one message already, so M1 to M7 fill the remaining seven.
    for (int i = 1; i < 8; ++i) Act("SetMessage", {"name=M" + std::to_string(i), "value=1"});
    // The ninth distinct name finds no free message.
    const AiConditionDef* d = aiLookupCondition("Message");
    EXPECT_EQ(d->setup(level, "Ninth", nullptr), 0u);
    Act("SetMessage", {"name=Ninth", "value=9"});
    EXPECT_EQ(Cond("Message", "Ninth"), 0.0f);
    // An object made by placement new needs its destructor called by hand; this also withdraws the
    // message pool.
    s->~Scripts();
    EXPECT_EQ(ScriptsMessagePool(), nullptr);
}

TEST_F(TablesTest, StruckFlagsClearWithTheLastAttacker) {
    EXPECT_EQ(Cond("BeenStruck"), 0.0f);
    EXPECT_EQ(Cond("BeenStruckTime"), AI_FLT_MAX);
    npc->lastHitClock = g_levelState.levelTime - 2.0f;
    npc->lastAttacker = player;
    EXPECT_EQ(Cond("BeenStruck"), 1.0f);
    EXPECT_FLOAT_EQ(Cond("BeenStruckTime"), 2.0f);
    Act("ClearLastHitBy", {});
    EXPECT_EQ(npc->lastAttacker, nullptr);
    EXPECT_EQ(Cond("BeenStruck"), 0.0f);
    // Clearing is not permanent: a newer hit time alone raises the flag again, even though
    // lastAttacker is still null.
    npc->lastHitClock = g_levelState.levelTime;  // struck again
    EXPECT_EQ(Cond("BeenStruck"), 1.0f);
}

}  // namespace
