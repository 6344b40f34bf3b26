#include "x11/x11_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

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
    for (char** e = environ; *e; ++e) add(*e);
    for (const std::string& entry : overrides) add(entry);
    std::vector<std::string> merged;
    for (auto& [name, entry] : entries) merged.push_back(entry);
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The descriptor the child's descriptor 3 comes from during the spawn; high
// enough not to meet the descriptors the file actions set up.
constexpr int kPassedFd = 3;

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const SpawnOptions& options, std::string* error) {
    int pipeFds[2] = {-1, -1};
    if (options.pipeStdout && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = options.output.empty() ? std::string("/dev/null") : options.output.string();
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.pipeStdout) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (options.passFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.passFd, kPassedFd);

    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = MergedEnvironment(options.env);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);
    pid_t pid = -1;
    const int result = ::posix_spawnp(&pid, argv.front().c_str(), &actions, nullptr, argvPointers.data(),
                                      envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (options.pipeStdout) ::close(pipeFds[1]);
    if (result != 0) {
        if (error) *error = argv.front() + ": " + std::strerror(result);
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
    if (waited == pid_ || (waited < 0 && errno == ECHILD)) reaped_ = true;
    return !reaped_;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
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
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (stdoutFd_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd fd{stdoutFd_, POLLIN, 0};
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

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace t6::x11
