#pragma once
// PART files as the tables see them: a list loaded into a set and written
// from one (the layout is records/partformat). See partfile.cpp.
#include "game/world/records/partformat.h"
#include "game/world/records/parttypes.h"

s32 PartFindModel(const char* name, VxScene* scene);
// Writes every named type of a list (0 general, 1 level) in slot order and,
// for the level list, the placed emitters (bursts left 0); 1 written, 0 when
// the file cannot be written (through the atomic writer: the old file
// stays).
int PartFileWrite(const char* path, s32 list);
// Reads a file into a new set (0 for the general list, the first free of
// 1..7 for a level list) and answers it, or -1 (no free set, the file
// missing or damaged). Nothing is loaded from a damaged file.
s32 PartFileLoad(const char* path, s32 list, VxScene* const* scenes, s32 sceneCount);
s32 PartFileLoadForScene(const char* path, s32 list, VxScene* scene);
// The image of a list as the writer stores it (tests and the sample data).
PartFileImage PartFileImageOf(s32 list);
