// SPDX-License-Identifier: GPL-3.0-or-later
// The system page (tab 9, the page the window opens on): the unit-wide
// settings of SystemRecord (maximum volumes, input selection and gains,
// analogue sensitivity, rear-microphone phantom power, infrared remote), the
// twelve level meters, the device modes (recall, store), the store
// permission, the two passwords held in the unit and the four preset-file
// buttons. Settings are only written into the record; the change detector
// sends them. Modes and passwords go out as the connection's operations.
// The page is declared over the toolkit (PageParts.h) and the meter panel.
#pragma once

#include <QComboBox>

#include <string_view>

#include "controls/BitButton.h"
#include "controls/EnglishEdit.h"
#include "controls/FontStatic.h"
#include "controls/MeterPanel.h"
#include "controls/SLamp.h"
#include "pages/PageDlg.h"
#include "pages/PageParts.h"
#include "pages/SysRules.h"

namespace t6::pages {

class CSysDlg : public CPageDlg {
    Q_OBJECT

public:
    explicit CSysDlg(QWidget* parent = nullptr);
    ~CSysDlg() override;

    void UpdateTexts() override;
    void UpdateEnables() override;

    // New level readings arrived (poll command 12: levels, 24: limiters):
    // the meters show them; off line they are cleared.
    void UpdateMeters(int pollCommand);
    int LastMeterPoll() const { return m_lastMeterPoll; }

    // The mode list and its enables (FillModeList), the permission
    // (UpdatePermission).
    void FillModeList();
    void UpdatePermission();

    // --- the buttons, as a click runs them ---
    void Recall();
    void Store();
    void ConfirmPermission();
    void ChangeSystemPassword();
    void ChangePanelPassword();

    // --- controls, for the window's tests ---
    CValueRow& MaxVolume(int i) { return m_settings->At(i); }                // 0 effect, 1 mic, 2 music
    CValueRow& InputGain(int i) { return m_settings->At(kMaxVolumes + i); }  // 0 VOD, 1 BGM, 2 COAX, 3 OPTI
    CValueRow& Key() { return *m_key; }
    QComboBox* InputSelect() const { return m_lists->List(0); }
    QComboBox* Sensitivity() const { return m_lists->List(1); }
    QComboBox* Phantom() const { return m_lists->List(2); }
    QComboBox* Remote() const { return m_lists->List(3); }
    QComboBox& ModeList() { return *m_modeList; }
    controls::CEnglishEdit& ModeName() { return *m_modeName; }
    controls::CFontStatic& PermissionText() { return *m_permissionText; }
    controls::CSLamp& Meter(int i) { return m_meterPanel->Meter(i); }
    // A control of the page by its control id; null for ids the page lacks.
    QWidget* Control(int id) const;

    static constexpr int kMeterCount = 12;
    static constexpr int kMaxVolumes = 3, kInputGains = 4;

protected:
    void LoadFromImage() override;
    void hideEvent(QHideEvent* event) override;

private:
    struct PasswordGroup {
        controls::CEnglishEdit* old;
        controls::CEnglishEdit* fresh;
        controls::CEnglishEdit* confirm;
        controls::CBitButton* modify;
        std::size_t length;
    };

    ModeState CurrentModeState() const;
    void OnModePicked(int index);
    // The chain of a group from its three texts (on every change of any).
    void UpdateChain(const PasswordGroup& group, std::string_view current);
    void ResetGroup(const PasswordGroup& group, std::string_view current);
    void UpdatePermissionOk();
    void ClearMeters();
    controls::CBitButton* Button(int id) const;

    // The frames, captions and buttons, declared in one table.
    CTextParts* m_parts = nullptr;
    CValueColumn* m_settings = nullptr;  // the maxima, then the input gains
    CValueRow* m_key = nullptr;
    CListColumn* m_lists = nullptr;  // input select, sensitivity, phantom power, remote control
    QComboBox* m_modeList = nullptr;
    controls::CEnglishEdit* m_modeName = nullptr;
    controls::CEnglishEdit* m_permissionEdit = nullptr;
    controls::CFontStatic* m_permissionText = nullptr;
    PasswordGroup m_system{};
    PasswordGroup m_panel{};
    controls::CMeterPanel* m_meterPanel = nullptr;
    int m_lastMeterPoll = 0;
};

}  // namespace t6::pages
