// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/Echo_Dlg.h"

#include "pages/PagePart.h"

namespace t6::pages {

namespace {

constexpr int kEchoDialogId = 147;

const CEffectHead::Ids kHeadIds{
    {3500, 3600, 3501},
    1064,
    {3503, 3601, 3504},
    1065,
    {3507, 1025, 3508, 3602},
    {3510, 3506, 3511, 3603},
    3550,
    3551,
    {1398, 1399, 1400, 1401},
};
const CEffectHead::Texts kHeadTexts{
    {"回声音量", "Echo Wet Volume"},
    {"回声直达声", "Echo Dry Volume"},
    {"回声高通", "Echo HPF"},
    {"回声低通", "Echo LPF"},
};

using Echo = std::function<EchoRecord&()>;

// The stored delays are the shown code times the form's factor.
Field EchoU16(Echo echo, U16le EchoRecord::*value, const FieldForm& form) {
    return U16Field([echo, value]() -> U16le& { return echo().*value; }, int(form.factor));
}

// Under the wet volume: the echo itself.
std::vector<CValueColumn::Row> LeftRows(const Echo& echo) {
    const FieldForm& preDelay = FormOf("echoA.preDelay");
    const FieldForm& delay = FormOf("echoA.delay");
    return {
        {{3513, 3604, 3514}, {"回声预延时", "Echo PreDelay"}, preDelay, EchoU16(echo, &EchoRecord::preDelay, preDelay)},
        {{3522, 3607, 3523}, {"回声延时", "Echo Delay"}, delay, EchoU16(echo, &EchoRecord::delay, delay)},
        {{3519, 3606, 3520},
         {"回声重复比例", "Echo Repeat"},
         FormOf("echoA.repeat"),
         ByteField([echo]() -> std::uint8_t& { return echo().repeat; })},
    };
}

// Under the dry volume: how the right channel's echo differs.
std::vector<CValueColumn::Row> RightRows(const Echo& echo) {
    const FieldForm& rightPreDelay = FormOf("echoA.rightPreDelay");
    const FieldForm& rightDelay = FormOf("echoA.rightDelay");
    return {
        {{3516, 3605, 3517},
         {"右通道预延时", "Echo Right PreDelay"},
         rightPreDelay,
         EchoU16(echo, &EchoRecord::rightPreDelay, rightPreDelay)},
        {{3525, 3608, 3526},
         {"右通道延时", "Echo Right Delay"},
         rightDelay,
         EchoU16(echo, &EchoRecord::rightDelay, rightDelay)},
    };
}

ParamImage& Image() { return TheModel().image; }

}  // namespace

CEcho_Dlg::CEcho_Dlg(QWidget* host, controls::CFStatic* graph) : CPageDlg(host, kEchoDialogId, {"", ""}) {
    SetInnerPage();
    // First on a reload: the echo of the view state, also when it changed
    // without the host's selectors (the defaults put echo A back).
    AddPart({[this] {
        const EqChannel shown = TheModel().view.effectEqChannel == kEqEchoB ? kEqEchoB : kEqEchoA;
        if (shown != m_channel) ShowEcho(shown);
    }});
    const Echo current = [this]() -> EchoRecord& { return Current(); };
    m_head = new CEffectHead(this, graph, kHeadIds, kHeadTexts, HeadFieldsOf(current), [this] { return m_channel; });
    m_left = new CValueColumn(this, 0, {}, {CEffectHead::kRight, CEffectHead::kTailTop}, LeftRows(current));
    m_right = new CValueColumn(this, 0, {}, {CEffectHead::kRight + CEffectHead::kColumnPitch, CEffectHead::kTailTop},
                               RightRows(current));
    // Of the echo itself, the pre-delay takes input in full mode only.
    PagePart left = ColumnPart(*m_left);
    left.setFullMode = [this](bool full) { PreDelay().SetEnabled(full); };
    AddPart(std::move(left));
    AddPart(ColumnPart(*m_right, Takes::FullModeOnly));
    UpdateTexts();
}

EchoRecord& CEcho_Dlg::Current() { return m_channel == kEqEchoB ? Image().echoB : Image().echoA; }

void CEcho_Dlg::ShowEcho(EqChannel channel) {
    m_channel = channel;
    m_head->SwitchChannel(channel);
}

}  // namespace t6::pages
