// The VFX remap table.
#include "game/shell/vfxremap.h"

#include "game/shell/fxhooks.h"
#include "game/shell/gamepaths.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

// Maps fixed effect names to the sequences of the level's VFX scene and plays them by index. A
// name's position here is its index in VfxRemapTable::sequenceIndex, so the order is part of the
// interface. VfxRemapTableInit loads the scene, marks every index unmapped and publishes the table
// in g_levelState; VfxRemapLoad must come after it and fills the indices from VFXRemap.cfg. The
// effects and the scene loader are reached through hook tables, and a null hook is skipped. A name
// added here needs VFX_NAME_COUNT raised with it.
const char* const g_vfxNames[VFX_NAME_COUNT] = {
    "VFX_ROBOT_IMPACT_RECURRING",
    "VFX_NAMED_COMBO_1_ACTIVATED",
    "VFX_NAMED_COMBO_2_ACTIVATED",
    "VFX_NAMED_COMBO_3_ACTIVATED",
    "VFX_NAMED_COMBO_4_ACTIVATED",
    "VFX_NAMED_COMBO_5_ACTIVATED",
    "VFX_NAMED_COMBO_6_ACTIVATED",
    "VFX_MUZ_MACHINEGUN",
    "VFX_MUZ_MISSILE",
    "VFX_LARGE_EXPLOSION",
    "VFX_WEXBOLTMACHINEGUN",
    "VFX_GENERIC_MIN",
    "VFX_GENERIC_MED",
    "VFX_GENERIC_MAX",
    "VFX_GENERIC_HUGE",
    "VFX_GENERIC_HIGHDAMAGE",
    "VFX_UNPINFX_MIN",
    "VFX_UNPINFX_MED",
    "VFX_UNPINFX_MAX",
    "VFX_UNPINFX_HUGE",
    "VFX_LASERBOLTIMPACT",
    "VFX_LASERBOLTIMPACTRED",
    "VFX_MISSILEIMPACT",
    "VFX_GRENADEIMPACT",
    "VFX_BULLET",
    "VFX_CHAINGUN",
    "VFX_BOMB",
    "VFX_SCENERY_TREE_MIN",
    "VFX_SCENERY_TREE_MED",
    "VFX_SCENERY_TREE_MAX",
    "VFX_SCENERY_SHRUB_MIN",
    "VFX_SCENERY_SHRUB_MED",
    "VFX_SCENERY_SHRUB_MAX",
    "VFX_SCENERY_SPARKS_MIN",
    "VFX_SCENERY_SPARKS_MED",
    "VFX_SCENERY_SPARKS_MAX",
    "VFX_SCENERY_GLASS_MIN",
    "VFX_SCENERY_GLASS_MED",
    "VFX_SCENERY_GLASS_MAX",
    "VFX_SCENERY_GREYDUST_MIN",
    "VFX_SCENERY_GREYDUST_MED",
    "VFX_SCENERY_GREYDUST_MAX",
    "VFX_GENERIC_1",
    "VFX_GENERIC_2",
    "VFX_GENERIC_3",
    "VFX_GENERIC_4",
    "VFX_GENERIC_5",
    "VFX_GENERIC_6",
    "VFX_GENERIC_7",
    "VFX_GENERIC_8",
    "VFX_GENERIC_CAR",
    "VFX_FLOOR_SLAM",
    "VFX_TRACER_BULLET",
    "VFX_HEALTH_PICKUP",
    "VFX_PUNCH_IMPACT_1",
    "VFX_PUNCH_IMPACT_2",
    "VFX_PUNCH_IMPACT_3",
    "VFX_BULLET_IMPACT_1",
    "VFX_BULLET_IMPACT_2",
    "VFX_BULLET_IMPACT_3",
    "VFX_MURKAN_MINE",
    "VFX_DEATH_FORKLIFTDRONE",
    "VFX_DEATH_DEFAULTDRONE",
    "VFX_DEATH_TOWTRUCKDRONE",
    "VFX_DEATH_PICKUPTRUCKDRONE",
    "VFX_DEATH_ARMOREDCARDRONE",
    "VFX_DEATH_CEMENTMIXERDRONE",
    "VFX_DEATH_MIGJETDRONE",
    "VFX_DEATH_VYRIUMDRONE",
    "VFX_MUZ_WEXBOLTMACHINEGUN",
    "VFX_MUZ_WEXBOLTPLASMA",
    "VFX_MUZ_MURKANSTAR",
    "VFX_MUZ_MURKANDISK",
    "VFX_MUZ_MURKANHELIPRIMARY",
    "VFX_MUZ_MURKANHELISECONDARY",
    "VFX_MUZ_SENTRAXPRIMARY",
    "VFX_MUZ_SENTRAXSECONDARY",
    "VFX_MUZ_HACKMAWPRIMARY",
    "VFX_MUZ_HACKMAWSECONDARY",
    "VFX_MUZ_GRUNDELPRIMARY",
    "VFX_MUZ_GRUNDELSECONDARY",
    "VFX_MUZ_TAMBERPRIMARY",
    "VFX_MUZ_TAMBERSECONDARY",
    "VFX_MUZ_DRAXMOORPRIMARY",
    "VFX_MUZ_DRAXMOORSECONDARY",
    "VFX_MUZ_DRAXMOORPLANEPRIMARY",
    "VFX_MUZ_DRAXMOORPLANESECONDARY",
    "VFX_MUZ_ALDRIXPRIMARY",
    "VFX_MUZ_ALDRIXSECONDARY",
    "VFX_MUZ_VELKRYSPRIMARY",
    "VFX_MUZ_VELKRYSSECONDARY",
    "VFX_MUZ_VELKRYSPLANEPRIMARY",
    "VFX_MUZ_VELKRYSPLANESECONDARY",
    "VFX_MUZ_CORVATHPRIMARY",
    "VFX_MUZ_CORVATHSECONDARY",
    "VFX_MUZ_QUILLAXPRIMARY",
    "VFX_MUZ_QUILLAXSECONDARY",
    "VFX_MUZ_DRONEFORKLIFTPRIMARY",
    "VFX_MUZ_DRONEFORKLIFTSECONDARY",
    "VFX_MUZ_DRONEDEFAULTPRIMARY",
    "VFX_MUZ_DRONEDEFAULTSECONDARY",
    "VFX_MUZ_DRONETOWTRUCKPRIMARY",
    "VFX_MUZ_DRONETOWTRUCKSECONDARY",
    "VFX_MUZ_DRONEPICKUPTRUCKPRIMARY",
    "VFX_MUZ_DRONEPICKUPTRUCKSECONDARY",
    "VFX_MUZ_DRONEARMOREDCARPRIMARY",
    "VFX_MUZ_DRONEARMOREDCARSECONDARY",
    "VFX_MUZ_DRONECEMENTMIXERPRIMARY",
    "VFX_MUZ_DRONECEMENTMIXERSECONDARY",
    "VFX_MUZ_DRONEMIGJETPRIMARY",
    "VFX_MUZ_DRONEMIGJETSECONDARY",
    "VFX_MUZ_DRONEVYRIUMPRIMARY",
    "VFX_MUZ_DRONEVYRIUMSECONDARY",
    "VFX_EXP_WEXBOLTMACHINEGUN",
    "VFX_EXP_WEXBOLTPLASMA",
    "VFX_EXP_MURKANSTAR",
    "VFX_EXP_MURKANDISK",
    "VFX_EXP_MURKANHELIPRIMARY",
    "VFX_EXP_MURKANHELISECONDARY",
    "VFX_EXP_SENTRAXPRIMARY",
    "VFX_EXP_SENTRAXSECONDARY",
    "VFX_EXP_HACKMAWPRIMARY",
    "VFX_EXP_HACKMAWSECONDARY",
    "VFX_EXP_GRUNDELPRIMARY",
    "VFX_EXP_GRUNDELSECONDARY",
    "VFX_EXP_TAMBERPRIMARY",
    "VFX_EXP_TAMBERSECONDARY",
    "VFX_EXP_DRAXMOORPRIMARY",
    "VFX_EXP_DRAXMOORSECONDARY",
    "VFX_EXP_DRAXMOORPLANEPRIMARY",
    "VFX_EXP_DRAXMOORPLANESECONDARY",
    "VFX_EXP_ALDRIXPRIMARY",
    "VFX_EXP_ALDRIXSECONDARY",
    "VFX_EXP_VELKRYSPRIMARY",
    "VFX_EXP_VELKRYSSECONDARY",
    "VFX_EXP_VELKRYSPLANEPRIMARY",
    "VFX_EXP_VELKRYSPLANESECONDARY",
    "VFX_EXP_CORVATHPRIMARY",
    "VFX_EXP_CORVATHSECONDARY",
    "VFX_EXP_QUILLAXPRIMARY",
    "VFX_EXP_QUILLAXSECONDARY",
    "VFX_EXP_DRONEFORKLIFTPRIMARY",
    "VFX_EXP_DRONEFORKLIFTSECONDARY",
    "VFX_EXP_DRONEDEFAULTPRIMARY",
    "VFX_EXP_DRONEDEFAULTSECONDARY",
    "VFX_EXP_DRONETOWTRUCKPRIMARY",
    "VFX_EXP_DRONETOWTRUCKSECONDARY",
    "VFX_EXP_DRONEPICKUPTRUCKPRIMARY",
    "VFX_EXP_DRONEPICKUPTRUCKSECONDARY",
    "VFX_EXP_DRONEARMOREDCARPRIMARY",
    "VFX_EXP_DRONEARMOREDCARSECONDARY",
    "VFX_EXP_DRONECEMENTMIXERPRIMARY",
    "VFX_EXP_DRONECEMENTMIXERSECONDARY",
    "VFX_EXP_DRONEMIGJETPRIMARY",
    "VFX_EXP_DRONEMIGJETSECONDARY",
    "VFX_EXP_DRONEVYRIUMPRIMARY",
    "VFX_EXP_DRONEVYRIUMSECONDARY",
    "VFX_EXP_W9JEEP",
    "VFX_SPEED_STREAK",
    "VFX_CORVATH_SPECIAL1",
    "VFX_CORVATH_SPECIAL2",
    "VFX_CORVATH_SPECIAL3",
    "VFX_MIGDRONE_FLAMETHROWER",
    "VFX_EXP_HELI1",
    "VFX_EXP_HELI2",
    "VFX_EXP_JET1",
    "VFX_EXP_JET2",
    "VFX_EXP_HUGE",
    "VFX_FLAK",
    "VFX_BLITZ",
    "VFX_SHOCKWAVE",
    "VFX_EMP",
    "VFX_REACTOROVERHEAT",
    "VFX_MIGDRONELANDING",
    "VFX_VEHICLE_IMPACT_RECURRING",
};

namespace {

constexpr int kVfxModuleSize = 2048;

// The table last published by VfxRemapTableInit. The cast holds because that function stores a
// VfxRemapTable there; callers test for null.
VfxRemapTable* LevelTable() { return static_cast<VfxRemapTable*>(g_levelState.vfxRemapTable); }

// Also turns away VFX_NAME_COUNT, which VfxRemapIndex returns for an unknown name, so its result
// can be passed on unchecked.
bool ValidIndex(s32 index) { return index >= 0 && index < VFX_NAME_COUNT; }

}  // namespace

// The level state keeps the pointer, not a copy, so the caller's table has to outlive its use
// there. A null table changes nothing.
void VfxRemapTableInit(VfxRemapTable* table) {
    if (!table) return;
    // Holds the data path in force before the switch. It is put back right after the scene load,
    // or later files would be looked for under the other path.
    char saved[DATA_PATH_SIZE];
    SelectHiresDataPath(saved);
    // The two marks enclose the scene load alone, so heap taken by vfxSetup below is not counted
    // under "VFX Scene".
    LevelStateMemMarkStart();
    // Without a loader the scene is null, and the rest of the setup still runs with it.
    table->scene =
        g_shellRender.sceneLoadNamed ? g_shellRender.sceneLoadNamed("stuff\\VFX.gsc", &g_heapCursor, g_mainHeapEnd) : nullptr;
    LevelStateMemMarkEnd("VFX Scene");
    RestoreDataPath(saved);
    // Uses the same heap cursor as the scene load, so it has to follow it; the scene is handed
    // over only once the module is set up.
    if (g_shellFx.vfxSetup) g_shellFx.vfxSetup(&g_heapCursor, g_mainHeapEnd, 0, kVfxModuleSize, g_levelState.vfxEditor);
    if (g_shellFx.vfxSetScene) g_shellFx.vfxSetScene(table->scene);
    // Unmapped has to be -1, since 0 is a valid sequence number: VfxRemapLoad accepts any result
    // from 0 up.
    for (s32& i : table->sequenceIndex) i = -1;
    g_levelState.vfxRemapTable = table;
}

// Reads lines of three words: one that is skipped, the effect name, the sequence name. A line "x
// VFX_BOMB boom" looks up VFX_BOMB as index 26 and stores the number of sequence "boom" in
// sequenceIndex[26]. Without a published table or a file it returns quietly, and the indices stay
// as they were.
void VfxRemapLoad() {
    VfxRemapTable* table = LevelTable();
    if (!table) return;
    VxFPar* p = VxFParOpen("VFXRemap.cfg");
    if (!p) return;
    char name[VX_FPAR_WORD_SIZE], sequence[VX_FPAR_WORD_SIZE];
    while (VxFParGetLine(p)) {
        // Cleared for each line, so that a line with too few words does not reuse the names of the
        // line before.
        name[0] = sequence[0] = 0;
        if (!VxFParGetWord(p)) continue;  // the first word names nothing we use
        if (VxFParGetWord(p)) VxFParWordAnsi(p, name, (int)sizeof name);
        if (VxFParGetWord(p)) VxFParWordAnsi(p, sequence, (int)sizeof sequence);
        s32 index = VfxRemapIndex(name);
        // Unknown effect names are passed over without a message, and the rest of the file is
        // still read.
        if (!ValidIndex(index) || !g_shellFx.vfxSequenceFind) continue;
        s32 found = g_shellFx.vfxSequenceFind(sequence);
        // A sequence that is not found leaves the index alone, so an earlier mapping survives.
        // When two lines map the same name, the later one found wins.
        if (found >= 0) table->sequenceIndex[index] = found;
    }
    VxFParClose(p);
}

// Compares without regard to case, walking the names from the start on each call. Null and unknown
// names give VFX_NAME_COUNT, one past the last index, not -1.
s32 VfxRemapIndex(const char* name) {
    if (!name) return VFX_NAME_COUNT;
    for (s32 i = 0; i < VFX_NAME_COUNT; ++i)
        if (VxStrICmp(name, g_vfxNames[i]) == 0) return i;
    return VFX_NAME_COUNT;
}

// Returns what the effects module's play hook returns, or -1 when nothing was played: no table, an
// index out of range, an unmapped name or no hook. The range test must stay ahead of the array
// access.
s32 VfxRemapPlay(const VfxRemapTable* table, s32 index, const VuMtx* matrix) {
    if (!table || !ValidIndex(index) || table->sequenceIndex[index] < 0 || !g_shellFx.vfxPlay) return -1;
    return g_shellFx.vfxPlay(table->sequenceIndex[index], matrix);
}

// Plays the effect unturned and unscaled. Elements 12 to 14 of the matrix are the translation, so
// a position of 5, 0, 2 changes just those three of the identity; a null position plays at the
// origin.
s32 VfxRemapPlayAt(const VfxRemapTable* table, s32 index, const VxVec* position) {
    VuMtx m = VxMtxIdentity;
    if (position) {
        m.m[12] = position->x;
        m.m[13] = position->y;
        m.m[14] = position->z;
    }
    return VfxRemapPlay(table, index, &m);
}

void VfxInstanceSetMatrix(s32 slot, const VuMtx* matrix) {
    if (g_shellFx.vfxSetMatrix) g_shellFx.vfxSetMatrix(slot, matrix);
}

// Passes the bare position to a hook of its own instead of building a matrix as VfxRemapPlayAt
// does. Without the hook the call does nothing.
void VfxInstanceMove(s32 slot, const VxVec* position) {
    if (g_shellFx.vfxSetPosition) g_shellFx.vfxSetPosition(slot, position);
}

// Null both before a table is published and when the scene could not be loaded, so a caller cannot
// tell the two apart.
VxScene* VfxRemapScene() {
    const VfxRemapTable* t = LevelTable();
    return t ? t->scene : nullptr;
}

// Changes one entry in a copy of the current hooks and sets the whole copy, which keeps the other
// entries. A vfxRemapScene already filled in is left alone, so a second call changes nothing.
void VfxRemapInstall() {
    ShellLevelHooks h = g_shellLevel;
    if (!h.vfxRemapScene) h.vfxRemapScene = VfxRemapScene;
    ShellSetLevelHooks(&h);
}
