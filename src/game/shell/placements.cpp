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
#include "vx2api/vxcore/vxstr.h"

namespace {

// Points at the table LevelDataReadTable hands back. Nothing here frees it, so PlacementsClear
// just forgets it, and pointers from the look-ups point straight into it.
PlacementRecord* g_placements = nullptr;
s32 g_placementCount = 0;

}  // namespace

// PlacementAngle undoes this: y = 128 gives 128 << 9 = 65536, and axis 1 reads 128 back. Negative
// input wraps, so -1 is stored as 511.
u32 PlacementPackRotation(s32 x, s32 y, s32 z) {
    return ((u32)x & PLACEMENT_ANGLE_BITS) | (((u32)y & PLACEMENT_ANGLE_BITS) << 9) |
           (((u32)z & PLACEMENT_ANGLE_BITS) << 18);
}

u32 PlacementAngle(const PlacementRecord* p, int axis) {
    return p && axis >= 0 && axis < 3 ? (p->rotation >> (9 * axis)) & PLACEMENT_ANGLE_BITS : 0;
}

void PlacementMatrix(const PlacementRecord* p, VuMtx* out) {
    if (!p || !out) return;
    // 360 * 182.044 is just under 65536, so the largest raw angle, 511, becomes 65535 and still
    // fits 16 bits. A raw 128 becomes 16416, close to the quarter turn of 16384.
    constexpr f32 kAngleUnitsPerDegree = 182.044f;
    const auto angle = [p](int axis) {
        return (VxAngle)((f32)PlacementAngle(p, axis) * PLACEMENT_ANGLE_DEGREES * kAngleUnitsPerDegree);
    };
    // The record's scale is not applied here; a caller that wants it must read it from the record.
    const VxAngVec angles = {angle(0), angle(1), angle(2)};
    VxMtxSetRotateXYZ(out, &angles);
    out->SetTrans(VxVec{(f32)p->position[0] * PLACEMENT_SCALE_UNIT, (f32)p->position[1] * PLACEMENT_SCALE_UNIT,
                        (f32)p->position[2] * PLACEMENT_SCALE_UNIT});
}

void PlacementsClear() {
    g_placements = nullptr;
    g_placementCount = 0;
}

void PlacementsLoad(u8** cursor, u8* limit) {
    // Clearing first keeps the look-ups empty while the new table is being read.
    PlacementsClear();
    void* table = nullptr;
    g_placementCount = LevelDataReadTable("Placements", "Placement", sizeof(PlacementRecord), 16, cursor, limit, &table,
                                          [](const IniTreeReader* r, void* record, const char*) {
        PlacementRecord& p = *static_cast<PlacementRecord*>(record);
        p = PlacementRecord{};
        VxStrNCpy(p.name, IniTreeGetString(r, "TagString"), PLACEMENT_NAME_SIZE);
        // The hash is taken from the cut name, so a tag longer than 31 characters is found by the
        // hash of its first 31.
        p.nameHash = p.name[0] ? NameHash(p.name) : 0;
        p.position[0] = (s16)IniTreeGetInt(r, "PosX");
        p.position[1] = (s16)IniTreeGetInt(r, "PosY");
        p.position[2] = (s16)IniTreeGetInt(r, "PosZ");
        p.scale = (u8)IniTreeGetInt(r, "Scale");
        p.rotation = PlacementPackRotation(IniTreeGetInt(r, "RotX"), IniTreeGetInt(r, "RotY"), IniTreeGetInt(r, "RotZ"));
    });
    g_placements = static_cast<PlacementRecord*>(table);
}

s32 PlacementsFind(const char* text, const PlacementRecord** out, s32 capacity) {
    if (!text || !out || capacity <= 0) return 0;
    s32 n = 0;
    for (s32 i = 0; i < g_placementCount && n < capacity; ++i)
        if (VxStrIStr(g_placements[i].name, text)) out[n++] = &g_placements[i];
    // A result equal to capacity does not tell whether more records matched. Entries of out from n
    // onwards are left as they were.
    return n;
}

const PlacementRecord* PlacementFindById(u32 id) {
    // With duplicate names the first record in document order wins.
    for (s32 i = 0; i < g_placementCount; ++i)
        if (g_placements[i].nameHash == id) return &g_placements[i];
    return nullptr;
}

const PlacementRecord* PlacementTable() { return g_placements; }
s32 PlacementCount() { return g_placementCount; }
