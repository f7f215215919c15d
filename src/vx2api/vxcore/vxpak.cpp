// Pak archives.
//
// A pak file starts with the directory's offset (negative: in 256-byte
// units) and size. The directory is read once, whole, into the caller's
// memory behind a VxPak record and the pak's stored name. It holds the
// entries (offset, stored size, unpacked size, type), then either a tree of
// nodes naming folders and files, or for versions -2 and below a hash per
// entry and a name list for names whose hash collides; hashed paks count
// member offsets in 256-byte units and are searched by hash only, so their
// directory is squeezed after loading.
//
// Everything the directory says is checked before use: its offset and size
// against the file, every count against the bytes that hold it, every node
// index, entry index and name offset against its table, and each member's
// extent against the file when the member is opened. A directory that fails
// is refused whole with a warning.
//
// Members are opened as file handles 2048 + slot (20 slots for all paks,
// 8 open members a pak, each on its own sub-handle: a file handle of the
// pak kept open for the next member). Stored members read straight from the
// pak file, clamped to the member. LZ2K members are chains of blocks; each
// open member keeps its own stream (next block, decoded block, position in
// the unpacked data), so members read in turn, or from the worker, never take
// each other's bytes, and a seek backwards restarts at the first block. The
// file lock guards the member table, the sub-handles and every member read.
//
// The paks stand on the file layer: they register their member operations
// for the archive handle range (VxFileRegisterArchive) the first time a pak
// is opened or made current, and the file layer forwards to them.
#include "vx2api/vxcore/vxpak.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlock.h"
#include "vx2api/vxcore/vxlz2k.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr int kReadRetries = 4;  // reads the host refuses are retried, never forever
constexpr u32 kHeaderArea = (sizeof(VxPak) + 15) & ~15u;

struct Member {
    VxPak* pak;
    s64 start;     // absolute in the pak file
    s64 position;  // absolute, stored members
    u32 storedSize;
    u32 size;
    int sub;
    int inUse;
    u32 type;
    // LZ2K stream of this member.
    s64 blockPos;   // absolute offset of the next block
    s64 outPos;     // unpacked offset of decoded[0]
    u32 decodedCount;
    s64 logical;    // unpacked read position
    int failed;
    u8 decoded[LZ2K_BLOCK_MAX];
};

Member g_members[VX_PAK_MEMBERS_MAX];
u8 g_packed[LZ2K_BLOCK_MAX];  // one block's payload, used under the file lock
VxPak* g_current;
s64 g_baseOffset;

struct Guard {
    Guard() { VxCriticalSectionEnter(VxFileGetLock()); }
    ~Guard() { VxCriticalSectionLeave(VxFileGetLock()); }
};

inline s32 RdS32(const u8* p) {
    s32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline u32 RdU32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline s16 RdS16(const u8* p) {
    s16 v;
    std::memcpy(&v, p, 2);
    return v;
}

Member* MemberFor(VxFileHandle h) {
    int slot = h - VX_FILE_PAK_BASE;
    if (slot < 0 || slot >= VX_PAK_MEMBERS_MAX || !g_members[slot].inUse) return nullptr;
    return &g_members[slot];
}

int ReadRetried(VxFileHandle h, void* buffer, int count) {
    int got = 0;
    for (int i = 0; i < kReadRetries && got < count; ++i) {
        int n = VxFileRead(h, static_cast<u8*>(buffer) + got, count - got);
        if (n > 0) got += n;
    }
    return got;
}

// Reads at an absolute offset of the pak file through a member's sub-handle.
int SubRead(VxPak* pak, int sub, s64 at, void* buffer, int count) {
    VxPakSubHandle& s = pak->sub[sub];
    if (s.position != at) {
        if (VxFileSeek(s.file, at, VX_SEEK_SET) != at) return -1;
        s.position = at;
    }
    int n = VxFileRead(s.file, buffer, count);
    if (n > 0) s.position += n;
    return n;
}

// Name list records: name, NUL, a pad byte to an even offset, i16 entry index.
const u8* NameListNext(const u8* p, const u8* list, const u8* end, const char** name, int* index) {
    const u8* nul = static_cast<const u8*>(std::memchr(p, 0, end - p));
    if (!nul) return nullptr;
    const u8* q = nul + 1;
    if ((q - list) & 1) ++q;
    if (end - q < 2) return nullptr;
    *name = reinterpret_cast<const char*>(p);
    *index = RdS16(q);
    return q + 2;
}

// Checks the directory of dirSize bytes at dir and fills the record. For a
// hashed directory it moves the hashes and the name list down over the
// unused tree and returns the directory bytes still in use through used.
bool ParseDirectory(VxPak* pak, u8* dir, s32 dirSize, s32* used) {
    s64 left = dirSize;
    s64 off = 0;
    auto take = [&](s64 n) {
        if (n < 0 || n > left) return false;
        left -= n;
        off += n;
        return true;
    };
    if (!take(8)) return false;
    pak->version = RdS32(dir);
    s32 n = RdS32(dir + 4);
    if (n < 0 || (s64)n * 16 > left) return false;
    pak->fileCount = n;
    pak->entries = reinterpret_cast<VxPakEntry*>(dir + 8);
    take((s64)n * 16);
    s64 nodesAt = off;
    if (!take(4)) return false;
    s32 m = RdS32(dir + nodesAt);
    if (m < 0 || (s64)m * 8 > left) return false;
    pak->nodeCount = m;
    pak->nodes = reinterpret_cast<VxPakNode*>(dir + off);
    take((s64)m * 8);
    s64 stringsAt = off;
    if (!take(4)) return false;
    s32 s = RdS32(dir + stringsAt);
    if (s < 0 || s > left) return false;
    pak->stringSize = s;
    pak->strings = reinterpret_cast<const char*>(dir + off);
    take(s);

    if (pak->version <= VX_PAK_HASHED_VERSION) {
        s64 hashesAt = off;
        if (!take((s64)n * 4)) return false;
        s64 countAt = off;
        if (!take(8)) return false;
        s32 c = RdS32(dir + countAt);
        s32 listSize = RdS32(dir + countAt + 4);
        if (c < 0 || listSize < 0 || listSize > left) return false;
        const u8* list = dir + off;
        const u8* end = list + listSize;
        const u8* p = list;
        for (s32 k = 0; k < c; ++k) {
            const char* name;
            int index;
            p = p ? NameListNext(p, list, end, &name, &index) : nullptr;
            if (!p || index < 0 || index >= n) return false;
        }
        // Hashes go where the node count began, the name list right behind.
        u8* hashes = dir + nodesAt;
        std::memmove(hashes, dir + hashesAt, (size_t)n * 4);
        u8* movedList = hashes + (size_t)n * 4;
        std::memmove(movedList, list, listSize);
        pak->hashes = hashes;
        pak->nameList = movedList;
        pak->nameListCount = c;
        pak->nameListSize = listSize;
        pak->nodeCount = 0;
        pak->nodes = nullptr;
        pak->stringSize = 0;
        pak->strings = nullptr;
        *used = (s32)(movedList + listSize - dir);
        return true;
    }

    if (m > 0) {
        if (m > 1 && (s == 0 || pak->strings[s - 1] != 0)) return false;
        for (s32 i = 0; i < m; ++i) {
            const VxPakNode& nd = pak->nodes[i];
            if (nd.next < 0 || nd.next >= m) return false;
            if (nd.child > 0 ? nd.child >= m : (i > 0 && -(s32)nd.child >= n)) return false;
            if (i > 0 && nd.nameOffset >= (u32)s) return false;
        }
    }
    pak->hashes = nullptr;
    pak->nameList = nullptr;
    pak->nameListCount = 0;
    pak->nameListSize = 0;
    *used = dirSize;
    return true;
}

// Whether an entry's bytes lie inside the pak file; start receives where.
bool EntryExtent(const VxPak* pak, int index, s64* start) {
    const VxPakEntry& e = pak->entries[index];
    s64 at = VxPakEntryOffset(pak, e.offset);
    if (e.offset < 0 || at < 0 || at + (s64)e.storedSize > pak->fileSize) {
        VX_WARNING("pak member %d of \"%s\" lies outside the pak", index, pak->storedName);
        return false;
    }
    *start = at;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- opening

void VxPakResetMembers() {
    Guard g;
    for (Member& m : g_members) {
        m.inUse = 0;
        m.pak = nullptr;
    }
}

namespace {

s64 EntrySize(VxPak* pak, const char* name) {
    int index = VxPakFind(pak, name);
    if (index < 0) return -1;
    const VxPakEntry& e = pak->entries[index];
    return e.type == VX_PAK_TYPE_STORED ? (s64)e.storedSize : (s64)e.size;
}

const VxFileArchiveOps kArchiveOps = {
    VxPakMemberOpen, VxPakMemberRead, VxPakMemberSeek, VxPakMemberTell, VxPakMemberSize,
    VxPakMemberClose, VxPakGetCurrent, EntrySize,  VxPakLoadMember, VxPakResetMembers,
};

void RegisterWithFiles() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    VxFileRegisterArchive(&kArchiveOps);
}

}  // namespace

int VxPakOpenMemberCount() {
    Guard g;
    int n = 0;
    for (const Member& m : g_members) n += m.inUse;
    return n;
}

void VxPakSetBaseOffset(s64 offset) { g_baseOffset = offset < 0 ? 0 : offset; }

VxPak* VxPakOpen(const char* name, u8** cursor, s32* sizeOut, int mode, const u8* limit) {
    if (!name) return nullptr;
    RegisterWithFiles();
    if (mode == VX_FILE_MODE_CREATE) {
        VX_WARNING("pak \"%s\" would be truncated by mode %d", name, mode);
        return nullptr;
    }
    VxFileHandle h = VxFileOpenEx(name, mode, nullptr);
    if (!h) return nullptr;
    if (!cursor || !*cursor) {
        VxFileClose(h);
        return nullptr;
    }
    if (!limit) {
        VX_WARNING("pak \"%s\": no end given for the memory at the cursor", name);
        VxFileClose(h);
        return nullptr;
    }
    auto fail = [&](const char* why) -> VxPak* {
        VX_WARNING("pak \"%s\": %s", name, why);
        VxFileClose(h);
        return nullptr;
    };
    s64 fileSize = VxFileHandleSize(h);
    if (g_baseOffset && VxFileSeek(h, g_baseOffset, VX_SEEK_SET) != g_baseOffset) return fail("no header");
    VxPakHeader header;
    if (ReadRetried(h, &header, sizeof header) != (int)sizeof header) return fail("no header");
    s64 dirOffset = header.directoryOffset >= 0 ? (s64)header.directoryOffset : -(s64)header.directoryOffset * 256;
    dirOffset += g_baseOffset;
    if (header.directorySize < 8 || dirOffset + header.directorySize > fileSize)
        return fail("directory lies outside the file");

    char translated[VX_FILE_NAME_MAX];
    if (!VxHostTranslateName(VxFileGetHostDevice(), translated, name, sizeof translated))
        return fail("name cannot be translated");
    int nameLen = VxStrLen(translated);
    u32 nameArea = (u32)(nameLen + 16) & ~15u;

    u8* at = reinterpret_cast<u8*>(((uintptr_t)*cursor + 7) & ~(uintptr_t)7);
    s64 need = (s64)kHeaderArea + nameArea + header.directorySize;
    if (limit < at || need > limit - at) return fail("no room for the directory");

    VxPak* pak = reinterpret_cast<VxPak*>(at);
    std::memset(pak, 0, kHeaderArea);
    char* stored = reinterpret_cast<char*>(at + kHeaderArea);
    std::memset(stored, 0, nameArea);
    std::memcpy(stored, translated, nameLen);
    u8* dir = at + kHeaderArea + nameArea;
    if (VxFileSeek(h, dirOffset, VX_SEEK_SET) != dirOffset ||
        ReadRetried(h, dir, header.directorySize) != header.directorySize)
        return fail("directory cannot be read");
    s32 used = 0;
    if (!ParseDirectory(pak, dir, header.directorySize, &used)) return fail("directory is corrupt");

    pak->fileSize = fileSize;
    for (VxPakSubHandle& s : pak->sub) {
        s.file = 0;
        s.owner = -1;
        s.position = 0;
    }
    pak->sub[0].file = h;
    pak->sub[0].position = dirOffset + header.directorySize;
    pak->mode = (s16)mode;
    pak->sectorBase = 0;
    pak->storedName = stored;
    if (sizeOut) *sizeOut = (s32)(at + need - *cursor);
    *cursor = dir + used;
    return pak;
}

VxPak* VxPakOpenRead(const char* name, u8** cursor, s32* sizeOut, const u8* limit) {
    return VxPakOpen(name, cursor, sizeOut, VX_FILE_MODE_READ, limit);
}

void VxPakClose(VxPak* pak) {
    if (!pak) return;
    Guard g;
    for (Member& m : g_members)
        if (m.inUse && m.pak == pak) {
            VX_WARNING("pak \"%s\" closed with members open", pak->storedName);
            return;
        }
    for (VxPakSubHandle& s : pak->sub) {
        if (s.file) VxFileClose(s.file);
        s.file = 0;
        s.owner = -1;
    }
    if (g_current == pak) g_current = nullptr;
}

VxPak* VxPakSetCurrent(VxPak* pak) {
    RegisterWithFiles();
    VxPak* old = g_current;
    g_current = pak;
    return old;
}

VxPak* VxPakGetCurrent() { return g_current; }

// ---------------------------------------------------------------- finding

u32 VxPakNameHash(const char* name) {
    u32 h = VX_PAK_HASH_START;
    if (name)
        for (const char* p = name; *p; ++p) h = (h ^ (u32)(s32)(s8)*p) * VX_PAK_HASH_MULTIPLIER;
    return h;
}

int VxPakHashFind(VxPak* pak, const char* name) {
    if (!pak || !name) return -1;
    if (pak->hashes) {
        u32 h = VxPakNameHash(name);
        for (s32 i = 0; i < pak->fileCount; ++i)
            if (RdU32(pak->hashes + (size_t)i * 4) == h) return i;
    }
    if (pak->nameList) {
        const u8* p = pak->nameList;
        const u8* end = p + pak->nameListSize;
        for (s32 k = 0; k < pak->nameListCount && p; ++k) {
            const char* entry;
            int index;
            p = NameListNext(p, pak->nameList, end, &entry, &index);
            if (p && VxStrCmp(entry, name) == 0) return index;
        }
    }
    return -1;
}

int VxPakFind(VxPak* pak, const char* name) {
    if (!pak || !name) return -1;
    if (name[0] == '@') {
        int len = VxStrLen(name);
        name += len < 4 ? len : 4;
    }
    char norm[VX_FILE_NAME_MAX];
    if (!VxFileNormaliseName(norm, name, sizeof norm)) return -1;
    if (pak->nodeCount <= 0) return VxPakHashFind(pak, norm);

    char* comp = norm;
    char* rest = VxStrChr(comp, '\\');
    if (rest) *rest++ = 0;
    int node = pak->nodes[0].child;
    // A walk of a well-formed tree visits each node at most once.
    for (int steps = 0; node > 0 && steps <= pak->nodeCount; ++steps) {
        const VxPakNode& nd = pak->nodes[node];
        if (VxStrICmp(pak->strings + nd.nameOffset, comp) != 0) {
            node = nd.next;
            continue;
        }
        if (!rest) return nd.child <= 0 ? -nd.child : -1;
        comp = rest;
        rest = VxStrChr(comp, '\\');
        if (rest) *rest++ = 0;
        node = nd.child;
    }
    return -1;
}

s64 VxPakEntryOffset(const VxPak* pak, s32 entryOffset) {
    if (!pak) return -1;
    return pak->version <= VX_PAK_HASHED_VERSION ? g_baseOffset + (s64)entryOffset * 256
                                                 : g_baseOffset + entryOffset;
}

int VxPakLocate(VxPak* pak, const char* name, s64* offsetOut, u32* storedSizeOut) {
    int index = VxPakFind(pak, name);
    if (index < 0) return -1;
    s64 start;
    if (!EntryExtent(pak, index, &start)) return -1;
    if (offsetOut) *offsetOut = start;
    if (storedSizeOut) *storedSizeOut = pak->entries[index].storedSize;
    return index;
}

// ---------------------------------------------------------------- members

VxFileHandle VxPakMemberOpen(VxPak* pak, const char* name, int mode) {
    if (!pak || !name || mode != VX_FILE_MODE_READ) return 0;
    int index = VxPakFind(pak, name);
    if (index < 0) return 0;
    const VxPakEntry& e = pak->entries[index];
    if (e.storedSize == 0) return 0;
    s64 start;
    if (!EntryExtent(pak, index, &start)) return 0;

    Guard g;
    int slot = 0;
    while (slot < VX_PAK_MEMBERS_MAX && g_members[slot].inUse) ++slot;
    if (slot == VX_PAK_MEMBERS_MAX) {
        VX_WARNING("all %d pak members are open", VX_PAK_MEMBERS_MAX);
        return 0;
    }
    int sub = 0;
    while (sub < VX_PAK_SUBHANDLES && pak->sub[sub].owner >= 0) ++sub;
    if (sub == VX_PAK_SUBHANDLES) return 0;
    VxPakSubHandle& s = pak->sub[sub];
    if (!s.file) {
        s.file = VxFileOpenAbsolute(pak->storedName, pak->mode);
        s.position = 0;
        if (!s.file) return 0;
    }
    s.owner = slot;
    Member& m = g_members[slot];
    m.pak = pak;
    m.start = m.position = start;
    m.storedSize = e.storedSize;
    m.size = e.size;
    m.type = e.type;
    m.sub = sub;
    m.inUse = 1;
    m.blockPos = start;
    m.outPos = 0;
    m.decodedCount = 0;
    m.logical = 0;
    m.failed = 0;
    if (VxFileSeek(s.file, start, VX_SEEK_SET) == start) s.position = start;
    else s.position = -1;
    return VX_FILE_PAK_BASE + slot;
}

int Lz2kReadBlock(VxFileHandle handle) {
    Guard g;
    Member* m = MemberFor(handle);
    if (!m || m->type != VX_PAK_TYPE_LZ2K) return -1;
    s64 end = m->start + m->storedSize;
    for (;;) {
        if (m->blockPos >= end) return 0;
        u8 header[LZ2K_HEADER_SIZE];
        if (end - m->blockPos < (s64)LZ2K_HEADER_SIZE ||
            SubRead(m->pak, m->sub, m->blockPos, header, LZ2K_HEADER_SIZE) != (int)LZ2K_HEADER_SIZE) {
            VX_WARNING("LZ2K block header of \"%s\" cut short", m->pak->storedName);
            return -1;
        }
        u32 total = Lz2kPackedSize(header);
        u32 unpacked = Lz2kUnpackedSize(header);
        u32 payload = total - LZ2K_HEADER_SIZE;
        if (total < LZ2K_HEADER_SIZE || payload > LZ2K_BLOCK_MAX || unpacked > LZ2K_BLOCK_MAX ||
            (s64)total > end - m->blockPos) {
            VX_WARNING("LZ2K block of \"%s\" is corrupt or leaves its member", m->pak->storedName);
            return -1;
        }
        if (SubRead(m->pak, m->sub, m->blockPos + LZ2K_HEADER_SIZE, g_packed, (int)payload) != (int)payload)
            return -1;
        int n = Lz2kDecode(g_packed, m->decoded, payload, unpacked);
        if (n < 0) return -1;
        m->blockPos += total;
        m->decodedCount = (u32)n;
        if (n > 0) return n;
    }
}

int VxPakMemberRead(VxFileHandle handle, void* buffer, int count) {
    if (!buffer || count <= 0) return 0;
    Guard g;
    Member* m = MemberFor(handle);
    if (!m) return 0;
    u8* out = static_cast<u8*>(buffer);
    if (m->type != VX_PAK_TYPE_LZ2K) {  // other types read as stored
        s64 left = (s64)m->storedSize - (m->position - m->start);
        if (left <= 0) return 0;
        int n = left < count ? (int)left : count;
        int got = SubRead(m->pak, m->sub, m->position, out, n);
        if (got > 0) m->position += got;
        return got;
    }
    int served = 0;
    while (served < count && !m->failed && m->logical < (s64)m->size) {
        if (m->logical < m->outPos) {
            m->blockPos = m->start;
            m->outPos = 0;
            m->decodedCount = 0;
        }
        if (m->logical >= m->outPos + m->decodedCount) {
            m->outPos += m->decodedCount;
            m->decodedCount = 0;
            int n = Lz2kReadBlock(handle);
            if (n < 0) {
                VX_WARNING("pak member of \"%s\" cannot be decoded", m->pak->storedName);
                m->failed = 1;
            }
            if (n <= 0) break;
            continue;
        }
        s64 off = m->logical - m->outPos;
        s64 n = (s64)m->decodedCount - off;
        if (n > count - served) n = count - served;
        if (n > (s64)m->size - m->logical) n = (s64)m->size - m->logical;
        std::memcpy(out + served, m->decoded + off, (size_t)n);
        served += (int)n;
        m->logical += n;
    }
    return served > 0 ? served : (m->failed ? -1 : 0);
}

s64 VxPakMemberSeek(VxFileHandle handle, s64 offset, int origin) {
    Guard g;
    Member* m = MemberFor(handle);
    if (!m || origin < VX_SEEK_SET || origin > VX_SEEK_END) return 0;
    bool packed = m->type == VX_PAK_TYPE_LZ2K;
    s64 size = packed ? (s64)m->size : (s64)m->storedSize;
    s64 here = packed ? m->logical : m->position - m->start;
    s64 at = origin == VX_SEEK_SET ? offset : origin == VX_SEEK_CUR ? here + offset : size - offset;
    if (at < 0) at = 0;
    if (at > size) at = size;
    if (packed) {
        m->logical = at;  // the next read decodes from the block holding it
    } else {
        m->position = m->start + at;
        VxPakSubHandle& s = m->pak->sub[m->sub];
        s.position = VxFileSeek(s.file, m->position, VX_SEEK_SET) == m->position ? m->position : -1;
    }
    return at;
}

s64 VxPakMemberTell(VxFileHandle handle) {
    Guard g;
    Member* m = MemberFor(handle);
    if (!m) return 0;
    return m->type == VX_PAK_TYPE_LZ2K ? m->logical : m->position - m->start;
}

s64 VxPakMemberSize(VxFileHandle handle) {
    Guard g;
    Member* m = MemberFor(handle);
    if (!m) return 0;
    return m->type == VX_PAK_TYPE_STORED ? (s64)m->storedSize : (s64)m->size;
}

void VxPakMemberClose(VxFileHandle handle) {
    Guard g;
    Member* m = MemberFor(handle);
    if (!m) return;
    m->pak->sub[m->sub].owner = -1;
    m->inUse = 0;
    m->pak = nullptr;
}

int VxPakLoadMember(VxPak* pak, const char* name, void* buffer, int bufferSize) {
    VxFileSetError(VX_FILE_OK);
    VxFileHandle h = VxPakMemberOpen(pak, name, VX_FILE_MODE_READ);
    if (!h) return 0;
    s64 size = VxPakMemberSize(h);
    if (size > bufferSize || !buffer) {
        VxPakMemberClose(h);
        VxFileSetError(VX_FILE_ERR_TOO_LARGE);
        return 0;
    }
    if (size == 0) {
        VxPakMemberClose(h);
        return 0;
    }
    u8* out = static_cast<u8*>(buffer);
    s64 got = 0;
    for (int tries = 0; got < size;) {
        int n = VxPakMemberRead(h, out + got, (int)(size - got));
        if (n > 0) {
            got += n;
            continue;
        }
        if (++tries >= kReadRetries) break;
        VxPakMemberSeek(h, got, VX_SEEK_SET);
    }
    VxPakMemberClose(h);
    if (got < size) {
        VX_WARNING("pak member \"%s\" cannot be read whole", name);
        VxFileSetError(VX_FILE_ERR_OPEN);
        return 0;
    }
    return (int)size;
}
