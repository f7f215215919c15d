#pragma once
// The descriptor table: for each HUD window type (0 to 19) the place, turn,
// scale and alpha of its piece when shown and when hidden, and the current
// state between them with its transition value t (1 fully shown, 0 fully
// hidden). Windows of type 20 have no row. The table is the HUD's own static
// data, filled before the game starts; HudDescriptorsReset puts it back
// (tests, and the start of a run).
#include "vx2api/vxcore/vxtypes.h"

constexpr int kHudDescriptorRows = 20;
constexpr int kHudNoDescriptor = 20;

// One state of a descriptor: position (HUD camera units), rotation (angle
// units about x, y and z), the rate (transition units a second), scale,
// alpha and two values only the mission panel and the dialog rows use.
struct HUDState {
    f32 position[4];
    s32 rotation[3];
    f32 rate;
    f32 scale;
    f32 alpha;
    f32 value2;
    f32 value3;
};

struct HUDDescriptor {
    HUDState shown;
    HUDState hidden;  // its rate is the out-rate
    HUDState current;
    f32 t;
};

extern HUDDescriptor g_hudDescriptors[kHudDescriptorRows];

// Row type of the table, null for type 20 (and anything outside 0..19).
HUDDescriptor* HudDescriptorRow(int type);
void HudDescriptorsReset();
// Steps t by the rate of the show flag over dt and derives the current
// state: an eased blend between the halves, the halves themselves at the ends.
void HudDescriptorStep(HUDDescriptor* row, int show, f32 dt);
