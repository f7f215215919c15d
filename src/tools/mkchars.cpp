// The player's robot of the sample levels: a definition of its own tuning
// (walk and run speeds, its abilities and energy) and no animation set, so
// that it stands and moves on the level without model data.
#include "tools/mkchars.h"

#include "chardef/characterdef.h"
#include "game/creatures/creaturefx.h"

namespace mkdata {

std::string PlayerCharacterBlock(const char* name) {
    CharacterDef d{};
    CharacterDefSetBlockDefaults(&d);
    d.name = name;
    d.side = SIDE_LUMARI;
    d.size = SIZE_MEDIUM;
    d.energy = 1000;
    d.mass = 500.0f;
    d.walkSpeed = 4.0f;
    d.runSpeed = 9.0f;
    d.jumpPower = 8.0f;
    d.abilities = 0x1 | 0x2 | 0x4000 | 0x40000;  // Walk, Run, Jump and Fall
    return CreatureBlockText(&d);
}

std::string PedestrianCharacterBlock(const char* name) {
    CharacterDef d{};
    CharacterDefSetBlockDefaults(&d);
    d.name = name;
    d.size = SIZE_SMALL;
    d.energy = 10;
    d.mass = 70.0f;
    d.walkSpeed = 1.4f;
    d.runSpeed = 4.5f;
    d.abilities = 0x1 | 0x2;  // Walk and Run
    return CreatureBlockText(&d);
}

std::vector<const char*> CreatureParticleNames() {
    std::vector<const char*> names;
    for (int i = 0; i < 24; ++i)
        if (!CreatureEffectIsDebris(i)) names.push_back(g_creatureEffectNames[i]);
    return names;
}

}  // namespace mkdata
