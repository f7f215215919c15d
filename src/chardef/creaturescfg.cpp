// The level's character list and the creature types.
//
// "creatures.cfg" in the level's data folder holds PLATFORM blocks (the
// game shell's handlers skip the ones for other builds), INCLUDE lines and
// CHARACTER blocks. Reading it first releases every set of the previous
// level; each CHARACTER block then goes to the character library, which
// reads it up to ENDCHARACTER into the level's memory, and the set is bound
// to the CharacterDef of the same name (a set no CREATURE block defined
// stays unbound). An INCLUDE of a file under "chars" for a robot whose
// alternate skin is unlocked on this level reads the alternate skin's file;
// a path that does not fit its 64 bytes is refused with a warning. Missing
// files are skipped.
//
// "ModCreTypes.cfg", read once at start, names creature types: a name, the
// species (a character definition) and energy settings, as a creature
// (BEGINCREATURE) or a drone (BEGINDRONE). The records live for the run.
#include "chardef/creaturescfg.h"

#include <cstdio>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/chargameint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

using namespace chargame;

namespace {

VxDList g_types;
ModCreType* g_filling;

void CfgPlatform(VxFPar* p, void* arg) {
    if (Hooks().platform) Hooks().platform(p, arg);
}
void CfgEndPlatform(VxFPar* p, void* arg) {
    if (Hooks().endPlatform) Hooks().endPlatform(p, arg);
}

const VxFParCmd kCfgTable[] = {
    {"PLATFORM", CfgPlatform},
    {"ENDPLATFORM", CfgEndPlatform},
    {"INCLUDE", CreaturesCfgInclude},
    {"CHARACTER", CreaturesCfgCharacter},
    {nullptr, nullptr},
};

void Begin(u32 flags) {
    g_filling = static_cast<ModCreType*>(HeapAlloc(sizeof(ModCreType), true, "creature type"));
    if (!g_filling) return;
    g_filling->energyScale = 1.0f;
    g_filling->energyAmount = 1000.0f;
    g_filling->scale = 1.0f;
    g_filling->flags = flags;
    VxDListAppend(&g_types, &g_filling->links);
}
void CmdBeginCreature(VxFPar*, void*) { Begin(MODCRETYPE_CREATURE); }
void CmdBeginDrone(VxFPar*, void*) { Begin(0); }
void CmdName(VxFPar* p, void*) {
    const char* w = Word(p);
    if (g_filling && w) VxStrNCpy(g_filling->name, w, MODCRETYPE_NAME);
}
void CmdSpecies(VxFPar* p, void*) {
    const char* w = Word(p);
    if (g_filling && w && !g_filling->species[0]) VxStrNCpy(g_filling->species, w, MODCRETYPE_SPECIES);
}
void CmdEnergyScale(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (g_filling) g_filling->energyScale = v;
}
void CmdEnergyAmount(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (g_filling) g_filling->energyAmount = v;
}
void CmdEnd(VxFPar*, void*) { g_filling = nullptr; }

const VxFParCmd kTypesTable[] = {
    {"BEGINCREATURE", CmdBeginCreature},
    {"BEGINDRONE", CmdBeginDrone},
    {"NAME", CmdName},
    {"SPECIES", CmdSpecies},
    {"ENERGYSCALE", CmdEnergyScale},
    {"ENERGYAMOUNT", CmdEnergyAmount},
    {"END", CmdEnd},
    {nullptr, nullptr},
};

}  // namespace

const VxFParCmd* CreaturesCfgTable() { return kCfgTable; }
const VxFParCmd* ModCreTypesTable() { return kTypesTable; }

int CreaturesCfgRead(const char* fileName) {
    charbaseReleaseAllAnimSets();
    return ReadFileWith(nullptr, fileName, kCfgTable);
}

void CreaturesCfgLoad() {
    const char* folder = Hooks().levelDataPath ? Hooks().levelDataPath() : nullptr;
    char path[VX_FPAR_NAME_SIZE];
    charbaseReleaseAllAnimSets();
    // Without a level folder there is no list to read (never the data
    // folder's root).
    if (!folder || !folder[0]) return;
    const int n = std::snprintf(path, sizeof path, "%s\\creatures.cfg", folder);
    if (n < 0 || n >= (int)sizeof path) {
        VX_WARNING("level data path too long for creatures.cfg");
        return;
    }
    ReadFileWith(nullptr, path, kCfgTable);
}

void CreaturesCfgCharacter(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!w) return;
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w, sizeof name);
    u8** cursor = Hooks().heapCursor ? Hooks().heapCursor() : nullptr;
    u8* end = Hooks().heapEnd ? Hooks().heapEnd() : nullptr;
    AnimSet* set = charbaseBeginCharacter(p, name, cursor, end, 1);
    if (!set) return;
    CharacterDef* def = CharacterDefFind(CharacterDefTableGet(), AnimSetName(set, set->name));
    if (!def) return;
    def->animSet = set;
    CharacterAnimBind(def, set);
}

void CreaturesCfgInclude(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!w) return;
    char name[VX_FPAR_WORD_SIZE];
    VxStrNCpy(name, w, sizeof name);
    char path[CREATURES_CFG_PATH];
    const CharGameHooks& h = Hooks();
    const char* base = nullptr;
    const char* alternate = nullptr;
    const int len = VxStrLen(name);
    if (len > 6 && VxStrNICmp(name, "chars", 5) == 0 && h.alternateSkinFind &&
        h.alternateSkinFind(name + 6, &base, &alternate) && base && alternate) {
        const int skip = 6 + VxStrLen(base);
        const int n = std::snprintf(path, sizeof path, "%.6s%s%s", name, alternate, skip < len ? name + skip : "");
        if (n < 0 || n >= (int)sizeof path) {
            VX_WARNING("creatures.cfg INCLUDE \"%.48s\" is longer than %d characters; skipped", name, CREATURES_CFG_PATH - 1);
            return;
        }
    } else if (len >= (int)sizeof path) {
        VX_WARNING("creatures.cfg INCLUDE \"%.48s\" is longer than %d characters; skipped", name, CREATURES_CFG_PATH - 1);
        return;
    } else {
        VxStrNCpy(path, name, sizeof path);
    }
    if (!NameInside(path, "creatures.cfg INCLUDE")) return;
    ReadFileWith(p, path, kCfgTable);
}

int ModCreTypesRead(const char* fileName) {
    g_filling = nullptr;
    const int opened = ReadFileWith(nullptr, fileName, kTypesTable);
    g_filling = nullptr;
    return opened;
}

ModCreType* ModCreTypeFind(const char* name, int kind) {
    if (!name) return nullptr;
    for (VxDListNode* n = VxDListHead(&g_types); n; n = VxDListNext(&g_types, n)) {
        ModCreType* t = reinterpret_cast<ModCreType*>(n);
        if (VxStrICmp(t->name, name) == 0 && (int)(t->flags & MODCRETYPE_CREATURE) == (kind ? 1 : 0)) return t;
    }
    return nullptr;
}

int ModCreTypeCharacterIndex(const ModCreType* type) {
    if (!type || !type->species[0]) return -1;
    return CharacterDefIndex(CharacterDefTableGet(), type->species);
}

void ModCreTypesClear() {
    g_types = VxDList{};
    g_filling = nullptr;
}
