// physblast: the hit description's starting values (see physblast.h).
#include "game/world/records/physblast.h"

void PhysBlast::Init() {
    position = VuVec();
    velocity = VuVec();
    force = radius = damageScale = impulseScale = 1.0f;
    skipImpulse = skipDamage = nullptr;
    offset = nullptr;
    positionOverride = nullptr;
    impactType = 0;
    side = 0;
    damageMask = impulseMask = PHYSBLAST_ALL_KINDS;
    attacker = 0;
    id = PHYSBLAST_NO_ID;
    word = 0;
    flags = 0;
}
