// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NodraDlg.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

#include "app/CompareDlg.h"
#include "app/LanguageTexts.h"
#include "app/StepNames.h"
#include "fields/field_range.h"
#include "pages/EqExchange.h"
#include "controls/Palette.h"
#include "controls/Bitmaps.h"
#include "controls/ControlMath.h"
#include "protocol/change.h"
#include "model/model.h"
#include "protocol/link_lock.h"

// The resources of a static library are registered by hand.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace t6::app {

namespace {

using controls::CBitButton;
using controls::CBitmapSlider;
using controls::CEdit_Static;
using controls::CFontStatic;

constexpr int kTabControlId = 1028;
constexpr int kLanguageButtonId = 3832;
constexpr unsigned kTabLook = controls::kTabFlat | controls::kTabColour | controls::kTabSelection |
                              controls::kTabGradient | controls::kTabBackTabs;
constexpr int kTabDrawSelf = 2;

// The client area is the size of the background picture.
constexpr int kClientWidth = 1139, kClientHeight = 628;

// Placement of the controls on the background's top band (63 pixels high)
// and of the tab control below it.
constexpr int kStripLeft = 16, kStripPitch = 262;
constexpr int kStripLabelTop = 8, kStripRowTop = 32;
constexpr int kMuteToSlider = 34, kSliderToValue = 6;
const QSize kStripLabelSize(120, 18);
const QSize kMuteSize(30, 22);
const QSize kValueSize(36, 22);
const QRect kModeListRect(868, 8, 146, 24);
// Wide enough for what the link does ("Unit lost, watching for it"), from
// the effect strip's end to the connect button.
const QRect kStatusRect(800, 36, 222, 20);
const QRect kConnectRect(1028, 6, 80, 26);
// The connect button's port list opens from its right end.
const QRect kPortButtonRect(1108, 6, 16, 26);
const QRect kLanguageRect(1028, 34, 96, 26);
const QRect kTabRect(6, 68, kClientWidth - 12, kClientHeight - 74);
// On the tab row's free right end: the A/B label and the edit menu.
const QRect kEditButtonRect(kClientWidth - 78, 69, 70, 19);
const QRect kAbStatusRect(kClientWidth - 78 - 176, 69, 170, 19);
// Left of the A/B label: whether every change reached the unit.
const QRect kWaitingRect(kClientWidth - 78 - 176 - 196, 69, 190, 19);

// Inside the tab control's client rectangle: below the tab row and the frame.
QRect PageRectIn(QRect tabClient) { return tabClient.adjusted(1, 21, -1, -1); }

const QEvent::Type kDrainEvent = QEvent::Type(QEvent::registerEventType());

// The connection's wake-up, called on the posting thread (often a link
// thread): the window drains the queue when the event arrives. A function of
// its own so that the ThreadSanitizer suppressions (tests/tsan.supp) can name
// this hand-over through Qt's event queue.
void PostDrainEvent(QObject* window) { QCoreApplication::postEvent(window, new QEvent(kDrainEvent)); }

// The tab control draws itself only when the look is set before it is made.
QWidget* WithTabLook(QWidget* parent) {
    controls::CEnTabCtrl::EnableCustomLook(true, kTabLook);
    return parent;
}

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information: return QMessageBox::Information;
        case BoxIcon::Warning: return QMessageBox::Warning;
        case BoxIcon::Error: return QMessageBox::Critical;
        case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A state put back reaches the unit frame by frame (22 ms each) unless more
// than this many frames would be needed: the bulk write of the image and the
// system record costs the unit's two 4 s pauses after a record write, about
// 8 s, whatever differs (bench/ab measures both ways).
constexpr int kBulkWriteAbove = 360;

bool IsCommitKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// A line edit claims Ctrl+Z and its kin for its own text. A committed value
// leaves it none to take back (the commit rewrote the text): the key is then
// the window's undo or redo, although the focus stayed in the edit.
bool EditYieldsKey(const QKeyEvent& key, const QAction& undo, const QAction& redo) {
    const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    if (!edit || edit->isReadOnly()) return false;
    const QKeySequence pressed(key.keyCombination());
    if (undo.shortcuts().contains(pressed)) return !edit->isUndoAvailable();
    if (redo.shortcuts().contains(pressed)) return !edit->isRedoAvailable();
    return false;
}

}  // namespace

namespace {

void SetUpBox(QMessageBox& box, const BoxRequest& request) {
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (request.buttons == BoxButtons::OkCancel) buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if (request.buttons == BoxButtons::YesNo) buttons = QMessageBox::Yes | QMessageBox::No;
    box.setIcon(QtIcon(request.icon));
    box.setWindowTitle(QString::fromStdString(request.title));
    box.setText(QString::fromStdString(request.text));
    box.setStandardButtons(buttons);
    // OK and Cancel ask whether to go on with something doubtful: Enter keeps out of it.
    if (request.buttons == BoxButtons::OkCancel) box.setDefaultButton(QMessageBox::Cancel);
    if (request.buttons == BoxButtons::YesNo && !request.yesText.empty()) {
        box.button(QMessageBox::Yes)->setText(QString::fromStdString(request.yesText));
        box.button(QMessageBox::No)->setText(QString::fromStdString(request.noText));
        // A box left with Escape or its close button gives neither answer
        // (Cancel, from a button never shown); Qt would take "No".
        QAbstractButton* neither = box.addButton(QMessageBox::Cancel);
        neither->hide();
        box.setEscapeButton(neither);
        box.setDefaultButton(QMessageBox::Yes);
    }
}

BoxAnswer AnswerOf(int result) {
    switch (result) {
        case QMessageBox::Cancel: return BoxAnswer::Cancel;
        case QMessageBox::Yes: return BoxAnswer::Yes;
        case QMessageBox::No: return BoxAnswer::No;
        default: return BoxAnswer::Ok;
    }
}

}  // namespace

BoxAnswer ShowModalBox(QWidget* parent, const BoxRequest& request) {
    QMessageBox box(parent);
    SetUpBox(box, request);
    return AnswerOf(box.exec());
}

// --- icon, client area and about box ------------------------------------------------

QIcon AppIcon() {
    static const QIcon icon = [] {
        InitAppResources();
        QIcon made;
        made.addFile(QStringLiteral(":/app/128.png"));
        made.addFile(QStringLiteral(":/app/128@2x.png"));
        return made;
    }();
    return icon;
}

QRect CClientArea::TabBand() const {
    if (!m_tabs || m_tabs->GetItemCount() == 0) return {};
    // The band reaches from the control's top down to the bottom of its tabs.
    const int bandHeight = m_tabs->ItemRects().front().bottom;
    return QRect(0, m_tabs->geometry().top(), width(), bandHeight);
}

void CClientArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), controls::LoadBitmap(controls::kBmpMainBackground, devicePixelRatioF()));
    if (const QRect band = TabBand(); !band.isEmpty() && m_tabs->BkgndColor().isValid())
        p.fillRect(band, m_tabs->BkgndColor());
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Pick(text::kAboutCaption));
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    auto* version = new QLabel(Pick(text::kAboutVersion), this);
    auto* name = new QLabel(QString::fromUtf8(text::kCaption.english), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Pick(text::kAboutOk), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// --- construction --------------------------------------------------------------------

CNodraDlg::CNodraDlg(Options options, QWidget* parent)
    : QWidget(parent),
      m_options(std::move(options)),
      m_scroller(new QScrollArea(this)),
      m_client(new CClientArea()),
      m_modeList(new QComboBox(m_client)),
      m_status(new controls::CFontStatic(m_client)),
      m_language(new controls::CBitButton(m_client, kLanguageButtonId)),
      m_connect(new controls::CBitButton(m_client, kConnectButtonId)),
      m_tabs(new controls::CEnTabCtrl(WithTabLook(m_client), kTabControlId)),
      m_musicPage(new pages::CMusicDlg(m_tabs)),
      m_deqPage(new pages::CDEQ_Dlg(m_tabs)),
      m_micPage(new pages::CMic_Dlg(m_tabs)),
      m_effectPage(new pages::CEffect_Dlg(m_tabs)),
      m_outputPage(new pages::CMainDlg(m_tabs)),
      m_sysPage(new pages::CSysDlg(m_tabs)),
      m_progress(std::make_unique<CShow_Dlg>(this)),
      m_tabPages{m_musicPage,  m_deqPage,    m_micPage,    m_effectPage, m_outputPage,
                 m_outputPage, m_outputPage, m_outputPage, m_outputPage, m_sysPage},
      m_editButton(new QToolButton(m_client)),
      m_editMenu(new QMenu(m_editButton)),
      m_abButton(new QToolButton(m_client)),
      m_portButton(new QToolButton(m_client)),
      m_portMenu(new QMenu(m_portButton)),
      m_waiting(new QLabel(m_client)) {
    for (pages::CPageDlg* page : m_tabPages) {
        if (std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end()) m_pages.push_back(page);
    }
    for (std::size_t i = 0; i < m_strips.size(); ++i) {
        const MasterStrip& strip = kMasterStrips[i];
        m_strips[i] = {&strip, new CFontStatic(m_client), new CBitButton(m_client, strip.muteId),
                       new CBitmapSlider(m_client, strip.sliderId), new CEdit_Static(m_client)};
    }
    // The watch for a lost unit and the port list look at the same sources.
    std::vector<CandidateSource> sources = m_options.sources;
    m_connection = std::make_unique<Connection>(*this, std::move(m_options.sources));
    m_connection->SetWakeUp([this] { PostDrainEvent(this); });
    CPresetFiles::Hooks fileHooks;
    fileHooks.choose = m_options.files ? m_options.files : QtFileChooser(this);
    fileHooks.ask = [this](const std::string& text, BoxIcon icon, BoxButtons buttons) {
        return Present({text, "T6", icon, buttons});
    };
    fileHooks.showCurrentPage = [this] {
        ShowCurrentPage();
        // A file loaded is one step that undo takes back as a whole.
        m_edits->Checkpoint(Pick(text::kImportFileStep).toStdString());
    };
    fileHooks.updateStatus = [this](bool full) { UpdateStatus(full); };
    m_presetFiles = std::make_unique<CPresetFiles>(*m_connection, std::move(fileHooks));

    // The window, then its client area inside a scroller that only small
    // screens get to use.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroller);
    m_scroller->setFrameShape(QFrame::NoFrame);
    // What a window larger than the client area shows beside it: the
    // background's darkest tone.
    QPalette surround = m_scroller->palette();
    surround.setColor(QPalette::Window, controls::colour::kSurround);
    m_scroller->setPalette(surround);
    m_scroller->viewport()->setPalette(surround);
    m_scroller->viewport()->setAutoFillBackground(true);
    // Small screens show the bars: in the window's graphite, not the style's light grey.
    for (QScrollBar* bar : {m_scroller->horizontalScrollBar(), m_scroller->verticalScrollBar()})
        bar->setPalette(controls::DarkPalette(bar->palette()));
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_client->setFixedSize(kClientWidth, kClientHeight);
    m_scroller->setWidget(m_client);
    setFixedSize(kClientWidth, kClientHeight);
    // The focus that Enter and Escape move here commits an edit in progress.
    setFocusPolicy(Qt::ClickFocus);
    setWindowIcon(AppIcon());

    // The right button belongs to the controls that use it (the EQ graph
    // drags a band's Q with it): the about box is offered by the status
    // area alone, which takes no button of its own, and by F1.
    m_about->setShortcut(QKeySequence(Qt::Key_F1));
    m_about->setShortcutContext(Qt::WindowShortcut);
    connect(m_about, &QAction::triggered, this, &CNodraDlg::ShowAbout);
    m_status->addAction(m_about);
    m_status->setContextMenuPolicy(Qt::ActionsContextMenu);

    const LanguageChoice language =
        ChooseStartLanguage(m_options.startLanguage, m_options.systemIsSimplifiedChinese, m_options.chosenChinese);
    TheModel().uiChinese = language.chinese;
    m_language->setVisible(language.languageButtonVisible);
    if (m_options.languageShown) m_options.languageShown(language.chinese, false);

    SetupControls();
    SetupEditing();
    SetupLinkKeeping(std::move(sources));
    UpdateTexts();

    pages::SetMainWindow(this);
    qApp->installEventFilter(this);
    m_connection->Post(WM_AUTO_CONNECT, 0, 0);

    QSize screen = m_options.screenSize;
    if (screen.isEmpty() && QGuiApplication::primaryScreen()) screen = QGuiApplication::primaryScreen()->size();
    if (IsSmallScreen(screen.width(), screen.height())) AdaptToSmallScreen();
}

CNodraDlg::~CNodraDlg() {
    m_connection->SetWakeUp({});
    m_presetFiles.reset();
    m_connection.reset();
    if (pages::MainWindow() == this) pages::SetMainWindow(nullptr);
    pages::SetImportStepHook({});
}

void CNodraDlg::SetupControls() {
    m_status->SetTextColor(Qt::white);
    m_status->SetCentered();
    for (CBitButton* button : {m_connect, m_language}) {
        button->SetBitmaps(controls::kBmpFace, controls::kBmpFace, controls::kBmpFace);
        button->SetTextColors(Qt::white, Qt::white, Qt::white);
    }
    for (StripControls& strip : m_strips) {
        strip.label->SetTextColor(controls::colour::kText);
        strip.slider->SetBitmapChannel(controls::kBmpMasterChannel, controls::kBmpMasterChannelActive);
        strip.slider->SetBitmapThumb(controls::kBmpMasterThumb, 0);
        strip.slider->SetMargin(0, 0, 0, 0);
        strip.slider->SetRange(0, strip.strip->range);
        strip.value->SetRange(0, strip.strip->range);
        strip.value->SetFormat(1, 1, 0, {});
        strip.value->SetKind(DisplayKind::Integer);
        strip.value->SetTextColor(controls::colour::kValue);
        strip.mute->SetBitmaps(controls::kBmpMasterMute, controls::kBmpMasterMute, controls::kBmpMasterMute,
                               controls::kBmpMasterMuteOn, controls::kBmpMasterMuteOn, controls::kBmpMasterMuteOn);

        controls::OnEveryMove(strip.slider, this,
                              [this, slider = strip.slider] { OnMasterSlider(slider->ControlId()); });
        const int muteId = strip.strip->muteId;
        connect(strip.mute, &CBitButton::clicked, this, [this, muteId] { OnMute(muteId); });
    }
    connect(m_connect, &CBitButton::clicked, this, [this] {
        m_keeper->UserConnects();
        m_connection->ConnectToggle();
    });
    connect(m_language, &CBitButton::clicked, this, &CNodraDlg::SwitchLanguage);
    m_modeList->setPalette(controls::DarkPalette(m_modeList->palette()));
    connect(m_modeList, &QComboBox::activated, this, &CNodraDlg::SetMode);

    // The tab control on white, drawn by itself, with the ten tabs.
    QPalette light = m_tabs->palette();
    light.setColor(QPalette::Button, controls::colour::kTabFace);
    light.setColor(QPalette::WindowText, controls::colour::kTabText);
    m_tabs->setPalette(light);
    m_tabs->SetBkgndColor(Qt::white);
    m_tabs->EnableDraw(kTabDrawSelf);
    m_client->SetTabBand(m_tabs);
    m_tabs->update();
    for (int i = 0; i < kTabCount; ++i) m_tabs->InsertItem(i, Pick(kTabTexts[std::size_t(i)], true));
    connect(m_tabs, &controls::CEnTabCtrl::selectionChanged, this, [this](int) { SelectPage(m_tabs->GetCurSel()); });

    PlaceControls();
    m_tabs->SetCurSel(kTabSurround);
    SelectPage(kTabSystem);
    m_tabs->SetCurSel(kTabSystem);
}

void CNodraDlg::PlaceControls() {
    for (std::size_t i = 0; i < m_strips.size(); ++i) {
        const StripControls& strip = m_strips[i];
        const int left = kStripLeft + int(i) * kStripPitch;
        strip.label->setGeometry(QRect(QPoint(left, kStripLabelTop), kStripLabelSize));
        strip.mute->setGeometry(QRect(QPoint(left, kStripRowTop), kMuteSize));
        strip.slider->move(left + kMuteToSlider, kStripRowTop);
        strip.slider->resize(strip.slider->sizeHint());
        const int valueLeft = left + kMuteToSlider + strip.slider->width() + kSliderToValue;
        strip.value->setGeometry(QRect(QPoint(valueLeft, kStripRowTop), kValueSize));
    }
    m_modeList->setGeometry(kModeListRect);
    m_status->setGeometry(kStatusRect);
    m_connect->setGeometry(kConnectRect);
    m_language->setGeometry(kLanguageRect);
    m_tabs->setGeometry(kTabRect);

    const QRect pageRect = PageRectIn(m_tabs->rect());
    for (pages::CPageDlg* page : m_pages) {
        page->setGeometry(pageRect);
        page->hide();
    }
}

void CNodraDlg::AdaptToSmallScreen() {
    m_smallScreen = true;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kSmallScreenWindowWidth, kSmallScreenWindowHeight);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

pages::CPageDlg& CNodraDlg::Page(int tab) {
    // Any other number is taken for an output tab.
    return tab >= 0 && tab < kTabCount ? *m_tabPages[std::size_t(tab)] : *m_outputPage;
}

// --- texts ------------------------------------------------------------------------------

void CNodraDlg::UpdateTexts() {
    for (int i = 0; i < kTabCount; ++i) m_tabs->SetItemText(i, Pick(kTabTexts[std::size_t(i)]));
    m_strips[kMusicStrip].label->SetText(Pick(text::kMusicVolume));
    m_strips[kMicStrip].label->SetText(Pick(text::kMicVolume));
    m_strips[kEffectStrip].label->SetText(Pick(text::kEffectVolume));
    m_language->setText(Pick(text::kLanguageButton));
    m_about->setText(Pick(text::kAboutMenuItem));
    setWindowTitle(Pick(text::kCaption));
    {
        const QSignalBlocker quiet(m_modeList);
        m_modeList->clear();
        m_modeList->addItem(Pick(text::kEasyMode));
        m_modeList->addItem(Pick(text::kFullMode));
        m_modeList->setCurrentIndex(TheModel().fullMode);
    }
    UpdateStatus(false);
    ShowStatusText();
    m_portButton->setToolTip(Pick(text::kChoosePort));
    ShowWaiting(m_keeper->ShownWaiting());
    for (pages::CPageDlg* page : m_pages) page->UpdateTexts();
    UpdateEditTexts();
    update();
}

void CNodraDlg::SwitchLanguage() {
    TheModel().uiChinese = !TheModel().uiChinese;
    if (m_options.languageShown) m_options.languageShown(TheModel().uiChinese, true);
    UpdateTexts();
}

void CNodraDlg::UpdateStatus(bool full) {
    const bool connected = TheModel().connected;
    if (!full) m_connect->SetCheck(connected ? 1 : 0);
    m_connect->setText(Pick(connected ? text::kDisconnect : text::kConnect));
    if (full && !connected && (m_phase == LinkPhase::Searching || m_phase == LinkPhase::Reading))
        SetPhase(LinkPhase::Failed);
    if (full && !connected && m_phase == LinkPhase::Online) SetPhase(LinkPhase::Idle);
    if (full) {
        // Mode names are typed through an edit that takes single-byte characters only.
        const Model& model = TheModel();
        m_modeText = QString::fromLatin1(ModeStatusText(model.system.presetNumber, model.image.presetName));
    }
    ShowStatusText();
}

void CNodraDlg::ShowStatusText() {
    m_status->SetText(LinkStatusText(m_phase, TheModel().connected, m_counted, m_modeText));
}

// --- pages ---------------------------------------------------------------------------------

void CNodraDlg::SelectPage(int index) {
    Model& model = TheModel();
    if (index == model.view.currentPage) return;
    // The receive parser reads the page on the link thread to decide whether
    // meter values are news for the system page.
    std::atomic_ref(model.view.currentPage).store(index, std::memory_order_relaxed);
    pages::CPageDlg& shown = Page(index);
    for (pages::CPageDlg* page : m_pages) {
        if (page != &shown) page->hide();
    }
    shown.show();
    if (&shown == m_outputPage) m_outputPage->ShowOutputTab();
    ShowCurrentPage();
}

void CNodraDlg::ShowCurrentPage() {
    pages::CPageDlg& shown = Page(TheModel().view.currentPage);
    shown.show();
    shown.UpdateFromImage();
    LoadMasterStrips();
    {
        const QSignalBlocker quiet(m_modeList);
        m_modeList->setCurrentIndex(TheModel().fullMode);
    }
    UpdateAllEnables();
    if (m_phase == LinkPhase::Reading && TheModel().connected) SetPhase(LinkPhase::Online);
}

void CNodraDlg::UpdateAllEnables() {
    for (pages::CPageDlg* page : m_pages) page->UpdateEnables();
    update();
}

void CNodraDlg::SetMode(int fullMode) {
    TheModel().fullMode = fullMode;
    UpdateAllEnables();
}

// --- master strips ------------------------------------------------------------------------------

CNodraDlg::StripControls& CNodraDlg::ControlsOf(const MasterStrip& strip) {
    for (StripControls& controls : m_strips) {
        if (controls.strip == &strip) return controls;
    }
    return m_strips[kMusicStrip];
}

void CNodraDlg::ShowStrip(const StripControls& controls, std::uint8_t volumeByte) {
    controls.value->SetValue(VolumeOf(volumeByte));
    controls.slider->SetPos(VolumeOf(volumeByte));
    controls.mute->SetCheck(MutedOf(volumeByte) ? 1 : 0);
}

void CNodraDlg::LoadMasterStrips() {
    const SystemRecord& system = TheModel().system;
    for (const StripControls& controls : m_strips)
        ShowStrip(controls, system.masterVolume[controls.strip->volumeIndex]);
}

void CNodraDlg::OnMasterSlider(int sliderId) {
    const MasterStrip* strip = StripOfSlider(sliderId);
    if (!strip) return;
    StripControls& controls = ControlsOf(*strip);
    SystemRecord& system = TheModel().system;
    const int maximum = system.maxVolume[strip->volumeIndex];
    const int position = controls.slider->GetPos();
    const int volume = ClampToMaximum(position, maximum);
    if (volume != position) controls.slider->SetPos(volume);
    controls.value->SetValue(volume);
    // A single byte: the link thread's change detector reads it without the lock.
    system.masterVolume[strip->volumeIndex] = std::uint8_t(volume);
    controls.mute->SetCheck(0);
}

void CNodraDlg::OnMute(int muteId) {
    const MasterStrip* strip = StripOfMute(muteId);
    if (!strip) return;
    StripControls& controls = ControlsOf(*strip);
    const bool mute = controls.mute->GetCheck() == 0;
    controls.mute->SetCheck(mute ? 1 : 0);
    std::uint8_t& volumeByte = TheModel().system.masterVolume[strip->volumeIndex];
    volumeByte = WithMute(volumeByte, mute);
}

void CNodraDlg::ClampStrip(const MasterStrip& strip) {
    std::uint8_t& volumeByte = TheModel().system.masterVolume[strip.volumeIndex];
    const int maximum = TheModel().system.maxVolume[strip.volumeIndex];
    if (VolumeOf(volumeByte) <= maximum) return;
    volumeByte = std::uint8_t(maximum);
    ShowStrip(ControlsOf(strip), volumeByte);
}

// --- device commands and the connection's services ------------------------------------------------

void CNodraDlg::DeviceCommand(int command, int b) { m_connection->DeviceCommand(command, b); }

BoxAnswer CNodraDlg::Present(const BoxRequest& request) {
    return m_options.boxes ? m_options.boxes(request) : ShowModalBox(this, request);
}

BoxAnswer CNodraDlg::MessageBox(const std::string& text, const std::string& title, BoxIcon icon, BoxButtons buttons) {
    // A box while off line with the search over is the search's failure; a
    // link's own box while candidates are still tried is not. A failed search
    // of the user's leaves the watch for a lost unit on.
    if (!TheModel().connected && !m_connection->Searching())
        SetPhase(m_keeper && m_keeper->WatchingForUnit() ? LinkPhase::Lost : LinkPhase::Failed);
    return Present({text, title, icon, buttons});
}

void CNodraDlg::NotifyBox(const std::string& text, const std::string& title, BoxIcon icon) {
    BoxRequest request{text, title, icon, BoxButtons::Ok};
    QMetaObject::invokeMethod(
        this, [this, request] { Present(request); }, Qt::QueuedConnection);
}

void CNodraDlg::ShowProgress(ProgressFace face, int steps, std::function<bool()> busy) {
    switch (face) {
        case ProgressFace::Counted:
            // Counted right after a search: the read of the unit that answered.
            m_counted = {0, steps, m_phase == LinkPhase::Searching || m_phase == LinkPhase::Reconnecting};
            m_progress->StartProgress(steps);
            SetPhase(LinkPhase::Reading);
            ShowStatusText();
            break;
        case ProgressFace::Waiting: m_progress->ShowWaiting(std::move(busy)); break;
        case ProgressFace::Searching:
            m_progress->ShowSearching(std::move(busy));
            SetPhase(m_keeper->Attempting() ? LinkPhase::Reconnecting : LinkPhase::Searching);
            break;
    }
}

void CNodraDlg::SetProgress(int position) { m_progress->PostProgress(position); }

void CNodraDlg::HideProgress() {
    m_progress->HideWaiting();
    m_progress->HideSearching();
}

void CNodraDlg::SystemRecordArrived() {
    RefreshSystemPage();
    LoadMasterStrips();
    // What the unit sent is no edit of the user's.
    m_edits->Absorb();
}

void CNodraDlg::UnitImageArrived() {
    m_edits->StartNewHistory();
    m_keeper->UnitRead();
    // The pages show such a value at the nearest end and leave it alone;
    // the user is told which it is.
    const EditableState unit = CaptureEditable();
    if (const auto found = FirstFieldOutOfRange(unit.image, unit.system))
        NotifyBox(Pick(text::kUnitOutOfRange).arg(QString::fromStdString(OutOfRangeText(*found))).toStdString(), "T6",
                  BoxIcon::Warning);
}

void CNodraDlg::RefreshSystemPage() {
    if (SystemPageShown()) m_sysPage->UpdateFromImage();
}

void CNodraDlg::MetersArrived(int pollCommand) {
    if (SystemPageShown()) m_sysPage->UpdateMeters(pollCommand);
}

bool CNodraDlg::SystemPageShown() const { return TheModel().view.currentPage == kTabSystem; }

void CNodraDlg::SaveWholeBank() { m_presetFiles->SaveBank(); }

void CNodraDlg::UnitFound(Link link, const std::string& target) { m_keeper->UnitFound(link, target); }
bool CNodraDlg::UnitLinkClosed(bool lost) { return m_keeper->UnitLinkClosed(lost); }
bool CNodraDlg::SearchFailed() { return m_keeper->SearchFailed(); }
bool CNodraDlg::HoldsUntoldChanges() { return m_keeper->HoldsUntoldChanges(); }
void CNodraDlg::UnitReadBesideWindowState() { m_keeper->UnitReadBesideWindowState(); }

void CNodraDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

// --- undo, redo and A/B ----------------------------------------------------------------------

void CNodraDlg::SetupEditing() {
    CEditRecorder::Hooks hooks;
    hooks.currentTab = [] { return TheModel().view.currentPage; };
    hooks.nameOf = [](const EditStep& step) { return StepName(step, TheModel().uiChinese); };
    hooks.restored = [this](const EditStep& step) { ShowRestored(step); };
    // The frames a switch to the other state would send.
    hooks.countDifferences = [](const EditableState& live, const EditableState& other) {
        return ChangeFramesBetween(other, live);
    };
    m_edits = new CEditRecorder(this, std::move(hooks));
    connect(m_edits, &CEditRecorder::changed, this, &CNodraDlg::UpdateEditTexts);
    // An EQ import from a graph's menu is one step of its own name.
    pages::SetImportStepHook([this](const std::string& name) { m_edits->Checkpoint(name); });

    m_undoAction = m_editMenu->addAction(QString());
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = m_editMenu->addAction(QString());
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_editMenu->addSeparator();
    m_switchAbAction = m_editMenu->addAction(QString());
    m_copyAToBAction = m_editMenu->addAction(QString());
    m_copyBToAAction = m_editMenu->addAction(QString());
    m_editMenu->addSeparator();
    m_compareAction = m_editMenu->addAction(QString());
    connect(m_compareAction, &QAction::triggered, this, &CNodraDlg::CompareWithFile);
    // A remote edit is a step of its own, shown on the pages at once.
    m_remote = std::make_unique<CRemoteControl>(*m_connection, m_options.remoteSettingsFile, m_options.remoteTokenFile,
                                                CRemoteControl::Hooks{[this] { m_edits->Checkpoint(); },
                                                                      [this] {
                                                                          ShowCurrentPage();
                                                                          m_edits->Checkpoint();
                                                                      }});
    m_remoteAction = m_editMenu->addAction(QString());
    connect(m_remoteAction, &QAction::triggered, this, [this] { CRemoteDlg(*m_remote, this).exec(); });
    connect(m_undoAction, &QAction::triggered, this, &CNodraDlg::Undo);
    connect(m_redoAction, &QAction::triggered, this, &CNodraDlg::Redo);
    connect(m_switchAbAction, &QAction::triggered, this, &CNodraDlg::SwitchAb);
    connect(m_copyAToBAction, &QAction::triggered, this, [this] { CopyAb(AbMemories::Slot::B); });
    connect(m_copyBToAAction, &QAction::triggered, this, [this] { CopyAb(AbMemories::Slot::A); });
    // The shortcuts work wherever the focus is in the window; an edit that
    // has the focus keeps Ctrl+Z for its own text.
    for (QAction* action : {m_undoAction, m_redoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    m_editButton->setMenu(m_editMenu);
    m_editButton->setPopupMode(QToolButton::InstantPopup);
    m_editButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_editButton->setFocusPolicy(Qt::NoFocus);
    // Text on the band, a panel only under the mouse, as the band's tabs.
    m_editButton->setAutoRaise(true);
    m_editButton->setGeometry(kEditButtonRect);
    m_abButton->setAutoRaise(true);
    m_abButton->setFocusPolicy(Qt::NoFocus);
    m_abButton->setGeometry(kAbStatusRect);
    connect(m_abButton, &QToolButton::clicked, this, &CNodraDlg::SwitchAb);
    // Over the tab control's band, which they share.
    m_editButton->raise();
    m_abButton->raise();
}

void CNodraDlg::UpdateEditTexts() {
    if (!m_edits) return;
    const auto stepText = [](const BiText& pattern, const BiText& none, const std::string& name) {
        return name.empty() ? Pick(none) : Pick(pattern).arg(QString::fromStdString(name));
    };
    m_undoAction->setText(stepText(text::kUndoStep, text::kNothingToUndo, m_edits->UndoName()));
    m_redoAction->setText(stepText(text::kRedoStep, text::kNothingToRedo, m_edits->RedoName()));
    m_undoAction->setEnabled(m_edits->CanUndo());
    m_redoAction->setEnabled(m_edits->CanRedo());
    const bool aLive = m_edits->LiveAb() == AbMemories::Slot::A;
    m_switchAbAction->setText(Pick(aLive ? text::kSwitchToB : text::kSwitchToA));
    m_copyAToBAction->setText(Pick(text::kCopyAToB));
    m_copyBToAAction->setText(Pick(text::kCopyBToA));
    m_compareAction->setText(Pick(text::kCompareWithFile));
    m_remoteAction->setText(Pick(text::kRemoteControlAction));
    m_editButton->setText(Pick(text::kEditMenu));
    m_abButton->setText(Pick(aLive ? text::kAbLiveA : text::kAbLiveB)
                            .replace(QStringLiteral("%2"), QString::number(m_edits->AbDifferences())));
}

void CNodraDlg::Undo() { m_edits->Undo(); }
void CNodraDlg::Redo() { m_edits->Redo(); }
void CNodraDlg::SwitchAb() { m_edits->SwitchAb(Pick(text::kAbStep).toStdString()); }
void CNodraDlg::CopyAb(AbMemories::Slot to) {
    m_edits->CopyAb(to, Pick(to == AbMemories::Slot::B ? text::kCopyAToB : text::kCopyBToA).toStdString());
}

void CNodraDlg::CompareWithFile() {
    QString name;
    const std::optional<PresetRecords> file = m_presetFiles->ReadPresetToCompare(name);
    if (!file) return;
    const EditableState here = CaptureEditable();
    auto* list = new CCompareDlg(this, name, DifferingFields(here.image, here.system, file->image, file->system));
    list->setAttribute(Qt::WA_DeleteOnClose);
    connect(list, &CCompareDlg::showTab, this, [this](int tab) {
        m_tabs->SetCurSel(tab);
        SelectPage(tab);
    });
    list->show();
}

void CNodraDlg::SendStateToUnit() {
    Model& model = TheModel();
    if (!model.connected) return;
    EditableState told;
    {
        std::lock_guard lock(LinkLock());
        told = {model.sentImage, model.sentSystem};
    }
    const EditableState now = CaptureEditable();
    if (DiffersBeyondChanges(now, told) || ChangeFramesBetween(now, told) > kBulkWriteAbove)
        m_connection->WriteCurrentState();
}

void CNodraDlg::ShowRestored(const EditStep& step) {
    RebindCurveSets();
    SendStateToUnit();
    // The state put back may name another mode (the undo of a file load).
    UpdateStatus(true);
    Model& model = TheModel();
    if (step.tab >= 0 && step.tab < kTabCount && step.tab != model.view.currentPage) {
        m_tabs->SetCurSel(step.tab);
        SelectPage(step.tab);
    } else {
        ShowCurrentPage();
    }
}

void CNodraDlg::SetPhase(LinkPhase phase) {
    if (phase == m_phase) return;
    m_phase = phase;
    ShowStatusText();
    Q_EMIT phaseChanged(phase);
}

// --- the link kept across failures, the port list and the marker ----------------------------------

void CNodraDlg::SetupLinkKeeping(std::vector<CandidateSource> sources) {
    CLinkKeeper::Hooks hooks;
    hooks.askSendOrTake = [this](int changes) { return AskSendOrTake(changes); };
    hooks.closeQuestion = [this] { CloseQuestion(); };
    hooks.showState = [this] {
        RebindCurveSets();
        ShowCurrentPage();
        UpdateStatus(true);
    };
    hooks.sendState = [this] { SendStateToUnit(); };
    hooks.setPhase = [this](LinkPhase phase) { SetPhase(phase); };
    PortMemory memory(m_options.portMemoryFile);
    if (const LinkTarget remembered = memory.Load(); !remembered.Empty() && m_options.rememberedPortFirst)
        m_connection->SetFirstCandidate(remembered);
    m_keeper = new CLinkKeeper(std::move(sources), *m_connection, *m_edits, std::move(memory), std::move(hooks), this);
    connect(m_keeper, &CLinkKeeper::waitingChanged, this, &CNodraDlg::ShowWaiting);
    // The status label counts the frames of a transfer with the progress dialog.
    connect(m_progress.get(), &CShow_Dlg::progressed, this, [this](int position) {
        m_counted.step = position;
        ShowStatusText();
    });

    m_waiting->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_waiting->setGeometry(kWaitingRect);
    m_waiting->raise();

    m_portButton->setArrowType(Qt::DownArrow);
    m_portButton->setPopupMode(QToolButton::InstantPopup);
    m_portButton->setFocusPolicy(Qt::NoFocus);
    m_portButton->setGeometry(kPortButtonRect);
    m_portButton->setMenu(m_portMenu);
    m_portButton->setPalette(controls::DarkPalette(m_portButton->palette()));
    // Found anew each time the list opens: ports come and go.
    connect(m_portMenu, &QMenu::aboutToShow, this, &CNodraDlg::FillPortMenu);
    m_keeper->RefreshMarker();
}

void CNodraDlg::FillPortMenu() {
    m_portMenu->clear();
    // The question about the user's changes, while it waits for an answer.
    if (m_keeper->Undecided()) {
        const int changes = m_keeper->Waiting();
        connect(
            m_portMenu->addAction(changes == 1 ? Pick(text::kSendMyChange) : Pick(text::kSendMyChanges).arg(changes)),
            &QAction::triggered, m_keeper, &CLinkKeeper::SendMyChanges);
        connect(m_portMenu->addAction(Pick(text::kTakeUnitSettings)), &QAction::triggered, m_keeper,
                &CLinkKeeper::TakeUnitSettings);
        m_portMenu->addSeparator();
    }
    for (const ChooserEntry& entry : ChooserEntries(m_keeper->FindPorts(), m_connection->FirstCandidate())) {
        QAction* action = m_portMenu->addAction(entry.text);
        switch (entry.kind) {
            case ChooserEntry::Kind::NoPort: action->setEnabled(false); break;
            case ChooserEntry::Kind::SearchAll:
                m_portMenu->insertSeparator(action);
                connect(action, &QAction::triggered, this, [this] {
                    m_keeper->UserConnects();
                    if (m_connection->Connected()) m_connection->Disconnect();
                    m_connection->ConnectToggle();
                });
                break;
            case ChooserEntry::Kind::Port:
            case ChooserEntry::Kind::LastPort:
                connect(action, &QAction::triggered, this, [this, target = entry.target] {
                    m_keeper->UserConnects();
                    m_connection->ConnectTo(target);
                });
                break;
        }
    }
}

void CNodraDlg::ShowWaiting(int waiting) {
    m_waiting->setText(WaitingText(waiting, m_keeper->UnitEverRead()));
    // On the tab band's light face: the band's own text colour when all is
    // on the unit, the accent while changes wait.
    QPalette palette = m_waiting->palette();
    palette.setColor(QPalette::WindowText, waiting > 0 ? controls::colour::kAccent : controls::colour::kTabText);
    m_waiting->setPalette(palette);
}

CLinkKeeper::Answer CNodraDlg::AskSendOrTake(int changes) {
    BoxRequest request;
    request.text =
        (changes == 1 ? Pick(text::kUntoldQuestionOne) : Pick(text::kUntoldQuestion).arg(changes)).toStdString();
    request.title = "T6";
    request.icon = BoxIcon::Information;
    request.buttons = BoxButtons::YesNo;
    request.yesText =
        (changes == 1 ? Pick(text::kSendMyChange) : Pick(text::kSendMyChanges).arg(changes)).toStdString();
    request.noText = Pick(text::kTakeUnitSettings).toStdString();
    // A box closed without an answer leaves the changes waiting, and both
    // answers in the connect button's list.
    BoxAnswer answer = BoxAnswer::Cancel;
    if (m_options.boxes) {
        answer = m_options.boxes(request);
    } else {
        QMessageBox box(this);
        SetUpBox(box, request);
        m_question = &box;
        answer = AnswerOf(box.exec());
        m_question = nullptr;
    }
    if (answer == BoxAnswer::Yes) return CLinkKeeper::Answer::Send;
    if (answer == BoxAnswer::No) return CLinkKeeper::Answer::Take;
    return CLinkKeeper::Answer::Later;
}

void CNodraDlg::CloseQuestion() {
    if (m_question) m_question->done(QMessageBox::Cancel);
}

// --- events ----------------------------------------------------------------------------------------

bool CNodraDlg::event(QEvent* event) {
    if (event->type() == kDrainEvent) {
        m_connection->ProcessPending();
        return true;
    }
    return QWidget::event(event);
}

bool CNodraDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // Stopped here, the override stays unclaimed and the shortcut fires.
    if (event->type() == QEvent::ShortcutOverride)
        return EditYieldsKey(*static_cast<QKeyEvent*>(event), *m_undoAction, *m_redoAction);
    if (!IsCommitKey(static_cast<QKeyEvent*>(event)->key())) return false;
    // A key the control left alone travels on up to its parents. The focus
    // already rests here, where the rule puts it: no page or band strip on
    // the way takes it back.
    if (const QWidget* focus = QApplication::focusWidget(); focus && widget != focus) return widget != this;
    // Each dialog on the way up takes the focus in turn, so that the focus
    // ends here and an edit in progress commits; the key goes on as usual.
    for (QWidget* on = widget; on && on != this; on = on->parentWidget()) {
        if (qobject_cast<pages::CPageDlg*>(on)) on->setFocus(Qt::OtherFocusReason);
    }
    setFocus(Qt::OtherFocusReason);
    return false;
}

}  // namespace t6::app
