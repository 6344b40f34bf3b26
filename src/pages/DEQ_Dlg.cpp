// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/DEQ_Dlg.h"

#include "controls/ImageWrite.h"
#include "model/model.h"

namespace t6::pages {

namespace {

constexpr int kDeqDialogId = 144;
constexpr int kGraphId = 1308;
constexpr int kSyncId = 1064, kLeftId = 1065, kRightId = 1066, kResetId = 1067, kBypassId = 1068;
constexpr int kGraphFamilyDynamic = 1;

// The three columns across the top, the graph across the bottom, the
// buttons above the columns on the right.
constexpr int kColumnsLeft = 8, kColumnsTop = 40, kColumnPitch = 368;
const QRect kGraphRect(5, 258, 1113, 268);
using layout::ButtonSlot;

constexpr BiText kTitle{"动态均衡", "DEQ"};
constexpr BiText kLeftText{"音乐左", "Music Left"};
constexpr BiText kRightText{"音乐右", "Music Right"};
constexpr BiText kResetText{"EQ 重置", "EQ Reset"};
// Button 1068 exists, hidden, and does nothing.
const char* const kBypassText = "Bypass";

// Column j: row labels 2200 type, 2220 gain, 2210 frequency, 2230 Q; the
// dynamics rows as caption / slider / value.
CDynEqColumn::Ids ColumnIds(int j) {
    return {{2200 + j, 2220 + j, 2210 + j, 2230 + j},
            {{{2080 + j, 2100 + j, 2090 + j},
              {2110 + j, 2130 + j, 2120 + j},
              {2140 + j, 2160 + j, 2150 + j},
              {2170 + j, 2190 + j, 2180 + j}}}};
}

ViewState& View() { return TheModel().view; }
ParamImage& Image() { return TheModel().image; }

}  // namespace

CDEQ_Dlg::CDEQ_Dlg(QWidget* parent)
    : CPageDlg(parent, kDeqDialogId, kTitle), m_graph(new controls::CFStatic(this, kGraphId)) {
    SetTitleShown(false);  // the columns start at the top-left

    TagControl(m_graph, kGraphId);
    m_graph->setGeometry(kGraphRect);
    SetUpGraph(*m_graph, kGraphFamilyDynamic, View().deqChannel);
    // A marker dragged on the graph: its column reloads. Other items (-1
    // before any marker was active) change nothing.
    connect(m_graph, &controls::CFStatic::sectionTouched, this, [this](int, int item) {
        if (item >= 0 && item < kBands) Column(item).LoadBand();
    });

    for (int j = 0; j < kBands; ++j) {
        m_columns[std::size_t(j)] = new CDynEqColumn(
            this, m_graph, j, ColumnIds(j), QPoint(kColumnsLeft + kColumnPitch * j, kColumnsTop), kCompressorCaptions,
            CurrentSet(), [this, j]() -> DynEqBand& { return Current().dynBands[std::size_t(j)]; });
    }
    const auto switchColumns = [this](EqChannel channel) {
        for (auto& column : m_columns) column->SwitchChannel(channel);
    };

    CChannelPair::Config pair{[]() -> std::uint8_t& { return Image().musicLink; }, &View().deqChannel, kEqDynMusicL,
                              kEqDynMusicR, [] { UnlinkMusic(); }};
    m_channels = new CChannelPair(this, CChannelPair::Ids{kSyncId, kLeftId, kRightId}, layout::kButtonsAt,
                                  layout::kButtonPitch, pair, [this, switchColumns](EqChannel channel) {
                                      switchColumns(channel);
                                      UpdateFromImage();
                                  });

    m_reset = new controls::CBitButton(this, kResetId);
    TagControl(m_reset, kResetId);
    SkinPageButton(*m_reset);
    m_reset->setGeometry(ButtonSlot(3));
    connect(m_reset, &controls::CBitButton::clicked, this, [this] { ResetEq(); });
    m_bypass = new controls::CBitButton(this, kBypassId);
    TagControl(m_bypass, kBypassId);
    SkinPageButton(*m_bypass);
    m_bypass->setGeometry(ButtonSlot(4));
    m_bypass->setText(QString::fromLatin1(kBypassText));
    m_bypass->hide();

    // SYNC switched on from the music page moves only its own channel: the
    // first reload here after it finds the right channel shown and follows.
    PagePart channels =
        ChannelPart(*m_channels, kLeftText, kRightText, [switchColumns] { switchColumns(View().deqChannel); });
    // The left and right buttons take input in full mode only; SYNC goes with the page.
    channels.setFullMode = [this](bool full) { m_channels->SetChannelsAllowed(full); };
    AddPart(std::move(channels));
    for (auto& column : m_columns) AddPart({[&column] { column->Load(); }, [&column] { column->UpdateTexts(); }});
    AddPart({[this] {
                 m_graph->SelectSet(CurrentSet());
                 m_graph->Redraw(-1);
             },
             [this] { m_reset->setText(Pick(kResetText)); },
             // A full-function feature only: every control, the graph included.
             [this](bool full) { setEnabled(full); }});
    UpdateTexts();
}

MusicChannel& CDEQ_Dlg::Current() {
    return Image().musicLink == 0 && View().deqChannel == kEqDynMusicR ? Image().musicRight : Image().musicLeft;
}

EqChannel CDEQ_Dlg::CurrentSet() { return &Current() == &Image().musicRight ? kEqDynMusicR : kEqDynMusicL; }

void CDEQ_Dlg::SelectDeqChannel(int channel) { m_channels->Select(channel); }

void CDEQ_Dlg::ResetEq() {
    const EqChannel set = CurrentSet();
    // The bands only: their dynamics and `active` stay as they are.
    controls::WriteWhole([set] { t6::ResetEq(set); });
    for (CDynEqColumn* column : m_columns) column->LoadBand();
    m_graph->SelectSet(set);
    m_graph->Redraw(-1);
}

}  // namespace t6::pages
