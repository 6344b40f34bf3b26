// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' value rows against the field table: every field of the records
// a page shows is written with codes across its range, the page is loaded,
// and each row that changed must show the value as the table does, over the
// table's range. No list of rows is kept here: a row is found by the field
// that moves it, so a row bound to the wrong record or byte, or a record
// the page shows with a form the table does not give it, fails.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "pages/DEQ_Dlg.h"
#include "pages/Echo_Dlg.h"
#include "pages/Effect_Dlg.h"
#include "pages/MainDlg.h"
#include "pages/Mic_Dlg.h"
#include "pages/MusicDlg.h"
#include "pages/PageParts.h"
#include "pages/SysDlg.h"
#include "pages/eqgraph_support.h"
#include "pages/show_page.h"

namespace t6::test {
namespace {

using pages::CValueRow;

// The stored values to try: the ends, the middle and one step beyond the
// end (from a file or a unit) where the field holds it.
std::vector<unsigned> TriedValues(const FieldInfo& field) {
    const FieldForm& form = field.form;
    if (form.shown == Shown::KeyAndSensitivity) return {0x00, 0x71, 0xE0};
    const unsigned mid = (form.minimum + form.maximum) / 2 / form.factor * form.factor;
    std::vector<unsigned> values{form.minimum, mid, form.maximum};
    if (form.maximum + form.factor <= FieldMaximum(field)) values.push_back(form.maximum + form.factor);
    return values;
}

// A row edits one field; the music key is the high nibble of its byte.
const FieldForm& RowForm(const FieldInfo& field) {
    return field.form.shown == Shown::KeyAndSensitivity ? kMusicKeyForm : field.form;
}
unsigned RowValue(const FieldInfo& field, unsigned value) {
    return field.form.shown == Shown::KeyAndSensitivity ? value >> 4 : value;
}

class ValueRowsTableTest : public testing::Test {
protected:
    void SetUp() override { StartModel(); }

    // One way of showing the page: what to set before the load and which
    // records' fields it shows then.
    struct View {
        std::string what;
        std::function<void()> arrange;
        std::vector<std::string> prefixes;
    };

    // Walks every field under the views' prefixes on `page`; every row must
    // have been moved by one of them.
    template <typename Page>
    void Walk(Page& page, const std::vector<View>& views) {
        ShowPage(page);
        const QList<CValueRow*> rows = page.template findChildren<CValueRow*>();
        ASSERT_FALSE(rows.isEmpty());
        std::set<const CValueRow*> moved;
        for (const View& view : views) {
            for (const FieldInfo& field : AllFields()) {
                if (field.role != FieldRole::Setting || !UnderAny(field.name, view.prefixes)) continue;
                Check(page, view, field, rows, moved);
            }
        }
        for (const CValueRow* row : rows)
            EXPECT_TRUE(moved.contains(row))
                << "row " << row->Value()->objectName().toStdString() << " shows no field of the table";
    }

private:
    static bool UnderAny(const std::string& name, const std::vector<std::string>& prefixes) {
        for (const std::string& prefix : prefixes)
            if (name.starts_with(prefix)) return true;
        return false;
    }

    template <typename Page>
    static std::map<const CValueRow*, QString> Load(Page& page, const View& view, const QList<CValueRow*>& rows) {
        view.arrange();
        page.UpdateFromImage();
        page.UpdateEnables();
        std::map<const CValueRow*, QString> texts;
        for (const CValueRow* row : rows) texts[row] = row->Value()->Text();
        return texts;
    }

    template <typename Page>
    void Check(Page& page, const View& view, const FieldInfo& field, const QList<CValueRow*>& rows,
               std::set<const CValueRow*>& moved) {
        const ParamImage image = TheModel().image;
        const SystemRecord system = TheModel().system;
        const ViewState view0 = TheModel().view;
        const auto before = Load(page, view, rows);
        for (const unsigned value : TriedValues(field)) {
            WriteField(field, value, TheModel().image, TheModel().system);
            const auto after = Load(page, view, rows);
            for (const CValueRow* row : rows) {
                if (after.at(row) == before.at(row)) continue;
                moved.insert(row);
                const FieldForm& form = RowForm(field);
                const std::string where = view.what + ": " + field.name + " = " + std::to_string(value) +
                                          " moved row " + row->Value()->objectName().toStdString();
                EXPECT_EQ(after.at(row).toStdString(), FormText(form, RowValue(field, value))) << where;
                EXPECT_EQ(row->Slider()->Min(), int(form.minimum / form.factor)) << where;
                EXPECT_EQ(row->Slider()->Max(), int(form.maximum / form.factor)) << where;
            }
            TheModel().image = image;
            TheModel().system = system;
            TheModel().view = view0;
        }
    }
};

TEST_F(ValueRowsTableTest, EffectPages) {
    pages::CEffect_Dlg page;
    const auto selector = [&page](int i) { return [&page, i] { page.Selectors().Button(i)->click(); }; };
    Walk(page, {{"echo A", selector(0), {"echoA."}},
                {"echo B", selector(1), {"echoB."}},
                {"reverb", selector(2), {"reverb."}}});
}

TEST_F(ValueRowsTableTest, MusicPage) {
    pages::CMusicDlg page;
    Walk(page, {{"music", [] {}, {"musicLeft.", "system.sensitivityAndKey"}}});
}

TEST_F(ValueRowsTableTest, MicPage) {
    pages::CMic_Dlg page;
    const auto channel = [&page](EqChannel shown) {
        return [&page, shown] {
            TheModel().image.micLink = 0;
            page.SelectMicChannel(shown);
        };
    };
    Walk(page, {{"mic 1", channel(kEqMicL), {"micLeft."}}, {"mic 2", channel(kEqMicR), {"micRight."}}});
}

TEST_F(ValueRowsTableTest, DynamicEqPage) {
    pages::CDEQ_Dlg page;
    const auto channel = [&page](EqChannel shown) {
        return [&page, shown] {
            TheModel().image.musicLink = 0;
            page.SelectDeqChannel(shown);
        };
    };
    Walk(page, {{"left", channel(kEqDynMusicL), {"musicLeft.dynBands"}},
                {"right", channel(kEqDynMusicR), {"musicRight.dynBands"}}});
}

// The maxima, the input gains and the hidden copy of the music key.
TEST_F(ValueRowsTableTest, SystemPage) {
    pages::CSysDlg page;
    Walk(page, {{"system", [] {}, {"system.maxVolume", "system.inputGain", "system.sensitivityAndKey"}}});
}

// Every set through its mode, every channel through its tab and side.
TEST_F(ValueRowsTableTest, OutputPage) {
    pages::CMainDlg page;
    std::vector<View> views;
    for (int mode = kOutputSing; mode <= kOutputDecode; ++mode) {
        for (int tab = kTabMain; tab <= kTabSurround; ++tab) {
            const pages::OutputTab& shown = pages::OutputTabOf(pages::OutputGroupOfTab(tab));
            for (const int channel : {shown.left, shown.right}) {
                if (channel < 0) continue;
                const std::string set = "outputSets[" + std::to_string(mode - 1) + "]";
                views.push_back({set + " tab " + std::to_string(tab) + " channel " + std::to_string(channel),
                                 [&page, mode, tab, shown, channel] {
                                     TheModel().image.outputMode = std::uint8_t(mode);
                                     TheModel().view.currentPage = tab;
                                     if (shown.IsPair()) {
                                         TheModel().image.*shown.link = 0;
                                         TheModel().view.*shown.shown = kEqOutput + channel;
                                     }
                                     page.ShowOutputTab();
                                 },
                                 {set + ".channels[" + std::to_string(channel) + "]."}});
            }
        }
    }
    Walk(page, views);
}

}  // namespace
}  // namespace t6::test
