#pragma once
// The Scripts module: the game-wide manager of the AI script system. It is
// made once with the other game managers and lives for the whole run. Made,
// with the game's condition and action tables and hooks in place, it loads the
// global scripts and makes the pool of AI messages; at every level it loads
// the level's AI data, gives the level's director scripts (at most two) to
// its directors, keeps the trigger-area membership of the player and the
// creatures, runs the directors and turns a failed mission into a jump of
// the directors to their failure states. The game's tables are installed
// just before it is made (aiinstall.cpp). See scripts.cpp.
#include "ai/airun.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int SCRIPTS_DIRECTORS = 2;
constexpr int SCRIPTS_MESSAGES = 8;
constexpr u32 SCRIPTS_FREEZE_AI = 0x1;        // the creatures' AI is frozen
constexpr u32 SCRIPTS_MISSION_FAILED = 0x400; // the play state's mission-failed bit

class Scripts : public thing {
public:
    Scripts(u8** cursor, u8** end);
    ~Scripts() override;

    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void ExitLevel(LevelRecord* record, int flag) override;
    int ReleaseModel(void*, int) override { return 1; }
    void Process(ThingContext* context, VxPad** pads) override;
    void Reset() override;

    static Scripts* Instance();
    static void ClearFreeze();
    static void RestartAll();
    static void SaveState(int director, AiState* state);
    static int RestoreStates();

    // The director whose record this is, -1 for a creature's character.
    int DirectorIndex(const AiCharacter* ch) const;
    void TriggerAreas();
    void MissionFailure();

    AiCharacter directors[SCRIPTS_DIRECTORS] = {};
    AiLevel* level = nullptr;
    s32 directorCount = 0;
    AiMessagePool* messages = nullptr;
    AiState* savedStates[SCRIPTS_DIRECTORS] = {};
    u32 flags = 0;
    s32 areaCursor = 0;   // the trigger area the creatures are tested against this frame
};

// The message pool of the live module, null without one.
AiMessagePool* ScriptsMessagePool();
// The level AI data of the live module, null before a level's.
AiLevel* ScriptsLevel();
// Sets bits of the live module's flag word (bit 0 freezes the AI).
void ScriptsSetFlags(u32 bits);
// Whether the creatures' AI is frozen now.
int ScriptsAiFrozen();
// The state a template such as "ChapterX_FailMission" names once X is
// replaced by a character; false when it does not fit the buffer.
bool ScriptsFailState(const char* stateName, char* out, int size);
