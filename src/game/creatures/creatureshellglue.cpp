// The creature services the shell's table asks for beyond the accessors:
// the world's pushes, blasts and touches, the button hints' view of the
// player, the mission modules' holds and searches.
//
// A blast marks its damage where it struck (the damage effect of the form
// the creature is in); a touch is the standing-on push of the body. A
// creature counts as carried while its captor has it in hand, not while it
// is electrocuted or after it was thrown.
#include "game/creatures/creatureshellglue.h"

#include <cmath>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/combat/creaturedamage.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/combat/creatureweapon.h"
#include "game/shell/creatureshooks.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/physobj.h"
#include "chardef/characterdef.h"

Creature* CreatureFindNearest(const VxVec* point, f32 radiusSquared) {
    if (!g_creatMan || !point) return nullptr;
    return g_creatMan->NearestCreature(VuVec(point->x, point->y, point->z), radiusSquared);
}

bool CreatureIsCarried(const Creature* c) {
    Creature* captor = c ? c->captor : nullptr;
    return captor && CreatureHeldAlive(captor) && captor->heldObj && captor->heldObj->owner == c;
}

void CreatureHoldEnergy(Creature* c, f32 energy) {
    if (!c || !std::isfinite(energy)) return;
    c->maxEnergy = energy;
    PhysObj& own = c->body.physObj;
    own.SetEnergySide(energy, own.Side());
    if (c->flags & CREATURE_HAS_VEHICLE_FORM)
        if (const VehicleForm* f = CreatureGetVehicleForm(c))
            if (PhysObj* o = f->GetPhysObj()) o->SetEnergySide(energy, o->Side());
    CreatureSetEnergy(c, energy);
}

bool CreatureFlyingAircraft(Creature* c) {
    if (!c || !(c->flags & CREATURE_HAS_VEHICLE_FORM)) return false;
    const VehicleForm* f = CreatureGetVehicleForm(c);
    return f && f->AirWordNonZero();
}

namespace {

void AddVelocity(Creature* c, const VuVec& v, s32 mode, f32 factor) {
    if (c) CreatureAddVelocity(c, v, (u8)mode, factor);
}
void BlastHit(Creature* c, const VuVec& centre, f32 damage) {
    if (c) CreatureMarkDamageAt(c, centre, damage);
}
void HitInRadius(const ExplosionRequest* r, f32 radius, u32 flags, RigidBody* skip) {
    if (r) CreaturesHitInRadius(r->position, radius, flags ? 1 : 0, skip);
}
void TouchBody(Creature* c, RigidBody* body) {
    if (c && body) c->body.OnStandOn(body);
}
PhysObj* CarriedObject(Creature* c) { return c && c->carrying && CreatureHeldAlive(c) ? c->heldObj : nullptr; }
s32 DefinitionIndex(Creature* c) { return c && c->characterDef ? c->characterDef->defIndex : -1; }
void SetAnimRequest(Creature* c, s32 first, s32 anim, s32 flags) {
    if (!c) return;
    c->animRequest.first = (u32)first;
    c->animRequest.requestedAnim = anim;
    c->animRequest.flags = (u32)flags;
}
// The attack ring's arc half-width of every new slot.
void SetManagerAngle(u16 angle) {
    if (g_creatMan) g_creatMan->attackSlots.slotWidth = angle;
}

}  // namespace

void CreatureShellGlueFill(ShellCreatureHooks* h) {
    h->addVelocity = AddVelocity;
    h->blastHit = BlastHit;
    h->hitInRadius = HitInRadius;
    h->touchBody = TouchBody;
    h->flyingAircraft = [](Creature* c) -> int { return CreatureFlyingAircraft(c) ? 1 : 0; };
    h->vehicleFormIsAircraft = [](Creature* c) -> int {
        const VehicleForm* f = c ? CreatureGetVehicleForm(c) : nullptr;
        return f && f->IsAircraft() ? 1 : 0;
    };
    h->carried = [](Creature* c) -> int { return CreatureIsCarried(c) ? 1 : 0; };
    h->carriedObject = CarriedObject;
    h->creatureKilled = [](Creature* c) -> int { return c && (c->flags2 & CREATURE_DEAD) ? 1 : 0; };
    h->pressedButtons = [](Creature* c) -> u32 { return c ? c->padButtons[0] : 0u; };
    h->definitionIndex = DefinitionIndex;
    h->holdEnergy = CreatureHoldEnergy;
    h->setAnimRequest = SetAnimRequest;
    h->findNearestCreature = CreatureFindNearest;
    h->setManagerAngle = SetManagerAngle;
    // The game camera's aim-target pick: along the line to its aim point.
    h->updateAimTarget = [](Creature* c) {
        if (c) CreatureAcquireTarget(c);
    };
}
