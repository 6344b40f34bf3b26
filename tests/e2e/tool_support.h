// SPDX-License-Identifier: GPL-3.0-or-later
// Running the built t6ctl as a user would, against the virtual unit.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "e2e/e2e_support.h"

#ifdef T6CTL_PATH

namespace t6::test {

struct Outcome {
    int exit = -1;
    std::string out, err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs t6ctl with the arguments (none of which holds a quote) and `input`
// on its standard input, stdout and stderr captured apart.
inline Outcome RunTool(const std::vector<std::string>& args, const std::string& input = {}) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto in = dir / ("t6ctl_in_" + std::to_string(::getpid()));
    const auto out = dir / ("t6ctl_out_" + std::to_string(::getpid()));
    const auto err = dir / ("t6ctl_err_" + std::to_string(::getpid()));
    std::ofstream(in, std::ios::binary) << input;
    std::string command = std::string("'") + T6CTL_PATH + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " <'" + in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

class ToolTest : public EndToEndTest {
protected:
    void SetUp() override { unit_ = &AddUnit(DistinctUnitState()); }
    Outcome Online(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--port", unit_->SlavePath()});
        return RunTool(args, input);
    }
    std::filesystem::path Temp(const std::string& name) {
        auto path = std::filesystem::temp_directory_path() / ("t6_e2e_" + std::to_string(::getpid()) + "_" + name);
        made_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const auto& path : made_) std::filesystem::remove(path);
        EndToEndTest::TearDown();
    }

    sim::VirtualUnit* unit_ = nullptr;
    std::vector<std::filesystem::path> made_;
};

}  // namespace t6::test

#endif
