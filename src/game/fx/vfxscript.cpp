// VFX script files.
//
// Every sequence comes from one text file, "VFX.cfg", read once a run when
// the effects manager is made, and written back by the VFX Editor's "Save
// VFX". It is a list of blocks in the keyword-line language of the engine's
// parser: Begin name ... End, and between them lines that add a key at the
// current time and matrix (Particle, PART, SFX, VFX, Cutscene, Special,
// Param, Callback) or change the reading state (Wait, WaitUntil, Move,
// MoveTo, Matrix, Flags). Keywords match without regard to case; an unknown
// line is skipped; a block whose sequence exists already is skipped whole;
// key lines past a sequence's 32nd are skipped. Numbers left off the end of
// a line read as 0, as the file's own usage lines show them.
//
// The reader refuses nothing the format allows: a Begin inside a block
// starts the next sequence (the open one keeps what it has), a NUL or the
// end of the file may close the text inside a block, and a number word is
// converted as the parser converts it (decimal digits with an optional
// point and no exponent, a leading number before letters, hex after "$" or
// "0x"). A word that is not a plain number, and a number too large for a
// float, are odd: one warning names the file and the line, the parser's
// value (0 for one too large) is used and the read goes on. Only tables
// that do not fit the memory refuse the file, leaving nothing behind: no
// sequence, no string-pool copy, no cut-scene name or object handle of it.
//
// Memory: while reading, full-capacity tables (150 sequences, 32 keys each,
// 350 animation records) are carved from the top of the free memory; then
// what is kept moves down to the cursor, in the order of its addresses, so
// that no move overwrites a table not yet moved: all of it after an
// editable read (the editor may add), else exactly what was read.
//
// The writer lays the sequences out fully explicit (an absolute time and a
// full matrix before every key), two decimals (one for turns), lines ending
// in CR LF, staged through a memory file and written through the atomic
// writer; the old file is first copied to "name.bak". A sequence name that
// the parser would split (a blank, a comma, a semicolon) is written in
// quotes, so that it reads back whole.
#include "game/fx/vfxscript.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/shell/worldhooks.h"
#include "gameapi/edtools/eduifile.h"
#include "gameapi/particle/vxparticle.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr uintptr_t kAlign = 16;
constexpr int kLineSize = 1024;
constexpr f32 kLengthPad = 0.01f;

u8* AlignUp(u8* p) { return (u8*)(((uintptr_t)p + kAlign - 1) & ~(kAlign - 1)); }
u8* AlignDown(u8* p) { return (u8*)((uintptr_t)p & ~(kAlign - 1)); }

// ---- reading -----------------------------------------------------------

struct Reader {
    VfxSequence* current;   // where keys go; null outside a block
    VuMtx matrix;           // the key matrix
    s32 keyFlags;
    const char* file;
    bool warned;            // one warning for the odd numbers of a file
    const char* damage;     // why the file is refused, null while sound
    int damageLine;
};

// The temporary tables at the top of the free memory.
struct Carve {
    u8* top;
    uintptr_t remaining;
    void* Take(uintptr_t size) {
        if (remaining <= size + kAlign - 1) return nullptr;
        top = AlignDown(top - size);
        remaining -= size + kAlign - 1;
        return top;
    }
};

void Odd(VxFPar* p, Reader* r, const char* word, const char* why) {
    if (r->warned) return;
    r->warned = true;
    VX_WARNING("VFX: %s line %d: \"%s\" %s", r->file, p->lineNumber + 1, word, why);
}

// The next word into out (empty when the line has no more).
void Word(VxFPar* p, char* out, int size) {
    out[0] = 0;
    if (VxFParGetWord(p) > 0) VxFParWordAnsi(p, out, size);
}

bool IsNumber(const char* t, bool integer) {
    if (integer && (t[0] == '$' || (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')))) {
        const char* h = t[0] == '$' ? t + 1 : t + 2;
        if (!*h) return false;
        for (; *h; ++h)
            if (!((*h >= '0' && *h <= '9') || (*h >= 'a' && *h <= 'f') || (*h >= 'A' && *h <= 'F'))) return false;
        return true;
    }
    if (*t == '-') ++t;
    int digits = 0, points = 0;
    for (; *t; ++t) {
        if (*t >= '0' && *t <= '9') ++digits;
        else if (*t == '.' && ++points == 1) continue;
        else return false;
    }
    return digits > 0;
}

// The next number of the line, as the parser converts it: 0 when the line
// has no more; an odd word is warned of.
f32 Float(VxFPar* p, Reader* r) {
    char text[VX_FPAR_NUMBER_MAX + 1];
    if (VxFParGetWord(p) <= 0) return 0.0f;
    VxFParWordAnsi(p, text, (int)sizeof text);
    VxFParUngetWord(p);
    const f32 v = VxFParGetFloat(p);
    if (!std::isfinite(v)) {
        Odd(p, r, text, "is too large for a number: 0 is used");
        return 0.0f;
    }
    if (!IsNumber(text, false)) Odd(p, r, text, "is not a plain number: its leading number is used");
    return v;
}

s32 Int(VxFPar* p, Reader* r) {
    char text[VX_FPAR_NUMBER_MAX + 1];
    if (VxFParGetWord(p) <= 0) return 0;
    VxFParWordAnsi(p, text, (int)sizeof text);
    if (!IsNumber(text, true)) Odd(p, r, text, "is not a plain whole number: its leading number is used");
    VxFParUngetWord(p);
    return VxFParGetInt(p);
}

Reader* R(void* arg) { return static_cast<Reader*>(arg); }

// The key a key line fills, or null when the line is to be skipped.
VfxKey* KeySlot(Reader* r) {
    VfxSequence* q = r->current;
    if (!q || !q->keys || q->keyCount >= VFX_MAX_KEYS) return nullptr;
    return &q->keys[q->keyCount];
}

void Commit(Reader* r, VfxKey* k, s8 kind, bool placed) {
    VfxSequence* q = r->current;
    k->kind = kind;
    k->time = q->time;
    k->matrix = placed ? r->matrix : VxMtxIdentity;
    k->flags = (u8)r->keyFlags;
    ++q->keyCount;
    r->keyFlags = 0;
}

void StoreName(VfxKey* k, const char* name) { k->storedName = VfxStringPoolAdd(name); }

void OnBegin(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    r->current = VfxSequenceCreate(name);
    r->matrix = VxMtxIdentity;
}

void OnEnd(VxFPar*, void* arg) {
    Reader* r = R(arg);
    VfxSequence* q = r->current;
    if (!q) return;
    f32 latest = 0.0f;
    for (int i = 0; q->keys && i < q->keyCount; ++i)
        if (q->keys[i].time > latest) latest = q->keys[i].time;
    q->time = latest + kLengthPad;
    r->current = nullptr;
}

// A sum that no float holds leaves the value as it was.
void Add(VxFPar* p, Reader* r, f32* to, f32 v) {
    if (std::isfinite(*to + v))
        *to += v;
    else
        Odd(p, r, "+", "makes a sum too large for a number: the sum is not taken");
}

void OnWait(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    if (!r->current) return;
    Add(p, r, &r->current->time, Float(p, r));
}

void OnWaitUntil(VxFPar* p, void* arg) {
    if (R(arg)->current) R(arg)->current->time = Float(p, R(arg));
}

void OnMove(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    if (!r->current) return;
    for (int i = 0; i < 3; ++i) {
        Add(p, r, &r->matrix.m[12 + i], Float(p, r));
    }
}

void OnMoveTo(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    if (!r->current) return;
    for (int i = 0; i < 3; ++i) r->matrix.m[12 + i] = Float(p, r);
}

void OnMatrix(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    if (!r->current) return;
    for (f32& v : r->matrix.m) v = Float(p, r);
}

void OnFlags(VxFPar* p, void* arg) {
    if (R(arg)->current) R(arg)->keyFlags = Int(p, R(arg));
}

void OnParticle(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    const s32 shots = Int(p, r), priority = Int(p, r);
    k->item.index = VxParticleTypeFindInSet(name, 0);
    if (k->item.index == -1) StoreName(k, name);
    k->valueA = shots < 1 ? 1.0f : (f32)shots;
    k->priority = priority >= 1 ? priority : (s32)VxParticlePriorityOfType(k->item.index);
    Commit(r, k, VFX_KEY_PARTICLE, true);
}

void OnPart(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    const s32 shots = Int(p, r);
    k->item.index = g_shellWorld.partTypeFind ? g_shellWorld.partTypeFind(name) : -1;
    if (k->item.index == -1) StoreName(k, name);
    k->valueA = shots < 1 ? 1.0f : (f32)shots;
    Commit(r, k, VFX_KEY_PART, true);
}

void OnSfx(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    k->item.index = AudioFindSound(name);
    if (k->item.index == -1) StoreName(k, name);
    k->valueA = Float(p, r);
    Commit(r, k, VFX_KEY_SFX, true);
}

void OnVfx(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    const s32 index = Int(p, r);
    const s32 found = VfxFind(name);
    k->item.index = found >= 0 ? found : index;
    k->valueA = 0.0f;
    Commit(r, k, VFX_KEY_VFX, true);
}

// Param and Callback lines: read only while the game offers their kind; an
// item it does not offer keeps its name to be written back.
template <typename V>
void OnOffered(VxFPar* p, Reader* r, const VfxOffers<V>& offers, V VfxKeyItem::*item, s8 kind) {
    if (!offers.Offered()) return;
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    k->valueA = Float(p, r);
    k->item.*item = offers.ValueOf(name);
    if (!(k->item.*item)) StoreName(k, name);
    Commit(r, k, kind, false);
}

void OnParam(VxFPar* p, void* arg) { OnOffered(p, R(arg), VfxOfferedParams(), &VfxKeyItem::param, VFX_KEY_PARAM); }

void OnCallback(VxFPar* p, void* arg) {
    OnOffered(p, R(arg), VfxOfferedCallbacks(), &VfxKeyItem::callback, VFX_KEY_CALLBACK);
}

void OnCutscene(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VX_FPAR_WORD_SIZE];
    Word(p, name, (int)sizeof name);
    const f32 rate = Float(p, r);
    k->fadeIn = Float(p, r);
    k->fadeOut = Float(p, r);
    const f32 alpha = Float(p, r);
    k->item.cutscene = VfxOfferedCutscenes().ValueOf(name);
    k->cutsceneName = VfxCutsceneNameAdd(name);
    k->valueA = rate == 0.0f ? 30.0f : rate;
    k->alpha = alpha == 0.0f ? 1.0f : alpha;
    Commit(r, k, VFX_KEY_CUTSCENE, true);
}

void OnSpecial(VxFPar* p, void* arg) {
    Reader* r = R(arg);
    VfxKey* k = KeySlot(r);
    if (!k) return;
    char name[VFX_SPECIAL_NAME_KEPT + 1];
    Word(p, name, (int)sizeof name);
    k->valueA = Float(p, r);
    k->fadeIn = Float(p, r);
    k->fadeOut = Float(p, r);
    k->alpha = Float(p, r);
    VxHSpecial* handle = nullptr;
    VfxSpecialAnim* anim = nullptr;
    VfxSpecialResolve(name, &handle, &anim);
    k->item.special = handle;
    if (!VxSpecialExists(handle)) StoreName(k, name);
    if (anim) {
        std::memset(anim, 0, sizeof *anim);
        f32* values = &anim->scaleFrom;
        for (int i = 0; i < VFX_ANIM_FLOATS; ++i) values[i] = Float(p, r);
        anim->animType = Int(p, r);
        for (f32* v : {&anim->scaleFrom, &anim->scaleTo, &anim->scaleXFrom, &anim->scaleXTo, &anim->scaleYFrom,
                       &anim->scaleYTo, &anim->scaleZFrom, &anim->scaleZTo})
            if (*v == 0.0f) *v = 1.0f;
    }
    k->anim = anim;
    if (k->valueA == 0.0f) k->valueA = 1.0f;
    if (k->alpha == 0.0f) k->alpha = 1.0f;
    Commit(r, k, VFX_KEY_SPECIAL, true);
    VfxKeyCheckScreenCopy(k);
}

const VxFParCmd kKeywords[] = {
    {"Begin", OnBegin},       {"End", OnEnd},           {"Wait", OnWait},       {"WaitUntil", OnWaitUntil},
    {"Move", OnMove},         {"MoveTo", OnMoveTo},     {"Matrix", OnMatrix},   {"Flags", OnFlags},
    {"Particle", OnParticle}, {"PART", OnPart},         {"SFX", OnSfx},         {"VFX", OnVfx},
    {"Param", OnParam},       {"Cutscene", OnCutscene}, {"Special", OnSpecial}, {"Callback", OnCallback},
    {nullptr, nullptr},
};

// Moves a block down to the cursor when it fits; its new place, or null.
void* MoveDown(u8** cursor, uintptr_t* remaining, const void* from, uintptr_t size) {
    if (size + kAlign - 1 >= *remaining) return nullptr;
    u8* to = AlignUp(*cursor);
    if (size) std::memmove(to, from, size);
    *cursor = to + size;
    *remaining -= size + kAlign - 1;
    return to;
}

// What the tables keep, moved down from the top in the order of their
// addresses (the animation pool lowest, then the key arrays from the last
// sequence's, then the sequence table): each lands at or below where it
// was, and past the end of everything moved before it.
bool Compact(VfxState* s, u8** cursor, u8* end, bool editable, VfxSequence* table, u8* animBlock,
             VfxKey* const* arrays) {
    uintptr_t remaining = end > *cursor ? (uintptr_t)(end - *cursor) : 0;
    u8* c = *cursor;
    intptr_t animShift = 0;
    VfxSpecialAnim* anims = nullptr;
    if (animBlock) {
        const uintptr_t n = editable ? VFX_SPECIAL_ANIMS : (uintptr_t)s->animCount;
        anims = static_cast<VfxSpecialAnim*>(MoveDown(&c, &remaining, animBlock, n * sizeof(VfxSpecialAnim)));
        if (!anims) return false;
        animShift = reinterpret_cast<u8*>(anims) - animBlock;
    }
    const int kept = editable ? VFX_MAX_SEQUENCES : s->sequenceCount;
    for (int i = kept - 1; i >= 0; --i) {
        VfxSequence& q = table[i];
        if (!arrays[i]) continue;
        const uintptr_t n = editable ? VFX_MAX_KEYS : (uintptr_t)q.keyCount;
        VfxKey* moved = static_cast<VfxKey*>(MoveDown(&c, &remaining, arrays[i], n * sizeof(VfxKey)));
        if (!moved) return false;
        q.keys = moved;
        for (int k = 0; k < q.keyCount; ++k)
            if (moved[k].kind == VFX_KEY_SPECIAL && moved[k].anim)
                moved[k].anim = reinterpret_cast<VfxSpecialAnim*>(reinterpret_cast<u8*>(moved[k].anim) + animShift);
    }
    const uintptr_t n = editable ? VFX_MAX_SEQUENCES : (uintptr_t)s->sequenceCount;
    VfxSequence* sequences = static_cast<VfxSequence*>(MoveDown(&c, &remaining, table, n * sizeof(VfxSequence)));
    if (!sequences) return false;
    s->sequences = sequences;
    s->anims = anims;
    s->sequenceCapacity = (s16)n;
    s->animCapacity = anims ? (s16)(editable ? VFX_SPECIAL_ANIMS : s->animCount) : 0;
    *cursor = c;
    return true;
}

// ---- writing -----------------------------------------------------------

u8 g_staging[VFX_SCRIPT_STAGING_SIZE];

struct Writer {
    VxFileHandle target;
    VxFileHandle staging;
    bool ok;
};

void Put(Writer* w, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(Writer* w, const char* format, ...) {
    if (!w->ok) return;
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const int length = n < 0 ? 0 : n >= (int)sizeof line ? (int)sizeof line - 1 : n;
    if (VxFileWrite(w->staging, line, length) != length) w->ok = false;
}

bool Flush(Writer* w) {
    if (!w->ok) return false;
    const int n = (int)VxFileTell(w->staging);
    VxFileClose(w->staging);
    w->staging = 0;
    if (n > 0 && VxFileWrite(w->target, g_staging, n) != n) w->ok = false;
    return w->ok;
}

bool Reopen(Writer* w) {
    w->staging = VxMemFileOpen(g_staging, (int)sizeof g_staging, VX_MEMFILE_WRITE);
    if (!w->staging) w->ok = false;
    return w->ok;
}

// A name the parser reads as one word as it stands; another goes in quotes.
bool PlainWord(const char* name) {
    for (const char* c = name; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == ',' || *c == ';' || *c == '"') return false;
    return name[0] != 0;
}

// A count or a rate as the file prints it: whole, and inside an int.
int Whole(f32 v) {
    if (!(v > -2147483520.0f)) return v != v ? 0 : -2147483520;
    if (v > 2147483520.0f) return 2147483520;
    return (int)v;
}

void WriteKey(Writer* w, const VfxKey& k) {
    Put(w, "\tWaitUntil\t%.02f\r\n", (double)k.time);
    const f32* m = k.matrix.m;
    Put(w,
        "\tMatrix\t\t%.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f "
        "%.02f \r\n",
        (double)m[0], (double)m[1], (double)m[2], (double)m[3], (double)m[4], (double)m[5], (double)m[6],
        (double)m[7], (double)m[8], (double)m[9], (double)m[10], (double)m[11], (double)m[12], (double)m[13],
        (double)m[14], (double)m[15]);
    if (k.flags) Put(w, "\tFlags\t%d\r\n", (int)(s8)k.flags);
    const char* item = VfxKeyItemName(&k);
    const char* name = item ? item : "";
    switch (k.kind) {
    case VFX_KEY_PARTICLE: Put(w, "\tParticle\t\"%s\"\t%d\t%d\r\n", name, Whole(k.valueA), (int)k.priority); break;
    case VFX_KEY_PART: Put(w, "\tPART\t\"%s\"\t%d\r\n", name, Whole(k.valueA)); break;
    case VFX_KEY_SFX: Put(w, "\tSfx\t\t\"%s\"\t%.02f\r\n", name, (double)k.valueA); break;
    case VFX_KEY_VFX: Put(w, "\tVfx\t\t\"%s\"\t%d\r\n", name, (int)k.item.index); break;
    case VFX_KEY_CUTSCENE: {
        const char* c = VfxCutsceneNameGet(k.cutsceneName);
        Put(w, "\tCutscene\t\"%s\"\t%d %.02f %.02f %.02f\r\n", c ? c : "", Whole(k.valueA), (double)k.fadeIn,
            (double)k.fadeOut, (double)k.alpha);
        break;
    }
    case VFX_KEY_SPECIAL: {
        Put(w, "\tSpecial\t\"%s\"\t%.02f %.02f %.02f %.02f", name, (double)k.valueA, (double)k.fadeIn,
            (double)k.fadeOut, (double)k.alpha);
        const VfxSpecialAnim* a = k.anim;
        if (a)
            Put(w,
                " %.02f %.02f %.01f %.01f %.01f %.01f %.01f %.01f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f "
                "%.02f %.02f %.02f %.02f %d\r\n",
                (double)a->scaleFrom, (double)a->scaleTo, (double)a->rotXFrom, (double)a->rotXTo, (double)a->rotYFrom,
                (double)a->rotYTo, (double)a->rotZFrom, (double)a->rotZTo, (double)a->moveXFrom, (double)a->moveXTo,
                (double)a->moveYFrom, (double)a->moveYTo, (double)a->moveZFrom, (double)a->moveZTo,
                (double)a->scaleXFrom, (double)a->scaleXTo, (double)a->scaleYFrom, (double)a->scaleYTo,
                (double)a->scaleZFrom, (double)a->scaleZTo, (int)a->animType);
        else
            Put(w, "\r\n");
        break;
    }
    case VFX_KEY_PARAM: Put(w, "\tParam\t\t\"%s\"\t%.02f\r\n", name, (double)k.valueA); break;
    case VFX_KEY_CALLBACK: Put(w, "\tCallback\t\t\"%s\"\t%.02f\r\n", name, (double)k.valueA); break;
    default: break;
    }
}

bool WriteAll(Writer* w, const VfxSequence* sequences, int count) {
    if (!Reopen(w)) return false;
    Put(w, "; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n");
    Put(w, "; Particle \"name\"\tTrigger particle effect (Particle names are CASE SENSITIVE)\r\n");
    Put(w, "; SFX \"name\"\t\tTrigger sound effect\r\n");
    Put(w, "; Cutscene \"name\"\tTrigger cutscene\r\n");
    Put(w, "; Param\t\"name\" n\tSet global game parameter to n (it will blend smoothly during \"wait\" commands)\r\n");
    Put(w, "; Move x y z\t\tMove origin of effect\r\n");
    Put(w, "; Wait n\t\tDelay for n seconds\r\n");
    Put(w, "\r\n");
    for (int i = 0; sequences && i < count && w->ok; ++i) {
        const VfxSequence& q = sequences[i];
        if (PlainWord(q.name)) Put(w, "BEGIN\t%s\r\n", q.name);
        else Put(w, "BEGIN\t\"%s\"\r\n", q.name);
        for (int k = 0; q.keys && k < q.keyCount && w->ok; ++k) {
            WriteKey(w, q.keys[k]);
            if (VxFileTell(w->staging) > (s64)VFX_SCRIPT_FLUSH_AT && (!Flush(w) || !Reopen(w))) return false;
        }
        Put(w, "END\r\n\r\n");
    }
    return Flush(w);
}

}  // namespace

int VfxScriptRead(const char* name, u8** cursor, u8* end, u32 editable) {
    VfxState* s = g_vfxState;
    if (!s || !name || !cursor || !*cursor || !end) return 0;
    const bool full = editable || (s->flags & VFX_STATE_EDITABLE);
    if (g_vfxScriptLoaded) return 0;
    s->sequenceCount = 0;
    VxStrNCpy(s->scriptName, name, (int)sizeof s->scriptName);
    // Temporary full-capacity tables at the top of the free memory.
    Carve carve{end, end > *cursor ? (uintptr_t)(end - *cursor) : 0};
    VfxSequence* table = static_cast<VfxSequence*>(carve.Take(VFX_MAX_SEQUENCES * sizeof(VfxSequence)));
    VfxKey* arrays[VFX_MAX_SEQUENCES] = {};
    u8* animBlock = nullptr;
    if (table) {
        std::memset(table, 0, VFX_MAX_SEQUENCES * sizeof(VfxSequence));
        for (VfxKey*& a : arrays) {
            a = static_cast<VfxKey*>(carve.Take(VFX_MAX_KEYS * sizeof(VfxKey)));
            if (!a) break;
            std::memset(a, 0, VFX_MAX_KEYS * sizeof(VfxKey));
        }
        for (int i = 0; i < VFX_MAX_SEQUENCES; ++i) table[i].keys = arrays[i];
        animBlock = static_cast<u8*>(carve.Take(VFX_SPECIAL_ANIMS * sizeof(VfxSpecialAnim)));
    }
    VxFPar* p = VxFParOpen(name);
    if (!p) {
        s->sequences = nullptr;
        s->sequenceCapacity = 0;
        return 0;
    }
    // What a refusal gives back.
    char* const poolCursor = s->poolCursor;
    const s32 cutsceneNames = s->cutsceneNameCount;
    const s16 specials = s->specialCount;
    s->sequences = table;
    s->sequenceCapacity = table ? VFX_MAX_SEQUENCES : 0;
    s->anims = reinterpret_cast<VfxSpecialAnim*>(animBlock);
    s->animCount = 0;
    s->animCapacity = animBlock ? VFX_SPECIAL_ANIMS : 0;
    Reader reader{nullptr, VxMtxIdentity, 0, name, false, nullptr, 0};
    VxFParPushCommands(p, kKeywords);
    while (VxFParGetLine(p) > 0)
        if (VxFParGetWord(p) > 0) VxFParCommandArg(p, &reader);
    VxFParClose(p);
    if (!reader.damage && !Compact(s, cursor, end, full, table, animBlock, arrays))
        reader.damage = "no room for its tables", reader.damageLine = 0;
    if (reader.damage) {
        VX_WARNING("VFX: %s refused (line %d: %s); no VFX sequences", name, reader.damageLine, reader.damage);
        s->sequences = nullptr;
        s->sequenceCount = 0;
        s->sequenceCapacity = 0;
        s->anims = nullptr;
        s->animCount = 0;
        s->animCapacity = 0;
        s->poolCursor = poolCursor;
        for (s32 i = cutsceneNames; i < s->cutsceneNameCount; ++i) s->cutsceneNames[i] = nullptr;
        s->cutsceneNameCount = cutsceneNames;
        for (s16 i = specials; i < s->specialCount; ++i) VxSpecialClear(&s->specials[i]);
        s->specialCount = specials;
        s->scriptName[0] = 0;
        return 0;
    }
    g_vfxScriptLoaded = 1;
    g_vfxFullCapacity = full ? 1 : 0;
    return 1;
}

int VfxScriptWrite(const char* name) {
    VfxState* s = g_vfxState;
    if (!s) return 0;
    const char* file = name ? name : s->scriptName;
    if (!file[0]) return 0;
    Writer w{VxFileBeginAtomic(file), 0, true};
    if (!w.target) return 0;
    if (!WriteAll(&w, s->sequences, s->sequenceCount)) {
        if (w.staging) VxFileClose(w.staging);
        VxFileClose(w.target);  // the old file stays as it was
        return 0;
    }
    // The old file is kept beside the new one; a copy, so that it stays in
    // its place should the new one fail to land.
    if (VxFileExists(file)) {
        char backup[VX_FILE_NAME_MAX];
        if (std::snprintf(backup, sizeof backup, "%s.bak", file) < (int)sizeof backup) eduiFileCopy(file, backup);
    }
    return VxFileCommit(w.target) ? 1 : 0;
}

int VfxScriptWriteImage(const VfxSequence* sequences, int count, u8* out, u32 capacity, u32* size) {
    if (size) *size = 0;
    if (!out || capacity == 0) return 0;
    Writer w{VxMemFileOpen(out, (int)capacity, VX_MEMFILE_WRITE), 0, true};
    if (!w.target) return 0;
    const bool ok = WriteAll(&w, sequences, count);
    if (w.staging) VxFileClose(w.staging);
    const s64 n = VxFileTell(w.target);
    VxFileClose(w.target);
    if (!ok) return 0;
    if (size) *size = (u32)n;
    return 1;
}
