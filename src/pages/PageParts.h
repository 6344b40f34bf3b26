// SPDX-License-Identifier: GPL-3.0-or-later
// The groups of controls the channel pages are built from, each with the
// one way a page handles a change: read the new code from the control that
// moved, mirror it into the twin control of the same parameter, store it in
// the image (or through the bound filter section), redraw the graph where
// the curve depends on it. Nothing is sent: the change detector finds the
// stored byte.
//
// Every group reaches its record through a function, so that a page that
// switches channel only changes what the function returns, and loads its
// controls again with Load().
#pragma once

#include <QComboBox>
#include <QObject>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/CFStatic.h"
#include "controls/Edit_Static.h"
#include "controls/EnglishEdit.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "fields/field_table.h"
#include "model/codes.h"
#include "model/model.h"
#include "pages/BiText.h"
#include "response/filter.h"

namespace t6::pages {

// A control's id, by which tests and the page find it among the page's
// direct children.
void TagControl(QWidget* control, int id);
// A caption or title in the page's text colour.
controls::CFontStatic* MakeCaption(QWidget* page, int id, QRect where);

// A parameter as a code: where the page loads it from and stores it to.
struct Field {
    std::function<int()> load;
    std::function<void(int)> store;
};
Field ByteField(std::function<std::uint8_t&()> byte);
// The high nibble of a byte; the low nibble is kept.
Field HighNibbleField(std::function<std::uint8_t&()> byte);
std::uint8_t WithHighNibble(std::uint8_t byte, int nibble);
// The low nibble of a byte; the high nibble is kept.
Field LowNibbleField(std::function<std::uint8_t&()> byte);
std::uint8_t WithLowNibble(std::uint8_t byte, int nibble);
// A 16-bit value the unit keeps as `factor` times the code on its control
// (delays, the reverb time). Loading drops the remainder of a value that is
// no multiple of the factor; storing writes code * factor, whole under the
// link lock, so such a value is rewritten only when the user moves its
// control.
Field U16Field(std::function<U16le&()> value, int factor = 1);

// The form of the field a value row edits, from the field table by the
// field's name ("echoA.delay"): the slider's range, the factor between the
// stored value and the slider's code, and the label's text. A page that
// shows one of several records alike (echo A or B, either microphone) names
// the first; the table describes them alike.
const FieldForm& FormOf(std::string_view fieldName);

// Where the channel pages put what they share: the EQ graph and its strips
// on the left, a row of five push buttons across the top right (SYNC, left,
// right, EQ reset, EQ bypass) and two columns of groups below them.
namespace layout {
inline constexpr int kRight = 664;
inline constexpr int kColumnPitch = 232;
inline constexpr int kButtonPitch = 92;
inline constexpr QPoint kButtonsAt{kRight, 6};
inline constexpr QRect kEqGraph{5, 244, 645, 282};
inline constexpr QRect kBandScroll{60, 218, 568, 22};
// Push button `slot` (0..4) of the row.
QRect ButtonSlot(int slot);
}  // namespace layout

// A horizontal slider of the pages (channel 142/155, thumb 141).
void SkinPageSlider(controls::CBitmapSlider& slider, int min, int max);
// A push button of the pages (pictures 152 released, 154 pressed).
void SkinPageButton(controls::CBitButton& button);
// A mute button of the pages (pictures 161 sounding, 160 muted).
void SkinMuteButton(controls::CBitButton& button);
// A selector of the effect page (pictures 158, 157 selected).
void SkinSelectorButton(controls::CBitButton& button);

// A drop-down list whose index is the stored code: the exciters' amount
// and timbre, the microphone's feedback suppression.
class CCodeList : public QObject {
public:
    CCodeList(QWidget* page, int id, QRect where, std::span<const std::string_view> items, Field field);

    void Load();
    QComboBox* List() const { return m_list; }

private:
    QComboBox* m_list;
    Field m_field;
};

// A button that shows a flag byte (pressed when non-zero) and toggles it
// 0 <-> 1 when clicked: EQ bypass, the mutes. `onToggled` redraws what
// depends on the flag (the graph's bypass banner).
class CFlagButton : public QObject {
public:
    enum class Skin { Push, Mute };
    CFlagButton(QWidget* page, int id, QRect where, Skin skin, std::function<std::uint8_t&()> flag,
                std::function<void()> onToggled = {});

    void Load();
    controls::CBitButton* Button() const { return m_button; }

private:
    controls::CBitButton* m_button;
    std::function<std::uint8_t&()> m_flag;
    std::function<void()> m_onToggled;
};

// Buttons of which the one of the field's code shows pressed: the effect
// selectors, the output modes. Pressing the button already shown does
// nothing; pressing another stores its code, presses it, releases the rest
// and reports the new choice.
class CChoiceButtons : public QObject {
public:
    struct Choice {
        int id;
        int code;
        BiText text;
    };
    using Skin = void (*)(controls::CBitButton&);
    // Button i at first.translated(step * i).
    CChoiceButtons(QWidget* page, std::span<const Choice> choices, QRect first, QPoint step, Field field,
                   std::function<void(int code)> onChosen, Skin skin = SkinPageButton);

    // The button of the field's code pressed, the others released.
    void Load();
    void UpdateTexts();
    void SetEnabled(bool enabled);

    int Count() const { return int(m_buttons.size()); }
    controls::CBitButton* Button(int i) const { return m_buttons[std::size_t(i)]; }

private:
    void Choose(int code);

    std::vector<Choice> m_choices;
    std::vector<controls::CBitButton*> m_buttons;
    Field m_field;
    std::function<void(int)> m_onChosen;
};

// Caption, slider and value label of one coded parameter. A QObject of its
// own kind, so that a page's rows can be found among its children.
class CValueRow : public QObject {
    Q_OBJECT

public:
    struct Ids {
        int caption, slider, value;
    };
    // The caption above the slider, the value label right of it; the slider
    // moves over the form's codes (stored / factor).
    CValueRow(QWidget* page, Ids ids, QPoint topLeft, const FieldForm& form, Field field);

    void Load();
    void SetCaption(const QString& text) { m_caption->SetText(text); }
    void SetEnabled(bool enabled);

    controls::CFontStatic* Caption() const { return m_caption; }
    controls::CBitmapSlider* Slider() const { return m_slider; }
    controls::CEdit_Static* Value() const { return m_value; }

    static constexpr int kHeight = 38;

private:
    void OnSlider();

    controls::CFontStatic* m_caption;
    controls::CBitmapSlider* m_slider;
    controls::CEdit_Static* m_value;
    Field m_field;
};

// A frequency code 0..361 shown in an edit ("Hz") and on a slider. The code
// is two bytes: it is stored as one whole write (controls/ImageWrite.h).
class CFreqPair : public QObject {
public:
    CFreqPair(QWidget* page, int editId, int sliderId, QRect edit, QPoint slider, std::function<void(int)> store);

    void Show(int code);
    void SetEnabled(bool enabled);
    controls::CNumEdit* Edit() const { return m_edit; }
    controls::CBitmapSlider* Slider() const { return m_slider; }

private:
    controls::CNumEdit* m_edit;
    controls::CBitmapSlider* m_slider;
    std::function<void(int)> m_store;
};

// One crossover side on one row: title, slope list, frequency edit and
// slider. Bound to a filter section, it writes through the section and
// redraws the graph with the side highlighted; bound to a bare record
// (the main music high-pass), it writes the record.
class CCrossoverGroup : public QObject {
public:
    struct Ids {
        int title, slope, edit, slider;
    };
    CCrossoverGroup(QWidget* page, Ids ids, QPoint topLeft, BiText title);

    // `section` may return null: the record is then written directly.
    void Bind(std::function<CrossoverRecord&()> record, std::function<CFilter*()> section, controls::CFStatic* graph,
              int item);
    void Load();
    // The frequency controls from the record (after a marker drag).
    void LoadFrequency();
    void UpdateTexts();
    void SetEnabled(bool enabled);

    CFreqPair& Frequency() { return *m_frequency; }
    controls::CFontStatic* Title() const { return m_title; }

    static constexpr int kHeight = 28;

private:
    void StoreFrequency(int code);
    void StoreSlope(int slope);

    controls::CFontStatic* m_title;
    QComboBox* m_slope;
    CFreqPair* m_frequency;
    BiText m_titleText;
    std::function<CrossoverRecord&()> m_record;
    std::function<CFilter*()> m_section;
    controls::CFStatic* m_graph = nullptr;
    int m_item = -1;
};

// A column of value rows under an optional title: a noise gate, a
// compressor or limiter, the dynamics of a dynamic-EQ band.
class CValueColumn : public QObject {
public:
    struct Row {
        CValueRow::Ids ids;
        BiText caption;
        FieldForm form;
        Field field;
    };
    // With titleId 0 there is no title and the rows start at topLeft.
    CValueColumn(QWidget* page, int titleId, BiText title, QPoint topLeft, std::vector<Row> rows);

    void Load();
    void UpdateTexts();
    int RowCount() const { return int(m_rows.size()); }
    CValueRow& At(int i) { return *m_rows[std::size_t(i)]; }
    controls::CFontStatic* Title() const { return m_title; }

    static constexpr int kTitleHeight = 20;

private:
    controls::CFontStatic* m_title = nullptr;
    BiText m_titleText;
    std::vector<BiText> m_captions;
    std::vector<CValueRow*> m_rows;
};

// The four dynamics bytes of a compressor, a limiter or a dynamic-EQ band
// in their order: 0 threshold, 1 attack, 2 release, 3 ratio.
using DynamicsBytes = std::function<std::uint8_t&(int which)>;
DynamicsBytes CompressorBytes(std::function<CompressorRecord&()> record);
// Bytes 5..8 of a dynamic-EQ band: its threshold, attack, release, ratio.
DynamicsBytes DynEqBytes(std::function<DynEqBand&()> record);

// Captions the channel pages share: the noise gate's title and rows, a
// compressor's or limiter's rows (also a dynamic-EQ band's dynamics).
inline constexpr BiText kNoiseGateTitle{"噪声门", "NoiseGate"};
inline constexpr std::array<BiText, 3> kNoiseGateCaptions{{
    {"启动电平", "Threshold"},
    {"启动时间", "Attack Time"},
    {"释放时间", "Release Time"},
}};
inline constexpr std::array<BiText, 4> kCompressorCaptions{{
    {"压限启动电平", "Limit Level"},
    {"压限启动时间(Atk)", "Attack Time(Atk)"},
    {"压限释放时间", "Release Time"},
    {"压缩比例", "Ratio"},
}};

// The noise gate's rows: threshold, attack, release, in the forms of the
// gate named `record` ("musicLeft.noiseGate").
std::vector<CValueColumn::Row> NoiseGateRows(const std::array<CValueRow::Ids, 3>& ids,
                                             const std::array<BiText, 3>& captions, std::string_view record,
                                             std::function<NoiseGateRecord&()> gate);
// A compressor's rows: threshold, attack, release, ratio, in the forms of
// the record named `record`: a compressor ("musicLeft.compressor", code - 22
// dBV), a limiter ("outputSets[0].channels[0].limiter", code - 22 dB) or a
// dynamic-EQ band ("musicLeft.dynBands[0]", code - 48 dBV).
std::vector<CValueColumn::Row> CompressorRows(const std::array<CValueRow::Ids, 4>& ids,
                                              const std::array<BiText, 4>& captions, std::string_view record,
                                              DynamicsBytes bytes);

// The noise gate and the compressor of a channel page in two columns, each
// with its title.
class CDynamicsGroup : public QObject {
public:
    struct Ids {
        int gateTitle;
        std::array<CValueRow::Ids, 3> gate;
        int compressorTitle;
        std::array<CValueRow::Ids, 4> compressor;
    };
    struct Texts {
        BiText gateTitle;
        std::array<BiText, 3> gate;
        BiText compressorTitle;
        std::array<BiText, 4> compressor;
    };
    // The shared captions under the page's compressor title.
    static constexpr Texts StandardTexts(BiText compressorTitle) {
        return {kNoiseGateTitle, kNoiseGateCaptions, compressorTitle, kCompressorCaptions};
    }
    CDynamicsGroup(QWidget* page, const Ids& ids, QPoint topLeft, int columnPitch, const Texts& texts,
                   std::function<NoiseGateRecord&()> gate, std::function<CompressorRecord&()> compressor);

    void Load();
    void UpdateTexts();

    CValueRow& Gate(int i) { return m_gate->At(i); }
    CValueRow& Compressor(int i) { return m_compressor->At(i); }

private:
    CValueColumn* m_gate;
    CValueColumn* m_compressor;
};

// A bass or treble exciter: title, frequency edit and slider, harmonic
// amount list and timbre list (both "0" .. "9").
class CExciterGroup : public QObject {
public:
    struct Ids {
        int title, freqCaption, slider, edit, amountCaption, amount, timbreCaption, timbre;
    };
    struct Texts {
        BiText title;
        BiText amountEasy;  // the amount caption in easy mode
    };
    static constexpr Texts kBassTexts{{"低音激励", "Low Exciter"}, {"低音激励等级", "Low Exciter"}};
    static constexpr Texts kTrebleTexts{{"高音激励", "High Exciter"}, {"高音激励等级", "High Exciter"}};
    CExciterGroup(QWidget* page, const Ids& ids, QPoint topLeft, const Texts& texts,
                  std::function<ExciterRecord&()> record);

    void Load();
    // Texts in the current language; the amount caption by the mode.
    void UpdateTexts(bool fullMode);
    // Frequency and timbre follow the mode; the amount stays enabled. Where
    // the frequency slider stays enabled in easy mode (the microphone page),
    // `sliderFollowsMode` is false: a drag still updates the disabled edit.
    void SetFullMode(bool fullMode, bool sliderFollowsMode = true);

    CFreqPair& Frequency() { return *m_frequency; }

private:
    controls::CFontStatic* m_title;
    controls::CFontStatic* m_freqCaption;
    controls::CFontStatic* m_amountCaption;
    controls::CFontStatic* m_timbreCaption;
    CFreqPair* m_frequency;
    CCodeList* m_amount;
    CCodeList* m_timbre;
    Texts m_texts;
    std::function<ExciterRecord&()> m_record;
};

// The bass and the treble exciter of a channel, side by side.
class CExciterPair : public QObject {
public:
    CExciterPair(QWidget* page, const CExciterGroup::Ids& bassIds, const CExciterGroup::Ids& trebleIds, QPoint topLeft,
                 int columnPitch, std::function<ExciterRecord&()> bass, std::function<ExciterRecord&()> treble);

    void Load();
    void UpdateTexts(bool fullMode);
    // As CExciterGroup::SetFullMode, for both.
    void SetFullMode(bool fullMode, bool sliderFollowsMode = true);

    CExciterGroup& Bass() { return *m_bass; }
    CExciterGroup& Treble() { return *m_treble; }

private:
    CExciterGroup* m_bass;
    CExciterGroup* m_treble;
};

// The SYNC, left and right buttons of a linked channel pair and the rules
// that tie them to the link flag and the page's channel variable.
class CChannelPair : public QObject {
public:
    struct Config {
        std::function<std::uint8_t&()> linkFlag;
        int* channel;  // the page's EqChannel variable
        EqChannel left, right;
        // On unlinking: the right channel becomes a copy of the left in the
        // image (UnlinkMusic, UnlinkMic, UnlinkOutputPair of the right channel).
        std::function<void()> copyLeftToRight;
        // Runs after every SYNC toggle, still under the link lock (the
        // output pages reload then); may be empty.
        std::function<void()> afterSync = {};
    };
    struct Ids {
        int sync, left, right;
    };
    // Runs when the page must follow a channel change: re-bind its strips
    // on `channel` (highlight cleared) and reload itself.
    using SwitchHandler = std::function<void(EqChannel channel)>;

    CChannelPair(QWidget* page, Ids ids, QPoint topLeft, int pitch, Config config, SwitchHandler onSwitch);

    // The output page serves three pairs with one set of buttons: the pair
    // of the tab shown.
    void Configure(Config config) { m_config = std::move(config); }
    bool Linked() const { return m_config.linkFlag() != 0; }
    // The SYNC button: the flag toggled under the link lock, then Select(-1).
    void ToggleSync();
    // 0/1 of the pair (left / right) or -1 after the flag changed.
    void Select(EqChannel channel);
    // A reload that finds the flag set while the right channel is shown (the
    // flag came from the unit or a file) moves the page to the left channel
    // at once, so that controls, strips and graph show the one edited
    // channel; true when it did. The caller re-binds its strips.
    bool FollowLink();
    // The buttons from the flag and the channel (a reload).
    void Load();
    // SYNC's text and the two channel names in the current language.
    void UpdateTexts(BiText left, BiText right);
    // Whether the page lets the left and right buttons take input at all
    // (the dynamic EQ page only in full mode). They are enabled only while
    // this holds and the link is clear: a channel button clicked while
    // linked would show one channel on the graph and edit the other.
    void SetChannelsAllowed(bool allowed);

    controls::CBitButton* Sync() const { return m_sync; }
    controls::CBitButton* Left() const { return m_left; }
    controls::CBitButton* Right() const { return m_right; }

private:
    void EnableChannels();

    controls::CBitButton* m_sync;
    controls::CBitButton* m_left;
    controls::CBitButton* m_right;
    Config m_config;
    SwitchHandler m_onSwitch;
    bool m_channelsAllowed = true;
};

// --- the fixed parts of a page, declared as tables ---------------------------

// A push button of the pages (SkinPageButton) at `where`.
controls::CBitButton* MakePushButton(QWidget* page, int id, QRect where);
// A one-line text edit of the pages (a mode name, a password), its control id
// and longest text set.
controls::CEnglishEdit* MakeTextEdit(QWidget* page, int id, QRect where, int maxLength);

// Captions, push buttons and titled group frames by id, place and text: the
// page declares them in one table and they are re-texted together. Frames
// lie below every other control of the page.
class CTextParts : public QObject {
public:
    enum class Kind { Caption, Button, Frame };
    struct Part {
        Kind kind;
        int id;
        QRect where;
        BiText text;
    };
    CTextParts(QWidget* page, std::span<const Part> parts);

    void UpdateTexts();
    // The button of that id; null for other ids.
    controls::CBitButton* Button(int id) const;

private:
    std::vector<Part> m_parts;
    std::vector<QWidget*> m_widgets;
};

// Drop-down lists under one another, each right of its caption: a list's
// index is its field's code (CCodeList).
class CListColumn : public QObject {
public:
    struct Row {
        int captionId, listId;
        BiText caption;
        std::span<const std::string_view> items;
        Field field;
    };
    struct Layout {
        int captionWidth, listWidth, pitch;
    };
    CListColumn(QWidget* page, QPoint topLeft, Layout layout, std::vector<Row> rows);

    void Load();
    void UpdateTexts();
    QComboBox* List(int i) const { return m_lists[std::size_t(i)]->List(); }

private:
    std::vector<BiText> m_captionTexts;
    std::vector<controls::CFontStatic*> m_captions;
    std::vector<CCodeList*> m_lists;
};

}  // namespace t6::pages
