// SPDX-License-Identifier: GPL-3.0-or-later
// What the channel pages share: which strip shows a band, where the strips
// scroll to bring a band into view, the key's nibble; and the parts in the
// shapes the other channel pages need.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "controls/NumEdit.h"
#include "pages/eqgraph_support.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PagePart.h"
#include "pages/PageParts.h"
#include "protocol/link_lock.h"

namespace t6::pages {
namespace {

TEST(PageParts, TheFirstBandThatShowsADraggedBand) {
    struct Case {
        int band, first, strips, expected;
    } cases[] = {
        {12, 0, 10, 3},                   // music: scrolls so that band 12 is in the last strip
        {14, 0, 10, 5},                   // the last music band
        {9, 0, 10, 0},                    // shown: no scroll
        {3, 5, 10, 0},                    // within the first screen: back to the start
        {9, 5, 10, 5},                    // shown
        {10, 0, 10, 1}, {19, 0, 10, 10},  // microphone: band 19 scrolls to first band 10
        {4, 0, 7, 0},                     // effects: all seven shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstBandShowing(c.band, c.first, c.strips), c.expected) << c.band << " from " << c.first;
        EXPECT_GE(StripOfBand(c.band, c.expected, c.strips), 0) << "in view afterwards";
    }
}

TEST(PageParts, StripOfBand) {
    EXPECT_EQ(StripOfBand(12, 3, 10), 9);
    EXPECT_EQ(StripOfBand(3, 3, 10), 0);
    EXPECT_EQ(StripOfBand(2, 3, 10), -1);
    EXPECT_EQ(StripOfBand(13, 3, 10), -1);
}

TEST(PageParts, TheKeyWritesTheHighNibbleOnly) {
    EXPECT_EQ(WithHighNibble(0x05, 0), 0x05);
    EXPECT_EQ(WithHighNibble(0x05, 14), 0xE5);
    EXPECT_EQ(WithHighNibble(0xFF, 7), 0x7F);
    std::uint8_t byte = 0x3A;
    const Field key = HighNibbleField([&byte]() -> std::uint8_t& { return byte; });
    EXPECT_EQ(key.load(), 3);
    key.store(9);
    EXPECT_EQ(byte, 0x9A);
}

TEST(PageParts, SixteenBitFieldsLoadTheTruncatedCodeAndStoreAMultiple) {
    struct Case {
        int factor;
        std::uint16_t stored;
        int loaded;
        int code;
        std::uint16_t written;
    } cases[] = {
        {20, 4990, 249, 249, 4980},                               // an echo delay that is no multiple of 20
        {20, 5000, 250, 0, 0},           {10, 1500, 150, 3, 30},  // echo pre-delay
        {500, 50000, 100, 10, 5000},                              // reverb time
        {1, 50, 50, 100, 100},                                    // right delay: the code itself
        {1, 0xFFFF, 0xFFFF, 7, 7},        // beyond any range: loaded as it is (the slider clamps)
        {500, 0xFFFF, 131, 200, 0xFFFF},  // a code whose multiple passes 16 bits stays at the top
    };
    for (const Case& c : cases) {
        U16le value;
        value.set(c.stored);
        const Field field = U16Field([&value]() -> U16le& { return value; }, c.factor);
        EXPECT_EQ(field.load(), c.loaded) << c.stored << " / " << c.factor;
        EXPECT_EQ(value.get(), c.stored) << "loading writes nothing";
        field.store(c.code);
        EXPECT_EQ(value.get(), c.written) << c.code << " x " << c.factor;
    }
}

// ------------------------------------------------------------------------
// The parts as the microphone, effect, output and dynamic-EQ pages will use
// them: formats, buttons, lists and rows that the music page does not.

using test::StartModel;

class PagePartsWidgets : public testing::Test {
protected:
    void SetUp() override {
        StartModel();
        page.resize(900, 600);
    }
    QWidget page;
};

TEST_F(PagePartsWidgets, ValueRowsShowEveryPagesFormats) {
    std::uint8_t byte = 0;
    const Field field = ByteField([&byte]() -> std::uint8_t& { return byte; });
    struct Case {
        const char* field;
        int code;
        const char* shown;
    } cases[] = {
        {"micLeft.level", 20, "0.0dB"},
        {"micLeft.level", 0, "-10.0dB"},
        {"micLeft.level", 40, "10.0dB"},
        {"outputSets[0].channels[0].limiter.threshold", 0, "-22dB"},
        {"musicLeft.dynBands[0].threshold", 48, "0dBV"},
        {"musicLeft.dynBands[0].threshold", 0, "-48dBV"},
        {"musicLeft.compressor.threshold", 34, "12dBV"},
        {"echoA.rightDelay", 50, "0%"},
        {"echoA.delay", 249, "498ms"},  // the slider's code, stored times 20
    };
    for (const Case& c : cases) {
        CValueRow row(&page, {1, 2, 3}, {0, 0}, FormOf(c.field), field);
        byte = std::uint8_t(c.code);
        row.Load();
        EXPECT_EQ(row.Value()->Text(), QString::fromUtf8(c.shown)) << c.code;
    }
}

TEST_F(PagePartsWidgets, ALimiterColumnWritesTheChosenRecordWithItsOwnCaptions) {
    CompressorRecord left{}, right{};
    CompressorRecord* shown = &left;
    CValueColumn limiter(
        &page, 1267, {"主输出压限", "Main Limit"}, {10, 10},
        CompressorRows({{{1268, 3725, 1269}, {1271, 3726, 1272}, {1274, 3727, 1275}, {1277, 3728, 1278}}},
                       {{{"压限启动电平", "Limit Level"},
                         {"压限启动时间", "Attack Time"},
                         {"压限释放时间", "Release Time"},
                         {"压缩比例", "Ratio"}}},
                       "outputSets[0].channels[0].limiter",
                       CompressorBytes([&]() -> CompressorRecord& { return *shown; })));
    TheModel().uiChinese = false;
    limiter.UpdateTexts();
    EXPECT_EQ(limiter.Title()->Text(), QStringLiteral("Main Limit"));
    EXPECT_EQ(limiter.At(1).Caption()->Text(), QStringLiteral("Attack Time"));
    ASSERT_EQ(limiter.RowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        limiter.At(i).Slider()->SetPos(5 + i);
        Q_EMIT limiter.At(i).Slider()->valueChanged(0);
    }
    EXPECT_EQ((std::array{left.threshold, left.attack, left.release, left.ratio}),
              (std::array<std::uint8_t, 4>{5, 6, 7, 8}));
    shown = &right;
    limiter.Load();
    EXPECT_EQ(limiter.At(0).Slider()->GetPos(), 0) << "loads the record shown now";
    // Without a title the rows start at the top (the dynamic-EQ columns).
    std::uint8_t threshold = 0;
    CValueColumn bare(&page, 0, {}, {300, 40},
                      {{{2080, 2100, 2090},
                        {"压限启动电平", "Limit Level"},
                        FormOf("musicLeft.dynBands[0].threshold"),
                        ByteField([&]() -> std::uint8_t& { return threshold; })}});
    EXPECT_EQ(bare.Title(), nullptr);
    EXPECT_EQ(bare.At(0).Caption()->y(), 40);
}

TEST_F(PagePartsWidgets, FlagButtonsToggleTheirByteAndShowIt) {
    std::uint8_t mute = 0;
    int redraws = 0;
    CFlagButton button(
        &page, 3750, {0, 0, 60, 24}, CFlagButton::Skin::Mute, [&]() -> std::uint8_t& { return mute; },
        [&] { ++redraws; });
    button.Button()->click();
    EXPECT_EQ(mute, 1);
    EXPECT_EQ(button.Button()->GetCheck(), 1);
    button.Button()->click();
    EXPECT_EQ(mute, 0);
    EXPECT_EQ(redraws, 2);
    mute = 5;  // any non-zero byte from the unit shows pressed and toggles to 0
    button.Load();
    EXPECT_EQ(button.Button()->GetCheck(), 1);
    button.Button()->click();
    EXPECT_EQ(mute, 0);
}

TEST_F(PagePartsWidgets, AValueBeyondTheSliderPutsItAtTheEndAndShowsTheCode) {
    U16le delay;
    delay.set(6010);  // code 300 of a 0..250 slider, from a file
    CValueRow row(&page, {3522, 3607, 3523}, {0, 0}, FormOf("echoA.delay"),
                  U16Field([&]() -> U16le& { return delay; }, 20));
    row.Load();
    EXPECT_EQ(row.Slider()->GetPos(), 250);
    EXPECT_EQ(row.Value()->Text(), QStringLiteral("600ms"));
    EXPECT_EQ(delay.get(), 6010) << "loading never writes";
    Q_EMIT row.Slider()->valueChanging(0);
    EXPECT_EQ(delay.get(), 5000) << "a move stores the slider's code";
    EXPECT_EQ(row.Value()->Text(), QStringLiteral("500ms"));
}

TEST_F(PagePartsWidgets, ChoiceButtonsReportOnlyANewChoice) {
    constexpr std::array<CChoiceButtons::Choice, 3> kChoices{
        {{1064, 4, {"回声A", "EchoA"}}, {1065, 5, {"回声B", "EchoB"}}, {1066, 6, {"混响", "Reverb"}}}};
    int chosen = 5;
    std::vector<int> reported;
    std::vector<int> shownWhenReported;
    CChoiceButtons buttons(
        &page, kChoices, {0, 10, 90, 30}, {0, 36}, {[&] { return chosen; }, [&](int code) { chosen = code; }},
        [&](int code) {
            reported.push_back(code);
            shownWhenReported.push_back(buttons.Button(2)->GetCheck());
        },
        SkinSelectorButton);
    ASSERT_EQ(buttons.Count(), 3);
    EXPECT_EQ(buttons.Button(1)->geometry(), QRect(0, 46, 90, 30));
    EXPECT_EQ(buttons.Button(2)->objectName(), QStringLiteral("1066"));
    buttons.Load();
    auto pressed = [&] {
        return std::vector<int>{buttons.Button(0)->GetCheck(), buttons.Button(1)->GetCheck(),
                                buttons.Button(2)->GetCheck()};
    };
    EXPECT_EQ(pressed(), (std::vector<int>{0, 1, 0}));
    buttons.Button(1)->click();  // the one shown
    EXPECT_TRUE(reported.empty());
    buttons.Button(2)->click();
    EXPECT_EQ(chosen, 6);
    EXPECT_EQ(reported, (std::vector<int>{6}));
    EXPECT_EQ(shownWhenReported, (std::vector<int>{1})) << "the new button is pressed before the report";
    EXPECT_EQ(pressed(), (std::vector<int>{0, 0, 1}));
    buttons.Button(2)->click();
    EXPECT_EQ(reported.size(), 1u);
    chosen = 9;  // a code no button has (from the unit): none pressed
    buttons.Load();
    EXPECT_EQ(pressed(), (std::vector<int>{0, 0, 0}));
    TheModel().uiChinese = true;
    buttons.UpdateTexts();
    EXPECT_EQ(buttons.Button(0)->text(), QStringLiteral("回声A"));
    buttons.SetEnabled(false);
    EXPECT_FALSE(buttons.Button(1)->isEnabled());
}

TEST_F(PagePartsWidgets, CodeListsStoreTheIndexAndLoadIt) {
    std::uint8_t feedback = 3;
    CCodeList list(&page, 1053, {0, 0, 80, 22}, kFeedbackNames, ByteField([&]() -> std::uint8_t& { return feedback; }));
    list.Load();
    EXPECT_EQ(list.List()->currentText(), QStringLiteral("FB.EX3"));
    Q_EMIT list.List()->activated(1);
    EXPECT_EQ(feedback, 1);
    feedback = 200;  // out of the list: the last entry shows
    list.Load();
    EXPECT_EQ(list.List()->currentIndex(), 4);
}

TEST_F(PagePartsWidgets, AnOutputStylePairReloadsAfterSyncAndFollowsTheTabsPair) {
    std::uint8_t mainLink = 0, rearLink = 0;
    int mainChannel = 9, rearChannel = 12;
    std::vector<int> copied;
    int reloads = 0;
    auto config = [&](std::uint8_t& flag, int& channel, EqChannel left) {
        return CChannelPair::Config{[&flag]() -> std::uint8_t& { return flag; },
                                    &channel,
                                    left,
                                    left + 1,
                                    [&copied, left] { copied.push_back(left + 1); },
                                    [&reloads] { ++reloads; }};
    };
    std::vector<EqChannel> switches;
    CChannelPair pair(&page, {3700, 3701, 3702}, {0, 0}, 80, config(mainLink, mainChannel, 8),
                      [&](EqChannel c) { switches.push_back(c); });
    pair.Sync()->click();  // on while Main R is shown
    EXPECT_EQ(mainLink, 1);
    EXPECT_EQ(mainChannel, 8);
    EXPECT_EQ(switches, (std::vector<EqChannel>{8}));
    EXPECT_EQ(reloads, 1);
    pair.Configure(config(rearLink, rearChannel, 12));  // the Rear tab
    pair.Load();
    EXPECT_TRUE(pair.Left()->isEnabled()) << "Rear is not linked";
    pair.Sync()->click();
    pair.Sync()->click();  // off: Rear R becomes a copy of Rear L
    EXPECT_EQ(copied, (std::vector<int>{13}));
    EXPECT_EQ(mainLink, 1) << "the Main pair keeps its flag";
    EXPECT_EQ(reloads, 3);
}

TEST_F(PagePartsWidgets, ARowThatShowsEveryBandNeedsNoViewVariable) {
    controls::CFStatic graph(&page);
    graph.setGeometry(0, 250, 645, 330);
    SetUpGraph(graph, 3, kEqEchoA);
    CBandStripRow::Layout layout;
    layout.stripCount = 7;
    layout.bandCount = 7;
    CBandStripRow row(&page, &graph, layout, nullptr, nullptr);
    row.Create(kEqEchoA);
    std::vector<int> crossoverItems;
    row.SetCrossoverHandler([&](int item) { crossoverItems.push_back(item); });
    EXPECT_EQ(row.Strip(6)->Section(), TheCurveSets().eqEchoA.GetAt(6));
    for (int item : {7, 8, 9, -1}) row.OnGraphItem(item);
    EXPECT_EQ(crossoverItems, (std::vector<int>{7, 8})) << "the sides are items 7 and 8; others are ignored";
    row.OnGraphItem(4);
    EXPECT_EQ(row.SelectedStrip(), row.Strip(4));
    EXPECT_EQ(row.FirstBand(), 0);
    row.SwitchChannel(kEqEchoB);
    EXPECT_EQ(row.Strip(0)->Section(), TheCurveSets().eqEchoB.GetAt(0));
    EXPECT_EQ(row.SelectedStrip(), nullptr);
}

TEST_F(PagePartsWidgets, DynamicEqColumnsBindTheDynamicSetsAndStopAtMinusTwelveDb) {
    controls::CEQDlg column(&page, controls::StripUse::DynamicEq);
    column.SetSet(kEqDynMusicR, false);
    column.BindBand(2);
    CFilter& band = *TheCurveSets().deqMusicR.GetAt(2);
    EXPECT_EQ(column.Section(), &band);
    EXPECT_EQ(column.NumberLabel()->Text(), QStringLiteral("3")) << "the column titles 1, 2, 3";
    column.GainSlider()->SetPos(1000);  // the thumb at the bottom of its travel
    Q_EMIT column.GainSlider()->valueChanged(0);
    EXPECT_EQ(TheModel().image.musicRight.dynBands[2].band.gainCode, controls::kDynEqGainMin);
    EXPECT_EQ(column.GainEdit()->text(), QStringLiteral("-12.0"));
    column.SetSet(kEqMusicL, true);
    EXPECT_EQ(column.Section(), &band) << "the equaliser sets are not a column's";
    // And an equaliser strip takes no dynamic set.
    controls::CEQDlg strip(&page);
    strip.SetSet(kEqDynMusicL, false);
    strip.BindBand(0);
    EXPECT_EQ(strip.Section(), nullptr);
}

// A two-byte frequency code stored from the window while the link thread
// compares it under the link lock: every value the thread sees is one the
// user set, never the new low byte with the old high byte (255 <-> 256
// would show as 0 or 511). The store pauses between its two bytes, as any
// store may be interrupted there.
TEST_F(PagePartsWidgets, AFrequencyCodeReachesTheLinkThreadWhole) {
    U16le& code = TheModel().image.musicLeft.trebleExciter.freqCode;
    code.set(255);
    const auto store = [&code](int c) {
        code.lo = std::uint8_t(c & 0xFF);
        std::this_thread::yield();
        code.hi = std::uint8_t(c >> 8);
    };
    CFreqPair pair(&page, 1294, 1085, {0, 0, 56, 20}, {0, 30}, store);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, looks{0};
    std::thread detector([&] {
        while (!stop.load()) {
            std::lock_guard lock(LinkLock());
            const int seen = code.get();
            if (seen != 255 && seen != 256) ++torn;
            ++looks;
        }
    });
    for (int i = 0; i < 4000 || looks.load() < 1000; ++i) {
        pair.Slider()->SetPos(i % 2 ? 255 : 256);
        Q_EMIT pair.Slider()->valueChanging(0);
    }
    stop = true;
    detector.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(code.get(), 255);
}

// A page is its parts: it loads the shown ones in the order they were added,
// hides the others, re-texts and enables every one, and leaves a part that
// takes input in both modes alone.
class PartsPage : public CPageDlg {
public:
    PartsPage() : CPageDlg(nullptr, 0, {"", ""}) {}
};

TEST_F(PagePartsWidgets, APageDrivesItsDeclaredPartsInOrderAndOnlyTheShownOnesLoad) {
    PartsPage parts;
    std::vector<std::string> log;
    bool secondShown = false;
    for (std::string name : {"a", "b", "c"}) {
        PagePart part{[&log, name] { log.push_back("load " + name); }, [&log, name] { log.push_back("text " + name); },
                      [&log, name](bool full) { log.push_back("mode " + name + (full ? " full" : " easy")); }};
        if (name == "b") {
            part.shown = [&secondShown] { return secondShown; };
            part.setVisible = [&log](bool visible) { log.push_back(visible ? "show b" : "hide b"); };
        }
        parts.AddPart(std::move(part));
    }
    parts.UpdateFromImage();
    EXPECT_EQ(log, (std::vector<std::string>{"hide b", "load a", "load c"}));

    log.clear();
    secondShown = true;
    parts.UpdateFromImage();
    TheModel().fullMode = 0;
    parts.UpdateEnables();
    parts.UpdateTexts();
    EXPECT_EQ(log, (std::vector<std::string>{"show b", "load a", "load b", "load c", "mode a easy", "mode b easy",
                                             "mode c easy", "text a", "text b", "text c"}));
}

TEST_F(PagePartsWidgets, ARowOfTheFullModeOnlyFollowsTheModeAndABothModesRowIsLeftAlone) {
    PartsPage parts;
    std::uint8_t byte = 3;
    const FieldForm format{.minimum = 0, .maximum = 10, .shown = Shown::Number};
    const Field field = ByteField([&]() -> std::uint8_t& { return byte; });
    CValueRow full(&parts, {1, 2, 3}, {0, 0}, format, field);
    CValueRow both(&parts, {4, 5, 6}, {0, 40}, format, field);
    parts.AddPart(RowPart(full, {"甲", "Full"}, Takes::FullModeOnly));
    parts.AddPart(RowPart(both, {"乙", "Both"}));
    both.SetEnabled(false);  // whatever the page set: the mode does not touch it
    for (int mode : {0, 1}) {
        TheModel().fullMode = mode;
        parts.UpdateEnables();
        EXPECT_EQ(full.Slider()->isEnabled(), mode == 1);
        EXPECT_FALSE(both.Slider()->isEnabled());
    }
    parts.UpdateTexts();
    parts.UpdateFromImage();
    EXPECT_EQ(full.Caption()->Text(), Pick(BiText{"甲", "Full"}));
    EXPECT_EQ(both.Slider()->GetPos(), 3);
}

}  // namespace
}  // namespace t6::pages
