#pragma once
// Fixture writers for tests: paks with tree or hashed directories, stored
// and LZ2K members, and pak-file bundles. Everything is built in memory; the
// callers write the bytes where they need them.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);

// One LZ2K block: header and payload. A payload as long as the data is the
// data itself.
Bytes Lz2kBlock(uint32_t unpackedSize, const Bytes& payload);
Bytes Lz2kStoredBlock(const Bytes& data);

struct PakMember {
    std::string name;      // any case, either separator: "levels/a.txt"
    Bytes stored;          // the bytes in the pak (blocks for LZ2K members)
    uint32_t size = 0;     // unpacked size
    uint32_t type = 0;     // 0 stored, 2 LZ2K
    bool hashMiss = false;  // hashed paks: a wrong hash, the name only in the name list
};

struct PakOptions {
    bool hashed = false;
    bool negativeOffset = false;  // directory at a 256-byte boundary, offset stored as -units
};

class PakWriter {
public:
    void AddStored(const std::string& name, const Bytes& data);
    // blocks: whole LZ2K blocks, concatenated as they are given.
    void AddLz2k(const std::string& name, const std::vector<Bytes>& blocks, uint32_t unpackedSize);
    void Add(const PakMember& member) { m_members.push_back(member); }
    Bytes Build(const PakOptions& options = PakOptions()) const;

private:
    std::vector<PakMember> m_members;
};

// The engine's name hash of a normalised (upper case, backslash) name.
uint32_t PakNameHash(const std::string& name);
std::string PakNormalise(const std::string& name);

struct BundleItem {
    std::string name;
    Bytes data;
    uint32_t alignment = 0;
    uint32_t flags = 0;
};

struct BundleOptions {
    uint32_t magic = 0x12345679u;
    bool scramble = false;       // flagged form only
    Bytes key;                   // scrambling key
};

Bytes BuildBundle(const std::vector<BundleItem>& items, const BundleOptions& options = BundleOptions());

}  // namespace testsupport
