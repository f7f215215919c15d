// missionargs: the readers of values in mission argument texts.
//
// A value follows its key after a few separators, blanks, '=' or ','; at
// most 16 are skipped, so a value further out reads as what stands at the
// seventeenth character. Numbers are the engine's plain decimals (VxAtoF:
// an optional minus, digits, an optional point and digits, no exponent).
#include "game/missions/base/missionargs.h"

#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

bool Separator(char c) { return c == ' ' || c == '\t' || c == '=' || c == ','; }

}  // namespace

void ArgReadFloatOrMax(const char* text, f32* out) {
    if (!out) return;
    if (!text) {
        *out = 0.0f;
        return;
    }
    for (int i = 0; i < MISSION_ARG_SKIP && Separator(*text); ++i) ++text;
    *out = VxStrNICmp(text, "max", 3) == 0 ? VX_FLT_MAX : (f32)VxAtoF(text);
}
