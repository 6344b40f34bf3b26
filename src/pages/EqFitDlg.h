// SPDX-License-Identifier: GPL-3.0-or-later
// "Fit to a measurement…": an equaliser fitted on the unit's own codes to a
// measured level, shown before anything changes.
//
// The dialog takes the measurement file, the target (flat, a file, or a
// tilt in dB per decade), the number of bands, the range and the highest
// gain (and the narrowest Q, and a bound on the lift), and draws the measurement and the target as
// soon as they can be read; Fit runs the search on a thread of its own
// with a progress bar and Stop, then draws the measurement, the target and
// the result on the EQ graph's axes with the report beside them. Apply
// closes the dialog with the fitted records; the caller writes them as one
// step. The dialog never touches the parameter image.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "exchange/eq_fit.h"
#include "exchange/equaliser.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace t6::pages {

// The segments of a curve in client coordinates of a graph `clientWidth` x
// `clientHeight` (the EQ graph's plot and mapping), broken where the curve
// is NaN; entries beyond the plot's right edge are left out.
std::vector<std::vector<QPointF>> CurveSegments(const DbCurve& db, int clientWidth, int clientHeight);

// The three curves on the EQ graph's axes, grid and colours.
class CFitCurves : public QWidget {
public:
    explicit CFitCurves(QWidget* parent = nullptr);
    // Any of them may be all NaN (not shown).
    void SetCurves(const DbCurve& measured, const DbCurve& target, const DbCurve& result);
    QSize sizeHint() const override { return {645, 282}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DbCurve m_measured{}, m_target{}, m_result{};
};

class CEqFitDlg : public QDialog {
    Q_OBJECT

public:
    // `current` is the equaliser as it is; `title` names it ("musicL").
    CEqFitDlg(QWidget* parent, const exchange::EqualiserRecords& current, const QString& title);
    ~CEqFitDlg() override;

    // The fitted records once a fit has finished; what Apply hands over.
    const std::optional<exchange::FitResult>& Result() const { return m_result; }
    bool Fitting() const { return m_worker.joinable(); }
    QString Report() const;

    // For tests and the picture tool: the controls by role.
    QLineEdit& MeasurementEdit() const { return *m_measurement; }
    QComboBox& TargetKind() const { return *m_targetKind; }
    QLineEdit& TargetEdit() const { return *m_targetFile; }
    QDoubleSpinBox& TiltBox() const { return *m_tilt; }
    QSpinBox& BandsBox() const { return *m_bands; }
    QSpinBox& LowBox() const { return *m_low; }
    QSpinBox& HighBox() const { return *m_high; }
    QDoubleSpinBox& BoostBox() const { return *m_boost; }
    QCheckBox& BoundLiftBox() const { return *m_boundLift; }
    QDoubleSpinBox& LiftBox() const { return *m_lift; }
    QPushButton& FitButton() const { return *m_fit; }
    QPushButton& StopButton() const { return *m_stop; }
    QPushButton& ApplyButton() const { return *m_apply; }
    QProgressBar& Progress() const { return *m_progress; }
    CFitCurves& Curves() const { return *m_curves; }

Q_SIGNALS:
    // After a fit ended: finished, failed or stopped.
    void fitEnded();

private:
    // The measurement read and the options the controls name; false when
    // something cannot be read or makes no range, and then `why`.
    bool Gather(exchange::LevelCurve& measurement, exchange::FitOptions& options, QString& why);
    // The measurement and the target drawn before a fit.
    void Preview();
    void StartFit();
    void StopFit();
    void SetFitting(bool fitting);
    void Finish(exchange::FitResult result);
    void UpdateTargetControls();
    void Browse(QLineEdit& edit);
    void ShowMessage(const QString& text);
    void Invalidate();
    void done(int r) override;

    const exchange::EqualiserRecords m_current;
    const QString m_title;
    QLineEdit* m_measurement = nullptr;
    QPushButton* m_measurementBrowse = nullptr;
    QComboBox* m_targetKind = nullptr;
    QLineEdit* m_targetFile = nullptr;
    QPushButton* m_targetBrowse = nullptr;
    QDoubleSpinBox* m_tilt = nullptr;
    QSpinBox* m_bands = nullptr;
    QSpinBox* m_low = nullptr;
    QSpinBox* m_high = nullptr;
    QDoubleSpinBox* m_boost = nullptr;
    QDoubleSpinBox* m_maxQ = nullptr;
    QCheckBox* m_boundLift = nullptr;
    QDoubleSpinBox* m_lift = nullptr;
    CFitCurves* m_curves = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_fit = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_apply = nullptr;

    // The fit's thread shares only these with the dialog: the share done
    // (per mille) and the stop flag; its result comes back as a queued call.
    std::thread m_worker;
    std::atomic<int> m_done{0};
    std::atomic<bool> m_cancel{false};
    QTimer* m_progressTimer = new QTimer(this);
    QTimer* m_previewTimer = new QTimer(this);
    std::optional<exchange::FitResult> m_result;
    // The report holds a hint about the inputs (not a fit's report or a
    // refusal), which each preview brings up to date.
    bool m_reportIsHint = true;
    // A fit's result went with a change of its inputs.
    bool m_resultDropped = false;
};

}  // namespace t6::pages
