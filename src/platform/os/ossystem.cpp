// Desktop services for the PC layer.
//
// The single-instance lock is a file named after the lock, in the user's
// runtime folder, held with flock(LOCK_EX | LOCK_NB) for the life of the
// process: the kernel drops it when the process ends, however it ends, so a
// crashed copy never blocks the next start. Characters of the name other than
// letters, digits and "-_.{}" become '_'. The file's content is the slot: the
// owner's process id once its window exists. A second copy reads it and sends
// SIGURG; the owner's handler only raises a flag, and the next pump brings
// the window forward. The owner empties the file as soon as it takes the lock
// and writes its id only after the handler is installed; and SIGURG is
// ignored by default, so even an id left over from an earlier run can never
// harm the process that has it now.
//
// The value store is a text file of "name value" lines (decimal), at most
// kValueStoreEntries of them, each name at most kValueNameSize-1 characters;
// longer lines are ignored when read.
#include "platform/os/ossystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/os/osfile.h"
#include "platform/os/oswindow.h"
#include "platform/os/oswindow_backend.h"

struct OsInstanceLock {
    int fd;
    OsWindow* window;
};

namespace {

constexpr int kValueStoreEntries = 64;
constexpr size_t kValueNameSize = 128;

constexpr int kActivateSignal = SIGURG;  // ignored by any process that does not ask for it

std::atomic<int> g_activateRequest;
OsInstanceLock* g_owner;  // the lock whose window the signal brings forward

void OnActivateSignal(int) { g_activateRequest.store(1); }

std::string LockPath(const char* name) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string path = (dir && dir[0]) ? dir : "/tmp";
    path += '/';
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.' || c == '{' || c == '}';
        path += ok ? c : '_';
    }
    path += ".lock";
    return path;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    if (passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
    return "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
std::string DocumentsFromUserDirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && config[0]) ? std::string(config) : home + "/.config";
    file += "/user-dirs.dirs";
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return "";
    char line[1024];
    std::string result;
    while (std::fgets(line, sizeof line, f)) {
        const char* key = "XDG_DOCUMENTS_DIR=\"";
        if (std::strncmp(line, key, std::strlen(key)) != 0) continue;
        std::string v = line + std::strlen(key);
        size_t q = v.find('"');
        if (q == std::string::npos) continue;
        v.resize(q);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') result = v;
    }
    std::fclose(f);
    return result;
}

struct ValueEntry {
    std::string name;
    uint32_t value;
};

std::vector<ValueEntry> ReadValues(const char* file) {
    std::vector<ValueEntry> out;
    OsFile* f = OsFileOpen(file, OS_FILE_READ);
    if (!f) return out;
    std::string text;
    char buffer[4096];
    int64_t n;
    while ((n = OsFileRead(f, buffer, sizeof buffer)) > 0 && text.size() < 65536)
        text.append(buffer, (size_t)n);
    OsFileClose(f);
    size_t pos = 0;
    while (pos < text.size() && (int)out.size() < kValueStoreEntries) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0 || blank >= kValueNameSize) continue;
        char* stop = nullptr;
        unsigned long v = std::strtoul(line.c_str() + blank + 1, &stop, 10);
        if (stop == line.c_str() + blank + 1) continue;
        out.push_back(ValueEntry{line.substr(0, blank), (uint32_t)v});
    }
    return out;
}

bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = (char)(x - 32);
        if (y >= 'a' && y <= 'z') y = (char)(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool ValidName(const char* name) {
    if (!name || !name[0] || std::strlen(name) >= kValueNameSize) return false;
    for (const char* p = name; *p; ++p)
        if (*p == ' ' || *p == '\n' || *p == '\r') return false;
    return true;
}

OsStickyKeys g_sticky = {8, 0};
OsToggleKeys g_toggle = {8, 0};
OsFilterKeys g_filter = {24, 0, 0, 0, 0, 0};
int g_screenSaver = 1;
int g_comDepth;

}  // namespace

OsInstanceLock* OsInstanceLockCreate(const char* name, int* alreadyExisted) {
    if (alreadyExisted) *alreadyExisted = 0;
    if (!name || !name[0]) return nullptr;
    std::string path = LockPath(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (alreadyExisted) *alreadyExisted = 1;
    } else if (ftruncate(fd, 0) != 0) {
        // a stale slot only means the next copy cannot find us
    }
    return new OsInstanceLock{fd, nullptr};
}

void OsInstanceLockRelease(OsInstanceLock* lock) {
    if (!lock) return;
    if (g_owner == lock) g_owner = nullptr;
    close(lock->fd);  // closing drops our flock, if we held it
    delete lock;
}

int OsInstanceSlotStoreWindow(OsInstanceLock* lock, OsWindow* window) {
    if (!lock) return 0;
    lock->window = window;
    g_owner = lock;
    struct sigaction sa {};
    sa.sa_handler = OnActivateSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(kActivateSignal, &sa, nullptr);
    char text[32];
    int n = std::snprintf(text, sizeof text, "%d\n", (int)getpid());
    if (ftruncate(lock->fd, 0) != 0) return 0;
    return pwrite(lock->fd, text, (size_t)n, 0) == n;
}

int OsInstanceSlotActivateOwner(OsInstanceLock* lock) {
    if (!lock) return 0;
    char text[32] = {};
    ssize_t n = pread(lock->fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    long pid = std::strtol(text, nullptr, 10);
    if (pid <= 0 || pid == (long)getpid()) return 0;
    return kill((pid_t)pid, kActivateSignal) == 0;
}

void OsInstanceServiceRequests() {
    if (!g_activateRequest.exchange(0)) return;
    if (!g_owner || !OsWindowIsValid(g_owner->window)) return;
    if (OsWindowIsMinimized(g_owner->window)) OsWindowShow(g_owner->window, OS_SW_RESTORE);
    OsWindowToForeground(g_owner->window);
}

int OsGetDocumentsFolder(char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    std::string docs;
    const char* env = std::getenv("XDG_DOCUMENTS_DIR");
    if (env && env[0] == '/') docs = env;
    std::string home = HomeFolder();
    if (docs.empty() && !home.empty()) docs = DocumentsFromUserDirs(home);
    if (docs.empty() && !home.empty()) docs = home + "/Documents";
    if (docs.empty() || docs.size() >= size) return 0;
    std::snprintf(out, size, "%s", docs.c_str());
    return 1;
}

int OsGetCacheFolder(char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    std::string cache;
    const char* env = std::getenv("XDG_CACHE_HOME");
    if (env && env[0] == '/') cache = env;  // a relative one is ignored, as the convention says
    if (cache.empty()) {
        std::string home = HomeFolder();
        if (!home.empty()) cache = home + "/.cache";
    }
    if (cache.empty() || cache.size() >= size) return 0;
    std::snprintf(out, size, "%s", cache.c_str());
    return 1;
}

int OsValueStoreGet(const char* file, const char* name, uint32_t* value) {
    if (!file || !ValidName(name)) return 0;
    for (const ValueEntry& e : ReadValues(file))
        if (SameName(e.name, name)) {
            if (value) *value = e.value;
            return 1;
        }
    return 0;
}

int OsValueStoreSet(const char* file, const char* name, uint32_t value) {
    if (!file || !ValidName(name)) return 0;
    std::vector<ValueEntry> values = ReadValues(file);
    bool found = false;
    for (ValueEntry& e : values)
        if (SameName(e.name, name)) {
            e.value = value;
            found = true;
        }
    if (!found) {
        if ((int)values.size() >= kValueStoreEntries) return 0;
        values.push_back(ValueEntry{name, value});
    }
    std::string text;
    for (const ValueEntry& e : values) text += e.name + " " + std::to_string(e.value) + "\n";
    return OsFileWriteAtomic(file, text.data(), (int64_t)text.size());
}

namespace {

struct LocaleLanguage {
    const char* code;  // "ll" or "ll_CC"
    uint32_t id;
};
// Country forms first, so that "en_GB" wins over "en".
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129}, {"en_IE", 6153},
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"es_MX", 2058}, {"de_CH", 2055}, {"de_AT", 3079},
    {"it_CH", 2064}, {"pt_BR", 1046}, {"en", 1033},    {"ja", 1041},    {"fr", 1036},    {"es", 3082},
    {"de", 1031},    {"it", 1040},    {"nl", 1043},    {"da", 1030},    {"el", 1032},    {"cs", 1029},
    {"pl", 1045},    {"ru", 1049},    {"ko", 1042},    {"sv", 1053},    {"nb", 1044},    {"no", 1044},
    {"nn", 2068},    {"pt", 2070},
};

}  // namespace

uint32_t OsLanguageIdFromLocale(const char* locale) {
    if (!locale || !locale[0]) return 1033;
    std::string code(locale);
    size_t cut = code.find_first_of(".@");
    if (cut != std::string::npos) code.resize(cut);
    for (const LocaleLanguage& l : kLocaleLanguages)
        if (code == l.code) return l.id;
    std::string language = code.substr(0, code.find('_'));
    for (const LocaleLanguage& l : kLocaleLanguages)
        if (language == l.code) return l.id;
    return 1033;
}

uint32_t OsUserDefaultLanguageId() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) return OsLanguageIdFromLocale(value);
    }
    return 1033;
}

int OsCpuHasCpuid() {
#if defined(__x86_64__) || defined(__i386__)
    return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
    return 0;
#endif
}

void OsCpuid(uint32_t leaf, uint32_t regs[4]) {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(leaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
#else
    (void)leaf;
#endif
}

int OsCpuSseUsable() {
#if defined(__x86_64__)
    return 1;  // part of the 64-bit ABI: the kernel always saves SSE state
#else
    return 0;
#endif
}

void OsGetStickyKeys(OsStickyKeys* out) { if (out) *out = g_sticky; }
void OsSetStickyKeys(const OsStickyKeys* in) { if (in) g_sticky = *in; }
void OsGetToggleKeys(OsToggleKeys* out) { if (out) *out = g_toggle; }
void OsSetToggleKeys(const OsToggleKeys* in) { if (in) g_toggle = *in; }
void OsGetFilterKeys(OsFilterKeys* out) { if (out) *out = g_filter; }
void OsSetFilterKeys(const OsFilterKeys* in) { if (in) g_filter = *in; }

int OsScreenSaverIsActive() {
    return OsWindowBackend()->screenSaverActive(g_screenSaver);
}

void OsScreenSaverSetActive(int active) {
    g_screenSaver = active ? 1 : 0;
    OsWindowBackend()->screenSaverSet(g_screenSaver);
}

int OsComInit() {
    ++g_comDepth;  // a nested initialisation succeeds too and is undone the same way
    return 1;
}
void OsComUninit() { if (g_comDepth > 0) --g_comDepth; }
int OsComDepth() { return g_comDepth; }
int OsGameExplorerVerifyAccess(const char*, int* answer) {
    if (answer) *answer = 0;
    return 0;
}
int OsIsMediaCenter() { return 0; }
void* OsLibraryLoad(const char*) { return nullptr; }
void* OsLibrarySymbol(void*, const char*) { return nullptr; }
void OsLibraryFree(void*) {}

int OsGetModulePath(char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0 || (size_t)n >= size - 1) {  // missing or cut: no path rather than a wrong one
        out[0] = 0;
        return 0;
    }
    out[n] = 0;
    return 1;
}

int OsDebuggerAttached() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int tracer = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "TracerPid:", 10) == 0) tracer = std::atoi(line + 10);
    std::fclose(f);
    return tracer != 0;
}

void OsDebugOutput(const char* text) {
    if (!text) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// ---------------------------------------------------------------- backend

namespace {

int g_forcedBackend = -1;

// The frame limit BRINDLEMARK_HEADLESS_FRAMES gives: a positive count, or -1.
long HeadlessFramesSetting(const char* text) {
    if (!text || !*text) return -1;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno || *end || n <= 0 || n > 0x7FFFFFFF) return -1;
    return n;
}

}  // namespace

int OsEnvironmentCheck() {
    int ok = 1;
    const char* backend = std::getenv("BRINDLEMARK_BACKEND");
    if (backend && std::strcmp(backend, "headless") != 0 && std::strcmp(backend, "sdl") != 0) {
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_BACKEND=%s is not known; it accepts headless or sdl\n", backend);
        ok = 0;
    }
    const char* frames = std::getenv("BRINDLEMARK_HEADLESS_FRAMES");
    if (frames && HeadlessFramesSetting(frames) < 0) {
        std::fprintf(stderr,
                     "brindlemark: BRINDLEMARK_HEADLESS_FRAMES=%s is not a frame count; it accepts a whole number of "
                     "frames above 0\n",
                     frames);
        ok = 0;
    }
    const char* cache = std::getenv("BRINDLEMARK_PROGRAM_CACHE");
    if (cache && std::strcmp(cache, "on") != 0 && std::strcmp(cache, "off") != 0) {
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_PROGRAM_CACHE=%s is not known; it accepts on or off\n", cache);
        ok = 0;
    }
    return ok;
}

OsBackend OsBackendGet() {
    if (g_forcedBackend >= 0) return (OsBackend)g_forcedBackend;
    const char* env = std::getenv("BRINDLEMARK_BACKEND");
    if (env && std::strcmp(env, "headless") == 0) return OS_BACKEND_HEADLESS;
    return OS_BACKEND_SDL;
}

void OsBackendForce(int backend) {
    g_forcedBackend = (backend == OS_BACKEND_HEADLESS || backend == OS_BACKEND_SDL) ? backend : -1;
}

int OsHeadlessFrameLimit() {
    long frames = HeadlessFramesSetting(std::getenv("BRINDLEMARK_HEADLESS_FRAMES"));
    return frames > 0 ? (int)frames : 0;
}
