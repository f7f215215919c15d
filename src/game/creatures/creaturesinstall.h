#pragma once
// The creatures folder's part of the program's start-up.

// Fills the shell's table of the creatures folder (game/shell/creatureshooks.h)
// and the physics-object owner rows of the creatures' bodies with what this
// folder provides. Called once from the program's glue, before GameMain.
void CreaturesInstallHooks();

class Creature;
struct VuVec;
// What the ground vehicles ask of a creature (the shell's ramPush and
// holdValue): a ram's push, taken only by the player on foot, with no knock
// flag for a second; and how long it has held what it holds (0 none).
void CreatureRamPush(Creature* c, const VuVec* velocity);
float CreatureHoldValue(Creature* c);
