// creatureformweapons: a creature's side of its ground vehicle form's
// weapons (see the header). The shot itself is the creature's own
// (CreatureFireWeapon), which takes the vehicle weapon part's muzzles when
// the character has one.
#include "game/creatures/states/creatureformweapons.h"

#include "chardef/weapondef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/combat/creatureweapon.h"
#include "vx2api/vxmath/vxvec.h"

void CreatureFormWeaponsStep(Creature* c, f32 dt) {
    if (!c) return;
    for (WeaponDef& w : c->weapons) WeaponUpdate(&w, dt);
}

u32 CreatureFormFireRequests(Creature* c) {
    if (!c) return 0;
    u32 out = 0;
    if (c->inputRequests & REQUEST_FIRE_LEFT) out |= FORM_FIRE_PRIMARY;
    if (c->inputRequests & REQUEST_FIRE_RIGHT) out |= FORM_FIRE_SECONDARY;
    return out;
}

int CreatureFormTargetPosition(Creature* c, VxVec* out) {
    Creature* t = CreatureAttackTarget(c);
    if (!t || !out) return 0;
    const VuVec p = CreatureGetPosition(t);
    *out = VxVec{p.x, p.y, p.z};
    return 1;
}

u32 CreatureFormFire(Creature* c, s32 slot, VuVec* muzzle, const VuVec* direction, const void* target) {
    if (!c || !muzzle || !direction) return 0;
    return CreatureFireWeapon(c, slot, muzzle, *direction, target, 1.0f, nullptr, 1, 0, 0, -1);
}

int CreatureFormAimPoint(Creature* c, VuVec* out) {
    if (!c || !out) return 0;
    *out = c->aimPoint;
    return 1;
}

int CreatureFormLockHoldInput(Creature* c) { return c && (c->padButtons[1] & 0x4u) ? 1 : 0; }
