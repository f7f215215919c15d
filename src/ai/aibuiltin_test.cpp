// The built-in condition and action rows that are not movement or level
// data rows.
#include "ai/ai_testkit.h"

namespace {

// Adds the type id to 30, so the result shows that the body's own type reached the hook: type 4
// gives 34.
f32 HookHear(int type) { return 30.0f + (f32)type; }
// The body that ByName hands out for "player". SetUp does not touch it and it may point at a
// test's local, so a test that installs ByName sets it first.
AiBody* g_named;
AiBody* ByName(const char* name) { return VxStrICmp(name, "player") == 0 ? g_named : nullptr; }

// Runs single rows of the condition and action tables by name against one character, without going
// through a script update. The tests then read the results straight from the character, its body
// or the level.
class AiBuiltinTest : public AiTest {
protected:
    // The script has to be loaded before aiSetScript can find "T" by name. Its defaults, Speed 3
    // and Range 10, are the starting values that the parameter test builds on.
    void SetUp() override {
        AiTest::SetUp();
        level = EmptyLevel();
        LoadScripts({{"T", AiScriptWriter()
                               .Param(0, "Speed", 3.0f)
                               .Param(1, "Range", 10.0f)
                               .State("Base", {}, {})
                               .State("Idle", {}, {})
                               .State("Flee", {}, {})
                               .Text()}});
        who.Init(0, 0, 0);
        aiSetScript(level, nullptr, &who.ch, nullptr, "T", nullptr, 0, nullptr, nullptr);
    }
    // Calls an action the way the run time does: the first call with cleared scratch.
    int Act(const char* name, std::vector<std::string> words, int first = 1, f32 dt = 0.1f) {
        // Scratch is kept on later calls, because a timed action carries its progress there from
        // one call to the next.
        if (first) who.ch.scratch = {};
        // The words are copied into a member first because the pointers handed to the action point
        // into these strings. Filling ptrs before args is complete would leave it with dangling
        // pointers.
        args = words;
        ptrs.clear();
        for (std::string& w : args) ptrs.push_back(w.data());
        const AiActionDef* d = aiLookupAction(name);
        EXPECT_NE(d, nullptr) << name;
        return d->function(level, &who.ch, &who.ch, ptrs.data(), (int)ptrs.size(), first, dt);
    }
    // Calls until the action finishes; how many calls that took (0: not in max).
    int CallsToFinish(const char* name, std::vector<std::string> words, int max = 1000, f32 dt = 0.1f) {
        // Only this call passes first = 1. The loop passes 0, so the action goes on from its
        // scratch instead of starting over.
        if (Act(name, words, 1, dt)) return 1;
        for (int n = 2; n <= max; ++n)
            if (Act(name, words, 0, dt)) return n;
        return 0;
    }
    // Does both steps of a condition: the optional setup turns the argument into a word, then
    // evaluate reads it. Setup is given the fixture character's script even when ch names another
    // character, so a character without a script can be tested too.
    f32 Cond(const char* name, const char* arg = nullptr, AiCharacter* ch = nullptr) {
        const AiConditionDef* d = aiLookupCondition(name);
        EXPECT_NE(d, nullptr) << name;
        AiWord setup = d->setup ? d->setup(level, arg, who.ch.script) : 0;
        AiCharacter* c = ch ? ch : &who.ch;
        return d->evaluate(level, c, c, arg, setup);
    }
    AiLevel* level = nullptr;
    AiTestBody who;
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

// The arrays hold one row more than the counts, and its null name ends the search. The rows
// checked by index pin the order, so inserting a row ahead of them fails here even when the count
// is updated as well.
TEST_F(AiBuiltinTest, TablesInOrder) {
    int n = 0;
    while (g_aiBuiltinConditions[n].name) ++n;
    EXPECT_EQ(n, AI_BUILTIN_CONDITIONS);
    n = 0;
    while (g_aiBuiltinActions[n].name) ++n;
    EXPECT_EQ(n, AI_BUILTIN_ACTIONS);
    EXPECT_STREQ(g_aiBuiltinConditions[30].name, "YawToOpponent");
    // Row 0 has a name but no evaluate function, so it cannot be called through Cond.
    EXPECT_EQ(g_aiBuiltinConditions[0].evaluate, nullptr);
    EXPECT_STREQ(g_aiBuiltinConditions[48].name, "Param");
    EXPECT_STREQ(g_aiBuiltinActions[17].name, "IgnoreWallSplines");
    EXPECT_STREQ(g_aiBuiltinActions[53].name, "NotifyStateChange");
    for (int i = 0; i < AI_BUILTIN_ACTIONS; ++i) EXPECT_NE(g_aiBuiltinActions[i].function, nullptr) << i;
}

// For "mintime=2" the value starts at 7 + 1 = 8, the "2". For a bare "mintime" that would be one
// past the terminator, so the result is clamped to index 7, the empty string. In "xmintime=4" the
// key is found at index 1, which puts the value at index 9.
TEST_F(AiBuiltinTest, KeyValuesStopAtTheWordsEnd) {
    struct Case {
        const char* arg;
        const char* key;
        const char* value;
    } cases[] = {
        {"mintime=2", "mintime", "2"},   {"MinTime:3", "mintime", "3"}, {"mintime", "mintime", ""},
        {"xmintime=4", "mintime", "4"},  {"time=1", "mintime", nullptr},
    };
    for (const Case& c : cases) {
        const char* v = aiArgValue(c.arg, c.key);
        if (!c.value) {
            EXPECT_EQ(v, nullptr) << c.arg;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.arg;
        EXPECT_STREQ(v, c.value) << c.arg;
        // The string comparison alone could pass on a stray zero byte beyond the word, so the
        // pointer itself is checked.
        EXPECT_LE(v, c.arg + strlen(c.arg));   // never past the terminator
    }
    // The word has 6 characters, so offset 7 is clamped to its terminator.
    EXPECT_STREQ(aiArgAt("random", "random", 7), "");
}

TEST_F(AiBuiltinTest, TimersAndIdle) {
    // The time is drawn at random, so one draw would prove little. The lower bound is included and
    // the upper one is not.
    for (int i = 0; i < 20; ++i) {
        Act("ResetTimer", {"mintime=2", "maxtime=4"});
        ASSERT_GE(who.ch.stateTime, 2.0f);
        ASSERT_LT(who.ch.stateTime, 4.0f);
    }
    Act("ResetTimer", {"time=1.5"});
    EXPECT_FLOAT_EQ(who.ch.stateTime, 1.5f);
    Act("ResetTimer", {});
    EXPECT_FLOAT_EQ(who.ch.stateTime, 0.0f);
    EXPECT_EQ(CallsToFinish("Idle", {"frames=1"}), 2);     // finishes on the call after the first
    EXPECT_EQ(CallsToFinish("Idle", {"frames=300"}), 256); // held at 255 further calls
    EXPECT_EQ(CallsToFinish("Idle", {"0.35"}), 5);          // three calls of 0.1 leave 0.05
    EXPECT_EQ(CallsToFinish("Idle", {}), 0);                // for ever
    // At 0.1 a call, 1 second takes ten calls after the first, hence 11, and 2 seconds takes 21.
    // The limit of 22 leaves one call for rounding in the repeated steps.
    int n = CallsToFinish("Idle", {"mintime=1", "maxtime=2"});
    EXPECT_GE(n, 11);
    EXPECT_LE(n, 22);
}

TEST_F(AiBuiltinTest, Interrupts) {
    Act("SetInterrupt", {"priority=2", "state=Idle", "time=1"});
    EXPECT_EQ(who.ch.interruptState, nullptr);   // "state=Idle" holds "id": it is read as the id
    // The key's case, a colon in place of the equals sign and the order of the words make no
    // difference. "Flee" holds no "id", so here the state and the id are both read.
    Act("SetInterrupt", {"priority=3", "time=1", "State:Flee", "id=4"});
    EXPECT_EQ(who.ch.interruptState, aiFindState("Flee", who.ch.script));
    EXPECT_EQ(who.ch.interruptPriority, 3);
    EXPECT_EQ(who.ch.interruptId, 4);
    // Priority 2 is below the 3 already held, so the pending interrupt stays.
    Act("SetInterrupt", {"priority=2", "state:Base"});
    EXPECT_EQ(who.ch.interruptState, aiFindState("Flee", who.ch.script));
    Act("ClearInterrupt", {"state=flee"});
    EXPECT_NE(who.ch.interruptState, nullptr);   // the name's case matters
    // Clearing also puts the priority back to 0, so a later low-priority interrupt is not held off
    // by the old one.
    Act("ClearInterrupt", {"state=Flee"});
    EXPECT_EQ(who.ch.interruptState, nullptr);
    EXPECT_EQ(who.ch.interruptPriority, 0);
}

TEST_F(AiBuiltinTest, Parameters) {
    AiPlacement p = {};
    p.paramFlags = 0x2;   // parameter 0 from the placement
    p.params[0] = 7.0f;
    level->placements = &p;
    level->placementCount = 1;
    who.ch.placementIndex = 0;
    // Differs from both the script's 3 and the placement's 7, so the check shows which source
    // "default" took.
    who.ch.params[0] = 1.0f;
    // An unknown name such as "Nothing" is passed over and the words after it still count: Range
    // goes from 10 to 12.
    Act("SetParam", {"Speed", "default", "Nothing", "Range", "inc=2"});
    EXPECT_FLOAT_EQ(who.ch.params[0], 7.0f);
    EXPECT_FLOAT_EQ(who.ch.params[1], 12.0f);
    // The words work from left to right, and an expression sees earlier changes: Range drops to
    // 11.5 first, so Speed becomes 11.5 * 2 = 23.
    Act("SetParam", {"range", "dec=0.5", "Speed", "Range*2"});
    EXPECT_FLOAT_EQ(who.ch.params[1], 11.5f);
    EXPECT_FLOAT_EQ(who.ch.params[0], 23.0f);
    EXPECT_FLOAT_EQ(Cond("Param", "Speed+1"), 24.0f);
}

TEST_F(AiBuiltinTest, FlagActions) {
    who.ch.moveFlags |= AI_MOVE_IGNORE_WALLS | AI_MOVE_CHECK_WALLS;
    Act("CheckWallSplines", {"false"});
    EXPECT_FALSE(who.ch.moveFlags & AI_MOVE_CHECK_WALLS);
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_IGNORE_WALLS);
    // Cleared by hand so that the next check can only pass if the action sets the flag itself.
    who.ch.moveFlags &= ~AI_MOVE_IGNORE_WALLS;
    Act("CheckWallSplines", {});
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_IGNORE_WALLS);
    Act("SetFullPathSearch", {});
    EXPECT_FALSE(who.body.flags2 & AI_BODY2_FULL_SEARCH);
    Act("SetFullPathSearch", {"FALSE"});
    EXPECT_TRUE(who.body.flags2 & AI_BODY2_FULL_SEARCH);
    Act("NoShadows", {});
    EXPECT_TRUE(who.body.flags & AI_BODY_NO_SHADOWS);
    Act("DontPush", {});
    EXPECT_TRUE(who.body.flags2 & AI_BODY2_DONT_PUSH);
    // The words apply in turn: clockwise is set, then reversed. The second call starts from the
    // other direction, ends up clockwise, and ignores the unknown word.
    Act("SetCircleDirection", {"Clockwise", "Reverse"});
    EXPECT_FALSE(who.ch.moveFlags & AI_MOVE_CLOCKWISE);
    Act("SetCircleDirection", {"AntiClockwise", "Reverse", "junk"});
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_CLOCKWISE);
    g_named = &who.body;
    AiGameHooks hooks = {};
    hooks.bodyByName = ByName;
    aiSetGameHooks(&hooks);
    AiTestBody other;
    other.Init(0, 0, 0);
    g_named = &other.body;
    // The character key sends the action to the named body. Both bodies are checked, since the
    // caller's own flag must stay as it was.
    Act("SetIgnoreAntinodes", {"character=player"});
    EXPECT_TRUE(other.body.flags2 & AI_BODY2_NO_AVOID);
    EXPECT_FALSE(who.body.flags2 & AI_BODY2_NO_AVOID);
    Act("SetIgnoreAntinodes", {"character=player", "false"});
    EXPECT_FALSE(other.body.flags2 & AI_BODY2_NO_AVOID);
}

TEST_F(AiBuiltinTest, SensesAndRadius) {
    who.body.typeId = 4;
    who.body.radius = 0.75f;
    Act("SetHearDistance", {});
    EXPECT_FLOAT_EQ(who.body.hearDistance, 1.0f);   // no placement, no hook
    AiGameHooks hooks = {};
    hooks.hearDistance = HookHear;
    aiSetGameHooks(&hooks);
    // With a hook but no placement, the default comes from the hook: 30 + 4 = 34.
    Act("SetHearDistance", {"default"});
    EXPECT_FLOAT_EQ(who.body.hearDistance, 34.0f);
    Act("SetHearDistance", {"12"});
    EXPECT_FLOAT_EQ(who.body.hearDistance, 12.0f);
    AiPlacement p = {};
    p.viewDistance = 55.0f;
    level->placements = &p;
    level->placementCount = 1;
    who.ch.placementIndex = 0;
    Act("SetViewDistance", {"default"});
    EXPECT_FLOAT_EQ(who.body.viewDistance, 55.0f);
    // Without a word the radius comes from the body: 1.5 is twice the 0.75 set above.
    Act("SetMoveRadius", {});
    EXPECT_FLOAT_EQ(who.ch.moveRadius, 1.5f);
    Act("SetMoveRadius", {"4"});
    EXPECT_FLOAT_EQ(who.ch.moveRadius, 4.0f);
    // The level holds a pointer to p, so this change reaches it without assigning the placement
    // again.
    p.origin = {3, 0, 3};
    Act("ResetToOrigin", {});
    EXPECT_FLOAT_EQ(who.body.position.x, 0.0f);   // the body does not allow it
    who.body.flags |= AI_BODY_HOME_LEASH;
    Act("ResetToOrigin", {});
    EXPECT_FLOAT_EQ(who.body.position.x, 3.0f);
}

TEST_F(AiBuiltinTest, FacingAndReturnStates) {
    AiTestBody player, enemy;
    player.Init(0, 0, 10);
    enemy.Init(10, 0, 0);
    level->player1 = &player.body;
    // Three steps of 0.1 cover 0.25, so the first call already counts towards the time. Idle needs
    // one call more for its wait.
    EXPECT_EQ(CallsToFinish("FacePlayer", {"0.25"}), 3);
    // The target is the address of the player's position, not a copy, so it follows the player as
    // he moves.
    EXPECT_EQ(who.ch.faceTarget, &player.body.position);
    EXPECT_EQ(CallsToFinish("FacePlayer", {}, 50), 0);
    who.ch.opponent = &enemy.body;
    // The offset shifts the point sideways to the line of sight: the enemy lies along +x, so 2
    // units move the point to z = -2. A shifted point has no owner in the world, so it is kept in
    // scratch and lasts only until that is cleared.
    Act("FaceOpponent", {"faceoffset=2"});
    EXPECT_EQ(who.ch.faceTarget, &who.ch.scratch.actionFacePoint);
    EXPECT_FLOAT_EQ(who.ch.scratch.actionFacePoint.x, 10.0f);
    EXPECT_FLOAT_EQ(who.ch.scratch.actionFacePoint.z, -2.0f);
    enemy.body.ai = nullptr;   // only an opponent with an AI character is faced
    // Reset so that a target left by the previous call cannot hide what this one does.
    who.ch.faceTarget = nullptr;
    Act("FaceOpponent", {});
    EXPECT_EQ(who.ch.faceTarget, nullptr);

    aiGotoState(&who.ch, "Idle");
    Act("SetReturnToState", {});
    EXPECT_EQ(who.ch.returnToState, aiFindState("Idle", who.ch.script));
    Act("SetReturnToState", {"state=Flee", "state=Nowhere"});
    EXPECT_EQ(who.ch.returnToState, nullptr);   // the last state key decides
    Act("SetReturnToState", {"state=Flee"});
    // Returning requests the stored state as the pending one and uses it up, so a second return
    // needs a new SetReturnToState.
    Act("ReturnToState", {});
    EXPECT_EQ(who.ch.pendingState, aiFindState("Flee", who.ch.script));
    EXPECT_EQ(who.ch.returnToState, nullptr);
}

TEST_F(AiBuiltinTest, ConditionValues) {
    AiTestBody p1, p2, enemy;
    p1.Init(3, 0, 4);
    p2.Init(0, 0, 2);
    enemy.Init(-10, -1, 10);
    level->player1 = &p1.body;
    // A 3-4-5 triangle: the player stands at x 3, z 4 from the origin.
    EXPECT_FLOAT_EQ(Cond("PlayerRange"), 5.0f);
    level->player2 = &p2.body;
    EXPECT_FLOAT_EQ(Cond("NearestPlayerRange"), 2.0f);
    // The answer when there is no opponent.
    EXPECT_EQ(Cond("YawToOpponent"), -180.0f);
    who.ch.opponent = &enemy.body;
    // The condition reports this stored range and does not measure: the enemy is really about 14.2
    // away.
    who.ch.opponentRange = 14.0f;
    EXPECT_FLOAT_EQ(Cond("OpponentRange"), 14.0f);
    EXPECT_FLOAT_EQ(Cond("YawToOpponent"), -45.0f);   // ahead on the -x side
    who.body.yaw = 16384;                             // facing +x: the opponent is behind on the left
    // A yaw of 16384 is a quarter of 65536, or 90 degrees. The bearing of -45 less 90 is -135,
    // which comes back as 225, so a script cannot count on values within 180 either way.
    EXPECT_NEAR(Cond("YawToOpponent"), 225.0f, 0.1f);
    EXPECT_EQ(Cond("OpponentBelow"), 1.0f);
    EXPECT_EQ(Cond("AlwaysTrue"), 1.0f);
    EXPECT_EQ(Cond("AlwaysTrue", "2.5"), 2.5f);
    for (int i = 0; i < 50; ++i) {
        f32 r = Cond("Random");
        ASSERT_TRUE(r >= 0.0f && r < 1.0f);
    }
    who.ch.stateTime = 2.5f;
    EXPECT_FLOAT_EQ(Cond("Timer"), 2.5f);
    EXPECT_EQ(Cond("InterruptID"), 0.0f);
    g_named = &who.body;
    AiGameHooks hooks = {};
    hooks.bodyByName = ByName;
    aiSetGameHooks(&hooks);
    EXPECT_EQ(Cond("IAm", "player"), 1.0f);
    who.body.name = "Grunt";
    // With the hook finding nobody, IAm falls back on the body's own name, ignoring case.
    g_named = nullptr;
    EXPECT_EQ(Cond("IAm", "grunt"), 1.0f);
    EXPECT_EQ(Cond("IAm", "other"), 0.0f);
    // Neutral answers for what is missing.
    AiCharacter bare = {};
    // This character has no script, opponent or locator. Most missing distances read as
    // AI_FLT_MAX, so a "closer than" test fails, while the height to a locator and the range to
    // the origin read as 0.
    aiCharacterInit(&bare, nullptr);
    EXPECT_EQ(Cond("LocatorRange", nullptr, &bare), AI_FLT_MAX);
    EXPECT_EQ(Cond("LocatorRangeY", nullptr, &bare), 0.0f);
    EXPECT_EQ(Cond("OpponentToLocatorY", nullptr, &bare), AI_FLT_MAX);
    EXPECT_EQ(Cond("NodeRange", "N0", &bare), AI_FLT_MAX);
    EXPECT_EQ(Cond("OriginRange", nullptr, &bare), 0.0f);
    EXPECT_EQ(Cond("NearestOpponentRange", nullptr, &bare), AI_FLT_MAX);
    EXPECT_EQ(Cond("InTriggerArea", "Gate", &bare), 0.0f);
}

TEST_F(AiBuiltinTest, NodeAndAreaConditions) {
    Ai2Path p = AiTestPath({{0, 0, 0}, {0, 0, 10}}, {{0, 1}});
    Ai2File f = AiTestFile({p});
    f.areas = {{"Gate", {0, 0, 0}, 1, 1, 1, 0}, {"Yard", {0, 0, 10}, 1, 1, 1, 0}};
    Ai2Locator loc;
    loc.name = "Door";
    loc.position = {0, 2, 6};
    f.locators = {loc};
    level = Load(f);
    who.Init(0, 0, 10);
    // Has to run before the node conditions, which read the path position it stores. The character
    // stands on the second node, N1, 10 units from N0.
    aiUpdatePathPosition(level, &who.body, &who.ch, 255, 1);
    EXPECT_EQ(Cond("InLevelNode", "N1"), 1.0f);
    EXPECT_EQ(Cond("InLevelNode", "N0"), 0.0f);
    EXPECT_FLOAT_EQ(Cond("NodeRange", "N0"), 10.0f);
    // Bit i stands for area i in file order: 2 is bit 1, which is Yard, and Gate would be bit 0.
    who.body.areaMask = 2;   // inside area 1
    EXPECT_EQ(Cond("InTriggerArea", "Yard"), 1.0f);
    EXPECT_EQ(Cond("InTriggerArea", "Gate"), 0.0f);
    who.ch.triggerArea = &level->triggerAreas[1];
    EXPECT_EQ(Cond("InTriggerArea"), 1.0f);   // the current area without an argument
    level->triggerAreas[0].flags = AI_AREA_ENEMY;
    EXPECT_EQ(Cond("BaddyInTriggerArea", "Gate"), 1.0f);
    EXPECT_EQ(Cond("GoodyInTriggerArea", "Gate"), 0.0f);
    EXPECT_FLOAT_EQ(Cond("LocatorRangeXZ", "Door"), 4.0f);
    // The height is signed, the character's minus the locator's: 0 - 2 = -2. The flat range above
    // ignores it and gives 10 - 6 = 4.
    EXPECT_FLOAT_EQ(Cond("LocatorRangeY", "Door"), -2.0f);
    who.ch.currentLocator = &level->locators[0];
    EXPECT_EQ(Cond("CurrentLocatorIs", "Door"), 1.0f);
    EXPECT_EQ(Cond("GotLocator"), 1.0f);
    EXPECT_EQ(Cond("OnPath"), 1.0f);
}

}  // namespace
