#pragma once
// One input of the texture-animation fuzzer, shared by the fuzz target, its
// seed writer and the test that replays its corpus. Byte 0: bit 0 set, the
// list and its scripts come in a bundle ("anims.pak"), else as loose files
// beside a bundle that cannot be loaded;
// bits 1-7 are the trigger bits the instances run under. The rest is text
// parts split at lines "@@": the list ("anims.cfg"), then the scripts
// "s1.tas", "s2.tas", ... it may name. Every compiled script then runs in
// an instance over a table of four textures for a few frames; the scripts
// and instances must stay inside their memory and an instance's texture
// must come from its table.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace texanimfuzz {

constexpr u32 kMemory = 1u << 20;
constexpr int kPartsMax = 8;
constexpr int kFrames = 24;
inline std::string g_folder;

inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder);
    g_folder = folder;
    VxFileSetDataPath(folder.c_str());
}

inline std::vector<std::string> Parts(const std::string& text) {
    std::vector<std::string> parts(1);
    size_t at = 0;
    while (at <= text.size() && (int)parts.size() <= kPartsMax) {
        size_t end = text.find("\n@@\n", at);
        if (end == std::string::npos) {
            parts.back() = text.substr(at);
            break;
        }
        parts.back() = text.substr(at, end - at);
        parts.emplace_back();
        at = end + 4;
    }
    return parts;
}

inline void Oracle(bool ok) {
    if (!ok) std::abort();
}

// The number of scripts compiled.
inline int RunOne(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    static u8* memory = (u8*)VxLowHeapAlloc(kMemory);
    if (!memory) return 0;
    const std::vector<std::string> parts = Parts(std::string((const char*)data + 1, size - 1));
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(g_folder)) fs::remove_all(e.path());
    if (data[0] & 1) {
        std::vector<testsupport::BundleItem> items;
        for (size_t i = 0; i < parts.size(); ++i)
            items.push_back({i ? "s" + std::to_string(i) + ".tas" : "anims.cfg",
                             testsupport::Bytes(parts[i].begin(), parts[i].end())});
        testsupport::WriteFileBytes(g_folder + "/anims.pak", testsupport::BuildBundle(items));
    } else {
        // The loose files are read when the bundle beside them cannot be.
        testsupport::WriteFileBytes(g_folder + "/anims.pak", testsupport::Bytes(12, 0));
        for (size_t i = 0; i < parts.size(); ++i)
            std::ofstream(fs::path(g_folder) / (i ? "s" + std::to_string(i) + ".tas" : "anims.cfg"),
                          std::ios::binary)
                << parts[i];
    }
    OsPathCacheFlush();
    VxTexAnimReset();
    u8* cursor = memory;
    u8* const limit = memory + kMemory / 2;
    VxTexAnimLoad("anims.cfg", &cursor, limit);
    Oracle(cursor >= memory && cursor <= limit);
    static const u16 kTextures[4] = {11, 12, 13, 14};
    std::vector<VxTexAnimInstance*> instances;
    u8* own = memory + kMemory / 2;
    u8* const ownLimit = memory + kMemory;
    int scripts = 0;
    for (VxTexAnimScript* s = (VxTexAnimScript*)VxTexAnim.scripts; s && scripts < 256; s = s->next, ++scripts) {
        const u8* at = (const u8*)s;
        Oracle(at >= memory && at + sizeof *s + 2u * s->codeCount <= cursor);
        VxMaterial* m = VxMaterialCreateInArena(&own, ownLimit);
        if (!m) break;
        m->texture = 11;
        if (VxTexAnimInstance* in = VxTexAnimCreateInstance(&own, m, kTextures, 4, s)) instances.push_back(in);
        Oracle(own <= ownLimit);
    }
    VxTexAnimSetMask(0xFFFF);
    for (int f = 0; f < kFrames; ++f) {
        VxTexAnimSetTriggers(f & 1 ? (u32)(data[0] >> 1) : (u32)(data[0] >> 1) << f % 8);
        VxTexAnimUpdate(1.0f / 30.0f);
        for (VxTexAnimInstance* in : instances) {
            VxTexAnimRun(in);
            const s16 t = in->material->texture;
            Oracle(t >= 11 && t <= 14);
        }
    }
    VxTexAnimReset();
    return scripts;
}

}  // namespace texanimfuzz
