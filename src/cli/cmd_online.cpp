// Online commands: t6ctl connects as the program does (the ports given with
// --port, else every serial port and USB bridge of the machine), runs the
// synchronisation, then does its one job and disconnects.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <unistd.h>

#include "cli/commands.h"
#include "fields/field_table.h"
#include "link/discovery.h"
#include "link/usb_discovery.h"
#include "model/fixed_text.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"

namespace t6::cli {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Longest wait for one step after the connection stands (a whole-bank read
// with its 21 one-second pauses, or a bank write with its 4-second pauses).
constexpr auto kStepTimeout = 180s;

// The UI of the tool: boxes as lines on stderr, a progress bar on stderr
// when it is a terminal, and counters the commands wait on.
class ConsoleUi final : public UiServices {
public:
    ConsoleUi() : terminal_(::isatty(STDERR_FILENO) == 1) {}

    BoxAnswer MessageBox(const std::string& text, const std::string&, BoxIcon, BoxButtons) override {
        Print(text);
        return BoxAnswer::Ok;
    }
    void NotifyBox(const std::string& text, const std::string&, BoxIcon) override { Print(text); }
    void ShowProgress(ProgressFace face, int steps, std::function<bool()>) override {
        std::lock_guard lock(mutex_);
        total_ = face == ProgressFace::Counted ? steps : 0;
        if (total_ > 0) DrawBar(0);
    }
    void SetProgress(int position) override {
        std::lock_guard lock(mutex_);
        if (total_ <= 0) return;
        DrawBar(position);
        if (position >= total_) EndBar();
    }
    void HideProgress() override {
        std::lock_guard lock(mutex_);
        EndBar();
    }
    void UpdateStatus(bool) override {}
    void ShowCurrentPage() override { ++imageArrivals; }
    void SystemRecordArrived() override { ++systemArrivals; }
    void RefreshSystemPage() override {}
    void MetersArrived(int pollCommand) override { onMeters(pollCommand); }
    void SaveWholeBank() override {
        ++bankArrivals;
        if (onBank) onBank();
    }

    int imageArrivals = 0, systemArrivals = 0, bankArrivals = 0;
    std::function<void()> onBank;
    std::function<void(int)> onMeters = [](int) {};

private:
    void Print(const std::string& text) {
        std::lock_guard lock(mutex_);
        EndBar();
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void DrawBar(int position) {
        if (!terminal_) return;
        constexpr int kWidth = 40;
        const int filled = total_ > 0 ? position * kWidth / total_ : 0;
        std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(std::size_t(filled), '#').c_str(),
                     std::string(std::size_t(kWidth - filled), ' ').c_str(), position, total_);
        std::fflush(stderr);
        barShown_ = true;
    }
    void EndBar() {
        if (barShown_) std::fprintf(stderr, "\n");
        barShown_ = false;
        total_ = 0;
    }

    const bool terminal_;
    std::mutex mutex_;
    int total_ = 0;
    bool barShown_ = false;
};

std::vector<CandidateSource> Sources(const GlobalOptions& options) {
    std::vector<CandidateSource> sources;
    if (!options.ports.empty()) {
        sources.push_back(SerialCandidateSource(options.ports, false));
        return sources;
    }
    sources.push_back(SerialCandidateSource({}, true));
    sources.push_back(UsbCandidateSource());
    return sources;
}

// One connection for the length of a command.
class Session {
public:
    explicit Session(const GlobalOptions& options) {
        LoadDefaults();
        ResetFrameBuffers();
        ResetMeterState();
        connection_ = std::make_unique<Connection>(ui, Sources(options));
    }
    ~Session() {
        if (connection_->Connected()) connection_->Disconnect();
    }

    // Searches, connects and reads the unit's settings. False (the reason
    // already on stderr) when no unit answered or the link failed.
    bool Connect() {
        connection_->ConnectToggle();
        return RunUntil([&] { return ui.imageArrivals > 0 && !TheSendQueue().HasItems(); }, kStepTimeout);
    }

    // Handles posted messages until `done` holds. False when the link is
    // lost (the reason on stderr) or the time is up (said on stderr unless
    // the caller explains it itself).
    bool RunUntil(const std::function<bool()>& done, Clock::duration timeout, bool reportTimeout = true) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            connection_->ProcessPending();
            if (!connection_->Connected()) return false;
            if (done()) {
                // A link that gives up posts its failure before it clears the
                // frame in flight, so a frame that seems answered may have
                // been given up: the failure is waiting among the messages.
                connection_->ProcessPending();
                return connection_->Connected();
            }
            if (Clock::now() >= deadline) {
                if (reportTimeout) Fail("the unit did not finish in time");
                return false;
            }
            connection_->WaitAndProcess(5ms);
        }
    }

    // Waits until the frames queued so far have gone out and been answered.
    bool Drain() {
        return RunUntil(
            [] {
                std::lock_guard lock(LinkLock());
                const std::uint8_t inFlight = FrameCommand(ChangeFrame());
                return !TheSendQueue().HasItems() && !TheProtocolState().transferBusy &&
                       inFlight != kCmdWriteImages && inFlight != kCmdWriteSystem;
            },
            kStepTimeout);
    }

    Connection& connection() { return *connection_; }
    FileContext Files() { return connection_->Files(); }

    ConsoleUi ui;

private:
    std::unique_ptr<Connection> connection_;
};

std::optional<unsigned> ParseNumber(const std::string& text, unsigned maximum) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    unsigned value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + unsigned(ch - '0');
    }
    if (value > maximum) return std::nullopt;
    return value;
}

// More meter lines than anyone waits for: about an hour at the poll rate.
constexpr unsigned kMostMeterLines = 100000;

std::string ModeLabel(int number) {
    // Modes 17..21 are the F modes.
    return number > 16 ? "F" + std::to_string(number - 16) : std::to_string(number);
}

// The usage reason for a name that is no field: the closest names.
std::string UnknownFieldReason(const std::string& name) {
    std::string line = "no field \"" + name + "\"; close names:";
    for (const std::string& close : CloseFieldNames(name)) line += " " + close;
    return line + "; t6ctl fields lists them all";
}

}  // namespace

int RunFields(const GlobalOptions&, Arguments arguments) {
    if (!arguments.empty()) return kExitUsage;
    for (const FieldInfo& field : AllFields()) {
        std::printf("%s%s\n", field.name.c_str(), field.width == 2 ? "  (u16)" : "");
    }
    return kExitOk;
}

int RunInfo(const GlobalOptions& options, Arguments arguments) {
    if (!arguments.empty()) return kExitUsage;
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Connection& c = session.connection();
    std::lock_guard lock(LinkLock());
    const Model& m = TheModel();
    const Link link = c.ActiveLink();
    std::printf("port: %s\n", c.Target(link).c_str());
    std::printf("mode: %s %s\n", ModeLabel(m.system.presetNumber).c_str(),
                Printable(ReadFixedText(m.image.presetName)).c_str());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        std::printf("slot %2d: %s\n", slot, Printable(ReadFixedText(m.bank.slots[std::size_t(slot - 1)].presetName)).c_str());
    }
    std::printf("unitSlotRecords: %d\n", TheProtocolState().unitSlotRecords.load());
    std::printf("store permission: %d\n", TheProtocolState().unitInfo.load());
    return kExitOk;
}

int RunPull(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    const std::filesystem::path chosen(arguments[0]);
    if (const PresetError error = SavePreset(chosen, session.Files()); error != PresetError::None)
        return FileFailure(PresetSavePath(chosen), error);
    std::printf("%s\n", PresetSavePath(chosen).c_str());
    return kExitOk;
}

int RunPush(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    // A bank read as a single preset is 2778 bytes of its first modes: the
    // unit would be sent nonsense for every setting.
    if (IsBankFileName(arguments[0])) return Fail(arguments[0] + ": a bank file; push-bank writes a whole bank");
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    if (const PresetError error = LoadPreset(arguments[0], session.Files()); error != PresetError::None)
        return FileFailure(arguments[0], error);
    return session.Drain() ? kExitOk : kExitFailure;
}

int RunPullBank(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    const std::filesystem::path chosen(arguments[0]);
    PresetError saved = PresetError::None;
    session.ui.onBank = [&] { saved = SaveBank(chosen, session.Files()); };
    session.connection().DeviceCommand(kCmdReadImages, 1);
    if (!session.RunUntil([&] { return session.ui.bankArrivals > 0; }, kStepTimeout)) return kExitFailure;
    if (saved != PresetError::None) return FileFailure(BankSavePath(chosen), saved);
    std::printf("%s\n", BankSavePath(chosen).c_str());
    return kExitOk;
}

int RunPushBank(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    if (!IsBankPath(arguments[0])) return Fail(arguments[0] + ": a bank file's name contains \".dat\"");
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    if (const PresetError error = LoadBank(arguments[0], session.Files()); error != PresetError::None)
        return FileFailure(arguments[0], error);
    return session.Drain() ? kExitOk : kExitFailure;
}

int RunGet(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    const FieldInfo* field = FindField(arguments[0]);
    if (!field) return BadUsage(UnknownFieldReason(arguments[0]));
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    std::lock_guard lock(LinkLock());
    std::printf("%u\n", ReadField(*field, TheModel().image, TheModel().system));
    return kExitOk;
}

int RunSet(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 2) return kExitUsage;
    const FieldInfo* field = FindField(arguments[0]);
    if (!field) return BadUsage(UnknownFieldReason(arguments[0]));
    const auto value = ParseNumber(arguments[1], FieldMaximum(*field));
    if (!value) return BadUsage(field->name + " takes a whole number 0.." + std::to_string(FieldMaximum(*field)));
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Model& m = TheModel();
    {
        std::lock_guard lock(LinkLock());
        // The change detector compares only the output set in use; a write
        // to another set would wait for a frame that never comes.
        if (const auto set = OutputSetOf(*field); set && *set != EffectiveOutputSet() - 1) {
            return Fail("outputSets[" + std::to_string(*set) + "] is not the output set in use (outputSets[" +
                        std::to_string(EffectiveOutputSet() - 1) + "], outputMode " + std::to_string(m.image.outputMode) +
                        "); the unit is sent only that one");
        }
        WriteField(*field, *value, m.image, m.system);
    }
    // The change detector takes the field into the sent copy when it builds
    // the frame; the frame is answered once the link has moved past it.
    std::optional<FrameRecord> edit;
    const bool taken = session.RunUntil(
        [&] {
            std::lock_guard lock(LinkLock());
            if (ReadField(*field, m.sentImage, m.sentSystem) != *value) return false;
            edit = ChangeFrame();
            return true;
        },
        3s, false);
    if (!taken) {
        if (session.connection().Connected()) {
            std::fprintf(stderr, "t6ctl: %s is not one of the settings the unit is sent\n", field->name.c_str());
        }
        return kExitFailure;
    }
    const bool answered = session.RunUntil(
        [&] {
            std::lock_guard lock(LinkLock());
            return !std::equal(edit->bytes.begin(), edit->bytes.begin() + 8, ChangeFrame().bytes.begin());
        },
        kStepTimeout);
    return answered ? kExitOk : kExitFailure;
}

int RunRecall(const GlobalOptions& options, Arguments arguments) {
    if (arguments.size() != 1) return kExitUsage;
    const auto mode = ParseNumber(arguments[0], kSlotCount);
    if (!mode || *mode == 0) return BadUsage("the mode is a number 1.." + std::to_string(kSlotCount));
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    Connection& c = session.connection();
    const int images = session.ui.imageArrivals, systems = session.ui.systemArrivals;
    c.DeviceCommand(kCmdRecallMode, int(*mode));
    c.DeviceCommand(kCmdReadSystem, 0);
    if (!session.RunUntil([&] { return session.ui.imageArrivals > images && session.ui.systemArrivals > systems; },
                          kStepTimeout))
        return kExitFailure;
    std::lock_guard lock(LinkLock());
    std::printf("%s %s\n", ModeLabel(TheModel().system.presetNumber).c_str(),
                Printable(ReadFixedText(TheModel().image.presetName)).c_str());
    return kExitOk;
}

int RunMeters(const GlobalOptions& options, Arguments arguments) {
    unsigned count = 10;
    if (arguments.size() == 2 && arguments[0] == "--count") {
        const auto parsed = ParseNumber(arguments[1], kMostMeterLines);
        if (!parsed || *parsed == 0) return BadUsage("--count takes a whole number 1.." + std::to_string(kMostMeterLines));
        count = *parsed;
    } else if (!arguments.empty()) {
        return kExitUsage;
    }
    Session session(options);
    // The unit's meter answers are reported while the system page shows.
    TheModel().view.currentPage = kTabSystem;
    if (!session.Connect()) return kExitFailure;
    unsigned printed = 0;
    session.ui.onMeters = [&](int pollCommand) {
        const LevelMeterState& meters = TheMeterState();
        const std::size_t first = pollCommand == kCmdMeterLevels ? 0 : kMeterCount;
        std::string line = pollCommand == kCmdMeterLevels ? "levels:  " : "limiters:";
        for (std::size_t i = 0; i < kMeterCount; ++i) line += " " + std::to_string(meters.meters[first + i].load());
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        ++printed;
    };
    return session.RunUntil([&] { return printed >= count; }, kStepTimeout) ? kExitOk : kExitFailure;
}

int EditOnUnit(const GlobalOptions& options, const std::function<UnitEdit()>& edit,
               const std::function<bool()>& allSent) {
    Session session(options);
    if (!session.Connect()) return kExitFailure;
    UnitEdit outcome;
    {
        std::lock_guard lock(LinkLock());
        outcome = edit();
    }
    if (outcome.status != kExitOk || !outcome.changed) return outcome.status;
    // As for set: the last changed byte is in the sent copy once its frame is
    // built, and that frame is answered once the link has moved past it.
    std::optional<FrameRecord> last;
    const bool taken = session.RunUntil(
        [&] {
            std::lock_guard lock(LinkLock());
            if (!allSent()) return false;
            last = ChangeFrame();
            return true;
        },
        kStepTimeout);
    if (!taken) return kExitFailure;
    const bool answered = session.RunUntil(
        [&] {
            std::lock_guard lock(LinkLock());
            return !std::equal(last->bytes.begin(), last->bytes.begin() + 8, ChangeFrame().bytes.begin());
        },
        kStepTimeout);
    return answered ? kExitOk : kExitFailure;
}

}  // namespace t6::cli
