// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the preset files: the file dialogs, the folders they
// start in, the questions before a file or the unit's bank is replaced, and
// the messages after a failure. The records themselves are read and written
// by the model (model/preset_file.h), under the connection's link lock.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "fields/field_range.h"
#include "model/preset_file.h"
#include "protocol/ui_services.h"

namespace t6 {
class Connection;
}

namespace t6::app {

// What a file dialog is asked for: open or save, the folder it starts in and
// its one file-type pattern ("*.dia" or "*.dat").
struct FileRequest {
    bool save = false;
    QString folder;
    QString pattern;
};
// Shows the dialog and returns the chosen path, empty when cancelled. The
// program shows Qt's file dialog; tests script the answers.
using FileChooser = std::function<QString(const FileRequest&)>;
// Qt's file dialog: only the pattern as the filter, the open dialogs for an
// existing file only. The save dialog does not ask about replacing: the name
// it returns may still get its extension, and the question is asked about the
// file that will really be written.
FileChooser QtFileChooser(QWidget* parent);

// A Linux program has no start folder of its own it may write to: the files
// live below the user's data location (XDG_DATA_HOME, by default
// ~/.local/share/t6-control). The folders are created when a dialog first
// needs them.
QString DataFolder();
QString PresetFolder();  // DataFolder()/MusicFile: where every file dialog starts
QString ModeFolder();    // DataFolder()/Mode, beside it
// Creates both folders when missing; false when the preset folder is not there afterwards.
bool EnsurePresetFolders();

// A question or message box, as the main window shows it.
using AskUser = std::function<BoxAnswer(const std::string& text, BoxIcon icon, BoxButtons buttons)>;

class CPresetFiles {
public:
    struct Hooks {
        FileChooser choose;
        AskUser ask;
        // After a load replaced the records: the pages and the status follow.
        std::function<void()> showCurrentPage;
        std::function<void(bool full)> updateStatus;
    };
    CPresetFiles(Connection& connection, Hooks hooks);

    // Each returns whether it completed.
    // Export: the current settings as a ".dia" file.
    bool SavePreset();
    // Import: a ".dia" file becomes the current settings (and the unit's).
    bool LoadPreset();
    // Export all: the unit's 21 modes when connected (saved once they have
    // all arrived, SaveBank), else the loaded bank.
    bool ExportBank();
    // The whole bank as a ".dat" file.
    bool SaveBank();
    // Import all: a ".dat" file becomes the bank (and the unit's, after asking).
    bool LoadBank();
    // A file named on the command line (opened from the desktop): a bank
    // when its path has ".dat", else a preset. Unreadable files are reported
    // before the question whether to load it (for a bank while connected,
    // with Import all's question whether to replace the unit's modes), then
    // it is loaded as Import or Import all would.
    bool OfferFile(const QString& path);
    // A ".dia" file's records as stored, to compare with; nothing when
    // cancelled or unreadable (the failure is shown). `name` gets the file's name.
    std::optional<PresetRecords> ReadPresetToCompare(QString& name);

private:
    using WrittenPath = std::filesystem::path (*)(const std::filesystem::path& chosen);
    using Saver = PresetError (*)(const std::filesystem::path& chosen, const FileContext& context);
    // The save dialog on `pattern`; when the file a save would write exists
    // (`writtenPath` of the chosen one), the question whether to replace it;
    // then `save` and its message. False when cancelled, not replaced or failed.
    bool Save(const QString& pattern, WrittenPath writtenPath, Saver save);
    QString ChooseOpenPath(const QString& pattern);
    // Shows the failure's message; true when there was none.
    bool Report(PresetError error);
    // A file holding a value no page could set is named, and loaded only
    // when the user says so; true when it may load.
    bool MayLoad(const std::optional<FieldOutOfRange>& found);
    void AfterLoad();

    Connection& m_connection;
    Hooks m_hooks;
};

}  // namespace t6::app
