// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PortMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "app/Settings.h"

namespace t6::app {

namespace {

// Stores one link and target pair under two keys of an INI file. Load turns the pair back into a
// LinkTarget and falls back to an empty one when either part is unusable. Save compares with Load
// first, so an unchanged port causes no write.
const QString kLinkKey = QStringLiteral("lastPort/link");
const QString kTargetKey = QStringLiteral("lastPort/target");
const QString kSerialName = QStringLiteral("serial");
const QString kUsbName = QStringLiteral("usb");

}  // namespace

QString PortMemory::DefaultFile() {
    const QString folder = SettingsFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/last-port.conf");
}

LinkTarget PortMemory::Load() const {
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) return {};
    const QSettings settings(m_file, QSettings::IniFormat);
    const QString link = settings.value(kLinkKey).toString();
    const std::string target = settings.value(kTargetKey).toString().toStdString();
    if (target.empty()) return {};
    if (link == kSerialName) return {Link::Serial, target};
    if (link == kUsbName) return {Link::Usb, target};
    // A link name that is neither of the two, or is missing, counts as nothing remembered even
    // though a target was stored.
    return {};
}

void PortMemory::Save(const LinkTarget& port) {
    // An empty port never erases the remembered one.
    if (m_file.isEmpty() || port.Empty() || Load() == port) return;
    QDir().mkpath(QFileInfo(m_file).path());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(kLinkKey, port.link == Link::Usb ? kUsbName : kSerialName);
    settings.setValue(kTargetKey, QString::fromStdString(port.target));
    settings.sync();
}

}  // namespace t6::app
