#pragma once
// The drawing, drone and event-action links of the creatures folder, filled
// from CreaturesInstallHooks().
void CreaturesDrawInstallHooks();
