/*
 * Checks the trigger system from the outside: a test writes a small "Triggers" ini, loads it, then
 * asks the records, the point tests or the frame update for answers. Each TriggerEntry becomes one
 * block of that ini through TriggerFile, and TriggersTest adds loading and lookup by tag. The
 * firing test gathers what the callback reports in g_fired and compares it frame by frame. The
 * trigger table, activator list and callbacks are shared state, so tests that count loads or
 * firings reset them and set their own callbacks first.
 */
#include "game/shell/triggers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/leveldata_testkit.h"
#include "game/shell/namehash.h"

namespace {

using leveltest::LevelDataTest;

// One trigger block to write. A key left out of numbers is absent from the file, which is how the
// tests reach the loader's defaults; a null spline likewise writes no "Spline" key.
struct TriggerEntry {
    const char* tag;
    f32 type;
    std::vector<std::pair<const char*, f32>> numbers;
    const char* spline;
};

IniTextWriter TriggerFile(const std::vector<TriggerEntry>& entries) {
    IniTextWriter w;
    w.Comment("triggers of the test level").Begin("Triggers");
    for (const TriggerEntry& s : entries) {
        w.Begin("Trigger").Value("TagString", s.tag).Value("Type", s.type);
        for (const auto& n : s.numbers) w.Value(n.first, n.second);
        if (s.spline) w.Value("Spline", s.spline);
        w.End();
    }
    w.End();
    return w;
}

class TriggersTest : public LevelDataTest {
protected:
    // Loads through a local copy of the heap cursor, so a second Load in the same test starts at
    // the same address and may overwrite the first table. Records found before it must not be used
    // afterwards.
    void Load(const std::vector<TriggerEntry>& entries) {
        WriteIni("Triggers", TriggerFile(entries));
        u8* cursor = g_heapCursor;
        TriggersLoad(&cursor, g_mainHeapEnd);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(TriggerTable()) % TRIGGER_TABLE_ALIGN, 0u);
    }
    TriggerRecord* Find(const char* tag) { return TriggerFindByHash(NameHash(tag)); }
};

TEST_F(TriggersTest, EveryShapeContainsWhatItShould) {
    // The point lists have to be loaded before the triggers that name them. YardPoly is a square
    // of side 10, Posts two points 10 apart.
    WriteSplines({{"YardPoly", {{50, 0, 0}, {60, 0, 0}, {60, 0, 10}, {50, 0, 10}}},
                  {"Posts", {{0, 0, 50}, {10, 0, 50}}}});
    u8* cursor = g_heapCursor;
    ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
    // Added to every entry below, so each trigger needs one activator and differs only in its
    // shape.
    std::vector<std::pair<const char*, f32>> one = {{"ActivatorCount", 1}, {"Layers", 1}};
    auto with = [&](std::vector<std::pair<const char*, f32>> more) {
        more.insert(more.end(), one.begin(), one.end());
        return more;
    };
    WriteIni("Triggers", TriggerFile({
        {"box", 0, with({{"PosX", 10}, {"BoxSizeX", 4}, {"BoxSizeY", 2}, {"BoxSizeZ", 8}}), nullptr},
        {"turned", 0, with({{"PosX", -10}, {"Rotation", 16384}, {"BoxSizeX", 4}, {"BoxSizeY", 2}, {"BoxSizeZ", 8}}), nullptr},
        {"ball", 1, with({{"PosZ", 20}, {"Radius", 3}, {"BoxSizeX", 9}}), nullptr},
        {"wall", 2, with({{"LineEndZ", 10}}), nullptr},
        {"door", 3, with({{"LineEndZ", 10}}), nullptr},
        {"yard", 4, with({}), "YardPoly"},
        {"posts", 5, with({{"SphereSplineRadius", 1}}), "posts"},
        {"odd", 9, with({{"PosX", 100}, {"Rotation", 300}, {"BoxSizeX", 50}}), nullptr},
        {"lost", 4, with({{"PosX", 200}}), "Nope"},
    }));
    // The spline data was read at g_heapCursor and the triggers point to its lists, so the table
    // starts 1024 bytes further on. Longer splines would need a wider gap.
    cursor = g_heapCursor + 1024;
    TriggersLoad(&cursor, g_mainHeapEnd);
    ASSERT_EQ(TriggerCount(), 9);

    const TriggerRecord* box = Find("box");
    ASSERT_NE(box, nullptr);
    // Box is 0, armed 0x10 and a count of one 0x40, so the flags are 0x50.
    EXPECT_EQ(box->flags, TRIGGER_BOX | TRIGGER_ARMED | (1 << TRIGGER_COUNT_SHIFT));
    // Half the diagonal of the 4 x 2 x 8 box, about 4.58.
    EXPECT_FLOAT_EQ(box->radius, 0.5f * std::sqrt(16.0f + 4.0f + 64.0f));
    EXPECT_EQ(box->position.w, 1.0f);
    const TriggerRecord* ball = Find("ball");
    EXPECT_EQ(ball->radius, 3.0f);
    EXPECT_EQ(ball->a, 0.0f);  // a sphere keeps no box sizes
    EXPECT_EQ(ball->rotation, 0);
    // The line runs from the origin to z = 10, and the bounding radius is half its length.
    EXPECT_FLOAT_EQ(Find("wall")->radius, 5.0f);
    const TriggerRecord* yard = Find("yard");
    ASSERT_NE(yard->points, nullptr);
    // A trigger over a polygon takes its position from the points: the square's centre, with the
    // distance to a corner, the root of 5 x 5 + 5 x 5, as its radius.
    EXPECT_EQ(yard->position.x, 55.0f);
    EXPECT_EQ(yard->position.z, 5.0f);
    EXPECT_EQ(yard->position.w, 0.0f);
    EXPECT_FLOAT_EQ(yard->radius, std::sqrt(50.0f));
    // Half the 10 between the points plus the sphere radius of 1. The entry says "posts" and the
    // list is "Posts", so the lookup must ignore case.
    EXPECT_FLOAT_EQ(Find("posts")->radius, 6.0f);
    // An unknown type becomes a box of size 1 without rotation; the sizes and rotation in the file
    // are dropped.
    const TriggerRecord* odd = Find("odd");
    EXPECT_EQ(odd->Shape(), TRIGGER_BOX);
    EXPECT_EQ(odd->a, 1.0f);
    EXPECT_EQ(odd->rotation, 0);
    EXPECT_FLOAT_EQ(odd->radius, std::sqrt(3.0f) / 2.0f);
    // A list that does not exist leaves a trigger without points, which contains nothing, not even
    // its own position.
    EXPECT_EQ(Find("lost")->points, nullptr);
    EXPECT_EQ(Find("lost")->radius, 0.0f);

    // Points on a surface count as inside: the ball's {2, 2, 21} is offset by 2, 2 and 1, and 4 +
    // 4 + 1 is exactly 3 squared. The wall ignores its bounding radius, hence z = 1000 is inside,
    // while the door needs both the right side and the sphere around z = 5.
    const struct {
        const char* tag;
        VxVec point;
        bool inside;
    } cases[] = {
        {"box", {12, 0, 0}, true},      {"box", {12.01f, 0, 0}, false}, {"box", {10, 1, 4}, true},
        {"box", {10, 1.01f, 0}, false}, {"box", {10, 0, -4.01f}, false},
        // A quarter turn swaps the box's extents along x and z.
        {"turned", {-13, 0, 0}, true},  {"turned", {-10, 0, 3}, false}, {"turned", {-10, 0, 1.5f}, true},
        {"ball", {0, 0, 23}, true},     {"ball", {0, 0, 23.01f}, false}, {"ball", {2, 2, 21}, true},
        {"wall", {5, 0, 1000}, true},   {"wall", {0, 0, -50}, true},    {"wall", {-0.1f, 0, 5}, false},
        {"door", {3, 0, 5}, true},      {"door", {-3, 0, 5}, false},    {"door", {5, 0, -5}, false},
        {"yard", {55, 3, 5}, true},     {"yard", {51, 0, 9}, true},     {"yard", {61, 0, 5}, false},
        {"yard", {55, 100, 5}, false},  // beyond the bounding sphere
        {"posts", {0, 0, 51}, true},    {"posts", {10.5f, 0, 50}, true}, {"posts", {5, 0, 50}, false},
        {"odd", {100.5f, 0, 0}, true},  {"odd", {100.6f, 0, 0}, false},
        {"lost", {200, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TriggerContains(Find(c.tag), &c.point), c.inside)
            << c.tag << " " << c.point.x << "," << c.point.y << "," << c.point.z;
    // The point is the box's centre and only the shape bits change, so nothing but the shape
    // number can make the answer false.
    TriggerRecord other = *box;
    other.flags = (u16)((other.flags & ~TRIGGER_SHAPE_MASK) | 7);  // no shape of that number
    VxVec at = {10, 0, 0};
    EXPECT_FALSE(TriggerContains(&other, &at));
}

// The corners lie on the axes, so a line from the centre along x or z runs through one. A corner
// counted for both of its edges, or for neither, would flip the result.
TEST_F(TriggersTest, PolygonCornersDoNotChangeTheParity) {
    leveltest::LowPointList diamond({{0, 0, -10}, {10, 0, 0}, {0, 0, 10}, {-10, 0, 0}});
    const SpecialEntry& list = diamond.entry;
    const struct {
        VxVec p;
        bool inside;
    } cases[] = {{{0, 0, 0}, true}, {{0, 0, -20}, false}, {{0, 0, 20}, false}, {{4, 0, 4}, true},
                 {{6, 0, 6}, false}, {{-9, 0, 0.5f}, true}, {{11, 0, 0}, false}};
    for (const auto& c : cases) EXPECT_EQ(PolygonContainsXZ(&list, &c.p), c.inside) << c.p.x << "," << c.p.z;
    SpecialEntry empty = list;
    empty.pointCount = 0;
    VxVec centre = {0, 0, 0};
    EXPECT_FALSE(PolygonContainsXZ(&empty, &centre));
}

std::vector<std::string> g_fired;

// Writes one firing as text: 1 for "pair" or 0 for another trigger, the count, then the
// activators' ids. "1:2 1 3" is "pair" fired by activators 1 and 3.
void Fired(TriggerRecord* t, TriggerActivator* const* list, int count) {
    std::string e = std::to_string(t->nameHash == NameHash("pair") ? 1 : 0) + ":" + std::to_string(count);
    for (int i = 0; i < count; ++i) e += " " + std::to_string((int)(intptr_t)list[i]->object);
    g_fired.push_back(e);
}

TEST_F(TriggersTest, ATriggerFiresOnceWhenEnoughActivatorsStandInIt) {
    // Static, because the callback is a plain function pointer and its lambda cannot capture; set
    // to zero again below in case the test is repeated in one process.
    static int s_loaded = 0;
    g_fired.clear();
    s_loaded = 0;
    TriggersReset();
    TriggersSetCallbacks(Fired, [] { ++s_loaded; });
    // Layers 3 accepts activators of layer bit 1 or 2. "mute" gives no count, gets 0, and must
    // stay quiet however many stand in it.
    Load({{"pair", 1, {{"Radius", 5}, {"ActivatorCount", 2}, {"Layers", 3}}, nullptr},
          {"mute", 1, {{"Radius", 5}, {"Layers", 3}}, nullptr}});
    EXPECT_EQ(s_loaded, 1);
    ASSERT_EQ(TriggerCount(), 2);
    EXPECT_EQ(Find("mute")->ActivatorCount(), 0);
    VxVec in = {1, 0, 0}, out = {9, 0, 0};
    // One frame per row: the activators added, then the update.
    const struct {
        std::vector<std::pair<VxVec, u32>> activators;
        std::vector<std::string> fired;
    } frames[] = {
        {{{in, 1}}, {}},
        {{{in, 1}, {in, 4}, {out, 2}}, {}},  // layers 4 do not count, nor does one outside
        {{{in, 1}, {out, 1}, {in, 2}, {in, 1}}, {"1:2 1 3"}},
        {{{in, 1}, {in, 2}}, {}},            // disarmed now
    };
    // Ids start at 1 in each frame. In the third, 1, 3 and 4 all qualify, yet only 1 and 3 are
    // reported: the list stops at the trigger's count and keeps the order of adding.
    for (size_t f = 0; f < sizeof frames / sizeof frames[0]; ++f) {
        g_fired.clear();
        int id = 1;
        for (const auto& a : frames[f].activators)
            EXPECT_TRUE(TriggerActivatorAdd(&a.first, a.second, (void*)(intptr_t)id++));
        TriggersUpdate();
        EXPECT_EQ(g_fired, frames[f].fired) << "frame " << f;
        EXPECT_EQ(TriggerActivatorCount(), 0);
    }
    TriggerRecord* pair = Find("pair");
    pair->flags |= TRIGGER_ARMED;
    // The filter turns away object 1, so the count of two is reached with 2 and 3.
    pair->filter = [](const TriggerRecord*, const TriggerActivator* a) { return a->object != (void*)1; };
    g_fired.clear();
    for (int id = 1; id <= 3; ++id) TriggerActivatorAdd(&in, 1, (void*)(intptr_t)id);
    TriggersUpdate();
    EXPECT_EQ(g_fired, (std::vector<std::string>{"1:2 2 3"}));

    // At most 65 activators a frame.
    for (int i = 0; i < TRIGGER_ACTIVATORS_MAX; ++i) EXPECT_TRUE(TriggerActivatorAdd(&out, 1, nullptr));
    // The refused call must leave the count at 65; the update then empties the list and makes room
    // again.
    EXPECT_FALSE(TriggerActivatorAdd(&in, 1, nullptr));
    EXPECT_EQ(TriggerActivatorCount(), TRIGGER_ACTIVATORS_MAX);
    TriggersUpdate();
    EXPECT_EQ(TriggerActivatorCount(), 0);
    EXPECT_TRUE(TriggerActivatorAdd(&in, 1, nullptr));
}

TEST_F(TriggersTest, MissingFilesAndOddCounts) {
    static int s_loaded = 0;
    s_loaded = 0;
    TriggersReset();
    TriggersSetCallbacks(nullptr, [] { ++s_loaded; });
    // An unaligned cursor, and no ini written yet.
    u8* cursor = g_heapCursor + 3;
    TriggersLoad(&cursor, g_mainHeapEnd);  // no file: an empty table, the callback still told
    EXPECT_EQ(s_loaded, 1);
    EXPECT_EQ(TriggerCount(), 0);
    EXPECT_EQ(Warnings(), 0u);
    // The count has 5 bits, so 40 must be clamped to 31; merely masked it would become 8. A
    // negative count becomes 0.
    Load({{"many", 1, {{"ActivatorCount", 40}, {"Radius", 1}}, nullptr},
          {"few", 1, {{"ActivatorCount", -3}}, nullptr},
          {"first", 1, {{"Radius", 1}}, nullptr},
          {"first", 1, {{"Radius", 2}}, nullptr}});
    EXPECT_EQ(Find("many")->ActivatorCount(), TRIGGER_COUNT_MAX);
    EXPECT_EQ(Find("few")->ActivatorCount(), 0);
    EXPECT_EQ(Find("first")->radius, 1.0f);  // the first of two with the same tag
    EXPECT_EQ(Warnings(), 2u) << AllWarnings();
    TriggersReset();
    EXPECT_EQ(TriggerCount(), 0);
    EXPECT_EQ(TriggerFindByHash(NameHash("first")), nullptr);
}

}  // namespace
