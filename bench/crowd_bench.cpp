// The crowded level: the sample level run through the program's glue
// headless with four times its population, 64 robots fighting with their
// AI (the sample's robot and its animations, the state machine, the
// "Fighter" script on the level's path network), 32 traffic vehicles, 310
// pedestrians and 10,000 particles, with the HUD and the radar, on the
// nominal frame period. Says the frame's median and spread and its split by
// manager (crowdlevel_kit.h), the figures of the whole frame's game work:
//   tools/bench crowd [--frames=N] [--warm=N] [--robots=N] [--vehicles=N]
//                     [--pedestrians=N] [--particles=N]
#include <cstdio>

#include "benchgame.h"

int main(int argc, char** argv) {
    CrowdLevelAsked asked;
    for (int i = 1; i < argc; ++i) {
        if (BenchIntOption(argv[i], "frames", &asked.timedFrames) || BenchIntOption(argv[i], "warm", &asked.warmFrames) ||
            BenchIntOption(argv[i], "robots", &asked.robots) || BenchIntOption(argv[i], "vehicles", &asked.vehicles) ||
            BenchIntOption(argv[i], "pedestrians", &asked.pedestrians) ||
            BenchIntOption(argv[i], "particles", &asked.particles))
            continue;
        std::fprintf(stderr, "crowd_bench: %s is not an option\n", argv[i]);
        return 2;
    }
    return BenchRunCrowdLevel(argv[0], asked);
}
