#pragma once
// The light editor's fuzz body, shared by fuzz/rtledit_fuzz.cpp, its seed
// writer and the test that replays the corpus. Byte 0 counts the operation
// bytes that follow (at most 64); the rest is a ".rtl" file. An accepted set
// is handed to the editor, which runs the operations on it: delete a light,
// add one (as an alternate setting while an alternate parent is chosen),
// choose an alternate parent, select a light. After each the links of the
// lights in use must still answer each other and end, and the editor's
// pointers must name lights in use; at the end the set is written and must
// load again.
#include <cstring>

#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/rtlfuzzinput.h"

namespace rtleditfuzz {

constexpr int kOpsMax = 64;

inline bool PointerOk(const RtlLight* p) {
    const int i = edrtl_light_index(p);
    return p == nullptr || (i >= 0 && g_edrtl.set->lights[i].type != RTL_NONE);
}

inline bool LinksSound(const RtlLightSet* set) {
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        const RtlLight& l = set->lights[i];
        if (l.type == RTL_NONE) continue;
        if (l.firstAlternate != RTL_NO_LINK &&
            (l.firstAlternate >= RTL_MAX_LIGHTS || set->lights[l.firstAlternate].type == RTL_NONE ||
             set->lights[l.firstAlternate].parent != i))
            return false;
        if (l.parent != RTL_NO_LINK && (l.parent >= RTL_MAX_LIGHTS || set->lights[l.parent].type == RTL_NONE ||
                                        set->lights[l.parent].firstAlternate != i))
            return false;
        int steps = 0;
        for (u8 at = l.firstAlternate; at != RTL_NO_LINK; at = set->lights[at].firstAlternate)
            if (++steps > RTL_MAX_LIGHTS) return false;
    }
    return PointerOk(g_edrtl.selected) && PointerOk(g_edrtl.altParent) && PointerOk(g_edrtl.locked) &&
           PointerOk(g_edrtl.adjusted);
}

inline void Apply(u8 op) {
    RtlLight* light = edrtl_light_at((op >> 2) % 16 + (op & 0x80 ? 64 : 0));
    const bool inUse = light && light->type != RTL_NONE;
    switch (op & 3) {
    case 0:
        if (inUse) edrtl_delete_light(light);
        break;
    case 1:
        if (RtlLight* added = edrtl_free_light()) {
            std::memset(added, 0, sizeof *added);
            added->type = RTL_POINT;
            added->radius = 2.0f;
            added->multiplier = 1.0f;
            added->firstAlternate = added->parent = RTL_NO_LINK;
            if (g_edrtl.altParent) edrtl_link_alternate(added);
        }
        break;
    case 2: g_edrtl.altParent = inUse && light->parent == RTL_NO_LINK ? light : nullptr; break;
    default: g_edrtl.selected = inUse ? light : nullptr; break;
    }
}

// -1 when the editor broke what it promises, 0 for a refused file, 1 otherwise.
inline int Run(const u8* data, size_t size) {
    if (size < 1) return 0;
    const size_t ops = data[0] % (kOpsMax + 1);
    if (size < 1 + ops) return 0;
    constexpr u32 kArena = sizeof(RtlLightSet) + sizeof(RtlLightGrid) + RTL_GRID_MAX_CELLS * (1 + RTL_MAX_LIGHTS) + 64;
    u8* memory = static_cast<u8*>(VX_MEM_ALLOC(kArena));
    if (!memory) return -1;
    u8* cursor = memory;
    RtlLightSet* set = LightSetLoadImage(data + 1 + ops, size - 1 - ops, &cursor, memory + kArena);
    int result = set && set->version == RTL_VERSION && set->lights[0].type != RTL_NONE ? 1 : 0;
    if (result == 1) {
        g_edrtl.set = set;
        edrtl_clear_selections();
        if (!LinksSound(set)) result = -1;
        for (size_t i = 0; result == 1 && i < ops; ++i) {
            Apply(data[1 + i]);
            if (!LinksSound(set)) result = -1;
        }
        if (result == 1) result = rtlfuzz::WrittenLoadsBack(set);
        edrtl_clear_selections();
        g_edrtl.set = nullptr;
    }
    LightSetForget();
    VX_MEM_FREE(memory);
    return result;
}

}  // namespace rtleditfuzz
