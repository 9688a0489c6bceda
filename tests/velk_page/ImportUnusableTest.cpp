// An imported file of the right length that the mouse cannot use (random bytes, or another
// family's image): the page never looks inside an image, so the import is written; the read that
// follows finds the mouse's settings unusable. The page then asks, once, whether to restore the
// default settings: OK writes default profile 1 and the mouse is read again; Cancel leaves the
// mouse as it is (nothing more is written) and the page shows it as absent.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "VelkPageFixture.h"
#include "app/MessageBoxes.h"
#include "device/ImageFamilies.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "platform/DeviceNotifications.h"
#include "platform/FileDialogs.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace emu = halvren::emu;
namespace fs = std::filesystem;
using halvren::device::Family;

struct ImportCase {
  Family family;
  const char* content;  // "random", or the family whose default image 2 is imported
  bool restore;         // the user's answer
};

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ImportUnusable : public VelkPageTest, public ::testing::WithParamInterface<ImportCase> {
 public:
  ImportUnusable() { family = GetParam().family; }

 protected:
  void SetUp() override {
    VelkPageTest::SetUp();
    // Dorn and Quill are read again when they arrive after their restart.
    platform::SetFakeDeviceEventSink([this](void* window, std::uintptr_t event, std::intptr_t header) {
      backend->PostWindowMessage(window, kit::msg::kDeviceChange, event, header);
    });
  }
  void TearDown() override {
    platform::SetFakeDeviceEventSink(nullptr);
    VelkPageTest::TearDown();
  }
  app::DevicePage* Page() const {
    return mouse != nullptr ? static_cast<app::DevicePage*>(mouse) : static_cast<app::DevicePage*>(brisa);
  }
  emu::Image Device() const { return emu::DeviceFiles(stateDir, static_cast<emu::Family>(family)).Load(); }
  std::vector<std::uint8_t> Foreign() const {
    const std::size_t bytes = halvren::device::ImageOf(family).imageBytes;
    const std::string content = GetParam().content;
    if (content == "random") {
      std::mt19937 random(30);
      std::vector<std::uint8_t> out(bytes);
      for (auto& b : out) b = static_cast<std::uint8_t>(random());
      return out;
    }
    const auto other = content == "Velk" ? Family::Velk : Family::Brisa;
    std::vector<std::uint8_t> image = FileBytes(programDir / std::wstring(halvren::device::DefaultImageName(other, 2)));
    EXPECT_EQ(image.size(), bytes);
    return image;
  }
  std::vector<std::wstring> messages;
};

TEST_P(ImportUnusable, AsksOnceToRestoreTheDefaults) {
  const ImportCase& c = GetParam();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  backend->SetModalScript(L"MessageBox", [this, &c](kit::Window& box) {
    messages.push_back(box.FindControl(L"label_display")->GetText());
    EXPECT_TRUE(hl::Click(box.FindControl(c.restore ? L"btn_ok" : L"btn_cancel")));
  });
  const std::vector<std::uint8_t> foreign = Foreign();
  std::ofstream(root / "foreign.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(foreign.data()), static_cast<std::streamsize>(foreign.size()));
  static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs()).QueueAnswer((root / "foreign.bin").wstring());

  ASSERT_TRUE(hl::Click(FindN(L"import_data")));
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty(); }, std::chrono::seconds(30))) << "nothing asked";
  const std::wstring question = app::FillValues(kit::TextTable::Global().Get(L"*360"), {L"foreign.bin"});
  ASSERT_NE(question.find(L"foreign.bin"), std::wstring::npos) << "the language has the text";
  EXPECT_EQ(messages[0], question);

  if (c.restore) {
    ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && RootEnabled() && Page()->GetConnected() == 1; },
                          std::chrono::seconds(30)));
    const emu::Image device = Device();
    EXPECT_TRUE(emu::ImageUsable(static_cast<emu::Family>(family), device));
    const std::vector<std::uint8_t> defaults =
        FileBytes(programDir / std::wstring(halvren::device::DefaultImageName(family, 1)));
    ASSERT_EQ(device.size(), defaults.size());
    std::size_t differing = 0;
    for (std::size_t i = emu::hdr::kEnd; i < device.size(); ++i) {
      if (family == Family::Brisa_Driver && i >= emu::brisa::kHostBytes && i < emu::brisa::kHostBytes + 4) continue;
      differing += device[i] != defaults[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "the mouse holds default profile 1";
  } else {
    ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && Page()->GetConnected() == 0; }));
    EXPECT_FALSE(RootEnabled());
    EXPECT_EQ(Device(), emu::Image(foreign.begin(), foreign.end())) << "nothing written after the import";
  }
  // Time for anything else the page might still say.
  PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_EQ(messages.size(), 1u) << "asked once, nothing else said";
}

INSTANTIATE_TEST_SUITE_P(
    Families, ImportUnusable,
    ::testing::Values(ImportCase{Family::Velk, "random", true}, ImportCase{Family::Velk, "Brisa", false},
                      ImportCase{Family::Dorn, "Velk", true}, ImportCase{Family::Dorn, "random", false},
                      ImportCase{Family::Quill, "random", true}, ImportCase{Family::Quill, "Brisa", false},
                      ImportCase{Family::Brisa, "Velk", true}, ImportCase{Family::Brisa, "random", false},
                      ImportCase{Family::Brisa_Driver, "random", true}, ImportCase{Family::Brisa_Driver, "random", false}),
    [](const auto& info) {
      return std::string(halvren::device::Info(info.param.family).tag) + "_" + info.param.content +
             (info.param.restore ? "_Restore" : "_Cancel");
    });

}  // namespace
}  // namespace velktest
