// SPDX-License-Identifier: GPL-3.0-or-later
// What the connection procedure and the links do to the windows, behind one
// interface: the program implements it with Qt widgets, t6ctl on the
// console, the tests with a recorder.
//
// Threads: every call comes from the thread that owns the connection (the UI
// thread of the program, the main thread of t6ctl), except SetProgress and
// NotifyBox, which link threads call (NotifyBox of the parser's box with the
// link lock held). Those two must return at once: an implementation hands
// them to its own thread (a queued call, a posted event) and never waits for
// the user there.
#pragma once

#include <functional>
#include <string>

#include "protocol/frame.h"

namespace t6 {

enum class BoxIcon { None, Information, Warning, Error };
enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// The three faces of the progress dialog.
enum class ProgressFace {
    Counted,    // a bar over `steps` frames; hidden by SetProgress(steps) or HideProgress
    Waiting,    // "Data transmission": one exchange; hides itself 500 ms after `busy` turns false
    Searching,  // "Device lookup": the search; hides itself 1000 ms after `busy` turns false
};

class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal message box; returns the user's answer. Owner thread only.
    virtual BoxAnswer MessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                 BoxButtons buttons = BoxButtons::Ok) = 0;
    // The same box shown without waiting for it to be closed. Any thread;
    // returns at once.
    virtual void NotifyBox(const std::string& text, const std::string& title, BoxIcon icon) = 0;

    // Progress dialog. `steps` is the frame count of the Counted face and
    // ignored otherwise; `busy` is polled by the Waiting and Searching faces
    // (on the owner thread) and is null for Counted. While any face shows,
    // the main window takes no input.
    virtual void ShowProgress(ProgressFace face, int steps, std::function<bool()> busy) = 0;
    // One more counted frame went out; `position` counts from 1. Any thread.
    virtual void SetProgress(int position) = 0;
    // Ends whatever face shows, at once (the disconnect paths).
    virtual void HideProgress() = 0;

    // Main window: the connect button and, with `full`, the status label
    // (mode number and name while connected, the off-line text otherwise).
    virtual void UpdateStatus(bool full) = 0;
    // The page that is shown reloads from the model, with the master strips.
    virtual void ShowCurrentPage() = 0;
    // The system record arrived: the master strips reload from masterVolume,
    // and the system page when it is shown.
    virtual void SystemRecordArrived() = 0;
    // The unit's current image was read and is the model's now (the sync at
    // connect, a recall): what the user did before is no longer what plays.
    virtual void UnitImageArrived() {}
    // The system page, when it is shown, reloads (after a disconnect).
    virtual void RefreshSystemPage() = 0;
    // New meter values (poll command 12 or 24) for the system page.
    virtual void MetersArrived(int pollCommand) = 0;
    // The whole bank is in the model (read from the unit, or taken off line):
    // save it as a bank file; the program asks for the path.
    virtual void SaveWholeBank() = 0;

    // --- keeping the window and the unit in step across link failures ------
    // The program's window does these; t6ctl and the tests may leave them.
    //
    // The candidate `target` of `link` answered the device-information
    // request: it is the unit.
    virtual void UnitFound(Link /*link*/, const std::string& /*target*/) {}
    // The unit's link closed: `lost` when it failed, else the user
    // disconnected. Called before the connection goes off line. True when
    // the window tells the user itself (it watches for the unit to come
    // back), so that no box is shown.
    virtual bool UnitLinkClosed(bool /*lost*/) { return false; }
    // A search ended without the unit. True when the window tells the user
    // itself (an attempt of its own to reach a unit that went away).
    virtual bool SearchFailed() { return false; }
    // Asked as a search begins: the window holds changes the unit was not
    // told. Then the sync reads the unit into the sent copies only, the change
    // detector holds back (ProtocolState::keepWindowState), and
    // UnitReadBesideWindowState follows the image instead of UnitImageArrived.
    virtual bool HoldsUntoldChanges() { return false; }
    // The unit's current image is in the sent copies beside the window's own
    // state; Connection::EndKeepingWindowState lets the detector go on.
    virtual void UnitReadBesideWindowState() {}
};

}  // namespace t6
