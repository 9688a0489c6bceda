// What reaches a mouse page while it is busy with something else: a read of the device taken over
// while one of its dialogs is open, and an edit whose write the main window cannot start because
// another job runs. Run for Velk, Dorn and Quill against the emulated device.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VelkPageFixture.h"
#include "app/DeviceJob.h"
#include "app/MessageBoxes.h"
#include "device/Notifications.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
using halvren::device::Family;

enum class Dialog { Assignment, Colour };

struct HandOverCase {
  const char* name;
  Family family;
  Dialog dialog;
};

class MousePageHandOver : public VelkPageTest {
 protected:
  pm::MouseProfileModel& Model() const { return mouse->Model(); }
  // Every message box, answered with OK; its text is kept.
  void RecordMessages() {
    backend->SetModalScript(L"MessageBox", [this](kit::Window& box) {
      messages.push_back(box.FindControl(L"label_display")->GetText());
      EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
    });
  }
  // The page reads the device again, and waits until that read is over (shown or not).
  bool ReadAgain() {
    const int before = log.Count(halvren::device::kUpdateProfile);
    frame->ConnectPages({mouse});
    return PumpUntil([&] { return log.Count(halvren::device::kUpdateProfile) > before; });
  }
  std::vector<std::wstring> messages;
};

// ---- a read taken over while a dialog of the page is open

class ReadUnderDialog : public MousePageHandOver, public ::testing::WithParamInterface<HandOverCase> {
 protected:
  void SetUp() override {
    family = GetParam().family;
    MousePageHandOver::SetUp();
  }
};

constexpr std::uint32_t kChosenColour = 0xFF102030u;

// The dialog's modal loop runs posted tasks: the device is read again meanwhile (as after an
// unplug and replug). The choice made in the dialog is kept, written, and nothing freed is used.
TEST_P(ReadUnderDialog, TheChoiceOfTheDialogIsWrittenOverTheReadModel) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  bool readWhileOpen = false;
  if (GetParam().dialog == Dialog::Assignment) {
    hooks->onAssign = [&](halvren::keys::ButtonAssignment& entry) {
      readWhileOpen = ReadAgain();
      entry.type = 1;
      entry.param1 = 2;  // right button
      return true;
    };
    ASSERT_TRUE(hl::Click(Find(N(L"profile_key", 3))));
  } else {
    hooks->onColour = [&](std::uint32_t) -> std::optional<std::uint32_t> {
      readWhileOpen = ReadAgain();
      return kChosenColour;
    };
    ASSERT_TRUE(hl::Click(FindN(L"result_DPI2_color")));
  }
  EXPECT_TRUE(readWhileOpen);
  ASSERT_TRUE(Settle());
  auto shown = [&] {
    if (GetParam().dialog == Dialog::Assignment) {
      const auto& e = Model().keyTables[static_cast<std::size_t>(Model().ActiveTable())][2];
      return e.type == 1 && e.param1 == 2;
    }
    return Model().cpiStages[1].Argb() == kChosenColour;
  };
  EXPECT_TRUE(shown()) << "the page shows the choice";
  // What the device holds, read back.
  ASSERT_TRUE(ReadAgain());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(shown()) << "the device holds the choice";
}

INSTANTIATE_TEST_SUITE_P(Families, ReadUnderDialog,
                         ::testing::Values(HandOverCase{"VelkAssignment", Family::Velk, Dialog::Assignment},
                                           HandOverCase{"VelkColour", Family::Velk, Dialog::Colour},
                                           HandOverCase{"DornAssignment", Family::Dorn, Dialog::Assignment},
                                           HandOverCase{"DornColour", Family::Dorn, Dialog::Colour},
                                           HandOverCase{"QuillAssignment", Family::Quill, Dialog::Assignment},
                                           HandOverCase{"QuillColour", Family::Quill, Dialog::Colour}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- an edit made while another family's job runs

// Another family's job (an image transfer, the start-up connect with its pauses): it holds the
// main window's job until the test lets it end.
std::atomic<bool> g_otherJobMayEnd{false};
void OtherFamilysJob(app::DeviceJob job) {
  while (!g_otherJobMayEnd.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (kit::Backend* backend = kit::CurrentBackend())
    backend->PostWindowMessage(job.mainWindow, halvren::device::UM_JOB_END, job.token, 0);
}

class EditDuringAnotherJob : public MousePageHandOver, public ::testing::WithParamInterface<Family> {
 protected:
  void SetUp() override {
    family = GetParam();
    MousePageHandOver::SetUp();
  }
};

// The request cannot start: the page does not keep showing a value the device never got. It says
// so, and shows what the device holds.
TEST_P(EditDuringAnotherJob, TheDroppedEditIsToldAndThePageShowsTheDevice) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  RecordMessages();
  const halvren::emu::Image before = DeviceImage();
  const int gear = Model().cpiGear;
  const int chosen = gear == 1 ? 2 : 1;
  g_otherJobMayEnd = false;
  frame->StartDeviceJob(halvren::device::Family::Tarn, &OtherFamilysJob, 0);
  ASSERT_TRUE(frame->JobRunning());
  ASSERT_TRUE(hl::Click(Find(N(L"result_DPI" + std::to_wstring(chosen) + L"_check"))));
  backend->Pump();
  g_otherJobMayEnd = true;
  ASSERT_TRUE(PumpUntil([&] { return messages.size() == 1 && !frame->JobRunning() && !mouse->Connecting(); }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(messages[0], kit::TextTable::Global().Get(L"*330"));
  EXPECT_EQ(DeviceImage(), before) << "nothing was written";
  EXPECT_EQ(Model().cpiGear, gear) << "the page shows the device's stage";
  auto* option = FindAs<kit::Option>(N(L"result_DPI" + std::to_wstring(gear) + L"_check"));
  ASSERT_NE(option, nullptr);
  EXPECT_TRUE(option->IsSelected());
}

INSTANTIATE_TEST_SUITE_P(Families, EditDuringAnotherJob, ::testing::Values(Family::Velk, Family::Dorn, Family::Quill),
                         [](const auto& info) { return std::string(halvren::device::Info(info.param).tag); });

}  // namespace
}  // namespace velktest
