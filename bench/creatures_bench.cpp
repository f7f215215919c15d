// Real creatures: the sample level run through the program's glue headless
// (crowdlevel_kit.h) with 64 robots of the sample's robot character, its
// animations, the creature state machine and the level's "Fighter" AI on
// the level's path network, half on each side, fighting; and the same level
// without them. The two runs go by turns, each in a process of its own, in
// rounds of with, without, without, with (--rounds=N, 3 by default), so
// that both see the same load on a shared machine. Says the medians over
// the rounds of: the whole frame with and without the robots, the
// creature manager's passes (process, draw, display) with them, and the
// physics step (the scene manager's mark, with every thing's pre- and
// post-step), and from them the frame's cost per robot and the creature
// manager's own cost per creature.
//   tools/bench creatures [--rounds=N] [--frames=N]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "benchgame.h"
#include "benchspawn.h"

namespace {

constexpr int kRobots = 64;

struct Run {
    double frameMs = 0.0;    // median
    double creatureMs = 0.0;  // the creature manager's passes, a frame
    double physicsMs = 0.0;
    int robots = 0;
};

bool Parse(const std::string& text, Run* r) {
    std::istringstream in(text);
    std::string line;
    bool frame = false;
    while (std::getline(in, line)) {
        double ms = 0.0, share = 0.0;
        char name[256] = {};
        const char* median = std::strstr(line.c_str(), "frame median ");
        if (median && std::sscanf(median, "frame median %lf", &r->frameMs) == 1) frame = true;
        if (std::sscanf(line.c_str(), "crowdlevel: %lf ms %lf%% %255[^\n]", &ms, &share, name) == 3) {
            const std::string n = name;
            if (n.rfind("QL_CHARACTERMANAGER", 0) == 0) r->creatureMs += ms;
            if (n.rfind("QL_SCENEMANAGER", 0) == 0) r->physicsMs += ms;
        }
        const char* made = std::strstr(line.c_str(), "asked, ");
        if (made && line.find("robots") != std::string::npos) std::sscanf(made, "asked, %d made", &r->robots);
    }
    return frame;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, frames = 300, child = -1;
    for (int i = 1; i < argc; ++i) {
        if (BenchIntOption(argv[i], "rounds", &rounds) || BenchIntOption(argv[i], "frames", &frames) ||
            BenchIntOption(argv[i], "child", &child))
            continue;
        std::fprintf(stderr, "creatures_bench: %s is not an option\n", argv[i]);
        return 2;
    }
    if (child >= 0) {
        CrowdLevelAsked asked;
        asked.robots = child;
        asked.vehicles = -1;  // the level's own traffic and crowd
        asked.pedestrians = 0;
        asked.particles = 0;
        asked.timedFrames = frames;
        return BenchRunCrowdLevel(argv[0], asked);
    }
    if (rounds < 1 || frames < 1) return std::fprintf(stderr, "creatures_bench: rounds and frames above 0\n"), 2;
    std::vector<double> with, without, perRobot, managerPerCreature, creatures, physics;
    for (int round = 0; round < rounds; ++round) {
        Run runs[4];
        const int order[4] = {kRobots, 0, 0, kRobots};
        for (int k = 0; k < 4; ++k) {
            std::string text;
            if (!BenchRunSelf({"--child=" + std::to_string(order[k]), "--frames=" + std::to_string(frames)}, &text) ||
                !Parse(text, &runs[k])) {
                std::fprintf(stderr, "creatures_bench: a run with %d robots failed:\n%s", order[k], text.c_str());
                return 1;
            }
        }
        const double w = 0.5 * (runs[0].frameMs + runs[3].frameMs), wo = 0.5 * (runs[1].frameMs + runs[2].frameMs);
        const double c = 0.5 * (runs[0].creatureMs + runs[3].creatureMs);
        with.push_back(w), without.push_back(wo), creatures.push_back(c);
        physics.push_back(0.5 * (runs[0].physicsMs + runs[3].physicsMs));
        perRobot.push_back(1000.0 * (w - wo) / kRobots);
        managerPerCreature.push_back(1000.0 * c / (kRobots + 1));
        std::printf("round %d: frame %.3f ms with %d robots, %.3f ms without; creature manager %.3f ms\n", round + 1, w,
                    runs[0].robots, wo, c);
    }
    std::printf("\ncreatures: medians of %d rounds, %d frames a run\n", rounds, frames);
    std::printf("  frame with %d robots fighting   %8.3f ms\n", kRobots, Median(with));
    std::printf("  frame without them              %8.3f ms\n", Median(without));
    std::printf("  the frame's cost per robot      %8.2f us\n", Median(perRobot));
    std::printf("  creature manager's passes       %8.3f ms (%d creatures with the player)\n", Median(creatures),
                kRobots + 1);
    std::printf("  creature manager per creature   %8.2f us\n", Median(managerPerCreature));
    std::printf("  physics step with the robots    %8.3f ms\n", Median(physics));
    return 0;
}
