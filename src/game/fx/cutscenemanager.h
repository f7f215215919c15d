#pragma once
// The cut-scene manager: the persistent thing that owns each level's
// cut-scene list, starts cut-scenes by name, runs the player every frame,
// hands its camera to the game camera while a cut-scene camera is live and
// draws what cut-scenes own. Its list loading is cutlist (the manager's
// other file: the two are one concept). See cutscenemanager.cpp.
#include "game/fx/cutchars.h"
#include "game/fx/cutlist.h"
#include "game/fx/gamecamera.h"

constexpr u32 CUTSCENE_PLAYING = 0x1;  // flags: a triggered cut-scene plays
constexpr s32 CUTSCENE_TAKEOVER_FRAMES = 3;

class CutSceneManager : public thing {
public:
    CutSceneManager(u8** cursor, u8** end);
    ~CutSceneManager() override;
    void Load(LevelRecord* record, u8** cursor, u8** end) override;  // BGLoad
    void ExitLevel(LevelRecord* record, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreProcess(ThingContext* context, VxPad** pads) override;
    void Draw2() override;  // Render
    void Reset() override;

    void BGLoad(LevelRecord* record, u8** cursor, u8** end);
    void Render();
    int Trigger(const char* name, int unused, int withSound);
    CutsceneInstance* GetInstance(const char* name);
    CutSceneEntry* FindEntry(const char* name);
    CutSceneEntry* SetWanted(const char* name);
    CutSceneEntry* ClearWanted(const char* name);
    f32 TimeRemaining();
    CharacterBinding* FindBinding(const char* name);
    void BindFromAI();
    void RegisterCreature(const char* name, Creature* creature);
    void UnbindCreature(Creature* creature);

    CutSceneList* list = nullptr;
    CameraController camera;
    s32 takeoverCount = 0;
    CutSceneCharacters* bindings = nullptr;  // the binding table and its count
    s32 channel = -1;
    u32 pendingActivation = 0;
    u32 enabled = 0;
    u32 flags = 0;
    CutsceneInstance* current = nullptr;
};

// The one instance, null before start-up.
extern CutSceneManager* g_cutSceneManager;

thing* CutSceneManagerConstruct(void* memory, u8** cursor, u8** end, u32 argument);
// The cut-scene camera in a frame in which it holds the view (the game
// camera's source), else null.
const VxCamera* CutSceneCameraLive();
