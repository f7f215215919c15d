/*
 * Checks the scene look-ups and the tables loaded from a level's spline, placement, trigger and
 * speech files. Each test writes its files through the kit or builds their bytes by hand, loads
 * them through a heap cursor, then checks the records, where the cursor ended and which warnings
 * came out. Scenes, music, speech heads and the missions' matrix are small fakes reached through
 * the shell's hook tables. The loaded tables and hooks are shared state, so the order of loads and
 * hook changes within a test matters.
 */
#include "game/shell/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/shell/hudhooks.h"
#include "game/shell/initree.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/locator.h"
#include "game/shell/missionshooks.h"
#include "game/shell/namehash.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"

namespace {

using leveltest::FakeScene;
using leveltest::LevelDataTest;

// Lays each word out low byte first, whatever the machine's own order: 1 gives 01 00 00 00 and -1
// gives four FF bytes.
std::vector<u8> Bytes(std::initializer_list<s32> words) {
    std::vector<u8> out;
    for (s32 w : words)
        for (int i = 0; i < 4; ++i) out.push_back((u8)((u32)w >> (8 * i)));
    return out;
}

void Append(std::vector<u8>* out, const std::vector<u8>& more) { out->insert(out->end(), more.begin(), more.end()); }

// A name field of the spline file: 32 bytes, zeros behind a short name, and no terminator when the
// name fills it.
std::vector<u8> Name32(const char* name) {
    std::vector<u8> n(32, 0);
    std::memcpy(n.data(), name, std::strlen(name) < 32 ? std::strlen(name) : 32);
    return n;
}

TEST_F(LevelDataTest, SplineFileWrittenAndRead) {
    const std::string full(32, 'L');  // fills its 32 bytes: no terminator in the file
    WriteSplines({{"PathA", {{1, 2, 3}, {4, 5, 6}}}, {full, {{7, 8, 9}}}, {"Empty", {}}});
    // Starting 4 bytes on makes the loader do the rounding itself when the heap cursor is already
    // aligned; the table and its points must both come out on 16 bytes.
    u8* cursor = g_heapCursor + 4;
    ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
    ASSERT_EQ(SplineCount(), 3);
    const SpecialEntry* t = SplineTable();
    EXPECT_EQ((uintptr_t)t % 16, 0u);
    EXPECT_STREQ(t[0].name.Get(), "PathA");
    EXPECT_EQ(t[0].pointCount, 2);
    // Three 4-byte floats a point.
    EXPECT_EQ(t[0].stride, 12);
    EXPECT_EQ((uintptr_t)t[0].points.Get() % 16, 0u);
    EXPECT_EQ(t[0].points.Get()[1].z, 6.0f);
    // All 32 characters come back as a proper string, so the loader has to supply the terminator
    // the file lacks.
    EXPECT_EQ(std::string(t[1].name.Get()), full);
    EXPECT_EQ(t[1].points.Get()[0].x, 7.0f);
    EXPECT_EQ(t[2].pointCount, 0);
    // The points lie inside the memory the cursor was moved past, so the next allocation cannot
    // overwrite them.
    EXPECT_LE((u8*)(t[1].points.Get() + 1), cursor);
    EXPECT_EQ(LevelFindSpecialEntry("patha"), &t[0]);
    EXPECT_EQ(LevelFindSpecialEntry("Path"), nullptr);  // exact names only
    SplineFileClear();
    EXPECT_EQ(SplineTable(), nullptr);
    // A missing file leaves the table none and says nothing.
    std::filesystem::remove_all(dir_ + "/levels/city");  // the writer's name for it is its own
    std::filesystem::create_directories(dir_ + "/levels/city");
    // Flushed so that no path remembered from the first load can answer for the file just removed.
    OsPathCacheFlush();
    u8* before = cursor;
    EXPECT_FALSE(SplineFileLoad(&cursor, g_mainHeapEnd));
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
}

TEST_F(LevelDataTest, SplineFilesThatLieAboutTheirCountsAreRefused) {
    // Claims two splines but holds one: the count, a 32-byte name, a point count of 1 and its 12
    // bytes of point.
    std::vector<u8> truncated = Bytes({2});
    Append(&truncated, Name32("one"));
    Append(&truncated, Bytes({1, 0, 0, 0}));
    std::vector<u8> shortPoints = Bytes({1});
    Append(&shortPoints, Name32("one"));
    // Three points need 36 bytes and only 12 follow.
    Append(&shortPoints, Bytes({3, 0, 0, 0}));
    std::vector<u8> tooMany = Bytes({1});
    Append(&tooMany, Name32("one"));
    // No points follow the count, here or in the negative case below.
    Append(&tooMany, Bytes({70000}));
    std::vector<u8> negative = Bytes({1});
    Append(&negative, Name32("one"));
    Append(&negative, Bytes({-1}));
    const struct {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"spline count beyond the file", truncated},
        {"points beyond the file", shortPoints},
        {"more points than an entry counts", tooMany},
        {"negative point count", negative},
        {"negative spline count", Bytes({-5})},
        {"huge spline count", Bytes({0x7FFFFFFF, 0, 0})},
        {"no count at all", {1, 2}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the single warning expected below is that case's own. A
        // refused file must also leave the cursor where it was and no table behind.
        shelltest::g_warnings.clear();
        u8* cursor = g_heapCursor;
        EXPECT_FALSE(SplineFileRead(c.bytes.data(), c.bytes.size(), &cursor, g_mainHeapEnd)) << c.what;
        EXPECT_EQ(cursor, g_heapCursor) << c.what;
        EXPECT_EQ(SplineTable(), nullptr) << c.what;
        EXPECT_EQ(Warnings(), 1u) << c.what;
    }
    // A good file that does not fit the memory between cursor and limit.
    std::vector<u8> good = SplineFileImage({{"big", std::vector<VxVec>(100, VxVec{1, 1, 1})}});
    u8* cursor = g_heapCursor;
    // The 100 points alone take 1200 bytes, so 600 cannot hold them and 2000 can. The second call
    // uses the same cursor, which the refused one must not have moved.
    EXPECT_FALSE(SplineFileRead(good.data(), good.size(), &cursor, g_heapCursor + 600));
    EXPECT_TRUE(SplineFileRead(good.data(), good.size(), &cursor, g_heapCursor + 2000));
    EXPECT_EQ(SplineCount(), 1);
}

TEST_F(LevelDataTest, ScenesAndTheirSpecials) {
    leveltest::InstallSceneHooks();
    FakeScene a, b, things;
    a.lists = {{"Route1", {{0, 0, 0}}}, {"Route10", {{1, 0, 0}}}};
    a.objects = {"Door", "Crane_NG"};
    b.lists = {{"Other", {{2, 0, 0}}}, {"route2", {{3, 0, 0}}}};
    b.objects = {"Crane", "BigDoor"};
    things.objects = {"Pickup"};
    a.Seal();
    b.Seal();
    LevelScenesAdd(nullptr);  // an empty slot stays empty
    LevelScenesAdd(a.Handle());
    LevelScenesAdd(b.Handle());
    LevelDataSetThingsScene(things.Handle());
    // Slots 0 and 1 are taken, so six of these eight fill slots 2 to 7 and the last two are
    // dropped: a sits in one slot and b in seven.
    for (int i = 0; i < 8; ++i) LevelScenesAdd(b.Handle());  // past the eighth are dropped
    EXPECT_EQ(LevelSceneSlot(0), a.Handle());
    EXPECT_EQ(LevelSceneSlot(7), b.Handle());
    EXPECT_EQ(LevelSceneSlot(8), nullptr);
    EXPECT_EQ(LevelSpecialCount(), 2 + 7 * 2);
    EXPECT_STREQ(LevelSpecialByIndex(1)->name.Get(), "Route10");
    // The first slot's two entries take indices 0 and 1, so 3 is the second entry of the first b.
    // Index 16, asked next, is one past the last.
    EXPECT_STREQ(LevelSpecialByIndex(3)->name.Get(), "route2");
    EXPECT_EQ(LevelSpecialByIndex(16), nullptr);
    EXPECT_EQ(LevelSpecialByIndex(-1), nullptr);

    WriteSplines({{"RouteSpline", {{9, 9, 9}}}});
    u8* cursor = g_heapCursor;
    ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
    const SpecialEntry* found[16];
    s32 n = LevelFindSpecialEntries("route", found, 16);
    // Two from a, "route2" once for each of the seven b slots, and the spline last. The same entry
    // is reported again for each slot its scene fills.
    ASSERT_EQ(n, 2 + 7 + 1);
    EXPECT_STREQ(found[0]->name.Get(), "Route1");
    EXPECT_STREQ(found[1]->name.Get(), "Route10");
    EXPECT_STREQ(found[2]->name.Get(), "route2");
    EXPECT_STREQ(found[n - 1]->name.Get(), "RouteSpline");
    // Slot 0 alone fills the room of two, so neither the other slots nor the splines add to it.
    EXPECT_EQ(LevelFindSpecialEntries("route", found, 2), 2);
    // An x of 0 tells Route1 from Route10, whose x is 1: the single look-up takes no prefixes.
    EXPECT_EQ(LevelFindSpecialEntry("ROUTE1")->points.Get()->x, 0.0f);
    EXPECT_EQ(LevelFindSpecialEntry("routespline")->points.Get()->x, 9.0f);

    ShellSpecial h;
    ASSERT_TRUE(LevelFindSpecial(&h, "crane", 0, false));
    EXPECT_STREQ((const char*)h, "Crane_NG");  // the "_NG" form first
    // No scene has a "Door_NG", so the answer comes from the second, plain search.
    ASSERT_TRUE(LevelFindSpecial(&h, "door", 0, false));
    EXPECT_STREQ((const char*)h, "Door");
    EXPECT_FALSE(LevelFindSpecial(&h, "pickup", 0, false));
    EXPECT_TRUE(LevelFindSpecial(&h, "pickup", 0, true));
    ShellSpecial many[4];
    // There are eight matches, one Door and seven BigDoors, and the room of four cuts them off.
    EXPECT_EQ(LevelFindSpecials(many, "door", 4, 0, false), 4);  // Door, then BigDoor in each b slot
    EXPECT_STREQ((const char*)many[0], "Door");
    EXPECT_EQ(LevelFindSpecials(many, "pick", 4, 0, true), 1);
    LevelScenesClear();
    EXPECT_EQ(LevelSpecialCount(), 0);
    EXPECT_EQ(LevelThingsScene(), nullptr);
}

TEST_F(LevelDataTest, Placements) {
    IniTextWriter w;
    // The values probe the conversions: a negative fraction, a number too big for 16 bits, angles
    // at and past the 9-bit range, a name too long for its field, a string in place of a number,
    // and a placement nested in a group, which must be found as well.
    w.Begin("Placements")
        .Begin("Placement").Value("TagString", "Spawn_North").Value("PosX", -12.9f).Value("PosY", 40000.0f)
        .Value("PosZ", 7.0f).Value("Scale", 10.0f).Value("RotX", 1.0f).Value("RotY", 511.0f).Value("RotZ", 513.0f)
        .End()
        .Begin("Group").Begin("Placement").Value("TagString", std::string(40, 'x')).Value("PosX", "7").End().End()
        .Begin("Placement").Value("TagString", "spawn_north").Value("Scale", 3.0f).End()
        .Begin("Placement").End()
        .End();
    WriteIni("Placements", w);
    u8* cursor = g_heapCursor + 8;
    PlacementsLoad(&cursor, g_mainHeapEnd);
    ASSERT_EQ(PlacementCount(), 4);
    const PlacementRecord* t = PlacementTable();
    EXPECT_EQ((uintptr_t)t % 16, 0u);
    // The cursor ends exactly behind the four records; no part of the tree stays allocated.
    EXPECT_EQ((u8*)(t + 4), cursor);
    EXPECT_STREQ(t[0].name, "Spawn_North");
    EXPECT_EQ(t[0].nameHash, NameHash("Spawn_North"));
    // The fraction is cut towards zero: -12.9 gives -12, not -13.
    EXPECT_EQ(t[0].position[0], -12);
    // Out of range wraps instead of clamping: 40000 is stored as -25536.
    EXPECT_EQ(t[0].position[1], (s16)40000);
    EXPECT_EQ(t[0].scale, 10);
    // Each angle keeps 9 bits, so 511 survives and 513 becomes 513 - 512 = 1.
    EXPECT_EQ(t[0].rotation, PlacementPackRotation(1, 511, 1));
    EXPECT_EQ(PlacementAngle(&t[0], 1), 511u);
    // The 40 characters are cut to 31, leaving the last byte of the field for the terminator.
    EXPECT_EQ(std::strlen(t[1].name), 31u);
    EXPECT_EQ(t[1].position[0], 0);  // a string where a number belongs reads as 0
    EXPECT_EQ(t[3].nameHash, 0u);
    // The first of two with the same hash answers.
    EXPECT_EQ(PlacementFindById(NameHash("SPAWN_NORTH")), &t[0]);
    EXPECT_EQ(PlacementFindById(12345), nullptr);
    const PlacementRecord* out[2];
    // Matches inside the name and ignores case: "north" finds "Spawn_North" and "spawn_north", in
    // table order.
    EXPECT_EQ(PlacementsFind("north", out, 2), 2);
    EXPECT_EQ(out[1], &t[2]);
    EXPECT_EQ(PlacementsFind("north", out, 1), 1);
    // The second record's name does contain "xxxx"; the 0 comes from having no room for results.
    EXPECT_EQ(PlacementsFind("xxxx", out, 0), 0);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();

    // Records stop short of the tree at the top of the free memory.
    // The tree of 3000 empty placements fits the memory; their records do not.
    IniTextWriter many;
    for (int i = 0; i < 3000; ++i) many.Raw("Placement{}\n");
    WriteIni("Placements", many);
    // Enough for the build headroom, the text, 6001 blocks of 16 bytes (96,016) and 4096 more. The
    // cursor starts this far below the heap's end, so the tree can be built but the records
    // growing towards it run out of space.
    u32 room = INI_BUILD_HEADROOM + (u32)many.Text().size() + (2 * 3000 + 1) * 16 + 4096;
    u8* low = g_mainHeapEnd - room;
    PlacementsLoad(&low, g_mainHeapEnd);
    // Both bounds matter: the records that fit are kept, and loading stops before the tree instead
    // of failing outright.
    EXPECT_GT(PlacementCount(), 0);
    EXPECT_LT(PlacementCount(), 3000);
    EXPECT_NE(AllWarnings().find("do not fit below its tree"), std::string::npos) << AllWarnings();
}

TEST_F(LevelDataTest, SpeechTable) {
    struct Music {
        // The fake knows one track: kind 8 and the name "known" give handle 77, everything else
        // -1.
        static s32 Find(u32 kind, const char* name) { return kind == 8 && std::strcmp(name, "known") == 0 ? 77 : -1; }
    };
    ShellSoundHooks sound{};
    sound.musicFindTrack = Music::Find;
    ShellSetSoundHooks(&sound);
    IniTextWriter w;
    w.Begin("Level")
        .Begin("Speech").Value("Tag", "intro").Value("Sound", "known").Value("Head", "wexbolt").Value("Text", "LBL_A")
        .Value("ActiveTime", 4.5f).End()
        .Begin("Speech").Value("Tag", "intro").Value("Head", "DRAXMOOR").End()
        .Begin("Speech").Value("Sound", "unknown").Value("Head", "Nobody").End()
        .End();
    WriteIni("Speech", w);
    u8* cursor = g_heapCursor + 4;
    SpeechLoad(&cursor, g_mainHeapEnd);
    ASSERT_EQ(SpeechCount(), 3);
    const SpeechEntry* t = SpeechTable();
    // Three entries of 20 bytes, starting right at the cursor, which was already aligned enough
    // for them.
    EXPECT_EQ((u8*)t + 60, cursor);
    // Two entries carry the tag "intro"; the first one answers, and the hash ignores case.
    EXPECT_EQ(SpeechFind(NameHash("INTRO")), &t[0]);
    EXPECT_EQ(t[0].sound, 77u);
    // Head names match whatever their case: "wexbolt" gives 1 and "DRAXMOOR" gives 10, while an
    // unlisted name gives 0.
    EXPECT_EQ(t[0].head, 1);
    EXPECT_NE(t[0].text.Get(), nullptr);
    EXPECT_EQ(t[0].activeTime, 4.5f);
    EXPECT_EQ(t[1].head, 10);
    EXPECT_EQ(t[1].activeTime, 0.0f);  // an absent ActiveTime is 0, not 10
    EXPECT_EQ(t[1].text.Get(), nullptr);
    EXPECT_EQ(t[2].tagHash, NameHash(""));
    EXPECT_EQ((s32)t[2].sound, SPEECH_NO_SOUND);
    EXPECT_EQ(t[2].head, 0);
    EXPECT_EQ(SpeechFind(NameHash("nothing")), nullptr);

    // With NOSOUND nothing is looked up.
    g_levelState.noSound = 1;
    // Loads a second table behind the first, so t still points at the first table's entries, which
    // the steps below copy from.
    SpeechLoad(&cursor, g_mainHeapEnd);
    EXPECT_EQ((s32)SpeechTable()[0].sound, SPEECH_NO_SOUND);
    // The level state is global: left set, it would silence the speech of whatever runs next.
    g_levelState.noSound = 0;

    // Static because the hooks are plain function pointers: a lambda that captured locals could
    // not be turned into one.
    static int s_status;
    static int s_heads;
    sound.musicSelectTrack = [](u32 kind, s32 handle) { return kind == 8 && handle == 77 ? 1 : 0; };
    sound.musicPlayKind = [](u32) { return s_status; };
    ShellSetSoundHooks(&sound);
    ShellHudHooks hud{};
    // Packs head and whole seconds into one number, and adds so that a second call would show:
    // head 1 for 4.5 seconds gives 104.
    hud.showSpeechHead = [](u16 head, const VxText*, f32 seconds, int) { s_heads += head * 100 + (int)seconds; };
    ShellSetHudHooks(&hud);
    SpeechEntry line = t[0];
    line.sound = 77;
    // Status 1 shows the head and finishes the line; -6 finishes it with no head shown; 0 and -2
    // leave it unfinished, so the caller has to ask again.
    const struct {
        int status;
        bool done;
        int heads;
    } plays[] = {{1, true, 104}, {-6, true, 0}, {0, false, 0}, {-2, false, 0}};
    for (const auto& p : plays) {
        s_status = p.status;
        s_heads = 0;
        EXPECT_EQ(SpeechPlay(&line), p.done) << p.status;
        EXPECT_EQ(s_heads, p.heads) << p.status;
    }
    SpeechEntry unknown = t[0];
    unknown.sound = 5;  // a handle the music manager refuses
    s_status = 0;
    // Status 0 would leave an accepted line unfinished, as in the table above. The true here comes
    // from the refused handle, so a line that cannot play does not keep its caller waiting.
    EXPECT_TRUE(SpeechPlay(&unknown));
    unknown.sound = (u32)SPEECH_NO_SOUND;
    EXPECT_TRUE(SpeechPlay(&unknown));
}

TEST_F(LevelDataTest, LocatorsFromPlacementsThenTriggers) {
    IniTextWriter p;
    // "both" names a placement here and a trigger below with different values, so the results show
    // which of the two answered.
    p.Begin("Placement").Value("TagString", "both").Value("PosX", 15.0f).Value("PosY", 2.0f).Value("PosZ", -30.0f)
        .Value("Scale", 10.0f).Value("RotY", 128.0f).End();
    WriteIni("Placements", p);
    IniTextWriter t;
    t.Begin("Trigger").Value("TagString", "both").Value("Type", 1.0f).Value("Radius", 2.0f).End()
        .Begin("Trigger").Value("TagString", "ball").Value("Type", 1.0f).Value("PosX", 5.0f).Value("Radius", 2.0f).End()
        .Begin("Trigger").Value("TagString", "gate").Value("Type", 0.0f).Value("Rotation", 16384.0f)
        .Value("PosZ", -4.0f).End();
    WriteIni("Triggers", t);
    u8* cursor = g_heapCursor;
    PlacementsLoad(&cursor, g_mainHeapEnd);
    TriggersLoad(&cursor, g_mainHeapEnd);

    LocatorTransform x;
    x.matrix = VxMtxZero;
    // Only the matrix was given a value beforehand, so the checks below show that the call sets
    // the scale to 1 and leaves the matrix alone.
    LocatorTransformInit(&x);
    EXPECT_EQ(x.scale, 1.0f);
    EXPECT_EQ(x.matrix.m[0], 0.0f);  // the matrix is not touched
    ASSERT_TRUE(LocatorGetTransform(&x, NameHash("both")));
    EXPECT_EQ(x.scale, 1.0f);  // scale byte 10
    // 128 steps of 360/511 degrees, about 90.18. The trigger of the same name has no rotation, so
    // this yaw can only be the placement's.
    EXPECT_FLOAT_EQ(x.yaw, 128 * 0.704501f);
    // Without the missions' matrix the placement's own: its coordinates are
    // tenths of a metre, and 128 steps of 360/511 degrees about Y are a
    // quarter turn and a little.
    EXPECT_FLOAT_EQ(x.matrix.m[12], 1.5f);
    EXPECT_FLOAT_EQ(x.matrix.m[13], 0.2f);
    EXPECT_FLOAT_EQ(x.matrix.m[14], -3.0f);
    // The turn is about 0.18 degrees past a quarter, so its cosine is near -0.003 and not 0; hence
    // the wide tolerance.
    EXPECT_NEAR(x.matrix.m[0], 0.0f, 0.01f);
    EXPECT_NEAR(std::fabs(x.matrix.m[2]), 1.0f, 0.01f);
    EXPECT_NEAR(x.matrix.m[5], 1.0f, 1e-5f);

    // The missions' matrix replaces it when they are there.
    ShellMissionHooks m{};
    m.packedPlacementToMatrix = [](const PlacementRecord* r, VuMtx* out) {
        *out = VxMtxIdentity;
        // Ten times the stored coordinate instead of a tenth: the placement's 2 becomes 20, which
        // cannot be mistaken for the 0.2 checked above.
        out->m[13] = (f32)r->position[1] * 10.0f;
    };
    ShellSetMissionHooks(&m);
    ASSERT_TRUE(LocatorGetTransform(&x, NameHash("both")));
    EXPECT_EQ(x.matrix.m[13], 20.0f);

    ASSERT_TRUE(LocatorGetTransform(&x, NameHash("ball")));
    EXPECT_EQ(x.yaw, 0.0f);
    EXPECT_EQ(x.matrix.m[0], 1.0f);
    EXPECT_EQ(x.matrix.m[10], 1.0f);
    // Trigger positions are used as they stand, with no division by ten: 5 stays 5. With no
    // rotation given, the rest of the matrix is the identity.
    EXPECT_EQ(x.matrix.m[12], 5.0f);
    EXPECT_EQ(x.matrix.m[15], 1.0f);
    ASSERT_TRUE(LocatorGetTransform(&x, NameHash("gate")));
    // Trigger rotations count 65536 steps to the full turn: 16384 / 65536 * 360 = 90 degrees.
    EXPECT_FLOAT_EQ(x.yaw, 90.0f);
    // The signs of these two elements fix the direction of the turn, which the yaw alone would not
    // show.
    EXPECT_NEAR(x.matrix.m[2], -1.0f, 1e-4f);
    EXPECT_NEAR(x.matrix.m[8], 1.0f, 1e-4f);
    EXPECT_EQ(x.matrix.m[14], -4.0f);

    LocatorTransform kept = x;
    EXPECT_FALSE(LocatorGetTransform(&x, NameHash("nowhere")));
    // A name found in neither table leaves the caller's transform untouched, byte for byte.
    EXPECT_EQ(std::memcmp(&kept, &x, sizeof x), 0);
}

}  // namespace
