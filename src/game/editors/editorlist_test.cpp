// The editor list file: every typed field round-trips, a file read into
// changed classes maps classes and fields by name, what is not saved stays
// out, and a damaged file is refused whole before anything changes.
#include "game/editors/editorlist.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/editors/editorbase.h"
#include "game/editors/editors_testkit.h"

namespace {

using edtest::Marker;
using edtest::MarkerClass;

using editorlistfuzz::RegistryEditor;
using editorlistfuzz::Track;

struct Saved {
    std::vector<u8> bytes;
};

Saved Save(ClassEditorRegistry* r, s32 counter = 4) {
    RegistryEditor e(r);
    LevelEditorEditor* editors[] = {&e};
    Saved s;
    s.bytes.resize(64 * 1024);
    const EditorListInfo info{counter, 2.5f, 0};
    const u32 n = EditorListSaveBytes(s.bytes.data(), (u32)s.bytes.size(), &info, editors, 1);
    EXPECT_GT(n, 0u);
    s.bytes.resize(n);
    return s;
}

int Load(ClassEditorRegistry* r, const std::vector<u8>& bytes, EditorListInfo* info = nullptr) {
    RegistryEditor e(r);
    LevelEditorEditor* editors[] = {&e};
    std::vector<u8> scratch(128 * 1024), lasting(4096);
    EditorMemArea keep{lasting.data(), lasting.data() + lasting.size()};
    EditorListInfo got{0, 1.0f, 1};
    const int ok = EditorListLoadBytes("levels\\test\\editors.lst", bytes.data(), (u32)bytes.size(), &got, editors, 1,
                                       scratch.data(), (u32)scratch.size(), &keep);
    if (info) *info = got;
    return ok;
}

// Every field set, the rows of the matrix turned, and what the file does
// not keep (w, the unsaved word) set too.
void FillAll(Marker* m, int k) {
    editorlistfuzz::Fill(m, k);
    m->flags = 0x4 | (u32)k;
    m->position.w = 7.0f;
    VxMtxSetRotateY(&m->matrix, (VxAngle)(k * 1000));
    m->matrix.m[12] = (f32)k;
    m->secret = 123;
}

class EditorListTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        VxReportSetSink(edtest::KeepReport);
        edtest::g_warnings.clear();
    }
    void TearDown() override { VxReportSetSink(nullptr); }
};

TEST_F(EditorListTest, EveryTypedFieldRoundTrips) {
    edtest::OwnRegistry writer;
    MarkerClass source;
    const ClassEditorClassDesc d = edtest::MarkerDesc(&source);
    ClassEditorRegisterClass(&writer.registry, &d);
    FillAll(source.Add("Lamp", 0, 0, 0), 1);
    FillAll(source.Add("Crate07", 0, 0, 0), 2);
    const Saved saved = Save(&writer.registry, 41);

    edtest::OwnRegistry reader;
    MarkerClass loaded;
    const ClassEditorClassDesc ld = edtest::MarkerDesc(&loaded);
    ClassEditorRegisterClass(&reader.registry, &ld);
    EditorListInfo info{};
    ASSERT_EQ(Load(&reader.registry, saved.bytes, &info), 1);
    EXPECT_EQ(info.saveCounter, 41);
    EXPECT_EQ(info.setting, 2.5f);
    EXPECT_EQ(info.flagSetting, 0);
    ASSERT_EQ(loaded.Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const Marker& a = source.markers[k];
        const Marker& b = loaded.markers[k];
        EXPECT_STREQ(b.name, a.name);
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.position.x, a.position.x);
        EXPECT_EQ(b.position.y, a.position.y);
        EXPECT_EQ(b.position.z, a.position.z);
        EXPECT_EQ(b.position.w, 1.0f);  // not stored: as the new object had it
        EXPECT_EQ(std::memcmp(&b.matrix, &a.matrix, sizeof a.matrix), 0);
        EXPECT_EQ(b.radius, a.radius);
        EXPECT_EQ(b.count, a.count);
        EXPECT_EQ(b.letter, a.letter);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(std::memcmp(b.colour, a.colour, sizeof a.colour), 0);
        EXPECT_STREQ(b.label, a.label);
        EXPECT_EQ(b.inner.weight, a.inner.weight);
        EXPECT_EQ(b.inner.offset.y, a.inner.offset.y);
        EXPECT_EQ(b.secret, 0u);  // not saved
    }
    // Saving what was read gives the same file.
    const Saved again = Save(&reader.registry, 41);
    EXPECT_EQ(again.bytes, saved.bytes);
}

TEST_F(EditorListTest, AShortTakesOneWordInTheFile) {
    struct One {
        s16 value;
    };
    static const ClassEditorFieldDesc f[] = {{"value", EDITOR_TYPE_SHORT, 0, 0, 0, nullptr, nullptr}};
    edtest::OwnRegistry own;
    const ClassEditorClassDesc d = {"One", 0, f, 1, nullptr};
    ClassEditorClass* c = ClassEditorClassAt(&own.registry, ClassEditorRegisterClass(&own.registry, &d));
    One one{-2};
    std::vector<u8> b(256);
    EditorStream s(EDITOR_STREAM_WRITE, b.data(), (u32)b.size());
    EditorSerialiseObject(&s, c, &one);
    // length, "Object", then the value as a whole word with its high bytes 0.
    ASSERT_EQ(s.Written(), 4u + 4u + 7u + 4u);
    EXPECT_EQ(b[15], 0xfe);
    EXPECT_EQ(b[16], 0xff);
    EXPECT_EQ(b[17], 0);
    EXPECT_EQ(b[18], 0);
}

// A file of an older class: renamed since (an alias maps it), with a String
// and a vector removed since and a field added since.
TEST_F(EditorListTest, AnOlderClassLoadsIntoTheCurrentOneByNames) {
    struct Old {
        u32 flags;
        VuVec at;
        char note[24];
        s32 keep;
        f32 gone;
    };
    static const ClassEditorFieldDesc oldFields[] = {
        {"flags", EDITOR_TYPE_INT, ClassEditorOffset(&Old::flags), 0, FIELD_ROLE_FLAGS, nullptr, nullptr},
        {"at", EDITOR_TYPE_VUVEC, ClassEditorOffset(&Old::at), 0, 0, nullptr, nullptr},
        {"note", EDITOR_TYPE_STRING, ClassEditorOffset(&Old::note), 24, 0, nullptr, nullptr},
        {"keep", EDITOR_TYPE_INT, ClassEditorOffset(&Old::keep), 0, 0, nullptr, nullptr},
        {"gone", EDITOR_TYPE_FLOAT, ClassEditorOffset(&Old::gone), 0, 0, nullptr, nullptr},
    };
    struct OldClass : EditorObjectClass {
        Old objects[2] = {};
        s32 Count() override { return 2; }
        void* Next(void* after) override {
            if (!after) return &objects[0];
            return after == &objects[0] ? &objects[1] : nullptr;
        }
    } old;
    old.objects[0] = Old{0, VuVec(1, 2, 3), "a note to pass over", 11, 0.5f};
    old.objects[1] = Old{OBJECT_NOT_SAVED, VuVec(), "", 22, 0.0f};
    edtest::OwnRegistry writer;
    const ClassEditorClassDesc od = {"Beacon", 0, oldFields, 5, &old};
    ClassEditorRegisterClass(&writer.registry, &od);
    const Saved saved = Save(&writer.registry);

    struct Now {
        u32 flags;
        s32 keep;
        s32 added;
    };
    static const ClassEditorFieldDesc nowFields[] = {
        {"flags", EDITOR_TYPE_INT, ClassEditorOffset(&Now::flags), 0, FIELD_ROLE_FLAGS, nullptr, nullptr},
        {"KEEP", EDITOR_TYPE_INT, ClassEditorOffset(&Now::keep), 0, 0, nullptr, nullptr},
        {"added", EDITOR_TYPE_INT, ClassEditorOffset(&Now::added), 0, 0, nullptr, nullptr},
    };
    struct NowClass : EditorObjectClass {
        Now objects[4] = {};
        s32 made = 0;
        s32 Count() override { return made; }
        void* Next(void* after) override {
            const s32 i = after ? (s32)(static_cast<Now*>(after) - objects) + 1 : 0;
            return i < made ? &objects[i] : nullptr;
        }
        void* Create() override {
            if (made >= 4) return nullptr;
            objects[made] = Now{0, 0, 555};
            return &objects[made++];
        }
    } now;
    edtest::OwnRegistry reader;
    const ClassEditorClassDesc nd = {"Waypoint", 0, nowFields, 3, &now};
    ClassEditorRegisterClass(&reader.registry, &nd);
    // Without the alias the saved class has no current one: its objects
    // are passed over.
    ASSERT_EQ(Load(&reader.registry, saved.bytes), 1);
    EXPECT_EQ(now.made, 0);
    ClassEditorAddAlias(&reader.registry, "beacon", "Waypoint");
    ASSERT_EQ(Load(&reader.registry, saved.bytes), 1);
    ASSERT_EQ(now.made, 1);  // the unsaved object was not written
    EXPECT_EQ(now.objects[0].keep, 11);
    EXPECT_EQ(now.objects[0].added, 555);
}

// Every cut of a good file, and each byte of it broken, either reads whole
// or is refused with one warning naming the file, no object made.
TEST_F(EditorListTest, ADamagedFileIsRefusedWholeBeforeAnythingChanges) {
    edtest::OwnRegistry writer;
    MarkerClass source;
    const ClassEditorClassDesc d = edtest::MarkerDesc(&source);
    ClassEditorRegisterClass(&writer.registry, &d);
    FillAll(source.Add("Lamp", 0, 0, 0), 1);
    FillAll(source.Add("Post", 0, 0, 0), 2);
    const Saved saved = Save(&writer.registry);

    edtest::OwnRegistry reader;
    MarkerClass loaded;
    const ClassEditorClassDesc ld = edtest::MarkerDesc(&loaded);
    ClassEditorRegisterClass(&reader.registry, &ld);
    int refused = 0;
    for (size_t n = 0; n < saved.bytes.size(); ++n) {
        loaded.Reset();
        edtest::g_warnings.clear();
        std::vector<u8> cut(saved.bytes.begin(), saved.bytes.begin() + (std::ptrdiff_t)n);
        const int ok = Load(&reader.registry, cut);
        if (ok) continue;
        ++refused;
        EXPECT_EQ(loaded.created, 0) << "cut at " << n;
        ASSERT_EQ(edtest::g_warnings.size(), 1u) << "cut at " << n;
        EXPECT_NE(edtest::g_warnings[0].find("levels\\test\\editors.lst"), std::string::npos);
    }
    EXPECT_EQ(refused, (int)saved.bytes.size());
    // Broken bytes: a file that still reads made what it read, one that does
    // not made nothing.
    for (size_t at = 0; at < saved.bytes.size(); at += 3) {
        loaded.Reset();
        loaded.created = 0;
        std::vector<u8> broken = saved.bytes;
        broken[at] ^= 0xA5;
        if (!Load(&reader.registry, broken)) {
            EXPECT_EQ(loaded.created, 0) << "byte " << at;
        }
    }
}

// Seeds of the fuzz target, each read or refused; the good ones read.
TEST_F(EditorListTest, TheCommittedSeedsReplay) {
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "editorlist";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0, read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        edtest::OwnRegistry reader;
        MarkerClass loaded;
        const ClassEditorClassDesc ld = edtest::MarkerDesc(&loaded);
        ClassEditorRegisterClass(&reader.registry, &ld);
        const int ok = Load(&reader.registry, bytes);
        read += ok;
        if (!ok) {
            EXPECT_EQ(loaded.created, 0) << entry.path();
        }
        if (entry.path().filename().string().rfind("good_", 0) == 0) {
            EXPECT_EQ(ok, 1) << entry.path();
        }
        // The fuzz target's promises hold for it too.
        EXPECT_GE(editorlistfuzz::Run(bytes.data(), bytes.size()), 0) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(read, 0);
}

TEST(EditorListCarried, ObjectsInsideOthersComeBackAndADamagedCountRefusesTheFile) {
    editorlistfuzz::Setup from;
    from.tracks.Add("Road", 3);
    from.tracks.Add("Lane", 1);
    const EditorListInfo info{1, 1.0f, 1};
    std::vector<u8> bytes = editorlistfuzz::Write(&from.registry, info);
    ASSERT_FALSE(bytes.empty());
    editorlistfuzz::Setup to;
    EditorListInfo got{0, 1.0f, 1};
    ASSERT_EQ(editorlistfuzz::Read(&to, bytes.data(), bytes.size(), &got), 1);
    ASSERT_EQ(to.tracks.Count(), 2);
    const Track& road = to.tracks.tracks[0];
    EXPECT_STREQ(road.name, "Road");
    ASSERT_EQ(road.count, 3);
    EXPECT_EQ(road.points[2]->at.y, 4.0f);
    EXPECT_EQ(to.tracks.tracks[1].count, 1);
    EXPECT_EQ(to.points.Count(), 4);
    // The point count of the first track past its limit: nothing is made.
    const char name[] = "Road";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + 4);
    ASSERT_NE(at, bytes.end());
    const s32 three = 3;
    auto count = std::search(at, bytes.end(), (const u8*)&three, (const u8*)&three + 4);
    ASSERT_NE(count, bytes.end());
    *count = 9;
    editorlistfuzz::Setup refused;
    EXPECT_EQ(editorlistfuzz::Read(&refused, bytes.data(), bytes.size(), &got), 0);
    EXPECT_EQ(refused.Created(), 0);
    EXPECT_GE(editorlistfuzz::Run(bytes.data(), bytes.size()), 0);
}

}  // namespace
