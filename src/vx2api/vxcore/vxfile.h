#pragma once
// The engine's file layer: handles whose range names the kind of file behind
// them, name normalisation, the platform suffix table and whole-file loads.
#include "vx2api/vxcore/vxtypes.h"

struct VxPak;

// 0 failure; 1..1023 native files; 1024.. memory files; 2048.. pak members;
// 4096 and above the stub device.
typedef int VxFileHandle;

constexpr int VX_FILE_NATIVE_MAX = 32;        // native records and OS slots
constexpr VxFileHandle VX_FILE_MEM_BASE = 1024;
constexpr int VX_FILE_MEM_MAX = 20;
constexpr VxFileHandle VX_FILE_PAK_BASE = 2048;
constexpr VxFileHandle VX_FILE_STUB_BASE = 4096;
constexpr int VX_FILE_NAME_MAX = 256;         // translated names
constexpr int VX_FILE_FOLDER_MAX = 128;       // data folder and the two further folders
constexpr int VX_FILE_PRINTF_MAX = 1024;

// Open modes.
constexpr int VX_FILE_MODE_READ = 0;    // existing file
constexpr int VX_FILE_MODE_CREATE = 1;  // create or truncate for writing
constexpr int VX_FILE_MODE_UPDATE = 2;  // open or create for writing, position 0

// Memory-file modes.
constexpr int VX_MEMFILE_READ = 0;
constexpr int VX_MEMFILE_WRITE = 1;

// Seek origins.
constexpr int VX_SEEK_SET = 0;
constexpr int VX_SEEK_CUR = 1;
constexpr int VX_SEEK_END = 2;

// The file error word after a whole-file load.
constexpr int VX_FILE_OK = 0;
constexpr int VX_FILE_ERR_TOO_LARGE = -1;
constexpr int VX_FILE_ERR_MISSING = -2;
constexpr int VX_FILE_ERR_OPEN = -3;

// Device types.
constexpr int VX_DEVICE_HOST = 0;
constexpr int VX_DEVICE_STUB = 1;
constexpr int VX_DEVICE_DISC = 2;  // appends ";1" to every translated name

struct VxFileDevice;
typedef int (*VxFileTranslateFunc)(VxFileDevice* device, char* out, const char* name, int outSize);
typedef int (*VxFileReadyFunc)(VxFileDevice* device);
typedef int (*VxFileStubOpenFunc)(VxFileDevice* device, const char* name, int mode);

struct VxFileDevice {
    int type;
    char separator;
    char prefix[16];                  // matched before a colon, any case
    char root[VX_FILE_FOLDER_MAX];
    const char* description;
    char dataPath[VX_FILE_FOLDER_MAX];  // relative names are placed under it
    char sysPath[VX_FILE_FOLDER_MAX];
    char altPath[VX_FILE_FOLDER_MAX];
    VxFileTranslateFunc translate;
    VxFileReadyFunc ready;
    VxFileStubOpenFunc stubOpen;      // stub devices only
    int isReady;
};

// The archive range: handles from VX_FILE_PAK_BASE below the stub device
// belong to the module that serves archives (the paks). It registers its
// operations when it first opens or selects an archive; the file layer
// forwards those handles to it and asks its current archive first when a
// name is read, so archives stand on files and never the other way.
struct VxFileArchiveOps {
    VxFileHandle (*open)(VxPak* archive, const char* name, int mode);  // a member handle, or 0
    int (*read)(VxFileHandle handle, void* buffer, int count);
    s64 (*seek)(VxFileHandle handle, s64 offset, int origin);
    s64 (*tell)(VxFileHandle handle);
    s64 (*size)(VxFileHandle handle);
    void (*close)(VxFileHandle handle);
    VxPak* (*current)();                                      // searched first, or null
    s64 (*entrySize)(VxPak* archive, const char* name);       // -1 when it has no such entry
    int (*load)(VxPak* archive, const char* name, void* buffer, int bufferSize);
    void (*reset)();                                          // every member closed
};
void VxFileRegisterArchive(const VxFileArchiveOps* ops);

// Start-up: clears the memory-file and archive-member tables, creates the
// file lock, builds the suffix table.
void VxFileInit();
int VxFileGetLock();  // the numbered lock guarding pak member reads

// Opening. Names from data resolve under the data folder; a drive letter, an
// absolute path or a ".." that would leave the folder is refused.
VxFileHandle VxFileOpen(const char* name, int mode);
VxFileHandle VxFileOpenEx(const char* name, int mode, VxPak* pak);
// Engine code that must reach a host path outside the data folder (the user
// folder, a folder named by an option) says so with the Absolute calls: the
// name goes to the host as given, without the current pak. Every whole-file
// entry point has one (open, exists, size, load, load into a buffer), and so
// does the parser (VxFParOpenAbsolute); names from data never take them.
VxFileHandle VxFileOpenAbsolute(const char* name, int mode);
int VxFileExistsAbsolute(const char* name);
s64 VxFileSizeAbsolute(const char* name);
void* VxFileLoadAbsolute(const char* name);
int VxFileLoadBufferAbsolute(const char* name, void* buffer, int bufferSize);
void VxFileClose(VxFileHandle handle);
// Atomic writes, over the OS layer's atomic writer: the handle writes a
// temporary beside the name, VxFileCommit puts it in the name's place (1 when
// every byte made it), and VxFileClose without a commit gives it up, so the
// old file is never left half written. Names follow VxFileOpen's rules
// (without the pak); the Absolute form takes a host path.
VxFileHandle VxFileBeginAtomic(const char* name);
VxFileHandle VxFileBeginAtomicAbsolute(const char* name);
int VxFileCommit(VxFileHandle handle);
VxFileHandle VxMemFileOpen(void* start, int length, int mode);
int VxFileExists(const char* name);
s64 VxFileSize(const char* name);

// Reading and writing: bytes moved (fewer than asked at the end, -1 on a
// failed read of a pak member).
int VxFileRead(VxFileHandle handle, void* buffer, int count);
int VxFileWrite(VxFileHandle handle, const void* buffer, int count);
int VxFileReadInt(VxFileHandle handle);
f32 VxFileReadFloat(VxFileHandle handle);
int VxFileReadByte(VxFileHandle handle);
int VxFileWriteInt(VxFileHandle handle, int value);
int VxFileWriteFloat(VxFileHandle handle, f32 value);
int VxFileWriteByte(VxFileHandle handle, int value);
int VxFileWriteString(VxFileHandle handle, const char* text);
int VxFilePrintf(VxFileHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Positions.
s64 VxFileSeek(VxFileHandle handle, s64 offset, int origin);
s64 VxFileTell(VxFileHandle handle);
s64 VxFileHandleSize(VxFileHandle handle);

// Whole files. VxFileLoad's block carries one zero byte past the data.
void* VxFileLoad(const char* name);
int VxFileLoadBuffer(const char* name, void* buffer, int bufferSize);
int VxFileLoadToCursor(const char* name, u8** cursor, const u8* limit);
int VxFileGetError();
void VxFileSetError(int error);  // for the pak loader, which shares the word

// Names.
void VxFileSetDataPath(const char* folder);
void VxFileGetDataPath(char* out);
void VxFileSetSysPath(const char* folder);
void VxFileSetAltPath(const char* folder);
// Slashes to backslashes, a..z to A..Z; 0 when it does not fit.
int VxFileNormaliseName(char* out, const char* name, int outSize);
int VxHostTranslateName(VxFileDevice* device, char* out, const char* name, int outSize);
VxFileDevice* VxFileGetHostDevice();
void VxFileBaseName(char* out, const char* path);
void VxFileDirName(char* out, const char* path);
void VxFileExtension(char* out, const char* path);
void VxFileMakePlatformName(char* out, const char* name, const char* extension);
void VxFileMakePlatformNameEx(char* out, const char* name, const char* extension, const char* word);
int VxFileRewriteSuffix(char* out, const char* name);
int VxFileStripSuffix(char* out, const char* name);
int VxFileGetPcSuffix(char* out, int outSize, int kind);

// Platform suffix table.
constexpr int VX_SUFFIX_KINDS = 9;
constexpr int VX_SUFFIX_PLATFORMS = 7;
constexpr int VX_SUFFIX_PLATFORM_PC = 4;
constexpr int VX_SUFFIX_ROWS_MAX = 63;  // plus the end row
struct VxFileSuffixRow {
    char reversed[13];  // the suffix back to front, NUL-terminated
    u8 kind;
    u8 platform;
    u8 length;
};
static_assert(sizeof(VxFileSuffixRow) == 16, "suffix row layout");
const VxFileSuffixRow* VxFileGetSuffixTable();

// Other.
int VxFileRename(const char* destination, const char* source);
int VxFileRenameAbsolute(const char* destination, const char* source);
int VxFileMakeDir(const char* path);

// Native wrappers: the only code that calls the host's file functions.
int VxPcFileOpen(const char* name, int mode);  // OS slot or -1
int VxPcFileBeginAtomic(const char* name);     // OS slot or -1
int VxPcFileCommit(int slot);                  // 1 when committed; the slot is closed either way
void VxPcFileClose(int slot);
int VxPcFileRead(int slot, void* buffer, int count);
int VxPcFileWrite(int slot, const void* buffer, int count);
s64 VxPcFileSeek(int slot, s64 offset, int origin);
