// Fuzz target bodies. Reports go nowhere: a warning is an expected outcome,
// a crash or a sanitizer report is the finding.
#include "testsupport/fuzzbodies.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlz2k.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxrnc.h"

namespace testsupport {

namespace {

void Quiet() {
    static bool done = false;
    if (done) return;
    done = true;
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
}

const std::string& FuzzFolder() {
    static std::string folder;
    if (folder.empty()) {
        char tmpl[] = "/tmp/vxfuzzXXXXXX";
        if (mkdtemp(tmpl)) folder = tmpl;
    }
    return folder;
}

}  // namespace

int FuzzPakDirectory(const uint8_t* data, size_t size) {
    Quiet();
    const std::string& folder = FuzzFolder();
    if (folder.empty() || !WriteFileBytes(folder + "/f.pak", Bytes(data, data + size))) return 0;
    VxFileSetDataPath((folder + "/").c_str());
    static std::vector<u8> memory(1 << 20);
    u8* cursor = memory.data();
    VxPak* pak = VxPakOpenRead("f.pak", &cursor, nullptr, memory.data() + memory.size());
    if (pak) {
        static const char* const names[] = {"a", "A\\B", "levels/a.txt", "@xyzA", "dir/listed.bin", "x", "",
                                            "PACKED.BIN", "plain.bin"};
        for (const char* n : names) VxPakFind(pak, n);
        // Read the members found whole, then again after seeks.
        for (const char* n : names) {
            VxFileHandle h = VxPakMemberOpen(pak, n, 0);
            if (!h) continue;
            static u8 buf[70000];
            while (VxFileRead(h, buf, 5000) > 0) {
            }
            VxFileSeek(h, 7, VX_SEEK_SET);
            VxFileRead(h, buf, sizeof buf);
            VxFileSeek(h, 3, VX_SEEK_END);
            VxFileRead(h, buf, 100);
            VxFileClose(h);
            VxPakLoadMember(pak, n, buf, sizeof buf);
        }
        VxPakClose(pak);
    }
    VxFileSetDataPath("");
    return 0;
}

int FuzzLz2kDecode(const uint8_t* data, size_t size) {
    Quiet();
    if (size < 2) return 0;
    // The first two bytes give the unpacked size, up to the block limit.
    u32 unpacked = ((u32)data[0] | (u32)data[1] << 8) % (LZ2K_BLOCK_MAX + 1);
    u32 payload = (u32)(size - 2 > LZ2K_BLOCK_MAX ? LZ2K_BLOCK_MAX : size - 2);
    std::vector<u8> in(data + 2, data + 2 + payload);  // exact extent for the sanitizer
    std::vector<u8> dst(unpacked), careful(unpacked);
    // The fast path and the careful step agree on every input: the same
    // result, and the same bytes when it succeeds.
    const int n = Lz2kDecode(in.data(), dst.data(), payload, unpacked);
    if (n != Lz2kDecodeCareful(in.data(), careful.data(), payload, unpacked) || (n > 0 && dst != careful)) {
        std::fprintf(stderr, "LZ2K: the fast path and the careful step disagree\n");
        abort();
    }
    return 0;
}

int FuzzRncUnpack(const uint8_t* data, size_t size) {
    Quiet();
    std::vector<u8> in(data, data + size);
    std::vector<u8> out(1 << 16);
    RncUnpack(in.data(), (u32)in.size(), out.data(), (u32)out.size());
    // In place, as the loader does it: the file at the end of the buffer.
    u32 unpacked = RncUnpackedSize(in.data(), (u32)in.size());
    if (!in.empty() && unpacked <= (1u << 16) && in.size() <= unpacked + RNC_LEEWAY) {
        std::vector<u8> buf(unpacked + RNC_LEEWAY);
        std::memcpy(buf.data() + buf.size() - in.size(), in.data(), in.size());
        RncUnpack(buf.data() + buf.size() - in.size(), (u32)in.size(), buf.data(), unpacked);
    }
    return 0;
}

int FuzzBundle(const uint8_t* data, size_t size) {
    Quiet();
    if (size < 1) return 0;
    std::vector<u8> b(data + 1, data + size);
    if (b.empty()) return 0;
    u8 key[3] = {data[0], 7, 1};
    if (!VxPakFileCheck(b.data(), (u32)b.size(), (data[0] & 1) ? key : nullptr, 3)) return 0;
    u32 count;
    std::memcpy(&count, b.data() + 4, 4);
    for (u32 i = 1; i <= count + 1 && i < 1000; ++i) {
        void* item = nullptr;
        u32 n = 0;
        if (VxPakFileGetEntry(b.data(), (int)i, &item, &n) && n) {
            volatile u8 first = *static_cast<u8*>(item);
            volatile u8 last = static_cast<u8*>(item)[n - 1];
            (void)first;
            (void)last;
        }
        VxPakFileSetKeep(b.data(), (int)i, (data[0] >> (i % 8)) & 1);
    }
    VxPakFileFindEntry(b.data(), "a");
    VxPakFileCompact(b.data());
    for (u32 i = 1; i <= count && i < 1000; ++i) VxPakFileGetEntry(b.data(), (int)i, nullptr, nullptr);
    return 0;
}

}  // namespace testsupport
