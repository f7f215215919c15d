// Dynamic lights.
//
// Lights that belong to no file: a creature's torch, a muzzle flash. Game
// code creates the list once per level in level memory with a capacity, adds
// lights (each a POINT light at the origin until it is set up), moves and
// removes them by index; the light search looks at them before the level's
// set, and the frame's update animates them with the set. An index is the
// light's place in the list; it stays the light's until it is removed.
// Indexes from callers are checked; adding to a full list is refused with a
// warning.
#include "gameapi/rtl/rtldynamic.h"

#include <cstring>

#include "vx2api/gamelib/listman.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

ListManList* g_list;

RtlLight* At(int index, const char* who) {
    if (!g_list) return nullptr;
    RtlLight* l = static_cast<RtlLight*>(ListManGetByIndex(g_list, index));
    if (!l) VX_WARNING("%s: no dynamic light %d", who, index);
    return l;
}

int IndexOf(const void* data) {
    return reinterpret_cast<const ListManNode*>(static_cast<const u8*>(data) - sizeof(ListManNode))->index;
}

}  // namespace

int DynamicLightsCreate(void* memory, u32 size, int capacity) {
    g_list = nullptr;
    if (!memory) return 0;
    u8* cursor = static_cast<u8*>(memory);
    g_list = ListManCreateInBuffer(capacity, (int)sizeof(RtlLight), &cursor, cursor + size, 4);
    if (!g_list) {
        VX_WARNING("DynamicLightsCreate: %d lights do not fit in %u bytes", capacity, size);
        return 0;
    }
    return 1;
}

int DynamicLightAdd() {
    if (!g_list) return -1;
    RtlLight* l = static_cast<RtlLight*>(ListManAllocTail(g_list));
    if (!l) {
        VX_WARNING("DynamicLightAdd: all %d dynamic lights are in use", (int)g_list->capacity);
        return -1;
    }
    std::memset(l, 0, sizeof *l);
    l->type = RTL_POINT;
    l->colour = {1.0f, 1.0f, 1.0f};
    l->lowColour = {0.5f, 0.5f, 0.5f};
    RtlLightTurnedDirection(&l->direction, l->angles);  // both angles 0 here
    l->radius = 2.0f;
    l->highTime = l->randomHighTime = l->lowTime = l->randomLowTime = 0.1f;
    l->multiplier = 1.0f;
    l->firstAlternate = RTL_NO_LINK;
    l->parent = RTL_NO_LINK;
    l->serial = LightSetNextSerial();
    return IndexOf(l);
}

void DynamicLightRemove(int index) {
    if (RtlLight* l = At(index, "DynamicLightRemove")) ListManFree(l);
}

int DynamicLightGet(int index, RtlLight** out) {
    RtlLight* l = At(index, "DynamicLightGet");
    if (out) *out = l;
    return l ? 1 : 0;
}

void DynamicLightSetPosition(int index, const VxVec* position) {
    RtlLight* l = At(index, "DynamicLightSetPosition");
    if (l && position) l->position = *position;
}

void DynamicLightsClear() {
    if (!g_list) return;
    while (void* l = ListManNext(g_list, nullptr)) ListManFree(l);
}

int DynamicLightCount() { return ListManUsedCount(g_list); }

RtlLight* DynamicLightNext(RtlLight* light) {
    if (!g_list) return nullptr;
    return static_cast<RtlLight*>(ListManNext(g_list, light));
}
