// AI scripts.
//
// A script (".scp") is a state machine in text: named STATE blocks, each with
// a CONDITIONS block of IF lines that may jump to another state and an
// ACTIONS block of action lines run in order on entry; PARAM lines name four
// parameters with defaults, CONST lines name values, CONDITIONMACRO and
// ACTIONMACRO blocks hold lines that OnMacro and DoMacro copy in,
// REFERENCESCRIPT blocks let a character step into another script while
// their gate conditions hold, DERIVEFROMSCRIPT makes a level script inherit
// the states it lacks, and INCLUDE reads another ".scp" into the script.
//
// Scripts come from a folder's list file "script.txt" (one name a line, at
// most 128 of at most 19 characters), as members of the folder's "ai.pak"
// when there is one, else as loose files. The global scripts load once at
// start-up into memory the caller keeps for the whole run; a level's scripts
// load into its AI record's private block. Everything is bump-allocated; a
// record that does not fit is simply missing, and loading goes on.
//
// Names of conditions and actions are looked up while parsing: the game's
// table first, then the built-in one, so a game row shadows a built-in row.
// State targets are resolved after each file, inherited lines again after a
// derivation, and references, base states and condition set-up data at every
// level start by the binding pass. Nothing is looked up by name at run time.
//
// Limits: eight CONST lines a parse, four expression values a CONDITIONS
// block, 24 arguments of 127 characters an action line, 128 list names. What
// goes beyond a limit is dropped with a warning. The loader keeps its parse
// context in module variables, so one load runs at a time.
#include "ai/aiscript.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ai/aibuiltin.h"
#include "ai/aihooks.h"
#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "ai/airun.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxexpr.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

constexpr int kWord = VX_FPAR_WORD_SIZE;
constexpr int kPathMax = VX_FILE_NAME_MAX;

struct Constant {
    char name[AI_CONST_NAME_MAX + 1];
    f32 value;
};

struct ParseContext {
    AiScript* script;
    AiState* state;
    u8** cursor;
    u8** limit;
    const char* folder;
    VxPakFile* pack;
    AiLevel* level;
};

VxDList g_globalScripts;
const AiConditionDef* g_gameConditions;
const AiActionDef* g_gameActions;
int g_usePack = 1;

ParseContext g_parse;
Constant g_constants[AI_CONSTANTS_MAX];
int g_constantCount;

void* Alloc(u32 size) { return aiAlloc(g_parse.cursor, g_parse.limit, size); }
char* Dup(const char* text) { return aiStrDup(g_parse.cursor, g_parse.limit, text); }

template <typename T>
T* New() { return static_cast<T*>(Alloc(sizeof(T))); }

void Append(VxDList* list, void* record) { VxDListAppend(list, static_cast<VxDListNode*>(record)); }

// The next word of the line as 8-bit text; false at the end of the line.
bool NextWord(VxFPar* p, char* out) {
    VxFParGetWord(p);
    VxFParWordAnsi(p, out, kWord);
    return out[0] != 0;
}

bool Is(const char* a, const char* b) { return VxStrICmp(a, b) == 0; }

// Text at a fixed distance after a key inside a word, never past its end.
const char* After(const char* at, int offset) {
    int n = VxStrLen(at);
    return at + (offset < n ? offset : n);
}

// ---- parsing ----

void ParseFile(VxFPar* p);
void ReadConditions(VxFPar* p, VxDList* list);
void ReadActions(VxFPar* p, VxDList* list);

AiMacro* FindMacro(VxDList* macros, const char* name) {
    for (AiMacro* m = aiFirst<AiMacro>(*macros); m; m = aiNext(m))
        if (m->name && Is(m->name, name)) return m;
    return nullptr;
}

// The macro whose body is being read. Naming it inside its own body would
// copy the lines it is still appending to, until the memory is gone: such a
// macro is refused (said once) and taken out of the script's list.
AiMacro* g_openMacro;
bool g_openMacroRefused;

// The macro a DoMacro or OnMacro line copies; null (the line dropped) for
// an unknown name or the macro still being read.
AiMacro* MacroToCopy(VxDList* macros, const char* name) {
    AiMacro* m = FindMacro(macros, name);
    if (!m || m != g_openMacro) return m;
    if (!g_openMacroRefused) {
        const char* script = g_parse.script && g_parse.script->name ? g_parse.script->name : "?";
        VX_WARNING("AI script %s: macro %s reaches itself; it is refused", script, m->name);
    }
    g_openMacroRefused = true;
    return nullptr;
}

bool OperatorOf(const char* w, u8* op) {
    static const struct { const char* word; u8 op; } kOps[] = {
        {"=", AI_CMP_EQUAL}, {"==", AI_CMP_EQUAL}, {"<", AI_CMP_LESS}, {">", AI_CMP_GREATER},
        {"<=", AI_CMP_LESS_EQUAL}, {">=", AI_CMP_GREATER_EQUAL}, {"!=", AI_CMP_NOT_EQUAL},
    };
    for (const auto& o : kOps)
        if (VxStrCmp(w, o.word) == 0) {
            *op = o.op;
            return true;
        }
    return false;
}

// While a file loads no name of an expression can be known; this resolver
// only notes that the expression used one.
bool g_sawName;
void NoteName(const char*, f32* value, s32* intValue) {
    g_sawName = true;
    if (value) *value = 0.0f;
    if (intValue) *intValue = 0;
}

int ParamSlotOf(const char* word) {
    const char* at = VxStrIStr(word, "param");
    if (!at) return -1;
    return VxAtoI(at + 5);
}

void ParseValue(AiConditionLine* line, const char* word, int* exprSlot) {
    AiScript* s = g_parse.script;
    int n = ParamSlotOf(word);
    if (n >= 0 && n < AI_SCRIPT_PARAMS) {
        line->flags |= AI_COND_PARAM;
        line->index = (s8)n;
        return;
    }
    for (int i = 0; i < AI_SCRIPT_PARAMS; ++i)
        if (s->paramNames[i] && Is(word, s->paramNames[i])) {
            line->flags |= AI_COND_PARAM;
            line->index = (s8)i;
            return;
        }
    for (int i = 0; i < g_constantCount; ++i)
        if (Is(word, g_constants[i].name)) {
            line->value = g_constants[i].value;
            return;
        }
    g_sawName = false;
    line->value = VxExprEvalFloatSym(word, NoteName);
    if (!g_sawName) return;
    if (*exprSlot >= AI_EXPR_SLOTS) {
        VX_WARNING("AI script %s: more than %d expression values in one block, '%s' reads as %g",
                   s->name ? s->name : "?", AI_EXPR_SLOTS, word, (double)line->value);
        return;
    }
    line->flags |= AI_COND_EXPR;
    line->expression = Dup(word);
    line->index = (s8)(*exprSlot)++;
}

// What may follow a condition's value (or an OnMacro name): goto with a
// target and KeepBlockedMessages, or "and".
void ParseTail(VxFPar* p, AiConditionLine* line) {
    char w[kWord];
    if (!NextWord(p, w)) return;
    if (Is(w, "goto")) {
        if (NextWord(p, w)) line->targetName = Dup(w);
        if (NextWord(p, w) && Is(w, "KeepBlockedMessages")) line->flags |= AI_COND_KEEP_BLOCKED;
    } else if (Is(w, "and")) {
        line->flags |= AI_COND_AND;
    }
}

// A name no table holds: the line is skipped, said once as the script is read.
void UnknownName(VxFPar* p, const char* kind, const char* name) {
    const char* script = g_parse.script && g_parse.script->name ? g_parse.script->name : "?";
    VX_WARNING("AI script %s line %d: no %s named %s, line skipped", script, p->lineNumber + 1, kind, name);
}

void ParseCondition(VxFPar* p, VxDList* list, int* exprSlot) {
    char w[kWord];
    if (!NextWord(p, w)) return;
    const AiConditionDef* def = aiLookupCondition(w);
    if (!def) {
        UnknownName(p, "condition", w);
        return;
    }
    AiConditionLine* line = New<AiConditionLine>();
    if (!line) return;
    line->condition = def;
    Append(list, line);
    NextWord(p, w);
    if (!OperatorOf(w, &line->op)) {
        line->argument = Dup(w);
        NextWord(p, w);
        if (!OperatorOf(w, &line->op)) line->op = AI_CMP_EQUAL;
    }
    NextWord(p, w);
    ParseValue(line, w, exprSlot);
    ParseTail(p, line);
}

AiConditionLine* CopyCondition(const AiConditionLine* from) {
    AiConditionLine* line = New<AiConditionLine>();
    if (!line) return nullptr;
    *line = *from;
    line->link = {};
    line->expression = Dup(from->expression);
    line->argument = Dup(from->argument);
    line->targetName = Dup(from->targetName);
    line->targetState = nullptr;
    return line;
}

void CopyConditions(VxDList* to, const VxDList& from) {
    for (const AiConditionLine* l = aiFirst<AiConditionLine>(from); l; l = aiNext(l)) {
        AiConditionLine* c = CopyCondition(l);
        if (c) Append(to, c);
    }
}

AiActionLine* CopyAction(const AiActionLine* from) {
    AiActionLine* line = New<AiActionLine>();
    if (!line) return nullptr;
    line->action = from->action;
    if (from->argCount > 0) {
        line->args = static_cast<char**>(Alloc(sizeof(char*) * (u32)from->argCount));
        if (!line->args) return nullptr;
        line->argCount = from->argCount;
        for (int i = 0; i < from->argCount; ++i) line->args[i] = Dup(from->args[i]);
    }
    return line;
}

void CopyActions(VxDList* to, const VxDList& from) {
    for (const AiActionLine* l = aiFirst<AiActionLine>(from); l; l = aiNext(l)) {
        AiActionLine* c = CopyAction(l);
        if (c) Append(to, c);
    }
}

void OnMacroLine(VxFPar* p, VxDList* list) {
    char w[kWord];
    if (!NextWord(p, w)) return;
    AiMacro* m = MacroToCopy(&g_parse.script->conditionMacros, w);
    if (!m) return;
    CopyConditions(list, m->lines);
    AiConditionLine* last = reinterpret_cast<AiConditionLine*>(list->tail);
    if (last && m->lines.head) ParseTail(p, last);
}

void ReadConditions(VxFPar* p, VxDList* list) {
    int exprSlot = 0;
    char w[kWord];
    while (VxFParGetLine(p)) {
        if (!NextWord(p, w)) continue;
        if (VxStrCmp(w, "}") == 0) break;
        if (Is(w, "IF")) ParseCondition(p, list, &exprSlot);
        else if (Is(w, "OnMacro")) OnMacroLine(p, list);
    }
}

void ParseAction(VxFPar* p, VxDList* list, const char* name) {
    const AiActionDef* def = aiLookupAction(name);
    if (!def) {
        UnknownName(p, "action", name);
        return;
    }
    AiActionLine* line = New<AiActionLine>();
    if (!line) return;
    line->action = def;
    Append(list, line);
    static char args[AI_ACTION_ARGS_MAX][AI_ACTION_ARG_LENGTH + 1];
    int count = 0;
    bool warned = false;
    char w[kWord];
    for (;;) {
        if (!NextWord(p, w)) break;
        if (VxStrCmp(w, "\\") == 0) {
            if (!VxFParGetLine(p)) break;
            continue;
        }
        if (count >= AI_ACTION_ARGS_MAX) {
            if (!warned) VX_WARNING("AI action %s: more than %d arguments, the rest dropped", name, AI_ACTION_ARGS_MAX);
            warned = true;
            continue;
        }
        if (VxStrLen(w) > AI_ACTION_ARG_LENGTH)
            VX_WARNING("AI action %s: argument longer than %d characters cut", name, AI_ACTION_ARG_LENGTH);
        VxStrNCpy(args[count], w, AI_ACTION_ARG_LENGTH + 1);
        ++count;
    }
    if (count == 0) return;
    line->args = static_cast<char**>(Alloc(sizeof(char*) * (u32)count));
    if (!line->args) return;
    line->argCount = count;
    for (int i = 0; i < count; ++i) line->args[i] = Dup(args[i]);
}

void ReadActions(VxFPar* p, VxDList* list) {
    char w[kWord];
    while (VxFParGetLine(p)) {
        if (!NextWord(p, w)) continue;
        if (VxStrCmp(w, "}") == 0) break;
        if (VxStrCmp(w, "{") == 0) continue;
        if (Is(w, "DoMacro")) {
            if (!NextWord(p, w)) continue;
            AiMacro* m = MacroToCopy(&g_parse.script->actionMacros, w);
            if (m) CopyActions(list, m->lines);
            continue;
        }
        char name[kWord];
        VxStrCpy(name, w);
        ParseAction(p, list, name);
    }
}

// Words of a block up to "}", over as many lines as it takes; false at the
// end of the file.
bool BlockWord(VxFPar* p, char* w) {
    while (!NextWord(p, w))
        if (!VxFParGetLine(p)) return false;
    return VxStrCmp(w, "}") != 0;
}

// ---- keyword handlers ----

extern const VxFParCmd kTopTable[];
extern const VxFParCmd kStateTable[];

void OnState(VxFPar* p, void*) {
    char w[kWord];
    NextWord(p, w);
    AiState* s = New<AiState>();
    if (!s) return;
    s->name = Dup(w);
    if (Is(w, "Base")) VxDListPrepend(&g_parse.script->states, &s->link);
    else Append(&g_parse.script->states, s);
    g_parse.state = s;
    VxFParPushCommands(p, kStateTable);
}

void OnStateEnd(VxFPar* p, void*) { VxFParPopCommands(p); }

void OnConditions(VxFPar* p, void*) {
    if (g_parse.state) ReadConditions(p, &g_parse.state->conditions);
}

void OnActions(VxFPar* p, void*) {
    if (g_parse.state) ReadActions(p, &g_parse.state->actions);
}

void OnParam(VxFPar* p, void*) {
    char w[kWord];
    NextWord(p, w);
    int n = VxAtoI(w);
    char name[kWord];
    NextWord(p, name);
    f32 value = VxFParGetExprFloat(p);
    if (n < 0 || n >= AI_SCRIPT_PARAMS) return;
    g_parse.script->paramNames[n] = Dup(name);
    g_parse.script->paramDefaults[n] = value;
}

void OnConst(VxFPar* p, void*) {
    char name[kWord];
    NextWord(p, name);
    f32 value = VxFParGetExprFloat(p);
    if (g_constantCount >= AI_CONSTANTS_MAX) {
        VX_WARNING("AI script %s: more than %d CONST lines, %s dropped",
                   g_parse.script->name ? g_parse.script->name : "?", AI_CONSTANTS_MAX, name);
        return;
    }
    Constant& c = g_constants[g_constantCount++];
    VxStrNCpy(c.name, name, sizeof c.name);
    c.value = value;
}

void OnMacro(VxFPar* p, bool conditions) {
    char w[kWord];
    NextWord(p, w);
    AiMacro* m = New<AiMacro>();
    if (!m) return;
    m->name = Dup(w);
    AiScript* s = g_parse.script;
    VxDList* macros = conditions ? &s->conditionMacros : &s->actionMacros;
    Append(macros, m);
    g_openMacro = m;
    g_openMacroRefused = false;
    if (conditions) ReadConditions(p, &m->lines);
    else ReadActions(p, &m->lines);
    if (g_openMacroRefused) VxDListRemove(macros, &m->link);
    g_openMacro = nullptr;
    g_openMacroRefused = false;
}

void OnConditionMacro(VxFPar* p, void*) { OnMacro(p, true); }
void OnActionMacro(VxFPar* p, void*) { OnMacro(p, false); }

void OnReference(VxFPar* p, void*) {
    u8* mark = *g_parse.cursor;
    AiScriptRef* ref = New<AiScriptRef>();
    bool sourceGiven = false;
    char w[kWord];
    while (BlockWord(p, w)) {
        if (!ref) continue;
        const char* at;
        if ((at = VxStrIStr(w, "Script")) != nullptr) {
            ref->scriptName = Dup(After(at, 7));
        } else if ((at = VxStrIStr(w, "ReturnState")) != nullptr) {
            ref->returnStateName = Dup(After(at, 12));
        } else if (Is(w, "CONDITIONS")) {
            ReadConditions(p, &ref->gate);
        } else if (VxStrIStr(w, "Source")) {
            if (VxStrIStr(w, "Global")) ref->flags |= AI_REF_GLOBAL, sourceGiven = true;
            else if (VxStrIStr(w, "Level")) ref->flags |= AI_REF_LEVEL, sourceGiven = true;
        }
    }
    if (!ref) return;
    if (!ref->scriptName) {
        *g_parse.cursor = mark;   // the block leaves no trace
        return;
    }
    if (!sourceGiven) ref->flags |= AI_REF_GLOBAL | AI_REF_LEVEL;
    Append(g_parse.state ? &g_parse.state->refs : &g_parse.script->refs, ref);
}

void OnDerive(VxFPar* p, void*) {
    AiScript* s = g_parse.script;
    bool open = s->baseName == nullptr;
    if (open) s->flags &= ~AI_SCRIPT_BASE_LEVEL;
    char w[kWord];
    while (BlockWord(p, w)) {
        if (!open) continue;
        const char* at;
        if ((at = VxStrIStr(w, "Script")) != nullptr) {
            s->baseName = Dup(After(at, 7));
        } else if (VxStrIStr(w, "Source")) {
            if (VxStrIStr(w, "Global")) s->flags &= ~AI_SCRIPT_BASE_LEVEL;
            else if (VxStrIStr(w, "Level")) s->flags |= AI_SCRIPT_BASE_LEVEL;
        }
    }
    if (open && s->baseName) s->flags |= AI_SCRIPT_DERIVING;
}

VxFPar* OpenScriptFile(VxPakFile* pack, const char* folder, const char* name) {
    if (pack) {
        int n = VxPakFileFindEntry(pack, name);
        void* data = nullptr;
        u32 size = 0;
        if (n > 0 && VxPakFileGetEntry(pack, n, &data, &size)) {
            VxFileHandle h = VxMemFileOpen(data, (int)size, VX_MEMFILE_READ);
            if (h == 0) return nullptr;
            VxFPar* p = VxFParOpenHandle(h);
            if (!p) VxFileClose(h);
            else VxStrNCpy(p->name, name, VX_FPAR_NAME_SIZE);
            return p;
        }
    }
    char path[kPathMax];
    if (snprintf(path, sizeof path, "%s\\%s", folder ? folder : "", name) >= (int)sizeof path)
        return nullptr;
    return VxFParOpen(path);
}

void OnInclude(VxFPar* p, void*) {
    char name[kWord];
    NextWord(p, name);
    if (!VxStrIStr(name, ".scp")) return;
    VxFParSuspend(p);
    ParseContext saved = g_parse;
    VxFPar* inc = OpenScriptFile(g_parse.pack, g_parse.folder, name);
    if (inc) {
        ParseFile(inc);
        VxFParClose(inc);
    }
    g_parse = saved;
    VxFParResume(p);
}

const VxFParCmd kTopTable[] = {
    {"STATE", OnState},
    {"PARAM", OnParam},
    {"CONST", OnConst},
    {"CONDITIONMACRO", OnConditionMacro},
    {"ACTIONMACRO", OnActionMacro},
    {"REFERENCESCRIPT", OnReference},
    {"DERIVEFROMSCRIPT", OnDerive},
    {"INCLUDE", OnInclude},
    {nullptr, nullptr},
};

const VxFParCmd kStateTable[] = {
    {"CONDITIONS", OnConditions},
    {"ACTIONS", OnActions},
    {"REFERENCESCRIPT", OnReference},
    {"}", OnStateEnd},
    {nullptr, nullptr},
};

// One file into the current script: its own constants, its own state.
void ParseFile(VxFPar* p) {
    g_constantCount = 0;
    g_parse.state = nullptr;
    if (VxFParPushCommands(p, kTopTable) < 0) return;
    while (VxFParGetLine(p)) {
        char w[kWord];
        if (NextWord(p, w)) VxFParCommand(p);
    }
}

void ResolveTargets(AiScript* s) {
    for (AiState* st = aiFirst<AiState>(s->states); st; st = aiNext(st))
        for (AiConditionLine* l = aiFirst<AiConditionLine>(st->conditions); l; l = aiNext(l))
            l->targetState = aiFindState(l->targetName, s);
}

// The script name: the file name up to its first ".scp".
void ScriptNameOf(char* out, const char* file) {
    VxStrNCpy(out, file, kWord);
    char* at = VxStrIStr(out, ".scp");
    if (at) *at = 0;
}

// ---- derivation ----

AiScriptRef* CopyRef(const AiScriptRef* from) {
    AiScriptRef* r = New<AiScriptRef>();
    if (!r) return nullptr;
    r->scriptName = Dup(from->scriptName);
    r->returnStateName = Dup(from->returnStateName);
    r->flags = from->flags;
    CopyConditions(&r->gate, from->gate);
    return r;
}

AiState* CopyState(const AiState* from) {
    AiState* s = New<AiState>();
    if (!s) return nullptr;
    s->name = Dup(from->name);
    CopyConditions(&s->conditions, from->conditions);
    CopyActions(&s->actions, from->actions);
    for (const AiScriptRef* r = aiFirst<AiScriptRef>(from->refs); r; r = aiNext(r)) {
        AiScriptRef* c = CopyRef(r);
        if (c) Append(&s->refs, c);
    }
    return s;
}

// One step of a derivation: 1 when the script no longer waits.
bool Derive(AiLevel* level, AiScript* s) {
    bool fromLevel = (s->flags & AI_SCRIPT_BASE_LEVEL) != 0;
    AiScript* base = aiFindScript(level, s->baseName, 0, fromLevel, !fromLevel);
    if (!base || base == s) {
        s->flags &= ~AI_SCRIPT_DERIVING;
        return true;
    }
    if (base->flags & AI_SCRIPT_DERIVING) return false;
    for (const AiState* bs = aiFirst<AiState>(base->states); bs; bs = aiNext(bs)) {
        if (aiFindState(bs->name, s)) continue;
        AiState* c = CopyState(bs);
        if (!c) continue;
        // An inherited Base still comes first, as a parsed one does.
        if (c->name && Is(c->name, "Base")) VxDListPrepend(&s->states, &c->link);
        else Append(&s->states, c);
    }
    for (int i = 0; i < AI_SCRIPT_PARAMS; ++i)
        if (!s->paramNames[i]) {
            s->paramNames[i] = base->paramNames[i];
            s->paramDefaults[i] = base->paramDefaults[i];
        }
    ResolveTargets(s);
    s->flags &= ~AI_SCRIPT_DERIVING;
    return true;
}

void DeriveAll(AiLevel* level) {
    for (;;) {
        bool waiting = false, progressed = false;
        for (AiScript* s = aiFirst<AiScript>(level->scripts); s; s = aiNext(s)) {
            if (!(s->flags & AI_SCRIPT_DERIVING)) continue;
            if (Derive(level, s)) progressed = true;
            else waiting = true;
        }
        // Scripts whose bases never stop waiting stay underived.
        if (!waiting || !progressed) return;
    }
}

// ---- binding ----

void SetupLines(AiLevel* level, AiScript* s, VxDList* lines) {
    for (AiConditionLine* l = aiFirst<AiConditionLine>(*lines); l; l = aiNext(l))
        if (l->condition && l->condition->setup) l->setupData = l->condition->setup(level, l->argument, s);
}

void BindRefs(AiLevel* level, AiScript* s, VxDList* refs) {
    AiScriptRef* r = aiFirst<AiScriptRef>(*refs);
    while (r) {
        AiScriptRef* next = aiNext(r);
        r->script = aiFindScript(level, r->scriptName, 1, (r->flags & AI_REF_LEVEL) != 0,
                                 (r->flags & AI_REF_GLOBAL) != 0);
        if (!r->script || r->script == s) {
            VxDListRemove(refs, &r->link);
        } else {
            r->returnState = aiFindState(r->returnStateName, s);
            SetupLines(level, s, &r->gate);
        }
        r = next;
    }
}

void BindScript(AiLevel* level, AiScript* s) {
    for (AiState* st = aiFirst<AiState>(s->states); st; st = aiNext(st)) SetupLines(level, s, &st->conditions);
    s->baseState = aiFindState("Base", s);
    BindRefs(level, s, &s->refs);
    for (AiState* st = aiFirst<AiState>(s->states); st; st = aiNext(st)) BindRefs(level, s, &st->refs);
}

// ---- run-time values ----

AiCharacter* g_evalCh;
AiCharacter* g_evalScriptCh;

// Parameter rules 1 and 2: "paramN" and the script's parameter names.
bool ParamOf(AiCharacter* ch, const char* text, f32* value) {
    if (!ch) return false;
    if (VxStrIStr(text, "param")) {
        int n = ParamSlotOf(text);
        if (n >= 0 && n < AI_SCRIPT_PARAMS) {
            *value = ch->params[n];
            return true;
        }
        return false;
    }
    if (ch->script)
        for (int i = 0; i < AI_SCRIPT_PARAMS; ++i)
            if (ch->script->paramNames[i] && Is(text, ch->script->paramNames[i])) {
                *value = ch->params[i];
                return true;
            }
    return false;
}

void RunTimeName(const char* name, f32* value, s32* intValue) {
    f32 v = 0.0f;
    if (Is(name, "Rand")) v = VxRandFloat();
    else if (Is(name, "false")) v = 0.0f;
    else if (Is(name, "true")) v = 1.0f;
    else if (Is(name, "max")) v = AI_FLT_MAX;
    else {
        AiCharacter* owner = g_evalCh ? g_evalCh : g_evalScriptCh;
        const AiGameHooks* h = aiGameHooks();
        if (!(h->symbol && owner && h->symbol(owner, name, &v)) &&
            !ParamOf(g_evalScriptCh ? g_evalScriptCh : g_evalCh, name, &v))
            v = (f32)VxAtoF(name);
    }
    if (value) *value = v;
    if (intValue) *intValue = (s32)v;
}

bool PlainNumber(const char* text) {
    for (const char* c = text; *c; ++c)
        if (!(*c == '-' || *c == '.' || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

}  // namespace

// ---- public ----

VxDList* aiGlobalScripts() { return &g_globalScripts; }
void aiClearGlobalScripts() { g_globalScripts = {}; }
void aiSetUsePack(int on) { g_usePack = on ? 1 : 0; }
int aiGetUsePack() { return g_usePack; }

void aiSetConditionTable(const AiConditionDef* rows) { g_gameConditions = rows; }
void aiSetActionTable(const AiActionDef* rows) { g_gameActions = rows; }

const AiConditionDef* aiLookupCondition(const char* name) {
    if (!name || !*name) return nullptr;
    for (const AiConditionDef* t : {g_gameConditions, &g_aiBuiltinConditions[0]})
        for (; t && t->name; ++t)
            if (Is(t->name, name)) return t;
    return nullptr;
}

const AiActionDef* aiLookupAction(const char* name) {
    if (!name || !*name) return nullptr;
    for (const AiActionDef* t : {g_gameActions, &g_aiBuiltinActions[0]})
        for (; t && t->name; ++t)
            if (Is(t->name, name)) return t;
    return nullptr;
}

AiScript* aiFindScript(AiLevel* level, const char* name, int useDefault, int searchLevel,
                       int searchGlobal) {
    if (name && *name) {
        if (searchLevel && level)
            for (AiScript* s = aiFirst<AiScript>(level->scripts); s; s = aiNext(s))
                if (s->name && Is(s->name, name)) return s;
        if (searchGlobal)
            for (AiScript* s = aiFirst<AiScript>(g_globalScripts); s; s = aiNext(s))
                if (s->name && Is(s->name, name)) return s;
    }
    if (useDefault)
        for (AiScript* s = aiFirst<AiScript>(g_globalScripts); s; s = aiNext(s))
            if (s->name && Is(s->name, "default")) return s;
    return nullptr;
}

AiState* aiFindState(const char* name, AiScript* script) {
    if (!name || !script) return nullptr;
    for (AiState* s = aiFirst<AiState>(script->states); s; s = aiNext(s))
        if (s->name && Is(s->name, name)) return s;
    return nullptr;
}

void aiLoadScripts(const char* folder, u8** cursor, u8** limit, AiLevel* level) {
    if (!folder || !cursor || !limit || !*cursor || !*limit) return;
    VxPakFile* pack = nullptr;
    u8* scriptLimit = *limit;
    if (g_usePack) {
        char name[kPathMax];
        if (snprintf(name, sizeof name, "%s\\ai.pak", folder) < (int)sizeof name) {
            s64 size = VxFileSize(name);
            if (size > 0) {
                uintptr_t room = (uintptr_t)(*limit - *cursor);
                uintptr_t need = ((uintptr_t)size + 16) & ~(uintptr_t)15;
                if (need + 16 < room) {
                    u8* at = reinterpret_cast<u8*>(((uintptr_t)*limit - need) & ~(uintptr_t)15);
                    pack = VxPakFileLoad(name, &at, *limit, 16);
                    if (pack) scriptLimit = pack;
                } else {
                    VX_WARNING("%s does not fit in the AI script memory (%lld bytes)", name, (long long)size);
                }
            }
        }
    }
    aiLoadScriptList(pack, folder, cursor, &scriptLimit, level);
}

void aiLoadScriptList(VxPakFile* pack, const char* folder, u8** cursor, u8** limit, AiLevel* level) {
    if (!cursor || !limit) return;
    VxFPar* list = OpenScriptFile(pack, folder, "script.txt");
    if (!list) return;
    static char names[AI_LIST_NAMES_MAX][AI_LIST_NAME_LENGTH + 5];
    int count = 0;
    while (VxFParGetLine(list)) {
        char w[kWord];
        if (!NextWord(list, w)) continue;
        if (VxStrLen(w) > AI_LIST_NAME_LENGTH) {
            VX_WARNING("AI script list %s: name %.32s longer than %d characters skipped",
                       folder ? folder : "", w, AI_LIST_NAME_LENGTH);
            continue;
        }
        if (count >= AI_LIST_NAMES_MAX) {
            VX_WARNING("AI script list %s: more than %d names, %s skipped", folder ? folder : "",
                       AI_LIST_NAMES_MAX, w);
            continue;
        }
        VxStrCpy(names[count], w);   // its length was checked above
        VxStrCat(names[count++], ".scp");
    }
    VxFParClose(list);

    VxDList* target = level ? &level->scripts : &g_globalScripts;
    for (int i = 0; i < count; ++i) {
        VxFPar* p = OpenScriptFile(pack, folder, names[i]);
        if (!p) continue;
        g_parse = {};
        g_parse.cursor = cursor;
        g_parse.limit = limit;
        g_parse.folder = folder;
        g_parse.pack = pack;
        g_parse.level = level;
        AiScript* s = New<AiScript>();
        if (s) {
            char name[kWord];
            ScriptNameOf(name, names[i]);
            s->name = Dup(name);
            g_parse.script = s;
            ParseFile(p);
        }
        VxFParClose(p);
        g_parse = {};
        if (!s) continue;
        ResolveTargets(s);
        if (level) s->flags |= AI_SCRIPT_LEVEL;
        Append(target, s);
    }
    if (level) {
        g_parse.cursor = cursor;   // inherited states are copied into the same memory
        g_parse.limit = limit;
        DeriveAll(level);
        g_parse = {};
    }
}

void aiBindScripts(AiLevel* level) {
    if (level)
        for (AiScript* s = aiFirst<AiScript>(level->scripts); s; s = aiNext(s)) BindScript(level, s);
    for (AiScript* s = aiFirst<AiScript>(g_globalScripts); s; s = aiNext(s)) BindScript(level, s);
}

f32 aiEvalArg(AiCharacter* ch, AiCharacter* scriptCh, const char* text) {
    if (!text || !*text) return 0.0f;
    if (PlainNumber(text)) return (f32)VxAtoF(text);
    AiCharacter* savedCh = g_evalCh;
    AiCharacter* savedScript = g_evalScriptCh;
    g_evalCh = ch;
    g_evalScriptCh = scriptCh;
    f32 v = VxExprEvalFloatSym(text, RunTimeName);
    g_evalCh = savedCh;
    g_evalScriptCh = savedScript;
    return v;
}

f32 aiParamValue(AiCharacter* ch, const char* text) {
    if (!text) return 0.0f;
    f32 v;
    if (ParamOf(ch, text, &v)) return v;
    return (f32)VxAtoF(text);
}
