// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11/x11_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

// Starts child programs with fork and execve, reads what they print through a pipe, and ends and
// reaps them by process id. Spawn finds the program, merges the environment and hands the process
// id and the pipe's read end to a ChildProcess. Running, Wait and Stop share reaped_: once it is
// set the id is neither signalled nor waited for again, since the system may give it to another
// process. Run chains the steps for a short-lived client: Spawn, ReadLine until nothing comes,
// then Wait.
extern char** environ;

namespace t6::x11 {

namespace {

// The test's environment with the given NAME=value entries replacing or
// adding to it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> entries;
    auto add = [&](const std::string& entry) {
        const auto equals = entry.find('=');
        if (equals != std::string::npos) entries[entry.substr(0, equals)] = entry;
    };
    // The inherited entries go in first, so that an override of the same name replaces one:
    // DISPLAY=:0 followed by DISPLAY=:5 leaves only DISPLAY=:5.
    for (char** e = environ; *e; ++e) add(*e);
    for (const std::string& entry : overrides) add(entry);
    std::vector<std::string> merged;
    for (auto& [name, entry] : entries) merged.push_back(entry);
    return merged;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// until execve. The closing null marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Where a passed descriptor lands in the child.
constexpr int kPassedFd = 3;

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const SpawnOptions& options, std::string* error) {
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls are allowed.
    const std::optional<std::filesystem::path> program = FindProgram(options.argv.front());
    if (!program) {
        if (error) *error = options.argv.front() + ": not found";
        return nullptr;
    }
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of other children, which would otherwise hold the
    // write end open and delay the end of the output. The copy dup2 makes for stdout does not
    // inherit the flag.
    if (options.pipeStdout && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    const std::string output = options.output.empty() ? std::string("/dev/null") : options.output.string();
    const std::string path = program->string();
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = MergedEnvironment(options.env);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies leaves no server, window manager or program behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // _exit skips the exit handlers and stdio buffers copied from the test. The parent sees
        // this failure as exit code 127, not as a null from Spawn.
        if (in < 0 || out < 0) ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(options.pipeStdout ? pipeFds[1] : out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // Done after the standard streams are set, because one of the descriptors copied above may
        // itself be number 3.
        if (options.passFd >= 0) ::dup2(options.passFd, kPassedFd);
        ::execve(path.c_str(), argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    // While the parent held its own write end, ReadLine would never see the end of the output.
    if (options.pipeStdout) ::close(pipeFds[1]);
    if (pid < 0) {
        if (error) *error = std::strerror(errno);
        if (options.pipeStdout) ::close(pipeFds[0]);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, options.pipeStdout ? pipeFds[0] : -1));
}

ChildProcess::~ChildProcess() {
    Stop();
    if (stdoutFd_ >= 0) ::close(stdoutFd_);
}

bool ChildProcess::Running() {
    if (reaped_) return false;
    int status = 0;
    const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so it counts as ended. The status is
    // not kept: a Wait after this returns -1.
    if (waited == pid_ || (waited < 0 && errno == ECHILD)) reaped_ = true;
    return !reaped_;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    // The polled Running also reaps, so only the SIGKILL branch has to wait.
    if (!WaitFor([this] { return !Running(); }, grace, 10ms)) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
    }
}

int ChildProcess::Wait() {
    if (reaped_) return -1;
    int status = 0;
    const pid_t waited = ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return waited == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Buffered text is served before the deadline is checked. After reading "a\nb\nc", two
        // calls return a and b without touching the pipe, and c waits for its newline or the end.
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (stdoutFd_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd fd{stdoutFd_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check ends the loop.
        if (::poll(&fd, 1, int(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(stdoutFd_, buffer, sizeof buffer);
        if (n <= 0) {
            // The end of the output: a last line without its newline.
            if (pending_.empty()) return std::nullopt;
            return std::exchange(pending_, {});
        }
        pending_.append(buffer, std::size_t(n));
    }
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    SpawnOptions options;
    options.argv = argv;
    options.env = env;
    options.pipeStdout = true;
    RunResult result;
    std::string error;
    auto child = ChildProcess::Spawn(options, &error);
    if (!child) {
        result.output = error;
        return result;
    }
    // Read to the end of its output, then collect its exit status.
    while (auto line = child->ReadLine(10s)) result.output += *line + "\n";
    result.exitCode = child->Wait();
    return result;
}

std::optional<std::filesystem::path> FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        if (::access(program.c_str(), X_OK) == 0) return std::filesystem::path(program);
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon after it, so the end is clamped to the size. For
        // "/bin:/usr" (size 9) the ends are 4 and 9, and start becomes 5, then 10, which stops the
        // loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

bool OnPath(const std::string& program) { return FindProgram(program).has_value(); }

}  // namespace t6::x11
