#pragma once
// The direct-drive types: the 53 kinds of machine a DDVehicle can be, by the
// names that configuration blocks and mission scripts use, with what each is
// (ground or air) and the class of slot the direct-drive module keeps for it.
// Also the two constant tables of pad-button masks by control number that
// the shell, the camera and mission scripts test or inject.
#include "vx2api/vxcore/vxtypes.h"

enum DDriveType : u32 {
    DDRIVETYPE_INVALID = 0,
    DDRIVETYPE_POLICECAR,
    DDRIVETYPE_BUS,
    DDRIVETYPE_TAXI,
    DDRIVETYPE_AMBULANCE,
    DDRIVETYPE_VAN,
    DDRIVETYPE_SPORTSCAR,
    DDRIVETYPE_SALOON,
    DDRIVETYPE_SALOON2,
    DDRIVETYPE_PICKUP,
    DDRIVETYPE_JEEP,
    DDRIVETYPE_HUMVEE,
    DDRIVETYPE_CONVOYTRUCK,
    DDRIVETYPE_SHILKA,
    DDRIVETYPE_SAMSITE,
    DDRIVETYPE_SAMSITE_STATIC,
    DDRIVETYPE_ARTILERY,
    DDRIVETYPE_ARTILERY_STATIC,
    DDRIVETYPE_COMSTRUCK,
    DDRIVETYPE_HELI,
    DDRIVETYPE_HELISMALL,
    DDRIVETYPE_MIG,
    DDRIVETYPE_F22,
    DDRIVETYPE_STEALTHJET,
    DDRIVETYPE_OSPREY,
    DDRIVETYPE_STEALTH_B2,
    DDRIVETYPE_WEXBOLTCAR,
    DDRIVETYPE_WEXBOLTCAR_09,
    DDRIVETYPE_SENTRAXCAR,
    DDRIVETYPE_ALDRIXCAR,
    DDRIVETYPE_DRONECAR,
    DDRIVETYPE_WRENLOCK_TURRET,
    DDRIVETYPE_WRENLOCK_HELI,
    DDRIVETYPE_MURKAN_HELI,
    DDRIVETYPE_DRONEFORKLIFT,
    DDRIVETYPE_DRONECEMENTMIXER,
    DDRIVETYPE_TAMBERCAR,
    DDRIVETYPE_HACKMAWCAR,
    DDRIVETYPE_VELKRYSJET,
    DDRIVETYPE_CORVATHCAR,
    DDRIVETYPE_DRAXMOORJET,
    DDRIVETYPE_GRUNDELCAR,
    DDRIVETYPE_DRONEMIG,
    DDRIVETYPE_AAGUN_ROCKETS,
    DDRIVETYPE_AAGUN_LASER,
    DDRIVETYPE_AAGUN_BULLITS,
    DDRIVETYPE_DRONEARMOURCAR,
    DDRIVETYPE_DRONEPICKUP,
    DDRIVETYPE_DRONETOWTRUCK,
    DDRIVETYPE_WARD9SUV,
    DDRIVETYPE_WARD9DRONE,
    DDRIVETYPE_ALDRIXCAR_Q1,
    DDRIVETYPE_DRAXMOORJET_Q1,
    DDRIVETYPE_COUNT  // 53
};

// The names by index, and a null entry after them.
extern const char* const g_dDriveTypeNames[DDRIVETYPE_COUNT + 1];

// The index of the name, without regard to case; DDRIVETYPE_INVALID for
// none (an empty or null name too).
u32 DDriveTypeFromName(const char* name);

enum DDriveKind : u8 { DDRIVE_KIND_NONE = 0, DDRIVE_KIND_GROUND, DDRIVE_KIND_AIR };
// The slot classes of the direct-drive module, in rising order of capacity.
enum DDriveSlotClass : u8 {
    DDRIVE_SLOT_AIR = 0,
    DDRIVE_SLOT_GROUND,
    DDRIVE_SLOT_LARGE_GROUND,
    DDRIVE_SLOT_CLASSES,
    DDRIVE_SLOT_NONE = 0xFF
};

// Of a type outside 1 .. 52: none.
DDriveKind DDriveTypeKind(u32 type);
DDriveSlotClass DDriveTypeSlotClass(u32 type);
inline bool DDriveTypeIsAir(u32 type) { return DDriveTypeKind(type) == DDRIVE_KIND_AIR; }
inline bool DDriveTypeIsGround(u32 type) { return DDriveTypeKind(type) == DDRIVE_KIND_GROUND; }

// The pad-button masks by control number: 16 and 24 entries.
constexpr int CONTROL_MASKS = 16;
constexpr int CONTROL_MASKS2 = 24;
const u32* GetControlMaskTable();
const u32* GetControlMaskTable2();
