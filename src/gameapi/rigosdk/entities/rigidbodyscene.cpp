// What a body does for the scene: its link to a scene object, following a
// platform's object, the sleeping rule and its debug drawing.
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/speciallink.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include <cstdio>

#include "vx2api/vxmath/vxscalar.h"

namespace {

// Squared speeds below which a body counts as resting, and above which a
// sleeping one wakes.
constexpr f32 kRestLinear = 0.002f;
constexpr f32 kRestAngular = 0.001f;
constexpr f32 kWakeSpeed = 0.0001f;
// The rest a body needs before it sleeps, in seconds.
constexpr f32 kRestTime = 0.25f;

// Length of a matrix row's first three floats, which is the object's scale along that axis.
f32 RowLength(const VuMtx& m, int row) {
    const f32* r = &m.m[row * 4];
    return VxSqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

VuVec Row(const VuMtx& m, int row) { return VuVec(m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]); }

}  // namespace

// The object's scale is measured once here, because poses written back later have rows without
// scale. With no matrix the scales stay 1.
SpecialLink::SpecialLink(VxHSpecial h, bool f) : handle(h), fixed(f ? 1 : 0) {
    if (const VuMtx* m = VxSpecialGetMatrix(h)) {
        for (int i = 0; i < 3; ++i) rowScales[i] = RowLength(*m, i);
    }
}

// Leaves out untouched when the object has no matrix, so callers pass in a pose they can keep.
void SpecialLink::GetTransform(VuMtx* out) const {
    const VuMtx* m = VxSpecialGetMatrix(handle);
    if (!m) return;
    *out = *m;
    for (int i = 0; i < 3; ++i) {
        f32 len = RowLength(*out, i);
        // A row of length 2 is multiplied by 0.5; a row of length 0 stays zero instead of being
        // divided by it.
        f32 k = len > 0.0f ? 1.0f / len : 0.0f;
        for (int c = 0; c < 3; ++c) out->m[i * 4 + c] *= k;
    }
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

bool SpecialLink::SetTransform(const VuMtx& t) {
    if (fixed) return true;
    VuMtx* m = VxSpecialGetMatrix(handle);
    if (!m) return false;
    *m = t;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) m->m[i * 4 + c] *= rowScales[i];
    }
    m->m[3] = m->m[7] = m->m[11] = 0.0f;
    m->m[15] = 1.0f;
    return false;
}

// The copy is fixed whatever this link was, so two links never write to the same object through
// cloning. Its body is left null for the caller to set.
SpecialLink* SpecialLink::Clone() const { return new SpecialLink(handle, true); }

// The new link is made before the old one is deleted, so an unknown handle or a failed allocation
// returns false and leaves the body as it was.
bool RigidBody::AttachSpecial(VxHSpecial handle, bool fixed) {
    if (!VxSpecialExists(handle)) return false;
    SpecialLink* link = new SpecialLink(handle, fixed);
    if (!link) return false;
    delete special;
    special = link;
    link->body = this;
    link->GetTransform(&transform);
    UpdateTransform();
    name = link->GetName();
    return true;
}

void RigidBody::SyncSpecial() {
    if (special) special->SetTransform(transform);
}

// r is in steps per second: a platform that moved 0.1 since the last call at r = 60 gets a speed
// of 6. The velocities must be taken before transform is overwritten, since old refers to it.
void RigidBody::FollowSpecial(f32 r) {
    if (!special) return;
    VuMtx now = transform;
    special->GetTransform(&now);
    if (mass) {
        const VuMtx& old = transform;
        mass->linearVelocity = VuVec((now.m[12] - old.m[12]) * r, (now.m[13] - old.m[13]) * r,
                                     (now.m[14] - old.m[14]) * r);
        VuVec w;
        // A row lying along the turning axis does not change and gives a zero product, so the next
        // row is tried. New cross old points against the turn, hence the scale by -r.
        for (int row = 2; row >= 0; --row) {
            w.Cross(Row(now, row), Row(old, row));
            if (w.x != 0.0f || w.y != 0.0f || w.z != 0.0f) break;
        }
        mass->angularVelocity = w.Scale(-r);
    }
    transform = now;
    if (mass) mass->SetPose(transform);
    PlaceGeom();
    UpdateCollider();
}

void RigidBody::UpdateSleep(f32 r) {
    if (!mass) return;
    const f32 L = mass->linearVelocity.LengthSq();
    const f32 A = mass->angularVelocity.LengthSq();
    if (L < kRestLinear && A < kRestAngular) {
        if (!IsAsleep()) {
            ++restCounter;
            // At r = 60 the limit is 15, so the sixteenth resting step puts the body to sleep.
            if (restCounter > (s32)(r * kRestTime)) flags |= BODY_ASLEEP;
        }
    } else if (IsAsleep() && (L > kWakeSpeed || A > kWakeSpeed)) {
        flags &= ~BODY_ASLEEP;
        restCounter = 0;
    }
    // Also covers a body that fell asleep just above: leftover speeds are cleared so that it stays
    // put.
    if (IsAsleep()) {
        restCounter = 0;
        mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
}

void RigidBody::Draw() const {
    const VuVec p(transform.m[12], transform.m[13], transform.m[14]);
    RigoDrawLine(p, p.Add(Row(transform, 0)), 0xFFFF0000u);
    RigoDrawLine(p, p.Add(Row(transform, 1)), 0xFF00FF00u);
    RigoDrawLine(p, p.Add(Row(transform, 2)), 0xFF0000FFu);
    // A body without mass shows its axes alone. The marker is at the centre of mass, which may lie
    // away from the origin where the label stands.
    if (mass) {
        RigoDrawMarker(mass->position, 0.1f, 0xFFFF00FFu);
        char label[128];
        std::snprintf(label, sizeof(label), "%s (%.2fKG)", name ? name : "", (double)mass->mass);
        RigoDrawLabel3D(p, label, 0xFFFFFFFFu);
    }
}
