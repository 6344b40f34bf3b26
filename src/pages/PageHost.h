// SPDX-License-Identifier: GPL-3.0-or-later
// What the pages may ask of the main window: the connection, the status
// label and the master-volume limits. The main window implements it and
// registers itself when it initialises; pages reach it through MainWindow().
#pragma once

namespace t6 {
class Connection;
}

namespace t6::pages {

class CPageHost {
public:
    virtual ~CPageHost() = default;

    // The connection whose operations run the device modes and passwords
    // (recall, store, password changes), as t6ctl and the remote control run them.
    virtual Connection& connection() = 0;
    // The connect button and, with `full`, the status label.
    virtual void UpdateStatus(bool full) = 0;
    // A maximum of the system record changed: the master volume above it
    // comes down to it.
    virtual void ClampEffectVolume() = 0;
    virtual void ClampMicVolume() = 0;
    virtual void ClampMusicVolume() = 0;
    // The preset files of the system page's four buttons: Export, Import,
    // Export all, Import all.
    virtual void SavePreset() = 0;
    virtual void LoadPreset() = 0;
    virtual void ExportBank() = 0;
    virtual void LoadBank() = 0;
};

// The main window while it exists, else null.
CPageHost* MainWindow();
void SetMainWindow(CPageHost* host);

}  // namespace t6::pages
