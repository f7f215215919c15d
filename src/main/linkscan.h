#pragma once
// The source scan behind the link check (gamecheck_test.cpp): every variable
// at namespace scope in the program's sources that holds a function pointer,
// the kind of variable one folder leaves for another to fill. That is
//   - a function pointer, written "R (*name)(...)", through a typedef or
//     using name, or held in a template (std::atomic<Fn>, an array of them);
//   - a struct, class or union held by value that has a function pointer
//     among its members, its by-value members' members or its bases;
//   - a pointer to a table: a struct of nothing but function pointers (and
//     such tables).
// Variables that are const themselves are left out: nothing fills them at
// run time. The scan reads the text, not the compiler's view: comments,
// strings and preprocessor lines are dropped and declarations are told apart
// by their shape, which the house style keeps plain. It does not see what a
// macro declares, a pointer to a struct that also holds data (an object,
// not a table) or a static inside a function. Its unit test holds the
// shapes it must catch.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

struct LinkScanMember {
    std::string name;  // empty for an unnamed struct or union inside
    std::string type;  // the named type; empty for "R (*name)(...)"
    std::string wrapper;               // the template it is held in (std::atomic<T>: "atomic")
    bool function = false;             // a function pointer, directly or by alias
    bool pointer = false;              // a pointer or a reference
    std::vector<std::string> bounds;   // array bounds as written
    bool bitField = false;
};

// A struct, class or union definition, by its own name (nested ones too); two
// definitions of one name in different files are both kept.
struct LinkScanStruct {
    std::string name, file;
    std::vector<LinkScanMember> members;  // the data members, in order
    std::vector<std::string> bases;
    bool isUnion = false;
    bool polymorphic = false;     // a virtual function: a hidden table pointer first
    bool holdsFunctions = false;  // a function pointer in it, in a by-value member or in a base
    bool table = false;           // nothing but function pointers and such tables
};

struct LinkScanVar {
    std::string name;   // as declared (a static member: "Class::name")
    std::string scope;  // the named namespaces around it, "ns::" each
    std::string file;   // under the scanned root, forward slashes
    std::string type;     // the struct or alias it is of, followed to its end; empty for "R (*name)(...)"
    std::string wrapper;  // the template it is held in
    bool internal = false;  // static, or in an unnamed namespace
    bool constant = false;  // const or constexpr itself
    bool threadLocal = false;
    bool pointer = false;
    bool array = false;
    bool function = false;  // the variable is a function pointer (or an array of them)
    // The name the link check knows it by: "name", or "file:name" when it is
    // internal (each file may have its own).
    std::string Id() const { return internal ? file + ":" + name : name; }
};

// A function-pointer entry of a laid-out struct: its name ("member", or
// "member.entry" inside a table held by value) and byte offset.
struct LinkScanEntry {
    std::string name;
    size_t offset;
};

struct LinkScan {
    std::set<std::string> functionAliases;  // typedef or using names of function-pointer types
    std::map<std::string, std::string> typeAliases;  // other typedefs and using names: name -> type
    std::map<std::string, std::string> enums;        // name -> underlying type
    std::map<std::string, long long> constants;      // integer constants, for array bounds
    std::vector<LinkScanStruct> structs;
    std::vector<LinkScanVar> vars;  // after LinkScanFinish: the ones that hold function pointers

    // The struct named: the one defined in prefer, else the only one of the
    // name; null when there is none or several.
    const LinkScanStruct* Struct(const std::string& name, const std::string& prefer = "") const;
    // The struct's function-pointer entries at their offsets and its size on
    // this (LP64) target, from its members' types. False, with the reason in
    // *error, when a member's size is not known from the sources.
    bool Layout(const LinkScanStruct& s, std::vector<LinkScanEntry>* entries, size_t* size,
                std::string* error) const;
};

// One source text, as the scan reads it (the unit test's fixtures).
void LinkScanText(LinkScan* scan, const std::string& file, const std::string& text);
// After every text: which structs hold function pointers, then which
// variables do (until then vars holds every variable found).
void LinkScanFinish(LinkScan* scan);
// Every .h and .cpp under root but the tests' own (names ending _test or
// _testkit, and the fuzz, testsupport and tools folders, which the program
// does not link). False when root holds none.
bool LinkScanTree(LinkScan* scan, const std::string& root);
