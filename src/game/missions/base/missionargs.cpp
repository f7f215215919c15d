// missionargs: the readers of values in mission argument texts.
//
// A value follows its key after a few separators, blanks, '=' or ','; at
// most 16 are skipped, so a value further out reads as what stands at the
// seventeenth character. Numbers are the engine's plain decimals (VxAtoF:
// an optional minus, digits, an optional point and digits, no exponent).
#include "game/missions/base/missionargs.h"

#include "game/missions/base/nameliteral.h"

#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

bool Separator(char c) { return c == ' ' || c == '\t' || c == '=' || c == ','; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '='; }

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

void ArgCopyString(const char* text, char* out, int size) {
    if (!out || size < 2) return;
    out[0] = 0;
    if (!text) return;
    for (int i = 0; i < MISSION_ARG_SKIP && Blank(*text); ++i) ++text;
    // One character fewer than the buffer holds, as the stored texts expect.
    VxStrNCpy(out, text, size - 1);
}

const char* ArgValueAfterLiteral(const char* text) {
    if (!text) return "";
    // Every '@' the scripts carry has its four hash bytes (the pre-pass drops
    // any other), and they may hold a zero: the value starts after all five.
    return text[0] == NAME_LITERAL_MARK ? text + NAME_LITERAL_SIZE : text;
}
