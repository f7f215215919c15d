/*
 * Builds the radar layout from fixed values when the factory runs, and publishes the newest
 * instance through g_debugRadar.
 */
#include "game/vehicles/managers/debugradar.h"

#include <new>

#include "game/shell/modules.h"

DebugRadar* g_debugRadar = nullptr;

DebugRadar::DebugRadar() {
    type = QL_DEBUGRADAR;
    Reset();
    g_debugRadar = this;
}

DebugRadar::~DebugRadar() {
    // A newer instance may have taken the pointer; that one stays.
    if (g_debugRadar == this) g_debugRadar = nullptr;
}

void DebugRadar::Reset() {
    position = VuVec(436.0f, 4.0f, 0.0f);
    size = VuVec(200.0f, 200.0f, 0.0f);
    // Needs position and size set first: (436 + 100, 4 + 100) gives (536, 104).
    centre = position.Add(size.Scale(0.5f));
    range = VuVec(250.0f, 250.0f, 0.0f);
    values[0] = 200.0f;
    values[1] = 250.0f;
    view = VxMtxIdentity;
    mode = 7;
}

void DebugRadarRegister() {
    ThingFactoryRegister(MODULE_DEBUG_RADAR, sizeof(DebugRadar), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        (void)cursor, (void)end;
        // Constructs in the caller's memory, so the size registered above must cover the whole
        // class.
        return new (memory) DebugRadar();
    });
}
