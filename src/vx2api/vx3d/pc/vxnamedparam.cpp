// Named parameters.
//
// A table of 256 entries, each a 32-bit value, a name of at most 31
// characters and a use count. Setting a name that an entry carries replaces
// that entry's value (its use count stays); a new name goes into the first
// entry nobody uses, whose use count becomes 1. Releasing a name lowers its
// count; an entry at 0 keeps its name until another name takes it, so a
// released name set again finds its old entry. Names are compared exactly.
// A name that does not fit its field is refused, never cut or overflowed.
#include "vx2api/vx3d/pc/vxnamedparam.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"

VxNamedParamTable VxRndrNamedParams;

namespace {

// 1 when the name fits a field; warns otherwise.
int NameFits(const char* name, const char* who) {
    if (!name || !name[0]) {
        VX_WARNING("%s: an empty name refused", who);
        return 0;
    }
    if (std::strlen(name) >= VX_NAMED_PARAM_NAME) {
        VX_WARNING("%s: the name \"%.40s...\" is longer than %u characters", who, name, VX_NAMED_PARAM_NAME - 1);
        return 0;
    }
    return 1;
}

s32 Find(const VxNamedParamTable* t, const char* name) {
    for (u32 i = 0; i < VX_NAMED_PARAMS; ++i)
        if (std::strncmp(t->entries[i].name, name, VX_NAMED_PARAM_NAME) == 0) return (s32)i;
    return -1;
}

}  // namespace

s32 VxNamedParamSet(VxNamedParamTable* table, const char* name, u32 value) {
    if (!table || !NameFits(name, "VxNamedParamSet")) return -1;
    s32 i = Find(table, name);
    if (i >= 0) {
        table->entries[i].value = value;
        return i;
    }
    for (u32 k = 0; k < VX_NAMED_PARAMS; ++k) {
        VxNamedParam& e = table->entries[k];
        if (e.uses != 0) continue;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name, std::strlen(name));
        e.value = value;
        e.uses = 1;
        return (s32)k;
    }
    VX_WARNING("VxNamedParamSet: all %u named parameters are in use, \"%s\" not set", VX_NAMED_PARAMS, name);
    return -1;
}

s32 VxNamedParamFind(const VxNamedParamTable* table, const char* name) {
    if (!table || !name || !name[0] || std::strlen(name) >= VX_NAMED_PARAM_NAME) return -1;
    return Find(table, name);
}

int VxNamedParamRelease(VxNamedParamTable* table, const char* name) {
    const s32 i = VxNamedParamFind(table, name);
    if (i < 0) return 0;
    if (table->entries[i].uses > 0) --table->entries[i].uses;
    return 1;
}

VxNamedParam* VxNamedParamAt(VxNamedParamTable* table, s32 index) {
    if (!table || index < 0 || index >= (s32)VX_NAMED_PARAMS) {
        VX_WARNING("VxNamedParamAt: index %d outside the %u named parameters", index, VX_NAMED_PARAMS);
        return nullptr;
    }
    return &table->entries[index];
}
