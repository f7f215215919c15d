// Melee hits and animation events (see creaturemelee.h).
#include "game/creatures/combat/creaturemelee.h"

#include <algorithm>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturepfx.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/gametime.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physblastapply.h"
#include "game/world/state/physworld.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxtrig.h"

// Each row is handed to the building hook as its three numbers in this order. The row index also
// picks the level passed along: rows 0 to 4 give 1, and later rows give the index less 4, so row 8
// gives 4.
const f32 g_meleeBuildingDamage[MELEE_BUILDING_ROWS][3] = {
    {3, 0.7f, 0.25f}, {3, 0.75f, 0.3f}, {3, 0.8f, 0.35f}, {3, 0.85f, 0.4f}, {5, 0.9f, 0.45f},
    {7, 0.95f, 0.5f}, {3, 1.0f, 0.55f}, {7, 1.0f, 0.25f}, {8, 1.0f, 5.0f},
};
// While this is null, melee hits skip buildings altogether and the request's buildingHit is left
// as it came.
s32 (*g_creatureDamageBuildingsAt)(const VuVec&, f32, f32, f32, u8, s32, u8) = nullptr;
const char* (*g_creatureImpactSoundName)(s32 entry) = nullptr;
// While this is null, event 30 still stamps its record and only the flame is left out.
void (*g_creaturePfxPlayDirected)(s32 row, const VuVec& position, const VuMtx& direction) = nullptr;

namespace {

// Shared by all creatures, so blows of different attackers get different ids. Event records keep
// only the low 16 bits, so their ids repeat after 65536 draws.
u32 g_hitIdCounter = 0;
u32 g_wallSoundFrame = 0;
// Lets the very first climb sound through. Without it a contact on frame 0 or 1 would be held back
// by the initial frame value of 0.
u8 g_wallSoundPlayed = 0;

constexpr s32 kPfxImpact = 7;
constexpr s32 kPfxSparks = 6;
constexpr s32 kPfxAfterburner = 36;
constexpr u32 kAudible = 0x200;
// Phases arrive as floats in the event data and are compared exactly, which works because small
// whole numbers have exact float values.
constexpr f32 kPhaseReset = 4.0f, kPhaseBegin = 0.0f, kPhaseMid = 1.0f, kPhaseEnd = 2.0f, kPhaseSolo = 3.0f;

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }
void SetRow(VuMtx* m, int r, const VuVec& v) { m->m[4 * r] = v.x, m->m[4 * r + 1] = v.y, m->m[4 * r + 2] = v.z; }

bool CastDown(const VuVec& from, f32 length, RigoRayHit* hit) {
    return CreatureCastRay(from, VuVec(0.0f, -1.0f, 0.0f), length, hit);
}

void Emit(s32 effect, const VuVec& at, f32 scale) {
    if (effect < 0) return;
    u32 handle = 0;
    VxParticleEmitScaled(&handle, effect, &at, nullptr, nullptr, 1, scale);
}

// Compares animation groups, not slots, so two slots that map to the same group both count as
// playing.
bool SlotPlaying(const Creature* c, const char* slot) {
    const s32 g = CreatureSlotGroup(c, CharacterAnimSlotFind(slot));
    return g >= 0 && c->animInstance && c->animInstance->current.group == g;
}

// The ray starts 1 above the foot and the floor must lie less than 1 from the foot itself. With
// the foot at height 3, a floor at 2.2 counts (0.64 squared) and one at 1.5 does not (2.25). A
// miss leaves the record unstamped, so the event does not become current.
void FloorImpact(Creature* c, CreatureEventRecord& r, const VuVec& p) {
    RigoRayHit hit;
    if (!CastDown(VuVec(p.x, p.y + 1.0f, p.z), 5.0f, &hit) || DistSq(hit.point, p) >= 1.0f) return;
    r.matrix.SetTrans(hit.point);
    Emit(c->effectIds[2], hit.point, 0.5f * c->sizeScale);
    PhysBlastBodies(hit.point, 10.0f, CreatureGetSpeed(c) > 10.0f ? 2.5f : 1.0f, 1.0f, 0.5f, nullptr,
                    PHYSOBJ_KIND_CREATURE);
    // Any animation other than the walk, standing included, uses the run sounds.
    const s32 family = SlotPlaying(c, "walk") ? CREATURE_MOVE_SOUND_WALK : CREATURE_MOVE_SOUND_RUN;
    CreatureMoveSoundPlay(CreatureMoveSound(c, family), hit.point);
    CreatureEventStamp(&r);
}

// Starts one Z row off the limb and casts back along -Z, so a limb already touching or slightly
// inside the wall can still find its surface. Large characters get twice the reach.
void WallImpact(Creature* c, const VuVec& p) {
    if (!(c->flags & CREATURE_CLIMBING)) return;
    const VuMtx& m = c->body.matrix;
    const VuVec z = Row(m, 2);
    const f32 length = c->characterDef && c->characterDef->size == SIZE_LARGE ? 10.0f : 5.0f;
    RigoRayHit hit;
    if (!CreatureCastRay(p.Add(z), z.Negate(), length, &hit)) return;
    // Sliding replaces the climbing puff and sound; the return keeps it from touching the shared
    // sound timer.
    if (c->flags2 & CREATURE_WALL_SLIDE) {
        if (c->effectIds[20] != -1)
            VxParticleAddEffectRotated(c->effectIds[20], &hit.point, 60, GameFrameTime, 0, 0, nullptr);
        return;
    }
    if (c->effectIds[19] != -1) {
        u32 handle = 0;
        VxParticleEmit(&handle, c->effectIds[19], &hit.point, 1);
        // A quarter turn is 16384. The narrowing cast only wraps the angle: heading 20000 gives
        // 36384, stored as -29152, which is the same direction.
        VxParticleSetEmitRotation(handle, 16384, (s16)(c->heading + 16384), 0);
    }
    // One climb sound every second frame, for all creatures together.
    if (!g_wallSoundPlayed || g_creatureFrame >= g_wallSoundFrame + 2 || g_creatureFrame < g_wallSoundFrame) {
        CreatureMoveSoundPlay(CreatureMoveSound(c, CREATURE_MOVE_SOUND_CLIMB), hit.point);
        g_wallSoundFrame = g_creatureFrame;
        g_wallSoundPlayed = 1;
    }
}

// Collects up to three points of a swing in matrix rows 0 to 2, with the count kept in params[2]
// between calls. Begin, mid, end fills rows 0, 1, 2 and leaves a count of 3; further points are
// dropped. Only end and solo stamp the record, so it becomes current once the swing is complete.
// Reset just draws a new hit id.
void Flail(CreatureEventRecord& r, const GeneralPoiData& d, const VuVec& q) {
    if (d.b == kPhaseReset) {
        r.hitId = (u16)CreatureNextHitId();
        return;
    }
    // The count indexes a matrix row and is read back from a float that others can reach, so it is
    // clamped; 3 means full and keeps row 3, the translation, from being overwritten.
    s32 k = std::clamp((s32)r.params[2], 0, 3);
    r.params[0] = d.a;
    if (d.b == kPhaseBegin || d.b == kPhaseSolo) {
        SetRow(&r.matrix, 0, q);
        k = 1;
    } else if (d.b == kPhaseMid || d.b == kPhaseEnd) {
        if (k < 3) SetRow(&r.matrix, k, q);
        k = std::min(k + 1, 3);
    } else {
        return;  // no count is worked out for any other phase
    }
    r.params[2] = (f32)k;
    if (d.b == kPhaseEnd || d.b == kPhaseSolo) CreatureEventStamp(&r);
}

}  // namespace

bool CreatureEventCurrent(const CreatureEventRecord& r) { return CreatureStampCurrent(r.stamp); }

// A record that is still current is carried on: bit 0 is cleared and the hit id stays, so
// consecutive stamps belong to one blow. A lapsed record sets bit 0 and draws a new id. The test
// must come before the stamp is renewed, or every call would look like a continuation.
void CreatureEventStamp(CreatureEventRecord* r) {
    if (CreatureStampCurrent(r->stamp)) {
        r->eventFlags &= ~1u;
    } else {
        r->eventFlags |= 1u;
        r->hitId = (u16)CreatureNextHitId();
    }
    r->stamp = g_creatureFrame + 1;
}

void CreatureSetHitIdCounter(u32 value) { g_hitIdCounter = value; }
// Returns the value before counting up: after a set to 5 the next ids are 5 and 6.
u32 CreatureNextHitId() { return g_hitIdCounter++; }

// Handles one animation event by filling and stamping the record with the event's number. Returns
// 1 for a recognised event even if it had no effect, such as a foot that found no floor, and 0 for
// bad input or an unhandled number.
u8 CreatureAnimEvent(Creature* c, const VuMtx* pose, const ActivePoi* a, const VuMtx* locator) {
    (void)locator;
    const GeneralPoiData* d = a ? reinterpret_cast<const GeneralPoiData*>(a->data) : nullptr;
    if (!c || !d || d->event >= (u32)CREATURE_EVENT_RECORDS) return 0;
    const u32 e = d->event;
    // These events can run without a pose. For event 21 the point then stays at the origin.
    const bool runsBare = (e >= 21 && e <= 24) || e == 29;
    if (!pose && !runsBare) return 0;
    CreatureEventRecord& r = c->events[e];
    VuMtx loc = VxMtxIdentity;
    VuVec world(0.0f, 0.0f, 0.0f), locPoint(0.0f, 0.0f, 0.0f);
    if (pose) {
        CreatureLocatorMatrix(c, *pose, &c->modelMatrix, &loc);
        locPoint = Row(loc, 3);
        world = Row(*pose, 3).TransformedBy(c->modelMatrix);
    }
    switch (e) {
    case 0: case 1: case 2: case 3: case 11: case 12: case 25:
        r.matrix = loc;
        CreatureEventStamp(&r);
        break;
    // These keep the pose's own translation, not taken through the model matrix, unlike the world
    // positions stored by the other cases.
    case 4: case 5: case 6: case 7:
        r.matrix.SetTrans(Row(*pose, 3));
        CreatureEventStamp(&r);
        break;
    // Works in two steps: parameter 0 stores the hand's matrix, and parameter 1 moves its position
    // halfway to the current one and places the held object there. Stored x 0 and current x 2 give
    // 1, with the rotation of the first step.
    case 8:
        if (d->a == 0.0f) {
            VxMtxMul(&r.matrix, pose, &c->modelMatrix);
            r.matrix.SetTrans(world);
            CreatureEventStamp(&r);
        } else if (d->a == 1.0f) {
            const VuVec mid = VuVecLerpClamped(Row(r.matrix, 3), world, 0.5f);
            r.matrix.SetTrans(mid);
            CreatureUpdateHeld(c, r.matrix);
        }
        break;
    case 9: FloorImpact(c, r, world); break;
    case 10: WallImpact(c, world); break;
    case 13: case 14:
        r.matrix.SetTrans(world);
        CreatureEventStamp(&r);
        break;
    // Stores a held object's line: base in the translation, far end in row 1, middle in row 0.
    // Orthonormalising makes the Y row unit length, so a held size of 3 puts the end 3 away and
    // the middle 1.5; without it the model's scale would stretch both.
    case 15: case 16: {
        VuMtx h = *pose;
        if (locator) VxMtxMul(&h, pose, &c->modelMatrix);
        VxMtxTurnAroundY(&h);
        VxMtxOrthonormalise(&h);
        const VuVec p = Row(h, 3);
        const VuVec top = p.Add(Row(h, 1).Scale(CreatureHeldSize(c)));
        SetRow(&r.matrix, 1, top);
        SetRow(&r.matrix, 0, VuVecLerpClamped(p, top, 0.5f));
        r.matrix.SetTrans(p);
        CreatureEventStamp(&r);
        break;
    }
    // Parameter 0 sets one end and 1 the other, and the translation becomes their midpoint, using
    // the other end as last stored. Any other parameter leaves the switch without a stamp.
    case 17: case 18: case 19: case 20:
        if (d->a == 0.0f)
            SetRow(&r.matrix, 0, locPoint);
        else if (d->a == 1.0f)
            SetRow(&r.matrix, 1, locPoint);
        else
            break;
        r.matrix.SetTrans(VuVecLerpClamped(Row(r.matrix, 0), Row(r.matrix, 1), 0.5f));
        CreatureEventStamp(&r);
        break;
    case 21: Flail(r, *d, locPoint); break;
    case 22: CreatureSetBodyPartMode(c, (s32)d->b, (s32)d->c); break;
    // Copies a slot downwards by the second parameter: 12 and 2 copy slot 12 over slot 10. The
    // change lands in the character definition, so every creature pointing at it sees it.
    case 23: {
        CharacterDef* def = c->characterDef;
        const s32 from = (s32)d->a, to = (s32)d->a - (s32)d->b;
        if (def && from >= 0 && from < CHARACTER_ANIM_SLOTS && to >= 0 && to < CHARACTER_ANIM_SLOTS)
            def->animSlots[to] = def->animSlots[from];
        break;
    }
    case 24: break;
    case 26: case 27: case 28:
        r.matrix.SetTrans(locPoint);
        CreatureEventStamp(&r);
        break;
    case 29: CreatureEventStamp(&r); break;
    case 30: {
        r.matrix.SetTrans(locPoint);
        CreatureEventStamp(&r);
        // The booster flame plays along the locator turned a quarter about Z.
        VuMtx dir = loc;
        // Only the rotation is wanted here, as the position is passed separately. The two turns,
        // 16384 and 49152, point in opposite directions.
        dir.SetTrans(VxVec{0.0f, 0.0f, 0.0f});
        VxMtxPreRotateZ(&dir, (VxAngle)(d->a == 1.0f ? 16384 : 49152));
        if (g_creaturePfxPlayDirected) g_creaturePfxPlayDirected(kPfxAfterburner, locPoint, dir);
        break;
    }
    default: return 0;
    }
    return 1;
}

// The handler goes by the event number inside the activation, while the returned params are those
// of the argument, so the pointer matches the record just written only when both numbers agree.
f32* CreatureEventRecordEntry(void* creature, int event, ActivePoi* activation, const VuMtx* pose) {
    Creature* c = static_cast<Creature*>(creature);
    if (!c || event < 0 || event >= CREATURE_EVENT_RECORDS) return nullptr;
    if (!CreatureAnimEvent(c, pose, activation, pose)) return nullptr;
    return c->events[event].params;
}

// Applies one melee blow through its spheres, then plays at most one sound and tries the
// buildings. The push leans as much up as forward: heading 0 gives about (0, 0.71, -0.71) times
// the force, and it is written back to the request.
void CreatureApplyMeleeHits(Creature* c, MeleeHitRequest* r) {
    VuVec push(-VxAngSin((VxAngle)c->heading), 1.0f, -VxAngCos((VxAngle)c->heading));
    push.Normalise();
    r->push = push.Scale(r->force);
    const bool finishing = CreatureEventCurrent(c->events[EVENT_FINISHDAMAGE]) || CreatureEventCurrent(c->events[EVENT_SLAM]);
    f32 radius = r->radius;
    if (r->attackType == 2 || r->attackType == 7) radius *= 2.0f;
    const bool multi = r->sphereCount > 1;
    const s32 n = std::clamp(r->sphereCount, 0, MELEE_SPHERES);
    const PhysObj* own = CreatureGetPhysObj(c);
    u32 side = own ? own->Side() : 0;
    // 3 - side exchanges 1 and 2; other side values are left alone.
    if (r->swapSides && (side == 1 || side == 2)) side = 3 - side;
    bool landed = false;
    s32 offset = 0;
    for (s32 i = 0; i < n; ++i) {
        const MeleeSphere& s = r->spheres[i];
        PhysBlast b;
        b.Init();
        b.position = s.centre;
        // Unit-radius spheres ignore the request's radius and so its doubling for attack types 2
        // and 7. A radius of 1.5 with type 2 and factor 0.5 gives 1.5 at attack scale 1.
        b.radius = ((s.flags & MELEE_SPHERE_UNIT_RADIUS) ? 1.0f : radius) * s.factor * c->attackScale;
        b.damageScale = c->attackScale2 * r->damage;
        b.side = side;
        b.flags = (u8)(r->blastFlags & 1);
        b.offset = nullptr;
        if (finishing) {
            b.force = r->push.Length();
            b.skipImpulse = b.skipDamage = c->body.rigidBody();
            b.impactType = r->attackType == 1 ? 31 : r->attackType == 2 ? 32 : 30;
            if (!PhysBlastApply(&b)) continue;
        } else {
            // The sweep pushes along a direction by the force; the blow's id is
            // its attacker word, so a body it already struck is not struck
            // again while the same blow goes on.
            b.force = r->push.Length();
            // The sweep wants a unit direction with the strength apart; a zero force skips the
            // division. A negative force ends up as a positive strength in the reversed direction.
            b.velocity = b.force > 0.0f ? r->push.Scale(1.0f / b.force) : r->push;
            b.velocity.w = 0.0f;
            b.skipImpulse = b.skipDamage = CreatureGetBody(c);
            b.id = r->hitId;
            b.attacker = r->hitId;
            if (multi)
                b.impactType = r->attackType == 1 ? 28 : r->attackType == 2 ? 29 : 27;
            else
                switch (r->attackType) {
                case 1: b.impactType = 22; break;
                case 2: b.impactType = 23; break;
                case 5: b.impactType = 24; break;
                case 6: b.impactType = 25; break;
                case 7: b.impactType = 26; break;
                default: b.impactType = 21; break;
                }
            const s32 result = PhysMan::MeleeSweep(&b);
            // 0 skips the impact particle too. Only 2 counts as landed for the sound; other
            // results still show the particle.
            if (result == 0) continue;
            if (result == 2) {
                landed = true;
                switch (b.impactType) {
                case 22: case 25: offset = 1; break;
                case 23: case 26: offset = 2; break;
                default: offset = 0; break;
                }
            }
        }
        if (c->characterKind != KIND_WRENLOCK_TURRET) {
            const s32 pfx = VxParticleTypeFind("PhysobjImpact1");
            if (pfx >= 0) {
                u32 handle = 0;
                VxParticleEmit(&handle, pfx, &s.centre, 1);
            }
        }
    }
    if (landed && r->soundIndex != -1) {
        // The attack type shifts the sound entry: entry 10 becomes 11 for type 1 or 6 and 12 for
        // type 2 or 7 with a single sphere. Blows with several spheres use the base entry.
        r->soundIndex += offset;
        const char* name = g_creatureImpactSoundName ? g_creatureImpactSoundName(r->soundIndex) : nullptr;
        if (name && n > 0) {
            const f32 p[3] = {r->spheres[0].centre.x, r->spheres[0].centre.y, r->spheres[0].centre.z};
            AudioPlayByName(name, p, 1.0f, 1.0f);
        }
    }
    if (r->buildingRow >= 0 && r->buildingRow < MELEE_BUILDING_ROWS && g_creatureDamageBuildingsAt) {
        const f32* row = g_meleeBuildingDamage[r->buildingRow];
        const s32 level = r->buildingRow >= 5 ? r->buildingRow - 4 : 1;
        // Runs for every sphere whether or not it struck a body, and passes only the low byte of
        // the hit id.
        for (s32 i = 0; i < n; ++i)
            if (g_creatureDamageBuildingsAt(r->spheres[i].centre, row[0], row[1], row[2], (u8)(r->hitId & 0xFF), level,
                                            CreatureIsPlayer(c) ? 1 : 0))
                r->buildingHit = 1;
    }
    if (r->buildingRow != -1 || r->buildingHit) c->moveModeFlags |= kAudible;
}

// Treats the body as a capsule and pulls an outside point onto its surface: with radius 1 at the
// origin, (4, 0, 0) becomes (1, 0, 0). A point inside is returned unchanged. With a null point the
// output is not written.
bool CreatureNearestBodyPoint(const Creature* c, const VuVec* point, VuVec* out) {
    if (!point) return false;
    const VuMtx& m = c->modelMatrix;
    f32 radius = Row(m, 0).Length(), height = 0.25f * Row(m, 1).Length();
    if (c->flags & CREATURE_VEHICLE_FORM) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        const RigidBody* b = f ? f->GetBody() : nullptr;
        VuVec ext(1.0f, 1.0f, 1.0f);
        if (b) PhysBodyGetExtents(b, &ext);
        radius = ext.x, height = ext.y;
    }
    // The segment of the capsule runs up the model's Y axis from its origin.
    const VuVec base = Row(m, 3);
    VuVec up = Row(m, 1);
    if (up.LengthSq() > 0.0f) up.Normalise();
    VuVec onAxis;
    SegmentNearestPoint(base, base.Add(up.Scale(height)), *point, &onAxis);
    VuVec d = point->Sub(onAxis);
    const f32 len = d.Length();
    *out = len > radius && len > 0.0f ? onAxis.Add(d.Scale(radius / len)) : *point;
    return true;
}

// The flash itself needs no point; only the particle does, so a null point still lights the
// shield.
void CreatureShieldFlash(Creature* c, const VuVec* point) {
    if (c->flags3 & CREATURE_NO_SHIELD_FLASH) return;
    VuVec nearest;
    CreatureNearestBodyPoint(c, point, &nearest);
    c->shieldFlash[0] = c->shieldFlash[1] = 1.0f;
    if (!point) return;
    const bool morvai = c->characterDef && c->characterDef->side == SIDE_MORVAI;
    const s32 effect = c->effectIds[morvai ? 22 : 21];
    if (effect < 0) return;
    u32 handle = 0;
    VxParticleEmit(&handle, effect, point, 1);
    VuMtx look = VxMtxIdentity;
    look.SetTrans(Row(c->modelMatrix, 3));
    VxMtxAimZAt(&look, point);
    VxParticleSetEmitMatrix(handle, &look);
}

// Sparks need a speed above 1 and ground within 0.2 of the body origin (0.04 squared). They appear
// in two spots, 0.7 to either side along the given vector, so a unit vector puts them 1.4 apart.
void CreatureScrapeSparks(Creature* c, const VuVec& side) {
    const RigidBody* b = c->body.rigidBody();
    if (!b || !b->mass || b->mass->linearVelocity.LengthSq() <= 1.0f) return;
    RigoRayHit hit;
    if (!CastDown(CreatureGetPosition(c), 5.0f, &hit)) return;
    if (DistSq(CreatureBodyOrigin(c), hit.point) >= 0.04f) return;
    for (const f32 s : {-0.7f, 0.7f}) {
        const VuVec p = hit.point.Add(side.Scale(s));
        CreaturePfxEmit(kPfxImpact, 15, &p);
        CreaturePfxEmit(kPfxSparks, 60, &p);
    }
}
