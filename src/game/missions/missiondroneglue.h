#pragma once
// The drone spawner's drones are the creature manager's drone vehicles:
// this fills the spawner's table with them (missiondroneglue.cpp).

// Fills g_missionDroneHooks; called by MissionsInstallHooks.
void MissionDroneGlueInstall();
