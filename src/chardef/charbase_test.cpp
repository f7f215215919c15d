// The library's set-up from its tag list, and definition texts: every
// keyword into its record, every error line as the console shows it.
#include <cfloat>

#include "chardef/charbase_testkit.h"
#include "chardef/charbasewriter.h"
#include "vx2api/gamelib/listman.h"

using namespace cdtest;

namespace {

// A POI data handler that keeps how many words followed its name.
std::vector<std::string> g_handlerWords;
// The handler gets the reader just after its own name, so only the argument words are left. A line
// ending "GENERAL glow" leaves data at 1 and adds "glow" to g_handlerWords; a line with nothing
// after the name leaves 0. The vector is shared and only grows here, so a test that compares it
// clears it first.
void CountWords(VxFPar* p, ActivePoi* a) {
    a->data = 0;
    char w[64];
    while (VxFParGetWord(p)) {
        VxFParWordAnsi(p, w, sizeof w);
        g_handlerWords.push_back(w);
        a->data++;
    }
}
// Fills the run slot that charbaseAddHandlerSet takes beside the parse function; the tests here
// look at what parsing stores.
void RunNothing(AnimInstance*, const VuMtx*, uintptr_t, ActivePoi*) {}
int g_appData;
// Reads no words from the line: the count alone shows how often the library called back for
// BEGINAPPDATA.
void AppData(VxFPar*, AnimSet*) { ++g_appData; }

using CharbaseSetup = CharbaseTest;
using Definitions = CharbaseTest;

}  // namespace

// Set-up advances the cursor it is given, so each test passes a local copy and setup_ still marks
// the start of the block. Most tables default to 64 records, sets and instances to 16. Funcs,
// layers, POI handlers, sounds and the string pool default to 0 and have to be asked for.
TEST_F(CharbaseSetup, AnEmptyTagListGivesEveryDefault) {
    u8* c = setup_;
    const CharTagWord tags[] = {CB_TAG_END};
    ASSERT_EQ(charbaseInitTags(&c, setup_ + kSetupBytes, tags), 1);
    CharbaseInfo i = charbaseGetInfo();
    EXPECT_EQ(i.sets, 16);
    EXPECT_EQ(i.files, 64);
    EXPECT_EQ(i.rules, 64);
    EXPECT_EQ(i.funcs, 0);
    EXPECT_EQ(i.entries, 64);
    EXPECT_EQ(i.groups, 64);
    EXPECT_EQ(i.instances, 16);
    EXPECT_EQ(i.poiDefs, 64);
    EXPECT_EQ(i.locatorRequests, 64);
    EXPECT_EQ(i.pois, 64);
    EXPECT_EQ(i.jointDefs, 64);
    EXPECT_EQ(i.jointHooks, 64);
    EXPECT_EQ(i.layers, 0);
    EXPECT_EQ(i.poiHandlers, 0);
    EXPECT_EQ(i.sounds, 0);
    EXPECT_EQ(i.flagRanges, 64);
    EXPECT_EQ(i.stringPool, 0);
    EXPECT_EQ(i.lods, 64);
    EXPECT_EQ(i.packs, 1);
    EXPECT_EQ(i.consoleChannel, -1);
    EXPECT_EQ(i.namedHandlers, 0);
    EXPECT_STREQ(i.lodSuffix, "_pc.ghg");
    EXPECT_STREQ(i.animSuffix, ".an3");
    EXPECT_STREQ(i.anim2Suffix, ".bsa");
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(i.instancePool, nullptr);
    EXPECT_EQ(i.instancePool->capacity, 16);
    EXPECT_LE(c, setup_ + kSetupBytes);
    // With no string memory nothing can be defined, and nothing breaks.
    EXPECT_EQ(Parse("a.def", "CHARACTER A\nENDCHARACTER\n"), nullptr);
}

// Set-up reads the list in one pass, so a wrong idea of how many values a tag takes shifts
// everything behind it. If 30 took a value it would swallow CB_TAG_ENTRIES, and 7 would be read as
// a tag. The 0 after CB_TAG_UNUSED_FUNCTION has to be taken as its value, since a 0 read as a tag
// ends the list before CB_TAG_CONSOLE.
TEST_F(CharbaseSetup, SkippedTagsPackSwitchesAndConsole) {
    u8* c = setup_;
    // 30 and 99 take no value: the words after them are tags.
    const CharTagWord tags[] = {30, CB_TAG_ENTRIES, 7, 99, CB_TAG_SETS, 3, CB_TAG_FORCE_PACK, 1, CB_TAG_NO_PACK, 1,
                                CB_TAG_ACCEPTED, CB_TAG_UNUSED_FUNCTION, 0, CB_TAG_CONSOLE, CB_TAG_END};
    ASSERT_EQ(charbaseInitTags(&c, setup_ + kSetupBytes, tags), 1);
    CharbaseInfo i = charbaseGetInfo();
    EXPECT_EQ(i.entries, 7);
    EXPECT_EQ(i.sets, 3);
    EXPECT_EQ(i.packs, 0);  // the later NOPACK wins
    EXPECT_EQ(i.consoleChannel, 3);
    // Two switches act on one setting, so order and value both count. Where both are 1 the later
    // one decides: NO_PACK then FORCE_PACK gives 1, the reverse order above gave 0. With both at 0
    // the result is 1, the same as with an empty list.
    struct Case {
        CharTagWord a, av, b, bv;
        int packs;
    } cases[] = {{CB_TAG_FORCE_PACK, 0, CB_TAG_NO_PACK, 0, 1},
                 {CB_TAG_NO_PACK, 1, CB_TAG_FORCE_PACK, 1, 1},
                 {CB_TAG_FORCE_PACK, 1, CB_TAG_NO_PACK, 0, 1},
                 {CB_TAG_FORCE_PACK, 0, CB_TAG_NO_PACK, 1, 0}};
    for (const Case& k : cases) {
        // The previous call moved the cursor, so every case sets the library up again from the
        // start of the same block.
        c = setup_;
        const CharTagWord t[] = {k.a, k.av, k.b, k.bv, CB_TAG_END};
        charbaseInitTags(&c, setup_ + kSetupBytes, t);
        EXPECT_EQ(charbaseGetInfo().packs, k.packs) << k.a << "=" << k.av << " " << k.b << "=" << k.bv;
    }
}

namespace {

// The game's string store: a block with a cursor, marks and rewinds.
char g_store[8192];
// The next free byte. Strings lie end to end from g_store up to here.
char* g_storeAt = g_store;
// Copies the text with its terminator and returns the copy, so the caller's buffer may change
// afterwards. "Game" takes 5 bytes, which puts the next string at offset 5.
char* GameStore(const char* text) {
    size_t n = std::strlen(text) + 1;
    // An exact fit is accepted: with 8190 bytes used, a one-letter string takes the last two. A
    // string that does not fit gives null and leaves the cursor where it was.
    if (g_storeAt + n > g_store + sizeof g_store) return nullptr;
    char* at = g_storeAt;
    std::memcpy(at, text, n);
    g_storeAt += n;
    return at;
}
// A mark is simply the cursor. Rewinding to it gives up every string stored since, including those
// behind later marks, and their bytes are overwritten by the next store.
char* GameMark() { return g_storeAt; }
void GameRewind(char* mark) { g_storeAt = mark; }
void GamePlay(s32, const VxVec*, f32) {}

}  // namespace

// Goes through the variadic charbaseInit with bare tag numbers instead of an array of tag words,
// then defines a character to show that the string functions handed over are really used.
TEST_F(CharbaseSetup, TheGamesOwnTagListReadsAsWritten) {
    u8* c = setup_;
    // The store is shared, so it is emptied first. The checks below for name offset 0 and for a
    // cursor back at g_store both depend on it.
    g_storeAt = g_store;
    // Counts as ints, functions and texts as pointers, as the game's start-up
    // passes them; tag 31 takes no value, so the 0 after it ends the list.
    ASSERT_EQ(charbaseInit(&c, setup_ + kSetupBytes, 1, 150, 35, 5, 2, 100, 3, 250, 4, 4, 5, 100, 6, 100, 8, 50, 22,
                           16, 21, 12, 7, 498, 10, 300, 13, GameStore, 14, GameMark, 15, GameRewind, 19, 0, 20, 1, 36,
                           "hires\\", 24, 60, 25, GamePlay, 26, SoundByName, 31, 0),
              1);
    CharbaseInfo i = charbaseGetInfo();
    // The arguments read as tag and value: 1, 150 is the number of sets, 35, 5 the number of LODs,
    // 3, 250 the number of rules. Tags 13, 14 and 15 carry the store, mark and rewind functions.
    EXPECT_EQ(i.sets, 150);
    EXPECT_EQ(i.lods, 5);
    EXPECT_EQ(i.files, 100);
    EXPECT_EQ(i.rules, 250);
    EXPECT_EQ(i.funcs, 4);
    EXPECT_EQ(i.entries, 100);
    EXPECT_EQ(i.groups, 100);
    EXPECT_EQ(i.poiDefs, 50);
    EXPECT_EQ(i.poiHandlers, 16);
    EXPECT_EQ(i.layers, 12);
    EXPECT_EQ(i.instances, 498);
    EXPECT_EQ(i.pois, 300);
    EXPECT_EQ(i.sounds, 60);
    // From the pair 20, 1; without it packs stays at its default of 1.
    EXPECT_EQ(i.packs, 0);
    EXPECT_STREQ(i.altDataFolder, "hires\\");
    EXPECT_EQ(i.instancePool->capacity, 498);
    // With the game's store the name is the first string: offset 0.
    AnimSet* s = Parse("g.def", "CHARACTER Game\n  ANIMGROUP G\n    ANIMENTRY E\n      PLAYSFX sfx_roar 0.5\n"
                                "    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, 0);
    // The definition has no PATH line, so the folder falls back to the character's name.
    EXPECT_STREQ(charbaseSetFolder(s), "Game");
    EXPECT_EQ(s->sounds[0].sound, 5);
    EXPECT_EQ(g_storeAt, g_store);  // released to the mark once copied
    // The set has to own its strings by now: the store was rewound, and the next definition writes
    // over the same bytes.
    EXPECT_TRUE(InMemory(s->strings));
}

TEST_F(CharbaseSetup, HandlerSetsGetTheirDataOffsetsAndInits) {
    // Static, so that the lambdas below can reach it without a capture; a lambda that captures
    // does not convert to a plain function pointer. Being static it outlives the test body, hence
    // the clear.
    static std::vector<int> inits;
    inits.clear();
    CharHandlerSet a = {"A", 16, 15, [](int i, u8**, u8*) { inits.push_back(i); }, nullptr, nullptr, nullptr, 0, 0};
    CharHandlerSet b = {"B", 64, 15, [](int i, u8**, u8*) { inits.push_back(i); }, nullptr, nullptr, nullptr, 0, 0};
    // CB_TAG_HANDLER takes four values: the name, two function pointers (null here) and the
    // address of this int, which set-up is expected to leave at 1.
    static int handlers = 0;
    ASSERT_EQ(Init({CB_TAG_HANDLER_SET, (CharTagWord)&a, CB_TAG_HANDLER_SET, (CharTagWord)&b, CB_TAG_HANDLER,
                    (CharTagWord) "GAMEDATA", (CharTagWord) nullptr, (CharTagWord) nullptr, (CharTagWord)&handlers}),
              1);
    CharbaseInfo i = charbaseGetInfo();
    ASSERT_EQ(i.handlerSets, 2);
    // Each set's data starts where the one before ends: A asks for 16 bytes and sits at 0, B asks
    // for 64 and sits at 16, which makes 80 bytes for each instance.
    EXPECT_EQ(i.handlerSetTable[0].dataOffset, 0u);
    EXPECT_EQ(i.handlerSetTable[1].dataOffset, 16u);
    EXPECT_EQ(i.instanceBytes, 80u);
    // The init functions get the set's index and run in the order of the tag list.
    EXPECT_EQ(inits, (std::vector<int>{0, 1}));
    EXPECT_EQ(handlers, 1);
    // The handler data lies in the same pool item as the instance, so an item has to hold both.
    EXPECT_GE(i.instancePool->dataSize, sizeof(AnimInstance) + 80);
    // After set-up nothing more may change the instances' size.
    EXPECT_EQ(charbaseRegisterHandlerSet(&a, nullptr, nullptr), -1);
    // A 33rd set is refused while the tag list is read.
    std::vector<CharTagWord> many;
    // The comma keeps both pushes in the loop body, so each pass adds a tag and its value. The
    // same set is used 33 times, and repeats count as sets of their own.
    for (int k = 0; k < 33; ++k) many.push_back(CB_TAG_HANDLER_SET), many.push_back((CharTagWord)&a);
    // The surplus set is dropped and set-up still succeeds, with the count held at the limit.
    ASSERT_EQ(Init(many), 1);
    EXPECT_EQ(charbaseGetInfo().handlerSets, CB_MAX_HANDLER_SETS);
}

TEST_F(CharbaseSetup, ABlockTooSmallIsRefusedWithoutWritingPastIt) {
    // A pattern placed behind the 4096 bytes that set-up is told about. The allocation covers both
    // parts, so a write past the stated end lands in memory the test owns and shows up in the
    // memcmp.
    std::vector<u8> guard(256, 0xA5);
    u8* block = static_cast<u8*>(VxLowHeapAlloc(4096 + guard.size()));
    std::memcpy(block + 4096, guard.data(), guard.size());
    u8* c = block;
    const CharTagWord tags[] = {CB_TAG_SETS, 100, CB_TAG_END};
    EXPECT_EQ(charbaseInitTags(&c, block + 4096, tags), 0);
    // On failure the cursor stays put, so the caller can still use the whole block.
    EXPECT_EQ(c, block);
    EXPECT_EQ(std::memcmp(block + 4096, guard.data(), guard.size()), 0);
    EXPECT_EQ(ReportsWith("its tables need"), 1);
    // Lookups have to cope with a library whose set-up failed: there are no tables, and the answer
    // is null.
    EXPECT_EQ(charbaseFindCharacter("x"), nullptr);
    VxLowHeapFree(block);
}

namespace {

const char kRobot[] = R"(; every keyword of the character and entry tables
CHARACTER Robot
  PATH chars\robot
  OBJECT robot_hi_pc.ghg 10
  OBJECT robot_lo
  FRICTION 0.75
  TBRSCALE 1 2 3
  TERRINFO 0.5 2 7
  DEPENDS Base Extra
  DEFINEPOI Hand 4
  DEFINEJOINT Neck 2
  ACTIVATEGLOBALPOI Hand GENERAL glow
  BLEND 0.25
  RATE 30
  TRACKROOT
  INCLUDE inc\extra.def
  BEGINAPPDATA
  ANIMGROUP Walk
    ANIMENTRY WalkA walk_a.an3 walk_b noload
      RATE -12
      STOREANIM
      SPEEDRATE 2
      RATECONTROL 3 0.5 MIN 0.25 MAX 2 ANIM X Z
      BLENDIN 0.125
      BLENDOUT 0.5
      NEXTANIM Run BETWEEN 0.5 1 FROM 10 MATCHCYCLE BLEND 0.2 BLENDVEL 1 2 3 GROUP Idle GROUPENTRY IdleB FREEZE LOCKBEFORE 0.3 AFTER 2 HOLD
      NEXTANIMAUTO Walk BETWEENFRAME 2 8 FROMFRAME 3 ALWAYS CYCLEOFF FREEZECURRENT
      IFNEXTANIM Idle
      BLENDVEL 4 5 6 7
      VEL 1 current 3 SIN XZ 2 0.5 FROM 0.25 TO 0.75
      TERRINFO 1 2 3 4 5
      HOLD
      BLENDPRIORITY 5
      LOCKBEFORE 0.6
      SETANIMFLAG 0.1 0.5 Foot Land
      SETANIMFLAG 5 10 Land
      ACTIVATEPOI Hand 0.2 0.4 GENERAL spark
      ACTIVATEPOIONCE NONE 12
      ACTIVATESEM sem 0.5
      ACTIVATEFUNCTION fn 0 1
      ACTIVATEFUNCTIONONCE fn 0.5
      PLAYSFX sfx_step 0.5
      PLAYSFX nothing 0.5
      ACTIVELAYERS 0 0.5 1 3 clear 2
      ACTIVELAYERSMASKON 0.5 1 set 4
      ACTIVELAYERS 0.5 1 5
      ACTIVELAYERSMASKOFF 0 1 clear 1 set 0
      ANIMATTR Heavy
      TBRSCALE 1 1 2
      EXITFRAME 20.7
      LOOPFRAME 4
      FRAMERATE 18
    ENDANIMENTRY
    ANIMENTRY WalkB
      CYCLEDISTANCE 3
      CYCLEON
    ENDANIMENTRY
  ENDANIMGROUP
  ANIMGROUP Run
    ANIMENTRY RunA walk_a
      SPEEDRATECYCLE 4
      FRAMEDISTANCE 1.5
      LOOP
    ENDANIMENTRY
  ENDANIMGROUP
  ANIMGROUP Idle
    ANIMENTRY IdleA idle
    ENDANIMENTRY
    ANIMENTRY IdleB idle
      CYCLEOFF
    ENDANIMENTRY
  ENDANIMGROUP
ENDCHARACTER
)";

// Records keep a name as a 16-bit offset into their set's strings, so an offset means something
// only together with its set.
const char* Name(const AnimSet* set, u16 o) { return AnimSetName(set, o); }

// Checks the Robot set twice: as parsed from kRobot, and as parsed from the text the writer made
// of it. fromText is false the second time, because the semaphore and function lines do not come
// back. The ASSERT macros return from the function they stand in, which is why this one returns
// void.
void ExpectRobot(const AnimSet* s, bool fromText) {
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(charbaseSetFolder(s), "chars\\robot");
    ASSERT_EQ(s->lodCount, 2);
    // The "_pc.ghg" ending is taken off, so OBJECT gives the same kind of name with or without it.
    EXPECT_STREQ(Name(s, s->lods[0].scene), "robot_hi");
    // Distances are kept squared: OBJECT's 10 becomes 100. An OBJECT without a distance gets
    // FLT_MAX and so has no far limit.
    EXPECT_NEAR(s->lods[0].distSq, 100.0f, 1e-3);
    EXPECT_STREQ(Name(s, s->lods[1].scene), "robot_lo");
    EXPECT_EQ(s->lods[1].distSq, FLT_MAX);
    EXPECT_FLOAT_EQ(s->friction, 0.8f);  // the included file's
    EXPECT_EQ(s->tbrScale[1], 2.0f);
    // From "TERRINFO 0.5 2 7": the first value is terrainA and the third goes to the middle of the
    // vector, whose first part stays 0. With five values, as in WalkA, the last three fill the
    // vector.
    EXPECT_FLOAT_EQ(s->terrainA, 0.5f);
    EXPECT_EQ(s->terrainVec[0], 0.0f);
    EXPECT_EQ(s->terrainVec[1], 7.0f);
    EXPECT_STREQ(Name(s, (u16)s->depends[0]), "Base");
    EXPECT_STREQ(Name(s, (u16)s->depends[1]), "Extra");
    // Unused dependency slots hold -1.
    EXPECT_EQ(s->depends[2], -1);
    // Hand comes from the text and Foot, number 7, from the included file, whose definitions join
    // the set that includes it.
    ASSERT_EQ(s->poiDefCount, 2);
    // Name lookups ignore case: "hand" finds Hand, and "NECK" below finds Neck.
    EXPECT_EQ(charbaseFindPoiDef(s, "hand"), 0);
    EXPECT_EQ(s->poiDefs[1].number, 7);
    EXPECT_EQ(charbaseFindJointDef(s, "NECK"), 0);
    EXPECT_EQ(s->jointDefs[0].number, 2);
    EXPECT_EQ(s->globalPoiCount, 1);
    EXPECT_EQ(s->pois[0].poi, 0);
    EXPECT_EQ(s->pois[0].handler, 0);
    // A global POI belongs to no group, which -1 marks, and covers the whole range up to 1.
    EXPECT_EQ(s->pois[0].group, -1);
    EXPECT_EQ(s->pois[0].end, 1.0f);
    ASSERT_EQ(s->groupCount, 3);
    EXPECT_EQ(charbaseFindAnimGroup(s, "run"), 1);
    EXPECT_EQ(charbaseFindAnimGroup(s, "Missing"), -1);
    ASSERT_EQ(s->entryCount, 5);
    // Entries of all groups share one array and a group is a slice of it. Walk has entries 0 and
    // 1, Run has 2, and Idle starts at 3 with two.
    EXPECT_EQ(s->groups[2].firstEntry, 3);
    EXPECT_EQ(s->groups[2].entryCount, 2);
    ASSERT_EQ(s->fileCount, 3);  // walk_a shared by WalkA and RunA
    EXPECT_STREQ(Name(s, s->files[0].name), "walk_a");
    EXPECT_EQ(s->files[0].flags, CB_FILE_NOLOAD);
    // NOLOAD at the end of the ANIMENTRY line applies to both files it names; the second one is
    // also marked as such.
    EXPECT_EQ(s->files[1].flags, CB_FILE_SECOND | CB_FILE_NOLOAD);
    EXPECT_EQ(s->files[2].flags, 0);

    const AnimEntry& a = s->entries[0];
    EXPECT_STREQ(Name(s, a.name), "WalkA");
    EXPECT_EQ(a.anim, 0);
    EXPECT_EQ(a.anim2, 1);
    // RATE -12 comes first and FRAMERATE 18 last. The later line wins, and it also has to clear
    // the reversed mark that a negative rate leaves.
    EXPECT_EQ(a.frameRate, 18.0f);
    EXPECT_EQ(a.flags2 & CB_ENTRY_REVERSED, 0);
    EXPECT_EQ(a.flags2 & CB_ENTRY_STORE, CB_ENTRY_STORE);
    EXPECT_EQ(a.frameDistance, 2.0f);
    EXPECT_EQ(a.rateInput, 3);
    EXPECT_EQ(a.rateScale, 0.5f);
    EXPECT_EQ(a.rateMin, 0.25f);
    EXPECT_EQ(a.rateMax, 2.0f);
    // Masking all four low bits also catches a bit set too many: ANIM, X and Z were written, so
    // the fourth has to be clear.
    EXPECT_EQ(a.flags & 0x0F, CB_ENTRY_RATE_ANIM | CB_ENTRY_RATE_X | CB_ENTRY_RATE_Z);
    EXPECT_EQ(a.blendIn, 0.125f);
    EXPECT_EQ(a.blendOut, 0.5f);
    EXPECT_EQ(a.blendVel[2], 6.0f);
    EXPECT_EQ(a.velocity[0], 1.0f);
    // The word "current" in a velocity is kept as FLT_MAX, which stands for no value of its own.
    EXPECT_EQ(a.velocity[1], FLT_MAX);
    // XZ sets bits 0 and 2, 1 + 4 = 5; bit 1 stays clear for the axis not named.
    EXPECT_EQ(a.sinAxes, 5);
    EXPECT_EQ(a.sinA, 2.0f);
    EXPECT_EQ(a.sinB, 0.5f);
    EXPECT_EQ(a.velStart, 0.25f);
    EXPECT_EQ(a.velEnd, 0.75f);
    EXPECT_EQ(a.terrainA, 1.0f);
    EXPECT_EQ(a.terrainVec[2], 5.0f);
    EXPECT_EQ(a.flags & (CB_ENTRY_HOLD | CB_ENTRY_LOOP), CB_ENTRY_HOLD);
    // TRACKROOT stands at character level, before the groups, and is handed down to the entries.
    EXPECT_EQ(a.flags & CB_ENTRY_TRACK_ROOT, CB_ENTRY_TRACK_ROOT);
    EXPECT_EQ(a.blendPriority, 5);
    EXPECT_FLOAT_EQ(a.lock, 0.6f);
    // Heavy sets no bit, and it gives no console line either: the full list compared in the
    // calling test has none for it.
    EXPECT_EQ(a.attributes, 0);
    EXPECT_EQ(a.tbrScale[2], 2.0f);
    // The frame 20.7 is cut to a whole number, not rounded to 21.
    EXPECT_EQ(a.exitFrame, 20);
    EXPECT_EQ(a.loopFrame, 4);

    // An entry owns a run of records in arrays the whole set shares, one run for each kind of
    // list: first gives the index and count the length. The records stand in the order of their
    // lines, here NEXTANIM, NEXTANIMAUTO and IFNEXTANIM.
    ASSERT_EQ(a.count[CB_LIST_RULES], 3);
    const NextAnimRule& r0 = s->rules[a.first[CB_LIST_RULES]];
    EXPECT_EQ(r0.targetGroup, 1);
    EXPECT_EQ(r0.group, 2);
    // The index counts through the whole set, not within the group: Idle starts at 3 and IdleB is
    // its second entry, so 4.
    EXPECT_EQ(r0.entry, 4);  // IdleB, found in the GROUP group
    EXPECT_EQ(r0.windowStart, 0.5f);
    EXPECT_EQ(r0.from, 10.0f);
    EXPECT_FLOAT_EQ(r0.blend, 0.2f);
    EXPECT_EQ(r0.blendVel[1], 2.0f);
    EXPECT_FLOAT_EQ(r0.lock, 0.3f);
    EXPECT_EQ(r0.after, 2);
    EXPECT_EQ(r0.flags, CB_RULE_MATCHCYCLE | CB_RULE_BLENDVEL | CB_RULE_FREEZE | CB_RULE_HOLD);
    const NextAnimRule& r1 = s->rules[a.first[CB_LIST_RULES] + 1];
    EXPECT_EQ(r1.targetGroup, 0);
    // Some words share a flag: CYCLEOFF gives the same one as HOLD, and FREEZECURRENT the same as
    // FREEZE. UNPROMPTED comes from the AUTO form of the keyword and FRAMES from BETWEENFRAME.
    EXPECT_EQ(r1.flags, CB_RULE_UNPROMPTED | CB_RULE_ALWAYS | CB_RULE_HOLD | CB_RULE_FREEZE | CB_RULE_FRAMES);
    EXPECT_EQ(r1.windowEnd, 8.0f);
    EXPECT_EQ(r1.from, 3.0f);
    EXPECT_EQ(r1.entry, -1);
    const NextAnimRule& r2 = s->rules[a.first[CB_LIST_RULES] + 2];
    EXPECT_EQ(r2.targetGroup, 2);
    // A rule that names no blend keeps -1, which tells it apart from a blend of 0; its window is
    // left open to the end, 1.
    EXPECT_EQ(r2.blend, -1.0f);
    EXPECT_EQ(r2.windowEnd, 1.0f);

    ASSERT_EQ(a.count[CB_LIST_FLAGS], 2);
    const AnimFlagRange& f0 = s->flagRanges[a.first[CB_LIST_FLAGS]];
    const AnimFlagRange& f1 = s->flagRanges[a.first[CB_LIST_FLAGS] + 1];
    // Flag names get their bits from the library, so the test looks the bits up by name instead of
    // assuming an order. The name can be null for a bit not in use, which is checked before a
    // string is built from it.
    int foot = -1, land = -1;
    for (int b = 0; b < 32; ++b) {
        if (charbaseAnimFlagName(b) && std::string(charbaseAnimFlagName(b)) == "Foot") foot = b;
        if (charbaseAnimFlagName(b) && std::string(charbaseAnimFlagName(b)) == "Land") land = b;
    }
    ASSERT_GE(foot, 0);
    ASSERT_GE(land, 0);
    EXPECT_EQ(f0.mask, (1u << foot) | (1u << land));
    EXPECT_EQ(f0.flags, 0);
    EXPECT_EQ(f1.mask, 1u << land);
    // The line for 5 to 10 has no word for frames, yet the range is marked as frames, while 0.1 to
    // 0.5 above is not. The same happens to the POI that starts at 12 below.
    EXPECT_EQ(f1.flags, CB_RANGE_FRAMES);

    ASSERT_EQ(a.count[CB_LIST_POIS], 2);
    const ActivePoi& p0 = s->pois[a.first[CB_LIST_POIS]];
    EXPECT_EQ(p0.poi, 0);
    EXPECT_EQ(p0.handler, 0);
    EXPECT_FLOAT_EQ(p0.start, 0.2f);
    EXPECT_FLOAT_EQ(p0.end, 0.4f);
    EXPECT_EQ(p0.group, 0);
    EXPECT_EQ(p0.entry, 0);
    EXPECT_EQ(p0.flags, 0);
    const ActivePoi& p1 = s->pois[a.first[CB_LIST_POIS] + 1];
    // NONE gives -1 for the POI, and a line that names no handler gives -1 for that as well.
    EXPECT_EQ(p1.poi, -1);
    EXPECT_EQ(p1.handler, -1);
    EXPECT_EQ(p1.start, 12.0f);
    // A one-shot line gives only a start, so the end keeps its default of 1 even though the start
    // counts frames.
    EXPECT_EQ(p1.end, 1.0f);
    EXPECT_EQ(p1.flags, CB_POI_ONE_SHOT | CB_POI_FRAMES);

    if (fromText) {
        ASSERT_EQ(a.count[CB_LIST_FUNCS], 3);
        const SemRange& sem = s->funcs[a.first[CB_LIST_FUNCS]];
        EXPECT_EQ(sem.start, 0.5f);
        EXPECT_EQ(sem.end, 1.0f);
        EXPECT_EQ(sem.flags, CB_SEM_ONE_SHOT);
        // 255 marks a name the library does not know. The record is kept all the same, and the
        // console reports the name.
        EXPECT_EQ(sem.nameIndex, 255);
        EXPECT_EQ(s->funcs[a.first[CB_LIST_FUNCS] + 1].flags, 0);
        EXPECT_EQ(s->funcs[a.first[CB_LIST_FUNCS] + 2].flags, CB_SEM_ONE_SHOT);
    }
    // The text has two PLAYSFX lines, but "nothing" is not a known sound and leaves no record.
    ASSERT_EQ(a.count[CB_LIST_SOUNDS], 1);
    EXPECT_EQ(s->sounds[a.first[CB_LIST_SOUNDS]].sound, 3);

    ASSERT_EQ(a.count[CB_LIST_LAYERS], 2);
    ASSERT_EQ(a.count[CB_LIST_LAYERS_ON], 1);
    ASSERT_EQ(a.count[CB_LIST_LAYERS_OFF], 1);
    const LayerRange* L = s->layers;
    // Layer n is bit n. The words set and clear choose the mask for the numbers that follow, and
    // set is assumed at the start: "1 3 clear 2" gives 2 + 8 = 10 to set and 4 to clear.
    EXPECT_EQ(L[a.first[CB_LIST_LAYERS]].set, (1 << 1) | (1 << 3));
    EXPECT_EQ(L[a.first[CB_LIST_LAYERS]].clear, 1 << 2);
    EXPECT_EQ(L[a.first[CB_LIST_LAYERS] + 1].set, 1 << 5);
    EXPECT_EQ(L[a.first[CB_LIST_LAYERS_ON]].set, 1 << 4);
    EXPECT_EQ(L[a.first[CB_LIST_LAYERS_OFF]].set, 1 << 0);
    EXPECT_EQ(L[a.first[CB_LIST_LAYERS_OFF]].clear, 1 << 1);

    const AnimEntry& b = s->entries[1];
    // WalkB names no file; the entry exists without an animation.
    EXPECT_EQ(b.anim, -1);
    EXPECT_EQ(b.frameRate, 30.0f);  // the character's defaults
    EXPECT_EQ(b.blendIn, 0.25f);
    EXPECT_EQ(b.frameDistance, 3.0f);
    // CYCLEON gives the loop flag, and CYCLEDISTANCE marks its distance as one for a whole cycle.
    EXPECT_EQ(b.flags & (CB_ENTRY_LOOP | CB_ENTRY_PER_CYCLE), CB_ENTRY_LOOP | CB_ENTRY_PER_CYCLE);
    EXPECT_FLOAT_EQ(b.terrainA, 0.5f);
    EXPECT_EQ(b.terrainVec[1], 7.0f);
    EXPECT_EQ(b.blendOut, -1.0f);
    EXPECT_EQ(b.lock, -1.0f);
    EXPECT_EQ(b.rateInput, -1);
    EXPECT_EQ(b.rateMax, FLT_MAX);
    const AnimEntry& run = s->entries[2];
    EXPECT_EQ(run.anim, 0);
    // SPEEDRATECYCLE 4 comes first, then FRAMEDISTANCE 1.5 replaces the value and has to drop the
    // per-cycle mark, or 1.5 would be taken as the distance of a cycle.
    EXPECT_EQ(run.frameDistance, 1.5f);
    EXPECT_EQ(run.flags & CB_ENTRY_PER_CYCLE, 0);
    EXPECT_EQ(s->entries[4].flags & (CB_ENTRY_HOLD | CB_ENTRY_LOOP), CB_ENTRY_HOLD);
}

}  // namespace

TEST_F(Definitions, EveryKeywordReachesItsRecord) {
    // Both are globals that an earlier test or a repeated run may have filled.
    g_handlerWords.clear();
    g_appData = 0;
    ASSERT_EQ(Init({CB_TAG_APP_DATA, (CharTagWord)&AppData}), 1);
    // The result is the handler's index. ExpectRobot and the writer's callback below both count on
    // GENERAL being 0.
    ASSERT_EQ(charbaseAddHandlerSet("GENERAL", CountWords, RunNothing), 0);
    // The file has to be in place before Parse, since INCLUDE reads it on the spot. The text
    // spells the path with a backslash and still has to find it.
    Put("inc/extra.def", "DEFINEPOI Foot 7\nFRICTION 0.8\n");
    AnimSet* s = Parse("robot.def", kRobot);
    ExpectRobot(s, true);
    EXPECT_EQ(g_appData, 1);
    // One word from the global POI and one from WalkA's, in the order of their lines.
    // ACTIVATEPOIONCE names no handler and adds nothing.
    EXPECT_EQ(g_handlerWords, (std::vector<std::string>{"glow", "spark"}));
    EXPECT_EQ(s->pois[0].data, 1u);
    EXPECT_EQ(charbaseFindCharacter("ROBOT"), s);
    // The set lies in the caller's memory, its strings first.
    EXPECT_TRUE(InMemory(s->strings));
    EXPECT_TRUE(InMemory(s->entries));
    EXPECT_TRUE(InMemory(s->lods));
    // Everything copied for the set lies between copyStart and copyEnd, and copyEnd is where the
    // caller's cursor now stands.
    EXPECT_EQ(s->copyStart, (u8*)s->strings);
    EXPECT_EQ(s->copyEnd, cursor_);
    EXPECT_STREQ(s->strings + s->stringLength, "");  // the end marker is not copied
    // The deprecated lines warn; their names are not known.
    std::vector<std::string> want = {
        "Character robot.def Line 39 - \n\n!!! Using depreciated command ACTIVATESEM. Use ACTIVATEPOI with poi NONE instead. !!!\n\n",
        "Character robot.def Line 39 - Unknown sem",
        "Character robot.def Line 40 - \n\n!!! Using depreciated command ACTIVATEFUNCTION. Use ACTIVATEPOI with poi NONE instead. !!!\n\n",
        "Character robot.def Line 40 - Unknown Function",
        "Character robot.def Line 41 - Using depreciated command ACTIVATEFUNCTIONONCE. Use ACTIVATEPOI with poi NONE instead.",
        "Character robot.def Line 41 - Unknown Function",
    };
    EXPECT_EQ(Log().console, want);
    EXPECT_EQ(Log().consoleKinds[0], CB_CONSOLE_WARNING);
    EXPECT_EQ(Log().consoleKinds[1], CB_CONSOLE_ERROR);

    // Written back as text and read again it is the same set.
    std::string text = CharDefWriteSet(
        s, "Robot2", [](s32 sound) -> const char* { return sound == 3 ? "sfx_step" : nullptr; },
        [](s16 h) -> const char* { return h == 0 ? "GENERAL" : nullptr; });
    // The written text calls the character Robot2 because a block whose name is already defined is
    // skipped; under the old name nothing would be read back.
    AnimSet* again = Parse("robot2.def", text);
    ExpectRobot(again, false);
    EXPECT_EQ(again->entries[0].count[CB_LIST_FUNCS], 0);
}

TEST_F(Definitions, EdgeCasesOfTheFormat) {
    ASSERT_EQ(Init(), 1);
    AnimSet* a = Parse("a.def",
                       "CHARACTER A\n"
                       "  RATE -24\n"
                       "  TERRINFO 0.4 0.6 9\n"
                       "  DEPENDS B C D E F\n"
                       "  ANIMGROUP G\n"
                       "    ANIMENTRY Only\n"
                       "    ENDANIMENTRY\n"
                       "    ANIMENTRY Packed walk_pc.ghg.an3 NOLOAD\n"
                       "      NEXTANIM Later\n"
                       "      ANIMATTR Anything\n"
                       "      TERRINFO 1 2 3\n"
                       "    ENDANIMENTRY\n"
                       "  ENDANIMGROUP\n"
                       "  ANIMGROUP Later\n"
                       "  ENDANIMGROUP\n"
                       "ENDCHARACTER\n"
                       "CHARACTER A2\n"
                       "ENDCHARACTER\n");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(AnimSetName(a, a->name), "A2");  // the file's last set
    // Parse returns one set, the last, so earlier characters of a file are fetched by name.
    AnimSet* s = charbaseFindCharacter("a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->entries[0].anim, -1);
    EXPECT_EQ(s->entries[0].frameRate, -24.0f);  // as written at character level
    const AnimEntry& p = s->entries[1];
    ASSERT_EQ(p.anim, 0);
    // Only the final ".an3" is taken off; the "_pc.ghg" before it belongs to the name.
    EXPECT_STREQ(AnimSetName(s, s->files[0].name), "walk_pc.ghg");
    EXPECT_EQ(s->files[0].flags, CB_FILE_NOLOAD);
    EXPECT_EQ(p.attributes, 0);
    EXPECT_FLOAT_EQ(p.terrainA, 1.0f);
    EXPECT_EQ(p.terrainVec[0], 0.0f);  // three values: only the middle changes
    EXPECT_EQ(p.terrainVec[1], 3.0f);
    EXPECT_EQ(s->rules[p.first[CB_LIST_RULES]].targetGroup, 1);  // defined after the rule
    // Of the five names B to E are kept, and F causes the message below, which is the only one.
    // ANIMATTR with an unknown word and an entry without a file pass silently.
    for (int i = 0; i < 4; ++i) EXPECT_GE(s->depends[i], 0);
    EXPECT_EQ(Log().console, (std::vector<std::string>{"Character a.def Line 4 - Characters may only have 4 dependencies"}));

    // A name already defined skips its block and gives the set it has.
    Log().console.clear();
    u8* before = cursor_;
    // The block for "a" leaves its group open on purpose. If its lines were read there would be a
    // report for that, a third group in A and a changed rate.
    AnimSet* same = Parse("b.def", "CHARACTER a\n  ANIMGROUP X\n  RATE 9\nENDCHARACTER\nCHARACTER Next\nENDCHARACTER\n");
    EXPECT_STREQ(AnimSetName(same, same->name), "Next");
    EXPECT_EQ(charbaseFindCharacter("A"), s);
    EXPECT_EQ(s->groupCount, 2);
    EXPECT_GT(cursor_, before);  // only Next was copied
    EXPECT_TRUE(Log().console.empty());
}

// Each case breaks one rule and has to give its message once, on the right line, with no unrelated
// message beside it.
TEST_F(Definitions, EachErrorLineReadsAsTheConsoleShowsIt) {
    // The tables are sized to overflow after a line or two: with two rules, the third NEXTANIM is
    // the one reported. The bodies below are written for these numbers, so a size and its case
    // have to change together.
    ASSERT_EQ(Init({CB_TAG_SETS, 2, CB_TAG_RULES, 2, CB_TAG_ENTRIES, 3, CB_TAG_GROUPS, 2, CB_TAG_LODS, 1,
                    CB_TAG_POI_DEFS, 1, CB_TAG_JOINT_DEFS, 1, CB_TAG_POIS, 2, CB_TAG_FUNCS, 1, CB_TAG_SOUNDS, 1,
                    CB_TAG_LAYERS, 1, CB_TAG_FLAG_RANGES, 1, CB_TAG_FILES, 2}),
              1);
    ASSERT_EQ(charbaseAddHandlerSet("GENERAL", CountWords, RunNothing), 0);
    struct Case {
        const char* body;  // lines after "CHARACTER X", before ENDCHARACTER
        const char* message;
        int line;
        const char* also = nullptr;  // a further message the same fault gives
    } cases[] = {
        {"ANIMGROUP G\nANIMENTRY E\nANIMENTRY F\n", "Missing ENDANIMENTRY", 4},
        {"ANIMGROUP G\nENDANIMENTRY\n", "ENDANIMENTRY", 3},
        {"ANIMGROUP G\nSTOREANIM\n", "Missing \"AnimEntry\"", 3},
        {"ANIMGROUP G\nANIMENTRY E\nRATECONTROL 8 1\n", "Ratecontrol ID out of range (0 - 8)", 4},
        {"ANIMGROUP G\nANIMENTRY E\nNEXTANIM G\nNEXTANIM G\nNEXTANIM G\n", "Too many CHARANIMNEXTS", 6},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVATESEM s 0\nACTIVATESEM s 0\n", "Too many ACTIVATESEM's", 5},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVATEFUNCTION s 0 1\nACTIVATEFUNCTION s 0 1\n", "Too many ACTIVATEFUNCTION's", 5},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVATEFUNCTIONONCE s 0\nACTIVATEFUNCTIONONCE s 0\n",
         "Too many ACTIVATEFUNCTIONONCE's", 5},
        {"ANIMGROUP G\nANIMENTRY E\nSETANIMFLAG 0 1 A\nSETANIMFLAG 0 1 B\n",
         "ANIMFLAG: too many animflags at line 5, increase the CB_CHARMAXANIMFLAGS entry in charbaseInit", 5},
        {"ANIMGROUP G\nANIMENTRY E\nPLAYSFX sfx_step 0\nPLAYSFX sfx_roar 0\n", "Too many PLAYSFX's", 5},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVELAYERS 0 1 1\nACTIVELAYERS 0 1 2\n", "Too many ACTIVELAYERS", 5},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVELAYERS 0 1 1\nACTIVELAYERSMASKON 0 1 2\n", "Too many ACTIVELAYERSMASKON", 5},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVELAYERS 0 1 1\nACTIVELAYERSMASKOFF 0 1 2\n", "Too many ACTIVELAYERSMASKOFF", 5},
        {"ANIMGROUP G\nENDANIMGROUP\nANIMGROUP H\nENDANIMGROUP\nANIMGROUP I\nENDANIMGROUP\n",
         "Too many CHARANIMGROUPS defined", 6},
        {"ANIMGROUP G\nANIMGROUP H\nENDANIMGROUP\n", "Missing ENDANIMGROUP", 3},
        {"DEFINEPOI A 1\nDEFINEPOI B 2\n", "Too many POI defs", 3},
        {"DEFINEJOINT A 1\nDEFINEJOINT B 2\n", "Too many joint defs", 3},
        {"ACTIVATEGLOBALPOI NONE GENERAL\nACTIVATEGLOBALPOI NONE GENERAL\nACTIVATEGLOBALPOI NONE GENERAL\n",
         "Too many ACTIVEPOI's", 4},
        {"ANIMGROUP G\nANIMENTRY E\nACTIVATEPOI Nowhere 0 1\n", "Unknown POI Nowhere", 4},
        {"ANIMGROUP G\nENDANIMGROUP\nACTIVATEGLOBALPOI NONE GENERAL\n",
         "ActivateGlobalPOI must appear before all anim groups", 4},
        {"ACTIVATEGLOBALPOI Nowhere GENERAL\n", "Unknown POI", 2},
        {"ACTIVATEGLOBALPOI NONE Mystery\n", "Unknown POI data handler Mystery", 2,
         "ActivateGlobalPOI without handler - kinda pointless"},
        {"ACTIVATEGLOBALPOI NONE\n", "ActivateGlobalPOI without handler - kinda pointless", 2},
        {"OBJECT a\nOBJECT b\n", "Too many LODs", 3},
        {"ANIMGROUP G\nANIMENTRY A\nENDANIMENTRY\nANIMENTRY B\nENDANIMENTRY\nANIMENTRY C\nENDANIMENTRY\nANIMENTRY D\n",
         "Too many CHARANIMENTRY's", 9},
        {"ANIMGROUP G\nANIMENTRY A x\nENDANIMENTRY\nANIMENTRY B y\nENDANIMENTRY\nANIMENTRY C z\n", "Too many anim files", 7},
        {"ANIMGROUP G\nANIMENTRY A\nNEXTANIM Nope\nENDANIMENTRY\nENDANIMGROUP\n", "Unknown anim group \"Nope\"", 7},
        {"ANIMGROUP G\nANIMENTRY A\nNEXTANIM G GROUP Nope\nENDANIMENTRY\nENDANIMGROUP\n",
         "Unknown anim entry \"Nope\" in group def \"G\"", 7},
        {"ANIMGROUP G\nANIMENTRY A\nNEXTANIM G GROUPENTRY Nope\nENDANIMENTRY\nENDANIMGROUP\n",
         "Unknown anim entry \"Nope\" in group def \"G\"", 7},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Every case defines X again. Without the release the second X would be skipped as already
        // defined, and no fault in it would be reported.
        charbaseReleaseAllAnimSets();
        Log().console.clear();
        // A file name for each case, so that a message can be traced to the case that caused it.
        std::string file = "err" + std::to_string(index++) + ".def";
        Parse(file, std::string("CHARACTER X\n") + c.body + "ENDCHARACTER\n");
        std::string want = "Character " + file + " Line " + std::to_string(c.line) + " - " + c.message;
        // Exactly one: a missing message and a repeated one both fail.
        EXPECT_EQ(std::count(Log().console.begin(), Log().console.end(), want), 1) << want;
        for (const std::string& m : Log().console) {
            // The semaphore and function cases also give the warning for an old keyword and the
            // one for an unknown name, on the lines before the table overflows, so these are let
            // through.
            bool expected = m == want || (c.also && m.find(c.also) != std::string::npos) ||
                            m.find("depreciated") != std::string::npos || m.find("Unknown sem") != std::string::npos ||
                            m.find("Unknown Function") != std::string::npos;
            if (!expected) ADD_FAILURE() << want << " came with: " << m;
        }
    }
    // A third character with two set records.
    charbaseReleaseAllAnimSets();
    Log().console.clear();
    AnimSet* last = Parse("sets.def",
                          "CHARACTER A\nENDCHARACTER\nCHARACTER B\nENDCHARACTER\nCHARACTER C\n  FRICTION 3\nENDCHARACTER\n"
                          "CHARACTER B\nENDCHARACTER\n");
    EXPECT_EQ(Log().console, (std::vector<std::string>{"Character sets.def Line 5 - Too many characters defined"}));
    EXPECT_EQ(charbaseFindCharacter("C"), nullptr);
    EXPECT_STREQ(AnimSetName(last, last->name), "B");
}

// PATH, INCLUDE, OBJECT and ANIMENTRY each get a name that leaves the data folder, by "..\" or by
// a drive letter. Each is refused by itself and the rest of the character is still built.
TEST_F(Definitions, NamesFromFilesStayInsideTheDataFolder) {
    ASSERT_EQ(Init(), 1);
    AnimSet* s = Parse("names.def",
                       "CHARACTER N\n"
                       "  PATH ..\\..\\etc\n"
                       "  INCLUDE ..\\outside.def\n"
                       "  OBJECT c:\\scene\n"
                       "  ANIMGROUP G\n"
                       "    ANIMENTRY E ..\\..\\anim\n"
                       "    ENDANIMENTRY\n"
                       "  ENDANIMGROUP\n"
                       "ENDCHARACTER\n");
    ASSERT_NE(s, nullptr);
    // A path of 0 means none was set, so the folder falls back to the character's name.
    EXPECT_EQ(s->path, 0);
    EXPECT_STREQ(charbaseSetFolder(s), "N");
    EXPECT_FLOAT_EQ(s->friction, 0.9f);
    EXPECT_EQ(s->lodCount, 0);
    // The entry stays, just without an animation, so the numbering of entries does not shift.
    EXPECT_EQ(s->entries[0].anim, -1);
    EXPECT_EQ(ReportsWith("refused: names from definitions stay inside the data folder"), 4);
}

TEST_F(Definitions, FixedFieldsAreCutWithAWarningAndOpenBlocksEnd) {
    ASSERT_EQ(Init(), 1);
    // Both names are longer than a field of 64 bytes holds: the 80 and the 70 letters are each cut
    // to 63 plus the terminator, with one warning apiece.
    const std::string longName(80, 'e');
    AnimSet* s = Parse("long.def", "CHARACTER L\n  ANIMGROUP G\n    ANIMENTRY " + longName + " " + std::string(70, 'a') +
                                       "\n");  // and no ENDCHARACTER
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(AnimSetName(s, s->entries[0].name)), std::string(63, 'e'));
    EXPECT_EQ(std::string(AnimSetName(s, s->files[0].name)), std::string(63, 'a'));
    EXPECT_EQ(ReportsWith("cut to 63 characters"), 2);
    EXPECT_EQ(ReportsWith("no ENDCHARACTER"), 1);
    EXPECT_TRUE(InMemory(s->entries));  // ended and kept
    // The next definition starts a new set of scratch records.
    AnimSet* t = Parse("next.def", "CHARACTER M\n  ANIMGROUP H\n  ENDANIMGROUP\nENDCHARACTER\n");
    ASSERT_NE(t, nullptr);
    // The unfinished L left group G open. A count of 1 shows that M did not inherit it, and G
    // still reads correctly in L because its records were copied out before the scratch tables
    // were used again.
    EXPECT_EQ(t->groupCount, 1);
    EXPECT_STREQ(AnimSetName(t, t->groups[0].name), "H");
    EXPECT_STREQ(AnimSetName(s, s->groups[0].name), "G");
}

namespace {

// A reader of its own (as the game's character list is) that hands its
// CHARACTER lines to the library, which reads each block itself.
std::vector<std::string> g_listLines;
// The command functions receive only the reader, so the place for the copied sets reaches them
// through these two globals. The test sets both before the first line is read.
u8** g_listCursor;
u8* g_listEnd;
// Takes the name, then gives the same reader to the library, which reads on to ENDCHARACTER. When
// this returns, the outer loop goes on with the line after the block.
void ListCharacter(VxFPar* p, void*) {
    char name[64];
    VxFParGetWord(p);
    VxFParWordAnsi(p, name, sizeof name);
    charbaseBeginCharacter(p, name, g_listCursor, g_listEnd, 1);
}
// The reader counts lines from 0, while the console and the test count from 1.
void ListOther(VxFPar* p, void*) { g_listLines.push_back(std::to_string(p->lineNumber + 1)); }
// The pair of nulls ends the table.
const VxFParCmd kListTable[] = {{"CHARACTER", ListCharacter}, {"OTHER", ListOther}, {nullptr, nullptr}};

}  // namespace

TEST_F(Definitions, AReaderOfItsOwnHandsBlocksToTheLibrary) {
    ASSERT_EQ(Init(), 1);
    Put("list.cfg",
        "OTHER\nCHARACTER Listed\n  FRICTION 0.5\n  ANIMGROUP G\n  ENDANIMGROUP\nENDCHARACTER\nOTHER\n"
        "CHARACTER Listed\n  FRICTION 2\nENDCHARACTER\nCHARACTER Open\n  FRICTION 0.25\n");
    g_listLines.clear();
    // Points at the fixture's own cursor, so that it moves on with each set copied.
    g_listCursor = &cursor_;
    g_listEnd = memory_ + kMemoryBytes;
    VxFPar* p = VxFParOpen("list.cfg");
    ASSERT_NE(p, nullptr);
    VxFParPushCommands(p, kListTable);
    // Only CHARACTER and OTHER are in the table; FRICTION and the group lines are read by the
    // library inside ListCharacter, not here.
    while (VxFParGetLine(p))
        if (VxFParGetWord(p)) VxFParCommand(p);
    VxFParClose(p);
    EXPECT_EQ(g_listLines, (std::vector<std::string>{"1", "7"}));
    AnimSet* listed = charbaseFindCharacter("Listed");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->friction, 0.5f);  // the second block was skipped
    EXPECT_EQ(listed->groupCount, 1);
    EXPECT_TRUE(InMemory(listed->groups));
    // The file ends inside this block. The set is closed, reported once and kept with what it had
    // read.
    AnimSet* open = charbaseFindCharacter("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->friction, 0.25f);
    EXPECT_EQ(ReportsWith("no ENDCHARACTER"), 1);
    // Later reports name no line of the closed reader.
    Log().console.clear();
    // The reader is closed, so the message has to come out bare, without the "Character ... Line
    // ..." in front.
    charbaseWarning("after");
    EXPECT_EQ(Log().console, (std::vector<std::string>{"after"}));
}
