// The value syntax of GUI script lines: words, integers, floats and colours,
// each read from the parser's next word, and the Define names that stand
// for values while a script loads (at most 100, of up to 15 characters; a
// later Define of a name changes its value). Every keyword reader uses
// these, the window parts' readers as well, so they sit below the script
// reader and the manager. The reader clears the names at each load.
#include "gameapi/gui/guiwords.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr f32 kGuiValueMax = 3.0e38f;

struct Define {
    char name[kGuiDefineNameMax + 1];
    f32 value;
};

Define g_defines[kGuiDefinesMax];
int g_defineCount;

}  // namespace

void GuiDefinesClear() { g_defineCount = 0; }

void GuiDefineSet(const char* name, f32 value) {
    if (!name[0] || VxStrLen(name) > kGuiDefineNameMax) return;
    for (int i = 0; i < g_defineCount; ++i)
        if (VxStrICmp(g_defines[i].name, name) == 0) {
            g_defines[i].value = value;
            return;
        }
    if (g_defineCount >= kGuiDefinesMax) return;
    Define& d = g_defines[g_defineCount++];
    VxStrCpy(d.name, name);
    d.value = value;
}

// ---------------------------------------------------------------- values

int GuiReadWord(VxFPar* parser, char* out, int size) {
    if (!out || size < 1) return 0;
    out[0] = 0;
    if (!parser || !VxFParGetWord(parser)) return 0;
    return VxFParWordAnsi(parser, out, size);
}

s32 GuiValueInt(const char* word) {
    if (!word || !word[0]) return 0;
    for (int i = 0; i < g_defineCount; ++i)
        if (VxStrICmp(g_defines[i].name, word) == 0 && g_defines[i].value != 0.0f) {
            f32 v = g_defines[i].value;
            if (!(v == v)) return 0;
            if (v >= 2147483647.0f) return 2147483647;
            if (v <= -2147483648.0f) return (s32)0x80000000u;
            return (s32)v;
        }
    return VxAtoI(word);
}

f32 GuiValueFloat(const char* word) {
    if (!word || !word[0]) return 0.0f;
    for (int i = 0; i < g_defineCount; ++i)
        if (VxStrICmp(g_defines[i].name, word) == 0 && g_defines[i].value != 0.0f)
            return g_defines[i].value;
    // Long digit runs overflow the reader's double; values stay finite.
    double v = VxAtoF(word);
    if (!(v == v)) return 0.0f;
    if (v > kGuiValueMax) return kGuiValueMax;
    if (v < -kGuiValueMax) return -kGuiValueMax;
    return (f32)v;
}

s32 GuiReadInt(VxFPar* parser) {
    char word[kGuiWordSize];
    GuiReadWord(parser, word, sizeof word);
    return GuiValueInt(word);
}

f32 GuiReadFloat(VxFPar* parser) {
    char word[kGuiWordSize];
    GuiReadWord(parser, word, sizeof word);
    return GuiValueFloat(word);
}

u32 GuiReadColour(VxFPar* parser) {
    u32 c = 0;
    for (int i = 0; i < 4; ++i) c |= ((u32)GuiReadInt(parser) & 0xFFu) << (8 * i);
    return c;
}

int GuiCopyDataName(char* field, int size, const char* name, const char* what) {
    if (!field || size < 1) return 0;
    field[0] = 0;
    if (!name || !name[0]) return 0;
    if (VxStrLen(name) >= size) {
        VX_WARNING("GUI: %s name too long (%d characters at most): %.64s", what, size - 1, name);
        return 0;
    }
    // The file layer's own resolution decides whether the name stays inside
    // the data folder; it warns when it refuses.
    char resolved[VX_FILE_NAME_MAX];
    if (!VxHostTranslateName(VxFileGetHostDevice(), resolved, name, sizeof resolved)) return 0;
    VxStrCpy(field, name);
    return 1;
}
