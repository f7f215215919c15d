// Writes the seed inputs of the save payload target, each behind the mode
// byte the harness reads first (bit 0 through the payload buffer, bit 1 the
// write-and-read-again check): payloads that SaveWrite made over the
// harness's configuration, one of old chunk versions, and one of each kind
// of refusal.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/shell/altskins.h"
#include "game/shell/gabilevels.h"
#include "game/shell/savedata.h"
#include "save_harness.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

using progresstest::ChunkAt;
using progresstest::Data;
using progresstest::PayloadWriter;
using progresstest::PutWord;

// The mode byte goes first because RunOne takes data[0] as the mode and the rest as the payload.
// The stream's state at the end reports a failed open as well as a failed write.
bool Put(const std::string& folder, const std::string& name, u8 mode, const std::vector<u8>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put((char)mode);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)out;
}

// Returns a copy, since the next SaveWrite fills the same g_saveData.payload again. The copy has
// the full SAVE_PAYLOAD_SIZE, including whatever follows the end chunk.
std::vector<u8> Written() {
    SaveWrite();
    return std::vector<u8>(g_saveData.payload, g_saveData.payload + SAVE_PAYLOAD_SIZE);
}

// Some of every kind of progress.
void SomeProgress() {
    s32 i = 0;
    // The values depend on the level's position, so a record loaded into the wrong level would
    // show. For the harness's six levels, i runs from 0 to 5: level 3 gets unlocked 1,
    // objectivesDone 3, 0x80 in one sub-mission word and progressBits 0x18. The remainders keep
    // the array index and the reward type in range.
    for (LevelRecord* r = LevelListFirst(); r; r = r->next, ++i) {
        r->unlocked = i % 2;
        r->objectivesDone = (s8)(i % 5);
        r->subMissionBits[i % LEVEL_SUBMISSION_WORDS] = 0x10u << i;
        r->challengeRatings = 0x1Bu * (u32)i;
        r->progressBits = 0x3u << i;
        GabiRewardSetEarned(&r->rewards, (u32)(i % GABI_REWARD_TYPES), true, true);
    }
    g_alternateSkins[1].unlocked = g_alternateSkins[1].inUse = 1;
    g_gameState.flags |= PLAY_FLAG_NITRO_HINT;
    g_saveData.AwardFlags[9] = g_saveData.AwardFlags[42] = 1;
    g_saveData.awardCounters[3] = 17;
    g_cheatState.mask = 1u << 2;
    if (BonusContent* bc = BonusContentGet()) {
        bc->counters[6] = 4;
        if (BonusItem* it = bc->GetItem(BONUS_LIST_MOVIE, 0)) it->SetUnlocked(true);
    }
}

// Cuts the payload right behind the end chunk's header, so that an in-place read has no padding
// after it. Without an end chunk the bytes come back whole.
std::vector<u8> UpToTheEnd(std::vector<u8> p) {
    s64 end = ChunkAt(p.data(), SAVE_CHUNK_END);
    if (end > 0) p.resize((size_t)end + SAVE_CHUNK_HEADER_SIZE);
    return p;
}

// Overwrites one word of a chunk, with field counted in bytes from the chunk's start: 0 is its id
// and 8 its length. The payload is taken by value, so the caller's copy stays valid for the next
// edit.
std::vector<u8> Edited(std::vector<u8> p, u32 id, u32 field, u32 value) {
    s64 at = ChunkAt(p.data(), id);
    if (at > 0) PutWord(p.data(), (u32)at + field, value);
    return p;
}

}  // namespace

// Setup has to come before the first SaveWrite, because it creates the level records and bonus
// items that the payloads describe. The fresh payload is taken before SomeProgress changes that
// state. Exit code 2 means no folder was given, 1 that a file could not be written.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_save_seeds OUT_DIR\n");
        return 2;
    }
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    savefuzz::Setup();
    const std::string out = argv[1];
    const std::vector<u8> fresh = Written();
    SomeProgress();
    const std::vector<u8> progress = Written();
    savefuzz::NewGame();

    const int n = savefuzz::kLevelCount;
    Data options;
    options.Zeros(SAVE_OPTIONS_RESERVED).U8(3).U8(1).U8(0).F32(0.3f).F32(0.7f).F32(6.0f);
    // The cast stores -5 as the word 0xFFFFFFFB, so this seed carries a negative number through an
    // unsigned writer.
    options.U32((u32)-5).U32(12).F32(0.0f).U32(42);
    Data progressV3, marksV3, objectives;
    // The per-level data must match the six configured levels: two bytes each here make 12, nine
    // each in marksV3 make 54, and one each in objectives make 6.
    for (int i = 0; i < n; ++i) progressV3.U8((u8)(i & 1)).U8(9);
    marksV3.Zeros((size_t)n * 9);
    for (int i = 0; i < n; ++i) objectives.U8((u8)i);
    // The items follow the order of the harness's configuration: Submission and MultiMissions
    // under Image, Missions under Movie, then VyriumCubes and Missions under Character. A change
    // to ConfigText has to be followed here.
    Data bonus;  // three lists, counter version 1
    bonus.U8(3).U32(158).U8(BONUS_FLAG_UNLOCKED).U32(9).U8(0).U8(2).U8(1);  // a value and a multi item
    bonus.U32(7).U8(2).U32(5).U8(0).U32(10).U8(0);                          // a name; a value and a name
    bonus.U8(1).U32(11).U32(12).U32(13).U32(14).U32(15);
    // Flag 42 falls in the sixth byte, which covers flags 40 to 47; the seventh starts at 48.
    Data awards;  // seven flag bytes, the last past flag 42
    awards.U32(0x201).U8(7).U8(0xFF).U8(0).U8(0).U8(0).U8(0).U8(0x0F).U8(0xFF).U32(1).U32(2).U32(3).U32(4).U32(5);
    // The chunks are deliberately not in id order, and chunk 6 appears twice with different
    // versions and lengths.
    const std::vector<u8> old = UpToTheEnd(PayloadWriter()
                                               .Chunk(0, 0, Data().Zeros(4).b)
                                               .Chunk(2, 3, progressV3.b)
                                               .Chunk(3, 5, objectives.b)
                                               .Chunk(6, 3, marksV3.b)
                                               .Chunk(6, 1, Data().Zeros(3).b)
                                               .Chunk(4, 1, options.b)
                                               .Chunk(9, 0, {})
                                               .Chunk(11, 1, awards.b)
                                               .Chunk(10, 1, bonus.b)
                                               .Chunk(200, 7, Data().Zeros(40).b)
                                               .End()
                                               .Bytes());

    // The chain stops at the first failed write. Mode 3 reads through the buffer and writes again,
    // mode 2 does the same from the exact bytes, and modes 1 and 0 only read, which is enough for
    // a refusal. The level count seed has 6 * 4 + 2 = 26 bytes, which six levels cannot share
    // evenly.
    bool ok = Put(out, "fresh", 1, fresh) && Put(out, "progress", 3, progress) &&
              Put(out, "progress_exact", 2, UpToTheEnd(progress)) && Put(out, "old_versions", 2, old) &&
              Put(out, "refused_short_chunk", 1, Edited(progress, SAVE_CHUNK_OPTIONS, 8, 11)) &&
              Put(out, "refused_past_end", 1, Edited(progress, SAVE_CHUNK_BONUS, 8, 0x7FFFFFF0)) &&
              Put(out, "refused_no_end", 1, Edited(progress, SAVE_CHUNK_END, 0, 0)) &&
              Put(out, "refused_level_count", 1,
                  PayloadWriter().Chunk(6, 5, Data().Zeros((size_t)n * 4 + 2).b).End().Bytes()) &&
              Put(out, "refused_short_fields", 0,
                  UpToTheEnd(PayloadWriter().Chunk(7, 5, Data().Zeros(9).b).End().Bytes())) &&
              Put(out, "refused_format", 1, [&] {
                  // the format word up by one, chunk 1's value down by one: the slot's sum holds
                  std::vector<u8> p = progress;
                  PutWord(p.data(), 0, SAVE_FORMAT + 1);
                  PutWord(p.data(), 16, WordAt(p.data() + 16) - 1);
                  return p;
              }());
    return ok ? 0 : 1;
}
