#pragma once
// The bridge file's fuzz body, shared by fuzz/bridge_fuzz.cpp, its seed
// writer and the tests: Run reads any bytes as a bridge file. A file read
// must write again and read back to the same bytes; a refused one must leave
// no entry. Below 0: a promise broke.
#include <cstring>
#include <vector>

#include "game/editors/bridge.h"

namespace bridgefuzz {

inline int Run(const u8* data, size_t size) {
    std::vector<BridgeFileEntry> entries(1);
    if (!BridgeFileParse(data, size, "fuzz.bri", &entries)) return entries.empty() ? 0 : -1;
    const std::vector<u8> once = BridgeFileWriteBytes(entries.data(), (int)entries.size());
    std::vector<BridgeFileEntry> again;
    if (!BridgeFileParse(once.data(), once.size(), "fuzz.bri", &again) || again.size() != entries.size()) return -2;
    const std::vector<u8> twice = BridgeFileWriteBytes(again.data(), (int)again.size());
    if (once != twice) return -3;
    return 1;
}

// A definition with every field set, for seeds and tests.
inline BridgeFileEntry Sample(int k, const char* plank, const char* post) {
    BridgeFileEntry e{};
    BridgeDefinition& d = e.definition;
    d.instance = -1;
    d.endA = {1.5f * (f32)k, 2.0f, -3.25f};
    d.length = 4.0f + (f32)k;
    d.width = 0.75f;
    d.pitch = (s16)(1000 * k);
    d.heading = (s16)(-2000 * k);
    d.set = 0;
    d.plankCount = (u8)(5 + k);
    d.postInterval = 3;
    d.plankObject = d.postObject = -1;
    d.tension = 0.18f;
    d.damping = 0.1f;
    d.gravity = -0.01f;
    d.playerWeight = 4.0f;
    d.ropeHeight = 0.5f;
    d.stability = 0.5f + 0.125f * (f32)k;
    const u8 colour[4] = {0x50, (u8)(0x10 * k), 0x30, 0x80};
    std::memcpy(d.colour, colour, 4);
    std::strncpy(e.plankName, plank ? plank : "", PLACEMENT_NAME_SIZE - 1);
    std::strncpy(e.postName, post ? post : "", PLACEMENT_NAME_SIZE - 1);
    return e;
}

}  // namespace bridgefuzz
