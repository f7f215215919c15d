// The camera's view of a creature: see creaturecamera.h.
//
// The camera names its flag bits in its own words (aiming, crouch, no aim
// target, aircraft aiming); the creature keeps other meanings in those bit
// places, so those words and the fields the creature does not keep (its
// extra size, the carry bit, the turning-in-place flag) stay clear.
#include "game/creatures/base/creaturecamera.h"

#include <cmath>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamemain.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/managers/vehicleform.h"

namespace {
VxVec Vec(const VuVec& v) { return VxVec{v.x, v.y, v.z}; }
f32 Finite(f32 v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

int CreatureCameraTarget(Creature* c, ShellCameraTarget* out) {
    if (!c || !out) return 0;
    *out = ShellCameraTarget{};
    out->position = Vec(CreatureGetPosition(c));
    out->body = CreatureGetMatrix(c);
    out->origin = Vec(CreatureBodyOrigin(c));
    out->velocity = Vec(CreatureGetVelocity(c));
    out->heading = (f32)c->heading;
    out->secondHeading = (f32)c->headingTarget;
    // The pad's second stick: its first axis raises and lowers the aim, so
    // it is the pitch axis; the second turns.
    out->stickPitch = Finite(c->padCamera[0]);
    out->stickYaw = Finite(c->padCamera[1]);
    out->controls = c->padButtons[1];
    out->padKeyboardMouse = IsKeyboardMouseActive() ? 1 : 0;
    out->characterKind = c->characterKind;
    if (const CharacterDef* d = c->characterDef) out->characterSpeed = d->runSpeed;
    out->aimHeight = (c->body.height + 2.0f) * c->sizeScale * 0.75f;
    if (const AimTargetRecord* t = static_cast<const AimTargetRecord*>(c->aimTarget);
        t && t->position && (t->flags & AIM_TARGET_VALID)) {
        out->hasTarget = 1;
        out->targetPosition = VxVec{t->position[0], t->position[1], t->position[2]};
        out->targetId = t->idRef ? *t->idRef : (u32)t->id;
    }
    if (CreatureVehicleActive(c)) {
        if (const VehicleForm* f = CreatureGetVehicleForm(c)) {
            out->inVehicleForm = 1;
            out->aircraft = f->IsAircraft() ? 1 : 0;
            out->vehicleKind = f->kind;
            out->vehicleSpeed = f->GetSpeed();
            out->vehiclePosition = Vec(f->GetPosition());
        }
    }
    return 1;
}
