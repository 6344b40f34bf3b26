// SPDX-License-Identifier: GPL-3.0-or-later
// "Compare with file…": the settings in which the window's state and a
// preset file differ, grouped by the page that shows them, each with its
// value here and in the file as the page shows it. A double click on a
// setting goes to its page.
#pragma once

#include <QDialog>
#include <QTreeWidget>

#include <vector>

#include "fields/field_diff.h"

namespace t6::app {

// The tab whose page shows the field: records by their page, the output
// channels by their tab, the system record on the system tab.
int TabOfField(const FieldInfo& field);

class CCompareDlg : public QDialog {
    Q_OBJECT

public:
    // `differences` from the window's state (before) to the file's (after).
    CCompareDlg(QWidget* parent, const QString& fileName, const std::vector<FieldDifference>& differences);

    QTreeWidget& Tree() { return *m_tree; }

Q_SIGNALS:
    // A setting was double-clicked: its page should show.
    void showTab(int tab);

private:
    QTreeWidget* m_tree;
};

}  // namespace t6::app
