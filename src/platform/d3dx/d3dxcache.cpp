// The program cache.
//
// Compiling a program is the slow part of the shader compile call: the same
// texts are compiled again on every run, for the built-in programs at
// start-up and the materials' programs at every level load. The cache keeps
// each compiled program in a file of its own, so that the next run reads it
// back instead.
//
// Keys. A compile's byte code depends on the text, the preamble the compiler
// puts before it (macros, matrix packing), the entry point, the profile, the
// flags and the compiler itself. The first five make the key, a block of
// bytes; a 64-bit hash of the key names the entry's file ("ab/cdef..." under
// the cache folder: 256 subfolders keep each folder small). The compiler's
// version text is stored beside the key rather than in it, so an entry made
// by another compiler lies under the same name, is refused and is replaced.
//
// Entries are outside input: the user's cache folder may hold anything. An
// entry is used only when its header, every length, the checksum over its
// body, the compiler's version and the whole key agree with the request, and
// its code reads as byte code (d3d9shaderblob.h); any other file under the
// name is refused, counted, and written over by the program compiled again.
// A hash collision is therefore only a miss. Entries are written through the
// atomic writer without the flush to the disk: a crash can leave a damaged
// entry, which the checks refuse.
//
// Limits: a key's text and an entry's code are at most 4 MB each (longer
// files are refused unread). Nothing is ever deleted: entries of programs no
// longer compiled stay until the folder is emptied.
//
// Threads: the compile call runs on the main thread and on the loader's
// worker. The folder, the statistics and the files themselves are used under
// one lock of this module, held for a read or a write and never during a
// compile; nothing else is locked while it is held but the file layer's own
// listing lock, which takes no other.
#include "platform/d3dx/d3dxcache.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/d3d9/d3d9shaderblob.h"
#include "platform/os/osfile.h"

namespace {

constexpr uint8_t kMagic[8] = {'B', 'M', 'P', 'R', 'O', 'G', 'S', 0x1A};
constexpr uint64_t kKeySeed = 0x6B65792D70726F67ull;
constexpr uint64_t kBodySeed = 0x626F64792D70726Full;
constexpr uint64_t kMaxKey = 2ull * D3DX_PROGRAM_ENTRY_MAX_TEXT + 256;
constexpr uint64_t kMaxEntry = D3DX_PROGRAM_ENTRY_HEADER + D3DX_PROGRAM_ENTRY_MAX_COMPILER + kMaxKey +
                               D3DX_PROGRAM_ENTRY_MAX_CODE;

std::mutex g_lock;
std::string g_folder;
D3dxProgramCacheStats g_stats;

// A 64-bit hash taken eight bytes at a time: a multiply and a shift mix
// each word in, and a last mix spreads the tail.
uint64_t Hash64(const uint8_t* p, size_t n, uint64_t seed) {
    constexpr uint64_t m = 0xC6A4A7935BD1E995ull;
    uint64_t h = seed ^ (n * m);
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t k;
        std::memcpy(&k, p, 8);
        k *= m;
        k ^= k >> 47;
        k *= m;
        h = (h ^ k) * m;
    }
    if (n) {
        uint64_t k = 0;
        std::memcpy(&k, p, n);
        h = (h ^ k) * m;
    }
    h ^= h >> 47;
    h *= m;
    h ^= h >> 47;
    return h;
}

std::string PathOf(const std::string& folder, uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof name, "/%02x/%014llx", (unsigned)(hash >> 56),
                  (unsigned long long)(hash & 0x00FFFFFFFFFFFFFFull));
    return folder + name;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes, bool* tooLong) {
    *tooLong = false;
    OsFile* f = OsFileOpen(path.c_str(), OS_FILE_READ);
    if (!f) return false;
    const int64_t length = OsFileLength(f);
    bool ok = length >= 0;
    if (ok && (uint64_t)length > kMaxEntry) {
        *tooLong = true;
    } else if (ok) {
        bytes->resize((size_t)length);
        ok = OsFileRead(f, bytes->data(), length) == length;
    }
    OsFileClose(f);
    return ok;
}

}  // namespace

std::string D3dxProgramKey(const char* text, uint32_t length, const std::string& preamble, const char* entry,
                           const char* profile, uint32_t flags) {
    if (!entry) entry = "";
    if (!profile) profile = "";
    char head[160];
    std::snprintf(head, sizeof head, "profile %zu:", std::strlen(profile));
    std::string key = head;
    key += profile;
    std::snprintf(head, sizeof head, " entry %zu:", std::strlen(entry));
    key += head;
    key += entry;
    std::snprintf(head, sizeof head, " flags %08x preamble %zu text %u\n", flags, preamble.size(), length);
    key += head;
    key += preamble;
    if (text) key.append(text, length);
    return key;
}

uint64_t D3dxProgramKeyHash(const std::string& key) {
    return Hash64((const uint8_t*)key.data(), key.size(), kKeySeed);
}

std::vector<uint8_t> D3dxProgramEntryWrite(const std::string& compiler, const std::string& key, const uint32_t* code,
                                           uint32_t codeBytes) {
    D3dxProgramEntryHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = D3DX_PROGRAM_ENTRY_VERSION;
    h.headerBytes = D3DX_PROGRAM_ENTRY_HEADER;
    h.compilerBytes = (uint32_t)compiler.size();
    h.keyBytes = (uint32_t)key.size();
    h.codeBytes = code ? codeBytes : 0;
    h.keyHash = D3dxProgramKeyHash(key);
    std::vector<uint8_t> out(D3DX_PROGRAM_ENTRY_HEADER);
    out.insert(out.end(), compiler.begin(), compiler.end());
    out.insert(out.end(), key.begin(), key.end());
    if (code) out.insert(out.end(), (const uint8_t*)code, (const uint8_t*)code + codeBytes);
    h.checksum = Hash64(out.data() + D3DX_PROGRAM_ENTRY_HEADER, out.size() - D3DX_PROGRAM_ENTRY_HEADER, kBodySeed);
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

D3dxProgramEntryCheck D3dxProgramEntryRead(const uint8_t* bytes, size_t size, const std::string& compiler,
                                           const std::string& key, std::vector<uint32_t>* code) {
    if (!bytes || size < D3DX_PROGRAM_ENTRY_HEADER) return D3DX_ENTRY_FOREIGN;
    D3dxProgramEntryHeader h;
    std::memcpy(&h, bytes, sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != D3DX_PROGRAM_ENTRY_VERSION ||
        h.headerBytes != D3DX_PROGRAM_ENTRY_HEADER)
        return D3DX_ENTRY_FOREIGN;
    if (h.reserved != 0 || h.compilerBytes > D3DX_PROGRAM_ENTRY_MAX_COMPILER || h.keyBytes > kMaxKey ||
        h.codeBytes == 0 || h.codeBytes > D3DX_PROGRAM_ENTRY_MAX_CODE || h.codeBytes % 4 != 0)
        return D3DX_ENTRY_DAMAGED;
    const uint64_t body = (uint64_t)h.compilerBytes + h.keyBytes + h.codeBytes;
    if (body != size - D3DX_PROGRAM_ENTRY_HEADER) return D3DX_ENTRY_DAMAGED;
    const uint8_t* p = bytes + D3DX_PROGRAM_ENTRY_HEADER;
    if (Hash64(p, (size_t)body, kBodySeed) != h.checksum) return D3DX_ENTRY_DAMAGED;
    const uint8_t* storedKey = p + h.compilerBytes;
    // A header whose name is not its own key's was not written by us.
    if (Hash64(storedKey, h.keyBytes, kKeySeed) != h.keyHash) return D3DX_ENTRY_DAMAGED;
    if (h.compilerBytes != compiler.size() || std::memcmp(p, compiler.data(), compiler.size()) != 0)
        return D3DX_ENTRY_OTHER_COMPILER;
    if (h.keyBytes != key.size() || std::memcmp(storedKey, key.data(), key.size()) != 0)
        return D3DX_ENTRY_OTHER_KEY;
    std::vector<uint32_t> words(h.codeBytes / 4);
    std::memcpy(words.data(), storedKey + h.keyBytes, h.codeBytes);
    D3dShaderBlobView view;
    if (!D3dShaderBlobRead(words.data(), h.codeBytes, &view)) return D3DX_ENTRY_DAMAGED;
    if (code) *code = std::move(words);
    return D3DX_ENTRY_OK;
}

void D3dxProgramCacheSetFolder(const char* folder) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_folder = folder ? folder : "";
    while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
}

std::string D3dxProgramCacheFolder() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_folder;
}

std::string D3dxProgramCachePath(const std::string& key) {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_folder.empty() ? std::string() : PathOf(g_folder, D3dxProgramKeyHash(key));
}

bool D3dxProgramCacheLoad(const std::string& compiler, const std::string& key, std::vector<uint32_t>* code) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_folder.empty()) return false;
    std::vector<uint8_t> bytes;
    bool tooLong = false;
    if (!ReadWhole(PathOf(g_folder, D3dxProgramKeyHash(key)), &bytes, &tooLong)) {
        ++g_stats.misses;
        return false;
    }
    const D3dxProgramEntryCheck check =
        tooLong ? D3DX_ENTRY_DAMAGED : D3dxProgramEntryRead(bytes.data(), bytes.size(), compiler, key, code);
    if (check != D3DX_ENTRY_OK) {
        ++g_stats.refused[check];
        return false;
    }
    ++g_stats.hits;
    return true;
}

bool D3dxProgramCacheStore(const std::string& compiler, const std::string& key, const uint32_t* code,
                           uint32_t codeBytes) {
    if (!code || codeBytes == 0 || codeBytes > D3DX_PROGRAM_ENTRY_MAX_CODE ||
        key.size() > kMaxKey || compiler.size() > D3DX_PROGRAM_ENTRY_MAX_COMPILER)
        return false;
    const std::vector<uint8_t> bytes = D3dxProgramEntryWrite(compiler, key, code, codeBytes);
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_folder.empty()) return false;
    const std::string path = PathOf(g_folder, D3dxProgramKeyHash(key));
    const std::string folder = path.substr(0, path.find_last_of('/'));
    bool ok = OsDirExists(folder.c_str()) || OsDirCreateChain(folder.c_str());
    if (ok) {
        OsFile* f = OsFileBeginAtomic(path.c_str(), OS_ATOMIC_NO_FLUSH);
        ok = f && OsFileWrite(f, bytes.data(), (int64_t)bytes.size()) == (int64_t)bytes.size();
        if (f) ok = OsFileCommit(f) && ok;  // a short write makes the commit fail and drop the temporary
    }
    ++(ok ? g_stats.written : g_stats.writeFailures);
    return ok;
}

D3dxProgramCacheStats D3dxProgramCacheGetStats() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_stats;
}

void D3dxProgramCacheResetStats() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_stats = D3dxProgramCacheStats{};
}
