// PART files: the layout and its versions, loading into the tables (models,
// particles, sounds and impact PARTs by name, the set fallback, free slots),
// damaged files refused whole, writing back byte for byte, and the
// committed fuzz seeds.
#include "game/world/records/partfile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/world/partworld_testkit.h"
#include "game/world/records/partfuzzinput.h"

namespace {

using namespace parttest;

// Builds PART images in memory, encodes them with PartFileWriteBytes and checks what the parser
// and the loader make of the bytes. The layout cases stay in memory; the loading cases put the
// bytes into test files, load them with PartFileLoadForScene and then look at the shared tables in
// g_parts. The fixture's two images belong together: the level image names Chip, which only the
// general image holds, so the case that loads both reads the general file first. The seed case
// sends files from disk through partfuzz::Run.
class PartFileTest : public PartWorldTest {
protected:
    static PartFileImage General() {
        PartFileImage g;
        g.types = {partfuzz::Sample(1, "Chip")};
        return g;
    }
    static PartFileImage Level() {
        PartFileImage l;
        l.types = {partfuzz::Sample(0, "Crate_Debris"), partfuzz::Sample(2, "Planks")};
        l.emitters = {partfuzz::Emitter(0, "Planks"), partfuzz::Emitter(1, "Crate_Debris"), partfuzz::Emitter(2, "Chip")};
        return l;
    }
};

TEST_F(PartFileTest, TheLayoutHasItsSizesForEveryVersion) {
    PartFileImage image;
    for (int i = 0; i < 3; ++i) image.types.push_back(partfuzz::Sample(i, "T"));
    image.emitters = {partfuzz::Emitter(0, "T"), partfuzz::Emitter(1, "T")};
    EXPECT_EQ(PartFileWriteBytes(image).size(), 1411u);  // 8 + 3 x 441 + 4 + 2 x 38
    EXPECT_EQ(PartFileTypeRecordSize(16), PART_FILE_TYPE_RECORD);
    EXPECT_EQ(PartFileTypeRecordSize(0), 0);
    EXPECT_EQ(PartFileTypeRecordSize(17), 0);
    // Every version writes and reads back to the same bytes.
    for (s32 v = 1; v <= PART_FILE_VERSION; ++v) {
        const std::vector<u8> bytes = PartFileWriteBytes(image, v);
        // The 12 is three 4-byte fields: version, type count and emitter count. A version 1 type
        // record is 104 bytes, so that file has 12 + 3 x 104 + 2 x 34 = 392.
        EXPECT_EQ(bytes.size(), 12u + 3u * (u32)PartFileTypeRecordSize(v) + 2u * (v >= 11 ? 38u : 34u)) << v;
        PartFileImage back;
        ASSERT_EQ(PartFileParse(bytes.data(), bytes.size(), "v.par", &back), 1) << v;
        EXPECT_EQ(back.version, v);
        EXPECT_EQ(PartFileWriteBytes(back, v), bytes) << v;
    }
}

TEST_F(PartFileTest, OlderVersionsTakeTheDefaultsOfWhatTheyLack) {
    // Sample sets other values for the fields version 12 lacks, such as 1.5 for instanceScale and
    // 0.5 for tint[0], so a 1 below can only come from the defaults.
    const std::vector<u8> v12 = PartFileWriteBytes(Level(), 12);
    PartFileImage image;
    ASSERT_EQ(PartFileParse(v12.data(), v12.size(), "old.par", &image), 1);
    const PartFileType& t = image.types[0];
    EXPECT_EQ(t.instanceScale, 1.0f);
    EXPECT_EQ(t.debrisScale, 1.0f);
    EXPECT_EQ(t.tint[0], 1.0f);
    EXPECT_EQ(t.randomMaxLife, 0.0f);
    EXPECT_STREQ(t.impactPart, "Chip");  // version 12 has the impact part
    EXPECT_EQ(t.baseRotation[1], 2000);
    EXPECT_EQ(t.rotationVariation[2], -600);  // i16, sign-extended

    const std::vector<u8> v2 = PartFileWriteBytes(Level(), 2);
    // The image is reused: parsing replaces its whole contents, so nothing of version 12 lingers.
    ASSERT_EQ(PartFileParse(v2.data(), v2.size(), "older.par", &image), 1);
    EXPECT_EQ(image.types[0].bounce, 0.75f);
    EXPECT_EQ(image.types[0].cutoffRadius, 25.0f);
    EXPECT_EQ(image.types[0].trail1[0], 0);
    EXPECT_EQ(image.types[0].trail2Rate, 60.0f);
    EXPECT_STREQ(image.types[0].modelNames[0], "crate");
    EXPECT_EQ(image.types[0].modelNames[1][0], 0);
    EXPECT_EQ(image.emitters[0].switchType, 0);
}

TEST_F(PartFileTest, ListsLoadIntoTheirSetsAndWriteBackByteForByte) {
    const std::vector<u8> general = PartFileWriteBytes(General()), level = PartFileWriteBytes(Level());
    Put("general.par", general);
    Put("level.par", level);
    ASSERT_EQ(PartFileLoadForScene("general.par", PART_LIST_GENERAL, ThingsScene()), 0);
    const s32 set = PartFileLoadForScene("level.par", PART_LIST_LEVEL, WorldScene());
    ASSERT_EQ(set, 1);
    EXPECT_EQ(g_parts.levelSet, 1);
    EXPECT_EQ(g_parts.typesInUse, 3);
    EXPECT_TRUE(g_parts.sets[0].active);
    EXPECT_FALSE(g_parts.sets[1].active);  // the effects manager enables it

    // The file says Crate_Debris; the lookup ignores case.
    const s32 crate = PartTypeFind("crate_debris");
    ASSERT_GE(crate, 0);
    const PartType& t = g_parts.types[crate];
    EXPECT_EQ(t.modelIndex[0], 0);  // "crate" in the World scene
    EXPECT_EQ(t.modelIndex[1], 0);  // "bolt" in the Things scene
    EXPECT_EQ(g_parts.scenes[t.modelSlot[1]].scene, ThingsScene());
    // lost_model is not found, yet it counts in modelCount and its name has to be kept, since the
    // file written below matches the one read.
    EXPECT_EQ(t.modelIndex[2], PART_MODEL_MISSING);
    EXPECT_EQ(t.modelCount, 3);
    EXPECT_EQ(t.trail1, 1);
    EXPECT_EQ(t.dieDebris, 2);
    EXPECT_EQ(t.sounds[2], 1);
    EXPECT_EQ(t.impactPart, PartTypeFind("Chip"));
    const PartType& chip = g_parts.types[PartTypeFind("Chip")];
    EXPECT_TRUE(chip.flags & PART_KEEP_OFF_SCREEN);  // a "NULL instance" first model
    EXPECT_EQ(chip.set, 0);

    // The emitters: the third names a type of the general list only.
    EXPECT_EQ(g_parts.emittersLive, 3);
    EXPECT_EQ(g_parts.emitters[2].type, PartTypeFind("Chip"));
    EXPECT_EQ(g_parts.emitters[1].rotation[1], 0x4000);
    EXPECT_EQ(g_parts.emitters[1].switchId, 7);
    EXPECT_EQ(g_parts.emitters[0].hasSounds, 1);

    // A temporary emitter of game code is not saved.
    const VxVec at{0, 0, 0};
    // The level file must still come out with its three emitters although this one uses a type of
    // the same set.
    ASSERT_GE(PartStartEmitter(crate, &at, 1), 0);
    ASSERT_EQ(PartFileWrite("general_out.par", PART_LIST_GENERAL), 1);
    ASSERT_EQ(PartFileWrite("level_out.par", PART_LIST_LEVEL), 1);
    EXPECT_EQ(Get("general_out.par"), general);
    EXPECT_EQ(Get("level_out.par"), level);
    EXPECT_EQ(PartFileWrite("no_such_folder\\x.par", PART_LIST_LEVEL), 0);

    // Unloading the level set frees its types, emitters and scene pairs.
    PartSetUnload(set);
    // Only Chip is left. The emitters at 0 show that the level's emitter of the general type Chip
    // goes too, as does the temporary one.
    EXPECT_EQ(g_parts.typesInUse, 1);
    EXPECT_EQ(g_parts.emittersLive, 0);
    EXPECT_FALSE(g_parts.sets[1].loaded);
    for (const PartSceneSlot& p : g_parts.scenes) EXPECT_NE(p.set, 1);
}

// Sixty types are in the table when ten more arrive. It is full at 64, so New0 to New3 get slots
// and the rest are dropped, while the load still answers its set.
TEST_F(PartFileTest, OnlyFreeSlotsAreFilledAndEmittersOfDroppedTypesStayOut) {
    char name[16];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(name, sizeof name, "Old%d", i);
        MakeType(name, PART_LIST_GENERAL);
    }
    PartFileImage ten;
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "New%d", i);
        ten.types.push_back(partfuzz::Sample(1, name));
    }
    ten.emitters = {partfuzz::Emitter(0, "New1"), partfuzz::Emitter(1, "New8")};
    Put("ten.par", PartFileWriteBytes(ten));
    ASSERT_EQ(PartFileLoadForScene("ten.par", PART_LIST_LEVEL, WorldScene()), 1);
    EXPECT_EQ(g_parts.typesInUse, 64);
    EXPECT_GE(PartTypeFind("New3"), 0);
    EXPECT_EQ(PartTypeFind("New4"), -1);
    // New1 was loaded and keeps its emitter; New8 was dropped, and its emitter with it.
    EXPECT_EQ(g_parts.emittersLive, 1);
    EXPECT_EQ(PartFileLoadForScene("missing.par", PART_LIST_LEVEL, WorldScene()), -1);
}

TEST_F(PartFileTest, ADamagedFileIsRefusedWholeWithOneWarning) {
    const std::vector<u8> good = PartFileWriteBytes(Level());
    // Overwrites four bytes of a good file, so each case made with it has one bad value. The type
    // count is at 4, the first type at 8 and the emitter count at 8 + 2 x 441 = 890.
    const auto with = [&](size_t at, s32 value) {
        std::vector<u8> b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    f32 nan = std::nanf("");
    s32 nanBits;
    std::memcpy(&nanBits, &nan, 4);
    // Within a record emitterVelocity is at 169 (16 name, 8 scenes, 128 model names, 1
    // distribution, four floats) and gravity at 173; a field added before them moves both. With
    // the damage in the second type, the good first one must stay out as well.
    const size_t secondType = 8 + 441;
    // The cut files fail on their counts: 300 bytes leave 292 after the header, less than one
    // type. The huge velocity, about 1.7e38, is finite and fails on the limit of a million.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in a type", std::vector<u8>(good.begin(), good.begin() + 300)},
        {"cut in an emitter", std::vector<u8>(good.begin(), good.end() - 5)},
        {"version 0", with(0, 0)},
        {"version 17", with(0, 17)},
        {"negative type count", with(4, -1)},
        {"type count beyond the file", with(4, 0x7fffffff)},
        {"emitter count beyond the file", with(8 + 2 * 441, 1000)},
        {"a NaN gravity", with(secondType + 173, nanBits)},
        {"a huge emitter velocity", with(secondType + 169, 0x7f000000)},
        {"an infinite emitter position", with(8 + 2 * 441 + 4, 0x7f800000)},
    };
    for (const Case& c : cases) {
        PartWarnings().clear();
        Put("bad.par", c.bytes);
        EXPECT_EQ(PartFileLoadForScene("bad.par", PART_LIST_LEVEL, WorldScene()), -1) << c.what;
        ASSERT_EQ(PartWarnings().size(), 1u) << c.what;
        EXPECT_NE(PartWarnings()[0].find("bad.par"), std::string::npos) << c.what;
        EXPECT_EQ(g_parts.typesInUse, 0) << c.what;
        EXPECT_EQ(g_parts.emittersLive, 0) << c.what;
        EXPECT_FALSE(g_parts.sets[1].loaded) << c.what;
        for (const PartSceneSlot& p : g_parts.scenes) EXPECT_EQ(p.scene, nullptr) << c.what;
    }
}

TEST(PartFileSeeds, TheCommittedSeedsReplay) {
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "part";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    // A refused seed is an accepted result and gives a warning, so reports are dropped during the
    // replay.
    VxReportSetSink([](VxReportKind, const char*) {});
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 1 means the file was read and survived a rewrite unchanged, 0 that it was refused with
        // nothing left behind. Seeds named good_ must give 1.
        const int r = partfuzz::Run(bytes.data(), bytes.size());
        EXPECT_GE(r, 0) << entry.path();
        if (entry.path().filename().string().rfind("good_", 0) == 0) {
            EXPECT_EQ(r, 1) << entry.path();
        }
        ++files;
    }
    VxReportSetSink(nullptr);
    // Without this an empty directory would pass with nothing checked.
    EXPECT_GE(files, 5);
}

}  // namespace
