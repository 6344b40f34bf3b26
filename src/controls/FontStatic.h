// SPDX-License-Identifier: GPL-3.0-or-later
// A transparent label with its own font and colour (the main window's volume
// and status labels, the band numbers of the EQ strips): Arial of 14 pixels
// in normal weight, on one line, vertically centred.
#pragma once

#include <QColor>
#include <QWidget>

namespace t6::controls {

class CFontStatic : public QWidget {
    Q_OBJECT

public:
    explicit CFontStatic(QWidget* parent = nullptr, const QString& text = {});

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetTextColor(const QColor& colour);
    QColor TextColor() const { return m_colour; }
    void SetCentered() { SetAlignment(Qt::AlignHCenter); }
    void SetLeft() { SetAlignment(Qt::AlignLeft); }
    void SetRight() { SetAlignment(Qt::AlignRight); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetAlignment(Qt::Alignment horizontal);
    static QFont LabelFont();

    QString m_text;
    QColor m_colour = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

}  // namespace t6::controls
