#pragma once
// Host files for the engine. Engine names use backslashes and any letter case;
// OsPathResolve maps them to the host: '\' becomes '/', and every component is
// looked up without regard to case in a cached directory listing.
#include <cstddef>
#include <cstdint>

enum OsFileMode : int {
    OS_FILE_READ = 0,        // existing file, read only
    OS_FILE_CREATE = 1,      // create or truncate, read and write
    OS_FILE_OPEN_ALWAYS = 2, // open or create, read and write, position 0
};

enum OsSeekFrom : int { OS_SEEK_SET = 0, OS_SEEK_CUR = 1, OS_SEEK_END = 2 };

struct OsFile;  // opaque

constexpr size_t OS_PATH_MAX = 1024;

// Maps an engine or host name to a host path in out (size bytes). Components
// that exist under another case are replaced by their on-disk spelling; the
// first missing component and everything after it are kept as given.
// Returns 1, or 0 when the result does not fit.
int OsPathResolve(const char* name, char* out, size_t size);

OsFile* OsFileOpen(const char* name, OsFileMode mode);
void OsFileClose(OsFile* file);
int64_t OsFileRead(OsFile* file, void* buffer, int64_t count);   // bytes read, -1 on error
int64_t OsFileWrite(OsFile* file, const void* buffer, int64_t count);
int64_t OsFileSeek(OsFile* file, int64_t offset, OsSeekFrom from); // new position or -1
int64_t OsFileTell(OsFile* file);
int64_t OsFileLength(OsFile* file);  // -1 on error
int OsFileFlush(OsFile* file);
// Tests: after skip more reads succeed, the next count reads fail part way,
// as a failing disc would (half the bytes arrive, then an error).
void OsFileInjectReadFaults(int skip, int count);
// Tests: after skip more syncs to the disk succeed (a file's, or the folder's
// after an atomic commit's rename), the next count fail, as on a disk that
// reports an error while writing back.
void OsFileInjectSyncFaults(int skip, int count);

// The one atomic writer: every file the program writes (settings, saves,
// mappings, recordings, editor files) goes through it, so a crash or a failed
// write never leaves half a file behind.
//   begin   OsFileBeginAtomic opens a temporary beside name for writing;
//   write   OsFileWrite as usual (a short write is remembered);
//   commit  OsFileCommit flushes, closes and renames the temporary over name,
//           then flushes the folder, so that the rename outlives a power cut.
// A failed write, flush or rename deletes the temporary and leaves the old
// file as it was; OsFileClose on a file never committed gives it up the same
// way. A failed flush of the folder after the rename fails the commit too:
// the new file stands, but may not survive a power cut. One writer per
// destination at a time: the temporary's name is fixed.
// OS_ATOMIC_NO_FLUSH leaves out both flushes to the disk, for
// caches whose reader checks every file whole: after a crash such a file may
// be the old one, the new one or a damaged one the reader refuses, and a
// cache write costs a millisecond less.
constexpr uint32_t OS_ATOMIC_NO_FLUSH = 1u << 0;
OsFile* OsFileBeginAtomic(const char* name, uint32_t flags = 0);
int OsFileCommit(OsFile* file);   // 1 when name now holds every byte; file is gone either way
int OsFileIsAtomic(const OsFile* file);
// Begin, one write, commit.
int OsFileWriteAtomic(const char* name, const void* data, int64_t count);

int OsFileExists(const char* name);       // 1 for a regular file
int OsDirExists(const char* name);        // 1 for a folder
int64_t OsFileSize(const char* name);     // -1 when missing
int OsDirCreate(const char* name);        // 1 when created or already there
int OsDirCreateChain(const char* name);   // every missing folder of the path; 1 on success
int OsFileDelete(const char* name);
int OsFileRename(const char* from, const char* to);  // replaces an existing target

// Bytes free to this user on the file system that holds name, or while name
// does not exist yet its nearest existing folder; -1 when it cannot be told.
int64_t OsDiskFree(const char* name);
// Tests: answers in place of the file system (null gives it back); the hook
// is handed the host path of the folder asked about.
void OsDiskFreeSetHook(int64_t (*hook)(const char* hostPath));

// Names of the entries of a folder, one callback each; returns the count or -1.
int OsDirList(const char* name, void (*each)(const char* entry, int isDir, void* user), void* user);

// A host path as the player should read it in a message: the host's own
// separator throughout (engine paths mix in backslashes). Returns out.
const char* OsPathShow(const char* path, char* out, size_t size);

// Drops every cached listing (tests that change folders behind our back).
void OsPathCacheFlush();
