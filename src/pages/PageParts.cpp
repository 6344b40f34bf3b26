// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageParts.h"

#include <QGroupBox>

#include <algorithm>
#include <cassert>
#include <mutex>
#include <string>

#include "controls/Bitmaps.h"
#include "controls/DropList.h"
#include "controls/ImageWrite.h"
#include "protocol/link_lock.h"

namespace t6::pages {

using controls::CBitButton;
using controls::CBitmapSlider;
using controls::CEdit_Static;
using controls::CFontStatic;
using controls::CNumEdit;

namespace {

constexpr int kControlPixels = 12;
constexpr int kListHeight = 22;
constexpr int kEditHeight = 20;
constexpr int kSliderWidth = 160;  // the channel bitmap 142
// Shared by captions and rows: slider 160, gap 4 and value 60 add up to 224.
constexpr int kColumnWidth = 224;
const QColor kButtonText(Qt::white);

// Starts from the widget's own font, so only the size differs from the page.
QFont ControlFont(const QWidget* w) {
    QFont font = w->font();
    font.setPixelSize(kControlPixels);
    return font;
}

// The list is returned empty; the caller fills it, and the order of the items gives the codes,
// since the index is what gets stored.
QComboBox* MakeList(QWidget* page, int id, QRect where, int pixelSize = kControlPixels) {
    auto* list = new controls::CDropList(page, pixelSize);
    TagControl(list, id);
    list->setGeometry(where);
    return list;
}

void Fill(QComboBox& list, std::span<const std::string_view> items) {
    // A string_view need not end in a zero byte, so its length is passed along.
    for (std::string_view item : items) list.addItem(QString::fromUtf8(item.data(), int(item.size())));
}

// Codes shown as "0" .. "9".
constexpr std::array<std::string_view, 10> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

}  // namespace

// The id becomes the object name as decimal text, 1292 as "1292", so QObject::findChild can find
// the control by it.
void TagControl(QWidget* control, int id) { control->setObjectName(QString::number(id)); }

// The colour is copied from the page's palette here, so the page must have set its palette
// beforehand. The text stays empty until an UpdateTexts sets it.
CFontStatic* MakeCaption(QWidget* page, int id, QRect where) {
    auto* label = new CFontStatic(page);
    TagControl(label, id);
    label->SetTextColor(page->palette().color(QPalette::WindowText));
    label->setGeometry(where);
    return label;
}

// `byte` is called anew on each load and store, so a field whose function follows the channel
// shown needs no re-binding. Only the low eight bits of a code are stored: 256 would become 0.
Field ByteField(std::function<std::uint8_t&()> byte) {
    return {[byte] { return int(byte()); }, [byte](int code) { byte() = std::uint8_t(code); }};
}

// Replaces bits 4 to 7 and keeps the rest: byte 0x35 with nibble 0xA gives 0xA5. Higher bits of
// the nibble are dropped, so 0x13 counts as 3.
std::uint8_t WithHighNibble(std::uint8_t byte, int nibble) {
    return std::uint8_t(((nibble & 0x0F) << 4) | (byte & 0x0F));
}

// The store reads the current byte first, so the setting in the low nibble survives a change of
// the high one.
Field HighNibbleField(std::function<std::uint8_t&()> byte) {
    return {[byte] { return int(byte() >> 4); }, [byte](int code) { byte() = WithHighNibble(byte(), code); }};
}

// The mirror of WithHighNibble: byte 0x35 with nibble 0xA gives 0x3A.
std::uint8_t WithLowNibble(std::uint8_t byte, int nibble) { return std::uint8_t((byte & 0xF0) | (nibble & 0x0F)); }

// Two fields, one per nibble, can share a byte, since each store puts back the other's half as it
// finds it.
Field LowNibbleField(std::function<std::uint8_t&()> byte) {
    return {[byte] { return int(byte() & 0x0F); }, [byte](int code) { byte() = WithLowNibble(byte(), code); }};
}

// The control works in steps of `factor`, which must not be 0. With factor 100, code 5 stores 500,
// and a stored 550 loads as code 5; loading does not round the stored value, only a store replaces
// it.
Field U16Field(std::function<U16le&()> value, int factor) {
    return {[value, factor] { return value().get() / factor; },
            [value, factor](int code) {
                // Clamped before the narrowing, which would otherwise wrap: code 700 with factor
                // 100 is 70000 and stores 65535, not 4464.
                const auto stored = std::uint16_t(std::clamp(code * factor, 0, 0xFFFF));
                // The value spans two bytes, so it is set inside WriteWhole, while ByteField
                // writes its single byte directly.
                controls::WriteWhole([&] { value().set(stored); });
            }};
}

QRect layout::ButtonSlot(int slot) {
    // Each button is 6 pixels narrower than the pitch, which leaves the gap to the next slot.
    return QRect(kButtonsAt + QPoint(kButtonPitch * slot, 0), QSize(kButtonPitch - 6, 26));
}

// `min` and `max` are codes as stored, not the values shown beside the slider.
void SkinPageSlider(CBitmapSlider& slider, int min, int max) {
    slider.SetBitmapChannel(controls::kBmpSystemChannel, controls::kBmpSystemChannelActive);
    slider.SetBitmapThumb(controls::kBmpSystemThumb, 0);
    slider.SetRange(min, max);
}

namespace {

// Two bitmaps cover all states, and a disabled button keeps the same pair, so its check stays
// visible.
void SkinButton(CBitButton& button, int released, int pressed) {
    button.SetBitmaps(released, released, pressed, pressed, pressed, pressed);
    button.SetDisabledBitmaps(released, pressed);
    button.SetTextColors(kButtonText, kButtonText, kButtonText);
}

}  // namespace

void SkinPageButton(CBitButton& button) { SkinButton(button, controls::kBmpButton, controls::kBmpButtonDown); }

void SkinMuteButton(CBitButton& button) { SkinButton(button, controls::kBmpPageMute, controls::kBmpPageMuteOn); }

void SkinSelectorButton(CBitButton& button) { SkinButton(button, controls::kBmpSelector, controls::kBmpSelectorDown); }

// ------------------------------------------------------------ code list ----

CCodeList::CCodeList(QWidget* page, int id, QRect where, std::span<const std::string_view> items, Field field)
    : QObject(page), m_list(MakeList(page, id, where)), m_field(std::move(field)) {
    // Filled before Load can run, because Load limits the code by the number of items.
    Fill(*m_list, items);
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex in Load does
    // not write back to the field.
    connect(m_list, &QComboBox::activated, this, [this](int code) { m_field.store(code); });
}

// A code past the end shows the last item, for example code 12 in a list of ten shows index 9. The
// stored code itself stays as it was until the user chooses.
void CCodeList::Load() { m_list->setCurrentIndex(std::min(m_field.load(), m_list->count() - 1)); }

// ---------------------------------------------------------- flag button ----

CFlagButton::CFlagButton(QWidget* page, int id, QRect where, Skin skin, std::function<std::uint8_t&()> flag,
                         std::function<void()> onToggled)
    : QObject(page), m_button(new CBitButton(page, id)), m_flag(std::move(flag)), m_onToggled(std::move(onToggled)) {
    TagControl(m_button, id);
    if (skin == Skin::Mute)
        SkinMuteButton(*m_button);
    else
        SkinPageButton(*m_button);
    m_button->setGeometry(where);
    // Any value but 0 counts as on, so a click turns 2 into 0, and 0 into 1. The flag is changed
    // before m_onToggled runs, which lets the callback act on the new state.
    connect(m_button, &CBitButton::clicked, this, [this] {
        std::uint8_t& flag = m_flag();
        flag = flag ? 0 : 1;
        if (m_onToggled) m_onToggled();
        // Read through the reference after the callback, so the button shows what that byte holds
        // by then.
        m_button->SetCheck(flag);
    });
}

// Reduces any non-zero flag to a check of 1 without altering the stored byte.
void CFlagButton::Load() { m_button->SetCheck(m_flag() ? 1 : 0); }

// ------------------------------------------------------- choice buttons ----

CChoiceButtons::CChoiceButtons(QWidget* page, std::span<const Choice> choices, QRect first, QPoint step, Field field,
                               std::function<void(int)> onChosen, Skin skin)
    : QObject(page),
      m_choices(choices.begin(), choices.end()),
      m_field(std::move(field)),
      m_onChosen(std::move(onChosen)) {
    // m_buttons grows in step with m_choices; Load and UpdateTexts pair the two by index.
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        auto* button = new CBitButton(page, m_choices[i].id);
        TagControl(button, m_choices[i].id);
        skin(*button);
        // `step` may point along a row or down a column: with step (50, 0), button 2 stands 100
        // pixels to the right of the first.
        button->setGeometry(first.translated(step * int(i)));
        // Copied so that the handler holds the code itself and not the loop's index.
        const int code = m_choices[i].code;
        connect(button, &CBitButton::clicked, this, [this, code] { Choose(code); });
        m_buttons.push_back(button);
    }
    // The texts are set here already, so the buttons are readable before the page's own
    // UpdateTexts.
    UpdateTexts();
}

// Choosing the code already stored does nothing, so m_onChosen runs only on a change. It runs
// after the store and the new checks, and may be empty.
void CChoiceButtons::Choose(int code) {
    if (code == m_field.load()) return;
    m_field.store(code);
    Load();
    if (m_onChosen) m_onChosen(code);
}

// Checks the button whose code equals the stored one; a code that no choice has leaves them all
// unchecked.
void CChoiceButtons::Load() {
    const int shown = m_field.load();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->SetCheck(m_choices[i].code == shown);
}

void CChoiceButtons::UpdateTexts() {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->setText(Pick(m_choices[i].text));
}

void CChoiceButtons::SetEnabled(bool enabled) {
    for (CBitButton* button : m_buttons) button->setEnabled(enabled);
}

// ------------------------------------------------------------ value row ----

const FieldForm& FormOf(std::string_view fieldName) {
    const FieldInfo* field = FindField(fieldName);
    assert(field && "a value row names a field of the table");
    static const FieldForm kNone{};
    return field ? field->form : kNone;
}

CValueRow::CValueRow(QWidget* page, Ids ids, QPoint topLeft, const FieldForm& form, Field field)
    : QObject(page),
      m_caption(MakeCaption(page, ids.caption, QRect(topLeft, QSize(kColumnWidth, 16)))),
      m_slider(new CBitmapSlider(page, ids.slider)),
      m_value(new CEdit_Static(page)),
      m_field(std::move(field)) {
    TagControl(m_slider, ids.slider);
    // The form's limits are in shown units and the slider runs in codes, so both are divided by
    // the factor: a maximum of 100 with factor 10 ends the slider at code 10. The cast cuts off
    // any fraction.
    SkinPageSlider(*m_slider, int(form.minimum / form.factor), int(form.maximum / form.factor));
    m_slider->move(topLeft + QPoint(0, 17));
    TagControl(m_value, ids.value);
    m_value->SetForm(form);
    m_value->SetTextColor(page->palette().color(QPalette::WindowText));
    m_value->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_value->setGeometry(QRect(topLeft + QPoint(kSliderWidth + 4, 17), QSize(kColumnWidth - kSliderWidth - 4, 20)));
    controls::OnEveryMove(m_slider, this, [this] { OnSlider(); });
}

// The value beside the slider is updated from the same code that is stored, with no reload of the
// field.
void CValueRow::OnSlider() {
    const int code = m_slider->GetPos();
    m_value->SetValue(code);
    m_field.store(code);
}

// Reads the field once and gives slider and value the same code.
void CValueRow::Load() {
    const int code = m_field.load();
    m_slider->SetPos(code);
    m_value->SetValue(code);
}

void CValueRow::SetEnabled(bool enabled) {
    m_slider->setEnabled(enabled);
    m_value->setEnabled(enabled);
}

// ------------------------------------------------------------ frequency ----

CFreqPair::CFreqPair(QWidget* page, int editId, int sliderId, QRect edit, QPoint slider, std::function<void(int)> store)
    : QObject(page),
      m_edit(new CNumEdit(page, editId)),
      m_slider(new CBitmapSlider(page, sliderId)),
      m_store(std::move(store)) {
    TagControl(m_edit, editId);
    m_edit->SetType(controls::NumEditType::EqFreq, QStringLiteral("Hz"));
    m_edit->SetRange(kFreqCodeMin, kFreqCodeMax);
    m_edit->setFont(ControlFont(page));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setGeometry(edit);
    TagControl(m_slider, sliderId);
    SkinPageSlider(*m_slider, kFreqCodeMin, kFreqCodeMax);
    m_slider->move(slider);
    // Edit and slider are two views of one code. Whichever the user changes sets the other first,
    // then hands the code to m_store inside WriteWhole, because a frequency code takes more than
    // one byte.
    connect(m_edit, &CNumEdit::edited, this, [this] {
        const int code = m_edit->GetCode();
        m_slider->SetPos(code);
        controls::WriteWhole([&] { m_store(code); });
    });
    controls::OnEveryMove(m_slider, this, [this] {
        const int code = m_slider->GetPos();
        m_edit->SetCode(code);
        controls::WriteWhole([&] { m_store(code); });
    });
}

// Shows a code without calling m_store. The edit is given the code as it is, while the slider
// stops at the nearer end of its range if the code lies outside.
void CFreqPair::Show(int code) {
    m_edit->ShowStoredCode(code);
    m_slider->SetPos(std::clamp(code, m_slider->Min(), m_slider->Max()));
}

void CFreqPair::SetEnabled(bool enabled) {
    m_edit->setEnabled(enabled);
    m_slider->setEnabled(enabled);
}

// ------------------------------------------------------------ crossover ----

CCrossoverGroup::CCrossoverGroup(QWidget* page, Ids ids, QPoint topLeft, BiText title)
    : QObject(page),
      m_title(MakeCaption(page, ids.title, QRect(topLeft + QPoint(0, 1), QSize(108, 20)))),
      // The longest slope names need a size less than the other lists'.
      m_slope(MakeList(page, ids.slope, QRect(topLeft + QPoint(110, 0), QSize(124, kListHeight)), kControlPixels - 1)),
      m_frequency(new CFreqPair(page, ids.edit, ids.slider, QRect(topLeft + QPoint(238, 1), QSize(56, kEditHeight)),
                                topLeft + QPoint(298, 1), [this](int code) { StoreFrequency(code); })),
      m_titleText(title) {
    // The index in kSlopeNames is the slope byte stored in the record, so the order of the names
    // is part of the data format.
    Fill(*m_slope, kSlopeNames);
    connect(m_slope, &QComboBox::activated, this, [this](int slope) { StoreSlope(slope); });
}

// Must be called before the first Load or edit, since both call `record`. `section` may be empty
// and `graph` null, as for the main music high-pass, which is a plain record; `item` is then
// unused. The group keeps `graph` as a plain pointer and does not own it.
void CCrossoverGroup::Bind(std::function<CrossoverRecord&()> record, std::function<CFilter*()> section,
                           controls::CFStatic* graph, int item) {
    m_record = std::move(record);
    m_section = std::move(section);
    m_graph = graph;
    m_item = item;
}

void CCrossoverGroup::StoreFrequency(int code) {
    // Asked at each edit, so the filter can change with the channel shown. Both an empty function
    // and a null result lead to the plain record.
    CFilter* section = m_section ? m_section() : nullptr;
    if (!section) {
        m_record().freqCode.set(std::uint16_t(code));
        return;
    }
    // With a filter section the code goes through its setter instead of into the record here, and
    // the graph is redrawn afterwards so that it shows the new curve.
    section->SetXoverFreqCode(code);
    if (m_graph) m_graph->Redraw(m_item);
}

// Takes the same two ways as StoreFrequency: through the section with a redraw, or straight into
// the record.
void CCrossoverGroup::StoreSlope(int slope) {
    CFilter* section = m_section ? m_section() : nullptr;
    if (!section) {
        m_record().slope = std::uint8_t(slope);
        return;
    }
    section->SetXoverSlope(slope);
    if (m_graph) m_graph->Redraw(m_item);
}

void CCrossoverGroup::Load() {
    // A slope beyond the list shows the last name; the record keeps its byte.
    m_slope->setCurrentIndex(std::min<int>(m_record().slope, m_slope->count() - 1));
    LoadFrequency();
}

// Kept apart from Load so that the frequency can be refreshed without touching the slope list.
void CCrossoverGroup::LoadFrequency() { m_frequency->Show(m_record().freqCode.get()); }

void CCrossoverGroup::UpdateTexts() { m_title->SetText(Pick(m_titleText)); }

void CCrossoverGroup::SetEnabled(bool enabled) {
    m_slope->setEnabled(enabled);
    m_frequency->SetEnabled(enabled);
}

// ------------------------------------------------------------- dynamics ----

CValueColumn::CValueColumn(QWidget* page, int titleId, BiText title, QPoint topLeft, std::vector<Row> rows)
    : QObject(page), m_titleText(title) {
    // Id 0 means a column without a title: the rows then start at topLeft itself instead of
    // kTitleHeight below it, and UpdateTexts finds no title to set.
    if (titleId != 0) {
        m_title = MakeCaption(page, titleId, QRect(topLeft, QSize(kColumnWidth, 18)));
        topLeft += QPoint(0, kTitleHeight);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // Captions stay in both languages here, at the same index as their row, because a
        // CValueRow takes only finished text.
        m_captions.push_back(row.caption);
        m_rows.push_back(new CValueRow(page, row.ids, topLeft + QPoint(0, CValueRow::kHeight * int(i)), row.form,
                                       std::move(row.field)));
    }
}

void CValueColumn::Load() {
    for (CValueRow* row : m_rows) row->Load();
}

void CValueColumn::UpdateTexts() {
    if (m_title) m_title->SetText(Pick(m_titleText));
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i]->SetCaption(Pick(m_captions[i]));
}

namespace {

// Compressors and dynamic-EQ bands name their four dynamics bytes alike.
template <typename Record>
DynamicsBytes DynamicsBytesOf(std::function<Record&()> record) {
    return [record](int which) -> std::uint8_t& {
        Record& r = record();
        switch (which) {
            case 0: return r.threshold;
            case 1: return r.attack;
            case 2: return r.release;
            default: return r.ratio;
        }
    };
}

}  // namespace

DynamicsBytes CompressorBytes(std::function<CompressorRecord&()> record) { return DynamicsBytesOf(std::move(record)); }

DynamicsBytes DynEqBytes(std::function<DynEqBand&()> record) { return DynamicsBytesOf(std::move(record)); }

namespace {

// Joins the two into a table name: "musicLeft.noiseGate" and "attack" give
// "musicLeft.noiseGate.attack".
const FieldForm& MemberForm(std::string_view record, std::string_view member) {
    return FormOf(std::string(record) + "." + std::string(member));
}

}  // namespace

std::vector<CValueColumn::Row> NoiseGateRows(const std::array<CValueRow::Ids, 3>& ids,
                                             const std::array<BiText, 3>& captions, std::string_view record,
                                             std::function<NoiseGateRecord&()> gate) {
    // Must stay in the same order as `bytes` below, since row i takes its form from one and its
    // byte from the other: index 2 is release in both.
    constexpr std::array<std::string_view, 3> kMembers{"threshold", "attack", "release"};
    using Member = std::uint8_t NoiseGateRecord::*;
    const std::array<Member, 3> bytes{&NoiseGateRecord::threshold, &NoiseGateRecord::attack, &NoiseGateRecord::release};
    std::vector<CValueColumn::Row> rows;
    // Each row gets its own copy of `gate` and of the member pointer, so the fields remain usable
    // after this function returns.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        Member byte = bytes[i];
        rows.push_back({ids[i], captions[i], MemberForm(record, kMembers[i]),
                        ByteField([gate, byte]() -> std::uint8_t& { return gate().*byte; })});
    }
    return rows;
}

std::vector<CValueColumn::Row> CompressorRows(const std::array<CValueRow::Ids, 4>& ids,
                                              const std::array<BiText, 4>& captions, std::string_view record,
                                              DynamicsBytes bytes) {
    // In the order of DynamicsBytes.
    constexpr std::array<std::string_view, 4> kMembers{"threshold", "attack", "release", "ratio"};
    std::vector<CValueColumn::Row> rows;
    // Row i asks for bytes(i), so row 3 edits the ratio; `bytes` and i are copied into each field.
    for (int i = 0; i < 4; ++i) {
        rows.push_back({ids[std::size_t(i)], captions[std::size_t(i)], MemberForm(record, kMembers[std::size_t(i)]),
                        ByteField([bytes, i]() -> std::uint8_t& { return bytes(i); })});
    }
    return rows;
}

// `record` names for the forms are fixed to the left music channel, but the bytes come from `gate`
// and `compressor`. A page thus chooses which channel is edited through these functions alone.
CDynamicsGroup::CDynamicsGroup(QWidget* page, const Ids& ids, QPoint topLeft, int columnPitch, const Texts& texts,
                               std::function<NoiseGateRecord&()> gate, std::function<CompressorRecord&()> compressor)
    : QObject(page),
      // The music and microphone chains are described alike (one input chain in the table).
      m_gate(new CValueColumn(page, ids.gateTitle, texts.gateTitle, topLeft,
                              NoiseGateRows(ids.gate, texts.gate, "musicLeft.noiseGate", std::move(gate)))),
      m_compressor(new CValueColumn(page, ids.compressorTitle, texts.compressorTitle, topLeft + QPoint(columnPitch, 0),
                                    CompressorRows(ids.compressor, texts.compressor, "musicLeft.compressor",
                                                   CompressorBytes(std::move(compressor))))) {}

void CDynamicsGroup::Load() {
    m_gate->Load();
    m_compressor->Load();
}

void CDynamicsGroup::UpdateTexts() {
    m_gate->UpdateTexts();
    m_compressor->UpdateTexts();
}

// -------------------------------------------------------------- exciter ----

namespace {

constexpr BiText kFreqCaption{"频率", "Freq"};
constexpr BiText kHarmonicCaption{"谐波量", "Harmonic"};
constexpr BiText kTimbreCaption{"音品", "Timbre"};

}  // namespace

// The handlers made here capture `this` and call m_record only on a load or an edit, when
// construction is over; none may run earlier. Amount and timbre are digit lists, so their codes
// are 0 to 9.
CExciterGroup::CExciterGroup(QWidget* page, const Ids& ids, QPoint topLeft, const Texts& texts,
                             std::function<ExciterRecord&()> record)
    : QObject(page),
      m_title(MakeCaption(page, ids.title, QRect(topLeft, QSize(kColumnWidth, 18)))),
      m_freqCaption(MakeCaption(page, ids.freqCaption, QRect(topLeft + QPoint(0, 22), QSize(100, 20)))),
      m_amountCaption(MakeCaption(page, ids.amountCaption, QRect(topLeft + QPoint(0, 71), QSize(120, 20)))),
      m_timbreCaption(MakeCaption(page, ids.timbreCaption, QRect(topLeft + QPoint(0, 97), QSize(120, 20)))),
      m_frequency(new CFreqPair(page, ids.edit, ids.slider, QRect(topLeft + QPoint(104, 22), QSize(56, kEditHeight)),
                                topLeft + QPoint(0, 46),
                                [this](int code) { m_record().freqCode.set(std::uint16_t(code)); })),
      m_amount(new CCodeList(page, ids.amount, QRect(topLeft + QPoint(104, 70), QSize(56, kListHeight)), kDigits,
                             ByteField([this]() -> std::uint8_t& { return m_record().amount; }))),
      m_timbre(new CCodeList(page, ids.timbre, QRect(topLeft + QPoint(104, 96), QSize(56, kListHeight)), kDigits,
                             ByteField([this]() -> std::uint8_t& { return m_record().timbre; }))),
      m_texts(texts),
      m_record(std::move(record)) {}

// Updates the controls only; captions depend on the mode and are left to UpdateTexts.
void CExciterGroup::Load() {
    m_frequency->Show(m_record().freqCode.get());
    m_amount->Load();
    m_timbre->Load();
}

void CExciterGroup::UpdateTexts(bool fullMode) {
    m_title->SetText(Pick(m_texts.title));
    m_freqCaption->SetText(Pick(kFreqCaption));
    m_timbreCaption->SetText(Pick(kTimbreCaption));
    // The same control has two names: Harmonic in full mode, and the exciter's own easy-mode text
    // otherwise.
    m_amountCaption->SetText(Pick(fullMode ? kHarmonicCaption : m_texts.amountEasy));
}

void CExciterGroup::SetFullMode(bool fullMode, bool sliderFollowsMode) {
    m_frequency->Edit()->setEnabled(fullMode);
    // In easy mode the slider stays usable only if sliderFollowsMode is false; in full mode it is
    // enabled either way. The amount list is not touched, so it takes input in both modes.
    m_frequency->Slider()->setEnabled(fullMode || !sliderFollowsMode);
    m_timbre->List()->setEnabled(fullMode);
    // The amount's caption changes with the mode, so a switch has to set the texts again.
    UpdateTexts(fullMode);
}

// Both exciters share one layout, the treble standing columnPitch to the right, and each has its
// own record function and texts.
CExciterPair::CExciterPair(QWidget* page, const CExciterGroup::Ids& bassIds, const CExciterGroup::Ids& trebleIds,
                           QPoint topLeft, int columnPitch, std::function<ExciterRecord&()> bass,
                           std::function<ExciterRecord&()> treble)
    : QObject(page),
      m_bass(new CExciterGroup(page, bassIds, topLeft, CExciterGroup::kBassTexts, std::move(bass))),
      m_treble(new CExciterGroup(page, trebleIds, topLeft + QPoint(columnPitch, 0), CExciterGroup::kTrebleTexts,
                                 std::move(treble))) {}

void CExciterPair::Load() {
    m_bass->Load();
    m_treble->Load();
}

void CExciterPair::UpdateTexts(bool fullMode) {
    m_bass->UpdateTexts(fullMode);
    m_treble->UpdateTexts(fullMode);
}

// The same slider rule applies to both, so bass and treble cannot differ in easy mode.
void CExciterPair::SetFullMode(bool fullMode, bool sliderFollowsMode) {
    m_bass->SetFullMode(fullMode, sliderFollowsMode);
    m_treble->SetFullMode(fullMode, sliderFollowsMode);
}

// --------------------------------------------------------- channel pair ----

namespace {

constexpr BiText kSyncText{"同步", "SYNC"};

}  // namespace

CChannelPair::CChannelPair(QWidget* page, Ids ids, QPoint topLeft, int pitch, Config config, SwitchHandler onSwitch)
    : QObject(page),
      m_sync(new CBitButton(page, ids.sync)),
      m_left(new CBitButton(page, ids.left)),
      m_right(new CBitButton(page, ids.right)),
      m_config(std::move(config)),
      m_onSwitch(std::move(onSwitch)) {
    int i = 0;
    // The order here is the order on screen: SYNC, left, right, one pitch apart.
    for (CBitButton* b : {m_sync, m_left, m_right}) {
        TagControl(b, b->ControlId());
        SkinPageButton(*b);
        b->setGeometry(QRect(topLeft + QPoint(pitch * i++, 0), QSize(pitch - 6, 26)));
    }
    connect(m_sync, &CBitButton::clicked, this, [this] { ToggleSync(); });
    connect(m_left, &CBitButton::clicked, this, [this] { Select(m_config.left); });
    connect(m_right, &CBitButton::clicked, this, [this] { Select(m_config.right); });
}

void CChannelPair::ToggleSync() {
    // Held until the method returns, so the flag, the copy made on unlinking and afterSync all
    // fall under one lock.
    std::lock_guard lock(LinkLock());
    std::uint8_t& flag = m_config.linkFlag();
    // Flipped before Select(-1), which decides by the new state whether to link or to unlink.
    flag = flag ? 0 : 1;
    Select(-1);
    if (m_config.afterSync) m_config.afterSync();
}

// Takes one of the pair's two channels to switch the page, or -1 after the link flag has changed;
// other values are ignored. For a pair of 2 and 3, Select(3) shows the right channel, and
// Select(5) does nothing.
void CChannelPair::Select(EqChannel channel) {
    if (channel == m_config.left || channel == m_config.right) {
        // The channel already shown is not switched to again, so m_onSwitch runs only on a real
        // change.
        if (channel == *m_config.channel) return;
        *m_config.channel = channel;
        m_onSwitch(channel);
        return;
    }
    if (channel != -1) return;
    if (Linked()) {
        // A linked pair is edited through its left channel, so a page showing the right one moves
        // over before the buttons are disabled.
        if (*m_config.channel == m_config.right) {
            *m_config.channel = m_config.left;
            m_onSwitch(m_config.left);
        }
        m_left->SetCheck(0);
        m_right->SetCheck(0);
        m_sync->SetCheck(1);
        EnableChannels();
        return;
    }
    // Reached by every Select(-1) on an unlinked pair, not only when the link is released, so call
    // it with -1 only after the flag changed. The page then goes on from the left channel.
    m_config.copyLeftToRight();
    m_left->SetCheck(1);
    m_right->SetCheck(0);
    m_sync->SetCheck(0);
    EnableChannels();
}

// The quiet counterpart of Select(-1) for a reload: it moves the channel but neither copies nor
// calls m_onSwitch. True tells the caller to re-bind its views.
bool CChannelPair::FollowLink() {
    if (!Linked() || *m_config.channel != m_config.right) return false;
    *m_config.channel = m_config.left;
    return true;
}

void CChannelPair::Load() {
    m_sync->SetCheck(Linked() ? 1 : 0);
    // While linked, neither channel button is checked, whatever channel is stored; only SYNC is.
    const bool linked = Linked();
    m_left->SetCheck(!linked && *m_config.channel == m_config.left);
    m_right->SetCheck(!linked && *m_config.channel == m_config.right);
    EnableChannels();
}

void CChannelPair::UpdateTexts(BiText left, BiText right) {
    m_sync->setText(Pick(kSyncText));
    m_left->setText(Pick(left));
    m_right->setText(Pick(right));
}

// The permission is remembered, so later link changes respect it: the channel buttons take input
// only if allowed and not linked.
void CChannelPair::SetChannelsAllowed(bool allowed) {
    m_channelsAllowed = allowed;
    EnableChannels();
}

void CChannelPair::EnableChannels() {
    const bool enabled = m_channelsAllowed && !Linked();
    m_left->setEnabled(enabled);
    m_right->setEnabled(enabled);
}

// ---------------------------------------------------------- fixed parts ----

CBitButton* MakePushButton(QWidget* page, int id, QRect where) {
    auto* button = new CBitButton(page, id);
    TagControl(button, id);
    SkinPageButton(*button);
    button->setGeometry(where);
    return button;
}

controls::CEnglishEdit* MakeTextEdit(QWidget* page, int id, QRect where, int maxLength) {
    auto* edit = new controls::CEnglishEdit(page, id);
    TagControl(edit, id);
    // Limits what the user can type, counted in characters as QLineEdit does, not in bytes.
    edit->setMaxLength(maxLength);
    edit->setGeometry(where);
    return edit;
}

CTextParts::CTextParts(QWidget* page, std::span<const Part> parts)
    : QObject(page), m_parts(parts.begin(), parts.end()) {
    for (const Part& part : m_parts) {
        QWidget* widget = nullptr;
        switch (part.kind) {
            case Kind::Caption: widget = MakeCaption(page, part.id, part.where); break;
            case Kind::Button: widget = MakePushButton(page, part.id, part.where); break;
            case Kind::Frame: {
                widget = new QGroupBox(page);
                TagControl(widget, part.id);
                widget->setGeometry(part.where);
                // The frame goes beneath its siblings, so that it does not cover controls that lie
                // inside it.
                widget->lower();
                break;
            }
        }
        // One entry per part, in the same order, which is what UpdateTexts and Button rely on.
        m_widgets.push_back(widget);
    }
}

void CTextParts::UpdateTexts() {
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const QString text = Pick(m_parts[i].text);
        switch (m_parts[i].kind) {
            // The casts are valid because the constructor chose the widget's class by this same
            // kind.
            case Kind::Caption: static_cast<CFontStatic*>(m_widgets[i])->SetText(text); break;
            case Kind::Button: static_cast<CBitButton*>(m_widgets[i])->setText(text); break;
            case Kind::Frame: static_cast<QGroupBox*>(m_widgets[i])->setTitle(text); break;
        }
    }
}

// The kind is compared too, so a caption or frame with the same id is never cast to a button.
// Returns null if no button has the id; check this before use.
CBitButton* CTextParts::Button(int id) const {
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].kind == Kind::Button && m_parts[i].id == id) return static_cast<CBitButton*>(m_widgets[i]);
    }
    return nullptr;
}

CListColumn::CListColumn(QWidget* page, QPoint topLeft, Layout layout, std::vector<Row> rows) : QObject(page) {
    for (Row& row : rows) {
        m_captionTexts.push_back(row.caption);
        m_captions.push_back(
            MakeCaption(page, row.captionId, QRect(topLeft + QPoint(0, 2), QSize(layout.captionWidth, 20))));
        m_lists.push_back(new CCodeList(page, row.listId,
                                        QRect(topLeft + QPoint(layout.captionWidth, 0), QSize(layout.listWidth, 22)),
                                        row.items, std::move(row.field)));
        // topLeft is a copy that moves down with each row: with a pitch of 30, the third row
        // starts 60 pixels below the first.
        topLeft.ry() += layout.pitch;
    }
}

void CListColumn::Load() {
    for (CCodeList* list : m_lists) list->Load();
}

// Only the captions follow the language; the items of the lists are fixed when the column is
// built.
void CListColumn::UpdateTexts() {
    for (std::size_t i = 0; i < m_captions.size(); ++i) m_captions[i]->SetText(Pick(m_captionTexts[i]));
}

}  // namespace t6::pages
