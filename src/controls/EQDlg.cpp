// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EQDlg.h"

#include <algorithm>

#include <QKeyEvent>

#include "controls/BitmapSlider.h"
#include "controls/Bitmaps.h"
#include "controls/CFStatic.h"
#include "controls/DropList.h"
#include "controls/FontStatic.h"
#include "controls/ImageWrite.h"
#include "controls/NumEdit.h"
#include "model/codes.h"
#include "response/curve_sets.h"

namespace t6::controls {

namespace {

// Layout of the strip in pixels: one column, the slider's channel bitmap
// (36 x 104) fixing the middle.
constexpr int kStripWidth = 46;
constexpr int kRowHeight = 18;
// Each top lies just below the row before it: the type list fills 19..39 (21 high), the gain edit
// 42..59, the 104 pixel slider 63..166, then frequency at 170 and Q at 191. A taller row means
// moving all those under it; the strip ends at 191 + 18 = 209.
constexpr int kNumberY = 0, kTypeY = 19, kGainEditY = 42, kSliderY = 63, kFreqEditY = 170, kQEditY = 191;
constexpr int kStripHeight = kQEditY + kRowHeight;
constexpr int kControlPixels = 11;

// The equaliser strips serve EqChannel 0..15, the dynamic EQ's columns 16
// and 17; other numbers name no set of theirs.
CKTVEQ* StripSet(StripUse use, EqChannel setIndex) {
    const bool dynamic = setIndex == kEqDynMusicL || setIndex == kEqDynMusicR;
    // Index 16 in an Equaliser strip, 3 in a dynamic EQ strip and the initial -1 in either all
    // give null, which BindBand takes as nothing to bind.
    const bool ours = use == StripUse::DynamicEq ? dynamic : setIndex >= 0 && setIndex < kEqDynMusicL;
    return ours ? TheCurveSets().ByEqChannel(setIndex) : nullptr;
}

}  // namespace

void CEQDlg::SliderLink::SetValue(int gainCode) { m_slider->SetValue(gainCode); }

// m_link copies the m_gainSlider pointer while the members are initialised, which follows their
// declaration order, so m_gainSlider must stay declared before m_link. The child widgets belong to
// the strip through their parent.
CEQDlg::CEQDlg(QWidget* parent, StripUse use)
    : QWidget(parent),
      m_number(new CFontStatic(this, QStringLiteral("Static"))),
      m_type(new CDropList(this, kControlPixels)),
      m_gainEdit(new CNumEdit(this, kStripGainEditId)),
      m_gainSlider(new CBitmapSlider(this, kStripGainSliderId)),
      m_freqEdit(new CNumEdit(this, kStripFreqEditId)),
      m_qEdit(new CNumEdit(this, kStripQEditId)),
      m_link(m_gainSlider),
      m_use(use) {
    const int gainMin = use == StripUse::DynamicEq ? kDynEqGainMin : 0;
    setFocusPolicy(Qt::StrongFocus);  // Enter and Escape park the focus here
    QFont small = font();
    small.setPixelSize(kControlPixels);

    m_number->SetCentered();
    m_number->setGeometry(0, kNumberY, kStripWidth, kRowHeight);

    // The list index is used directly as the FilterKind in OnTypeChosen and as band.kind in
    // Refresh, so the names must stay in the order of the kind values.
    for (std::string_view name : kEqKindNames) m_type->addItem(QString::fromLatin1(name.data(), int(name.size())));
    m_type->setGeometry(0, kTypeY, kStripWidth, 21);
    // QComboBox emits activated only for a choice by the user, so setCurrentIndex in Refresh does
    // not come back as an edit.
    connect(m_type, &QComboBox::activated, this, &CEQDlg::OnTypeChosen);

    m_gainEdit->SetType(NumEditType::Linear, QString());
    // A gain code counts steps of 0.2 dB from -24: code 60 is 60 * 0.2 - 24 = -12 dB, 120 is 0 dB
    // and 180 is +12 dB.
    m_gainEdit->SetStep(0.2);
    m_gainEdit->SetOffset(24.0);
    m_gainEdit->SetRange(gainMin, kStripGainMax);
    m_gainEdit->SetLinkedSlider(m_gainSlider);

    m_gainSlider->SetBitmapChannel(kBmpGainChannel, kBmpGainChannel, false, QColor(0xFF000000u), {0, 0});
    m_gainSlider->SetBitmapThumb(kBmpGainThumb, kBmpGainThumb, true, QColor(), {0, 0});
    m_gainSlider->SetVertical(true);
    m_gainSlider->SetRange(gainMin, kStripGainMax, false);
    m_gainSlider->SetMargin(18, 1, 0, 2);
    // Centred by the width the slider has at this moment: at 36 pixels it starts at x = (46 - 36)
    // / 2 = 5.
    m_gainSlider->move((kStripWidth - m_gainSlider->width()) / 2, kSliderY);

    m_freqEdit->SetType(NumEditType::EqFreq, QString());
    m_freqEdit->SetRange(0, kFreqCodeMax);
    m_qEdit->SetType(NumEditType::Q, QString());
    m_qEdit->SetRange(0, kQIndexCount - 1);

    const std::pair<CNumEdit*, int> edits[] = {{m_gainEdit, kGainEditY}, {m_freqEdit, kFreqEditY}, {m_qEdit, kQEditY}};
    for (auto [edit, y] : edits) {
        edit->setFont(small);
        edit->setAlignment(Qt::AlignCenter);
        edit->setGeometry(0, y, kStripWidth, kRowHeight);
        connect(edit, &CNumEdit::edited, this, [this, edit] { OnEdited(edit); });
    }
    OnEveryMove(m_gainSlider, this, [this] { OnSlider(); });
    resize(StripSize());
}

// Comparing with m_link matters because another strip may have bound the same section since; its
// link has to stay.
CEQDlg::~CEQDlg() {
    // The section outlives the strip; it must not move a slider that is gone.
    if (m_section && m_section->GetLinkedSlider() == &m_link) m_section->SetLinkedSlider(nullptr);
}

QSize CEQDlg::StripSize() { return {kStripWidth, kStripHeight}; }
int CEQDlg::TypeRowY() { return kTypeY; }
int CEQDlg::GainRowY() { return kGainEditY; }
int CEQDlg::FreqRowY() { return kFreqEditY; }
int CEQDlg::QRowY() { return kQEditY; }

// Without `rebind` only the number changes: m_section still points into the former set, and edits
// go on writing there until the next successful BindBand.
void CEQDlg::SetSet(EqChannel setIndex, bool rebind) {
    m_setIndex = setIndex;
    if (rebind) BindBand(m_bandIndex);
}

void CEQDlg::BindBand(int bandIndex) {
    // Stored before the lookup, so a band chosen while the set number names no set is remembered,
    // and a later SetSet with `rebind` binds it.
    m_bandIndex = bandIndex;
    CKTVEQ* set = StripSet(m_use, m_setIndex);
    CFilter* section = set ? set->GetAt(bandIndex) : nullptr;
    if (!section) return;
    // The band the strip leaves must not move this strip's slider any more.
    if (m_section && m_section != section && m_section->GetLinkedSlider() == &m_link)
        m_section->SetLinkedSlider(nullptr);
    m_section = section;
    m_number->SetText(QString::number(bandIndex + 1));
    m_section->SetLinkedSlider(&m_link);
    Refresh();
}

void CEQDlg::Refresh() {
    if (!m_section || !m_section->Band()) return;
    const EqBand& band = *m_section->Band();
    m_type->setCurrentIndex(band.kind);
    m_gainEdit->ShowStoredCode(band.gainCode);
    // The edit gets the stored code as it is, but the thumb must stay on its track: a stored 30 in
    // a dynamic EQ strip puts the slider at 60. The record is not changed by this.
    m_gainSlider->SetValue(std::clamp<int>(band.gainCode, m_gainSlider->Min(), m_gainSlider->Max()));
    m_freqEdit->ShowStoredCode(band.freqCode.get());
    m_qEdit->ShowStoredCode(band.qIndex);
}

void CEQDlg::RefreshAndFocus() {
    if (!m_section || !m_section->Band()) return;
    const EqBand& band = *m_section->Band();
    m_gainSlider->SetValue(std::clamp<int>(band.gainCode, m_gainSlider->Min(), m_gainSlider->Max()));
    m_gainEdit->ShowStoredCode(band.gainCode);
    // Taking the focus from the frequency or Q edit can commit what was typed there. `band` is a
    // reference into the record, so the two lines below read the values after such a commit.
    m_gainEdit->setFocus(Qt::OtherFocusReason);
    m_freqEdit->ShowStoredCode(band.freqCode.get());
    m_qEdit->ShowStoredCode(band.qIndex);
}

void CEQDlg::SetNumberColour(const QColor& colour) { m_number->SetTextColor(colour); }

void CEQDlg::OnTypeChosen(int index) {
    if (m_section) m_section->SetKind(FilterKind(index));
    // Sent even when no section is bound. A directly connected handler may rebind the strip, in
    // which case Redraw uses the new band index.
    Q_EMIT bandEdited(m_bandIndex);
    Redraw();
}

void CEQDlg::OnEdited(const CNumEdit* edit) {
    if (m_section) {
        if (edit == m_gainEdit) {
            const int code = m_gainEdit->GetCode();
            m_section->SetGainCode(code);
            // The slider follows a typed gain here; in the other direction OnSlider fills the
            // edit.
            m_gainSlider->SetValue(code);
        } else if (edit == m_freqEdit) {
            WriteWhole([&] { m_section->SetEqFreqCode(m_freqEdit->GetCode()); });
        } else if (edit == m_qEdit) {
            m_section->SetQIndex(m_qEdit->GetCode());
        }
    }
    Q_EMIT bandEdited(m_bandIndex);
    Redraw();
}

void CEQDlg::OnSlider() {
    const int code = m_gainSlider->GetValue();
    if (m_section) m_section->SetGainCode(code);
    m_gainEdit->SetCode(code);
    const int band = m_bandIndex;
    // The index is copied because the strip may be bound to another band before the posted call
    // runs: a move made on band 3 is still reported as 3. With `this` as context, Qt drops the
    // call if the strip is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, band] { Q_EMIT bandEdited(band); }, Qt::QueuedConnection);
    m_gainEdit->setFocus(Qt::OtherFocusReason);
    Redraw();
}

void CEQDlg::Redraw() {
    // A strip that was given no graph still edits its band; only the redraw is skipped.
    if (m_graph) m_graph->Redraw(m_bandIndex, false);
}

bool ParkFocusOnCommitKey(QWidget& window, QKeyEvent& event) {
    const int key = event.key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    window.setFocus(Qt::OtherFocusReason);
    event.accept();
    return true;
}

void CEQDlg::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control left alone end here; nothing else moves
    // between the strip's controls.
    if (!ParkFocusOnCommitKey(*this, *event)) QWidget::keyPressEvent(event);
}

// Qt passes Tab and Shift+Tab from a child widget up to its parent's focusNextPrevChild, so
// refusing here holds the focus for the strip's controls too.
bool CEQDlg::focusNextPrevChild(bool) { return false; }

}  // namespace t6::controls
