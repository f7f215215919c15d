/*
 * Checks the WAV reader from opening to closing, on files built by MakeWav, on a byte range inside
 * a larger file, on pak members and on a corpus of fuzz inputs. Each test initialises a reader
 * before it opens anything, then compares return codes, sizes and samples. Much of the arithmetic
 * rests on one rule: the reader deals in whole blocks and leaves the last one unread, so the
 * readable size is (blocks - 1) x block size. Tests that expect refusals route reports to Capture
 * and set the sink back to null at their end.
 */
#include "pc/wavreader.h"

#include "pc/sound_testkit.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxpak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace soundtest;

// Shared by all tests that install Capture. It grows until cleared, so a test that wants to know
// whether one particular open reported something must clear it first.
std::vector<std::string> g_warnings;
void Capture(VxReportKind, const char* text) { g_warnings.push_back(text); }

// dataBytes is what the file really holds; the shape may claim another length in the data chunk's
// header, as "data cut short" does with 100000 against 400.
struct WavCase {
    const char* what;
    WavShape shape;
    uint32_t dataBytes;
    bool ok;
    uint32_t readable;  // WavReaderSize when ok
};

TEST(WavReader, OpensWhatItCanPlayAndRefusesTheRest) {
    // Worked sizes: 4000 bytes of 4-byte blocks are 1000 blocks, of which 999 can be read, giving
    // 3996. The cut file is measured by the 400 bytes present, so 100 blocks give 396. Data of
    // less than one block has no valid last block and is refused.
    const WavCase cases[] = {
        {"stereo 16", {}, 4000, true, 3996},
        {"mono 8", {1, 1, 22050, 8}, 101, true, 100},
        {"mono 16 odd size", {1, 1, 22050, 16}, 7, true, 4},  // 3 blocks and a stray byte
        {"fmt of 18 bytes", {1, 2, 44100, 16, 18}, 40, true, 36},
        {"chunk of odd length first", {1, 1, 8000, 8, 16, -1, "LIST"}, 10, true, 9},
        {"data cut short", {1, 2, 44100, 16, 16, 100000}, 400, true, 396},
        {"fmt of 14 bytes", {1, 2, 44100, 16, 14}, 40, false, 0},
        {"float format", {3, 2, 44100, 16}, 40, false, 0},
        {"24 bits", {1, 2, 44100, 24}, 60, false, 0},
        {"three channels", {1, 3, 44100, 16}, 60, false, 0},
        {"zero rate", {1, 1, 0, 16}, 40, false, 0},
        {"empty data", {1, 1, 22050, 16}, 0, false, 0},
        {"less than a block", {1, 2, 22050, 16}, 3, false, 0},
    };
    VxReportSetSink(Capture);
    std::string dir = UseDataDir();
    for (const WavCase& c : cases) {
        WriteFile(dir + "case.wav", MakeWav(c.shape, std::vector<uint8_t>(c.dataBytes, 0x11)));
        WavReader r;
        WavReaderInit(&r);
        DsWaveFormat f{};
        g_warnings.clear();
        // The file was written as case.wav, so this open also checks that the lookup ignores
        // letter case.
        s32 res = WavReaderOpen(&r, nullptr, "Case.WAV", &f);
        EXPECT_EQ(res == WAV_OK, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(WavReaderSize(&r), c.readable) << c.what;
            EXPECT_EQ(f.channels, c.shape.channels) << c.what;
            // Must be 0 even for the case with an 18-byte fmt chunk, since PCM carries no extra
            // format bytes.
            EXPECT_EQ(f.cbSize, 0) << c.what;
        } else {
            // A refused open has to leave the reader closed, because WavReaderClose below runs for
            // refused cases too.
            EXPECT_EQ(r.file, nullptr) << c.what;
            EXPECT_FALSE(g_warnings.empty()) << c.what;
        }
        WavReaderClose(&r);
    }
    VxReportSetSink(nullptr);
}

TEST(WavReader, RefusesFilesThatAreNotWaveOrEndTooSoon) {
    VxReportSetSink(Capture);
    std::vector<uint8_t> good = MakeWav({}, StereoPattern(10));
    // The cuts follow the header layout. RIFF, its size and WAVE take 12 bytes, and the fmt chunk
    // takes 8 + 16, so 30 stops 10 bytes into the fmt fields and 36 stops exactly where the data
    // chunk would begin. Byte 8 is the W of WAVE.
    struct { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"empty", {}},
        {"RIFF header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"not WAVE", [&] { auto v = good; v[8] = 'X'; return v; }()},
        {"cut inside fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
    };
    std::string dir = UseDataDir();
    for (auto& c : cases) {
        WriteFile(dir + "bad.wav", c.bytes);
        WavReader r;
        WavReaderInit(&r);
        EXPECT_EQ(WavReaderOpen(&r, nullptr, "bad.wav", nullptr), WAV_E_FAIL) << c.what;
    }
    WavReader r;
    WavReaderInit(&r);
    EXPECT_EQ(WavReaderOpen(&r, nullptr, "missing.wav", nullptr), WAV_E_FAIL);
    // names from data stay inside the data folder
    WriteFile(TempDir() + "outside.wav", good);
    EXPECT_EQ(WavReaderOpen(&r, nullptr, "..\\outside.wav", nullptr), WAV_E_FAIL);
    // A valid WAV exists at this absolute path, so a refusal here comes from the path and not from
    // a missing or broken file.
    EXPECT_EQ(WavReaderOpen(&r, nullptr, (TempDir() + "outside.wav").c_str(), nullptr), WAV_E_FAIL);
    // After failed opens the reader is still closed: close and rewind report failure, while the
    // size is simply 0.
    EXPECT_EQ(WavReaderClose(&r), WAV_E_FAIL);
    EXPECT_EQ(WavReaderRewind(&r), WAV_E_FAIL);
    EXPECT_EQ(WavReaderSize(&r), 0u);
    VxReportSetSink(nullptr);
}

TEST(WavReader, ReadsWholeBlocksNeverTheLastAndSeeksByTime) {
    std::string dir = UseDataDir();
    WriteFile(dir + "read.wav", MakeWav({}, StereoPattern(44100)));
    WavReader r;
    WavReaderInit(&r);
    ASSERT_EQ(WavReaderOpen(&r, nullptr, "read.wav", nullptr), WAV_OK);
    std::vector<uint8_t> buf(44100 * 4);
    u32 got = 0;
    ASSERT_EQ(WavReaderRead(&r, buf.data(), 10, &got), WAV_OK);  // two whole blocks of 4
    EXPECT_EQ(got, 8u);
    int16_t s;
    // Byte 4 is the left sample of the second block. It is copied out because buf holds plain
    // bytes.
    std::memcpy(&s, &buf[4], 2);
    EXPECT_EQ(s, PatternLeft(1));
    // Asks for more than is left. Reading resumes at block 2 and stops before block 44099, so
    // 44097 blocks or 176388 bytes arrive.
    ASSERT_EQ(WavReaderRead(&r, buf.data(), static_cast<u32>(buf.size()), &got), WAV_OK);
    EXPECT_EQ(got, (44099u - 2) * 4);
    // The end is reported as success with a count of 0, so callers must look at the count and not
    // just at the result.
    ASSERT_EQ(WavReaderRead(&r, buf.data(), 4, &got), WAV_OK);
    EXPECT_EQ(got, 0u);
    // Seek returns a byte offset into the sample data: 0.5 s x 44100 is block 22050, at byte
    // 88200.
    EXPECT_EQ(WavReaderSeek(&r, 0.5f), 22050u * 4);
    ASSERT_EQ(WavReaderRead(&r, buf.data(), 4, &got), WAV_OK);
    std::memcpy(&s, &buf[0], 2);
    EXPECT_EQ(s, PatternLeft(22050));
    // past the end: the last block, which is never read
    EXPECT_EQ(WavReaderSeek(&r, 99.0f), 44099u * 4);
    ASSERT_EQ(WavReaderRead(&r, buf.data(), 4, &got), WAV_OK);
    EXPECT_EQ(got, 0u);
    // Times before the start are clamped to block 0.
    EXPECT_EQ(WavReaderSeek(&r, -1.0f), 0u);
    WavReaderClose(&r);
}

TEST(WavReader, ReadsAMemberInPlaceInsideAContainer) {
    std::vector<uint8_t> wav = MakeWav({1, 1, 22050, 16}, std::vector<uint8_t>{1, 0, 2, 0, 3, 0});
    // Filler on both sides of the WAV makes a reader that forgets the base offset, or runs past
    // the member, pick up 0xEE bytes.
    std::vector<uint8_t> box(100, 0xEE);
    box.insert(box.end(), wav.begin(), wav.end());
    box.insert(box.end(), 50, 0xEE);
    std::string name = TempDir() + "wavreader_box.bin";
    WriteFile(name, box);
    WavReader r;
    WavReaderInit(&r);
    ASSERT_EQ(WavReaderOpenIn(&r, name.c_str(), 100, wav.size(), nullptr), WAV_OK);
    // Of the three 2-byte blocks the first two are readable, which is exactly the 4 bytes asked
    // for.
    int16_t out[2] = {0, 0};
    u32 got = 0;
    ASSERT_EQ(WavReaderRead(&r, out, 4, &got), WAV_OK);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    WavReaderClose(&r);
    // a member claimed past the container's end, or one whose data chunk
    // runs past the member, is held to the member's bytes
    VxReportSetSink(Capture);
    // Offset 100 plus the whole box's length ends 100 bytes past the container, so the range is
    // refused.
    EXPECT_EQ(WavReaderOpenIn(&r, name.c_str(), 100, box.size(), nullptr), WAV_E_FAIL);
    // Two bytes less leave two of the three blocks, of which one can be read: 2 bytes.
    ASSERT_EQ(WavReaderOpenIn(&r, name.c_str(), 100, wav.size() - 2, nullptr), WAV_OK);
    EXPECT_EQ(WavReaderSize(&r), 2u);
    WavReaderClose(&r);
    VxReportSetSink(nullptr);
}

}  // namespace

namespace {

TEST(WavReader, ReadsStoredPakMembersInPlaceAndRefusesPackedOnes) {
    std::string dir = soundtest::UseDataDir();
    std::vector<uint8_t> wav = soundtest::MakeWav({1, 1, 22050, 16}, std::vector<uint8_t>{7, 0, 8, 0, 9, 0});
    testsupport::PakWriter w;
    w.AddStored("sfx/boom.wav", wav);
    w.AddLz2k("sfx/packed.wav", {testsupport::Lz2kStoredBlock(wav)}, static_cast<uint32_t>(wav.size()));
    soundtest::WriteFile(dir + "audio.pak", w.Build());
    // The pak reader gets this 64 KB block as a start cursor and an end bound.
    std::vector<u8> memory(1 << 16);
    u8* cursor = memory.data();
    s32 size = 0;
    VxPak* pak = VxPakOpenRead("audio.pak", &cursor, &size, memory.data() + memory.size());
    ASSERT_NE(pak, nullptr);
    WavReader r;
    WavReaderInit(&r);
    // Stored as sfx/boom.wav, so the member lookup must accept other letter case and backslashes.
    ASSERT_EQ(WavReaderOpen(&r, pak, "SFX\\Boom.wav", nullptr), WAV_OK);
    int16_t out[2] = {0, 0};
    u32 got = 0;
    ASSERT_EQ(WavReaderRead(&r, out, 4, &got), WAV_OK);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    WavReaderClose(&r);
    VxReportSetSink(Capture);
    // The name exists, but a compressed member has no plain WAV bytes to read in place.
    EXPECT_EQ(WavReaderOpen(&r, pak, "sfx\\packed.wav", nullptr), WAV_E_FAIL);
    EXPECT_EQ(WavReaderOpen(&r, pak, "sfx\\none.wav", nullptr), WAV_E_FAIL);
    VxReportSetSink(nullptr);
    VxPakClose(pak);
}

}  // namespace

namespace {

// The fuzz corpus of the reader: every file opens or is refused, and reads
// never pass the readable size.
TEST(WavReader, ReplaysTheFuzzCorpus) {
    VxReportSetSink(Capture);
    std::vector<std::string> files;
    // The callback captures nothing, so the list travels through the user pointer.
    OsDirList(BM_TESTDATA_DIR "/fuzz/wav",
              [](const char* entry, int isDir, void* user) {
                  if (!isDir) static_cast<std::vector<std::string>*>(user)->push_back(entry);
              },
              &files);
    EXPECT_FALSE(files.empty());
    int opened = 0;
    for (const std::string& name : files) {
        std::string path = std::string(BM_TESTDATA_DIR "/fuzz/wav/") + name;
        s64 size = OsFileSize(path.c_str());
        WavReader r;
        WavReaderInit(&r);
        if (WavReaderOpenIn(&r, path.c_str(), 0, static_cast<u64>(size), nullptr) != WAV_OK) continue;
        ++opened;
        std::vector<uint8_t> buf(1000);
        u32 got = 0, total = 0;
        while (WavReaderRead(&r, buf.data(), 1000, &got) == WAV_OK && got) total += got;
        EXPECT_LE(total, WavReaderSize(&r)) << name;
        WavReaderClose(&r);
    }
    // Keeps the test from passing when every file is refused and no read is ever tried.
    EXPECT_GT(opened, 0);
    VxReportSetSink(nullptr);
}

}  // namespace
