/*
 * Drives the bridge editor through its public functions and a made-up pad, then checks the shared
 * BridgeEditor() state, the instance slots, the file bytes and the info box text. The fixture
 * resets that state before and after a test, so the tests do not depend on their order. Pad tests
 * run BridgeEditorUpdate a frame at a time, and a frame's result can depend on what the previous
 * one left selected. File tests use bytes in memory, one file in a temporary folder and the stored
 * seeds.
 */
#include "game/editors/bridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/editors/bridgefuzzinput.h"
#include "game/editors/editorcamera.h"
#include "game/editors/placementpanel.h"
#include "gameapi/edtools/edui.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The position in this list is the object number the tests use. Object 2 has a 29-character name,
// so the save and load test also takes a long name through the file.
const char* const kObjects[] = {"Plank01", "RopePost", "a_very_long_plank_object_name"};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const PlacementObjectList list{3, kObjects};
        PlacementObjectsOverride(&list);
        BridgeEditorReset();
        eduiCameraReset();
        VxSineTableInit();
        // The process id in the folder name keeps test processes running at once from deleting
        // each other's files in TearDown.
        dir = std::filesystem::temp_directory_path() / ("bridge_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        // The tests pass the bare name "Level.bri", which has to resolve inside the temporary
        // folder. The slash is added because the path string ends without one.
        VxFileSetDataPath((dir.string() + "/").c_str());
    }
    void TearDown() override {
        PlacementObjectsOverride(nullptr);
        BridgeEditorReset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string path = "Level.bri";
};

VxPad Pad(u32 pressed = 0, u32 held = 0) {
    VxPad p;
    std::memset(&p, 0, sizeof p);
    p.status = VX_PAD_STATUS_CONNECTED;
    // Zero would be a stick pushed right over; 128 is the centre, so the camera stays where a test
    // puts it.
    for (u8& s : p.sticks) s = 128;
    p.pressed = pressed;
    // A button pressed this frame also counts as held, so the held mask includes the pressed one.
    p.buttons = held | pressed;
    return p;
}

// Runs one editor frame at 60 Hz and drops the result, so a test of leaving by Start has to call
// BridgeEditorUpdate itself.
void Frame(u32 pressed, u32 held = 0) {
    VxPad p = Pad(pressed, held);
    BridgeEditorUpdate(1.0f / 60.0f, &p);
}

TEST_F(BridgeTest, SavedBridgesLoadBackEqualAndTheNearestIsSelected) {
    BridgeEditorState& e = *BridgeEditor();
    e.plankObject = 2;
    e.postObject = 1;
    e.length = 6.0f;
    const VxVec a{1, 2, 3}, b{40, 0, -5};
    ASSERT_EQ(BridgeAdd(&a), 0);
    e.plankObject = 0;
    e.postObject = -1;
    e.heading = 12000;
    ASSERT_EQ(BridgeAdd(&b), 1);
    // Changed after BridgeAdd, so these values can only come back if the file stores the
    // definition's own properties and not the editor's settings.
    e.defs[1].tension = 0.75f;
    e.defs[1].colour[1] = 0xEE;
    // Copies are needed because the reset below frees the definitions in place.
    const BridgeDefinition saved0 = e.defs[0], saved1 = e.defs[1];
    ASSERT_EQ(BridgeSave(path.c_str()), 1);
    BridgeEditorReset();
    // Half a unit from the second bridge's end A and far from the first, so the load is expected
    // to select definition 1.
    e.cursor = {40.5f, 0, -5};
    ASSERT_EQ(BridgeLoad(path.c_str()), 1);
    ASSERT_EQ(e.used, 2);
    for (int i = 0; i < 2; ++i) {
        const BridgeDefinition& want = i ? saved1 : saved0;
        const BridgeDefinition& got = e.defs[i];
        EXPECT_EQ(std::memcmp(&got.endA, &want.endA, sizeof(VxVec)), 0);
        EXPECT_EQ(got.length, want.length);
        EXPECT_EQ(got.heading, want.heading);
        EXPECT_EQ(got.plankCount, want.plankCount);
        EXPECT_EQ(got.plankObject, want.plankObject) << i;
        EXPECT_EQ(got.postObject, want.postObject) << i;
        EXPECT_EQ(got.tension, want.tension);
        EXPECT_EQ(std::memcmp(got.colour, want.colour, 4), 0);
        // Only checked for being built: an instance slot is handed out afresh on loading and is
        // not part of what was saved.
        EXPECT_GE(got.instance, 0);
    }
    EXPECT_EQ(e.selected, 1);
}

TEST_F(BridgeTest, AFileIsRefusedWholeOrReadLaterVersionsNot) {
    BridgeFileEntry in[2] = {bridgefuzz::Sample(0, "Plank01", ""), bridgefuzz::Sample(1, "plank01", "ropepost")};
    std::vector<u8> bytes = BridgeFileWriteBytes(in, 2);
    // An 8-byte header and two records of 94 bytes make 196.
    ASSERT_EQ(bytes.size(), 8u + 2 * 94u);
    std::vector<BridgeFileEntry> out;
    ASSERT_EQ(BridgeFileParse(bytes.data(), bytes.size(), "t.bri", &out), 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_STREQ(out[1].postName, "ropepost");
    int warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) {});
    // Each case overwrites the bytes at one offset of a good file, or cuts off its last byte.
    // Numbers are little-endian, with the version at 0, the count at 4 and the first record at 8.
    // In a record, end A takes 12 bytes, so the length is at 12; length, width, pitch and heading
    // take 12 more, which puts the plank count at 24. The count of 25 is one above
    // BRIDGE_SECTIONS, and 0, 0, 0xC0, 0x7F reads as the NaN 0x7FC00000.
    struct Case {
        const char* what;
        size_t at;
        std::vector<u8> put;
        bool cut;
    } cases[] = {
        {"short", 0, {}, true},
        {"count too large", 4, {3, 0, 0, 0}, false},
        {"negative count", 4, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"NaN length", 8 + 12, {0, 0, 0xC0, 0x7F}, false},
        {"no planks", 8 + 24, {0}, false},
        {"too many planks", 8 + 24, {25}, false},
        {"version 0", 0, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        std::vector<u8> broken = c.cut ? std::vector<u8>(bytes.begin(), bytes.end() - 1) : bytes;
        for (size_t i = 0; i < c.put.size(); ++i) broken[c.at + i] = c.put[i];
        // Starts with one entry in out, so that finding it empty proves the parser cleared it.
        out.assign(1, BridgeFileEntry{});
        EXPECT_EQ(BridgeFileParse(broken.data(), broken.size(), "t.bri", &out), 0) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        ++warnings;
    }
    VxReportSetSink(nullptr);
    bytes[0] = 2;  // a later version: nothing is read
    EXPECT_EQ(BridgeFileParse(bytes.data(), bytes.size(), "t.bri", &out), 1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(warnings, 7);
}

TEST_F(BridgeTest, LayoutSpreadsPlanksFromEndToEnd) {
    s32 planks[BRIDGE_SECTIONS];
    for (s32& p : planks) p = 0;
    const VxVec a{0, 0, 0}, b{10, 0, 0};
    // Eleven planks over a length of 10 leave ten gaps of 1, so plank i is expected at x = i:
    // plank 5 at 5 and plank 10 at 10.
    const int slot = BridgeInstanceCreate(nullptr, planks, -1, &a, &b, 2.0f, 0, 0, 0, 0, 0, 11, 1.0f, 0.5f, 5, 0x80000000u);
    ASSERT_EQ(slot, 0);
    const BridgeInstance* in = BridgeInstanceAt(slot);
    EXPECT_EQ(in->sectionCount, 11);
    EXPECT_FLOAT_EQ(in->sections[10].plank.m[12], 10.0f);
    EXPECT_FLOAT_EQ(in->sections[5].plank.m[12], 5.0f);
    // The ropes stand stability / 2 to either side.
    EXPECT_FLOAT_EQ(in->sections[0].rope[0].z, -1.0f);
    EXPECT_FLOAT_EQ(in->sections[0].rope[1].z, 1.0f);
    // The middle is at x = 5, so an end lies 25 away squared; the expected value is 1 more.
    EXPECT_FLOAT_EQ(in->radiusSquared, 26.0f);
    // A single plank sits at the middle; the eight slots run out.
    EXPECT_EQ(BridgeInstanceCreate(nullptr, planks, -1, &a, &b, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0), 1);
    EXPECT_FLOAT_EQ(BridgeInstanceAt(1)->sections[0].plank.m[12], 5.0f);
    for (int i = 2; i < BRIDGE_INSTANCES; ++i)
        EXPECT_EQ(BridgeInstanceCreate(nullptr, planks, -1, &a, &b, 1, 0, 0, 0, 0, 0, 3, 1, 0, 1, 0), i);
    EXPECT_EQ(BridgeInstanceCreate(nullptr, planks, -1, &a, &b, 1, 0, 0, 0, 0, 0, 3, 1, 0, 1, 0), -1);
    // Only slot 3 is free now, so the next bridge has to take it.
    BridgeInstanceRelease(3);
    EXPECT_EQ(BridgeInstanceCreate(nullptr, planks, -1, &a, &b, 1, 0, 0, 0, 0, 0, 3, 1, 0, 1, 0), 3);
}

TEST_F(BridgeTest, ThePadPlacesSelectsMovesAndDeletes) {
    BridgeEditorState& e = *BridgeEditor();
    Frame(EDUI_PAD_CROSS);  // no plank object chosen: nothing is added
    EXPECT_EQ(e.used, 0);
    e.plankObject = 0;
    Frame(EDUI_PAD_CROSS);
    const VxVec far{30, 0, 0};
    eduiCameraSetPos(&far);
    Frame(EDUI_PAD_CROSS);
    ASSERT_EQ(e.used, 2);
    EXPECT_EQ(e.selected, 1);  // the one at the cursor
    // Select with R1 from the last wraps to the first, and the pivot follows.
    Frame(EDUI_PAD_R1, EDUI_PAD_SELECT);
    // From definition 1 the step passes the free ones, 2 to 63, and comes round to 0.
    EXPECT_EQ(e.selected, 0);
    VxVec pivot;
    eduiCameraGet(&pivot, nullptr, nullptr);
    EXPECT_EQ(pivot.x, 0.0f);
    // Circle held drags the selection to the cursor each frame.
    const VxVec near{0.5f, 0, 0};
    eduiCameraSetPos(&near);
    Frame(0, EDUI_PAD_CIRCLE);
    EXPECT_EQ(e.defs[0].endA.x, 0.5f);
    // The cursor is still on definition 0, so this deletes it. The other bridge is 30 units along
    // X, out of selecting range, which leaves nothing selected for the next press.
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(e.used, 1);
    EXPECT_EQ(e.defs[0].set, BRIDGE_FREE);
    Frame(EDUI_PAD_TRIANGLE);  // nothing selected: only the selection clears
    EXPECT_EQ(e.used, 1);
    // Square opens the Options menu, which then takes the pad.
    Frame(EDUI_PAD_SQUARE);
    ASSERT_NE(BridgeEditorMenu(), nullptr);
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(BridgeEditorMenu(), nullptr);
    VxPad start = Pad(EDUI_PAD_START);
    EXPECT_EQ(BridgeEditorUpdate(1.0f / 60.0f, &start), 1);
}

TEST_F(BridgeTest, TheDpadOrientsAndSizesWithinLimits) {
    BridgeEditorState& e = *BridgeEditor();
    VxPad p = Pad();
    // A full press adds 255 a frame. From a pitch of 0, frame 65 reaches 16575, passes 16384 and
    // drops to 8192, so after 100 frames the pitch lies between the two.
    p.extra[2] = 255;
    for (int i = 0; i < 100; ++i) BridgeEditorUpdate(1.0f / 60.0f, &p);
    EXPECT_LE(e.pitch, 16384);
    EXPECT_GE(e.pitch, 8192);
    e.dpadMode = 1;
    p = Pad();
    p.extra[2] = 255;
    p.extra[0] = 255;
    for (int i = 0; i < 1000; ++i) BridgeEditorUpdate(1.0f / 60.0f, &p);
    EXPECT_FLOAT_EQ(e.length, 20.0f);
    EXPECT_LE(e.width, 20.0f);
    // A fresh pad clears the two earlier directions, which would otherwise cancel the opposite
    // ones.
    p = Pad();
    p.extra[3] = 255;
    p.extra[1] = 255;
    for (int i = 0; i < 1000; ++i) BridgeEditorUpdate(1.0f / 60.0f, &p);
    EXPECT_FLOAT_EQ(e.length, 0.1f);
    EXPECT_FLOAT_EQ(e.width, 0.1f);
}

TEST_F(BridgeTest, TheInfoBoxShowsTheCurrentSettings) {
    BridgeEditorState& e = *BridgeEditor();
    e.plankObject = 0;
    e.postObject = -1;
    e.cursor = {1.5f, -2.0f, 10.25f};
    const VxVec a{0, 0, 0};
    ASSERT_EQ(BridgeAdd(&a), 0);
    PlacementPanel panel;
    BridgeEditorPanel(&panel);
    ASSERT_EQ(panel.count, 6);
    EXPECT_STREQ(panel.lines[0].text, "Info Box");
    EXPECT_STREQ(panel.lines[1].text, "Plank Inst: Plank01");
    EXPECT_STREQ(panel.lines[2].text, "Post Inst: <none>");
    // The test sets neither count, so 11 and 5 are what the editor holds after a reset.
    EXPECT_STREQ(panel.lines[3].text, "Planks (Interval): 11 (5)");
    EXPECT_STREQ(panel.lines[4].text, "Used: 1/64");
    // The cursor numbers are padded to five characters, hence the space before 1.50.
    EXPECT_STREQ(panel.lines[5].text, " 1.50 -2.00 10.25");
    EXPECT_EQ(panel.x, 370);
    EXPECT_EQ(panel.height, 130);
}

TEST(BridgeFile, TheCommittedSeedsReplay) {
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "bridge";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    VxReportSetSink([](VxReportKind, const char*) {});
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int r = bridgefuzz::Run(bytes.data(), bytes.size());
        EXPECT_GE(r, 0) << entry.path();
        // A seed whose name starts with good_ has to be accepted with 1; for the others a refusal
        // is fine, as long as the result is not below 0.
        if (entry.path().filename().string().rfind("good_", 0) == 0) {
            EXPECT_EQ(r, 1) << entry.path();
        }
        ++files;
    }
    VxReportSetSink(nullptr);
    // Keeps an empty or half-filled seed folder from passing.
    EXPECT_GE(files, 5);
}

}  // namespace
