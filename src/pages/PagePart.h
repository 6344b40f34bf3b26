// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's parts (PageParts.h, EqSection.h) as parts a page drives
// (PagePart): what each loads, which texts it takes and what the operating
// mode enables. A page that needs more of a part sets the function it
// returns aside and writes its own.
#pragma once

#include <functional>

#include "controls/FontStatic.h"
#include "pages/BiText.h"
#include "pages/EqSection.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"

namespace t6::pages {

// Whether a part takes input in easy mode too, or in full mode only.
enum class Takes { BothModes, FullModeOnly };

// A value row and its caption (hidden with it where the page shows it on
// some views only).
PagePart RowPart(CValueRow& row, BiText caption, Takes takes = Takes::BothModes);
// A column of value rows with its own captions; every row follows `takes`.
PagePart ColumnPart(CValueColumn& column, Takes takes = Takes::BothModes);
// A crossover row and its title.
PagePart CrossoverPart(CCrossoverGroup& group, Takes takes = Takes::BothModes);
// A drop-down list and the caption that names it.
PagePart CodeListPart(CCodeList& list, controls::CFontStatic& caption, BiText text);
// A flag button (EQ bypass, a mute).
PagePart FlagPart(CFlagButton& flag, Takes takes = Takes::BothModes);
// A channel page's noise gate and compressor: the gate's threshold takes
// input in both modes, everything else in full mode only.
PagePart DynamicsPart(CDynamicsGroup& dynamics);
// The bass and treble exciters; `sliderFollowsMode` as CExciterGroup's.
PagePart ExciterPart(CExciterPair& exciters, bool sliderFollowsMode = true);
// The equaliser: graph, strips, crossover sides and its two buttons.
PagePart EqPartOf(CEqPart& eq);
// SYNC and the two channel buttons, named `left` and `right`. A reload
// first lets the pair follow a link flag that came from the unit or a file;
// when it moved the page to the left channel, `onFollow` re-binds what
// shows the channel. SYNC takes input in full mode only.
PagePart ChannelPart(CChannelPair& pair, BiText left, BiText right, std::function<void()> onFollow = {});
// A page inside a host page (the effect page's echo and reverb pages),
// shown while `shown` holds: it loads, re-texts and enables itself.
PagePart InnerPagePart(CPageDlg& inner, std::function<bool()> shown);

}  // namespace t6::pages
