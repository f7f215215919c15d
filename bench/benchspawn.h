#pragma once
// Runs the benchmark's own program again with other arguments and returns
// what it wrote on standard output, so that a benchmark can run its halves
// in processes of their own, by turns (device_bench, creatures_bench).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;  // the runs get the benchmark's environment

// The output of this program run with args; false when it could not be run
// or did not exit with 0.
inline bool BenchRunSelf(const std::vector<std::string>& args, std::string* out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> words = {"bench"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    out->clear();
    char buffer[4096];
    for (ssize_t n; rc == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out->append(buffer, (size_t)n);
    close(pipeEnds[0]);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
