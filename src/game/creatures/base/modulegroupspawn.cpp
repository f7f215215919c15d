// modulegroupspawn: a module group's creatures made and placed. The group
// asks the creature manager through the shell's creature entries, so the
// mission modules and their tests reach whichever manager is installed.
#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/specialentry.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

// Makes creatures through the shell's entries and enters them in the group, or puts the first
// member at a matrix. The spline variant only works out a point and a heading, then hands over to
// SpawnCreature. Entries of the shell may be null: without the spawn entry nothing is made, while
// PlaceFirst skips the steps it has no entry for and still returns true.
Creature* ModuleGroup::SpawnCreature(const VxVec* position, s32 heading, s32 character, const char* scriptName) {
    if (!position || !g_shellCreature.spawnCreature) return nullptr;
    Creature* c = g_shellCreature.spawnCreature(character, position, heading, scriptName ? scriptName : "");
    if (!c) return nullptr;
    if (!AddCreature(c)) {
        // A creature that found no free slot would live on with no group to drive it, so it is
        // taken out again.
        if (g_shellCreature.removeCreature) g_shellCreature.removeCreature(c);
        return nullptr;
    }
    return c;
}

Creature* ModuleGroup::SpawnCreatureOnSpline(const SpecialEntry* spline, s32 i, s32 character, const char* scriptName) {
    if (!spline || spline->pointCount == 0) return nullptr;
    const s32 count = (s32)spline->pointCount;
    // The upper bound comes first: a spline of one point gives -1 here, which the next line lifts
    // to 0. With 5 points, i = 9 becomes 3 and faces point 4.
    if (i > count - 2) i = count - 2;
    if (i < 0) i = 0;
    const VxVec* at = SpecialEntryPoint(spline, (u32)i);
    // A single point has none ahead, so it serves as both ends and the heading is taken from a
    // zero offset.
    const VxVec* ahead = i + 1 < count ? SpecialEntryPoint(spline, (u32)i + 1) : at;
    return SpawnCreature(at, VxAngAtan2(ahead->x - at->x, ahead->z - at->z), character, scriptName);
}

bool ModuleGroup::PlaceFirst(const VuMtx* matrix) {
    Creature* c = GetMember(0);
    if (!c || !matrix) return false;
    // The climb and then the vehicle form are left before the teleport, so the creature is moved
    // in neither.
    if (c->currentState && c->currentState->StateId() == CREATURE_STATE_CLIMB && g_shellCreature.creatureSetState)
        g_shellCreature.creatureSetState(c, CREATURE_STATE_IDLE, 0);
    if (CreatureVehicleActive(c) && g_shellCreature.switchForm) g_shellCreature.switchForm(c, 0);
    if (g_shellCreature.teleport) g_shellCreature.teleport(c, matrix, 1);
    return true;
}
