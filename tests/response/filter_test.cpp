// SPDX-License-Identifier: GPL-3.0-or-later
// CFilter: setters against their records, curve and polygon, markers, labels and drags.
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "model/codes.h"
#include "reference_eval.h"
#include "response/filter.h"
#include "response/plot_mapping.h"

namespace t6 {
namespace {

constexpr int kW = 600;
constexpr int kH = 300;  // divisible by 3: 0 dB lies on y = 100
constexpr int kZeroDbClientY = kH / 3 + 10;
const Rect kPlot{0, 0, kW, kH};

EqBand Band(int code, int gainCode, int qIndex, EqKind kind) {
    EqBand b;
    b.freqCode.set(std::uint16_t(code));
    b.gainCode = std::uint8_t(gainCode);
    b.qIndex = std::uint8_t(qIndex);
    b.kind = kind;
    return b;
}

CrossoverRecord Xover(std::uint8_t side, int code, int slope) {
    CrossoverRecord r;
    r.side = side;
    r.freqCode.set(std::uint16_t(code));
    r.slope = std::uint8_t(slope);
    return r;
}

// A band section on a 600 x 300 plot, bound to a record of its own.
struct BandFixture : ::testing::Test {
    EqBand band = Band(kFreqCode1kHz, kGainCodeZeroDb, kQIndexDefault, kEqPeaking);
    CFilter filter;
    void SetUp() override {
        filter.SetNumber(1);
        filter.SetBand(&band);
        filter.SetRect(kPlot);
    }
};

struct XoverFixture : ::testing::Test {
    CrossoverRecord record = Xover(0, kFreqCode1kHz, 3);
    CFilter filter;
    void Bind(FilterKind side) {
        record.side = side == FilterKind::HighPass ? 0 : 1;
        filter.SetNumber(20);
        filter.SetKind(side);
        filter.SetCrossover(&record);
        filter.SetRect(kPlot);
    }
};

struct RecordingSlider : LinkedSlider {
    std::vector<int> values;
    void SetValue(int gainCode) override { values.push_back(gainCode); }
};

// --- curves ------------------------------------------------------------------------

TEST_F(BandFixture, PeakingBandAtOneKilohertz) {
    for (const auto& [gainCode, db] : {std::pair{150, 6.0}, std::pair{60, -12.0}}) {
        filter.SetGainCode(gainCode);
        EXPECT_NEAR(filter.Db()[239], db, 1e-9);
        EXPECT_EQ(filter.Gain(), db);
    }
}

TEST_F(BandFixture, LowShelfAt101Hz) {
    band = Band(85, 150, kQIndexDefault, kEqLowShelf);
    filter.SetBand(&band);
    EXPECT_EQ(filter.GetKind(), FilterKind::LowShelf);
    EXPECT_NEAR(filter.Db()[120], 3.0, 1e-3);
    EXPECT_NEAR(filter.Db()[0], 6.0, 1e-3);
}

TEST_F(BandFixture, CurveMatchesTheRecordAfterEverySetter) {
    const struct {
        const char* what;
        void (*apply)(CFilter&);
    } steps[] = {
        {"frequency", [](CFilter& f) { f.SetEqFreqCode(300); }},
        {"gain", [](CFilter& f) { f.SetGainCode(200); }},
        {"Q", [](CFilter& f) { f.SetQIndex(80); }},
        {"high shelf", [](CFilter& f) { f.SetKind(FilterKind::HighShelf); }},
        {"low shelf", [](CFilter& f) { f.SetKind(FilterKind::LowShelf); }},
        {"gain cut", [](CFilter& f) { f.SetGainCode(3); }},
    };
    for (const auto& step : steps) {
        step.apply(filter);
        const SectionType type = band.kind == kEqPeaking    ? SectionType::Peaking
                                 : band.kind == kEqLowShelf ? SectionType::LowShelf
                                                            : SectionType::HighShelf;
        const BiquadCoeffs c =
            DesignBiquad(type, EqFreqOfCode(band.freqCode.get()), QOfIndex(band.qIndex), GainDbOfCode(band.gainCode));
        for (int k = 0; k < kGridPoints; ++k) ASSERT_NEAR(filter.Db()[k], test::PlainDb(c, k), 1e-12) << step.what;
        for (int k = 0; k < kGridPoints; ++k)
            ASSERT_EQ(filter.CurvePoints()[k + 1].y, int(DbToY(filter.Db()[k], kH)) + 10) << step.what;
    }
    EXPECT_EQ(band.freqCode.get(), 300);
    EXPECT_EQ(band.gainCode, 3);
    EXPECT_EQ(band.qIndex, 80);
    EXPECT_EQ(band.kind, kEqLowShelf);
}

// A Q set is held to the list; a stored index beyond it (a damaged file)
// is read as the list's end and left as stored, so binding sends nothing.
TEST_F(BandFixture, QIndexSetIsClampedAndAStoredOneIsLeftAlone) {
    filter.SetQIndex(-5);
    EXPECT_EQ(band.qIndex, 0);
    EXPECT_EQ(filter.Q(), 0.4);
    filter.SetQIndex(150);
    EXPECT_EQ(band.qIndex, 100);
    EXPECT_EQ(filter.Q(), 128);
    band.qIndex = 200;
    filter.SetBand(&band);
    EXPECT_EQ(band.qIndex, 200);
    EXPECT_EQ(filter.Q(), 128);
}

TEST_F(BandFixture, BypassBandIsFlatAndItsPolygonLiesOnTheZeroLine) {
    filter.SetGainCode(200);
    filter.SetKind(FilterKind::Bypass);
    EXPECT_EQ(band.kind, kEqBypass);
    for (double v : filter.Db()) ASSERT_EQ(v, 0.0);
    for (const Point& p : filter.CurvePoints()) ASSERT_EQ(p.y, kZeroDbClientY);
}

// Kind bytes 4 and 5 would name the crossover sides: a band holding them
// (a damaged file, another firmware) must still be a band, shown as bypass,
// never drawn as an "H"/"L" marker or dragged as a crossover.
TEST_F(BandFixture, KindBytesTheUnitDoesNotDefineGiveAFlatCurve) {
    filter.SetGainCode(200);
    for (std::uint8_t kind : {std::uint8_t(4), std::uint8_t(5), std::uint8_t(9), std::uint8_t(255)}) {
        SCOPED_TRACE(int(kind));
        band.kind = kind;
        filter.SetBand(&band);  // a band record is never read as a crossover
        for (double v : filter.Db()) ASSERT_EQ(v, 0.0);
        EXPECT_EQ(filter.GetKind(), FilterKind::Bypass);
        EXPECT_EQ(filter.GetLabelText().rfind("BY  ", 0), 0u) << filter.GetLabelText();
        EXPECT_FALSE(filter.DragCrossover({100, 100}));
        filter.BeginDrag(filter.Marker().Center());
        EXPECT_TRUE(filter.DragBand(filter.Marker().Center() + Point{-40, 0}));
        EXPECT_LT(band.freqCode.get(), kFreqCode1kHz) << "the drag moves the band's own record";
        EXPECT_EQ(band.kind, kind) << "the record keeps its byte";
        band.freqCode.set(kFreqCode1kHz);
    }
}

TEST_F(BandFixture, FrequencyCodeBeyondTheListReadsAsItsTop) {
    band.freqCode.set(999);
    filter.SetBand(&band);
    EXPECT_EQ(filter.Frequency(), 20600.0);
    EXPECT_EQ(band.freqCode.get(), 999);  // the record is left as it came
}

TEST_F(BandFixture, PolygonAnchorsAndTheRightEdge) {
    const auto& points = filter.CurvePoints();
    EXPECT_EQ(points.front(), (Point{35, kZeroDbClientY}));
    EXPECT_EQ(points.back(), (Point{kW + 35, kZeroDbClientY}));
    const auto& hz = ResponseGrid::Get().hz;
    for (int k = 0; k < kGridPoints; ++k) {
        if (hz[k] > 30000)
            EXPECT_EQ(points[k + 1].x, kW + 35) << k;
        else
            EXPECT_EQ(points[k + 1].x, int(FreqToX(hz[k], kW)) + 35) << k;
    }
}

TEST_F(XoverFixture, CrossoverSidesFollowTheirRecord) {
    Bind(FilterKind::HighPass);
    EXPECT_EQ(filter.GetName(), "H");
    EXPECT_EQ(filter.Slope(), 3);
    filter.SetXoverFreqCode(205);
    EXPECT_EQ(record.freqCode.get(), 205);
    EXPECT_NEAR(filter.Db()[240], -3.0103, 1e-3);
    filter.SetXoverSlope(9);
    EXPECT_EQ(record.slope, 9);
    EXPECT_NEAR(filter.Db()[240], -5.9498, 1e-3);
    filter.SetXoverSlope(0);
    for (double v : filter.Db()) ASSERT_EQ(v, 0.0);
    for (const Point& p : filter.CurvePoints()) ASSERT_EQ(p.y, kZeroDbClientY);
}

TEST(FilterTest, NamesFollowNumberAndSide) {
    CFilter f;
    EXPECT_EQ(f.GetKind(), FilterKind::Peaking);
    EXPECT_EQ(f.Number(), -1);
    f.SetNumber(12);
    EXPECT_EQ(f.GetName(), "12");
    f.SetKind(FilterKind::LowPass);
    EXPECT_EQ(f.GetName(), "L");
}

// --- markers and labels ---------------------------------------------------------------

TEST_F(BandFixture, BandMarkerAndLabelBox) {
    const struct {
        const char* what;
        int w, code, gainCode;
        EqKind kind;
        Rect marker, label;
    } cases[] = {
        // 1000 Hz at 0 dB: x 345.1, y 100; the text goes below the marker.
        {"centre", kW, 204, 120, kEqPeaking, {372, 102, 388, 118}, {272, 137, 488, 203}},
        // A cut (-6 dB, y 150) puts the text above the marker.
        {"cut", kW, 204, 90, kEqPeaking, {372, 152, 388, 168}, {272, 102, 488, 202}},
        // The smallest cut (-0.2 dB) already does; so it does for a shelf.
        {"smallest cut", kW, 204, 119, kEqHighShelf, {372, 103, 388, 119}, {272, 53, 488, 153}},
        // A bypassed band keeps its text below whatever its gain byte says.
        {"bypass cut", kW, 204, 90, kEqBypass, {372, 152, 388, 168}, {272, 187, 488, 253}},
        // +24 dB lies above the plot: the marker stops at the top.
        {"top", kW, 204, 240, kEqPeaking, {372, 10, 388, 26}, {272, 45, 488, 111}},
        // -24 dB: the marker sits on the bottom edge.
        {"bottom", kW, 204, 0, kEqPeaking, {372, 294, 388, 310}, {272, 244, 488, 344}},
        // 19.7 Hz: the label box starts at the plot's left edge.
        {"left", kW, 0, 120, kEqPeaking, {77, 102, 93, 118}, {35, 137, 235, 203}},
        // 20.6 kHz on a 600-pixel plot: the box is pushed left to end at w + 35.
        {"right edge", kW, 361, 120, kEqPeaking, {598, 102, 614, 118}, {435, 137, 635, 203}},
        // A narrow plot: the marker is held inside, the label box ends at w + 35.
        {"right", 100, 361, 120, kEqPeaking, {119, 102, 135, 118}, {-65, 137, 135, 203}},
    };
    for (const auto& c : cases) {
        band = Band(c.code, c.gainCode, kQIndexDefault, c.kind);
        filter.SetBand(&band);
        filter.SetRect({0, 0, c.w, kH});
        EXPECT_EQ(filter.Marker(), c.marker) << c.what;
        EXPECT_EQ(filter.LabelBox(), c.label) << c.what;
    }
    EXPECT_EQ(filter.LabelBox().Width(), 200);  // held at either edge: exactly 200 pixels
}

TEST_F(XoverFixture, CrossoverMarkersAndLabelBoxes) {
    Bind(FilterKind::HighPass);
    // Hangs below +2 dB (y 83.3), label box to its right and below.
    EXPECT_EQ(filter.Marker(), (Rect{372, 93, 388, 109}));
    EXPECT_EQ(filter.LabelBox(), (Rect{372, 108, 438, 134}));
    Bind(FilterKind::LowPass);
    filter.SetXoverFreqCode(kFreqCodeMax);
    // Hangs below 0 dB; near the right edge the 66-pixel label box ends at w + 35.
    EXPECT_EQ(filter.Marker(), (Rect{598, 110, 614, 126}));
    EXPECT_EQ(filter.LabelBox(), (Rect{569, 95, 635, 146}));
}

TEST(FilterLabelTest, Texts) {
    const struct {
        EqBand band;
        const char* text;
    } bands[] = {
        {Band(204, 105, 10, kEqPeaking), "PEQ  1000Hz 0.71Q -3.0dB"},
        {Band(80, 150, 10, kEqLowShelf), "LS  91.9Hz 0.710Q 6.0dB"},
        {Band(NearestEqFreqCode(80.3), 150, 10, kEqLowShelf), "LS  80.3Hz 0.710Q 6.0dB"},
        {Band(84, 120, 10, kEqPeaking), "PEQ  99.0Hz 0.71Q 0.0dB"},
        {Band(85, 120, 16, kEqHighShelf), "HS  101Hz 1.000Q 0.0dB"},
        {Band(0, 119, 100, kEqBypass), "BY  19.7Hz 128.00Q -0.2dB"},
        {Band(361, 240, 0, kEqPeaking), "PEQ  20600Hz 0.40Q 24.0dB"},
    };
    for (auto c : bands) {
        CFilter f;
        f.SetBand(&c.band);
        EXPECT_EQ(f.GetLabelText(), c.text);
    }
    const struct {
        int code;
        const char* text;
    } xovers[] = {{204, "1000Hz "}, {81, "94.0Hz "}, {82, "95Hz "}, {0, "19.7Hz "}};
    for (const auto& c : xovers) {
        CrossoverRecord r = Xover(1, c.code, 0);
        CFilter f;
        f.SetKind(FilterKind::LowPass);
        f.SetCrossover(&r);
        EXPECT_EQ(f.GetLabelText(), c.text);
    }
}

// --- drags ------------------------------------------------------------------------------

// Drags the marker centre to a plot position (grab at the marker centre).
bool DragCentreTo(CFilter& f, Point plotPos) {
    f.BeginDrag(f.Marker().Center());
    return f.DragBand(plotPos + kPlotOrigin);
}

TEST_F(BandFixture, BandDragLimits) {
    const struct {
        const char* what;
        bool limit12;
        Point to;
        int code, gainCode;
    } cases[] = {
        {"top", false, {345, 0}, 204, 180},
        {"above the top", false, {345, -50}, 204, 180},
        {"bottom", false, {345, kH}, 204, 0},
        {"bottom, dynamic band", true, {345, kH}, 204, 60},
        {"zero line", false, {345, kH / 3}, 204, 118},
        {"right of the plot", false, {kW + 40, 100}, 361, 118},
        {"left of the plot", false, {-30, 100}, 0, 118},
        {"one pixel in", false, {1, 100}, 0, 118},
    };
    for (const auto& c : cases) {
        band = Band(150, 140, kQIndexDefault, kEqPeaking);
        filter.SetBand(&band);
        filter.SetGainLimit12(c.limit12);
        EXPECT_TRUE(DragCentreTo(filter, c.to)) << c.what;
        EXPECT_EQ(band.freqCode.get(), c.code) << c.what;
        EXPECT_EQ(band.gainCode, c.gainCode) << c.what;
        EXPECT_EQ(filter.Frequency(), EqFreqOfCode(c.code)) << c.what;
        EXPECT_EQ(filter.Gain(), GainDbOfCode(c.gainCode)) << c.what;
        EXPECT_NEAR(filter.Db()[c.code + 35], GainDbOfCode(c.gainCode), 1e-9) << c.what;
    }
    EXPECT_NEAR(filter.Gain(), -0.4, 1e-12);
}

TEST_F(BandFixture, DragWithoutMovementChangesNothingAndTheSliderFollowsRealMoves) {
    RecordingSlider slider;
    filter.SetLinkedSlider(&slider);
    const Point grab = filter.Marker().Center() + Point{3, -2};
    filter.BeginDrag(grab);
    const EqBand before = band;
    EXPECT_TRUE(filter.DragBand(grab));
    EXPECT_EQ(band.freqCode.get(), before.freqCode.get());
    EXPECT_EQ(band.gainCode, before.gainCode);
    EXPECT_TRUE(slider.values.empty());
    // The grab offset is kept: the marker centre moves with the pointer.
    EXPECT_TRUE(filter.DragBand(grab + Point{0, -50}));
    EXPECT_EQ(band.gainCode, GainCodeOfDb(YToDb(50, kH)));
    EXPECT_EQ(slider.values, std::vector<int>{band.gainCode});
}

TEST_F(BandFixture, QDragSteps) {
    const struct {
        int dx, index;
    } cases[] = {{25, 12}, {-1000, 0}, {9, 10}, {-9, 10}, {-15, 9}, {10, 11}, {5000, 100}};
    for (const auto& c : cases) {
        band.qIndex = kQIndexDefault;
        filter.SetBand(&band);
        filter.BeginQDrag();
        EXPECT_TRUE(filter.DragQ(filter.Marker().Center().x + c.dx)) << c.dx;
        EXPECT_EQ(band.qIndex, c.index) << c.dx;
        EXPECT_EQ(filter.Q(), QOfIndex(c.index)) << c.dx;
    }
}

TEST_F(BandFixture, CrossoverDragIgnoresBands) {
    const EqBand before = band;
    filter.BeginDrag(filter.Marker().Center());
    EXPECT_FALSE(filter.DragCrossover({100, 100}));
    EXPECT_EQ(band.freqCode.get(), before.freqCode.get());
    EXPECT_EQ(filter.Frequency(), 1000.0);
}

TEST_F(XoverFixture, BandDragsIgnoreCrossoverSides) {
    Bind(FilterKind::LowPass);
    filter.BeginDrag(filter.Marker().Center());
    filter.BeginQDrag();
    EXPECT_FALSE(filter.DragBand({50, 50}));
    EXPECT_FALSE(filter.DragQ(500));
    EXPECT_EQ(record.freqCode.get(), kFreqCode1kHz);
}

TEST_F(XoverFixture, HighPassPulledOffTheLeftEdgeIsFlatUntilRecalculated) {
    Bind(FilterKind::HighPass);
    filter.BeginDrag(filter.Marker().Center());
    EXPECT_TRUE(filter.DragCrossover({kPlotOrigin.x - 5, 200}));
    EXPECT_EQ(record.freqCode.get(), 0);
    for (double v : filter.Db()) ASSERT_EQ(v, 0.0);
    EXPECT_EQ(filter.Marker().left, int(FreqToX(19.7, kW)) - 8 + 35);
    filter.SetXoverSlope(3);
    EXPECT_NEAR(filter.Db()[35], -3.0103, 1e-3);  // the corner at 19.7 Hz
}

TEST_F(XoverFixture, LowPassPulledOffTheLeftEdgeKeepsItsDesign) {
    Bind(FilterKind::LowPass);
    filter.BeginDrag(filter.Marker().Center());
    EXPECT_TRUE(filter.DragCrossover({kPlotOrigin.x - 5, 200}));
    EXPECT_EQ(record.freqCode.get(), 0);
    EXPECT_NEAR(filter.Db()[35], -3.0103, 1e-3);
    EXPECT_LT(filter.Db()[200], -50.0);  // 4.6 octaves above the corner
}

TEST_F(XoverFixture, CrossoverDragFindsTheNearestCodeAndClampsAtTheRight) {
    Bind(FilterKind::HighPass);
    filter.BeginDrag(filter.Marker().Center());
    const int x1000 = int(std::lround(FreqToX(1000, kW)));
    EXPECT_TRUE(filter.DragCrossover({x1000 + 35, 0}));
    EXPECT_EQ(record.freqCode.get(), NearestXoverFreqCode(XToFreq(x1000, kW)));
    EXPECT_TRUE(filter.DragCrossover({kW + 200, 0}));
    EXPECT_EQ(record.freqCode.get(), kFreqCodeMax);
    EXPECT_EQ(filter.Frequency(), 20600.0);
}

// The polygon's rows are those of the reference level (the complex quotient
// and the library's logarithm) at every entry, on plots whose 0 dB line lies
// on a pixel edge and on one where it does not: a band's own frequency sits
// at its gain, so its row lies on an edge whenever the gain does.
TEST(FilterRowsTest, EveryRowIsTheRowOfTheReferenceLevel) {
    for (const int h : {252, 300, 201}) {
        SCOPED_TRACE(h);
        EqBand band = Band(0, 0, 0, kEqPeaking);
        CFilter filter;
        filter.SetBand(&band);
        filter.SetRect({0, 0, kW, h});
        for (const EqKind kind : {kEqPeaking, kEqLowShelf, kEqHighShelf})
            for (int code = 0; code <= kFreqCodeMax; code += 19)
                for (int q = 0; q < kQIndexCount; q += 20)
                    for (int gain = 0; gain <= kGainCodeMax; gain += 15) {
                        band = Band(code, gain, q, kind);
                        filter.SetBand(&band);
                        const SectionType type = kind == kEqPeaking    ? SectionType::Peaking
                                                 : kind == kEqLowShelf ? SectionType::LowShelf
                                                                       : SectionType::HighShelf;
                        const BiquadCoeffs c = DesignBiquad(type, EqFreqOfCode(code), QOfIndex(q), GainDbOfCode(gain));
                        for (int k = 0; k < kGridPoints; ++k) {
                            const double reference = ReferenceSectionDb(c, k);
                            ASSERT_NEAR(filter.Db()[k], reference, 1e-12) << code << " " << q << " " << gain;
                            ASSERT_EQ(filter.CurvePoints()[k + 1].y, int(DbToY(reference, h)) + 10)
                                << "kind " << int(kind) << " code " << code << " Q " << q << " gain " << gain << " k "
                                << k;
                        }
                    }
        for (const FilterKind side : {FilterKind::HighPass, FilterKind::LowPass}) {
            CrossoverRecord record = Xover(side == FilterKind::HighPass ? 0 : 1, 0, 0);
            CFilter x;
            x.SetKind(side);
            x.SetCrossover(&record);
            x.SetRect({0, 0, kW, h});
            for (int slope = 1; slope < kSlopeCount; ++slope)
                for (int code = 0; code <= kFreqCodeMax; code += 7) {
                    record.slope = std::uint8_t(slope);
                    record.freqCode.set(std::uint16_t(code));
                    x.SetCrossover(&record);
                    CascadeSections sections;
                    const auto used = std::span(sections.data(), std::size_t(CrossoverSections(record, sections)));
                    for (int k = 0; k < kGridPoints; ++k) {
                        const double reference = ReferenceCascadeDb(used, k);
                        ASSERT_NEAR(x.Db()[k], reference, 1e-12) << slope << " " << code;
                        ASSERT_EQ(x.CurvePoints()[k + 1].y, int(DbToY(reference, h)) + 10)
                            << "slope " << slope << " code " << code << " k " << k;
                    }
                }
        }
    }
}

}  // namespace
}  // namespace t6
