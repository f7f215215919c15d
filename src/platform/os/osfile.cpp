// Host file access for the engine.
//
// Data folders written on Windows mix letter cases freely while the engine asks for
// names in one case, so every component of a path is looked up without regard
// to case. Listings are cached per folder, keyed by the host folder path, and
// the cache entry of a folder is dropped whenever this module creates,
// renames or deletes something in it; a name the cached listing lacks makes
// the folder be read again, so files made behind our back are found. Folding here is plain ASCII plus the
// Latin-1 letters the engine folds (0xE0..0xFE), which is what the data uses.
//
// Atomic writes go to the destination's name with a fixed suffix, in the same
// folder so that the final rename is one step on the same file system. The
// temporary is opened with O_TRUNC: one left by a crash is simply reused.
// Its bytes are synced to the disk before the rename and the folder after
// it, so that once the commit answers 1 a power cut leaves the new file
// under its name; a failed sync of either fails the commit (after a failed
// folder sync the new file may already stand under its name, but it is not
// known to last).
#include "platform/os/osfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct OsFile {
    int fd;
    // Atomic writers only: the host names of the temporary and the target,
    // and whether a write came up short.
    std::string temp;
    std::string target;
    bool failed = false;
    bool flush = true;  // before the rename
};

namespace {

struct DirListing {
    std::vector<std::string> names;
};

std::mutex g_cacheLock;
std::unordered_map<std::string, DirListing> g_cache;

unsigned char FoldUpper(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0)) return (unsigned char)(c - 0x20);
    return c;
}

bool SameNoCase(const std::string& a, const char* b, size_t blen) {
    if (a.size() != blen) return false;
    for (size_t i = 0; i < blen; ++i)
        if (FoldUpper((unsigned char)a[i]) != FoldUpper((unsigned char)b[i])) return false;
    return true;
}

bool ReadListing(const std::string& dir, DirListing& listing) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        listing.names.emplace_back(e->d_name);
    }
    closedir(d);
    return true;
}

bool FindInListing(const DirListing& listing, const char* comp, size_t len, std::string& found) {
    // An exact match wins over a folded one.
    for (const std::string& n : listing.names)
        if (n.size() == len && std::memcmp(n.data(), comp, len) == 0) { found = n; return true; }
    for (const std::string& n : listing.names)
        if (SameNoCase(n, comp, len)) { found = n; return true; }
    return false;
}

// Looks a component up in the folder's listing; fills found with the on-disk
// spelling. A miss in a cached listing reads the folder again once: another
// program (or a library we call) may have made the file since. Caller holds
// g_cacheLock.
bool FindInDir(const std::string& dir, const char* comp, size_t len, std::string& found) {
    auto it = g_cache.find(dir);
    if (it != g_cache.end() && FindInListing(it->second, comp, len, found)) return true;
    DirListing listing;
    if (!ReadListing(dir, listing)) {
        if (it != g_cache.end()) g_cache.erase(it);
        return false;
    }
    DirListing& cached = g_cache[dir];
    cached = std::move(listing);
    return FindInListing(cached, comp, len, found);
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void Invalidate(const std::string& hostPath) {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    g_cache.erase(ParentOf(hostPath));
    g_cache.erase(hostPath);
}

bool Resolve(const char* name, std::string& out) {
    if (!name) return false;
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    std::string result;  // built with push_back: GCC 12 warns falsely on assigning literals here
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') { result.push_back('/'); pos = 1; }
    bool missing = false;
    std::lock_guard<std::mutex> lock(g_cacheLock);
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        size_t len = next - pos;
        if (len > 0) {
            const char* comp = path.c_str() + pos;
            std::string piece(comp, len);
            if (!missing && piece != "." && piece != "..") {
                std::string found;
                std::string dir = result;
                if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                if (FindInDir(dir, comp, len, found)) piece = found;
                else missing = true;
            }
            if (!result.empty() && result.back() != '/') result += '/';
            result += piece;
        }
        pos = next + 1;
    }
    if (result.empty()) result.push_back('.');
    out = std::move(result);
    return true;
}

}  // namespace

int OsPathResolve(const char* name, char* out, size_t size) {
    std::string host;
    if (!out || size == 0 || !Resolve(name, host) || host.size() + 1 > size) return 0;
    std::memcpy(out, host.c_str(), host.size() + 1);
    return 1;
}

OsFile* OsFileOpen(const char* name, OsFileMode mode) {
    std::string host;
    if (!Resolve(name, host)) return nullptr;
    int flags = O_RDONLY;
    if (mode == OS_FILE_CREATE) flags = O_RDWR | O_CREAT | O_TRUNC;
    else if (mode == OS_FILE_OPEN_ALWAYS) flags = O_RDWR | O_CREAT;
    int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) { ::close(fd); return nullptr; }
    if (mode != OS_FILE_READ) Invalidate(host);
    OsFile* f = new OsFile;
    f->fd = fd;
    return f;
}

namespace {

constexpr char kAtomicSuffix[] = ".tmp";

// Faults a test asked for: after skip more calls pass, the next count fail.
struct InjectedFaults {
    std::atomic<int> skip{0};
    std::atomic<int> count{0};

    void Set(int skipCalls, int failCalls) {
        skip.store(skipCalls < 0 ? 0 : skipCalls);
        count.store(failCalls < 0 ? 0 : failCalls);
    }
    // Whether this call is one to fail.
    bool Now() {
        if (count.load() <= 0) return false;
        for (int s = skip.load(); s > 0;)
            if (skip.compare_exchange_weak(s, s - 1)) return false;
        return count.fetch_sub(1) > 0;
    }
};
InjectedFaults g_syncFaults;
InjectedFaults g_readFaults;

bool SyncFd(int fd) { return !g_syncFaults.Now() && ::fsync(fd) == 0; }

// The folder that holds a host path, synced so that a rename in it lasts.
bool SyncFolderOf(const std::string& host) {
    const size_t slash = host.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = SyncFd(fd);
    ::close(fd);
    return ok;
}

// Closes and frees; an atomic file's temporary goes with it.
void Discard(OsFile* file) {
    if (file->fd >= 0) ::close(file->fd);
    if (!file->temp.empty()) {
        ::unlink(file->temp.c_str());
        Invalidate(file->temp);
    }
    delete file;
}

}  // namespace

void OsFileClose(OsFile* file) {
    if (!file) return;
    Discard(file);  // an atomic file never committed is given up
}

OsFile* OsFileBeginAtomic(const char* name, uint32_t flags) {
    std::string target;
    if (!Resolve(name, target)) return nullptr;
    struct stat st;
    // A folder in the target's place could never be replaced.
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
    // The temporary's name is looked up like any other, so one left under
    // another letter case is the one reused.
    std::string temp;
    if (!Resolve((target + kAtomicSuffix).c_str(), temp)) return nullptr;
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) { ::close(fd); return nullptr; }
    Invalidate(temp);
    OsFile* f = new OsFile;
    f->fd = fd;
    f->temp = std::move(temp);
    f->target = std::move(target);
    f->flush = (flags & OS_ATOMIC_NO_FLUSH) == 0;
    return f;
}

int OsFileIsAtomic(const OsFile* file) { return file && !file->temp.empty() ? 1 : 0; }

int OsFileCommit(OsFile* file) {
    if (!file) return 0;
    if (file->temp.empty()) {  // not an atomic file: nothing to rename
        OsFileClose(file);
        return 0;
    }
    bool ok = !file->failed && (!file->flush || SyncFd(file->fd));
    ok = ::close(file->fd) == 0 && ok;
    file->fd = -1;
    if (ok && ::rename(file->temp.c_str(), file->target.c_str()) == 0) {
        Invalidate(file->target);
        Invalidate(file->temp);
        file->temp.clear();  // renamed: nothing left to delete
        if (file->flush && !SyncFolderOf(file->target)) ok = false;
    } else {
        ok = false;
    }
    Discard(file);
    return ok ? 1 : 0;
}

int OsFileWriteAtomic(const char* name, const void* data, int64_t count) {
    if (count < 0 || (!data && count > 0)) return 0;
    OsFile* f = OsFileBeginAtomic(name);
    if (!f) return 0;
    if (OsFileWrite(f, data, count) != count) {
        OsFileClose(f);
        return 0;
    }
    return OsFileCommit(f);
}

void OsFileInjectReadFaults(int skip, int count) { g_readFaults.Set(skip, count); }
void OsFileInjectSyncFaults(int skip, int count) { g_syncFaults.Set(skip, count); }

int64_t OsFileRead(OsFile* file, void* buffer, int64_t count) {
    if (!file || count < 0 || (!buffer && count > 0)) return -1;
    if (g_readFaults.Now()) {
        ssize_t n = ::read(file->fd, buffer, (size_t)(count / 2));
        (void)n;
        return -1;
    }
    int64_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(file->fd, p + done, (size_t)(count - done));
        if (n < 0) { if (errno == EINTR) continue; return -1; }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t OsFileWrite(OsFile* file, const void* buffer, int64_t count) {
    if (!file || count < 0 || (!buffer && count > 0)) return -1;
    int64_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(file->fd, p + done, (size_t)(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            file->failed = true;
            return -1;
        }
        done += n;
    }
    return done;
}

int64_t OsFileSeek(OsFile* file, int64_t offset, OsSeekFrom from) {
    if (!file) return -1;
    int whence = from == OS_SEEK_CUR ? SEEK_CUR : from == OS_SEEK_END ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(file->fd, (off_t)offset, whence);
    return r < 0 ? -1 : (int64_t)r;
}

int64_t OsFileTell(OsFile* file) { return OsFileSeek(file, 0, OS_SEEK_CUR); }

int64_t OsFileLength(OsFile* file) {
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) return -1;
    return (int64_t)st.st_size;
}

int OsFileFlush(OsFile* file) { return file && SyncFd(file->fd) ? 1 : 0; }

int OsFileExists(const char* name) {
    std::string host;
    struct stat st;
    return Resolve(name, host) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int OsDirExists(const char* name) {
    std::string host;
    struct stat st;
    return Resolve(name, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

namespace {
std::atomic<int64_t (*)(const char*)> g_diskFreeHook{nullptr};
}  // namespace

void OsDiskFreeSetHook(int64_t (*hook)(const char*)) { g_diskFreeHook = hook; }

int64_t OsDiskFree(const char* name) {
    std::string host;
    if (!name || !Resolve(name, host)) return -1;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    // A folder not made yet (the first save) lives where its parent is.
    struct stat st;
    while (stat(host.c_str(), &st) != 0) {
        const size_t slash = host.find_last_of('/', host.size() > 1 ? host.size() - 2 : 0);
        if (slash == std::string::npos) {
            host.assign(1, '.');  // GCC 12 warns falsely (-Wrestrict) on assigning "." here
            break;
        }
        host.resize(slash ? slash : 1);
    }
    if (auto hook = g_diskFreeHook.load()) return hook(host.c_str());
    struct statvfs fs;
    if (statvfs(host.c_str(), &fs) != 0) return -1;
    return (int64_t)fs.f_bavail * (int64_t)fs.f_frsize;
}

int64_t OsFileSize(const char* name) {
    std::string host;
    struct stat st;
    if (!Resolve(name, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (int64_t)st.st_size;
}

int OsDirCreate(const char* name) {
    std::string host;
    if (!Resolve(name, host)) return 0;
    if (::mkdir(host.c_str(), 0755) == 0) { Invalidate(host); return 1; }
    struct stat st;
    return errno == EEXIST && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int OsDirCreateChain(const char* name) {
    std::string host;
    if (!Resolve(name, host)) return 0;
    for (size_t i = 1; i <= host.size(); ++i) {
        if (i != host.size() && host[i] != '/') continue;
        std::string part = host.substr(0, i);
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return 0;
            continue;
        }
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        Invalidate(part);
    }
    return 1;
}

int OsFileDelete(const char* name) {
    std::string host;
    if (!Resolve(name, host)) return 0;
    int ok = ::unlink(host.c_str()) == 0 || ::rmdir(host.c_str()) == 0;
    Invalidate(host);
    return ok ? 1 : 0;
}

int OsFileRename(const char* from, const char* to) {
    std::string a, b;
    if (!Resolve(from, a) || !Resolve(to, b)) return 0;
    int ok = ::rename(a.c_str(), b.c_str()) == 0;
    Invalidate(a);
    Invalidate(b);
    return ok ? 1 : 0;
}

int OsDirList(const char* name, void (*each)(const char*, int, void*), void* user) {
    std::string host;
    if (!Resolve(name, host)) return -1;
    DIR* d = opendir(host.c_str());
    if (!d) return -1;
    int count = 0;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string full = host + "/" + e->d_name;
        struct stat st;
        int isDir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (each) each(e->d_name, isDir, user);
        ++count;
    }
    closedir(d);
    return count;
}

void OsPathCacheFlush() {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    g_cache.clear();
}

const char* OsPathShow(const char* path, char* out, size_t size) {
    if (!out || size == 0) return "";
    std::snprintf(out, size, "%s", path ? path : "");
    for (char* c = out; *c; ++c)
        if (*c == '\\') *c = '/';
    return out;
}
