// placements: the level's "\Placements.ini" reader and its look-ups.
//
// Keys of a "Placement" node: TagString (the name, cut to 31 characters),
// PosX, PosY, PosZ (16-bit, truncated towards zero), Scale (8-bit) and
// RotX, RotY, RotZ (9 bits each). Absent keys, or keys of the wrong kind,
// read as 0.
#include "game/shell/placements.h"

#include "game/shell/initree.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

PlacementRecord* g_placements = nullptr;
s32 g_placementCount = 0;

uintptr_t Up16(uintptr_t v) { return (v + 15) & ~(uintptr_t)15; }

}  // namespace

u32 PlacementPackRotation(s32 x, s32 y, s32 z) {
    return ((u32)x & PLACEMENT_ANGLE_BITS) | (((u32)y & PLACEMENT_ANGLE_BITS) << 9) |
           (((u32)z & PLACEMENT_ANGLE_BITS) << 18);
}

u32 PlacementAngle(const PlacementRecord* p, int axis) {
    return p && axis >= 0 && axis < 3 ? (p->rotation >> (9 * axis)) & PLACEMENT_ANGLE_BITS : 0;
}

void PlacementsClear() {
    g_placements = nullptr;
    g_placementCount = 0;
}

void PlacementsLoad(u8** cursor, u8* limit) {
    PlacementsClear();
    if (!cursor || !*cursor || !limit) return;
    *cursor = reinterpret_cast<u8*>(Up16((uintptr_t)*cursor));
    PlacementRecord* table = reinterpret_cast<PlacementRecord*>(*cursor);
    g_placements = table;
    char name[VX_FILE_NAME_MAX];
    if (!LevelDataFileName(name, (int)sizeof name, "Placements")) return;
    IniTreeReader r;
    IniTreeInit(&r);
    if (!IniTreeOpen(&r, name, cursor, limit)) return;
    const u8* tree = reinterpret_cast<const u8*>(r.tree);
    s32 count = 0;
    while (IniTreeNextSection(&r, "Placement")) {
        if (reinterpret_cast<const u8*>(table + count + 1) > tree) {
            VX_WARNING("%s: placements from the %dth on do not fit below its tree", name, count + 1);
            break;
        }
        PlacementRecord& p = table[count];
        p = PlacementRecord{};
        VxStrNCpy(p.name, IniTreeGetString(&r, "TagString"), PLACEMENT_NAME_SIZE);
        p.nameHash = p.name[0] ? NameHash(p.name) : 0;
        p.position[0] = (s16)IniTreeGetInt(&r, "PosX");
        p.position[1] = (s16)IniTreeGetInt(&r, "PosY");
        p.position[2] = (s16)IniTreeGetInt(&r, "PosZ");
        p.scale = (u8)IniTreeGetInt(&r, "Scale");
        p.rotation = PlacementPackRotation(IniTreeGetInt(&r, "RotX"), IniTreeGetInt(&r, "RotY"), IniTreeGetInt(&r, "RotZ"));
        ++count;
    }
    g_placementCount = count;
    *cursor = reinterpret_cast<u8*>(table + count);
}

s32 PlacementsFind(const char* text, const PlacementRecord** out, s32 capacity) {
    if (!text || !out || capacity <= 0) return 0;
    s32 n = 0;
    for (s32 i = 0; i < g_placementCount && n < capacity; ++i)
        if (VxStrIStr(g_placements[i].name, text)) out[n++] = &g_placements[i];
    return n;
}

const PlacementRecord* PlacementFindById(u32 id) {
    for (s32 i = 0; i < g_placementCount; ++i)
        if (g_placements[i].nameHash == id) return &g_placements[i];
    return nullptr;
}

const PlacementRecord* PlacementTable() { return g_placements; }
s32 PlacementCount() { return g_placementCount; }
