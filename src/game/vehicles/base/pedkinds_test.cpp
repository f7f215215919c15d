/*
 * Checks the name rules against a table of names, and the panic sphere by putting a recording
 * function in the world's quickCastAdd hook. The hook table is global, so the panic test saves it
 * first and puts it back at the end.
 */
#include "game/vehicles/base/pedkinds.h"

#include <gtest/gtest.h>

#include "game/world/records/physobjowner.h"

TEST(PedKinds, KindFromName) {
    struct Case {
        const char* name;
        bool ped;
        u32 kind;
    };
    // The names cover mixed case, a word in the middle ("pED_maleCIVVY"), a prefix without its
    // underscore ("Ped") and a kind word without the prefix in front ("Civvy_Ped"), which stays
    // PED_KIND_OTHER.
    const Case cases[] = {
        {"Ped_Civvy01", true, PED_KIND_CIVVY},
        {"pED_maleCIVVY", true, PED_KIND_CIVVY},
        {"Ped_tramp", true, PED_KIND_TRAMP},
        {"Ped_police_civvy", true, PED_KIND_CIVVY},  // table order, not name order
        {"Ped_AmbulanceMan", true, PED_KIND_AMBULANCE},
        {"Ped_Military2", true, PED_KIND_MILITARY},
        {"Ped_w9guard", true, PED_KIND_W9},
        {"PED_JUMPSUIT", true, PED_KIND_JUMPSUIT},
        {"Ped_Nobody", true, PED_KIND_OTHER},
        {"Civvy_Ped", false, PED_KIND_OTHER},
        {"Ped", false, PED_KIND_OTHER},
        {"", false, PED_KIND_OTHER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPedName(c.name), c.ped) << c.name;
        EXPECT_EQ(PedKindFromName(c.name), c.kind) << c.name;
    }
    // Kept out of the table because the loop streams c.name into its messages, which isn't allowed
    // for a null pointer.
    EXPECT_FALSE(IsPedName(nullptr));
}

namespace {
struct Added {
    VxVec at;
    f32 radius;
    u32 pool, kind;
    RigidBody* owner;
    int calls;
} g_added;
// The right-hand side is evaluated before the assignment, so the old call count is read, raised by
// one and stored with the new arguments.
void RecordAdd(const VxVec* p, f32 r, u32 pool, u32 kind, RigidBody* owner, u32) {
    g_added = {*p, r, pool, kind, owner, g_added.calls + 1};
}
}  // namespace

TEST(PedKinds, PanicIsAnOwnerlessDangerSphere) {
    const PhysObjWorldOps saved = g_physObjWorld;
    g_added = {};
    const VxVec at{1.0f, 2.0f, 3.0f};
    g_physObjWorld.quickCastAdd = nullptr;
    // Had this call recorded anything, the count checked after the next one would be 2, not 1.
    PedestriansAddPanic(&at, 4.0f, 9, 1.0f, 2.5f);  // no manager: nothing
    g_physObjWorld.quickCastAdd = RecordAdd;
    PedestriansAddPanic(&at, 4.0f, 9, 1.0f, 2.5f);
    EXPECT_EQ(g_added.calls, 1);
    EXPECT_EQ(g_added.pool, 2u);
    EXPECT_EQ(g_added.kind, 9u);
    // Radius 4 times scale 2.5.
    EXPECT_FLOAT_EQ(g_added.radius, 10.0f);
    EXPECT_EQ(g_added.owner, nullptr);
    EXPECT_FLOAT_EQ(g_added.at.z, 3.0f);
    g_physObjWorld = saved;
}
