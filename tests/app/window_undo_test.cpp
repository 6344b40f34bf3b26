// SPDX-License-Identifier: GPL-3.0-or-later
// Undo, redo and A/B in the window: one step per drag, the keys and the edit
// menu, the step's tab, a new history after a read from the unit, and what
// reaches the unit when a step is put back.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/LanguageTexts.h"
#include "fields/field_table.h"
#include "model/fixed_text.h"
#include "model/preset_file.h"
#include "protocol/link_lock.h"
#include "pages/EqExchange.h"
#include "pages/MusicDlg.h"
#include "response/curve_sets.h"
#include "protocol/frame.h"
#include "unit_window_fixture.h"

namespace t6::app::test {
namespace {

constexpr int kMusicTab = 0;
constexpr int kSystemTab = 9;

class WindowUndoTest : public UnitWindowFixture {
protected:
    static void Undo(CNodraDlg& window) { QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier); }

    static EditableState Live() { return {TheModel().image, TheModel().system}; }

    static bool Same(const EditableState& a, const EditableState& b) {
        return std::memcmp(&a.image, &b.image, sizeof a.image) == 0 &&
               std::memcmp(&a.system, &b.system, sizeof a.system) == 0;
    }

    // Connected and synchronised, the window active again after the
    // progress dialog, so that its shortcuts work.
    bool WaitSynced(CNodraDlg& window) {
        if (!WaitOnline(window)) return false;
        if (!QTest::qWaitFor([&] { return !window.progressDialog().isVisible(); }, kSyncMs)) return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    bool UnitHolds(const EditableState& s) {
        return WaitForUnit([&](const sim::UnitState& unit) {
            return std::memcmp(&unit.image, &s.image, sizeof s.image) == 0 &&
                   std::memcmp(&unit.system, &s.system, sizeof s.system) == 0;
        });
    }

    // Frames the unit received from `from` on with the given command.
    std::vector<std::vector<std::uint8_t>> FramesTo(std::size_t from, int command) {
        std::vector<std::vector<std::uint8_t>> frames;
        const auto log = unit_->FrameLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            const auto& bytes = log[i].bytes;
            if (log[i].direction == sim::Direction::ToUnit && bytes.size() > 4 && bytes[4] == command)
                frames.push_back(bytes);
        }
        return frames;
    }

    // A factory unit whose maxima leave the master sliders room to move.
    static sim::UnitState Unit() {
        sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
        state.system.maxVolume = {84, 84, 84};
        return state;
    }

    static void ShowTab(CNodraDlg& window, int tab) {
        window.Tabs().SetCurSel(tab);
        window.SelectPage(tab);
    }

    static pages::CMusicDlg& MusicPage(CNodraDlg& window) {
        return static_cast<pages::CMusicDlg&>(window.Page(kMusicTab));
    }
};

TEST_F(WindowUndoTest, ADragIsOneNamedStepThatTheKeysUndoAndRedoByteForByte) {
    CNodraDlg& window = OpenOffline();
    const EditableState before = Live();
    controls::CBitmapSlider& slider = window.Slider(kMusicStrip);
    Drag(slider, slider.width() / 2);  // dozens of moves
    QTest::qWait(10);
    const EditableState after = Live();
    ASSERT_FALSE(Same(before, after));
    EXPECT_EQ(window.Edits().History().UndoCount(), 1u);
    EXPECT_EQ(window.Edits().UndoName(), "Music volume");
    EXPECT_EQ(window.EditMenu().actions().front()->text(), "Undo Music volume");

    Undo(window);
    EXPECT_TRUE(Same(Live(), before));
    EXPECT_EQ(window.Slider(kMusicStrip).GetPos(), before.system.masterVolume[2]) << "the strip shows the undone value";
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Same(Live(), after));
    Undo(window);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Same(Live(), after));

    // Names follow the language shown.
    window.SwitchLanguage();
    EXPECT_EQ(window.EditMenu().actions().front()->text(), QString::fromUtf8("撤销 音乐音量"));
}

TEST_F(WindowUndoTest, UndoGoesBackToTheTabOfTheStep) {
    CNodraDlg& window = OpenOffline();
    window.SetMode(1);
    ShowTab(window, kMusicTab);
    const std::uint8_t bypass = MusicPage(window).Current().eqBypass;
    QTest::mouseClick(&MusicPage(window).BypassButton(), Qt::LeftButton);
    QTest::qWait(10);
    ASSERT_NE(MusicPage(window).Current().eqBypass, bypass);
    ShowTab(window, kSystemTab);

    Undo(window);
    EXPECT_EQ(TheModel().view.currentPage, kMusicTab);
    EXPECT_EQ(window.Tabs().GetCurSel(), kMusicTab);
    EXPECT_EQ(MusicPage(window).Current().eqBypass, bypass);
}

TEST_F(WindowUndoTest, ALoadedPresetIsOneStepThatUndoTakesBack) {
    // A file holding other settings than the window's.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "undo-preset";
    std::filesystem::create_directories(folder);
    const EditableState before = Live();
    TheModel().image.echoA.volume = 33;
    TheModel().image.micLeft.bands[4].gainCode = 150;
    ASSERT_EQ(SavePreset(folder / "other.dia"), PresetError::None);
    TheModel().image = before.image;

    Setup setup;
    setup.files = [&](const FileRequest&) { return QString::fromStdString((folder / "other.dia").string()); };
    CNodraDlg& window = Open(std::move(setup));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Phase() == LinkPhase::Failed; }, 2000));
    window.LoadPreset();
    EXPECT_EQ(TheModel().image.echoA.volume, 33);
    ASSERT_EQ(window.Edits().History().UndoCount(), 1u);
    EXPECT_EQ(window.Edits().UndoName(), "Import file");
    window.Undo();
    EXPECT_EQ(TheModel().image.echoA.volume, before.image.echoA.volume);
    EXPECT_EQ(TheModel().image.micLeft.bands[4].gainCode, before.image.micLeft.bands[4].gainCode);
}

TEST_F(WindowUndoTest, AReadFromTheUnitStartsANewHistory) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitSynced(window));
    EXPECT_FALSE(window.Edits().CanUndo()) << "the sync is no step";
    Drag(window.Slider(kMicStrip), window.Slider(kMicStrip).width() / 3);
    QTest::qWait(10);
    ASSERT_TRUE(window.Edits().CanUndo());
    window.DeviceCommand(kCmdRecallMode, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Edits().CanUndo(); }, kSyncMs));
}

TEST_F(WindowUndoTest, FiveEditsAndFiveUndosLeaveTheUnitAsItWas) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitSynced(window));
    window.SetMode(1);
    ShowTab(window, kMusicTab);
    const EditableState before = Live();

    // The sliders post their notifications: the event loop runs between
    // the user's actions, as it does for a person.
    Drag(window.Slider(kMusicStrip), window.Slider(kMusicStrip).width() / 2);
    QTest::qWait(1);
    Drag(window.Slider(kMicStrip), window.Slider(kMicStrip).width() / 3);
    QTest::qWait(1);
    QTest::mouseClick(&window.Mute(kEffectStrip), Qt::LeftButton);
    QTest::qWait(1);
    QTest::mouseClick(&MusicPage(window).BypassButton(), Qt::LeftButton);
    QTest::qWait(1);
    Drag(window.Slider(kMusicStrip), window.Slider(kMusicStrip).width() / 4);
    QTest::qWait(1);
    ASSERT_EQ(window.Edits().History().UndoCount(), 5u);
    ASSERT_TRUE(UnitHolds(Live()));

    for (int i = 0; i < 5; ++i) Undo(window);
    EXPECT_TRUE(Same(Live(), before));
    EXPECT_TRUE(UnitHolds(before));
}

TEST_F(WindowUndoTest, AbSwitchSendsOnlyTheDifferencesOrEverythingInBulk) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitSynced(window));
    const EditableState b = Live();
    const std::string passwords(TheModel().system.panelPassword.data(), 10);

    // A: three values changed.
    for (std::size_t strip : {kMusicStrip, kMicStrip, kEffectStrip}) {
        Drag(window.Slider(strip), window.Slider(strip).width() / 3);
        QTest::qWait(1);
    }
    const EditableState a = Live();
    ASSERT_TRUE(UnitHolds(a));
    EXPECT_EQ(window.AbButton().text(), "A live · 3 differ");

    const std::size_t from = unit_->FrameLog().size();
    QTest::mouseClick(&window.AbButton(), Qt::LeftButton);
    EXPECT_EQ(window.Edits().LiveAb(), AbMemories::Slot::B);
    EXPECT_EQ(window.AbButton().text(), "B live · 3 differ");
    EXPECT_TRUE(Same(Live(), b));
    ASSERT_TRUE(UnitHolds(b));
    EXPECT_EQ(FramesTo(from, kCmdMasterVolume).size(), 3u) << "one frame for each differing value";
    EXPECT_TRUE(FramesTo(from, kCmdWriteImages).empty());

    // B becomes a state that differs in every value, as a preset load
    // leaves it once its bulk write is through; back to A then takes the
    // bulk way.
    EditableState p = Live();
    for (const FieldInfo& field : AllFields()) {
        const std::string& name = field.name;
        bool fixed = false;
        for (const char* part :
             {"Link", "Password", "outputMode", "presetNumber", "presetName", "imageSum", "unused", "spare"})
            fixed |= name.find(part) != std::string::npos;
        if (!fixed) WriteField(field, ReadField(field, p.image, p.system) ^ 1u, p.image, p.system);
    }
    {
        std::lock_guard lock(LinkLock());
        Model& model = TheModel();
        model.image = model.sentImage = p.image;
        model.system = model.sentSystem = p.system;
    }
    unit_->EditState([&](sim::UnitState& unit) {
        unit.image = p.image;
        unit.system = p.system;
    });
    window.Edits().Checkpoint("load");

    const std::size_t bulkFrom = unit_->FrameLog().size();
    QTest::mouseClick(&window.AbButton(), Qt::LeftButton);
    EXPECT_TRUE(Same(Live(), a));
    ASSERT_TRUE(UnitHolds(a));
    EXPECT_EQ(FramesTo(bulkFrom, kCmdWriteImages).size(), 1u);
    EXPECT_TRUE(FramesTo(bulkFrom, kCmdEqBand).empty()) << "no single changes beside the bulk write";
    EXPECT_EQ(std::string(TheModel().system.panelPassword.data(), 10), passwords);
}

// Undo and redo of a preset load, and an A/B switch back to the state read
// from the unit, put back the mode's number and name too: the status line,
// the system page and the unit all show the state put back.
TEST_F(WindowUndoTest, AfterUndoRedoOrAbOfAPresetLoadTheStatusLineTheSystemPageAndTheUnitAgree) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "undo-party";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "party.dia";
    const sim::UnitState unit = Unit();
    PresetRecords party{unit.system, unit.image};
    party.system.presetNumber = 5;
    WriteFixedText(party.image.presetName, "PARTY");
    party.image.echoA.volume = std::uint8_t(unit.image.echoA.volume ^ 8);
    party.image.imageSum = ImageSum(party.image);
    {
        const auto bytes = SerialisePreset(party);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    CNodraDlg& window = OpenOnUnit(Unit(), std::chrono::milliseconds(1),
                                   [&](const FileRequest&) { return QString::fromStdString(file.string()); });
    ASSERT_TRUE(WaitSynced(window));
    ShowTab(window, kSystemTab);
    const EditableState read = Live();
    const QString readStatus = window.StatusLabel().Text();
    const QString readMode = window.SystemPage().ModeList().currentText();

    window.LoadPreset();
    const EditableState loaded = Live();
    ASSERT_EQ(loaded.system.presetNumber, 5);
    ASSERT_TRUE(UnitHolds(loaded));
    const QString loadedStatus = window.StatusLabel().Text();
    const QString loadedMode = window.SystemPage().ModeList().currentText();
    ASSERT_TRUE(loadedStatus.contains("PARTY")) << loadedStatus.toStdString();

    const auto expectShown = [&](const EditableState& state, const QString& status, const QString& mode,
                                 const char* after) {
        EXPECT_TRUE(Same(Live(), state)) << after;
        EXPECT_EQ(window.StatusLabel().Text(), status) << after;
        EXPECT_EQ(window.SystemPage().ModeList().currentText(), mode) << after;
        EXPECT_TRUE(UnitHolds(state)) << "the unit after " << after;
    };
    window.Undo();
    expectShown(read, readStatus, readMode, "undo");
    window.Redo();
    expectShown(loaded, loadedStatus, loadedMode, "redo");
    window.SwitchAb();
    expectShown(read, readStatus, readMode, "the switch to B");
}

// A switch puts back all three output sets, not only the one in use: the
// unit ends with the state switched to, byte for byte.
TEST_F(WindowUndoTest, AbSwitchPutsBackEveryOutputSetOnTheUnit) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitSynced(window));
    const EditableState b = Live();
    const int used = EffectiveOutputSet();
    const int other = used == kOutputDisco ? kOutputDecode : kOutputDisco;

    // A: the other set made current, a delay of its main channel changed,
    // and the set in use before made current again, each step as the
    // output page takes it.
    Model& model = TheModel();
    const std::uint8_t mode = model.image.outputMode;
    model.image.outputMode = std::uint8_t(other);
    window.Edits().Checkpoint();
    U16le& delay = model.image.outputSets[other - 1].channels[kMainL].delay;
    {
        std::lock_guard lock(LinkLock());
        delay.set(std::uint16_t(delay.get() + 40));
    }
    window.Edits().Checkpoint();
    ASSERT_TRUE(UnitHolds(Live()));
    model.image.outputMode = mode;
    window.Edits().Checkpoint();
    ASSERT_EQ(EffectiveOutputSet(), used);
    const EditableState a = Live();
    ASSERT_TRUE(UnitHolds(a));

    window.SwitchAb();
    EXPECT_TRUE(Same(Live(), b));
    EXPECT_TRUE(UnitHolds(b)) << "the other set's delay stayed on the unit";
    window.SwitchAb();
    EXPECT_TRUE(Same(Live(), a));
    EXPECT_TRUE(UnitHolds(a)) << "the other set's delay did not come back to the unit";
}

// A fit from the graph's menu is one step too, and undo takes it back whole.
TEST_F(WindowUndoTest, AnEqFitIsOneStepThatUndoTakesBack) {
    CNodraDlg& window = OpenOffline();
    ShowTab(window, kMusicTab);
    exchange::EqualiserRecords fitted = *exchange::ReadEqualiser(TheModel().image, kEqMusicL);
    fitted.bands[0].kind = kEqPeaking;
    fitted.bands[0].gainCode = 90;
    fitted.bands[3].kind = kEqHighShelf;
    fitted.bands[3].gainCode = 140;
    pages::TheExchangePrompts().fit = [&](QWidget*, const exchange::EqualiserRecords&, const QString&) {
        return std::optional<exchange::EqualiserRecords>(fitted);
    };
    const EditableState before = Live();
    Q_EMIT MusicPage(window).Graph().exchangeRequested(controls::GraphRequest::FitEq);
    pages::UseDialogPrompts();
    ASSERT_EQ(TheModel().image.musicLeft.bands[3].kind, kEqHighShelf);
    EXPECT_EQ(window.Edits().History().UndoCount(), 1u);
    EXPECT_EQ(window.Edits().UndoName(), "Fit EQ musicL");
    Undo(window);
    EXPECT_TRUE(Same(Live(), before));
    EXPECT_EQ(TheCurveSets().eqMusicL.GetAt(3)->GetKind(), FilterKind::Bypass);
}

}  // namespace
}  // namespace t6::app::test

namespace t6::app::test {
namespace {

// An EQ import from the graph's menu is one step of its own name, and undo
// gives back every band and the crossover byte for byte.
TEST_F(WindowUndoTest, AnEqImportIsOneStepThatUndoTakesBack) {
    CNodraDlg& window = OpenOffline();
    ShowTab(window, kMusicTab);
    const std::string text =
        "Filter 1: ON PK Fc 1000 Hz Gain -6 dB Q 2\nFilter 2: ON LSC Fc 80 Hz Gain 4 dB Q 0.7\n"
        "Filter 3: ON HP Fc 30 Hz\n";
    const auto path =
        std::filesystem::temp_directory_path() / ("t6-undo-import-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << text;
    pages::ExchangePrompts& prompts = pages::TheExchangePrompts();
    prompts.chooseOpen = [&](QWidget*, const QString&, const QString&) {
        return QString::fromStdString(path.string());
    };
    prompts.review = [](QWidget*, const QString&, const QString&, bool) { return true; };

    const EditableState before = Live();
    controls::CFStatic& graph = MusicPage(window).Graph();
    Q_EMIT graph.exchangeRequested(controls::GraphRequest::ImportEq);
    QTest::qWait(10);
    pages::UseDialogPrompts();
    std::filesystem::remove(path);
    ASSERT_EQ(TheModel().image.musicLeft.bands[0].kind, kEqPeaking);
    EXPECT_EQ(TheModel().image.musicLeft.highPass.slope, 3);
    EXPECT_EQ(window.Edits().History().UndoCount(), 1u);
    EXPECT_EQ(window.Edits().UndoName(), "Import EQ musicL");

    Undo(window);
    EXPECT_TRUE(Same(Live(), before));
    EXPECT_EQ(TheCurveSets().eqMusicL.GetAt(0)->GetKind(), FilterKind::Bypass) << "the curves follow the undo";
}

// The A/B label counts what a switch sends: the change detector's frames,
// not the fields that differ (the two nibbles of one byte go as two frames,
// the mode's name and the music right channel's noise gate as none).
TEST_F(WindowUndoTest, TheAbLabelCountsTheFramesASwitchSends) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitSynced(window));
    {
        std::lock_guard lock(LinkLock());
        Model& m = TheModel();
        m.system.sensitivityAndKey ^= 0x11;  // key and sensitivity
        m.image.presetName[0] = 'Z';
        m.image.musicRight.noiseGate.threshold += 1;
        m.image.echoA.volume += 1;
    }
    window.Edits().Checkpoint();
    EXPECT_EQ(window.AbButton().text(), "A live · 3 differ");
    const EditableState a = Live();
    ASSERT_TRUE(WaitForUnit([&](const sim::UnitState& u) {
        return u.image.echoA.volume == a.image.echoA.volume && u.system.sensitivityAndKey == a.system.sensitivityAndKey;
    }));
    const std::size_t from = unit_->FrameLog().size();
    QTest::mouseClick(&window.AbButton(), Qt::LeftButton);
    ASSERT_EQ(window.Edits().LiveAb(), AbMemories::Slot::B);
    EXPECT_EQ(window.AbButton().text(), "B live · 3 differ");
    ASSERT_TRUE(UnitHolds(Live()));
    EXPECT_EQ(
        FramesTo(from, kCmdInputLevel).size() + FramesTo(from, kCmdMusicKey).size() + FramesTo(from, kCmdLevel).size(),
        3u);
}

}  // namespace
}  // namespace t6::app::test
