// launch.cpp: times start-ups: runs a program that prints "first-frame-ns T peak-rss-kb K" and
// prints the time from just before its exec to T, and K. Runs it RUNS times; one line per run.
//   bench_launch RUNS PROGRAM [ARGS...]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {
long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    for (int run = 0; run < runs; ++run) {
        int out[2];
        if (pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t pid = 0;
        const long long before = monotonicNs();
        if (posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
            std::perror(argv[2]);
            return 1;
        }
        close(out[1]);
        std::string text;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        long long frame = 0;
        long rss = 0;
        if (std::sscanf(text.c_str(), "first-frame-ns %lld peak-rss-kb %ld", &frame, &rss) != 2) {
            std::fprintf(stderr, "%s printed no first frame\n", argv[2]);
            return 1;
        }
        std::printf("startup-ms %.2f peak-rss-kb %ld\n", double(frame - before) / 1e6, rss);
    }
    return 0;
}
