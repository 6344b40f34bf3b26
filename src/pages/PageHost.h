// SPDX-License-Identifier: GPL-3.0-or-later
// What the pages may ask of the main window: device commands, the status
// label and the master-volume limits. The main window implements it and
// registers itself when it initialises; pages reach it through MainWindow().
#pragma once

namespace t6::pages {

class CPageHost {
public:
    virtual ~CPageHost() = default;

    // Command 127..141 with slot or value b (recall, store, read all modes,
    // passwords), connected or off line.
    virtual void DeviceCommand(int command, int b) = 0;
    // Stored mode `mode` becomes current, as Connection::RecallMode does it.
    virtual void RecallMode(int mode) = 0;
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
