// The system page (tab 9): inputs, maxima, modes, passwords and the level meters.
#pragma once

#include "pages/PageDlg.h"

namespace t6::pages {

class CSysDlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CSysDlg(QWidget* parent = nullptr);

    // New level readings arrived (poll command 12 or 24): the meters redraw.
    void UpdateMeters(int pollCommand);
    int LastMeterPoll() const { return m_lastMeterPoll; }

private:
    int m_lastMeterPoll = 0;
};

}  // namespace t6::pages
