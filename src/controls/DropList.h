// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down list in the font of its parent at a pixel size of its own, as
// the pages and the EQ strips show their lists.
#pragma once

#include <QComboBox>

namespace t6::controls {

class CDropList : public QComboBox {
    Q_OBJECT

public:
    CDropList(QWidget* parent, int pixelSize);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool m_made = false;
};

}  // namespace t6::controls
