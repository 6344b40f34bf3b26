// SPDX-License-Identifier: GPL-3.0-or-later
// "Fit to a measurement…": the dialog fits off the UI thread and shows the
// curves before anything changes, stops when told, refuses what it cannot
// read; the graph's menu applies what it hands back as one named step.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>

#include "pages/eqgraph_support.h"
#include "exchange/eq_import.h"
#include "exchange/equaliser.h"
#include "exchange/text_format.h"
#include "model/codes.h"
#include "controls/Palette.h"
#include "pages/EqExchange.h"
#include "pages/EqFitDlg.h"
#include "pages/MusicDlg.h"
#include "support/scratch_folder.h"

namespace t6::test {
namespace {

// The level of a speaker that two bands of the unit correct exactly.
exchange::EqualiserRecords Correction() {
    // Starts from the records in the model, so everything but the two bands set here keeps its
    // value. The model must have been started before this is called.
    exchange::EqualiserRecords eq = *exchange::ReadEqualiser(TheModel().image, kEqMusicL);
    eq.bands[0].kind = kEqPeaking;
    eq.bands[0].freqCode.set(std::uint16_t(NearestEqFreqCode(120)));
    eq.bands[0].qIndex = 22;
    eq.bands[0].gainCode = std::uint8_t(GainCodeOfDb(-6.0));
    eq.bands[1].kind = kEqHighShelf;
    eq.bands[1].freqCode.set(std::uint16_t(NearestEqFreqCode(4000)));
    eq.bands[1].gainCode = std::uint8_t(GainCodeOfDb(3.0));
    return eq;
}

// Writes the curve that the correction would flatten: 82 dB minus the correction at every grid
// point. Where the correction cuts by 6 dB the file reads 88 dB, and both together give a level 82
// dB. The heading line is no number pair and has to be passed over by the reader.
std::string MeasurementText(const exchange::EqualiserRecords& correction) {
    const DbCurve db = exchange::EqualiserCurve(correction);
    std::string text = "Freq(Hz) SPL(dB)\n";
    for (int k = 0; k < kGridPoints; ++k)
        text += exchange::FormatC("%.1f %.4f\n", ResponseGrid::Get().hz[std::size_t(k)], 82.0 - db[std::size_t(k)]);
    return text;
}

TEST(CurveSegments, FollowTheGraphsMappingAndBreakWhereTheCurveHasNoValue) {
    DbCurve db;
    db.fill(0.0);
    // Ten points without a value, at indices 100 to 109, split the curve in two. The first piece
    // is then the 100 points from 0 to 99.
    for (int k = 100; k < 110; ++k) db[std::size_t(k)] = std::nan("");
    const auto segments = pages::CurveSegments(db, 645, 282);
    ASSERT_EQ(segments.size(), 2u);
    const Rect plot = controls::eqgraph::PlotRectOf(645, 282);
    EXPECT_DOUBLE_EQ(segments[0].front().x(), plot.left);                       // 10 Hz on the left edge
    EXPECT_DOUBLE_EQ(segments[0].front().y(), plot.top + plot.Height() / 3.0);  // 0 dB a third down
    EXPECT_EQ(segments[0].size(), 100u);
    // Entries above 30 kHz lie beyond the plot and are left out.
    EXPECT_LE(segments[1].back().x(), plot.right);
    // Every grid point is accounted for: those in the two pieces, the ten without a value, and the
    // four highest, which lie beyond the plot.
    EXPECT_EQ(segments[0].size() + segments[1].size() + 10, std::size_t(kGridPoints) - 4);
}

// Counts exact matches only, so pixels blended at the edge of a line do not count. The tests
// therefore ask for none or for more than 100, not for an exact number.
int Count(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

class FitDialogTest : public testing::Test {
protected:
    // The measurement is made from the model's records, so the model has to be started first. The
    // stream is a temporary and has closed the file before a dialog reads it.
    void SetUp() override {
        StartModel();
        std::ofstream(folder.Path("m.txt")) << MeasurementText(Correction());
    }
    QString File(const char* name) const { return QString::fromStdString(folder.Path(name).string()); }
    // Runs the UI thread's events until the fit has ended.
    static bool WaitForTheFit(pages::CEqFitDlg& dialog) {
        bool ended = false;
        QObject::connect(&dialog, &pages::CEqFitDlg::fitEnded, [&] { ended = true; });
        // Keeps the event loop running while it waits and gives up after 60 seconds with false.
        // Callers assert on it, because the checks that follow mean nothing without an ended fit.
        return QTest::qWaitFor([&] { return ended; }, 60000);
    }
    ScratchFolder folder{"t6-fit-dialog"};
};

TEST_F(FitDialogTest, AFitShowsItsCurvesAndReportBeforeItApplies) {
    const exchange::EqualiserRecords current = *exchange::ReadEqualiser(TheModel().image, kEqMusicL);
    const ParamImage before = TheModel().image;
    pages::CEqFitDlg dialog(nullptr, current, "musicL");
    // The limits a new dialog offers, which the first fit below uses unchanged.
    EXPECT_EQ(dialog.BandsBox().value(), 15);
    EXPECT_DOUBLE_EQ(dialog.BoostBox().value(), 12.0);
    EXPECT_FALSE(dialog.ApplyButton().isEnabled());
    dialog.MeasurementEdit().setText(File("m.txt"));
    dialog.resize(760, 640);
    // Before the fit, the measurement and the flat target are drawn: no result yet.
    QCoreApplication::processEvents();
    const QImage preview = dialog.Curves().grab().toImage();
    // This red is the colour of the result curve, so no pixel may have it yet; the same colour is
    // counted again after the fit.
    EXPECT_EQ(Count(preview, QColor(255, 49, 68)), 0);
    EXPECT_GT(Count(preview, controls::colour::kValue), 100);
    dialog.FitButton().click();
    // Checked straight after the click, before any events run: the dialog must have switched to
    // its fitting state within the click itself.
    EXPECT_TRUE(dialog.Fitting()) << "the fit runs on a thread of its own";
    EXPECT_TRUE(dialog.StopButton().isEnabled());
    EXPECT_FALSE(dialog.FitButton().isEnabled());
    EXPECT_FALSE(dialog.BandsBox().isEnabled()) << "what the fit was given stays as it is";
    ASSERT_TRUE(WaitForTheFit(dialog));
    EXPECT_TRUE(dialog.BandsBox().isEnabled());

    ASSERT_TRUE(dialog.Result());
    // The measurement is the exact inverse of two bands the unit can set, so with 15 bands allowed
    // almost no error may remain.
    EXPECT_LT(dialog.Result()->errorAfter.rmsDb, 0.1);
    EXPECT_TRUE(dialog.ApplyButton().isEnabled());
    EXPECT_EQ(dialog.Progress().value(), dialog.Progress().maximum());
    EXPECT_TRUE(dialog.Report().contains("band 1: PEQ  120Hz ")) << dialog.Report().toStdString();
    // The cut-off number matches every error from 0.00 to 0.09.
    EXPECT_TRUE(dialog.Report().contains("after:  RMS 0.0")) << dialog.Report().toStdString();
    // The dialog only offers a result; writing it to the model is left to whoever opened the
    // dialog.
    EXPECT_EQ(std::memcmp(&before, &TheModel().image, sizeof before), 0) << "nothing applied yet";

    // The curves are drawn: the result in the graph's curve colour.
    EXPECT_GT(Count(dialog.Curves().grab().toImage(), QColor(255, 49, 68)), 100);

    // What to fit changed: the result shown is no longer the one to apply.
    dialog.BandsBox().setValue(3);
    EXPECT_FALSE(dialog.Result());
    EXPECT_FALSE(dialog.ApplyButton().isEnabled());

    // A lift bound reaches the fit.
    dialog.BoundLiftBox().setChecked(true);
    EXPECT_TRUE(dialog.LiftBox().isEnabled());
    dialog.LiftBox().setValue(2.0);
    dialog.FitButton().click();
    ASSERT_TRUE(WaitForTheFit(dialog));
    ASSERT_TRUE(dialog.Result());
    // The small margin allows for rounding in the floating-point sum.
    EXPECT_LE(dialog.Result()->lift.db, 2.0 + 1e-9);
    // Taken off again so that the target and tilt fits below are not held to 2 dB.
    dialog.BoundLiftBox().setChecked(false);

    // A target file and a tilt reach the fit.
    std::ofstream(folder.Path("t.txt")) << "20 0\n40 0\n80 0\n160 0\n320 0\n640 0\n1280 0\n2560 0\n5120 0\n20000 0\n";
    dialog.TargetKind().setCurrentIndex(1);
    // The dialog itself is never shown in this test, so isVisible would be false for all its
    // fields. isVisibleTo asks whether the field would appear if the dialog did.
    EXPECT_TRUE(dialog.TargetEdit().isVisibleTo(&dialog));
    dialog.TargetEdit().setText(File("t.txt"));
    dialog.FitButton().click();
    ASSERT_TRUE(WaitForTheFit(dialog));
    ASSERT_TRUE(dialog.Result());
    EXPECT_LE(dialog.Result()->bandsUsed, 3);
    dialog.TargetKind().setCurrentIndex(2);
    dialog.TiltBox().setValue(-3.0);
    dialog.FitButton().click();
    ASSERT_TRUE(WaitForTheFit(dialog));
    ASSERT_TRUE(dialog.Result());
    // Shows that the tilt was taken in: the error is measured against the tilted target, and the
    // bands then have to bring it below 0.3 dB.
    EXPECT_GT(dialog.Result()->errorBefore.rmsDb, 1.5);
    EXPECT_LT(dialog.Result()->errorAfter.rmsDb, 0.3);
}

TEST_F(FitDialogTest, StopEndsTheFitAndBadInputIsSaidWithoutAFit) {
    const exchange::EqualiserRecords current = *exchange::ReadEqualiser(TheModel().image, kEqMusicL);
    pages::CEqFitDlg dialog(nullptr, current, "musicL");
    // With no file chosen the click starts no thread, so the refusal can be read at once, without
    // waiting for events.
    dialog.FitButton().click();
    EXPECT_FALSE(dialog.Fitting());
    EXPECT_TRUE(dialog.Report().startsWith("Choose a measurement file")) << dialog.Report().toStdString();

    std::ofstream(folder.Path("few.txt")) << "100 1\n200 2\n";
    dialog.MeasurementEdit().setText(File("few.txt"));
    dialog.FitButton().click();
    EXPECT_FALSE(dialog.Fitting());
    EXPECT_TRUE(dialog.Report().contains("only 2 frequency and level pairs")) << dialog.Report().toStdString();

    dialog.MeasurementEdit().setText(File("m.txt"));
    // Low end 5000 Hz above high end 400 Hz: the file is good again, so only the range can be the
    // reason for the refusal.
    dialog.LowBox().setValue(5000);
    dialog.HighBox().setValue(400);
    dialog.FitButton().click();
    EXPECT_FALSE(dialog.Fitting());
    EXPECT_TRUE(dialog.Report().startsWith("The range's low end")) << dialog.Report().toStdString();

    // A valid range is needed again, or the next click would be refused and there would be no fit
    // to stop.
    dialog.LowBox().setValue(20);
    dialog.HighBox().setValue(20000);
    dialog.FitButton().click();
    dialog.StopButton().click();
    // Stopping is a request to the running fit, so the test still waits for its end before it
    // looks at the outcome.
    ASSERT_TRUE(WaitForTheFit(dialog));
    EXPECT_FALSE(dialog.Result());
    EXPECT_FALSE(dialog.ApplyButton().isEnabled());
    EXPECT_TRUE(dialog.Report().startsWith("The fit was stopped")) << dialog.Report().toStdString();

    // Closing while a fit runs stops it too.
    dialog.FitButton().click();
    dialog.reject();
    // No events are processed in between, so reject must have ended the fit before it returns.
    EXPECT_FALSE(dialog.Fitting());
}

// Until a fit speaks there, the report says what the inputs lack or that
// Fit may be pressed; a result dropped by a change says so.
TEST_F(FitDialogTest, TheReportSaysWhatToDoNext) {
    const exchange::EqualiserRecords current = *exchange::ReadEqualiser(TheModel().image, kEqMusicL);
    pages::CEqFitDlg dialog(nullptr, current, "musicL");
    // The hints follow a change with a delay, so each one is awaited for up to five seconds
    // instead of being read at once.
    const auto reportStarts = [&](const char* start) {
        return QTest::qWaitFor([&] { return dialog.Report().startsWith(QString::fromUtf8(start)); }, 5000);
    };
    EXPECT_TRUE(reportStarts("Choose a measurement file")) << dialog.Report().toStdString();
    // The steps act on one dialog in this order, and each builds on what the one before left
    // behind. For example, range_back resets only the low end, because range_too_narrow has
    // already put the high end back to 20000 Hz.
    const struct {
        const char* name;
        std::function<void()> change;
        const char* report;
    } steps[] = {
        {"measurement", [&] { dialog.MeasurementEdit().setText(File("m.txt")); },
         "The measurement is read: press Fit."},
        {"target_file_wanted", [&] { dialog.TargetKind().setCurrentIndex(1); }, "Choose a target file."},
        {"flat_again", [&] { dialog.TargetKind().setCurrentIndex(0); }, "The measurement is read: press Fit."},
        {"range_upside_down",
         [&] {
             dialog.LowBox().setValue(5000);
             dialog.HighBox().setValue(400);
         },
         "The range's low end"},
        {"range_too_narrow",
         [&] {
             dialog.HighBox().setValue(20000);
             // Leaves a range of only 10 Hz, which is the right way up but still cannot be fitted.
             dialog.LowBox().setValue(19990);
         },
         "No fit: "},
        {"range_back", [&] { dialog.LowBox().setValue(20); }, "The measurement is read: press Fit."},
        {"unreadable", [&] { dialog.MeasurementEdit().setText(File("none.txt")); }, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // An empty text marks a step whose report is checked after the loop, because there the
        // words looked for need not stand at the start.
        if (*step.report) {
            EXPECT_TRUE(reportStarts(step.report)) << dialog.Report().toStdString();
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Report().contains("cannot be read"); }, 5000))
        << dialog.Report().toStdString();

    dialog.MeasurementEdit().setText(File("m.txt"));
    // Three bands are enough for a measurement that two bands correct.
    dialog.BandsBox().setValue(3);
    dialog.FitButton().click();
    ASSERT_TRUE(WaitForTheFit(dialog));
    ASSERT_TRUE(dialog.Result());
    EXPECT_TRUE(dialog.Report().contains("band 1:")) << dialog.Report().toStdString();
    // The fit's report stays while nothing changes ...
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.Report().contains("band 1:")) << dialog.Report().toStdString();
    // ... and goes with the result it was about.
    dialog.BandsBox().setValue(4);
    EXPECT_TRUE(reportStarts("The settings changed: press Fit for a new result.")) << dialog.Report().toStdString();
    EXPECT_FALSE(dialog.ApplyButton().isEnabled());
    // The progress goes back with the dropped result, so a full bar does not stand beside a
    // request to fit again.
    EXPECT_EQ(dialog.Progress().value(), 0);

    // A refusal stays until an input changes.
    dialog.LowBox().setValue(5000);
    dialog.HighBox().setValue(400);
    // The refusal is written during the click, while hints for the two range changes may still be
    // due. Processing the events afterwards shows that they leave the refusal in place.
    dialog.FitButton().click();
    EXPECT_TRUE(dialog.Report().startsWith("The range's low end")) << dialog.Report().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.Report().startsWith("The range's low end")) << dialog.Report().toStdString();
    dialog.HighBox().setValue(20000);
    EXPECT_TRUE(reportStarts("The settings changed")) << dialog.Report().toStdString();
}

TEST_F(FitDialogTest, TheMenusFitAppliesAsOneNamedStep) {
    pages::CMusicDlg page;
    page.resize(1125, 532);
    page.UpdateTexts();
    page.UpdateEnables();
    page.UpdateFromImage();
    std::vector<std::string> steps;
    // The hook gets the name of each step an import or fit makes, so the list shows both how many
    // there were and what they were called.
    pages::SetImportStepHook([&](const std::string& name) { steps.push_back(name); });
    // Stands in for the user's decision: empty means the dialog was cancelled, a value means Apply
    // was pressed with these records.
    std::optional<exchange::EqualiserRecords> answer;
    QString shownTitle;
    // Replaces the dialog, so this test covers only what the menu does with the answer. The stub
    // reads answer at each call, which lets the same request be cancelled first and applied later.
    pages::TheExchangePrompts().fit = [&](QWidget*, const exchange::EqualiserRecords&, const QString& title) {
        shownTitle = title;
        return answer;
    };
    const ParamImage before = TheModel().image;
    auto choose = [&] {
        Q_EMIT page.Graph().exchangeRequested(controls::GraphRequest::FitEq);
        QCoreApplication::processEvents();
    };
    choose();
    EXPECT_EQ(shownTitle, "musicL");
    EXPECT_TRUE(steps.empty()) << "cancelled: no step";
    EXPECT_EQ(std::memcmp(&before, &TheModel().image, sizeof before), 0);

    answer = Correction();
    choose();
    // Two bands changed, but a single step carries them both, named after the equaliser.
    EXPECT_EQ(steps, std::vector<std::string>{"Fit EQ musicL"});
    EXPECT_TRUE(exchange::SameRecords(*exchange::ReadEqualiser(TheModel().image, kEqMusicL), *answer));
    EXPECT_EQ(TheCurveSets().eqMusicL.GetAt(1)->GetKind(), FilterKind::HighShelf);
    EXPECT_EQ(page.Strips().Strip(0)->FreqEdit()->GetCode(), NearestEqFreqCode(120));

    // A right channel that follows its left is not fitted.
    TheModel().image.musicLink = 1;
    std::vector<QString> told;
    pages::TheExchangePrompts().tell = [&](QWidget*, const QString& message) { told.push_back(message); };
    page.Graph().SelectSet(kEqMusicR);
    choose();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains("fit the left channel"));
    // Both the hook and the prompts refer to variables of this function, so they must be replaced
    // before it returns.
    pages::SetImportStepHook({});
    pages::UseDialogPrompts();
}

}  // namespace
}  // namespace t6::test
