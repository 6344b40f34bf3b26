// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CompareDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <map>

#include "app/LanguageTexts.h"
#include "fields/field_names.h"
#include "model/model.h"

namespace t6::app {
namespace {

// Shows the settings that differ between the current state and a file as a tree, grouped by the
// tab on which each is edited. The tab is worked out from the field's name, and the constructor
// files each difference under a page item made on first use. Page and setting rows both carry
// their tab number under this role, and a double click sends it out through showTab.
constexpr int kTabRole = Qt::UserRole;

// Searching backwards from position 0 can match only at the start, so the rest of the name isn't
// scanned.
bool Starts(const std::string& name, std::string_view prefix) { return name.rfind(prefix, 0) == 0; }

}  // namespace

// Tests run in order and the first match wins: a system field goes to the system tab whatever its
// name, and a name that no test knows ends on the main tab.
int TabOfField(const FieldInfo& field) {
    const std::string& name = field.name;
    if (field.inSystem || Starts(name, "presetName")) return kTabSystem;
    if (Starts(name, "echo") || Starts(name, "reverb")) return kTabEffect;
    if (Starts(name, "mic")) return kTabMic;
    if (Starts(name, "music")) return name.find(".dynBands[") != std::string::npos ? kTabDeq : kTabMusic;
    if (Starts(name, "outputSets[")) {
        // "outputSets[s].channels[c]...": Main L/R, Center, SUB, Rear L/R, Surround L/R.
        const std::size_t at = name.find("channels[");
        // "channels[" is nine characters long, so at + 9 is the index digit; only one digit is
        // read. In "outputSets[1].channels[3]" at is 14, character 23 is '3', and the tab is SUB.
        // A set field without a channel counts as channel 0, Main.
        const int channel = at == std::string::npos ? 0 : name[at + 9] - '0';
        constexpr int kTabOfChannel[kOutputChannelCount] = {kTabMain, kTabMain, kTabCenter,   kTabSub,
                                                            kTabRear, kTabRear, kTabSurround, kTabSurround};
        return channel >= 0 && channel < kOutputChannelCount ? kTabOfChannel[channel] : kTabMain;
    }
    if (Starts(name, "rearLink")) return kTabRear;
    if (Starts(name, "surroundLink")) return kTabSurround;
    return kTabMain;  // outputMode and the main link
}

CCompareDlg::CCompareDlg(QWidget* parent, const QString& fileName, const std::vector<FieldDifference>& differences)
    : QDialog(parent), m_tree(new QTreeWidget(this)) {
    const bool chinese = TheModel().uiChinese;
    setWindowTitle(Pick(text::kCompareCaption).arg(fileName));
    auto* summary = new QLabel(
        differences.empty() ? Pick(text::kCompareSame) : Pick(text::kCompareCount).arg(differences.size()), this);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({Pick(text::kCompareSetting), Pick(text::kCompareHere), Pick(text::kCompareFile)});
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);

    std::map<int, QTreeWidgetItem*> pages;
    // Each difference must have a field, as the pointer is used unchecked.
    for (const FieldDifference& difference : differences) {
        const int tab = TabOfField(*difference.field);
        // A reference into the map: a new tab yields a null entry, and assigning through it stores
        // the new page. Pages have no parent until they are added to the tree below, which then
        // owns them.
        QTreeWidgetItem*& page = pages[tab];
        if (!page) {
            page = new QTreeWidgetItem(QStringList{Pick(kTabTexts[std::size_t(tab)])});
            page->setData(0, kTabRole, tab);
        }
        auto* row = new QTreeWidgetItem(
            page, QStringList{QString::fromStdString(ReadableFieldName(difference.field->name, chinese)),
                              QString::fromStdString(ShownText(*difference.field, difference.before, true)),
                              QString::fromStdString(ShownText(*difference.field, difference.after, true))});
        row->setData(0, kTabRole, tab);
        // The internal name stays available as a tooltip, since the row shows the readable one.
        row->setToolTip(0, QString::fromStdString(difference.field->name));
    }
    // In tab order, whatever order the fields came in.
    for (auto& [tab, page] : pages) m_tree->addTopLevelItem(page);
    m_tree->expandAll();
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Reads column 0 whichever column was clicked, because the tab number is stored only there.
    // The dialog stays open.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { Q_EMIT showTab(item->data(0, kTabRole).toInt()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box reports it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(640, 480);
}

}  // namespace t6::app
