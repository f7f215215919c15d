#pragma once
// The level's character list ("creatures.cfg": the CHARACTER blocks a level
// loads, bound to their definitions) and the creature types of the mission
// scripts ("ModCreTypes.cfg"), see creaturescfg.cpp.
#include "chardef/characterdef.h"
#include "vx2api/gamelib/listman.h"

constexpr int MODCRETYPE_NAME = 32;
constexpr int MODCRETYPE_SPECIES = 24;
constexpr u32 MODCRETYPE_CREATURE = 0x1;  // BEGINCREATURE (clear: BEGINDRONE)
constexpr int CREATURES_CFG_PATH = 64;    // INCLUDE paths are built in 64 bytes

struct ModCreType {
    VxDListNode links;
    char name[MODCRETYPE_NAME];
    char species[MODCRETYPE_SPECIES];
    f32 energyScale;
    f32 energyAmount;
    f32 scale;
    u32 flags;
};

// Reads the current level's creatures.cfg into the table's definitions.
void CreaturesCfgLoad();
// The same for a named file (tools and tests).
int CreaturesCfgRead(const char* fileName);
const VxFParCmd* CreaturesCfgTable();
void CreaturesCfgCharacter(VxFPar* parser, void* arg);
void CreaturesCfgInclude(VxFPar* parser, void* arg);

// The ModCreTypes.cfg keyword table (the game's configuration reader reads
// the file with it), and the read through the engine parser.
const VxFParCmd* ModCreTypesTable();
int ModCreTypesRead(const char* fileName);
ModCreType* ModCreTypeFind(const char* name, int kind);
int ModCreTypeCharacterIndex(const ModCreType* type);
void ModCreTypesClear();  // forgets the list (tests, tools)
