// The crowded level (crowdlevel_kit.h) in the test build, for tools/test
// --crowd N: the sample level with 64 robots fighting, 32 traffic vehicles,
// 310 pedestrians and 10,000 particles, N frames timed after the warm-up.
//   brindlemark_crowdlevel N GAME_ARGS...
#include <cstdio>
#include <cstdlib>

#include "main/crowdlevel_kit.h"

int main(int argc, char** argv) {
    CrowdLevelAsked asked;
    char* end = nullptr;
    const long frames = argc > 1 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc < 2 || !end || *end || frames < 1) {
        std::fprintf(stderr, "usage: brindlemark_crowdlevel FRAMES GAME_ARGS...\n");
        return 2;
    }
    asked.timedFrames = (int)frames;
    argv[1] = argv[0];  // the game's arguments follow
    return CrowdLevelMain(argc - 1, argv + 1, asked);
}
