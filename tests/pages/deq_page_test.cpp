// SPDX-License-Identifier: GPL-3.0-or-later
// The dynamic EQ page: each column control writes its own byte of the shown
// channel's band, the link shared with the music page, the gain and
// threshold scales, the reset of the bands alone, the graph's reports and
// the page's enable rules.
#include <cstring>
#include <functional>

#include "controls/NumEdit.h"
#include "pages/page_test_support.h"
#include "model/codes.h"
#include "pages/DEQ_Dlg.h"
#include "pages/MusicDlg.h"

namespace t6::test {
namespace {

using controls::CBitmapSlider;
using pages::CDEQ_Dlg;

// Works the dynamic EQ page through its own widgets and checks what reaches the model, and the
// other way round. Widgets write into the image at the shown channel; changes made directly in the
// image or through the curve sets appear on the page after a reload. The link flag and the shown
// channel are kept in the image and in View(), not in the page, which is how the music page comes
// to follow them. The byte tests snapshot the image, act and compare all its bytes, so a stray
// write fails. Tests that operate controls call FullMode first, because the page takes input in
// that mode only.
constexpr int kRightDynBandsFrom = 3;  // dynamic-EQ frames 3..5 are the right channel's

class DeqPageTest : public PageTest<CDEQ_Dlg> {
protected:
    // The sections of these curve sets edit the band records in the image, so a test can change a
    // band without a widget.
    CKTVEQ& Left() { return TheCurveSets().deqMusicL; }
    CKTVEQ& Right() { return TheCurveSets().deqMusicR; }
    controls::CFStatic& Graph() { return page->Graph(); }
    controls::CEQDlg& Strip(int j) { return page->Column(j).Strip(); }
    // Rows 0 to 3 are threshold, attack, release and ratio.
    CBitmapSlider* Dynamics(int j, int row) { return page->Column(j).Dynamics().At(row).Slider(); }
};

// One control of column j and the bytes of its DynEqBand it writes.
struct ColumnControl {
    // Also used in the test name, which GoogleTest limits to letters, digits and underscores.
    const char* name;
    std::function<void(CDEQ_Dlg&, int j)> act;
    // Offsets within the band record: 0 and 1 frequency code, 2 gain, 3 Q, 4 kind, then 5 to 8 for
    // the four dynamics rows.
    std::vector<std::size_t> bytes;
};
void PrintTo(const ColumnControl& control, std::ostream* os) { *os << control.name; }

// Moves a slider whatever its position: End goes to one limit, and if the slider was there
// already, Home goes to the other. The column test depends on the value really changing.
void Nudge(CBitmapSlider* slider) {
    const int before = slider->GetPos();
    Key(slider, Qt::Key_End);
    if (slider->GetPos() == before) Key(slider, Qt::Key_Home);
}

class DeqColumnControlTest : public DeqPageTest, public testing::WithParamInterface<ColumnControl> {};

TEST_P(DeqColumnControlTest, WithTheRightChannelShownWritesOnlyItsOwnByteOfItsBand) {
    FullMode();
    page->SelectDeqChannel(kEqDynMusicR);
    ASSERT_EQ(&page->Current(), &Image().musicRight);
    const std::size_t bandsAt = offsetof(ParamImage, musicRight) + offsetof(MusicChannel, dynBands);
    for (int j = 0; j < CDEQ_Dlg::kBands; ++j) {
        // Taken anew for each column, so the edits of earlier columns do not count as differences.
        const ParamImage before = Image();
        GetParam().act(*page, j);
        const auto* was = reinterpret_cast<const std::uint8_t*>(&before);
        const auto* now = reinterpret_cast<const std::uint8_t*>(&Image());
        const std::size_t bandAt = bandsAt + sizeof(DynEqBand) * std::size_t(j);
        bool changed = false;
        for (std::size_t i = 0; i < sizeof(ParamImage); ++i) {
            // i - bandAt is unsigned, so the range checks come first and && skips the search
            // outside the band. For column 2 and the threshold, the one own byte is bandsAt + 2 *
            // 10 + 5.
            const bool own =
                i >= bandAt && i < bandAt + sizeof(DynEqBand) &&
                std::find(GetParam().bytes.begin(), GetParam().bytes.end(), i - bandAt) != GetParam().bytes.end();
            // One changed byte is enough, since a two-byte frequency code can change in its low
            // byte alone.
            if (own)
                changed |= was[i] != now[i];
            else
                EXPECT_EQ(was[i], now[i]) << "column " << j << " byte " << i;
        }
        EXPECT_TRUE(changed) << "column " << j;
    }
}

// Each action has to end on a value other than the one the band holds before it, or changed stays
// false. Dynamics row r writes byte 5 + r.
INSTANTIATE_TEST_SUITE_P(
    EveryColumnControl, DeqColumnControlTest,
    testing::Values(
        ColumnControl{"kind", [](CDEQ_Dlg& p, int j) { Choose(p.Column(j).Strip().TypeList(), 3); }, {4}},
        ColumnControl{
            "frequency", [](CDEQ_Dlg& p, int j) { TypeInto(*p.Column(j).Strip().FreqEdit(), "1000"); }, {0, 1}},
        ColumnControl{"gain_edit", [](CDEQ_Dlg& p, int j) { TypeInto(*p.Column(j).Strip().GainEdit(), "5"); }, {2}},
        ColumnControl{"gain_slider", [](CDEQ_Dlg& p, int j) { Nudge(p.Column(j).Strip().GainSlider()); }, {2}},
        ColumnControl{"q", [](CDEQ_Dlg& p, int j) { TypeInto(*p.Column(j).Strip().QEdit(), "3"); }, {3}},
        ColumnControl{"threshold", [](CDEQ_Dlg& p, int j) { Nudge(p.Column(j).Dynamics().At(0).Slider()); }, {5}},
        ColumnControl{"attack", [](CDEQ_Dlg& p, int j) { Nudge(p.Column(j).Dynamics().At(1).Slider()); }, {6}},
        ColumnControl{"release", [](CDEQ_Dlg& p, int j) { Nudge(p.Column(j).Dynamics().At(2).Slider()); }, {7}},
        ColumnControl{"ratio", [](CDEQ_Dlg& p, int j) { Nudge(p.Column(j).Dynamics().At(3).Slider()); }, {8}}),
    [](const testing::TestParamInfo<ColumnControl>& info) { return std::string(info.param.name); });

TEST_F(DeqPageTest, SyncOnWhileTheRightChannelIsShownGoesToTheLeft) {
    FullMode();
    page->SelectDeqChannel(kEqDynMusicR);
    // Without these two checks the test could pass on a page that had shown the left channel all
    // along.
    ASSERT_EQ(Graph().ShownSet(), &Right());
    ASSERT_EQ(Strip(0).Section(), Right().GetAt(0));
    page->Channels().Sync()->click();
    EXPECT_EQ(Image().musicLink, 1);
    EXPECT_EQ(View().deqChannel, kEqDynMusicL);
    EXPECT_EQ(Graph().ShownSet(), &Left());
    // The strips point at sections, so they have to move to the left set along with the graph.
    for (int j = 0; j < CDEQ_Dlg::kBands; ++j) EXPECT_EQ(Strip(j).Section(), Left().GetAt(j)) << j;
    EXPECT_EQ(page->Channels().Sync()->GetCheck(), 1);
    EXPECT_FALSE(page->Channels().Left()->isEnabled());
    EXPECT_FALSE(page->Channels().Right()->isEnabled());
    // The main window runs the enables after every reload: in full mode
    // they must not bring the channel buttons back while linked.
    ShowAgain();
    EXPECT_FALSE(page->Channels().Left()->isEnabled());
    EXPECT_FALSE(page->Channels().Right()->isEnabled());
    // SYNC has to stay usable, or the link could not be switched off from this page.
    EXPECT_TRUE(page->Channels().Sync()->isEnabled());
}

// SYNC on and off again before the flag went out: the right channel, now a
// copy of the left, goes out where the unit's right channel differs from it.
TEST_F(DeqPageTest, SyncOnAndOffBeforeTheFlagWentOutSendsTheRightChannelTheCopyOfTheLeft) {
    FullMode();
    // Makes the sent copies equal to the image, so the frames drained at the end come from the
    // edits of this test alone.
    CommitImage(true);
    const MusicChannel unitRight = TheModel().sentImage.musicRight;
    page->SelectDeqChannel(kEqDynMusicR);
    // This edit and the threshold below are lost to the link, which puts the left channel over the
    // right one.
    Right().GetAt(1)->SetGainCode(150);
    Image().musicRight.dynBands[2].threshold = 10;
    page->Channels().Sync()->click();  // on
    Left().GetAt(0)->SetGainCode(90);  // an edit while linked
    page->Channels().Sync()->click();  // off
    EXPECT_EQ(Image().musicLink, 0);
    EXPECT_EQ(std::memcmp(&Image().musicRight, &Image().musicLeft, sizeof(MusicChannel)), 0);
    // If the copied right channel were entered as sent, the difference from the unit would be
    // hidden and its frame would not go out.
    EXPECT_EQ(std::memcmp(&TheModel().sentImage.musicRight, &unitRight, sizeof(MusicChannel)), 0)
        << "the sent copy keeps what the unit holds";
    EXPECT_EQ(Right().GetAt(0)->Band()->gainCode, 90) << "re-bound";
    EXPECT_EQ(page->Channels().Left()->GetCheck(), 1);
    EXPECT_TRUE(page->Channels().Right()->isEnabled());
    // Gain 90 ends up in band 0 of both channels: frame 0 for the left and 3 + 0 = 3 for the
    // right. The overwritten edits of right bands 1 and 2 would have been frames 4 and 5.
    EXPECT_EQ(DrainFrames(), (std::vector<std::pair<int, int>>{{kCmdDynEq, 0}, {kCmdDynEq, kRightDynBandsFrom}}));
}

// The two pages share musicLink: SYNC on one is what the other shows at its
// next reload, and the one that shows the right channel moves to the left.
TEST_F(DeqPageTest, SyncOnOnePageIsSeenOnTheOther) {
    FullMode();
    pages::CMusicDlg music;
    // This page is built after FullMode, so its enables are run by hand.
    music.UpdateEnables();
    struct Case {
        // Says which page links first; the other one unlinks.
        bool fromMusic;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        // Each round starts with the link off and both pages on the right channel, so that the
        // move to the left can be seen.
        Image().musicLink = 0;
        View().musicEqChannel = kEqMusicR;
        View().deqChannel = kEqDynMusicR;
        music.UpdateFromImage();
        page->UpdateFromImage();
        if (c.fromMusic)
            music.Channels().Sync()->click();
        else
            page->Channels().Sync()->click();
        ASSERT_EQ(Image().musicLink, 1) << c.fromMusic;
        // The page that was not clicked learns of the link from this reload.
        music.UpdateFromImage();
        page->UpdateFromImage();
        EXPECT_EQ(View().deqChannel, kEqDynMusicL) << c.fromMusic;
        EXPECT_EQ(View().musicEqChannel, kEqMusicL) << c.fromMusic;
        EXPECT_EQ(Graph().ShownSet(), &Left());
        EXPECT_EQ(music.Graph().ShownSet(), &TheCurveSets().eqMusicL);
        for (pages::CChannelPair* pair : {&music.Channels(), &page->Channels()}) {
            EXPECT_EQ(pair->Sync()->GetCheck(), 1) << c.fromMusic;
            EXPECT_FALSE(pair->Right()->isEnabled()) << c.fromMusic;
        }
        // And off again from the other page.
        if (c.fromMusic)
            page->Channels().Sync()->click();
        else
            music.Channels().Sync()->click();
        music.UpdateFromImage();
        EXPECT_EQ(music.Channels().Sync()->GetCheck(), 0);
        EXPECT_TRUE(music.Channels().Right()->isEnabled());
    }
}

TEST_F(DeqPageTest, GainAndThresholdScales) {
    FullMode();
    struct GainCase {
        // The text is (code - 120) / 5: 180 gives 12.0 and 60 gives -12.0.
        int code;
        const char* shown;
    } gains[] = {{120, "0.0"}, {180, "12.0"}, {60, "-12.0"}};
    controls::CEQDlg& strip = Strip(1);
    for (const GainCase& c : gains) {
        Left().GetAt(1)->SetGainCode(c.code);
        page->UpdateFromImage();
        EXPECT_EQ(strip.GainEdit()->text(), QString::fromLatin1(c.shown)) << c.code;
        EXPECT_EQ(strip.GainSlider()->GetValue(), c.code);
    }
    CBitmapSlider& slider = *strip.GainSlider();
    Left().GetAt(1)->SetGainCode(120);
    page->UpdateFromImage();
    EXPECT_EQ(slider.GetPos(), (slider.Min() + slider.Max()) / 2) << "centred";
    const int centre = slider.ThumbCentre();
    Left().GetAt(1)->SetGainCode(180);
    page->UpdateFromImage();
    // The position runs against the gain: the highest code sits at Min, while GetValue still
    // returns the code itself. The thumb's coordinate gets smaller towards the top.
    EXPECT_EQ(slider.GetPos(), slider.Min()) << "at the top";
    EXPECT_LT(slider.ThumbCentre(), centre);
    // Typed below the band's floor: the floor.
    TypeInto(*strip.GainEdit(), "-20");
    // -20 would be code 120 - 5 * 20 = 20, below the lowest code of 60.
    EXPECT_EQ(Image().musicLeft.dynBands[1].band.gainCode, 60);
    EXPECT_EQ(strip.GainEdit()->text(), QStringLiteral("-12.0"));

    struct ThresholdCase {
        // The text is code - 48: 0 gives -48dBV and 60 gives 12dBV.
        int code;
        const char* shown;
    } thresholds[] = {{48, "0dBV"}, {0, "-48dBV"}, {60, "12dBV"}};
    for (const ThresholdCase& c : thresholds) {
        Image().musicLeft.dynBands[2].threshold = std::uint8_t(c.code);
        page->UpdateFromImage();
        EXPECT_EQ(LabelText(2092), QString::fromLatin1(c.shown)) << c.code;
        // Unlike on the gain slider, position and code are the same number here.
        EXPECT_EQ(Control<CBitmapSlider>(2102)->GetPos(), c.code);
    }
}

TEST_F(DeqPageTest, ResetOfTheRightChannelResetsItsThreeBandsAndNothingElse) {
    FullMode();
    page->SelectDeqChannel(kEqDynMusicR);
    for (int j = 0; j < CDEQ_Dlg::kBands; ++j) {
        DynEqBand& band = Image().musicRight.dynBands[std::size_t(j)];
        // Gain, Q, kind and frequency are moved away from the values the reset gives them, and the
        // dynamics get values of their own, so a field that is skipped or touched by mistake
        // shows.
        Right().GetAt(j)->SetGainCode(150 + j);
        Right().GetAt(j)->SetQIndex(30);
        Right().GetAt(j)->SetKind(FilterKind::HighShelf);
        Right().GetAt(j)->SetEqFreqCode(100 + j);
        band.threshold = std::uint8_t(20 + j);
        band.attack = 3;
        band.release = 4;
        band.ratio = 5;
        band.active = 0;
    }
    const ParamImage before = Image();
    page->ResetButton().click();
    for (int j = 0; j < CDEQ_Dlg::kBands; ++j) {
        const DynEqBand& now = Image().musicRight.dynBands[std::size_t(j)];
        const DynEqBand& was = before.musicRight.dynBands[std::size_t(j)];
        EXPECT_EQ(now.band.gainCode, kGainCodeZeroDb) << j;
        EXPECT_EQ(now.band.kind, kEqPeaking) << j;
        EXPECT_EQ(now.band.qIndex, 10) << j;
        EXPECT_NE(now.band.freqCode.get(), was.band.freqCode.get()) << j;
        // The five bytes from threshold on are threshold, attack, release, ratio and active.
        EXPECT_EQ(std::memcmp(&now.threshold, &was.threshold, 5), 0) << "dynamics and active kept, band " << j;
        // There is no UpdateFromImage before this: the button itself has to reload the strips.
        EXPECT_EQ(Strip(j).GainEdit()->GetCode(), kGainCodeZeroDb) << "reloaded";
    }
    // Every byte outside the three band records is as it was.
    const auto* was = reinterpret_cast<const std::uint8_t*>(&before);
    const auto* now = reinterpret_cast<const std::uint8_t*>(&Image());
    const std::size_t bandsAt = offsetof(ParamImage, musicRight) + offsetof(MusicChannel, dynBands);
    for (std::size_t i = 0; i < sizeof(ParamImage); ++i) {
        // Unsigned, so it wraps to a huge number before bandsAt; the i >= bandsAt test below rules
        // that out.
        const std::size_t inBands = i - bandsAt;
        // Remainders 0 to 4 are the equaliser part of a 10-byte record: byte 23 is the Q of band 2
        // and may change, byte 27 is its release and may not.
        const bool bandBytes = i >= bandsAt && inBands < 3 * sizeof(DynEqBand) && inBands % sizeof(DynEqBand) < 5;
        if (!bandBytes) {
            EXPECT_EQ(was[i], now[i]) << i;
        }
    }
    EXPECT_EQ(Graph().ShownSet(), &Right());
}

TEST_F(DeqPageTest, EachColumnEditHighlightsItsBandAndAGraphReportReloadsItsColumn) {
    FullMode();
    struct Case {
        const char* name;
        std::function<void(controls::CEQDlg&)> edit;
    } cases[] = {
        {"frequency", [](controls::CEQDlg& s) { TypeInto(*s.FreqEdit(), "2000"); }},
        {"q", [](controls::CEQDlg& s) { TypeInto(*s.QEdit(), "2"); }},
        {"gain slider", [](controls::CEQDlg& s) { Nudge(s.GainSlider()); }},
        {"gain edit", [](controls::CEQDlg& s) { TypeInto(*s.GainEdit(), "3"); }},
        {"kind", [](controls::CEQDlg& s) { Choose(s.TypeList(), 2); }},
    };
    for (const Case& c : cases) {
        // Two bands in turn, so the highlight has to move with each edit and cannot pass by
        // staying where it was.
        for (int j : {2, 1}) {
            c.edit(Strip(j));
            EXPECT_EQ(Graph().SelectedIndex(), j) << c.name;
        }
    }
    // A marker drag moves the record; the report reloads that column only.
    Image().musicLeft.dynBands[1].band.gainCode = 70;
    // Written past the widgets, so columns 0 and 1 still show their old gains.
    Image().musicLeft.dynBands[0].band.gainCode = 71;
    // The columns are 0 to 2, so these items name none of them. The gain of 3 typed into column 1
    // above is code 120 + 15 = 135, not 70.
    for (int item : {-1, 3, 7}) Graph().sectionTouched(kEqDynMusicL, item);
    EXPECT_NE(Strip(1).GainEdit()->GetCode(), 70) << "other items change nothing";
    Graph().sectionTouched(kEqDynMusicL, 1);
    EXPECT_EQ(Strip(1).GainEdit()->GetCode(), 70);
    EXPECT_EQ(Strip(1).GainSlider()->GetValue(), 70);
    // Column 0 still shows its old gain although its record holds 71, so the report reloaded a
    // single column.
    EXPECT_NE(Strip(0).GainEdit()->GetCode(), 71);
}

// The whole page, the graph included, takes input in full mode only; the
// channel buttons also need the link clear. Checked after a page switch
// too (reload, then enables, as the window does).
TEST_F(DeqPageTest, EnableRulesAcrossModesLinkAndAPageSwitch) {
    ForEachModeAndLink(Image().musicLink, [&](bool full, bool linked, const std::string& where) {
        EXPECT_EQ(page->isEnabled(), full) << where;
        EXPECT_EQ(Graph().isEnabled(), full) << where;
        for (int j = 0; j < CDEQ_Dlg::kBands; ++j) {
            EXPECT_EQ(Strip(j).GainSlider()->isEnabled(), full) << where;
            EXPECT_EQ(Strip(j).FreqEdit()->isEnabled(), full) << where;
            for (int row = 0; row < 4; ++row) EXPECT_EQ(Dynamics(j, row)->isEnabled(), full) << where;
        }
        for (int id : {1064, 1067}) EXPECT_EQ(Control<QWidget>(id)->isEnabled(), full) << id << where;
        // Full mode with the link on is the case that sets these two apart: they go off while 1064
        // and 1067 stay on.
        for (int id : {1065, 1066}) EXPECT_EQ(Control<QWidget>(id)->isEnabled(), full && !linked) << id << where;
    });
}

TEST_F(DeqPageTest, TheBypassButtonIsHiddenAndTheTextsFollowTheLanguage) {
    EXPECT_TRUE(page->BypassButton().isHidden());
    TheModel().uiChinese = true;
    page->UpdateTexts();
    EXPECT_EQ(CaptionText(2141), QStringLiteral("压限释放时间"));
    EXPECT_EQ(CaptionText(2170), QStringLiteral("压缩比例"));
    EXPECT_EQ(Control<QLabel>(2212)->text(), QStringLiteral("频率(Hz)"));
    EXPECT_EQ(page->Channels().Right()->text(), QStringLiteral("音乐右"));
    // Switching back shows that UpdateTexts also replaces texts set in the other language.
    TheModel().uiChinese = false;
    page->UpdateTexts();
    EXPECT_EQ(CaptionText(2080), QStringLiteral("Limit Level"));
    EXPECT_EQ(Control<QLabel>(2230)->text(), QStringLiteral("Q"));
    // Columns are numbered from 1 on screen, so index 2 reads 3.
    EXPECT_EQ(Strip(2).NumberLabel()->Text(), QStringLiteral("3"));
}

}  // namespace
}  // namespace t6::test
