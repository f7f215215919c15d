#pragma once
// Cut-scene characters and the game's hooks of the player: the binding
// table that names characters to creatures and models, and the hooks that
// bind, draw, place and drop them and play a cut-scene's sounds. See
// cutchars.cpp.
#include "game/fx/cuttracks.h"

class Creature;
struct AnimSet;
struct CutSceneList;

constexpr int CUTSCENE_BINDINGS = 32;
constexpr int CUTSCENE_BINDING_NAME = 64;  // the longest name bound, with its end

// The cut-scene lock: a list's entries and the binding table, which a
// background job writes while the main thread reads them. Held briefly,
// never around a call into another system.
class CutSceneLock {
public:
    CutSceneLock();
    ~CutSceneLock();
    CutSceneLock(const CutSceneLock&) = delete;
    CutSceneLock& operator=(const CutSceneLock&) = delete;
};

// The "CutScenes" console channel (-1 until opened) and its messages
// (flag word 0x10000 for failures, 1 for notes).
extern s32 g_cutSceneChannel;
void CutSceneMessage(u32 flags, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct CharacterBinding {
    Creature* creature;
    void* model;        // a character model (its jointed object) drawn without a creature
    char name[CUTSCENE_BINDING_NAME];  // the table's own copy: descriptions move and go
    u32 state;          // 1: made by binding a description
    u32 suffix;         // 0 robot, 1 vehicle ("car"), 2 transformation ("tran", "trans")
};

struct CutSceneCharacters {
    CharacterBinding bindings[CUTSCENE_BINDINGS];
    s32 count;
    const CutSceneList* list;  // the manager's current list, whose models table is searched
};
extern CutSceneCharacters g_cutSceneCharacters;

// The name without its form ending and the form it names.
u32 CharacterNameSuffix(const char* name, char* cut, u32 cutSize);
// The jointed object of an AnimSet's first level of detail, null when none.
void* CutSceneSetModel(const AnimSet* set);

void* FindCharacter(const char* name, int allowDefinition);
CharacterBinding* CutSceneFindBinding(const char* name);
// A new entry for a name without one (state 1, nothing bound); null when the
// table is full or the name too long to keep. The caller holds the lock.
CharacterBinding* CutSceneAddBinding(const char* name);
void CutSceneBindFromAI();
void CutSceneRegisterCreature(const char* name, Creature* creature);
void CutSceneUnbindCreature(Creature* creature);
void CutSceneCharactersClear();

// The player's game hooks.
void CutSceneBindCharacters(CutsceneDescription* description);
void CutSceneCharacterStateInit(CutCharacterRecord* record, CutCharacterState* state, u8** cursor);
void CutSceneResetCharacters(CutsceneInstance* instance);
void CutScenePlaceCreatureAtTime(CutsceneInstance* instance, CutsceneDescription* description, CutCharacterState* state,
                                 CutCharacterRecord* record, f32 time);
void CutSceneDropCreature(CutCharacterState* state, CutCharacterRecord* record);
void CutSceneDrawCharacter(CutsceneInstance* instance, CutsceneDescription* description, CutCharacterState* state,
                           CutCharacterRecord* record, f32 time, int unused);
s32 CutSceneFindSound(const char* name);
void CutScenePlaySoundKey(CutsceneInstance* instance, CutEffectList* resources, CutEffectState* state,
                          CutEffectRecord* record, f32 time, const VuMtx* parent, int paused);
// The eight hooks as the player takes them.
CutsceneGameHooks CutSceneGameHooks();

// How a creature is reached while it is bound (the creatures folder's
// records): its form's character set (0 robot, 1 vehicle, 2 transformation)
// and whether its character has a model.
AnimSet* CutSceneCreatureFormSet(Creature* creature, u32 form);
