// The factory: classes by type hash, full managers, reserved and unknown
// types, slots built over, and the creation sequence.
#include "game/missions/manager/missionfactory.h"

#include <cstring>

#include "game/missions/manager/mission_testkit.h"

namespace {

using namespace missiontest;

class MissionFactoryTest : public MissionTest {};

// A class whose constructor leaves its own fields alone: what they hold is
// what the factory left in the slot.
struct Filler : RecordingModule {
    // Must stay user-provided. The factory builds with T(), which would zero the whole object
    // first if this constructor were implicit or defaulted, and the reuse test would then pass
    // even without the factory's memset.
    Filler() {}
    // Registered without MISSION_MODULE_CLASS, so no static_assert checks the size: these 256
    // bytes and the rest of the class must stay within MISSION_MODULE_SLOT_SIZE.
    u32 scratch[64];
    u32 untouched;
};

TEST_F(MissionFactoryTest, TheTableHoldsEveryTypeOnceAndTheWordsTheProgramKnows) {
    // Lookups return the first matching row, so a repeated hash would hide the later one.
    for (int i = 0; i < kMissionModuleTypeCount; ++i)
        for (int j = i + 1; j < kMissionModuleTypeCount; ++j)
            EXPECT_NE(kMissionModuleTypes[i].hash, kMissionModuleTypes[j].hash) << i << " " << j;
    int classes = 0;
    for (const MissionModuleType& t : kMissionModuleTypes) classes += t.kind == MISSION_TYPE_CLASS;
    // The header's static_assert fixes only the total of 57; this fixes the split, leaving 15
    // reserved.
    EXPECT_EQ(classes, 42);
    for (const char* word : {"Creature", "Cutscene", "General", "Speech", "Timer", "goto"})
        EXPECT_TRUE(MissionTypeHasClass(NameHash(word))) << word;
    for (const char* word : {"Video", "Radar", "RoadBlocks", "Building", "Fade", "PhysObj"}) {
        // Asserted because the next line dereferences the row.
        ASSERT_TRUE(MissionModuleTypeFind(NameHash(word))) << word;
        EXPECT_EQ(MissionModuleTypeFind(NameHash(word))->kind, MISSION_TYPE_RESERVED) << word;
    }
}

TEST_F(MissionFactoryTest, ATypeBuildsItsClassWithTheCreationSequence) {
    MissionModule* m = Create("Clock", {"time 3", "", Literal("Process")});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->typeHash, kTimerType);
    EXPECT_EQ(m->nameHash, NameHash("Clock"));
    EXPECT_EQ(m->flags, MODULE_LIVE);
    EXPECT_EQ(m->timer, 1.0f);
    EXPECT_EQ(m->weight, 1.0f);
    const std::string t = Tag(m);
    // Three words give two ParseArg events: the empty one is passed over, and the literal is noted
    // as "@" because it begins with NAME_LITERAL_MARK.
    EXPECT_EQ(g_events, (std::vector<std::string>{t + ":Init", t + ":ParseArg:time 3", t + ":ParseArg:@",
                                                   t + ":ApplyArgs", t + ":Start"}));
    // The flags a constructor sets stay beside the live flag.
    MissionModule* f = Create("Early", {}, kSpeechType);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->flags, MODULE_LIVE | MODULE_FIRST);
    // The type word written plainly or as a literal selects the same class.
    std::string plain = "Timer";
    // Calls MissionModuleCreate directly because the fixture's Create turns the type into a
    // literal. Null words with a count of 0 are allowed.
    EXPECT_TRUE(MissionModuleCreate(plain.c_str(), "Plain", nullptr, nullptr, nullptr, 0));
}

TEST_F(MissionFactoryTest, NothingIsBuiltForReservedUnknownOrUnbuiltTypesOrAFullManager) {
    EXPECT_EQ(Create("R", {}, NameHash("Radar")), nullptr);
    // A type of the table whose class this program does not hold.
    for (const MissionModuleType& t : kMissionModuleTypes)
        if (t.kind == MISSION_TYPE_CLASS && !MissionModuleClassFind(t.hash)) {
            // One such row is enough. If every class is registered, the loop finds none and checks
            // nothing.
            EXPECT_EQ(Create("G", {}, t.hash), nullptr) << t.name;
            break;
        }
    EXPECT_EQ(CountWarnings("module type"), 0);
    EXPECT_EQ(Create("U", {}, 0x0badf00d), nullptr);
    EXPECT_EQ(Create("U", {}, 0x0badf00d), nullptr);
    EXPECT_EQ(CountWarnings("module type 0x0badf00d"), 1);  // once a level
    // Init never ran, since creation returns as soon as the factory gives null.
    EXPECT_TRUE(g_events.empty());
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) ASSERT_TRUE(Create("Fill"));
    // A copy of the manager's raw bytes lets the memcmp below catch a write to any slot or field
    // by the refused creation.
    u8 before[sizeof(ModuleManager)];
    std::memcpy(before, static_cast<void*>(manager.get()), sizeof before);
    g_events.clear();
    EXPECT_EQ(Create("Late"), nullptr);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(std::memcmp(before, static_cast<void*>(manager.get()), sizeof before), 0);
    // A new level reports again.
    manager = std::make_unique<ModuleManager>();
    EXPECT_EQ(Create("U", {}, 0x0badf00d), nullptr);
    // The new manager's serial empties the list of reported types, while g_warnings keeps the
    // first report, so 1 + 1 = 2.
    EXPECT_EQ(CountWarnings("module type 0x0badf00d"), 2);
}

TEST_F(MissionFactoryTest, AReusedSlotStartsFromZero) {
    // Shadows the fixture's recording class for the same type, which makes the casts to Filler
    // below valid.
    MissionModuleClass filler{kTimerType, "Filler", MissionModuleConstructIn<Filler>};
    auto* old = static_cast<Filler*>(Create("Old"));
    ASSERT_TRUE(old);
    for (u32& w : old->scratch) w = 0xFFFFFFFF;
    old->untouched = 0xFFFFFFFF;
    old->progress = 0.5f;
    std::strcpy(old->name, "old");
    old->Release();
    auto* fresh = static_cast<Filler*>(Create("New"));
    // The zero checks only mean something in the same memory. Release freed the slot, and the
    // first free one is handed out again.
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(old));
    EXPECT_EQ(fresh->untouched, 0u);
    for (u32 w : fresh->scratch) EXPECT_EQ(w, 0u);
    EXPECT_EQ(fresh->progress, 0.0f);
    EXPECT_STREQ(fresh->name, "");
}

TEST_F(MissionFactoryTest, TheNewestRegistrationOfATypeIsBuiltAndLeavingItRestoresTheOlder) {
    {
        MissionModuleClass filler{kTimerType, "Filler", MissionModuleConstructIn<Filler>};
        EXPECT_EQ(MissionModuleClassFind(kTimerType), &filler);
    }
    // Leaving the scope ran filler's destructor, which unlinked it, so the search reaches the
    // fixture's older registration again.
    EXPECT_EQ(MissionModuleClassFind(kTimerType), &recording);
    EXPECT_EQ(MissionModuleClassFind(0x0badf00d), nullptr);
}

}  // namespace
