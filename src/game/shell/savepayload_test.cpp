/*
 * Checks the save payload from both sides: the chunks SaveWrite lays out in the fixed-size buffer,
 * and what SaveRead accepts, refuses or puts back into the game's global state. The round trips
 * fill the globals from a seed, write, describe the state as text, scramble the globals, read, and
 * compare the text. Other tests build a payload chunk by chunk, or edit one that was written, and
 * copy it into g_saveData.payload before the read. Since this state is global, the order of
 * filling, writing and scrambling decides what a comparison proves.
 */
#include "game/shell/savepayload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/altskins.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gabilevels.h"
#include "game/shell/guihooks.h"
#include "game/shell/progress_testkit.h"
#include "game/shell/savedata.h"
#include "game/shell/savemodule.h"
#include "pc/pcapi.h"
#include "pc/pcsave.h"
#include "platform/os/osfile.h"

namespace {

using progresstest::ChunkAt;
using progresstest::ChunkHeaders;
using progresstest::Data;
using progresstest::DescribeProgress;
using progresstest::PayloadWriter;
using progresstest::PutWord;
using progresstest::WordAt;

// Gives each test the same small world: three levels and one bonus item in each of three lists.
// The chunk sizes and list places expected below are worked out from exactly this set, so adding a
// level or a mission here changes them.
class SavePayloadTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        Levels({"alpha", "beta", "gamma"});
        Bonus("Begin Submission Image\nMissionCount 2\nEnd\nBegin Missions Movie\nMission m1\nEnd\n"
              "Begin MultiMissions Character\nMission Hexamar\nMission HexamarMrvi\nEnd\n");
    }

    // A state unlike the defaults in every field a payload carries.
    void FillProgress(u32 seed) {
        // The seed shifts most of the values, so two fills with different seeds can be told apart.
        // A few fields, such as the volumes and screenY, are the same for any seed.
        SaveOptions& o = g_saveData.options;
        o.reserved = (u8)(seed & 1);
        o.effectsVolume = 0.5f;
        o.musicVolume = 0.0f;
        // Goes below zero for small seeds (seed 1 gives -2), so the sign has to survive the
        // payload too.
        o.screenX = (s32)seed - 3;
        o.screenY = 7;
        o.vibration = 0;
        o.cameraInvert = 1;
        o.spare = 2.5f;
        o.screenEffect = 4.0f;
        o.spareWord = seed;
        o.cameraSensitivity = 2;
        o.surround = 0;
        g_saveData.reservedValue = 1.25f;
        u32 i = 0;
        for (LevelRecord* r = LevelListFirst(); r; r = r->next, ++i) {
            // Neighbouring records alternate: seed 3 gives 1, 0, 1 along the list and seed 4 gives
            // 0, 1, 0. A record loaded into the wrong neighbour's place therefore shows.
            r->unlocked = (i + seed) & 1;
            r->objectivesDone = (s8)(i + 1);
            r->progressBits = 0x1234u * (i + seed);
            r->challengeRatings = 0x5Au + i;
            // Seed, record and word each get their own decimal place, so a swapped word can be
            // traced: seed 3, record 1, word 0 gives 310.
            for (u32 w = 0; w < LEVEL_SUBMISSION_WORDS; ++w) r->subMissionBits[w] = seed * 100 + i * 10 + w;
            for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t)
                GabiRewardSetEarned(&r->rewards, t, ((t + i + seed) % 3) == 0, true);
        }
        for (int k = 0; k < ALTERNATE_SKINS; ++k) {
            g_alternateSkins[k].unlocked = (u8)((k + seed) & 1);
            g_alternateSkins[k].inUse = (u8)(k == 2);
        }
        // Assigned rather than or-ed in, so the target hint is off here. Scramble sets the
        // opposite pair, which makes a read both set one hint and clear the other.
        g_gameState.flags = PLAY_FLAG_NITRO_HINT;
        // Sets about one flag in five, at places that move with the seed: seed 3 sets flags 1, 6,
        // 11 and so on. Such a pattern shows a bit that was packed or unpacked one place off.
        for (int f = 0; f < SAVE_AWARD_FLAGS_CLEARED; ++f) g_saveData.AwardFlags[f] = (u8)((f * 7 + seed) % 5 == 0);
        for (int c = 0; c < SAVE_AWARD_COUNTERS; ++c) g_saveData.awardCounters[c] = seed + 11 * (u32)c;
        BonusContent* bc = BonusContentGet();
        bc->GetItem(BONUS_LIST_IMAGE, 0)->SetUnlocked(true);
        bc->GetItem(BONUS_LIST_CHARACTER, 0)->AsMultiItem()->MarkMission("Hexamar");
        for (int c = 0; c < BONUS_COUNTERS; ++c) bc->counters[c] = seed * 3 + (u32)c;
    }

    // A state unlike FillProgress's.
    void Scramble() {
        // Uses values FillProgress does not produce for the seeds used here, so one left behind
        // after a read stands out in the description.
        SaveOptions& o = g_saveData.options;
        o.screenX = o.screenY = 99;
        o.spare = o.screenEffect = -1.0f;
        o.spareWord = o.surround = 77;
        o.reserved = 9;
        g_saveData.reservedValue = -8.0f;
        for (LevelRecord* r = LevelListFirst(); r; r = r->next) {
            r->unlocked = 7;
            r->objectivesDone = -2;
            r->progressBits = r->challengeRatings = 0xEEEE;
            for (u32& w : r->subMissionBits) w = 1;
            for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t) GabiRewardSetEarned(&r->rewards, t, true, true);
        }
        for (AlternateSkin& s : g_alternateSkins) s.unlocked = s.inUse = 1;
        g_gameState.flags = PLAY_FLAG_TARGET_HINT;
        for (u8& f : g_saveData.AwardFlags) f = 1;
        for (u32& c : g_saveData.awardCounters) c = 5;
        BonusContent* bc = BonusContentGet();
        for (u32& c : bc->counters) c = 1000;
        // FillProgress leaves the movie item locked, so a round trip also has to lock an item
        // again, not just unlock those that were saved.
        bc->GetItem(BONUS_LIST_MOVIE, 0)->SetUnlocked(true);
    }

    // Copies the full payload size whatever the vector holds, so the vector must be at least that
    // long. PayloadWriter's Bytes pads to that size, and edited payloads start as full copies.
    void Load(const std::vector<u8>& bytes) { std::memcpy(g_saveData.payload, bytes.data(), SAVE_PAYLOAD_SIZE); }
};

TEST_F(SavePayloadTest, AFreshPayloadHasItsChunksInOrderAndZerosAfterTheEnd) {
    ASSERT_TRUE(SaveWrite());
    const u8* p = g_saveData.payload;
    EXPECT_EQ(WordAt(p, 0), SAVE_FORMAT);
    // 3 levels; bonus: a value item (5 bytes), a name item (1), a multi item (3)
    std::vector<std::string> want = {"1/2/16",  "4/3/179", "2/5/87", "3/5/15", "6/5/24", "7/5/22",
                                     "8/5/15",  "9/1/14",  "10/1/63", "11/1/43", "5/0/12"};
    // Each entry is id/version/size, and the size counts the 12 header bytes. Chunk 2 is 12 + 3
    // levels * 25 = 87. Chunk 10 is 12 + 1 for the slot count + three slots of 4 + 5, 4 + 1 and 4
    // + 3 bytes + 1 for the counter version + 7 * 4 for the counters = 63. Chunk 11 is 12 + 4 for
    // the cheat mask + 1 for the flag byte count + 6 for 43 flag bits + 5 * 4 for the counters =
    // 43.
    EXPECT_EQ(ChunkHeaders(p), want);
    s64 end = ChunkAt(p, SAVE_CHUNK_END);
    ASSERT_GT(end, 0);
    // The end chunk is a bare 12-byte header, so the padding starts 12 bytes after its offset.
    for (u32 i = (u32)end + 12; i < SAVE_PAYLOAD_SIZE; ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
    // No placeholder words survive.
    for (u32 i = 0; i + 4 <= SAVE_PAYLOAD_SIZE; ++i)
        for (u32 w : SAVE_PENDING_WORDS) ASSERT_NE(WordAt(p, i), w) << "byte " << i;
}

TEST_F(SavePayloadTest, AChunkHeaderWithNothingPendingIsAnEmptyChunkWhereItStands) {
    u8 buffer[32] = {};
    VxFileHandle f = VxMemFileOpen(buffer, sizeof buffer, 1);
    ASSERT_NE(f, 0);
    // Stands where the format word would be, because ChunkHeaders starts looking at byte 4. The
    // header after it brings the position to 4 + 12 = 16.
    VxFileWriteInt(f, 77);
    SaveChunkHeader(f, SAVE_CHUNK_END, 0);
    EXPECT_EQ(VxFileTell(f), 16);
    VxFileClose(f);
    EXPECT_EQ(ChunkHeaders(buffer, sizeof buffer), std::vector<std::string>{"5/0/12"});
}

TEST_F(SavePayloadTest, WritingAndReadingGiveEveryFieldBack) {
    FillProgress(3);
    ASSERT_TRUE(SaveWrite());
    const std::string saved = DescribeProgress();
    // The options went to the PC settings as whole tenths.
    EXPECT_EQ(VxPcConfig.SFXVolume, 5);
    EXPECT_EQ(VxPcConfig.MusicVolume, 0);
    EXPECT_EQ(VxPcConfig.InvertY, 1);
    EXPECT_EQ(VxPcConfig.Vibration, 0);
    EXPECT_EQ(VxPcConfig.MouseSensitivity, 2);
    Scramble();
    // Makes sure the scramble really changed something; otherwise the match after the read would
    // prove nothing.
    ASSERT_NE(DescribeProgress(), saved);
    EXPECT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(DescribeProgress(), saved);
    EXPECT_EQ(g_saveData.formatWord, SAVE_FORMAT);
    // The saved screen effect is switched on from the setting.
    EXPECT_EQ(g_levelState.savedEffectOn, 1u);
    EXPECT_FLOAT_EQ(g_levelState.savedEffectStrength, 4.0f * SAVED_EFFECT_SCALE);
    // The level menu follows the unlocked words read.
    EXPECT_EQ(LevelMenuFind("City")->available, 0);
}

// Every refused payload leaves everything as it was and says why.
TEST_F(SavePayloadTest, PayloadsThatLieAboutTheirChunksAreRefusedWithNothingChanged) {
    // The refused payloads are made from this seed 1 state, while the globals are refilled with
    // another seed before they are read.
    FillProgress(1);
    ASSERT_TRUE(SaveWrite());
    const std::vector<u8> good(g_saveData.payload, g_saveData.payload + SAVE_PAYLOAD_SIZE);
    // Changes one word of a fresh copy, so edits do not pile up from case to case. The field is a
    // byte offset within the chunk header: 0 is the id, 4 the version and 8 the size.
    auto edit = [&](u32 id, u32 field, u32 value) {
        std::vector<u8> b = good;
        s64 at = ChunkAt(b.data(), id);
        EXPECT_GE(at, 0) << "chunk " << id;
        PutWord(b.data(), (u32)at + field, value);
        return b;
    };
    // The format word and the chunk header take 16 bytes, so used - 16 bytes of data end the chunk
    // exactly at used. With 8 bytes left over, the 12-byte header of an end chunk no longer fits.
    auto filled = [](u32 used) {  // an unknown chunk that runs to byte `used`
        PayloadWriter w;
        w.Chunk(12, 0, Data().Zeros(used - 16).b);
        return w.Bytes();
    };
    const u32 three = 3;
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        SaveReadResult want;
    };
    // Sizes sit just off a valid boundary. A chunk at offset a with size SAVE_PAYLOAD_SIZE + 1 - a
    // ends one byte too far. Level chunks must hold whole records: 51 bytes is two of 25 plus 1, 9
    // is four of 2 plus 1, 11 is two of 4 plus 3, and 26 is three of 9 less 1. Options need 167
    // bytes in version 3 and 159 in version 1, so 166 and 158 fall short by one.
    const Case cases[] = {
        {"a size below 12", edit(SAVE_CHUNK_OPTIONS, 8, 11), SAVE_READ_SHORT_CHUNK},
        {"a size of 0 inside", edit(SAVE_CHUNK_MARKS, 8, 0), SAVE_READ_SHORT_CHUNK},
        {"a chunk past the payload", edit(SAVE_CHUNK_BONUS, 8, 0x7FFFFFF0), SAVE_READ_PAST_END},
        {"a chunk one byte past the end",
         edit(SAVE_CHUNK_BONUS, 8, SAVE_PAYLOAD_SIZE + 1 - (u32)ChunkAt(good.data(), SAVE_CHUNK_BONUS)),
         SAVE_READ_PAST_END},
        {"the end chunk missing", edit(SAVE_CHUNK_END, 0, 0), SAVE_READ_NO_END},
        {"chunks up to the last byte and no end", filled(SAVE_PAYLOAD_SIZE), SAVE_READ_NO_END},
        {"a header that does not fit", filled(SAVE_PAYLOAD_SIZE - 8), SAVE_READ_NO_END},
        {"the end chunk's size past the payload", edit(SAVE_CHUNK_END, 8, 0xFFFFFFFF), SAVE_READ_PAST_END},
        {"chunk 2 a byte past two records",
         PayloadWriter().Chunk(2, 5, Data().Zeros(2 * 25 + 1).b).End().Bytes(), SAVE_READ_LEVEL_COUNT},
        {"old chunk 2 half a record past four",
         PayloadWriter().Chunk(2, 3, Data().Zeros(4 * 2 + 1).b).End().Bytes(), SAVE_READ_LEVEL_COUNT},
        {"chunk 6 three bytes past two records", PayloadWriter().Chunk(6, 5, Data().Zeros(11).b).End().Bytes(),
         SAVE_READ_LEVEL_COUNT},
        {"old chunk 6 a byte short", PayloadWriter().Chunk(6, 3, Data().Zeros(9 * three - 1).b).End().Bytes(),
         SAVE_READ_LEVEL_COUNT},
        {"chunk 1 without its value",
         PayloadWriter().Chunk(1, 2, Data().b).End().Bytes(), SAVE_READ_CHUNK_FIELDS},
        {"options short of version 3's fields",
         PayloadWriter().Chunk(1, 2, Data().F32(9.0f).b).Chunk(4, 3, Data().Zeros(166).b).End().Bytes(),
         SAVE_READ_CHUNK_FIELDS},
        {"options short of version 1's fields", PayloadWriter().Chunk(4, 1, Data().Zeros(158).b).End().Bytes(),
         SAVE_READ_CHUNK_FIELDS},
        {"skins a byte short", PayloadWriter().Chunk(7, 5, Data().Zeros(9).b).End().Bytes(), SAVE_READ_CHUNK_FIELDS},
        {"hints a byte short", PayloadWriter().Chunk(9, 1, Data().U8(1).b).End().Bytes(), SAVE_READ_CHUNK_FIELDS},
        {"bonus slots past the chunk", PayloadWriter().Chunk(10, 1, Data().U8(3).U32(158).b).End().Bytes(),
         SAVE_READ_CHUNK_FIELDS},
        {"bonus counters past the chunk",
         PayloadWriter().Chunk(10, 1, Data().U8(0).U8(2).U32(1).U32(2).b).End().Bytes(), SAVE_READ_CHUNK_FIELDS},
        {"award flag bytes past the chunk",
         PayloadWriter().Chunk(11, 1, Data().U32(0).U8(100).Zeros(10).b).End().Bytes(), SAVE_READ_CHUNK_FIELDS},
        {"award counters missing", PayloadWriter().Chunk(11, 1, Data().U32(0).U8(0).b).End().Bytes(),
         SAVE_READ_CHUNK_FIELDS},
        // The slot's sum passes when the format word gains what a word of the
        // reserved value loses.
        {"the format word changed against the reserved value", [&] {
             std::vector<u8> b = good;
             PutWord(b.data(), 0, WordAt(b.data(), 0) + 1);
             // Chunk 1 comes first, at byte 4, so its value sits behind the 12-byte header at byte
             // 16. Adding one at byte 0 and taking one away here keeps the total of the words
             // unchanged.
             PutWord(b.data(), 16, WordAt(b.data(), 16) - 1);  // chunk 1's value
             return b;
         }(),
         SAVE_READ_FORMAT},
        {"a zero format word", [&] {
             std::vector<u8> b = good;
             PutWord(b.data(), 0, 0);
             return b;
         }(),
         SAVE_READ_FORMAT},
    };
    // A seed other than the one in the payloads, so even a single chunk applied before the refusal
    // would change the description.
    FillProgress(5);
    const std::string before = DescribeProgress();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the check at the end of the loop cannot pass on a warning left
        // by an earlier one.
        shelltest::g_warnings.clear();
        Load(c.bytes);
        EXPECT_EQ(SaveRead(), c.want);
        // Reads the same payload a second time, which must be refused again, and the
        // unchanged-state check below covers both reads.
        EXPECT_STREQ(SaveReadResultText(SaveRead()), "Load Corrupted");
        EXPECT_EQ(DescribeProgress(), before);
        EXPECT_FALSE(shelltest::g_warnings.empty());
    }
    // The unchanged payload still reads.
    Load(good);
    // Shows that the refusals came from the edits and not from the payload they were made from.
    EXPECT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_STREQ(SaveReadResultText(SAVE_READ_OK), "");
}

// A payload written with another number of levels loads the records of the
// smaller count by their places in the list; records past them keep theirs.
TEST_F(SavePayloadTest, APayloadOfAnotherLevelListLoadsRecordsByPlace) {
    // Leaves the level's name out on purpose: records are matched by place, so a saved record may
    // end up under another name.
    auto describe = [](LevelRecord* r) {
        std::string d = std::to_string(r->unlocked) + "/" + std::to_string(r->objectivesDone) + "/" +
                        std::to_string(r->progressBits) + "/" + std::to_string(r->challengeRatings);
        for (u32 w : r->subMissionBits) d += "," + std::to_string(w);
        for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t) d += r->rewards.earned[t] ? "+" : "-";
        return d;
    };
    auto places = [&] {
        std::vector<std::string> out;
        for (LevelRecord* r = LevelListFirst(); r; r = r->next) out.push_back(describe(r));
        return out;
    };
    // Saved with three levels, read with four: the three first places load.
    FillProgress(2);
    ASSERT_TRUE(SaveWrite());
    const std::vector<std::string> three = places();
    Read("LEVEL delta\nENDLEVEL\n");  // a fourth record after the save was written
    Scramble();
    // The new level goes to the front of the list, which becomes delta, gamma, beta, alpha. The
    // three saved records therefore land in delta, gamma and beta, each one place away from the
    // level they were saved for, and alpha is the record past the saved count.
    ASSERT_EQ(SaveLevelCount(), 4);
    std::vector<std::string> want = three;
    LevelRecord* last = LevelListFirst();
    while (last->next) last = last->next;
    // Gives the last record values that neither the save nor the scramble holds, so keeping them
    // proves the read left it alone.
    last->progressBits = 0xBEEF;
    last->objectivesDone = 9;
    want.push_back(describe(last));
    EXPECT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(places(), want);

    // Saved with five, read with four: the first four load, the fifth is passed over.
    Data objectives, marks;
    // Record i holds 10 + i and 0x100 + i. The fifth, with 14 and 0x104, has no place in a list of
    // four.
    for (u32 i = 0; i < 5; ++i) objectives.U8((u8)(10 + i)), marks.U32(0x100u + i);
    Load(PayloadWriter().Chunk(3, 5, objectives.b).Chunk(6, 5, marks.b).End().Bytes());
    EXPECT_EQ(SaveRead(), SAVE_READ_OK);
    u32 i = 0;
    for (LevelRecord* r = LevelListFirst(); r; r = r->next, ++i) {
        EXPECT_EQ(r->objectivesDone, (s8)(10 + i));
        EXPECT_EQ(r->progressBits, 0x100u + i);
    }
    // Confirms the loop above really visited four records, since a shorter list would have passed
    // it with fewer checks.
    EXPECT_EQ(i, 4u);
}

TEST_F(SavePayloadTest, OlderChunkVersionsLoadAsTheyWereWritten) {
    Scramble();
    // Both options are missing from version 1 of the chunk, so they get known values here to show
    // what the read does to each.
    g_saveData.options.cameraSensitivity = 1;
    g_saveData.options.surround = 1;
    BonusContent* bc = BonusContentGet();
    // Version 3 of chunk 2: an unlocked byte and an ignored byte per level;
    // version 3 of chunk 6: nine ignored bytes per level; version 1 of the
    // options: no sensitivity and surround; version 0 of the hints: nothing;
    // version 0 of chunk 11: the awards cleared; counter version 1 in chunk
    // 10: five counters; unknown ids passed over.
    Data options;
    // After the leading reserved bytes come 31 more: three single bytes, three floats ending in
    // the spare 6.0, screenX and screenY, the screen effect and the spare word. The effect of 0.0
    // is why the saved effect is expected to be off below.
    options.Zeros(SAVE_OPTIONS_RESERVED).U8(3).U8(1).U8(0).F32(0.3f).F32(0.7f).F32(6.0f);
    options.U32((u32)-5).U32(12).F32(0.0f).U32(42);
    Data bonus;
    // Starts with a count of three slots, each a word followed by its item's bytes: five for the
    // image item (flags and a threshold of 9), one for the movie item and three for the character
    // item.
    bonus.U8(3).U32(158).U8(BONUS_FLAG_UNLOCKED).U32(9).U32(7).U8(0).U32(5).U8(0).U8(2).U8(1);
    bonus.U8(1).U32(11).U32(12).U32(13).U32(14).U32(15);
    // The chunks are not in the order SaveWrite uses, and id 6 appears twice, so the read must go
    // by each chunk's own id, version and size.
    std::vector<u8> bytes = PayloadWriter()
                                .Chunk(0, 0, Data().Zeros(4).b)
                                .Chunk(2, 3, Data().U8(1).U8(9).U8(0).U8(9).U8(1).U8(9).b)
                                .Chunk(6, 3, Data().Zeros(27).b)
                                .Chunk(6, 1, Data().Zeros(3).b)
                                .Chunk(4, 1, options.b)
                                .Chunk(9, 0, {})
                                .Chunk(11, 0, {})
                                .Chunk(10, 1, bonus.b)
                                .Chunk(200, 7, Data().Zeros(40).b)
                                .End()
                                .Bytes();
    Load(bytes);
    ASSERT_EQ(SaveRead(), SAVE_READ_OK);
    // The list runs newest first: gamma, beta, alpha.
    EXPECT_EQ(LevelFind("gamma")->unlocked, 1u);
    // The chunk's bytes are 1 9 0 9 1 9, two per level. The first of each pair is the unlocked
    // value, so the middle level gets 0, and a 9 showing up here would mean the ignored byte was
    // taken.
    EXPECT_EQ(LevelFind("beta")->unlocked, 0u);
    EXPECT_EQ(LevelFind("alpha")->unlocked, 1u);
    EXPECT_EQ(LevelFind("beta")->subMissionBits[0], 1u);  // version 3 carries none
    EXPECT_EQ(LevelFind("beta")->progressBits, 0xEEEEu);  // ignored bytes only
    const SaveOptions& o = g_saveData.options;
    EXPECT_EQ(o.reserved, 3);
    EXPECT_FLOAT_EQ(o.spare, 6.0f);
    EXPECT_EQ(o.screenX, -5);
    EXPECT_EQ(o.screenY, 12);
    EXPECT_EQ(o.spareWord, 42u);
    EXPECT_EQ(o.cameraSensitivity, (u32)VxPcConfig.MouseSensitivity);  // taken back from the PC settings
    EXPECT_EQ(o.surround, 1u);  // version 1 leaves it
    EXPECT_EQ(g_levelState.savedEffectOn, 0u);
    EXPECT_EQ(g_gameState.flags & PLAY_FLAG_TARGET_HINT, PLAY_FLAG_TARGET_HINT);  // version 0: nothing
    for (int f = 0; f < SAVE_AWARD_FLAGS_CLEARED; ++f) EXPECT_EQ(g_saveData.AwardFlags[f], 0) << f;
    EXPECT_EQ(g_saveData.AwardFlags[43], 1);  // the last flag is not one of the cleared
    for (u32 c : g_saveData.awardCounters) EXPECT_EQ(c, 0u);
    EXPECT_EQ(bc->GetItem(BONUS_LIST_IMAGE, 0)->flags, BONUS_FLAG_UNLOCKED);
    EXPECT_EQ(bc->GetItem(BONUS_LIST_IMAGE, 0)->AsValueItem()->value, 9);  // the saved threshold
    EXPECT_EQ(bc->GetItem(BONUS_LIST_CHARACTER, 0)->AsMultiItem()->marks[0], 1);
    // The first five come from the payload. The last two are not in counter version 1 and keep the
    // 1000 that Scramble put there.
    const u32 counters[BONUS_COUNTERS] = {11, 12, 13, 14, 15, 1000, 1000};
    for (int c = 0; c < BONUS_COUNTERS; ++c) EXPECT_EQ(bc->counters[c], counters[c]) << c;
}

TEST_F(SavePayloadTest, TheAwardsChunkSetsFlagsByBitAndAppliesCheatsSilently) {
    int notices = 0;
    // The hook is a lambda without captures, so it reaches this run's counter through a static
    // pointer, which is set again each time the test runs.
    static int* s_notices = nullptr;
    s_notices = &notices;
    ShellGuiHooks gui = {};
    ShellFrontendHooks frontend = {};
    frontend.frontEndCheatNotice = [](int) { ++*s_notices; };
    ShellSetGuiHooks(&gui);
    ShellSetFrontendHooks(&frontend);
    struct Case {
        const char* what;
        Data data;
        std::string flags;  // the first 44 flags
    };
    std::string none(SAVE_AWARD_FLAGS, '0');
    std::string low = none;
    // Flags are packed lowest bit first: 0x01 in the first byte is flag 0, and 0x82 in the second
    // has bits 1 and 7, giving flags 8 + 1 = 9 and 8 + 7 = 15.
    low[0] = low[9] = low[15] = '1';
    std::string all(SAVE_AWARD_FLAGS_CLEARED, '1');
    all += '0';
    // The count is a signed byte, so 0xFF means -1 and no flag bytes follow it. Seven flag bytes
    // hold 56 bits, of which the first 43 are used, so the expected string ends in 0.
    Case cases[] = {
        {"a count of 0", Data().U32(0).U8(0), none},
        {"a negative count", Data().U32(0).U8(0xFF), none},
        {"bits 0, 9 and 15", Data().U32(0).U8(2).U8(0x01).U8(0x82), low},
        {"flag bytes past flag 42 are read and ignored",
         Data().U32(0).U8(7).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF), all},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from cleared flags, so the expected string depends on that case's bytes
        // alone, including the last flag, which the chunk does not carry.
        for (u8& f : g_saveData.AwardFlags) f = 0;
        // The five counters directly follow the flag bytes. Finding 5 in the last one shows that
        // the reader skipped exactly as many flag bytes as the count says, including none for a
        // count of 0 or -1.
        c.data.U32(1).U32(2).U32(3).U32(4).U32(5);
        Load(PayloadWriter().Chunk(11, 1, c.data.b).End().Bytes());
        ASSERT_EQ(SaveRead(), SAVE_READ_OK);
        std::string got;
        for (u8 f : g_saveData.AwardFlags) got += (char)('0' + f);
        EXPECT_EQ(got, c.flags);
        EXPECT_EQ(g_saveData.awardCounters[4], 5u);
    }
    // The cheat mask applies its cheats without the notice.
    Load(PayloadWriter().Chunk(11, 1, Data().U32(0x201).U8(0).U32(0).U32(0).U32(0).U32(0).U32(0).b).End().Bytes());
    ASSERT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(g_cheatState.mask, 0x201u);
    EXPECT_NE(g_levelState.debugBits & DEBUG_GOD_MODE, 0u);
    EXPECT_EQ(notices, 0);
    // Without chunk 11 the awards stay.
    g_saveData.AwardFlags[3] = 1;
    // Nonzero values, so that clearing the awards, as version 0 of the chunk does, can be told
    // from leaving them alone.
    g_saveData.awardCounters[0] = 9;
    Load(PayloadWriter().End().Bytes());
    ASSERT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(g_saveData.AwardFlags[3], 1);
    EXPECT_EQ(g_saveData.awardCounters[0], 9u);
}

TEST_F(SavePayloadTest, APayloadThatWouldNotFitIsNotWritten) {
    std::string text;
    // Chunk 2 alone needs 300 * 25 = 7500 bytes and chunk 6 another 300 * 4 = 1200, which together
    // exceed the 8180 available.
    for (int i = 0; i < 300; ++i) text += "LEVEL many" + std::to_string(i) + "\nENDLEVEL\n";
    Read(text);
    // A filler that is neither zero padding nor the start of a payload, so a write that began and
    // then gave up would show at the first byte or the last.
    std::memset(g_saveData.payload, 0xAB, SAVE_PAYLOAD_SIZE);
    EXPECT_FALSE(SaveWrite());
    EXPECT_EQ(g_saveData.payload[0], 0xAB);
    EXPECT_EQ(g_saveData.payload[SAVE_PAYLOAD_SIZE - 1], 0xAB);
}

TEST_F(SavePayloadTest, ANewGameKeepsTheOptionsAndClearsTheProgress) {
    FillProgress(4);
    // Seed 4 leaves alpha, third in the list, locked because (2 + 4) & 1 is 0. It is unlocked by
    // hand so the reset has something to clear there.
    LevelFind("alpha")->unlocked = 1;
    // The flag after the 43 that a reset clears; it must come through unchanged.
    g_saveData.AwardFlags[43] = 1;
    SaveNewGameReset();
    EXPECT_EQ(g_saveData.options.screenY, 7);
    EXPECT_EQ(g_saveData.options.cameraSensitivity, 2u);
    for (const LevelRecord* r = LevelListFirst(); r; r = r->next) {
        EXPECT_EQ(r->unlocked, 0u) << r->name;
        EXPECT_EQ(r->progressBits, 0u);
    }
    for (int f = 0; f < SAVE_AWARD_FLAGS_CLEARED; ++f) EXPECT_EQ(g_saveData.AwardFlags[f], 0);
    EXPECT_EQ(g_saveData.AwardFlags[43], 1);
    for (u32 c : g_saveData.awardCounters) EXPECT_EQ(c, 0u);
    BonusContent* bc = BonusContentGet();
    for (u32 c : bc->counters) EXPECT_EQ(c, 0u);
    EXPECT_FALSE(bc->GetItem(BONUS_LIST_IMAGE, 0)->Unlocked());
    // Under UNLOCKALL the levels keep their progress.
    LevelFind("alpha")->unlocked = 1;
    // Set only after the first reset was checked, so the same call is seen both clearing the
    // levels and, with this bit on, leaving them.
    g_levelState.debugBits |= DEBUG_UNLOCK_ALL;
    SaveNewGameReset();
    EXPECT_EQ(LevelFind("alpha")->unlocked, 1u);
}

// The payload goes to a slot file of the PC layer and comes back from it.
TEST_F(SavePayloadTest, ThePayloadTravelsThroughASlotFile) {
    namespace fs = std::filesystem;
    const char* home = std::getenv("HOME");
    const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
    // Copies the values before the variables are changed, because setenv may invalidate the
    // pointers getenv returned.
    const std::string oldHome = home ? home : "", oldDocs = docs ? docs : "";
    const fs::path root = fs::path(dir_) / "user";
    fs::create_directories(root / "home");
    // Points the user folders into the test's own directory, so the slot file does not land among
    // real saves. The path cache has to be flushed afterwards and the PC save state set up again,
    // or paths found earlier could still be used.
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    OsPathCacheFlush();
    VxPcStateReset();
    VxPcSave = VxPcSaveState{};
    VxPcSaveInit();

    FillProgress(6);
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) r->objectivesDone = 4;
    ASSERT_TRUE(SaveWrite());
    const std::string saved = DescribeProgress();
    u32 percent = SavePercentForSlot();
    EXPECT_EQ(g_saveData.writing, 1);
    ASSERT_EQ(VxPcSaveSlot(1, g_saveData.payload, SAVE_PAYLOAD_SIZE, percent), 1);
    EXPECT_EQ(VxPcSaveScan(), 1);
    // The percentage handed over with the slot has to be found again by the scan, which gets it
    // without loading the payload into the game.
    EXPECT_EQ(VxPcSave.trailer[1], percent);

    Scramble();
    // Wipes the buffer, so the payload read next can only have come from the slot file.
    std::memset(g_saveData.payload, 0, SAVE_PAYLOAD_SIZE);
    ASSERT_EQ(VxPcLoadSlot(1, g_saveData.payload, SAVE_PAYLOAD_SIZE), 1);
    EXPECT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(DescribeProgress(), saved);
    VxPcStateReset();
    // A variable that was not set before is removed rather than set to an empty string, since the
    // two are different states for code that looks it up.
    if (home) setenv("HOME", oldHome.c_str(), 1); else unsetenv("HOME");
    if (docs) setenv("XDG_DOCUMENTS_DIR", oldDocs.c_str(), 1); else unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace
