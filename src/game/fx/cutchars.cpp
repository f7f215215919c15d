// Cut-scene characters and the game hooks (see cutchars.h).
//
// A description names its characters; binding turns each name into either
// a model to draw (a row of the list's models table whose cut-scene name
// the character name holds, or a character definition's model) or an entry
// of the binding table, which a live creature of the level fills later:
// the player's creature registers itself as "Player", the AI scripts'
// creatures are matched by name at level entry. A name may end in "car",
// "tran" or "trans" to draw the creature in its vehicle or transformation
// form. The table holds 32 entries, persists across levels and never
// shrinks; a destroyed creature only clears its entries.
//
// Binding may run on the background worker (a load job): it touches only
// the table, the list's tables and the sound table. Everything else runs on
// the main thread.
#include "game/fx/cutchars.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <cstring>

#include "chardef/animset.h"
#include "chardef/charbase.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "ai/ailevel.h"
#include "ai/ainav.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/aihooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/editorshooks.h"
#include "game/shell/leveldef.h"
#include "game/shell/worldhooks.h"
#include "pc/audio.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxanim/vxhierarchy.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

CutSceneCharacters g_cutSceneCharacters = {};
s32 g_cutSceneChannel = -1;

namespace {

// Recursive, so a thread that already holds the lock can take it again without blocking itself.
// Each lock needs its own unlock, which CutSceneLock pairs by scope.
std::recursive_mutex g_cutSceneMutex;

constexpr int kNameSize = 64;

// The length must be that of the whole name. Testing it first keeps the tail pointer from landing
// before the start of the name; case is ignored.
bool EndsWith(const char* name, size_t length, const char* ending) {
    const size_t n = std::strlen(ending);
    return length >= n && VxStrICmp(name + length - n, ending) == 0;
}

void* ModelOfDefinition(const char* name) {
    AnimSet* set = charbaseFindCharacter(name);
    return set ? CutSceneSetModel(set) : nullptr;
}

// Samples the character's matrix and keys at a time, moves the matrix by the instance's placement
// if it has one, and returns whether the character is visible. The outputs are written even when
// the result is false.
bool Sampled(const CutsceneInstance* in, const CutCharacterRecord* rec, f32 time, VuMtx* m, CutCharacterKeys* k) {
    CutsceneSampleCharacter(in->description, rec, time, m, k);
    if (in->flags & CUTI_PLACED) VxMtxMul(m, m, &in->placement);
    return k->visible != 0;
}

// Gives the table entry behind a record only while a live creature fills it, and refuses records
// flagged as definitions. Placing and dropping both go through here, so they leave model-bound
// characters alone. The entry is reached by a bare pointer, which is why the table is a fixed
// array whose entries must not be moved.
CharacterBinding* EntryOf(const CutCharacterRecord* rec) {
    if (rec->binding != 2 || (rec->flags & CUT_CHAR_DEFINITION)) return nullptr;
    CharacterBinding* b = static_cast<CharacterBinding*>(rec->bound.Get());
    return b && b->creature ? b : nullptr;
}

}  // namespace

CutSceneLock::CutSceneLock() { g_cutSceneMutex.lock(); }
CutSceneLock::~CutSceneLock() { g_cutSceneMutex.unlock(); }

void CutSceneMessage(u32 flags, const char* format, ...) {
    // Longer messages are cut to 255 characters and the end.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!g_shellEditor.consoleMessage || g_cutSceneChannel < 0) return;
    // The console is the main thread's: a background job hands its lines over.
    VxBGOnMainThread([&] { g_shellEditor.consoleMessage(g_cutSceneChannel, flags, text); });
}

u32 CharacterNameSuffix(const char* name, char* cut, u32 cutSize) {
    if (!name) name = "";
    const size_t n = std::strlen(name);
    size_t keep = n;
    u32 suffix = 0;
    // The ending must leave at least one letter, so a creature called just "car" keeps its name
    // and form 0. "jetcar" gives "jet" and 1, "jettrans" gives "jet" and 2. Any longer name with
    // such an ending is split too, whether or not a form was meant.
    if (n > 3 && EndsWith(name, n, "car")) keep = n - 3, suffix = 1;
    else if (n > 4 && EndsWith(name, n, "tran")) keep = n - 4, suffix = 2;
    else if (n >= 6 && EndsWith(name, n, "trans")) keep = n - 5, suffix = 2;
    // A short buffer gets a truncated but ended name; with no buffer the caller still gets the
    // form.
    if (cut && cutSize) {
        const size_t k = keep < cutSize - 1 ? keep : cutSize - 1;
        std::memcpy(cut, name, k);
        cut[k] = 0;
    }
    return suffix;
}

void* CutSceneSetModel(const AnimSet* set) {
    return set && set->lodCount > 0 && set->lods ? set->lods[0].object : nullptr;
}

// Searches the current list's models first, then the character definitions. The second argument
// only decides whether a miss in the list is reported; the definitions are tried either way.
void* FindCharacter(const char* name, int allowDefinition) {
    if (!name) return nullptr;
    if (const CutSceneList* list = g_cutSceneCharacters.list) {
        for (u16 i = 0; list->animations && i < list->count; ++i) {
            const CutSceneAnimEntry& row = list->animations[i];
            // The first row whose name occurs anywhere in the character's name wins, so row order
            // matters: a row "jet" placed before "jetcar" also takes "jetcar".
            if (row.name && *row.name && VxStrIStr(name, row.name)) return row.object;
        }
    }
    if (!allowDefinition) CutSceneMessage(0x10000, "FindCharacter: Failed to find AI creature <%s>.", name);
    if (void* model = ModelOfDefinition(name)) return model;
    CutSceneMessage(0x10000, "FindCharacter: Failed to find character definition <%s>.", name);
    return nullptr;
}

CharacterBinding* CutSceneFindBinding(const char* name) {
    if (!name) return nullptr;
    CutSceneCharacters& t = g_cutSceneCharacters;
    for (s32 i = t.count - 1; i >= 0; --i)
        if (VxStrICmp(t.bindings[i].name, name) == 0) return &t.bindings[i];
    return nullptr;
}

// Does not look for an existing entry of the same name, so callers search with CutSceneFindBinding
// first, under the same lock.
CharacterBinding* CutSceneAddBinding(const char* name) {
    CutSceneCharacters& t = g_cutSceneCharacters;
    const size_t n = name ? std::strlen(name) : 0;
    // Names of up to 63 characters fit with their end; a longer one is refused rather than cut,
    // since a cut name would no longer match.
    if (!n || n >= (size_t)CUTSCENE_BINDING_NAME || t.count >= CUTSCENE_BINDINGS) return nullptr;
    CharacterBinding* b = &t.bindings[t.count++];
    *b = CharacterBinding{};
    std::memcpy(b->name, name, n + 1);
    b->state = 1;
    return b;
}

void CutSceneBindCharacters(CutsceneDescription* d) {
    CutCharacterList* l = d ? d->characters.Get() : nullptr;
    if (!l || !l->records) return;
    for (u32 i = 0; i < l->count; ++i) {
        CutCharacterRecord& rec = l->records[i];
        // Looked up outside the lock: its messages may wait for the main thread.
        void* model = FindCharacter(rec.name, rec.flags & CUT_CHAR_DEFINITION);
        // A model found now settles the record as binding 1, and no table entry is made for it, so
        // a creature registered later does not take its place.
        if (model) {
            rec.binding = 1;
            rec.bound = model;
            continue;
        }
        CutSceneLock lock;
        CharacterBinding* b = CutSceneFindBinding(rec.name);
        if (!b) b = CutSceneAddBinding(rec.name);
        // Binding 0 means neither a model nor an entry was available, as when the table is full.
        // The draw hook then finds no model and skips the character.
        rec.binding = b ? 2 : 0;
        rec.bound = b;
    }
}

// Gives table entries their models from the creatures placed in the level: the entry's name
// without its form ending is matched to a placement, whose character type supplies the definition
// name to look up in that form.
void CutSceneBindFromAI() {
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    if (!level) return;
    CutSceneCharacters& t = g_cutSceneCharacters;
    for (s32 i = t.count - 1; i >= 0; --i) {
        CharacterBinding& b = t.bindings[i];
        char cut[kNameSize];
        const u32 suffix = CharacterNameSuffix(b.name, cut, sizeof cut);
        // Starting from the present model lets an entry that matches no placement keep what it
        // had.
        void* model = b.model;
        // The search does not stop at a match: the last matching placement with a named definition
        // decides, even if its lookup finds nothing.
        for (s32 p = 0; p < level->placementCount && level->placements; ++p) {
            const AiPlacement& ai = level->placements[p];
            if (VxStrICmp(ai.name, cut) != 0) continue;
            CharacterDef* def = CharacterDefGet(CharacterDefTableGet(), ai.typeId);
            if (!def || !def->name) continue;
            char name[kNameSize + 8];
            if (suffix == 1) {
                std::snprintf(name, sizeof name, "%scar", def->name);
                model = FindCharacter(name, 1);
            } else if (suffix == 2) {
                std::snprintf(name, sizeof name, "%stran", def->name);
                model = FindCharacter(name, 1);
                if (!model) {
                    std::snprintf(name, sizeof name, "%strans", def->name);
                    model = FindCharacter(name, 1);
                }
            } else {
                model = FindCharacter(def->name, 1);
            }
        }
        // With neither model nor creature, the entry's full name, form ending included, is tried
        // as a definition.
        if (!model && !b.creature && b.name[0]) model = ModelOfDefinition(b.name);
        // The lookups above can send messages that wait for the main thread, so the lock is taken
        // just to store the results.
        CutSceneLock lock;
        b.suffix = suffix;
        b.model = model;
    }
}

AnimSet* CutSceneCreatureFormSet(Creature* c, u32 form) {
    if (!c) return nullptr;
    switch (form) {
        case 0: return c->characterDef ? c->characterDef->animSet : nullptr;
        case 1: return c->models.vehicleModelSet;
        case 2: return c->models.transformModelSet;
        default: return nullptr;
    }
}

// Fills every entry whose name without its form ending is this one: "Player" fills "Player",
// "Playercar" and "Playertran", so the loop must not stop at the first match. A creature whose
// robot form has no model is refused, whichever form an entry asks for.
void CutSceneRegisterCreature(const char* name, Creature* creature) {
    if (!name || !creature || !CutSceneSetModel(CutSceneCreatureFormSet(creature, 0))) return;
    CutSceneLock lock;
    CutSceneCharacters& t = g_cutSceneCharacters;
    for (s32 i = t.count - 1; i >= 0; --i) {
        CharacterBinding& b = t.bindings[i];
        char cut[kNameSize];
        const u32 suffix = CharacterNameSuffix(b.name, cut, sizeof cut);
        if (VxStrICmp(cut, name) != 0) continue;
        b.suffix = suffix;
        b.creature = creature;
        // The draw hook takes the model from the creature while it is bound. Once the creature is
        // unbound the entry has nothing to draw until CutSceneBindFromAI supplies a model.
        b.model = nullptr;
    }
}

// Entries hold bare creature pointers, so this must run before the creature is freed. The whole
// table is walked because one creature may fill several entries.
void CutSceneUnbindCreature(Creature* creature) {
    if (!creature) return;
    CutSceneLock lock;
    CutSceneCharacters& t = g_cutSceneCharacters;
    for (s32 i = 0; i < t.count; ++i)
        if (t.bindings[i].creature == creature) t.bindings[i].creature = nullptr;
}

// The list pointer belongs to the manager and survives the clearing. Records still bound to an
// entry then find it empty, without creature or model.
void CutSceneCharactersClear() {
    const CutSceneList* list = g_cutSceneCharacters.list;
    g_cutSceneCharacters = CutSceneCharacters{};
    g_cutSceneCharacters.list = list;
}

// Copies the binding into the playing instance, because the draw hook reads the model or entry
// from the state, not from the record. An unbound record leaves the state untouched.
void CutSceneCharacterStateInit(CutCharacterRecord* rec, CutCharacterState* st, u8**) {
    if (rec && st && (rec->binding == 1 || rec->binding == 2)) st->bound = rec->bound;
}

void CutSceneResetCharacters(CutsceneInstance* in) {
    const CutCharacterList* l = in && in->description ? in->description->characters.Get() : nullptr;
    if (!l || !l->records || !in->characterState) return;
    for (u32 i = 0; i < l->count; ++i) {
        in->characterState[i].lastDrawn = 0.0f;
        const CutCharacterRecord& rec = l->records[i];
        const CharacterBinding* b = rec.binding == 2 ? static_cast<const CharacterBinding*>(rec.bound.Get()) : nullptr;
        // Characters played by a live creature start at 1 instead of 0.
        if (b && b->creature) in->characterState[i].lastDrawn = 1.0f;
    }
}

// A character hidden at this time is not moved, so its creature stays where it was.
void CutScenePlaceCreatureAtTime(CutsceneInstance* in, CutsceneDescription*, CutCharacterState*, CutCharacterRecord* rec,
                                 f32 time) {
    VuMtx m;
    CutCharacterKeys k;
    if (!in || !rec || !Sampled(in, rec, time, &m, &k)) return;
    CharacterBinding* b = EntryOf(rec);
    if (b && g_shellCreature.teleport) g_shellCreature.teleport(b->creature, &m, 0);
}

void CutSceneDropCreature(CutCharacterState*, CutCharacterRecord* rec) {
    CharacterBinding* b = rec ? EntryOf(rec) : nullptr;
    if (!b) return;
    VuMtx m = VxMtxIdentity;
    if (g_shellCreature.worldMatrix) g_shellCreature.worldMatrix(b->creature, &m);
    // Lowered onto ground within 2.5 above and below it.
    const VxVec from = {m.m[12], m.m[13] + 2.5f, m.m[14]};
    // With the creature at height 10 the ray runs from 12.5 down to 7.5. Without a hit it keeps
    // its own position.
    const VxVec down = {0.0f, -1.0f, 0.0f};
    VxVec hit;
    if (g_shellWorld.cameraSceneRay && g_shellWorld.cameraSceneRay(&from, &down, 5.0f, &hit)) {
        m.m[12] = hit.x;
        m.m[13] = hit.y;
        m.m[14] = hit.z;
    }
    if (g_shellCreature.placeInForm) g_shellCreature.placeInForm(b->creature, &m, 0);
    // Its AI finds its place on the path network again from where it stands.
    if (AiLevel* level = CreatureAiLevel()) aiUpdatePathPosition(level, &b->creature->aiBody, &b->creature->ai, 255, 1);
}

void CutSceneDrawCharacter(CutsceneInstance* in, CutsceneDescription*, CutCharacterState* st, CutCharacterRecord* rec,
                           f32 time, int) {
    VuMtx m;
    CutCharacterKeys k;
    if (!in || !st || !rec || !Sampled(in, rec, time, &m, &k)) return;
    // Room for one index per mask bit, so the list cannot overflow: mask 5 gives layers 0 and 2.
    s32 layers[32];
    int layerCount = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (k.layerMask & (1u << bit)) layers[layerCount++] = bit;
    void* model = nullptr;
    if (rec->binding == 1) {
        model = st->bound;
    } else if (rec->binding == 2) {
        const CharacterBinding* b = static_cast<const CharacterBinding*>(st->bound);
        // A live creature is drawn in the form the entry's name asked for. If it lacks that form
        // nothing is drawn; the entry's own model serves only when no creature is bound.
        if (b && b->creature) model = CutSceneSetModel(CutSceneCreatureFormSet(b->creature, b->suffix));
        else if (b) model = b->model;
    }
    if (!model) return;
    // Set after the visibility and model checks, so it records the last time the character was
    // really drawn.
    st->lastDrawn = time;
    // The character's own ".bsa" animation overrides the drawn layers' joints.
    const u8* bsa = CutsceneAnimWord(in->description, rec->bsaAnim);
    VxAnimValues** overrides = bsa ? VxAnimSampleObjects(layerCount, layers, bsa, time) : nullptr;
    charbaseDrawModel(model, CutsceneAnimWord(in->description, rec->bodyAnim), time, &m, layerCount, layers, overrides);
    VxRndrSetMaterialRemap(0, nullptr);
}

s32 CutSceneFindSound(const char* name) {
    const s32 index = AudioFindSound(name ? name : "");
    // Keep its samples loaded while the level runs.
    if (index >= 0) AudioVisitSound(index, AudioRequestSound);
    return index;
}

// Plays a one-shot sound once for each stretch in which its key is active, and a looped sound on
// every call during it. The state's fired mark carries this from call to call.
void CutScenePlaySoundKey(CutsceneInstance* in, CutEffectList* list, CutEffectState* st, CutEffectRecord* rec, f32 time,
                          const VuMtx* parent, int paused) {
    if (!in || !list || !st || !rec || rec->resource >= list->resourceCount || !list->resources) return;
    const u16 sound = list->resources[rec->resource].resolved;
    if (sound == CUT_UNRESOLVED) return;
    VuMtx m;
    CutEffectKeys k;
    CutsceneSampleKey(in->description, rec, time, &m, &k);
    if (!k.active) {
        // Leaving the active stretch rearms the key, so a replay or a later stretch sounds again.
        st->fired = 0;
        return;
    }
    const bool looped = AudioIsLooped(sound) != 0;
    // A one-shot reached while paused is not marked as fired, so it still plays on the first
    // unpaused call if its key is active then. Looped sounds go on through a pause.
    if (!looped && (st->fired || paused)) return;
    CutsceneEffectMatrix(in->description, rec, time, parent, &m);
    st->position[0] = m.m[12];
    st->position[1] = m.m[13];
    st->position[2] = m.m[14];
    AudioPlayAt(sound, st->position);
    st->fired = 1;
}

CutsceneGameHooks CutSceneGameHooks() {
    // The hooks are matched by position, so this order must follow the member order of
    // CutsceneGameHooks.
    return CutsceneGameHooks{CutSceneBindCharacters, CutSceneCharacterStateInit, CutSceneResetCharacters,
                             CutScenePlaceCreatureAtTime, CutSceneDropCreature, CutSceneDrawCharacter,
                             CutSceneFindSound, CutScenePlaySoundKey};
}
