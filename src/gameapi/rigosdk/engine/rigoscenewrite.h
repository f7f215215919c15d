#pragma once
// The physics block's writer: a block as a converter writes it into a scene
// image (pointer words as (slot, target) offsets for the image's fix-up
// table), from bodies, geoms and placements given in code. The sample data,
// tests and fuzz seeds use it.
#include <string>
#include <utility>
#include <vector>

#include "gameapi/rigosdk/engine/rigosceneload.h"

struct RigoPhysicsBody {
    std::string name;
    u8 flags = RIGO_BODY_ADD;
    f32 mass = 0.0f;
    s16 special = -1;
    s16 placement = -1;
};

struct RigoPhysicsDesc {
    s32 version = 15;
    std::vector<RigoPhysicsBody> bodies;
    std::vector<RigoGeomRecord> geoms;  // owner -1: the static world
    std::vector<VuMtx> placements;
};

struct RigoPhysicsBytes {
    std::vector<u8> bytes;
    std::vector<std::pair<u32, u32>> slots;  // pointer slot, its target
};

RigoPhysicsBytes RigoPhysicsBlockWrite(const RigoPhysicsDesc& desc);
