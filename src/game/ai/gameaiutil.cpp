// What the game's conditions and actions share (see gameaiutil.h).
#include "game/ai/gameaiutil.h"

#include <cmath>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/managers/vehicleform.h"
#include "vx2api/vxmath/vxvec.h"

Creature* GameAiCreature(const AiBody* body) {
    if (!body || !body->owner) return nullptr;
    // Drones and vehicles embed bodies too: only a creature's own body is
    // the aiBody of the record its owner word names.
    Creature* c = static_cast<Creature*>(body->owner);
    return &c->aiBody == body ? c : nullptr;
}

// A cleared record is not yet an empty place: the path cursor has its own none value, AI_NONE8,
// and a plain 0 there would differ from it.
AiPathPos GameAiNoPlace() {
    AiPathPos p = {};
    p.pathCursor = AI_NONE8;
    return p;
}

// Copies the character's path fields one by one over an empty place, so a null character yields
// that same empty place and callers need no test of their own.
AiPathPos GameAiPlaceOf(const AiCharacter* ch) {
    AiPathPos p = GameAiNoPlace();
    if (!ch) return p;
    p.path = ch->path;
    p.connection = ch->connection;
    p.direction = ch->connectionDir;
    p.pathCursor = ch->pathCursor;
    p.nodeCursor = ch->nodeCursor;
    // Of the character's path flags just the inside bit belongs to the place; the others are
    // dropped here.
    p.flags = ch->pathFlags & AI_PATH_INSIDE;
    p.t = ch->pathT;
    p.offset = ch->pathOffset;
    return p;
}

f32 GameAiEval(AiCharacter* ch, AiCharacter* scriptCh, const char* text) {
    const f32 f = aiEvalArg(ch, scriptCh, text);
    return std::isfinite(f) ? f : 0.0f;
}

f32 GameAiClock() { return CreatureGameClock(); }

VuVec GameAiVu(const VxVec& v) { return VuVec(v.x, v.y, v.z); }
VxVec GameAiVx(const VuVec& v) { return VxVec{v.x, v.y, v.z}; }

f32 GameAiDistSq(const VxVec& a, const VxVec& b) {
    const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

f32 GameAiDistSqXZ(const VxVec& a, const VxVec& b) {
    const f32 x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}

// The result lies 35 from the start whatever the distance to the point: from 0 toward a point 70
// away the offset is scaled by 0.5, toward one 7 away by 5, which goes past it. When both points
// coincide the length test avoids a division by zero and the start itself comes back.
VuVec GameAiLookAhead(const VuVec& from, const VuVec& toward) {
    VuVec d = toward.Sub(from);
    const f32 len = d.Length();
    if (len > 0.0f) d.ScaleAssign(35.0f / len);
    return from.Add(d);
}

VehicleForm* GameAiForm(Creature* c) { return c ? CreatureGetVehicleForm(c) : nullptr; }

bool GameAiFormIsAircraft(const VehicleForm* form) { return form && form->IsAircraft(); }

void GameAiFormSetAIDrive(VehicleForm* form, bool on) {
    if (form) form->SetAIDrive(on, 0);
}

void GameAiFormSetHalt(VehicleForm* form, bool on) {
    if (form) form->SetHalt(on);
}

void GameAiFormDriveTo(VehicleForm* form, const VuVec& point, f32 speed, u32 mode, f32 range) {
    if (form) form->DriveTo(&point, speed, mode, range);
}

void GameAiFormSetDriveTarget(VehicleForm* form, const VuVec& target, const VuVec& look, f32 speed, f32 second,
                              u32 groundMode, f32 groundRange) {
    // An aircraft takes the two speeds, a ground vehicle the mode and range.
    if (!form) return;
    // The last argument changes meaning with the vehicle: the second speed for an aircraft, whose
    // mode is passed as 0, and the range for a ground vehicle.
    if (form->IsAircraft()) form->SetDriveTarget(&target, &look, speed, 0, second);
    else form->SetDriveTarget(&target, &look, speed, groundMode, groundRange);
}

s32 GameAiSplineCount(const SpecialEntry* spline) {
    // The count is read as a signed 16-bit number, so a word of 0xFFFF gives -1, and
    // GameAiSplinePoint then refuses each index.
    return spline && spline->points.Get() ? (s32)(s16)spline->pointCount : 0;
}

// On false the output is left untouched, so a caller must test the answer before it reads the
// point.
bool GameAiSplinePoint(const SpecialEntry* spline, s32 index, VuVec* out) {
    const s32 n = GameAiSplineCount(spline);
    if (index < 0 || index >= n) return false;
    const VxVec* p = SpecialEntryPoint(spline, (u32)index);
    if (!p) return false;
    *out = VuVec(p->x, p->y, p->z);
    return true;
}

bool GameAiHasAbility(const Creature* c, u32 bits) {
    // The comparison with bits asks for all of them at once; a plain mask test would pass with
    // one.
    return c && c->characterDef && (c->characterDef->abilities & bits) == bits;
}
