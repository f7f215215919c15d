#pragma once
// What the real-time lights call in code above them: the light editor's
// cursor, the shadow renderer, the time bars and the level.
// Each registers its entries at start-up (get the table, fill yours, set it
// back). Every entry may be null: the call is then skipped and the default
// named beside it holds.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct RtlLightSet;

struct RtlHooks {
    // The light editor's cursor (its camera's pivot): 1 and the point. Without
    // it no burnout spot is selected.
    int (*editorCursor)(VxVec* out);
    // The shadow renderer: the object's smoothed shadow direction, or no
    // shadow light.
    void (*shadowDirection)(const VxVec* direction);
    void (*shadowOff)();
    // The time bars: a mark of a bar opened with its label, and closed.
    void (*timeBarStart)(int bar, int mark, const char* label);
    void (*timeBarStop)(int bar, int mark);
    // The level: the base ambient colour every object starts from (black
    // without it) and the direction of an empty light slot ((0, 1, 0)).
    void (*levelAmbient)(VxVec* out);
    void (*levelLightDirection)(VxVec* out);
    // The level's folder ending in a slash and the base name of its light-set
    // file, from which LightSetSave names the ".rtl" file (no save without).
    const char* (*levelPathWithSlash)();
    const char* (*levelLightSetName)();
    // The level manager's light set (LevelManagerLightSet), which the light
    // editor takes on entering and edits in place; null without a level
    // manager. And the end of the memory the level placed it in, which a
    // reload of the set may fill (null: the end of the set and grid the
    // editor first found there).
    RtlLightSet* (*levelManagerLightSet)();
    u8* (*levelLightSetEnd)();
};

const RtlHooks* RtlGetHooks();
void RtlSetHooks(const RtlHooks* hooks);  // null clears
