#pragma once
// One run of the save slots' reader over arbitrary bytes, shared by the
// libFuzzer target, its seed writer and the corpus replay test: the bytes
// are a slot's data (the payload, then its checksum word). When the word
// agrees with the payload, the payload goes to the save payload reader, as
// the load menu hands it to the game (the save harness's setup and checks
// apply); when it does not, nothing of the game may change.
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/frontend/base/savechecksum.h"
#include "save_harness.h"

namespace saveslotfuzz {

constexpr u32 kSlotData = SAVE_PAYLOAD_SIZE + 4;

inline void Setup() { savefuzz::Setup(); }

// 1 when the data passed its checksum and loaded, 0 when the checksum
// refused it, -1 when the payload reader refused it.
inline int RunOne(const u8* data, size_t size) {
    static u8 slot[kSlotData];
    // A slot's data is always this long: shorter input is padded with zeros.
    std::memset(slot, 0, sizeof slot);
    std::memcpy(slot, data, size < kSlotData ? size : kSlotData);
    savefuzz::NewGame();
    const std::string before = progresstest::DescribeProgress();
    if (!SaveMenuChecksumOk(slot, SAVE_PAYLOAD_SIZE)) {
        if (progresstest::DescribeProgress() != before) std::abort();
        return 0;
    }
    u8 run[1 + SAVE_PAYLOAD_SIZE];
    run[0] = 1 | 2;  // through the payload buffer, and written and read again
    std::memcpy(run + 1, slot, SAVE_PAYLOAD_SIZE);
    return savefuzz::RunOne(run, sizeof run) == SAVE_READ_OK ? 1 : -1;
}

}  // namespace saveslotfuzz
