// File devices and handles.
//
// Every file the game touches is a VxFileHandle, a small integer whose range
// says what is behind it: 1..1023 a native file (OS slot + 1, 32 slots),
// 1024.. a caller's memory block (20 slots), 2048.. an archive member (the
// paks register their operations for that range: VxFileRegisterArchive), and
// 4096 and above the stub device, which answers every operation with 0.
// Handles are checked on every entry; a stale or foreign one does nothing.
//
// Names. Inside the engine a name is upper case with backslashes. A name that
// comes from data (a pak directory, a text file, a save, the command line)
// is always placed under the data folder: a drive letter, a leading separator
// or a ".." that would climb out of the folder is refused with a warning, so
// data can never reach a file it was not shipped with. Engine code that must
// name a host path (the user folder, a folder option) uses the explicit
// Absolute calls (open, exists, size, load, load into a buffer). The current pak is searched before the disc for
// reading.
//
// Platform names: asset names written for other platforms are rewritten to
// their PC form through a suffix table of 16-byte rows, searched in the order
// the rows were added (the order decides which row a name matches).
//
// Threads: pak members open and close native files from whichever thread
// reads them while the main thread opens its own, so the native slot table,
// its records and the memory-file table are changed only under the file
// lock. Pak member reads take the same lock. A handle itself belongs to the
// thread that opened it.
#include "vx2api/vxcore/vxfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlock.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Seeks the host refuses while an open measures the file are tried again,
// but never forever.
constexpr int kSeekRetries = 4;

struct NativeRecord {
    int slot;      // OS slot; the record is live while the slot is open
    s64 size;      // taken at open
    int mode;
};

struct MemFile {
    u8* start;
    u8* last;  // start + length - 1
    u8* position;
    int mode;
    int inUse;
};

OsFile* g_osSlots[VX_FILE_NATIVE_MAX];
NativeRecord g_native[VX_FILE_NATIVE_MAX];
MemFile g_memFiles[VX_FILE_MEM_MAX];
int g_fileError;
int g_fileLock;
VxFileSuffixRow g_suffixes[VX_SUFFIX_ROWS_MAX + 1];
bool g_suffixesBuilt;

int HostReady(VxFileDevice* device) {
    device->isReady = 1;
    return 1;
}

VxFileDevice g_hostDevice = {
    VX_DEVICE_HOST, '\\', "", "", "Host pc filesystem", "", "", "",
    VxHostTranslateName, HostReady, nullptr, 0,
};

// Further devices, matched by prefix. None exists on the PC.
constexpr int kDevicesMax = 4;
VxFileDevice* g_devices[kDevicesMax];
int g_deviceCount;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The file lock, for the tables above. It may be entered again by the thread
// holding it (a pak member open inside a file open).
struct TableGuard {
    TableGuard() { VxCriticalSectionEnter(g_fileLock); }
    ~TableGuard() { VxCriticalSectionLeave(g_fileLock); }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;
};

VxFileDevice* FindDevice(const char* name) {
    const char* colon = nullptr;
    for (int i = 0; i < 8 && name[i]; ++i)
        if (name[i] == ':') { colon = name + i; break; }
    if (!colon) return nullptr;
    int len = (int)(colon - name);
    for (int i = 0; i < g_deviceCount; ++i)
        if (VxStrLen(g_devices[i]->prefix) == len && VxStrNICmp(g_devices[i]->prefix, name, len) == 0)
            return g_devices[i];
    return nullptr;
}

// The suffix table, in the order rows are added.
struct SuffixSource {
    u8 platform;
    const char* suffix[VX_SUFFIX_KINDS];
};
const SuffixSource kSuffixSources[] = {
    {6, {".ca3", ".cbs", "_360.ghg", "_360.gsc", "_360.tex", ".cc2", ".wavx", ".wavm", ".wmv"}},
    {5, {".ca3", ".cbs", "_ps3.ghg", "_ps3.gsc", "_ps3.tex", ".cc2", ".msf", ".mib", ".pam"}},
    {4, {".an3", ".bsa", "_pc.ghg", "_pc.gsc", "_pc.dds", ".cu2", ".wav", ".mib", ".bik"}},
    {0, {".an3", ".bsa", ".ghg", ".gsc", ".pnt", ".cu2", ".vag", ".mib", ".pss"}},
    {2, {".ca3", ".cbs", ".chg", ".csc", ".ctx", ".cc2", ".dsp", ".gcm", ".h4m"}},
    {1, {".an3", ".bsa", ".hx2", ".nx2", ".dds", ".cu2", ".wavx", ".wavm", ".wmv"}},
    {3, {".an3", ".bsa", ".phg", ".psc", ".pnt", ".cu2", ".vag", ".at3", ".pss"}},
};
// The PC adds its two shader kinds last.
const int kPcKindOrder[VX_SUFFIX_KINDS] = {0, 1, 4, 5, 6, 7, 8, 3, 2};
const int kKindOrder[VX_SUFFIX_KINDS] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

void BuildSuffixTable() {
    int row = 0;
    for (const SuffixSource& src : kSuffixSources) {
        const int* order = src.platform == VX_SUFFIX_PLATFORM_PC ? kPcKindOrder : kKindOrder;
        for (int k = 0; k < VX_SUFFIX_KINDS && row < VX_SUFFIX_ROWS_MAX; ++k) {
            int kind = order[k];
            const char* s = src.suffix[kind];
            int len = VxStrLen(s);
            VxFileSuffixRow& r = g_suffixes[row++];
            std::memset(&r, 0, sizeof r);
            for (int i = 0; i < len; ++i) r.reversed[i] = s[len - 1 - i];
            r.kind = (u8)kind;
            r.platform = src.platform;
            r.length = (u8)len;
        }
    }
    std::memset(&g_suffixes[row], 0, sizeof(VxFileSuffixRow));
    g_suffixesBuilt = true;
}

const VxFileSuffixRow* Suffixes() {
    if (!g_suffixesBuilt) BuildSuffixTable();
    return g_suffixes;
}

// The first row whose suffix ends the name, letters folded to lower case.
const VxFileSuffixRow* MatchSuffix(const char* name) {
    int len = VxStrLen(name);
    for (const VxFileSuffixRow* r = Suffixes(); r->reversed[0]; ++r) {
        if (r->length > len) continue;
        bool same = true;
        for (int i = 0; i < r->length && same; ++i)
            same = (char)VxCharLower(name[len - 1 - i]) == r->reversed[i];
        if (same) return r;
    }
    return nullptr;
}

const VxFileSuffixRow* PcRow(int kind) {
    for (const VxFileSuffixRow* r = Suffixes(); r->reversed[0]; ++r)
        if (r->platform == VX_SUFFIX_PLATFORM_PC && r->kind == kind) return r;
    return nullptr;
}

void CopyReversed(char* out, const VxFileSuffixRow* r) {
    for (int i = 0; i < r->length; ++i) out[i] = r->reversed[r->length - 1 - i];
    out[r->length] = 0;
}

MemFile* MemFileFor(VxFileHandle h) {
    int slot = h - VX_FILE_MEM_BASE;
    if (slot < 0 || slot >= VX_FILE_MEM_MAX || !g_memFiles[slot].inUse) return nullptr;
    return &g_memFiles[slot];
}

NativeRecord* NativeFor(VxFileHandle h) {
    int index = h - 1;
    if (index < 0 || index >= VX_FILE_NATIVE_MAX || !g_osSlots[index]) return nullptr;
    return &g_native[index];
}

enum HandleKind { KIND_NONE, KIND_STUB, KIND_NATIVE, KIND_MEM, KIND_PAK };

HandleKind KindOf(VxFileHandle h) {
    if (h >= VX_FILE_STUB_BASE) return KIND_STUB;
    if (h <= 0) return KIND_NONE;
    if (h < VX_FILE_MEM_BASE) return KIND_NATIVE;
    if (h < VX_FILE_PAK_BASE) return KIND_MEM;
    return KIND_PAK;
}

void CopyFolder(char* out, const char* folder) {
    int len = VxStrNCpy(out, folder, VX_FILE_FOLDER_MAX - 1);
    if (len > 0 && !IsSeparator(out[len - 1])) { out[len] = '\\'; out[len + 1] = 0; }
}

VxFileHandle RecordNative(int slot, int mode) {
    if (slot < 0) return 0;
    TableGuard guard;
    NativeRecord& r = g_native[slot];
    std::memset(&r, 0, sizeof r);
    r.slot = slot;
    r.mode = mode;
    if (mode != VX_FILE_MODE_CREATE) {
        // Every slot is measured: a size of 0 for late slots would read as an
        // empty file.
        s64 end = -1;
        for (int i = 0; i < kSeekRetries && end < 0; ++i) end = VxPcFileSeek(slot, 0, VX_SEEK_END);
        r.size = end < 0 ? 0 : end;
        for (int i = 0; i < kSeekRetries && VxPcFileSeek(slot, 0, VX_SEEK_SET) < 0; ++i) {
        }
    }
    return slot + 1;
}

VxFileHandle OpenNative(const char* translated, int mode) {
    return RecordNative(VxPcFileOpen(translated, mode), mode);
}

// Whether name (already free of any device prefix) may be opened as a disc
// file and under which host name.
int TranslateForDisc(const char* name, char* out) {
    return g_hostDevice.translate(&g_hostDevice, out, name, VX_FILE_NAME_MAX);
}

}  // namespace

// ---------------------------------------------------------------- start-up

namespace {

const VxFileArchiveOps* g_archive;  // null until the archive module registers

VxPak* CurrentArchive() { return g_archive ? g_archive->current() : nullptr; }

}  // namespace

void VxFileRegisterArchive(const VxFileArchiveOps* ops) { g_archive = ops; }

void VxFileInit() {
    std::memset(g_memFiles, 0, sizeof g_memFiles);
    if (g_archive) g_archive->reset();
    if (!g_fileLock) g_fileLock = VxCriticalSectionCreate();
    BuildSuffixTable();
    g_fileError = VX_FILE_OK;
}

int VxFileGetLock() { return g_fileLock; }

VxFileDevice* VxFileGetHostDevice() { return &g_hostDevice; }

// ---------------------------------------------------------------- names

int VxFileNormaliseName(char* out, const char* name, int outSize) {
    if (!out || outSize <= 0) return 0;
    if (!name) name = "";
    int i = 0;
    for (; name[i]; ++i) {
        if (i >= outSize - 1) { out[0] = 0; return 0; }
        char c = name[i];
        if (IsSeparator(c)) c = '\\';
        else if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        out[i] = c;
    }
    out[i] = 0;
    return 1;
}

int VxHostTranslateName(VxFileDevice* device, char* out, const char* name, int outSize) {
    if (!device || !out || outSize <= 0 || !name) return 0;
    out[0] = 0;
    if (VxStrChr(name, ':') || IsSeparator(name[0])) {
        VX_WARNING("refused \"%s\": data names stay inside the data folder", name);
        return 0;
    }
    char norm[VX_FILE_NAME_MAX];
    if (!VxFileNormaliseName(norm, name, sizeof norm)) {
        VX_WARNING("refused \"%.64s...\": name too long", name);
        return 0;
    }
    // Rebuild the name component by component; ".." takes back the folder in
    // front of it and may not climb past the data folder.
    char clean[VX_FILE_NAME_MAX];
    int len = 0;
    int starts[VX_FILE_NAME_MAX / 2];
    int depth = 0;
    const char* p = norm;
    while (*p) {
        const char* e = p;
        while (*e && *e != '\\') ++e;
        int n = (int)(e - p);
        if (n == 2 && p[0] == '.' && p[1] == '.') {
            if (depth == 0) {
                VX_WARNING("refused \"%s\": it leaves the data folder", name);
                return 0;
            }
            len = starts[--depth];
        } else if (n > 0 && !(n == 1 && p[0] == '.')) {
            int at = len ? len + 1 : 0;
            if (len) clean[len] = device->separator;
            std::memcpy(clean + at, p, n);
            starts[depth++] = len;
            len = at + n;
        }
        p = *e ? e + 1 : e;
    }
    clean[len] = 0;
    if (device->separator != '\\')
        for (int i = 0; i < len; ++i)
            if (clean[i] == '\\') clean[i] = device->separator;
    int n = std::snprintf(out, outSize, "%s%s%s", device->root, device->dataPath, clean);
    if (n < 0 || n >= outSize) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

void VxFileSetDataPath(const char* folder) {
    if (!folder || !folder[0]) { g_hostDevice.dataPath[0] = 0; return; }
    CopyFolder(g_hostDevice.dataPath, folder);
}

void VxFileGetDataPath(char* out) {
    if (out) VxStrCpy(out, g_hostDevice.dataPath);
}

void VxFileSetSysPath(const char* folder) {
    char norm[VX_FILE_FOLDER_MAX];
    if (!folder || !VxFileNormaliseName(norm, folder, VX_FILE_FOLDER_MAX - 1)) { g_hostDevice.sysPath[0] = 0; return; }
    CopyFolder(g_hostDevice.sysPath, norm);
}

void VxFileSetAltPath(const char* folder) {
    char norm[VX_FILE_FOLDER_MAX];
    if (!folder || !VxFileNormaliseName(norm, folder, VX_FILE_FOLDER_MAX - 1)) { g_hostDevice.altPath[0] = 0; return; }
    CopyFolder(g_hostDevice.altPath, norm);
}

void VxFileBaseName(char* out, const char* path) {
    if (!out) return;
    if (!path) { out[0] = 0; return; }
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) start = p + 1;
    const char* dot = VxStrRChr(start, '.');
    int len = dot ? (int)(dot - start) : VxStrLen(start);
    std::memmove(out, start, len);
    out[len] = 0;
}

void VxFileDirName(char* out, const char* path) {
    if (!out) return;
    int len = 0;
    if (path)
        for (int i = 0; path[i]; ++i)
            if (IsSeparator(path[i])) len = i;
    if (len) std::memmove(out, path, len);
    out[len] = 0;
}

void VxFileExtension(char* out, const char* path) {
    if (!out) return;
    out[0] = 0;
    if (!path) return;
    const char* dot = VxStrRChr(path, '.');
    if (!dot) return;
    for (const char* p = dot; *p; ++p)
        if (IsSeparator(*p)) return;
    std::memmove(out, dot + 1, VxStrLen(dot + 1) + 1);
}

void VxFileMakePlatformNameEx(char* out, const char* name, const char* extension, const char* word) {
    if (!out) return;
    if (!name) name = "";
    if (!extension) extension = "";
    if (!word || !word[0]) word = "PC";
    char tag[64];
    std::snprintf(tag, sizeof tag, "%s.%s", word, extension);
    int nameLen = VxStrLen(name), tagLen = VxStrLen(tag);
    if (nameLen > tagLen && VxStrICmp(name + nameLen - tagLen, tag) == 0) {
        std::memmove(out, name, nameLen + 1);
        return;
    }
    std::memmove(out, name, nameLen + 1);
    char* dot = VxStrRChr(out, '.');
    if (dot) {
        bool afterSeparator = true;
        for (char* p = dot; *p; ++p)
            if (IsSeparator(*p)) afterSeparator = false;
        if (afterSeparator) *dot = 0;
    }
    VxStrCat(out, "_");
    VxStrCat(out, word);
    VxStrCat(out, ".");
    VxStrCat(out, extension);
}

void VxFileMakePlatformName(char* out, const char* name, const char* extension) {
    VxFileMakePlatformNameEx(out, name, extension, "PC");
}

int VxFileRewriteSuffix(char* out, const char* name) {
    if (!out) return 0;
    if (!name) name = "";
    int len = VxStrLen(name);
    std::memmove(out, name, len + 1);
    const VxFileSuffixRow* r = MatchSuffix(name);
    if (!r) return 0;
    if (r->platform == VX_SUFFIX_PLATFORM_PC) return 1;
    const VxFileSuffixRow* pc = PcRow(r->kind);
    if (!pc) return 0;
    CopyReversed(out + len - r->length, pc);
    return 1;
}

int VxFileStripSuffix(char* out, const char* name) {
    if (!out) return -1;
    if (!name) name = "";
    int len = VxStrLen(name);
    std::memmove(out, name, len + 1);
    const VxFileSuffixRow* r = MatchSuffix(name);
    if (!r) return -1;
    out[len - r->length] = 0;
    return r->kind;
}

int VxFileGetPcSuffix(char* out, int outSize, int kind) {
    const VxFileSuffixRow* r = PcRow(kind);
    // Room for the terminator as well.
    if (!out || !r || outSize <= r->length) return 0;
    CopyReversed(out, r);
    return 1;
}

const VxFileSuffixRow* VxFileGetSuffixTable() { return Suffixes(); }

// ---------------------------------------------------------------- native wrappers

namespace {

// Fills the first free OS slot with what open gives, or answers -1.
template <typename Open>
int TakeSlot(Open open) {
    TableGuard guard;
    int slot = 0;
    while (slot < VX_FILE_NATIVE_MAX && g_osSlots[slot]) ++slot;
    if (slot == VX_FILE_NATIVE_MAX) return -1;
    OsFile* f = open();
    if (!f) return -1;
    g_osSlots[slot] = f;
    return slot;
}

}  // namespace

int VxPcFileOpen(const char* name, int mode) {
    if (!name || mode < VX_FILE_MODE_READ || mode > VX_FILE_MODE_UPDATE) return -1;
    return TakeSlot([&] { return OsFileOpen(name, (OsFileMode)mode); });
}

int VxPcFileBeginAtomic(const char* name) {
    if (!name) return -1;
    return TakeSlot([&] { return OsFileBeginAtomic(name); });
}

int VxPcFileCommit(int slot) {
    TableGuard guard;
    if (slot < 0 || slot >= VX_FILE_NATIVE_MAX || !g_osSlots[slot]) return 0;
    int ok = OsFileCommit(g_osSlots[slot]);
    g_osSlots[slot] = nullptr;
    return ok;
}

void VxPcFileClose(int slot) {
    TableGuard guard;
    if (slot < 0 || slot >= VX_FILE_NATIVE_MAX || !g_osSlots[slot]) return;
    OsFileClose(g_osSlots[slot]);
    g_osSlots[slot] = nullptr;
}

int VxPcFileRead(int slot, void* buffer, int count) {
    if (slot < 0 || slot >= VX_FILE_NATIVE_MAX || !g_osSlots[slot] || count < 0 || (!buffer && count)) return 0;
    s64 n = OsFileRead(g_osSlots[slot], buffer, count);
    return n < 0 ? 0 : (int)n;
}

int VxPcFileWrite(int slot, const void* buffer, int count) {
    if (slot < 0 || slot >= VX_FILE_NATIVE_MAX || !g_osSlots[slot] || count < 0 || (!buffer && count)) return 0;
    s64 n = OsFileWrite(g_osSlots[slot], buffer, count);
    return n < 0 ? 0 : (int)n;
}

s64 VxPcFileSeek(int slot, s64 offset, int origin) {
    if (slot < 0 || slot >= VX_FILE_NATIVE_MAX || !g_osSlots[slot]) return -1;
    if (origin < VX_SEEK_SET || origin > VX_SEEK_END) return -1;
    return OsFileSeek(g_osSlots[slot], offset, (OsSeekFrom)origin);
}

// ---------------------------------------------------------------- opening

VxFileHandle VxFileOpenEx(const char* name, int mode, VxPak* pak) {
    if (!name || mode < VX_FILE_MODE_READ || mode > VX_FILE_MODE_UPDATE) return 0;
    VxFileDevice* device = FindDevice(name);
    if (!device && pak && mode == VX_FILE_MODE_READ) {
        VxFileHandle h = g_archive ? g_archive->open(pak, name, mode) : 0;
        if (h) return h;
    }
    if (!device) device = &g_hostDevice;
    char translated[VX_FILE_NAME_MAX];
    if (!device->translate(device, translated, name, VX_FILE_NAME_MAX)) return 0;
    if (device->type == VX_DEVICE_DISC) {
        int len = VxStrLen(translated);
        if (len + 2 >= VX_FILE_NAME_MAX) return 0;
        VxStrCat(translated, ";1");
    } else if (device->type == VX_DEVICE_STUB) {
        int r = device->stubOpen ? device->stubOpen(device, translated, mode) : 0;
        return r > 0 ? r + VX_FILE_STUB_BASE : 0;
    }
    return OpenNative(translated, mode);
}

VxFileHandle VxFileOpen(const char* name, int mode) { return VxFileOpenEx(name, mode, CurrentArchive()); }

VxFileHandle VxFileOpenAbsolute(const char* name, int mode) {
    if (!name || mode < VX_FILE_MODE_READ || mode > VX_FILE_MODE_UPDATE) return 0;
    return OpenNative(name, mode);
}

VxFileHandle VxFileBeginAtomic(const char* name) {
    if (!name) return 0;
    char translated[VX_FILE_NAME_MAX];
    if (!TranslateForDisc(name, translated)) return 0;
    return VxFileBeginAtomicAbsolute(translated);
}

VxFileHandle VxFileBeginAtomicAbsolute(const char* name) {
    if (!name) return 0;
    return RecordNative(VxPcFileBeginAtomic(name), VX_FILE_MODE_CREATE);
}

int VxFileCommit(VxFileHandle handle) {
    TableGuard guard;
    NativeRecord* r = KindOf(handle) == KIND_NATIVE ? NativeFor(handle) : nullptr;
    if (!r) return 0;
    int ok = VxPcFileCommit(r->slot);
    std::memset(r, 0, sizeof *r);
    return ok;
}

void VxFileClose(VxFileHandle handle) {
    switch (KindOf(handle)) {
    case KIND_NATIVE: {
        TableGuard guard;
        if (NativeRecord* r = NativeFor(handle)) {
            VxPcFileClose(r->slot);
            std::memset(r, 0, sizeof *r);
        }
        break;
    }
    case KIND_MEM: {
        TableGuard guard;
        if (MemFile* m = MemFileFor(handle)) std::memset(m, 0, sizeof *m);
        break;
    }
    case KIND_PAK:
        if (g_archive) g_archive->close(handle);
        break;
    default: break;
    }
}

VxFileHandle VxMemFileOpen(void* start, int length, int mode) {
    if (!start || length < 1 || (mode != VX_MEMFILE_READ && mode != VX_MEMFILE_WRITE)) return 0;
    TableGuard guard;
    for (int i = 0; i < VX_FILE_MEM_MAX; ++i) {
        MemFile& m = g_memFiles[i];
        if (m.inUse) continue;
        m.start = static_cast<u8*>(start);
        m.last = m.start + length - 1;
        m.position = m.start;
        m.mode = mode;
        m.inUse = 1;
        return VX_FILE_MEM_BASE + i;
    }
    return 0;
}

namespace {

// The member size the current archive answers for name, or -1 when it has
// no such entry.
s64 PakEntrySize(const char* name) {
    VxPak* pak = CurrentArchive();
    return pak ? g_archive->entrySize(pak, name) : -1;
}

}  // namespace

int VxFileExists(const char* name) {
    if (!name) return 0;
    s64 inPak = PakEntrySize(name);
    if (inPak >= 0) return inPak > 0 ? 1 : 0;
    VxFileHandle h = VxFileOpenEx(name, VX_FILE_MODE_READ, nullptr);
    if (!h) return 0;
    VxFileClose(h);
    return 1;
}

int VxFileExistsAbsolute(const char* name) { return name && OsFileExists(name) ? 1 : 0; }

s64 VxFileSizeAbsolute(const char* name) { return name ? OsFileSize(name) : -1; }

s64 VxFileSize(const char* name) {
    if (!name) return -1;
    s64 inPak = PakEntrySize(name);
    if (inPak >= 0) return inPak;
    VxFileHandle h = VxFileOpenEx(name, VX_FILE_MODE_READ, nullptr);
    if (!h) return -1;
    s64 size = VxFileSeek(h, 0, VX_SEEK_END);
    VxFileClose(h);
    return size;
}

// ---------------------------------------------------------------- reading and writing

int VxFileRead(VxFileHandle handle, void* buffer, int count) {
    if (count <= 0 || !buffer) return 0;
    switch (KindOf(handle)) {
    case KIND_NATIVE: {
        NativeRecord* r = NativeFor(handle);
        return r ? VxPcFileRead(r->slot, buffer, count) : 0;
    }
    case KIND_MEM: {
        MemFile* m = MemFileFor(handle);
        if (!m) return 0;
        s64 left = m->last - m->position + 1;
        int n = left < count ? (int)(left < 0 ? 0 : left) : count;
        std::memcpy(buffer, m->position, n);
        m->position += n;
        return n;
    }
    case KIND_PAK: return g_archive ? g_archive->read(handle, buffer, count) : 0;
    default: return 0;
    }
}

int VxFileWrite(VxFileHandle handle, const void* buffer, int count) {
    if (count <= 0 || !buffer) return 0;
    switch (KindOf(handle)) {
    case KIND_NATIVE: {
        NativeRecord* r = NativeFor(handle);
        return r ? VxPcFileWrite(r->slot, buffer, count) : 0;
    }
    case KIND_MEM: {
        MemFile* m = MemFileFor(handle);
        // A block opened for reading may be read-only memory.
        if (!m || m->mode != VX_MEMFILE_WRITE) return 0;
        s64 left = m->last - m->position + 1;
        int n = left < count ? (int)(left < 0 ? 0 : left) : count;
        std::memcpy(m->position, buffer, n);
        m->position += n;
        return n;
    }
    default: return 0;  // pak members are read only
    }
}

int VxFileReadInt(VxFileHandle handle) {
    s32 v = 0;
    return VxFileRead(handle, &v, 4) == 4 ? v : 0;
}

f32 VxFileReadFloat(VxFileHandle handle) {
    f32 v = 0;
    return VxFileRead(handle, &v, 4) == 4 ? v : 0.0f;
}

int VxFileReadByte(VxFileHandle handle) {
    u8 v = 0;
    return VxFileRead(handle, &v, 1) == 1 ? v : 0;
}

int VxFileWriteInt(VxFileHandle handle, int value) {
    s32 v = value;
    return VxFileWrite(handle, &v, 4);
}

int VxFileWriteFloat(VxFileHandle handle, f32 value) { return VxFileWrite(handle, &value, 4); }

int VxFileWriteByte(VxFileHandle handle, int value) {
    u8 v = (u8)value;
    return VxFileWrite(handle, &v, 1);
}

int VxFileWriteString(VxFileHandle handle, const char* text) {
    return text ? VxFileWrite(handle, text, VxStrLen(text)) : 0;
}

int VxFilePrintf(VxFileHandle handle, const char* format, ...) {
    if (!format) return 0;
    char text[VX_FILE_PRINTF_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return VxFileWrite(handle, text, VxStrLen(text));
}

// ---------------------------------------------------------------- positions

s64 VxFileSeek(VxFileHandle handle, s64 offset, int origin) {
    if (origin < VX_SEEK_SET || origin > VX_SEEK_END) return 0;
    switch (KindOf(handle)) {
    case KIND_NATIVE: {
        NativeRecord* r = NativeFor(handle);
        return r ? VxPcFileSeek(r->slot, offset, origin) : 0;
    }
    case KIND_MEM: {
        MemFile* m = MemFileFor(handle);
        if (!m) return 0;
        s64 length = m->last - m->start + 1;
        s64 at = origin == VX_SEEK_SET ? offset
                 : origin == VX_SEEK_CUR ? (m->position - m->start) + offset
                                         : length - offset;
        // Kept inside the block so later reads and writes stay in it.
        if (at < 0) at = 0;
        if (at > length) at = length;
        m->position = m->start + at;
        return at;
    }
    case KIND_PAK: return g_archive ? g_archive->seek(handle, offset, origin) : 0;
    default: return 0;
    }
}

s64 VxFileTell(VxFileHandle handle) {
    switch (KindOf(handle)) {
    case KIND_NATIVE: {
        NativeRecord* r = NativeFor(handle);
        return r ? VxPcFileSeek(r->slot, 0, VX_SEEK_CUR) : 0;
    }
    case KIND_MEM: {
        MemFile* m = MemFileFor(handle);
        return m ? m->position - m->start : 0;
    }
    case KIND_PAK: return g_archive ? g_archive->tell(handle) : 0;
    default: return 0;
    }
}

s64 VxFileHandleSize(VxFileHandle handle) {
    switch (KindOf(handle)) {
    case KIND_NATIVE: {
        NativeRecord* r = NativeFor(handle);
        if (!r) return 0;
        // Files being written grow: ask the host rather than the open-time size.
        s64 here = VxPcFileSeek(r->slot, 0, VX_SEEK_CUR);
        s64 end = VxPcFileSeek(r->slot, 0, VX_SEEK_END);
        if (here >= 0) VxPcFileSeek(r->slot, here, VX_SEEK_SET);
        return end < 0 ? r->size : end;
    }
    case KIND_MEM: {
        MemFile* m = MemFileFor(handle);
        return m ? m->last - m->start + 1 : 0;
    }
    case KIND_PAK: return g_archive ? g_archive->size(handle) : 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------- whole files

int VxFileGetError() { return g_fileError; }
void VxFileSetError(int error) { g_fileError = error; }

namespace {

// A host file whole into a caller's buffer; sets the error word.
int LoadHostBuffer(const char* translated, void* buffer, int bufferSize) {
    if (!OsFileExists(translated)) {
        g_fileError = VX_FILE_ERR_MISSING;
        return 0;
    }
    VxFileHandle h = OpenNative(translated, VX_FILE_MODE_READ);
    if (!h) {
        g_fileError = VX_FILE_ERR_OPEN;
        return 0;
    }
    s64 size = VxFileHandleSize(h);
    if (size <= 0 || size > bufferSize) {
        VxFileClose(h);
        g_fileError = VX_FILE_ERR_TOO_LARGE;
        return 0;
    }
    int n = VxFileRead(h, buffer, (int)size);
    VxFileClose(h);
    if (n != size) {
        g_fileError = VX_FILE_ERR_OPEN;
        return 0;
    }
    return n;
}

// An open handle whole into a new block with one zero byte past the data;
// closes the handle and sets the error word.
void* LoadHandle(VxFileHandle h) {
    if (!h) {
        g_fileError = VX_FILE_ERR_OPEN;
        return nullptr;
    }
    s64 size = VxFileHandleSize(h);
    if (size <= 0 || size >= 0x7FFFFFFF) {
        VxFileClose(h);
        if (size > 0) g_fileError = VX_FILE_ERR_TOO_LARGE;
        return nullptr;
    }
    // One zero byte past the data so that text can be scanned safely.
    u8* block = static_cast<u8*>(VX_MEM_ALLOC((u32)size + 1));
    if (!block) {
        VxFileClose(h);
        g_fileError = VX_FILE_ERR_TOO_LARGE;
        return nullptr;
    }
    int n = VxFileRead(h, block, (int)size);
    VxFileClose(h);
    if (n != size) {
        VX_MEM_FREE(block);
        g_fileError = VX_FILE_ERR_OPEN;
        return nullptr;
    }
    return block;
}

}  // namespace

int VxFileLoadBuffer(const char* name, void* buffer, int bufferSize) {
    g_fileError = VX_FILE_OK;
    if (!name || !buffer || bufferSize < 0) {
        g_fileError = VX_FILE_ERR_OPEN;
        return 0;
    }
    if (VxPak* pak = CurrentArchive()) {
        int n = g_archive->load(pak, name, buffer, bufferSize);
        if (n > 0) return n;
        if (g_fileError != VX_FILE_OK) return 0;
    }
    char translated[VX_FILE_NAME_MAX];
    if (!TranslateForDisc(name, translated)) {
        g_fileError = VX_FILE_ERR_OPEN;
        return 0;
    }
    return LoadHostBuffer(translated, buffer, bufferSize);
}

int VxFileLoadBufferAbsolute(const char* name, void* buffer, int bufferSize) {
    g_fileError = VX_FILE_OK;
    if (!name || !buffer || bufferSize < 0) {
        g_fileError = VX_FILE_ERR_OPEN;
        return 0;
    }
    return LoadHostBuffer(name, buffer, bufferSize);
}

void* VxFileLoad(const char* name) {
    g_fileError = VX_FILE_OK;
    return LoadHandle(VxFileOpen(name, VX_FILE_MODE_READ));
}

void* VxFileLoadAbsolute(const char* name) {
    g_fileError = VX_FILE_OK;
    return LoadHandle(VxFileOpenAbsolute(name, VX_FILE_MODE_READ));
}

int VxFileLoadToCursor(const char* name, u8** cursor, const u8* limit) {
    if (!cursor || !*cursor || !limit || limit < *cursor) return 0;
    s64 room = limit - *cursor;
    if (room > 0x7FFFFFFF) room = 0x7FFFFFFF;
    int n = VxFileLoadBuffer(name, *cursor, (int)room);
    *cursor += n;
    return n;
}

// ---------------------------------------------------------------- other

int VxFileRename(const char* destination, const char* source) {
    char to[VX_FILE_NAME_MAX], from[VX_FILE_NAME_MAX];
    if (!destination || !source || !TranslateForDisc(destination, to) || !TranslateForDisc(source, from))
        return 0;
    return VxFileRenameAbsolute(to, from);
}

int VxFileRenameAbsolute(const char* destination, const char* source) {
    if (!destination || !source) return 0;
    // The host replaces the destination in one step, so a failed move never
    // leaves neither file behind.
    return OsFileRename(source, destination);
}

int VxFileMakeDir(const char* path) { return path ? OsDirCreate(path) : 0; }
