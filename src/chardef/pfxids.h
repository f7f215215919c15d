#pragma once
// The particle-effect ids: the one set by which the character definitions
// and the game name particle effects (39 ids, 39 none). The values are
// those the data stores; the game's effect table (its names and bindings)
// is indexed by them.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 PFX_COUNT = 39;
constexpr u32 PFX_NONE = PFX_COUNT;

enum PfxId : u32 {
    PFX_SMOKE = 0,
    PFX_FIRE = 1,
    PFX_FIREA = 2,
    PFX_FIREB = 3,
    PFX_TYRESMOKE = 4,
    PFX_EXHAUST = 5,
    PFX_SPARKS = 6,
    PFX_IMPACT = 7,
    PFX_DEBRIS = 8,
    PFX_SHOCKWAVE = 9,
    PFX_UNPIN = 10,
    PFX_HELIDUST = 11,
    PFX_HELIEXPLOSION1 = 12,
    PFX_HELIEXPLOSION2 = 13,
    PFX_HELIEXPLOSION3 = 14,
    PFX_CAREXPLODETYRES1 = 15,
    PFX_HELIEXPLODE = 16,
    PFX_HELIEXHAUST = 17,
    PFX_JETEXHAUST = 18,
    PFX_DUSTSAND = 19,
    PFX_CARBOOST1 = 20,
    PFX_CREATURELAND1 = 21,
    PFX_CREATURELAND2 = 22,
    PFX_GENERIC_EXPLOSION4 = 23,
    PFX_GENERIC_EXPLOSION4A = 24,
    PFX_DUSTGRASS = 25,
    PFX_DUSTMUD = 26,
    PFX_DAMAGE_SMOKE1 = 27,
    PFX_DAMAGE_SPARKS1 = 28,
    PFX_JETVORTEX1 = 29,
    PFX_JETVORTEX2 = 30,
    PFX_ENERGYPICKUP = 31,
    PFX_ENERGYPICKUPTAKEN = 32,
    PFX_FLAME_BURN = 33,
    PFX_AIRCRAFTFIRE = 34,
    PFX_AIRCRAFTSMOKE = 35,
    PFX_AFTERBURNER = 36,
    PFX_METEORITE = 37,
    PFX_HELIBLADESPARKS = 38,
};
