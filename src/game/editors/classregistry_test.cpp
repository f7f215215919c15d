// The class registry: the built-in types, what a class's fields give its
// flags, access by role (nested, a matrix's translation row), copying,
// finding by name, and the refusals of classes that cannot be edited.
#include "game/editors/classregistry.h"

#include <gtest/gtest.h>

#include "game/editors/editors_testkit.h"

namespace {

using edtest::Marker;
using edtest::MarkerClass;

// Each test builds its own registry, describes classes as tables of fields, registers them and
// then works on live objects through the class entry that comes back. Registration yields an
// index, or -1 for a refusal, and ClassEditorClassAt turns an index into the entry that the
// position, name, radius, copy and search calls take. The marker class from the test kit serves
// the ordinary cases, while small local structs cover the matrix position, the nested radius and
// the refusals. Since no registry is shared, an index such as 1 depends only on what the same test
// registered before it.
TEST(ClassRegistryTest, BuiltInTypesAndTheFlagsAClassCollects) {
    edtest::OwnRegistry own;
    const char* const names[EDITOR_TYPES_BUILT_IN] = {"Char", "Short", "Int", "Float", "VuVec",
                                                      "VuMtx", "Enum", "String", "Colour3", "VxHSpecial"};
    const s32 sizes[EDITOR_TYPES_BUILT_IN] = {1, 2, 4, 4, 16, 64, 4, -1, 12, 12};
    // This has to stop the test on a mismatch, because the loop below indexes the type table up to
    // the same count.
    ASSERT_EQ(own.registry.typeCount, EDITOR_TYPES_BUILT_IN);
    for (int i = 0; i < EDITOR_TYPES_BUILT_IN; ++i) {
        EXPECT_STREQ(own.registry.types[i].name, names[i]);
        EXPECT_EQ(own.registry.types[i].size, sizes[i]);
    }
    MarkerClass markers;
    const ClassEditorClassDesc d = edtest::MarkerDesc(&markers);
    const s32 index = ClassEditorRegisterClass(&own.registry, &d);
    ASSERT_GE(index, 0);
    const ClassEditorClass* c = ClassEditorClassAt(&own.registry, index);
    // The nested class came first; the marker gets name, position and radius.
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(ClassEditorClassAt(&own.registry, 0)->name, "MarkerInner");
    EXPECT_EQ(c->flags & CLASS_COLLECTED, CLASS_HAS_NAME | CLASS_HAS_POSITION | CLASS_HAS_RADIUS);
    // Registering also hands the entry back to the marker class, and it must be the very same
    // pointer, not a copy.
    EXPECT_EQ(markers.entry, c);
    // A second registration of the same class is the first one's.
    EXPECT_EQ(ClassEditorRegisterClass(&own.registry, &d), index);
}

// Reads and writes go through the class entry, with the object passed as a bare pointer, so each
// check compares the struct's own members with what the role calls did. Values are chosen to
// differ from the defaults, so that a call that did nothing would show.
TEST(ClassRegistryTest, RolesReachNestedFieldsAndAMatrixTranslationRow) {
    edtest::OwnRegistry own;
    MarkerClass markers;
    const ClassEditorClassDesc d = edtest::MarkerDesc(&markers);
    ClassEditorClass* c = ClassEditorClassAt(&own.registry, ClassEditorRegisterClass(&own.registry, &d));
    Marker* m = markers.Add("Lamp", 1.0f, 2.0f, 3.0f);
    m->inner.weight = 4.5f;
    VuVec p;
    ASSERT_TRUE(ClassEditorGetPosition(c, m, &p));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    m->position.w = 9.0f;  // the fourth word is the object's, not the editor's
    ASSERT_TRUE(ClassEditorSetPosition(c, m, VxVec{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(m->position.y, 6.0f);
    EXPECT_EQ(m->position.w, 9.0f);
    // The nested weight was set to 4.5, so a lookup that took it for the radius would fail here.
    EXPECT_EQ(ClassEditorRadius(c, m), 0.5f);
    char name[8];
    // The size of the buffer goes with it; "Lamp" needs five of the eight bytes, counting its
    // terminator.
    ASSERT_TRUE(ClassEditorGetName(c, m, name, (s32)sizeof name));
    EXPECT_STREQ(name, "Lamp");

    // A class whose position is a matrix's translation row keeps the rest
    // of the matrix as it was.
    struct Placed {
        VuMtx at;
    };
    static const ClassEditorFieldDesc f[] = {
        {"at", EDITOR_TYPE_VUMTX, 0, 0, FIELD_ROLE_POSITION | FIELD_ROLE_MATRIX, nullptr, nullptr}};
    const ClassEditorClassDesc pd = {"Placed", 0, f, 1, nullptr};
    ClassEditorClass* pc = ClassEditorClassAt(&own.registry, ClassEditorRegisterClass(&own.registry, &pd));
    ASSERT_NE(pc, nullptr);
    Placed placed{VxMtxIdentity};
    // This makes the matrix differ from identity, so that a setter which rebuilt it from scratch
    // would be caught by the last check on m[0].
    placed.at.m[0] = 2.0f;
    ASSERT_TRUE(ClassEditorSetPosition(pc, &placed, VxVec{8.0f, 9.0f, 10.0f}));
    // With row vectors the translation is in elements 12 to 14, so x lands in 12 and z in 14,
    // while 15 keeps its 1.0.
    EXPECT_EQ(placed.at.m[12], 8.0f);
    EXPECT_EQ(placed.at.m[14], 10.0f);
    EXPECT_EQ(placed.at.m[15], 1.0f);
    EXPECT_EQ(placed.at.m[0], 2.0f);
    // No radius field: 1.0.
    EXPECT_EQ(ClassEditorRadius(pc, &placed), 1.0f);
    // A nested role is found when asked, not otherwise.
    struct Holder {
        edtest::Inner inner;
    };
    static const ClassEditorFieldDesc hf[] = {{"inner", 0, 0, 0, FIELD_NESTED, nullptr, edtest::InnerDesc()}};
    static const ClassEditorFieldDesc innerWithRadius[] = {
        {"weight", EDITOR_TYPE_FLOAT, ClassEditorOffset(&edtest::Inner::weight), 0, FIELD_ROLE_RADIUS, nullptr, nullptr}};
    const ClassEditorClassDesc rd = {"RadiusInner", 0, innerWithRadius, 1, nullptr};
    static ClassEditorFieldDesc hf2[] = {{"inner", 0, 0, 0, FIELD_NESTED, nullptr, nullptr}};
    // The link to the inner description must be in place before the holder is registered, since
    // registering takes in nested classes first.
    hf2[0].nested = &rd;
    const ClassEditorClassDesc hd = {"Holder", 0, hf2, 1, nullptr};
    (void)hf;
    ClassEditorClass* hc = ClassEditorClassAt(&own.registry, ClassEditorRegisterClass(&own.registry, &hd));
    ASSERT_NE(hc, nullptr);
    Holder holder{};
    holder.inner.weight = 3.0f;
    // 3.0 comes from the nested weight; had the search stopped at the holder's own fields, the
    // answer would be the default 1.0.
    EXPECT_EQ(ClassEditorRadius(hc, &holder), 3.0f);
    EXPECT_EQ(ClassEditorFindRole(hc, &holder, FIELD_ROLE_RADIUS, 0, nullptr), 0);
}

// Copying runs from the second argument to the third, and the search afterwards covers the objects
// of the registered classes, comparing names without regard to case.
TEST(ClassRegistryTest, CopiesPassOverUncopiedFieldsAndNamesAreFoundBlindToCase) {
    edtest::OwnRegistry own;
    MarkerClass markers;
    const ClassEditorClassDesc d = edtest::MarkerDesc(&markers);
    ClassEditorClass* c = ClassEditorClassAt(&own.registry, ClassEditorRegisterClass(&own.registry, &d));
    Marker* a = markers.Add("Crate", 1, 2, 3);
    a->count = -7;
    a->inner.weight = 2.5f;
    a->secret = 77;
    Marker* b = markers.Add("Other", 0, 0, 0);
    ClassEditorCopyObject(c, a, b);
    EXPECT_STREQ(b->name, "Crate");
    EXPECT_EQ(b->count, -7);
    EXPECT_EQ(b->inner.weight, 2.5f);
    EXPECT_EQ(b->secret, 77u);  // not saved, but copied
    ClassEditorClass* found = nullptr;
    void* object = nullptr;
    // After the copy both markers are called "Crate". Renaming the second leaves one match, so the
    // search below can only rightly return the first.
    std::snprintf(b->name, sizeof b->name, "Barrel");
    ASSERT_TRUE(ClassEditorFindObjectByName(&own.registry, "CRATE", &found, &object));
    EXPECT_EQ(object, a);
    EXPECT_FALSE(ClassEditorFindObjectByName(&own.registry, "Lamp", &found, &object));
    // The pointer is kept after the deletion on purpose: the instance check must tell a removed
    // object from one still listed, and deleting one must not disturb the other.
    markers.Delete(a);
    EXPECT_FALSE(ClassEditorIsInstance(c, a));
    EXPECT_TRUE(ClassEditorIsInstance(c, b));
}

// Three descriptions are refused in turn, each for a different reason, and the registry must end
// as empty as it began. Reports go to the test kit's list meanwhile, which is cleared first
// because it is shared between tests.
TEST(ClassRegistryTest, ClassesThatCannotBeEditedAreLeftOut) {
    edtest::OwnRegistry own;
    VxReportSetSink(edtest::KeepReport);
    edtest::g_warnings.clear();
    static const ClassEditorFieldDesc big[] = {{"blob", EDITOR_TYPE_CHAR, 0, 300, 0, nullptr, nullptr}};
    const ClassEditorClassDesc bigDesc = {"Blob", 0, big, 1, nullptr};
    EXPECT_EQ(ClassEditorRegisterClass(&own.registry, &bigDesc), -1);
    static ClassEditorFieldDesc self[] = {{"self", 0, 0, 0, FIELD_NESTED, nullptr, nullptr}};
    static ClassEditorClassDesc selfDesc = {"Self", 0, self, 1, nullptr};
    // The description now contains itself. As nested classes are registered before their holder,
    // following this link blindly would never end, so it has to come back as -1.
    self[0].nested = &selfDesc;
    EXPECT_EQ(ClassEditorRegisterClass(&own.registry, &selfDesc), -1);
    // The built-in types number ten, and 42 is none of them.
    static const ClassEditorFieldDesc untyped[] = {{"x", 42, 0, 0, 0, nullptr, nullptr}};
    const ClassEditorClassDesc untypedDesc = {"Untyped", 0, untyped, 1, nullptr};
    EXPECT_EQ(ClassEditorRegisterClass(&own.registry, &untypedDesc), -1);
    EXPECT_EQ(own.registry.classCount, 0);
    EXPECT_FALSE(edtest::g_warnings.empty());
    // The checks above are EXPECTs, which do not leave the test early, so a failure still reaches
    // this line and later tests do not report into the list.
    VxReportSetSink(nullptr);
}

}  // namespace
