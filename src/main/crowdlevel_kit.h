#pragma once
// The level the command line starts (the sample level in the benches), run
// through the program's own glue headless and filled, on its first frame,
// with a crowd: robots of the player's character fighting with the level's
// "Fighter" AI script, traffic vehicles, pedestrians on the footpaths and
// live particles. Every later frame keeps the crowd up (robots' energy, the
// pedestrians who walked out of range, the emitters) outside the timed
// part, and after the warm-up frames each frame is timed whole and split by
// manager (crowdlevel_kit.cpp says how). At the end the figures are said on
// standard output; the run fails when the crowd did not gather.
struct CrowdLevelAsked {
    int robots = 64;        // AI robots, half on each side, besides the player
    int vehicles = 32;      // traffic vehicles alive at once (below 0: the level's own)
    int pedestrians = 310;  // pedestrians alive (the pool holds 310; 0: the level's own)
    int particles = 10000;  // live particles, in emitters of 500
    int warmFrames = 150;   // level frames before timing
    int timedFrames = 300;
};

// Runs the program on argv (its own arguments: PATH, Level, NOSOUND...)
// with the crowd; the exit code is the program's, or 1 when the crowd fell
// short of what was asked (the report says by how much).
int CrowdLevelMain(int argc, char** argv, const CrowdLevelAsked& asked);
