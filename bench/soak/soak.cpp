// SPDX-License-Identifier: GPL-3.0-or-later
// A soak of the whole sending road: the program's connection and serial
// link against the virtual unit on a pseudo-terminal, the unit dropping
// answers, spoiling their checksums and refusing settings at a given rate,
// and now and then hanging up (the unit then comes back on a new port, as a
// replugged bridge does).
//
// Meanwhile random edits go into the image the way the pages make them:
// every field the change detector sends, each within its page's range, the
// link switches (SYNC) with their copies, and the output mode. A pair that is
// linked is edited on its left side only, as the pages do, except the right
// output channel's own mute and delay. After a lost link the program
// connects again, reads the unit and then sends what the unit had not been
// told yet (including what was edited while the link was down), as a user
// who answers "send my changes" gets it.
//
// At the end every link is switched off by the pages' rule, the program
// waits until the unit has confirmed everything, and the unit's image and
// system record must equal the program's byte for byte.
//
//   t6soak [--seconds N] [--faults P] [--series N] [--racy-switches]
// --racy-switches makes SYNC and output-mode switches without waiting for
// the detector to catch up: the unit must end up with the program's state
// in whatever order the detector meets them.
// Exit status 0 when nothing was lost, 1 when the records differ.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fields/field_table.h"
#include "link/discovery.h"
#include "model/model.h"
#include "protocol/change.h"
#include "protocol/connection.h"
#include "protocol/frame.h"
#include "protocol/link_lock.h"
#include "protocol/parser.h"
#include "protocol/protocol_state.h"
#include "protocol/send_queue.h"
#include "protocol/ui_services.h"
#include "sim/virtual_unit.h"
#include "../support/quiet_ui.h"

namespace t6 {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Settings {
    double seconds = 60;
    double faults = 0.01;
    std::uint64_t series = 1;  // which series of random edits
    bool racySwitches = false;
};

std::optional<Settings> ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--racy-switches") {
            settings.racySwitches = true;
            --i;
            continue;
        }
        if (i + 1 == argc) return std::nullopt;
        try {
            if (option == "--seconds")
                settings.seconds = std::stod(argv[i + 1]);
            else if (option == "--faults")
                settings.faults = std::stod(argv[i + 1]);
            else if (option == "--series")
                settings.series = std::stoull(argv[i + 1]);
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (settings.seconds <= 0 || settings.faults < 0 || settings.faults > 0.2) return std::nullopt;
    return settings;
}

struct Figures {
    std::uint64_t edits = 0, offlineEdits = 0, linkSwitches = 0, modeChanges = 0;
    std::uint64_t frames = 0, dropped = 0, corrupted = 0, refused = 0;
    int hangUps = 0, reconnects = 0, failedConnects = 0;
};

// A linked pair as the pages see it: its flag, the left and right records.
struct Pair {
    std::size_t flag, left, right, size;
    int outputRight;  // LinkOutputPair's argument, 0 for the input channels
};

std::vector<Pair> Pairs() {
    std::vector<Pair> pairs = {
        {offsetof(ParamImage, micLink), offsetof(ParamImage, micLeft), offsetof(ParamImage, micRight),
         sizeof(MicChannel), 0},
        {offsetof(ParamImage, musicLink), offsetof(ParamImage, musicLeft), offsetof(ParamImage, musicRight),
         sizeof(MusicChannel), 0},
    };
    const std::array<std::pair<std::size_t, int>, 3> outputs = {{{offsetof(ParamImage, mainLink), kMainL},
                                                                 {offsetof(ParamImage, rearLink), kRearL},
                                                                 {offsetof(ParamImage, surroundLink), kSurroundL}}};
    for (std::size_t set = 0; set < 3; ++set) {
        for (const auto& [flag, left] : outputs) {
            const std::size_t at = offsetof(ParamImage, outputSets) + set * sizeof(OutputSet);
            pairs.push_back({flag, at + std::size_t(left) * sizeof(OutputChannel),
                             at + std::size_t(left + 1) * sizeof(OutputChannel), sizeof(OutputChannel), left + 1 + 8});
        }
    }
    return pairs;
}

bool OwnOfRightChannel(std::size_t inChannel) {
    return inChannel == offsetof(OutputChannel, mute) || inChannel == offsetof(OutputChannel, delay) ||
           inChannel == offsetof(OutputChannel, delay) + 1;
}

// The pages edit a linked pair on its left side; the right output channel
// keeps its own mute and delay and stays editable there.
bool PagesEdit(const FieldInfo& field, const ParamImage& image) {
    if (field.inSystem) return true;
    static const std::vector<Pair> pairs = Pairs();
    for (const Pair& pair : pairs) {
        if (field.offset < pair.right || field.offset >= pair.right + pair.size) continue;
        if (Bytes(image)[pair.flag] == 0) return true;
        return pair.outputRight != 0 && OwnOfRightChannel(field.offset - pair.right);
    }
    return true;
}

// Switching a link as the SYNC buttons do: on, the flag alone (the unit
// copies the pair); off, the flag and the copy into the image.
void SwitchLink(const Pair& pair) {
    std::uint8_t& flag = Bytes(TheModel().image)[pair.flag];
    flag = flag ? 0 : 1;
    if (flag) return;
    if (pair.outputRight != 0)
        UnlinkOutputPair(pair.outputRight);
    else if (pair.flag == offsetof(ParamImage, musicLink))
        UnlinkMusic();
    else
        UnlinkMic();
}

class Soak {
public:
    explicit Soak(const Settings& settings)
        : settings_(settings), racySwitches_(settings.racySwitches), random_(settings.series) {
        for (const FieldInfo& field : AllFields()) {
            if (field.role != FieldRole::Setting || field.name.ends_with("Link") || field.name == "outputMode")
                continue;
            if (ChangeDetectorWatches(field.inSystem, field.offset, 1) ||
                ChangeDetectorWatches(field.inSystem, field.offset, 2) ||
                ChangeDetectorWatches(field.inSystem, field.offset, 3))
                fields_.push_back(&field);
        }
        const std::vector<Pair> all = Pairs();
        // One switch per flag: the output pairs share theirs across the sets.
        for (const Pair& pair : all) {
            if (std::none_of(switches_.begin(), switches_.end(), [&](const Pair& p) { return p.flag == pair.flag; }))
                switches_.push_back(pair);
        }
    }

    int Run() {
        LoadDefaults();
        ResetFrameBuffers();
        ResetMeterState();
        state_ = sim::FactoryState(TheModel().image, TheModel().system);
        StartUnit();
        if (!Reconnect()) return Report(false, "never connected");
        const auto end = Clock::now() + std::chrono::duration<double>(settings_.seconds);
        while (Clock::now() < end) {
            if (!connection_->Connected()) {
                // The user goes on editing while the unit is away.
                const int offline = std::uniform_int_distribution<int>(0, 20)(random_);
                for (int i = 0; i < offline; ++i) EditField();
                figures_.offlineEdits += std::uint64_t(offline);
                if (!Reconnect()) return Report(false, "could not connect again");
                continue;
            }
            Edit();
            // About as many edits as frames: the detector falls behind now
            // and then and catches up again.
            const auto pause = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(random_));
            connection_->WaitAndProcess(pause);
        }
        // What was edited last goes out in the mode it was made in, before
        // any switch below.
        while (!(connection_->Connected() && Drain()))
            if (!Reconnect()) return Report(false, "could not connect again to finish");
        for (const Pair& pair : switches_) {
            std::uint8_t flag = 0;
            {
                std::lock_guard lock(LinkLock());
                flag = Bytes(TheModel().image)[pair.flag];
            }
            if (flag == 0) continue;
            while (!(connection_->Connected() && Drain()))
                if (!Reconnect()) return Report(false, "could not connect again to finish");
            std::lock_guard lock(LinkLock());
            SwitchLink(pair);
        }
        // The unit is told about the output set in use only: visit each set,
        // as a user switching the output modes would, so every edit goes out.
        for (const std::uint8_t mode : {1, 2, 3}) {
            {
                std::lock_guard lock(LinkLock());
                TheModel().image.outputMode = mode;
            }
            bool drained = false;
            for (int attempt = 0; attempt < 20 && !drained; ++attempt) {
                drained = connection_->Connected() && Drain();
                if (!drained && !Reconnect()) return Report(false, "could not connect again to finish");
            }
            if (!drained) return Report(false, "the last changes never reached the unit");
        }
        return Compare();
    }

private:
    void StartUnit() {
        sim::VirtualUnitOptions options;
        options.state = state_;
        options.faults.dropProbability = settings_.faults;
        options.faults.corruptProbability = settings_.faults;
        options.faults.refuseStatus = 2;
        options.faults.refuseProbability = settings_.faults;
        // The settings and the polls meet the faults; the connect's reads and
        // the password commands do not, so each connect gets through quickly.
        for (int command = 0; command < 256; ++command) {
            const bool read = command >= kCmdDeviceInfo && command <= kCmdStoreName;
            if (!read && command != kCmdSystemPassword && command != kCmdPanelPassword)
                options.faults.commands.insert(std::uint8_t(command));
        }
        options.faults.hangUpAfter = std::uniform_int_distribution<std::uint64_t>(500, 2500)(random_);
        options.faults.randomState = random_();
        options.logCapacity = 16;
        unit_ = std::make_unique<sim::VirtualUnit>(std::move(options));
        if (const auto error = unit_->Start()) std::fprintf(stderr, "t6soak: %s\n", error->c_str());
    }

    void TakeUnitFigures() {
        const sim::VirtualUnitCounters counters = unit_->Counters();
        figures_.frames += counters.core.frames;
        figures_.dropped += counters.session.dropped;
        figures_.corrupted += counters.session.corrupted;
        figures_.refused += counters.session.refused;
    }

    struct Held {
        ParamImage image;
        SystemRecord system;
    };

    // Connects (again) and, once the unit's settings are read, puts back
    // what the program held when the link was lost: the change detector
    // then sends what the unit had not been told.
    bool Reconnect() {
        if (connection_ && !held_) {
            std::lock_guard lock(LinkLock());
            held_ = Held{TheModel().image, TheModel().system};
        }
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (connection_) {
                if (connection_->Connected()) connection_->Disconnect();
                connection_.reset();
            }
            if (unit_->Counters().hungUp || !unit_->Serving()) {
                unit_->WaitStopped(2000ms);
                state_ = unit_->State();
                TakeUnitFigures();
                unit_->Stop();
                ++figures_.hangUps;
                StartUnit();
            }
            TheSendQueue().Clear();
            std::vector<CandidateSource> sources;
            sources.push_back(SerialCandidateSource({unit_->SlavePath()}, false));
            connection_ = std::make_unique<Connection>(ui_, std::move(sources));
            const int images = ui_.images;
            connection_->ConnectToggle();
            const auto deadline = Clock::now() + 30s;
            while (connection_->Connected() && Clock::now() < deadline &&
                   !(ui_.images > images && !TheSendQueue().HasItems()))
                connection_->WaitAndProcess(5ms);
            connection_->ProcessPending();
            if (!connection_->Connected() || ui_.images == images || (held_ && !PutBack(*held_))) {
                ++figures_.failedConnects;
                continue;
            }
            if (held_) ++figures_.reconnects;
            held_.reset();
            return true;
        }
        return false;
    }

    // Puts back the output mode and the link flags first and lets them reach
    // the unit on their own, as a user switches them; then every other byte,
    // and (unless switches are racy) waits until that has reached the unit too. A pair linked there
    // takes its right side from the left, as the unit does once it has the
    // flag and the left side.
    bool PutBack(const Held& held) {
        static const std::vector<Pair> pairs = Pairs();
        {
            std::lock_guard lock(LinkLock());
            Model& m = TheModel();
            m.image.outputMode = held.image.outputMode;
            for (const Pair& pair : pairs) Bytes(m.image)[pair.flag] = Bytes(held.image)[pair.flag];
        }
        if (!Drain()) return false;
        {
            std::lock_guard lock(LinkLock());
            Model& m = TheModel();
            m.image = held.image;
            m.system = held.system;
            for (const Pair& pair : pairs) {
                if (Bytes(m.image)[pair.flag] == 0) continue;
                if (pair.outputRight != 0) {
                    OutputSet& set =
                        m.image.outputSets[(pair.left - offsetof(ParamImage, outputSets)) / sizeof(OutputSet)];
                    CopyOutputPair(set, pair.outputRight - 9, pair.outputRight - 8);
                } else {
                    std::memcpy(Bytes(m.image).data() + pair.right, Bytes(m.image).data() + pair.left, pair.size);
                }
            }
        }
        // With racy switches the edits go on at once, while the put-back
        // values (right sides of linked pairs among them) still wait.
        return racySwitches_ || Drain();
    }

    void Edit() {
        const int kind = std::uniform_int_distribution<int>(0, 99)(random_);
        if (kind <= 1) {
            Switch(kind == 0);
            return;
        }
        EditField();
    }

    // One field of the output set in use, as a page edits it.
    void EditField() {
        std::lock_guard lock(LinkLock());
        Model& m = TheModel();
        for (;;) {
            const FieldInfo& field =
                *fields_[std::uniform_int_distribution<std::size_t>(0, fields_.size() - 1)(random_)];
            if (!ChangeDetectorWatches(field.inSystem, field.offset, EffectiveOutputSet()) ||
                !PagesEdit(field, m.image))
                continue;
            unsigned value = 0;
            do {
                value = std::uniform_int_distribution<unsigned>(0, FieldMaximum(field))(random_);
                if (field.form.shown != Shown::KeyAndSensitivity && field.form.shown != Shown::VolumeAndMute)
                    value = field.form.minimum + value % (field.form.maximum - field.form.minimum + 1);
            } while (!InRange(field, value));
            WriteField(field, value, m.image, m.system);
            ++figures_.edits;
            return;
        }
    }

    // A SYNC switch or an output-mode change. The unit learns of either from
    // one frame, and the detector sends the other differences around it in
    // its own order, so a switch goes out on its own: after everything
    // before it has reached the unit, and before anything after it is made.
    void Switch(bool link) {
        if (!racySwitches_) {
            std::lock_guard lock(LinkLock());
            if (!AllSent(TheModel()) || TheSendQueue().HasItems()) return;
        }
        {
            std::lock_guard lock(LinkLock());
            if (link) {
                SwitchLink(switches_[std::uniform_int_distribution<std::size_t>(0, switches_.size() - 1)(random_)]);
                ++figures_.linkSwitches;
            } else {
                TheModel().image.outputMode = std::uint8_t(std::uniform_int_distribution<int>(0, 3)(random_));
                ++figures_.modeChanges;
            }
        }
        if (!racySwitches_) Drain();
    }

    // Whether every byte the detector compares for the set in use equals its sent copy.
    static bool AllSent(const Model& m) {
        const int set = EffectiveOutputSet();
        for (std::size_t i = 0; i < sizeof(ParamImage); ++i) {
            if (Bytes(m.image)[i] != Bytes(m.sentImage)[i] && ChangeDetectorWatches(false, i, set)) return false;
        }
        for (std::size_t i = 0; i < sizeof(SystemRecord); ++i) {
            if (Bytes(m.system)[i] != Bytes(m.sentSystem)[i] && ChangeDetectorWatches(true, i, set)) return false;
        }
        return true;
    }

    // Waits until the unit has confirmed every change of the set in use: the
    // compared bytes equal their sent copies and the frame in flight then
    // has been answered.
    bool Drain() {
        std::array<std::uint8_t, 8> inFlight{};
        bool settled = false;
        const auto deadline = Clock::now() + 120s;
        while (connection_->Connected() && Clock::now() < deadline) {
            {
                std::lock_guard lock(LinkLock());
                const Model& m = TheModel();
                const bool equal = AllSent(m) && !TheSendQueue().HasItems();
                std::array<std::uint8_t, 8> now{};
                std::copy_n(ChangeFrame().bytes.begin(), now.size(), now.begin());
                if (settled && now != inFlight) {
                    settled = false;
                    if (equal) break;
                }
                if (equal && !settled) {
                    settled = true;
                    inFlight = now;
                }
            }
            connection_->WaitAndProcess(5ms);
        }
        connection_->ProcessPending();
        return connection_->Connected() && Clock::now() < deadline;
    }

    int Compare() {
        ParamImage image;
        SystemRecord system;
        {
            std::lock_guard lock(LinkLock());
            image = TheModel().image;
            system = TheModel().system;
        }
        const sim::UnitState unit = unit_->State();
        std::vector<std::string> differing;
        for (const FieldInfo& field : AllFields()) {
            if (ReadField(field, image, system) != ReadField(field, unit.image, unit.system))
                differing.push_back(field.name + ": program " + std::to_string(ReadField(field, image, system)) +
                                    ", unit " + std::to_string(ReadField(field, unit.image, unit.system)));
        }
        const bool equal = std::memcmp(&image, &unit.image, sizeof image) == 0 &&
                           std::memcmp(&system, &unit.system, sizeof system) == 0;
        for (std::size_t i = 0; i < differing.size() && i < 20; ++i) std::printf("differs: %s\n", differing[i].c_str());
        connection_->Disconnect();
        return Report(equal, equal ? "the unit holds the program's image and system record byte for byte"
                                   : std::to_string(differing.size()) + " fields differ");
    }

    int Report(bool equal, const std::string& result) {
        TakeUnitFigures();
        std::printf("seconds:            %.0f\n", settings_.seconds);
        std::printf("fault rate:         %.3f each of drop, corrupt, refuse\n", settings_.faults);
        std::printf(
            "edits:              %llu, %llu of them off line (+ %llu link switches, %llu output-mode changes)\n",
            static_cast<unsigned long long>(figures_.edits), static_cast<unsigned long long>(figures_.offlineEdits),
            static_cast<unsigned long long>(figures_.linkSwitches),
            static_cast<unsigned long long>(figures_.modeChanges));
        std::printf("frames to the unit: %llu\n", static_cast<unsigned long long>(figures_.frames));
        std::printf("faults survived:    %llu dropped, %llu corrupted, %llu refused\n",
                    static_cast<unsigned long long>(figures_.dropped),
                    static_cast<unsigned long long>(figures_.corrupted),
                    static_cast<unsigned long long>(figures_.refused));
        std::printf("hang-ups:           %d; reconnects %d (failed connect attempts %d)\n", figures_.hangUps,
                    figures_.reconnects, figures_.failedConnects);
        std::printf("result:             %s\n", result.c_str());
        return equal ? 0 : 1;
    }

    Settings settings_;
    const bool racySwitches_;
    std::mt19937_64 random_;
    std::vector<const FieldInfo*> fields_;
    std::vector<Pair> switches_;
    sim::UnitState state_;
    std::unique_ptr<sim::VirtualUnit> unit_;
    QuietUi ui_;
    std::unique_ptr<Connection> connection_;
    std::optional<Held> held_;  // what the program held when its link was lost
    Figures figures_;
};

}  // namespace
}  // namespace t6

int main(int argc, char** argv) {
    const auto settings = t6::ParseArguments(argc, argv);
    if (!settings) {
        std::fprintf(stderr, "usage: t6soak [--seconds N] [--faults P (0..0.2)] [--series N] [--racy-switches]\n");
        return 2;
    }
    return t6::Soak(*settings).Run();
}
