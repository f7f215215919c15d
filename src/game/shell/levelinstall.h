#pragma once
// Fills the shell's level hooks that these modules provide (config read,
// LEVELSAVAIL resolution, the index and record queries, level set-up,
// lighting); entries already filled are kept.
void LevelListInstallHooks();
// The level data's and the level manager's entries of the shell's level
// table: each entry is filled unless something took its place already.
void LevelDataInstallHooks();
