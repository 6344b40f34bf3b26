// SPDX-License-Identifier: GPL-3.0-or-later
// The common ground of the six pages inside the main window's tab control:
// the three operations the main window calls on every page, the page's
// themed background with its title, the program's palette, the keyboard
// rule (Enter and Escape park the focus on the page, so that an edit in
// progress commits; Tab moves nowhere) and the operating mode.
#pragma once

#include <QWidget>

#include "pages/BiText.h"

namespace t6::pages {

class CPageDlg : public QWidget {
    Q_OBJECT

public:
    // `dialogId` names the page as the main window's table does (135 music,
    // 144 dynamic EQ, 145 microphone, 146 effect, 149 output, 164 system).
    CPageDlg(QWidget* parent, int dialogId, BiText title);

    int DialogId() const { return m_dialogId; }
    // The title as it is shown now.
    QString Title() const { return m_shownTitle; }

    // Every text of the page in the current language.
    virtual void UpdateTexts();
    // Enables or disables the page's controls by the operating mode
    // (Model::fullMode).
    virtual void UpdateEnables();
    // Loads every control from the image and the system record.
    void UpdateFromImage();

    // Model::fullMode is 1: the advanced controls take input.
    static bool FullMode();

Q_SIGNALS:
    // The page has reloaded from the model.
    void loadedFromImage();

protected:
    virtual void LoadFromImage() {}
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
};

}  // namespace t6::pages
