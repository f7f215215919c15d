#pragma once
// A level's cut-scene list as the cut-scene manager loads it: the memory
// area, the pack and loose descriptions, their scenes and character
// animations, the background load and compaction jobs and the release at
// level exit. The manager's other file (cutscenemanager.h): the two are one
// concept. See cutlist.cpp.
#include <atomic>

#include "game/shell/leveldef.h"

class CutSceneManager;
struct VxScene;

constexpr u32 CUTSCENE_AREA_SIZE = 0x40000;  // 256 KB a level
constexpr const char* CUTSCENE_PACK = "%s/cutscene_cu2.pak";
constexpr u32 CUTSCENE_INSTANCE_ROOM = 0x1000;  // the GLOBAL block's room for each cut-scene's instance

// The jobs' words: at most one runs.
extern std::atomic<u32> g_cutSceneLoadJob;
extern std::atomic<u32> g_cutSceneCompactJob;

// Places the level's area at the heap cursor and loads the level's list.
void CutSceneListPlace(CutSceneManager* manager, CutSceneList* list, LevelRecord* record, u8** cursor, u8** end);
void CutSceneListLoad(CutSceneManager* manager, CutSceneList* list, int activation, VxScene* defaultScene);
VxScene* CutSceneListFindScene(const CutSceneList* list, const char* name);
void CutSceneListQueueWork(CutSceneManager* manager, CutSceneList* list, VxScene* defaultScene);
void CutSceneListRelease(CutSceneList* list);
// The worker's jobs (run in place when there is no worker).
void CutSceneListLoadJob();
void CutSceneListCompactJob();
// The scene a cut-scene plays in when its entry names none: the level's
// cut-scene scene (or its first), null without a level.
VxScene* CutSceneLevelScene();
// The particle set descriptions bind to: the effects manager's level set.
s32 CutSceneParticleSet();
