#pragma once
// DebugRadar: the level module (thing type 26, made by its module name)
// that only holds the layout of the debug radar: where it sits on screen,
// its size and the world range it shows. It has no process or draw pass of
// its own; debug displays read the layout.
#include "game/shell/thing.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class DebugRadar : public thing {
public:
    VuVec position;   // screen, top left
    VuVec centre;     // position plus half the size
    VuVec size;       // screen
    VuVec range;      // world, metres
    f32 values[2] = {};
    VuMtx view = VxMtxIdentity;
    u32 mode = 0;

    DebugRadar();
    ~DebugRadar() override;
    void Reset() override;  // the layout as made
};

extern DebugRadar* g_debugRadar;

// Registers the module's factory (the program's glue calls it once).
void DebugRadarRegister();
