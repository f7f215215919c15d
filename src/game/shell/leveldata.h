#pragma once
// The level data system: the level's folders, its scene list (eight scene
// slots and the things scene), and the look-ups of named scene objects and
// named point lists (special entries) across it. The level data files
// themselves (splinefile, placements, triggers, speech) name their files
// from the data folder kept here.
#include "game/shell/initree.h"
#include "game/shell/levelfolders.h"
#include "game/shell/shellhandles.h"
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxScene;

constexpr int LEVEL_SCENE_SLOTS = 8;
constexpr int LEVEL_SPECIAL_NAME_MAX = 255;

// The records of one of the level's ini-tree files ("<data>\\<leaf>.ini"):
// the table starts at the cursor rounded up to align; the file's tree is
// read at the top of the free memory, and read fills one record from each
// node named section, in document order. Records never reach the tree: the
// rest are left out with a warning. The cursor ends past the records; the
// table is at the cursor (with no records) when there is no file.
typedef void (*LevelDataRecordFunc)(const IniTreeReader* reader, void* record, const char* file);
s32 LevelDataReadTable(const char* leaf, const char* section, u32 recordSize, u32 align, u8** cursor, u8* limit,
                       void** table, LevelDataRecordFunc read);

// The scene list.
void LevelScenesClear();
void LevelScenesAdd(VxScene* scene);
void LevelDataSetThingsScene(VxScene* scene);
VxScene* LevelSceneSlot(int slot);  // null when empty or outside 0..7
VxScene* LevelThingsScene();

// Named scene objects.
bool LevelFindSpecial(ShellSpecial* out, const char* name, u32 flags, bool alsoExtra);
bool LevelFindSpecialIn(ShellSpecial* out, const char* name, const char* suffix, u32 flags, bool alsoExtra);
s32 LevelFindSpecials(ShellSpecial* out, const char* text, s32 most, u32 flags, bool alsoExtra);

// Special entries over the eight slots (and, by name, the spline table).
s32 LevelSpecialCount();
const SpecialEntry* LevelSpecialByIndex(s32 index);
const SpecialEntry* LevelFindSpecialEntry(const char* name);
s32 LevelFindSpecialEntries(const char* prefix, const SpecialEntry** out, s32 most);
