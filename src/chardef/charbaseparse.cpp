// Character definition texts.
//
// A definition is read with the engine's keyword-table parser: the file level
// knows CHARACTER; a CHARACTER line pushes the character table (and after it,
// at the same level, the table of named handlers the game registered);
// ANIMGROUP pushes the group and entry table until ENDANIMGROUP; a NEXTANIM
// line pushes the modifier table for the rest of its own line. Records go to
// the per-character scratch arrays, names to the string store; ENDCHARACTER
// resolves the next-anim rules by name (so a rule may name a group defined
// later) and copies the whole set into the caller's memory.
//
// Every fault in a definition is reported (charbaseError, charbaseWarning)
// and reading goes on with the next line; a line that hits a limit, or that
// needs an entry or a rule when none is open, stores nothing.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxexpr.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

using namespace charbase;

namespace {

constexpr s32 kU16Names = 0xFFFF;   // offsets of u16 name fields (0xFFFF: none)
constexpr s32 kS16Names = 0x7FFF;   // offsets of i16 name fields (-1: none)
constexpr int kCountMax = 127;      // an entry's per-kind counts are signed bytes

// Word returns a pointer into this one buffer, so the next Word call overwrites the previous
// result. Handlers that read further words after a name copy the name into a local array first.
char g_word[VX_FPAR_WORD_SIZE];
AnimSet* g_fileLast;                // the last set a CHARACTER line of the file made
s32 g_stringEnd;                    // end of the set's strings stored so far

// A word that starts with ';' gives null just as a missing word does, so a trailing comment ends
// the argument list. The loops over Word rely on that one test for both cases.
const char* Word(VxFPar* p) {
    if (!VxFParGetWord(p)) return nullptr;
    VxFParWordAnsi(p, g_word, sizeof g_word);
    if (g_word[0] == ';') return nullptr;
    return g_word;
}

// Keeps g_stringEnd at the highest end seen, terminator included: "walk" stored at offset 10 gives
// 10 + 4 + 1 = 15. EndCharacter falls back on that value when its closing mark cannot be stored,
// so names of the set have to go through here and not straight to StoreString.
s32 Store(const char* text, s32 limit) {
    s32 offset = StoreString(text, limit);
    if (offset >= 0) {
        s32 end = offset + VxStrLen(text) + 1;
        if (end > g_stringEnd) g_stringEnd = end;
    }
    return offset;
}
// A refused string leaves the record in place with CB_NO_NAME. The limit keeps real offsets below
// 0xFFFF, so a stored name cannot be mistaken for that mark.
u16 StoreName(const char* text) {
    s32 o = Store(text, kU16Names);
    return o < 0 ? CB_NO_NAME : (u16)o;
}
// The lower limit keeps a stored offset non-negative in 16 signed bits, so the sign alone tells a
// name from none. ResolveRules depends on this when it tests groupName and groupEntryName.
s16 StoreShortName(const char* text) {
    s32 o = Store(text, kS16Names);
    return (s16)(o < 0 ? -1 : o);
}

f32 Float(VxFPar* p) { return VxFParGetExprFloat(p); }
s32 Int(VxFPar* p) { return VxFParGetExprInt(p); }

// Time values of activations: "0", "0.0", "1" and "1.0" exactly, anything
// else its float value.
f32 TimeValue(VxFPar* p) {
    // The literal spellings give exactly 0 or 1. That matters at 1, because the callers treat a
    // time above 1.0 as a frame number and a value a hair over it would change the unit of the
    // whole range.
    const char* w = Word(p);
    if (!w) return 0.0f;
    if (VxStrCmp(w, "0") == 0 || VxStrCmp(w, "0.0") == 0) return 0.0f;
    if (VxStrCmp(w, "1") == 0 || VxStrCmp(w, "1.0") == 0) return 1.0f;
    return VxExprEvalFloat(w);
}

// The axis has to be passed as a capital letter, from which the small one is derived. The letter
// may stand anywhere in the word, so "XZ" answers true for both X and Z.
bool HasAxis(const char* w, char axis) {
    char lower = (char)(axis - 'A' + 'a');
    for (; *w; ++w)
        if (*w == axis || *w == lower) return true;
    return false;
}

// A scratch record appended for the set being defined, or null at the limit.
template <typename T>
T* Append(ScratchKind kind, T* base, s16* setCount) {
    // Two counters move together here: the scratch counter covers the whole array, while setCount
    // counts only the records of the set being defined. The set's own array pointer starts at the
    // scratch position where the set began, so its records stay consecutive and can be indexed
    // from 0. At the limit neither counter changes.
    State& s = S();
    if (s.scratch[kind] >= LimitOf(kind)) return nullptr;
    T* r = &base[s.scratch[kind]++];
    // EndCharacter can set the scratch counters back to 0, so a slot may still hold a record of an
    // earlier character. Handlers also count on the zeros for what they only add to later, such as
    // flags and masks.
    std::memset(r, 0, sizeof *r);
    ++*setCount;
    return r;
}

// For commands that only make sense inside an entry. It reports the line, and the caller then
// returns without storing anything.
bool NeedEntry() {
    if (S().entry) return true;
    charbaseError("Missing \"AnimEntry\"");
    return false;
}

// Room in one of the entry's per-kind counts.
bool EntryHasRoom(AnimEntryList list, const char* message) {
    // Uses the open entry without testing it, so NeedEntry has to pass first. A list may grow to
    // 127 records; the next one is refused because the signed count would turn negative.
    if (S().entry->count[list] < kCountMax) return true;
    charbaseError("%s", message);
    return false;
}

int EntryIndex() { return (int)(S().entry - S().set->entries); }
int GroupIndex() { return (int)(S().group - S().set->groups); }
// The position within the open group, counted from 0. An open entry implies an open group:
// CmdAnimEntry opens none without a group, and the code that changes or closes the group clears
// the entry too.
int EntryInGroup() { return EntryIndex() - S().group->firstEntry; }

// Passes over a character that is not going to be read, looking only at the first word of each
// line, so none of its commands run. It stops after ENDCHARACTER or at the end of the text.
void SkipToEndCharacter(VxFPar* p) {
    while (VxFParGetLine(p)) {
        const char* w = Word(p);
        if (w && VxStrICmp(w, "ENDCHARACTER") == 0) return;
    }
}

// Returns an index into the set's own file list, or -1 at the limit. One name used as first and as
// second animation makes two records, since the kind is part of the match.
int FindOrAddFile(const char* name, bool second, bool noload) {
    State& s = S();
    AnimSet* set = s.set;
    const u8 kind = second ? CB_FILE_SECOND : 0;
    for (int i = 0; i < set->fileCount; ++i) {
        AnimFileRef& f = set->files[i];
        if ((f.flags & CB_FILE_SECOND) == kind && VxStrICmp(AnimSetName(set, f.name), name) == 0) {
            // The mark sticks to the shared record: once one entry names the file with noload, it
            // holds for the other entries of the set that use the same file.
            if (noload) f.flags |= CB_FILE_NOLOAD;
            return i;
        }
    }
    AnimFileRef* f = Append(kFiles, s.files, &set->fileCount);
    if (!f) {
        charbaseError("Too many anim files");
        return -1;
    }
    f->name = StoreName(name);
    f->flags = (u8)(kind | (noload ? CB_FILE_NOLOAD : 0));
    return set->fileCount - 1;
}

// Appends a layer range of one of the three lists, keeping each list of the
// entry consecutive.
LayerRange* AppendLayer(AnimEntryList list) {
    State& s = S();
    AnimSet* set = s.set;
    AnimEntry* e = s.entry;
    if (s.scratch[kLayers] >= LimitOf(kLayers)) return nullptr;
    // The new range goes right behind the last one of its own list, and whatever follows moves up
    // one place. With two ranges at 4 and 5 and a later list's single range at 6, the new one
    // takes 6 and the old 6 becomes 7. Only the open entry has ranges this far back, so no
    // finished entry is disturbed.
    const int at = e->first[list] + e->count[list];
    const int tail = set->layerCount - at;
    if (tail > 0) std::memmove(&set->layers[at + 1], &set->layers[at], sizeof(LayerRange) * (size_t)tail);
    s.scratch[kLayers]++;
    set->layerCount++;
    e->count[list]++;
    // The entry's later lists now start one place further on, empty ones included, since an empty
    // list still needs the right place for its first range.
    for (int l = list + 1; l <= CB_LIST_LAYERS_OFF; ++l) e->first[l]++;
    std::memset(&set->layers[at], 0, sizeof(LayerRange));
    return &set->layers[at];
}

// ---------------------------------------------------------------- tables

void CmdCharacter(VxFPar* p, void*);
void CmdInclude(VxFPar* p, void*);
void CmdPath(VxFPar* p, void*);
void CmdObject(VxFPar* p, void*);
void CmdFriction(VxFPar* p, void*);
void CmdAnimGroup(VxFPar* p, void*);
void CmdTrackRoot(VxFPar* p, void*);
void CmdTerrInfo(VxFPar* p, void*);
void CmdDefinePoi(VxFPar* p, void*);
void CmdActivateGlobalPoi(VxFPar* p, void*);
void CmdDefineJoint(VxFPar* p, void*);
void CmdTbrScale(VxFPar* p, void*);
void CmdBeginAppData(VxFPar* p, void*);
void CmdEndCharacter(VxFPar* p, void*);
void CmdBlend(VxFPar* p, void*);
void CmdRate(VxFPar* p, void*);
void CmdDepends(VxFPar* p, void*);

void CmdAnimEntry(VxFPar* p, void*);
void CmdEndAnimEntry(VxFPar* p, void*);
void CmdStoreAnim(VxFPar* p, void*);
void CmdSpeedRate(VxFPar* p, void*);
void CmdSpeedRateCycle(VxFPar* p, void*);
void CmdRateControl(VxFPar* p, void*);
void CmdBlendOut(VxFPar* p, void*);
void CmdNextAnim(VxFPar* p, void*);
void CmdNextAnimAuto(VxFPar* p, void*);
void CmdBlendVel(VxFPar* p, void*);
void CmdVel(VxFPar* p, void*);
void CmdHold(VxFPar* p, void*);
void CmdLoop(VxFPar* p, void*);
void CmdBlendPriority(VxFPar* p, void*);
void CmdLockBefore(VxFPar* p, void*);
void CmdSetAnimFlag(VxFPar* p, void*);
void CmdActivatePoi(VxFPar* p, void*);
void CmdActivatePoiOnce(VxFPar* p, void*);
void CmdActivateSem(VxFPar* p, void*);
void CmdActivateFunction(VxFPar* p, void*);
void CmdActivateFunctionOnce(VxFPar* p, void*);
void CmdPlaySfx(VxFPar* p, void*);
void CmdActiveLayers(VxFPar* p, void*);
void CmdActiveLayersMaskOff(VxFPar* p, void*);
void CmdActiveLayersMaskOn(VxFPar* p, void*);
void CmdAnimAttr(VxFPar* p, void*);
void CmdExitFrame(VxFPar* p, void*);
void CmdLoopFrame(VxFPar* p, void*);
void CmdGroupAnimGroup(VxFPar* p, void*);
void CmdEndAnimGroup(VxFPar* p, void*);

void ModBetween(VxFPar* p, void*);
void ModFrom(VxFPar* p, void*);
void ModBetweenFrame(VxFPar* p, void*);
void ModFromFrame(VxFPar* p, void*);
void ModMatchCycle(VxFPar* p, void*);
void ModBlend(VxFPar* p, void*);
void ModBlendVel(VxFPar* p, void*);
void ModGroup(VxFPar* p, void*);
void ModGroupEntry(VxFPar* p, void*);
void ModFreeze(VxFPar* p, void*);
void ModLockBefore(VxFPar* p, void*);
void ModAfter(VxFPar* p, void*);
void ModAlways(VxFPar* p, void*);
void ModHold(VxFPar* p, void*);

const VxFParCmd kFileTable[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

const VxFParCmd kCharacterTable[] = {
    {"INCLUDE", CmdInclude},
    {"PATH", CmdPath},
    {"OBJECT", CmdObject},
    {"FRICTION", CmdFriction},
    {"ANIMGROUP", CmdAnimGroup},
    {"TRACKROOT", CmdTrackRoot},
    {"TERRINFO", CmdTerrInfo},
    {"DEFINEPOI", CmdDefinePoi},
    {"ACTIVATEGLOBALPOI", CmdActivateGlobalPoi},
    {"DEFINEJOINT", CmdDefineJoint},
    {"TBRSCALE", CmdTbrScale},
    {"BEGINAPPDATA", CmdBeginAppData},
    {"ENDCHARACTER", CmdEndCharacter},
    {"BLEND", CmdBlend},
    {"BLENDIN", CmdBlend},
    {"RATE", CmdRate},
    {"FRAMERATE", CmdRate},
    {"DEPENDS", CmdDepends},
    {nullptr, nullptr},
};

// CmdTerrInfo and CmdTbrScale compare the table on top of the parser's stack with this array's
// address to tell whether they were met inside a group. A copy of the table pushed in its place
// would send their values to the set instead of the entry.
const VxFParCmd kGroupTable[] = {
    {"ANIMENTRY", CmdAnimEntry},
    {"ENDANIMENTRY", CmdEndAnimEntry},
    {"RATE", CmdRate},
    {"FRAMERATE", CmdRate},
    {"STOREANIM", CmdStoreAnim},
    {"SPEEDRATE", CmdSpeedRate},
    {"FRAMEDISTANCE", CmdSpeedRate},
    {"SPEEDRATECYCLE", CmdSpeedRateCycle},
    {"CYCLEDISTANCE", CmdSpeedRateCycle},
    {"RATECONTROL", CmdRateControl},
    {"BLEND", CmdBlend},
    {"BLENDIN", CmdBlend},
    {"BLENDOUT", CmdBlendOut},
    {"TRACKROOT", CmdTrackRoot},
    {"NEXTANIM", CmdNextAnim},
    {"IFNEXTANIM", CmdNextAnim},
    {"NEXTANIMAUTO", CmdNextAnimAuto},
    {"BLENDVEL", CmdBlendVel},
    {"VEL", CmdVel},
    {"TERRINFO", CmdTerrInfo},
    {"HOLD", CmdHold},
    {"CYCLEOFF", CmdHold},
    {"LOOP", CmdLoop},
    {"CYCLEON", CmdLoop},
    {"BLENDPRIORITY", CmdBlendPriority},
    {"LOCKBEFORE", CmdLockBefore},
    {"SETANIMFLAG", CmdSetAnimFlag},
    {"ACTIVATEPOI", CmdActivatePoi},
    {"ACTIVATEPOIONCE", CmdActivatePoiOnce},
    {"ACTIVATESEM", CmdActivateSem},
    {"ACTIVATEFUNCTION", CmdActivateFunction},
    {"ACTIVATEFUNCTIONONCE", CmdActivateFunctionOnce},
    {"PLAYSFX", CmdPlaySfx},
    {"ACTIVELAYERS", CmdActiveLayers},
    {"ACTIVELAYERSMASKOFF", CmdActiveLayersMaskOff},
    {"ACTIVELAYERSMASKON", CmdActiveLayersMaskOn},
    {"ANIMATTR", CmdAnimAttr},
    {"TBRSCALE", CmdTbrScale},
    {"EXITFRAME", CmdExitFrame},
    {"LOOPFRAME", CmdLoopFrame},
    {"ANIMGROUP", CmdGroupAnimGroup},
    {"ENDANIMGROUP", CmdEndAnimGroup},
    {"BEGINAPPDATA", CmdBeginAppData},
    {nullptr, nullptr},
};

// BLEND, BLENDVEL, LOCKBEFORE, HOLD and CYCLEOFF also stand in the group table, with other
// handlers. Here they change the open rule and leave the entry alone.
const VxFParCmd kModifierTable[] = {
    {"BETWEEN", ModBetween},
    {"FROM", ModFrom},
    {"BETWEENFRAME", ModBetweenFrame},
    {"FROMFRAME", ModFromFrame},
    {"MATCHCYCLE", ModMatchCycle},
    {"BLEND", ModBlend},
    {"BLENDVEL", ModBlendVel},
    {"GROUP", ModGroup},
    {"GROUPENTRY", ModGroupEntry},
    {"FREEZE", ModFreeze},
    {"FREEZECURRENT", ModFreeze},
    {"LOCKBEFORE", ModLockBefore},
    {"AFTER", ModAfter},
    {"ALWAYS", ModAlways},
    {"HOLD", ModHold},
    {"CYCLEOFF", ModHold},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- character level

void CmdCharacter(VxFPar* p, void*) {
    // Only opens the set: with readBlock 0 the call returns once the character table is pushed,
    // and the reading loop that met this line goes on to feed the block's lines. The copy target
    // comes from the state, where charbaseParseFile left it.
    State& s = S();
    const char* w = Word(p);
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w ? w : "", sizeof name);
    AnimSet* set = charbaseBeginCharacter(p, name, s.copyCursor, s.copyEnd, 0);
    g_fileLast = set;
}

// Reads a file with the tables now on top of p's stack and returns to p.
void ReadIncluded(VxFPar* p, const char* name) {
    // The included text is read as if it stood in place of the INCLUDE line, so the new reader
    // starts with the same pair of tables that p has on top. p is suspended before the other file
    // is opened and resumed whether or not that worked.
    State& s = S();
    const VxFParCmd* table = p->level >= 0 ? p->tables[p->level] : nullptr;
    const VxFParCmd* second = p->level >= 0 ? p->tables2[p->level] : nullptr;
    VxFParSuspend(p);
    VxFPar* q = VxFParOpen(name);
    if (q) {
        if (table && VxFParPushCommandsPair(q, table, second) >= 0) {
            // Reports use the current reader, so it has to be q while q's lines run and p again
            // afterwards.
            s.parser = q;
            while (VxFParGetLine(q)) {
                if (VxFParGetWord(q)) VxFParCommand(q);
                // The included text may hold the ENDCHARACTER itself. After that no set is open
                // and its remaining lines are left unread.
                if (s.ended && !s.set) break;
            }
        }
        VxFParClose(q);
    } else {
        VX_WARNING("character include \"%.64s\" not found", name);
    }
    s.parser = p;
    VxFParResume(p);
}

void CmdInclude(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!w) return;
    char name[VX_FPAR_NAME_SIZE];
    // Copied out of the shared word buffer and cut to the reader's name size before the check, so
    // the name that is checked is the very one that gets opened.
    CopyBounded(name, sizeof name, w, "INCLUDE name");
    if (!NameInsideData(name, "INCLUDE")) return;
    ReadIncluded(p, name);
}

void CmdPath(VxFPar* p, void*) {
    State& s = S();
    const char* w = Word(p);
    if (!w || !s.set) return;
    if (!NameInsideData(w, "PATH")) return;
    s16 o = StoreShortName(w);
    // Offset 0 means no PATH.
    if (o > 0) s.set->path = o;
}

void CmdObject(VxFPar* p, void*) {
    State& s = S();
    const char* w = Word(p);
    if (!s.set || !w) return;
    char scene[CB_SCENE_NAME_MAX + 1];
    char stripped[VX_FPAR_WORD_SIZE];
    VxFileStripSuffix(stripped, w);
    CopyBounded(scene, sizeof scene, stripped, "OBJECT scene name");
    // Without a distance the object gets the largest float as its limit. A given distance is kept
    // squared: 50 is stored as 2500.
    f32 distSq = FLT_MAX;
    if (const char* d = Word(p)) {
        f32 dist = VxExprEvalFloat(d);
        distSq = dist * dist;
    }
    // Tested before Append, so the result of Append below can be used without a null test. A
    // refused scene name takes no slot either.
    if (s.scratch[kLods] >= LimitOf(kLods)) {
        charbaseError("Too many LODs");
        return;
    }
    if (!NameInsideData(scene, "OBJECT")) return;
    AnimLod* lod = Append(kLods, s.lods, &s.set->lodCount);
    lod->scene = StoreName(scene);
    lod->distSq = distSq;
}

void CmdFriction(VxFPar* p, void*) {
    if (S().set) S().set->friction = Float(p);
}

// Closes an entry that is still open without a report. The group's entries are those from
// firstEntry on, which works because entries are only ever appended to the last opened group.
void StartGroup(VxFPar* p) {
    State& s = S();
    s.entry = nullptr;
    s.rule = nullptr;
    const char* w = Word(p);
    AnimGroup* g = Append(kGroups, s.groups, &s.set->groupCount);
    if (!g) {
        charbaseError("Too many CHARANIMGROUPS defined");
        // With no group open, CmdAnimEntry drops the entries that follow, so they do not end up in
        // the group before.
        s.group = nullptr;
        return;
    }
    g->name = StoreName(w ? w : "");
    g->firstEntry = s.set->entryCount;
    g->entryCount = 0;
    s.group = g;
}

void CmdAnimGroup(VxFPar* p, void*) {
    State& s = S();
    if (!s.set) return;
    StartGroup(p);
    // Pushed even when the group was refused at the limit, so the lines up to ENDANIMGROUP are
    // still read with the right table and its pop finds something to remove.
    VxFParPushCommands(p, kGroupTable);
}

void CmdTrackRoot(VxFPar*, void*) {
    // Outside an entry this sets the default for the entries opened from here on. Earlier entries
    // keep their flag, and the default lasts until the next character begins.
    State& s = S();
    if (s.entry) s.entry->flags |= CB_ENTRY_TRACK_ROOT;
    else s.defaultTrackRoot = true;
}

// a b c, or a b x y z.
void TerrainValues(VxFPar* p, f32* a, f32* b, f32* vec) {
    // The count of values decides their meaning. "0.3 1.0 2" sets a, b and only the middle
    // component of the vector; five values set all three components. A fourth value without a
    // fifth is dropped, and whatever is not given keeps its earlier value.
    f32 v[5];
    int n = 0;
    while (n < 5) {
        const char* w = Word(p);
        if (!w) break;
        v[n++] = VxExprEvalFloat(w);
    }
    if (n > 0) *a = v[0];
    if (n > 1) *b = v[1];
    if (n >= 5) vec[0] = v[2], vec[1] = v[3], vec[2] = v[4];
    else if (n >= 3) vec[1] = v[2];
}

void CmdTerrInfo(VxFPar* p, void*) {
    State& s = S();
    if (!s.set) return;
    // In the entry table the line needs an entry; at character level it is the set's.
    if (p->level >= 0 && p->tables[p->level] == kGroupTable) {
        if (!NeedEntry()) return;
        TerrainValues(p, &s.entry->terrainA, &s.entry->terrainB, s.entry->terrainVec);
        return;
    }
    // CmdAnimEntry copies these values when it opens an entry, so the line affects only entries
    // that come after it.
    TerrainValues(p, &s.set->terrainA, &s.set->terrainB, s.set->terrainVec);
}

// DEFINEPOI and DEFINEJOINT: a name and a number.
template <typename T>
void DefineNamed(VxFPar* p, ScratchKind kind, T* base, s16* count, const char* tooMany) {
    // The name is copied before the number is read. The set is tested before count is used,
    // because the callers pass a null count when no set is open. The number is cut to 16 bits.
    State& s = S();
    if (!s.set) return;
    const char* w = Word(p);
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w ? w : "", sizeof name);
    s32 n = Int(p);
    T* d = Append(kind, base, count);
    if (!d) {
        charbaseError("%s", tooMany);
        return;
    }
    d->name = StoreName(name);
    d->number = (u16)n;
}

void CmdDefinePoi(VxFPar* p, void*) {
    DefineNamed(p, kPoiDefs, S().poiDefs, S().set ? &S().set->poiDefCount : nullptr, "Too many POI defs");
}

void CmdDefineJoint(VxFPar* p, void*) {
    DefineNamed(p, kJointDefs, S().jointDefs, S().set ? &S().set->jointDefCount : nullptr, "Too many joint defs");
}

// The handler named by the next word (else "default"), which reads the rest
// of the line into the activation; false when a word named none.
bool ParseHandler(VxFPar* p, ActivePoi* a) {
    // A line without a handler word is accepted and leaves the handler at -1. Otherwise the
    // handler's own parse function takes over the reader and consumes the remaining words, so
    // callers must have read their own arguments before they call this.
    State& s = S();
    a->handler = -1;
    const char* w = Word(p);
    if (!w) return true;
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w, sizeof name);
    int h = charbaseFindPoiHandler(name);
    if (h < 0) {
        // An unknown name may be the first argument of the default handler, as when a line leaves
        // the handler name out. The word is put back so that the handler's parse function reads it
        // again.
        h = charbaseFindPoiHandler("default");
        // The default handler reads the word as its own.
        if (h >= 0) VxFParUngetWord(p);
    }
    if (h < 0) {
        charbaseWarning("Unknown POI data handler %s", name);
        return false;
    }
    a->handler = (s16)h;
    if (s.poiHandlers[h].parse) s.poiHandlers[h].parse(p, a);
    return true;
}

// -1 stands for both NONE and an unknown name, and only the latter is reported. An index above 127
// counts as unknown because it does not fit the signed byte.
s8 PoiIndex(const char* name, bool reportName) {
    if (VxStrICmp(name, "NONE") == 0) return -1;
    int i = charbaseFindPoiDef(S().set, name);
    if (i < 0 || i > 127) {
        if (reportName) charbaseError("Unknown POI %s", name);
        else charbaseError("Unknown POI");
        return -1;
    }
    return (s8)i;
}

void CmdActivateGlobalPoi(VxFPar* p, void*) {
    State& s = S();
    if (!s.set) return;
    // The global points have to be the first globalPoiCount records of the set's list. Entries
    // take their start from poiCount when they open, so a global point added later would land
    // among an entry's own records.
    if (s.set->groupCount > 0) {
        charbaseError("ActivateGlobalPOI must appear before all anim groups");
        return;
    }
    const char* w = Word(p);
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w ? w : "", sizeof name);
    ActivePoi* a = Append(kPois, s.pois, &s.set->poiCount);
    if (!a) {
        charbaseError("Too many ACTIVEPOI's");
        return;
    }
    s.set->globalPoiCount++;
    a->poi = PoiIndex(name, false);
    a->startWritten = a->start = 0.0f;
    a->endWritten = a->end = 1.0f;
    // -1 for both marks a point that belongs to no entry; it covers the whole range from 0 to 1.
    a->group = a->entry = -1;
    ParseHandler(p, a);
    if (a->handler < 0) charbaseError("ActivateGlobalPOI without handler - kinda pointless");
}

void CmdTbrScale(VxFPar* p, void*) {
    State& s = S();
    if (!s.set) return;
    // The values of a braced list are evaluated from left to right, so the three reads take x, y
    // and z in that order. As function arguments their order would be unspecified.
    f32 v[3] = {Float(p), Float(p), Float(p)};
    if (p->level >= 0 && p->tables[p->level] == kGroupTable) {
        // Outside an entry the line has nothing to set.
        if (!s.entry) return;
        std::memcpy(s.entry->tbrScale, v, sizeof v);
        return;
    }
    std::memcpy(s.set->tbrScale, v, sizeof v);
}

void CmdBeginAppData(VxFPar* p, void*) {
    State& s = S();
    if (s.set && s.appData) s.appData(p, s.set);
}

// Turns the names in the rules into indices once all groups are known. Rules whose target is
// unknown are skipped with their indices still at -1. rule.entry counts from the start of the
// set's entries, unlike the entry index of a point of interest, which counts within its group.
void ResolveRules(AnimSet* set) {
    for (int g = 0; g < set->groupCount; ++g) {
        const AnimGroup& group = set->groups[g];
        for (int e = group.firstEntry; e < group.firstEntry + group.entryCount; ++e) {
            const AnimEntry& entry = set->entries[e];
            for (int r = entry.first[CB_LIST_RULES]; r < entry.first[CB_LIST_RULES] + entry.count[CB_LIST_RULES]; ++r) {
                NextAnimRule& rule = set->rules[r];
                const char* target = AnimSetName(set, rule.target);
                rule.targetGroup = (s16)charbaseFindAnimGroup(set, target);
                if (rule.targetGroup < 0) {
                    charbaseWarning("Unknown anim group \"%s\"", target);
                    continue;
                }
                // GROUPENTRY is looked up in this group: the one that holds the rule, unless GROUP
                // names another that exists.
                int owner = g;
                if (rule.groupName >= 0) {
                    const char* name = AnimSetName(set, (u16)rule.groupName);
                    rule.group = (s16)charbaseFindAnimGroup(set, name);
                    if (rule.group < 0) {
                        charbaseWarning("Unknown anim entry \"%s\" in group def \"%s\"", name, target);
                    } else {
                        // GROUP alone selects the first entry of that group. A GROUPENTRY found
                        // below replaces it, and one that is not found leaves it standing.
                        rule.entry = set->groups[rule.group].firstEntry;
                        owner = rule.group;
                    }
                }
                if (rule.groupEntryName >= 0) {
                    const char* name = AnimSetName(set, (u16)rule.groupEntryName);
                    const AnimGroup& in = set->groups[owner];
                    int found = -1;
                    for (int i = in.firstEntry; i < in.firstEntry + in.entryCount; ++i)
                        if (VxStrICmp(AnimSetName(set, set->entries[i].name), name) == 0) {
                            found = i;
                            break;
                        }
                    if (found < 0) charbaseWarning("Unknown anim entry \"%s\" in group def \"%s\"", name, AnimSetName(set, in.name));
                    else rule.entry = (s16)found;
                }
            }
        }
    }
}

// Closes the open set. The order matters: rules are resolved while the strings and scratch records
// are in place, the closing mark is stored last, and only then is the set copied out and the
// string store released.
void EndCharacter(VxFPar* p) {
    State& s = S();
    AnimSet* set = s.set;
    // Done even when no set is open, so the reader's table stack stays balanced. Exactly one level
    // is removed, which has to be the character table.
    if (p) VxFParPopCommands(p);
    if (!set) return;
    s.entry = nullptr;
    s.group = nullptr;
    s.rule = nullptr;
    ResolveRules(set);
    // The offset of this mark serves as the length of the strings stored before it. When the store
    // refuses the mark, the highest end noted by Store is used, capped at 0xFFFF to fit the field.
    s32 end = Store("!ENDOFCHARDEF!", kU16Names);
    set->stringLength = (u16)(end >= 0 ? end : (g_stringEnd > kU16Names ? kU16Names : g_stringEnd));
    // Without a place to copy to, the set goes on using the scratch arrays and the string store.
    // The counters then stay as they are, and the next character appends behind it.
    if (s.copyCursor && *s.copyCursor && s.copyOut) {
        // Taken before the copy, because release needs the position in the string store where this
        // set began, and set->strings need not point there once the set has been copied out.
        char* base = set->strings;
        if (s.copyOut(set, s.copyCursor, s.copyEnd)) {
            for (int k = 0; k < kScratchKinds; ++k) s.scratch[k] = 0;
            if (s.release) s.release(base);
        } else {
            // The report reads the set's name, so it has to come before the release of the
            // strings.
            charbaseError("No memory to keep character %s", AnimSetName(set, set->name));
            // Keeps charbaseParseFile from returning a set that is about to go back to the free
            // list.
            if (g_fileLast == set) g_fileLast = nullptr;
            for (int k = 0; k < kScratchKinds; ++k) s.scratch[k] = 0;
            if (s.release) s.release(base);
            FreeSet(set);
        }
    }
    s.set = nullptr;
    // Ends the loops of charbaseBeginCharacter and ReadIncluded. charbaseParseFile does not look
    // at it, so a file may go on with another CHARACTER.
    s.ended = true;
}

void CmdEndCharacter(VxFPar* p, void*) { EndCharacter(p); }

void CmdBlend(VxFPar* p, void*) {
    // Serves the character table and the group table alike. With no entry open the time becomes
    // the default of later entries, which start from 0.1 for each new character.
    State& s = S();
    f32 t = Float(p);
    if (s.entry) s.entry->blendIn = t;
    else s.defaultBlend = t;
}

void CmdRate(VxFPar* p, void*) {
    State& s = S();
    f32 r = Float(p);
    if (!s.entry) {
        s.defaultRate = r;
        return;
    }
    // An entry keeps the size of the rate and its direction apart: -30 becomes a frame rate of 30
    // with the reversed flag. The flag is cleared for other values, so a second RATE in the entry
    // fully replaces the first.
    s.entry->frameRate = std::fabs(r);
    if (r < 0.0f) s.entry->flags2 |= CB_ENTRY_REVERSED;
    else s.entry->flags2 &= (u8)~CB_ENTRY_REVERSED;
}

void CmdDepends(VxFPar* p, void*) {
    State& s = S();
    if (!s.set) return;
    while (const char* w = Word(p)) {
        // Free slots hold -1, so several DEPENDS lines add to one list. A name the store refuses
        // also gives -1 and leaves its slot free for the next one.
        int i = 0;
        while (i < CB_MAX_DEPENDS && s.set->depends[i] >= 0) ++i;
        if (i == CB_MAX_DEPENDS) {
            charbaseError("Characters may only have %d dependencies", CB_MAX_DEPENDS);
            return;
        }
        s.set->depends[i] = StoreShortName(w);
    }
}

// ---------------------------------------------------------------- groups and entries

void CmdAnimEntry(VxFPar* p, void*) {
    State& s = S();
    if (!s.set) return;
    char name[CB_ENTRY_NAME_MAX + 1];
    char anim[2][CB_ANIM_NAME_MAX + 1] = {{0}, {0}};
    int anims = 0;
    bool noload = false;
    const char* w = Word(p);
    CopyBounded(name, sizeof name, w ? w : "", "ANIMENTRY name");
    while ((w = Word(p))) {
        // The option is found anywhere in a word and wins over a name, so an animation whose name
        // contains "noload" would be read as the option. It may stand before or after the names,
        // and a third name is ignored.
        if (VxStrIStr(w, "noload")) {
            noload = true;
        } else if (anims < 2) {
            char stripped[VX_FPAR_WORD_SIZE];
            VxFileStripSuffix(stripped, w);
            CopyBounded(anim[anims], sizeof anim[anims], stripped, "animation name");
            // A refused name is emptied but still counts as given, so a second name on the line
            // stays the second animation.
            if (!NameInsideData(anim[anims], "animation")) anim[anims][0] = 0;
            ++anims;
        }
    }
    if (s.scratch[kEntries] >= LimitOf(kEntries)) {
        charbaseError("Too many CHARANIMENTRY's");
        // Lines that belong to the refused entry must not change the one before it. With no entry
        // open they are reported or dropped.
        s.entry = nullptr;
        return;
    }
    if (s.entry) charbaseError("Missing ENDANIMENTRY");
    s.entry = nullptr;
    s.rule = nullptr;
    // Silent, because StartGroup has already reported the group that could not be opened.
    if (!s.group) return;
    AnimEntry* e = Append(kEntries, s.entries, &s.set->entryCount);
    s.group->entryCount++;
    e->name = StoreName(name);
    e->frameRate = s.defaultRate;
    e->rateScale = 1.0f;
    // The widest possible range, so a rate control line without MIN or MAX does not limit the
    // input.
    e->rateMin = -FLT_MAX;
    e->rateMax = FLT_MAX;
    e->rateInput = -1;
    e->blendIn = s.defaultBlend;
    e->blendOut = -1.0f;
    e->velStart = 0.0f;
    e->velEnd = 1.0f;
    e->lock = -1.0f;
    e->exitFrame = -1;
    e->loopFrame = -1;
    e->flags = CB_ENTRY_LOOP | (s.defaultTrackRoot ? CB_ENTRY_TRACK_ROOT : 0);
    e->terrainA = s.set->terrainA;
    e->terrainB = s.set->terrainB;
    std::memcpy(e->terrainVec, s.set->terrainVec, sizeof e->terrainVec);
    // All lists of the entry start at the current ends of the set's arrays and grow while it is
    // open. Since no other entry appends during that time, each list stays one consecutive run
    // given by first and count. The three layer lists share one array, and AppendLayer keeps them
    // apart.
    e->first[CB_LIST_RULES] = s.set->ruleCount;
    e->first[CB_LIST_FUNCS] = s.set->funcCount;
    e->first[CB_LIST_POIS] = s.set->poiCount;
    e->first[CB_LIST_SOUNDS] = s.set->soundCount;
    e->first[CB_LIST_LAYERS] = s.set->layerCount;
    e->first[CB_LIST_LAYERS_ON] = s.set->layerCount;
    e->first[CB_LIST_LAYERS_OFF] = s.set->layerCount;
    e->first[CB_LIST_FLAGS] = s.set->flagRangeCount;
    e->anim = -1;
    e->anim2 = -1;
    // Opened before the files are looked up, so the entry remains even when there is no room for
    // its animation; the index is then -1, as with no animation at all.
    s.entry = e;
    if (anim[0][0]) e->anim = (s16)FindOrAddFile(anim[0], false, noload);
    if (anim[1][0]) e->anim2 = (s16)FindOrAddFile(anim[1], true, noload);
}

void CmdEndAnimEntry(VxFPar*, void*) {
    State& s = S();
    if (!s.entry) charbaseError("ENDANIMENTRY");
    s.entry = nullptr;
    s.rule = nullptr;
}

void CmdStoreAnim(VxFPar*, void*) {
    if (NeedEntry()) S().entry->flags2 |= CB_ENTRY_STORE;
}

void CmdSpeedRate(VxFPar* p, void*) {
    if (!NeedEntry()) return;
    S().entry->frameDistance = Float(p);
    S().entry->flags &= (u8)~CB_ENTRY_PER_CYCLE;
}

void CmdSpeedRateCycle(VxFPar* p, void*) {
    if (!NeedEntry()) return;
    S().entry->frameDistance = Float(p);
    S().entry->flags |= CB_ENTRY_PER_CYCLE;
}

void CmdRateControl(VxFPar* p, void*) {
    if (!NeedEntry()) return;
    AnimEntry* e = S().entry;
    // An id outside the range leaves the entry's earlier rate control untouched. The other values
    // are gathered in locals and written together at the end.
    s32 id = Int(p);
    if (id < 0 || id >= CB_RATE_INPUT_IDS) {
        charbaseError("Ratecontrol ID out of range (0 - %d)", CB_RATE_INPUT_IDS);
        return;
    }
    f32 scale = Float(p);
    f32 lo = -FLT_MAX, hi = FLT_MAX;
    u8 bits = 0;
    bool axis = false;
    while (const char* w = Word(p)) {
        // The keywords have to be tested before the axis letters, since MAX contains an X and
        // would otherwise select that axis.
        if (VxStrICmp(w, "MIN") == 0) {
            lo = Float(p);
        } else if (VxStrICmp(w, "MAX") == 0) {
            hi = Float(p);
        } else if (VxStrICmp(w, "ANIM") == 0) {
            bits |= CB_ENTRY_RATE_ANIM;
        } else {
            if (HasAxis(w, 'X')) bits |= CB_ENTRY_RATE_X, axis = true;
            if (HasAxis(w, 'Y')) bits |= CB_ENTRY_RATE_Y, axis = true;
            if (HasAxis(w, 'Z')) bits |= CB_ENTRY_RATE_Z, axis = true;
        }
    }
    // Without an axis the control acts on everything, even if ANIM was given alone. "2 2.0 MIN 0
    // MAX 5 X" sets only the X bit, so the velocity's X follows the input while the frame rate
    // does not.
    if (!axis) bits = CB_ENTRY_RATE_ANIM | CB_ENTRY_RATE_X | CB_ENTRY_RATE_Y | CB_ENTRY_RATE_Z;
    e->rateInput = (s16)id;
    e->rateScale = scale;
    e->rateMin = lo;
    e->rateMax = hi;
    // The earlier choice is cleared before the new bits go in, so a second line replaces the first
    // and does not add to it. The loop, hold and root flags outside those four bits survive.
    e->flags = (u8)((e->flags & ~0x0F) | bits);
}

void CmdBlendOut(VxFPar* p, void*) {
    if (NeedEntry()) S().entry->blendOut = Float(p);
}

// Shared by the prompted and the unprompted form. The limits are tested before Append, so its
// result is used directly, and a refused line changes neither the rule list nor the entry's count.
void NextAnim(VxFPar* p, bool unprompted) {
    State& s = S();
    if (!s.set) return;
    if (s.scratch[kRules] >= LimitOf(kRules)) {
        charbaseError("Too many CHARANIMNEXTS");
        return;
    }
    if (!NeedEntry()) return;
    if (s.rule) {
        charbaseError("Extra \"NextAnim\"");
        return;
    }
    if (!EntryHasRoom(CB_LIST_RULES, "Too many CHARANIMNEXTS")) return;
    const char* w = Word(p);
    char target[VX_FPAR_WORD_SIZE];
    VxStrNCpy(target, w ? w : "", sizeof target);
    NextAnimRule* r = Append(kRules, s.rules, &s.set->ruleCount);
    s.entry->count[CB_LIST_RULES]++;
    r->target = StoreName(target);
    r->groupEntryName = -1;
    r->groupName = -1;
    r->targetGroup = -1;
    // Negative values mean that the line said nothing: ResolveRules fills in the indices only for
    // names that were given.
    r->group = -1;
    r->entry = -1;
    r->windowStart = 0.0f;
    r->windowEnd = 1.0f;
    r->from = 0.0f;
    r->blend = -1.0f;
    r->lock = -1.0f;
    r->flags = unprompted ? CB_RULE_UNPROMPTED : 0;
    // The rule is open only while the rest of this line is read, which is how the modifier
    // handlers find it. If the table cannot be pushed, the rule stays with its defaults: the whole
    // window from 0 to 1 and a start at 0.
    s.rule = r;
    if (VxFParPushCommands(p, kModifierTable) >= 0) {
        while (VxFParGetWord(p)) VxFParCommand(p);
        VxFParPopCommands(p);
    }
    s.rule = nullptr;
}

void CmdNextAnim(VxFPar* p, void*) { NextAnim(p, false); }
void CmdNextAnimAuto(VxFPar* p, void*) { NextAnim(p, true); }

void CmdBlendVel(VxFPar* p, void*) {
    if (!NeedEntry()) return;
    AnimEntry* e = S().entry;
    for (f32& v : e->blendVel) v = Float(p);
    Word(p);  // a fourth value is read and ignored
}

void CmdVel(VxFPar* p, void*) {
    if (!NeedEntry()) return;
    AnimEntry* e = S().entry;
    for (f32& v : e->velocity) {
        const char* w = Word(p);
        // The largest float marks "current", a component with no written number. Missing
        // components become 0.
        v = !w ? 0.0f : (VxStrICmp(w, "current") == 0 ? FLT_MAX : VxExprEvalFloat(w));
    }
    while (const char* w = Word(p)) {
        if (VxStrICmp(w, "SIN") == 0) {
            const char* a = Word(p);
            if (!a) break;
            // The axes after SIN are optional, so the first word decides. "SIN XZ 2 3" gives the
            // bits 1 and 4, that is 5, with the values 2 and 3. "SIN 2 3" has no axis letter: the
            // word is itself the first value, and all axes are taken, 7.
            if (HasAxis(a, 'X') || HasAxis(a, 'Y') || HasAxis(a, 'Z')) {
                e->sinAxes = (u8)((HasAxis(a, 'X') ? 1 : 0) | (HasAxis(a, 'Y') ? 2 : 0) | (HasAxis(a, 'Z') ? 4 : 0));
                e->sinA = Float(p);
            } else {
                e->sinAxes = 7;
                e->sinA = VxExprEvalFloat(a);
            }
            e->sinB = Float(p);
        } else if (VxStrICmp(w, "FROM") == 0) {
            e->velStart = Float(p);
        } else if (VxStrICmp(w, "TO") == 0) {
            e->velEnd = Float(p);
        }
    }
}

void CmdHold(VxFPar*, void*) {
    if (!NeedEntry()) return;
    // Hold and loop exclude each other, and the later line wins. New entries start with loop set,
    // so it has to be removed here.
    S().entry->flags = (u8)((S().entry->flags | CB_ENTRY_HOLD) & ~CB_ENTRY_LOOP);
}

void CmdLoop(VxFPar*, void*) {
    if (!NeedEntry()) return;
    S().entry->flags = (u8)((S().entry->flags | CB_ENTRY_LOOP) & ~CB_ENTRY_HOLD);
}

void CmdBlendPriority(VxFPar* p, void*) {
    if (!NeedEntry()) return;
    s32 n = Int(p);
    // Clamped and not just cast, since 300 cast to a signed byte would come out as 44 and rank
    // below a priority of 100; clamped it is 127.
    S().entry->blendPriority = (s8)(n < -128 ? -128 : (n > 127 ? 127 : n));
}

void CmdLockBefore(VxFPar* p, void*) {
    if (NeedEntry()) S().entry->lock = Float(p);
}

// The bit of an anim-flag name, added to the global list when new; -1 full.
int FlagBit(const char* name) {
    // The index found here is used as a bit number in the range masks. The list belongs to the
    // module and not to the set, so a name keeps its bit across characters, whatever its letter
    // case. The text is copied into flagText because a set's own strings can be released.
    State& s = S();
    for (int i = 0; i < s.flagNameCount; ++i)
        if (VxStrICmp(s.flagNames[i], name) == 0) return i;
    int n = VxStrLen(name) + 1;
    if (s.flagNameCount >= CB_MAX_ANIMFLAG_NAMES || s.flagTextUsed + n > CB_ANIMFLAG_TEXT_BYTES) {
        VX_WARNING("anim flag %s left out: the list of %d names is full", name, CB_MAX_ANIMFLAG_NAMES);
        return -1;
    }
    char* at = s.flagText + s.flagTextUsed;
    std::memcpy(at, name, (size_t)n);
    s.flagTextUsed += n;
    s.flagNames[s.flagNameCount] = at;
    return s.flagNameCount++;
}

void CmdSetAnimFlag(VxFPar* p, void*) {
    State& s = S();
    // Outside an entry the line has nowhere to go.
    if (!s.entry) return;
    if (s.scratch[kFlagRanges] >= LimitOf(kFlagRanges) || s.entry->count[CB_LIST_FLAGS] >= kCountMax) {
        charbaseError("ANIMFLAG: too many animflags at line %d, increase the CB_CHARMAXANIMFLAGS entry in charbaseInit",
                      p->lineNumber + 1);
        return;
    }
    f32 a = Float(p), b = Float(p);
    AnimFlagRange* r = Append(kFlagRanges, s.flagRanges, &s.set->flagRangeCount);
    s.entry->count[CB_LIST_FLAGS]++;
    r->start = a;
    r->end = b;
    // One unit holds for both ends: a bound above 1 makes the pair frame numbers. "0.2 0.8" is a
    // part of the animation and "0 12" is frames, while "0 1" is read as the whole animation, not
    // as its first frame.
    r->flags = (a > 1.0f || b > 1.0f) ? CB_RANGE_FRAMES : 0;
    while (const char* w = Word(p)) {
        int bit = FlagBit(w);
        if (bit >= 0) r->mask |= 1u << bit;
    }
}

void EntryPoi(VxFPar* p, bool once) {
    State& s = S();
    if (!NeedEntry()) return;
    if (s.scratch[kPois] >= LimitOf(kPois) || s.entry->count[CB_LIST_POIS] >= CB_ENTRY_POIS_MAX) {
        charbaseError("Too many ACTIVEPOI's");
        return;
    }
    const char* w = Word(p);
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w ? w : "", sizeof name);
    // An unknown name is reported, but the line is still stored with -1, the same as NONE, and its
    // handler is still read.
    s8 poi = PoiIndex(name, true);
    f32 start = TimeValue(p);
    // The one-shot form has no end time on the line. Reading one here would swallow the handler
    // name that follows.
    f32 end = once ? 1.0f : TimeValue(p);
    ActivePoi* a = Append(kPois, s.pois, &s.set->poiCount);
    s.entry->count[CB_LIST_POIS]++;
    a->poi = poi;
    a->startWritten = a->start = start;
    a->endWritten = a->end = end;
    // The owner is kept as the group's index and the position within that group.
    a->group = (s8)GroupIndex();
    a->entry = (s8)EntryInGroup();
    a->flags = (u8)((once ? CB_POI_ONE_SHOT : 0) | (start > 1.0f || (!once && end > 1.0f) ? CB_POI_FRAMES : 0));
    ParseHandler(p, a);
}

void CmdActivatePoi(VxFPar* p, void*) { EntryPoi(p, false); }
void CmdActivatePoiOnce(VxFPar* p, void*) { EntryPoi(p, true); }

// The deprecated function ranges: read, kept, never run.
void FunctionRange(VxFPar* p, int kind) {
    static const char* const kDeprecated[3] = {
        "\n\n!!! Using depreciated command ACTIVATESEM. Use ACTIVATEPOI with poi NONE instead. !!!\n\n",
        "\n\n!!! Using depreciated command ACTIVATEFUNCTION. Use ACTIVATEPOI with poi NONE instead. !!!\n\n",
        "Using depreciated command ACTIVATEFUNCTIONONCE. Use ACTIVATEPOI with poi NONE instead.",
    };
    static const char* const kTooMany[3] = {"Too many ACTIVATESEM's", "Too many ACTIVATEFUNCTION's",
                                            "Too many ACTIVATEFUNCTIONONCE's"};
    State& s = S();
    charbaseWarning("%s", kDeprecated[kind]);
    if (!NeedEntry()) return;
    if (s.scratch[kFuncs] >= LimitOf(kFuncs) || s.entry->count[CB_LIST_FUNCS] >= kCountMax) {
        charbaseError("%s", kTooMany[kind]);
        return;
    }
    const char* w = Word(p);
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w ? w : "", sizeof name);
    // Names are searched from the last to the first, so the later of two equal ones wins.
    // "default" is tried only when that finds nothing, and the range is stored even if both
    // searches fail.
    int index = -1;
    for (int i = s.nameCount - 1; i >= 0 && index < 0; --i)
        if (VxStrICmp(s.names[i], name) == 0) index = i;
    for (int i = s.nameCount - 1; i >= 0 && index < 0; --i)
        if (VxStrICmp(s.names[i], "default") == 0) index = i;
    if (index < 0) charbaseError(kind == 0 ? "Unknown sem" : "Unknown Function");
    f32 a = TimeValue(p);
    // Only ACTIVATEFUNCTION has an end time on its line; the other two kinds run to 1.
    f32 b = kind == 1 ? TimeValue(p) : 1.0f;
    SemRange* r = Append(kFuncs, s.funcs, &s.set->funcCount);
    s.entry->count[CB_LIST_FUNCS]++;
    r->startWritten = r->start = a;
    r->endWritten = r->end = b;
    r->group = (u8)GroupIndex();
    r->entry = (u8)EntryInGroup();
    // The field is one byte, and 255 stands for no name, so an index above 254 is stored as none.
    r->nameIndex = (u8)(index < 0 || index > 254 ? 255 : index);
    const bool oneShot = kind != 1;
    r->flags = (u8)((oneShot ? CB_SEM_ONE_SHOT : 0) | (a > 1.0f || (!oneShot && b > 1.0f) ? CB_SEM_FRAMES : 0));
}

void CmdActivateSem(VxFPar* p, void*) { FunctionRange(p, 0); }
void CmdActivateFunction(VxFPar* p, void*) { FunctionRange(p, 1); }
void CmdActivateFunctionOnce(VxFPar* p, void*) { FunctionRange(p, 2); }

void CmdPlaySfx(VxFPar* p, void*) {
    State& s = S();
    if (!NeedEntry()) return;
    if (s.scratch[kSounds] >= LimitOf(kSounds) || s.entry->count[CB_LIST_SOUNDS] >= kCountMax) {
        charbaseWarning("Too many PLAYSFX's");
        return;
    }
    const char* w = Word(p);
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w ? w : "", sizeof name);
    f32 phase = Float(p);
    // Sounds are resolved while the text is read and only the number is kept. With no find
    // function, or when it returns -1, nothing is stored and no slot is used.
    s32 sound = s.soundFind ? s.soundFind(name) : -1;
    if (sound == -1) return;
    SoundEvent* e = Append(kSounds, s.sounds, &s.set->soundCount);
    s.entry->count[CB_LIST_SOUNDS]++;
    e->sound = sound;
    e->phase = phase;
}

void Layers(VxFPar* p, AnimEntryList list, const char* tooMany) {
    State& s = S();
    if (!NeedEntry()) return;
    if (s.scratch[kLayers] >= LimitOf(kLayers) || s.entry->count[list] >= kCountMax) {
        charbaseError("%s", tooMany);
        return;
    }
    f32 a = Float(p), b = Float(p);
    // Cannot be null: the scratch limit was tested above. The pointer stays valid for the rest of
    // the line because nothing else is inserted meanwhile.
    LayerRange* r = AppendLayer(list);
    r->start = a;
    r->end = b;
    // Numbers go to the set mask until a word containing "clear" switches to the other one, and
    // "set" switches back. After the two times, "0 2 clear 3" gives a set mask of 1 + 4 = 5 and a
    // clear mask of 8.
    u16* mask = &r->set;
    while (const char* w = Word(p)) {
        if (VxStrIStr(w, "set")) {
            mask = &r->set;
        } else if (VxStrIStr(w, "clear")) {
            mask = &r->clear;
        } else {
            int n = VxAtoI(w);
            if (n < 0 || n > 15) {
                VX_WARNING("layer %d left out: layers are 0 to 15", n);
                continue;
            }
            *mask |= (u16)(1u << n);
        }
    }
}

void CmdActiveLayers(VxFPar* p, void*) { Layers(p, CB_LIST_LAYERS, "Too many ACTIVELAYERS"); }
void CmdActiveLayersMaskOff(VxFPar* p, void*) { Layers(p, CB_LIST_LAYERS_OFF, "Too many ACTIVELAYERSMASKOFF"); }
void CmdActiveLayersMaskOn(VxFPar* p, void*) { Layers(p, CB_LIST_LAYERS_ON, "Too many ACTIVELAYERSMASKON"); }

void CmdAnimAttr(VxFPar* p, void*) {
    // The bit number is the position of the name in attributeNames, so the order in which the
    // names are registered fixes the stored bits. Words that match no name are ignored.
    State& s = S();
    if (!NeedEntry()) return;
    while (const char* w = Word(p))
        for (int i = 0; i < CB_ATTRIBUTE_NAMES; ++i)
            if (s.attributeNames[i] && VxStrICmp(s.attributeNames[i], w) == 0) s.entry->attributes |= (u16)(1u << i);
}

s16 FrameNumber(f32 f) {
    // Written as a negated comparison so that a value that is not a number also ends up here.
    // Converting a float that does not fit the target type is undefined, hence both bounds; values
    // between them lose their fraction, 12.9 giving 12.
    if (!(f > -32768.0f)) return -32768;
    if (f > 32767.0f) return 32767;
    return (s16)f;
}

void CmdExitFrame(VxFPar* p, void*) {
    f32 f = Float(p);
    if (S().entry) S().entry->exitFrame = FrameNumber(f);
}

void CmdLoopFrame(VxFPar* p, void*) {
    f32 f = Float(p);
    if (S().entry) S().entry->loopFrame = FrameNumber(f);
}

void CmdGroupAnimGroup(VxFPar* p, void*) {
    if (!S().set) return;
    // The group table is already on top of the stack, so StartGroup is called without another
    // push. One ENDANIMGROUP then still leads back to the character table.
    charbaseError("Missing ENDANIMGROUP");
    StartGroup(p);
}

void CmdEndAnimGroup(VxFPar* p, void*) {
    State& s = S();
    VxFParPopCommands(p);
    s.group = nullptr;
    s.entry = nullptr;
    s.rule = nullptr;
}

// ---------------------------------------------------------------- next-anim modifiers

NextAnimRule* NeedRule() {
    // Some modifiers report a missing rule through this, while others, such as FREEZE and AFTER,
    // test S().rule themselves and do nothing without one.
    if (S().rule) return S().rule;
    charbaseError("Missing \"NextAnim\"");
    return nullptr;
}

void ModBetween(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) {
        r->windowStart = Float(p);
        r->windowEnd = Float(p);
        // A rule has a single flag for frame units, so the last of BETWEEN, BETWEENFRAME and
        // FROMFRAME on the line decides it. FROM leaves it as it is.
        r->flags &= (u8)~CB_RULE_FRAMES;
    }
}
void ModFrom(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) r->from = Float(p);
}
void ModBetweenFrame(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) {
        r->windowStart = Float(p);
        r->windowEnd = Float(p);
        r->flags |= CB_RULE_FRAMES;
    }
}
void ModFromFrame(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) {
        r->from = Float(p);
        r->flags |= CB_RULE_FRAMES;
    }
}
void ModMatchCycle(VxFPar*, void*) {
    if (NextAnimRule* r = NeedRule()) r->flags |= CB_RULE_MATCHCYCLE;
}
void ModBlend(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) r->blend = Float(p);
}
void ModBlendVel(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) {
        for (f32& v : r->blendVel) v = Float(p);
        r->flags |= CB_RULE_BLENDVEL;
    }
}
void ModGroup(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) {
        const char* w = Word(p);
        r->groupName = StoreShortName(w ? w : "");
    }
}
void ModGroupEntry(VxFPar* p, void*) {
    if (NextAnimRule* r = NeedRule()) {
        const char* w = Word(p);
        r->groupEntryName = StoreShortName(w ? w : "");
    }
}
void ModFreeze(VxFPar*, void*) {
    if (S().rule) S().rule->flags |= CB_RULE_FREEZE;
}
void ModLockBefore(VxFPar* p, void*) {
    f32 t = Float(p);
    if (S().rule) S().rule->lock = t;
}
void ModAfter(VxFPar* p, void*) {
    s32 n = Int(p);
    // Clamped to the signed byte of the field. The value is a number of wraps: with AFTER 2 the
    // rule does not match at one loop and does at two.
    if (S().rule) S().rule->after = (s8)(n < -128 ? -128 : (n > 127 ? 127 : n));
}
void ModAlways(VxFPar*, void*) {
    if (S().rule) S().rule->flags |= CB_RULE_ALWAYS;
}
void ModHold(VxFPar*, void*) {
    if (S().rule) S().rule->flags |= CB_RULE_HOLD;
}

// A set that reached the end of its text without ENDCHARACTER is ended there.
void FinishOpenCharacter(VxFPar* p) {
    // Does nothing after a proper ENDCHARACTER, so the reading loops call it unconditionally. A
    // text may also end inside a group; the tables above the character table are removed first,
    // because EndCharacter takes off only one level.
    State& s = S();
    if (!s.set) return;
    VX_WARNING("character %s: no ENDCHARACTER before the end of %s", AnimSetName(s.set, s.set->name),
               p ? p->name : "its text");
    while (p && p->level >= 0 && p->tables[p->level] != kCharacterTable) VxFParPopCommands(p);
    EndCharacter(p);
}

}  // namespace

namespace charbase {

// Returns only the set record. Its strings and scratch records are not touched, so the caller has
// to deal with those, as EndCharacter does before it calls this.
void FreeSet(AnimSet* set) {
    State& s = S();
    if (!set) return;
    // Unlink from the defined list.
    if (set->prev) set->prev->next = set->next;
    else if (s.definedHead == set) s.definedHead = set->next;
    if (set->next) set->next->prev = set->prev;
    // charbaseBeginCharacter tests this flag after reading a block to learn whether the set was
    // given up at its end.
    set->flags &= (u16)~CB_SET_IN_USE;
    set->prev = nullptr;
    set->next = s.freeHead;
    if (s.freeHead) s.freeHead->prev = set;
    else s.freeTail = set;
    s.freeHead = set;
}

}  // namespace charbase

// With readBlock the whole block is read before the return. Without it the set comes back still
// open, and the caller has to keep feeding lines to the reader until ENDCHARACTER. Null means that
// no set could be made or kept.
AnimSet* charbaseBeginCharacter(VxFPar* p, const char* name, u8** cursor, u8* end, int readBlock) {
    State& s = S();
    if (!p || !name || !s.ready) return nullptr;
    VxFPar* const outer = s.parser;
    if (AnimSet* existing = charbaseFindCharacter(name)) {
        // A character that is already defined is not read again: its text is passed over, so the
        // reader still ends up behind the block.
        SkipToEndCharacter(p);
        return existing;
    }
    AnimSet* set = s.freeHead;
    char* base = set ? s.mark() : nullptr;
    if (!set || !base) {
        if (!set) charbaseError("Too many characters defined");
        else VX_WARNING("character %s: no string memory", name);
        SkipToEndCharacter(p);
        return nullptr;
    }
    // Pushed before the set leaves the free list, so that a failure here leaves both lists as they
    // were.
    if (VxFParPushCommandsPair(p, kCharacterTable, s.handlerTable) < 0) {
        SkipToEndCharacter(p);
        return nullptr;
    }
    // Take it from the free list, put it at the head of the defined list.
    s.freeHead = set->next;
    if (s.freeHead) s.freeHead->prev = nullptr;
    else s.freeTail = nullptr;
    std::memset(set, 0, sizeof *set);
    set->next = s.definedHead;
    if (s.definedHead) s.definedHead->prev = set;
    s.definedHead = set;
    set->flags = CB_SET_IN_USE;
    set->strings = base;
    // Has to be set before the first name is stored, since StoreString works on the set being
    // defined. The end mark is reset for the same reason: it counts from this set's string base.
    s.set = set;
    g_stringEnd = 0;
    set->name = StoreName(name);
    set->path = 0;
    // The zeros from the memset would read as string offsets, so free slots are marked with -1,
    // which is what CmdDepends looks for.
    for (s16& d : set->depends) d = -1;
    set->friction = 0.9f;
    set->tbrScale[0] = set->tbrScale[1] = set->tbrScale[2] = 1.0f;
    set->terrainA = 0.3f;
    set->terrainB = 1.0f;
    set->userWord = s.userWord ? s.userWord() : 0;
    // Each array starts where the scratch array is filled up to, and the set's counts start at 0.
    // With 12 entries already in use, set->entries[0] is s.entries[12]. Append relies on these
    // starting points.
    set->groups = s.groups + s.scratch[kGroups];
    set->entries = s.entries + s.scratch[kEntries];
    set->files = s.files + s.scratch[kFiles];
    set->lods = s.lods + s.scratch[kLods];
    set->poiDefs = s.poiDefs + s.scratch[kPoiDefs];
    set->jointDefs = s.jointDefs + s.scratch[kJointDefs];
    set->pois = s.pois + s.scratch[kPois];
    set->funcs = s.funcs + s.scratch[kFuncs];
    set->flagRanges = s.flagRanges + s.scratch[kFlagRanges];
    set->rules = s.rules + s.scratch[kRules];
    set->sounds = s.sounds + s.scratch[kSounds];
    set->layers = s.layers + s.scratch[kLayers];
    s.defaultBlend = 0.1f;
    s.defaultRate = 24.0f;
    s.defaultTrackRoot = false;
    s.group = nullptr;
    s.entry = nullptr;
    s.rule = nullptr;
    s.ended = false;
    s.parser = p;
    s.copyCursor = cursor;
    s.copyEnd = end;
    if (readBlock) {
        // An ENDCHARACTER sets ended and stops the loop right behind the block, leaving the
        // following lines to the caller.
        while (!s.ended && VxFParGetLine(p))
            if (VxFParGetWord(p)) VxFParCommand(p);
        FinishOpenCharacter(p);
        // Reports after the block no longer name its reader's line.
        s.parser = outer;
        // The set went back to the free list because it could not be copied out, so the pointer
        // must not be handed on.
        if (!(set->flags & CB_SET_IN_USE)) return nullptr;
    }
    return set;
}

// Reads all characters of a file and returns the set of its last CHARACTER line, which may be one
// that was already defined. The result is null when that line made no set or its set could not be
// copied out.
AnimSet* charbaseParseFile(const char* name, u8** cursor, u8* end) {
    State& s = S();
    if (!s.ready) return nullptr;
    VxFPar* p = VxFParOpen(name);
    if (!p) return nullptr;
    // Saved and put back at the end, so a call made while another text is being read leaves that
    // text its reader and its copy target.
    VxFPar* previous = s.parser;
    u8** previousCursor = s.copyCursor;
    u8* previousEnd = s.copyEnd;
    s.parser = p;
    s.copyCursor = cursor;
    s.copyEnd = end;
    g_fileLast = nullptr;
    if (VxFParPushCommands(p, kFileTable) >= 0) {
        while (VxFParGetLine(p))
            if (VxFParGetWord(p)) VxFParCommand(p);
        // Has to run before the reader is closed, as it still uses the reader's table stack and
        // name.
        FinishOpenCharacter(p);
    }
    VxFParClose(p);
    s.parser = previous;
    s.copyCursor = previousCursor;
    s.copyEnd = previousEnd;
    return g_fileLast;
}
