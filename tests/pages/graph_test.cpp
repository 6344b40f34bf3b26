// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ graph: its geometry, what it draws, and what the mouse does to the
// records through the sections.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "controls/CFStatic.h"
#include "pages/eqgraph_support.h"
#include "support/window_sequences.h"
#include "model/codes.h"
#include "response/plot_mapping.h"

namespace t6::test {
namespace {

using controls::CFStatic;
namespace eg = controls::eqgraph;

// CountColour matches rgb() exactly, so a pixel blended by antialiasing does not count as grid,
// curve or banner. Counts of curves and text are therefore checked against bounds, while the crisp
// lines are checked pixel by pixel.
const QColor kGrid(21, 100, 21);
const QColor kCurve(255, 49, 68);
const QColor kBannerFill(155, 155, 155);

// ------------------------------------------------------------ geometry ----

TEST(GraphGeometry, GridLinesOfA600PixelPlot) {
    // The expected values fit a logarithmic axis from 10 Hz to 30 kHz, cut down to whole pixels
    // and shifted by the plot's left edge at 35. For 1000 Hz, log(100) / log(3000) * 600 is 345.1,
    // giving 35 + 345 = 380; for 20 Hz the same sum gives 51.9, cut to 51.
    const auto xs = eg::GridXs(600);
    EXPECT_EQ(xs[18], 380) << "1000 Hz";
    EXPECT_EQ(xs[1], 35 + 51) << "20 Hz";
    EXPECT_EQ(xs[28], 35 + 569) << "20 kHz";
    EXPECT_EQ(xs[0], 35) << "10 Hz on the left edge";
    EXPECT_NEAR(xs[29], 635, 1) << "30 kHz on the right edge";
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i - 1], xs[i]);
}

TEST(GraphGeometry, PlotRectangleAndTheZeroDbLine) {
    // The margins are 35 pixels left, 10 top, 10 right and 20 below, so a 645 x 330 widget holds a
    // 600 x 300 plot. The other tests rely on these numbers for their pixel positions.
    const Rect plot = eg::PlotRectOf(645, 330);
    EXPECT_EQ(plot, (Rect{35, 10, 635, 310}));
    // Line 4 is the 0 dB level of the curves, whatever the height.
    for (int h : {300, 301, 302, 250, 217}) {
        // Adding 30 makes up for the top and bottom margins, so the plot itself is h pixels high.
        // DbToY counts from the plot's top, hence the + 10 below to reach widget coordinates.
        // Heights that 12 does not divide evenly can round differently, so one pixel of difference
        // is allowed.
        const Rect p = eg::PlotRectOf(645, h + 30);
        const int zeroDb = int(DbToY(0.0, h)) + 10;
        EXPECT_NEAR(eg::LevelLineY(p, 4), zeroDb, 1) << "h " << h;
    }
    EXPECT_EQ(eg::LevelLineY(plot, 12), 310);
}

TEST(GraphGeometry, AxisTextPositions) {
    const Rect plot = eg::PlotRectOf(645, 330);
    const auto texts = eg::AxisTexts(plot, eg::GridXs(600));
    auto at = [&](std::string_view text) {
        for (const auto& t : texts)
            if (text == t.text) return t.topLeft;
        // The lambda returns a value, so a fatal ASSERT cannot be used here. The failure names the
        // text that was not found, and the default point then goes on to the comparison.
        ADD_FAILURE() << text;
        return Point{};
    };
    EXPECT_EQ(at("+12"), (Point{6, 5}));
    EXPECT_EQ(at("0"), (Point{6, 25 * 4 + 3}));
    EXPECT_EQ(at("-6dB"), (Point{6, 25 * 6 + 5}));
    EXPECT_EQ(at("-24"), (Point{6, 300}));
    EXPECT_EQ(at("10"), (Point{30, 310}));
    EXPECT_EQ(at("1K"), (Point{380 - 8, 310}));
    EXPECT_EQ(at("100"), (Point{eg::GridXs(600)[9] - 10, 310}));
    EXPECT_EQ(at("30K"), (Point{eg::GridXs(600)[29] - 15, 310}));
}

TEST(GraphGeometry, MarkerNameAlignment) {
    const Rect plot{35, 10, 635, 310};
    // The rows sit on both sides of the points where the alignment switches: 20.0 Hz is still
    // Right and 20.4 Hz is Centre, while 20500 Hz is still Centre and 20600 Hz is Left. The first
    // row has a mid-range frequency, so its Left can come only from the box touching x = 635.
    struct Case {
        Rect marker;
        double hz;
        eg::NameAlignment expected;
    } cases[] = {
        {{619, 50, 635, 66}, 1000, eg::NameAlignment::Left},  // pinned at the right edge wins
        {{27, 50, 43, 66}, 19.7, eg::NameAlignment::Right},   {{27, 50, 43, 66}, 20.0, eg::NameAlignment::Right},
        {{80, 50, 96, 66}, 20.4, eg::NameAlignment::Centre},  {{300, 50, 316, 66}, 20500, eg::NameAlignment::Centre},
        {{600, 50, 616, 66}, 20600, eg::NameAlignment::Left},
    };
    for (const Case& c : cases) EXPECT_EQ(eg::MarkerNameAlignment(c.marker, plot, c.hz), c.expected) << c.hz;
}

TEST(GraphGeometry, WhichEqualiserShowsTheBypassBanner) {
    StartModel();
    ParamImage& image = TheModel().image;
    image.musicRight.eqBypass = 1;
    image.reverbSpare.eqBypass = 1;
    // Output indices start at 8, so index 11 is channel 3, and output mode n shows outputSets[n -
    // 1]. With this one byte set, index 11 has a banner in mode 2 but not in modes 1 and 3, and
    // index 10 has none in mode 2.
    image.outputSets[1].channels[3].eqBypass = 1;
    image.musicLeft.dynBands[0].band.kind = 0;
    struct Case {
        int outputMode;
        int setIndex;
        bool banner;
        bool ignoresMoves;
    } cases[] = {
        {0, 0, false, false},  {0, 1, true, false},   {0, 7, true, false},
        {0, 11, false, true},  // Auto: no output record is the shown one, and moves are ignored
        {1, 11, false, false}, {2, 11, true, false},  {2, 10, false, false},
        {3, 11, false, false}, {2, 16, false, false}, {2, 17, false, false},  // the dynamic EQ has no bypass byte
        {0, 18, false, false}, {0, -1, false, false}, {4, 11, false, true},
        {255, 8, false, true},  // a mode byte beyond Decode locks the outputs as Auto does
        {4, 1, true, false},
    };
    for (const Case& c : cases) {
        // The image is shared by all rows and only the mode changes between them. The last row
        // shows that a locking mode affects the outputs alone: music set 1 keeps its banner and
        // still takes moves.
        image.outputMode = std::uint8_t(c.outputMode);
        EXPECT_EQ(eg::ShowsBypassBanner(image, c.setIndex), c.banner) << c.outputMode << "/" << c.setIndex;
        EXPECT_EQ(eg::IgnoresMouseMoves(image, c.setIndex), c.ignoresMoves) << c.outputMode << "/" << c.setIndex;
    }
}

// ------------------------------------------------------------- widget ----

// A graph whose plot is 600 x 300 pixels, showing the left music channel.
class GraphTest : public testing::Test {
protected:
    void SetUp() override {
        // The curve sets outlive each test, so the model is reset before the graph looks at them.
        // Otherwise gains or drag flags left by an earlier test would show up in this one.
        StartModel();
        graph.resize(645, 330);
        graph.Init();
        graph.SetupSets(0);
        graph.SelectSet(0);
    }
    CKTVEQ& Set() { return TheCurveSets().eqMusicL; }
    // Band(i) is the live section that the graph draws and drags, and Record(i) is the stored band
    // with the same index. Tests move the first with the mouse and read the result from the
    // second.
    CFilter& Band(int i) { return *Set().GetAt(i); }
    EqBand& Record(int i) { return TheModel().image.musicLeft.bands[std::size_t(i)]; }
    QPoint CentreOf(const CFilter& s) { return Q(s.Marker().Center()); }
    // A point of a section's marker box that lies in no other marker box.
    QPoint OnlyIn(const CFilter& target) {
        // Scans the box row by row, with right and bottom exclusive, and returns the first free
        // pixel, which need not be near the centre. Crossover markers can overlap band markers,
        // and a press on a shared pixel could pick the wrong section. Call it again after markers
        // have moved, since the point holds only for their current places.
        const Rect m = target.Marker();
        for (int y = m.top; y < m.bottom; ++y)
            for (int x = m.left; x < m.right; ++x) {
                bool alone = true;
                for (int i = 0; i < Set().GetSize(); ++i)
                    if (Set().GetAt(i) != &target && eg::Contains(Set().GetAt(i)->Marker(), {x, y})) alone = false;
                if (alone) return {x, y};
            }
        ADD_FAILURE() << "marker hidden under others";
        return {};
    }
    bool ImageUnchangedSince(const ParamImage& before) {
        // Compares the whole image byte by byte, so an edit to any record is noticed, not just one
        // to the band under the mouse.
        return std::memcmp(&before, &TheModel().image, sizeof before) == 0;
    }

    CFStatic graph;
};

TEST_F(GraphTest, DrawsTheGridOfThe1kHzLineCrisplyAtBothRatios) {
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = Render(graph, ratio);
        ASSERT_EQ(image.width(), int(645 * ratio));
        const int r = int(ratio);
        // A line one logical pixel wide must cover exactly r device columns: 380 at ratio 1, and
        // 760 and 761 at ratio 2. The two checks after this look at the columns on either side,
        // which would take the grid colour if the line were widened or shifted.
        for (int d = 0; d < r; ++d) EXPECT_EQ(image.pixelColor(380 * r + d, 50 * r).rgb(), kGrid.rgb()) << ratio;
        EXPECT_NE(image.pixelColor(380 * r - 1, 50 * r).rgb(), kGrid.rgb()) << ratio;
        EXPECT_NE(image.pixelColor(381 * r, 50 * r).rgb(), kGrid.rgb()) << ratio;
        // The plot border and the frame border.
        EXPECT_EQ(image.pixelColor(35 * r, 200 * r).rgb(), QColor(0, 180, 0).rgb());
        EXPECT_EQ(image.pixelColor(0, 0).rgb(), QColor(100, 100, 100).rgb());
        EXPECT_GT(CountColour(image, kCurve), 100 * r) << "the summed curve";
    }
}

TEST_F(GraphTest, TheHighlightedAreaAndTheGridStopAtThePlotBorder) {
    // A steep high-pass reaches far below -24 dB under 1 kHz: its area fills
    // the plot down to the border and not the axis texts beneath.
    CFilter& highPass = *Set().GetHighPass();
    highPass.SetXoverSlope(12);
    highPass.SetXoverFreqCode(kFreqCode1kHz);
    // Guards the setup: unless the curve really runs far below the plot's -24 dB floor, the check
    // for paint under the border would pass without testing anything.
    ASSERT_LT(highPass.Db()[100], -60.0);
    graph.Redraw(Set().HighPassIndex());
    const QColor area(68, 86, 98);
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = Render(graph, ratio);
        const int r = int(ratio);
        const QRect below(0, 310 * r, 645 * r, 20 * r);
        EXPECT_EQ(CountColour(image, area, below), 0) << ratio;
        // The rectangle spans logical rows 280 to 308, stopping just above row 309, which holds
        // the border. Its columns, 100 to 149, lie far left of the 1 kHz line at 380, where the
        // high-pass is deep in its cut.
        EXPECT_GT(CountColour(image, area, QRect(100 * r, 280 * r, 50 * r, 29 * r)), 0) << "filled to the border";
        // Level line 12 lies on the plot's bottom edge, outside the plot.
        EXPECT_EQ(image.pixelColor(200 * r, 310 * r).rgb(), QColor(Qt::black).rgb()) << ratio;
        EXPECT_EQ(image.pixelColor(600 * r, 309 * r).rgb(), QColor(0, 180, 0).rgb()) << ratio;
    }
}

TEST_F(GraphTest, TheBannerShowsOnlyWhileBypassedWithTheCurveBeneath) {
    const QRect bannerArea(35 + 100, 10 + 90, 400, 70);
    EXPECT_LT(CountColour(Render(graph), kBannerFill, bannerArea), 20);
    TheModel().image.musicLeft.eqBypass = 1;
    graph.Redraw();
    const QImage bypassed = Render(graph);
    EXPECT_GT(CountColour(bypassed, kBannerFill, bannerArea), 500);
    EXPECT_GT(CountColour(bypassed, kCurve), 100);
    // Its line is centred on (w / 2, h / 3) = (300, 100) and starts there.
    // The band markers go to the top first: their white names' edges hold
    // greys too. The low-pass marker stays right of x = 560.
    for (int i = 0; i < 15; ++i) Band(i).SetGainCode(180);
    const QImage banner = Render(graph);
    // Uniting with a null QRect yields the other rectangle, so ink grows into the tight bounding
    // box of the banner-coloured pixels. The expected centre of 300 is in widget coordinates; the
    // middle of the plot itself is at 335, because the anchor leaves out the left margin.
    QRect ink;
    for (int y = 50; y < 200; ++y)
        for (int x = 40; x < 560; ++x)
            if (banner.pixelColor(x, y).rgb() == kBannerFill.rgb()) ink |= QRect(x, y, 1, 1);
    EXPECT_NEAR(ink.center().x(), 300, 3) << ink.left() << " " << ink.width();
    EXPECT_GE(ink.top(), 100);
    EXPECT_LT(ink.top(), 100 + 20) << "48-pixel capitals below the line's top";
    graph.SelectSet(1);
    EXPECT_LT(CountColour(Render(graph), kBannerFill, bannerArea), 20) << "the right channel is not bypassed";
}

// The banner is drawn once per ratio and text anchor (at ratios that are
// not whole numbers, per size) and kept, by the graph and for any other:
// after any run of resizes and ratios the graph shows what a graph made at
// that size draws, and a third graph taking the banner drawn shows the same.
TEST_F(GraphTest, TheBannerKeptAcrossResizesIsTheOneAFreshGraphDraws) {
    TheModel().image.musicLeft.eqBypass = 1;
    // The anchor is (w / 2, h / 3) of the plot in whole numbers. Widths 645 and 646 give plots of
    // 600 and 601, both anchored at 300, while 652 x 334 gives a plot of 607 x 304 and moves the
    // anchor to (303, 101).
    struct Step {
        QSize size;
        qreal ratio;
    } steps[] = {
        {{645, 330}, 2}, {{646, 330}, 2},  // the anchor stays
        {{652, 334}, 2}, {{645, 330}, 2},  // moves, and back
        {{645, 330}, 1}, {{652, 334}, 1.5}, {{653, 334}, 1.5}, {{652, 334}, 2},
    };
    for (const Step& step : steps) {
        graph.resize(step.size);
        CFStatic fresh;
        fresh.resize(step.size);
        fresh.Init();
        fresh.SetupSets(0);
        fresh.SelectSet(0);
        const QImage kept = Render(graph, step.ratio);
        // The order matters here. The long-lived graph is rendered first, while kept banners are
        // still available; forgetting them then forces the fresh graph to draw its own. The third
        // graph renders last, so it can take what the fresh one has just drawn.
        CFStatic::ForgetDrawnBanners();
        const QImage drawn = Render(fresh, step.ratio);
        EXPECT_EQ(kept, drawn) << step.size.width() << "x" << step.size.height() << " at " << step.ratio;
        CFStatic other;
        other.resize(step.size);
        other.Init();
        other.SetupSets(0);
        other.SelectSet(0);
        EXPECT_EQ(Render(other, step.ratio), drawn)
            << step.size.width() << "x" << step.size.height() << " at " << step.ratio << ", the banner taken";
        EXPECT_GT(CountColour(kept, kBannerFill), 500 * step.ratio * step.ratio);
    }
}

TEST_F(GraphTest, DraggingABandMovesItsFrequencyAndGainAndPostsToThePage) {
    Notices notices(&graph, &CFStatic::sectionTouched);
    const QPoint from = CentreOf(Band(4));
    const int freqBefore = Record(4).freqCode.get();
    Drag(graph, from, from + QPoint(60, -45));
    EXPECT_GT(Record(4).freqCode.get(), freqBefore);
    EXPECT_GT(Record(4).gainCode, kGainCodeZeroDb);
    EXPECT_EQ(Record(4).freqCode.get(), NearestEqFreqCode(Band(4).Frequency()));
    EXPECT_NEAR(Band(4).Marker().Center().x, from.x() + 60, 2) << "the marker follows to the nearest frequency";
    // This must come before Delivered(), which runs the event loop and adds the posted notices to
    // the same list.
    EXPECT_EQ(notices.Immediate().size(), 0u) << "posted, not sent";
    const auto& delivered = notices.Delivered();
    ASSERT_GE(delivered.size(), 2u) << "the press and the drag steps";
    for (const Notice& n : delivered) EXPECT_EQ(n, (Notice{0, 4}));
    EXPECT_FALSE(Band(4).dragging || Band(4).hot) << "released";
}

TEST_F(GraphTest, ABandDraggedAboveThePlotKeepsTwelveDbAndItsBoxAtTheTop) {
    const QPoint from = CentreOf(Band(7));
    // The target lies outside the widget, which works because the events are sent straight to it.
    // Gain code 180 is the upper limit, and 10 is the top edge of the plot.
    Drag(graph, from, QPoint(from.x(), -80));
    EXPECT_EQ(Record(7).gainCode, 180);
    EXPECT_EQ(Band(7).Marker().top, 10);
}

TEST_F(GraphTest, RightDragStepsTheQOneIndexPerTenPixels) {
    ASSERT_EQ(Record(5).qIndex, kQIndexDefault);
    const QPoint from = CentreOf(Band(5));
    Drag(graph, from, from + QPoint(25, 0), Qt::RightButton);
    // 25 pixels contain two whole steps of ten, and the remaining five add nothing.
    EXPECT_EQ(Record(5).qIndex, kQIndexDefault + 2);
}

// A drag whose release the graph never saw: a menu or another window took
// the mouse. The next move comes with no button held and must edit nothing,
// whichever button began the drag.
TEST_F(GraphTest, ADragWhoseReleaseWentElsewhereEndsAtThePlainMoveAfterIt) {
    const struct {
        Qt::MouseButton button;
        const char* what;
    } cases[] = {{Qt::LeftButton, "frequency and gain"}, {Qt::RightButton, "Q"}};
    for (const auto& c : cases) {
        // Each button starts from fresh records. Selecting the set again also forgets the active
        // section left by the previous round, so the hover below has to find band 5 anew.
        StartModel();
        graph.SelectSet(0);
        const ParamImage before = TheModel().image;
        const QPoint from = CentreOf(Band(5));
        MoveTo(graph, from);
        Press(graph, from, c.button);
        MoveTo(graph, from + QPoint(25, -20), c.button);
        const ParamImage dragged = TheModel().image;
        ASSERT_FALSE(ImageUnchangedSince(before)) << c.what << ": the held move edits";
        // The first target is empty travel away from the band, and the other two lie on or near
        // other markers. A drag that was still alive would edit band 5, and one wrongly handed
        // over would edit band 9 or 2.
        for (QPoint to : {from + QPoint(90, -60), CentreOf(Band(9)), CentreOf(Band(2)) + QPoint(3, 30)})
            MoveTo(graph, to);
        EXPECT_TRUE(ImageUnchangedSince(dragged)) << c.what << ": plain moves edit nothing";
        EXPECT_FALSE(Band(5).dragging || Band(5).qDragging) << c.what;
        Release(graph, CentreOf(Band(2)), c.button);
    }
}

// Another window or a modal dialog taking the activation mid-drag: the
// graph gets no release, and the drag ends then and there.
TEST_F(GraphTest, ADragEndsWhenTheWindowLosesTheActivation) {
    ASSERT_TRUE(ShowActive(graph));
    const struct {
        const char* what;
        // Returning a shared QObject lets both kinds of window share one signature. The holder in
        // the loop keeps the window alive through the checks and destroys it at the end of the
        // round, before the graph is activated again.
        std::function<std::shared_ptr<QObject>()> takeAway;
    } cases[] = {
        {"another window", [] { return std::shared_ptr<QObject>(ActivateAnotherWindow()); }},
        {"a modal dialog", [this] { return std::shared_ptr<QObject>(OpenModalOver(graph)); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ShowActive(graph));
        const QPoint from = CentreOf(Band(7));
        MoveTo(graph, from);
        Press(graph, from, Qt::RightButton);
        MoveTo(graph, from + QPoint(0, -30), Qt::RightButton);
        ASSERT_TRUE(Band(7).qDragging);
        const auto taker = c.takeAway();
        ASSERT_TRUE(taker) << c.what;
        EXPECT_FALSE(Band(7).qDragging || Band(7).dragging || Band(7).hot) << c.what;
    }
}

TEST_F(GraphTest, ARightPressOnACrossoverMarkerChangesNothing) {
    CFilter& highPass = *Set().GetHighPass();
    const ParamImage before = TheModel().image;
    const QPoint at = OnlyIn(highPass);
    MoveTo(graph, at);
    ASSERT_EQ(graph.ActiveSection(), &highPass);
    Press(graph, at, Qt::RightButton);
    EXPECT_FALSE(highPass.qDragging || highPass.dragging);
    MoveTo(graph, at + QPoint(80, 0), Qt::RightButton);
    Release(graph, at + QPoint(80, 0), Qt::RightButton);
    EXPECT_TRUE(ImageUnchangedSince(before));
}

TEST_F(GraphTest, ALeftDragOfACrossoverMarkerMovesItsFrequency) {
    CFilter& highPass = *Set().GetHighPass();
    TheModel().image.musicLeft.highPass.slope = 3;
    highPass.SetXoverSlope(3);
    const QPoint at = OnlyIn(highPass);
    Drag(graph, at, at + QPoint(200, 30));
    const int code = TheModel().image.musicLeft.highPass.freqCode.get();
    EXPECT_GT(code, 0);
    // The level is 2 dB, about 83 pixels down a 300-pixel plot, so the box's top stays at 93
    // although the drag also moved 30 pixels downwards.
    EXPECT_EQ(highPass.Marker().top, int(DbToY(2.0, 300)) + 10) << "a crossover marker keeps its level";
}

TEST_F(GraphTest, TheCursorShowsWhatAPressOverTheMarkerWouldDrag) {
    CFilter& highPass = *Set().GetHighPass();
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
        bool overMarker;
    } cases[] = {
        {CentreOf(Band(8)), Qt::SizeAllCursor, true},  // a band: frequency and gain
        {QPoint(500, 250), Qt::ArrowCursor, false},    // empty plot
        {OnlyIn(highPass), Qt::SizeHorCursor, true},   // a crossover side: frequency only
        {QPoint(5, 5), Qt::ArrowCursor, false},        // the frame
    };
    // The rows run in order on one graph, so an arrow that follows a marker row also proves that
    // the earlier cursor was put back.
    for (const Case& c : cases) {
        MoveTo(graph, c.at);
        EXPECT_EQ(graph.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(graph.OverMarker(), c.overMarker) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(GraphTest, ClickingEmptySpacePostsTheLastActiveIndexAndStartsNoDrag) {
    MoveTo(graph, CentreOf(Band(3)));
    const QPoint empty(500, 250);
    MoveTo(graph, empty);
    Notices notices(&graph, &CFStatic::sectionTouched);
    const ParamImage before = TheModel().image;
    Press(graph, empty);
    MoveTo(graph, empty + QPoint(-30, -30), Qt::LeftButton);
    Release(graph, empty + QPoint(-30, -30));
    // Exactly one notice is expected, from the press; the held move and the release add none. Its
    // section index is 3 because moving off a marker leaves that section active.
    EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{0, 3}}));
    EXPECT_TRUE(ImageUnchangedSince(before));
    EXPECT_EQ(graph.ActiveSection(), &Band(3)) << "the section stays highlighted";
}

TEST_F(GraphTest, OutputChannelsTakeNoMouseMovesUnderAuto) {
    graph.SetupSets(4);
    struct Case {
        std::uint8_t outputMode;
        bool moves;
    } cases[] = {{kOutputAuto, false}, {kOutputSing, true}, {kOutputDecode, true}};
    for (const Case& c : cases) {
        TheModel().image.outputMode = c.outputMode;
        graph.SelectSet(kEqOutput + kCenter);
        // The reference is taken after the mode is set, because the mode decides which output set
        // is in effect. The marker below comes from ShownSet(), as the fixture's Set() is still
        // the left music channel.
        const EqBand& record = EffectiveSet(TheModel().image).channels[kCenter].bands[2];
        const std::uint8_t gainBefore = record.gainCode;
        const QPoint from = Q(graph.ShownSet()->GetAt(2)->Marker().Center());
        Drag(graph, from, from + QPoint(0, -60));
        EXPECT_EQ(record.gainCode != gainBefore, c.moves) << int(c.outputMode);
    }
}

TEST_F(GraphTest, TheHighlightFollowsThePageAndSelectSetForgetsTheActiveSection) {
    MoveTo(graph, CentreOf(Band(2)));
    EXPECT_EQ(graph.HighlightedSection(), &Band(2));
    // An index given by the page overrides the section under the mouse, and -1 gives the highlight
    // back to it. Section 15 is the high-pass, following the fifteen bands 0 to 14.
    graph.Redraw(15);
    EXPECT_EQ(graph.HighlightedSection(), Set().GetHighPass());
    graph.Redraw(-1);
    EXPECT_EQ(graph.HighlightedSection(), &Band(2));
    graph.SelectSet(1);
    EXPECT_EQ(graph.ActiveSection(), nullptr);
    EXPECT_EQ(graph.HighlightedSection(), nullptr);
    EXPECT_EQ(graph.ShownSet(), &TheCurveSets().eqMusicR);
    // The highlighted band's area is filled under the grid.
    graph.Redraw(-1);
    Band(2).SetKind(FilterKind::Peaking);
    Band(2).SetGainCode(180);
    graph.SelectSet(0);
    graph.Redraw(2);
    const QImage image = Render(graph);
    const int x = Band(2).Marker().Center().x;
    // Row 100 is 10 pixels above the 0 dB line at 110, so it lies inside the area of a band at
    // full boost. Five of the seven pixels are enough, leaving room for a grid line or another
    // drawn stroke to cross the row.
    EXPECT_GE(CountColour(image, QColor(68, 86, 98), QRect(x - 3, 100, 7, 1)), 5);
}

}  // namespace
}  // namespace t6::test
