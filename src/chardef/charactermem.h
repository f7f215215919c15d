#pragma once
// Character memory: a level's block of slots of three sizes that hold its
// characters' animations, the list of loaded characters, and the background
// job that swaps the player's character during play (see charactermem.cpp).
#include <atomic>

#include "chardef/characterdef.h"

struct VxBGJob;

constexpr int CHARACTER_LOADED_MAX = 32;
constexpr int CHARACTER_BG_NAMES = 16;
constexpr int CHARACTER_BG_NAME_BYTES = 32;
constexpr int CHARACTER_BG_POOL = 2 * CHARACTER_BG_NAMES;
constexpr u32 CHARACTER_PED_SLOT = 0x40000;
constexpr u32 CHARACTER_DRONE_SLOT = 0x100000;
constexpr u32 CHARACTER_ROBOT_SLOT = 0x300000;
constexpr u32 CHARACTER_PART_AREA = 65520;  // body-part definitions
constexpr int CHARACTER_DUMPS = 999;

// The slot classes, pairs of size and count, ended by a zero size.
struct CharacterSlotClass {
    u32 size;
    s32 count;
};
const CharacterSlotClass* CharacterSlotClasses();
u32 CharacterMemorySize();  // the sum of the classes: 19 MB

// The swap loader. The flags the worker and the main thread share are
// atomic: the main thread reads busy and sets cancel while the job runs.
// The lists belong to the job while busy is set; what the main thread
// queues meanwhile waits in the deferred requests, its own, in the order
// asked, and joins the lists at its first queue call or swap poll after.
struct CharacterBGLoader {
    std::atomic<u8> busy;
    std::atomic<u8> cancel;
    u32 loadCount;
    u32 unloadCount;
    const char* loadNames[CHARACTER_BG_NAMES];
    const char* unloadNames[CHARACTER_BG_NAMES];
    const char* swapName;  // null, or swapBuffer: the job rewinds the pool
    char swapBuffer[CHARACTER_BG_NAME_BYTES];
    f32 jobStart;
    f32 jobTime;
    u32 deferredCount;
    u8 deferredUnload[CHARACTER_BG_POOL];  // 1 an unload, 0 a load
    char deferredNames[CHARACTER_BG_POOL][CHARACTER_BG_NAME_BYTES];
};
CharacterBGLoader* CharacterBGLoaderGet();
// Set while a job runs, and once the job's unloads are done (the player
// swap goes on from there).
extern std::atomic<u8> g_characterJobRunning;
extern std::atomic<u8> g_characterUnloadsDone;

void CharacterMemoryInit(CharacterDefTable* table, u32 size);
void CharacterSlotsBuild(CharacterSlotList* slots);
u8* CharacterSlotClaim(CharacterSlotList* slots, CharacterDef* owner, u32 needed);
void CharacterSlotLoad(CharacterDefTable* table, const char* name);
void CharacterLoadData(CharacterDefTable* table, int loadedIndex);
void CharacterLoadBodyParts(CharacterDef* def);
void CharacterReleaseBodyParts(CharacterDef* def);
void CharacterSlotUnload(CharacterDefTable* table, const char* name, int flush);
void CharacterUnloadAll(CharacterDefTable* table);
void CharacterLoadedCompact();
void CharacterLoadedClear();
int CharacterLoadedCount();
CharacterDef* CharacterLoadedGet(int index);
bool CharacterIsLoaded(const char* name);
bool CharacterModelLoaded(CharacterDefTable* table, const char* name);
bool CharacterIsWeaponPartName(const char* name);
const char* CharacterNameMatch(const char* text, const char* name);
void CharacterLoadedToLevelRecord();
// The body-part definition area back to its start (a level's preload).
void CharacterPartAreaReset();

// The dump "CharMem\Dump%03d.txt" of every slot's use, written through the
// atomic writer only while the debug switch is on (off by default).
void CharMemDump(const CharacterSlotList* slots);
void CharMemSetDumpEnabled(int on);

// The swap job.
void CharacterBGQueueLoad(CharacterBGLoader* loader, const char* name);
void CharacterBGQueueUnload(CharacterBGLoader* loader, const char* name);
void CharacterBGReplace(CharacterBGLoader* loader, const char* name);
// Moves the requests deferred during a job onto the lists once the loader
// is no longer busy; the number moved (0 while busy).
int CharacterBGTakeDeferred(CharacterBGLoader* loader);
void CharacterBGJobRun(VxBGJob* job);
void CharacterBGJobDone(VxBGJob* job);
// Posts the job (busy from here to its completion); it runs on the calling
// thread when inline running is on or no worker takes it. 1 when posted or
// run, 0 while a job is busy.
int CharacterBGPost(CharacterBGLoader* loader);
void CharacterBGSetInline(int on);
int CharacterBGLoadBusy();
