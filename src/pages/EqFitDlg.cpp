// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/EqFitDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "controls/CFStatic.h"
#include "controls/Palette.h"
#include "model/codes.h"
#include "model/model.h"
#include "pages/BiText.h"
#include "pages/EqExchange.h"
#include "response/plot_mapping.h"

namespace t6::pages {
namespace {

// Runs the dialog that fits an equaliser to a measured level and draws the curves involved. A
// changed control goes through Invalidate, which drops the old result and schedules Preview;
// Preview and StartFit both take their inputs from Gather. The search runs on a worker thread that
// shares a cancel flag and a progress count with the dialog and hands its result back through a
// queued call to Finish. A successful Finish enables Apply; closing the dialog stops the search
// and joins the thread first.
constexpr BiText kWindowTitle{"按测量拟合 %1", "Fit to a measurement: %1"};
constexpr BiText kMeasurement{"测量文件", "Measurement"};
constexpr BiText kBrowse{"浏览…", "Browse…"};
constexpr BiText kTarget{"目标", "Target"};
constexpr BiText kTargetFlat{"平直", "Flat"};
constexpr BiText kTargetFile{"文件", "A file"};
constexpr BiText kTargetTilt{"倾斜", "A tilt"};
constexpr BiText kPerDecade{" dB/十倍频", " dB/decade"};
constexpr BiText kBands{"频段数", "Bands"};
constexpr BiText kRange{"范围", "Range"};
constexpr BiText kBoost{"最大提升", "Maximum boost"};
constexpr BiText kMaxQ{"最大 Q", "Maximum Q"};
constexpr BiText kLift{"整体提升", "Lift"};
constexpr BiText kBoundLift{"限制各频段合计高出其中位电平的量：",
                            "bound how far the bands raise anything above their median level:"};
constexpr BiText kFit{"拟合", "Fit"};
constexpr BiText kStop{"停止", "Stop"};
constexpr BiText kApply{"应用", "Apply"};
constexpr BiText kCancel{"取消", "Cancel"};
constexpr BiText kLegendMeasured{"测量", "measurement"};
constexpr BiText kLegendTarget{"目标", "target"};
constexpr BiText kLegendResult{"结果", "result"};
constexpr BiText kFiles{"测量文本 (*.txt *.csv *.frd);;所有文件 (*)",
                        "Measurement texts (*.txt *.csv *.frd);;All files (*)"};
constexpr BiText kChooseMeasurement{"请选择测量文件，然后按“拟合”。", "Choose a measurement file, then Fit."};
constexpr BiText kReadyToFit{"已读取测量文件，请按“拟合”。", "The measurement is read: press Fit."};
constexpr BiText kFitAgain{"设置已更改，请重新拟合。", "The settings changed: press Fit for a new result."};
constexpr BiText kChooseTarget{"请选择目标文件。", "Choose a target file."};
constexpr BiText kUnreadable{"无法读取 %1：%2", "%1 cannot be read: %2"};
constexpr BiText kRangeWrong{"范围的下限必须低于上限。", "The range's low end must lie below its high end."};
constexpr BiText kStopped{"拟合已停止，未做任何更改。", "The fit was stopped; nothing was changed."};
constexpr BiText kNoFit{"无法拟合：%1", "No fit: %1"};

// The EQ graph's background, grid, axis and curve colours (CFStatic).
const QColor kAxisText(100, 100, 100);
const QColor kPlotBorder(0, 180, 0);
const QColor kGridLine(21, 100, 21);
const QColor kResultCurve(255, 49, 68);
// The palette colours are fetched when called rather than copied into constants here, so nothing
// depends on which file's statics are initialised first.
const QColor& MeasuredCurve() { return controls::colour::kValue; }
const QColor& TargetCurve() { return controls::colour::kText; }
constexpr int kAxisFontPixels = 12;
constexpr double kCurveWidth = 2.0;
constexpr int kLegendLine = 24, kLegendRow = 16;

// The fit's progress shown every this many milliseconds; the bar counts per mille.
constexpr int kProgressMs = 50;
constexpr int kPerMille = 1000;
constexpr int kReportLines = 12;
// The spin boxes' ends: the grid's range, the Q list's ends.
constexpr int kLowestHz = 10, kHighestHz = 30000;
// The most a lift bound can be: the whole span of a band's gain.
constexpr double kMostLiftDb = 36.0;

QFont AxisFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kAxisFontPixels);
    return font;
}

// NaN marks a grid point without a value. A curve of nothing but NaN gives no segments, so
// paintEvent draws neither its line nor its legend entry.
DbCurve NoCurve() {
    DbCurve db;
    db.fill(std::nan(""));
    return db;
}

}  // namespace

// Splits a curve into runs of drawable points, so that a gap is left open instead of being bridged
// by a straight line. With values at points 0 to 2, NaN at 3 and values from 4 on, the result is
// two runs, provided the points lie inside the plot.
std::vector<std::vector<QPointF>> CurveSegments(const DbCurve& db, int clientWidth, int clientHeight) {
    const Rect plot = controls::eqgraph::PlotRectOf(clientWidth, clientHeight);
    const auto& hz = ResponseGrid::Get().hz;
    std::vector<std::vector<QPointF>> segments;
    bool open = false;
    for (int k = 0; k < kGridPoints; ++k) {
        const double x = FreqToX(hz[std::size_t(k)], plot.Width());
        // x is still relative to the plot here, so it is compared with the plot's width; plot.left
        // and plot.top are added when the point is stored.
        if (std::isnan(db[std::size_t(k)]) || x > plot.Width()) {
            open = false;
            continue;
        }
        if (!open) segments.emplace_back();
        open = true;
        segments.back().emplace_back(x + plot.left, DbToY(db[std::size_t(k)], plot.Height()) + plot.top);
    }
    return segments;
}

CFitCurves::CFitCurves(QWidget* parent) : QWidget(parent) {
    m_measured = m_target = m_result = NoCurve();
    setMinimumSize(sizeHint());
}

// The three curves are replaced together, so a repaint does not mix two fits. A caller passes
// NoCurve() for a curve that should disappear.
void CFitCurves::SetCurves(const DbCurve& measured, const DbCurve& target, const DbCurve& result) {
    m_measured = measured;
    m_target = target;
    m_result = result;
    update();
}

void CFitCurves::paintEvent(QPaintEvent*) {
    using namespace controls::eqgraph;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const Rect plot = PlotRectOf(width(), height());
    const auto gridX = GridXs(plot.Width());
    p.setFont(AxisFont());
    p.setPen(kAxisText);
    for (const AxisText& t : AxisTexts(plot, gridX))
        p.drawText(QRect(t.topLeft.x, t.topLeft.y, 100, 100), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(t.text));
    for (int i = kFirstDrawnGridLine; i <= kLastDrawnGridLine; ++i)
        p.fillRect(QRect(gridX[std::size_t(i)], plot.top, 1, plot.Height()), kGridLine);
    for (int i = 1; i <= kLevelLineCount; ++i)
        p.fillRect(QRect(plot.left, LevelLineY(plot, i), plot.Width(), 1), kGridLine);
    const QRect plotRect(plot.left, plot.top, plot.Width(), plot.Height());
    p.setPen(kPlotBorder);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, so the
    // rectangle is shrunk by one to keep the border inside the plot.
    p.drawRect(plotRect.adjusted(0, 0, -1, -1));

    // The clip is set after the axis texts and the border, because the texts may lie outside the
    // plot. From here on, curves that leave the level range are cut at its edge.
    p.setClipRect(plotRect);
    p.setRenderHint(QPainter::Antialiasing);
    struct Shown {
        const DbCurve& db;
        QPen pen;
        const BiText& name;
    };
    // The array's order is both the drawing order and the legend order; later curves lie over
    // earlier ones.
    const Shown curves[] = {
        {m_measured, QPen(MeasuredCurve(), 1.5), kLegendMeasured},
        {m_result, QPen(kResultCurve, kCurveWidth), kLegendResult},
        {m_target, QPen(TargetCurve(), 1.0, Qt::DashLine), kLegendTarget},  // over the result it should meet
    };
    int row = 0;
    for (const Shown& c : curves) {
        const auto segments = CurveSegments(c.db, width(), height());
        p.setPen(c.pen);
        for (const auto& segment : segments) p.drawPolyline(segment.data(), int(segment.size()));
        // An absent curve takes no legend row, since `row` advances below this line. With a
        // measurement and a target but no result, the entries sit at plot.top + 10 and plot.top +
        // 26, with no hole between them.
        if (segments.empty()) continue;
        // The legend, top right inside the plot.
        const int y = plot.top + 10 + row++ * kLegendRow;
        const int x = plot.right - 130;
        p.drawLine(x, y, x + kLegendLine, y);
        p.setPen(TargetCurve());
        p.drawText(QRect(x + kLegendLine + 6, y - kLegendRow / 2, 100, kLegendRow), Qt::AlignLeft | Qt::AlignVCenter,
                   Pick(c.name));
    }
}

CEqFitDlg::CEqFitDlg(QWidget* parent, const exchange::EqualiserRecords& current, const QString& title)
    : QDialog(parent), m_current(current), m_title(title) {
    setWindowTitle(Pick(kWindowTitle).arg(title));
    setPalette(controls::DarkPalette());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    auto fileRow = [this](QLineEdit*& edit, QPushButton*& browse) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit(this);
        browse = new QPushButton(Pick(kBrowse), this);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        // `edit` is a reference parameter of this lambda, so the click handler captures a plain
        // pointer to the line edit, which stays valid after the lambda returns.
        QLineEdit* target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target] { Browse(*target); });
        // textChanged fires for typing and for setText alike, so a path chosen by Browse
        // invalidates the result too.
        connect(edit, &QLineEdit::textChanged, this, &CEqFitDlg::Invalidate);
        return row;
    };
    form->addRow(Pick(kMeasurement), fileRow(m_measurement, m_measurementBrowse));

    auto* targetRow = new QHBoxLayout;
    m_targetKind = new QComboBox(this);
    m_targetKind->addItems({Pick(kTargetFlat), Pick(kTargetFile), Pick(kTargetTilt)});
    targetRow->addWidget(m_targetKind);
    targetRow->addLayout(fileRow(m_targetFile, m_targetBrowse), 1);
    m_tilt = new QDoubleSpinBox(this);
    m_tilt->setRange(-12.0, 12.0);
    m_tilt->setSingleStep(0.5);
    m_tilt->setDecimals(1);
    m_tilt->setSuffix(Pick(kPerDecade));
    targetRow->addWidget(m_tilt);
    form->addRow(Pick(kTarget), targetRow);
    connect(m_targetKind, &QComboBox::currentIndexChanged, this, [this] {
        UpdateTargetControls();
        Invalidate();
    });
    connect(m_tilt, &QDoubleSpinBox::valueChanged, this, &CEqFitDlg::Invalidate);

    m_bands = new QSpinBox(this);
    // The band count starts at the equaliser's full number and cannot exceed it.
    m_bands->setRange(1, int(current.bands.size()));
    m_bands->setValue(int(current.bands.size()));
    form->addRow(Pick(kBands), m_bands);

    auto* rangeRow = new QHBoxLayout;
    m_low = new QSpinBox(this);
    m_high = new QSpinBox(this);
    for (QSpinBox* box : {m_low, m_high}) {
        box->setRange(kLowestHz, kHighestHz);
        box->setSuffix(QStringLiteral(" Hz"));
        rangeRow->addWidget(box);
        connect(box, &QSpinBox::valueChanged, this, &CEqFitDlg::Invalidate);
    }
    // The boxes are already connected, so a value that changes here runs Invalidate during
    // construction. That works because m_previewTimer already exists and there is no result yet,
    // so Invalidate does not reach for m_apply or m_progress, which are created further down. The
    // preview waits for the event loop.
    m_low->setValue(int(exchange::kFitLowHz));
    m_high->setValue(int(exchange::kFitHighHz));
    // The row already holds the two boxes at 0 and 1, so inserting at 1 puts the dash between
    // them.
    rangeRow->insertWidget(1, new QLabel(QStringLiteral("–"), this));
    rangeRow->addStretch(1);
    form->addRow(Pick(kRange), rangeRow);

    m_boost = new QDoubleSpinBox(this);
    // The boost limit comes from the equaliser's own highest gain code, so the fit cannot be asked
    // for more than a band can hold. It starts at that limit.
    m_boost->setRange(0.0, GainDbOfCode(current.gainCodeMax));
    m_boost->setSingleStep(0.2);
    m_boost->setDecimals(1);
    m_boost->setSuffix(QStringLiteral(" dB"));
    m_boost->setValue(GainDbOfCode(current.gainCodeMax));
    form->addRow(Pick(kBoost), m_boost);
    m_maxQ = new QDoubleSpinBox(this);
    m_maxQ->setRange(kQList.front(), kQList.back());
    m_maxQ->setDecimals(2);
    m_maxQ->setValue(kQList.back());
    form->addRow(Pick(kMaxQ), m_maxQ);
    auto* liftRow = new QHBoxLayout;
    m_boundLift = new QCheckBox(Pick(kBoundLift), this);
    m_lift = new QDoubleSpinBox(this);
    m_lift->setRange(0.0, kMostLiftDb);
    m_lift->setSingleStep(1.0);
    m_lift->setDecimals(1);
    m_lift->setSuffix(QStringLiteral(" dB"));
    m_lift->setValue(GainDbOfCode(current.gainCodeMax));
    m_lift->setEnabled(false);
    liftRow->addWidget(m_boundLift);
    liftRow->addWidget(m_lift);
    liftRow->addStretch(1);
    form->addRow(Pick(kLift), liftRow);
    connect(m_boundLift, &QCheckBox::toggled, this, [this](bool on) {
        m_lift->setEnabled(on);
        Invalidate();
    });
    connect(m_lift, &QDoubleSpinBox::valueChanged, this, &CEqFitDlg::Invalidate);
    connect(m_bands, &QSpinBox::valueChanged, this, &CEqFitDlg::Invalidate);
    connect(m_boost, &QDoubleSpinBox::valueChanged, this, &CEqFitDlg::Invalidate);
    connect(m_maxQ, &QDoubleSpinBox::valueChanged, this, &CEqFitDlg::Invalidate);

    m_curves = new CFitCurves(this);
    layout->addWidget(m_curves, 1);
    m_report = new QPlainTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The fixed height leaves room for twelve text lines plus 12 pixels; the curves take the
    // remaining space through their stretch factor.
    m_report->setFixedHeight(m_report->fontMetrics().lineSpacing() * kReportLines + 12);
    m_report->setPlainText(Pick(kChooseMeasurement));
    layout->addWidget(m_report);

    auto* buttons = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, kPerMille);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    buttons->addWidget(m_progress, 1);
    m_fit = new QPushButton(Pick(kFit), this);
    m_stop = new QPushButton(Pick(kStop), this);
    m_apply = new QPushButton(Pick(kApply), this);
    auto* cancel = new QPushButton(Pick(kCancel), this);
    for (QPushButton* b : {m_fit, m_stop, m_apply, cancel}) {
        // In a QDialog, Enter in an input field presses an auto-default button. Switching that off
        // keeps Enter from starting a fit or closing the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_stop->setEnabled(false);
    m_apply->setEnabled(false);
    layout->addLayout(buttons);
    connect(m_fit, &QPushButton::clicked, this, &CEqFitDlg::StartFit);
    connect(m_stop, &QPushButton::clicked, this, &CEqFitDlg::StopFit);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // What the controls name is drawn as soon as they change, once per turn of the event loop.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(0);
    connect(m_previewTimer, &QTimer::timeout, this, &CEqFitDlg::Preview);
    m_progressTimer->setInterval(kProgressMs);
    // The worker stores its progress in m_done and this timer copies it to the bar, so the worker
    // does not touch a widget.
    connect(m_progressTimer, &QTimer::timeout, this, [this] { m_progress->setValue(m_done.load()); });
    UpdateTargetControls();
}

// Destroying a std::thread that is still joinable ends the program, so it is joined here. The flag
// is raised first to keep the wait short, and the members the worker uses are still alive during
// the join.
CEqFitDlg::~CEqFitDlg() {
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
}

QString CEqFitDlg::Report() const { return m_report->toPlainText(); }

void CEqFitDlg::UpdateTargetControls() {
    // The numbers follow the order of addItems: 0 flat, 1 a file, 2 a tilt. Gather tests the same
    // numbers, so a new entry must be fitted into both. Hiding a field keeps its contents.
    const int kind = m_targetKind->currentIndex();
    m_targetFile->setVisible(kind == 1);
    m_targetBrowse->setVisible(kind == 1);
    m_tilt->setVisible(kind == 2);
}

void CEqFitDlg::Browse(QLineEdit& edit) {
    const QString path = TheExchangePrompts().chooseOpen(this, windowTitle(), Pick(kFiles));
    // An empty path means the user cancelled, and the field keeps its text. Otherwise setText
    // triggers Invalidate through textChanged.
    if (!path.isEmpty()) edit.setText(path);
}

void CEqFitDlg::ShowMessage(const QString& text) {
    m_report->setPlainText(text);
    // Clearing the flag keeps a preview that is still pending from overwriting this message;
    // Invalidate sets it again at the next change.
    m_reportIsHint = false;
}

// A change of what to fit makes the shown result a different fit's.
void CEqFitDlg::Invalidate() {
    // The result and the Apply button go together, since acceptance hands the stored result to the
    // caller. m_resultDropped stays set until a fit succeeds, so the hint asks for a new fit
    // rather than a first one.
    if (m_result) {
        m_result.reset();
        m_apply->setEnabled(false);
        m_progress->setValue(0);  // the bar was the dropped fit's
        m_resultDropped = true;
    }
    // What the report said was about the inputs as they were.
    m_reportIsHint = true;
    m_previewTimer->start();
}

// Collects the inputs from the controls and reads the files afresh on each call, so a file edited
// on disk is picked up by the next fit. On false, `why` holds the text to show, and the other two
// outputs may be partly filled and must not be used.
bool CEqFitDlg::Gather(exchange::LevelCurve& measurement, exchange::FitOptions& options, QString& why) {
    auto refuse = [&](const QString& reason) {
        why = reason;
        return false;
    };
    auto read = [&](const QString& path, exchange::LevelCurve& curve) {
        exchange::LevelReadResult r =
            exchange::ReadLevelFile(QFile::encodeName(path).toStdString(), TheModel().uiChinese);
        if (!r.ok) return refuse(Pick(kUnreadable).arg(path, QString::fromStdString(r.error)));
        curve = std::move(r.curve);
        return true;
    };
    const QString measurementPath = m_measurement->text().trimmed();
    if (measurementPath.isEmpty()) return refuse(Pick(kChooseMeasurement));
    if (!read(measurementPath, measurement)) return false;
    if (m_targetKind->currentIndex() == 1) {
        if (m_targetFile->text().trimmed().isEmpty()) return refuse(Pick(kChooseTarget));
        exchange::LevelCurve target;
        if (!read(m_targetFile->text().trimmed(), target)) return false;
        options.target = std::move(target);
    } else if (m_targetKind->currentIndex() == 2) {
        options.tiltDbPerDecade = m_tilt->value();
    }
    // Equal ends are refused as well: 100 to 100 Hz leaves no range to fit.
    if (m_low->value() >= m_high->value()) return refuse(Pick(kRangeWrong));
    options.bands = m_bands->value();
    options.lowHz = m_low->value();
    options.highHz = m_high->value();
    options.maxBoostDb = m_boost->value();
    // The limit is passed on when it lies below the top of the Q list; at the top the option keeps
    // its default. The lift bound is likewise set when its box is checked.
    if (m_maxQ->value() < kQList.back()) options.maxQ = m_maxQ->value();
    if (m_boundLift->isChecked()) options.maxLiftDb = m_lift->value();
    options.chinese = TheModel().uiChinese;
    return true;
}

void CEqFitDlg::Preview() {
    // While a fit runs the curves are left alone; Finish draws them if it succeeds.
    if (Fitting()) return;
    exchange::LevelCurve measurement;
    exchange::FitOptions options;
    std::optional<exchange::FitPreview> preview;
    QString why;
    std::string error;
    if (Gather(measurement, options, why)) {
        preview = exchange::PreviewFit(measurement, options, &error);
        if (!preview) why = Pick(kNoFit).arg(QString::fromStdString(error));
    }
    if (preview)
        m_curves->SetCurves(preview->measured, preview->target, NoCurve());
    else
        m_curves->SetCurves(NoCurve(), NoCurve(), NoCurve());
    // The report tells what to do next until a fit or a refusal speaks there.
    if (m_reportIsHint) {
        // Without a preview, `why` already holds the refusal or the error and is shown as it
        // stands.
        if (preview) why = Pick(m_resultDropped ? kFitAgain : kReadyToFit);
        m_report->setPlainText(why);
    }
}

void CEqFitDlg::StartFit() {
    if (Fitting()) return;
    exchange::LevelCurve measurement;
    exchange::FitOptions options;
    QString why;
    if (!Gather(measurement, options, why)) {
        ShowMessage(why);
        return;
    }
    // This runs on the worker thread, which is why it stores a number for the timer to pick up. A
    // progress of 0.25 becomes 250 of the bar's 1000. The function and the cancel pointer both
    // refer to the dialog, so the dialog must outlive the thread.
    options.progress = [this](double done) { m_done = int(done * kPerMille); };
    options.cancel = &m_cancel;

    m_result.reset();
    // An earlier stop leaves the flag raised, and the new search would end at once if it were not
    // cleared. This has to happen before the thread starts.
    m_cancel = false;
    m_done = 0;
    m_progress->setValue(0);
    m_apply->setEnabled(false);
    SetFitting(true);
    m_progressTimer->start();
    // The thread reads only its own copies; the result comes back to the UI thread.
    m_worker = std::thread([this, measurement = std::move(measurement), current = m_current, options] {
        exchange::FitResult result = exchange::FitEqualiser(measurement, current, options);
        // The queued call runs Finish on the dialog's thread; Qt discards it if the dialog is
        // destroyed first. The inner lambda is mutable so that the result can be moved out of it.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { Finish(std::move(result)); }, Qt::QueuedConnection);
    });
}

// This just raises the flag. The controls stay locked until the search notices it and Finish runs.
void CEqFitDlg::StopFit() { m_cancel = true; }

// While the search runs, what it was given stays as it is.
void CEqFitDlg::SetFitting(bool fitting) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_measurement, m_measurementBrowse, m_targetKind, m_targetFile, m_targetBrowse,
                                         m_tilt, m_bands, m_low, m_high, m_boost, m_maxQ, m_fit})
        input->setEnabled(!fitting);
    // Apply is not switched here: StartFit disables it, and Finish enables it again after a
    // success alone, so a stopped fit leaves nothing to apply.
    m_stop->setEnabled(fitting);
}

void CEqFitDlg::Finish(exchange::FitResult result) {
    // The worker has queued its result as its last step, so this join is short. It is also needed
    // before the next fit, because assigning to a joinable std::thread ends the program.
    if (m_worker.joinable()) m_worker.join();
    m_progressTimer->stop();
    SetFitting(false);
    if (result.ok) {
        m_progress->setValue(kPerMille);
        m_curves->SetCurves(result.measured, result.target, result.result);
        ShowMessage(
            QString::fromStdString(exchange::FormatFitReport(result, m_title.toStdString(), TheModel().uiChinese)));
        // The result is moved away last, after the curves and the report have been taken from it.
        m_result = std::move(result);
        m_resultDropped = false;
        m_apply->setEnabled(true);
    } else {
        m_progress->setValue(0);
        ShowMessage(result.cancelled ? Pick(kStopped) : Pick(kNoFit).arg(QString::fromStdString(result.error)));
    }
    // The signal is sent after success, failure and a stop alike, when the controls are already
    // unlocked.
    Q_EMIT fitEnded();
}

// accept() and reject() both end in done(), so Apply, Cancel and closing the window all pass
// through here. The join blocks the dialog until the search has noticed the flag. m_result is not
// touched, so an accepted result remains readable after exec() returns.
void CEqFitDlg::done(int r) {
    // Closing stops a fit that still runs; its result is dropped.
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
    m_progressTimer->stop();
    QDialog::done(r);
}

}  // namespace t6::pages
