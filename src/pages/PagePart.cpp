// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PagePart.h"

namespace t6::pages {

namespace {

// The enable of a part that follows `takes`: none for a part that takes
// input in both modes, so that the page never touches it.
std::function<void(bool)> Enable(Takes takes, std::function<void(bool enabled)> setEnabled) {
    // An empty function makes CPageDlg::UpdateEnables pass over the part.
    if (takes == Takes::BothModes) return {};
    return setEnabled;
}

}  // namespace

// The functions hold the row by reference, so it must live as long as the page's part list. The
// caption is held in both languages and picked at each call, which lets a language change reach
// it.
PagePart RowPart(CValueRow& row, BiText caption, Takes takes) {
    return {[&row] { row.Load(); },
            [&row, caption] { row.SetCaption(Pick(caption)); },
            Enable(takes, [&row](bool enabled) { row.SetEnabled(enabled); }),
            {},
            [&row](bool visible) {
                // A row is three separate children of the page, not one widget, so each is shown
                // or hidden by itself.
                row.Caption()->setVisible(visible);
                row.Slider()->setVisible(visible);
                row.Value()->setVisible(visible);
            }};
}

// The rows are counted at the time of the call, and each is enabled singly because the column has
// no switch of its own here.
PagePart ColumnPart(CValueColumn& column, Takes takes) {
    return {[&column] { column.Load(); }, [&column] { column.UpdateTexts(); }, Enable(takes, [&column](bool enabled) {
                for (int i = 0; i < column.RowCount(); ++i) column.At(i).SetEnabled(enabled);
            })};
}

PagePart CrossoverPart(CCrossoverGroup& group, Takes takes) {
    return {[&group] { group.Load(); }, [&group] { group.UpdateTexts(); },
            Enable(takes, [&group](bool enabled) { group.SetEnabled(enabled); })};
}

// No mode function is given, so the list takes input in both modes.
PagePart CodeListPart(CCodeList& list, controls::CFontStatic& caption, BiText text) {
    return {[&list] { list.Load(); }, [&caption, text] { caption.SetText(Pick(text)); }};
}

PagePart FlagPart(CFlagButton& flag, Takes takes) {
    return {[&flag] { flag.Load(); }, {}, Enable(takes, [&flag](bool enabled) { flag.Button()->setEnabled(enabled); })};
}

PagePart DynamicsPart(CDynamicsGroup& dynamics) {
    return {[&dynamics] { dynamics.Load(); }, [&dynamics] { dynamics.UpdateTexts(); },
            [&dynamics](bool full) {
                // Row 0, the gate's threshold, is left out and keeps its state; 1 and 2 are attack
                // and release, in the order of NoiseGateRows.
                for (int i : {1, 2}) dynamics.Gate(i).SetEnabled(full);
                for (int i = 0; i < 4; ++i) dynamics.Compressor(i).SetEnabled(full);
            }};
}

PagePart ExciterPart(CExciterPair& exciters, bool sliderFollowsMode) {
    // The amount's caption differs between the modes, so a change of language must also know the
    // mode.
    return {[&exciters] { exciters.Load(); }, [&exciters] { exciters.UpdateTexts(CPageDlg::FullMode()); },
            [&exciters, sliderFollowsMode](bool full) { exciters.SetFullMode(full, sliderFollowsMode); }};
}

PagePart EqPartOf(CEqPart& eq) {
    return {[&eq] { eq.Load(); }, [&eq] { eq.UpdateTexts(); }};
}

PagePart ChannelPart(CChannelPair& pair, BiText left, BiText right, std::function<void()> onFollow) {
    return {[&pair, onFollow] {
                // The link is followed before the buttons load: FollowLink may move the channel,
                // and `onFollow` must then re-bind the views. `onFollow` does not run when the
                // channel stayed.
                if (pair.FollowLink() && onFollow) onFollow();
                pair.Load();
            },
            [&pair, left, right] { pair.UpdateTexts(left, right); },
            [&pair](bool full) { pair.Sync()->setEnabled(full); }};
}

PagePart InnerPagePart(CPageDlg& inner, std::function<bool()> shown) {
    // UpdateFromImage, not a bare load, so the inner page also repaints and emits loadedFromImage.
    // Its UpdateEnables reads the mode itself, so the argument goes unused.
    return {[&inner] { inner.UpdateFromImage(); }, [&inner] { inner.UpdateTexts(); },
            [&inner](bool) { inner.UpdateEnables(); }, std::move(shown),
            [&inner](bool visible) { inner.setVisible(visible); }};
}

}  // namespace t6::pages
