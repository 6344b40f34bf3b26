// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window keeps what it remembers between runs (the last port, the
// language chosen with the language button): a folder named by the desktop's
// id for the program, below the user's configuration folder.
#pragma once

#include <QString>

#include <optional>

namespace t6::app {

// The desktop's lower-case reverse-DNS name for the program: its desktop
// entry, icon, AppStream id, Wayland app id and settings folder.
QString DesktopId();
// <XDG_CONFIG_HOME>/<DesktopId()>.
QString SettingsFolder();
// <XDG_CONFIG_HOME>/t6-control, where the first release kept its settings.
QString OldSettingsFolder();
// Moves the folder `from` to `to` once: only while `to` does not exist, so a
// later start (or a user who has both) leaves both as they are.
void MoveOldSettings(const QString& from, const QString& to);

// The language last chosen with the language button, in a small settings
// file of its own (SettingsFolder()/language.conf).
class LanguageMemory {
public:
    // `file` empty: nothing is remembered or read.
    explicit LanguageMemory(QString file = {}) : m_file(std::move(file)) {}
    static QString DefaultFile();

    // true: Chinese, false: English; empty when nothing was chosen yet (or
    // the file names neither).
    std::optional<bool> Load() const;
    void Save(bool chinese);

private:
    QString m_file;
};

}  // namespace t6::app
