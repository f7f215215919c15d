// Character memory slots and background loading.
//
// A level takes one block of character memory from its heap and cuts it
// into slots, class after class: 16 of 256 KB (pedestrians), 6 of 1 MB
// (drones) and 3 of 3 MB (robots), each 32-byte aligned. Loading a character
// claims the first free slot of its class that is large enough and loads,
// at the slot's start, the animations of the definition and of every
// definition that shares its name (further models of the same robot, not
// its weapon parts), then those of its transforming body parts; a character
// never writes past its slot. A load that finds no slot is refused with a
// warning. Unloading frees the slot and drops the sets' loads.
//
// The player swap runs as a job of the background worker: it unloads the
// old character, marks its unloads done (the swap waits for that), and loads
// the new one while the game goes on; the main thread reads the busy flag
// and may set cancel, which stops the job before its next load. Those flags
// are atomic. With inline running on (or no worker to take it) the job runs
// on the calling thread.
//
// The dump of the slots' use is a debug aid: it is written, through the
// atomic writer, only while its switch is on.
#include "chardef/charactermem.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/chargameint.h"
#include "chardef/creaturepoi.h"
#include "chardef/creaturescfg.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

using namespace chargame;

std::atomic<u8> g_characterJobRunning{0};
std::atomic<u8> g_characterUnloadsDone{0};

namespace {

const CharacterSlotClass kClasses[] = {
    {CHARACTER_PED_SLOT, 16}, {CHARACTER_DRONE_SLOT, 6}, {CHARACTER_ROBOT_SLOT, 3}, {0, 0}};

constexpr int kMatchCopy = 512;

struct Memory {
    u8* base;
    u8* end;
    u8* cursor;  // where the next animation data goes
    u8* slotEnd; // the end of the slot being loaded
    CharacterDef* loaded[CHARACTER_LOADED_MAX];
    int loadedCount;
    alignas(16) u8 partArea[CHARACTER_PART_AREA];
    u8* partCursor;
};
Memory g_mem;
CharacterBGLoader g_loader;
char g_names[CHARACTER_BG_POOL][CHARACTER_BG_NAME_BYTES];
int g_nameCount;
bool g_dump;
bool g_inline;

u8* Align(u8* p, uintptr_t a) { return reinterpret_cast<u8*>(((uintptr_t)p + a - 1) & ~(a - 1)); }

bool IsPedName(const char* name) { return name && VxStrNICmp(name, "ped_", 4) == 0; }

// A name that begins with `name` as a whole name.
bool BeginsWith(const char* text, const char* name) {
    const char* at = CharacterNameMatch(text, name);
    return at && at == text;
}

CharacterSlot* SlotAt(CharacterSlotList* slots, const u8* start) {
    for (int i = 0; i < slots->count; ++i)
        if (slots->slots[i].start == start) return &slots->slots[i];
    return nullptr;
}

void UnloadEntry(CharacterDefTable* table, int i, bool freeSlot) {
    CharacterDef* d = g_mem.loaded[i];
    if (!d) return;
    if (freeSlot && table)
        if (CharacterSlot* s = SlotAt(&table->slots, d->slotMemStart)) {
            s->inUse = 0;
            s->owner = nullptr;
        }
    CharacterReleaseBodyParts(d);
    charbaseReleaseAnimSet(d->animSet);
    d->loadState = 0;
    g_mem.loaded[i] = nullptr;
}

const char* PoolName(const char* name) {
    if (!name || g_nameCount >= CHARACTER_BG_POOL) {
        VX_WARNING("character swap: no room for the name \"%.31s\"", name ? name : "");
        return nullptr;
    }
    char* at = g_names[g_nameCount++];
    VxStrNCpy(at, name, CHARACTER_BG_NAME_BYTES);
    return at;
}

}  // namespace

const CharacterSlotClass* CharacterSlotClasses() { return kClasses; }

u32 CharacterMemorySize() {
    u32 total = 0;
    for (const CharacterSlotClass* c = kClasses; c->size; ++c) total += c->size * (u32)c->count;
    return total;
}

CharacterBGLoader* CharacterBGLoaderGet() { return &g_loader; }

void CharacterMemoryInit(CharacterDefTable* table, u32 size) {
    u8** cursor = Hooks().heapCursor ? Hooks().heapCursor() : nullptr;
    // The slots lie 32-byte aligned and fill the block exactly: the block
    // starts on such a boundary, or its last slot would not fit.
    if (cursor && *cursor && ((uintptr_t)Align(*cursor, 16) & 31u)) HeapAlloc(16, false, "character memory");
    g_mem.base = cursor ? Align(*cursor, 16) : nullptr;
    g_mem.end = g_mem.base;
    if (HeapAlloc(size, false, "character memory")) g_mem.end = *cursor;
    else g_mem.base = g_mem.end = nullptr;
    g_mem.cursor = g_mem.base;
    CharacterLoadedClear();
    if (table) CharacterSlotsBuild(&table->slots);
}

void CharacterSlotsBuild(CharacterSlotList* slots) {
    if (!slots) return;
    std::memset(slots, 0, sizeof *slots);
    u8* at = g_mem.base;
    for (const CharacterSlotClass* c = kClasses; c->size && at; ++c)
        for (int k = 0; k < c->count; ++k) {
            at = Align(at, 32);
            if (at + c->size > g_mem.end || slots->count >= CHARACTER_SLOTS_MAX) {
                VX_WARNING("character memory ends before a slot of %u KB; %d slots made", c->size >> 10, slots->count);
                return;
            }
            CharacterSlot& s = slots->slots[slots->count++];
            s.made = 1;
            s.size = c->size;
            s.start = at;
            s.end = at + c->size;
            at = s.end;
        }
}

u8* CharacterSlotClaim(CharacterSlotList* slots, CharacterDef* owner, u32 needed) {
    if (!slots) return nullptr;
    for (int i = 0; i < slots->count; ++i) {
        CharacterSlot& s = slots->slots[i];
        if (s.inUse || s.size < needed) continue;
        s.inUse = 1;
        s.owner = owner;
        g_mem.slotEnd = s.end;
        return s.start;
    }
    return nullptr;
}

void CharacterSlotLoad(CharacterDefTable* table, const char* name) {
    if (!table || !name) return;
    if (CharacterIsLoaded(name)) {
        CharMemDump(&table->slots);
        return;
    }
    const u32 size = IsPedName(name) ? CHARACTER_PED_SLOT
                     : VxStrIStr(name, "DRONE") ? CHARACTER_DRONE_SLOT
                                                : CHARACTER_ROBOT_SLOT;
    CharacterDef* def = CharacterDefFind(table, name);
    if (!def)
        if (ModCreType* t = ModCreTypeFind(name, 1)) def = CharacterDefFind(table, t->species);
    if (!def) return;
    u8* start = CharacterSlotClaim(&table->slots, def, size);
    if (!start) {
        VX_WARNING("character %s: no free slot of %u KB; not loaded", name, size >> 10);
        return;
    }
    g_mem.cursor = start;
    const char* match = def->name;
    CharacterDef* first = nullptr;
    for (int i = 0; i < table->count && i < CHARACTER_DEFS_MAX; ++i) {
        CharacterDef* d = table->defs[i];
        if (!d || !d->name || !BeginsWith(d->name, match) || CharacterIsWeaponPartName(d->name)) continue;
        if (IsPedName(match) && VxStrICmp(d->name, match) != 0) continue;
        if (g_mem.loadedCount >= CHARACTER_LOADED_MAX) {
            VX_WARNING("character %s: %d characters are loaded already", d->name, CHARACTER_LOADED_MAX);
            break;
        }
        g_mem.loaded[g_mem.loadedCount++] = d;
        CharacterLoadData(table, g_mem.loadedCount - 1);
        if (!first) first = d;
    }
    if (!first) {
        // Nothing of that name loaded: the slot goes back.
        if (CharacterSlot* s = SlotAt(&table->slots, start)) s->inUse = 0, s->owner = nullptr;
    } else if (CharacterSlot* s = SlotAt(&table->slots, first->slotMemStart)) {
        s->charSize = (u32)(g_mem.cursor - s->start);
        if (s->charSize > s->waterMark) s->waterMark = s->charSize;
    }
    CharacterLoadedToLevelRecord();
    CharMemDump(&table->slots);
}

void CharacterLoadData(CharacterDefTable*, int index) {
    if (index < 0 || index >= g_mem.loadedCount || !g_mem.loaded[index]) return;
    CharacterDef* d = g_mem.loaded[index];
    u8* end = g_mem.slotEnd ? g_mem.slotEnd : g_mem.end;
    g_mem.cursor = Align(g_mem.cursor, 32);
    if (g_mem.cursor > end) g_mem.cursor = end;
    d->slotMemStart = g_mem.cursor;
    if (d->animSet) charbaseLoadAnimsBackground(d->animSet, &g_mem.cursor, end, nullptr);
    CharacterLoadBodyParts(d);
    d->slotMemEnd = g_mem.cursor;
    d->loadState = CHARACTER_LOADED;
    // Shown objects of the set's OBJECT data.
    const CharGameHooks& h = Hooks();
    u16 it[4] = {0, 0, 0, 0};
    uintptr_t data = 0;
    while (d->animSet && charbaseNextPoiData(d->animSet, ObjectPoiRun, it, &data)) {
        ObjectPoiData* o = reinterpret_cast<ObjectPoiData*>(data);
        if (!o || !o->name) continue;
        if (!h.specialFind || !h.specialFind(o->special, o->name)) {
            std::memset(o->special, 0, sizeof o->special);
            CreatureMessage("Creature %s could not find OBJECT NAME %s", d->name, o->name);
        }
    }
}

void CharacterLoadBodyParts(CharacterDef* d) {
    if (!d) return;
    u8* end = g_mem.slotEnd ? g_mem.slotEnd : g_mem.end;
    auto load = [&](BodyPart* part) {
        if (!part || !part->name || !part->def) return;
        if (!g_mem.partCursor) g_mem.partCursor = g_mem.partArea;
        AnimSet* set = charbaseLoadCharacter(part->name, &g_mem.partCursor, g_mem.partArea + CHARACTER_PART_AREA);
        part->def->animSet = set;
        CharacterAnimBind(part->def, set);
        if (set) charbaseLoadAnimsBackground(set, &g_mem.cursor, end, nullptr);
    };
    for (int i = 0; i < d->bodyPartCount && i < CHARACTER_BODY_PARTS; ++i) load(d->bodyParts[i]);
    load(d->vehicleWeaponPart);
}

void CharacterReleaseBodyParts(CharacterDef* d) {
    if (!d) return;
    for (int i = 0; i < d->bodyPartCount && i < CHARACTER_BODY_PARTS; ++i)
        if (d->bodyParts[i] && d->bodyParts[i]->def) charbaseReleaseAnimSet(d->bodyParts[i]->def->animSet);
    if (d->vehicleWeaponPart && d->vehicleWeaponPart->def) charbaseReleaseAnimSet(d->vehicleWeaponPart->def->animSet);
}

void CharacterSlotUnload(CharacterDefTable* table, const char* name, int flush) {
    if (flush && Hooks().renderEmptyFrames) Hooks().renderEmptyFrames(2);
    for (int i = g_mem.loadedCount - 1; i >= 0; --i)
        if (g_mem.loaded[i] && g_mem.loaded[i]->name && CharacterNameMatch(g_mem.loaded[i]->name, name))
            UnloadEntry(table, i, true);
    CharacterLoadedCompact();
    if (table) CharMemDump(&table->slots);
}

void CharacterUnloadAll(CharacterDefTable* table) {
    for (int i = g_mem.loadedCount - 1; i >= 0; --i) UnloadEntry(table, i, false);
    CharacterLoadedCompact();
}

void CharacterLoadedCompact() {
    if (g_mem.loadedCount < 2) return;
    g_mem.cursor = g_mem.base;
    int n = 0;
    for (int i = 0; i < g_mem.loadedCount; ++i)
        if (g_mem.loaded[i]) g_mem.loaded[n++] = g_mem.loaded[i];
    for (int i = n; i < g_mem.loadedCount; ++i) g_mem.loaded[i] = nullptr;
    g_mem.loadedCount = n;
}

void CharacterLoadedClear() {
    std::memset(g_mem.loaded, 0, sizeof g_mem.loaded);
    g_mem.loadedCount = 0;
}

int CharacterLoadedCount() { return g_mem.loadedCount; }
CharacterDef* CharacterLoadedGet(int i) { return i >= 0 && i < g_mem.loadedCount ? g_mem.loaded[i] : nullptr; }

bool CharacterIsLoaded(const char* name) {
    for (int i = 0; i < g_mem.loadedCount; ++i)
        if (g_mem.loaded[i] && g_mem.loaded[i]->name && CharacterNameMatch(g_mem.loaded[i]->name, name)) return true;
    return false;
}

bool CharacterModelLoaded(CharacterDefTable* table, const char* name) {
    if (!table) return true;
    for (int i = 0; i < table->count && i < CHARACTER_DEFS_MAX; ++i) {
        const CharacterDef* d = table->defs[i];
        if (d && d->name && BeginsWith(d->name, name) && d->loadState != CHARACTER_LOADED &&
            !CharacterIsWeaponPartName(d->name))
            return false;
    }
    return true;
}

bool CharacterIsWeaponPartName(const char* name) {
    static const char* const kWords[] = {"VehicleWeapon", "Pistol", "GunArm", "LeftArm", "RightArm"};
    for (const char* w : kWords)
        if (CharacterNameMatch(name, w)) return true;
    return false;
}

const char* CharacterNameMatch(const char* text, const char* name) {
    if (!text || !name || !name[0]) return nullptr;
    char t[kMatchCopy], n[kMatchCopy];
    VxStrNCpy(t, text, sizeof t);
    VxStrNCpy(n, name, sizeof n);
    for (char* c = t; *c; ++c) *c = (char)std::toupper((unsigned char)*c);
    for (char* c = n; *c; ++c) *c = (char)std::toupper((unsigned char)*c);
    const char* at = std::strstr(t, n);
    if (!at) return nullptr;
    const char after = at[std::strlen(n)];
    if (std::isdigit((unsigned char)after) || after == '_') return nullptr;
    return text + (at - t);
}

void CharacterLoadedToLevelRecord() {
    if (Hooks().levelSetLoaded) Hooks().levelSetLoaded(g_mem.loaded, g_mem.loadedCount);
}

void CharacterPartAreaReset() { g_mem.partCursor = g_mem.partArea; }

void CharMemSetDumpEnabled(int on) { g_dump = on != 0; }

void CharMemDump(const CharacterSlotList* slots) {
    if (!g_dump || !slots) return;
    char name[64];
    int n = 0;
    for (; n < CHARACTER_DUMPS - 1; ++n) {
        std::snprintf(name, sizeof name, "CharMem\\Dump%03d.txt", n);
        if (!VxFileExists(name)) break;
    }
    if (n >= CHARACTER_DUMPS - 1) return;
    VxFileHandle f = VxFileBeginAtomic(name);
    if (!f) {
        VX_WARNING("character memory dump %s could not be written", name);
        return;
    }
    char line[160];
    for (int i = 0; i < slots->count; ++i) {
        const CharacterSlot& s = slots->slots[i];
        int len;
        if (s.inUse && s.owner)
            len = std::snprintf(line, sizeof line, "%d: USED:  '%16s' - CharSize=%4dKB, SlotSize=%4dKB, WaterMark=%4dKB\r\n",
                                i, s.owner->name ? s.owner->name : "", (int)(s.charSize >> 10), (int)(s.size >> 10),
                                (int)(s.waterMark >> 10));
        else
            len = std::snprintf(line, sizeof line, "%d: EMPTY: '%16s' - CharSize=%4dKB, Slotsize=%4dKB, WaterMark=%4dKB\r\n",
                                i, "Unused", 0, (int)(s.size >> 10), (int)(s.waterMark >> 10));
        if (len > 0) VxFileWrite(f, line, len < (int)sizeof line ? len : (int)sizeof line - 1);
    }
    if (!VxFileCommit(f)) VX_WARNING("character memory dump %s could not be written", name);
}

namespace {

void Append(CharacterBGLoader* l, bool unload, const char* name) {
    u32& count = unload ? l->unloadCount : l->loadCount;
    if (count >= CHARACTER_BG_NAMES) return;
    if (const char* n = PoolName(name)) (unload ? l->unloadNames : l->loadNames)[count++] = n;
}

// Threads: the swap job reads the lists and the name pool and empties them
// on the worker until its completion clears busy (a release store that the
// acquire load here pairs with); a request made meanwhile never touches
// them and waits in the main thread's deferred requests.
void Queue(CharacterBGLoader* l, bool unload, const char* name) {
    if (!l || !name) return;
    if (l->busy.load(std::memory_order_acquire)) {
        if (l->deferredCount >= (u32)CHARACTER_BG_POOL) {
            VX_WARNING("character swap: no room to keep \"%.31s\" until the swap is done", name);
            return;
        }
        l->deferredUnload[l->deferredCount] = unload ? 1 : 0;
        VxStrNCpy(l->deferredNames[l->deferredCount++], name, CHARACTER_BG_NAME_BYTES);
        return;
    }
    CharacterBGTakeDeferred(l);
    Append(l, unload, name);
}

}  // namespace

void CharacterBGQueueLoad(CharacterBGLoader* l, const char* name) { Queue(l, false, name); }

void CharacterBGQueueUnload(CharacterBGLoader* l, const char* name) { Queue(l, true, name); }

int CharacterBGTakeDeferred(CharacterBGLoader* l) {
    if (!l || l->busy.load(std::memory_order_acquire)) return 0;
    const int n = (int)l->deferredCount;
    for (int i = 0; i < n; ++i) Append(l, l->deferredUnload[i] != 0, l->deferredNames[i]);
    l->deferredCount = 0;
    return n;
}

void CharacterBGReplace(CharacterBGLoader* l, const char* name) {
    CharacterDefTable* table = CharacterDefTableGet();
    const char* start = Hooks().levelStartChar ? Hooks().levelStartChar() : nullptr;
    if (!l || !name || CharacterDefIndex(table, name) == CharacterDefIndex(table, start)) return;
    VxStrNCpy(l->swapBuffer, name, CHARACTER_BG_NAME_BYTES);
    l->swapName = l->swapBuffer;
    if (start) CharacterBGQueueUnload(l, start);
    CharacterBGQueueLoad(l, name);
}

void CharacterBGJobRun(VxBGJob*) {
    CharacterBGLoader& l = g_loader;
    CharacterDefTable* table = CharacterDefTableGet();
    l.busy.store(1);
    g_characterJobRunning.store(1);
    l.cancel.store(0);
    l.jobStart = Hooks().gameTime ? Hooks().gameTime() : 0.0f;
    for (int i = (int)l.unloadCount - 1; i >= 0; --i) CharacterSlotUnload(table, l.unloadNames[i], 0);
    CharacterLoadedCompact();
    g_characterUnloadsDone.store(1);
    for (u32 i = 0; i < l.loadCount && !l.cancel.load(); ++i) CharacterSlotLoad(table, l.loadNames[i]);
    l.loadCount = l.unloadCount = 0;
    g_nameCount = 0;
}

void CharacterBGJobDone(VxBGJob*) {
    CharacterBGLoader& l = g_loader;
    l.jobTime = (Hooks().gameTime ? Hooks().gameTime() : 0.0f) - l.jobStart;
    g_characterJobRunning.store(0);
    l.busy.store(0);
}

void CharacterBGSetInline(int on) { g_inline = on != 0; }

int CharacterBGPost(CharacterBGLoader* l) {
    if (!l) return 0;
    if (l->busy.load()) {
        VX_WARNING("character swap refused: a swap is still busy");
        return 0;
    }
    l->busy.store(1);
    g_characterUnloadsDone.store(0);
    if (!g_inline && VxBGQueueData(CharacterBGJobRun, CharacterBGJobDone, nullptr, 0)) return 1;
    CharacterBGJobRun(nullptr);
    CharacterBGJobDone(nullptr);
    return 1;
}

int CharacterBGLoadBusy() { return g_loader.busy.load(); }
