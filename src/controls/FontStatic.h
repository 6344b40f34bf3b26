// A transparent label with its own font and colour (the main window's volume
// and status labels, the band numbers of the EQ strips). It can blink
// between near-white and red once a second.
#pragma once

#include <QColor>
#include <QTimer>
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
    void SetBackground(bool fill, const QColor& colour = {});
    void SetCentered() { SetAlignment(Qt::AlignHCenter); }
    void SetLeft() { SetAlignment(Qt::AlignLeft); }
    void SetRight() { SetAlignment(Qt::AlignRight); }
    // Pixel height of the font (Arial, normal weight); 14 unless set.
    void SetFontHeight(int pixels);
    void SetFontFace(const QString& face);

    void StartBlink();
    void StopBlink();
    bool Blinking() const { return m_blinkTimer.isActive(); }
    // The colour the text is drawn in now.
    QColor ShownColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetAlignment(Qt::Alignment horizontal);
    QFont LabelFont() const;

    QString m_text;
    QColor m_colour = Qt::black;
    bool m_fill = false;
    QColor m_background;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_face = QStringLiteral("Arial");
    int m_fontHeight = 14;
    bool m_blinkPhase = false;
    QTimer m_blinkTimer;
};

}  // namespace t6::controls
