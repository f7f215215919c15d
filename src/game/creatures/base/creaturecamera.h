#pragma once
// What the game camera reads of the player's creature each frame.
class Creature;
struct ShellCameraTarget;

// Fills the camera's record from the creature's active body, its pad's
// camera sticks, its aim target and its vehicle form; 0 without a creature.
int CreatureCameraTarget(Creature* c, ShellCameraTarget* out);
