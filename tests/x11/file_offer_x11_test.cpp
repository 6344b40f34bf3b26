// SPDX-License-Identifier: GPL-3.0-or-later
// A preset file named on the command line, as the desktop opens one: the
// window connects, offers to load it in a box of its own, and the offer
// taken with the keyboard writes it to the unit.
#include <algorithm>
#include <fstream>

#include "model/model.h"
#include "model/preset_file.h"
#include "x11/real_window.h"

namespace t6::x11 {
namespace {

class FileOfferX11Test : public RealWindowTest {
protected:
    // The box is modal over the window the fixture would wait on.
    bool WaitsForTheUnit() const override { return false; }
    std::vector<std::string> ProgramArguments() const override {
        LoadDefaults();
        PresetRecords records{TheModel().system, TheModel().image};
        records.image.reverb.volume = 23;
        const auto bytes = SerialisePreset(records);
        const std::filesystem::path file = folder_->Path("Hall.dia");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return {file.string()};
    }
};

TEST_F(FileOfferX11Test, TheWindowConnectsThenOffersTheFileAndYesWritesItToTheUnit) {
    std::string box;
    ASSERT_TRUE(WaitFor([&] { return !(box = FindWindow("^T6$")).empty(); }, 30s, 50ms)) << "no offer appeared";
    SaveScreen("file-offer");
    // The unit has been read, and nothing written before the answer.
    const std::vector<Frame> before = Frames();
    EXPECT_FALSE(before.empty());
    EXPECT_FALSE(std::ranges::any_of(before, [](const Frame& f) { return f.Command() == 131 || f.Command() == 132; }));

    // Return takes the default button, Yes.
    x_.Client({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
    EXPECT_TRUE(WaitForFrame(before.size(), [](const Frame& f) { return f.Command() == 132; }));
    EXPECT_TRUE(WaitForFrame(before.size(), [](const Frame& f) { return f.Command() == 131; }));
}

}  // namespace
}  // namespace t6::x11
