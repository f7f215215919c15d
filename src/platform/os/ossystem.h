#pragma once
// What the PC layer asks of the desktop besides windows: the single-instance
// lock, the user's documents folder, the small value store that holds the
// language, the processor id, the accessibility keys and the screen saver,
// and the smallest forms of the parental-control check, the media shell and
// the display-driver library.
#include <cstddef>
#include <cstdint>

struct OsWindow;

// The backend every stand-in follows (window, input, sound): headless or
// SDL, chosen by BRINDLEMARK_BACKEND, or forced by a test.
enum OsBackend : int { OS_BACKEND_HEADLESS = 0, OS_BACKEND_SDL = 1 };
// The backend in use: forced by OsBackendForce, else from the environment.
OsBackend OsBackendGet();
// Checks the environment settings the platform reads (BRINDLEMARK_BACKEND,
// BRINDLEMARK_HEADLESS_FRAMES, BRINDLEMARK_PROGRAM_CACHE: on, the default,
// or off); an unknown value gets one line on standard
// error naming the variable and what it accepts, and the answer 0.
int OsEnvironmentCheck();
// Tests pick a backend regardless of the environment; takes effect for the
// next class registration. -1 goes back to the environment.
void OsBackendForce(int backend);
// BRINDLEMARK_HEADLESS_FRAMES: the frames a headless run lasts, 0 when not
// set (or not a valid count, which OsEnvironmentCheck reports).
int OsHeadlessFrameLimit();

// Single-instance lock: a lock file held with flock for the life of the
// process, in $XDG_RUNTIME_DIR (else /tmp). The file also holds the slot that
// lets a second copy find the first: the owner's process id, written once its
// window exists.
struct OsInstanceLock;
// Takes or fails to take the named lock; *alreadyExisted is 1 when another
// process holds it. Null only when the lock file cannot be made at all.
OsInstanceLock* OsInstanceLockCreate(const char* name, int* alreadyExisted);
void OsInstanceLockRelease(OsInstanceLock* lock);  // drops the lock (tests)
// The owner stores its window; the second copy asks the owner to come to the
// front (restored when minimised). Returns 1 when an owner was told.
int OsInstanceSlotStoreWindow(OsInstanceLock* lock, OsWindow* window);
int OsInstanceSlotActivateOwner(OsInstanceLock* lock);
// Run by the pump: a request from a second copy brings our window forward.
void OsInstanceServiceRequests();

// The documents folder: $XDG_DOCUMENTS_DIR, else the XDG user-dirs file,
// else ~/Documents. Returns 0 when there is no home folder at all.
int OsGetDocumentsFolder(char* out, size_t size);
// The cache folder, for what the program can always make again:
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache. Returns 0 when
// there is no home folder at all (or the path does not fit).
int OsGetCacheFolder(char* out, size_t size);

// The value store under the user folder: a text file of "name value" lines in
// place of the desktop's registry. Reads return 0 when the file or the name is
// missing; writes go to a temporary name and are renamed.
int OsValueStoreGet(const char* file, const char* name, uint32_t* value);
int OsValueStoreSet(const char* file, const char* name, uint32_t value);
// The user's default language as a Windows language id, from the locale
// settings (LC_ALL, LC_MESSAGES, LANG); 1033 (English, United States) when
// they name none or one this table does not know.
uint32_t OsUserDefaultLanguageId();
// The same for one locale text such as "fr_CA.UTF-8".
uint32_t OsLanguageIdFromLocale(const char* locale);

// The processor's CPUID instruction; 0 when the processor has none.
int OsCpuHasCpuid();
void OsCpuid(uint32_t leaf, uint32_t regs[4]);  // eax, ebx, ecx, edx
// Whether the system lets SSE instructions run (always on x86-64).
int OsCpuSseUsable();

// Accessibility keys: flag words and the records' sizes as stored.
constexpr uint32_t OS_SKF_STICKYKEYSON = 0x1;
constexpr uint32_t OS_TKF_TOGGLEKEYSON = 0x1;
constexpr uint32_t OS_FKF_FILTERKEYSON = 0x1;
constexpr uint32_t OS_KF_HOTKEYACTIVE = 0x4;
constexpr uint32_t OS_KF_CONFIRMHOTKEY = 0x8;
struct OsStickyKeys { uint32_t size; uint32_t flags; };
struct OsToggleKeys { uint32_t size; uint32_t flags; };
struct OsFilterKeys {
    uint32_t size, flags, waitMs, delayMs, repeatMs, bounceMs;
};
static_assert(sizeof(OsStickyKeys) == 8 && sizeof(OsToggleKeys) == 8, "record size");
static_assert(sizeof(OsFilterKeys) == 24, "record size");
// The desktop here has no such hot keys; the settings live in the process so
// that the save, disable and restore steps keep their meaning.
void OsGetStickyKeys(OsStickyKeys* out);
void OsSetStickyKeys(const OsStickyKeys* in);
void OsGetToggleKeys(OsToggleKeys* out);
void OsSetToggleKeys(const OsToggleKeys* in);
void OsGetFilterKeys(OsFilterKeys* out);
void OsSetFilterKeys(const OsFilterKeys* in);

// Screen saver: the sdl backend asks SDL (once its video is up), headless keeps
// the state in the process.
int OsScreenSaverIsActive();
void OsScreenSaverSetActive(int active);

// COM apartments: counted, nothing else.
int OsComInit();     // 1 on success; each success is undone by one OsComUninit
void OsComUninit();
int OsComDepth();
// The game parental-control check. Returns 0 when the object cannot be
// created (it does not exist here, so callers grant access); otherwise 1 with
// the check's answer in *answer (1 = may play).
int OsGameExplorerVerifyAccess(const char* modulePath, int* answer);
// Never started from a media shell.
int OsIsMediaCenter();
// Vendor libraries loaded by name are absent here: loads give null.
void* OsLibraryLoad(const char* name);
void* OsLibrarySymbol(void* library, const char* name);
void OsLibraryFree(void* library);

// The executable's full path (at most size-1 characters); 0 when unknown.
int OsGetModulePath(char* out, size_t size);
// Whether a debugger is attached to the process.
int OsDebuggerAttached();
// Sends a line to the debugger output (standard error here).
void OsDebugOutput(const char* text);
