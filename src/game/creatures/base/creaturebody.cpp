// The robot's body on the kit's character controller (creaturebody.h); one
// concept with its record (creature.cpp), which embeds it.
#include "game/creatures/base/creaturebody.h"

#include <algorithm>
#include <cmath>

#include "game/creatures/base/creature.h"
#include "game/world/records/effectids.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"

namespace {

// Keeps one capsule in step with the robot's matrix: the matrix sits at the feet and the capsule's
// centre lies centreOffset above it, so placing adds the offset and stepping takes it off again.
// Init must come first, since it makes the capsule that the other methods test for and otherwise
// skip. In a frame the caller fills displacement, Step turns it into a velocity and runs the
// controller, and the results are left in matrix and actualVelocity. The contact hooks find the
// record and material of what they touch through the user words on the body and its geom.
u32 g_uniqueIdCounter = 0;
constexpr u16 kTipFlag = 0x80;  // the material's tip bit

// Null for a missing body, a missing geom or another shape, so SetSize and GetHeight can skip the
// geom; the cast is valid only after the shape test.
CapsuleGeom* Capsule(RigidBody* b) {
    if (!b || !b->geom || b->geom->shape != GEOM_CAPSULE) return nullptr;
    return static_cast<CapsuleGeom*>(b->geom);
}

bool IsCreatureRecord(const PhysObj* obj) { return obj && (obj->flags1 & PHYSOBJ_F1_CREATURE) != 0; }

}  // namespace

u32 CreatureNextUniqueId() {
    ++g_uniqueIdCounter;
    // Zero stays free as the uniqueId of a body that Init has not given one. A counter set to
    // 0xffffffff wraps to 0 on the increment and also yields 1.
    if (g_uniqueIdCounter == 0 || g_uniqueIdCounter > 0x7fffffffu) g_uniqueIdCounter = 1;
    return g_uniqueIdCounter;
}

void CreatureSetUniqueIdCounter(u32 value) { g_uniqueIdCounter = value; }

CreatureBody::CreatureBody() {
    physObj.Reset();
    SetSize(1.0f, 1.0f);
}

CreatureBody::~CreatureBody() {
    RemoveFromScene();
    if (body) {
        body->controller = nullptr;
        delete body;
        body = nullptr;
    }
}

// A size or mass from the character's data that is not a positive number
// takes 1.0: a capsule of no size or of NaN would poison the scene.
static f32 Checked(f32 v) { return std::isfinite(v) && v > 0.0f ? v : 1.0f; }

// A second call keeps the capsule, its record, its id and its side: it stops the body, then
// applies the new size and attaches again. The first call makes all of these.
void CreatureBody::Init(Creature* creature, f32 bodyMass, f32 bodyRadius, f32 bodyHeight) {
    bodyMass = Checked(bodyMass);
    bodyRadius = Checked(bodyRadius);
    bodyHeight = Checked(bodyHeight);
    actualVelocity = VuVec(0.0f, 0.0f, 0.0f);
    velocity = VuVec(0.0f, 0.0f, 0.0f);
    displacement = VuVec(0.0f, 0.0f, 0.0f);
    mass = bodyMass;
    bodyProbeLength = bodyRadius;
    owner = creature;
    if (body) {
        if (body->mass) body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    } else {
        RigidBody* b = RigidBody::CreateCapsule(bodyMass, bodyRadius, bodyHeight);
        // Without a capsule the size, the attachment and the gravity are left as they were, and
        // body stays null.
        if (!b) return;
        b->geom->flags |= GEOM_NO_EDGE_FIX;
        // The geom points at the material inside this object, and the body's user word below
        // points at physObj, so this object must keep its address while the body lives.
        b->geom->userWord = reinterpret_cast<uintptr_t>(&material);
        const bool player = creature && (creature->flags2 & CREATURE_BEHAVIOUR_PLAYER);
        physObj.Init(b, PHYSOBJ_KIND_CREATURE, SFX_NONE, "CREATURE");
        physObj.destructionEffect = PFX_NONE;
        physObj.SetScorePoints(100, 100, 25, 1, 1, 100);
        physObj.flags1 |= PHYSOBJ_F1_CREATURE;
        physObj.owner = creature;
        physObj.SetEnergySide(CREATURE_BODY_ENERGY, player ? 1 : 2);
        uniqueId = CreatureNextUniqueId();
        b->userWord = reinterpret_cast<uintptr_t>(&physObj);
        b->geom->group = player ? 1 : 2;
        // Forces never turn the capsule.
        if (b->mass) std::fill(b->mass->invInertia, b->mass->invInertia + 6, 0.0f);
        body = b;
    }
    SetSize(bodyRadius, bodyHeight);
    Attach(body);
    gravity = CREATURE_BODY_GRAVITY;
}

// The stored radius is smaller than the one passed in. With a skin of 0.2, a radius of 1.5 gives r
// = 1.19; height 3 then gives a full capsule of 5 * 1.19 * 0.75 = 4.4625 and a centre 2.23125 +
// 0.2 = 2.43125 above the feet.
void CreatureBody::SetSize(f32 newRadius, f32 newHeight) {
    const f32 r = newRadius - (skin + CREATURE_BODY_TOLERANCE + 0.1f);
    radius = r;
    bodyProbeLength = r;
    height = newHeight;
    // Saved before the provisional offset below overwrites it; the body is later moved by the
    // difference between this and the final offset.
    const VuVec oldOffset = centreOffset;
    halfExtents = VuVec(r, newHeight * r, r);
    halfExtents.w = 0.0f;
    centreOffset = VuVec(0.0f, newHeight * r, 0.0f);
    centreOffset.w = 0.0f;
    CapsuleGeom* g = Capsule(body);
    if (!g) return;
    g->radius = r;
    const f32 full = (newHeight + 2.0f) * r * 0.75f;
    centreOffset = VuVec(0.0f, full * 0.5f + skin, 0.0f);
    halfExtents = VuVec(r, full * 0.5f + skin, r);
    // The straight part is what remains after the two round caps. A height below about 0.67 leaves
    // nothing, and the capsule becomes a sphere.
    g->halfLength = std::max(full - 2.0f * r, 0.0f) * 0.5f;
    // The body keeps its place: it moves with the offset, but a shrinking
    // capsule is not lowered.
    body->transform.m[12] += centreOffset.x - oldOffset.x;
    body->transform.m[14] += centreOffset.z - oldOffset.z;
    if (centreOffset.y > oldOffset.y) body->transform.m[13] += centreOffset.y - oldOffset.y;
    body->transform.m[15] = 1.0f;
    body->UpdateTransform();
}

f32 CreatureBody::GetHeight() {
    // Asking for the height also writes the radius back to the geom. The result is the capsule's
    // full length without the skin.
    if (CapsuleGeom* g = Capsule(body)) g->radius = radius;
    return (height + 2.0f) * radius * 0.75f;
}

void CreatureBody::AddToScene(RigoScene* scene) {
    if ((inSceneFlag & 1) || !body || !scene) return;
    if (owner && owner->characterKind == KIND_VELKRYS) {
        probeDepth = -0.6f;
        dynamicGroundSlope = 0.0f;
        thirdSlope = 3.4028235e38f;
    }
    // The bit is set only when the scene takes the body, so a refused add can be tried again.
    if (scene->AddBody(body)) inSceneFlag |= 1;
}

void CreatureBody::RemoveFromScene() {
    if (!(inSceneFlag & 1) || !body) return;
    // A body whose scene pointer is already null still gets its flag cleared, so it can be added
    // again later.
    if (body->scene) body->scene->RemoveBody(body);
    body->island = nullptr;
    inSceneFlag &= ~1;
}

void CreatureBody::ApplyMatrix() {
    if (!body) return;
    // The offset goes on a copy: matrix itself must stay at the feet, because Step derives it from
    // the capsule by taking the same offset off.
    VuMtx t = matrix;
    t.m[12] += centreOffset.x;
    t.m[13] += centreOffset.y;
    t.m[14] += centreOffset.z;
    body->SetTransform(t);
    transform = body->transform;
}

void CreatureBody::PlaceAt(const VuVec& position, u16 heading) {
    VxMtxSetRotateY(&matrix, (VxAngle)heading);
    matrix.m[12] = position.x;
    matrix.m[13] = position.y;
    matrix.m[14] = position.z;
    ApplyMatrix();
}

void CreatureBody::SetMatrix(const VuMtx& m) {
    matrix = m;
    ApplyMatrix();
}

void CreatureBody::Step(RigoScene* scene, f32 dt) {
    if (!body) return;
    // Read before the move, because the body's linear velocity is replaced after Update.
    if (owner && body->mass) owner->fallSpeed = body->mass->linearVelocity.y;
    body->SetFrozen(true);
    transform = body->transform;
    const VuVec oldPosition = GetPosition();
    const VuVec oldVelocity = velocity;
    // A step of no time gives zero velocities instead of a division by zero. A displacement of
    // 0.05 over 1/60 s gives a velocity of 3.
    const f32 inv = dt > 0.0f ? 1.0f / dt : 0.0f;
    velocity = VuVec(displacement.x * inv, displacement.y * inv, displacement.z * inv);
    Update(scene, dt);
    if (body->mass) body->mass->linearVelocity = velocity;
    // The horizontal velocity goes back to its value before the step, so the displacement's speed
    // does not replace the one being integrated. The vertical part keeps what Update left.
    velocity.x = oldVelocity.x;
    velocity.z = oldVelocity.z;
    const VuVec moved = GetPosition().Sub(oldPosition);
    // Measured from the positions, so a robot held by a wall shows no speed here whatever it asked
    // for. CreatureUpdateGroundStatus judges hard landings by it.
    actualVelocity = moved.Scale(inv);
    // The robot's matrix follows the capsule.
    matrix.m[12] = body->transform.m[12] - centreOffset.x;
    matrix.m[13] = body->transform.m[13] - centreOffset.y;
    matrix.m[14] = body->transform.m[14] - centreOffset.z;
}

void CreatureBody::SmoothPosition() {
    const VuVec p = GetPosition();
    // Each call closes 60 percent of the gap, whatever the frame time: a gap of 1 becomes 0.4,
    // then 0.16.
    smoothedPosition.x += (p.x - smoothedPosition.x) * 0.6f;
    smoothedPosition.y += (p.y - smoothedPosition.y) * 0.6f;
    smoothedPosition.z += (p.z - smoothedPosition.z) * 0.6f;
}

void CreatureBody::OnStandOn(RigidBody* ground) {
    if (!ground || !ground->mass || !ground->geom) return;
    // Upright loose scenery of a tipping material falls over under a robot.
    if (owner) CreatureTipScenery(owner, ground);
    PhysObj* obj = PhysBodyOwner(ground);
    if (!obj || IsCreatureRecord(obj) || (ground->flags & BODY_FROZEN)) return;
    // The record is filled by the contact search; it starts with an upright
    // normal, since a contact is never made with none.
    ContactPoint c(nullptr, nullptr, VuVec(), VuVec(0.0f, 1.0f, 0.0f), 0.0f, 0, 0, 0);
    if (!DeepestContactWith(ground->geom, &c)) return;
    VuVec f = c.normal.Negate();
    // The push is twice the loose object's own weight, not the robot's: with an upright normal and
    // gravity -19.6, a mass of 10 gets -392. The sideways parts stay as small as the normal's.
    f.y *= ground->mass->GetMass() * -gravity * 2.0f;
    ground->Wake();
    ground->mass->AddForceAtPoint(f, c.point);
}

void CreatureBody::OnHitBody(RigidBody* other, const ContactPoint& contact) {
    savedFallSpeed = velocity.y;
    if (!other || !other->geom) return;
    PhysObj* obj = PhysBodyOwner(other);
    if (obj && obj->IsInert()) return;
    if (obj && obj->link && obj->link == physObj.link) return;
    ContactPoint c = contact;
    // A failed search may have touched the copy, so the controller's own contact is put back.
    if (!DeepestContactWith(other->geom, &c)) c = contact;
    const bool otherController = other->controller && other->controller->GetType() == SCENE_CONTROLLER_CHARACTER;
    // A robot barely moving pushes nothing and reports nothing.
    if (!otherController && !(velocity.LengthSq() > 0.0001f * 0.0001f)) return;
    if (!otherController) {
        // The normal points from the object to the robot, so walking into it makes the dot product
        // negative, and a negative scale on the normal pushes the object away. Speed 3 against
        // normal x -1 gives s = -6 * mass and an impulse of +6 * mass. Moving away gives 0, and
        // falling speed does not count.
        const f32 s = std::min(0.0f, 2.0f * mass * (velocity.x * c.normal.x + velocity.z * c.normal.z));
        const VuVec impulse = c.normal.Scale(s);
        // Old motion and forces are cleared before the object is released, or they would add to
        // the shove. Another creature stays frozen, as Step leaves it, and so gets no push below.
        if (!IsCreatureRecord(obj) && (other->flags & BODY_FROZEN) && other->mass) {
            other->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
            other->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
            other->mass->force = VuVec(0.0f, 0.0f, 0.0f);
            other->mass->torque = VuVec(0.0f, 0.0f, 0.0f);
            other->SetFrozen(false);
        }
        if (!(other->flags & BODY_FROZEN) && other->mass && !(obj && (obj->flags1 & PHYSOBJ_F1_NOT_PUSHABLE))) {
            other->mass->AddForceAtPoint(impulse, c.point);
            other->Wake();
        }
    }
    if (body && body->mass) body->mass->linearVelocity = velocity;
    physObj.SetContact(other);
}

void CreatureTipScenery(Creature* c, RigidBody* body) {
    if (!c || !body || !body->mass || !body->geom) return;
    const PhysObj* o = reinterpret_cast<const PhysObj*>(body->userWord);
    if (!o || o->kind != PHYSOBJ_KIND_MANAGED) return;
    const Material* m = reinterpret_cast<const Material*>(body->geom->userWord);
    if (!m || !(m->surfaceFlags & kTipFlag)) return;
    RigidMass* mass = body->mass;
    // Anything already moving or spinning at speed 1 or more is left alone, so the spin given
    // below is not added again while it lasts.
    if (mass->linearVelocity.LengthSq() >= 1.0f || mass->angularVelocity.LengthSq() >= 1.0f) return;
    const VuMtx& t = body->GetTransform();
    VuVec toCreature = CreatureGetPosition(c).Sub(VuVec(t.m[12], t.m[13], t.m[14]));
    const f32 l = toCreature.Length();
    // The robot must be within about 45 degrees of straight above the object, and the object about
    // as upright. The first test also keeps the division from a zero distance.
    if (!(l > 0.0f) || toCreature.y / l < 0.7f || t.m[5] < 0.7f) return;
    mass->angularVelocity.AddAssign(VuVec(t.m[0], t.m[1], t.m[2]).Scale(5.0f));
    body->Wake();
}
