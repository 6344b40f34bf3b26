// SPDX-License-Identifier: GPL-3.0-or-later
// t6ctl serve as a user starts it: the URL line, the token file, a request
// through the served port, and a clean exit on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/tool_support.h"

#ifdef T6CTL_PATH

namespace t6::test {
namespace {

// t6ctl serve in the background, its standard output on a pipe.
class Server {
public:
    // Its standard error goes to `errors`.
    Server(const std::vector<std::string>& args, const std::filesystem::path& errors) {
        // When the pipe can't be made, pid_ and out_ stay -1 and the destructor has nothing to
        // clean up.
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // If the file can't be opened, the child keeps the standard error it inherited.
            if (const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); err >= 0)
                ::dup2(err, STDERR_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // execv wants a null-terminated array of char pointers. These point into the child's
            // own copy of args, which lasts until the program is replaced; if that fails, the
            // child leaves with 127 and never returns into the test code.
            std::vector<char*> argv{const_cast<char*>(T6CTL_PATH)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(T6CTL_PATH, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has just closed its write end, so a read reports end of file once the child
        // is gone instead of waiting for good.
        out_ = out[0];
    }
    ~Server() {
        // A test that stops early leaves the child running, so it is killed and reaped here. After
        // StopWith() the process id may already belong to another process and must not be
        // signalled.
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // The first line of its output, waited for up to a generous time.
    std::string FirstLine() {
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd fd{out_, POLLIN, 0};
            // The 30 seconds apply to each wait and not to the whole line. A timeout or an error
            // ends the loop with what has arrived so far.
            if (::poll(&fd, 1, 30000) <= 0) break;
            char buffer[256];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, std::size_t(n));
        }
        // A read may bring more than one line, and the rest is dropped. Without a newline, find()
        // gives npos and the whole text is returned.
        return line.substr(0, line.find('\n'));
    }

    // Its exit status after `signal`; -1 when it did not exit normally.
    int StopWith(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        // A process killed by the signal gives -1, so a status of 0 shows that the tool handled
        // the signal and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
};

// One HTTP/1.1 request over a plain socket; the whole answer.
std::string Ask(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, request.data(), request.size()) == ssize_t(request.size())) {
        char buffer[4096];
        // Reads until the server closes the connection, so it returns only for requests after
        // which the server does so. A failed connect or a short write leaves the answer empty.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return answer;
}

TEST_F(ToolTest, ServePrintsItsUrlKeepsTheTokenPrivateAndStopsCleanly) {
    struct Case {
        const char* name;
        const char* given;  // the token file's text before the start; null: no file
        int signal;
    };
    // The first case makes the tool create the token file. The second gives it a file with two
    // lines, of which only the first is the token.
    const Case cases[] = {
        {"a new token, SIGTERM", nullptr, SIGTERM},
        {"the file's token, SIGINT", "my-own-token-0123456789\nnot this line\n", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tokenFile = Temp(std::string("token_") + std::to_string(c.signal));
        // A file left by an earlier run would turn the new-token case into the other one.
        std::filesystem::remove(tokenFile);
        if (c.given) std::ofstream(tokenFile) << c.given;
        const auto errors = Temp(std::string("errors_") + std::to_string(c.signal));
        // Port 0 lets the system pick a free port, so the tests can't collide on a fixed one; the
        // printed URL is the only place to learn it.
        Server server(
            {"--port", unit_->SlavePath(), "serve", "--listen", "127.0.0.1:0", "--token-file", tokenFile.string()},
            errors);
        const std::string url = server.FirstLine();
        const std::string prefix = "http://127.0.0.1:";
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::size_t slash = url.find("/#token=");
        ASSERT_NE(slash, std::string::npos) << url;
        // The prefix is 17 characters long, so a five-digit port puts the slash at 22 and the port
        // is the five characters from 17 on. The marker "/#token=" takes 8 more, and the token
        // starts at 30.
        const int port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
        const std::string token = url.substr(slash + 8);
        if (c.given) {
            EXPECT_EQ(token, "my-own-token-0123456789");
        } else {
            // Each character of the 64-letter alphabet carries 6 bits: 22 of them give 132, while
            // 21 would give only 126.
            EXPECT_GE(token.size(), 22u) << "at least 128 bits";
            EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                      std::string::npos);
            struct stat info {};
            ASSERT_EQ(::stat(tokenFile.c_str(), &info), 0);
            // Only the owner may read or write the file; the mask leaves out the file type bits.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_EQ(ReadAll(tokenFile), token + "\n");
        }
        const std::string answer =
            Ask(port, "GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_NE(answer.find("\"connected\":true"), std::string::npos) << answer;
        // Puts the right token in the query and a wrong one in the header. The answer is ignored:
        // the request is there to tempt the server into logging either, and as the wrong token
        // begins with the right one, the search below finds both.
        Ask(port, "GET /api/v1/status?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                      token + "x\r\n\r\n");
        EXPECT_EQ(server.StopWith(c.signal), 0);
        // Read after the server has exited, so that the messages of its shutdown are searched too.
        EXPECT_EQ(ReadAll(errors).find(token), std::string::npos) << "no log line holds the token: " << ReadAll(errors);
    }
}

}  // namespace
}  // namespace t6::test

#endif
