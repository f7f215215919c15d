#pragma once
// The table of named parameters through which renderer modules publish
// values (the post effects their buffers) by name (see vxnamedparam.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_NAMED_PARAMS = 256;
constexpr u32 VX_NAMED_PARAM_NAME = 32;  // bytes, the zero included: 31 characters at most

struct VxNamedParam {
    u32 value;
    char name[VX_NAMED_PARAM_NAME];
    u32 uses;
};
static_assert(sizeof(VxNamedParam) == 40, "named parameter layout");

struct VxNamedParamTable {
    VxNamedParam entries[VX_NAMED_PARAMS];
};

extern VxNamedParamTable VxRndrNamedParams;  // the renderer's table

// The entry index, or -1: an entry that carries the name (exactly, case
// counts) gets the value and keeps its use count; otherwise the first entry
// nobody uses takes name and value and is used once. -1 with a warning when
// no entry is free, for a null or empty name, and for a name longer than
// 31 characters.
s32 VxNamedParamSet(VxNamedParamTable* table, const char* name, u32 value);
// The index of the entry that carries the name, or -1.
s32 VxNamedParamFind(const VxNamedParamTable* table, const char* name);
// Lowers the use count of the named entry; 0 when no entry carries it.
int VxNamedParamRelease(VxNamedParamTable* table, const char* name);
// An entry by index; null (with a warning) outside the table.
VxNamedParam* VxNamedParamAt(VxNamedParamTable* table, s32 index);
