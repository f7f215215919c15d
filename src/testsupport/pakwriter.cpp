// Fixture writers. Layouts follow the engine's readers byte for byte; see
// vxpak.h and vxpakfile.h for the records.
#include "testsupport/pakwriter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace testsupport {

namespace {

// Paks, LZ2K blocks and bundles are assembled here as little-endian byte vectors. PakWriter
// gathers members, and Build lays their bytes after an 8-byte header, appends a hashed or tree
// directory, and fills in the header last, when the directory's place and size are known. Build
// leaves the members untouched, so one writer can produce several layouts. BuildBundle likewise
// reserves its header and entry records first and fills them as names and data are appended; its
// checksums must come after everything they cover.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
// Overwrites four bytes that must already be in b; it does not grow the vector.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
void PadTo(Bytes& b, size_t multiple) {
    while (b.size() % multiple) b.push_back(0);
}

// One path component while the tree directory is built. entry is the member's number, -1 on a pure
// folder, and index is the node's place in the written table, where the root has 0.
struct TreeNode {
    std::string name;
    int entry = -1;  // files
    std::vector<std::unique_ptr<TreeNode>> children;
    int index = 0;
};

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Numbers a whole list of siblings before going down a level: A\X and B give A = 1, B = 2, X = 3.
// order receives nodes in the same sequence, so writing it front to back puts each record at its
// index.
void Number(TreeNode* n, int* next, std::vector<TreeNode*>* order) {
    for (auto& c : n->children) {
        c->index = (*next)++;
        order->push_back(c.get());
    }
    for (auto& c : n->children) Number(c.get(), next, order);
}

}  // namespace

// A file that cannot be opened and an empty file both give an empty result.
Bytes ReadFileBytes(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may fail to reach the file until it is closed, so the close counts towards
    // success; it also runs after a failed write.
    return std::fclose(f) == 0 && ok;
}

Bytes Lz2kBlock(uint32_t unpackedSize, const Bytes& payload) {
    Bytes b = {'L', 'Z', '2', 'K'};
    Put32(b, unpackedSize);
    // The size word includes the 12-byte header: a payload of 100 bytes is written as 112.
    Put32(b, (uint32_t)payload.size() + 12);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Lz2kStoredBlock(const Bytes& data) { return Lz2kBlock((uint32_t)data.size(), data); }

std::string PakNormalise(const std::string& name) {
    std::string s = name;
    for (char& c : s) {
        if (c == '/') c = '\\';
        else if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    }
    return s;
}

uint32_t PakNameHash(const std::string& name) {
    // Each byte is sign-extended before the xor, so 0xE9 enters as 0xFFFFFFE9 and changes the
    // upper bits as well. The product wraps at 32 bits. The name is hashed as given, so callers
    // normalise it first.
    uint32_t h = 0x811C9DC5u;
    for (char c : name) h = (h ^ (uint32_t)(int32_t)(int8_t)c) * 0x199933u;
    return h;
}

void PakWriter::AddStored(const std::string& name, const Bytes& data) {
    PakMember m;
    m.name = name;
    m.stored = data;
    m.size = (uint32_t)data.size();
    m.type = 0;
    m_members.push_back(m);
}

void PakWriter::AddLz2k(const std::string& name, const std::vector<Bytes>& blocks, uint32_t unpackedSize) {
    PakMember m;
    m.name = name;
    for (const Bytes& b : blocks) m.stored.insert(m.stored.end(), b.begin(), b.end());
    m.size = unpackedSize;
    m.type = 2;
    m_members.push_back(m);
}

Bytes PakWriter::Build(const PakOptions& options) const {
    Bytes pak(8, 0);
    std::vector<uint32_t> offsets;
    for (const PakMember& m : m_members) {
        // Hashed paks count offsets in units of 256 bytes, so each member must start on such a
        // boundary. The first lands at 256 and gets offset 1; in a tree pak it sits at byte 8 with
        // offset 8.
        if (options.hashed) PadTo(pak, 256);
        offsets.push_back(options.hashed ? (uint32_t)(pak.size() / 256) : (uint32_t)pak.size());
        pak.insert(pak.end(), m.stored.begin(), m.stored.end());
    }
    if (options.negativeOffset) PadTo(pak, 256);
    size_t dirAt = pak.size();

    Bytes dir;
    Put32(dir, options.hashed ? (uint32_t)-2 : 1u);
    Put32(dir, (uint32_t)m_members.size());
    for (size_t i = 0; i < m_members.size(); ++i) {
        Put32(dir, offsets[i]);
        Put32(dir, (uint32_t)m_members[i].stored.size());
        Put32(dir, m_members[i].size);
        Put32(dir, m_members[i].type);
    }
    if (options.hashed) {
        Put32(dir, 0);  // no nodes
        Put32(dir, 0);  // no strings
        std::vector<int> listed;
        for (size_t i = 0; i < m_members.size(); ++i) {
            uint32_t h = PakNameHash(PakNormalise(m_members[i].name));
            if (m_members[i].hashMiss) {
                // The changed hash no longer fits the member's name, which leaves the name list as
                // the way to find it.
                h ^= 0x5A5A5A5Au;
                listed.push_back((int)i);
            }
            Put32(dir, h);
        }
        Bytes list;
        for (int i : listed) {
            std::string n = PakNormalise(m_members[i].name);
            list.insert(list.end(), n.begin(), n.end());
            list.push_back(0);
            // Padding the name to an even length keeps the 16-bit number aligned within the list:
            // AB takes 3 bytes with its terminator, 1 of padding and 2 for the number.
            if (list.size() & 1) list.push_back(0);
            Put16(list, (uint16_t)i);
        }
        Put32(dir, (uint32_t)listed.size());
        Put32(dir, (uint32_t)list.size());
        dir.insert(dir.end(), list.begin(), list.end());
    } else {
        TreeNode root;
        for (size_t i = 0; i < m_members.size(); ++i) {
            TreeNode* at = &root;
            std::vector<std::string> parts = Split(PakNormalise(m_members[i].name));
            for (size_t k = 0; k < parts.size(); ++k) {
                TreeNode* found = nullptr;
                for (auto& c : at->children)
                    if (c->name == parts[k]) found = c.get();
                if (!found) {
                    at->children.push_back(std::make_unique<TreeNode>());
                    found = at->children.back().get();
                    found->name = parts[k];
                }
                at = found;
            }
            // A repeated name ends at the same node, so the later member replaces the earlier one
            // in the tree.
            at->entry = (int)i;
        }
        int next = 1;
        std::vector<TreeNode*> order;
        Number(&root, &next, &order);
        Bytes strings(1, 0);  // the root's unused name
        Put32(dir, (uint32_t)(order.size() + 1));
        Put16(dir, root.children.empty() ? 0 : (uint16_t)root.children[0]->index);
        Put16(dir, 0);
        Put32(dir, 0);
        for (TreeNode* n : order) {
            // A folder stores its first child's index, a file its member number negated: member 3
            // becomes 0xFFFD and member 0 stays 0. A node with children is written as a folder
            // even if it has an entry.
            int child = n->children.empty() ? -n->entry : n->children[0]->index;
            Put16(dir, (uint16_t)(int16_t)child);
            Put16(dir, 0);  // next sibling, patched below
            Put32(dir, (uint32_t)strings.size());
            strings.insert(strings.end(), n->name.begin(), n->name.end());
            strings.push_back(0);
        }
        // Patch the next-sibling words: walk every parent's child list.
        size_t nodesAt = 8 + 16 * m_members.size() + 4;
        std::vector<TreeNode*> stack = {&root};
        while (!stack.empty()) {
            TreeNode* p = stack.back();
            stack.pop_back();
            for (size_t c = 0; c < p->children.size(); ++c) {
                int idx = p->children[c]->index;
                uint16_t nx = c + 1 < p->children.size() ? (uint16_t)p->children[c + 1]->index : 0;
                dir[nodesAt + 8 * idx + 2] = (uint8_t)nx;
                dir[nodesAt + 8 * idx + 3] = (uint8_t)(nx >> 8);
                stack.push_back(p->children[c].get());
            }
        }
        Put32(dir, (uint32_t)strings.size());
        dir.insert(dir.end(), strings.begin(), strings.end());
    }
    pak.insert(pak.end(), dir.begin(), dir.end());
    // A negated offset counts 256-byte units, which the padding before dirAt makes exact: 512 is
    // stored as -2.
    Set32(pak, 0, options.negativeOffset ? (uint32_t)-(int32_t)(dirAt / 256) : (uint32_t)dirAt);
    Set32(pak, 4, (uint32_t)dir.size());
    return pak;
}

Bytes BuildBundle(const std::vector<BundleItem>& items, const BundleOptions& options) {
    uint32_t headerSize = options.magic == 0x12345678u ? 12 : options.magic == 0x12345679u ? 20 : 24;
    Bytes b(headerSize + 28 * items.size(), 0);
    std::vector<uint32_t> nameAt;
    for (const BundleItem& it : items) {
        nameAt.push_back((uint32_t)b.size());
        b.insert(b.end(), it.name.begin(), it.name.end());
        b.push_back(0);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const BundleItem& it = items[i];
        // Alignment 0 means none and must not reach PadTo, which divides by it. Padding comes
        // before the data offset is recorded below.
        if (it.alignment) PadTo(b, it.alignment);
        size_t e = headerSize + 28 * i;
        Set32(b, e + 0, nameAt[i]);
        Set32(b, e + 4, (uint32_t)b.size());
        Set32(b, e + 8, (uint32_t)it.data.size());
        Set32(b, e + 12, it.alignment);
        Set32(b, e + 16, it.flags);
        b.insert(b.end(), it.data.begin(), it.data.end());
    }
    Set32(b, 0, options.magic);
    Set32(b, 4, (uint32_t)items.size());
    Set32(b, 8, (uint32_t)b.size());
    auto sum = [&]() {
        uint32_t s = 0x12345678u;
        for (uint8_t c : b) s += c;
        return s;
    };
    if (options.magic == 0x1234567Au && options.scramble) {
        Set32(b, 20, sum());  // of the plain bundle, both checksum words and the flag clear
        Set32(b, 16, 1);
        // The key is indexed from the start of the bundle, not from byte 24, and must not be
        // empty. Header bytes stay plain.
        for (size_t i = 24; i < b.size(); ++i)
            b[i] = (uint8_t)(b[i] + options.key[i % options.key.size()]);
    }
    // This sum covers the scrambled bytes and the words at 16 and 20, with its own word still 0.
    // The 12-byte header has no such word: offset 12 there belongs to the first entry.
    if (options.magic != 0x12345678u) Set32(b, 12, sum());
    return b;
}

}  // namespace testsupport
