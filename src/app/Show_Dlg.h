// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog: a small modeless window that keeps the user off the
// main window while frames go to or come from the unit and while the unit is
// searched for. Three faces: a bar over a counted transfer, a waiting text for
// a single exchange, a searching text. One instance lives for the whole run.
//
// Threads: PostProgress may be called from any thread (the link's sending
// side); everything else runs on the UI thread.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <functional>

namespace t6::app {

class CShow_Dlg : public QDialog {
    Q_OBJECT

public:
    enum class Face { Hidden, Counted, Waiting, Searching };

    // Timer 8 polls the waiting face, timer 9 the searching face.
    static constexpr int kWaitingPollMs = 200;
    static constexpr int kSearchingPollMs = 10;
    // How long a face stays after its busy flag dropped.
    static constexpr int kWaitingLingerMs = 500;
    static constexpr int kSearchingLingerMs = 1000;

    // `owner` takes no input while any face shows and gives the placement.
    // The dialog is a window of its own kept above the owner's window, not a
    // child of it, so that blocking the owner leaves the dialog alone.
    explicit CShow_Dlg(QWidget* owner);

    // A counted transfer of `total` frames begins.
    void StartProgress(int total);
    // One more frame went out; `position` counts from 1. The last one
    // re-enables the owner and hides the dialog.
    void SetProgress(int position);
    // SetProgress from any thread: carried out on the UI thread.
    void PostProgress(int position);
    // A single exchange begins; the face hides kWaitingLingerMs after `busy`
    // is found false.
    void ShowWaiting(std::function<bool()> busy);
    // The search begins; the face hides kSearchingLingerMs after `busy` is
    // found false.
    void ShowSearching(std::function<bool()> busy);
    // End of an exchange (also the disconnect paths): whatever shows goes.
    void HideWaiting();
    void HideSearching();

    Face CurrentFace() const { return m_face; }
    int Total() const { return m_total; }
    int Position() const { return m_bar->value(); }
    QString Text() const { return m_text->text(); }
    bool BarShown() const { return !m_bar->isHidden(); }
    // Whether the owner's window takes the user's input: not while a face
    // shows. The owner stays enabled meanwhile, so its controls keep their
    // look (a disabled widget would draw its sliders without thumbs and its
    // bitmap buttons blank for the length of every transfer).
    bool OwnerTakesInput() const { return !m_ownerBlocked; }

Q_SIGNALS:
    // A counted frame went out (SetProgress, on the UI thread).
    void progressed(int position);

protected:
    // The close button and Alt+F4 do nothing; Escape neither.
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Drops the user's input to the owner's window while it is blocked, and
    // keeps a placed face centred on the owner's window as that is shown,
    // placed by the window manager or moved.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFace(Face face, const QString& caption);
    // Centres the dialog on the owner's window from now until it hides.
    void Place();
    // The dialog's client area centred on the owner's client area, the
    // frame the window manager gives the dialog taken into account.
    void PlaceNow();
    void Unplace() { m_followOwner = false; }
    void SetOwnerEnabled(bool enabled);
    // A face's own timer ends only that face: when another face has taken the
    // dialog over meanwhile, the timer just stops.
    void EndFace(Face face, QTimer& poll);
    // Stops a face's poll and linger timers, re-enables the owner and hides.
    void HideFace(QTimer& poll, QTimer& linger);
    void PollBusy(Face face, QTimer& poll, const std::function<bool()>& busy);

    QLabel* m_text;
    QProgressBar* m_bar;
    QWidget* m_owner;
    int m_total = 0;
    bool m_ownerBlocked = false;
    // A counted or searching face follows its owner while it shows; at
    // start-up the owner's window gets its place only after the face.
    bool m_followOwner = false;
    QPoint m_placedFrameOffset;
    Face m_face = Face::Hidden;
    std::function<bool()> m_waitingBusy;
    std::function<bool()> m_searchingBusy;
    QTimer* m_waitingTimer = new QTimer(this);    // timer 8
    QTimer* m_searchingTimer = new QTimer(this);  // timer 9
    QTimer* m_waitingLinger = new QTimer(this);
    QTimer* m_searchingLinger = new QTimer(this);
};

}  // namespace t6::app
