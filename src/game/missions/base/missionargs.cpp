// missionargs: the readers of values in mission argument texts.
//
// A value follows its key after a few separators, blanks, '=' or ','; at
// most 16 are skipped, so a value further out reads as what stands at the
// seventeenth character. Numbers are the engine's plain decimals (VxAtoF:
// an optional minus, digits, an optional point and digits, no exponent).
#include "game/missions/base/missionargs.h"

#include "game/missions/base/nameliteral.h"

#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxvec.h"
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

const char* ArgReadFloatList(const char* text, f32* out) {
    if (!text) {
        if (out) *out = 0.0f;
        return text;
    }
    for (int i = 0; i < MISSION_ARG_SKIP && Separator(*text); ++i) ++text;
    if (out) *out = (f32)VxAtoF(text);
    // The number ends at the next separator; a longer word is cut at 16.
    for (int i = 0; i < MISSION_ARG_SKIP && *text && *text != ' ' && *text != ','; ++i) ++text;
    return text;
}

void ArgReadVector(const char* text, VuVec* out) {
    if (!out) return;
    f32 v[3] = {};
    for (f32& c : v) text = ArgReadFloatList(text, &c);
    out->x = v[0];
    out->y = v[1];
    out->z = v[2];
    out->w = 1.0f;
}

namespace {

// The text after the key (case-blind) and up to 16 blanks or '='; the text
// itself without a key; null when the key is not found.
const char* AfterKey(const char* text, const char* key) {
    if (!text) return nullptr;
    if (key) {
        const int n = (int)VxStrLen(key);
        const char* at = nullptr;
        for (const char* p = text; *p; ++p)
            if (VxStrNICmp(p, key, n) == 0) {
                at = p;
                break;
            }
        if (!at) return nullptr;
        text = at + n;
    }
    for (int i = 0; i < MISSION_ARG_SKIP && Blank(*text); ++i) ++text;
    return text;
}

}  // namespace

bool ArgFindFloat(const char* text, const char* key, f32* out) {
    const char* v = AfterKey(text, key);
    if (!v) return false;
    if (out) *out = (f32)VxAtoF(v);
    return true;
}

bool ArgFindString(const char* text, const char* key, char* out, int size) {
    if (!out || size < 1) return false;
    out[0] = 0;
    if (!key) return false;
    const char* v = AfterKey(text, key);
    if (!v) return false;
    VxStrNCpy(out, v, size);
    return true;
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

f32 ArgFloat(const char* text) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(text, &v);
    return v;
}
