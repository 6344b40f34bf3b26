// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MeterPanel.h"

#include <QPainter>

#include "controls/Palette.h"

namespace t6::controls {

namespace {

// Builds a row of segment meters from group descriptions and paints the frame, scales and captions
// around them. The constructor adds kMargin to the groups' frame coordinates once, and paintEvent
// uses the stored results as they are. The scales take their rows from the first meter's segments,
// which works because all meters share one size and top. Captions belong to meters by index.
constexpr int kScalePixels = 10, kCaptionPixels = 11;

}  // namespace

CMeterPanel::CMeterPanel(QWidget* parent, QRect frame, int meterTop, QSize meterSize, const std::vector<Group>& groups)
    : QWidget(parent), m_meterTop(kMargin + meterTop) {
    // Grows left and up only: a 100 by 50 frame at (10, 20) gives a 101 by 51 widget at (9, 19).
    setGeometry(frame.adjusted(-kMargin, -kMargin, 0, 0));
    for (const Group& group : groups) {
        m_scales.push_back({kMargin + group.scaleLeft, group.unit, group.marks});
        for (int i = 0; i < group.meterCount; ++i) {
            auto* meter = new CSLamp(this);
            const int left = kMargin + group.firstMeterLeft + i * group.meterPitch;
            meter->setGeometry(QRect(QPoint(left, m_meterTop), meterSize));
            // Qt holds back a hidden widget's resize event until it is shown, so the new size is
            // laid out here.
            meter->LayoutSegments();
            m_meters.push_back(meter);
        }
    }
    m_captions.resize(m_meters.size());
}

void CMeterPanel::SetCaptions(std::vector<QString> captions) {
    // Missing captions become empty and surplus ones are dropped, so paintEvent can index them by
    // meter.
    captions.resize(m_meters.size());
    m_captions = std::move(captions);
    update();
}

void CMeterPanel::ClearMeters() {
    for (CSLamp* meter : m_meters) meter->ClearLamp();
}

void CMeterPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect frame = rect().adjusted(kMargin, kMargin, 0, 0);
    p.fillRect(frame, colour::kEditBase);
    p.setPen(colour::kFrame);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    // The scales need a first meter to read segments from; without one, only the frame is drawn.
    if (m_meters.empty()) return;

    QFont font = p.font();
    font.setPixelSize(kScalePixels);
    p.setFont(font);
    // Each scale beside its meters: its labels, the clip and limit marks
    // above them, the unit on top.
    const auto& segments = m_meters.front()->Segments();
    p.setPen(colour::kTitle);
    for (const Scale& scale : m_scales) {
        const auto rowOf = [&](int segment) {
            const IntRect& s = segments[std::size_t(segment)];
            // Four extra pixels above and below give the text room while keeping it centred on the
            // segment: one from 20 to 26 gets a row 14 high.
            return QRect(scale.left, m_meterTop + s.top - 4, kScaleWidth, s.bottom - s.top + 8);
        };
        for (const ScaleMark& mark : scale.marks)
            p.drawText(rowOf(mark.segment), Qt::AlignRight | Qt::AlignVCenter, mark.text);
        p.drawText(rowOf(kLampClip), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Clip"));
        p.drawText(QRect(scale.left, m_meterTop - 16, kScaleWidth, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Limit"));
        p.drawText(QRect(scale.left, m_meterTop - 34, kScaleWidth, 14), Qt::AlignRight | Qt::AlignVCenter, scale.unit);
    }

    font.setPixelSize(kCaptionPixels);
    p.setFont(font);
    p.setPen(colour::kText);
    for (std::size_t i = 0; i < m_meters.size(); ++i) {
        const QRect meter = m_meters[i]->geometry();
        p.drawText(QRect(meter.center().x() - 30, meter.bottom() + 6, 60, 16), Qt::AlignHCenter | Qt::AlignTop,
                   m_captions[i]);
    }
}

}  // namespace t6::controls
