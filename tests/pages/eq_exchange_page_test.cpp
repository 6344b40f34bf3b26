// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph's menu on a page: it opens only where it takes nothing from
// a drag, and its entries import (after the report), export and save the
// curve of the equaliser the graph shows.
#include <QMenu>

#include <cstring>
#include <fstream>

#include "pages/eqgraph_support.h"
#include "exchange/eq_export.h"
#include "exchange/equaliser.h"
#include "pages/EqExchange.h"
#include "pages/EqSection.h"
#include "pages/DEQ_Dlg.h"
#include "pages/Effect_Dlg.h"
#include "pages/Mic_Dlg.h"
#include "pages/MusicDlg.h"
#include "controls/NumEdit.h"
#include "protocol/change.h"
#include "protocol/frame.h"
#include "support/scratch_folder.h"

namespace t6::test {
namespace {

// Checks the graph's menu in two halves: mouse and key events must open it only on a right click
// on the empty plot or a menu key, and its requests must read, change or write the equaliser
// shown. The fixture swaps the program's prompts for stubs, so a request takes its path and its
// yes or no from fixture fields and leaves reports and messages in lists. Tests write a text, send
// a request, then compare the model image, curve sets, strips or files. Model and prompts are
// shared state, started before and restored after a test.
constexpr const char* kCorrection =
    "Preamp: -6.3 dB\n"
    "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70\n"
    "Filter 2: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41\n"
    "Filter 3: ON HSC Fc 10000 Hz Gain -2.8 dB Q 0.70\n"
    "Filter 4: ON HP Fc 40 Hz\n";

class GraphMenuTest : public testing::Test {
protected:
    // The model is started before the page is built, because the page is filled from it. The
    // prompts are replaced before a test can send a request, which would otherwise meet a real
    // dialog.
    void SetUp() override {
        StartModel();
        ResetFrameBuffers();
        page = std::make_unique<pages::CMusicDlg>();
        page->resize(1125, 532);
        page->UpdateTexts();
        page->UpdateEnables();
        page->UpdateFromImage();
        page->show();
        QApplication::setActiveWindow(page.get());
        pages::ExchangePrompts& prompts = pages::TheExchangePrompts();
        // The stubs read the fixture's fields when they are called, not now, so a test may change
        // the path between two requests. Open and save share one path: an export overwrites the
        // text that was just imported.
        prompts.chooseOpen = [this](QWidget*, const QString&, const QString&) { return chosen; };
        prompts.chooseSave = [this](QWidget*, const QString&, const QString&, const QString&) { return chosen; };
        // Keeps what the user would have been shown and answers with the apply field, so setting
        // that to false plays a cancelled review. Reports pile up, while reviewCouldApply holds
        // only the latest call's value.
        prompts.review = [this](QWidget*, const QString&, const QString& report, bool canApply) {
            reports.push_back(report);
            reviewCouldApply = canApply;
            return apply;
        };
        prompts.tell = [this](QWidget*, const QString& message) { told.push_back(message); };
        ListenToRequests();
    }
    // The page goes before the fixture's lists, since its graph holds a connection that writes to
    // them. The prompts must be put back because the stubs capture this fixture, which is about to
    // be destroyed.
    void TearDown() override {
        for (QMenu* menu : Graph().findChildren<QMenu*>()) delete menu;
        page.reset();
        pages::UseDialogPrompts();
    }
    // Listens beside the page's own handler, so a request is both recorded here and carried out
    // there.
    void ListenToRequests() {
        QObject::connect(&Graph(), &controls::CFStatic::exchangeRequested,
                         [this](controls::GraphRequest r) { requests.push_back(r); });
    }

    controls::CFStatic& Graph() { return page->Graph(); }
    // Looks for a menu object below the graph, whether or not it is visible. A menu left over from
    // an earlier step would therefore count as open, which is why the tests delete menus between
    // checks.
    QMenu* OpenMenu() {
        const auto menus = Graph().findChildren<QMenu*>();
        return menus.isEmpty() ? nullptr : menus.back();
    }
    void CloseMenus() {
        for (QMenu* menu : Graph().findChildren<QMenu*>()) delete menu;
    }
    // A point of the plot far from every marker (they sit at 0 dB and above).
    QPoint EmptyPlot() const {
        const Rect& plot = page->Graph().PlotRect();
        // Widget coordinates grow downwards, so this is six pixels above the plot's lower edge, in
        // the middle column.
        return {plot.left + plot.Width() / 2, plot.bottom - 6};
    }
    // Skips the menu and sends the request as a chosen entry would. The call runs directly on this
    // thread; the events are then processed so that work the handlers posted is finished before
    // the test looks.
    void Choose(controls::GraphRequest request) {
        QMetaObject::invokeMethod(&Graph(), [this, request] { Q_EMIT Graph().exchangeRequested(request); });
        QCoreApplication::processEvents();
    }
    // Binary mode keeps carriage returns, 8-bit characters and zero bytes as given. The temporary
    // stream closes at the end of the statement, so the file is complete when the next request
    // reads it.
    void WriteText(const std::string& text) { std::ofstream(chosen.toStdString(), std::ios::binary) << text; }

    std::unique_ptr<pages::CMusicDlg> page;
    ScratchFolder folder{"t6-graph-menu"};
    // Must stay declared after folder, because members are initialised in declaration order and
    // this one asks the folder for a path.
    QString chosen = QString::fromStdString(folder.Path("chosen").string());
    bool apply = true;
    bool reviewCouldApply = false;
    std::vector<QString> reports, told;
    std::vector<controls::GraphRequest> requests;
};

TEST_F(GraphMenuTest, ARightClickOnTheEmptyPlotOrTheMenuKeyOpensTheMenu) {
    Press(Graph(), EmptyPlot(), Qt::RightButton);
    EXPECT_EQ(OpenMenu(), nullptr) << "never on the press: the right button may start a drag";
    Release(Graph(), EmptyPlot(), Qt::RightButton);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Import EQ…", "Fit to a measurement…", "Export EQ…", "Save curve as PNG…",
                                  "Save curve as CSV…"}));
    // Entries are found by object name, which does not depend on the language of their texts.
    menu->findChild<QAction*>(QStringLiteral("saveCurveCsv"))->trigger();
    EXPECT_EQ(requests, (std::vector<controls::GraphRequest>{controls::GraphRequest::SaveCurveCsv}));
    CloseMenus();

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(&Graph(), key, modifiers);
        EXPECT_NE(OpenMenu(), nullptr) << key;
        // Without this the second key would pass on the menu that the first one opened.
        CloseMenus();
    }
    QTest::keyClick(&Graph(), Qt::Key_F10);
    EXPECT_EQ(OpenMenu(), nullptr) << "F10 alone is no menu key";
}

TEST_F(GraphMenuTest, AnOutputGraphUnderAutoOffersNoImport) {
    // A graph without a page, set up for an output equaliser. The mode is set before each opening,
    // and only the entries that would change the equaliser depend on it: export stays enabled.
    controls::CFStatic graph;
    graph.resize(645, 282);
    pages::SetUpGraph(graph, 4, kEqOutput + kMainL);
    TheModel().image.outputMode = 0;
    graph.OpenMenu(QPoint(10, 10));
    QMenu* menu = graph.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("importEq"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("fitEq"))->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("exportEq"))->isEnabled());
    // findChild returns the first menu it meets, so the old one, still with its disabled entries,
    // must be gone before the second opening.
    delete menu;
    TheModel().image.outputMode = 1;
    graph.OpenMenu(QPoint(10, 10));
    menu = graph.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("importEq"))->isEnabled());
    delete menu;
}

TEST_F(GraphMenuTest, ARightDragOfAMarkerStaysAQDragAndOpensNoMenu) {
    CFilter& band = *TheCurveSets().eqMusicL.GetAt(4);
    band.SetKind(FilterKind::Peaking);
    Graph().Redraw();
    const QPoint marker = Q(band.Marker().Center());
    const int q = TheModel().image.musicLeft.bands[4].qIndex;
    MoveTo(Graph(), marker);
    Press(Graph(), marker, Qt::RightButton);
    MoveTo(Graph(), marker + QPoint(25, 0), Qt::RightButton);
    Release(Graph(), marker + QPoint(25, 0), Qt::RightButton);
    // Moving 25 pixels to the right raises the Q index by two steps, which shows that the right
    // button drove the drag.
    EXPECT_EQ(TheModel().image.musicLeft.bands[4].qIndex, q + 2);
    EXPECT_EQ(OpenMenu(), nullptr);

    // A right click on the marker without moving opens no menu either.
    MoveTo(Graph(), marker + QPoint(25, 0));
    // The centre is read again because the drag altered the band's Q, and the marker need not be
    // where the pointer was released.
    const QPoint moved = Q(band.Marker().Center());
    MoveTo(Graph(), moved);
    Press(Graph(), moved, Qt::RightButton);
    Release(Graph(), moved, Qt::RightButton);
    EXPECT_EQ(OpenMenu(), nullptr);

    // A right press on the empty plot that moves away before its release is no click.
    Press(Graph(), EmptyPlot(), Qt::RightButton);
    MoveTo(Graph(), EmptyPlot() + QPoint(30, 0), Qt::RightButton);
    Release(Graph(), EmptyPlot() + QPoint(30, 0), Qt::RightButton);
    EXPECT_EQ(OpenMenu(), nullptr);
}

TEST_F(GraphMenuTest, ImportShowsTheReportAndAppliesItInOneStep) {
    WriteText(kCorrection);
    apply = false;
    // A copy of the whole image, so the byte comparison also notices a change in a field this test
    // does not name.
    const ParamImage before = TheModel().image;
    Choose(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reviewCouldApply);
    EXPECT_TRUE(reports[0].contains("Filter 2: ON PK Fc 1250 Hz Gain -3.5 dB Q 1.41")) << reports[0].toStdString();
    // The report gives the values the unit can hold, not those of the text: 1250 Hz becomes 1260
    // Hz, Q 1.41 becomes 1.40 and -3.5 dB becomes -3.4 dB.
    EXPECT_TRUE(reports[0].contains("band 2: P 1260 Hz Q 1.40 -3.4 dB")) << reports[0].toStdString();
    EXPECT_EQ(std::memcmp(&before, &TheModel().image, sizeof before), 0) << "cancelled: nothing changed";

    apply = true;
    Choose(controls::GraphRequest::ImportEq);
    const MusicChannel& left = TheModel().image.musicLeft;
    EXPECT_EQ(left.bands[0].kind, kEqLowShelf);
    EXPECT_EQ(left.bands[1].freqCode.get(), 216);
    // A high-pass written as plain HP gets slope 3; the HP1 of the next test gets slope 1.
    EXPECT_EQ(left.highPass.slope, 3);
    EXPECT_EQ(std::memcmp(&before.musicRight, &TheModel().image.musicRight, sizeof before.musicRight), 0);
    // The curve set and the strips show the new records.
    CKTVEQ& set = TheCurveSets().eqMusicL;
    EXPECT_EQ(set.GetAt(0)->GetKind(), FilterKind::LowShelf);
    // A peaking band reaches its full gain at its centre, so the band's own curve, read at the
    // grid point of frequency code 216, must show the stored -3.4 dB.
    EXPECT_NEAR(set.GetAt(1)->Db()[kGridIndexOfCode0 + 216], -3.4, 1e-6);
    EXPECT_EQ(page->Strips().Strip(1)->FreqEdit()->GetCode(), 216);
    // And the change detector sends the bands.
    int bandFrames = 0;
    // Each call builds the next frame, with the command in byte 4. A meter request is taken as the
    // sign that no changes are left; the limit of 200 ends the loop if none comes.
    for (int i = 0; i < 200; ++i) {
        NextChangeFrame();
        const auto& bytes = ChangeFrame().bytes;
        if (bytes[4] == kCmdMeterLevels || bytes[4] == kCmdMeterLimiters) break;
        bandFrames += bytes[4] == 3;
    }
    // The text sets three bands, and its fourth filter goes to the high-pass.
    EXPECT_GE(bandFrames, 3);
}

TEST_F(GraphMenuTest, ImportTakesTheTextsTheCommandLineToolTakes) {
    // A measurement export in a locale's 8-bit encoding: no-break spaces
    // between digit groups, decimal commas, words after the fields.
    WriteText(
        "Notes: s\xE9jour\r\n"
        "Filter  1: ON  PK       Fc   1\xA0"
        "276 Hz  Gain  -4,00 dB  Q  2,500\r\n"
        "Filter  2: ON  Modal    Fc   89,40 Hz  Gain  -4,00 dB  Q 12,197  T60 target   300 ms\r\n"
        "Filter  3: ON  HP1      Fc   25,0 Hz\r\n");
    // The literal above is split after the no-break space because a hex escape swallows all hex
    // digits that follow it, and 276 would have become part of the character.
    Choose(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reviewCouldApply) << reports[0].toStdString();
    // 1276 Hz lands on 1280 Hz and 25.0 Hz on 24.8 Hz. The Modal line counts as applied although
    // its T60 field is ignored, so the total is three with none skipped.
    for (const char* part : {"band 1: P 1280 Hz Q 2.50 -4.0 dB", "read: T60 target ignored",
                             "high-pass: 6dB/ct 24.8 Hz", "3 filter(s) applied, 0 line(s) skipped"})
        EXPECT_TRUE(reports[0].contains(part)) << part << "\n" << reports[0].toStdString();
    EXPECT_EQ(TheModel().image.musicLeft.highPass.slope, 1);
}

TEST_F(GraphMenuTest, TheMenuAndTheReportFollowTheLanguage) {
    // Set before the menu is opened and the report is made, as both take their language from the
    // model at that moment.
    TheModel().uiChinese = true;
    Graph().OpenMenu(QPoint(10, 10));
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), QString::fromUtf8("导入EQ…"));
    CloseMenus();
    WriteText(kCorrection);
    apply = false;
    Choose(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains(QString::fromUtf8("频段 2：P 1260 Hz Q 1.40 -3.4 dB"))) << reports[0].toStdString();
    TheModel().uiChinese = false;
}

TEST_F(GraphMenuTest, AnUnusableOrUnreadableTextChangesNothing) {
    const ParamImage before = TheModel().image;
    WriteText("Filter 1: OFF PK Fc 100 Hz Gain 3 dB Q 1\n");
    Choose(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 1u);
    // The review stub still answers yes here, since apply is left at true. The unchanged image at
    // the end thus shows that an import that cannot apply stays refused whatever the answer.
    EXPECT_FALSE(reviewCouldApply);
    EXPECT_TRUE(reports[0].startsWith("No filter of this text fits the equaliser"));
    // A filter line that cannot be read refuses the import, as the command-line tool does.
    WriteText("Filter 1: ON PK Fc 1000 Hz Gain 6 dB Q 1\nFilter 2: ON PK Fc 1x Hz Gain -9 dB Q 1\n");
    Choose(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 2u);
    // The first line is a good filter, yet it is not applied on its own: one unreadable filter
    // line refuses the whole text.
    EXPECT_FALSE(reviewCouldApply);
    EXPECT_TRUE(reports[1].startsWith("A filter line of this text cannot be read; nothing was changed."));
    EXPECT_TRUE(reports[1].contains("nothing written: line(s) 2 hold a filter that cannot be read"))
        << reports[1].toStdString();
    EXPECT_FALSE(reports[1].contains("set to bypass")) << reports[1].toStdString();
    // The length of 6 is given because the text holds zero bytes, at which a plain C string would
    // end. The split after the escape keeps the E from being read as a hex digit.
    WriteText(
        std::string("\x7F"
                    "ELF\0\0",
                    6));
    Choose(controls::GraphRequest::ImportEq);
    // A file that is no text gets a message instead of a review, so the reports stay at two.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith("The file cannot be read: not a text")) << told[0].toStdString();
    EXPECT_EQ(std::memcmp(&before, &TheModel().image, sizeof before), 0);
}

TEST_F(GraphMenuTest, ExportAndTheCurveFilesDescribeTheShownEqualiser) {
    WriteText(kCorrection);
    Choose(controls::GraphRequest::ImportEq);
    const exchange::EqualiserRecords imported = *exchange::ReadEqualiser(TheModel().image, kEqMusicL);

    // The export goes to the file that held the imported text, so the comparison below also proves
    // that the old content was replaced.
    Choose(controls::GraphRequest::ExportEq);
    std::ifstream in(chosen.toStdString());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, exchange::ExportEqText(imported, "musicL").text);

    chosen = QString::fromStdString(folder.Path("curve.csv").string());
    Choose(controls::GraphRequest::SaveCurveCsv);
    std::ifstream csvIn(chosen.toStdString());
    const std::string csv{std::istreambuf_iterator<char>(csvIn), std::istreambuf_iterator<char>()};
    DbCurve db;
    // The expected file is built from the sum of the curve set, the same curve that the graph
    // draws.
    TheCurveSets().eqMusicL.SumDb(db);
    EXPECT_EQ(csv, exchange::CurveCsv(db));

    chosen = QString::fromStdString(folder.Path("curve.png").string());
    Choose(controls::GraphRequest::SaveCurvePng);
    const QImage png(chosen);
    EXPECT_EQ(png.size(), Graph().grab().size());
    EXPECT_TRUE(told.empty());
}

// The effect page shares one graph between three equalisers: an import goes
// to the one shown, and the page's strips show it.
TEST_F(GraphMenuTest, AnImportOnTheEffectGraphReachesTheShownEffect) {
    // Chosen before the page is built, so that its graph comes up on echo B.
    TheModel().view.effectEqChannel = kEqEchoB;
    pages::CEffect_Dlg effects;
    effects.resize(1125, 532);
    effects.UpdateFromImage();
    const ParamImage before = TheModel().image;
    WriteText("Filter: ON PK Fc 1000 Hz Gain -6 dB Q 2\n");
    // Sent from this page's own graph, as Choose would address the music page of the fixture.
    Q_EMIT effects.Graph().exchangeRequested(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains("echoB")) << reports[0].toStdString();
    // A gain code step is 0.2 dB: -6 dB lies 30 steps below the 0 dB code of 120, which gives 90.
    EXPECT_EQ(TheModel().image.echoB.bands[0].gainCode, 90);
    EXPECT_EQ(std::memcmp(&before.echoA, &TheModel().image.echoA, sizeof before.echoA), 0);
    EXPECT_EQ(effects.EchoPage().Head().Strips().Strip(0)->GainEdit()->GetCode(), 90);
}

// Every page's graph offers the menu's entries: the toolkit attaches them.
TEST_F(GraphMenuTest, EveryPagesGraphTakesTheMenusRequests) {
    pages::CMic_Dlg mic;
    pages::CDEQ_Dlg deq;
    pages::CEffect_Dlg effects;
    for (controls::CFStatic* graph : {&Graph(), &mic.Graph(), &deq.Graph(), &effects.Graph()}) {
        // Only direct children count, so the handler found belongs to this very graph.
        EXPECT_NE(graph->findChild<QObject*>(QStringLiteral("eqExchange"), Qt::FindDirectChildrenOnly), nullptr)
            << graph->SetIndex();
    }
    // The dynamic EQ takes an import onto its three bands, in its -12 dB floor.
    WriteText("Filter: ON PK Fc 100 Hz Gain -20 dB Q 1\n");
    Q_EMIT deq.Graph().exchangeRequested(controls::GraphRequest::ImportEq);
    ASSERT_EQ(reports.size(), 1u);
    // -20 dB is held at the floor of -12 dB, 60 steps of 0.2 dB below 120, hence code 60.
    EXPECT_EQ(TheModel().image.musicLeft.dynBands[0].band.gainCode, 60) << reports[0].toStdString();
}

}  // namespace
}  // namespace t6::test
