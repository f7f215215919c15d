// Creature animation links (see creatureanim.h).
#include "game/creatures/forms/creatureanim.h"

#include <algorithm>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/charbase.h"
#include "chardef/charbaseinstance.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/gametime.h"
#include "game/shell/renderhooks.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxmath/vxtrig.h"

// Keeps a creature's animation instances in step with its game state and lets the animation act
// back on it. Binding ties instances to the creature's character; each update plays the requested
// slot, while body part layers take over joints through the bits in layersOn. Posing reaches the
// creature through the sample callback, which advances the climb and moves the body, so an extra
// sample in a frame means an extra climb step. Missing definitions and instances are ordinary
// here: lookups hand back null or -1 and the callers step past them.
void (*g_creatureBreakModel)(AnimInstance* instance, CharacterDef* def) = nullptr;
// May stay null: the layer update then keeps the mode it read from the creature. Its second
// argument is the part's arm index.
s32 (*g_creatureWeaponLayerQuery)(Creature* c, s32 kind) = nullptr;
s32 g_characterPoseMode = 1;

namespace {

// Rows are four floats apart, so row 2 is m[8] to m[10] and the position is m[12] to m[14].
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }

// Slots whose animation turns round with the playback during a blend.
bool ReversesOnBlend(s32 slot) {
    // -2 marks the table as not looked up yet; the names are resolved on first use and the slot
    // numbers kept for later calls.
    static s32 slots[4] = {-2, -2, -2, -2};
    if (slots[0] == -2) {
        const char* names[4] = {"walk", "run", "strafe_n", "strafe_s"};
        for (int i = 0; i < 4; ++i) slots[i] = CharacterAnimSlotFind(names[i]);
    }
    // The sign test keeps a negative slot, meaning no animation, from matching a negative entry in
    // the table.
    return slot >= 0 && std::find(std::begin(slots), std::end(slots), slot) != std::end(slots);
}

// The default stands in only for a definition that was found but is not loaded. A name the table
// doesn't know gives null, so callers must still test the result.
CharacterDef* LoadedOrDefault(const char* name) {
    CharacterDefTable* t = CharacterDefTableGet();
    if (!t) return nullptr;
    CharacterDef* d = CharacterDefFind(t, name);
    if (d && d->loadState != CHARACTER_LOADED) d = CharacterDefGet(t, CHARACTER_DEF_DEFAULT);
    return d;
}

// Copies the timing but neither the group nor the entry: the target keeps its own animation and
// merely runs at the same point as the source.
void CopyPlayback(AnimInstance* to, const AnimInstance* from) {
    to->current.phase = from->current.phase;
    to->current.frame = from->current.frame;
    to->current.rate = from->current.rate;
    to->current.accumulator = from->current.accumulator;
}

// A missing instance counts as finished, so a state waiting for its animation moves on instead of
// waiting forever.
bool Finished(const AnimInstance* in) { return !in || in->current.phase >= 1.0f; }

// The group of a body part's own set for entry k (0 the layer's, 1 its
// rest entry); -1 when the part has none.
s32 PartGroup(const CreatureBodyPartLayer& l, s32 k) {
    const AnimSet* s = l.def && l.def->def ? l.def->def->animSet : nullptr;
    return s && k < s->groupCount ? k : -1;
}

// Stands in for a part without a set of its own, which then plays whatever group the robot is
// playing.
s32 RobotEntryLayerGroup(const Creature* c) {
    return c->animInstance && c->animInstance->current.group >= 0 ? c->animInstance->current.group : -1;
}

// The two rows are negated here because CreatureSetFromMotionRecord negates them again. The body
// ends up with exactly the matrix passed in, and the climb still gets that function's clearing of
// velocities and refresh of the heading.
void ClimbPlace(Creature* c, const VuMtx& m) {
    VuMtx record = m;
    for (int k = 0; k < 3; ++k) record.m[k] = -record.m[k], record.m[8 + k] = -record.m[8 + k];
    CreatureSetFromMotionRecord(c, record);
}

// The sample callback: the pose passes the climb motion on.
void SampleTrampoline(uintptr_t user, VxAnimPose*, const void*, const void*, const f32*, const f32*,
                      AnimInstance* instance) {
    CreatureAnimCallback(instance, reinterpret_cast<Creature*>(user), nullptr);
}

}  // namespace

void CreatureBindCharacter(Creature* c, CreatureCharSlot* slots, const char* name, s32 slot) {
    (void)c;
    // Only the lower bound can be tested, since the array's length isn't passed; the caller has to
    // keep the slot inside it.
    if (!slots || slot < 0) return;
    CreatureBindFormCharacter(&slots[slot], name);
}

void CreatureBindFormCharacter(CreatureCharSlot* slot, const char* name) {
    if (!slot) return;
    slot->def = LoadedOrDefault(name);
    // A definition without an animation set keeps its def and gets a null instance, so a bound
    // slot doesn't guarantee something to play.
    slot->instance = slot->def && slot->def->animSet ? charbaseCreateInstance(slot->def->animSet) : nullptr;
}

AnimInstance* CreatureGetSlotInstance(const CreatureCharSlot* slots, s32 slot) {
    return slots && slot >= 0 ? slots[slot].instance : nullptr;
}

bool CreatureBindAnimInstance(Creature* c) {
    // This failure leaves any earlier instance in place, whereas a failed creation below leaves
    // animInstance null.
    if (!c->characterDef || !c->characterDef->animSet) return false;
    c->animInstance = charbaseCreateInstance(c->characterDef->animSet);
    if (!c->animInstance) return false;
    c->animInstance->sampleCallback = SampleTrampoline;
    // The instance holds the creature as a plain address, which the trampoline casts back, so the
    // creature must stay alive and unmoved while the instance can still be sampled.
    c->animInstance->callbackUser = reinterpret_cast<uintptr_t>(c);
    c->animInstance->poiUser = reinterpret_cast<uintptr_t>(c);
    return true;
}

// The motion vector is dropped on purpose of the call's side effect: CreatureClimbMotion itself
// moves the body.
void CreatureAnimCallback(AnimInstance* instance, Creature* c, const u32* eventWords) {
    (void)instance, (void)eventWords;
    if (!c) return;
    VuVec motion;
    CreatureClimbMotion(c, &motion);
}

void CreatureAnimEventPartMode(const VuMtx* locator, ActivePoi* activation, AnimInstance* instance) {
    (void)locator, (void)instance;
    const GeneralPoiData* d = activation ? reinterpret_cast<const GeneralPoiData*>(activation->data) : nullptr;
    // The range is tested on the float before the cast to an index. Written as a negated condition
    // it also turns away NaN; 149.5 passes and becomes 149, while -0.5 is refused instead of being
    // cut to 0.
    if (!d || d->event != EVENT_TRANSFORM || !(d->a >= 0.0f && d->a < 150.0f)) return;
    Creature* target = NamedRobotTable[(s32)d->a];
    if (target && !(target->flags2 & CREATURE_DEAD)) CreatureSetBodyPartMode(target, (s32)d->b, (s32)d->c);
}

AnimInstance* CreatureGetModeInstance(const Creature* c, s32 mode) {
    // Any mode outside 1 to 4 means "whatever the creature is now". Drive mode is asked first, so
    // it wins when the vehicle flag is set too; with neither flag the result is 4, the robot's own
    // instance.
    if (mode < 1 || mode > 4) {
        if (c->flags & CREATURE_DRIVE_MODE)
            mode = 1;
        else
            mode = (c->flags & CREATURE_VEHICLE_FORM) ? 3 : 4;
    }
    switch (mode) {
    case 1: case 2: return c->models.transformModelInstance;
    case 3: return c->models.vehicleModelInstance;
    default: return c->animInstance;
    }
}

s32 CreatureSlotGroup(const Creature* c, s32 slot) {
    if (!c->characterDef || slot < 0 || slot >= CHARACTER_ANIM_SLOTS) return -1;
    // Only the low 16 bits hold the group; the rest must be masked off before the comparison with
    // the "none" value.
    const u32 g = c->characterDef->animSlots[slot] & 0xFFFFu;
    return g == CHARACTER_SLOT_NONE ? -1 : (s32)g;
}

void CreatureAnimUpdate(Creature* c) {
    const f32 dt = GameFrameTime;
    if (c->flags & CREATURE_VEHICLE_FORM) {
        AnimInstance* v = c->vehicleFormSelector == 1 ? c->models.vehicle2ModelInstance : c->models.vehicleModelInstance;
        if ((c->vehicleFormSelector == 0 || c->vehicleFormSelector == 1) && v) charbaseUpdateInstance(v, dt);
    }
    if (c->animInstance) {
        // The requested slot stays set between frames and is asked for again each update. Without
        // a group for it, the instance carries on with what it was playing.
        const s32 group = CreatureSlotGroup(c, c->requestedAnim);
        if (group >= 0) {
            const int flags = (int)c->animRequestFlags | (ReversesOnBlend(c->requestedAnim) ? CB_ANIM_REVERSE_BLEND : 0);
            charbaseSetAnim(c->animInstance, group, flags);
        }
    }
    // Request flags last for one update and are dropped even when no animation was set, so they
    // can't leak into a later request.
    c->animRequestFlags = 0;
    const u32 drive = CreatureGetDriveMode(c);
    if ((drive == 1 || drive == 2) && c->models.transformModelInstance)
        charbaseUpdateInstance(c->models.transformModelInstance, dt);
    if (c->animInstance) {
        // Set before the update, so whatever reads the instance's matrix during it finds this
        // frame's placement.
        c->animInstance->matrix = c->modelMatrix;
        // animSpeed stretches time for this instance alone: at 0.5, a frame of 0.04 s advances it
        // by 0.02 s, while the vehicle and transform instances above get the full 0.04 s.
        charbaseUpdateInstance(c->animInstance, dt * c->animSpeed);
    }
    // The instances carry no collision size of their own: the body keeps
    // its size and the AI radius follows it.
    const f32 scale = c->characterDef && c->characterDef->scale > 0.0f ? c->characterDef->scale : 1.0f;
    // A missing, zero or negative scale counts as 1, so the radius never collapses. A body radius
    // of 2 with scale 1.5 gives 3 for both entries.
    c->aiRadius[0] = c->aiRadius[1] = c->body.radius * scale;
}

void CreatureBindBodyPart(CreatureBodyPartLayer* l, const BodyPart* part, AnimInstance* instance) {
    *l = CreatureBodyPartLayer{};
    l->def = part;
    l->instance = instance;
    // Builds the mask of joints the part takes over: ints 2 and 5 give 0x24. Values outside 0 to
    // 15 have no bit in the 16-bit mask and are skipped, and both limits hold so that neither the
    // part's count nor the array is overrun.
    for (s32 k = 0; part && k < part->intCount && k < BODY_PART_INTS; ++k)
        if (part->ints[k] >= 0 && part->ints[k] < 16) l->jointBits |= (u16)(1u << part->ints[k]);
}

AnimInstance* CreatureBodyPartInstance(const BodyPart* part) {
    return part && part->def && part->def->animSet ? charbaseCreateInstance(part->def->animSet) : nullptr;
}

void CreatureBindBodyParts(Creature* c) {
    const CharacterDef* d = c->characterDef;
    // Runs over every slot, not just the parts the character has, so slots past its count are
    // reset and keep nothing from an earlier character.
    for (s32 i = 0; i < CHARACTER_BODY_PARTS_MAX; ++i) {
        const BodyPart* part = d && i < d->bodyPartCount ? d->bodyParts[i] : nullptr;
        CreatureBindBodyPart(&c->bodyParts[i], part, CreatureBodyPartInstance(part));
    }
}

CreatureBodyPartLayer* CreatureSetWeaponLayer(Creature* c, s32 i, s32 state) {
    if (i < 0 || i >= CHARACTER_BODY_PARTS_MAX) return nullptr;
    CreatureBodyPartLayer& l = c->bodyParts[i];
    // Nothing to do when the layer is in that state or already on its way there: a request for 2
    // is stored as 3 with pending set, so asking for 2 again must not start the animation over.
    if (l.state == state || (l.pending && l.state == state + 1)) return &l;
    // A settled layer can only be sent back to 0; going from one raised state to another has to
    // pass through rest.
    if ((l.state == 2 || l.state == 4) && state != 0) return &l;
    AnimInstance* robot = c->animInstance;
    if (state != 0) {
        s32 group = PartGroup(l, 0);
        if (group < 0) group = RobotEntryLayerGroup(c);
        if (group >= 0 && l.instance) {
            charbaseSetAnim(l.instance, group, 0);
            if (state == 4 && robot) CopyPlayback(l.instance, robot);
        }
        // The odd number above the request marks the way into it: 2 becomes 3 until
        // CreatureUpdateWeaponLayers sees the animation end. The state advances even if no group
        // or instance was found.
        l.state = state + 1;
        l.pending = 1;
        if (robot) robot->layersOn |= l.jointBits;
    } else {
        const s32 rest = PartGroup(l, 1);
        if (rest >= 0 && l.instance) {
            charbaseSetAnim(l.instance, rest, CB_ANIM_IMMEDIATE | CB_ANIM_IGNORE_LOCKS);
            if (l.state == 4 && robot) CopyPlayback(l.instance, robot);
        }
        // State 1 is the way back to 0. The joint bits stay on until the update ends this state,
        // so the rest animation can still play on those joints.
        l.state = 1;
        l.pending = 0;
    }
    return &l;
}

void CreatureUpdateWeaponLayers(Creature* c) {
    // Layers belong to the robot form; in drive mode or vehicle form their states stand still.
    if ((c->flags & CREATURE_DRIVE_MODE) || (c->flags & CREATURE_VEHICLE_FORM)) return;
    if (!c->characterDef || c->characterDef->bodyPartCount == 0) return;
    for (s32 i = 0; i < CHARACTER_BODY_PARTS_MAX; ++i) {
        CreatureBodyPartLayer& l = c->bodyParts[i];
        if (!l.def) continue;
        const s32 w = l.def->arm;
        s32 wanted = w >= 0 && w < (s32)sizeof(c->bodyPartMode) ? c->bodyPartMode[w] : 6;
        bool free = false;
        // Modes 0 and 6 defer to the query; other modes are taken as they are. If 6 went in and 6
        // comes out, nobody is asking for anything and the layer keeps its state.
        if (wanted == 0 || wanted == 6) {
            free = wanted == 6;
            wanted = g_creatureWeaponLayerQuery ? g_creatureWeaponLayerQuery(c, w) : wanted;
        }
        const bool asks = !(free && wanted == 6);
        // Only a real change gets through, and only to rest or to the part's own attack class; a
        // request meant for another class leaves this part alone.
        if (asks && wanted != l.state && !(l.pending && wanted + 1 == l.state) &&
            (wanted == 0 || wanted == l.def->attackClass))
            CreatureSetWeaponLayer(c, i, wanted);
        switch (l.state) {
        case 1:
            // A part with a rest entry keeps its joints until that has played out; one without
            // gives them back at once.
            if (PartGroup(l, 1) >= 0 && !Finished(l.instance)) break;
            if (c->animInstance) c->animInstance->layersOn &= (u16)~l.jointBits;
            l.state = 0;
            break;
        case 3:
            if (Finished(l.instance)) l.state = 2;
            break;
        case 4: case 5: {
            const s32 g = RobotEntryLayerGroup(c);
            // Setting the group anew each frame follows the robot when it changes animation. The
            // copy comes last so that the robot's timing is what remains on the layer.
            if (g >= 0 && l.instance && c->animInstance) {
                charbaseSetAnim(l.instance, g, CB_ANIM_LAYER_FOLLOW);
                CopyPlayback(l.instance, c->animInstance);
            }
            break;
        }
        default: break;
        }
    }
}

void CreatureExtraPartStart(Creature* c) {
    CreatureExtraPart& e = c->extraPart;
    const BodyPart* part = c->characterDef ? c->characterDef->vehicleWeaponPart : nullptr;
    if (!part) return;
    // Created on the first start and reused afterwards.
    if (!e.instance && part->def && part->def->animSet) e.instance = charbaseCreateInstance(part->def->animSet);
    if (e.instance) charbaseSetAnim(e.instance, 0, CB_ANIM_IMMEDIATE | CB_ANIM_IGNORE_LOCKS);
    if (c->models.vehicleModelInstance) c->models.vehicleModelInstance->layersOn |= e.jointBits;
    // The part runs 3 while starting, 2 when ready, 1 during its last run and 0 when off; the
    // joint bits set above stay on the vehicle instance until 1 ends.
    e.state = 3;
}

void CreatureExtraPartUpdate(Creature* c) {
    CreatureExtraPart& e = c->extraPart;
    if (e.state == 1) {
        // Leaving vehicle form cuts the last run short, so the vehicle instance doesn't keep the
        // part's joints.
        if (Finished(e.instance) || !(c->flags & CREATURE_VEHICLE_FORM)) {
            if (c->models.vehicleModelInstance) c->models.vehicleModelInstance->layersOn &= (u16)~e.jointBits;
            e.state = 0;
        }
    } else if (e.state == 3 && Finished(e.instance)) {
        e.state = 2;
    }
    // Checked after the state step, so a part that became ready in this very update can restart
    // now. In any other state the restart returns without effect.
    if (CountDown(&c->extraBodyPartTimer)) CreatureExtraPartRestart(c);
}

void CreatureExtraPartRestart(Creature* c) {
    CreatureExtraPart& e = c->extraPart;
    if (e.state != 2) return;
    // Group 0 is the one the start already played, hence the restart flag to run it from the
    // beginning.
    if (e.instance) charbaseSetAnim(e.instance, 0, CB_ANIM_IMMEDIATE | CB_ANIM_IGNORE_LOCKS | CB_ANIM_RESTART);
    e.state = 1;
}

void CreatureBreakApart(Creature* c) {
    // The break stage sits in flags2 from bit 5 up. A call takes 2 to 1, the next takes 1 to 3 or
    // 0, and other values are written back unchanged.
    const u32 field = (c->flags2 & CREATURE_BREAK_FIELD) >> 5;
    u32 next = field;
    if (field == 2) {
        next = 1;
    } else if (field == 1) {
        // Only an unnamed robot outside player behaviour and vehicle form breaks into pieces and
        // leaves the scene; the others drop back to stage 0 with their body intact.
        const bool minor = !(c->flags2 & CREATURE_BEHAVIOUR_PLAYER) && !(c->flags & CREATURE_NAMED_ROBOT) &&
                           !(c->flags & CREATURE_VEHICLE_FORM);
        if (minor) {
            if (g_creatureBreakModel) g_creatureBreakModel(c->animInstance, c->characterDef);
            next = 3;
            if (RigidBody* b = c->body.rigidBody()) b->Sleep();
            c->body.RemoveFromScene();
            c->flags &= ~0x100000u;
        } else {
            next = 0;
        }
    }
    c->flags2 = (c->flags2 & ~CREATURE_BREAK_FIELD) | (next << 5);
}

s32 ReleaseInstancesOfSet(Creature* const* list, s32 count, u8 keep, const AnimSet* set) {
    if (keep) return 1;
    for (s32 i = 0; i < count; ++i) {
        Creature* c = list[i];
        // Sets are compared by address. Only the main instance is looked at, and its pointer is
        // cleared after release so later updates skip it.
        if (!c || !c->animInstance || c->animInstance->set != set) continue;
        charbaseReleaseInstance(c->animInstance);
        c->animInstance = nullptr;
    }
    return 1;
}

void CreatureLocatorMatrix(const Creature* c, const VuMtx& joint, const VuMtx* transform, VuMtx* out) {
    VuMtx t = transform ? *transform : VxMtxIdentity;
    // The test is by address, not by content: only a pointer to the instance's own matrix gets the
    // model matrix multiplied in. A copy with the same values is taken as a complete transform.
    if (transform && c->animInstance && transform == &c->animInstance->matrix) VxMtxMul(&t, transform, &c->modelMatrix);
    VxMtxMul(out, &joint, &t);
    VxMtxPreRotateX(out, (VxAngle)16384);
}

void CreatureDrawLocator(Creature* c, const VuMtx& matrix, const ActivePoi* locator, const VuMtx& joint) {
    const AnimInstance* in = c->animInstance;
    if (!in || !locator || !g_shellRender.specialDraw) return;
    const s32 entry = locator->entry;
    const auto entryIndex = [&](const AnimPlayback& p) {
        // Turns the entry pointer into its index in the set, the form the locator stores; -1 when
        // nothing plays.
        return p.entry && in->set && in->set->entries ? (s32)(p.entry - in->set->entries) : -1;
    };
    const AnimPlayback* p = nullptr;
    if (entryIndex(in->current) == entry)
        p = &in->current;
    else if (entryIndex(in->incoming) == entry)
        p = &in->incoming;
    // Both ends count as inside: with a window of 0.2 to 0.6, phase 0.6 still draws and 0.7
    // doesn't. During a blend the current playback is preferred over the incoming one.
    if (!p || p->phase < locator->start || p->phase > locator->end) return;
    const ObjectPoiData* d = reinterpret_cast<const ObjectPoiData*>(locator->data);
    if (!d) return;
    VuMtx m;
    VxMtxMul(&m, &joint, &matrix);
    if (c->ai.opponent) {
        const VxVec t = c->ai.opponent->position;
        VxMtxAimZAt(&m, &t);
    }
    g_shellRender.specialDraw(static_cast<ShellSpecial>(d->special), &m);
}

void CreatureSetFromMotionRecord(Creature* c, const VuMtx& record) {
    VuMtx m = record;
    // Records face the opposite way to the body. Negating rows 0 and 2 is a half turn about row 1,
    // and changing two rows together keeps the matrix from becoming a mirror image.
    for (int k = 0; k < 3; ++k) m.m[k] = -m.m[k], m.m[8 + k] = -m.m[8 + k];
    c->body.SetMatrix(m);
    if (RigidBody* b = c->body.rigidBody()) {
        // The rigid body gets the same matrix and loses its velocities; otherwise the physics
        // would carry it on from its old motion.
        b->SetTransform(m);
        if (b->mass) b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f), b->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    c->body.velocity = VuVec(0.0f, 0.0f, 0.0f);
    c->stuckTime = 0.0f;
    c->driveVector.y = 0.0f;
    c->faceVector.y = 0.0f;
    // The heading comes from the x and z of row 2, so a row of (0, 0, 1) gives 0. Target and
    // heading are set together so the creature doesn't start turning back.
    c->heading = c->headingTarget = (u16)VxAngAtan2(m.m[8], m.m[10]);
}

void CreatureClimbMotion(Creature* c, VuVec* motion) {
    *motion = VuVec(0.0f, 0.0f, 0.0f);
    if (!(c->flags & CREATURE_CLIMBING)) return;
    CreatureClimbMotionBlock& k = c->climbMotion;
    // While frozen, the offset reached so far is reported but no time is used up, so the pose
    // holds its place.
    if (g_creatureFreeze) {
        *motion = k.offset;
        return;
    }
    if (!k.active) return;
    const f32 dt = GameFrameTime;
    const VuMtx& m = c->body.matrix;
    if (k.durations[0] > 0.0f) {
        // Amount and duration shrink together, which keeps the speed even: 2 over 1 s at 0.1 s
        // steps gives 0.2, then 1.8 / 0.9 * 0.1 is 0.2 again.
        const f32 step = k.amount / k.durations[0] * dt;
        k.amount -= step;
        k.offset.y += step;
        k.durations[0] -= dt;
        *motion = k.offset;
        // m refers to the live body matrix, which ClimbPlace overwrites, so the new placement is
        // built in a copy.
        VuMtx to = m;
        const VuVec fwd = Row(m, 2).Negate();
        to.m[12] += fwd.x * k.speeds[0] * dt, to.m[13] += fwd.y * k.speeds[0] * dt, to.m[14] += fwd.z * k.speeds[0] * dt;
        ClimbPlace(c, to);
    } else if (k.durations[1] > 0.0f) {
        const VuVec up = Row(m, 1);
        const f32 s = k.speeds[1] * dt;
        // The offset and the body go down by the same distance along the body's own up axis.
        k.offset.SubAssign(up.Scale(s));
        k.durations[1] -= dt;
        *motion = k.offset;
        VuMtx to = m;
        to.m[12] -= up.x * s, to.m[13] -= up.y * s, to.m[14] -= up.z * s;
        ClimbPlace(c, to);
    }
}

namespace {

AnimInstance* g_customPosing;  // the instance whose joint hooks the sampler runs

void CustomHookTrampoline(VuMtx* m, uintptr_t value, const VxQuat* world) {
    // The value is a JointHook address packed as an integer. The sampler passes no instance, which
    // is why it is taken from g_customPosing.
    const JointHook* h = reinterpret_cast<const JointHook*>(value);
    if (h && h->hook) h->hook(g_customPosing, m, h->user, world);
}

// Where a playback samples: its frame, or from the end for a reversed entry.
f32 PlaybackFrame(const AnimPlayback& pb, const void* anim) {
    // A reversed entry counts from the end: frame 0.5 of an animation of length 2 samples at 1.5.
    if (!pb.entry || !(pb.entry->flags2 & CB_ENTRY_REVERSED)) return pb.frame;
    return VxAnimLength(anim) - pb.frame;
}

}  // namespace

s32 CharacterPoseCustom(AnimInstance* in) {
    if (!in || !in->set) return 0;
    CharJointObj obj;
    const void* cur = charbaseEntryAnim(in->set, in->current.entry);
    // The matrices go into a shared buffer, so a skeleton with more joints than it holds is
    // refused. Hooks are cleared on this path too, or they would still be waiting at the next
    // pose.
    if (!cur || !charbaseInstanceJointObj(in, nullptr, &obj) || obj.skeleton.jointCount <= 0 ||
        obj.skeleton.jointCount > CB_SHARED_JOINTS) {
        charbaseClearJointHooks(in);
        return 0;
    }
    const void* inc = charbaseEntryAnim(in->set, in->incoming.entry);
    uintptr_t hooks[CHARACTER_POSE_HOOKS + 1];
    s32 joints[CHARACTER_POSE_HOOKS + 1];
    const bool hooked = charbaseListJointHooks(in, hooks, joints, CHARACTER_POSE_HOOKS) > 0;
    VxAnimPose work;
    VxAnimWorkAlloc(&work);
    VxVec root;
    VxAnimSample(&work, cur, PlaybackFrame(in->current, cur), 1, 0.0f, 0, &obj.skeleton, &root);
    // The incoming animation is blended over the pose sampled just before, so this order must
    // stay.
    if (inc) VxAnimSample(&work, inc, PlaybackFrame(in->incoming, inc), 0, in->blend, 0, &obj.skeleton, &root);
    // Passing nulls when there are no hooks matters as well: it replaces what an earlier pose may
    // have set.
    VxAnimSetWorkBuffers(hooked ? CustomHookTrampoline : nullptr, hooked ? hooks : nullptr, hooked ? joints : nullptr);
    // Saved and put back so that a hook which poses another instance doesn't leave the outer pose
    // with the wrong one.
    AnimInstance* const outer = g_customPosing;
    g_customPosing = in;
    VxAnimPoseToMatrices(&work, &obj.skeleton, charbaseGetJointMatrices(), cur, nullptr, nullptr, nullptr);
    g_customPosing = outer;
    VxAnimWorkFree(&work);
    // Hooks serve a single pose and must be listed again for the next.
    charbaseClearJointHooks(in);
    return obj.skeleton.jointCount;
}

s32 CharacterPose(AnimInstance* in) {
    // Mode 1 is the library's standard posing, which the locators' own
    // reading does (a second pose here would run the climb motion's sample
    // callback twice in a frame); anything but 2 poses nothing here.
    return in && g_characterPoseMode == 2 ? CharacterPoseCustom(in) : 0;
}

void CharacterSampleRoot(const AnimInstance* in, const AnimEntry* entry, VuVec* out) {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    if (!in || !entry || !in->set) return;
    // Only an entry being played has a frame to sample at; for any other, the result stays zero.
    // If both playbacks hold the same entry, the current one's frame is used.
    const AnimPlayback* p = in->current.entry == entry    ? &in->current
                            : in->incoming.entry == entry ? &in->incoming
                                                          : nullptr;
    const void* anim = p ? charbaseEntryAnim(in->set, entry) : nullptr;
    CharJointObj obj;
    if (!anim || !charbaseInstanceJointObj(in, nullptr, &obj) || obj.skeleton.jointCount <= 0) return;
    // The root channel alone, at full weight whatever the playback's blend.
    VxSkeleton rootOnly = obj.skeleton;
    // The count is cut on a copy of the skeleton, leaving the joint object as it was read.
    rootOnly.jointCount = 1;
    VxAnimPose work;
    VxAnimWorkAlloc(&work);
    VxVec root = {0.0f, 0.0f, 0.0f};
    VxAnimSample(&work, anim, PlaybackFrame(*p, anim), 1, 0.0f, 0, &rootOnly, &root);
    VxAnimWorkFree(&work);
    *out = VuVec(root.x, root.y, root.z);
}
