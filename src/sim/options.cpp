// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/options.h"

#include <charconv>
#include <functional>
#include <map>

namespace t6::sim {

namespace {

std::optional<unsigned long long> ParseUnsigned(const std::string& text, unsigned long long max) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > max) return std::nullopt;
    return value;
}

std::optional<double> ParseProbability(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !(value >= 0.0 && value <= 1.0)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::set<std::uint8_t>> ParseCommandList(const std::string& text) {
    std::set<std::uint8_t> commands;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const auto command = ParseUnsigned(text.substr(start, comma - start), 255);
        if (!command) return std::nullopt;
        commands.insert(std::uint8_t(*command));
        start = comma + 1;
    }
    return commands;
}

}  // namespace

std::string UsageText() {
    return "usage: t6sim [options]\n"
           "A virtual T6 unit on a pseudo-terminal. The first line printed is the\n"
           "slave's path; open it as the unit's serial port, e.g. t6ctl --port PATH info.\n"
           "Runs until SIGINT, SIGTERM, SIGHUP or --hang-up-after; then --save writes the state.\n"
           "\n"
           "State:\n"
           "  --load FILE               start from a \".dat\" bank or a \".dia\" preset file\n"
           "  --save FILE               save the state on exit (\".dia\": current mode; else whole bank)\n"
           "  --slot-records 0|1        keep one system record per mode (default 1)\n"
           "  --store-permission 0|1    store permission reported to the program (default 1)\n"
           "  --still-meters            meters hold their readings instead of moving\n"
           "Line:\n"
           "  --link PATH               also make PATH a symbolic link to the slave\n"
           "  --baud N                  pace answers as a line of N baud, 8N1 (default 115200; 0: no pacing)\n"
           "  --reply-delay-us N        think time before each answer (default 1000)\n"
           "  --log FILE                log every frame (hex, direction, time); \"-\" for standard error\n"
           "Faults (for tests):\n"
           "  --never-answer            stay silent\n"
           "  --drop P                  leave out an answer with probability P\n"
           "  --corrupt P               spoil an answer's checksum with probability P\n"
           "  --refuse STATUS           refuse commands with STATUS (1..3)\n"
           "  --refuse-probability P    how often --refuse applies (default 1)\n"
           "  --hang-up-after N         close the line after N frames (answered or not)\n"
           "  --silent-after N          answer N frames (of --fault-commands), then none, the line kept open\n"
           "  --unplug-after N          answer N frames (of --fault-commands), then close the line at the next\n"
           "  --fault-commands LIST     faults apply to these commands only (e.g. 127,130)\n"
           "  --fault-limit N           at most N faulty answers\n"
           "  --random-state N          start value of the fault generator (default 1); same N, same faults\n"
           "  --help                    this text\n";
}

std::variant<ProgramOptions, UsageError> ParseOptions(const std::vector<std::string>& args) {
    ProgramOptions o;
    using Setter = std::function<std::optional<std::string>(const std::string&)>;
    auto number = [](auto& target, unsigned long long max, auto convert) -> Setter {
        return [&target, max, convert](const std::string& v) -> std::optional<std::string> {
            const auto n = ParseUnsigned(v, max);
            if (!n)
                return max == ~0ull ? std::string("expects a whole number")
                                    : "expects a whole number 0.." + std::to_string(max);
            target = convert(*n);
            return std::nullopt;
        };
    };
    auto probability = [](double& target) -> Setter {
        return [&target](const std::string& v) -> std::optional<std::string> {
            const auto p = ParseProbability(v);
            if (!p) return "expects a probability between 0 and 1";
            target = *p;
            return std::nullopt;
        };
    };
    auto path = [](std::filesystem::path& target) -> Setter {
        return [&target](const std::string& v) -> std::optional<std::string> {
            if (v.empty()) return "expects a path";
            target = v;
            return std::nullopt;
        };
    };
    const std::map<std::string, Setter> withValue = {
        {"--load", path(o.loadPath)},
        {"--save", path(o.savePath)},
        {"--log", path(o.logPath)},
        {"--link", path(o.linkPath)},
        {"--slot-records", number(o.keepsSlotRecords, 1, [](auto n) { return n != 0; })},
        {"--store-permission", number(o.storePermission, 1, [](auto n) { return std::uint8_t(n); })},
        {"--baud", number(o.baud, 4'000'000, [](auto n) { return unsigned(n); })},
        {"--reply-delay-us", number(o.replyDelay, 10'000'000, [](auto n) { return std::chrono::microseconds(n); })},
        {"--drop", probability(o.faults.dropProbability)},
        {"--corrupt", probability(o.faults.corruptProbability)},
        {"--refuse-probability", probability(o.faults.refuseProbability)},
        {"--refuse",
         [&o](const std::string& v) -> std::optional<std::string> {
             const auto n = ParseUnsigned(v, 3);
             if (!n || *n == 0) return "expects a status 1..3";
             o.faults.refuseStatus = std::uint8_t(*n);
             return std::nullopt;
         }},
        {"--hang-up-after", number(o.faults.hangUpAfter, ~0ull, [](auto n) { return std::uint64_t(n); })},
        {"--silent-after", number(o.faults.silentAfter, ~0ull, [](auto n) { return std::uint64_t(n); })},
        {"--unplug-after", number(o.faults.unplugAfter, ~0ull, [](auto n) { return std::uint64_t(n); })},
        {"--fault-limit", number(o.faults.limit, ~0ull, [](auto n) { return std::uint64_t(n); })},
        {"--random-state", number(o.faults.randomState, ~0ull, [](auto n) { return std::uint64_t(n); })},
        {"--fault-commands",
         [&o](const std::string& v) -> std::optional<std::string> {
             const auto list = ParseCommandList(v);
             if (!list) return "expects command numbers separated by commas";
             o.faults.commands = *list;
             return std::nullopt;
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--never-answer") {
            o.faults.neverAnswer = true;
        } else if (arg == "--still-meters") {
            o.stillMeters = true;
        } else if (const auto it = withValue.find(arg); it != withValue.end()) {
            if (i + 1 >= args.size()) return UsageError{arg + " needs a value"};
            if (const auto error = it->second(args[++i])) return UsageError{arg + " " + *error};
        } else {
            return UsageError{"unknown option " + arg};
        }
    }
    return o;
}

}  // namespace t6::sim
