// The shader library preprocessor.
//
// Every material program comes from one HLSL library. The library is parsed
// once into a statement list (conditionals, defines, undefs, declarations,
// uses, anchor points, runs of plain text); each build walks that list with
// the request's define set four times: two analysis passes that only count
// which declared uniforms, attributes, varyings and locals the active code
// uses, then one output pass per program (vertex, then fragment), which
// copies the active text and prints, at the anchor points, exactly the
// declarations in use: the vertex input and output structures (varyings
// packed into texture-coordinate slots the same way for both programs), the
// locals and the uniforms with their registers.
//
// The directives are the builder's own, not the C preprocessor's: "ifdef"
// and "ifndef" do nothing (the library writes "#if defined(...)"), a define
// holds one token, and conditions know identifiers, decimal numbers,
// comparisons, "!", "&&", "||" and "defined". An identifier that is not a
// number after following its defines makes the whole condition false.
//
// Includes: a file is read once and kept; each include directive expands
// its text in place, so a file included twice expands twice. A file that
// names itself, directly or through the files it includes, while it is
// still open is refused with one warning naming it.
//
// Limits: 300 defines and 200 declarations, each table with a 12,288-byte
// string area; 100 nested conditionals; a 204,800-byte statement arena; a
// library of up to 153,599 bytes (the 174,080-byte buffer less its
// 20,480-byte headroom); 16 include files, open at most 16 deep, whose
// expansions bring at most 696,320 bytes of text to one parse. What does
// not fit is refused with a warning, never written past. Main thread only.
#include "vx2api/shaderbuilder/shaderpreproc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

// ---- statements ------------------------------------------------------------

enum ShaderStatementKind : u32 {
    // Walk switches on these values; the kind also decides which fields of a statement mean
    // anything.
    SHADER_ST_CONDITIONAL = 0,
    SHADER_ST_DEFINE = 1,
    SHADER_ST_UNDEF = 2,
    SHADER_ST_DECLARE = 3,
    SHADER_ST_USE = 4,
    SHADER_ST_SHOW_DEFINE = 5,
    SHADER_ST_ANCHOR = 6,
    SHADER_ST_TEXT = 7,
};

// The first three are leaves of a condition's tree, EX_NOT has one operand, and the rest have two.
enum ShaderExprOp : u32 {
    EX_IDENT,
    EX_NUMBER,
    EX_DEFINED,
    EX_NOT,
    EX_AND,
    EX_OR,
    EX_EQ,
    EX_NE,
    EX_LT,
    EX_GT,
    EX_LE,
    EX_GE,
};

// A node of a parsed condition, allocated in the statement arena and evaluated afresh on each
// walk, since the defines it reads change between and during walks.
struct ShaderExpr {
    u32 op;
    ShaderExpr* a;
    // Null for EX_NOT and EX_DEFINED, which use only the first operand.
    ShaderExpr* b;
    const char* ident;
    s32 number;
};

// One zeroed record serves all the kinds. Statements live in the arena and are not freed singly;
// the next SetLibraryText drops them together.
struct ShaderStatement {
    u32 kind;
    ShaderStatement* next;
    ShaderExpr* cond;
    ShaderStatement* thenList;
    // An elif is stored here as a nested conditional, so a chain of n tests is n levels deep.
    ShaderStatement* elseList;
    const char* name;
    const char* value;
    // Only a template: DeclarationAdd copies it into the table, and use counts are kept on that
    // copy.
    ShaderDeclaration decl;
    u32 useKind;
    // How many defines Walk follows from the written name to reach the declared one.
    u32 stars;
    // The category code for an anchor point; on or off for a show-define statement.
    u32 flag;
    // Points into the library buffer or an include's text and has no terminator of its own, so
    // length must be used and those buffers must outlive the list.
    const char* text;
    u32 length;
};

namespace {

constexpr const char* kEol = "\r\n";
// Bounds the lookup in EvalOperand, so defines that name each other in a circle cannot hold it for
// ever.
constexpr int kMaxDefineChain = 32;
constexpr int kMaxTokens = 32;
// Includes the terminating zero, so the longest accepted word has 127 characters.
constexpr int kMaxToken = 128;

struct TypeName {
    const char* word;
    u32 code;
};
const TypeName kTypeWords[] = {
    {"float", 1},      {"1", 1},         {"float1", 2},     {"float2", 3},   {"2", 3},        {"float3", 4},
    {"3", 4},          {"float4", 5},    {"4", 5},          {"float3x3", 6}, {"float4x4", 7}, {"half", 8},
    {"half1", 9},      {"half2", 10},    {"half3", 11},     {"half4", 12},   {"half3x3", 13}, {"half4x4", 14},
    {"bool", 15},      {"int", 16},      {"sampler1D", 17}, {"sampler2D", 18}, {"sampler", 18}, {"sampler3D", 19},
    {"samplerCUBE", 20}, {"hook", 21},
};
// Indexed by type code, so it must stay in step with the codes above and with the component table
// below. Code 2, written "float1", prints as plain "float".
const char* const kTypePrinted[] = {"",       "float",  "float",    "float2",    "float3",    "float4",
                                    "float3x3", "float4x4", "half",   "half",      "half2",     "half3",
                                    "half4",  "half3x3", "half4x4", "bool",      "int",       "sampler1D",
                                    "sampler2D", "sampler3D", "samplerCUBE", "hook"};
// Components per type code: 3 for float3 (code 4), 16 for float4x4 (code 7), 0 for samplers and
// hooks. The varying packer accepts only 1 to 4.
const u8 kTypeComponents[] = {0, 1, 1, 2, 3, 4, 9, 16, 1, 1, 2, 3, 4, 9, 16, 1, 1, 0, 0, 0, 0, 0};

struct SemanticName {
    const char* word;
    u32 code;
};
// Words not listed here are not errors: SemanticCode turns them into a named semantic. "strict" is
// another spelling of semantic_texcoordx.
const SemanticName kSemanticWords[] = {
    {"default", 1},           {"semantic_default", 1},   {"semantic_position", 2},  {"semantic_position1", 3},
    {"semantic_vpos", 4},     {"semantic_normal", 5},    {"semantic_tangent", 6},   {"semantic_binormal", 7},
    {"semantic_bitangent", 7}, {"semantic_tangent1", 8}, {"semantic_colorx", 9},    {"semantic_color0", 10},
    {"semantic_color1", 11},  {"semantic_fog", 12},      {"semantic_texcoordx", 13}, {"strict", 13},
    {"semantic_texcoord0", 14}, {"semantic_texcoord1", 15}, {"semantic_texcoord2", 16}, {"semantic_texcoord3", 17},
    {"semantic_texcoord4", 18}, {"semantic_texcoord5", 19}, {"semantic_texcoord6", 20}, {"semantic_texcoord7", 21},
    {"semantic_blendIndices0", 22}, {"semantic_blendWeight0", 23}, {"semantic_index", 24},
};
const char* const kSemanticPrinted[] = {
    "",          "DEFAULT",   "POSITION",  "POSITION1", "VPOS",      "NORMAL",        "TANGENT",
    "BINORMAL",  "TANGENT1",  "COLORX",    "COLOR0",    "COLOR1",    "FOG",           "TEXCOORDX",
    "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "INVALID",   "INVALID",       "TEXCOORD6",
    "TEXCOORD7", "BLENDINDICES0", "BLENDWEIGHT0", "INDEX"};

u32 TypeCode(const char* word) {
    for (const TypeName& t : kTypeWords)
        if (strcmp(t.word, word) == 0) return t.code;
    return SHADER_TYPE_NONE;
}

u32 SemanticCode(const char* word) {
    for (const SemanticName& s : kSemanticWords)
        if (strcmp(s.word, word) == 0) return s.code;
    return SHADER_SEM_NAMED;
}

const char* SemanticPrinted(const ShaderDeclaration* d) {
    if (d->semantic == SHADER_SEM_NAMED || d->semantic >= sizeof kSemanticPrinted / sizeof kSemanticPrinted[0])
        return d->semanticName;
    return kSemanticPrinted[d->semantic];
}

u32 Components(u32 type) { return type < sizeof kTypeComponents ? kTypeComponents[type] : 0; }

// Category code of a pragma's kind word; 0 for none.
u32 CategoryOf(const char* word) {
    if (strcmp(word, "vs_local") == 0) return SHADER_DECL_VS_LOCAL;
    if (strcmp(word, "fs_local") == 0) return SHADER_DECL_FS_LOCAL;
    if (strcmp(word, "varying") == 0) return SHADER_DECL_VARYING;
    if (strcmp(word, "attribute") == 0) return SHADER_DECL_ATTRIBUTE;
    if (strcmp(word, "uniform") == 0) return SHADER_DECL_UNIFORM;
    return 0;
}

// Takes digits with at most one leading minus. "-", "1.0" and the empty string are refused, and
// out is then left untouched.
bool IsDecimal(const char* s, s32* out) {
    if (!s || !*s) return false;
    const char* p = s;
    if (*p == '-') ++p;
    if (!*p) return false;
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9') return false;
    *out = (s32)strtol(s, nullptr, 10);
    return true;
}

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies a string into an area; null when it does not fit.
const char* AreaCopy(char* area, u32* used, const char* s, u32 length) {
    // The extra byte is the terminator, so a string of 12,287 characters just fits an empty area.
    // On refusal nothing is written and the fill mark does not move.
    if (*used + length + 1 > SHADER_STRING_AREA) return nullptr;
    char* d = area + *used;
    memcpy(d, s, length);
    d[length] = 0;
    *used += length + 1;
    return d;
}

// The attribute makes the compiler check the arguments against the format string.
void Printf(ShaderTextBuffer* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Printf(ShaderTextBuffer* out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length it wanted to write, which can exceed the buffer; a longer line
    // is cut to 511 characters.
    if ((u32)n >= sizeof line) n = sizeof line - 1;
    ShaderTextAppend(out, line, (u32)n);
}

}  // namespace

// ---- text buffers ----------------------------------------------------------

void ShaderTextInit(ShaderTextBuffer* b, u32 capacity) {
    // A capacity of 0 allocates nothing; the first append then makes the buffer.
    b->data = capacity ? (char*)VX_MEM_ALLOC(capacity) : nullptr;
    b->length = 0;
    b->capacity = b->data ? capacity : 0;
    b->owns = b->data != nullptr;
}

// Frees only memory the buffer owns and leaves it empty, ready for another append.
void ShaderTextFree(ShaderTextBuffer* b) {
    if (b->owns && b->data) VX_MEM_FREE(b->data);
    b->data = nullptr;
    b->length = b->capacity = b->owns = 0;
}

// Keeps the memory, so repeated builds into one buffer stop allocating once it is large enough.
void ShaderTextReset(ShaderTextBuffer* b) { b->length = 0; }

// The stored text is always followed by a zero byte that length does not count. Growth starts at
// 1,024 bytes: an empty buffer given 2,000 bytes needs 2,001 and goes 1,024, 1,536, 2,304.
void ShaderTextAppend(ShaderTextBuffer* b, const char* text, u32 length) {
    if (b->length + length + 1 > b->capacity) {
        // Grow by half at a time, as far as this text needs.
        u32 capacity = b->capacity ? b->capacity : 1024;
        while (b->length + length + 1 > capacity) capacity += capacity / 2;
        char* data = (char*)VX_MEM_ALLOC(capacity);
        // When memory runs out the new text is dropped, and the buffer keeps its old contents and
        // capacity.
        if (!data) return;
        if (b->length) memcpy(data, b->data, b->length);
        // A buffer that does not own its data moves to allocated memory here, and the old block is
        // left to its owner.
        if (b->owns && b->data) VX_MEM_FREE(b->data);
        b->data = data;
        b->capacity = capacity;
        b->owns = 1;
    }
    memcpy(b->data + b->length, text, length);
    b->length += length;
    b->data[b->length] = 0;
}

void ShaderTextPuts(ShaderTextBuffer* b, const char* text) { ShaderTextAppend(b, text, (u32)strlen(text)); }

// ---- the define table ------------------------------------------------------

namespace {

// The slot that holds name, or the free slot where it would go. Slots taken
// by other defines are passed over: every define set since the count went
// back to 0 was put in the first free slot of its name's run, and the slots
// before it stay taken until the count goes back again.
u32 DefineSlot(const ShaderDefineTable* t, const char* name, bool* found) {
    // FNV-1a hash of the name, then a linear probe. The mask needs a power-of-two slot count, and
    // the probe ends only at a free slot, so there must be more slots than defines.
    u32 h = 2166136261u;
    for (const char* c = name; *c; ++c) h = (h ^ (u8)*c) * 16777619u;
    for (u32 i = h;; ++i) {
        const u32 slot = i & (SHADER_DEFINE_SLOTS - 1);
        const u32 v = t->defineSlots[slot];
        // An entry is live only if its define number is within the count and that define points
        // back to this slot. A leftover 40 in slot 5 is free while the count is 12, and still free
        // at 40 if define 40 sits elsewhere. This lets a build start over by zeroing the count,
        // without clearing the slots.
        if (v == 0 || (int)v > t->defineCount || t->defines[v - 1].slot != slot) {
            *found = false;
            return slot;
        }
        if (strcmp(t->defines[v - 1].name, name) == 0) {
            *found = true;
            return slot;
        }
    }
}

}  // namespace

// Adds a define or changes one. A null value means defined with no value, which differs from an
// empty string. Returns false for an empty name or when a limit is reached.
bool ShaderDefineSet(ShaderDefineTable* t, const char* name, const char* value, u32 emit) {
    if (!name || !*name) return false;
    bool found;
    const u32 slot = DefineSlot(t, name, &found);
    if (found) {
        ShaderDefine& d = t->defines[t->defineSlots[slot] - 1];
        // The walks set the same library defines again and again. An equal value is not copied,
        // because the string area gives nothing back before the next build.
        bool same = (!d.value && !value) || (d.value && value && strcmp(d.value, value) == 0);
        if (!same) {
            const char* v = value ? AreaCopy(t->defineStrings, &t->defineStringsUsed, value, (u32)strlen(value))
                                  : nullptr;
            if (value && !v) {
                if (!t->overflowed) VX_WARNING("Shader defines: string area full at \"%s\"", name);
                t->overflowed = 1;
                return false;
            }
            d.value = v;
        }
        // The latest setter decides. A library define passes 0, so Generate leaves a request
        // define of that name out of the program's head.
        d.emit = emit;
        return true;
    }
    if (t->defineCount >= SHADER_MAX_DEFINES) {
        // One flag covers defines and declarations, so only the first overflow of a build is
        // reported.
        if (!t->overflowed) VX_WARNING("Shader defines: more than %d, \"%s\" refused", SHADER_MAX_DEFINES, name);
        t->overflowed = 1;
        return false;
    }
    // Lets the name's bytes be taken back if the value then does not fit.
    u32 mark = t->defineStringsUsed;
    const char* n = AreaCopy(t->defineStrings, &t->defineStringsUsed, name, (u32)strlen(name));
    const char* v = n && value ? AreaCopy(t->defineStrings, &t->defineStringsUsed, value, (u32)strlen(value)) : nullptr;
    if (!n || (value && !v)) {
        t->defineStringsUsed = mark;
        if (!t->overflowed) VX_WARNING("Shader defines: string area full at \"%s\"", name);
        t->overflowed = 1;
        return false;
    }
    t->defines[t->defineCount++] = {n, v, emit, slot};
    // Stores the define's index plus one, since 0 marks a slot as unused.
    t->defineSlots[slot] = (u16)t->defineCount;
    return true;
}

// The pointer leads into the table: a later set of the same name changes what it shows, and the
// next build reuses the entry.
const ShaderDefine* ShaderDefineFind(const ShaderDefineTable* t, const char* name) {
    if (!name) return nullptr;
    bool found;
    const u32 slot = DefineSlot(t, name, &found);
    return found ? &t->defines[t->defineSlots[slot] - 1] : nullptr;
}

const ShaderDeclaration* ShaderDeclarationFind(const ShaderDefineTable* t, const char* name, u32 category) {
    if (!name) return nullptr;
    for (int i = 0; i < t->declarationCount; ++i) {
        const ShaderDeclaration* d = t->declarations[i];
        // Category 0 matches a declaration of any category.
        if (strcmp(d->name, name) == 0 && (category == 0 || (d->kind & SHADER_DECL_CATEGORY) == category)) return d;
    }
    return nullptr;
}

namespace {

// Enters a declaration unless its name is known; false when full.
bool DeclarationAdd(ShaderDefineTable* t, const ShaderDeclaration& src) {
    // Names are unique across categories and the first declaration wins. This also makes it
    // harmless that each walk meets the same declare statements again.
    for (int i = 0; i < t->declarationCount; ++i)
        if (strcmp(t->declarations[i]->name, src.name) == 0) return true;
    if (t->declarationCount >= SHADER_MAX_DECLARATIONS) {
        if (!t->overflowed) VX_WARNING("Shader declarations: more than %d, \"%s\" refused", SHADER_MAX_DECLARATIONS, src.name);
        t->overflowed = 1;
        return false;
    }
    // Name and semantic are stored together or not at all; a failure on the second takes the first
    // back.
    u32 mark = t->declarationStringsUsed;
    ShaderDeclaration d = src;
    d.name = AreaCopy(t->declarationStrings, &t->declarationStringsUsed, src.name, (u32)strlen(src.name));
    d.semanticName = d.name ? AreaCopy(t->declarationStrings, &t->declarationStringsUsed, src.semanticName,
                                       (u32)strlen(src.semanticName))
                            : nullptr;
    if (!d.name || !d.semanticName) {
        t->declarationStringsUsed = mark;
        if (!t->overflowed) VX_WARNING("Shader declarations: string area full at \"%s\"", src.name);
        t->overflowed = 1;
        return false;
    }
    d.useCount = 0;
    // The records stay put and only the pointer array is sorted, so pointers to declarations
    // remain valid when others are added.
    ShaderDeclaration* slot = &t->declarationStore[t->declarationCount];
    *slot = d;
    // Sorted by falling component count: before the first with fewer.
    int at = t->declarationCount;
    // PrintVaryings relies on this order to place large varyings first. Equal sizes keep their
    // order of arrival: adding a 2 to 4, 2, 2, 1 puts it at index 3, before the 1.
    u32 n = Components(d.type);
    for (int i = 0; i < t->declarationCount; ++i) {
        if (Components(t->declarations[i]->type) < n) {
            at = i;
            break;
        }
    }
    memmove(&t->declarations[at + 1], &t->declarations[at], (size_t)(t->declarationCount - at) * sizeof(void*));
    t->declarations[at] = slot;
    ++t->declarationCount;
    return true;
}

// Tokens of a pragma line: separated by blanks, commas and parentheses;
// brackets stand alone.
int Tokenize(const char* p, const char* end, char tokens[kMaxTokens][kMaxToken]) {
    // For example, "uniform vreg12 float4 foo[3] strict" becomes uniform, vreg12, float4, foo, [,
    // 3, ] and strict. Words past the 32nd are ignored.
    int n = 0;
    while (p < end && n < kMaxTokens) {
        while (p < end && (IsBlank(*p) || *p == ',' || *p == '(' || *p == ')')) ++p;
        if (p >= end) break;
        int len = 0;
        if (*p == '[' || *p == ']') {
            tokens[n][len++] = *p++;
        } else {
            while (p < end && !IsBlank(*p) && *p != ',' && *p != '(' && *p != ')' && *p != '[' && *p != ']') {
                if (len >= kMaxToken - 1) return -1;  // never cut a name short
                tokens[n][len++] = *p;
                ++p;
            }
        }
        tokens[n][len] = 0;
        ++n;
    }
    return n;
}

}  // namespace

// ---- parsing ---------------------------------------------------------------

struct ShaderParser {
    // Builds the statement list in one pass. Only the frames, the open includes and the expression
    // cursor change while it runs; the results go to the preprocessor's arena.
    ShaderPreprocessor* pp;
    struct Frame {
        // Address of the link the next statement goes into, so appending needs no search. Else and
        // elif move it to the conditional's other branch.
        ShaderStatement** tail;
        ShaderStatement* cond;
        // Set for a frame that an elif opened. The chain has one endif, which must close these
        // frames along with the one of the opening if.
        bool fromElif;
    };
    // Entry 0 is the root list, hence the extra one.
    Frame frames[SHADER_MAX_NESTING + 1];
    int depth;  // frames in use beyond the root

    // The include files being parsed, outermost first: one of them named
    // again would expand into itself without end.
    const ShaderPreprocessor::Include* open[SHADER_MAX_INCLUDES];
    bool warnedOpen[SHADER_MAX_INCLUDES];  // by include slot: one warning a file
    u32 includedBytes;                     // include text expanded so far
    bool warnedBudget;

    // Expression tokens.
    const char* p;
    const char* end;
    bool failed;

    ShaderStatement* New(u32 kind) {
        ShaderStatement* s = (ShaderStatement*)pp->Alloc(sizeof(ShaderStatement));
        if (!s) return nullptr;
        // The arena is reused between libraries and holds old bytes; clearing gives the null links
        // and zero fields the rest of the code counts on.
        memset(s, 0, sizeof *s);
        s->kind = kind;
        return s;
    }
    // Links the statement into the list of the innermost open conditional, or into the root list.
    void Append(ShaderStatement* s) {
        Frame& f = frames[depth];
        *f.tail = s;
        f.tail = &s->next;
    }
    const char* Copy(const char* s, u32 n) {
        char* d = (char*)pp->Alloc(n + 1);
        if (!d) return nullptr;
        memcpy(d, s, n);
        d[n] = 0;
        return d;
    }

    // ---- expressions: || and && lowest, then comparisons, then ! and defined
    void SkipBlanks() {
        while (p < end && IsBlank(*p)) ++p;
    }
    bool Match(const char* op) {
        SkipBlanks();
        size_t n = strlen(op);
        // Tests a prefix only, so a caller must try a longer operator before a shorter one that
        // begins it.
        if ((size_t)(end - p) >= n && memcmp(p, op, n) == 0) {
            p += n;
            return true;
        }
        return false;
    }
    ShaderExpr* Node(u32 op, ShaderExpr* a, ShaderExpr* b) {
        ShaderExpr* e = (ShaderExpr*)pp->Alloc(sizeof(ShaderExpr));
        if (!e) {
            failed = true;
            return nullptr;
        }
        // Leaves number at 0, so a bare number node is a false condition; Expression returns one
        // for text it cannot parse.
        memset(e, 0, sizeof *e);
        e->op = op;
        e->a = a;
        e->b = b;
        return e;
    }
    // Needs at least one identifier character and sets failed otherwise, which makes Expression
    // discard the whole tree.
    ShaderExpr* Ident() {
        SkipBlanks();
        const char* s = p;
        while (p < end && IsIdentChar(*p)) ++p;
        if (p == s) {
            failed = true;
            return nullptr;
        }
        ShaderExpr* e = Node(EX_IDENT, nullptr, nullptr);
        if (e) e->ident = Copy(s, (u32)(p - s));
        return e;
    }
    // A parenthesised expression, a decimal number or an identifier; anything else fails the
    // condition.
    ShaderExpr* Primary() {
        SkipBlanks();
        if (p >= end) {
            failed = true;
            return nullptr;
        }
        if (Match("(")) {
            ShaderExpr* e = Or();
            if (!Match(")")) failed = true;
            return e;
        }
        if (*p >= '0' && *p <= '9') {
            const char* s = p;
            while (p < end && *p >= '0' && *p <= '9') ++p;
            ShaderExpr* e = Node(EX_NUMBER, nullptr, nullptr);
            if (e) e->number = (s32)strtol(s, nullptr, 10);
            (void)s;
            return e;
        }
        if (IsIdentStart(*p)) return Ident();
        failed = true;
        return nullptr;
    }
    ShaderExpr* Unary() {
        SkipBlanks();
        // A "!" directly followed by "=" belongs to a comparison and is left for Compare.
        if (p < end && *p == '!' && !(p + 1 < end && p[1] == '=')) {
            ++p;
            return Node(EX_NOT, Unary(), nullptr);
        }
        const char* save = p;
        // Must be a whole word: "defined_x" is read as an ordinary identifier.
        if ((size_t)(end - p) >= 7 && memcmp(p, "defined", 7) == 0 && (p + 7 >= end || !IsIdentChar(p[7]))) {
            p += 7;
            // The parentheses are optional, so "defined X" and "defined(X)" are the same, but an
            // opened one must be closed.
            bool paren = Match("(");
            ShaderExpr* id = Ident();
            if (paren && !Match(")")) failed = true;
            return Node(EX_DEFINED, id, nullptr);
        }
        p = save;
        return Primary();
    }
    ShaderExpr* Compare() {
        ShaderExpr* e = Unary();
        for (;;) {
            u32 op;
            // The two-character operators come first; if "<" were tried before "<=", the "=" would
            // be left over and the condition would fail.
            if (Match("==")) op = EX_EQ;
            else if (Match("!=")) op = EX_NE;
            else if (Match("<=")) op = EX_LE;
            else if (Match(">=")) op = EX_GE;
            else if (Match("<")) op = EX_LT;
            else if (Match(">")) op = EX_GT;
            else return e;
            e = Node(op, e, Unary());
        }
    }
    // "&&" and "||" share one precedence level and group from the left, unlike in C: "1 || 0 && 0"
    // is (1 || 0) && 0, which is 0. Write parentheses where the two mix.
    ShaderExpr* Or() {
        ShaderExpr* e = Compare();
        for (;;) {
            if (Match("&&")) e = Node(EX_AND, e, Compare());
            else if (Match("||")) e = Node(EX_OR, e, Compare());
            else return e;
        }
    }
    ShaderExpr* Expression(const char* s, const char* e) {
        p = s;
        end = e;
        failed = false;
        ShaderExpr* x = Or();
        SkipBlanks();
        // Only a "//" comment may follow the condition; any other leftover text makes it fail.
        if (p < end && !(end - p >= 2 && p[0] == '/' && p[1] == '/')) failed = true;
        // A condition that does not parse is never true.
        if (failed || !x) return Node(EX_NUMBER, nullptr, nullptr);
        return x;
    }

    // ---- pragmas
    void Pragma(const char* s, const char* e) {
        char tokens[kMaxTokens][kMaxToken];
        // The words are parsed into a local array, so anything a statement keeps has to be copied
        // into the arena.
        int n = Tokenize(s, e, tokens);
        if (n < 0) {
            VX_WARNING("Shader library: a pragma word is too long (more than %d characters), pragma dropped",
                       kMaxToken - 1);
            return;
        }
        if (n == 0) return;
        const char* word = tokens[0];
        if (strcmp(word, "vx2_declare") == 0) {
            Declare(tokens + 1, n - 1);
        } else if (strcmp(word, "vx2_use") == 0) {
            Use(tokens + 1, n - 1);
        } else if (strcmp(word, "vx2_anchorPoint") == 0) {
            if (n < 2) return;
            u32 c = CategoryOf(tokens[1]);
            if (!c) return;
            ShaderStatement* st = New(SHADER_ST_ANCHOR);
            if (!st) return;
            st->flag = c;
            Append(st);
        } else if (strcmp(word, "vx2_showDefine") == 0) {
            if (n < 2) return;
            bool on = strcmp(tokens[1], "true") == 0;
            if (!on && strcmp(tokens[1], "false") != 0) return;
            ShaderStatement* st = New(SHADER_ST_SHOW_DEFINE);
            if (!st) return;
            st->flag = on;
            Append(st);
        }
        // vx2_debug and any other pragma: dropped.
    }
    // Reads, in this order: optional "shared", category, registers, type, array size, name, array
    // size and semantic. A line that does not fit the pattern is dropped without a warning, and
    // only a uniform may be shared.
    void Declare(char (*t)[kMaxToken], int n) {
        int i = 0;
        bool shared = false;
        if (i < n && strcmp(t[i], "shared") == 0) {
            shared = true;
            ++i;
        }
        if (i >= n) return;
        u32 category = CategoryOf(t[i]);
        if (!category || (shared && category != SHADER_DECL_UNIFORM)) return;
        ++i;
        s32 vreg = -1, freg = -1;
        // In this parser the register words only choose the stages a uniform belongs to; the
        // number PrintAnchor writes comes from the uniform table.
        while (i < n && (strncmp(t[i], "vreg", 4) == 0 || strncmp(t[i], "freg", 4) == 0)) {
            s32 r;
            if (!IsDecimal(t[i] + 4, &r) || r < 0) return;
            (t[i][0] == 'v' ? vreg : freg) = r;
            ++i;
        }
        if (i >= n) return;
        u32 type = TypeCode(t[i]);
        if (type == SHADER_TYPE_NONE) return;
        ++i;
        // "[" N "]" or "[" "]", after the type or after the name; false
        // when it starts and does not end well.
        s32 array = -1;
        // The array value is -1 for none, -2 for "[]" with the size left to the builder's limits,
        // or a positive count. Once a size is read after the type, the second call accepts nothing
        // more.
        auto arraySuffix = [&]() {
            if (array != -1 || i >= n || strcmp(t[i], "[") != 0) return true;
            ++i;
            if (i < n && strcmp(t[i], "]") == 0) {
                array = -2;
            } else {
                if (i >= n || !IsDecimal(t[i], &array) || array <= 0) return false;
                ++i;
                if (i >= n || strcmp(t[i], "]") != 0) return false;
            }
            ++i;
            return true;
        };
        if (!arraySuffix()) return;
        if (i >= n || !IsIdentStart(t[i][0])) return;
        int nameAt = i++;
        if (!arraySuffix()) return;
        // The semantic is required, even for a declaration that wants the default one.
        if (i >= n) return;
        int semanticAt = i;
        ShaderStatement* st = New(SHADER_ST_DECLARE);
        if (!st) return;
        ShaderDeclaration& d = st->decl;
        u32 kind = 0;
        switch (category) {
            case SHADER_DECL_VS_LOCAL: kind = SHADER_DECL_VERTEX | category; break;
            case SHADER_DECL_FS_LOCAL: kind = SHADER_DECL_FRAGMENT | category; break;
            case SHADER_DECL_VARYING: kind = SHADER_DECL_VERTEX | SHADER_DECL_FRAGMENT | category; break;
            case SHADER_DECL_ATTRIBUTE: kind = SHADER_DECL_VERTEX | category; break;
            default:
                // A uniform with only a vertex register belongs to the vertex program, one with
                // only a fragment register to the fragment program, and one with both or neither
                // to both.
                kind = category;
                if (vreg >= 0) kind |= SHADER_DECL_VERTEX;
                if (freg >= 0) kind |= SHADER_DECL_FRAGMENT;
                if (vreg < 0 && freg < 0) kind |= SHADER_DECL_VERTEX | SHADER_DECL_FRAGMENT;
                if (shared) kind |= SHADER_DECL_SHARED;
                break;
        }
        d.kind = kind;
        d.type = type;
        d.arraySize = array;
        d.name = Copy(t[nameAt], (u32)strlen(t[nameAt]));
        d.semantic = SemanticCode(t[semanticAt]);
        d.semanticName = Copy(t[semanticAt], (u32)strlen(t[semanticAt]));
        d.vertexRegister = vreg;
        d.fragmentRegister = freg;
        if (!d.name || !d.semanticName) return;
        Append(st);
    }
    void Use(char (*t)[kMaxToken], int n) {
        if (n < 2) return;
        u32 category = CategoryOf(t[0]);
        if (!category) return;
        u32 stars = 0;
        int i = 1;
        const char* name = nullptr;
        for (; i < n; ++i) {
            const char* s = t[i];
            // Stars may stand alone or be joined to the name: "* *X" and "**X" both count two.
            while (*s == '*') {
                ++stars;
                ++s;
            }
            if (*s) {
                name = s;
                break;
            }
        }
        if (!name || !IsIdentStart(name[0])) return;
        ShaderStatement* st = New(SHADER_ST_USE);
        if (!st) return;
        st->useKind = category;
        st->stars = stars;
        st->name = Copy(name, (u32)strlen(name));
        if (st->name) Append(st);
    }

    // ---- lines
    void FlushText(const char*& runStart, const char* runEnd) {
        if (runStart && runEnd > runStart) {
            ShaderStatement* st = New(SHADER_ST_TEXT);
            if (st) {
                // The run is referenced where it lies, line ends included, which keeps long
                // stretches of HLSL out of the arena.
                st->text = runStart;
                st->length = (u32)(runEnd - runStart);
                Append(st);
            }
        }
        runStart = nullptr;
    }

    // Joins consecutive plain lines into one text statement and hands lines starting with "#" to
    // Directive. False means the library must be rejected; lesser faults in a directive only drop
    // that directive.
    bool Run(char* text, u32 length, int includeDepth) {
        const char* p0 = text;
        const char* stop = text + length;
        const char* runStart = nullptr;
        while (p0 < stop) {
            const char* lineEnd = (const char*)memchr(p0, '\n', (size_t)(stop - p0));
            const char* next = lineEnd ? lineEnd + 1 : stop;
            const char* contentEnd = lineEnd ? lineEnd : stop;
            // Strips the carriage return for directives only; text runs keep their line ends as
            // written.
            if (contentEnd > p0 && contentEnd[-1] == '\r') --contentEnd;
            const char* q = p0;
            while (q < contentEnd && IsBlank(*q)) ++q;
            if (q < contentEnd && *q == '#') {
                // The text before a directive has to enter the list first, or the output would
                // come out of order.
                FlushText(runStart, p0);
                if (!Directive(q + 1, contentEnd, includeDepth)) return false;
            } else if (!runStart) {
                runStart = p0;
            }
            p0 = next;
        }
        FlushText(runStart, stop);
        return true;
    }

    // Handles one directive line, given without its "#". Returns false only for an arena that is
    // full or conditionals nested too deep.
    bool Directive(const char* s, const char* e, int includeDepth) {
        while (s < e && IsBlank(*s)) ++s;
        const char* w = s;
        while (s < e && IsIdentChar(*s)) ++s;
        size_t n = (size_t)(s - w);
        auto is = [&](const char* word) { return strlen(word) == n && memcmp(w, word, n) == 0; };
        while (s < e && IsBlank(*s)) ++s;
        if (is("define") || is("undef")) {
            const char* name = s;
            while (s < e && !IsBlank(*s)) ++s;
            if (s == name) return true;
            const char* nameEnd = s;
            while (s < e && IsBlank(*s)) ++s;
            const char* value = s;
            while (s < e && !IsBlank(*s)) ++s;
            ShaderStatement* st = New(is("define") ? SHADER_ST_DEFINE : SHADER_ST_UNDEF);
            if (!st) return false;
            st->name = Copy(name, (u32)(nameEnd - name));
            // A define without a value stores null; a second word after the value is ignored.
            st->value = s > value ? Copy(value, (u32)(s - value)) : nullptr;
            Append(st);
            return true;
        }
        if (is("if") || is("elif")) {
            bool elif = is("elif");
            if (elif) {
                if (depth == 0) return true;  // an elif with no if: nothing to attach to
                // The new conditional goes into the else branch of the one before it. For if A,
                // elif B, B becomes the only statement of A's else list.
                Frame& f = frames[depth];
                f.tail = &f.cond->elseList;
            }
            if (depth >= SHADER_MAX_NESTING) {
                VX_WARNING("Shader library: conditionals nested deeper than %d", SHADER_MAX_NESTING);
                return false;
            }
            ShaderStatement* st = New(SHADER_ST_CONDITIONAL);
            if (!st) return false;
            st->cond = Expression(s, e);
            Append(st);
            ++depth;
            // Statements that follow go to the then branch until an else, elif or endif moves the
            // tail.
            frames[depth] = {&st->thenList, st, elif};
            return true;
        }
        if (is("else")) {
            if (depth > 0) frames[depth].tail = &frames[depth].cond->elseList;
            return true;
        }
        if (is("endif")) {
            while (depth > 0 && frames[depth].fromElif) --depth;
            // The loop before this leaves the elif frames; this step leaves the if that began the
            // chain. An endif too many does nothing at the root.
            if (depth > 0) --depth;
            return true;
        }
        if (is("include")) {
            while (s < e && (*s == '"' || *s == '<')) ++s;
            const char* name = s;
            while (s < e && *s != '"' && *s != '>') ++s;
            char file[SHADER_INCLUDE_PATH];
            // An empty or overlong name is skipped, and the parse goes on.
            size_t len = (size_t)(s - name);
            if (len == 0 || len >= sizeof file) return true;
            memcpy(file, name, len);
            file[len] = 0;
            if (includeDepth >= SHADER_MAX_INCLUDES) return true;
            const ShaderPreprocessor::Include* inc = pp->LoadInclude(file);
            if (!inc) return true;
            for (int i = 0; i < includeDepth; ++i) {
                if (open[i] != inc) continue;
                // Includes are compared by their cached record, so its position in the array also
                // serves as the index of its warning flag.
                const int slot = (int)(inc - pp->includes_);
                if (!warnedOpen[slot])
                    VX_WARNING("Shader library: %s includes itself while it is open; the include is refused", file);
                warnedOpen[slot] = true;
                return true;
            }
            // A file included again expands again, in place; the text all
            // expansions bring is bounded, so that files which include each
            // other many times over cannot keep the parse going for ever.
            if (inc->length > SHADER_INCLUDE_BUDGET - includedBytes) {
                if (!warnedBudget)
                    VX_WARNING("Shader library: includes expand to more than %u bytes; %s and the includes after it "
                               "are refused",
                               SHADER_INCLUDE_BUDGET, file);
                warnedBudget = true;
                return true;
            }
            // The test above keeps this at or below the budget, so its subtraction cannot wrap
            // around.
            includedBytes += inc->length;
            open[includeDepth] = inc;
            // The included file is parsed with the same frames, so its statements join the branch
            // that is open at the include line.
            return Run(inc->text, inc->length, includeDepth + 1);
        }
        if (is("pragma")) {
            Pragma(s, e);
            return true;
        }
        // ifdef, ifndef and the rest: no effect.
        return true;
    }
};

// ---- the preprocessor ------------------------------------------------------

ShaderPreprocessor::ShaderPreprocessor() {
    // Clearing the table also marks each define slot as free and sets both string areas to empty.
    memset(&table, 0, sizeof table);
    table.printShared = 1;
    table.printSemantic = 1;
    table.printAllShared = 1;
    // Used as a printf format with one integer argument; a replacement must take exactly that.
    table.registerFormat = ": register(c%d)";
    table.texcoordLimit = SHADER_VARYING_FIRST_SLOTS;
    table.colourLimit = 2;
    table.skinMatrixSize = 8;
    table.blendShapesSize = 8;
    level = 4;
    restricted = 0;
    vendorId = 0;
    includePath_[0] = 0;
    debugFolder_[0] = 0;
    arena_ = nullptr;
    arenaUsed_ = 0;
    library_ = nullptr;
    list_ = nullptr;
    includeCount_ = 0;
    parseFailed_ = false;
}

// Frees the include texts only. The arena block belongs to whoever passed it to SetArenas.
ShaderPreprocessor::~ShaderPreprocessor() { FreeIncludes(); }

// Text statements point into these buffers, so the statement list must not be walked after this.
void ShaderPreprocessor::FreeIncludes() {
    for (int i = 0; i < includeCount_; ++i)
        if (includes_[i].text) VX_MEM_FREE(includes_[i].text);
    includeCount_ = 0;
}

// The size SetArenas expects: 204,800 bytes for statements plus 174,080 for the library, 378,880
// in all.
u32 ShaderPreprocessor::ArenaBytes() { return SHADER_PARSE_ARENA + SHADER_LIBRARY_BUFFER; }

// The block is borrowed and must stay valid as long as the library is in use. Needed before
// SetLibraryText, which refuses to work without it.
void ShaderPreprocessor::SetArenas(u8* block) {
    arena_ = block;
    arenaUsed_ = 0;
    library_ = (char*)block + SHADER_PARSE_ARENA;
}

void* ShaderPreprocessor::Alloc(u32 bytes) {
    // Rounds up to a multiple of 8 so that the next record stays aligned: 13 bytes take 16.
    bytes = (bytes + 7) & ~7u;
    if (!arena_ || arenaUsed_ + bytes > SHADER_PARSE_ARENA) {
        if (!parseFailed_) VX_WARNING("Shader library: the statement arena of %u bytes is full", SHADER_PARSE_ARENA);
        // Callers may just drop what they could not allocate, so this flag is what makes
        // SetLibraryText reject a list with gaps.
        parseFailed_ = true;
        return nullptr;
    }
    void* p = arena_ + arenaUsed_;
    arenaUsed_ += bytes;
    return p;
}

void ShaderPreprocessor::SetIncludePath(const char* path) { VxStrNCpy(includePath_, path ? path : "", SHADER_INCLUDE_PATH); }
void ShaderPreprocessor::SetDebugFolder(const char* folder) {
    VxStrNCpy(debugFolder_, folder ? folder : "", SHADER_INCLUDE_PATH);
}
void ShaderPreprocessor::SetLevelAndLimits(s32 lvl, s32 texcoords, s32 colours, s32 skin, s32 blend) {
    level = lvl;
    // PrintAnchor reads the level from the table, so the two copies have to be set together.
    table.level = lvl;
    // Capped because the value bounds loops over an array of SHADER_VARYING_SLOTS entries in
    // PrintVaryings.
    table.texcoordLimit = texcoords > SHADER_VARYING_SLOTS ? SHADER_VARYING_SLOTS : texcoords;
    table.colourLimit = colours;
    table.skinMatrixSize = skin;
    table.blendShapesSize = blend;
}
void ShaderPreprocessor::SetRestrictedFeatures(u32 flag) { restricted = flag; }

// Looks in the cache by the name as written, then in each folder of the semicolon-separated path,
// and the first usable file wins. Null means not found, unreadable, empty, too large or no free
// slot.
const ShaderPreprocessor::Include* ShaderPreprocessor::LoadInclude(const char* name) {
    for (int i = 0; i < includeCount_; ++i)
        if (strcmp(includes_[i].name, name) == 0) return &includes_[i];
    if (includeCount_ >= SHADER_MAX_INCLUDES) return nullptr;
    const char* dir = includePath_;
    while (*dir) {
        const char* sep = strchr(dir, ';');
        size_t len = sep ? (size_t)(sep - dir) : strlen(dir);
        char path[SHADER_INCLUDE_PATH * 2];
        if (len + 1 + strlen(name) + 1 <= sizeof path) {
            memcpy(path, dir, len);
            path[len] = '\\';
            strcpy(path + len + 1, name);
            s64 size = VxFileExists(path) ? VxFileSize(path) : -1;
            if (size > 0 && size < (s64)SHADER_LIBRARY_BUFFER) {
                char* text = (char*)VX_MEM_ALLOC((u32)size + 1);
                if (text && VxFileLoadBuffer(path, text, (int)size) == (int)size) {
                    text[size] = 0;
                    Include& inc = includes_[includeCount_++];
                    VxStrNCpy(inc.name, name, SHADER_INCLUDE_PATH);
                    inc.text = text;
                    // The returned pointer leads into includes_, whose entries do not move, so
                    // Directive can compare records by address.
                    inc.length = (u32)size;
                    return &inc;
                }
                if (text) VX_MEM_FREE(text);
            }
        }
        if (!sep) break;
        dir = sep + 1;
    }
    return nullptr;
}

// Replaces the library and everything parsed from it. A negative length means the text ends with a
// zero byte. Null text, a missing arena or an overlong text is refused before anything changes.
bool ShaderPreprocessor::SetLibraryText(const char* text, s32 length) {
    if (!text || !arena_) return false;
    u32 n = length < 0 ? (u32)strlen(text) : (u32)length;
    if (n > SHADER_LIBRARY_BUFFER - SHADER_LIBRARY_HEADROOM - 1) {
        VX_WARNING("Shader library: %u bytes, more than the %u its buffer holds", n,
                   SHADER_LIBRARY_BUFFER - SHADER_LIBRARY_HEADROOM - 1);
        return false;
    }
    // Headroom of spaces, a line feed every 100 bytes, then the library.
    for (u32 i = 0; i < SHADER_LIBRARY_HEADROOM; ++i) library_[i] = (i % 100 == 99) ? '\n' : ' ';
    memcpy(library_ + SHADER_LIBRARY_HEADROOM, text, n);
    library_[SHADER_LIBRARY_HEADROOM + n] = 0;
    // The old statement list points into these texts and into the arena, so all three are dropped
    // together, before the new parse.
    FreeIncludes();
    arenaUsed_ = 0;
    list_ = nullptr;
    parseFailed_ = false;
    // Declarations last from one build to the next and are cleared only here, together with their
    // strings.
    table.declarationCount = 0;
    table.declarationStringsUsed = 0;
    ShaderParser parser{};
    parser.pp = this;
    parser.depth = 0;
    parser.frames[0] = {&list_, nullptr, false};
    bool ok = parser.Run(library_ + SHADER_LIBRARY_HEADROOM, n, 0) && !parseFailed_;
    if (!ok) {
        VX_WARNING("Shader library: not parsed");
        // Without a list Generate refuses to run, so a library parsed only in part is not used.
        list_ = nullptr;
    }
    return ok;
}

namespace {

// Follows value-carrying defines until a name is no longer one: with A defined as B and B as 3, A
// gives 3. A define without a value cannot be a number and fails at once.
bool EvalOperand(const ShaderDefineTable* t, const char* ident, s32* out) {
    const char* name = ident;
    for (int i = 0; i < kMaxDefineChain; ++i) {
        const ShaderDefine* d = ShaderDefineFind(t, name);
        if (!d) break;
        if (!d->value) return false;
        name = d->value;
    }
    return IsDecimal(name, out);
}

// The return value says whether the condition has a value at all, and out holds it. Walk takes the
// then branch only if both are true.
bool Eval(const ShaderDefineTable* t, const ShaderExpr* e, s32* out) {
    if (!e) return false;
    s32 a = 0, b = 0;
    switch (e->op) {
        case EX_NUMBER: *out = e->number; return true;
        case EX_IDENT: return e->ident && EvalOperand(t, e->ident, out);
        // Asks only whether the name is in the table, so it has a value whatever the define holds.
        case EX_DEFINED: *out = e->a && e->a->ident && ShaderDefineFind(t, e->a->ident) ? 1 : 0; return true;
        case EX_NOT:
            // Negation does not turn a failure into a success: "!X" with X undefined is as false
            // as "X".
            if (!Eval(t, e->a, &a)) return false;
            *out = !a;
            return true;
        default: break;
    }
    // Both sides must have a value; there is no short circuit. "defined(A) || B > 1" is false
    // while B is undefined, even if A is defined.
    if (!Eval(t, e->a, &a) || !Eval(t, e->b, &b)) return false;
    switch (e->op) {
        case EX_AND: *out = a && b; break;
        case EX_OR: *out = a || b; break;
        case EX_EQ: *out = a == b; break;
        case EX_NE: *out = a != b; break;
        case EX_LT: *out = a < b; break;
        case EX_GT: *out = a > b; break;
        case EX_LE: *out = a <= b; break;
        case EX_GE: *out = a >= b; break;
        default: return false;
    }
    return true;
}

}  // namespace

// Goes along a list by loop and into branches by recursion. Defines, declarations and use counts
// change on the way, so a condition sees what the statements before it, and earlier walks, have
// set.
void ShaderPreprocessor::Walk(const ShaderStatement* s, bool output) {
    for (; s; s = s->next) {
        switch (s->kind) {
            case SHADER_ST_CONDITIONAL: {
                s32 v = 0;
                bool ok = Eval(&table, s->cond, &v);
                Walk(ok && v ? s->thenList : s->elseList, output);
                break;
            }
            case SHADER_ST_DEFINE:
                // Set on analysis and output walks alike, because later conditions depend on it.
                // With emit at 0 it is not repeated at the head of the program, since its own line
                // is printed in place.
                ShaderDefineSet(&table, s->name, s->value, 0);
                if (output && showDefine_)
                    Printf(table.out, "#define %s %s%s", s->name, s->value ? s->value : "", kEol);
                break;
            case SHADER_ST_UNDEF:
                // Affects the printed text only; the name stays in the table, and conditions go on
                // seeing it as defined.
                if (output) Printf(table.out, "#undef %s%s", s->name, kEol);
                break;
            case SHADER_ST_DECLARE: DeclarationAdd(&table, s->decl); break;
            case SHADER_ST_USE: {
                const char* name = s->name;
                bool resolved = true;
                // Each star replaces the name by its define's value: "*X" with X defined as foo
                // counts a use of foo. If a step has no value, the use is ignored.
                for (u32 i = 0; i < s->stars; ++i) {
                    const ShaderDefine* d = ShaderDefineFind(&table, name);
                    if (!d || !d->value) {
                        resolved = false;
                        break;
                    }
                    name = d->value;
                }
                if (!resolved) break;
                // The cast is needed to raise the count. A use met before its declaration is
                // missed on this walk and counted on the next.
                ShaderDeclaration* d = (ShaderDeclaration*)ShaderDeclarationFind(&table, name, s->useKind);
                if (!d) break;
                ++d->useCount;
                const char* prefix = s->useKind == SHADER_DECL_UNIFORM     ? "USE_uniform_"
                                     : s->useKind == SHADER_DECL_ATTRIBUTE ? "USE_attribute_"
                                                                           : "USE_";
                // A symbol cut short could be the name of another declaration's symbol, so it is
                // refused whole.
                if (snprintf(table.useName, sizeof table.useName, "%s%s", prefix, name) >= (int)sizeof table.useName) {
                    VX_WARNING("Shader library: use of \"%.40s...\" too long for its symbol", name);
                    break;
                }
                ShaderDefineSet(&table, table.useName, nullptr, 0);
                break;
            }
            // Holds for the rest of the walk, across branches and includes; Generate sets it back
            // before each walk.
            case SHADER_ST_SHOW_DEFINE: showDefine_ = s->flag != 0; break;
            case SHADER_ST_ANCHOR:
                if (output) PrintAnchor(s->flag);
                break;
            case SHADER_ST_TEXT:
                if (output) ShaderTextAppend(table.out, s->text, s->length);
                break;
            default: break;
        }
    }
}

// Records the use symbol in the table, for later conditions, and prints it, for the HLSL that
// follows. A used uniform foo gives "#define USE_uniform_foo".
void ShaderPreprocessor::PrintDeclaredUse(const ShaderDeclaration* d) {
    u32 category = d->kind & SHADER_DECL_CATEGORY;
    const char* prefix = category == SHADER_DECL_UNIFORM     ? "USE_uniform_"
                         : category == SHADER_DECL_ATTRIBUTE ? "USE_attribute_"
                                                             : "USE_";
    snprintf(table.useName, sizeof table.useName, "%s%s", prefix, d->name);
    ShaderDefineSet(&table, table.useName, nullptr, 0);
    Printf(table.out, "#define %s%s", table.useName, kEol);
}

void ShaderPreprocessor::PrintAnchor(u32 kind) {
    ShaderTextBuffer* out = table.out;
    if (kind == SHADER_DECL_VARYING) {
        PrintVaryings();
        return;
    }
    if (kind == SHADER_DECL_ATTRIBUTE) Printf(out, "struct VertexInput { %s", kEol);
    for (int i = 0; i < table.declarationCount; ++i) {
        const ShaderDeclaration* d = table.declarations[i];
        if ((d->kind & SHADER_DECL_CATEGORY) != kind) continue;
        bool shared = (d->kind & SHADER_DECL_SHARED) != 0;
        if (kind == SHADER_DECL_UNIFORM) {
            // Unused shared uniforms are printed too while printAllShared is set. Otherwise a
            // uniform needs a use and no define of its own name, since that define would replace
            // the name inside the declaration.
            bool print = (shared && table.printAllShared) ||
                         (d->useCount >= 1 && !ShaderDefineFind(&table, d->name));
            if (!print) continue;
            PrintDeclaredUse(d);
            // A hook gets its use symbol and no HLSL declaration.
            if (d->type == SHADER_TYPE_HOOK) continue;
            u32 stageBit = table.stage == 0 ? SHADER_DECL_VERTEX : SHADER_DECL_FRAGMENT;
            char array[24] = "";
            s32 size = d->arraySize;
            // An array declared with "[]" is sized by the builder's limits: the skin matrix size
            // for "skinMatrix", the blend shape size for the others.
            if (size == -2) size = strcmp(d->name, "skinMatrix") == 0 ? table.skinMatrixSize : table.blendShapesSize;
            if (size > 0) snprintf(array, sizeof array, "[%d] ", size);
            char reg[48] = "";
            // A register is written only at level 4 and only in a program the uniform belongs to.
            if (table.level == 4 && (d->kind & stageBit)) {
                int u = ShaderUniformFind(d->name);
                s32 fixed = u >= 0 ? g_shaderUniforms[u].fixedRegister : -1;
                if (fixed < 0 && size > 0) {
                    // An array whose elements are fixed takes the first one's register.
                    char first[SHADER_USE_NAME];
                    snprintf(first, sizeof first, "%s[0]", d->name);
                    u = ShaderUniformFind(first);
                    fixed = u >= 0 ? g_shaderUniforms[u].fixedRegister : -1;
                }
                if (fixed >= 0) snprintf(reg, sizeof reg, table.registerFormat, fixed);
            }
            // With the default settings a shared float4 foo of default semantic fixed at 12 prints
            // as "shared uniform float4 foo : DEFAULT : register(c12);".
            Printf(out, "%suniform %s %s%s%s%s%s%s%s;%s",
                   shared && table.printShared && (d->kind & stageBit) ? "shared " : "", kTypePrinted[d->type],
                   d->name, size > 0 ? array : " ", table.printSemantic ? ": " : "",
                   table.printSemantic ? SemanticPrinted(d) : "", reg[0] && table.printSemantic ? " " : "", reg,
                   "", kEol);
            continue;
        }
        if (d->useCount < 1) continue;
        PrintDeclaredUse(d);
        char array[24] = "";
        if (d->arraySize > 0) snprintf(array, sizeof array, "[%d] ", d->arraySize);
        if (kind == SHADER_DECL_ATTRIBUTE) {
            Printf(out, "%s %s%s : %s;%s", kTypePrinted[d->type], d->name, array, SemanticPrinted(d), kEol);
        } else if (kind == SHADER_DECL_FS_LOCAL && d->semantic != SHADER_SEM_DEFAULT) {
            Printf(out, "static %s %s%s : %s;%s", kTypePrinted[d->type], d->name, array, SemanticPrinted(d), kEol);
        } else {
            // Locals live at file scope, where HLSL takes a plain variable
            // for a uniform: they are static.
            Printf(out, "static %s %s%s;%s", kTypePrinted[d->type], d->name, array, kEol);
        }
    }
    if (kind == SHADER_DECL_ATTRIBUTE) Printf(out, "};%s", kEol);
}

// Both programs run this over the same declarations and use counts, which is what makes their
// output structures agree. Each varying becomes a macro onto a member of vout, so the library's
// code has to call its structure by that name.
void ShaderPreprocessor::PrintVaryings() {
    ShaderTextBuffer* out = table.out;
    // Indexed by the components already taken in the slot, then by the number wanted: [1][2] is
    // ".yz". Pairs that would run past the fourth component are empty and must not be asked for.
    static const char* const kSwizzles[4][5] = {
        {"", ".x", ".xy", ".xyz", ".xyzw"}, {"", ".y", ".yz", ".yzw", ""}, {"", ".z", ".zw", "", ""}, {"", ".w", "", "", ""}};
    u32 slotUsed[SHADER_VARYING_SLOTS] = {};
    // Limits only the search for wholly empty slots; the packing search further down covers all of
    // them.
    int first = table.texcoordLimit;
    // Counts the varyings with fixed semantics as well, and so decides how soon packing starts.
    int placed = 0;
    int colour = 0;
    // The macros go straight to the output while members collect here, because the structure can
    // only be opened once all the macros are written.
    ShaderTextBuffer members{};
    auto place = [&](const ShaderDeclaration* d, int slot, u32 n) {
        u32 offset = slotUsed[slot];
        slotUsed[slot] += n;
        // The offset is read before the slot's count is raised, so a varying starts right after
        // those already in the slot.
        PrintDeclaredUse(d);
        Printf(out, "#define %s vout.texcoord%d%s%s", d->name, slot, kSwizzles[offset][n], kEol);
    };
    auto firstEmpty = [&]() {
        for (int s = 0; s < first; ++s)
            if (slotUsed[s] == 0) return s;
        return -1;
    };
    // Fixed semantics first.
    for (int i = 0; i < table.declarationCount; ++i) {
        const ShaderDeclaration* d = table.declarations[i];
        if ((d->kind & SHADER_DECL_CATEGORY) != SHADER_DECL_VARYING || d->useCount < 1) continue;
        u32 n = Components(d->type);
        const char* semantic = nullptr;
        const char* type = kTypePrinted[d->type];
        char colourName[24];
        switch (d->semantic) {
            case SHADER_SEM_POSITION: semantic = "POSITION"; type = "float4"; break;
            case SHADER_SEM_VPOS: semantic = "VPOS"; type = "float4"; break;
            case SHADER_SEM_FOG: semantic = "FOG"; type = "float"; break;
            case SHADER_SEM_COLORX:
                // COLOR outputs are given out in order up to the limit; with a limit of 2, the
                // third varying of this kind falls through and takes a texture coordinate.
                if (colour < table.colourLimit) {
                    snprintf(colourName, sizeof colourName, "COLOR%d", colour++);
                    semantic = colourName;
                    break;
                }
                [[fallthrough]];
            case SHADER_SEM_TEXCOORDX: {
                // Asks for a slot nobody has used yet, so the varying starts at x; smaller default
                // ones may still be packed in behind it.
                int s = firstEmpty();
                if (s < 0 || n == 0 || n > 4) {
                    VX_WARNING("Shader varyings: no slot for \"%s\"", d->name);
                    continue;
                }
                place(d, s, n);
                ++placed;
                continue;
            }
            default: continue;  // the default semantic waits; other fixed ones are not printed
        }
        PrintDeclaredUse(d);
        // The member's name carries an underscore so that the macro of the plain name does not
        // expand inside the structure itself.
        Printf(out, "#define %s vout._%s%s", d->name, d->name, kEol);
        Printf(&members, "%s _%s : %s;%s", type, d->name, semantic, kEol);
        ++placed;
    }
    // Then the default ones, largest first.
    bool spill = false;
    for (int i = 0; i < table.declarationCount; ++i) {
        const ShaderDeclaration* d = table.declarations[i];
        if ((d->kind & SHADER_DECL_CATEGORY) != SHADER_DECL_VARYING || d->useCount < 1 ||
            d->semantic != SHADER_SEM_DEFAULT)
            continue;
        u32 n = Components(d->type);
        if (n == 0 || n > 4) {
            VX_WARNING("Shader varyings: \"%s\" does not fit a slot", d->name);
            continue;
        }
        int slot = -1;
        // The first varyings get a slot each. Once the early count is reached or no slot is empty,
        // spill stays set and the rest are packed.
        if (!spill && placed < SHADER_VARYING_EARLY) {
            slot = firstEmpty();
            if (slot < 0) spill = true;
        } else {
            spill = true;
        }
        if (spill) {
            for (int s = 0; s < SHADER_VARYING_SLOTS; ++s) {
                // First fit: with 3 components used in slot 0 and 2 in slot 1, a float2 skips slot
                // 0 (3 + 2 = 5) and becomes .zw of slot 1.
                if (slotUsed[s] + n <= 4) {
                    slot = s;
                    break;
                }
            }
        }
        if (slot < 0) {
            VX_WARNING("Shader varyings: no slot for \"%s\"", d->name);
            continue;
        }
        place(d, slot, n);
        ++placed;
    }
    Printf(out, "struct VertexOutput { %s", kEol);
    // No data means no varying had a fixed semantic.
    if (members.data) ShaderTextAppend(out, members.data, members.length);
    ShaderTextFree(&members);
    // A one-component slot is a plain float: the compiler takes no
    // assignment through the swizzle of a float1.
    for (int s = 0; s < SHADER_VARYING_SLOTS; ++s) {
        // The member is only as wide as what was packed into it, so a slot with 3 components taken
        // is declared float3.
        if (slotUsed[s] == 1)
            Printf(out, "float texcoord%d : TEXCOORD%d;%s", s, s, kEol);
        else if (slotUsed[s])
            Printf(out, "float%u texcoord%d : TEXCOORD%d;%s", slotUsed[s], s, s, kEol);
    }
    Printf(out, "};%s", kEol);
}

// Builds both programs for one request. The texts are overwritten in place, and false means there
// is no parsed library or an output buffer is missing.
bool ShaderPreprocessor::Generate(const ShaderDesc* desc, ShaderTextBuffer* vertexText,
                                  ShaderTextBuffer* fragmentText) {
    if (!list_ || !vertexText || !fragmentText) return false;
    // Only the counts are cleared; the declarations themselves stay from earlier builds.
    for (int i = 0; i < table.declarationCount; ++i) table.declarations[i]->useCount = 0;
    // Setting the count to 0 is enough to empty the define table, because DefineSlot treats
    // entries beyond the count as free.
    table.defineCount = 0;
    table.defineStringsUsed = 0;
    // A build that runs into a limit still returns true, so a caller has to look at this flag
    // afterwards.
    table.overflowed = 0;
    // Comes after the reset and before the first walk, since the library's conditions read these
    // defines.
    GenerateDefines(desc);
    // Walk prints nothing without output set, so this buffer stays empty, allocates nothing and
    // needs no free.
    ShaderTextBuffer scratch{};
    table.out = &scratch;
    // The first walk sets USE_ symbols as it meets uses; the second lets conditions nearer the top
    // see them, so uses that depend on other uses are counted too.
    for (int pass = 0; pass < 2; ++pass) {
        showDefine_ = true;
        Walk(list_, false);
    }
    // Set after the analysis, so a condition testing it can be true only in the output walks. It
    // is not printed at the head, as its emit is 0.
    ShaderDefineSet(&table, "_SHADERBUILDER_DEBUG", nullptr, 0);
    ShaderTextBuffer* outs[2] = {vertexText, fragmentText};
    for (int stage = 0; stage < 2; ++stage) {
        // Tells PrintAnchor which stage bit to test when it writes registers and the "shared"
        // keyword.
        table.stage = stage;
        table.out = outs[stage];
        ShaderTextReset(table.out);
        for (int i = 0; i < table.defineCount; ++i) {
            const ShaderDefine& d = table.defines[i];
            // Only defines still marked for emission start the program; those the library sets
            // print at their own place.
            if (d.emit) Printf(table.out, "#define %s %s%s", d.name, d.value ? d.value : "", kEol);
        }
        showDefine_ = true;
        Walk(list_, true);
        // Appending nothing still ends the text with a zero byte and makes a buffer if none
        // exists, so callers can read it as a string even when nothing was printed.
        ShaderTextAppend(table.out, "", 0);
    }
    // The buffers belong to the caller, so the table does not keep a pointer to them.
    table.out = nullptr;
    return true;
}
