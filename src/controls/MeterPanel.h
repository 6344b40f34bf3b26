// SPDX-License-Identifier: GPL-3.0-or-later
// A framed panel of segment meters: groups of meters in a row, each group
// right of its dB scale, a caption under every meter. The panel paints its
// frame, the scales and the captions; the meters (CSLamp) paint themselves.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "controls/SLamp.h"

namespace t6::controls {

class CMeterPanel : public QWidget {
    Q_OBJECT

public:
    // A labelled level on a scale, beside the meters' segment `segment`.
    struct ScaleMark {
        int segment;
        QString text;
    };
    // One scale and the meters it measures, in the coordinates of the
    // panel's frame.
    struct Group {
        int scaleLeft;
        QString unit;  // above the scale
        std::vector<ScaleMark> marks;
        int firstMeterLeft, meterPitch, meterCount;
    };
    // The frame at `frame` in the parent; every meter `meterSize` with its
    // top at `meterTop`.
    CMeterPanel(QWidget* parent, QRect frame, int meterTop, QSize meterSize, const std::vector<Group>& groups);

    int MeterCount() const { return int(m_meters.size()); }
    CSLamp& Meter(int i) const { return *m_meters[std::size_t(i)]; }
    // The captions under the meters, in the meters' order.
    void SetCaptions(std::vector<QString> captions);
    void ClearMeters();

    static constexpr int kScaleWidth = 50;
    // The frame's pen is centred on its edge, as the page's own frame is:
    // the panel reaches this far beyond the frame above and left, where the
    // outer half of a pen wider than a device pixel falls.
    static constexpr int kMargin = 1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Scale {
        int left;
        QString unit;
        std::vector<ScaleMark> marks;
    };

    int m_meterTop;
    std::vector<Scale> m_scales;
    std::vector<CSLamp*> m_meters;
    std::vector<QString> m_captions;
};

}  // namespace t6::controls
