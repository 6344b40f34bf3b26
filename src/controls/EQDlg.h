// SPDX-License-Identifier: GPL-3.0-or-later
// One EQ band strip: a narrow column above the EQ graph with the band's
// number, its type list ("BY", "P", "LS", "HS"), its gain as an edit and a
// vertical slider, its frequency and its Q. The strip is bound to one band
// section of a curve set and writes every change through that section, so
// the record, the curve and the graph change together; it never sends.
//
// The owner hears of each change with bandEdited: sent (the handler runs
// before the strip goes on) after an edit or the type list, posted after the
// slider. While the band is bound, dragging its marker on the graph moves
// the strip's gain slider as well; the edits follow when the owner calls
// Refresh or RefreshAndFocus.
#pragma once

#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

#include "model/model.h"
#include "response/filter.h"

namespace t6::controls {

class CBitmapSlider;
class CFStatic;
class CFontStatic;
class CNumEdit;

// The keyboard rule of the strips and the pages: Enter and Escape move the
// focus to `window` itself, so that an edit in progress commits, and close
// nothing. True when the key was one of them; it is then consumed.
bool ParkFocusOnCommitKey(QWidget& window, QKeyEvent& event);

// Control ids of the strip.
inline constexpr int kStripNumberId = 1027, kStripTypeId = 1025, kStripGainEditId = 1022, kStripGainSliderId = 1291,
                     kStripFreqEditId = 1023, kStripQEditId = 1024;

// Gain codes the strip offers: -24 .. +12 dB; a dynamic-EQ band -12 .. +12 dB.
inline constexpr int kStripGainMax = 180;
inline constexpr int kDynEqGainMin = 60;

// What a strip edits: a band of an equaliser with band strips (EqChannel
// 0..15), or one of the dynamic EQ's three band columns (16, 17), whose gain
// ends at -12 dB as its marker drags do.
enum class StripUse { Equaliser, DynamicEq };

class CEQDlg : public QWidget {
    Q_OBJECT

public:
    explicit CEQDlg(QWidget* parent = nullptr, StripUse use = StripUse::Equaliser);
    ~CEQDlg() override;

    void SetGraph(CFStatic* graph) { m_graph = graph; }
    // Stores the EqChannel; with `rebind`, binds the band at the current
    // band index of that set and refreshes. Numbers that name no set
    // leave the bound section as it is.
    void SetSet(EqChannel setIndex, bool rebind);
    // Binds the band at `bandIndex` of the current set: the number label,
    // the section's linked slider and the controls follow.
    void BindBand(int bandIndex);
    // Every control from the bound band.
    void Refresh();
    // Gain slider and edit, then the focus to the gain edit, then frequency
    // and Q; the type list is left alone.
    void RefreshAndFocus();

    // Red for the page's selected strip, black otherwise.
    void SetNumberColour(const QColor& colour);

    CFilter* Section() const { return m_section; }
    int BandIndex() const { return m_bandIndex; }
    EqChannel SetIndex() const { return m_setIndex; }

    CFontStatic* NumberLabel() const { return m_number; }
    QComboBox* TypeList() const { return m_type; }
    CNumEdit* GainEdit() const { return m_gainEdit; }
    CBitmapSlider* GainSlider() const { return m_gainSlider; }
    CNumEdit* FreqEdit() const { return m_freqEdit; }
    CNumEdit* QEdit() const { return m_qEdit; }

    // Row tops of the strip's controls, for the row labels beside the strips.
    static int TypeRowY();
    static int GainRowY();
    static int FreqRowY();
    static int QRowY();
    static QSize StripSize();

Q_SIGNALS:
    // The band at `bandIndex` changed through this strip, or one of its
    // edits was pressed: sent or posted as said above.
    void bandEdited(int bandIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The strip's gain slider as the band section's LinkedSlider.
    class SliderLink final : public LinkedSlider {
    public:
        explicit SliderLink(CBitmapSlider* slider) : m_slider(slider) {}
        void SetValue(int gainCode) override;

    private:
        CBitmapSlider* m_slider;
    };

    void OnTypeChosen(int index);
    void OnEdited(const CNumEdit* edit);
    void OnSlider();
    void Redraw();

    CFontStatic* m_number;
    QComboBox* m_type;
    CNumEdit* m_gainEdit;
    CBitmapSlider* m_gainSlider;
    CNumEdit* m_freqEdit;
    CNumEdit* m_qEdit;
    SliderLink m_link;

    CFilter* m_section = nullptr;
    int m_bandIndex = 0;
    EqChannel m_setIndex = -1;
    CFStatic* m_graph = nullptr;
    StripUse m_use;
};

}  // namespace t6::controls
