// SPDX-License-Identifier: GPL-3.0-or-later
// Edits made before any unit was read, in a real X session: the program
// starts on a port where no unit is yet, the user types a band's gain, the
// unit appears and the user connects. Only the typed value is the user's.
#include <fstream>

#include "controls/EQDlg.h"
#include "controls/NumEdit.h"
#include "model/codes.h"
#include "model/model.h"
#include "model/preset_file.h"
#include "pages/MusicDlg.h"
#include "x11/real_window.h"

namespace t6::x11 {
namespace {

constexpr int kMusicTab = 0;
constexpr const char* kBoxTitle = "^T6$";

class OffLineStartX11Test : public RealWindowTest {
protected:
    bool StartsWithTheUnit() const override { return false; }
    bool WaitsForTheUnit() const override { return false; }

    pages::CMusicDlg& TwinMusicPage() { return dynamic_cast<pages::CMusicDlg&>(Twin().Page(kMusicTab)); }

    // Waits for the program's box, presses `key` in it and waits until it closed.
    void AnswerBox(const std::string& key) {
        ASSERT_TRUE(WaitFor([&] { return WindowRect(kBoxTitle).has_value(); }, 20s, 50ms)) << "no box";
        Key(key);
        ASSERT_TRUE(WaitFor([&] { return !WindowRect(kBoxTitle).has_value(); }, 20s, 50ms)) << "the box stayed";
    }
};

bool ChangesASetting(const Frame& f) {
    switch (f.Command()) {
        case 12:
        case 24:
        case 127:
        case 128:
        case 129:
        case 130: return false;
        default: return true;
    }
}

TEST_F(OffLineStartX11Test, ATypedGainIsAllThatGoesOutWhenTheUnitIsConnectedLater) {
    AnswerBox("Return");  // "Unable to Open Device!"
    ActivateMainWindow();
    ShowTab(kMusicTab);
    controls::CEQDlg* strip = TwinMusicPage().Strips().Strip(0);
    ASSERT_EQ(strip->BandIndex(), 0);
    Click(CentreOnScreen(*strip->GainEdit()));
    Type("6");
    Key("Return");

    // A unit in use: its settings are not the program's start values.
    PresetRecords used{TheModel().system, TheModel().image};
    used.image.echoA.repeat = 5;
    used.image.echoA.volume = 40;
    used.image.micLeft.level = 30;
    used.system.masterVolume = {20, 25, 30};
    used.system.maxVolume = {50, 60, 70};
    used.system.inputSelect = 2;
    used.system.remoteControl = 1;
    const std::filesystem::path file = folder_->Path("used.dia");
    const auto bytes = SerialisePreset(used);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    StartUnit({"--load", file.string()});
    Click(CentreOnScreen(Twin().ConnectButton()));
    // "The unit is connected, but 1 of your changes has not reached it."
    AnswerBox("Return");  // "Send my 1 change to the unit"
    const std::optional<Frame> band = WaitForFrame(0, [](const Frame& f) { return f.Command() == 3; });
    ASSERT_TRUE(band) << "the typed gain never went out";
    WaitUntilIdle(Frames().size());
    std::vector<Frame> settings;
    for (const Frame& f : Frames())
        if (ChangesASetting(f)) settings.push_back(f);
    ASSERT_EQ(settings.size(), 1u) << "only the user's band; the first other: " << settings.at(1);
    EXPECT_EQ(settings[0].Index(), 0) << settings[0];
    EXPECT_EQ(settings[0].Payload(2), GainCodeOfDb(6.0)) << settings[0];
}

}  // namespace
}  // namespace t6::x11
