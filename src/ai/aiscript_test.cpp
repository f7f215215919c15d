// The script loader: the file format, macros, references, derivation,
// constants and INCLUDE, the list file and the pack, binding and argument
// values.
#include "ai/ai_testkit.h"

namespace {

// Flattens the loader's intrusive lists into vectors, so a test can address a line by its position
// in file order. The vectors hold borrowed pointers: the records stay where the loader put them,
// and a pointer taken before a later pass such as binding still names the same record.
class AiScriptTest : public AiTest {
protected:
    // Searches the global list alone, with the default script turned off. A script that failed to
    // load therefore comes back as null instead of being hidden behind a default.
    AiScript* Global(const char* name) { return aiFindScript(nullptr, name, 0, 0, 1); }
    // The state must not be null. aiFirst and aiNext cast list nodes straight to the record type,
    // which holds because link is the first member of AiConditionLine; moving it would break every
    // walk.
    static std::vector<AiConditionLine*> Lines(AiState* s) {
        std::vector<AiConditionLine*> v;
        for (AiConditionLine* l = aiFirst<AiConditionLine>(s->conditions); l; l = aiNext(l)) v.push_back(l);
        return v;
    }
    // A VxDList does not record what it holds, so the type named here must match the list:
    // conditions hold AiConditionLine, actions hold AiActionLine. A mismatch compiles and reads
    // wrong fields.
    static std::vector<AiActionLine*> Actions(AiState* s) {
        std::vector<AiActionLine*> v;
        for (AiActionLine* l = aiFirst<AiActionLine>(s->actions); l; l = aiNext(l)) v.push_back(l);
        return v;
    }
    // Needs nothing but the nodes, so it works for states, references, macros and gates alike. An
    // empty list has a null head and gives 0.
    static int Count(const VxDList& list) {
        int n = 0;
        for (VxDListNode* x = list.head; x; x = x->next) ++n;
        return n;
    }
};

// Eleven condition lines are written and ten are kept. The dropped one is the tenth, so l[0] to
// l[8] match the written order and l[9] is the eleventh line, the one with KeepBlockedMessages.
TEST_F(AiScriptTest, ConditionLinesParseEveryForm) {
    std::string text = AiScriptWriter()
                           .Param(0, "Speed", 2.5f)
                           .Param(4, "Ignored", 1.0f)
                           .Param(2, "Range", 7.0f)
                           .Const("Near", 4.0f)
                           .State("Idle",
                                  {"IF Timer > 3 goto Next", "IF Timer 0 > 3 goto Next", "IF Timer 5 nonsense 9",
                                   "IF Timer = param2", "IF Timer = Param", "IF Timer <= Range", "IF Timer >= Near",
                                   "IF Timer < 2*3", "IF Random < Rand*2 and", "IF NoSuchCondition > 1 goto Next",
                                   "IF Timer != 1 goto Next KeepBlockedMessages"},
                                  {})
                           .State("Next", {}, {})
                           .Text();
    LoadScripts({{"Guard", text}});
    // The script was loaded as "Guard"; finding it as "guard" shows that script names are matched
    // without regard to case. The lookup of "IDLE" below shows the same for states.
    AiScript* s = Global("guard");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->paramNames[0], "Speed");
    EXPECT_FLOAT_EQ(s->paramDefaults[0], 2.5f);
    // Slots run from 0 to AI_SCRIPT_PARAMS - 1, that is 0 to 3. Slot 3 staying null shows that an
    // index of 4 is not clamped into the last slot.
    EXPECT_EQ(s->paramNames[3], nullptr);   // PARAM 4 is ignored
    AiState* idle = aiFindState("IDLE", s);
    AiState* next = aiFindState("Next", s);
    std::vector<AiConditionLine*> l = Lines(idle);
    ASSERT_EQ(l.size(), 10u);   // the unknown condition is dropped
    EXPECT_EQ(l[0]->op, AI_CMP_GREATER);
    EXPECT_EQ(l[0]->argument, nullptr);
    EXPECT_FLOAT_EQ(l[0]->value, 3.0f);
    // Idle is written before Next, so this goto points forward in the text. It must still end up
    // at the very record that aiFindState returns, not at a copy.
    EXPECT_EQ(l[0]->targetState, next);
    EXPECT_STREQ(l[1]->argument, "0");      // a word that is no operator is the argument
    EXPECT_EQ(l[1]->op, AI_CMP_GREATER);
    // In "Timer 5 nonsense 9" the word 5 becomes the argument, nonsense stands where the operator
    // belongs and is passed over, and 9 is still read as the value.
    EXPECT_STREQ(l[2]->argument, "5");      // a second non-operator leaves equality
    EXPECT_EQ(l[2]->op, AI_CMP_EQUAL);
    EXPECT_FLOAT_EQ(l[2]->value, 9.0f);
    // With AI_COND_PARAM set, index is a parameter slot; with AI_COND_EXPR set, the same field is
    // a cache slot. The flags have to be read before index means anything.
    EXPECT_TRUE(l[3]->flags & AI_COND_PARAM);
    EXPECT_EQ(l[3]->index, 2);
    EXPECT_TRUE(l[4]->flags & AI_COND_PARAM);
    EXPECT_EQ(l[4]->index, 0);              // "Param" without digits is slot 0
    EXPECT_TRUE(l[5]->flags & AI_COND_PARAM);
    EXPECT_EQ(l[5]->index, 2);              // a parameter's name
    EXPECT_FLOAT_EQ(l[6]->value, 4.0f);     // a constant
    // 2*3 holds no names, so it folds to 6 while loading and takes no cache slot. That is why the
    // next line, Rand*2, still gets slot 0.
    EXPECT_FALSE(l[7]->flags & AI_COND_EXPR);
    EXPECT_FLOAT_EQ(l[7]->value, 6.0f);     // a plain expression is evaluated at once
    // Rand gives a value that is not known at load time, so the text is kept to be evaluated later
    // and a slot is reserved for the result.
    EXPECT_TRUE(l[8]->flags & AI_COND_EXPR);
    EXPECT_TRUE(l[8]->flags & AI_COND_AND);
    EXPECT_STREQ(l[8]->expression, "Rand*2");
    EXPECT_EQ(l[8]->index, 0);
    EXPECT_TRUE(l[9]->flags & AI_COND_KEEP_BLOCKED);
    EXPECT_EQ(l[9]->op, AI_CMP_NOT_EQUAL);
}

// Macro lines are copied into the state that names them. Run's conditions become the two lines of
// Threatened and nothing for Missing. Its actions become Idle and ResetTimer from Wait, then the
// Idle joined across two lines; the unknown action is dropped, which leaves three.
TEST_F(AiScriptTest, StatesMacrosAndActionArguments) {
    std::string text = AiScriptWriter()
                           .ConditionMacro("Threatened", {"IF Timer > 1 and", "IF Random < 0.5"})
                           .ActionMacro("Wait", {"Idle time=1", "ResetTimer"})
                           .State("Run", {"OnMacro Threatened goto Base", "OnMacro Missing goto Base"},
                                  {"DoMacro Wait", "Idle \\", "time=2", "NoSuchAction 1"})
                           .State("Base", {}, {})
                           .State("Run", {}, {})
                           .Text();
    LoadScripts({{"M", text}});
    AiScript* s = Global("M");
    ASSERT_NE(s, nullptr);
    AiState* first = aiFirst<AiState>(s->states);
    EXPECT_STREQ(first->name, "Base");   // Base written later still comes first
    EXPECT_EQ(Count(s->states), 3);      // a name given twice makes two states
    // Two states are called Run and the second is empty. Finding two condition lines below shows
    // that the lookup returns the one written first.
    AiState* run = aiFindState("Run", s);
    std::vector<AiConditionLine*> l = Lines(run);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_TRUE(l[0]->flags & AI_COND_AND);
    // The first line is joined to the second by "and", so the pair decides together and the target
    // belongs at the end of the pair. The line before it carries none.
    EXPECT_EQ(l[0]->targetState, nullptr);
    EXPECT_EQ(l[1]->targetState, first);   // the goto lands on the macro's last line
    std::vector<AiActionLine*> a = Actions(run);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_STREQ(a[0]->action->name, "Idle");
    EXPECT_STREQ(a[0]->args[0], "time=1");
    EXPECT_STREQ(a[1]->action->name, "ResetTimer");
    EXPECT_EQ(a[2]->argCount, 1);          // the backslash continues on the next line
    EXPECT_STREQ(a[2]->args[0], "time=2");
}

// A macro naming itself in its own body would copy itself until the level's
// AI memory is gone: it is refused, said once naming the script and the
// macro, what names it later copies nothing, and the scripts read after it
// still load.
TEST_F(AiScriptTest, AMacroThatReachesItselfIsRefused) {
    // Base names Again and then Fine. Had Again kept its own leading ResetTimer, Base would hold
    // two actions; exactly one shows that a refused macro contributes nothing, not even the lines
    // before the self reference. The condition side works alike: of its two lines just "Timer > 2"
    // remains.
    std::string loop = AiScriptWriter()
                           .ActionMacro("Again", {"ResetTimer", "DoMacro Again", "DoMacro Again"})
                           .ConditionMacro("Ever", {"IF Timer > 1 and", "OnMacro Ever", "OnMacro Ever goto Base"})
                           .ActionMacro("Fine", {"ResetTimer"})
                           .State("Base", {"OnMacro Ever goto Base", "IF Timer > 2"}, {"DoMacro Again", "DoMacro Fine"})
                           .Text();
    std::string after = AiScriptWriter().State("Base", {}, {"Idle time=1"}).Text();
    AiLevel* level = EmptyLevel();
    LoadScripts({{"Loop", loop}, {"Zafter", after}}, level);
    AiScript* s = aiFindScript(level, "Loop", 0, 1, 0);
    ASSERT_NE(s, nullptr);
    // Fine is the one macro left in the list. Again is absent altogether, not stored with an empty
    // body.
    EXPECT_EQ(Count(s->actionMacros), 1);
    EXPECT_EQ(Count(s->conditionMacros), 0);
    AiState* base = aiFindState("Base", s);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Lines(base).size(), 1u);
    ASSERT_EQ(Actions(base).size(), 1u);
    EXPECT_STREQ(Actions(base)[0]->action->name, "ResetTimer");
    int said = 0;
    for (const std::string& t : AiWarnings::Texts()) said += t.find("reaches itself") != std::string::npos;
    // Each macro names itself twice in its body and is named once more by Base, yet the total for
    // both is two warnings, one per macro.
    EXPECT_EQ(said, 2);
    EXPECT_TRUE(AiWarnings::Any("AI script Loop: macro Again reaches itself"));
    EXPECT_TRUE(AiWarnings::Any("AI script Loop: macro Ever reaches itself"));
    AiScript* later = aiFindScript(level, "Zafter", 0, 1, 0);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(aiFindState("Base", later), nullptr);
    EXPECT_EQ(Actions(aiFindState("Base", later)).size(), 1u);
    // Bounds what the load took from the level's block. A refusal that came after copying had run
    // for a while would pass the checks on the lists but fail here.
    EXPECT_LT(level->blockCursor - level->blockStart, 16384);
}

// Where a reference stands decides its owner: the one before the first state goes to the script,
// those after Idle go to that state. Loading stores names, and binding then turns them into
// pointers or removes the reference.
TEST_F(AiScriptTest, ReferencesAttachToScriptOrStateAndBind) {
    std::string text = AiScriptWriter()
                           .Reference("Patrol", "Idle", {"IF Timer > 2"}, "Global")
                           .State("Idle", {}, {})
                           .Reference("Missing", "Idle")
                           .Reference("Self", "Idle")
                           .Line("REFERENCESCRIPT")
                           .Line("{")
                           .Line("ReturnState=Idle Script")
                           .Line("}")
                           .Text();
    std::string patrol = AiScriptWriter().State("Base", {"IF Timer > 1 goto Walk"}, {}).State("Walk", {}, {}).Text();
    std::string def = AiScriptWriter().State("Base", {}, {}).Text();
    LoadScripts({{"Self", text}, {"Patrol", patrol}, {"default", def}});
    AiScript* s = Global("Self");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Count(s->refs), 1);
    AiScriptRef* r = aiFirst<AiScriptRef>(s->refs);
    // Patrol was given the scope "Global" and carries that flag alone. A reference written without
    // a scope gets both the global and the level flag, as the last check shows for Missing.
    EXPECT_EQ(r->flags, AI_REF_GLOBAL);
    EXPECT_EQ(Count(r->gate), 1);
    AiState* idle = aiFindState("Idle", s);
    // Missing and Self, after a state; the block whose only "Script" word is
    // cut at its end names nothing and leaves no trace.
    EXPECT_EQ(Count(idle->refs), 2);
    // Until this call idle still holds both references, including the one to Self. Binding unlinks
    // that one, so the counts before and after differ: 2, then 1.
    aiBindScripts(nullptr);
    EXPECT_EQ(r->script, Global("Patrol"));
    // The return state is looked up in the script that holds the reference. Patrol has just Base
    // and Walk, so Idle could not have come from there.
    EXPECT_EQ(r->returnState, idle);
    EXPECT_EQ(Global("Patrol")->baseState, aiFindState("Base", Global("Patrol")));
    // An unknown name binds to the global default; a script referring to
    // itself is dropped.
    ASSERT_EQ(Count(idle->refs), 1);
    EXPECT_EQ(aiFirst<AiScriptRef>(idle->refs)->script, Global("default"));
    EXPECT_EQ(aiFirst<AiScriptRef>(idle->refs)->flags, AI_REF_GLOBAL | AI_REF_LEVEL);
}

// Sniper writes one state and one parameter, and Soldier supplies whatever it lacks: the states
// Base and Idle, and Range in slot 1. The script must come out as if it had been written whole,
// with Base first and its gotos inside itself.
TEST_F(AiScriptTest, LevelScriptsDeriveFromTheirBase) {
    std::string base = AiScriptWriter()
                           .Param(1, "Range", 9.0f)
                           .State("Base", {"IF Timer > 1 goto Idle"}, {})
                           .State("Idle", {"IF Timer > 2 goto Attack"}, {"Idle"})
                           .State("Attack", {}, {})
                           .Text();
    std::string derived = AiScriptWriter()
                              .Derive("Soldier", "Level")
                              .Param(0, "Speed", 1.0f)
                              .State("Attack", {}, {"ResetTimer"})
                              .Text();
    std::string cycleA = AiScriptWriter().Derive("CycleB", "Level").State("A", {}, {}).Text();
    std::string cycleB = AiScriptWriter().Derive("CycleA", "Level").State("B", {}, {}).Text();
    AiLevel* level = EmptyLevel();
    LoadScripts({{"Soldier", base}, {"Sniper", derived}, {"CycleA", cycleA}, {"CycleB", cycleB}}, level);
    AiScript* s = aiFindScript(level, "Sniper", 0, 1, 0);
    ASSERT_NE(s, nullptr);
    // The flag marks a derivation still to be done, so a cleared flag means the base was found and
    // merged.
    EXPECT_FALSE(s->flags & AI_SCRIPT_DERIVING);
    EXPECT_TRUE(s->flags & AI_SCRIPT_LEVEL);
    EXPECT_STREQ(aiFirst<AiState>(s->states)->name, "Base");
    AiState* attack = aiFindState("Attack", s);
    // Soldier's Attack has no actions and Sniper's has one, so the count tells which version
    // survived.
    EXPECT_EQ(Actions(attack).size(), 1u);   // its own version is kept
    EXPECT_STREQ(Actions(attack)[0]->action->name, "ResetTimer");
    AiState* idle = aiFindState("Idle", s);
    ASSERT_NE(idle, nullptr);
    // Inherited lines cannot keep the base's pointers: Soldier's Idle leads to Soldier's Attack.
    // In the derived script the same goto has to lead to Sniper's Attack, or a character would
    // leave its own script through an inherited state.
    EXPECT_EQ(Lines(idle)[0]->targetState, attack);   // inherited gotos reach the derived states
    // Parameters merge slot by slot. Slot 0 is Sniper's Speed, while slot 1, which Sniper leaves
    // unset, takes Soldier's name and its default of 9.
    EXPECT_STREQ(s->paramNames[0], "Speed");
    EXPECT_STREQ(s->paramNames[1], "Range");
    EXPECT_FLOAT_EQ(s->paramDefaults[1], 9.0f);
    // A cycle of derivations ends the passes; both stay waiting.
    EXPECT_TRUE(aiFindScript(level, "CycleA", 0, 1, 0)->flags & AI_SCRIPT_DERIVING);
    EXPECT_TRUE(aiFindScript(level, "CycleB", 0, 1, 0)->flags & AI_SCRIPT_DERIVING);
}

// Both scripts are loaded without a level. The flag stays set and Extra is not copied, so code
// that meets a global script must not take a set flag as a sign of a failed load.
TEST_F(AiScriptTest, GlobalScriptsAreNotDerived) {
    std::string base = AiScriptWriter().State("Base", {}, {}).State("Extra", {}, {}).Text();
    std::string derived = AiScriptWriter().Derive("Soldier").State("Own", {}, {}).Text();
    LoadScripts({{"Soldier", base}, {"Sniper", derived}});
    AiScript* s = Global("Sniper");
    EXPECT_TRUE(s->flags & AI_SCRIPT_DERIVING);
    EXPECT_EQ(aiFindState("Extra", s), nullptr);
}

TEST_F(AiScriptTest, IncludeAndConstants) {
    std::string inc = AiScriptWriter().Const("Far", 30.0f).State("Shared", {}, {}).Text();
    std::string text = AiScriptWriter()
                           .Const("Far", 10.0f)
                           .Const("Near", 3.0f)
                           .State("Before", {"IF Timer > Far", "IF Timer > Near"}, {})
                           .Include("inc.scp")
                           .Include("inc.txt")
                           .State("After", {"IF Timer > Far", "IF Timer > Near"}, {})
                           .Text();
    LoadScripts({{"Main", text}}, nullptr, {{"inc.scp", inc}, {"inc.txt", inc}});
    AiScript* s = Global("Main");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(aiFindState("Shared", s), nullptr);
    // Constants are put into a line as it is parsed. Before already holds 10 when the include is
    // read, and the later Far of 30 does not reach back to it.
    EXPECT_FLOAT_EQ(Lines(aiFindState("Before", s))[0]->value, 10.0f);
    // After the include its constants replace the file's own.
    std::vector<AiConditionLine*> after = Lines(aiFindState("After", s));
    // The constants are replaced as a set, not merged. The file had Far 10 and Near 3 and the
    // include brings Far 30 alone, so Far becomes 30 and Near disappears.
    EXPECT_FLOAT_EQ(after[0]->value, 30.0f);
    EXPECT_TRUE(after[1]->flags & AI_COND_EXPR);   // Near is gone: a name to resolve per character
}

// Goes past four limits in one script: nine constants where eight fit, six uncached names for four
// expression slots, 26 arguments where 24 fit and a 200 character argument where 127 are kept.
// Loading must go on after each, with a warning for each kind.
TEST_F(AiScriptTest, LimitsAreKeptWithWarnings) {
    AiScriptWriter w;
    for (int i = 0; i < 9; ++i) w.Const("C" + std::to_string(i), (f32)i);
    std::string args;
    for (int i = 0; i < 26; ++i) args += " a" + std::to_string(i);
    w.State("S",
            {"IF Timer > x1", "IF Timer > x2", "IF Timer > x3", "IF Timer > x4", "IF Timer > x5", "IF Timer > C8"},
            {"Idle" + args, "Idle " + std::string(200, 'q')});
    std::vector<std::string> names = {"S"};
    LoadScripts({{"S", w.Text()}});
    AiScript* s = Global("S");
    ASSERT_NE(s, nullptr);
    AiState* st = aiFindState("S", s);
    std::vector<AiConditionLine*> l = Lines(st);
    // x1 to x4 take slots 0 to 3, so the fourth line is the last that gets a cached value.
    EXPECT_TRUE(l[3]->flags & AI_COND_EXPR);
    EXPECT_FALSE(l[4]->flags & AI_COND_EXPR);   // a fifth expression value is not cached
    EXPECT_FALSE(l[5]->flags & AI_COND_EXPR);   // the ninth CONST was dropped: C8 is a name...
    std::vector<AiActionLine*> a = Actions(st);
    EXPECT_EQ(a[0]->argCount, AI_ACTION_ARGS_MAX);
    EXPECT_EQ((int)strlen(a[1]->args[0]), AI_ACTION_ARG_LENGTH);
    EXPECT_TRUE(AiWarnings::Any("CONST"));
    EXPECT_TRUE(AiWarnings::Any("expression values"));
    EXPECT_TRUE(AiWarnings::Any("arguments"));
    EXPECT_TRUE(AiWarnings::Any("characters cut"));
}

// Runs three loads on one folder: loose files, then a pack beside them, then the same pack with
// too little memory.
TEST_F(AiScriptTest, ListFileFromFolderAndPack) {
    AiTempFolder folder;
    std::string state = AiScriptWriter().State("Base", {}, {}).Text();
    std::string list = "Loose\n" + std::string(20, 'x') + "\nMissing\nLoose\n";
    folder.Write("Scripts/script.txt", list);
    folder.Write("Scripts/Loose.scp", state);
    aiLoadScripts("Scripts", &cursor, &limit, nullptr);
    // Of four listed names, the 20 character one is over the limit of 19 and Missing has no file.
    // The two entries for Loose remain, and duplicates are not merged.
    EXPECT_EQ(Count(*aiGlobalScripts()), 2);   // listed twice, loaded twice; a missing file is skipped
    EXPECT_TRUE(AiWarnings::Any("longer than 19"));

    // Empties the list but does not rewind the cursor, so the next load takes fresh memory above
    // the old records.
    aiClearGlobalScripts();
    std::vector<testsupport::BundleItem> items = {
        {"script.txt", {'P', 'a', 'c', 'k', 'e', 'd', '\n'}, 0, 0},
        {"Packed.scp", std::vector<u8>(state.begin(), state.end()), 0, 0}};
    // Written after the first load, which therefore saw loose files alone. The folder's script.txt
    // is still there and lists Loose twice; a count of 1 below shows that the list inside the pack
    // is used instead.
    folder.WriteBytes("Scripts/ai.pak", testsupport::BuildBundle(items));
    u8* before = cursor;
    aiLoadScripts("Scripts", &cursor, &limit, nullptr);
    ASSERT_EQ(Count(*aiGlobalScripts()), 1);
    EXPECT_NE(Global("Packed"), nullptr);
    EXPECT_GT(cursor, before);
    EXPECT_LT(cursor, before + 4096);   // the pack sat at the top and is given back

    // A pack that does not fit above the cursor is skipped: the loose files load.
    aiClearGlobalScripts();
    // The limit is passed by address, so a local one narrows the region to 64 bytes for this call
    // and leaves the fixture's own limit alone.
    u8* small = cursor + 64;
    aiLoadScripts("Scripts", &cursor, &small, nullptr);
    EXPECT_TRUE(AiWarnings::Any("does not fit"));
    EXPECT_EQ(Global("Packed"), nullptr);
}

// Gives the loader 300 bytes and checks one rule: the cursor never passes the limit, however far
// the parse got. How many records were made is left open.
TEST_F(AiScriptTest, MemoryRunsOutQuietly) {
    std::string text = AiScriptWriter().State("A", {"IF Timer > 1"}, {"Idle"}).State("B", {}, {}).Text();
    u8* tight = cursor + 300;
    std::vector<std::string> names = {"T"};
    VxPakFile* pack = Bundle({{"script.txt", "T\n"}, {"T.scp", text}});
    aiLoadScriptList(pack, "", &cursor, &tight, nullptr);
    EXPECT_LE(cursor, tight);
}

// The game's row has a null function because nothing calls it; rows are told apart by address. The
// second row, with its null name, ends the table.
TEST_F(AiScriptTest, LookupsPreferTheGameTable) {
    static const AiActionDef game[] = {{"SetLocator", nullptr}, {nullptr, nullptr}};
    // Ties the test to the row's position: adding or removing a built-in action ahead of
    // SetLocator means changing 36 here.
    EXPECT_EQ(aiLookupAction("setlocator"), &g_aiBuiltinActions[36]);
    // The table is static, and lookups hand out pointers into this very array, as the next check
    // shows. A table given here has to live as long as it is installed.
    aiSetActionTable(game);
    EXPECT_EQ(aiLookupAction("SETLOCATOR"), &game[0]);
    // A name the game table lacks falls through to the built-in rows, so a game lists just what it
    // adds or replaces.
    EXPECT_EQ(aiLookupAction("Idle"), &g_aiBuiltinActions[0]);
    EXPECT_EQ(aiLookupCondition("Nope"), nullptr);
    // Asking for the default is no promise of a result: callers must still handle null. A null
    // level is accepted even with the level search turned on.
    EXPECT_EQ(aiFindScript(nullptr, "x", 1, 1, 1), nullptr);   // no default script loaded
}

int SymbolHook(AiCharacter*, const char* name, f32* value) {
    // Returning 0 leaves the value untouched and tells the evaluator that the name is not known
    // here; Health alone is answered.
    if (VxStrICmp(name, "Health") != 0) return 0;
    *value = 50.0f;
    return 1;
}

// The character is built by hand with a script and parameters and nothing else. Its slot 1 holds 8
// while the script's default is 3, so a result shows which of the two was read.
TEST_F(AiScriptTest, ArgumentValues) {
    LoadScripts({{"P", AiScriptWriter().Param(1, "Speed", 3.0f).State("Base", {}, {}).Text()}});
    AiCharacter ch = {};
    ch.script = Global("P");
    ch.params[1] = 8.0f;
    ch.params[3] = 2.0f;
    AiGameHooks hooks = {};
    hooks.symbol = SymbolHook;
    // Has to come before the evaluations: Health is neither a parameter nor a constant of the
    // script, so the hook is its sole source.
    aiSetGameHooks(&hooks);
    // Speed*2 is 8*2, from the character and not the default. param3+1 is 2+1, Health/2 is 50/2,
    // and true+false is 1+0. An unknown name, a slot beyond 3 and a null text all give 0 instead
    // of failing.
    struct Case {
        const char* text;
        f32 value;
    } cases[] = {
        {"-1.5", -1.5f},         {"Speed*2", 16.0f}, {"param3+1", 3.0f}, {"Health/2", 25.0f},
        {"true+false", 1.0f},    {"Unknown", 0.0f},  {"param7", 0.0f},   {nullptr, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(aiEvalArg(&ch, &ch, c.text), c.value) << (c.text ? c.text : "null");
    EXPECT_FLOAT_EQ(aiEvalArg(&ch, &ch, "max"), AI_FLT_MAX);
    // A random value can be checked by range alone: 0 may occur, 1 may not.
    f32 r = aiEvalArg(&ch, &ch, "Rand");
    EXPECT_TRUE(r >= 0.0f && r < 1.0f);
    // Again the character's current 8, not the default 3. This function also takes a plain number,
    // and it gives 0 for a slot out of range or a null character.
    EXPECT_FLOAT_EQ(aiParamValue(&ch, "Speed"), 8.0f);
    EXPECT_FLOAT_EQ(aiParamValue(&ch, "param3"), 2.0f);
    EXPECT_FLOAT_EQ(aiParamValue(&ch, "param9"), 0.0f);
    EXPECT_FLOAT_EQ(aiParamValue(&ch, "4.25"), 4.25f);
    EXPECT_FLOAT_EQ(aiParamValue(nullptr, "Speed"), 0.0f);
}

}  // namespace

namespace {

// The line of text (1-based) that holds the word.
int LineOf(const std::string& text, const std::string& word) {
    // Starts at 1 and adds one for each newline before the first occurrence, so a word on the
    // first line gives 1. The word must occur in the text, since its position is the loop's bound.
    int line = 1;
    for (size_t i = 0; i < text.find(word); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Places the unknown names among valid lines, so the test sees both that the bad line goes and
// that the lines after it are still read.
TEST_F(AiScriptTest, ANameNoTableHoldsIsSaidOnceWithItsLineAndSkipped) {
    std::string text = AiScriptWriter()
                           .State("Base", {"IF Timer > 1 goto Base", "IF Bogus > 1 goto Base"},
                                  {"ResetTimer", "NoSuchAction 1 2", "Idle time=1"})
                           .Text();
    LoadScripts({{"Sentry", text}});
    AiState* base = aiFindState("Base", Global("Sentry"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Lines(base).size(), 1u);
    ASSERT_EQ(Actions(base).size(), 2u);
    // Idle was written third and now sits at index 1: a skipped line leaves no empty record
    // behind.
    EXPECT_STREQ(Actions(base)[1]->action->name, "Idle");
    // The line number is worked out from the generated text, so the expected message stays right
    // if the writer lays its output out differently.
    const std::string action = "AI script Sentry line " + std::to_string(LineOf(text, "NoSuchAction")) +
                               ": no action named NoSuchAction, line skipped";
    const std::string condition = "AI script Sentry line " + std::to_string(LineOf(text, "Bogus")) +
                                  ": no condition named Bogus, line skipped";
    int said = 0;
    for (const std::string& t : AiWarnings::Texts()) {
        if (t.find(action) != std::string::npos || t.find(condition) != std::string::npos) ++said;
    }
    // Gathers the warnings into one string so that a failing count prints what was actually said.
    std::string all;
    for (const std::string& t : AiWarnings::Texts()) all += t + "\n";
    EXPECT_EQ(said, 2) << all;
    // Together with the count above, this rules out both a repeated message and an unrelated one:
    // the two expected warnings are the whole output.
    EXPECT_EQ(AiWarnings::Texts().size(), 2u) << all;
}

}  // namespace
