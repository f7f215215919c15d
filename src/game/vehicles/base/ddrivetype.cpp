/*
 * Turns drive-type names into numbers and sorts those numbers into kinds and slot classes. A
 * name's place in the table is its DDriveType value, so DDriveTypeFromName simply returns the
 * index it stopped at. DDriveTypeSlotClass starts from DDriveTypeKind, whose range check serves
 * both. The pad-mask tables are constant data handed out by pointer, to be indexed below
 * CONTROL_MASKS and CONTROL_MASKS2.
 */
#include "game/vehicles/base/ddrivetype.h"

#include "vx2api/vxcore/vxstr.h"

// Must keep the order of the enum: DDRIVETYPE_JEEP is 10, so its name is entry 10. A type added to
// the enum needs its name at the same place here, or each later name gives the wrong number.
const char* const g_dDriveTypeNames[DDRIVETYPE_COUNT + 1] = {
    "DDRIVETYPE_INVALID",
    "DDRIVETYPE_POLICECAR",
    "DDRIVETYPE_BUS",
    "DDRIVETYPE_TAXI",
    "DDRIVETYPE_AMBULANCE",
    "DDRIVETYPE_VAN",
    "DDRIVETYPE_SPORTSCAR",
    "DDRIVETYPE_SALOON",
    "DDRIVETYPE_SALOON2",
    "DDRIVETYPE_PICKUP",
    "DDRIVETYPE_JEEP",
    "DDRIVETYPE_HUMVEE",
    "DDRIVETYPE_CONVOYTRUCK",
    "DDRIVETYPE_SHILKA",
    "DDRIVETYPE_SAMSITE",
    "DDRIVETYPE_SAMSITE_STATIC",
    "DDRIVETYPE_ARTILERY",
    "DDRIVETYPE_ARTILERY_STATIC",
    "DDRIVETYPE_COMSTRUCK",
    "DDRIVETYPE_HELI",
    "DDRIVETYPE_HELISMALL",
    "DDRIVETYPE_MIG",
    "DDRIVETYPE_F22",
    "DDRIVETYPE_STEALTHJET",
    "DDRIVETYPE_OSPREY",
    "DDRIVETYPE_STEALTH_B2",
    "DDRIVETYPE_WEXBOLTCAR",
    "DDRIVETYPE_WEXBOLTCAR_09",
    "DDRIVETYPE_SENTRAXCAR",
    "DDRIVETYPE_ALDRIXCAR",
    "DDRIVETYPE_DRONECAR",
    "DDRIVETYPE_WRENLOCK_TURRET",
    "DDRIVETYPE_WRENLOCK_HELI",
    "DDRIVETYPE_MURKAN_HELI",
    "DDRIVETYPE_DRONEFORKLIFT",
    "DDRIVETYPE_DRONECEMENTMIXER",
    "DDRIVETYPE_TAMBERCAR",
    "DDRIVETYPE_HACKMAWCAR",
    "DDRIVETYPE_VELKRYSJET",
    "DDRIVETYPE_CORVATHCAR",
    "DDRIVETYPE_DRAXMOORJET",
    "DDRIVETYPE_GRUNDELCAR",
    "DDRIVETYPE_DRONEMIG",
    "DDRIVETYPE_AAGUN_ROCKETS",
    "DDRIVETYPE_AAGUN_LASER",
    "DDRIVETYPE_AAGUN_BULLITS",
    "DDRIVETYPE_DRONEARMOURCAR",
    "DDRIVETYPE_DRONEPICKUP",
    "DDRIVETYPE_DRONETOWTRUCK",
    "DDRIVETYPE_WARD9SUV",
    "DDRIVETYPE_WARD9DRONE",
    "DDRIVETYPE_ALDRIXCAR_Q1",
    "DDRIVETYPE_DRAXMOORJET_Q1",
    nullptr,
};

u32 DDriveTypeFromName(const char* name) {
    if (!name || !*name) return DDRIVETYPE_INVALID;
    // Stops before the closing null entry, which must not reach the comparison.
    for (u32 i = 0; i < DDRIVETYPE_COUNT; ++i)
        if (VxStrICmp(name, g_dDriveTypeNames[i]) == 0) return i;
    return DDRIVETYPE_INVALID;
}

DDriveKind DDriveTypeKind(u32 type) {
    // Comes before the switch because its default calls every unlisted number ground; without this
    // check 0 and 53 would be ground vehicles.
    if (type == DDRIVETYPE_INVALID || type >= DDRIVETYPE_COUNT) return DDRIVE_KIND_NONE;
    switch (type) {
    // Flying types have to be listed here; a new one left out becomes ground, and so gets a ground
    // slot too.
    case DDRIVETYPE_HELI:
    case DDRIVETYPE_HELISMALL:
    case DDRIVETYPE_MIG:
    case DDRIVETYPE_F22:
    case DDRIVETYPE_STEALTHJET:
    case DDRIVETYPE_OSPREY:
    case DDRIVETYPE_STEALTH_B2:
    case DDRIVETYPE_WRENLOCK_HELI:
    case DDRIVETYPE_MURKAN_HELI:
    case DDRIVETYPE_VELKRYSJET:
    case DDRIVETYPE_DRAXMOORJET:
    case DDRIVETYPE_DRONEMIG:
    case DDRIVETYPE_DRAXMOORJET_Q1:
        return DDRIVE_KIND_AIR;
    default:
        return DDRIVE_KIND_GROUND;
    }
}

DDriveSlotClass DDriveTypeSlotClass(u32 type) {
    switch (DDriveTypeKind(type)) {
    case DDRIVE_KIND_AIR:
        return DDRIVE_SLOT_AIR;
    case DDRIVE_KIND_GROUND:
        // Only reached for ground types, so the large ones are picked out and the rest share the
        // ordinary ground class.
        switch (type) {
        case DDRIVETYPE_CONVOYTRUCK:
        case DDRIVETYPE_COMSTRUCK:
        case DDRIVETYPE_ALDRIXCAR:
        case DDRIVETYPE_DRONECEMENTMIXER:
        case DDRIVETYPE_HACKMAWCAR:
        case DDRIVETYPE_ALDRIXCAR_Q1:
            return DDRIVE_SLOT_LARGE_GROUND;
        default:
            return DDRIVE_SLOT_GROUND;
        }
    default:
        return DDRIVE_SLOT_NONE;
    }
}

namespace {
// Indexed by control number. Controls 9 to 14 have mask 0, so ANDing a pad state with them gives 0
// whatever is pressed.
const u32 kControlMasks[CONTROL_MASKS] = {0x40, 0x80, 0x1, 0x4, 0x2, 0x8, 0x8000, 0x2000,
                                          0x20, 0,    0,   0,   0,   0,   0,      0x4000};
// Several controls share a mask here (19, 21 and 23 all give 0x20), so a mask can't be turned back
// into one control number.
const u32 kControlMasks2[CONTROL_MASKS2] = {0, 0, 0, 0x40, 0x2, 0x8, 0,   0,    0,    0,    0,    0x4,
                                            0x4, 0, 0, 0, 0x2, 0x8, 0x80, 0x20, 0x40, 0x20, 0x80, 0x20};
}  // namespace

const u32* GetControlMaskTable() { return kControlMasks; }
const u32* GetControlMaskTable2() { return kControlMasks2; }
