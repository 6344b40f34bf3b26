// SPDX-License-Identifier: GPL-3.0-or-later
// The system page (tab 9, the page the window opens on): the unit-wide
// settings of SystemRecord (maximum volumes, input selection and gains,
// analogue sensitivity, rear-microphone phantom power, infrared remote), the
// twelve level meters, the device modes (recall, store), the store
// permission, the two passwords held in the unit and the four preset-file
// buttons. Settings are only written into the record; the change detector
// sends them. Modes and passwords go out as device commands.
#pragma once

#include <QComboBox>
#include <QGroupBox>

#include <array>
#include <utility>
#include <vector>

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
    CValueRow& MaxVolume(int i) { return *m_maxima[std::size_t(i)]; }  // 0 effect, 1 mic, 2 music
    CValueRow& InputGain(int i) { return *m_gains[std::size_t(i)]; }   // 0 VOD, 1 BGM, 2 COAX, 3 OPTI
    CValueRow& Key() { return *m_key; }
    QComboBox* InputSelect() const { return m_inputSelect->List(); }
    QComboBox* Sensitivity() const { return m_sensitivity->List(); }
    QComboBox* Phantom() const { return m_phantom->List(); }
    QComboBox* Remote() const { return m_remote->List(); }
    QComboBox& ModeList() { return m_modeList; }
    controls::CEnglishEdit& ModeName() { return m_modeName; }
    controls::CFontStatic& PermissionText() { return m_permissionText; }
    controls::CSLamp& Meter(int i) { return m_meterPanel->Meter(i); }
    // A button or edit by its control id; null for other ids.
    QWidget* Control(int id) const;

    static constexpr int kMeterCount = 12;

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
    controls::CBitButton* MakeButton(int id, QRect where, void (CSysDlg::*action)());
    controls::CEnglishEdit* MakeEdit(controls::CEnglishEdit& edit, int id, QRect where, int maxLength);
    void Caption(int id, QRect where, BiText text);
    QGroupBox* Group(int id, QRect where, BiText text);

    std::array<CValueRow*, 3> m_maxima{};
    std::array<CValueRow*, 4> m_gains{};
    CValueRow* m_key = nullptr;
    CCodeList* m_inputSelect = nullptr;
    CCodeList* m_sensitivity = nullptr;
    CCodeList* m_phantom = nullptr;
    CCodeList* m_remote = nullptr;
    QComboBox m_modeList;
    controls::CEnglishEdit m_modeName;
    controls::CEnglishEdit m_permissionEdit;
    controls::CFontStatic m_permissionText;
    std::array<controls::CEnglishEdit, 6> m_passwordEdits;
    PasswordGroup m_system{};
    PasswordGroup m_panel{};
    controls::CMeterPanel* m_meterPanel = nullptr;
    std::vector<std::pair<QWidget*, BiText>> m_texts;
    std::vector<QWidget*> m_controls;
    int m_lastMeterPoll = 0;
};

}  // namespace t6::pages
