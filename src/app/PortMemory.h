// SPDX-License-Identifier: GPL-3.0-or-later
// The port the unit last answered on, kept between runs so that the next
// start tries it before the usual search. A small settings file of its own
// in the settings folder (app/Settings.h: last-port.conf).
#pragma once

#include <QString>

#include "protocol/connection.h"

namespace t6::app {

class PortMemory {
public:
    // `file` empty: nothing is remembered or read.
    explicit PortMemory(QString file = {}) : m_file(std::move(file)) {}

    // The file in the settings folder.
    static QString DefaultFile();

    // What was remembered; empty when nothing (or the file is unreadable or
    // names something that is no port).
    LinkTarget Load() const;
    // Remembers `port`; rewrites the file only when it changes.
    void Save(const LinkTarget& port);

    const QString& File() const { return m_file; }

private:
    QString m_file;
};

}  // namespace t6::app
