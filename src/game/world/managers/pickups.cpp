// pickups: the energy pickups and their placements (see pickups.h).
#include "game/world/managers/pickups.h"

#include <cmath>
#include <new>

#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/modules.h"
#include "game/shell/renderhooks.h"
#include "game/shell/specialentry.h"
#include "game/world/records/effectids.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "vx2api/vxmath/vxrand.h"

// Runs a level's energy pickups from spawn through flight, landing and collection or expiry to a
// timed fade. Step drives the cycle: occupied slots update their pickups, those that have finished
// fading are removed, and then the placement markers spawn or release theirs. Pickups live in a
// fixed pool taken from level memory, with slots pointing into it, and their flags carry the state
// from one stage to the next. Player data comes through g_pickupPlayer, whose player and state
// links must be set before pickups or markers advance.
PickupManager* g_pickupManager = nullptr;
PickupPlayerLinks g_pickupPlayer;

// The links are copied, so the caller's struct need not outlive the call.
void PickupSetPlayerLinks(const PickupPlayerLinks* links) { g_pickupPlayer = links ? *links : PickupPlayerLinks{}; }

namespace {

constexpr f32 kPi2 = 6.28318530718f;
constexpr f32 kFadeRate = 2.857143f;  // 1 / 0.35 s
constexpr f32 kFadeEnd = 0.35f;
constexpr f32 kNoCollectAge = 0.4f;
constexpr f32 kExpireAge = 15.0f;
constexpr f32 kBlinkAge = 12.5f;
constexpr f32 kMagnetRange = 30.0f;
constexpr f32 kMagnetSpeed = 15.0f;
constexpr f32 kGravity = 9.81f;
constexpr s32 kTicks = 256;  // marker timers: seconds x 256
constexpr s16 kArm = 30 * kTicks;
constexpr s16 kEnterArm = 27 * kTicks;
constexpr int kMostPlaced = 6;
constexpr int kMostBurst = 5;  // kinds 1..3

// sin of an angle in 16-bit units.
f32 SinUnits(f32 units) { return std::sin(units * kPi2 / 65536.0f); }
f32 Len(const VuVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
VuVec Position(const VuMtx& m) { return VuVec(m.m[12], m.m[13], m.m[14]); }
void SetPosition(VuMtx* m, const VuVec& p) { m->m[12] = p.x, m->m[13] = p.y, m->m[14] = p.z; }
f32 RandomRange(f32 lo, f32 hi) { return lo + (hi - lo) * VxRandFloat(); }

ShellSpecial Find(const char* name) {
    ShellSpecial s = nullptr;
    return LevelFindSpecial(&s, name, 0, true) ? s : nullptr;
}

Creature* Player() { return g_pickupPlayer.player ? g_pickupPlayer.player() : nullptr; }

bool PlayerState(Creature* p, PickupPlayer* out) {
    if (!p || !g_pickupPlayer.state) return false;
    *out = PickupPlayer{};
    g_pickupPlayer.state(p, out);
    return true;
}

}  // namespace

f32 PickupEnergyShare(u32 kind) {
    // Indexed by kind; entry 0 is filler because kinds start at 1.
    static const f32 kShare[6] = {0.0f, 0.2f, 0.25f, 0.5f, 0.25f, 0.2f};
    return kind >= 1 && kind <= 5 ? kShare[kind] : 0.0f;
}

void Pickup::Collect(Creature* player) {
    // Set before the links are checked, so the pickup fades and cannot be taken twice even when no
    // energy can be given.
    flags |= PICKUP_COLLECTED | PICKUP_FADING;
    // A pickup already fading from age can still be taken, so its fade starts over here.
    fadeTime = 0.0f;
    const VuVec at = Position(matrix);
    SfxPlayAt(PICKUP_SOUND_TAKEN, &at, 1.0f);
    PfxEmitOriented(PFX_ENERGYPICKUPTAKEN, 1, &at, &matrix);
    if (!player || !g_pickupPlayer.energy || !g_pickupPlayer.maxEnergy || !g_pickupPlayer.setEnergyAllForms) return;
    const f32 most = g_pickupPlayer.maxEnergy(player);
    f32 e = g_pickupPlayer.energy(player) + PickupEnergyShare(kind) * most;
    // With energy 90 of 100, kind 5 adds 20 and the sum of 110 is cut to 100.
    if (e > most) e = most;
    if (e < 0.0f) e = 0.0f;
    g_pickupPlayer.setEnergyAllForms(player, e);
}

void Pickup::Fly(f32 f) {
    velocity.x *= 0.985f;
    velocity.z *= 0.985f;
    velocity.y -= kGravity * f;
    const VuVec at = Position(matrix);
    const VuVec step = velocity.Scale(f);
    const f32 length = Len(step);
    RigoScene* scene = PhysWorldGet();
    // Without a scene the step is taken unchecked; a zero step is kept out because the direction
    // divides by its length.
    if (scene && length > 0.0f) {
        RigoRay ray{};
        ray.origin = at;
        ray.direction = step.Scale(1.0f / length);
        // The cast reaches just as far as this frame's step, so a hit means the pickup would meet
        // a surface before the frame ends.
        ray.length = ray.fullLength = length;
        ray.radius = length + 0.5f;
        RigoRayHit hit{};
        hit.distance = length;
        if (scene->SphereCast(&ray, &hit, RIGO_CAST_POINT, 0xFFFF) || hit.distance < length) {
            SetPosition(&matrix, hit.point);
            flags = (flags & ~PICKUP_FLYING) | PICKUP_LANDED;
            velocity.x *= 0.99f;
            velocity.z *= 0.99f;
            velocity.y *= -0.99f;
            return;
        }
    }
    SetPosition(&matrix, at.Add(step));
}

void Pickup::Bob(f32 f) {
    velocity = VuVec(0.0f, 0.0f, 0.0f);
    // One unit of phase is a full turn, giving one bob of 0.3 up and down per second. The offset
    // stays out of the matrix, so it cannot build up; Update and Draw add it themselves.
    bobOffset = 0.3f * SinUnits(bobPhase * 65536.0f);
    bobPhase += f;
    // Wraps after five whole cycles, so the sine does not jump.
    if (bobPhase >= 5.0f) bobPhase -= 5.0f;
}

void Pickup::Move(f32 f, f32 ageTurn) {
    if (flags & PICKUP_FLYING)
        Fly(f);
    else if (flags & PICKUP_LANDED)
        Bob(f);
    // Update passes age times frame time, so the tumble quickens as the pickup ages, and kind 5,
    // whose age stays 0, does not turn here. fmod keeps the angle within one turn before the
    // conversion.
    VxMtxPreRotateX(&matrix, (VxAngle)(s32)std::fmod(300.0f * ageTurn, 65536.0f));
    VxMtxPreRotateY(&matrix, (VxAngle)(s32)std::fmod(220.0f * ageTurn, 65536.0f));
    // The matrix stays unscaled: a burst pickup starts at scale 0, which
    // would leave no axes to turn. The scale is applied as it is drawn.
    VxMtxOrthonormalise(&matrix);
}

void Pickup::Update(f32 f) {
    Creature* player = Player();
    PickupPlayer p;
    if (!PlayerState(player, &p)) return;
    radius = 2.0f;
    const VuVec raised = Position(matrix).Add(VuVec(0.0f, bobOffset, 0.0f));
    const VuVec d = p.position.Sub(raised);
    const f32 dist = Len(d);
    const bool burst = kind >= 1 && kind <= 4;
    // Kinds 1 to 4 cannot be taken for their first 0.4 s, so a burst beside the player is seen
    // before it is gone. Kind 5 does not age and must stay outside this test, or it could never be
    // taken.
    if (dist <= p.radius + 2.0f && !(flags & PICKUP_COLLECTED) && !(burst && age < kNoCollectAge)) Collect(player);

    if (!(flags & PICKUP_COLLECTED) && (flags & PICKUP_LANDED) && kind >= 1 && kind <= 3 && dist < kMagnetRange) {
        // The pull grows from 0 at distance 30 to 15 at distance 0. Halfway, at 15, the angle is
        // 157.5 degrees, its sine about 0.38 and the speed about 9.3.
        const f32 speed = kMagnetSpeed * (1.0f - SinUnits((1.0f - dist * dist / 900.0f) * 16384.0f + 16384.0f));
        VuVec at = Position(matrix);
        ApproachVec(&at, &p.position, speed);
        SetPosition(&matrix, at);
    }

    f32 visible = 1.0f;
    if (age > kBlinkAge) {
        // Squaring t makes the blinking quicken: t runs from 4 at age 12.5 to 5 at age 15, about
        // ten blinks in all. A sine below 0.5 counts as visible, so each blink is on longer than
        // off.
        const f32 t = (age - 2.5f) * 0.4f;
        visible = SinUnits(t * t * 32768.0f * 2.2f) < 0.5f ? 1.0f : 0.0f;
    }
    // Can dip below 0 on the last frame of a fade, which is why Draw tests for alpha above 0.
    alpha = visible * (1.0f - fadeTime * kFadeRate);

    Move(f, age * f);
    if (kind != PICKUP_KIND_PLACEMENT) age += f;
    // Grows a burst pickup in over 0.4 s of flight: at age 0.2 the scale is 0.5.
    if ((flags & PICKUP_FLYING) && kind != PICKUP_KIND_PLACEMENT) scale = age < kNoCollectAge ? age * 2.5f : 1.0f;
    // Tested before fadeTime grows, so the pickup is released on the update after its fade ends.
    // Step reads active to remove it.
    if (fadeTime >= kFadeEnd) active = 0;
    if (flags & PICKUP_FADING) {
        fadeTime += f;
        if ((flags & PICKUP_FLYING) && fadeTime < kFadeEnd) scale = 1.0f - fadeTime * kFadeRate;
    }
    if (age >= kExpireAge) flags |= PICKUP_FADING;
}

void Pickup::Draw(f32 spinTimer) const {
    VuMtx m = matrix;
    // The timer's range of 2 s maps to one full turn, so restarting it from 0 to 2 shows no jump.
    // The frame below turns the opposite way.
    VxMtxPreRotateY(&m, (VxAngle)(s32)std::fmod(spinTimer * 0.5f * 65536.0f, 65536.0f));
    VxMtxScaleAxes(&m, 2.5f * scale);
    m.m[13] += bobOffset;
    if (heart && alpha > 0.0f && g_shellRender.specialDraw) g_shellRender.specialDraw(heart, &m);
    VuMtx c = matrix;
    VxMtxPreRotateY(&c, (VxAngle)(s32)std::fmod(-spinTimer * 0.5f * 65536.0f, 65536.0f));
    VxMtxScaleAxes(&c, 0.9f * scale);
    c.m[13] += 1.15f + bobOffset;
    if (frame && alpha > 0.0f && g_shellRender.specialDraw) g_shellRender.specialDraw(frame, &c);
    const VuVec at = Position(c);
    PfxEmitOriented(PFX_ENERGYPICKUP, 1, &at, &c);
}

PickupManager::PickupManager(u8** cursor, u8** end) {
    type = QL_PICKUPMANAGER;
    g_pickupManager = this;
    // Without a cursor the pool stays null and Spawn refuses every request.
    void* mem = cursor ? LevelHeapAllocAt(cursor, end ? *end : nullptr, (u32)(sizeof(Pickup) * PICKUP_SLOTS), true)
                       : nullptr;
    pool = static_cast<Pickup*>(mem);
    Reset();
}

PickupManager::~PickupManager() {
    // Leaves the global alone if another manager has since taken it over.
    if (g_pickupManager == this) g_pickupManager = nullptr;
}

void PickupManager::Reset() {
    // Pickups are dropped without a fade, so pointers returned by Spawn must not be used after
    // this.
    for (int i = 0; i < PICKUP_SLOTS; ++i) slots[i] = nullptr, poolUsed[i] = false;
    live = 0;
    for (PickupMarker& m : markers) m.flags = 0, m.pickup = nullptr;
}

void PickupManager::EnterLevel(LevelRecord*, u8**, u8**) {
    Reset();
    placements = LevelFindSpecialEntry("Health");
    placementCount = placements ? placements->pointCount : 0;
    for (int i = 0; i < placementCount && i < PICKUP_MARKERS; ++i) {
        markers[i].flags = 0;
        // Starts 3 s short of armed: 27 x 256 = 6912 ticks against 7680.
        markers[i].timer = kEnterArm;
    }
}

Pickup* PickupManager::Spawn(u32 k, const VuMtx& m) {
    if (live >= PICKUP_SLOTS || k < 1 || k > 5 || !pool) return nullptr;
    if (k <= 3) {
        int burst = 0;
        // Kinds 1 to 3 share one limit of five; kinds 4 and 5 are bound only by the slot count.
        for (Pickup* p : slots) burst += p && p->kind >= 1 && p->kind <= 3;
        if (burst >= kMostBurst) return nullptr;
    }
    int slot = 0;
    while (slot < PICKUP_SLOTS && slots[slot]) ++slot;
    int element = 0;
    while (element < PICKUP_SLOTS && poolUsed[element]) ++element;
    if (slot >= PICKUP_SLOTS || element >= PICKUP_SLOTS) return nullptr;
    poolUsed[element] = true;
    Pickup* p = new (&pool[element]) Pickup{};
    p->kind = k;
    p->active = 1;
    p->alpha = 1.0f;
    p->launchScale = 1.0f;
    p->radius = 3.0f;
    p->matrix = m;
    // Kind 5 starts in flight too, so gravity lowers it until the cast finds a surface.
    p->flags = PICKUP_FLYING;
    // A placement pickup does not age, so it never grows in: it starts whole.
    p->scale = k == PICKUP_KIND_PLACEMENT ? 1.0f : 0.0f;
    p->heart = Find("heart");
    p->cube = Find("vyriumCubePickup");
    p->frame = Find("cubeFrame");
    if (k != PICKUP_KIND_PLACEMENT) {
        f32 x = RandomRange(-1.0f, 1.0f), z = RandomRange(-1.0f, 1.0f);
        const f32 l = std::sqrt(x * x + z * z);
        // Normalised so that speed alone sets the sideways pace; a zero vector is left as it is to
        // avoid dividing by zero.
        if (l > 0.0f) x /= l, z /= l;
        const f32 speed = RandomRange(0.0f, 13.0f);
        p->velocity = VuVec(x * speed, 6.0f, z * speed);
    }
    slots[slot] = p;
    ++live;
    return p;
}

void PickupManager::Remove(int slot) {
    Pickup* p = slots[slot];
    // The pool element will be reused, so a marker still pointing at it would later claim another
    // pickup. The timer is kept, as it already holds the wait chosen when the pickup appeared or
    // was left behind.
    for (PickupMarker& m : markers)
        if (m.pickup == p) m.pickup = nullptr, m.flags &= ~1u;
    poolUsed[p - pool] = false;
    slots[slot] = nullptr;
    --live;
}

void PickupManager::UpdatePlacements(f32 f) {
    Creature* player = Player();
    PickupPlayer p;
    if (!PlayerState(player, &p) || !placements) return;
    const int n = placementCount < PICKUP_MARKERS ? placementCount : PICKUP_MARKERS;
    int held = 0;
    for (int i = 0; i < n; ++i) held += markers[i].pickup != nullptr;
    // Leaving takes a longer distance than appearing, so a player hovering near the edge does not
    // make the pickup come and go.
    const f32 leave = p.vehicleForm ? 340.0f : 120.0f;
    const f32 near = p.vehicleForm ? 300.0f : 100.0f;
    for (int i = 0; i < n; ++i) {
        PickupMarker& m = markers[i];
        if (m.pickup) {
            if (m.pickup->flags & PICKUP_FADING) continue;
            if (Len(p.position.Sub(Position(m.pickup->matrix))) > leave) {
                // Marked collected without calling Collect, so it fades with no energy given and
                // cannot be taken meanwhile.
                m.pickup->flags |= PICKUP_COLLECTED | PICKUP_FADING;
                // A pickup left behind may reappear as soon as the player returns, while a taken
                // one waits the full 30 s from 0.
                m.timer = kArm;
            }
            continue;
        }
        if (m.timer >= kArm) {
            const VxVec* point = SpecialEntryPoint(placements, (u32)i);
            if (!point) continue;
            const VuVec at = VuVec::FromVxVec(*point);
            const f32 d = Len(p.position.Sub(at));
            // Nothing appears within 40 of the player, and at most six markers hold pickups at
            // once, fading ones included.
            if (d < near && !(d < 40.0f) && held < kMostPlaced) {
                VuMtx mtx = VxMtxIdentity;
                SetPosition(&mtx, at);
                if (Pickup* q = Spawn(PICKUP_KIND_PLACEMENT, mtx)) {
                    m.pickup = q;
                    m.flags |= 1;
                    m.timer = 0;
                    ++held;
                }
            }
        } else {
            // Summed in 32 bits and capped before narrowing to s16. A 0.25 s step adds 64 ticks,
            // so a new level arms after 12 steps and can spawn on the next.
            const s32 grown = m.timer + (s32)(f * kTicks);
            m.timer = (s16)(grown > kArm ? kArm : grown);
        }
    }
}

void PickupManager::Step(f32 f) {
    for (int i = 0; i < PICKUP_SLOTS; ++i) {
        if (!slots[i]) continue;
        slots[i]->Update(f);
        // Removal empties the slot without shifting the others, so the loop can go on.
        if (!slots[i]->active) Remove(i);
    }
    // Runs after the removals, so freed slots can be used at once; a new pickup gets its first
    // Update in the next Step.
    UpdatePlacements(f);
    if (CountDown(&spin)) spin = 2.0f;
}

void PickupManager::Process(ThingContext*, VxPad**) { Step(GameFrameTime); }

void PickupManager::Draw() {
    for (Pickup* p : slots)
        if (p) p->Draw(spin);
}

void PickupManagerRegister() {
    ThingFactoryRegister(MODULE_PICKUP_MANAGER, sizeof(PickupManager),
                         [](void* memory, u8** cursor, u8** end, u32) -> thing* {
                             return new (memory) PickupManager(cursor, end);
                         });
}
