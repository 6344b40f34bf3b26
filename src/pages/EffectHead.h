// SPDX-License-Identifier: GPL-3.0-or-later
// What the echo and the reverb pages share, as their records share bytes
// 0..47: the equaliser (seven band strips on the host's graph, the
// high-pass and low-pass sides, EQ reset and EQ bypass) and wet and dry
// volume with their mutes. Each page adds the rows of its own tail (delays,
// repeat, reverb time).
#pragma once

#include <QObject>
#include <QPoint>

#include <array>
#include <functional>

#include "controls/BitButton.h"
#include "controls/CFStatic.h"
#include "model/model.h"
#include "pages/BiText.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

// The head bytes of whichever effect record a page shows now. The bands and
// the crossover sides are reached through the curve set of the page's
// channel.
struct EffectHeadFields {
    std::function<std::uint8_t&()> eqBypass, volume, volumeMute, direct, directMute;
};

// EchoRecord and ReverbRecord name their head alike.
template <typename Effect>
EffectHeadFields HeadFieldsOf(std::function<Effect&()> record) {
    return {
        [record]() -> std::uint8_t& { return record().eqBypass; },
        [record]() -> std::uint8_t& { return record().volume; },
        [record]() -> std::uint8_t& { return record().volumeMute; },
        [record]() -> std::uint8_t& { return record().direct; },
        [record]() -> std::uint8_t& { return record().directMute; },
    };
}

class CEffectHead : public QObject {
public:
    struct Ids {
        CValueRow::Ids volume;
        int volumeMute;
        CValueRow::Ids direct;
        int directMute;
        CCrossoverGroup::Ids highPass, lowPass;
        int reset, bypass;
        std::array<int, 4> rowLabels;
    };
    struct Texts {
        BiText volume, direct, highPass, lowPass;
    };
    // `channel` is the EqChannel the page shows (4, 5 or 6): its curve set,
    // its strips' set and ResetEq's number. `graph` is the host's. The
    // equaliser, the levels and the mutes are parts of `page`; the dry
    // volume takes input in full mode only.
    CEffectHead(CPageDlg* page, controls::CFStatic* graph, const Ids& ids, const Texts& texts, EffectHeadFields fields,
                std::function<EqChannel()> channel);

    // The strips re-bound on another equaliser (echo A <-> echo B); the
    // highlight is cleared.
    void SwitchChannel(EqChannel channel) { m_eq->SwitchChannel(channel); }
    // The graph's item k: 0..6 a band, 7 the high-pass, 8 the low-pass.
    void OnGraphItem(int item) { m_eq->Strips().OnGraphItem(item); }

    CEqPart& Eq() { return *m_eq; }
    CBandStripRow& Strips() { return m_eq->Strips(); }
    CValueRow& Volume() { return *m_volume; }
    CValueRow& Direct() { return *m_direct; }

    static constexpr int kBands = 7;
    // Right of the strips: the EQ buttons, the two crossover rows, then
    // two columns of value rows, wet volume left and dry volume right. A
    // page's own rows continue the columns from kTailTop.
    static constexpr int kRight = 564;
    static constexpr int kColumnPitch = 232;
    static constexpr int kTailTop = 160;

private:
    CEqPart* m_eq;
    CValueRow* m_volume;
    CValueRow* m_direct;
    CFlagButton* m_volumeMute;
    CFlagButton* m_directMute;
};

}  // namespace t6::pages
