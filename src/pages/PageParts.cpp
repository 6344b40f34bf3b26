#include "pages/PageParts.h"

#include <mutex>

#include "controls/Bitmaps.h"
#include "controls/Notifications.h"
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
constexpr int kColumnWidth = 224;
const QColor kButtonText(Qt::white);

QFont ControlFont(const QWidget* w) {
    QFont font = w->font();
    font.setPixelSize(kControlPixels);
    return font;
}

CFontStatic* MakeLabel(QWidget* page, int id, QRect where) {
    auto* label = new CFontStatic(page);
    TagControl(label, id);
    label->SetTextColor(page->palette().color(QPalette::WindowText));
    label->setGeometry(where);
    return label;
}

QComboBox* MakeList(QWidget* page, int id, QRect where) {
    auto* list = new QComboBox(page);
    TagControl(list, id);
    list->setFont(ControlFont(page));
    list->setGeometry(where);
    return list;
}

// Codes shown as "0" .. "9".
void FillDigits(QComboBox& list) {
    for (int i = 0; i <= 9; ++i) list.addItem(QString::number(i));
}

void FillSlopes(QComboBox& list) {
    for (std::string_view name : kSlopeNames) list.addItem(QString::fromLatin1(name.data(), int(name.size())));
}

}  // namespace

QPalette PagePalette(const QPalette& base) {
    QPalette palette = base;
    palette.setColor(QPalette::WindowText, QColor(0xdf, 0xe3, 0xe8));
    palette.setColor(QPalette::Button, QColor(0x2b, 0x2f, 0x36));
    palette.setColor(QPalette::ButtonText, QColor(0xdf, 0xe3, 0xe8));
    palette.setColor(QPalette::Light, QColor(0x4a, 0x50, 0x59));
    palette.setColor(QPalette::Dark, QColor(0x0e, 0x10, 0x13));
    palette.setColor(QPalette::Base, QColor(0x10, 0x12, 0x16));
    palette.setColor(QPalette::Text, QColor(0x8f, 0xd6, 0xff));
    palette.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0xc4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x5a, 0x60, 0x68));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x5a, 0x60, 0x68));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x5a, 0x60, 0x68));
    return palette;
}

void TagControl(QWidget* control, int id) { control->setObjectName(QString::number(id)); }

Field ByteField(std::function<std::uint8_t&()> byte) {
    return {[byte] { return int(byte()); }, [byte](int code) { byte() = std::uint8_t(code); }};
}

std::uint8_t WithHighNibble(std::uint8_t byte, int nibble) {
    return std::uint8_t(((nibble & 0x0F) << 4) | (byte & 0x0F));
}

Field HighNibbleField(std::function<std::uint8_t&()> byte) {
    return {[byte] { return int(byte() >> 4); }, [byte](int code) { byte() = WithHighNibble(byte(), code); }};
}

void SkinPageSlider(CBitmapSlider& slider, int min, int max) {
    slider.SetBitmapChannel(controls::kBmpSystemChannel, controls::kBmpSystemChannelActive);
    slider.SetBitmapThumb(controls::kBmpSystemThumb, 0);
    slider.SetRange(min, max);
}

void SkinPageButton(CBitButton& button) {
    using controls::kBmpButton, controls::kBmpButtonDown;
    button.SetBitmaps(kBmpButton, kBmpButton, kBmpButtonDown, kBmpButtonDown, kBmpButtonDown, kBmpButtonDown);
    button.SetDisabledBitmaps(kBmpButton, kBmpButtonDown);
    button.SetTextColors(kButtonText, kButtonText, kButtonText);
}

// ------------------------------------------------------------ value row ----

CValueRow::CValueRow(QWidget* page, Ids ids, QPoint topLeft, const ValueFormat& format, Field field)
    : QObject(page),
      m_caption(MakeLabel(page, ids.caption, QRect(topLeft, QSize(kColumnWidth, 16)))),
      m_slider(new CBitmapSlider(page, ids.slider)),
      m_value(new CEdit_Static(page)),
      m_field(std::move(field)) {
    TagControl(m_slider, ids.slider);
    SkinPageSlider(*m_slider, format.min, format.max);
    m_slider->move(topLeft + QPoint(0, 17));
    TagControl(m_value, ids.value);
    m_value->SetKind(format.kind);
    m_value->SetRange(format.min, format.max);
    m_value->SetFormat(0, format.step, format.offset, QString::fromUtf8(format.unit));
    m_value->SetTextColor(page->palette().color(QPalette::WindowText));
    m_value->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_value->setGeometry(QRect(topLeft + QPoint(kSliderWidth + 4, 17), QSize(kColumnWidth - kSliderWidth - 4, 20)));
    connect(m_slider, &CBitmapSlider::notify, this, [this](int message, int, int) {
        if (message == controls::kSliderChanging || message == controls::kSliderChanged) OnSlider();
    });
}

void CValueRow::OnSlider() {
    const int code = m_slider->GetPos();
    m_value->SetValue(code);
    m_field.store(code);
}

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
    : QObject(page), m_edit(new CNumEdit(page, editId)), m_slider(new CBitmapSlider(page, sliderId)),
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
    connect(m_edit, &CNumEdit::notify, this, [this](int message, int, int) {
        if (message != controls::kEditChanged) return;
        const int code = m_edit->GetCode();
        m_slider->SetPos(code);
        m_store(code);
    });
    connect(m_slider, &CBitmapSlider::notify, this, [this](int message, int, int) {
        if (message != controls::kSliderChanging && message != controls::kSliderChanged) return;
        const int code = m_slider->GetPos();
        m_edit->SetCode(code);
        m_store(code);
    });
}

void CFreqPair::Show(int code) {
    m_edit->SetCode(code);
    m_slider->SetPos(code);
}

void CFreqPair::SetEnabled(bool enabled) {
    m_edit->setEnabled(enabled);
    m_slider->setEnabled(enabled);
}

// ------------------------------------------------------------ crossover ----

CCrossoverGroup::CCrossoverGroup(QWidget* page, Ids ids, QPoint topLeft, BiText title)
    : QObject(page),
      m_title(MakeLabel(page, ids.title, QRect(topLeft + QPoint(0, 1), QSize(108, 20)))),
      m_slope(MakeList(page, ids.slope, QRect(topLeft + QPoint(110, 0), QSize(124, kListHeight)))),
      m_frequency(page, ids.edit, ids.slider, QRect(topLeft + QPoint(238, 1), QSize(56, kEditHeight)),
                  topLeft + QPoint(298, 1), [this](int code) { StoreFrequency(code); }),
      m_titleText(title) {
    // The longest slope names need a size less than the other lists'.
    QFont small = m_slope->font();
    small.setPixelSize(kControlPixels - 1);
    m_slope->setFont(small);
    FillSlopes(*m_slope);
    connect(m_slope, &QComboBox::activated, this, [this](int slope) { StoreSlope(slope); });
}

void CCrossoverGroup::Bind(std::function<CrossoverRecord&()> record, std::function<CFilter*()> section,
                           controls::CFStatic* graph, int item) {
    m_record = std::move(record);
    m_section = std::move(section);
    m_graph = graph;
    m_item = item;
}

void CCrossoverGroup::StoreFrequency(int code) {
    CFilter* section = m_section ? m_section() : nullptr;
    if (!section) {
        m_record().freqCode.set(std::uint16_t(code));
        return;
    }
    section->SetXoverFreqCode(code);
    if (m_graph) m_graph->Redraw(m_item);
}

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
    m_slope->setCurrentIndex(std::min<int>(m_record().slope, m_slope->count() - 1));
    LoadFrequency();
}

void CCrossoverGroup::LoadFrequency() { m_frequency.Show(m_record().freqCode.get()); }

void CCrossoverGroup::UpdateTexts() { m_title->SetText(Pick(m_titleText)); }

void CCrossoverGroup::SetEnabled(bool enabled) {
    m_slope->setEnabled(enabled);
    m_frequency.SetEnabled(enabled);
}

// ------------------------------------------------------------- dynamics ----

namespace {

// Noise gate: threshold "OFF" at 0, else code - 78 dBV; attack from the
// time list; release from attack list B.
const std::array<ValueFormat, 3> kGateFormats{{
    {DisplayKind::IntegerOrOff, 0, 60, 1, 78, "dBV"},
    {DisplayKind::TimeList, 0, 19, 1, 0, "ms"},
    {DisplayKind::AttackListB, 0, 7, 1, 0, ""},
}};
// Compressor: threshold code - 22 dBV, attack, release, ratio.
const std::array<ValueFormat, 4> kCompressorFormats{{
    {DisplayKind::Integer, 0, 34, 1, 22, "dBV"},
    {DisplayKind::TimeList, 0, 19, 1, 0, "ms"},
    {DisplayKind::AttackListB, 0, 7, 1, 0, ""},
    {DisplayKind::RatioList, 0, 40, 1, 0, ""},
}};
constexpr int kTitleHeight = 20;

}  // namespace

CDynamicsGroup::CDynamicsGroup(QWidget* page, const Ids& ids, QPoint topLeft, int columnPitch, const Texts& texts,
                               std::function<NoiseGateRecord&()> gate, std::function<CompressorRecord&()> compressor)
    : QObject(page),
      m_gateTitle(MakeLabel(page, ids.gateTitle, QRect(topLeft, QSize(kColumnWidth, 18)))),
      m_compressorTitle(
          MakeLabel(page, ids.compressorTitle, QRect(topLeft + QPoint(columnPitch, 0), QSize(kColumnWidth, 18)))),
      m_texts(texts) {
    using Member = std::uint8_t NoiseGateRecord::*;
    const std::array<Member, 3> gateBytes{&NoiseGateRecord::threshold, &NoiseGateRecord::attack,
                                          &NoiseGateRecord::release};
    for (std::size_t i = 0; i < m_gate.size(); ++i) {
        const QPoint at = topLeft + QPoint(0, kTitleHeight + CValueRow::kHeight * int(i));
        Member byte = gateBytes[i];
        m_gate[i] = new CValueRow(page, ids.gate[i], at, kGateFormats[i],
                                  ByteField([gate, byte]() -> std::uint8_t& { return gate().*byte; }));
    }
    using CMember = std::uint8_t CompressorRecord::*;
    const std::array<CMember, 4> compressorBytes{&CompressorRecord::threshold, &CompressorRecord::attack,
                                                 &CompressorRecord::release, &CompressorRecord::ratio};
    for (std::size_t i = 0; i < m_compressor.size(); ++i) {
        const QPoint at = topLeft + QPoint(columnPitch, kTitleHeight + CValueRow::kHeight * int(i));
        CMember byte = compressorBytes[i];
        m_compressor[i] = new CValueRow(page, ids.compressor[i], at, kCompressorFormats[i],
                                        ByteField([compressor, byte]() -> std::uint8_t& { return compressor().*byte; }));
    }
}

void CDynamicsGroup::Load() {
    for (CValueRow* row : m_gate) row->Load();
    for (CValueRow* row : m_compressor) row->Load();
}

void CDynamicsGroup::UpdateTexts() {
    m_gateTitle->SetText(Pick(m_texts.gateTitle));
    m_compressorTitle->SetText(Pick(m_texts.compressorTitle));
    for (std::size_t i = 0; i < m_gate.size(); ++i) m_gate[i]->SetCaption(Pick(m_texts.gate[i]));
    for (std::size_t i = 0; i < m_compressor.size(); ++i) m_compressor[i]->SetCaption(Pick(m_texts.compressor[i]));
}

// -------------------------------------------------------------- exciter ----

namespace {

constexpr BiText kFreqCaption{"频率", "Freq"};
constexpr BiText kHarmonicCaption{"谐波量", "Harmonic"};
constexpr BiText kTimbreCaption{"音品", "Timbre"};

}  // namespace

CExciterGroup::CExciterGroup(QWidget* page, const Ids& ids, QPoint topLeft, const Texts& texts,
                             std::function<ExciterRecord&()> record)
    : QObject(page),
      m_title(MakeLabel(page, ids.title, QRect(topLeft, QSize(kColumnWidth, 18)))),
      m_freqCaption(MakeLabel(page, ids.freqCaption, QRect(topLeft + QPoint(0, 22), QSize(100, 20)))),
      m_amountCaption(MakeLabel(page, ids.amountCaption, QRect(topLeft + QPoint(0, 71), QSize(120, 20)))),
      m_timbreCaption(MakeLabel(page, ids.timbreCaption, QRect(topLeft + QPoint(0, 97), QSize(120, 20)))),
      m_frequency(page, ids.edit, ids.slider, QRect(topLeft + QPoint(104, 22), QSize(56, kEditHeight)),
                  topLeft + QPoint(0, 46),
                  [this](int code) { m_record().freqCode.set(std::uint16_t(code)); }),
      m_amount(MakeList(page, ids.amount, QRect(topLeft + QPoint(104, 70), QSize(56, kListHeight)))),
      m_timbre(MakeList(page, ids.timbre, QRect(topLeft + QPoint(104, 96), QSize(56, kListHeight)))),
      m_texts(texts),
      m_record(std::move(record)) {
    FillDigits(*m_amount);
    FillDigits(*m_timbre);
    connect(m_amount, &QComboBox::activated, this, [this](int code) { m_record().amount = std::uint8_t(code); });
    connect(m_timbre, &QComboBox::activated, this, [this](int code) { m_record().timbre = std::uint8_t(code); });
}

void CExciterGroup::Load() {
    const ExciterRecord& r = m_record();
    m_frequency.Show(r.freqCode.get());
    m_amount->setCurrentIndex(std::min<int>(r.amount, m_amount->count() - 1));
    m_timbre->setCurrentIndex(std::min<int>(r.timbre, m_timbre->count() - 1));
}

void CExciterGroup::UpdateTexts(bool fullMode) {
    m_title->SetText(Pick(m_texts.title));
    m_freqCaption->SetText(Pick(kFreqCaption));
    m_timbreCaption->SetText(Pick(kTimbreCaption));
    m_amountCaption->SetText(Pick(fullMode ? kHarmonicCaption : m_texts.amountEasy));
}

void CExciterGroup::SetFullMode(bool fullMode, bool sliderFollowsMode) {
    m_frequency.Edit()->setEnabled(fullMode);
    m_frequency.Slider()->setEnabled(fullMode || !sliderFollowsMode);
    m_timbre->setEnabled(fullMode);
    UpdateTexts(fullMode);
}

// --------------------------------------------------------- channel pair ----

CChannelPair::CChannelPair(QWidget* page, Ids ids, QPoint topLeft, int pitch, Config config, SwitchHandler onSwitch)
    : QObject(page),
      m_sync(new CBitButton(page, ids.sync)),
      m_left(new CBitButton(page, ids.left)),
      m_right(new CBitButton(page, ids.right)),
      m_config(std::move(config)),
      m_onSwitch(std::move(onSwitch)) {
    int i = 0;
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
    std::lock_guard lock(LinkLock());
    std::uint8_t& flag = m_config.linkFlag();
    flag = flag ? 0 : 1;
    Select(-1);
}

void CChannelPair::Select(EqChannel channel) {
    if (channel == m_config.left || channel == m_config.right) {
        if (channel == *m_config.channel) return;
        *m_config.channel = channel;
        m_onSwitch(channel);
        return;
    }
    if (channel != -1) return;
    if (Linked()) {
        if (*m_config.channel == m_config.right) {
            *m_config.channel = m_config.left;
            m_onSwitch(m_config.left);
        }
        for (CBitButton* b : {m_left, m_right}) {
            b->SetCheck(0);
            b->setEnabled(false);
        }
        m_sync->SetCheck(1);
        return;
    }
    m_config.copyLeftToRight(true);
    m_left->SetCheck(1);
    m_left->setEnabled(true);
    m_right->SetCheck(0);
    m_right->setEnabled(true);
    m_sync->SetCheck(0);
}

bool CChannelPair::FollowLink() {
    if (!Linked() || *m_config.channel != m_config.right) return false;
    *m_config.channel = m_config.left;
    return true;
}

void CChannelPair::Load() {
    m_sync->SetCheck(Linked() ? 1 : 0);
    const bool linked = Linked();
    m_left->setEnabled(!linked);
    m_right->setEnabled(!linked);
    m_left->SetCheck(!linked && *m_config.channel == m_config.left);
    m_right->SetCheck(!linked && *m_config.channel == m_config.right);
}

}  // namespace t6::pages
