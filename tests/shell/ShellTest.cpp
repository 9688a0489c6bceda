// The main window with the program's pages over the emulated devices: connect-all, arrivals and
// removals, device jobs, the message table, the selectors and the languages.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/Localisation.h"
#include "app/MessageBoxes.h"
#include "emulator/core/Control.h"
#include "emulator/core/StateFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>
#include "device/Notifications.h"
#include "keys/TextLookup.h"
#include "platform/DeviceNotifications.h"
#include "tests/support/TestPaths.h"

namespace shelltest {
namespace {

namespace dev = halvren::device;
namespace hl = kit::headless;

// Collects, in kAllFamilies order, each family for which the predicate holds. Comparing the result
// to a vector therefore checks both which pages are enabled and that no others are.
std::vector<Family> EnabledPages(const ShellTest& t, const std::function<bool(Family)>& enabled) {
  std::vector<Family> out;
  for (Family f : dev::kAllFamilies)
    if (enabled(f)) out.push_back(f);
  (void)t;
  return out;
}

TEST_F(ShellTest, StartWithoutDeviceShowsTheProgressBoxThenEveryPageDisabled) {
  PlugOnly({});
  // Opening the frame must register exactly one device-notification hookup. Reading the count
  // first keeps registrations from earlier tests out of the check.
  const int registrations = platform::HidRegistrationCount();
  ASSERT_TRUE(OpenFrame());
  EXPECT_EQ(platform::HidRegistrationCount(), registrations + 1);
  // Up to the moment the connect-all job starts: its progress box is open over the main window.
  // One message at a time, so the job's end (posted by its worker) is not handled yet.
  for (int i = 0; i < 20000 && !frame->JobRunning(); ++i) {
    // Pump(1) handles at most one message and returns how many it handled. When none is ready the
    // loop sleeps 1 ms, giving the worker at most 20000 tries to start.
    if (backend->Pump(1) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(frame->JobRunning());
  hl::HeadlessWindow* progress = backend->FindByClass(L"ReadProgress");
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->IsVisible());
  EXPECT_TRUE(progress->Params().topmost);
  const kit::Rect box = progress->WindowRect();
  const kit::Rect main = frame->GetWindowRect();
  EXPECT_EQ(box.Width(), 544);
  EXPECT_EQ(box.Height(), 394);
  // The box is centred on the main window with integer division. For example, a 1310 x 749 window
  // gives offsets (1310 - 544) / 2 = 383 and (749 - 394) / 2 = 177, with the half pixel dropped.
  EXPECT_EQ(box.left, main.left + (main.Width() - 544) / 2);
  EXPECT_EQ(box.top, main.top + (main.Height() - 394) / 2);

  // SettleJobs lets the connect-all job finish, and only then is the progress box expected to be
  // gone.
  ASSERT_TRUE(SettleJobs());
  EXPECT_EQ(backend->FindByClass(L"ReadProgress"), nullptr);
  EXPECT_EQ(pointerReads.load(), 1);
  for (Family f : dev::kAllFamilies) {
    ASSERT_NE(Page(f), nullptr) << dev::Info(f).tag;
    ASSERT_NE(Page(f)->GetRoot(), nullptr) << dev::Info(f).tag;
    EXPECT_FALSE(PageEnabled(f)) << dev::Info(f).tag;
    EXPECT_EQ(Page(f)->GetConnected(), 0) << dev::Info(f).tag;
  }
  // The first language is loaded and titles the window.
  EXPECT_EQ(frame->GetWindowText(), EnglishText(L"*088"));
  // The raw id must not show as the title, which proves the text was looked up rather than passed
  // through.
  EXPECT_NE(frame->GetWindowText(), L"*088");
  EXPECT_EQ(backend->Find(frame->GetHWND())->Title(), EnglishText(L"*088"));
}

TEST_F(ShellTest, WithTheVelkPluggedOnlyTheVelkPageIsEnabled) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  EXPECT_EQ(EnabledPages(*this, [&](Family f) { return PageEnabled(f); }), (std::vector<Family>{Family::Velk}));
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 1);
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 1);
  // The view is handed to the UI thread by the read notification, before the job's end.
  const int read = log.IndexOf(dev::kReadVelkData);
  ASSERT_GE(read, 0);
  EXPECT_GT(log.IndexOf(dev::kUpdateProfile), read);
  EXPECT_EQ(log.Count(dev::kReadDornData), 0);
  // Each page's status line says what it is.
  EXPECT_EQ(frame->FindControl(L"device_status_Velk")->GetText(), L"*506");
  EXPECT_EQ(frame->FindControl(L"device_status_Dorn")->GetText(), L"*505");
  EXPECT_EQ(frame->FindControl(L"device_status_Tarn")->GetText(), L"*505");
}

TEST_F(ShellTest, AnArrivalConnectsTheAbsentPageWithoutReadingConnectedOnes) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  ASSERT_TRUE(PageEnabled(Family::Velk));

  SetPlugged(Family::Dorn, true);
  // The log's size is taken as a mark so that IndexOf searches only entries added after it and
  // ignores everything from start-up.
  const std::size_t mark = log.types.size();
  // The frame answers 1 to every device-change message in these tests, whether or not anything
  // follows from it.
  EXPECT_EQ(DeviceChange(platform::kDeviceArrival), 1);
  ASSERT_TRUE(PumpUntil([&] { return log.IndexOf(dev::kUpdateProfile, mark) >= 0; }));
  EXPECT_TRUE(PageEnabled(Family::Dorn));
  EXPECT_TRUE(PageEnabled(Family::Velk));
  // The arrival connects only the page that was absent. The already-connected Velk keeps its
  // single read.
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 1);  // not read again
  EXPECT_EQ(Counts(Family::Dorn).reads.load(), 1);
  EXPECT_EQ(backend->FindByClass(L"ReadProgress"), nullptr);  // arrivals show no progress box
}

TEST_F(ShellTest, ArrivalsAreIgnoredWhileAVelkRestartIsOutstanding) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  SetPlugged(Family::Velk, true);
  // While this fixture flag is set, an outstanding Velk restart is emulated: the arrival is still
  // answered with 1, but nothing is read or enabled.
  arrivalsSuspended = true;
  EXPECT_EQ(DeviceChange(platform::kDeviceArrival), 1);
  backend->Pump();
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 0);
  EXPECT_FALSE(PageEnabled(Family::Velk));
  arrivalsSuspended = false;
  const std::size_t mark = log.types.size();
  // The same arrival, repeated after the flag is cleared, now connects the page, so the earlier
  // arrival was ignored and not merely delayed.
  DeviceChange(platform::kDeviceArrival);
  ASSERT_TRUE(PumpUntil([&] { return log.IndexOf(dev::kUpdateProfile, mark) >= 0; }));
  EXPECT_TRUE(PageEnabled(Family::Velk));
}

TEST_F(ShellTest, ARemovalDisablesOnlyTheLostFamilyWithItsErrorBeforeTheUpdate) {
  PlugOnly({Family::Velk, Family::Dorn});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  ASSERT_TRUE(PageEnabled(Family::Velk));
  ASSERT_TRUE(PageEnabled(Family::Dorn));

  SetPlugged(Family::Velk, false);
  const std::size_t mark = log.types.size();
  EXPECT_EQ(DeviceChange(platform::kDeviceRemoveComplete), 1);
  ASSERT_TRUE(PumpUntil([&] { return log.IndexOf(dev::kUpdateProfile, mark) >= 0; }));
  // The lost family's connect error must be logged before the profile update that follows the
  // removal, and the other family gets no error.
  const int lost = log.IndexOf(dev::kVelkConnectError, mark);
  ASSERT_GE(lost, 0);
  EXPECT_LT(lost, log.IndexOf(dev::kUpdateProfile, mark));
  EXPECT_EQ(log.IndexOf(dev::kDornConnectError, mark), -1);
  EXPECT_FALSE(PageEnabled(Family::Velk));
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 0);
  EXPECT_TRUE(PageEnabled(Family::Dorn));
  EXPECT_EQ(Counts(Family::Dorn).reads.load(), 1);
}

TEST_F(ShellTest, DeviceChangesOfOtherKindsChangeNothing) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  SetPlugged(Family::Velk, false);
  SetPlugged(Family::Dorn, true);
  const std::size_t mark = log.types.size();
  // A removal of something that is not a device interface, and an event that is no arrival.
  EXPECT_EQ(DeviceChange(platform::kDeviceRemoveComplete, /*volume*/ 2), 1);
  EXPECT_EQ(DeviceChange(platform::kDeviceArrival, 2), 1);
  EXPECT_EQ(DeviceChange(0x0007), 1);  // DBT_DEVNODES_CHANGED
  backend->Pump();
  EXPECT_EQ(log.types.size(), mark);
  EXPECT_TRUE(PageEnabled(Family::Velk));
  EXPECT_FALSE(PageEnabled(Family::Dorn));
}

TEST_F(ShellTest, ASecondWriteRequestWhileAJobRunsIsDropped) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  std::atomic<bool> release{false};
  std::atomic<bool> rootDisabledDuringCommand{false};
  // The command blocks until released, which holds the job open for as long as the test needs.
  // Returning false means the device is not restarted, unlike code 7 in a later test.
  onCommand = [&](Family, int) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return false;
  };
  kit::PaintManager& pm = frame->GetPaintManager();
  // Both in one handler, as the DPI stage change sends its requests.
  pm.SendNotify(nullptr, dev::kWriteVelkData, 0, 2, true);
  pm.SendNotify(nullptr, dev::kWriteVelkData, 0, 8, true);
  ASSERT_TRUE(PumpUntil([&] { return frame->JobRunning() && Counts(Family::Velk).commands.load() == 1; }));
  // While the job runs, the Velk page is disabled. The check is repeated after the wait so the
  // value can be kept and asserted after release.
  ASSERT_TRUE(PumpUntil([&] { return !PageEnabled(Family::Velk); }));
  rootDisabledDuringCommand = !PageEnabled(Family::Velk);
  // A request of another family is dropped too while the job runs.
  pm.SendNotify(nullptr, dev::kWriteDornData, 0, 1, true);
  backend->Pump();
  release = true;
  ASSERT_TRUE(SettleJobs());
  EXPECT_TRUE(rootDisabledDuringCommand.load());
  EXPECT_TRUE(PageEnabled(Family::Velk));
  EXPECT_EQ(Counts(Family::Velk).commands.load(), 1);
  EXPECT_EQ(Counts(Family::Velk).lastCommand.load(), 2);
  EXPECT_EQ(Counts(Family::Dorn).commands.load(), 0);
  // After the job the next request runs.
  const int updates = log.Count(dev::kUpdateProfile);
  // With the job over, the same request that was dropped earlier now runs, which raises the
  // command count to 2 with value 8.
  pm.SendNotify(nullptr, dev::kWriteVelkData, 0, 8, true);
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && log.Count(dev::kUpdateProfile) > updates; }));
  EXPECT_EQ(Counts(Family::Velk).commands.load(), 2);
  EXPECT_EQ(Counts(Family::Velk).lastCommand.load(), 8);
}

TEST_F(ShellTest, ClosingTheWindowDuringAJobWaitsForItsWorker) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  onCommand = [&](Family, int) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
    return false;
  };
  frame->GetPaintManager().SendNotify(nullptr, dev::kWriteVelkData, 0, 1, true);
  ASSERT_TRUE(PumpUntil([&] { return Counts(Family::Velk).commands.load() == 1; }));
  // The command is still inside the page when the window goes.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  frame->DestroyNow();
  EXPECT_TRUE(finished.load());  // the window waited for the worker before its pages went
  // The frame was destroyed with its window, so the pointer is cleared and nothing later touches
  // it.
  frame = nullptr;
  releaser.join();
  backend->Pump();
  EXPECT_TRUE(backend->QuitPosted());
}

TEST_F(ShellTest, ACommandThatRestartsTheDeviceLeavesThePageDisabled) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  // A command with code 7 answers true here, which stands for a device restart. The page stays
  // connected (GetConnected is 1) but disabled until the device comes back.
  onCommand = [](Family, int code) { return code == 7; };
  const int updates = log.Count(dev::kUpdateProfile);
  Page(Family::Velk)->RequestCommand(7);
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && log.Count(dev::kUpdateProfile) > updates; }));
  EXPECT_EQ(Counts(Family::Velk).lastCommand.load(), 7);
  EXPECT_FALSE(PageEnabled(Family::Velk));
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 1);
}

TEST_F(ShellTest, AnUnusableConfigurationGetsTheDefaultImageAndStaysUnconnected) {
  PlugOnly({Family::Velk});
  {
    // The scope closes the state files before the emulated devices are called, so the corrupted
    // configuration is what the device sees.
    halvren::emu::DeviceFiles files(stateDir, halvren::emu::Family::Velk);
    ASSERT_TRUE(halvren::emu::CorruptConfiguration(files));
  }
  auto& devices = EmulatedDevices();
  // The emulated entry points are called directly, without the frame. Init with the family's own
  // vendor and product ids succeeds, and the read then reports the unusable configuration.
  ASSERT_EQ(devices.Call(&dev::VelkEntryPoints::InitMCUDevice_Velk, devices.Identity().Ids(Family::Velk).vendor,
                         devices.Identity().Ids(Family::Velk).product, 1), 0);
  std::int32_t status = 0;
  ASSERT_EQ(devices.Call(&dev::VelkEntryPoints::ReadDeviceData_Velk, &status), dev::kUnusableConfiguration);

  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  EXPECT_FALSE(PageEnabled(Family::Velk));
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 0);
  // The bad configuration produces no read notification at all, so the page never becomes
  // connected.
  EXPECT_EQ(log.Count(dev::kReadVelkData), 0);
  // The device now holds the default image: once back from its restart it reads normally.
  bool back = false;
  // Polls the restarting device every 20 ms, up to 500 times (about 10 s), until init succeeds
  // again.
  for (int i = 0; i < 500 && !back; ++i) {
    back = devices.Call(&dev::VelkEntryPoints::InitMCUDevice_Velk, devices.Identity().Ids(Family::Velk).vendor,
                        devices.Identity().Ids(Family::Velk).product, 1) == 0;
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(back);
  EXPECT_EQ(devices.Call(&dev::VelkEntryPoints::ReadDeviceData_Velk, &status), 0);
  // Its arrival after the restart connects it.
  const std::size_t mark = log.types.size();
  DeviceChange(platform::kDeviceArrival);
  ASSERT_TRUE(PumpUntil([&] { return log.IndexOf(dev::kUpdateProfile, mark) >= 0; }));
  EXPECT_TRUE(PageEnabled(Family::Velk));
}

TEST_F(ShellTest, ALongOperationOnThePageShowsItsLoadingAnimationMeanwhile) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  auto* gif = dynamic_cast<kit::GifAnim*>(frame->FindControl(L"loading_gif"));
  ASSERT_NE(gif, nullptr);
  EXPECT_FALSE(gif->IsVisible());
  bool shownDuring = false;
  // WithLoadingAnimation shows and plays the gif only while the callback runs, then hides and
  // stops it, and it passes on the callback's own result.
  const bool result = Page(Family::Tarn)->WithLoadingAnimation([&] {
    shownDuring = gif->IsVisible() && gif->IsPlaying();
    return false;
  });
  EXPECT_FALSE(result);
  EXPECT_TRUE(shownDuring);
  EXPECT_FALSE(gif->IsVisible());
  EXPECT_FALSE(gif->IsPlaying());
  // The Velk layout has no loading animation, but the callback still runs and its true result is
  // returned.
  EXPECT_TRUE(Page(Family::Velk)->WithLoadingAnimation([] { return true; }));  // no animation in its layout
}

struct MessageCase {
  std::uint32_t message;
  const wchar_t* notification;
};

TEST_F(ShellTest, PrivateMessagesBecomeTheirNotifications) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  // Each private message must produce exactly one notification, with this name. The table covers
  // 1002 to 1008 and 2000 to 2005, and the messages just past each range, 1009 and 2006, must
  // produce none.
  const MessageCase cases[] = {
      {1002, L"Update_Profile"},         {1003, L"READ_TARNDATA"},         {1004, L"READ_BRISADATA"},
      {1005, L"READ_VELKDATA"},          {1006, L"READ_DORNDATA"},         {1007, L"READ_QUILLDATA"},
      {1008, L"READ_BRISA_DRIVER_DATA"}, {2000, L"Tarn_Connet_Error"},     {2001, L"Brisa_Connet_Error"},
      {2002, L"Velk_Connet_Error"},      {2003, L"Dorn_Connet_Error"},     {2004, L"Quill_Connet_Error"},
      {2005, L"Brisa_DRIVER_Connet_Error"},
  };
  for (const MessageCase& c : cases) {
    const std::size_t mark = log.types.size();
    frame->PostMessage(c.message);
    backend->Pump();
    ASSERT_EQ(log.types.size(), mark + 1) << c.message;
    EXPECT_EQ(log.types[mark], c.notification) << c.message;
  }
  // A read notification marks the page connected (and enables it), a connection error undoes it.
  EXPECT_EQ(Page(Family::Brisa_Driver)->GetConnected(), 0);  // its error came last
  // A read message sets the connected mark and enables that one page only. Dorn, which was read
  // earlier and then had its connect error, stays disabled.
  frame->PostMessage(dev::UM_READ_QUILL);
  backend->Pump();
  EXPECT_EQ(Page(Family::Quill)->GetConnected(), 1);
  EXPECT_TRUE(PageEnabled(Family::Quill));
  EXPECT_FALSE(PageEnabled(Family::Dorn));
  // Another number passes without a notification.
  const std::size_t mark = log.types.size();
  frame->PostMessage(1009);
  frame->PostMessage(2006);
  backend->Pump();
  EXPECT_EQ(log.types.size(), mark);
}

TEST_F(ShellTest, CaptionDoubleClickIsSwallowedAndMinimiseMinimises) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  const kit::Rect before = frame->GetWindowRect();
  // The HTCAPTION double click is answered with 0, and the rectangle is unchanged, so the window
  // was neither maximised nor restored.
  EXPECT_EQ(frame->SendMessage(kit::msg::kNcLButtonDblClk, 2 /*HTCAPTION*/, 0), 0);
  EXPECT_EQ(frame->GetWindowRect(), before);
  hl::HeadlessWindow* window = backend->Find(frame->GetHWND());
  EXPECT_FALSE(window->IsMinimized());
  ASSERT_TRUE(hl::Click(frame->FindControl(L"minbtn")));
  backend->Pump();
  EXPECT_TRUE(window->IsMinimized());
}

TEST_F(ShellTest, CloseButtonEndsTheProgram) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  ASSERT_TRUE(hl::Click(frame->FindControl(L"closebtn")));
  ASSERT_TRUE(PumpUntil([&] { return backend->QuitPosted(); }));
  EXPECT_EQ(backend->QuitCode(), 0);
  EXPECT_EQ(backend->FindByClass(L"Halvren"), nullptr);
  frame = nullptr;  // gone with its window
}

TEST_F(ShellTest, TheDeviceSelectorShowsTheTabOfItsIndexEvenForAnAbsentDevice) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  auto* combo = dynamic_cast<kit::Combo*>(frame->FindControl(L"device_combo"));
  auto* tabs = dynamic_cast<kit::TabLayout*>(frame->FindControl(L"tab_switch"));
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(combo->GetCurSel(), 0);
  ASSERT_EQ(tabs->GetCurSel(), 0);
  // Selecting index 2 switches the tab layout to its item 2 and hides item 0. This happens even
  // though that page's device is absent and its root disabled.
  ASSERT_TRUE(hl::SelectComboItem(combo, 2));
  backend->Pump();
  EXPECT_EQ(tabs->GetCurSel(), 2);
  kit::Control* third = tabs->GetItemAt(2);
  EXPECT_TRUE(third->IsVisible());
  EXPECT_FALSE(tabs->GetItemAt(0)->IsVisible());
  auto* page = dynamic_cast<app::DevicePage*>(third);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->GetRoot()->IsEnabled());
}

// At start the page shown is a connected device's when the selected one (Velk) is not connected;
// the selector marks every connected device, and the marks follow a removal.
struct StartCase {
  const char* name;
  std::vector<Family> plugged;
  Family shown;
};

// Gives Google Test the case name to print for the parameter instead of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ShellStartTest : public ShellTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ShellStartTest, ShowsAConnectedDeviceAndMarksTheConnectedOnes) {
  const StartCase& c = GetParam();
  // Plugs exactly the listed families and unplugs all others, so no state from earlier tests leaks
  // into the case.
  for (Family f : dev::kAllFamilies) SetPlugged(f, std::find(c.plugged.begin(), c.plugged.end(), f) != c.plugged.end());
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  backend->Pump();
  auto* combo = dynamic_cast<kit::Combo*>(frame->FindControl(L"device_combo"));
  auto* tabs = dynamic_cast<kit::TabLayout*>(frame->FindControl(L"tab_switch"));
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(tabs, nullptr);
  // The tab shown must be the expected family's page, and the selected selector item must carry
  // that family's tag as user data.
  EXPECT_EQ(tabs->GetItemAt(tabs->GetCurSel()), static_cast<kit::Control*>(Page(c.shown)));
  ASSERT_NE(combo->GetItem(combo->GetCurSel()), nullptr);
  EXPECT_EQ(combo->GetItem(combo->GetCurSel())->GetUserData(), kit::FromUtf8(std::string(dev::Info(c.shown).tag)));
  // The tooltip of a connected device's selector item translates to the "*301" text. The lambda
  // finds the item by its family tag and fails the test if no item has it.
  const std::wstring mark = kit::TextTable::Global().Get(L"*301");
  auto marked = [&](Family f) {
    for (int i = 0; i < combo->GetCount(); ++i) {
      kit::ListLabelElement* item = combo->GetItem(i);
      if (item->GetUserData() != kit::FromUtf8(std::string(dev::Info(f).tag))) continue;
      return kit::TextTable::Global().Translate(item->GetToolTip()) == mark;
    }
    ADD_FAILURE() << "no selector item for " << dev::Info(f).tag;
    return false;
  };
  for (Family f : dev::kAllFamilies) {
    const bool plugged = std::find(c.plugged.begin(), c.plugged.end(), f) != c.plugged.end();
    EXPECT_EQ(marked(f), plugged) << dev::Info(f).tag;
  }
  // With nothing plugged there is no device to remove, so the case ends here.
  if (c.plugged.empty()) return;
  // The shown device goes: its mark goes, the page stays where it is.
  SetPlugged(c.shown, false);
  EXPECT_EQ(DeviceChange(platform::kDeviceRemoveComplete), 1);
  // Waits for both effects of the removal: the page reports 0 connected, and its selector mark has
  // gone.
  ASSERT_TRUE(PumpUntil([&] { return Page(c.shown)->GetConnected() == 0 && !marked(c.shown); }));
  EXPECT_EQ(tabs->GetItemAt(tabs->GetCurSel()), static_cast<kit::Control*>(Page(c.shown)));
}

INSTANTIATE_TEST_SUITE_P(
    Plugged, ShellStartTest,
    ::testing::Values(StartCase{"OnlyDorn", {Family::Dorn}, Family::Dorn},
                      StartCase{"QuillAndTarn", {Family::Tarn, Family::Quill}, Family::Quill},
                      StartCase{"OnlyBrisaDriver", {Family::Brisa_Driver}, Family::Brisa_Driver},
                      StartCase{"VelkAndDorn", {Family::Dorn, Family::Velk}, Family::Velk},
                      StartCase{"None", {}, Family::Velk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, ALanguageOptionChangesFontsTitleAndTellsThePages) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  kit::PaintManager& pm = frame->GetPaintManager();
  auto* german = dynamic_cast<kit::Option*>(frame->FindControl(L"language_3"));
  ASSERT_NE(german, nullptr);
  // German's option font is recorded before the click, along with font 2, so the face change and
  // the sizes kept can be compared afterwards.
  const kit::FontSpec germanFont = *pm.GetFontInfo(german->GetFont());
  const kit::FontSpec sectionBefore = *pm.GetFontInfo(2);
  ASSERT_NE(germanFont.face, sectionBefore.face);  // the skin gives German another face
  const std::map<int, kit::FontSpec> languageFonts = frame->LanguageFonts();
  // The frame exposes ten per-language option fonts. After a language change each of them must
  // still equal its value recorded here.
  ASSERT_EQ(languageFonts.size(), 10u);

  const std::size_t mark = log.types.size();
  ASSERT_TRUE(hl::Click(german));
  backend->Pump();
  EXPECT_EQ(log.IndexOf(dev::kChangeLanguageProfile, mark) >= 0, true);
  EXPECT_EQ(frame->GetWindowText(), kit::TextTable::Global().Get(L"*088"));
  EXPECT_NE(frame->GetWindowText(), EnglishText(L"*088"));
  // The language state takes the selected name and the macro action names from the active text
  // table, which now differ from the English ones.
  EXPECT_EQ(app::CurrentLanguage().selectedName, kit::TextTable::Global().Get(L"*202"));
  EXPECT_EQ(app::CurrentLanguage().macroActionNames[0], kit::TextTable::Global().Get(L"*015"));
  EXPECT_NE(app::CurrentLanguage().macroActionNames[0], EnglishText(L"*015"));
  // Every other font takes the face, keeping its own size and weight; the option fonts stay.
  EXPECT_EQ(pm.GetDefaultFontInfo().face, germanFont.face);
  kit::FontSpec section = *pm.GetFontInfo(2);
  EXPECT_EQ(section.face, germanFont.face);
  EXPECT_EQ(section.size, sectionBefore.size);
  EXPECT_EQ(section.bold, sectionBefore.bold);
  for (const auto& [id, font] : languageFonts) EXPECT_EQ(*pm.GetFontInfo(id), font) << id;
  // Windows opened from now on draw in the chosen face; the main window resolves its own fonts.
  EXPECT_EQ(kit::PaintManager::GetLanguageFace(), germanFont.face);
  EXPECT_EQ(pm.ResolveFont(german->GetFont()).face, germanFont.face);
  kit::Control* japanese = frame->FindControl(L"language_9");
  ASSERT_NE(japanese, nullptr);
  EXPECT_EQ(pm.ResolveFont(japanese->GetFont()).face, languageFonts.at(japanese->GetFont()).face);

  // French by its option turns the French key layout rule on; English turns it off.
  ASSERT_TRUE(hl::Click(frame->FindControl(L"language_2")));
  backend->Pump();
  // The French layout rule is decided from the program's current texts, so it follows whichever
  // language option was clicked last.
  EXPECT_TRUE(halvren::keys::FrenchLayoutOn(app::ProgramTexts()));
  ASSERT_TRUE(hl::Click(frame->FindControl(L"language_1")));
  backend->Pump();
  EXPECT_FALSE(halvren::keys::FrenchLayoutOn(app::ProgramTexts()));
  EXPECT_EQ(frame->GetWindowText(), EnglishText(L"*088"));
}

TEST_F(ShellTest, AListedLanguageChangesTextsButNeitherFontsNorPages) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  kit::PaintManager& pm = frame->GetPaintManager();
  const kit::FontSpec defaultBefore = pm.GetDefaultFontInfo();
  const kit::FontSpec sectionBefore = *pm.GetFontInfo(2);
  auto* list = dynamic_cast<kit::Combo*>(frame->FindControl(L"language_combo"));
  ASSERT_NE(list, nullptr);
  const std::size_t mark = log.types.size();
  // Choosing from the list changes the texts and the French rule, but it sends no language-change
  // notification and touches no font.
  ASSERT_TRUE(list->SelectItem(1, true));  // "Français", as written
  backend->Pump();
  EXPECT_EQ(log.IndexOf(dev::kChangeLanguageProfile, mark), -1);
  EXPECT_EQ(pm.GetDefaultFontInfo(), defaultBefore);
  EXPECT_EQ(*pm.GetFontInfo(2), sectionBefore);
  EXPECT_EQ(app::CurrentLanguage().selectedName, L"Français");
  EXPECT_EQ(frame->GetWindowText(), kit::TextTable::Global().Get(L"*088"));
  EXPECT_NE(frame->GetWindowText(), EnglishText(L"*088"));
  EXPECT_TRUE(halvren::keys::FrenchLayoutOn(app::ProgramTexts()));
}

// The About line: the product name in the chosen language and the version the VERSION file gives
// (the one the installer package and the version resources carry); it follows a language change.
TEST_F(ShellTest, TheAboutLineShowsTheVersionFileInTheChosenLanguage) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  std::ifstream file(std::string(HALVREN_SOURCE_DIR) + "/VERSION");
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  // Trims trailing spaces, tabs and a CR, so a file with Windows line endings compares cleanly. A
  // line of only whitespace gives npos + 1 == 0, an empty string, which the next assertion
  // rejects.
  const std::string digits = line.substr(0, line.find_last_not_of(" \t\r") + 1);
  const std::wstring version(digits.begin(), digits.end());
  ASSERT_FALSE(version.empty());

  kit::Control* about = frame->FindControl(L"about_version");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->IsVisible());
  EXPECT_GT(about->GetPos().Width(), 0);
  const kit::TextTable& texts = kit::TextTable::Global();
  // The label holds ids, so it is translated before it is compared with the product name, one
  // space and the version.
  EXPECT_EQ(texts.Translate(about->GetText()), EnglishText(L"*390") + L" " + version);

  ASSERT_TRUE(hl::Click(frame->FindControl(L"language_3")));  // Deutsch
  backend->Pump();
  ASSERT_NE(texts.Get(L"*390"), EnglishText(L"*390"));
  EXPECT_EQ(texts.Translate(about->GetText()), texts.Get(L"*390") + L" " + version);
}

struct ScaleCase {
  int screenWidth;
  int scale;
};

class ShellScaleTest : public ShellTest, public ::testing::WithParamInterface<ScaleCase> {};

// The screen height stays 1440, and the width alone decides the scale: 2560 keeps 100, and
// anything from 2561 up gives 150. The scale is read right after OpenFrame, before the jobs
// settle.
TEST_P(ShellScaleTest, ScreensWiderThan2560ShowEveryWindowAt150) {
  PlugOnly({});
  backend->SetScreenSize(GetParam().screenWidth, 1440);
  ASSERT_TRUE(OpenFrame());
  EXPECT_EQ(kit::PaintManager::GetGlobalScale(), GetParam().scale);
  ASSERT_TRUE(SettleJobs());
}

INSTANTIATE_TEST_SUITE_P(Widths, ShellScaleTest,
                         ::testing::Values(ScaleCase{2560, 100}, ScaleCase{2561, 150}, ScaleCase{3840, 150}));

TEST_F(ShellTest, TheMacroFolderIsMadeBesideTheTemporaryFolder) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  // The macro folder is made directly under the test's root, and the program folder path comes
  // back with a trailing separator, which is why programDir / "" is compared.
  const std::filesystem::path expected = root / "Norvela_MacroBin";
  EXPECT_EQ(std::filesystem::path(kit::ToUtf8(app::MacroLibraryFolder())), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  EXPECT_EQ(std::filesystem::path(kit::ToUtf8(app::ProgramFolderPath())), programDir / "");
  ASSERT_TRUE(SettleJobs());
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// A program folder whose main layout gives other ids (decimal text) or none.
class ShellIdsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    namespace fs = std::filesystem;
    // The program folder gets its own copy of the shipped res tree, so the layout edit below
    // touches only this test's files.
    fs::remove(programDir / "res");
    fs::copy(fs::path(HALVREN_SOURCE_DIR) / "res", programDir / "res", fs::copy_options::recursive);
    const fs::path layout = programDir / "res" / "Skin" / "XML" / "main_frame.xml";
    std::ifstream in(layout, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Each edit must find its text exactly once in the shipped layout. Only the first occurrence
    // is replaced.
    auto replace = [&xml](const std::string& from, const std::string& to) {
      const std::size_t at = xml.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      xml.replace(at, from.size(), to);
    };
    // Velk gets a different decimal product id, Dorn's vendor label is removed entirely, and
    // Dorn's product label becomes hex text, which is not decimal.
    replace("<Label name=\"pid_Velk\" text=\"2819\"", "<Label name=\"pid_Velk\" text=\"4660\"");
    replace("<Label name=\"vid_Dorn\" text=\"14961\" visible=\"false\"/>", "");
    replace("<Label name=\"pid_Dorn\" text=\"2819\"", "<Label name=\"pid_Dorn\" text=\"0x10\"");
    std::ofstream(layout, std::ios::binary) << xml;
  }
  // The ids read from the edited layout stay in the global device manager, so they are set back
  // from the shipped text before the base teardown runs.
  void TearDown() override {
    // The manager lives for the whole test program: give it back the shipped ids.
    EmulatedDevices().Identity().ReadIdsFromText(Family::Velk, L"14961", L"2819");
    EmulatedDevices().Identity().ReadIdsFromText(Family::Dorn, L"14961", L"2819");
    ShellTest::TearDown();
  }
};

TEST_F(ShellIdsTest, IdLabelsAreReadAsDecimalTextAndMissingOnesKeepTheDefault) {
  PlugOnly({Family::Velk, Family::Dorn});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  const auto& identity = EmulatedDevices().Identity();
  EXPECT_EQ(identity.Ids(Family::Velk).product, 4660);
  // A Velk vendor label is still present and unchanged, so the vendor stays the common vendor id.
  EXPECT_EQ(identity.Ids(Family::Velk).vendor, dev::kCommonVendorId);
  EXPECT_EQ(identity.Ids(Family::Dorn).vendor, dev::kCommonVendorId);   // no label
  EXPECT_EQ(identity.Ids(Family::Dorn).product, dev::kMouseProductId);  // not decimal text
  // The emulated Velk answers only to its own ids: with the skin's other product id it is absent.
  EXPECT_FALSE(PageEnabled(Family::Velk));
  EXPECT_TRUE(PageEnabled(Family::Dorn));
}

}  // namespace
}  // namespace shelltest
