#pragma once
// The game on the sample data folder for the benchmarks that run the whole
// program (crowd_bench, creatures_bench): a home of their own under the
// build folder, the headless backend, and the program's arguments.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "main/crowdlevel_kit.h"

// Runs the crowded level on the sample level with the crowd asked; the program's exit code.
inline int BenchRunCrowdLevel(const char* program, const CrowdLevelAsked& asked) {
    const std::string home = BM_BENCH_HOME;
    mkdir(home.c_str(), 0755);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("BRINDLEMARK_BACKEND", "headless", 1);
    static std::string words[] = {program, "PATH", BM_SAMPLE_DATA_DIR, "Level", "Sample", "NOSOUND"};
    char* argv[6];
    for (int i = 0; i < 6; ++i) argv[i] = words[i].data();
    return CrowdLevelMain(6, argv, asked);
}

// --name=N in arg: N into *value; false when arg is not that option.
inline bool BenchIntOption(const char* arg, const char* name, int* value) {
    const std::string prefix = std::string("--") + name + "=";
    if (std::string(arg).rfind(prefix, 0) != 0) return false;
    *value = std::atoi(arg + prefix.size());
    return true;
}
