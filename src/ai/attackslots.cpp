// Attack slots around a target.
//
// One record for the level holds 16 slots. A ring is the list of slots
// around one target, ordered by ascending angle and headed by the target's
// attackersHead; a slot is an arc (a centre angle and a half-width, 35
// degrees when given by Join) that its attacker holds. An attacker joins the
// ring of its target in a gap chosen at random by size near its own
// direction, moves its arc towards its real direction each frame without
// overlapping its neighbours (at most about 5.6 degrees a frame, swapping
// places with a neighbour when both would gain), and leaves when it changes
// target, when the ring holds more attackers than allowed (4 unless a
// mission says otherwise; attackers whose AI body carries the exempt bit are
// never counted), or when either creature is removed. Angles are 16-bit
// VxAngle values and their arithmetic wraps.
#include "ai/attackslots.h"

#include <cfloat>
#include <cmath>

#include "ai/aimath.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Shared by all AttackSlots objects. Insert refuses a newcomer once the ring's count has reached
// it, so 0 closes every ring.
u32 AttackSlots::maxAttackersPerTarget = 4;

namespace {

// Reads a difference of two angles as the shorter signed turn, from -32768 to 32767: 1000 - 65000
// = -64000 becomes 1536, a small step forward over angle 0.
s32 Signed16(s32 v) { return (s16)(u16)v; }
s32 Abs(s32 v) { return v < 0 ? -v : v; }

VxVec PositionOf(const AiBody* b) { return b ? b->position : VxVec{0.0f, 0.0f, 0.0f}; }

}  // namespace

AttackSlots::AttackSlots() {
    for (int i = 0; i < ATTACK_SLOTS; ++i) Clear(i);
    Reset();
    // Set only here, so a later Reset keeps a width that was changed meanwhile.
    slotWidth = ATTACK_SLOT_WIDTH;
}

// Insert reads the ring's size from the head's stored count, so this must follow each change of
// membership. It walks forward only and has to be given the head. The step limit ends the walk
// even if the links form a loop.
void AttackSlots::Recount(int head) {
    int n = RingSize(head);
    for (int i = head, g = 0; i >= 0 && g < ATTACK_SLOTS; i = slots[i].next, ++g) slots[i].ringCount = (s8)n;
}

void AttackSlots::Clear(int i) {
    slots[i] = AttackSlot{};
    // 0 is a valid slot index, so an unlinked slot needs -1 at both ends.
    slots[i].prev = slots[i].next = -1;
}

// Frees the pool only: the slot indexes and ring heads kept by the creatures are not touched here.
void AttackSlots::Reset() {
    freeCount = ATTACK_SLOTS;
    for (int i = 0; i < ATTACK_SLOTS; ++i) {
        Clear(i);
        // Filled in reverse because slots are taken from the top: entry 15 holds slot 0, which is
        // handed out first.
        freeStack[i] = (u8)(ATTACK_SLOTS - 1 - i);
    }
}

// Gives null when the attacker has no target, the target's body has no owner or no lookup is
// installed; Leave and Update then do nothing.
AttackSlotLinks* AttackSlots::TargetLinks(const AttackSlotLinks* attacker) const {
    if (!attacker || !attacker->attackTarget || !attacker->attackTarget->owner || !linksOf) return nullptr;
    return linksOf(attacker->attackTarget);
}

int AttackSlots::Last(int head) const {
    int i = head;
    for (int n = 0; i >= 0 && slots[i].next >= 0 && n < ATTACK_SLOTS; ++n) i = slots[i].next;
    return i;
}

// Takes a slot out of its ring without freeing it or updating the counts. The head moves on only
// when this slot was the head; a null head is accepted.
void AttackSlots::Unlink(s32* head, int i) {
    AttackSlot& s = slots[i];
    if (s.prev >= 0) slots[s.prev].next = s.next;
    else if (head && *head == i) *head = s.next;
    if (s.next >= 0) slots[s.next].prev = s.prev;
    s.prev = s.next = -1;
}

// Expects a slot that is in no ring, since its old links are overwritten. The caller picks a place
// that keeps the angles ascending.
void AttackSlots::LinkAfter(s32* head, int after, int i) {
    AttackSlot& s = slots[i];
    if (after < 0) {
        s.prev = -1;
        s.next = (s16)*head;
        if (*head >= 0) slots[*head].prev = (s16)i;
        *head = i;
        return;
    }
    s.prev = (s16)after;
    s.next = slots[after].next;
    if (s.next >= 0) slots[s.next].prev = (s16)i;
    slots[after].next = (s16)i;
}

// Free space between neighbours a (before) and b (after); across the wrap
// from the last slot to the head a turn is added.
s32 AttackSlots::Gap(int a, int b) const {
    const AttackSlot& x = slots[a];
    const AttackSlot& y = slots[b];
    // Counted between the facing edges, so overlapping arcs give a negative result. Centres 10000
    // and 30000 with half-widths of 6372 leave 30000 - 6372 - 10000 - 6372 = 7256.
    s32 g = (s32)y.angle - y.width - (s32)x.angle - x.width;
    if (y.angle < x.angle || (a == b)) g += 65536;
    return g;
}

// Returns the new slot's index, or -1 when the ring is full, the pool is empty or no gap fits
// within s of the preferred angle p. The caller stores the index in the attacker; only the slot's
// side is filled in here.
int AttackSlots::Insert(s32* head, u32 w, u16 p, u32 s, AttackSlotLinks* attacker) {
    if (!head) return -1;
    // A spread of 0 means half a turn to either side, which is the whole circle.
    if (s == 0) s = 32768;
    int count = *head >= 0 ? slots[*head].ringCount : 0;
    if ((u32)count >= maxAttackersPerTarget) return -1;
    auto take = [&](u16 angle) -> int {
        if (freeCount == 0) return -1;
        int i = freeStack[--freeCount];
        Clear(i);
        slots[i].owner = attacker;
        slots[i].ownerSlotRef = attacker ? &attacker->attackSlot : nullptr;
        slots[i].angle = angle;
        slots[i].width = (u16)w;
        return i;
    };
    if (*head < 0) {
        f32 r = VxRandFloat();
        // An empty ring has no gaps to weigh, so the angle is drawn evenly from p - s to p + s.
        // With p 20000, s 500 and r 0.25 it is 20000 + 250 - 500 = 19750.
        s32 angle = (s32)p - (s32)(r * (f32)s * -2.0f) - (s32)s;
        int i = take((u16)angle);
        if (i < 0) return -1;
        *head = i;
        Recount(*head);
        return i;
    }
    struct Candidate {
        s32 lo, hi, weight;
        int after;   // the slot that begins the gap
    } cands[ATTACK_CANDIDATES_MAX];
    int n = 0;
    // Takes half the gap's free space and its middle, and keeps the centres at which an arc of
    // half-width w fits. Between arcs at 10000 and 40000, both 6372 wide, g is 8628 and the middle
    // 25000, so the new centre may lie from 22744 to 27256.
    auto consider = [&](int before, s32 g, s32 centre) {
        if (w == 0 || g <= (s32)w || n >= ATTACK_CANDIDATES_MAX) return;
        while (centre - (s32)p > 32768) centre -= 65536;
        while ((s32)p - centre > 32768) centre += 65536;
        s32 lo = centre - g + (s32)w, hi = centre + g - (s32)w;
        // Clipping to the spread works only because the middle was first brought within half a
        // turn of p. A gap wholly outside the spread ends with lo above hi and is dropped.
        if (lo < (s32)p - (s32)s) lo = (s32)p - (s32)s;
        if (hi > (s32)p + (s32)s) hi = (s32)p + (s32)s;
        if (lo > hi) return;
        // The weight is the half gap before clipping, so a wide gap stays likely even if little of
        // it lies within the spread.
        cands[n++] = {lo, hi, g, before};
    };
    int last = *head;
    for (int e = slots[*head].next, guard = 0; e >= 0 && guard < ATTACK_SLOTS; e = slots[e].next, ++guard) {
        int q = slots[e].prev;
        s32 g = Gap(q, e) / 2;
        s32 centre = ((s32)slots[q].angle + slots[q].width + (s32)slots[e].angle - slots[e].width) / 2;
        consider(q, g, centre);
        last = e;
    }
    if (last == *head) {
        const AttackSlot& one = slots[*head];
        // A lone slot leaves one gap, the rest of the circle, whose middle lies opposite its
        // centre.
        consider(*head, 32768 - one.width, (s32)one.angle + 32768);
    } else {
        s32 g = Gap(last, *head) / 2;
        // The head counts as one turn further on, so the middle falls between the last slot and
        // the head: 52000 and 5000 with equal widths give (57000 + 65536) / 2 = 61268.
        s32 centre = ((s32)slots[last].angle + slots[last].width + (s32)slots[*head].angle - slots[*head].width + 65536) / 2;
        consider(last, g, centre);
    }
    if (n == 0) return -1;
    s64 total = 0;
    for (int i = 0; i < n; ++i) total += cands[i].weight;
    // Picks a gap in proportion to its weight: with weights 8000, 4000 and 3000, a k of 9000
    // passes the first, leaving 1000, and stops at the second.
    s64 k = total > 0 ? (s64)(VxRand() % (u64)total) : 0;
    int pick = 0;
    for (; pick < n - 1 && k >= cands[pick].weight; ++pick) k -= cands[pick].weight;
    const Candidate& c = cands[pick];
    f32 r = VxRandFloat();
    u16 angle = (u16)((c.lo + (s32)(r * (f32)(c.hi - c.lo))) & 0xFFFF);
    int i = take(angle);
    if (i < 0) return -1;
    // A place in the gap across angle 0 can fall on either side of it. Past 0 the angle is below
    // the head's, so the slot must become the head to keep the order ascending.
    if (angle < slots[*head].angle) LinkAfter(head, -1, i);
    else LinkAfter(head, c.after, i);
    Recount(*head);
    return i;
}

// Joining the same target again changes nothing. If Insert refuses, the attacker is left without a
// slot, its old one having already been given up.
void AttackSlots::Join(AttackSlotLinks* attacker, AttackSlotLinks* target) {
    if (!attacker || !target || attacker == target) return;
    if (attacker->attackSlot >= 0) {
        if (attacker->attackTarget == target->self) return;
        Leave(attacker);   // the old ring around another target
        // Leave does nothing when the old target's links can't be reached, so the slot is then
        // freed without a ring head.
        if (attacker->attackSlot >= 0) Release(nullptr, &attacker->attackSlot);
    }
    VxVec a = PositionOf(attacker->self), t = PositionOf(target->self);
    // The direction runs from the target to the attacker, and the spread of half a turn lets any
    // gap qualify.
    u16 preferred = (u16)aiAngleOf(a.x - t.x, a.z - t.z);
    int i = Insert(&target->attackersHead, slotWidth, preferred, 32768, attacker);
    if (i < 0) return;
    attacker->attackSlot = i;
    attacker->attackTarget = target->self;
    if (attacker->flags3) *attacker->flags3 &= ~0x2u;
}

void AttackSlots::Release(s32* head, s32* attackSlot) {
    if (!attackSlot) return;
    // The index is copied before the field is reset, and the field is reset even when the index is
    // out of range. Unlinking must come before Clear, which wipes the neighbours' indexes.
    int i = *attackSlot;
    *attackSlot = -1;
    if (i < 0 || i >= ATTACK_SLOTS) return;
    Unlink(head, i);
    Clear(i);
    if (freeCount < ATTACK_SLOTS) freeStack[freeCount++] = (u8)i;
    if (head && *head >= 0) Recount(*head);
}

void AttackSlots::Leave(AttackSlotLinks* creature) {
    AttackSlotLinks* target = TargetLinks(creature);
    if (!target) return;
    Release(&target->attackersHead, &creature->attackSlot);
    creature->attackTarget = nullptr;
}

// Ends both roles of a creature: it frees the attackers around it, then gives up its own slot.
// Each release moves the head on, which drives the loop.
void AttackSlots::RemoveCreature(AttackSlotLinks* creature) {
    if (!creature) return;
    for (int guard = 0; creature->attackersHead >= 0 && guard < ATTACK_SLOTS; ++guard) {
        int i = creature->attackersHead;
        AttackSlotLinks* attacker = slots[i].owner;
        s32 scratch = i;
        // Releasing through the owner's own field also sets that field to -1; the scratch copy
        // serves a slot without an owner.
        Release(&creature->attackersHead, attacker ? &attacker->attackSlot : &scratch);
        if (attacker) attacker->attackTarget = nullptr;
    }
    Leave(creature);
}

void AttackSlots::GetSlotPoint(const AttackSlotLinks* creature, f32 d, VuVec* out) const {
    if (!out) return;
    if (!creature || !creature->attackTarget || creature->attackSlot < 0 || creature->attackSlot >= ATTACK_SLOTS) {
        *out = VuVec(0.0f, 0.0f, 0.0f);
        return;
    }
    VxVec t = PositionOf(creature->attackTarget);
    // Angle 0 points along +Z and 16384, a quarter turn, along +X. The height is the target's own.
    VxAngle a = slots[creature->attackSlot].angle;
    *out = VuVec(t.x + d * VxAngSin(a), t.y, t.z + d * VxAngCos(a));
}

// Without a valid slot both sides report half a turn.
void AttackSlots::FreeSpace(const AttackSlotLinks* creature, s32* before, s32* after) const {
    s32 b = 32768, f = 32768;
    int i = creature ? creature->attackSlot : -1;
    if (i >= 0 && i < ATTACK_SLOTS) {
        const AttackSlot& s = slots[i];
        if (s.prev < 0 && s.next < 0) {
            // Alone in its ring, the slot shares the rest of the circle equally between its sides:
            // 32768 - 6372 = 26396 each.
            b = f = 32768 - s.width;
        } else {
            int head = i;
            for (int g = 0; slots[head].prev >= 0 && g < ATTACK_SLOTS; ++g) head = slots[head].prev;
            // The list has two ends but the circle has none, so the head's neighbour before it is
            // the last slot and the last slot's neighbour after it is the head.
            int prev = s.prev >= 0 ? s.prev : Last(head);
            int next = s.next >= 0 ? s.next : head;
            b = Gap(prev, i);
            f = Gap(i, next);
        }
    }
    if (before) *before = b;
    if (after) *after = f;
}

// Counts from the given slot to the end, so only the head gives the size of the whole ring.
int AttackSlots::RingSize(int first) const {
    int n = 0;
    for (int i = first; i >= 0 && i < ATTACK_SLOTS && n < ATTACK_SLOTS; i = slots[i].next) ++n;
    return n;
}

int AttackSlots::RingSizeBoth(int index) const {
    if (index < 0 || index >= ATTACK_SLOTS) return 0;
    int n = RingSize(index);
    for (int i = slots[index].prev, g = 0; i >= 0 && g < ATTACK_SLOTS; i = slots[i].prev, ++g) ++n;
    return n;
}

void AttackSlots::Update(AttackSlotLinks* attacker) {
    AttackSlotLinks* target = TargetLinks(attacker);
    if (!target || attacker->attackSlot < 0 || attacker->attackSlot >= ATTACK_SLOTS) return;
    int i = attacker->attackSlot;
    AttackSlot& s = slots[i];
    VxVec a = PositionOf(attacker->self), t = PositionOf(attacker->attackTarget);
    s.desiredAngle = (u16)aiAngleOf(a.x - t.x, a.z - t.z);
    s32 d = Signed16((s32)s.desiredAngle - s.angle);
    // Keeps the turn wanted, before neighbours and the frame limit cut it down.
    s.step = (s16)d;
    s32 P, N;
    FreeSpace(attacker, &P, &N);
    s32 W = s.width;
    // Besides following its attacker, an arc shifts away from the nearer neighbour when less than
    // its own half-width is free there. With W 6372, P 2000, N 9000 and no turn wanted, d becomes
    // 4372.
    if (P < W && P < N) d += W - P;
    else if (N < W) d -= W - N;
    // A negative P means the arcs overlap, and this bound then pushes the arc forward. The frame
    // limit comes last, so 4372 ends as 1024.
    if (d < -P) d = -P;
    if (d > N) d = N;
    if (d < -ATTACK_STEP_MAX) d = -ATTACK_STEP_MAX;
    if (d > ATTACK_STEP_MAX) d = ATTACK_STEP_MAX;
    s32* head = &target->attackersHead;
    // Kept unwrapped so that crossing angle 0 shows: 300 - 1024 = -724, stored below as 64812. The
    // ring must be relinked then, or its angles would no longer ascend.
    s32 moved = (s32)s.angle + d;
    if (moved > 65535 && s.next < 0 && *head != i) {
        Unlink(head, i);   // the last slot wraps to a small angle: it heads the ring
        LinkAfter(head, -1, i);
    } else if (moved < 0 && s.prev < 0 && slots[i].next >= 0) {
        int last = Last(*head);
        Unlink(head, i);   // the head wraps to a large angle: it ends the ring
        LinkAfter(head, last, i);
    }
    s.angle = (u16)moved;
    // Read after any relinking. The head has no predecessor, so the pair across angle 0 is not
    // considered for a swap.
    int q = s.prev;
    if (q < 0) return;
    AttackSlot& o = slots[q];
    s32 sa = Signed16((s32)s.desiredAngle - s.angle), sb = Signed16((s32)o.desiredAngle - o.angle);
    s32 sc = Signed16((s32)s.desiredAngle - o.angle), se = Signed16((s32)o.desiredAngle - s.angle);
    // Compares the two arcs' summed distance from their wanted angles now and with places
    // exchanged; a tie keeps the order.
    if (Abs(sa) + Abs(sb) <= Abs(sc) + Abs(se)) return;
    u16 oldAngle = s.angle;
    Unlink(head, i);
    LinkAfter(head, o.prev, i);   // before q (the head when q was)
    // The pair keeps its outer edges even with unequal widths. With o at 10000, half-width 1000,
    // and s at 20000, half-width 3000, the span is 9000 to 23000; s moves to 12000 and o to 22000.
    s.angle = (u16)((s32)o.angle - o.width + s.width);
    o.angle = (u16)((s32)oldAngle + s.width - o.width);
}

// Keeps the first attackers in ring order, by angle and not by distance. With most 2 and the
// second of four exempt, the others count 1, 2 and 3, and the last is released.
void AttackSlots::Trim(s32* head, int most) {
    if (!head || *head < 0) return;
    Recount(*head);
    int counted = 0;
    for (int i = *head, g = 0; i >= 0 && g < ATTACK_SLOTS; ++g) {
        // Release clears the slot's links, so the next index must be read first.
        int next = slots[i].next;
        AttackSlotLinks* owner = slots[i].owner;
        bool exempt = owner && owner->self && (owner->self->flags & AI_BODY_EXEMPT_SLOTS);
        if (!exempt && ++counted > most && owner) {
            Release(head, &owner->attackSlot);
            owner->attackTarget = nullptr;
        }
        i = next;
    }
}

// Walks forward from first, so it must be the head for the whole ring to compete. That slot's
// owner also tells which target is meant.
void AttackSlots::GiveTokens(int first, int n, const VxVec* camera) {
    if (first < 0 || first >= ATTACK_SLOTS || !slots[first].owner) return;
    const AiBody* target = slots[first].owner->attackTarget;
    if (!target || !target->owner) return;
    VxVec r = target->position;
    if (camera) {
        f32 dx = r.x - camera->x, dz = r.z - camera->z;
        const f32 l = std::sqrt(dx * dx + dz * dz);
        // A camera straight above or below the target gives no direction, and the point stays on
        // the target.
        if (l > 0.0f) r.x += dx / l * ATTACK_TOKEN_BEHIND, r.z += dz / l * ATTACK_TOKEN_BEHIND;
    }
    int ring[ATTACK_SLOTS];
    f32 key[ATTACK_SLOTS];
    int count = 0;
    for (int i = first, g = 0; i >= 0 && g < ATTACK_SLOTS; i = slots[i].next, ++g) {
        const AttackSlot& s = slots[i];
        // Slots that don't want melee sort to the end.
        f32 k = FLT_MAX;
        if ((s.tokenFlags & ATTACK_WANTS_MELEE) && s.owner && s.owner->self) {
            const VxVec& p = s.owner->self->position;
            k = (p.x - r.x) * (p.x - r.x) + (p.y - r.y) * (p.y - r.y) + (p.z - r.z) * (p.z - r.z);
            // A holder 13 away counts as 169 * 0.85 = 143.65, so a rival must come nearer than
            // about 11.99 to take its token.
            if (s.tokenFlags & ATTACK_TOKEN) k *= ATTACK_TOKEN_KEEP;
        }
        // Sorted as it is gathered: the ring holds 16 at most.
        int at = count++;
        while (at > 0 && key[at - 1] > k) {
            key[at] = key[at - 1];
            ring[at] = ring[at - 1];
            --at;
        }
        key[at] = k;
        ring[at] = i;
    }
    int given = 0;
    for (int j = 0; j < count; ++j) {
        AttackSlot& s = slots[ring[j]];
        // Each token is withdrawn before being granted anew; the holders' advantage is already in
        // the sorted keys.
        s.tokenFlags &= (u8)~ATTACK_TOKEN;
        if (given < n && (s.tokenFlags & ATTACK_WANTS_MELEE)) {
            s.tokenFlags |= ATTACK_TOKEN;
            ++given;
        }
    }
    slots[first].tokensGiven = (u8)given;
}

// Changes only the wish; a token already held stays until the next GiveTokens.
void AttackSlots::UpdateMeleeWish(int slot, bool wants) {
    if (slot < 0 || slot >= ATTACK_SLOTS) return;
    if (wants) slots[slot].tokenFlags |= ATTACK_WANTS_MELEE;
    else slots[slot].tokenFlags &= (u8)~ATTACK_WANTS_MELEE;
}
