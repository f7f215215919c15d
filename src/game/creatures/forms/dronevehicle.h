#pragma once
// Drone vehicles: a vehicle of the direct-drive table with no robot in it,
// led by an AI body and character of its own (the DroneVehicle record of
// creatureform.h, which also has the helpers the steps below use). The
// creature manager keeps them in a pool and a list (its CreateDrone,
// UpdateDrones and ReleaseDrones, written here); the mission module that
// spawns a drone sets its mode: follow the player, drive to a target point
// or run along a spline, with bursts of fire at the player, a chase speed
// that keeps pace on a race, and a jump back onto its path when it has been
// stuck out of the player's sight.
//
// The frame: every drone's AI step, the spacing of the first 32, every
// drone's drive step (a wrecked, switched-off vehicle marks its drone
// finished), then the finished drones are released and freed.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct DroneVehicle;

constexpr f32 DRONE_BODY_RADIUS = 8.0f;
constexpr f32 DRONE_MOVE_RADIUS = 5.0f;
constexpr f32 DRONE_BURST_KEEP = 20.0f;     // the distance kept from the player during a burst
constexpr f32 DRONE_COOLDOWN_KEEP = 200.0f; // and during a fire cooldown
constexpr f32 DRONE_LOOK_AHEAD = 35.0f;
constexpr f32 DRONE_DRIVE_SPEED = 100.0f;
constexpr f32 DRONE_AIR_TOP_SPEED = 150.0f;
constexpr f32 DRONE_RESPAWN_RANGE_SQ = 90000.0f;  // not put back within 300 of the player
constexpr s32 DRONE_SPACED = 32;

// A cleared record made into a drone with a vehicle of the drive type
// armed by the weapon set-up index (-1 none); its vehicle stays -1 when the
// table had no room. slot is its index in the pool.
DroneVehicle* DroneVehicleInit(DroneVehicle* d, s32 driveType, s32 weaponType, s32 slot);
void DroneAiStep(DroneVehicle* d);
void DroneDriveStep(DroneVehicle* d);
void DroneStuckCheck(DroneVehicle* d, const VuVec& vehiclePosition);
void DroneRelease(DroneVehicle* d);
