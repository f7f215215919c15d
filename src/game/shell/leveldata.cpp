// leveldata: the level's scene list and the look-ups across it (the
// level's folders are levelfolders.cpp's).
//
// Level set-up fills the eight scene slots in the order of the level
// record's scenes (a ninth is dropped); the loader sets the things scene.
// A named object is looked for in the slots in order, its "_NG" form first;
// the things scene and the VFX remap table's scene are asked only when the
// caller says so and the slots have nothing. Named point lists come from
// the slots' special entries and then from the level's "\Spline.dat".
#include "game/shell/leveldata.h"

#include <cstdio>

#include "game/shell/levelfolders.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/splinefile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

VxScene* g_levelScenes[LEVEL_SCENE_SLOTS];
VxScene* g_thingsSceneSlot;

// With the prefix first and -1 as the length, the compare ends where the prefix does, ignoring
// case: "route" accepts "RouteSpline".
bool StartsWith(const char* name, const char* prefix) { return name && VxStrNICmp(prefix, name, -1) == 0; }

ShellSpecial FindIn(VxScene* scene, const char* name, u32 flags) {
    return scene && g_shellRender.specialFindFlags ? g_shellRender.specialFindFlags(scene, name, flags) : nullptr;
}

s32 CollectIn(VxScene* scene, ShellSpecial* out, const char* text, s32 room, u32 flags) {
    if (!scene || room <= 0 || !g_shellRender.specialCollect) return 0;
    s32 n = g_shellRender.specialCollect(scene, out, text, room, flags);
    // The answer is held to 0..room, since callers add it to their count and use the sum as the
    // next write position.
    return n < 0 ? 0 : (n > room ? room : n);
}

s32 EntryCount(VxScene* scene) {
    s32 n = scene && g_shellRender.sceneEntryCount ? g_shellRender.sceneEntryCount(scene) : 0;
    return n < 0 ? 0 : n;
}

}  // namespace

s32 LevelDataReadTable(const char* leaf, const char* section, u32 recordSize, u32 align, u8** cursor, u8* limit,
                       void** table, LevelDataRecordFunc read) {
    *table = nullptr;
    // The rounding below masks with align - 1, so align must be a power of two: with 16, 0x1004
    // becomes 0x1010.
    if (!cursor || !*cursor || !limit || !read || align == 0) return 0;
    *cursor = reinterpret_cast<u8*>(((uintptr_t)*cursor + align - 1) & ~(uintptr_t)(align - 1));
    u8* records = *cursor;
    *table = records;
    char name[VX_FILE_NAME_MAX];
    IniTreeReader r;
    IniTreeInit(&r);
    if (!LevelDataFileName(name, (int)sizeof name, leaf) || !IniTreeOpen(&r, name, cursor, limit)) return 0;
    const u8* tree = reinterpret_cast<const u8*>(r.tree);
    s32 count = 0;
    while (IniTreeNextSection(&r, section)) {
        u8* record = records + (size_t)count * recordSize;
        // Records grow up from the cursor towards the tree, whose nodes are still being read; one
        // written over them would spoil the sections to come. A record ending exactly at the tree
        // still fits.
        if (record + recordSize > tree) {
            VX_WARNING("%s: the %s records from the %dth on do not fit below its tree", name, section, count + 1);
            break;
        }
        // The cursor handed back lies below the tree, so later allocations may overwrite it. A
        // record must not keep pointers into the tree's nodes or strings.
        read(&r, record, name);
        ++count;
    }
    *cursor = records + (size_t)count * recordSize;
    return count;
}

void LevelScenesClear() {
    for (VxScene*& s : g_levelScenes) s = nullptr;
    g_thingsSceneSlot = nullptr;
}

// Takes the first empty slot. Adding null therefore changes nothing, and the next scene lands in
// that same slot. The same scene may fill several slots.
void LevelScenesAdd(VxScene* scene) {
    for (VxScene*& s : g_levelScenes)
        if (!s) {
            s = scene;
            return;
        }
}

void LevelDataSetThingsScene(VxScene* scene) { g_thingsSceneSlot = scene; }
VxScene* LevelSceneSlot(int slot) { return slot >= 0 && slot < LEVEL_SCENE_SLOTS ? g_levelScenes[slot] : nullptr; }
VxScene* LevelThingsScene() { return g_thingsSceneSlot; }

// A miss leaves *out null, except when out or name is null, where nothing is written.
bool LevelFindSpecialIn(ShellSpecial* out, const char* name, const char* suffix, u32 flags, bool alsoExtra) {
    if (!out || !name) return false;
    *out = nullptr;
    char search[LEVEL_SPECIAL_NAME_MAX + 1];
    if (suffix && suffix[0]) {
        // A long name is cut so that the suffix survives whole: "_NG" leaves 252 of the 255
        // characters for the name.
        int keep = LEVEL_SPECIAL_NAME_MAX - (int)VxStrLen(suffix);
        if (keep < 0) keep = 0;
        std::snprintf(search, sizeof search, "%.*s%s", keep, name, suffix);
    } else {
        VxStrNCpy(search, name, (int)sizeof search);
    }
    for (VxScene* scene : g_levelScenes)
        if ((*out = FindIn(scene, search, flags))) return true;
    if (!alsoExtra) return false;
    if ((*out = FindIn(g_thingsSceneSlot, search, flags))) return true;
    VxScene* remap = g_shellLevel.vfxRemapScene ? g_shellLevel.vfxRemapScene() : nullptr;
    return (*out = FindIn(remap, search, flags)) != nullptr;
}

// The suffixed search runs through every allowed scene before the plain one starts. With
// alsoExtra, an "_NG" object in the things scene therefore wins over a plain one in a level slot.
bool LevelFindSpecial(ShellSpecial* out, const char* name, u32 flags, bool alsoExtra) {
    return LevelFindSpecialIn(out, name, "_NG", flags, alsoExtra) || LevelFindSpecialIn(out, name, nullptr, flags, alsoExtra);
}

s32 LevelFindSpecials(ShellSpecial* out, const char* text, s32 most, u32 flags, bool alsoExtra) {
    if (!out || !text || most <= 0) return 0;
    s32 count = 0;
    // Each scene writes behind the last one's finds and gets only the room left; once that is 0,
    // CollectIn returns at once. Unlike the single look-up, this one does not ask the VFX remap
    // scene.
    for (VxScene* scene : g_levelScenes) count += CollectIn(scene, out + count, text, most - count, flags);
    if (alsoExtra) count += CollectIn(g_thingsSceneSlot, out + count, text, most - count, flags);
    return count;
}

s32 LevelSpecialCount() {
    s32 count = 0;
    for (VxScene* scene : g_levelScenes) count += EntryCount(scene);
    return count;
}

const SpecialEntry* LevelSpecialByIndex(s32 index) {
    if (index < 0) return nullptr;
    for (VxScene* scene : g_levelScenes) {
        if (!scene) continue;
        s32 n = EntryCount(scene);
        // Indices run on from slot to slot: with two entries in each of the first two slots, index
        // 3 becomes 1 in the second. The order is LevelSpecialCount's, so valid indices are 0 to
        // its count less one.
        if (index >= n) {
            index -= n;
            continue;
        }
        return g_shellRender.sceneEntryAt ? g_shellRender.sceneEntryAt(scene, index) : nullptr;
    }
    return nullptr;
}

const SpecialEntry* LevelFindSpecialEntry(const char* name) {
    if (!name) return nullptr;
    for (VxScene* scene : g_levelScenes)
        if (scene && g_shellRender.sceneFindEntry)
            if (const SpecialEntry* e = g_shellRender.sceneFindEntry(scene, name)) return e;
    // Reached only when no slot has the name, so a scene's entry hides a spline of the same name.
    // The whole name must match, ignoring case.
    const SpecialEntry* table = SplineTable();
    for (s32 i = 0; i < SplineCount(); ++i)
        if (VxStrICmp(table[i].name.Get(), name) == 0) return &table[i];
    return nullptr;
}

s32 LevelFindSpecialEntries(const char* prefix, const SpecialEntry** out, s32 most) {
    if (!prefix || !out || most <= 0) return 0;
    s32 count = 0;
    for (VxScene* scene : g_levelScenes) {
        if (!scene || count >= most || !g_shellRender.sceneFindEntries) continue;
        s32 n = g_shellRender.sceneFindEntries(scene, prefix, out + count, most - count);
        // The finder's answer is capped at the room it was given, so count cannot pass most even
        // if it reports more matches than it wrote.
        if (n > 0) count += n > most - count ? most - count : n;
    }
    const SpecialEntry* table = SplineTable();
    for (s32 i = 0; i < SplineCount() && count < most; ++i)
        if (StartsWith(table[i].name.Get(), prefix)) out[count++] = &table[i];
    return count;
}

