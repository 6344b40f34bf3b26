// SPDX-License-Identifier: GPL-3.0-or-later
// The common ground of the six pages inside the main window's tab control:
// the three operations the main window calls on every page, the page's
// themed background with its title, the program's palette, the keyboard
// rule (Enter and Escape park the focus on the page, so that an edit in
// progress commits; Tab moves nowhere) and the operating mode.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "pages/BiText.h"

namespace t6::pages {

// One part of a page as its page drives it. A page declares its parts (value
// rows, the equaliser, crossovers, buttons, lists) once, each with what it
// does on a reload, on a change of language and on a change of operating
// mode; the page then loads, re-texts and enables them all, in the order
// they were added. An empty function does nothing: a part without
// `setFullMode` takes input in both modes.
struct PagePart {
    std::function<void()> load = {};
    std::function<void()> updateTexts = {};
    std::function<void(bool fullMode)> setFullMode = {};
    // A part that belongs to some views of the page only (the output page's
    // pair controls, a control of one output tab, the effect page's echo
    // and reverb pages): while `shown` is false the part is hidden and not
    // loaded. A reload shows or hides every part first. Empty: always shown.
    std::function<bool()> shown = {};
    std::function<void(bool visible)> setVisible = {};
};

class CPageDlg : public QWidget {
    Q_OBJECT

public:
    // `dialogId` names the page as the main window's table does (135 music,
    // 144 dynamic EQ, 145 microphone, 146 effect, 149 output, 164 system).
    CPageDlg(QWidget* parent, int dialogId, BiText title);

    int DialogId() const { return m_dialogId; }
    // The title as it is shown now.
    QString Title() const { return m_shownTitle; }

    // Every text of the page in the current language: the title, then each part's.
    virtual void UpdateTexts();
    // Enables or disables the page's parts by the operating mode
    // (Model::fullMode).
    virtual void UpdateEnables();
    // Loads every control from the image and the system record.
    void UpdateFromImage();

    // Model::fullMode is 1: the advanced controls take input.
    static bool FullMode();

    // Adds a part to those the page drives. Its controls exist already, so
    // the page's first UpdateTexts (the end of its constructor) reaches it.
    void AddPart(PagePart part);

Q_SIGNALS:
    // The page has reloaded from the model.
    void loadedFromImage();

protected:
    // Every part shown or hidden, then every shown part from the image.
    virtual void LoadFromImage();
    // Shows the parts whose `shown` holds now and hides the others (a page
    // whose view changes without a reload).
    void ShowParts();
    void SetTitle(BiText title);
    // A page whose own controls fill its top-left corner leaves the title to
    // the tab that names it.
    void SetTitleShown(bool shown);
    // A page inside another page (the effect host's echo and reverb pages)
    // leaves the body to its host, so that one background runs under both.
    void SetInnerPage();
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int m_dialogId;
    BiText m_title;
    QString m_shownTitle;
    bool m_titleShown = true;
    bool m_inner = false;
    std::vector<PagePart> m_parts;
};

}  // namespace t6::pages
