// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PresetFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <memory>

#include "app/LanguageTexts.h"
#include "model/model.h"
#include "protocol/connection.h"

namespace t6::app {

namespace {

// Runs each preset or bank operation as a chain that stops at the first cancel, refusal or error.
// A load picks a path, reads the file into scratch records to judge it, asks what must be asked,
// and only then has the model read the file again for real. A save settles the overwrite question
// before the model writes. Dialogs and boxes go through the hooks, and the model's functions get
// the connection's file context. Exporting the bank comes in two halves: ExportBank starts it,
// SaveBank shows the dialog and writes.
const QString kDiaPattern = QStringLiteral("*.dia");
const QString kDatPattern = QStringLiteral("*.dat");

// toStdString gives UTF-8, which std::filesystem on Linux takes unchanged as the bytes of the
// path.
std::filesystem::path ToPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

}  // namespace

FileChooser QtFileChooser(QWidget* parent) {
    // The returned function keeps only the pointer, so `parent` must outlive it.
    return [parent](const FileRequest& request) {
        QFileDialog dialog(parent, {}, request.folder, request.pattern);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    };
}

QString DataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
QString PresetFolder() { return QDir(DataFolder()).filePath(QStringLiteral("MusicFile")); }
QString ModeFolder() { return QDir(DataFolder()).filePath(QStringLiteral("Mode")); }

bool EnsurePresetFolders() {
    // mkpath also succeeds for a folder that already exists, so this can run before every dialog.
    // The result for this folder is dropped; only the preset folder decides the return value.
    QDir().mkpath(ModeFolder());
    return QDir().mkpath(PresetFolder());
}

CPresetFiles::CPresetFiles(Connection& connection, Hooks hooks) : m_connection(connection), m_hooks(std::move(hooks)) {}

QString CPresetFiles::ChooseOpenPath(const QString& pattern) {
    EnsurePresetFolders();
    return m_hooks.choose({false, PresetFolder(), pattern});
}

bool CPresetFiles::Save(const QString& pattern, WrittenPath writtenPath, Saver save) {
    EnsurePresetFolders();
    const QString chosen = m_hooks.choose({true, PresetFolder(), pattern});
    if (chosen.isEmpty()) return false;
    // The file written is the chosen name with its extension: that is the
    // one whose replacing the user is asked about.
    const QString written = QString::fromStdString(writtenPath(ToPath(chosen)).string());
    // With "live" chosen for a preset, the file looked for is "live.dia"; an existing file named
    // just "live" raises no question.
    if (QFileInfo::exists(written)) {
        const QString question = Pick(text::kReplaceFile).arg(QFileInfo(written).fileName());
        if (m_hooks.ask(question.toStdString(), BoxIcon::Warning, BoxButtons::YesNo) != BoxAnswer::Yes) return false;
    }
    // The saver is given the chosen path, not `written`. The question above is therefore only
    // right while `writtenPath` and `save` arrive at the same file name, so pass them as a
    // matching pair.
    return Report(save(ToPath(chosen), m_connection.Files()));
}

bool CPresetFiles::Report(PresetError error) {
    const std::string_view message = PresetErrorText(error, TheModel().uiChinese);
    if (!message.empty()) m_hooks.ask(std::string(message), BoxIcon::Warning, BoxButtons::Ok);
    // The result follows the error code, not the box: an error without a text still returns false,
    // but shows nothing.
    return error == PresetError::None;
}

bool CPresetFiles::MayLoad(const std::optional<FieldOutOfRange>& found) {
    if (!found) return true;
    const QString question = Pick(text::kFileOutOfRange).arg(QString::fromStdString(OutOfRangeText(*found)));
    return m_hooks.ask(question.toStdString(), BoxIcon::Warning, BoxButtons::OkCancel) == BoxAnswer::Ok;
}

// Reached only after a load has succeeded; a refused or failed one returns earlier and triggers no
// refresh.
void CPresetFiles::AfterLoad() {
    m_hooks.showCurrentPage();
    m_hooks.updateStatus(true);
}

// The t6:: is needed: inside this class the plain name would find the member function instead of
// the model's. The same holds for the other three model calls that share a member's name.
bool CPresetFiles::SavePreset() { return Save(kDiaPattern, &PresetSavePath, &t6::SavePreset); }

std::optional<PresetRecords> CPresetFiles::ReadPresetToCompare(QString& name) {
    const QString chosen = ChooseOpenPath(kDiaPattern);
    if (chosen.isEmpty()) return std::nullopt;
    PresetRecords records;
    // Values out of range are not asked about here, because the records go to the caller and are
    // not loaded. `name` is left untouched unless the read succeeds.
    if (!Report(ReadPresetFile(ToPath(chosen), records))) return std::nullopt;
    name = QFileInfo(chosen).fileName();
    return records;
}

bool CPresetFiles::LoadPreset() {
    const QString chosen = ChooseOpenPath(kDiaPattern);
    if (chosen.isEmpty()) return false;
    // A bank file is refused before its bytes are judged as a preset's.
    PresetRecords probe;
    const PresetError read =
        IsBankFileName(ToPath(chosen)) ? PresetError::BankFile : ReadPresetFile(ToPath(chosen), probe);
    // The order matters: on a failed read the || stops before the range check, so a probe that was
    // never properly filled is not judged.
    if (!Report(read) || !MayLoad(FirstFieldOutOfRange(probe))) return false;
    if (!Report(t6::LoadPreset(ToPath(chosen), m_connection.Files()))) return false;
    AfterLoad();
    return true;
}

bool CPresetFiles::ExportBank() {
    // Decided once: connected, the 21 modes are read and the bank is saved
    // when the last one has arrived; off line, the loaded bank is saved now.
    const Model& model = TheModel();
    if (!model.connected && !model.bank.bankLoaded) return false;
    m_connection.ReadBank();
    // True says only that the request was handed to the connection; whether the user then saves or
    // cancels is not reported here.
    return true;
}

bool CPresetFiles::SaveBank() { return Save(kDatPattern, &BankSavePath, &t6::SaveBank); }

bool CPresetFiles::LoadBank() {
    const QString chosen = ChooseOpenPath(kDatPattern);
    if (chosen.isEmpty() || !IsBankPath(ToPath(chosen))) return false;
    // A file that cannot be loaded is reported before the user is asked
    // to let it replace the unit's modes.
    auto probe = std::make_unique<BankRecords>();
    if (!Report(ReadBankFile(ToPath(chosen), *probe)) || !MayLoad(FirstFieldOutOfRange(*probe))) return false;
    // This comes after the range question, so a connected user may answer two boxes, and declining
    // either leaves the bank unloaded.
    if (TheModel().connected) {
        if (m_hooks.ask(Pick(text::kReplaceUnitBank).toStdString(), BoxIcon::Warning, BoxButtons::YesNo) !=
            BoxAnswer::Yes)
            return false;
    }
    if (!Report(t6::LoadBank(ToPath(chosen), m_connection.Files()))) return false;
    AfterLoad();
    return true;
}

bool CPresetFiles::OfferFile(const QString& path) {
    const std::filesystem::path file = ToPath(path);
    const QString name = QFileInfo(path).fileName();
    const auto offered = [&](QString question) {
        return m_hooks.ask(question.toStdString(), BoxIcon::Information, BoxButtons::YesNo) == BoxAnswer::Yes;
    };
    if (IsBankPath(file)) {
        auto probe = std::make_unique<BankRecords>();
        if (!Report(ReadBankFile(file, *probe))) return false;
        QString question = Pick(text::kOfferBank).arg(name);
        // Both questions share one box, so a single Yes covers loading the file and replacing the
        // unit's modes.
        if (TheModel().connected) question += QStringLiteral("\n\n") + Pick(text::kReplaceUnitBank);
        if (!offered(question) || !Report(t6::LoadBank(file, m_connection.Files()))) return false;
    } else {
        // A bank's name without ".dat" exactly is refused as Import refuses it.
        if (IsBankFileName(file)) return Report(PresetError::BankFile);
        PresetRecords probe;
        if (!Report(ReadPresetFile(file, probe))) return false;
        if (!offered(Pick(text::kOfferPreset).arg(name)) || !Report(t6::LoadPreset(file, m_connection.Files())))
            return false;
    }
    AfterLoad();
    return true;
}

}  // namespace t6::app
