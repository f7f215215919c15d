// levelrecord: the current level record.
#include "game/shell/levelrecord.h"

#include "vx2api/vxcore/vxstr.h"

// Defines the shared level record pointers, null at start, and a null-tolerant test for the front
// end.
LevelRecord* g_currentLevel = nullptr;
LevelRecord* g_levelBeingRead = nullptr;

bool LevelIsFrontEnd(const LevelRecord* record) {
    return record && record->name && VxStrICmp(record->name, "FrontEnd") == 0;
}
