// The program's start-up services make the kit's main window: class "Halvren", 1310 x 749, titled
// with the first language's "*088"; a program folder without its skin makes no window and leaks
// nothing.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/program/Program.h"

namespace shelltest {
namespace {

// The operating-system half: only the program folder matters here.
class FolderOnlySystem : public platform::StartupServices {
 public:
  // Every hook here is a no-op or a fixed answer, and only ProgramFolder passes on real data. The
  // tests call CreateMainWindow on the services that CreateKitStartupServices returns, never on
  // this object, whose own version answers false.
  explicit FolderOnlySystem(std::wstring folder) : folder_(std::move(folder)) {}
  bool TopLevelWindowExists(const std::wstring&) override { return false; }
  void InstallCrashHandler(unsigned) override {}
  std::wstring ProgramFolder() override { return folder_; }
  void SetUiResourceFolder(const std::wstring&) override {}
  void LoadRichEdit() override {}
  void FreeRichEdit() override {}
  bool ComInitialize() override { return true; }
  bool OleInitialize() override { return true; }
  void ComModuleInit() override {}
  void ComModuleTerm() override {}
  void OleUninitialize() override {}
  void ComUninitialize() override {}
  bool CreateMainWindow(const platform::MainWindowPlacement&) override { return false; }
  void RunMessageLoop() override {}
  void ReleaseUiResources() override {}

 private:
  std::wstring folder_;
};

// The placement both tests ask for. The title given here is plain, but the first test expects the
// window to carry the first language's "*088" text instead.
platform::MainWindowPlacement MainPlacement() {
  platform::MainWindowPlacement placement;
  placement.className = L"Halvren";
  placement.title = L"Halvren";
  placement.width = 1310;
  placement.height = 749;
  return placement;
}

TEST_F(ShellTest, StartUpMakesTheKitMainWindow) {
  PlugOnly({});
  // The trailing "/" lets "res\Skin\" be appended directly. Copying the narrow string into a
  // wstring widens each byte to one wchar_t.
  const std::string folder = programDir.string() + "/";
  FolderOnlySystem system(std::wstring(folder.begin(), folder.end()));
  auto services = app::CreateKitStartupServices(system, *backend);
  // The skin folder is set before CreateMainWindow is called, because the window's layout is
  // looked for under it.
  services->SetUiResourceFolder(system.ProgramFolder() + L"res\\Skin\\");
  ASSERT_TRUE(services->CreateMainWindow(MainPlacement()));
  // The headless backend records every window it creates, so the kit window can be looked up by
  // its class name.
  kit::headless::HeadlessWindow* window = backend->FindByClass(L"Halvren");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Title(), EnglishText(L"*088"));
  EXPECT_EQ(window->WindowRect().Width(), 1310);
  EXPECT_EQ(window->WindowRect().Height(), 749);
  EXPECT_TRUE(window->IsVisible());
  window->KitWindow()->DestroyNow();  // the frame deletes itself and posts the quit message
  // DestroyNow only posts the quit message, so the backend must pump before QuitPosted can report
  // it.
  backend->Pump();
  EXPECT_TRUE(backend->QuitPosted());
}

TEST_F(ShellTest, StartUpWithoutTheSkinMakesNoWindow) {
  // The folder is built from a path that is only created on the next line. That is harmless,
  // because the string is not used until the services exist.
  const std::string folder = (root / "empty").string() + "/";
  std::filesystem::create_directories(root / "empty");
  FolderOnlySystem system(std::wstring(folder.begin(), folder.end()));
  auto services = app::CreateKitStartupServices(system, *backend);
  services->SetUiResourceFolder(system.ProgramFolder() + L"res\\Skin\\");
  // With no res\Skin under the empty folder, CreateMainWindow answers false, and the lookup below
  // shows that no window was left registered with the backend.
  EXPECT_FALSE(services->CreateMainWindow(MainPlacement()));
  EXPECT_EQ(backend->FindByClass(L"Halvren"), nullptr);
}

}  // namespace
}  // namespace shelltest
