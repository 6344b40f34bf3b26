// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the master strips (music, microphone and effect volume
// with mute), the easy/full mode list, the mode status, the connect and
// language buttons above ten tabs holding the six pages (the five output tabs
// share one page). It owns the connection to the unit and is what the
// connection procedure and the links show things through (UiServices), and
// what the pages reach the connection through (CPageHost).
//
// Threads: the window lives on the UI thread. Link threads reach it only
// through the connection's posted-message queue, which wakes the window with
// a posted event and is drained here, and through the two UiServices calls
// that may come from any thread (SetProgress, NotifyBox), which are queued.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PresetFiles.h"
#include "app/RemoteControl.h"
#include "app/EditRecorder.h"
#include "app/LinkKeeper.h"
#include "app/LinkStatus.h"
#include "app/Show_Dlg.h"
#include "app/WindowMath.h"
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/EnTabCtrl.h"
#include "controls/Edit_Static.h"
#include "controls/FontStatic.h"
#include "pages/DEQ_Dlg.h"
#include "pages/Effect_Dlg.h"
#include "pages/MainDlg.h"
#include "pages/Mic_Dlg.h"
#include "pages/MusicDlg.h"
#include "pages/PageHost.h"
#include "pages/SysDlg.h"
#include "protocol/connection.h"
#include "protocol/ui_services.h"

namespace t6::app {

// A message box as the connection or a link asks for it.
struct BoxRequest {
    std::string text;
    std::string title;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    // With YesNo: the two buttons' own texts, when they say more than yes and
    // no; Escape then gives the first.
    std::string yesText{};
    std::string noText{};
};
// Shows a box and returns the answer; runs on the UI thread. The program
// shows a modal QMessageBox; tests and the screenshot run record or print.
using BoxPresenter = std::function<BoxAnswer(const BoxRequest&)>;
// The program's presenter: a modal QMessageBox over `parent`.
BoxAnswer ShowModalBox(QWidget* parent, const BoxRequest& request);

// The window icon (128) at 1x and 2x.
QIcon AppIcon();

// The client area: the background picture, on which every control sits.
// The tab control's light band (the strip its tabs stand in) is continued
// from the control to both edges of the client area, so that the row of tabs
// reads as one bar across the window rather than a box set into it.
class CClientArea : public QWidget {
public:
    using QWidget::QWidget;

    void SetTabBand(const controls::CBaseTabCtrl* tabs) { m_tabs = tabs; }
    // The continued band in client coordinates; empty without tabs.
    QRect TabBand() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const controls::CBaseTabCtrl* m_tabs = nullptr;
};

// The about box: the icon, the version and an OK button.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

class CNodraDlg : public QWidget, public UiServices, public pages::CPageHost {
    Q_OBJECT

public:
    struct Options {
        // The candidate families, tried in order (serial first, then USB).
        std::vector<CandidateSource> sources;
        StartLanguage startLanguage = StartLanguage::EnglishOnly;
        // The system's default locale is Chinese; read once at start-up.
        bool systemIsSimplifiedChinese = false;
        // The size of the screen the window opens on; empty: the primary
        // screen's.
        QSize screenSize;
        // Empty: modal QMessageBox.
        BoxPresenter boxes;
        // The preset files' dialogs; empty: Qt's file dialog.
        FileChooser files;
        // Where the port the unit last answered on is remembered; empty:
        // nothing is remembered.
        QString portMemoryFile;
        // The remembered port leads the searches (not when the command line
        // names the ports to try).
        bool rememberedPortFirst = true;
        // The language last chosen with the language button (true: Chinese);
        // empty: none yet, the system's.
        std::optional<bool> chosenChinese;
        // Told the language the window shows, at the start and after every
        // switch (`byUser`): Qt's own texts follow it, the choice is kept.
        std::function<void(bool chinese, bool byUser)> languageShown;
        // The remote control's remembered setting and its token; empty
        // setting file: off at every start and nothing remembered.
        QString remoteSettingsFile;
        QString remoteTokenFile;
    };

    // Creates and initialises the window: controls, pages, texts, the hidden
    // progress dialog, the small-screen adaptation; posts WM_AUTO_CONNECT so
    // that the first connection attempt starts once the event loop runs.
    explicit CNodraDlg(Options options, QWidget* parent = nullptr);
    ~CNodraDlg() override;

    // --- operations of the window -------------------------------------------
    void UpdateTexts();
    void SelectPage(int index);
    void ShowCurrentPage() override;
    void UpdateAllEnables();
    void UpdateStatus(bool full) override;
    void ClampEffectVolume() override { ClampStrip(kMasterStrips[kEffectStrip]); }
    void ClampMicVolume() override { ClampStrip(kMasterStrips[kMicStrip]); }
    void ClampMusicVolume() override { ClampStrip(kMasterStrips[kMusicStrip]); }
    // Command 127..141 with slot or value b, as Connection::DeviceCommand (the window's tests).
    void DeviceCommand(int command, int b);
    // The preset files (Export, Import, Export all, Import all).
    void SavePreset() override { m_presetFiles->SavePreset(); }
    void LoadPreset() override { m_presetFiles->LoadPreset(); }
    void ExportBank() override { m_presetFiles->ExportBank(); }
    void LoadBank() override { m_presetFiles->LoadBank(); }
    // A preset or bank file named on the command line: asks whether to load it.
    bool OfferFile(const QString& path) { return m_presetFiles->OfferFile(path); }
    // The language button.
    void SwitchLanguage();
    // The mode list: 0 easy, 1 full.
    void SetMode(int fullMode);
    // A master slider moved (valueChanging or valueChanged), by the slider's
    // control id; other ids are ignored.
    void OnMasterSlider(int sliderId);
    // A mute button pressed.
    void OnMute(int muteId);
    void ShowAbout();
    // Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y and the edit menu.
    void Undo();
    void Redo();
    // The A/B memories: the other one is put back as one step.
    void SwitchAb();
    void CopyAb(AbMemories::Slot to);
    // "Compare with file…": the differences from a preset file, by page.
    void CompareWithFile();

    // --- UiServices ------------------------------------------------------------
    BoxAnswer MessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                         BoxButtons buttons = BoxButtons::Ok) override;
    void NotifyBox(const std::string& text, const std::string& title, BoxIcon icon) override;
    void ShowProgress(ProgressFace face, int steps, std::function<bool()> busy) override;
    void SetProgress(int position) override;
    void HideProgress() override;
    void SystemRecordArrived() override;
    void UnitImageArrived() override;
    void RefreshSystemPage() override;
    void MetersArrived(int pollCommand) override;
    void SaveWholeBank() override;
    void UnitFound(Link link, const std::string& target) override;
    bool UnitLinkClosed(bool lost) override;
    bool SearchFailed() override;
    bool HoldsUntoldChanges() override;
    void UnitReadBesideWindowState() override;

    // --- what the window shows (tests, the screenshot run) -------------------
    Connection& connection() override { return *m_connection; }
    CShow_Dlg& progressDialog() { return *m_progress; }
    LinkPhase Phase() const { return m_phase; }
    bool SmallScreenAdapted() const { return m_smallScreen; }
    controls::CBitmapSlider& Slider(std::size_t strip) { return *m_strips[strip].slider; }
    controls::CEdit_Static& Value(std::size_t strip) { return *m_strips[strip].value; }
    controls::CBitButton& Mute(std::size_t strip) { return *m_strips[strip].mute; }
    controls::CFontStatic& Label(std::size_t strip) { return *m_strips[strip].label; }
    controls::CFontStatic& StatusLabel() { return *m_status; }
    // The status area's menu entry that opens the about box.
    QAction& AboutAction() { return *m_about; }
    controls::CBitButton& ConnectButton() { return *m_connect; }
    controls::CBitButton& LanguageButton() { return *m_language; }
    QComboBox& ModeList() { return *m_modeList; }
    controls::CEnTabCtrl& Tabs() { return *m_tabs; }
    CClientArea& Client() { return *m_client; }
    pages::CPageDlg& Page(int tab);
    pages::CMainDlg& OutputPage() { return *m_outputPage; }
    pages::CSysDlg& SystemPage() { return *m_sysPage; }
    CEditRecorder& Edits() { return *m_edits; }
    QToolButton& EditButton() { return *m_editButton; }
    QMenu& EditMenu() { return *m_editMenu; }
    CRemoteControl& RemoteControl() { return *m_remote; }
    // Shows which memory is live and how many values differ; a click switches.
    QToolButton& AbButton() { return *m_abButton; }
    // The list of the button beside the connect button: the ports found now,
    // "Search all" and the last port that answered.
    QMenu& PortMenu() { return *m_portMenu; }
    // Whether every change reached the unit.
    QLabel& WaitingMarker() { return *m_waiting; }
    CLinkKeeper& Keeper() { return *m_keeper; }
    // The port list as the connect button's menu shows it, found anew.
    void FillPortMenu();

Q_SIGNALS:
    void phaseChanged(LinkPhase phase);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab never moves the focus between controls.
    bool focusNextPrevChild(bool) override { return false; }

private:
    bool SystemPageShown() const;

    struct StripControls {
        const MasterStrip* strip;
        controls::CFontStatic* label;
        controls::CBitButton* mute;
        controls::CBitmapSlider* slider;
        controls::CEdit_Static* value;
    };

    void SetupControls();
    void PlaceControls();
    void AdaptToSmallScreen();
    void LoadMasterStrips();
    void ShowStrip(const StripControls& controls, std::uint8_t volumeByte);
    void ClampStrip(const MasterStrip& strip);
    StripControls& ControlsOf(const MasterStrip& strip);
    void SetPhase(LinkPhase phase);
    void ShowStatusText();
    void SetupLinkKeeping(std::vector<CandidateSource> sources);
    // The unit is told the window's state: frame by frame, or in bulk when
    // more values differ than frames would carry quickly.
    void SendStateToUnit();
    CLinkKeeper::Answer AskSendOrTake(int changes);
    void CloseQuestion();
    void ShowWaiting(int waiting);
    void SetupEditing();
    // The edit menu's entries and the A/B label in the current language.
    void UpdateEditTexts();
    // After undo, redo or A/B put another state into the model.
    void ShowRestored(const EditStep& step);
    BoxAnswer Present(const BoxRequest& request);

    Options m_options;
    QScrollArea* m_scroller;
    CClientArea* m_client;
    QComboBox* m_modeList;
    std::array<StripControls, 3> m_strips{};
    controls::CFontStatic* m_status;
    QAction* m_about = new QAction(this);
    controls::CBitButton* m_language;
    controls::CBitButton* m_connect;
    controls::CEnTabCtrl* m_tabs;
    pages::CMusicDlg* m_musicPage;
    pages::CDEQ_Dlg* m_deqPage;
    pages::CMic_Dlg* m_micPage;
    pages::CEffect_Dlg* m_effectPage;
    pages::CMainDlg* m_outputPage;
    pages::CSysDlg* m_sysPage;
    // A window of its own (no parent): the window owns it here.
    std::unique_ptr<CShow_Dlg> m_progress;
    // The page of each tab (the output tabs share one) and each page once,
    // in tab order: everything the window does to its pages goes through these.
    std::array<pages::CPageDlg*, kTabCount> m_tabPages;
    std::vector<pages::CPageDlg*> m_pages;
    QToolButton* m_editButton;
    QMenu* m_editMenu;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_switchAbAction = nullptr;
    QAction* m_copyAToBAction = nullptr;
    QAction* m_copyBToAAction = nullptr;
    QAction* m_compareAction = nullptr;
    QAction* m_remoteAction = nullptr;
    QToolButton* m_abButton;
    CEditRecorder* m_edits = nullptr;  // a child of the window
    QToolButton* m_portButton;
    QMenu* m_portMenu;
    QLabel* m_waiting;
    CLinkKeeper* m_keeper = nullptr;  // a child of the window
    // The question about the user's changes while it is open.
    QPointer<QMessageBox> m_question;
    // The counted transfer under way, for the status label.
    LinkProgress m_counted;
    // The mode the status label shows while connected, as last updated in full.
    QString m_modeText;
    bool m_smallScreen = false;
    LinkPhase m_phase = LinkPhase::Idle;
    // Last: the links close before any widget goes.
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<CPresetFiles> m_presetFiles;
    std::unique_ptr<CRemoteControl> m_remote;
};

}  // namespace t6::app
