// The player's robot of the sample levels: a definition of its own tuning
// (walk and run speeds, its abilities and energy), and a character of the
// same name whose one level of detail is a model of boxes, with the
// generated animations of the slots the player uses (mkanims.cpp).
#include "tools/mkchars.h"

#include "chardef/charbasewriter.h"
#include "chardef/characterdef.h"
#include "game/creatures/hits/creaturefx.h"
#include "tools/mkanims.h"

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
    d.abilities |= 0x40;                          // Transform: it drives its car form
    d.abilities |= 0x100;                         // Punch: the swings of its animations
    // A hit sparks at the part of the robot nearest to it, for a time that
    // grows with the damage (a tenth of a second a point), again every half
    // second while it lasts.
    std::string text = CreatureBlockText(&d);
    const size_t end = text.rfind("ENDCREATURE");
    text.insert(end, "DAMAGELOCATOR ALL\nDAMAGEEFFECT Effect VFX_GENERIC_MIN 0.5 0 0.1 1 Robot\n");
    return text;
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

// Dark yellow, a colour nothing else of the level has (the GUI's light
// text stays readable over it).
std::vector<ModelPart> PlayerModelParts() {
    constexpr u32 kBody = 0xFF806818u, kDark = 0xFF604C10u;
    return {
        {"Pelvis", {0.45f, 0.25f, 0.3f}, {0.0f, 1.35f, 0.0f}, kDark},
        {"Chest", {0.6f, 0.5f, 0.35f}, {0.0f, 2.1f, 0.0f}, kBody},
        {"Head", {0.25f, 0.25f, 0.25f}, {0.0f, 2.9f, 0.0f}, kBody},
        {"ArmL", {0.15f, 0.55f, 0.15f}, {-0.8f, 2.0f, 0.0f}, kDark},
        {"ArmR", {0.15f, 0.55f, 0.15f}, {0.8f, 2.0f, 0.0f}, kDark},
        {"LegL", {0.18f, 0.6f, 0.18f}, {-0.28f, 0.6f, 0.0f}, kBody},
        {"LegR", {0.18f, 0.6f, 0.18f}, {0.28f, 0.6f, 0.0f}, kBody},
    };
}

std::string PlayerCreaturesCfg(const char* name) {
    return RobotCreaturesCfg(name, kPlayerModelFolder, kPlayerModelScene);
}

std::string RobotCreaturesCfg(const char* name, const char* folder, const char* scene) {
    CharDefWriter w;
    w.Character(name).Line("PATH", {folder}).Line("OBJECT", {scene});
    PlayerAnimDefinition(&w);
    w.EndCharacter();
    return w.Text();
}

std::string TransformModelName(const char* robot) { return std::string(robot) + "Tran"; }

std::string ModelCharacterBlock(const std::string& name) {
    CharacterDef d{};
    CharacterDefSetBlockDefaults(&d);
    d.name = name.c_str();
    return CreatureBlockText(&d);
}

std::string TransformModelBlock(const char* robot) { return ModelCharacterBlock(TransformModelName(robot)); }

std::string TransformModelCfg(const char* robot) {
    CharDefWriter w;
    w.Character(TransformModelName(robot).c_str()).Line("PATH", {kPlayerModelFolder}).Line("OBJECT", {kPlayerModelScene});
    PlayerAnimDefinition(&w);
    PlayerTransformModelGroups(&w);
    w.EndCharacter();
    return w.Text();
}

}  // namespace mkdata
