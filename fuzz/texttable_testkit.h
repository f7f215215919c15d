#pragma once
// One text-table load of arbitrary bytes, shared by the libFuzzer target and
// the corpus replay test. The bytes go to a file in the temporary folder; the
// first byte picks the wide setting and the loader.
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxtext.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace texttablefuzz {

inline size_t g_sink;   // keeps the reads alive

// A folder of our own under the temporary folder: the data folder of the run.
inline std::string Folder() {
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/texttable_fuzz_" +
                      std::to_string(getpid());
    OsDirCreateChain(dir.c_str());
    return dir + "/";
}

inline void RunOne(const u8* data, size_t size) {
    static std::vector<u8> memory(VX_TEXT_SCRATCH_SIZE + 256 * 1024);
    static const std::string folder = Folder();
    static const std::string host = folder + "table.csv";
    const char* name = "table.csv";
    if (size == 0 || size > VX_TEXT_SCRATCH_SIZE) return;
    FILE* f = fopen(host.c_str(), "wb");
    if (!f) return;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    OsPathCacheFlush();
    VxPakSetCurrent(nullptr);
    VxFileSetDataPath(folder.c_str());
    VxTextSetWide(data[0] & 1);
    VxTextSelectTable((data[0] >> 1) % VX_TEXT_SLOTS);
    u8* cursor = memory.data();
    const u8* limit = memory.data() + memory.size();
    if (data[0] & 8) VxTextLoadFixed(name, &cursor, limit);
    else VxTextLoad(name, &cursor, limit, "LABEL", "TEXT");
    // Walk every text found to its terminator: an unterminated one overreads.
    for (const char* label : {"A", "B", "LABEL", "TXT_HELLO", ""}) {
        const void* t = VxTextGet(label);
        if (data[0] & 1)
            for (const u16* w = static_cast<const u16*>(t); *w; ++w) g_sink += *w;
        else
            for (const u8* c = static_cast<const u8*>(t); *c; ++c) g_sink += *c;
    }
    VxTextClearTable();
    remove(host.c_str());
    VxFileSetDataPath("");
}

}  // namespace texttablefuzz
