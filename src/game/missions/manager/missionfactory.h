#pragma once
// The mission module factory: a module type, given as a 32-bit name hash,
// becomes a new module of its class in a free slot of the Module Manager.
// It is the only place where modules are built (see missionfactory.cpp).
//
// Adding a module class. The type hashes are fixed: kMissionModuleTypes
// below lists every one with its class. A class's own .cpp registers it
// with one line, at file scope:
//
//     MISSION_MODULE_CLASS(MissionTimer, 0xfd0cc910);
//
// and nothing else is edited: the folder is linked whole, so the line runs
// at start-up wherever the folder is linked. The line refuses, at compile
// time, a hash that is not a class row of the table, a class that does not
// fit a module slot (MISSION_MODULE_SLOT_SIZE) or needs more alignment than
// one gives, and a class that is not a MissionModule. The class is built
// with its default constructor in a zero-filled slot; give every field a
// default member initializer (0 where the design says the slot's zeros)
// and keep to members that need no destructor, since slots are built over,
// never destroyed.
//
// Tests add a class for the length of a scope with a MissionModuleClass of
// their own (the newest registration of a hash is the one built).
#include <cstddef>
#include <new>
#include <type_traits>

#include "game/missions/manager/missionmodule.h"
#include "game/missions/manager/modulemanager.h"
#include "vx2api/vxcore/vxtypes.h"

struct AiCharacter;

enum MissionTypeKind : u8 {
    MISSION_TYPE_CLASS = 0,     // builds its class
    MISSION_TYPE_RESERVED = 1,  // known, builds nothing
};

struct MissionModuleType {
    u32 hash;
    MissionTypeKind kind;
    const char* name;  // the type word where the program holds it, else what the class is
};

inline constexpr MissionModuleType kMissionModuleTypes[] = {
    {0x02c26805, MISSION_TYPE_CLASS, "cog pickups"},
    {0x035aadc1, MISSION_TYPE_CLASS, "key location"},
    {0x0d5c9325, MISSION_TYPE_CLASS, "zone beacon"},
    {0x0f9b83b7, MISSION_TYPE_CLASS, "meteor strikes"},
    {0x1288c125, MISSION_TYPE_CLASS, "object dispenser"},
    {0x1363e01f, MISSION_TYPE_CLASS, "lightning spawner"},
    {0x1d00b671, MISSION_TYPE_CLASS, "helicopter targets"},
    {0x2335e485, MISSION_TYPE_CLASS, "AA gun"},
    {0x274adce3, MISSION_TYPE_CLASS, "jet formations"},
    {0x2ce764c4, MISSION_TYPE_CLASS, "objective set"},
    {0x2f2f9177, MISSION_TYPE_CLASS, "Speech"},
    {0x2f582893, MISSION_TYPE_CLASS, "data spark"},
    {0x33187f15, MISSION_TYPE_CLASS, "tunnel explosion"},
    {0x35e98724, MISSION_TYPE_CLASS, "Creature"},
    {0x41efd5c9, MISSION_TYPE_CLASS, "item counter"},
    {0x466687f5, MISSION_TYPE_CLASS, "drone spawner"},
    {0x49b226fa, MISSION_TYPE_CLASS, "proximity gate"},
    {0x4bcd45b0, MISSION_TYPE_CLASS, "DummyCar actor"},
    {0x4ea27cf6, MISSION_TYPE_CLASS, "FollowSplineVeh actor"},
    {0x77c5a7ae, MISSION_TYPE_CLASS, "sub-mission hub"},
    {0x7849d80b, MISSION_TYPE_CLASS, "camera-path actor"},
    {0x9c5fe27b, MISSION_TYPE_CLASS, "repeater"},
    {0x9f00186d, MISSION_TYPE_CLASS, "object targets"},
    {0xa1583ccf, MISSION_TYPE_CLASS, "dummy aircraft"},
    {0xa5ad5312, MISSION_TYPE_CLASS, "pick-node chain"},
    {0xa834a16c, MISSION_TYPE_CLASS, "dragnet vehicle"},
    {0xadf0882b, MISSION_TYPE_CLASS, "ring actor"},
    {0xb8c5531a, MISSION_TYPE_CLASS, "traffic and roadblock settings"},
    {0xbd55a008, MISSION_TYPE_CLASS, "hurled objects"},
    {0xbd5dc913, MISSION_TYPE_CLASS, "scripted player move"},
    {0xc7414615, MISSION_TYPE_CLASS, "proximity doors"},
    {0xcab5c476, MISSION_TYPE_CLASS, "score counter"},
    {0xcdcebc81, MISSION_TYPE_CLASS, "cut-scene trigger"},
    {0xcead4238, MISSION_TYPE_CLASS, "goto"},
    {0xd1ecf849, MISSION_TYPE_CLASS, "secret blocks"},
    {0xd2e6e8ba, MISSION_TYPE_CLASS, "FollowSpline actor"},
    {0xda169108, MISSION_TYPE_CLASS, "ice cannon"},
    {0xe590a455, MISSION_TYPE_CLASS, "blitz"},
    {0xe9b9014f, MISSION_TYPE_CLASS, "Cutscene"},
    {0xf14ece46, MISSION_TYPE_CLASS, "building-linked props"},
    {0xf3a62acd, MISSION_TYPE_CLASS, "General"},
    {0xfd0cc910, MISSION_TYPE_CLASS, "Timer"},
    {0x0ea59d9a, MISSION_TYPE_RESERVED, "Video"},
    {0x339f9e9f, MISSION_TYPE_RESERVED, "Radar"},
    {0xa1c2631b, MISSION_TYPE_RESERVED, "RoadBlocks"},
    {0xb5da7f29, MISSION_TYPE_RESERVED, "Building"},
    {0xcea46201, MISSION_TYPE_RESERVED, "Fade"},
    {0x14863480, MISSION_TYPE_RESERVED, "PhysObj"},
    {0x0dc1f3e3, MISSION_TYPE_RESERVED, "reserved"},
    {0x0eabdc52, MISSION_TYPE_RESERVED, "reserved"},
    {0x405c89e1, MISSION_TYPE_RESERVED, "reserved"},
    {0x4ac9cc92, MISSION_TYPE_RESERVED, "reserved"},
    {0x606cc673, MISSION_TYPE_RESERVED, "reserved"},
    {0x788371f6, MISSION_TYPE_RESERVED, "reserved"},
    {0xa6283741, MISSION_TYPE_RESERVED, "reserved"},
    {0xc99e4be3, MISSION_TYPE_RESERVED, "reserved"},
    {0xd9399bc5, MISSION_TYPE_RESERVED, "reserved"},
};
inline constexpr int kMissionModuleTypeCount = (int)(sizeof kMissionModuleTypes / sizeof kMissionModuleTypes[0]);
static_assert(kMissionModuleTypeCount == 57, "42 classes and 15 reserved types");

// The row of a type hash, null for a hash the table does not hold.
constexpr const MissionModuleType* MissionModuleTypeFind(u32 hash) {
    for (const MissionModuleType& t : kMissionModuleTypes)
        if (t.hash == hash) return &t;
    return nullptr;
}
// Walks the table itself: GCC does not fold a test of a pointer into the
// table against null in a constant expression for every row.
constexpr bool MissionTypeHasClass(u32 hash) {
    for (const MissionModuleType& t : kMissionModuleTypes)
        if (t.hash == hash) return t.kind == MISSION_TYPE_CLASS;
    return false;
}

typedef MissionModule* (*MissionModuleConstruct)(void* slot);

// One registered class. Constructing one links it in front of the classes
// registered before; destroying it takes it out again.
class MissionModuleClass {
public:
    MissionModuleClass(u32 typeHash, const char* name, MissionModuleConstruct construct);
    ~MissionModuleClass();
    MissionModuleClass(const MissionModuleClass&) = delete;
    MissionModuleClass& operator=(const MissionModuleClass&) = delete;

    u32 typeHash;
    const char* name;
    MissionModuleConstruct construct;
    MissionModuleClass* next = nullptr;
};

// The newest class registered for a type hash, null when none is.
const MissionModuleClass* MissionModuleClassFind(u32 typeHash);

template <typename T>
MissionModule* MissionModuleConstructIn(void* slot) {
    return new (slot) T();
}

#define MISSION_MODULE_CLASS(Class, typeHash)                                                                  \
    static_assert(std::is_base_of_v<MissionModule, Class>, #Class " is not a mission module");                \
    static_assert(MissionTypeHasClass(typeHash), #Class ": the type table has no class row for its hash");    \
    static_assert(sizeof(Class) <= MISSION_MODULE_SLOT_SIZE, #Class " does not fit a module slot");           \
    static_assert(alignof(Class) <= MISSION_MODULE_SLOT_ALIGN, #Class " needs more alignment than a slot");   \
    static MissionModuleClass g_missionModuleClass##Class(typeHash, #Class, MissionModuleConstructIn<Class>)

// Builds a module of the type's class in the manager's first free slot: the
// slot zero-filled, the class constructed, then its live flag, name hash,
// type hash and owner set. Null, with nothing touched, for a type the table
// does not hold (reported once a level, naming the owner's script and
// state), a reserved type, a type whose class is not built, or when all 26
// slots are live. ownerState, the name of the owner's current state, is
// only read for that report.
MissionModule* MissionModuleFactory(ModuleManager* manager, u32 typeHash, u32 nameHash, AiCharacter* owner,
                                    const char* ownerState);

// The whole creation a script's CreateModule asks for: the type and name
// words (pre-hashed literals, or words hashed with the name hash), the
// factory, Init, ParseArg for each of the further words in order (empty
// ones passed over), ApplyArgs and Start. The module, or null when none was
// built (and then none of its operations ran).
MissionModule* MissionModuleCreate(const char* typeWord, const char* nameWord, AiCharacter* owner,
                                   const char* ownerState, char* const* words, int wordCount);
