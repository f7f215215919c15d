// The run time: action sequencing, conditions with and-chains and cached
// expression values, references, interrupts, the Initialise state, the home
// leash, the movement request and the output, messages.
#include "ai/ai_testkit.h"

#include "vx2api/vxmath/vxvec.h"

namespace {

// Shared by the script callbacks and the tests, since the callbacks are plain functions and cannot
// reach the fixture. SetUp clears all three, so nothing carries over between tests.
std::vector<std::string> g_log;
int g_counts[8];
f32 g_values[8];

// Probe A..H: counts its evaluations and answers its value.
f32 CondProbe(AiLevel*, AiCharacter*, AiCharacter*, const char* arg, AiWord) {
    int i = arg ? (arg[0] - 'A') & 7 : 0;
    ++g_counts[i];
    return g_values[i];
}
// Log name: notes its call and finishes.
int ActLog(AiLevel*, AiCharacter*, AiCharacter*, char** args, int n, int, f32) {
    g_log.push_back(n ? args[0] : "?");
    // Returning 1 reports the action as finished, which lets the next action of the state run in
    // the same frame.
    return 1;
}
// Wait name k: notes its call, finishes on the k-th.
int ActWait(AiLevel*, AiCharacter* sc, AiCharacter*, char** args, int n, int first, f32) {
    // The "!" marks the first call of an action, so the log tells a fresh start from a continued
    // run.
    g_log.push_back(std::string(n ? args[0] : "?") + (first ? "!" : ""));
    int k = n > 1 ? atoi(args[1]) : 1;
    // The count lives in the action scratch, which is cleared whenever an action starts, so it
    // covers this run alone. With k = 3 the first two calls return 0 and hold the state at this
    // action; the third returns 1.
    return ++sc->scratch.actionWord >= k ? 1 : 0;
}
// Loop: re-enters its own state and finishes, so it would run for ever.
int ActLoop(AiLevel*, AiCharacter* sc, AiCharacter*, char**, int, int, f32) {
    // Re-entering the state puts its action list back at the start, so this action comes up again
    // as soon as it has finished.
    aiSetState(sc, sc->state);
    return 1;
}

const AiConditionDef kConditions[] = {{"Probe", CondProbe, nullptr}, {nullptr, nullptr, nullptr}};
// The null row marks the end of the table, because aiSetActionTable is handed no count. The names
// are the words the test scripts use.
const AiActionDef kActions[] = {{"Log", ActLog}, {"Wait", ActWait}, {"Loop", ActLoop}, {nullptr, nullptr}};

class AiRunTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        aiSetConditionTable(kConditions);
        aiSetActionTable(kActions);
        g_log.clear();
        // The comma joins both assignments into one loop body, so the counter and the answer of
        // each probe are reset together.
        for (int i = 0; i < 8; ++i) g_counts[i] = 0, g_values[i] = 0.0f;
        level = EmptyLevel();
    }
    // Builds the usual starting point: the script has to be loaded before aiSetScript can find it
    // by the name "T". With no state named, the character starts in Base.
    void Give(const std::string& text, const char* state = nullptr) {
        LoadScripts({{"T", text}});
        aiBindScripts(level);
        who.Init(0, 0, 0);
        aiSetScript(level, nullptr, &who.ch, nullptr, "T", state, 0, nullptr, nullptr);
    }
    // Runs the script part alone, with the character acting as its own script record. Tests that
    // need the Initialise state, the home leash or the move output call aiProcessCharacter
    // instead.
    void Frame(f32 dt = 0.1f) { aiRunScript(level, &who.body, &who.ch, &who.ch, dt); }
    const char* StateName() { return who.ch.state ? who.ch.state->name : ""; }
    AiLevel* level = nullptr;
    AiTestBody who;
};

TEST_F(AiRunTest, ActionsRunInOrderEachUntilItFinishes) {
    Give(AiScriptWriter()
             .State("Base", {}, {"Log a", "Log b", "Wait c 3", "Log d"})
             .State("Quick", {}, {"Log x", "Log y"})
             .Text());
    // a and b finish at once, then the first call of c returns 0 and ends the frame's actions. The
    // second frame calls c again; the third finishes it and goes on to d.
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b", "c!"}));
    Frame();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b", "c!", "c", "c", "d"}));
    Frame();
    EXPECT_EQ(g_log.size(), 6u);   // nothing runs until the next state change
    EXPECT_EQ(who.ch.action, nullptr);
    g_log.clear();
    aiGotoState(&who.ch, "Quick");
    // The first frame runs both actions of Quick; the second shows that they do not repeat while
    // the state stays the same.
    Frame();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"x", "y"}));
}

TEST_F(AiRunTest, SetStateTakesEffectNextFrame) {
    Give(AiScriptWriter()
             .State("Base", {}, {"Log a", "SetState Next KeepBlockedMessages", "Log never"})
             .State("Next", {}, {"Log n"})
             .Text());
    // An arbitrary nonzero mask, so that a state change which cleared it would show.
    who.ch.blockedMessages = 5;
    // SetState leaves a pending state behind and stops the list, so "Log never" is not reached.
    // The next frame enters Next before running actions, which is why n is logged in that same
    // frame.
    Frame();
    EXPECT_STREQ(StateName(), "Base");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a"}));
    Frame();
    EXPECT_STREQ(StateName(), "Next");
    EXPECT_EQ(who.ch.blockedMessages, 5);   // kept by the argument
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "n"}));
}

TEST_F(AiRunTest, ConditionChainsAndPreviousResult) {
    Give(AiScriptWriter()
             .State("Base",
                    {"IF Probe A = 1 and", "IF Probe B = 1 goto Never", "IF Probe C = 1 goto Missing KeepBlockedMessages",
                     "IF PreviousResult = 2 goto Never", "IF PreviousResult > 0 goto Hit"},
                    {})
             .State("Never", {}, {})
             .State("Hit", {}, {})
             .Text());
    g_values[2] = 1.0f;   // C holds but its target is no state: only its flag is taken
    Frame();
    EXPECT_EQ(g_counts[0], 1);
    EXPECT_EQ(g_counts[1], 0);   // the failed chain skips B
    EXPECT_EQ(g_counts[2], 1);
    // The scan stops at C, although its jump has nowhere to go. Had it gone on, PreviousResult
    // would still be 1 and the "> 0" line would have led to Hit.
    EXPECT_STREQ(StateName(), "Base");
    EXPECT_TRUE(who.ch.runFlags & AI_RUN_KEEP_BLOCKED);
    g_values[2] = 2.0f;   // C fails; PreviousResult sees 2 again and jumps
    Frame();
    // Unlike the SetState action, a goto in a condition changes the state within the frame that
    // tests it.
    EXPECT_STREQ(StateName(), "Never");
}

TEST_F(AiRunTest, ExpressionValuesAreDrawnOncePerEntry) {
    // Probe A answers 0, which cannot exceed the random value, so the character stays in Base and
    // the stored value can be watched over several frames.
    Give(AiScriptWriter().State("Base", {"IF Probe A > Rand*100 goto Never"}, {}).State("Never", {}, {}).Text());
    Frame();
    f32 first = who.ch.exprValues[0];
    EXPECT_GT(first, 0.0f);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(who.ch.exprValues[0], first);
    // Going to the state the character is already in still counts as an entry, so the random value
    // is drawn anew.
    aiGotoState(&who.ch, "Base");
    Frame();
    EXPECT_NE(who.ch.exprValues[0], first);
}

TEST_F(AiRunTest, InterruptsByPriority) {
    Give(AiScriptWriter().State("Base", {}, {}).State("Flee", {}, {}).State("Duck", {}, {}).Text());
    EXPECT_EQ(aiSetInterruptState(&who.ch, 3, 7, "Flee", 0.25f), 1);
    // A lower priority is refused while another interrupt waits. An unknown state is refused too
    // and leaves the waiting one in place, but an equal priority replaces it, so Duck takes over
    // from Flee.
    EXPECT_EQ(aiSetInterruptState(&who.ch, 2, 1, "Duck", 0.1f), 0);
    EXPECT_EQ(aiSetInterruptState(&who.ch, 3, 8, "Nowhere", 0.1f), 0);
    EXPECT_EQ(aiSetInterruptState(&who.ch, 3, 9, "Duck", 0.25f), 1);
    Frame();
    Frame();
    EXPECT_STREQ(StateName(), "Base");
    // With steps of 0.1 the delay of 0.25 falls to 0.15, then 0.05, and runs out on this third
    // frame. Firing also clears the interrupt's state and priority, so a later one of low priority
    // can be accepted.
    Frame();
    EXPECT_STREQ(StateName(), "Duck");
    EXPECT_EQ(who.ch.interruptState, nullptr);
    EXPECT_EQ(who.ch.interruptPriority, 0);
}

TEST_F(AiRunTest, ReferencesEnterAndReturn) {
    std::string main = AiScriptWriter()
                           .State("Base", {}, {})
                           .Reference("Patrol", "Idle", {"IF Probe A = 1"})
                           .State("Idle", {}, {"Log idle"})
                           .Text();
    std::string patrol = AiScriptWriter()
                             .State("Base", {"IF Probe B = 1 goto Walk"}, {})
                             .State("Walk", {"IF Probe C = 1 goto Base"}, {"Log walk"})
                             .Text();
    LoadScripts({{"Main", main}, {"Patrol", patrol}});
    aiBindScripts(level);
    who.Init(0, 0, 0);
    aiSetScript(level, nullptr, &who.ch, nullptr, "Main", nullptr, 0, nullptr, nullptr);
    // This opens the gate of the reference, but entry also needs a condition in Patrol's Base that
    // leads somewhere, and Probe B still answers 0.
    g_values[0] = 1.0f;
    Frame();
    EXPECT_STREQ(StateName(), "Base");   // Patrol's Base finds no way in yet
    g_values[1] = 1.0f;
    // Entry goes straight to the state that Patrol's Base leads to, here Walk, and the reference
    // stack grows by one.
    Frame();
    EXPECT_EQ(who.ch.script, aiFindScript(level, "Patrol", 0, 1, 1));
    EXPECT_STREQ(StateName(), "Walk");
    EXPECT_EQ(who.ch.refDepth, 1);
    Frame();
    EXPECT_EQ(g_log.back(), "walk");
    // Back at Patrol's Base: the character returns to Main's Idle.
    g_values[2] = 1.0f;
    Frame();
    EXPECT_STREQ(StateName(), "Base");
    // Probe B still answers 1, yet the character does not go back to Walk: reaching the Base of a
    // referenced script means leaving it for the return state.
    Frame();
    EXPECT_EQ(who.ch.script, who.ch.originalScript);
    EXPECT_STREQ(StateName(), "Idle");
    EXPECT_EQ(who.ch.refDepth, 0);
    // A gate that stops holding takes the character out at once.
    g_values[2] = 0.0f;
    // Probes A and B still hold, so one frame is enough to enter Patrol again. C is back at 0 to
    // keep the character in Walk until the gate closes.
    aiSetScript(level, nullptr, &who.ch, nullptr, "Main", "Base", 0, nullptr, nullptr);
    Frame();
    ASSERT_EQ(who.ch.refDepth, 1);
    g_values[0] = 0.0f;
    Frame();
    EXPECT_EQ(who.ch.refDepth, 0);
    EXPECT_STREQ(StateName(), "Idle");
}

TEST_F(AiRunTest, InitialiseRunsOnceBeforeTheFirstFrame) {
    Give(AiScriptWriter().State("Base", {}, {"Log base"}).State("Initialise", {}, {"Log init", "Wait w 9"}).Text());
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    // Wait would need nine calls to finish but gets one: the Initialise state does not hold up the
    // first frame. The second call of aiProcessCharacter adds no further "init".
    EXPECT_EQ(g_log, (std::vector<std::string>{"init", "w!", "base"}));
    EXPECT_STREQ(StateName(), "Base");
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_INITIALISED);
}

TEST_F(AiRunTest, ScriptsAndParametersFromPlacements) {
    LoadScripts({{"T", AiScriptWriter().Param(0, "A", 1).Param(1, "B", 2).State("Base", {}, {}).Text()},
                 {"default", AiScriptWriter().State("Base", {}, {}).Text()}});
    AiPlacement p = {};
    p.paramFlags = 0x4;   // parameter 1 comes from the placement
    p.params[0] = 50;
    p.params[1] = 60;
    who.Init(0, 0, 0);
    aiSetInterruptState(&who.ch, 1, 1, "Base", 1.0f);
    // A state name the script does not have falls back to Base.
    aiSetScript(level, nullptr, &who.ch, &p, "T", "Nowhere", 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(who.ch.params[0], 1.0f);
    EXPECT_FLOAT_EQ(who.ch.params[1], 60.0f);
    EXPECT_STREQ(StateName(), "Base");
    EXPECT_EQ(who.ch.originalScript, who.ch.script);
    // With useDefault set, an unknown name selects the script called "default", while
    // originalScript goes on pointing at T.
    aiSetScript(level, nullptr, &who.ch, nullptr, "Unknown", nullptr, 1, nullptr, nullptr);
    EXPECT_STREQ(who.ch.script->name, "default");
    EXPECT_EQ(who.ch.originalScript->name, std::string("T"));
    aiSetInterruptState(&who.ch, 1, 1, "Base", 1.0f);
    aiSetScript(level, nullptr, &who.ch, nullptr, "Unknown", nullptr, 0, nullptr, nullptr);
    EXPECT_STREQ(who.ch.script->name, "default");   // nothing changes but the interrupt
    EXPECT_EQ(who.ch.interruptState, nullptr);
}

TEST_F(AiRunTest, DirectorScriptsRunWithoutACharacter) {
    LoadScripts({{"Level", AiScriptWriter().State("Base", {"IF PlayerRange < 5 goto Near", "IF OnPath = 0 goto Far"},
                                                  {"FollowPlayer", "Log d"})
                                               .State("Near", {}, {})
                                               .State("Far", {}, {})
                                               .Text()}});
    AiCharacter director = {};
    aiCharacterInit(&director, nullptr);
    aiSetScript(level, nullptr, &director, nullptr, "Level", nullptr, 0, nullptr, nullptr);
    // There is neither body nor character here. PlayerRange < 5 fails, OnPath = 0 holds, and
    // FollowPlayer finishes without a body to move, so Log d still runs in the frame that changes
    // the state.
    aiRunScript(level, nullptr, nullptr, &director, 0.1f);
    EXPECT_STREQ(director.state->name, "Far");
    EXPECT_EQ(g_log, (std::vector<std::string>{"d"}));
}

TEST_F(AiRunTest, ActionsThatNeverSettleAreCutEachFrame) {
    Give(AiScriptWriter().State("Base", {}, {"Loop"}).Text());
    // Returns because the number of actions in a frame is limited; passing the limit leaves the
    // warning looked for below.
    Frame();
    Frame();
    EXPECT_TRUE(AiWarnings::Any("actions in one frame"));
}

TEST_F(AiRunTest, HomeLeash) {
    AiPlacement p = {};
    p.origin = {0, 0, 0};
    level->placements = &p;
    level->placementCount = 1;
    Give(AiScriptWriter().State("Base", {}, {}).Text());
    // Ties the character to p, whose origin is the centre of the leash; 255 would mean no
    // placement.
    who.ch.placementIndex = 0;
    who.ch.homeRadius = 4.0f;
    who.ch.moveFlags |= 1u << AI_MOVE_HOME_SHIFT;
    who.body.flags |= AI_BODY_HOME_LEASH;
    who.body.position = {4.3f, 0, 0};
    who.ch.moveTarget = {10, 0, 0};
    // The mode value 7 fills all three mode bits, so OR alone sets it. A smaller mode would need
    // the old bits cleared first.
    who.ch.moveFlags |= AI_MODE_DIRECT;
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    EXPECT_FALSE(who.ch.moveFlags & AI_MOVE_GOING_HOME);
    EXPECT_FLOAT_EQ(who.ch.steerTarget.x, 4.3f);   // a step further from home is cancelled
    // The leash has some slack: 4.3 is past the radius of 4 but only blocks outward steps, while
    // 4.6 starts the walk home. The flag is set in this frame and the steering follows in the
    // next.
    who.body.position = {4.6f, 0, 0};
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_GOING_HOME);
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    EXPECT_FLOAT_EQ(who.ch.steerTarget.x, 0.0f);   // without a path: straight home
    // Coming back inside the radius ends the walk home; the character need not reach the origin.
    who.body.position = {3.9f, 0, 0};
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    EXPECT_FALSE(who.ch.moveFlags & AI_MOVE_GOING_HOME);
}

TEST_F(AiRunTest, RequestsAndOutput) {
    Give(AiScriptWriter().State("Base", {}, {}).Text());
    who.ch.moveRadius = 1.0f;
    VxVec target = {10, 0, 0};
    aiSetMoveRequest(&who.ch, &target, 2.0f, nullptr, AI_MODE_PATH, 0.0f);
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    EXPECT_FLOAT_EQ(who.ch.moveOutput.x, 1.0f);   // one move radius towards the target
    EXPECT_EQ(who.ch.moveFlags & AI_MOVE_MODE_MASK, AI_MODE_PATH);   // kept without a path
    who.body.position = {8.5f, 0, 0};
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    // 10 - 1 - 2 = 7, which lies behind the body at 8.5, so a body that is too close is sent back.
    EXPECT_FLOAT_EQ(who.ch.moveOutput.x, 7.0f);   // move radius plus stop distance short
    who.body.position = {10, 0, 0};
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    // On the target itself there is no direction to step in, so the output is the body's own
    // place.
    EXPECT_FLOAT_EQ(who.ch.moveOutput.x, 10.0f);
    // A pad-driven body only stands.
    who.body.flags2 |= AI_BODY2_PAD;
    aiProcessCharacter(level, &who.body, &who.ch, 1, 0.1f, 1, 1);
    EXPECT_FLOAT_EQ(who.ch.steerTarget.x, 10.0f);
}

TEST_F(AiRunTest, FormationSlotRequests) {
    Give(AiScriptWriter().State("Base", {}, {}).Text());
    AiGroup g = {};
    g.flags = AI_GROUP_FORMATION;
    g.slotCount = 1;
    g.spacing = 2.0f;
    g.slots[0].position = {5, 0, 5};
    g.slots[0].heading = 16384;   // along +x
    g.slots[0].active = 1;
    who.ch.group = &g;
    // Rank 3 lies 2 * 2.0 = 4 units to the side. For a heading along +x the side is the z axis, so
    // the goal is (5, 9) and the requested target at the origin is not used.
    who.ch.groupRank = 3;   // two spacings to the side, negated for an odd rank
    VxVec target = {0, 0, 0};
    aiSetMoveRequest(&who.ch, &target, 1.0f, nullptr, AI_MODE_PATH, 1.0f);
    EXPECT_NEAR(who.ch.moveTarget.x, 5.0f, 1e-4f);
    EXPECT_NEAR(who.ch.moveTarget.z, 9.0f, 1e-4f);
    EXPECT_EQ(who.ch.moveFlags & AI_MOVE_MODE_MASK, AI_MODE_PATH);
    EXPECT_TRUE(who.ch.moveFlags & AI_MOVE_FORMATION);
    EXPECT_EQ(who.ch.faceTarget, &who.ch.scratch.actionFacePoint);
    // The point to face lies 100 units ahead along the slot's heading, 5 + 100 = 105, so the
    // character looks the way the formation goes.
    EXPECT_NEAR(who.ch.scratch.actionFacePoint.x, 105.0f, 1e-3f);
    g.slots[0].active = 0;
    aiSetMoveRequest(&who.ch, &target, 1.0f, nullptr, AI_MODE_HOLD, 1.0f);
    EXPECT_EQ(who.ch.moveFlags & AI_MOVE_MODE_MASK, AI_MODE_PATH);   // mode 5 becomes mode 1
    aiSetMoveRequest(&who.ch, &target, 1.0f, nullptr, AI_MODE_WANDER, 1.0f);
    EXPECT_EQ(who.ch.moveFlags & AI_MOVE_MODE_MASK, AI_MODE_HOLD);   // the slot is not in formation
}

TEST_F(AiRunTest, MessagePool) {
    AiMessagePool* pool = aiMessagePoolCreate(&cursor, &limit, 8);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 8; ++i) ASSERT_NE(aiMessageSet(pool, ("m" + std::to_string(i)).c_str(), (f32)i, nullptr), nullptr);
    // Looking up an unknown name takes a free record for it, so null here means that all eight are
    // in use.
    EXPECT_EQ(aiMessageFind(pool, "ninth", nullptr), nullptr);
    // Names match without regard to case: "M3" finds the message set as "m3".
    EXPECT_FLOAT_EQ(aiMessageFind(pool, "M3", nullptr)->value, 3.0f);
    aiMessagePoolReset(pool);
    // The reset has freed the records, so the same lookup now succeeds and the new message starts
    // at 0.
    AiMessage* m = aiMessageFind(pool, "ninth", nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->value, 0.0f);
    // A message passed in is returned as it is, without a search by name: m is called "ninth", not
    // "other". Callers can keep the pointer to save the lookup.
    EXPECT_EQ(aiMessageFind(pool, "other", m), m);
}

}  // namespace
