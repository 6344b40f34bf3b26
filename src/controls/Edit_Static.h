// SPDX-License-Identifier: GPL-3.0-or-later
// A transparent value label: it holds a parameter code and shows it as text
// by its display kind (t6::FormatValue), with a unit suffix, or by the form
// of the field it shows (t6::FormText, the value rows).
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "model/codes.h"

namespace t6::controls {

class CEdit_Static : public QWidget {
    Q_OBJECT

public:
    explicit CEdit_Static(QWidget* parent = nullptr);

    void SetRange(int min, int max);
    // Integer kinds: code * scale - offset. The flag is kept for the callers'
    // sake; it does not change the text.
    void SetFormat(int flag, int scale, int offset, const QString& suffix);
    // Kind 14: code * step - offset.
    void SetRealFormat(int flag, double step, double offset, const QString& suffix);
    void SetKind(DisplayKind kind);
    // The field's own form instead of a kind: range code..code of the
    // control (stored / factor), text in the labels' style.
    void SetForm(const FieldForm& form);
    void SetTextColor(const QColor& colour);
    // Codes below the minimum are raised to it; codes above the maximum are
    // shown as they are.
    void SetValue(int code);

    int Code() const { return m_code; }
    QString Text() const { return m_text; }
    // Alignment of the text in the label; centred unless set.
    void SetAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_min = 0;
    int m_max = 0;
    int m_code = 0;
    DisplayKind m_kind = DisplayKind::Integer;
    QString m_suffix;
    int m_scale = 1;
    int m_offset = 0;
    double m_realStep = 0.0;
    double m_realOffset = 0.0;
    std::optional<FieldForm> m_form;
    QColor m_colour;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

}  // namespace t6::controls
