// Texture-animation scripts.
//
// Animated surfaces (flickering screens, blinking lights, scrolling signs)
// change a material's texture under a small script. Scripts are text files
// compiled once, at the game's one-time global initialisation, into 16-bit
// codes placed at a memory cursor; scene loading gives each animated
// material an instance that runs a script over the scene's table of texture
// ids and registers the scene's chain of entries here (64 registrations at
// most); every frame end advances all registered instances by the frame
// time, in units of 1/4096 s. A script may start at an entry when one of 32
// trigger bits goes on or off, and runs only while its script mask shares a
// bit with the game's current group mask.
//
// A script file is lines of keywords (the table below, in its order): "tex",
// "texr", "texadj" and "texadjr" set the texture index and end the frame;
// "wait" ends it for a time; "rate" sets the time each texture change adds;
// "goto", "gosub"/"ret", "btex" (a conditional jump on the index),
// "repeat"/"repend"/"untiltex" loops; "on" and "off" mark trigger entries,
// "label" or a word ending in ":" a label, "xdef" an external label that
// "xref" in another script restarts every instance at. Frame counts in a
// script are sixtieths of a second.
//
// Limits, each refused with a warning: 64 labels of 20 characters a script,
// 16 external labels a script and 64 names for all, 16 nested repeats and
// gosubs, 65535 code words, 31 characters of script name. At run time an
// instance trusts nothing of its code: a jump outside it, an unknown opcode,
// a texture index outside its table or more than 4096 codes in one frame
// stop it for the frame with a warning instead of reading past the code or
// spinning. Threads: a loader resets the module and registers the scenes it
// loads while the frame end (a loading screen's too) advances the registered
// instances, so the reset, registering, removing, the frame's walk and the
// words the walk reads (the step, the triggers, the mask, the seed) each
// hold the list guard (the display-list lock in the program); compiling
// writes only the loader's own memory and the script list the loader reads.
#include "vx2api/vx3d/vxtexanm.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "vx2api/gamelib/listman.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"

VxTexAnimState VxTexAnim;

namespace {

constexpr u32 kMaxCode = 65535;
constexpr int kPathSize = 256;
constexpr u32 kWordBytes = 2;

char g_externals[VX_TEXANIM_EXTERNALS][VX_TEXANIM_LABEL_SIZE];

u8* AlignUp(u8* p, u32 a) { return (u8*)(((uintptr_t)p + (a - 1)) & ~(uintptr_t)(a - 1)); }

// ---------------------------------------------------------------- compiler

struct Label {
    char name[VX_TEXANIM_LABEL_SIZE];
    s32 position;  // -1 until defined
};

struct Compiler {
    VxTexAnimScript* script;
    u32 capacity;  // code words that fit
    u32 count;
    bool full;
    Label labels[VX_TEXANIM_LABELS];
    int labelCount;
    VxFPar* parser;
};

void Emit(Compiler* c, u32 word) {
    if (c->count >= c->capacity) {
        if (!c->full) VX_WARNING("texture animation: script \"%s\" has no room for more code", c->parser->name);
        c->full = true;
        return;
    }
    VxTexAnimCode(c->script)[c->count++] = (u16)word;
}

int Word(Compiler* c, char* out, int size) {
    out[0] = 0;
    if (!VxFParGetWord(c->parser)) return 0;
    VxFParWordAnsi(c->parser, out, size);
    return 1;
}

// A frame count as time units: f / 60 x 4096, rounded down, held to a code word.
u32 Frames(Compiler* c, s32 frames) {
    if (frames < 0) frames = 0;
    const s64 units = (s64)frames * VX_TEXANIM_UNITS / 60;
    if (units > 0xFFFF) {
        VX_WARNING("texture animation: %d frames on line %d of %s is longer than 16 s, held there", frames,
                   c->parser->lineNumber, c->parser->name);
        return 0xFFFF;
    }
    return (u32)units;
}

// The number of a label, allocated at its first use; -1 when the table is full.
int LabelNumber(Compiler* c, const char* name) {
    for (int i = 0; i < c->labelCount; ++i)
        if (VxStrICmp(c->labels[i].name, name) == 0) return i;
    if (c->labelCount >= VX_TEXANIM_LABELS) {
        VX_WARNING("texture animation: more than %d labels in %s", VX_TEXANIM_LABELS, c->parser->name);
        return -1;
    }
    if (VxStrLen(name) >= VX_TEXANIM_LABEL_SIZE)
        VX_WARNING("texture animation: label \"%s\" in %s cut to %d characters", name, c->parser->name,
                   VX_TEXANIM_LABEL_SIZE - 1);
    Label& l = c->labels[c->labelCount];
    VxStrNCpy(l.name, name, VX_TEXANIM_LABEL_SIZE);
    l.position = -1;
    return c->labelCount++;
}

void DefineLabel(Compiler* c, const char* name) {
    const int n = LabelNumber(c, name);
    if (n < 0) return;
    if (c->labels[n].position >= 0)
        VX_WARNING("texture animation: label \"%s\" defined twice in %s", name, c->parser->name);
    c->labels[n].position = (s32)c->count;
}

// The label operand of a jump: its number until the end of the script.
void EmitLabel(Compiler* c) {
    char name[VX_FPAR_WORD_SIZE];
    if (!Word(c, name, sizeof name)) {
        VX_WARNING("texture animation: a jump without a label on line %d of %s", c->parser->lineNumber,
                   c->parser->name);
        Emit(c, 0xFFFF);
        return;
    }
    const int n = LabelNumber(c, name);
    Emit(c, n < 0 ? 0xFFFF : (u32)n);
}

u32 Comparison(Compiler* c) {
    char w[8];
    if (!Word(c, w, sizeof w)) return VX_TA_EQ;
    if (!std::strcmp(w, "<")) return VX_TA_LT;
    if (!std::strcmp(w, ">")) return VX_TA_GT;
    if (!std::strcmp(w, "<=")) return VX_TA_LE;
    if (!std::strcmp(w, ">=")) return VX_TA_GE;
    if (!std::strcmp(w, "!=") || !std::strcmp(w, "<>")) return VX_TA_NE;
    return VX_TA_EQ;
}

int ExternalIndex(const char* name) {
    for (u32 i = 0; i < VxTexAnim.externalLabelCount; ++i)
        if (VxStrICmp(g_externals[i], name) == 0) return (int)i;
    if (VxTexAnim.externalLabelCount >= VX_TEXANIM_EXTERNALS) {
        VX_WARNING("texture animation: more than %d external labels", VX_TEXANIM_EXTERNALS);
        return -1;
    }
    VxStrNCpy(g_externals[VxTexAnim.externalLabelCount], name, VX_TEXANIM_LABEL_SIZE);
    return (int)VxTexAnim.externalLabelCount++;
}

Compiler* Ctx(void* arg) { return static_cast<Compiler*>(arg); }
s32 Int(Compiler* c) { return VxFParGetInt(c->parser); }

void OnScriptMask(VxFPar*, void* a) { Ctx(a)->script->scriptMask = (u16)Int(Ctx(a)); }
void OnTex(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_TEX);
    Emit(Ctx(a), (u32)Int(Ctx(a)));
}
void OnTexr(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_TEXR);
    Emit(Ctx(a), (u32)Int(Ctx(a)));
}
void OnTexAdj(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_TEXADJ);
    for (int i = 0; i < 3; ++i) Emit(Ctx(a), (u32)Int(Ctx(a)));
}
void OnTexAdjR(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_TEXADJR);
    for (int i = 0; i < 4; ++i) Emit(Ctx(a), (u32)Int(Ctx(a)));
}
void TimePair(Compiler* c, u32 op) {
    Emit(c, op);
    const s32 time = Int(c);
    Emit(c, Frames(c, time));
    const s32 range = Int(c);
    Emit(c, Frames(c, range));
}
void OnWait(VxFPar*, void* a) { TimePair(Ctx(a), VX_TA_WAIT); }
void OnRate(VxFPar*, void* a) { TimePair(Ctx(a), VX_TA_RATE); }
void Entry(Compiler* c, bool on) {
    const s32 n = Int(c);
    if (n < 0 || n >= VX_TEXANIM_TRIGGERS) {
        VX_WARNING("texture animation: trigger %d outside 0 to 31 on line %d of %s", n, c->parser->lineNumber,
                   c->parser->name);
        return;
    }
    (on ? c->script->on : c->script->off)[n] = c->count;
    (on ? c->script->onMask : c->script->offMask) |= 1u << n;
}
void OnOn(VxFPar*, void* a) { Entry(Ctx(a), true); }
void OnOff(VxFPar*, void* a) { Entry(Ctx(a), false); }
void OnLabel(VxFPar*, void* a) {
    char name[VX_FPAR_WORD_SIZE];
    if (Word(Ctx(a), name, sizeof name)) DefineLabel(Ctx(a), name);
}
void OnGoto(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_GOTO);
    EmitLabel(Ctx(a));
}
void OnBtex(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_BTEX);
    Emit(Ctx(a), Comparison(Ctx(a)));
    Emit(Ctx(a), (u32)Int(Ctx(a)));
    EmitLabel(Ctx(a));
}
void OnGosub(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_GOSUB);
    EmitLabel(Ctx(a));
}
void OnRet(VxFPar*, void* a) { Emit(Ctx(a), VX_TA_RET); }
void OnRepeat(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_REPEAT);
    const s32 count = Int(Ctx(a));
    Emit(Ctx(a), count == 0 ? VX_TEXANIM_FOREVER : (u32)count);
    Emit(Ctx(a), (u32)Int(Ctx(a)));
}
void OnRepend(VxFPar*, void* a) { Emit(Ctx(a), VX_TA_REPEND); }
void OnUntilTex(VxFPar*, void* a) {
    Emit(Ctx(a), VX_TA_UNTILTEX);
    Emit(Ctx(a), Comparison(Ctx(a)));
    Emit(Ctx(a), (u32)Int(Ctx(a)));
}
void OnEnd(VxFPar*, void* a) { Emit(Ctx(a), VX_TA_END); }
void OnScriptName(VxFPar*, void* a) {
    char name[VX_FPAR_WORD_SIZE];
    if (!Word(Ctx(a), name, sizeof name)) return;
    if (VxStrLen(name) >= VX_TEXANIM_NAME_SIZE)
        VX_WARNING("texture animation: script name \"%s\" cut to %d characters", name, VX_TEXANIM_NAME_SIZE - 1);
    VxStrNCpy(Ctx(a)->script->name, name, VX_TEXANIM_NAME_SIZE);
}
void OnXdef(VxFPar*, void* a) {
    Compiler* c = Ctx(a);
    char name[VX_FPAR_WORD_SIZE];
    if (!Word(c, name, sizeof name)) return;
    if (c->script->externalCount >= VX_TEXANIM_XDEFS) {
        VX_WARNING("texture animation: more than %d external labels in %s", VX_TEXANIM_XDEFS, c->parser->name);
        return;
    }
    const int n = ExternalIndex(name);
    if (n < 0) return;
    c->script->externals[c->script->externalCount++] = VxTexAnimExternal{(u32)n, c->count};
}
void OnXref(VxFPar*, void* a) {
    Compiler* c = Ctx(a);
    char name[VX_FPAR_WORD_SIZE];
    if (!Word(c, name, sizeof name)) return;
    const int n = ExternalIndex(name);
    if (n < 0) return;
    Emit(c, VX_TA_XREF);
    Emit(c, (u32)n);
}

const VxFParCmd kKeywords[] = {
    {"scriptmask", OnScriptMask}, {"tex", OnTex},         {"texr", OnTexr},       {"texadj", OnTexAdj},
    {"texadjr", OnTexAdjR},       {"wait", OnWait},       {"rate", OnRate},       {"on", OnOn},
    {"off", OnOff},               {"label", OnLabel},     {"goto", OnGoto},       {"btex", OnBtex},
    {"gosub", OnGosub},           {"ret", OnRet},         {"repeat", OnRepeat},   {"repend", OnRepend},
    {"untiltex", OnUntilTex},     {"end", OnEnd},         {"scriptname", OnScriptName},
    {"xdef", OnXdef},             {"xref", OnXref},       {nullptr, nullptr},
};

// The words of each code, by opcode; 0 for opcodes the compiler never writes.
u32 CodeWords(u16 op) {
    switch (op) {
    case VX_TA_TEX: case VX_TA_TEXR: case VX_TA_GOTO: case VX_TA_GOSUB: case VX_TA_XREF: return 2;
    case VX_TA_TEXADJ: return 4;
    case VX_TA_TEXADJR: return 5;
    case VX_TA_WAIT: case VX_TA_RATE: case VX_TA_REPEAT: case VX_TA_UNTILTEX: return 3;
    case VX_TA_BTEX: return 4;
    case VX_TA_RET: case VX_TA_REPEND: case VX_TA_END: return 1;
    default: return 0;
    }
}

// Label operands become code positions; a label never defined sends the
// jump to the end of the code, where the instance stops.
void ResolveLabels(Compiler* c) {
    u16* code = VxTexAnimCode(c->script);
    for (u32 pc = 0; pc < c->count;) {
        const u16 op = code[pc];
        const u32 words = CodeWords(op);
        if (!words || pc + words > c->count) break;  // cut short by a full script
        const u32 at = op == VX_TA_BTEX ? pc + 3 : (op == VX_TA_GOTO || op == VX_TA_GOSUB) ? pc + 1 : 0;
        if (at) {
            const u16 n = code[at];
            if (n < c->labelCount && c->labels[n].position >= 0) {
                code[at] = (u16)c->labels[n].position;
            } else {
                VX_WARNING("texture animation: label \"%s\" of %s is never defined",
                           n < c->labelCount ? c->labels[n].name : "?", c->parser->name);
                code[at] = (u16)c->count;
            }
        }
        pc += words;
    }
}

// ---------------------------------------------------------------- running

u32 Random(u32 below) { return below ? VxRandPM(&VxTexAnim.seed) % below : 0; }

void Restart(VxTexAnimInstance* in, u32 position) {
    in->pc = position;
    in->timer = 0;
    in->gosubDepth = 0;
    in->repeatDepth = 0;
}

bool Compare(u32 kind, u32 index, u32 number) {
    switch (kind) {
    case VX_TA_LT: return index < number;
    case VX_TA_GT: return index > number;
    case VX_TA_LE: return index <= number;
    case VX_TA_GE: return index >= number;
    case VX_TA_NE: return index != number;
    default: return index == number;
    }
}

// The material shows the table's texture of the current index; layer 0 of
// its attribute block mirrors it, as the shaders bind it from there.
void ShowTexture(VxTexAnimInstance* in) {
    VxMaterial* m = in->material;
    if (!m || !in->textures) return;
    if (in->index >= in->textureCount) {
        VX_WARNING("texture animation: index %u outside a table of %u textures", in->index, in->textureCount);
        return;
    }
    m->texture = (s16)in->textures[in->index];
    m->attributes.layerTexture[0] = m->texture;
}

u32 Clamp(s32 v, s32 lo, s32 hi) { return (u32)(v < lo ? lo : v > hi ? hi : v); }

template <class Fn>
void ForEachInstance(Fn fn) {
    for (VxTexAnimNode* n = VxTexAnim.scenes; n; n = n->next)
        for (VxTexAnimEntry* e = (VxTexAnimEntry*)n->instances.Get(); e; e = e->next)
            if (VxTexAnimInstance* in = e->instance) fn(in);
}

void CrossReference(const VxTexAnimInstance* from, u32 name) {
    ForEachInstance([&](VxTexAnimInstance* in) {
        if (in == from || !in->script) return;
        const VxTexAnimScript* s = in->script;
        for (u32 i = 0; i < s->externalCount && i < (u32)VX_TEXANIM_XDEFS; ++i)
            if (s->externals[i].nameIndex == name) {
                Restart(in, s->externals[i].position);
                return;
            }
    });
}

// Runs codes until one ends the frame.
void Execute(VxTexAnimInstance* in) {
    const VxTexAnimScript* s = in->script;
    const u16* code = VxTexAnimCode(s);
    const u32 n = s->codeCount;
    for (int steps = 0; steps < VX_TEXANIM_STEPS; ++steps) {
        const u32 pc = in->pc;
        if (pc >= n) return;  // past the end: nothing more to run
        const u16 op = code[pc];
        const u32 words = CodeWords(op);
        if (!words || pc + words > n) {
            VX_WARNING("texture animation: \"%s\" meets code %u at %u", s->name, op, pc);
            return;
        }
        const u16* a = code + pc + 1;
        in->pc = pc + words;
        switch (op) {
        case VX_TA_TEX:
        case VX_TA_TEXR:
        case VX_TA_TEXADJ:
        case VX_TA_TEXADJR:
            if (op == VX_TA_TEX) in->index = a[0];
            if (op == VX_TA_TEXR) in->index = Random(a[0]);
            if (op == VX_TA_TEXADJ) in->index = Clamp((s32)in->index + (s16)a[0], (s16)a[1], (s16)a[2]);
            if (op == VX_TA_TEXADJR) {
                const s32 lo = (s16)a[0], hi = (s16)a[1];
                const s32 step = hi > lo ? lo + (s32)Random((u32)(hi - lo + 1)) : lo;
                in->index = Clamp((s32)in->index + step, (s16)a[2], (s16)a[3]);
            }
            ShowTexture(in);
            in->timer += in->rateBase + (s32)Random((u32)in->rateRandom);
            return;
        case VX_TA_WAIT:
            in->timer += (s32)a[0] + (s32)Random(a[1]);
            return;
        case VX_TA_RATE:
            in->rateBase = a[0];
            in->rateRandom = a[1];
            break;
        case VX_TA_GOTO:
            in->pc = a[0];
            break;
        case VX_TA_GOSUB:
            if (in->gosubDepth >= (u32)VX_TEXANIM_STACK) {
                VX_WARNING("texture animation: \"%s\" nests more than %d gosubs", s->name, VX_TEXANIM_STACK);
                in->pc = pc;
                return;
            }
            in->gosub[in->gosubDepth++] = in->pc;
            in->pc = a[0];
            break;
        case VX_TA_RET:
            if (!in->gosubDepth) {
                in->pc = pc;  // nothing to return to: stays here like "end"
                return;
            }
            in->pc = in->gosub[--in->gosubDepth];
            break;
        case VX_TA_BTEX:
            if (Compare(a[0], in->index, a[1])) in->pc = a[2];
            break;
        case VX_TA_REPEAT:
            if (in->repeatDepth >= (u32)VX_TEXANIM_STACK) {
                VX_WARNING("texture animation: \"%s\" nests more than %d repeats", s->name, VX_TEXANIM_STACK);
                in->pc = pc;
                return;
            }
            in->repeatCount[in->repeatDepth] = (u32)a[0] + Random(a[1]);
            in->repeatStart[in->repeatDepth] = in->pc;
            ++in->repeatDepth;
            break;
        case VX_TA_UNTILTEX:
        case VX_TA_REPEND: {
            if (!in->repeatDepth) break;
            const u32 top = in->repeatDepth - 1;
            const bool leave = op == VX_TA_UNTILTEX && Compare(a[0], in->index, a[1]);
            if (!leave && in->repeatCount[top] != 0) {
                --in->repeatCount[top];
                in->pc = in->repeatStart[top];
            } else {
                in->repeatDepth = top;
            }
            break;
        }
        case VX_TA_END:
            in->pc = pc;
            return;
        case VX_TA_XREF:
            CrossReference(in, a[0]);
            break;
        default:
            return;
        }
    }
    VX_WARNING("texture animation: \"%s\" ran %d codes without ending a frame", s->name, VX_TEXANIM_STEPS);
}

u32 LowestBit(u32 bits) { return (u32)__builtin_ctz(bits); }

}  // namespace

// ---------------------------------------------------------------- module

void VxTexAnimReset() {
    ListManGuardEnter();
    VxTexAnimState& s = VxTexAnim;
    s.scripts = nullptr;
    s.scenes = nullptr;
    s.externalLabelCount = 0;
    s.triggers = 0;
    s.triggersOn = 0;
    s.triggersOff = 0;
    s.seed = 0;
    for (int i = 0; i < VX_TEXANIM_NODES; ++i) {
        s.nodes[i].instances = nullptr;
        s.nodes[i].scene = nullptr;
        s.nodes[i].next = i + 1 < VX_TEXANIM_NODES ? &s.nodes[i + 1] : nullptr;
    }
    s.freeNodes = &s.nodes[0];
    // Every group runs until the game sets its mask.
    s.mask = 0xFFFF;
    s.step = 0;
    ListManGuardLeave();
}

VxTexAnimScript* VxTexAnimCompile(VxFileHandle handle, u8** cursor, const u8* limit) {
    if (!handle || !cursor || !*cursor) return nullptr;
    u8* saved = *cursor;
    VxTexAnimScript* s = (VxTexAnimScript*)AlignUp(*cursor, 4);
    const u32 header = (u32)sizeof(VxTexAnimScript);
    if (limit && ((const u8*)s > limit || (u64)(limit - (const u8*)s) < header)) {
        VX_WARNING("VxTexAnimCompile: no room for a script");
        return nullptr;
    }
    VxFPar* p = VxFParOpenHandle(handle);
    if (!p) return nullptr;
    std::memset(s, 0, header);
    for (u32& w : s->on) w = VX_TEXANIM_NONE;
    for (u32& w : s->off) w = VX_TEXANIM_NONE;
    s->scriptMask = 1;
    Compiler c;
    std::memset(&c, 0, sizeof c);
    c.script = s;
    c.parser = p;
    const u64 room = limit ? (u64)(limit - (const u8*)s - header) / kWordBytes : kMaxCode;
    c.capacity = (u32)(room < kMaxCode ? room : kMaxCode);
    VxFParPushCommands(p, kKeywords);
    while (VxFParGetLine(p)) {
        if (!VxFParGetWord(p)) continue;
        if (VxFParCommandArg(p, &c)) continue;
        char word[VX_FPAR_WORD_SIZE];
        VxFParWordAnsi(p, word, sizeof word);
        const int len = VxStrLen(word);
        if (len > 1 && word[len - 1] == ':') {
            // A label may lead the line's code: "top: tex 0".
            word[len - 1] = 0;
            DefineLabel(&c, word);
            if (VxFParGetWord(p) && !VxFParCommandArg(p, &c)) {
                VxFParWordAnsi(p, word, sizeof word);
                VX_WARNING("texture animation: \"%s\" on line %d of %s is no keyword", word, p->lineNumber, p->name);
            }
        } else {
            VX_WARNING("texture animation: \"%s\" on line %d of %s is no keyword", word, p->lineNumber, p->name);
        }
    }
    VxFParPopCommands(p);
    ResolveLabels(&c);
    VxFParRelease(p);
    s->codeCount = (u16)c.count;
    *cursor = (u8*)(VxTexAnimCode(s) + c.count);
    if (limit && *cursor > limit) {  // cannot happen: the capacity kept it inside
        *cursor = saved;
        return nullptr;
    }
    s->next = (VxTexAnimScript*)VxTexAnim.scripts;
    s->previous = nullptr;
    if (VxTexAnimScript* head = (VxTexAnimScript*)VxTexAnim.scripts) head->previous = s;
    VxTexAnim.scripts = s;
    return s;
}

VxTexAnimScript* VxTexAnimFindScript(const char* name) {
    if (!name) return nullptr;
    for (VxTexAnimScript* s = (VxTexAnimScript*)VxTexAnim.scripts; s; s = s->next)
        if (VxStrICmp(s->name, name) == 0) return s;
    return nullptr;
}

namespace {

// Compiles the scripts a list names: from the bundle when there is one,
// else each from the disc by the name its line gives.
void CompileList(VxFPar* list, VxPakFile* bundle, u8** cursor, const u8* limit) {
    while (VxFParGetLine(list)) {
        if (!VxFParGetWord(list)) continue;
        char name[kPathSize];
        VxFParWordAnsi(list, name, sizeof name);
        VxFileHandle h = 0;
        if (bundle) {
            const char* file = name;  // bundles name their items without folders
            for (const char* c = name; *c; ++c)
                if (*c == '\\' || *c == '/') file = c + 1;
            const int n = VxPakFileFindEntry(bundle, file);
            void* data = nullptr;
            u32 size = 0;
            if (n && VxPakFileGetEntry(bundle, n, &data, &size)) h = VxMemFileOpen(data, (int)size, VX_FILE_MODE_READ);
        } else {
            h = VxFileOpen(name, VX_FILE_MODE_READ);
        }
        if (!h) {
            VX_WARNING("VxTexAnimLoad: no script \"%s\"", name);
            continue;
        }
        VxTexAnimCompile(h, cursor, limit);
        VxFileClose(h);
    }
}

}  // namespace

void VxTexAnimLoad(const char* listName, u8** cursor, u8* limit) {
    if (!listName || !cursor || !*cursor || !limit || limit < *cursor) return;
    if (VxStrLen(listName) + 8 > kPathSize) {
        VX_WARNING("VxTexAnimLoad: list name too long");
        return;
    }
    char pak[kPathSize];
    VxStrCpy(pak, listName);
    char* dot = VxStrRChr(pak, '.');
    if (dot && !VxStrChr(dot, '\\') && !VxStrChr(dot, '/')) *dot = 0;
    VxStrCat(pak, ".pak");
    if (!VxFileExists(pak)) return;
    // The bundle goes at the top of the free memory, the scripts below it.
    const s64 size = VxFileSize(pak);
    VxPakFile* bundle = nullptr;
    u8* top = limit;
    if (size > 0 && size < limit - *cursor) {
        u8* at = (u8*)((uintptr_t)(limit - size) & ~(uintptr_t)15);
        if (at >= *cursor) {
            u8* c = at;
            bundle = VxPakFileLoad(pak, &c, limit, 16);
            if (bundle) top = at;
        }
    }
    if (bundle) {
        char list[kPathSize];
        VxFileBaseName(list, listName);  // without folders and extension
        VxStrCat(list, ".cfg");
        const int n = VxPakFileFindEntry(bundle, list);
        void* data = nullptr;
        u32 bytes = 0;
        VxFileHandle h = n && VxPakFileGetEntry(bundle, n, &data, &bytes)
                             ? VxMemFileOpen(data, (int)bytes, VX_FILE_MODE_READ)
                             : 0;
        VxFPar* p = h ? VxFParOpenHandle(h) : nullptr;
        if (p) {
            CompileList(p, bundle, cursor, top);
            VxFParClose(p);
        } else {
            if (h) VxFileClose(h);
            VX_WARNING("VxTexAnimLoad: \"%s\" holds no list \"%s\"", pak, list);
        }
    } else if (VxFPar* p = VxFParOpen(listName)) {
        CompileList(p, nullptr, cursor, limit);
        VxFParClose(p);
    } else {
        // A bundle that is there and refused, with no list to fall back on.
        VX_WARNING("VxTexAnimLoad: \"%s\" cannot be loaded as a bundle and no list \"%s\" stands beside it; "
                   "no texture animation runs",
                   pak, listName);
    }
    u8* aligned = AlignUp(*cursor, 16);
    *cursor = aligned <= limit ? aligned : limit;
}

VxTexAnimInstance* VxTexAnimCreateInstance(u8** cursor, VxMaterial* material, const u16* textures, u32 count,
                                           const VxTexAnimScript* script) {
    VxTexAnimInstance* in;
    u16 flags = 0;
    if (cursor && *cursor) {
        in = (VxTexAnimInstance*)AlignUp(*cursor, 4);
        *cursor = (u8*)(in + 1);
    } else {
        in = (VxTexAnimInstance*)VxMemAlloc(sizeof *in, "vxtexanm", __LINE__);
        if (!in) return nullptr;
        flags = VX_TA_OWNS_MEMORY;
    }
    std::memset(in, 0, sizeof *in);
    in->script = script;
    in->material = material;
    in->textures = textures;
    in->textureCount = (u16)(count > 0xFFFF ? 0xFFFF : count);
    in->flags = flags;
    return in;
}

void VxTexAnimSetTriggers(u32 bits) {
    ListManGuardEnter();
    VxTexAnimState& s = VxTexAnim;
    s.triggersOn |= bits & ~s.triggers;
    s.triggersOff |= ~bits & s.triggers;
    s.triggers = bits;
    ListManGuardLeave();
}

void VxTexAnimSetMask(u16 mask) {
    ListManGuardEnter();
    VxTexAnim.mask = mask;
    ListManGuardLeave();
}

void VxTexAnimRun(VxTexAnimInstance* in) {
    if (!in || !in->script) return;
    const VxTexAnimScript* s = in->script;
    if (!(s->scriptMask & VxTexAnim.mask)) return;
    const u32 off = VxTexAnim.triggersOff & s->offMask;
    if (off) Restart(in, s->off[LowestBit(off)]);
    const u32 on = VxTexAnim.triggersOn & s->onMask;
    if (on) Restart(in, s->on[LowestBit(on)]);
    in->timer -= VxTexAnim.step;
    if (in->timer > 0) return;
    Execute(in);
    if (in->timer < 0) in->timer = 0;
}

void VxTexAnimUpdate(f32 frameTime) {
    ListManGuardEnter();
    VxTexAnim.step = (s32)(frameTime * (f32)VX_TEXANIM_UNITS);
    ForEachInstance([](VxTexAnimInstance* in) { VxTexAnimRun(in); });
    // Each change of a trigger starts its entries once.
    VxTexAnim.triggersOn = 0;
    VxTexAnim.triggersOff = 0;
    ListManGuardLeave();
}

int VxTexAnimAddScene(VxTexAnimEntry* entries, void* scene) {
    if (!entries) return 0;
    ListManGuardEnter();
    VxTexAnimNode* n = VxTexAnim.freeNodes;
    if (n) {
        VxTexAnim.freeNodes = n->next;
        n->instances = entries;
        n->scene = scene;
        n->next = VxTexAnim.scenes;
        VxTexAnim.scenes = n;
    }
    ListManGuardLeave();
    if (!n) VX_WARNING("VxTexAnimAddScene: all %d registrations taken: this scene's textures do not animate",
                       VX_TEXANIM_NODES);
    return n ? 1 : 0;
}

void VxTexAnimRemoveScene(VxTexAnimEntry* entries) {
    if (!entries) return;
    ListManGuardEnter();
    VxTexAnimNode* previous = nullptr;
    VxTexAnimNode* n = VxTexAnim.scenes;
    while (n && n->instances.Get() != entries) {
        previous = n;
        n = n->next;
    }
    if (n) {
        if (previous)
            previous->next = n->next.Get();
        else
            VxTexAnim.scenes = n->next;
        n->instances = nullptr;
        n->scene = nullptr;
        n->next = VxTexAnim.freeNodes;
        VxTexAnim.freeNodes = n;
    }
    ListManGuardLeave();
    // Instances in engine blocks go with their scene.
    for (VxTexAnimEntry* e = entries; e; e = e->next) {
        VxTexAnimInstance* in = e->instance;
        if (in && (in->flags & VX_TA_OWNS_MEMORY)) {
            VxMemFree(in, "vxtexanm", __LINE__);
            e->instance = nullptr;
        }
    }
}
