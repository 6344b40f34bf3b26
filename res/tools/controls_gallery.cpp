// SPDX-License-Identifier: GPL-3.0-or-later
// Puts every custom control on one dark panel, in the set-ups the program
// uses, and grabs the panel and each control to PNG:
//   QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 controls_gallery <dir>
// writes <dir>/<name>@<ratio>x.png, for looking at the drawings.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/Bitmaps.h"
#include "controls/EnTabCtrl.h"
#include "controls/Edit_Static.h"
#include "controls/EnglishEdit.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/Palette.h"
#include "controls/SLamp.h"

using namespace t6::controls;

namespace {

// Builds one of each control set-up on a single parent widget, shows it, then saves a picture of
// the whole and of selected children. The parent paints the main window's background, loaded for
// the current pixel ratio, so that controls are seen against it. As controls are created, those
// worth a picture of their own are noted in a list of names and widget pointers, which owns
// nothing: the panel deletes its children. Colours and font are set on the application before any
// control exists, and grabbing comes last, after the panel has been shown and pending events have
// run.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), LoadBitmap(kBmpMainBackground, devicePixelRatioF()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options, such as -platform, out of argc, so only the
    // output folder is left to count. A wrong call returns 2, a failed save returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: controls_gallery <output dir>\n");
        return 2;
    }
    // Palette and font go in before the first widget, so that the controls start from them and the
    // tabs below can then depart from the palette on their own.
    app.setPalette(DarkPalette());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    app.setFont(font);

    Panel panel;
    panel.resize(780, 400);
    // File name stem and widget to grab. The pointers stay valid because the panel, declared
    // earlier, outlives this list.
    std::vector<std::pair<QString, QWidget*>> shots;

    // The master strip of the main window.
    const char* labels[] = {"Music Vol", "Mic Vol", "Effect Vol"};
    const int values[] = {40, 84, 12};
    for (int i = 0; i < 3; ++i) {
        const int y = 6 + i * 0;
        // Columns start at x = 8, 226 and 444. A mute button ends 214 pixels into its column,
        // which leaves 4 before the next one and ends the last at 658, clear of the Connect button
        // at 676.
        const int x = 8 + i * 218;
        auto* label = new CFontStatic(&panel, QString::fromLatin1(labels[i]));
        label->SetTextColor(colour::kText);
        label->setGeometry(x, y, 80, 16);
        auto* slider = new CBitmapSlider(&panel, 3820 + i);
        slider->SetBitmapChannel(kBmpMasterChannel, kBmpMasterChannelActive);
        slider->SetBitmapThumb(kBmpMasterThumb, 0);
        // The third slider has the shorter range 0 to 70; its position 12 fits either range.
        slider->SetRange(0, i == 2 ? 70 : 84);
        slider->SetPos(values[i]);
        slider->move(x, y + 18);
        auto* value = new CEdit_Static(&panel);
        value->SetRange(0, 84);
        value->SetFormat(1, 1, 0, {});
        value->SetKind(t6::DisplayKind::Integer);
        value->SetValue(values[i]);
        value->SetTextColor(colour::kValue);
        value->setGeometry(x + 120, y, 40, 16);
        auto* mute = new CBitButton(&panel, 4000 + i);
        // The first three bitmaps are the unlit picture and the last three the lit one, so the
        // check state alone decides which picture is seen.
        mute->SetBitmaps(kBmpMasterMute, kBmpMasterMute, kBmpMasterMute, kBmpMasterMuteOn, kBmpMasterMuteOn,
                         kBmpMasterMuteOn);
        // Only the middle button is checked, which is why the mute_on shot comes from the second
        // column and mute_off from the first.
        mute->SetCheck(i == 1);
        mute->setGeometry(x + 184, y + 18, 30, 22);
        if (i == 0) {
            shots.emplace_back("master_slider", slider);
            shots.emplace_back("master_value", value);
            shots.emplace_back("mute_off", mute);
        } else if (i == 1) {
            shots.emplace_back("mute_on", mute);
        }
    }

    auto* connect = new CBitButton(&panel, 3831);
    connect->SetBitmaps(kBmpFace, kBmpFace, kBmpFace);
    connect->SetTextColors(Qt::white, Qt::white, Qt::white);
    connect->setText(QStringLiteral("Connect"));
    connect->setGeometry(676, 8, 96, 26);
    shots.emplace_back("face_button", connect);

    auto* status = new CFontStatic(&panel, QStringLiteral("1:Karaoke"));
    status->SetTextColor(Qt::white);
    status->SetCentered();
    status->setGeometry(676, 38, 96, 18);

    // The tab control as the main window sets it up, on white.
    CEnTabCtrl::EnableCustomLook(true, kTabFlat | kTabColour | kTabSelection | kTabGradient | kTabBackTabs);
    auto* tabs = new CEnTabCtrl(&panel, 1028);
    // On the white of the main window the tabs take the light system colours.
    QPalette light;
    light.setColor(QPalette::Button, colour::kTabFace);
    light.setColor(QPalette::WindowText, colour::kTabText);
    tabs->setPalette(light);
    tabs->SetBkgndColor(Qt::white);
    tabs->EnableDraw(2);
    // Inserting at the current count appends, so the tabs keep the order of this list. Index 9,
    // selected afterwards, is the tenth entry, System, and exists only once the loop is done.
    for (const char* text : {"Music", "DEQ", "Mic", "Effect", "Main", "Center", "SUB", "Rear", "Surround", "System"})
        tabs->InsertItem(tabs->GetItemCount(), QString::fromLatin1(text));
    tabs->SetCurSel(9);
    tabs->setGeometry(4, 70, 772, 70);
    shots.emplace_back("tabs_white", tabs);

    // One EQ band strip's gain column.
    auto* gainEdit = new CNumEdit(&panel, 1022);
    gainEdit->SetType(NumEditType::Linear);
    gainEdit->SetStep(0.2);
    gainEdit->SetOffset(24.0);
    gainEdit->SetRange(0, 180);
    gainEdit->SetCode(150);
    gainEdit->setGeometry(260, 150, 40, 20);
    auto* gain = new CBitmapSlider(&panel, 1291);
    gain->SetBitmapChannel(kBmpGainChannel, kBmpGainChannel);
    gain->SetBitmapThumb(kBmpGainThumb, kBmpGainThumb, true, QColor(), QPoint(0, 0));
    gain->SetVertical(true);
    gain->SetRange(0, 180);
    gain->SetMargin(18, 1, 0, 2);
    // The edit and the slider are given the same range, 0 to 180, and the same starting value,
    // 150, so they already agree when they are linked below. Change both together.
    gain->SetValue(150);
    gain->move(262, 174);
    gainEdit->SetLinkedSlider(gain);
    gain->SetFocusLook(true);
    shots.emplace_back("gain_slider", gain);
    auto* freq = new CNumEdit(&panel, 1023);
    freq->SetType(NumEditType::EqFreq);
    freq->SetRange(0, 361);
    freq->SetCode(204);
    freq->setGeometry(260, 282, 40, 20);
    auto* q = new CNumEdit(&panel, 1024);
    q->SetType(NumEditType::Q);
    q->SetRange(0, 100);
    q->SetCode(10);
    q->setGeometry(260, 306, 40, 20);
    // Of the three number edits only the frequency one gets its own picture; the gain and Q edits
    // are seen in the gallery picture.
    shots.emplace_back("num_edit", freq);

    // The system page's horizontal sliders, one disabled.
    for (int i = 0; i < 2; ++i) {
        auto* slider = new CBitmapSlider(&panel, 2570 + i);
        slider->SetBitmapChannel(kBmpSystemChannel, kBmpSystemChannelActive);
        slider->SetBitmapThumb(kBmpSystemThumb, 0);
        slider->SetRange(0, 70);
        slider->SetPos(50);
        slider->move(320, 150 + i * 26);
        // Both sliders share range, position and bitmaps, so their two pictures differ only by the
        // enabled state.
        slider->Enable(i == 0);
        shots.emplace_back(i == 0 ? "system_slider" : "system_slider_disabled", slider);
    }

    // Page buttons.
    const int pageButtons[][2] = {
        {kBmpButton, kBmpButtonDown}, {kBmpSelector, kBmpSelectorDown}, {kBmpPageMute, kBmpPageMuteOn}};
    const char* buttonTexts[] = {"SYNC", "Echo A", ""};
    for (int i = 0; i < 3; ++i) {
        // Each row shows one button kind, unchecked at x = 320 and checked at x = 400. The third
        // kind carries no text and is smaller, 30 by 22. Both states of a kind share one control
        // id.
        for (int checked = 0; checked < 2; ++checked) {
            auto* button = new CBitButton(&panel, 1064 + i);
            button->SetBitmaps(pageButtons[i][0], pageButtons[i][0], pageButtons[i][0], pageButtons[i][1],
                               pageButtons[i][1], pageButtons[i][1]);
            button->SetTextColors(colour::kText, Qt::white, Qt::white, colour::kValue);
            button->setText(QString::fromLatin1(buttonTexts[i]));
            button->SetCheck(checked);
            button->setGeometry(320 + checked * 80, 210 + i * 30, i == 2 ? 30 : 70, i == 2 ? 22 : 24);
            // Only the first kind is saved separately, once per state.
            if (i == 0) shots.emplace_back(checked ? "button_on" : "button_off", button);
        }
    }
    auto* disabled = new CBitButton(&panel, 1068);
    disabled->SetBitmaps(kBmpButton, kBmpButton, kBmpButton);
    disabled->SetDisabledBitmaps(kBmpButton, kBmpButtonDown);
    disabled->setText(QStringLiteral("Bypass"));
    disabled->setEnabled(false);
    disabled->setGeometry(480, 210, 70, 24);
    shots.emplace_back("button_disabled", disabled);

    auto* name = new CEnglishEdit(&panel, 2605);
    name->setText(QStringLiteral("Karaoke"));
    name->setGeometry(480, 240, 120, 22);
    shots.emplace_back("english_edit", name);

    // Meters at several readings.
    const int readings[] = {109, 110, 116, 160, 199, 200};
    for (int i = 0; i < 6; ++i) {
        auto* lamp = new CSLamp(&panel);
        lamp->setGeometry(20 + i * 22, 190, 14, 151);
        // Called after setGeometry, so the lamp already has its final 14 by 151 size when the
        // segments are laid out.
        lamp->LayoutSegments();
        lamp->SetLevel(readings[i]);
        lamp->SetLimit(i == 5 ? 150 : 255);
        if (i == 4) shots.emplace_back("lamp_199", lamp);
        if (i == 5) shots.emplace_back("lamp_200_limit", lamp);
    }

    // All children exist by now and are shown together with the panel; one added to a visible
    // parent would need its own show(). Running the event loop once delivers the queued events
    // before the grabs.
    panel.show();
    QApplication::processEvents();

    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The ratio goes into the name as it is: 2 gives "@2x.png" and 1.5 gives "@1.5x.png".
    const QString suffix = QStringLiteral("@%1x.png").arg(panel.devicePixelRatioF());
    bool ok = panel.grab().save(out.filePath(QStringLiteral("gallery") + suffix));
    // The save stands left of &&, so that one failure doesn't stop the remaining pictures from
    // being written; the exit code still reports it. The folder is not created here, so it must
    // exist.
    for (const auto& [shotName, widget] : shots) ok = widget->grab().save(out.filePath(shotName + suffix)) && ok;
    return ok ? 0 : 1;
}
