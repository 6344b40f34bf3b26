// SPDX-License-Identifier: GPL-3.0-or-later
// The music page and the master strips in a real X session: what the right
// button, typed values and slider drags send to the unit.
#include <QApplication>
#include <QMouseEvent>

#include "app/WindowMath.h"
#include "controls/EQDlg.h"
#include "controls/NumEdit.h"
#include "model/codes.h"
#include "pages/MusicDlg.h"
#include "x11/real_window.h"

namespace t6::x11 {
namespace {

constexpr int kMusicTab = 0;
constexpr int kLeft = 1, kRight = 3;

class MusicPageX11Test : public RealWindowTest {
protected:
    pages::CMusicDlg& TwinMusicPage() { return dynamic_cast<pages::CMusicDlg&>(Twin().Page(kMusicTab)); }
    // Where a section's marker box is centred, in the graph's coordinates.
    static QPoint MarkerCentre(const CFilter& section) {
        const Point c = section.Marker().Center();
        return QPoint(c.x, c.y);
    }
    // The twin goes the same way with synthetic events: what it ends with is
    // what the program must have sent.
    static void TwinDrag(QWidget& control, QPoint from, QPoint to, Qt::MouseButton button) {
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton which, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), control.mapToGlobal(QPointF(at)), which, held, Qt::NoModifier);
            QApplication::sendEvent(&control, &event);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, {});
        send(QEvent::MouseButtonPress, from, button, button);
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, {});
    }
    // Hovers onto a point of the graph (the graph finds markers by moves),
    // then presses there.
    void PressOnGraph(const QPoint& at, int button) {
        controls::CFStatic& graph = TwinMusicPage().Graph();
        MoveTo(OnScreen(graph, at + QPoint(0, 1)));
        MoveTo(OnScreen(graph, at));
        Press(button);
    }
    // Plain moves across the graph's markers and on to `end`; then nothing
    // the window did with them may have changed a band.
    void MoveAcrossTheMarkersWithoutAButton(const QPoint& end, std::size_t since, const char* after) {
        controls::CFStatic& graph = TwinMusicPage().Graph();
        for (int i = 0; i < graph.ShownSet()->GetSize(); i += 2)
            MoveTo(OnScreen(graph, MarkerCentre(*graph.ShownSet()->GetAt(i))));
        MoveTo(OnScreen(graph, end));
        Barrier();
        for (const Frame& f : FramesSince(since))
            EXPECT_FALSE(f.Command() == 3) << "a band frame " << after << ": " << f;
    }
};

bool IsBandFrame(const Frame& f, int band) { return f.Command() == 3 && f.Index() == band && f.bytes.size() == 12; }
int FreqCodeOf(const Frame& f) { return f.Payload(0) | (f.Payload(1) << 8); }

// A right press on a band marker drags the band's Q (by the horizontal
// distance, ten pixels a step) and nothing else; the right button opens no
// menu, so the release ends the drag and a plain move afterwards sends
// nothing.
TEST_F(MusicPageX11Test, ARightDragOnABandMarkerChangesItsQAndAPlainMoveAfterwardsSendsNothing) {
    constexpr int kBand = 4;
    ShowTab(kMusicTab);
    controls::CFStatic& graph = TwinMusicPage().Graph();
    CFilter& band = *graph.ShownSet()->GetAt(kBand);
    const EqBand before = *band.Band();
    const QPoint from = MarkerCentre(band);
    const QPoint to = from + QPoint(45, -40);  // up and to the right
    TwinDrag(graph, from, to, Qt::RightButton);
    const EqBand expected = *band.Band();
    ASSERT_NE(expected.qIndex, before.qIndex);
    SaveScreen("music-page");

    const std::size_t mark = Frames().size();
    PressOnGraph(from, kRight);
    DragTo(OnScreen(graph, from), OnScreen(graph, to));
    SaveScreen("q-drag");
    Release(kRight);
    const std::size_t released = Barrier();
    std::optional<Frame> qFrame;
    for (const Frame& f : FramesSince(mark)) {
        if (IsBandFrame(f, kBand)) qFrame = f;
    }
    ASSERT_TRUE(qFrame) << "no frame for the band";
    EXPECT_EQ(qFrame->Payload(3), expected.qIndex) << "the last Q sent is the Q of the release";
    EXPECT_EQ(FreqCodeOf(*qFrame), before.freqCode.get()) << "the frequency stays";
    EXPECT_EQ(qFrame->Payload(2), before.gainCode) << "the gain stays";

    MoveAcrossTheMarkersWithoutAButton(to + QPoint(60, 50), released, "after the drag ended");
}

// A left drag of a band marker moves the band's frequency and gain; the
// last frame for the band carries where the release left it.
TEST_F(MusicPageX11Test, ALeftDragOfABandMarkerSendsTheFrequencyAndGainOfTheRelease) {
    constexpr int kBand = 9;
    ShowTab(kMusicTab);
    controls::CFStatic& graph = TwinMusicPage().Graph();
    CFilter& band = *graph.ShownSet()->GetAt(kBand);
    const QPoint from = MarkerCentre(band);
    const QPoint to = from + QPoint(-70, -60);
    TwinDrag(graph, from, to, Qt::LeftButton);
    const EqBand expected = *band.Band();

    const std::size_t mark = Frames().size();
    PressOnGraph(from, kLeft);
    DragTo(OnScreen(graph, from), OnScreen(graph, to));
    Release(kLeft);
    Barrier();
    std::optional<Frame> last;
    for (const Frame& f : FramesSince(mark)) {
        if (IsBandFrame(f, kBand)) last = f;
    }
    ASSERT_TRUE(last) << "no frame for the band";
    EXPECT_EQ(FreqCodeOf(*last), expected.freqCode.get());
    EXPECT_EQ(last->Payload(2), expected.gainCode);
    EXPECT_EQ(last->Payload(3), expected.qIndex) << "the Q stays";
}

// A modal dialog opening in the middle of a drag (here the about box, by
// its F1 key) takes the release; the graph must not go on dragging when the
// pointer comes back to it without a button.
TEST_F(MusicPageX11Test, AModalDialogOpeningMidDragEndsTheDrag) {
    constexpr int kBand = 7;
    ShowTab(kMusicTab);
    controls::CFStatic& graph = TwinMusicPage().Graph();
    const QPoint from = MarkerCentre(*graph.ShownSet()->GetAt(kBand));
    PressOnGraph(from, kRight);
    DragTo(OnScreen(graph, from), OnScreen(graph, from + QPoint(30, 0)), 3);
    Key("F1");
    ASSERT_TRUE(WaitFor([&] { return WindowRect("^About$").has_value(); }, 20s)) << "the about box did not open";
    const std::size_t opened = WaitUntilIdle(Frames().size());
    DragTo(OnScreen(graph, from + QPoint(30, 0)), OnScreen(graph, from + QPoint(90, 0)), 3);
    Release(kRight);
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !WindowRect("^About$").has_value(); }, 20s)) << "the about box did not close";
    MoveAcrossTheMarkersWithoutAButton(from + QPoint(120, 0), opened, "after the about box opened");
}

// Clicking into band 6's frequency edit selects its text, so that typing
// 1000 and Enter sends 1000 Hz (not the old digits joined to the new).
TEST_F(MusicPageX11Test, TypingIntoBand6sFrequencyEditAfterAClickSendsTheTypedFrequency) {
    constexpr int kBand = 5;
    ShowTab(kMusicTab);
    controls::CEQDlg* strip = nullptr;
    for (int i = 0; i < TwinMusicPage().Strips().StripCount(); ++i)
        if (TwinMusicPage().Strips().Strip(i)->BandIndex() == kBand) strip = TwinMusicPage().Strips().Strip(i);
    ASSERT_TRUE(strip) << "band 6 has no strip on the page";
    const int wanted = NearestEqFreqCode(1000.0);
    ASSERT_NE(strip->Section()->Band()->freqCode.get(), wanted);

    const std::size_t mark = Frames().size();
    Click(CentreOnScreen(*strip->FreqEdit()));
    Type("1000");
    Key("Return");
    const auto frame = WaitForFrame(mark, [&](const Frame& f) { return IsBandFrame(f, kBand); });
    ASSERT_TRUE(frame) << "no frame for band 6";
    EXPECT_EQ(FreqCodeOf(*frame), wanted) << "sent " << EqFreqOfCode(FreqCodeOf(*frame)) << " Hz";
    SaveScreen("typed-1000");
    Barrier();
    for (const Frame& f : FramesSince(mark)) {
        if (IsBandFrame(f, kBand)) {
            EXPECT_EQ(FreqCodeOf(f), wanted) << f;
        }
    }
}

// A band strip's type list opened with a click, moved with the keyboard in
// its popup and chosen with Return sends the band with its new kind; the
// wheel over the closed list moves it on once more and sends that too.
TEST_F(MusicPageX11Test, ABandsTypeListChosenWithTheKeyboardAndTheWheelSendsTheKind) {
    constexpr int kBand = 2;
    constexpr int kKind = 4;  // the band record's byte: EqKind
    ShowTab(kMusicTab);
    controls::CEQDlg* strip = nullptr;
    for (int i = 0; i < TwinMusicPage().Strips().StripCount(); ++i)
        if (TwinMusicPage().Strips().Strip(i)->BandIndex() == kBand) strip = TwinMusicPage().Strips().Strip(i);
    ASSERT_TRUE(strip) << "band 3 has no strip on the page";
    const int before = strip->Section()->Band()->kind;
    ASSERT_LE(before, 1) << "two kinds follow it in the list";

    std::size_t mark = Frames().size();
    const int windows = VisibleWindows();
    Click(CentreOnScreen(*strip->TypeList()));
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows() > windows; }, 10s)) << "the list's popup did not open";
    Key("Down");
    Key("Return");
    auto frame = WaitForFrame(mark, [&](const Frame& f) { return IsBandFrame(f, kBand); });
    ASSERT_TRUE(frame) << "no frame for band 3 after Return";
    EXPECT_EQ(frame->Payload(kKind), before + 1) << *frame;

    mark = Barrier();
    Click(CentreOnScreen(*strip->TypeList()), 5);  // the wheel, one notch down
    frame = WaitForFrame(mark, [&](const Frame& f) { return IsBandFrame(f, kBand); });
    ASSERT_TRUE(frame) << "no frame for band 3 after the wheel";
    EXPECT_EQ(frame->Payload(kKind), before + 2) << *frame;
    SaveScreen("type-list-wheeled");
}

// A left drag of the music master slider sends the volume byte (command 1)
// while it moves, ends on the position of the release, and a move over the
// slider after the release sends nothing.
TEST_F(MusicPageX11Test, ALeftDragOfTheMusicMasterSliderSendsItsVolumeAndStopsAtTheRelease) {
    const app::MasterStrip& music = app::kMasterStrips[app::kMusicStrip];
    const int index = 2 - int(music.volumeIndex);
    controls::CBitmapSlider& slider = Twin().Slider(app::kMusicStrip);
    const int startVolume = TheModel().system.masterVolume[music.volumeIndex] & 0x7F;
    const QPoint from(slider.ThumbCentre(), slider.height() / 2);
    const QPoint to = from + QPoint(70, 3);
    TwinDrag(slider, from, to, Qt::LeftButton);
    QCoreApplication::processEvents();  // the slider posts its notifications
    const int expected = TheModel().system.masterVolume[music.volumeIndex] & 0x7F;
    ASSERT_NE(expected, startVolume);

    const std::size_t mark = Frames().size();
    MoveTo(OnScreen(slider, from));
    Press(kLeft);
    DragTo(OnScreen(slider, from), OnScreen(slider, to));
    Release(kLeft);
    const std::size_t released = Barrier();
    int previous = startVolume;
    for (const Frame& f : FramesSince(mark)) {
        if (f.Command() != 1 || f.Index() != index) continue;
        // FF 55 04 00 01 ii vv ss: one byte, the volume with the mute bit clear.
        EXPECT_EQ(f.bytes.size(), 8u) << f;
        EXPECT_GE(f.Payload(0), previous) << "the drag went one way: " << f;
        EXPECT_LE(f.Payload(0), expected) << f;
        previous = f.Payload(0);
    }
    EXPECT_EQ(previous, expected) << "the last volume sent is the volume of the release";

    MoveTo(OnScreen(slider, from + QPoint(40, 0)));
    MoveTo(OnScreen(slider, to - QPoint(30, 0)));
    Barrier();
    for (const Frame& f : FramesSince(released))
        EXPECT_FALSE(f.Command() == 1 && f.Index() == index) << "the slider moved after its release: " << f;
}

}  // namespace
}  // namespace t6::x11
