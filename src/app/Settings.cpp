// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace t6::app {

namespace {

const QString kLanguageKey = QStringLiteral("window/language");
const QString kChineseName = QStringLiteral("zh");
const QString kEnglishName = QStringLiteral("en");

QString InConfigFolder(const QString& name) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QLatin1Char('/') + name;
}

}  // namespace

QString DesktopId() { return QStringLiteral(T6_APP_ID); }
QString SettingsFolder() { return InConfigFolder(DesktopId()); }
QString OldSettingsFolder() { return InConfigFolder(QStringLiteral("t6-control")); }

void MoveOldSettings(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir() || QFileInfo::exists(to)) return;
    QDir().mkpath(QFileInfo(to).path());
    QDir().rename(from, to);
}

QString LanguageMemory::DefaultFile() {
    const QString folder = SettingsFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/language.conf");
}

std::optional<bool> LanguageMemory::Load() const {
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) return std::nullopt;
    const QString language = QSettings(m_file, QSettings::IniFormat).value(kLanguageKey).toString();
    if (language == kChineseName) return true;
    if (language == kEnglishName) return false;
    return std::nullopt;
}

void LanguageMemory::Save(bool chinese) {
    if (m_file.isEmpty() || Load() == chinese) return;
    QDir().mkpath(QFileInfo(m_file).path());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(kLanguageKey, chinese ? kChineseName : kEnglishName);
    settings.sync();
}

}  // namespace t6::app
