// SPDX-License-Identifier: GPL-3.0-or-later
// The processes of a real-window test: child programs started with their
// own environment and stopped again by their process id, and the X clients
// (xdotool, xwininfo, xprop) whose printed answers the tests read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace t6::x11 {

using namespace std::chrono_literals;

struct SpawnOptions {
    std::vector<std::string> argv;  // argv[0]: a path, or a name looked up in PATH
    std::vector<std::string> env;   // NAME=value, over the test's own environment
    std::filesystem::path output;   // stdout and stderr go here; empty: /dev/null
    bool pipeStdout = false;        // stdout to a pipe the test reads instead
    int passFd = -1;                // handed to the child as descriptor 3
};

class ChildProcess {
public:
    // Nothing when the program could not be started.
    static std::unique_ptr<ChildProcess> Spawn(const SpawnOptions& options, std::string* error);
    ~ChildProcess();  // Stop()
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the end and reaps; the exit code, or -1 for a signal.
    int Wait();
    // SIGTERM, then SIGKILL if it has not gone within the grace time.
    void Stop(std::chrono::milliseconds grace = 3000ms);
    // One line of the piped stdout, or nothing when none came within `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

private:
    ChildProcess(pid_t pid, int stdoutFd) : pid_(pid), stdoutFd_(stdoutFd) {}

    pid_t pid_;
    int stdoutFd_;
    bool reaped_ = false;
    std::string pending_;
};

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout
};

// Runs a short-lived program to its end and collects what it printed.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// The program itself: a path as it is, a name looked up in PATH.
std::optional<std::filesystem::path> FindProgram(const std::string& program);
// True when a program of this name is on the PATH.
bool OnPath(const std::string& program);

// Polls `done` until it holds or `timeout` passes; true when it held. The
// pause between polls is short, so a fast machine does not wait for it.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout, std::chrono::milliseconds pause = 20ms) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace t6::x11
