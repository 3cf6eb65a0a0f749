#pragma once

// Runs one case of a benchmark in a process of its own (the benchmark
// program again, with the case's arguments), so that each case's peak
// memory is its own: what the case printed, whether it succeeded, its peak
// memory, its CPU time and its wall time.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace zolvane::bench {

struct ChildCase {
    std::string output;          // the first lines the case printed
    bool ok = false;             // it printed and exited with 0
    bool exitedCleanly = false;  // it exited with 0, printing or not
    long peakKiB = 0;
    double cpuSeconds = 0;  // user + system time
    double wallSeconds = 0;
};

inline ChildCase RunChildCase(const char* self, const std::vector<std::string>& args) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) std::abort();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::close(pipefd[0]);
        std::vector<char*> argv = {const_cast<char*>(self)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self, argv.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    ChildCase c;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(pipefd[0], buffer, sizeof buffer)) > 0)
        if (c.output.size() < 255) c.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipefd[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    c.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    c.ok = !c.output.empty() && c.exitedCleanly;
    c.peakKiB = usage.ru_maxrss;
    c.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return c;
}

}  // namespace zolvane::bench
