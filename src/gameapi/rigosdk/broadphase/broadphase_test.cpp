/*
 * Drives the broad phase through adding, moving, removing and querying boxes, and checks the
 * encounters, the end-point order and the reports that result. The small tests place cubes by
 * hand, so an expected overlap can be worked out from centre and half size. The long one replays
 * the encounters of moving boxes into a set of pairs and compares it with a direct test of the
 * boxes. Encounters stay in the list until a test sets encounterCount to zero, so the list is
 * emptied before the next step is counted. The colliders belong to the tests; the broad phase
 * links to them by pointer.
 */
#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

class BroadPhaseTest : public RigoKitTest {
protected:
    size_t HeapBytes() const override { return 8 << 20; }
};

struct Box3 {
    VuVec min, max;
};

// Closed intervals on all three axes: equal faces overlap, the same rule the encounters follow.
// With a strict comparison the brute-force check would disagree wherever two boxes just touch.
bool Overlap(const Box3& a, const Box3& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Box3 Cube(f32 x, f32 y, f32 z, f32 h) { return {VuVec(x - h, y - h, z - h), VuVec(x + h, y + h, z + h)}; }

// Walks the broad phase's own chain of colliders, so one that has been removed is not looked at. A
// marker left set by one operation would mislead the next one that relies on it.
void ExpectMarkersClear(const BroadPhase& bp) {
    for (const Collider* c = bp.colliders; c; c = c->next) EXPECT_EQ(c->marker, 0);
}

// Returns the pairs with the given flag in the order they were recorded, but empties the whole
// list. Entries with the other flag are lost, so a test that cares about both must look at them
// before calling this.
std::vector<std::pair<Collider*, Collider*>> Drain(BroadPhase* bp, u32 flag) {
    std::vector<std::pair<Collider*, Collider*>> out;
    for (s32 i = 0; i < bp->encounterCount; ++i) {
        if (bp->encounters[i].flag == flag) out.push_back({bp->encounters[i].a, bp->encounters[i].b});
    }
    bp->encounterCount = 0;
    return out;
}

TEST_F(BroadPhaseTest, TouchingFacesBeginAndStillTouchingDoesNotEnd) {
    BroadPhase* bp = new BroadPhase(8);
    Collider a(nullptr), b(nullptr);
    // On X, a covers -1 to 1 and b covers 2 to 4, a gap of 1; on Y and Z they coincide, so X alone
    // decides.
    Box3 ba = Cube(0, 0, 0, 1), bb = Cube(3, 0, 0, 1);
    ASSERT_TRUE(bp->AddCollider(&a, ba.min, ba.max));
    ASSERT_TRUE(bp->AddCollider(&b, bb.min, bb.max));
    EXPECT_EQ(bp->encounterCount, 0);
    // b's minimum onto a's maximum: touching counts as overlap.
    bb = Cube(2, 0, 0, 1);
    b.SetAABB(bb.min, bb.max);
    auto begins = Drain(bp, ENCOUNTER_BEGIN);
    ASSERT_EQ(begins.size(), 1u);
    // Deeper, then back out to touching: no end.
    bb = Cube(1.5f, 0, 0, 1);
    b.SetAABB(bb.min, bb.max);
    bb = Cube(2, 0, 0, 1);
    b.SetAABB(bb.min, bb.max);
    // The list was emptied after the first begin, so zero here rules out both an end and a second
    // begin for the pair.
    EXPECT_EQ(bp->encounterCount, 0);
    // b's minimum becomes 2.01 - 1 = 1.01, just past a's maximum of 1, which is the first real gap
    // since they touched.
    bb = Cube(2.01f, 0, 0, 1);
    b.SetAABB(bb.min, bb.max);
    EXPECT_EQ(Drain(bp, ENCOUNTER_END).size(), 1u);
    VuVec mn, mx;
    b.GetAABB(&mn, &mx);
    EXPECT_FLOAT_EQ(mn.x, 1.01f);
    EXPECT_FLOAT_EQ(mx.x, 3.01f);
    ExpectMarkersClear(*bp);
}

TEST_F(BroadPhaseTest, AddAndRemoveReportEveryOverlapOtherFirst) {
    BroadPhase* bp = new BroadPhase(16);
    Collider c[6] = {Collider(nullptr), Collider(nullptr), Collider(nullptr), Collider(nullptr),
                     Collider(nullptr), Collider(nullptr)};
    // Four around the origin, one far away.
    const f32 xs[5] = {-0.5f, 0.5f, 0.0f, 0.2f, 10.0f};
    for (int i = 0; i < 5; ++i) {
        Box3 b = Cube(xs[i], 0.1f * i, 0, 0.4f);
        ASSERT_TRUE(bp->AddCollider(&c[i], b.min, b.max));
    }
    // The small boxes overlap among themselves, for example numbers 0 and 2 share X from -0.4 to
    // -0.1. Those begins are dropped so that the count below belongs to the big box alone.
    bp->encounterCount = 0;
    Box3 big = Cube(0, 0, 0, 1);
    ASSERT_TRUE(bp->AddCollider(&c[5], big.min, big.max));
    auto begins = Drain(bp, ENCOUNTER_BEGIN);
    EXPECT_EQ(begins.size(), 4u);
    // The collider being added is the second of the pair, and the one already present is the
    // first. Removal below keeps the same order.
    for (auto& p : begins) EXPECT_EQ(p.second, &c[5]);
    ExpectMarkersClear(*bp);
    EXPECT_FALSE(bp->AddCollider(&c[5], big.min, big.max));  // already in
    EXPECT_EQ(bp->count, 6);
    bp->RemoveCollider(&c[5]);
    auto ends = Drain(bp, ENCOUNTER_END);
    EXPECT_EQ(ends.size(), 4u);
    for (auto& p : ends) EXPECT_EQ(p.second, &c[5]);
    EXPECT_EQ(c[5].broadPhase, nullptr);
    EXPECT_EQ(c[5].index[0], COLLIDER_OUT);
    bp->RemoveCollider(&c[5]);  // not in: nothing
    EXPECT_EQ(bp->count, 5);
    ExpectMarkersClear(*bp);
}

TEST_F(BroadPhaseTest, FullBroadPhaseRefusesWithWarning) {
    BroadPhase* bp = new BroadPhase(2);
    Collider a(nullptr), b(nullptr), c(nullptr);
    Box3 x = Cube(0, 0, 0, 1);
    EXPECT_TRUE(bp->AddCollider(&a, x.min, x.max));
    EXPECT_TRUE(bp->AddCollider(&b, x.min, x.max));
    // Read after the two successful adds, so the comparison below covers the refused third one.
    u8* before = m_cursor;
    EXPECT_FALSE(bp->AddCollider(&c, x.min, x.max));
    EXPECT_EQ(c.broadPhase, nullptr);
    EXPECT_EQ(bp->count, 2);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Broad phase full"), 1);
    EXPECT_EQ((u8*)m_cursor, before);  // nothing allocated after construction
    EXPECT_FALSE(bp->AddCollider(nullptr, x.min, x.max));
}

TEST_F(BroadPhaseTest, GroupsFilterBeginsButNotEnds) {
    BroadPhase* bp = new BroadPhase(4);
    u32 masks[32];
    for (u32& m : masks) m = 0xFFFFFFFFu;
    // The bar is set in both directions, bit 2 of mask 1 and bit 1 of mask 2, so the result does
    // not depend on whose mask is read.
    masks[1] &= ~(1u << 2);
    masks[2] &= ~(1u << 1);
    // Real bodies are needed here because the group is set on a body's geometry; the other tests
    // pass a null owner and leave groupMasks null.
    RigidBody* ra = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    RigidBody* rb = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    ra->geom->SetGroup(1);
    rb->geom->SetGroup(2);
    Collider a(ra), b(rb);
    Box3 x = Cube(0, 0, 0, 1), y = Cube(5, 0, 0, 1);
    bp->AddCollider(&a, x.min, x.max);
    bp->AddCollider(&b, y.min, y.max);
    bp->groupMasks = masks;
    y = Cube(1, 0, 0, 1);
    b.SetAABB(y.min, y.max);
    EXPECT_EQ(bp->encounterCount, 0);
    y = Cube(5, 0, 0, 1);
    b.SetAABB(y.min, y.max);
    // The end arrives although the begin was filtered out, so whoever reads the encounters must
    // accept an end for a pair it never saw begin.
    EXPECT_EQ(Drain(bp, ENCOUNTER_END).size(), 1u);
    delete ra;
    delete rb;
}

TEST_F(BroadPhaseTest, BadInputIsReportedAndLeavesTheListsSound) {
    BroadPhase* bp = new BroadPhase(4);
    Collider a(nullptr), b(nullptr);
    Box3 x = Cube(0, 0, 0, 1);
    bp->AddCollider(&a, x.min, x.max);
    bp->AddCollider(&b, x.min, x.max);
    bp->encounterCount = 0;
    b.SetAABB(VuVec(0, 0, 0), VuVec(-1, 1, 1));  // inverted on X only
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Inverted AABB.. Probably caused by a bad transform"), 1);
    VuVec mn, mx;
    b.GetAABB(&mn, &mx);
    EXPECT_EQ(mn.x, -1.0f);  // X kept its old interval
    EXPECT_EQ(mx.x, 1.0f);
    bp->AddEncounter(&a, nullptr, ENCOUNTER_BEGIN);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Bad Collider"), 1);
    // Sets the count to the limit instead of producing that many overlaps. The entries it now
    // claims were never written, so the list must not be read after this.
    bp->encounterCount = bp->encounterCapacity;
    bp->AddEncounter(&a, &b, ENCOUNTER_BEGIN);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Encounter list overflow"), 1);
    EXPECT_EQ(bp->encounterCount, bp->encounterCapacity);
    // A minimum index above the maximum index, which no interval in a sorted list has.
    bp->lists[0].RemoveAt(2, 1);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, ""), 4);
}

// Moves one end point directly instead of a whole box. On X the order starts as a's minimum -1,
// a's maximum 1, b's minimum 4, b's maximum 6. Brought down to 1, b's maximum passes b's minimum
// and must stop at the equal value, directly after a's maximum.
TEST_F(BroadPhaseTest, EqualEndPointsKeepTheirOrder) {
    BroadPhase* bp = new BroadPhase(4);
    Collider a(nullptr), b(nullptr);
    Box3 x = Cube(0, 0, 0, 1), y = Cube(5, 0, 0, 1);
    bp->AddCollider(&a, x.min, x.max);
    bp->AddCollider(&b, y.min, y.max);
    // b's maximum down onto a's maximum value: b's stays after a's.
    u16 before = a.Index(0, ENDPOINT_MAX);
    bp->lists[0].MoveEndPoint(b.Index(0, ENDPOINT_MAX), 1.0f);
    EXPECT_EQ(a.Index(0, ENDPOINT_MAX), before);
    EXPECT_EQ(b.Index(0, ENDPOINT_MAX), before + 1);
}

TEST_F(BroadPhaseTest, QueriesFindCandidatesInOrder) {
    BroadPhase* bp = new BroadPhase(8);
    Collider c[4] = {Collider(nullptr), Collider(nullptr), Collider(nullptr), Collider(nullptr)};
    Box3 b0 = {VuVec(-1, 50, -1), VuVec(1, 60, 1)};   // around the origin in X-Z, high up
    Box3 b1 = Cube(5, 0, 0, 1);
    Box3 b2 = Cube(10, 0, 0, 1);
    Box3 b3 = Cube(5, 0, 10, 1);
    Box3 boxes[4] = {b0, b1, b2, b3};
    for (int i = 0; i < 4; ++i) bp->AddCollider(&c[i], boxes[i].min, boxes[i].max);

    Collider* store[8];
    Array<Collider*> out(store, 8);
    // No X-Z motion: only what contains the origin, whatever Y.
    bp->QueryRay(VuVec(0, 0, 0), VuVec(0, 100, 0), &out);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.data[0], &c[0]);
    ExpectMarkersClear(*bp);
    // From outside through two boxes: in the order entered.
    out.Clear();
    // The ray runs from x = 15 to x = 3 at z = 0.5. It enters c[2] at 11 and c[1] at 6, and stops
    // short of c[0], which ends at 1. c[2] was added after c[1], so the order comes from the walk
    // and not from insertion.
    bp->QueryRay(VuVec(15, 0, 0.5f), VuVec(-12, 0, 0), &out);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out.data[0], &c[2]);
    EXPECT_EQ(out.data[1], &c[1]);
    ExpectMarkersClear(*bp);
    // Box query: strict on Y, touching on X and Z.
    out.Clear();
    // The query spans z 1 to 3 and c[1] ends at z = 1, so they touch and it is found. The next
    // query spans y 1 to 2 and touches c[1] at y = 1, which is not enough.
    bp->QueryBox(VuVec(5, 0, 2), VuVec(1, 0.5f, 1), &out);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.data[0], &c[1]);
    out.Clear();
    bp->QueryBox(VuVec(5, 1.5f, 0), VuVec(1, 0.5f, 1), &out);
    EXPECT_EQ(out.count, 0);
    ExpectMarkersClear(*bp);
    // Swept box along Z from c[1] to c[3].
    out.Clear();
    // The box starts at z 2.5 to 3.5, already clear of c[1], which ends at 1, and sweeps up past
    // c[3] at 9 to 11.
    bp->QuerySweptBox(VuVec(5, 0, 3), VuVec(0.5f, 0.5f, 0.5f), VuVec(0, 0, 10), &out);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.data[0], &c[3]);
    ExpectMarkersClear(*bp);
    // A full result array warns and drops.
    Collider* one[1];
    Array<Collider*> small(one, 1);
    // The same ray that found two boxes above, now with room for one. The markers must be cleared
    // even when a result is dropped.
    bp->QueryRay(VuVec(15, 0, 0.5f), VuVec(-12, 0, 0), &small);
    EXPECT_EQ(small.count, 1);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Array Overflow"), 1);
    ExpectMarkersClear(*bp);
}

TEST_F(BroadPhaseTest, SweptBoxOnEmptyBroadPhaseFindsNothing) {
    BroadPhase* bp = new BroadPhase(4);
    Collider* store[4];
    Array<Collider*> out(store, 4);
    bp->QuerySweptBox(VuVec(0, 0, 0), VuVec(1, 1, 1), VuVec(5, 0, 5), &out);
    EXPECT_EQ(out.count, 0);
}

// Property: the encounters of a few hundred boxes moving for a few hundred
// frames always agree with a brute-force test of every pair.
TEST_F(BroadPhaseTest, EncountersMatchBruteForceFrameByFrame) {
    constexpr int kBoxes = 300;
    constexpr int kFrames = 300;
    BroadPhase* bp = new BroadPhase(kBoxes);
    // Built at full size and never resized: the broad phase keeps pointers to the elements, and
    // indexOf turns such a pointer back into an index by subtraction.
    std::vector<Collider> colliders(kBoxes, Collider(nullptr));
    std::vector<Box3> boxes(kBoxes);
    std::vector<VuVec> pos(kBoxes), vel(kBoxes);
    std::vector<f32> size(kBoxes);
    // A fixed seed, so a failing frame can be run again.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<f32> unit(0.0f, 1.0f);
    auto rnd = [&](f32 lo, f32 hi) { return lo + (hi - lo) * unit(gen); };
    for (int i = 0; i < kBoxes; ++i) {
        pos[i] = VuVec(rnd(-20, 20), rnd(-20, 20), rnd(-20, 20));
        vel[i] = VuVec(rnd(-0.5f, 0.5f), rnd(-0.5f, 0.5f), rnd(-0.5f, 0.5f));
        size[i] = rnd(0.5f, 2.5f);
        // Some boxes sit on a grid so that equal end-point values occur.
        if (i % 7 == 0) pos[i] = VuVec((f32)(i % 5), (f32)(i % 3), 0.0f), size[i] = 1.0f;
        boxes[i] = Cube(pos[i].x, pos[i].y, pos[i].z, size[i]);
    }
    std::set<std::pair<int, int>> active;
    int begins = 0, ends = 0;
    auto indexOf = [&](Collider* c) { return (int)(c - colliders.data()); };
    // Replays the encounters in recorded order. Boxes move one after another, so a pair may begin
    // and end within a single frame; order matters, and a doubled begin or a stray end fails at
    // once.
    auto apply = [&]() {
        for (s32 e = 0; e < bp->encounterCount; ++e) {
            int a = indexOf(bp->encounters[e].a), b = indexOf(bp->encounters[e].b);
            // Smaller index first, so that a begin and an end naming the pair in opposite order
            // meet in the same key.
            std::pair<int, int> key(std::min(a, b), std::max(a, b));
            if (bp->encounters[e].flag == ENCOUNTER_BEGIN) {
                ASSERT_TRUE(active.insert(key).second) << "begin for an active pair";
                ++begins;
            } else {
                ASSERT_EQ(active.erase(key), 1u) << "end for an inactive pair";
                ++ends;
            }
        }
        bp->encounterCount = 0;
    };
    auto check = [&](int frame) {
        std::set<std::pair<int, int>> truth;
        for (int a = 0; a < kBoxes; ++a) {
            if (!colliders[a].broadPhase) continue;
            for (int b = a + 1; b < kBoxes; ++b) {
                if (colliders[b].broadPhase && Overlap(boxes[a], boxes[b])) truth.insert({a, b});
            }
        }
        ASSERT_EQ(active, truth) << "frame " << frame;
    };
    for (int i = 0; i < kBoxes; ++i) ASSERT_TRUE(bp->AddCollider(&colliders[i], boxes[i].min, boxes[i].max));
    apply();
    check(-1);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < kBoxes; ++i) {
            pos[i].AddAssign(vel[i]);
            for (f32* p : {&pos[i].x, &pos[i].y, &pos[i].z}) {
                // The velocity is not reversed, so a box can rest against a wall for several
                // frames, which gives more equal end-point values.
                if (*p > 20 || *p < -20) *p = *p > 0 ? 20.0f : -20.0f;
            }
            if (unit(gen) < 0.05f) vel[i] = VuVec(rnd(-0.5f, 0.5f), rnd(-0.5f, 0.5f), rnd(-0.5f, 0.5f));
            // Occasional jumps across the whole space.
            if (unit(gen) < 0.01f) pos[i] = VuVec(rnd(-20, 20), rnd(-20, 20), rnd(-20, 20));
            if (i % 7 == 0) pos[i] = VuVec((f32)((i + frame / 10) % 5), (f32)(i % 3), 0.0f);
            boxes[i] = Cube(pos[i].x, pos[i].y, pos[i].z, size[i]);
            // Also called for colliders that are out of the broad phase at the time. boxes[i]
            // keeps following them, so they return at their current place.
            colliders[i].SetAABB(boxes[i].min, boxes[i].max);
        }
        // A few leave and come back.
        if (frame % 25 == 10) {
            // Frame 10, for example, takes out boxes 10, 47, 84 and so on up to 269. They return
            // ten frames later, and after the last frame all are in again.
            for (int i = frame % 11; i < kBoxes; i += 37) bp->RemoveCollider(&colliders[i]);
        }
        if (frame % 25 == 20) {
            for (int i = 0; i < kBoxes; ++i) {
                if (!colliders[i].broadPhase) bp->AddCollider(&colliders[i], boxes[i].min, boxes[i].max);
            }
        }
        apply();
        ASSERT_NO_FATAL_FAILURE(check(frame));
        // An ASSERT inside a lambda leaves just the lambda. The line above covers check; this one
        // stops the test when apply has failed.
        if (HasFatalFailure()) return;
    }
    ExpectMarkersClear(*bp);
    EXPECT_GT(begins, 1000);  // the motion really makes and breaks overlaps
    EXPECT_GT(ends, 1000);
    // An overflow of the encounter list would have left a report, so this also shows that none was
    // dropped for lack of room.
    EXPECT_TRUE(RigoReports().empty());
}

}  // namespace
