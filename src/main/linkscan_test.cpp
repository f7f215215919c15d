// The link check's scan: each shape a link can be declared in is found, and
// nothing else is; a struct is laid out as the compiler lays it out.
#include "main/linkscan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

// Texts are read in the order given and LinkScanFinish runs once, after the last. A name may be
// used before the text that defines it: LateFn is used in a/hooks.cpp and defined in b/late.h,
// which comes later.
LinkScan Scan(const std::vector<std::pair<std::string, std::string>>& files) {
    LinkScan scan;
    for (const auto& [file, text] : files) LinkScanText(&scan, file, text);
    LinkScanFinish(&scan);
    return scan;
}

// Matches on Id(), so an internal variable is found only with its file in front, as in
// "a/hooks.cpp:g_static". The result points into scan.vars and lasts only as long as the scan;
// null means not found, which the negative checks rely on.
const LinkScanVar* Var(const LinkScan& scan, const std::string& id) {
    for (const LinkScanVar& v : scan.vars)
        if (v.Id() == id) return &v;
    return nullptr;
}

TEST(LinkScan, FindsEveryShapeOfLinkAndNothingElse) {
    const LinkScan scan = Scan({{"a/hooks.h", R"(
#pragma once
#define NOT_SEEN void (*g_macro)()
typedef int (*CountFn)(const char* name);
using VoidFn = void (*)();
struct Ops {
    void (*start)(int level);
    CountFn count;
};
struct Holder { int word; Ops ops; };
struct Object { int word; Ops* ops; void (*Method())(); };
extern void (*g_direct)(int);
extern CountFn g_aliased;
extern Ops g_ops;
extern const Ops kOps;
extern Ops* g_opsPointer;
extern Object* g_objectPointer;
void SetHook(void (*hook)(int));
void (*HookFor(int kind))(float);
CountFn CountFor(int kind);
)"},
                                {"a/hooks.cpp", R"(
#include "a/hooks.h"
// void (*g_inComment)();
const char* kText = "void (*g_inString)();";
void (*g_direct)(int) = nullptr;
CountFn g_aliased, g_second = nullptr;
Ops g_ops = {};
const Ops kOps = {nullptr, nullptr};
Ops* g_opsPointer;
Ops* const g_fixedPointer = &g_ops;
Object g_object;
Object* g_objectPointer;
Holder g_holder;
std::atomic<VoidFn> g_atomic{nullptr};
std::vector<Ops*> g_opsList;
LateFn g_late;
namespace {
struct Init {
    Init() : a{1}, b(2) { CountFn inBody = nullptr; (void)inBody; }
    int a, b;
};
VoidFn g_unnamed;
}  // namespace
static void (*g_static[4])(int);
thread_local VoidFn t_local;
namespace outer {
VoidFn g_inside;
}
void Body() { static VoidFn g_inFunction; }
)"},
                                {"b/late.h", "typedef void (*LateFn)();\n"}});

    struct Expect {
        const char* id;
        bool function, pointer, internal, constant;
        const char* type;
    };
    // Ids as Var takes them. The type is empty where the function pointer is written out in place,
    // and otherwise names the alias or struct. g_holder is here although it has no function
    // pointer of its own: its by-value member ops brings them in. kOps and g_fixedPointer are
    // expected in vars with constant set, so code that wants only fillable variables has to test
    // that flag.
    const Expect found[] = {
        {"g_direct", true, false, false, false, ""},
        {"g_aliased", true, false, false, false, "CountFn"},
        {"g_second", true, false, false, false, "CountFn"},
        {"g_ops", false, false, false, false, "Ops"},
        {"kOps", false, false, false, true, "Ops"},
        {"g_opsPointer", false, true, false, false, "Ops"},
        {"g_fixedPointer", false, true, false, true, "Ops"},
        {"g_holder", false, false, false, false, "Holder"},
        {"g_atomic", true, false, false, false, "VoidFn"},
        {"g_opsList", false, true, false, false, "Ops"},
        {"g_late", true, false, false, false, "LateFn"},  // its alias defined in a later file
        {"a/hooks.cpp:g_unnamed", true, false, true, false, "VoidFn"},
        {"a/hooks.cpp:g_static", true, false, true, false, ""},
        {"t_local", true, false, false, false, "VoidFn"},
        {"g_inside", true, false, false, false, "VoidFn"},
    };
    for (const Expect& e : found) {
        SCOPED_TRACE(e.id);
        const LinkScanVar* v = Var(scan, e.id);
        // Ends the whole test on a missing variable, since the lines below read through v. The
        // unguarded Var(...)-> reads after the loop rely on this too.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->function, e.function);
        EXPECT_EQ(v->pointer, e.pointer);
        EXPECT_EQ(v->internal, e.internal);
        EXPECT_EQ(v->constant, e.constant);
        EXPECT_EQ(v->type, e.type);
    }
    EXPECT_EQ(Var(scan, "g_atomic")->wrapper, "atomic");
    EXPECT_EQ(Var(scan, "g_opsList")->wrapper, "vector");
    EXPECT_TRUE(Var(scan, "a/hooks.cpp:g_static")->array);
    EXPECT_TRUE(Var(scan, "t_local")->threadLocal);
    EXPECT_EQ(Var(scan, "g_inside")->scope, "outer::");
    // Objects that only point at a table, functions, parameters, locals,
    // comments, strings and macros are no links.
    for (const char* id : {"g_object", "g_objectPointer", "SetHook", "hook", "HookFor", "CountFor", "inBody",
                           "g_inComment", "g_inString", "g_macro", "g_inFunction", "kText", "Method"})
        EXPECT_EQ(Var(scan, id), nullptr) << id;
    // Catches what the lists do not name, and duplicates: g_direct is declared extern in the
    // header and defined in the .cpp, yet must be counted once.
    EXPECT_EQ(scan.vars.size(), std::size(found));
}

// One set of tokens, both compiled here and scanned.
#define BOTH(...)                    \
    __VA_ARGS__                      \
    const char* kShapes = #__VA_ARGS__;

// The compiler and the scan get the same tokens, so the expected offsets can come from offsetof
// and never drift from the text. Stringizing folds line breaks into single spaces, so the scan
// sees this as one line. The macro is variadic because commas outside parentheses would otherwise
// split the argument.
BOTH(
    typedef void (*Hook)(); typedef unsigned int u32; enum Small : unsigned char{kA}; enum Plain{kB};
    constexpr int kSlots = 3;
    struct Inner { Hook first; int (*second)(int); };
    struct Shape {
        // One byte, but the pointer after it needs 8-byte alignment, so hook lands at 8 on LP64
        // and word at 16.
        char tag;
        Hook hook;
        u32 word;
        // The underlying type decides the size: one byte at 20, where a plain enum would take
        // four.
        Small small;
        // Small ends at 21 and Inner aligns as its pointers do, so it starts at 24 and its entries
        // are at 24 and 32.
        Inner inner;
        short pair[2];
        // Needs the bound looked up in the scanned constants. With pair ending at 44, the three
        // elements are at 48, 56 and 64, each an entry of its own.
        Hook slots[kSlots];
        Plain plain;
        // The members share one offset: 80, after plain ends at 76, and the union takes 8 bytes,
        // not 16.
        union {
            double wide;
            void* any;
        };
        // Ends at 89; padding to the 8-byte alignment makes the size 96, which a layout that skips
        // tail padding would miss.
        bool last;
    };)

TEST(LinkScan, LaysAStructOutAsTheCompilerDoes) {
    (void)kA, (void)kB;
    const LinkScan scan = Scan({{"shape.h", kShapes}});
    const LinkScanStruct* s = scan.Struct("Shape");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->holdsFunctions);
    EXPECT_FALSE(s->table);
    EXPECT_TRUE(scan.Struct("Inner")->table);
    std::vector<LinkScanEntry> entries;
    size_t size = 0;
    std::string error;
    ASSERT_TRUE(scan.Layout(*s, &entries, &size, &error)) << error;
    EXPECT_EQ(size, sizeof(Shape));
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"hook", offsetof(Shape, hook)},
        {"inner.first", offsetof(Shape, inner) + offsetof(Inner, first)},
        {"inner.second", offsetof(Shape, inner) + offsetof(Inner, second)},
        {"slots[0]", offsetof(Shape, slots)},
        {"slots[1]", offsetof(Shape, slots) + sizeof(Hook)},
        {"slots[2]", offsetof(Shape, slots) + 2 * sizeof(Hook)},
    };
    // Stops here on a different count, as the loop indexes both lists by the same i.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].offset, expected[i].second) << expected[i].first;
    }
}

// Each struct has an ordinary function pointer f beside one feature that Layout must refuse, so
// the failure can only come from that feature.
TEST(LinkScan, RefusesALayoutItCannotKnow) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"struct S { void (*f)(); Unknown u; };", "Unknown"},
        {"struct S { void (*f)(); unsigned bits : 3; };", "bit-field"},
        {"struct S { void (*f)(); int words[kNowhere]; };", "kNowhere"},
        {"struct S { virtual void Run(); void (*f)(); };", "virtual"},
        {"struct S { void (*f)(); std::string name; };", "string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LinkScan scan = Scan({{"s.h", c.text}});
        const LinkScanStruct* s = scan.Struct("S");
        ASSERT_NE(s, nullptr);
        std::vector<LinkScanEntry> entries;
        size_t size = 0;
        std::string error;
        EXPECT_FALSE(scan.Layout(*s, &entries, &size, &error));
        // Looks for the cause inside the message, so the rest of the wording may change, but a
        // refusal for another reason still fails.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
