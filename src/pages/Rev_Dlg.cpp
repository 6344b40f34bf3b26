// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/Rev_Dlg.h"

#include "pages/PagePart.h"

namespace t6::pages {

namespace {

// Builds the reverb page from two pieces: a CEffectHead that reads the reverb record and uses the
// host's graph, and a column of two value rows for pre-delay and reverb time. Both reach the
// record through Reverb(), which goes to the model at each call. The texts are set last, once both
// pieces exist.
constexpr int kReverbDialogId = 148;

const CEffectHead::Ids kHeadIds{
    {3528, 3622, 3529},
    3531,
    {1232, 3623, 3533},
    3534,
    {3536, 3537, 3538, 3620},
    {3540, 3541, 3542, 3621},
    1066,
    1067,
    {1402, 1403, 1404, 1405},
};
const CEffectHead::Texts kHeadTexts{
    {"混响音量", "Reverb Wet Volume"},
    {"混响直达声", "Reverb Dry Volume"},
    {"高通", "HPF"},
    {"低通", "LPF"},
};

ReverbRecord& Reverb() { return TheModel().image.reverb; }

// Pre-delay in 2 ms steps, the reverb time in 50 ms steps, each stored as
// the code times its form's factor.
std::vector<CValueColumn::Row> TailRows() {
    // The factor turns a code into the stored number: if it were 2, code 10 would be stored as 20.
    const FieldForm& preDelay = FormOf("reverb.preDelay");
    const FieldForm& reverbTime = FormOf("reverb.reverbTime");
    return {
        {{3544, 3624, 3545},
         {"混响预延时", "Reverb PreDelay"},
         preDelay,
         U16Field([]() -> U16le& { return Reverb().preDelay; }, int(preDelay.factor))},
        {{3547, 3625, 3548},
         {"混响时间", "Reverb Time"},
         reverbTime,
         U16Field([]() -> U16le& { return Reverb().reverbTime; }, int(reverbTime.factor))},
    };
}

}  // namespace

CRev_Dlg::CRev_Dlg(QWidget* host, controls::CFStatic* graph) : CPageDlg(host, kReverbDialogId, {"", ""}) {
    SetInnerPage();
    m_head = new CEffectHead(this, graph, kHeadIds, kHeadTexts,
                             HeadFieldsOf<ReverbRecord>([]() -> ReverbRecord& { return Reverb(); }),
                             [] { return kEqReverb; });
    // TailRows fixes the row order that PreDelay() and ReverbTime() count on with At(0) and At(1).
    m_rows = new CValueColumn(this, 0, {}, {CEffectHead::kRight, CEffectHead::kTailTop}, TailRows());
    AddPart(ColumnPart(*m_rows));
    UpdateTexts();
}

}  // namespace t6::pages
