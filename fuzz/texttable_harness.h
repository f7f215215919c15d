#pragma once
// One text-table load of arbitrary bytes, shared by the libFuzzer target and
// the corpus replay test. The bytes go to a file in the temporary folder; the
// first byte picks the wide setting and the loader.
#include "vx2api/vxcore/vxtext.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace texttablefuzz {

inline std::string FileName() {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/texttable_fuzz_" +
           std::to_string(getpid()) + ".csv";
}

inline void RunOne(const u8* data, size_t size) {
    static std::vector<u8> memory(VX_TEXT_SCRATCH_SIZE + 256 * 1024);
    static const std::string name = FileName();
    if (size == 0 || size > VX_TEXT_SCRATCH_SIZE) return;
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    VxTextSetWide(data[0] & 1);
    VxTextSelectTable((data[0] >> 1) % VX_TEXT_SLOTS);
    u8* cursor = memory.data();
    const u8* limit = memory.data() + memory.size();
    if (data[0] & 8) VxTextLoadFixed(name.c_str(), &cursor, limit);
    else VxTextLoad(name.c_str(), &cursor, limit, "LABEL", "TEXT");
    static size_t sink;
    for (const char* label : {"A", "LABEL", "TXT_HELLO", ""}) {
        const void* t = VxTextGet(label);
        sink += *static_cast<const u8*>(t);
    }
    VxTextClearTable();
    remove(name.c_str());
}

}  // namespace texttablefuzz
