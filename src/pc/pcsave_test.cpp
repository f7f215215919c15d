#include "pc/pcsave.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/pc_testkit.h"
#include "pc/pcwindow.h"
#include "platform/os/osfile.h"
#include "platform/os/osthread.h"

namespace {

constexpr u32 kPayload = 8180;

std::vector<u8> g_shot;
const void* Shot() { return g_shot.empty() ? nullptr : g_shot.data(); }
u32 ShotSize() { return (u32)g_shot.size(); }

class PcSaveTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        g_shot.clear();
        payload_.resize(kPayload);
        for (u32 i = 0; i < kPayload; ++i) payload_[i] = (u8)(i * 7 + 1);
        VxPcSave = VxPcSaveState{};
        VxPcSaveInit();
    }
    std::string Path(int slot) {
        return UserFolder() + "/SavedGames/SaveGame" + std::to_string(slot) + ".GameTitle_SavedGame";
    }
    std::string ReadFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::vector<u8> payload_;
};

TEST_F(PcSaveTest, RoundTripLayoutAndScan) {
    EXPECT_EQ(VxPcSaveScan(), 0);
    EXPECT_EQ(VxPcSave.anyPresent, 0u);
    u8 id[16];
    for (int i = 0; i < 16; ++i) id[i] = (u8)(0xA0 + i);
    VxPcSetSaveId(id);
    ASSERT_EQ(VxPcSaveSlot(3, payload_.data(), kPayload, 0x1234), 1);
    EXPECT_EQ(VxPcSave.busyState, VX_PC_SAVE_SAVING);
    EXPECT_EQ(VxPcSave.currentSlot, 3);
    std::string bytes = ReadFile(Path(3));
    ASSERT_EQ(bytes.size(), VX_PC_SAVE_HEADER_SIZE + kPayload + 4);
    const VxPcSaveHeader* h = reinterpret_cast<const VxPcSaveHeader*>(bytes.data());
    EXPECT_EQ(std::string(h->magic, 4), "HMGR");
    EXPECT_EQ(h->version, 1u);
    EXPECT_EQ(h->headerSize, 8232u);
    EXPECT_EQ(h->extraSize, 0u);
    EXPECT_EQ(std::memcmp(h->saveId, id, 16), 0);
    EXPECT_EQ(h->title[0], 'T');
    EXPECT_EQ(h->title[11], 0);  // "TitleNotSet"
    const char slotName[] = "Save Slot 3";
    for (int i = 0; i < 12; ++i) EXPECT_EQ(h->slotName[i], (u16)(u8)slotName[i]);
    EXPECT_NE(h->dateTime[0], 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 8232, payload_.data(), kPayload), 0);

    EXPECT_EQ(VxPcSaveScan(), 1);
    EXPECT_EQ(VxPcSave.present[3], 1u);
    EXPECT_EQ(VxPcSave.trailer[3], 0x1234u);
    EXPECT_EQ(VxPcSave.anyPresent, 1u);

    std::vector<u8> back(kPayload, 0);
    ASSERT_EQ(VxPcLoadSlot(3, back.data(), kPayload), 1);
    EXPECT_EQ(back, payload_);
    EXPECT_EQ(VxPcSave.busyState, VX_PC_SAVE_LOADING);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(PcSaveTest, ScreenshotGoesBetweenHeaderAndPayload) {
    g_shot.assign(100, 0x42);
    VxPcDeviceHooks device{};
    device.getScreenshot = Shot;
    device.getScreenshotSize = ShotSize;
    VxPcSetDeviceHooks(&device);
    ASSERT_EQ(VxPcSaveSlot(0, payload_.data(), kPayload, 9), 1);
    std::string bytes = ReadFile(Path(0));
    ASSERT_EQ(bytes.size(), 8232u + 100 + kPayload + 4);
    EXPECT_EQ(reinterpret_cast<const VxPcSaveHeader*>(bytes.data())->extraSize, 100u);
    EXPECT_EQ((u8)bytes[8232], 0x42);
    std::vector<u8> back(kPayload);
    ASSERT_EQ(VxPcLoadSlot(0, back.data(), kPayload), 1);
    EXPECT_EQ(back, payload_);
}

TEST_F(PcSaveTest, TornOrCorruptSlotsAreRefusedAndTheBufferKept) {
    ASSERT_EQ(VxPcSaveSlot(1, payload_.data(), kPayload, 5), 1);
    const std::string good = ReadFile(Path(1));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"torn in the payload", good.substr(0, 8232 + 100)},
        {"torn before the trailer", good.substr(0, good.size() - 2)},
        {"torn in the header", good.substr(0, 100)},
        {"empty", ""},
        {"bad magic", "XMGR" + good.substr(4)},
        {"bad version", good.substr(0, 4) + std::string("\x02\0\0\0", 4) + good.substr(8)},
        {"bad header size", good.substr(0, 8) + std::string("\x00\x10\0\0", 4) + good.substr(12)},
        {"extra block past the end", good.substr(0, 20) + std::string("\xff\xff\xff\x7f", 4) + good.substr(24)},
    };
    for (const Case& c : cases) {
        WriteFile(Path(1), c.bytes);
        std::vector<u8> buffer(kPayload, 0xEE);
        reports_.clear();
        VxPcSaveInit();  // a start of the game: the scan may find it first
        EXPECT_EQ(VxPcLoadSlot(1, buffer.data(), kPayload), 0) << c.what;
        EXPECT_EQ(buffer, std::vector<u8>(kPayload, 0xEE)) << c.what;
        EXPECT_EQ(VxPcSaveSlotDamaged(1), 1) << c.what;
        // Said once, naming the slot and its file, however often it is met.
        EXPECT_EQ(VxPcLoadSlot(1, buffer.data(), kPayload), 0) << c.what;
        VxPcSaveScan();
        ASSERT_EQ(reports_.size(), 1u) << c.what;
        EXPECT_NE(reports_[0].find("save slot 1 ("), std::string::npos) << c.what;
        EXPECT_NE(reports_[0].find("SaveGame1.GameTitle_SavedGame) is damaged"), std::string::npos) << reports_[0];
        // The scan shows the slot as there and damaged, with no trailer
        // (whatever its last four bytes hold), when its header fails; one
        // torn after its header (the scan knows no payload size) ends in a
        // trailer the game checks.
        EXPECT_EQ(VxPcSaveScan(), 1) << c.what;
        EXPECT_EQ(VxPcSave.present[1], 1u) << c.what;
        const bool headerChecks = std::string(c.what).rfind("torn in the payload", 0) == 0 ||
                                  std::string(c.what) == "torn before the trailer";
        EXPECT_EQ(VxPcSave.damaged[1], headerChecks ? 0u : 1u) << c.what;
        if (!headerChecks) {
            EXPECT_EQ(VxPcSave.trailer[1], 0u) << c.what;
        }
    }
    WriteFile(Path(1), good);
    EXPECT_EQ(VxPcSaveScan(), 1);
    EXPECT_EQ(VxPcSave.damaged[1], 0u);
    EXPECT_EQ(VxPcSave.trailer[1], 5u);
    // A header the scan can read in full is not damaged until a load finds
    // its payload cut.
    WriteFile(Path(1), good.substr(0, 8232 + 100));
    VxPcSaveInit();
    EXPECT_EQ(VxPcSaveSlotDamaged(1), 0);
    // An absent slot: nothing read, nothing reported.
    std::vector<u8> buffer(kPayload, 0xEE);
    reports_.clear();
    EXPECT_EQ(VxPcLoadSlot(4, buffer.data(), kPayload), 0);
    EXPECT_TRUE(reports_.empty());
    // A read that fails part way through the payload (a failing disc): the
    // caller's buffer is still untouched.
    WriteFile(Path(1), good);
    OsFileInjectReadFaults(1, 1);  // the header reads, the payload does not
    EXPECT_EQ(VxPcLoadSlot(1, buffer.data(), kPayload), 0);
    OsFileInjectReadFaults(0, 0);
    EXPECT_EQ(buffer, std::vector<u8>(kPayload, 0xEE));
    EXPECT_EQ(VxPcLoadSlot(1, buffer.data(), kPayload), 1);
    EXPECT_EQ(buffer, payload_);
    EXPECT_EQ(VxPcSaveSlotDamaged(1), 0);  // whole again
}

TEST_F(PcSaveTest, FailedWriteLeavesTheOldSlotIntact) {
    ASSERT_EQ(VxPcSaveSlot(2, payload_.data(), kPayload, 77), 1);
    const std::string before = ReadFile(Path(2));
    std::filesystem::create_directory(Path(2) + ".tmp");  // the temporary file cannot be made
    std::vector<u8> other(kPayload, 0x11);
    EXPECT_EQ(VxPcSaveSlot(2, other.data(), kPayload, 78), 0);
    EXPECT_EQ(ReadFile(Path(2)), before);
    ASSERT_FALSE(reports_.empty());
    std::vector<u8> back(kPayload);
    ASSERT_EQ(VxPcLoadSlot(2, back.data(), kPayload), 1);
    EXPECT_EQ(back, payload_);
    EXPECT_EQ(VxPcSaveSlot(6, payload_.data(), kPayload, 0), 0);  // no such slot
    EXPECT_EQ(VxPcSaveSlot(-1, payload_.data(), kPayload, 0), 0);
}

// A save whose bytes or whose folder the disk fails to sync is a failed
// save: a sync that fails before the rename keeps the old slot.
TEST_F(PcSaveTest, AFailedSyncIsAFailedSave) {
    ASSERT_EQ(VxPcSaveSlot(2, payload_.data(), kPayload, 77), 1);
    const std::string before = ReadFile(Path(2));
    std::vector<u8> other(kPayload, 0x11);
    for (int skip : {0, 1}) {  // the file's sync, then the folder's
        reports_.clear();
        OsFileInjectSyncFaults(skip, 1);
        EXPECT_EQ(VxPcSaveSlot(2, other.data(), kPayload, 78), 0) << skip;
        OsFileInjectSyncFaults(0, 0);
        ASSERT_EQ(reports_.size(), 1u) << skip;
        EXPECT_NE(reports_[0].find("the game is not saved"), std::string::npos) << skip;
        EXPECT_FALSE(std::filesystem::exists(Path(2) + ".tmp")) << skip;
        if (skip == 0) {
            EXPECT_EQ(ReadFile(Path(2)), before);
        }
    }
}

// Room is the file system's free space against a whole slot file (header,
// screenshot, payload, trailer); a file system that cannot tell has room.
TEST_F(PcSaveTest, RoomIsAskedOfTheSaveFolder) {
    static int64_t s_free;
    static std::string s_asked;
    OsDiskFreeSetHook([](const char* host) {
        s_asked = host;
        return s_free;
    });
    g_shot.assign(100, 0);
    VxPcDeviceHooks device{};
    device.getScreenshot = Shot;
    device.getScreenshotSize = ShotSize;
    VxPcSetDeviceHooks(&device);
    const int64_t file = VX_PC_SAVE_HEADER_SIZE + 100 + kPayload + 4;
    const struct {
        int64_t free;
        int room;
    } cases[] = {{file, 1}, {file - 1, 0}, {0, 0}, {-1, 1}, {INT64_MAX, 1}};
    for (const auto& c : cases) {
        s_free = c.free;
        EXPECT_EQ(VxPcSaveHasRoom(kPayload), c.room) << c.free;
    }
    // SavedGames is made at the first save: until then a folder above it answers.
    const std::string folder = UserFolder() + "/SavedGames";
    EXPECT_TRUE(std::filesystem::is_directory(s_asked));
    EXPECT_EQ(folder.rfind(s_asked, 0), 0u) << s_asked;
    EXPECT_NE(s_asked, folder);
    s_free = INT64_MAX;
    ASSERT_EQ(VxPcSaveSlot(0, payload_.data(), kPayload, 1), 1);
    VxPcSaveHasRoom(kPayload);
    EXPECT_EQ(std::filesystem::path(s_asked).lexically_normal(), std::filesystem::path(folder).lexically_normal());
    OsDiskFreeSetHook(nullptr);
}

TEST_F(PcSaveTest, DeleteAndBusyPeriod) {
    ASSERT_EQ(VxPcSaveSlot(5, payload_.data(), kPayload, 1), 1);
    ASSERT_EQ(VxPcSaveSlot(4, payload_.data(), kPayload, 2), 1);
    EXPECT_EQ(VxPcSaveDelete(5), 1);  // not the current slot
    EXPECT_EQ(VxPcSave.currentSlot, 4);
    EXPECT_EQ(VxPcSave.lastSlot, 5);
    EXPECT_EQ(VxPcSaveDelete(4), 1);
    EXPECT_EQ(VxPcSave.currentSlot, -1);
    EXPECT_FALSE(std::filesystem::exists(Path(4)));
    EXPECT_NE(std::string(VxPcSaveGetPath(3)).find("SaveGame3.GameTitle_SavedGame"), std::string::npos);
    EXPECT_EQ(VxPcSaveGetPath(6), nullptr);

    OsPerfSetFake(1, 0, 1000);  // the tick count follows the test's clock, in milliseconds
    ASSERT_EQ(VxPcSaveSlot(0, payload_.data(), kPayload, 3), 1);
    VxPcSaveUpdate();
    EXPECT_EQ(VxPcSave.busyState, VX_PC_SAVE_SAVING);  // held for at least a second
    EXPECT_EQ(VxPcSave.present[0], 0u);                // not rescanned yet
    OsPerfAdvance(1000);
    VxPcSaveUpdate();
    EXPECT_EQ(VxPcSave.busyState, VX_PC_SAVE_SAVING);  // exactly a second: still held
    OsPerfAdvance(1);
    VxPcSaveUpdate();
    OsPerfSetFake(0, 0, 0);
    EXPECT_EQ(VxPcSave.busyState, VX_PC_SAVE_IDLE);
    EXPECT_EQ(VxPcSave.busy, 0u);
    EXPECT_EQ(VxPcSave.present[0], 1u);
    EXPECT_EQ(VxPcSave.trailer[0], 3u);
}

}  // namespace
