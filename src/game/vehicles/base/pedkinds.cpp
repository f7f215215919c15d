// pedkinds: pedestrian character names and panic spheres (pedkinds.h).
#include "game/vehicles/base/pedkinds.h"

#include <cmath>

#include "game/world/records/physobjowner.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The pool number passed to quickCastAdd with each panic sphere.
constexpr u32 kDangerPool = 2;

struct KindWord {
    const char* word;
    u32 kind;
};
// Order matters: the first word found anywhere after the prefix wins, so "Ped_police_civvy" is a
// civvy.
constexpr KindWord kKindWords[] = {
    {"civvy", PED_KIND_CIVVY},       {"tramp", PED_KIND_TRAMP}, {"Police", PED_KIND_POLICE},
    {"Ambulance", PED_KIND_AMBULANCE}, {"military", PED_KIND_MILITARY}, {"W9", PED_KIND_W9},
    {"Jumpsuit", PED_KIND_JUMPSUIT},
};

}  // namespace

bool IsPedName(const char* name) { return name && VxStrNICmp(name, "ped_", 4) == 0; }

// The prefix check must come first: it proves that four characters exist, so name + 4 stays inside
// the string.
u32 PedKindFromName(const char* name) {
    if (!IsPedName(name)) return PED_KIND_OTHER;
    for (const KindWord& k : kKindWords)
        if (VxStrIStr(name + 4, k.word)) return k.kind;
    return PED_KIND_OTHER;
}

void PedestriansAddPanic(const VxVec* point, f32 radius, u32 kind, f32 /*seconds*/, f32 scale) {
    auto add = g_physObjWorld.quickCastAdd;
    if (!add || !point) return;
    const f32 r = radius * scale;
    // Tests the product, so an overflow to infinity, a NaN, and a zero or negative size add
    // nothing.
    if (!std::isfinite(r) || r <= 0.0f) return;
    add(point, r, kDangerPool, kind, nullptr, 0);
}
