// Target bodies for tests (see targetbodies_testkit.h).
#include "game/hud/hud/targetbodies_testkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"

namespace {
// Builds physics objects at chosen points for tests, with objects and bodies owned by vectors so
// that the returned pointers stay valid until the end call. TargetBodiesBegin must run first, as
// it reserves the low memory and sets up the heap on it.
constexpr size_t kKitHeap = 1u << 20;
u8* g_kit = nullptr;
VxPtr32<u8> g_kitCursor, g_kitEnd;
std::vector<std::unique_ptr<RigidBody>> g_bodies;
std::vector<std::unique_ptr<PhysObj>> g_objects;
}  // namespace

void TargetBodiesBegin() {
    g_kit = static_cast<u8*>(OsLowMemReserve(kKitHeap));
    ASSERT_NE(g_kit, nullptr);
    g_kitCursor = g_kit;
    g_kitEnd = g_kit + kKitHeap;
    ASSERT_EQ(RigoHeapInit(&g_kitCursor, &g_kitEnd), 0);
}

void TargetBodiesEnd() {
    // Objects point at bodies, so they go first, and both go before the heap's memory.
    g_objects.clear();
    g_bodies.clear();
    if (!g_kit) return;
    // The whole range is unpoisoned before it is handed back.
    VX_UNPOISON(g_kit, kKitHeap);
    OsLowMemRelease(g_kit, kKitHeap);
    g_kit = nullptr;
}

PhysObj* TargetBody(const VuVec& at, u32 id) {
    g_bodies.emplace_back(new RigidBody());
    VuMtx m = VxMtxIdentity;
    m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
    g_bodies.back()->SetTransform(m);
    g_objects.emplace_back(new PhysObj{});
    g_objects.back()->body = g_bodies.back().get();
    g_objects.back()->serial = id;
    return g_objects.back().get();
}
