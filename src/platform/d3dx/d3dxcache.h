#pragma once
// The program cache: compiled programs kept on disk between runs, keyed by
// everything their byte code depends on (see d3dxcache.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t D3DX_PROGRAM_ENTRY_VERSION = 1;
constexpr uint32_t D3DX_PROGRAM_ENTRY_HEADER = 48;
// Longest parts an entry may claim; a file past them is refused unread.
constexpr uint32_t D3DX_PROGRAM_ENTRY_MAX_TEXT = 1u << 22;
constexpr uint32_t D3DX_PROGRAM_ENTRY_MAX_CODE = 1u << 22;
constexpr uint32_t D3DX_PROGRAM_ENTRY_MAX_COMPILER = 1024;

// An entry file: this header, then the compiler's version text, the key and
// the byte code, each as long as the header says. Little-endian throughout.
struct D3dxProgramEntryHeader {
    uint8_t magic[8];        // "BMPROGS" and a format byte of 0x1A
    uint32_t version;        // D3DX_PROGRAM_ENTRY_VERSION
    uint32_t headerBytes;    // D3DX_PROGRAM_ENTRY_HEADER
    uint32_t compilerBytes;  // the compiler's version text
    uint32_t keyBytes;       // the key (D3dxProgramKey)
    uint32_t codeBytes;      // the byte code: whole 32-bit words
    uint32_t reserved;       // 0
    uint64_t keyHash;        // D3dxProgramKeyHash of the key: the entry's file name
    uint64_t checksum;       // of everything after the header
};
static_assert(sizeof(D3dxProgramEntryHeader) == D3DX_PROGRAM_ENTRY_HEADER, "entry header");

// What an entry read back is, against the request it was read for.
enum D3dxProgramEntryCheck : uint32_t {
    D3DX_ENTRY_OK = 0,
    D3DX_ENTRY_FOREIGN,         // not an entry of this format: another file in its place
    D3DX_ENTRY_DAMAGED,         // a length or the checksum is wrong, or the code is no byte code
    D3DX_ENTRY_OTHER_COMPILER,  // made by another compiler version
    D3DX_ENTRY_OTHER_KEY,       // the entry of another program under the same name
    D3DX_ENTRY_CHECKS,
};

// The key of one compile: the text and the preamble the compiler prepends
// (macros, packing), the entry point, the profile and the flags. The
// compiler's version is kept beside it, so that an entry made by another
// compiler is found under the same name and replaced.
std::string D3dxProgramKey(const char* text, uint32_t length, const std::string& preamble, const char* entry,
                           const char* profile, uint32_t flags);
uint64_t D3dxProgramKeyHash(const std::string& key);

// The entry file of a compiled program.
std::vector<uint8_t> D3dxProgramEntryWrite(const std::string& compiler, const std::string& key,
                                           const uint32_t* code, uint32_t codeBytes);
// Checks an entry's bytes whole against the request; only D3DX_ENTRY_OK
// fills code, and only with words that read as our byte code.
D3dxProgramEntryCheck D3dxProgramEntryRead(const uint8_t* bytes, size_t size, const std::string& compiler,
                                           const std::string& key, std::vector<uint32_t>* code);

// The cache's folder (a host path, made when the first entry is written);
// null or "" keeps no cache.
void D3dxProgramCacheSetFolder(const char* folder);
// The folder in use, "" for none.
std::string D3dxProgramCacheFolder();
// The host path of a key's entry in the folder in use ("" with none).
std::string D3dxProgramCachePath(const std::string& key);
// A compiled program for the key, read and checked; false on a miss or a
// refused entry (counted by what was wrong).
bool D3dxProgramCacheLoad(const std::string& compiler, const std::string& key, std::vector<uint32_t>* code);
// Keeps a compiled program through the atomic writer; false when it could
// not be written (the compile stands, the next run compiles again).
bool D3dxProgramCacheStore(const std::string& compiler, const std::string& key, const uint32_t* code,
                           uint32_t codeBytes);

struct D3dxProgramCacheStats {
    uint32_t hits;
    uint32_t misses;                      // no entry under the name
    uint32_t refused[D3DX_ENTRY_CHECKS];  // entries read and refused, by what was wrong
    uint32_t written;
    uint32_t writeFailures;
};
D3dxProgramCacheStats D3dxProgramCacheGetStats();
void D3dxProgramCacheResetStats();
