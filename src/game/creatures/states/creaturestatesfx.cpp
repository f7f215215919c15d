// The state machine's game sound effects (creaturestate.h), apart because
// the effect id table and the character definitions name their particle ids
// alike.
#include "game/creatures/states/creaturestate.h"
#include "game/world/records/effectids.h"

void StatePlaySoundEffect(Creature* c, u32 id) {
    const VuVec p = CreatureGetPosition(c);
    const VxVec at = {p.x, p.y, p.z};
    SfxPlayAt(id, &at, 1.0f);
}
