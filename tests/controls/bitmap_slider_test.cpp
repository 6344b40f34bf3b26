// SPDX-License-Identifier: GPL-3.0-or-later
// The slider as a widget: positions, mouse, keys, wheel and its posted
// notifications.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/BitmapSlider.h"
#include "controls/Bitmaps.h"
#include "support/window_sequences.h"

namespace t6::controls {
namespace {

constexpr int kId = 1291;

enum Signal { kChanging, kChanged };  // valueChanging, valueChanged

// The defaulted comparison lets whole lists of notices be checked with one EXPECT_EQ, order
// included.
struct Notice {
    Signal signal;
    int position;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Collects what the slider posts, both signals in the order they came;
// Delivered() runs the event loop first.
class Notices {
public:
    // Both connections have context_ as their receiver, so they end with this object and neither
    // lambda can run on a destroyed list.
    explicit Notices(CBitmapSlider& slider) {
        QObject::connect(&slider, &CBitmapSlider::valueChanging, &context_, [this](int position) {
            seen_.push_back({kChanging, position});
        });
        QObject::connect(&slider, &CBitmapSlider::valueChanged, &context_, [this](int position) {
            seen_.push_back({kChanged, position});
        });
    }
    // What has arrived so far (nothing, until the event loop runs).
    int Immediate() const { return static_cast<int>(seen_.size()); }
    // Returns everything since the last Clear(), not just what is new, so a second call repeats
    // the earlier notices.
    std::vector<Notice> Delivered() {
        QCoreApplication::processEvents();
        return seen_;
    }
    // Runs the event loop before emptying the list; a notice still waiting in the queue would
    // otherwise turn up after the clearing.
    void Clear() {
        QCoreApplication::processEvents();
        seen_.clear();
    }

private:
    QObject context_;
    std::vector<Notice> seen_;
};

// The EQ band strip's gain slider: vertical, 0..180, travel 7..96 along y.
class GainSliderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(slider.SetBitmapChannel(kBmpGainChannel, kBmpGainChannel));
        // No colour is given, so the thumb's corner pixel supplies the transparent one.
        ASSERT_TRUE(slider.SetBitmapThumb(kBmpGainThumb, kBmpGainThumb, true, QColor(), QPoint(0, 0)));
        slider.SetVertical(true);
        slider.SetRange(0, 180);
        // With 1 above, 2 below and a thumb 12 high, the centre runs from 1 + 6 = 7 to 104 - 2 - 6
        // = 96.
        slider.SetMargin(18, 1, 0, 2);
    }
    // x 26 is the middle of the thumb: a margin of 18 plus half its width of 16.
    QPoint At(int y) const { return QPoint(26, y); }
    // Sends the event directly, so it is handled before the call returns. A delta of 120 is one
    // notch of an ordinary wheel.
    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(26, 50), slider.mapToGlobal(QPointF(26, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
    }

    // Has to be declared before notices, which connects to it while the fixture is being built.
    CBitmapSlider slider{nullptr, kId};
    Notices notices{slider};
};

// SetUp gives no size, so this one comes from the channel bitmap.
TEST_F(GainSliderTest, TakesTheChannelSize) { EXPECT_EQ(slider.size(), QSize(36, 104)); }

// Position counts down from the top and value up from the bottom: value = 180 - position, so value
// 120 is position 60.
TEST_F(GainSliderTest, ValuesAreInvertedSoTheTopIsTheLargest) {
    slider.SetValue(180);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_EQ(slider.ThumbCentre(), 7);
    slider.SetValue(0);
    EXPECT_EQ(slider.GetPos(), 180);
    EXPECT_EQ(slider.ThumbCentre(), 96);
    slider.SetValue(120);
    EXPECT_EQ(slider.GetPos(), 60);
    EXPECT_EQ(slider.GetValue(), 120);
}

TEST_F(GainSliderTest, SetPosClampsAndSetRangeStartsAtMin) {
    slider.SetPos(500);
    EXPECT_EQ(slider.GetPos(), 180);
    slider.SetPos(-3);
    EXPECT_EQ(slider.GetPos(), 0);
    slider.SetPos(50);
    slider.SetRange(10, 40);
    EXPECT_EQ(slider.GetPos(), 10);
}

// y 7 is the thumb's centre at value 180, so the press takes hold of the thumb. y 400 is far
// outside the widget, and the drag still has to follow and stop at the end. The notice carries the
// position, 180, and not the value.
TEST_F(GainSliderTest, DraggingToTheBottomGivesValueZero) {
    slider.SetValue(180);
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(7));
    QTest::mouseMove(&slider, At(60));
    QTest::mouseMove(&slider, At(400));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(400));
    EXPECT_EQ(slider.GetValue(), 0);
    const auto got = notices.Delivered();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Notice{kChanged, 180}));
}

TEST_F(GainSliderTest, DraggingAboveTheTopGivesMin) {
    slider.SetPos(120);
    const int centre = slider.ThumbCentre();
    // Two pixels off the centre is still on the thumb, so this starts a drag and not a step.
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(centre + 2));
    QTest::mouseMove(&slider, At(-80));
    EXPECT_EQ(slider.GetPos(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(-80));
}

// Only the side of the thumb counts, not the distance: from position 0 a press at y 20 and one at
// y 103 both give 1.
TEST_F(GainSliderTest, AClickBesideTheThumbMovesExactlyOne) {
    const struct {
        int pos;
        int y;
        int expected;
    } cases[] = {{0, 20, 1}, {0, 103, 1}, {90, 8, 89}, {90, 95, 91}, {180, 10, 179}};
    for (const auto& c : cases) {
        slider.SetPos(c.pos);
        QTest::mousePress(&slider, Qt::LeftButton, {}, At(c.y));
        EXPECT_EQ(slider.GetPos(), c.expected) << "from " << c.pos << " at y " << c.y;
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(c.y));
    }
}

// The release comes before the first timer tick, so the step is reported once, as changed. Nothing
// arrives until the event loop runs.
TEST_F(GainSliderTest, AQuickClickBesideTheThumbIsStillReported) {
    slider.SetPos(90);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, At(20));
    EXPECT_EQ(notices.Immediate(), 0) << "posted, not sent";
    EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{kChanged, 89}}));
}

// Once a tick has reported the step, the release adds nothing. A drag is different: the next test
// expects its release to post changed even after a tick has reported the same position.
TEST_F(GainSliderTest, AHeldClickBesideTheThumbIsReportedByTheTimerOnly) {
    slider.SetPos(90);
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.Immediate() >= 1; }, 5000)) << "the 50 ms tick";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(20));
    EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{kChanging, 89}}));
}

TEST_F(GainSliderTest, HoldingTheButtonPostsChangingOnTheTimer) {
    slider.SetPos(90);
    const int centre = slider.ThumbCentre();
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(centre));
    QTest::mouseMove(&slider, At(centre + 20));
    const int dragged = slider.GetPos();
    EXPECT_GT(dragged, 90);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.Immediate() >= 1; }, 5000)) << "the 50 ms tick";
    // Long enough for two more ticks of 50 ms, which must stay silent because the position has not
    // moved since.
    QTest::qWait(120);
    auto got = notices.Delivered();
    ASSERT_EQ(got.size(), 1u) << "one tick reports the move, later ticks have nothing new";
    EXPECT_EQ(got[0], (Notice{kChanging, dragged}));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(centre + 20));
    got = notices.Delivered();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (Notice{kChanged, dragged}));
}

// Left and Right do not move a vertical slider but still post the unchanged 90. Up and Down step
// by 1, the page keys by 20, and Up lowers the position because position 0 is at the top.
TEST_F(GainSliderTest, KeysMoveAndEveryOnePostsChanged) {
    const struct {
        Qt::Key key;
        int expected;
    } cases[] = {
        {Qt::Key_Left, 90},   {Qt::Key_Right, 90},     {Qt::Key_Up, 89},  {Qt::Key_Down, 91},
        {Qt::Key_PageUp, 70}, {Qt::Key_PageDown, 110}, {Qt::Key_Home, 0}, {Qt::Key_End, 180},
    };
    for (const auto& c : cases) {
        slider.SetPos(90);
        // Empties the list so that each key is judged by its own notice.
        notices.Clear();
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.GetPos(), c.expected) << c.key;
        EXPECT_EQ(notices.Immediate(), 0);
        EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{kChanged, c.expected}})) << c.key;
    }
}

// 5 - 20 and 175 + 20 would leave the range; both stop at its ends.
TEST_F(GainSliderTest, KeysAtTheEndsStayInRange) {
    slider.SetPos(5);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.GetPos(), 0);
    slider.SetPos(175);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_EQ(slider.GetPos(), 180);
}

// The deltas add up, 40 + 40 + 40 = 120, and only the full 120 moves the thumb. On this vertical
// slider each message posts, moved or not, so the first notice still says 90. Turning up lowers
// the position and raises the value to 91.
TEST_F(GainSliderTest, ThreeWheelMessagesOfFortyStepUpOnceAndPostThrice) {
    slider.SetPos(90);
    for (int i = 0; i < 3; ++i) Wheel(40);
    EXPECT_EQ(slider.GetPos(), 89);
    EXPECT_EQ(slider.GetValue(), 91);
    const auto got = notices.Delivered();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Notice{kChanged, 90}));
    EXPECT_EQ(got[2], (Notice{kChanged, 89}));
}

// A master volume slider of the main window: horizontal, 0..84, at 40.
class HorizontalSliderTest : public testing::Test {
protected:
    HorizontalSliderTest() {
        slider.SetBitmapChannel(kBmpMasterChannel, kBmpMasterChannelActive);
        slider.SetBitmapThumb(kBmpMasterThumb, 0);
        slider.SetRange(0, 84);
        slider.SetPos(40);
    }

    CBitmapSlider slider{nullptr, 3820};
};

// Unlike the vertical slider, a horizontal one posts only when the position changes: three times
// 40 give one step to 41, and -120 goes back to 40. Each notice keeps the position of its own
// moment, although both are delivered after the last move.
TEST_F(HorizontalSliderTest, ThreeWheelMessagesOfFortyStepRightOnceAndPostOnce) {
    Notices notices(slider);
    for (int delta : {40, 40, 40, -120}) {
        QWheelEvent wheel(QPointF(50, 10), QPointF(50, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
    }
    EXPECT_EQ(slider.GetPos(), 40);
    EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{kChanged, 41}, {kChanged, 40}}));
}

// x 170 is right of the thumb and x 2 left of it, so the second click undoes the step of the
// first.
TEST_F(HorizontalSliderTest, ClickBesideTheThumbFollowsX) {
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(170, 11));
    EXPECT_EQ(slider.GetPos(), 41);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(2, 11));
    EXPECT_EQ(slider.GetPos(), 40);
}

TEST_F(GainSliderTest, ADisabledSliderIgnoresInputAndDrawsNoThumb) {
    slider.SetPos(90);
    slider.Enable(false);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, At(20));
    QTest::keyClick(&slider, Qt::Key_Home);
    Wheel(120);
    EXPECT_EQ(slider.GetPos(), 90);
    EXPECT_TRUE(notices.Delivered().empty());

    // A slider with a channel and no thumb serves as the reference: the disabled slider must look
    // exactly like it, and the enabled one must not.
    CBitmapSlider channelOnly;
    channelOnly.SetBitmapChannel(kBmpGainChannel, kBmpGainChannel);
    EXPECT_EQ(slider.grab().toImage(), channelOnly.grab().toImage());
    slider.Enable(true);
    EXPECT_NE(slider.grab().toImage(), channelOnly.grab().toImage());
}

// Enabling again must not revive the old press, so the later move and release belong to nothing.
// The wait is longer than the 50 ms tick, so a timer still running would show up as a notice.
TEST_F(GainSliderTest, DisablingDuringADragEndsItSilently) {
    slider.SetPos(90);
    const int centre = slider.ThumbCentre();
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(centre));
    QTest::mouseMove(&slider, At(centre + 10));
    slider.Enable(false);
    slider.Enable(true);
    QTest::mouseMove(&slider, At(centre + 30));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(centre + 30));
    QTest::qWait(80);
    EXPECT_TRUE(notices.Delivered().empty());
}

// A press whose release the slider never saw (a menu or another window
// took the mouse): the next move comes with no button held. The press ends
// where the last held move left it, as a release there would have, and the
// bare pointer moves nothing.
TEST_F(GainSliderTest, APressWhoseReleaseWentElsewhereEndsAtThePlainMoveAfterIt) {
    using test::SendMouseHeld;
    slider.SetPos(90);
    const int centre = slider.ThumbCentre();
    SendMouseHeld(slider, QEvent::MouseButtonPress, At(centre), Qt::LeftButton, Qt::LeftButton);
    SendMouseHeld(slider, QEvent::MouseMove, At(centre + 20), Qt::NoButton, Qt::LeftButton);
    const int dragged = slider.GetPos();
    ASSERT_GT(dragged, 90);
    // The empty button set marks these as moves with nothing held. The first ends the press; the
    // others, both ways, check that it stays ended.
    for (int y : {centre + 40, centre - 30, 100}) SendMouseHeld(slider, QEvent::MouseMove, At(y), Qt::NoButton, {});
    EXPECT_EQ(slider.GetPos(), dragged);
    QTest::qWait(120);
    // No event loop runs between the press and the plain moves, so no tick comes in between and
    // the single notice is changed.
    EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{kChanged, dragged}}))
        << "reported once, and the timer stopped";
}

// Another window or a modal dialog taking the activation mid-drag.
TEST_F(GainSliderTest, APressEndsWhenTheWindowLosesTheActivation) {
    using test::SendMouseHeld;
    // Each entry returns the window or dialog it opened as a shared pointer, so one loop can hold
    // either kind.
    const struct {
        const char* what;
        std::function<std::shared_ptr<QObject>()> takeAway;
    } cases[] = {
        {"another window", [] { return std::shared_ptr<QObject>(test::ActivateAnotherWindow()); }},
        {"a modal dialog", [this] { return std::shared_ptr<QObject>(test::OpenModalOver(slider)); }},
    };
    for (const auto& c : cases) {
        // The slider's window must have the activation first, or there would be none to lose. This
        // is done again in each pass because the previous one took it away.
        ASSERT_TRUE(test::ShowActive(slider));
        notices.Clear();
        slider.SetPos(90);
        const int centre = slider.ThumbCentre();
        SendMouseHeld(slider, QEvent::MouseButtonPress, At(centre), Qt::LeftButton, Qt::LeftButton);
        SendMouseHeld(slider, QEvent::MouseMove, At(centre + 20), Qt::NoButton, Qt::LeftButton);
        const int dragged = slider.GetPos();
        // Held until the end of the pass, so the other window still exists while the late move is
        // sent.
        const auto taker = c.takeAway();
        ASSERT_TRUE(taker) << c.what;
        EXPECT_EQ(notices.Delivered(), (std::vector<Notice>{{kChanged, dragged}})) << c.what;
        // Whatever still arrives for the old press moves nothing.
        SendMouseHeld(slider, QEvent::MouseMove, At(centre + 50), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(slider.GetPos(), dragged) << c.what;
    }
}

// The focus events are sent straight to the slider, so the result does not depend on the window
// system granting focus. Losing focus must bring back the very same picture.
TEST(SliderFocusTest, FocusShowsTheActiveThumb) {
    CBitmapSlider slider;
    slider.SetBitmapChannel(kBmpSystemChannel, kBmpSystemChannelActive);
    slider.SetBitmapThumb(kBmpSystemThumb, kBmpGainThumb);  // an active thumb that looks different
    slider.SetRange(0, 70);
    slider.SetPos(35);
    const QImage plain = slider.grab().toImage();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&slider, &in);
    EXPECT_TRUE(slider.FocusLook());
    EXPECT_NE(slider.grab().toImage(), plain);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&slider, &out);
    EXPECT_FALSE(slider.FocusLook());
    EXPECT_EQ(slider.grab().toImage(), plain);
}

// An unknown id is a failure, while 0 asks for no bitmap and succeeds.
TEST(SliderBitmapsTest, MissingBitmapsFailAndIdZeroUnloads) {
    CBitmapSlider slider;
    EXPECT_FALSE(slider.SetBitmapThumb(9999, 0));
    EXPECT_TRUE(slider.SetBitmapThumb(0, 0));
    EXPECT_TRUE(slider.SetBitmapChannel(kBmpSystemChannel, kBmpSystemChannelActive));
    EXPECT_EQ(slider.size(), QSize(160, 20));
}

// No thumb bitmap is set, so nothing covers the channel near the centre and the pixels 20 to
// either side can be compared directly with the two bitmaps.
TEST(SliderBitmapsTest, TheActiveChannelLightsFromTheMinEndToTheThumb) {
    CBitmapSlider slider;
    slider.SetBitmapChannel(kBmpSystemChannel, kBmpSystemChannelActive);
    slider.SetRange(0, 100);
    slider.SetPos(50);
    const QImage image = slider.grab().toImage();
    const QImage normal = LoadBitmap(kBmpSystemChannel, 1.0);
    const QImage active = LoadBitmap(kBmpSystemChannelActive, 1.0);
    const int centre = slider.ThumbCentre();
    const int y = 10;  // the groove
    EXPECT_EQ(image.pixel(centre - 20, y), active.pixel(centre - 20, y));
    EXPECT_EQ(image.pixel(centre + 20, y), normal.pixel(centre + 20, y));
    // Makes sure the two bitmaps differ at the point compared; were they alike there, the check
    // for the lit part would pass whichever one was drawn.
    EXPECT_NE(active.pixel(centre - 20, y), normal.pixel(centre - 20, y));
}

}  // namespace
}  // namespace t6::controls
