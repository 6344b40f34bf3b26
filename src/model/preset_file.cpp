// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/preset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <system_error>

namespace t6 {

std::string_view PresetErrorText(PresetError error, bool chinese) {
    switch (error) {
        case PresetError::None:
        case PresetError::NotBankPath: return {};
        case PresetError::BankFile:
            return chinese ? "这是全部模式的文件 (.dat)，请用“导入所有”载入"
                           : "A bank file (.dat): load it with Import all";
        case PresetError::OpenFailed: return "File read Error";  // one form for both languages
        case PresetError::Incomplete: return chinese ? "音乐文件读错误" : "MusicFile read Error";
        case PresetError::CreateFailed:
        case PresetError::WriteFailed: return "MusicFile Write Error";  // one form for both languages
    }
    return {};
}

// --- bytes <-> records -----------------------------------------------------

namespace {

// Copies records to and from a byte buffer at fixed offsets; every access is
// checked against the buffer's size by the callers' length tests.
template <WireRecord Record>
void Put(std::span<std::uint8_t> out, std::size_t offset, const Record& record) {
    auto bytes = Bytes(record);
    std::copy(bytes.begin(), bytes.end(), out.subspan(offset, bytes.size()).begin());
}

template <WireRecord Record>
void Get(std::span<const std::uint8_t> in, std::size_t offset, Record& record) {
    auto bytes = Bytes(record);
    auto source = in.subspan(offset, bytes.size());
    std::copy(source.begin(), source.end(), bytes.begin());
}

}  // namespace

std::array<std::uint8_t, kPresetFileSize> SerialisePreset(const PresetRecords& records) {
    std::array<std::uint8_t, kPresetFileSize> bytes{};
    Put(bytes, kPresetSystemOffset, records.system);
    Put(bytes, kPresetImageOffset, records.image);
    return bytes;
}

std::optional<PresetRecords> ParsePreset(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kPresetFileSize) return std::nullopt;
    PresetRecords records;
    Get(bytes, kPresetSystemOffset, records.system);
    Get(bytes, kPresetImageOffset, records.image);
    return records;
}

std::vector<std::uint8_t> SerialiseBank(const BankRecords& records) {
    std::vector<std::uint8_t> bytes(kBankFileSize);
    Put(bytes, kBankSystemOffset, records.bankSystem);
    for (int slot = 1; slot <= kSlotCount; ++slot) Put(bytes, BankSlotOffset(slot), records.slots[slot - 1]);
    bytes[kBankSpareOffset] = records.spare;
    for (int mode = 1; mode <= kSlotCount; ++mode)
        Put(bytes, SystemBankRecordOffset(mode), records.systemBank[mode - 1]);
    return bytes;
}

std::optional<BankRecords> ParseBank(std::span<const std::uint8_t> bytes) {
    const bool olderForm = bytes.size() == kOlderBankFileSize;
    if (!olderForm && bytes.size() < kBankFileSize) return std::nullopt;
    std::optional<BankRecords> records(std::in_place);
    Get(bytes, kBankSystemOffset, records->bankSystem);
    for (int slot = 1; slot <= kSlotCount; ++slot) Get(bytes, BankSlotOffset(slot), records->slots[slot - 1]);
    records->spare = bytes[kBankSpareOffset];
    records->hasSystemBank = !olderForm;
    if (!olderForm) {
        for (int mode = 1; mode <= kSlotCount; ++mode)
            Get(bytes, SystemBankRecordOffset(mode), records->systemBank[mode - 1]);
    }
    return records;
}

std::uint8_t ImageSum(const ParamImage& image) {
    auto bytes = Bytes(image);
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// --- model steps -------------------------------------------------------------

namespace {

// A file is shared and passed on: it carries the start values where the
// unit's passwords would be, and the layout stays as it is.
void WithStartPasswords(SystemRecord& record) {
    std::ranges::copy(PanelPasswordStart(), record.panelPassword.begin());
    std::ranges::copy(SystemPasswordStart(), record.systemPassword.begin());
}

// The passwords live in the unit and change only through commands 140 and
// 141: a record read from a file keeps the program's copies of them, so that
// neither the program nor (through command 131) the unit takes a file's.
void WithPasswordsOf(SystemRecord& record, const SystemRecord& live) {
    record.panelPassword = live.panelPassword;
    record.systemPassword = live.systemPassword;
}

}  // namespace

PresetRecords TakePresetSnapshot() {
    ApplyLinks();
    Model& model = TheModel();
    PresetRecords records{model.system, model.image};
    WithStartPasswords(records.system);
    return records;
}

BankRecords TakeBankSnapshot() {
    ApplyBankLinks();
    const Model& model = TheModel();
    BankRecords records;
    records.bankSystem = model.bank.system;
    records.slots = model.bank.slots;
    records.spare = model.bank.spare;
    records.systemBank = model.systemBank;
    records.hasSystemBank = true;
    WithStartPasswords(records.bankSystem);
    for (SystemRecord& record : records.systemBank) WithStartPasswords(record);
    return records;
}

void ApplyLoadedPreset(const PresetRecords& records) {
    Model& model = TheModel();
    SystemRecord system = records.system;
    WithPasswordsOf(system, model.system);
    model.sentSystem = system;
    model.system = system;
    model.image = records.image;
    ApplyLinks();
    model.image.imageSum = ImageSum(model.image);
    CommitImage(false);
}

int ApplyLoadedBank(const BankRecords& records, bool unitSlotRecords) {
    Model& model = TheModel();
    const SystemRecord live = model.system;
    model.bank.system = records.bankSystem;
    model.bank.slots = records.slots;
    model.bank.spare = records.spare;
    if (records.hasSystemBank) {
        model.systemBank = records.systemBank;
        model.systemBankLoaded = true;
    } else {
        model.systemBank[0] = records.bankSystem;
        model.systemBankLoaded = false;
    }
    WithPasswordsOf(model.bank.system, live);
    for (SystemRecord& record : model.systemBank) WithPasswordsOf(record, live);
    ApplyBankLinks();
    model.bank.bankLoaded = true;

    // The mode that was current when the bank was saved. A record that names
    // no stored mode falls back to mode 1, as the system page does for 0.
    const int named = model.systemBank[0].presetNumber;
    const int mode = BankMode(named);

    model.system = model.systemBankLoaded ? model.systemBank[mode - 1] : model.systemBank[0];
    // The settings then name the mode that became current, whatever the
    // record taken says (a unit without per-mode records gives every record
    // the number of the mode current when it was read), so that the mode
    // list shows the mode whose image is current.
    model.system.presetNumber = std::uint8_t(mode);
    if (model.systemBankLoaded && !unitSlotRecords) model.systemBank[0] = model.system;
    model.sentSystem = model.system;
    model.image = model.bank.slots[mode - 1];
    CommitImage(false);
    return mode;
}

void AcceptBankFromUnit(bool unitSlotRecords) {
    Model& model = TheModel();
    if (!unitSlotRecords) {
        model.systemBank[0] = model.system;
        model.bank.system = model.system;
    }
    model.bank.bankLoaded = true;
}

// --- paths -------------------------------------------------------------------

namespace {

std::filesystem::path WithExtension(const std::filesystem::path& chosen, const char* extension) {
    if (chosen.native().find(extension) != std::string::npos) return chosen;
    return std::filesystem::path(chosen.native() + extension);
}

}  // namespace

std::filesystem::path PresetSavePath(const std::filesystem::path& chosen) { return WithExtension(chosen, ".dia"); }
std::filesystem::path BankSavePath(const std::filesystem::path& chosen) { return WithExtension(chosen, ".dat"); }
bool IsBankPath(const std::filesystem::path& path) { return path.native().find(".dat") != std::string::npos; }

bool IsBankFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".dat";
}

// --- file I/O ------------------------------------------------------------------

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Reads up to `limit` bytes (less at the end of the file).
PresetError ReadUpTo(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& out) {
    // Without blocking: a named pipe would hold the open until a writer came.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return PresetError::OpenFailed;
    // Only a regular file holds records: a device reads zeros or never ends.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return PresetError::OpenFailed;

    out.assign(limit, 0);
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(file.get(), out.data() + filled, limit - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return PresetError::Incomplete;
        if (got == 0) break;
        filled += std::size_t(got);
    }
    out.resize(filled);
    return PresetError::None;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes = bytes.subspan(std::size_t(put));
    }
    return true;
}

// A file beside the target that a save fills before it replaces the target.
// Unlinked again unless Replace() succeeded.
class ReplacementFile {
public:
    // Resolves a symbolic link, so that the file it names is replaced and the
    // link stays.
    explicit ReplacementFile(const std::filesystem::path& target) : target_(Resolve(target)) {}
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() {
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }

    // Fails where creating the target itself would fail: a folder that does
    // not exist or cannot be written, a target that is a folder or a file
    // that may not be written.
    bool Create() {
        std::error_code ec;
        const auto targetStatus = std::filesystem::status(target_, ec);
        const bool exists = std::filesystem::exists(targetStatus);
        if (exists && (!std::filesystem::is_regular_file(targetStatus) || ::access(target_.c_str(), W_OK) != 0))
            return false;
        const auto folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = folder / ("." + target_.filename().string() + "." + UniqueSuffix() + ".tmp");
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                file_.Reset(fd);
                temporary_ = std::move(candidate);
                // An existing file keeps its permissions.
                struct stat existing {};
                if (exists && ::stat(target_.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    // Writes the bytes, makes them durable and renames the file over the target.
    bool Replace(std::span<const std::uint8_t> bytes) {
        if (!WriteAll(file_.get(), bytes) || ::fsync(file_.get()) != 0 || !file_.Close()) return false;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
        temporary_.clear();
        SyncFolder();
        return true;
    }

private:
    // A link whose file does not exist yet (dangling) names the file to
    // create, as an editor saving through it would.
    static std::filesystem::path Resolve(const std::filesystem::path& target) {
        std::error_code ec;
        std::filesystem::path at = target;
        for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)); ++hops) {
            const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
            if (ec) return target;
            at = to.is_absolute() ? to : at.parent_path() / to;
        }
        return at;
    }

    static std::string UniqueSuffix() {
        static std::atomic<unsigned> counter{0};
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(ticks & 0xFFFFFF);
    }

    // The rename itself survives a power loss only once the folder is synced;
    // the target is already complete either way, so a failure here is not an error.
    void SyncFolder() const {
        const auto folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
        FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid()) ::fsync(dir.get());
    }

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    FileDescriptor file_;
};

// Runs `body` under the link lock when there is one.
template <typename Body>
auto UnderLock(const FileContext& context, Body&& body) {
    if (!context.linkLock) return body();
    std::lock_guard<std::recursive_mutex> guard(*context.linkLock);
    return body();
}

// A save: create the replacement first (no record is touched when that
// fails), then snapshot the records under the lock and write them.
template <typename Snapshot>
PresetError Save(const std::filesystem::path& target, const FileContext& context, Snapshot&& snapshot) {
    ReplacementFile file(target);
    if (!file.Create()) return PresetError::CreateFailed;
    const auto bytes = UnderLock(context, snapshot);
    return file.Replace(bytes) ? PresetError::None : PresetError::WriteFailed;
}

}  // namespace

namespace {

// Reads at most `limit` bytes and parses them; `out` changes only on success.
template <typename Records, typename Parse>
PresetError ReadRecords(const std::filesystem::path& path, std::size_t limit, Parse parse, Records& out) {
    std::vector<std::uint8_t> bytes;
    if (const auto error = ReadUpTo(path, limit, bytes); error != PresetError::None) return error;
    auto records = parse(bytes);
    if (!records) return PresetError::Incomplete;
    out = *records;
    return PresetError::None;
}

}  // namespace

PresetError ReadPresetFile(const std::filesystem::path& path, PresetRecords& out) {
    return ReadRecords(path, kPresetFileSize, ParsePreset, out);
}

PresetError ReadBankFile(const std::filesystem::path& path, BankRecords& out) {
    return ReadRecords(path, kBankFileSize, ParseBank, out);
}

PresetError SavePreset(const std::filesystem::path& chosen, const FileContext& context) {
    return SavePresetTo(PresetSavePath(chosen), context);
}

PresetError SaveBank(const std::filesystem::path& chosen, const FileContext& context) {
    return SaveBankTo(BankSavePath(chosen), context);
}

PresetError SavePresetTo(const std::filesystem::path& path, const FileContext& context) {
    return Save(path, context, [] { return SerialisePreset(TakePresetSnapshot()); });
}

PresetError SaveBankTo(const std::filesystem::path& path, const FileContext& context) {
    return Save(path, context, [] { return SerialiseBank(TakeBankSnapshot()); });
}

PresetError ExportBankOffline(const std::filesystem::path& chosen, const FileContext& context) {
    const bool haveBank = UnderLock(context, [] {
        Model& model = TheModel();
        if (!model.bank.bankLoaded) return false;
        model.bank.system = model.system;
        return true;
    });
    return haveBank ? SaveBank(chosen, context) : PresetError::None;
}

PresetError LoadPreset(const std::filesystem::path& path, const FileContext& context) {
    if (IsBankFileName(path)) return PresetError::BankFile;
    PresetRecords records;
    if (const auto error = ReadPresetFile(path, records); error != PresetError::None) return error;
    UnderLock(context, [&] {
        ApplyLoadedPreset(records);
        if (TheModel().connected && context.writeToUnit) context.writeToUnit(0);
    });
    return PresetError::None;
}

PresetError LoadBank(const std::filesystem::path& path, const FileContext& context) {
    if (!IsBankPath(path)) return PresetError::NotBankPath;
    auto records = std::make_unique<BankRecords>();
    if (const auto error = ReadBankFile(path, *records); error != PresetError::None) return error;
    UnderLock(context, [&] {
        ApplyLoadedBank(*records, context.unitSlotRecords);
        Model& model = TheModel();
        if (model.connected) {
            // Command 131 is built from the flag as the file left it; only
            // then does the unit hold a full SystemBank again.
            if (context.writeToUnit) context.writeToUnit(1);
            model.systemBankLoaded = true;
        }
    });
    return PresetError::None;
}

}  // namespace t6
