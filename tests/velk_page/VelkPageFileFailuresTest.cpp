// The Velk page's file buttons with files that cannot be used: each ends in one message box with
// its text (shown after the progress box has gone) and the emulated device as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VelkPageFixture.h"
#include "app/MessageBoxes.h"
#include "emulator/core/Control.h"
#include "emulator/core/StateFolder.h"
#include "mouse/ImageFileMessages.h"
#include "mouse/ProfileFiles.h"
#include "platform/FileDialogs.h"
#include "platform/PointerSystem.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
namespace emu = halvren::emu;
namespace fs = std::filesystem;
namespace t = pm::image_text;

// The real files, failing as the case asks.
class FailingFiles final : public pm::ImageFileSystem {
 public:
  // When set, every Read returns this error without touching the file.
  pm::FileError readError = pm::FileError::None;
  pm::FileError createError = pm::FileError::None;

  // Without an injected error, reads go to the real files unchanged.
  pm::FileError Read(const fs::path& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
                     std::uintmax_t* size) override {
    return readError != pm::FileError::None ? readError : pm::RealImageFiles().Read(path, bytes, limit, size);
  }
  // With an error, the first third of the bytes is written before the error is returned, so a save
  // meets a failure after partial data. The test then checks that earlier.bin is whole and that no
  // .part file remains.
  pm::FileError Create(const fs::path& path, std::span<const std::uint8_t> bytes) override {
    if (createError == pm::FileError::None) return pm::RealImageFiles().Create(path, bytes);
    pm::RealImageFiles().Create(path, bytes.first(bytes.size() / 3));  // part of it reached the medium
    return createError;
  }
  pm::FileError Rename(const fs::path& from, const fs::path& to) override { return pm::RealImageFiles().Rename(from, to); }
  bool Exists(const fs::path& path) override { return pm::RealImageFiles().Exists(path); }
  void Remove(const fs::path& path) override { pm::RealImageFiles().Remove(path); }
};

struct ShownMessage {
  std::wstring text;
  // Whether a "ReadProgress" window still existed when the box opened.
  bool progressBoxUp = false;
  // Modal MessageBox runs minus the messages and questions already recorded, so 1 means no other
  // box ran over this one.
  int boxesAtOnce = 0;
};

struct PageFileCase {
  const char* what;
  const wchar_t* button;
  // Prepares the files; returns the answer of the file dialog (none for the restore buttons).
  std::function<std::optional<fs::path>(const fs::path& root, const fs::path& program, FailingFiles& files)> prepare;
  // The text id and values are filled through app::FillValues to give the exact message expected.
  const wchar_t* textId;
  std::vector<std::wstring> values;
};

// A count of 0 makes an empty file, replacing any file of that name.
void Write(const fs::path& path, std::size_t count, char value) {
  std::ofstream(path, std::ios::binary) << std::string(count, value);
}

const PageFileCase kCases[] = {
    {"import of a 1000-byte file", L"import_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles&) {
       // 1000 bytes against the 2048 the message names as the required size.
       Write(root / "short.bin", 1000, 'x');
       return std::optional<fs::path>(root / "short.bin");
     },
     t::kWrongSize, {L"1000", L"2048"}},
    {"import of a huge sparse file", L"import_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles&) {
       Write(root / "huge.bin", 0, 0);
       // 1 << 42 is 4398046511104, the size the message must show. The file is only resized, so it
       // occupies no data.
       fs::resize_file(root / "huge.bin", std::uintmax_t{1} << 42);  // refused by its length, never read
       return std::optional<fs::path>(root / "huge.bin");
     },
     t::kWrongSize, {L"4398046511104", L"2048"}},
    {"import of an empty file", L"import_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles&) {
       Write(root / "empty.bin", 0, 0);
       return std::optional<fs::path>(root / "empty.bin");
     },
     t::kWrongSize, {L"0", L"2048"}},
    {"import of a folder", L"import_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles&) {
       // A folder with a .bin name gets the folder message instead of a size check.
       fs::create_directories(root / "folder.bin");
       return std::optional<fs::path>(root / "folder.bin");
     },
     t::kFolder, {}},
    {"import of an unreadable file", L"import_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles& files) {
       // The file has the right size, 2048 bytes; only the injected read error fails it.
       Write(root / "locked.bin", 2048, 'z');
       files.readError = pm::FileError::NoPermission;
       return std::optional<fs::path>(root / "locked.bin");
     },
     t::kUnreadable, {}},
    {"save to a read-only medium", L"save_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles& files) {
       // The earlier file of 77 'e' bytes must come out of the failed save unchanged.
       Write(root / "earlier.bin", 77, 'e');
       files.createError = pm::FileError::ReadOnly;
       return std::optional<fs::path>(root / "earlier.bin");
     },
     t::kReadOnly, {}},
    {"save to a full disk", L"save_data_Velk",
     [](const fs::path& root, const fs::path&, FailingFiles& files) {
       Write(root / "earlier.bin", 77, 'e');
       files.createError = pm::FileError::DiskFull;
       return std::optional<fs::path>(root / "earlier.bin");
     },
     t::kDiskFull, {}},
    {"restore of a missing default image", L"reset_data_Velk_1",
     [](const fs::path&, const fs::path& program, FailingFiles&) {
       fs::remove(program / "VLDXVelkBData_Cfg1.bin");
       return std::optional<fs::path>();
     },
     t::kDefaultMissing, {L"VLDXVelkBData_Cfg1.bin"}},
    {"restore of a damaged default image", L"reset_data_Velk_3",
     [](const fs::path&, const fs::path& program, FailingFiles&) {
       fs::remove(program / "VLDXVelkBData_Cfg3.bin");
       // 100 bytes replace the third default image, which gives the damaged-image message.
       Write(program / "VLDXVelkBData_Cfg3.bin", 100, 'd');
       return std::optional<fs::path>();
     },
     t::kDefaultDamaged, {L"VLDXVelkBData_Cfg3.bin"}},
};

class VelkPageFileFailures : public VelkPageTest, public ::testing::WithParamInterface<PageFileCase> {
 protected:
  // The process-wide file pointer is cleared before teardown, so it never refers to the files
  // member after the fixture is gone.
  void TearDown() override {
    pm::SetProcessImageFiles(nullptr);
    VelkPageTest::TearDown();
  }
  // Every message box the page shows, answered with OK.
  void RecordMessages() {
    backend->SetModalScript(L"MessageBox", [this](kit::Window& box) {
      ShownMessage shown;
      shown.text = box.FindControl(L"label_display")->GetText();
      // The question a reset button asks first is answered, and kept apart from the messages.
      for (int n = 1; n <= 3; ++n) {
        // The reset buttons' questions for images 1 to 3 are told apart by their exact text.
        if (shown.text != RestoreQuestion(n)) continue;
        questions.push_back(shown.text);
        EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
        return;
      }
      // This is checked before pumping, so it records the moment the box opened.
      shown.progressBoxUp = backend->FindByClass(L"ReadProgress") != nullptr;
      // Anything else that is ready runs now: no second box may open over this one.
      backend->Pump();
      // Pumping first lets any box that is ready open now, and that box would raise this count
      // above 1.
      shown.boxesAtOnce = backend->ModalRuns(L"MessageBox") - static_cast<int>(messages.size() + questions.size());
      messages.push_back(shown);
      EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
    });
  }
  std::vector<ShownMessage> messages;
  FailingFiles files;
};

TEST_P(VelkPageFileFailures, EndInTheirMessageWithTheDeviceUnchanged) {
  const PageFileCase& c = GetParam();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  RecordMessages();
  const emu::Image before = DeviceImage();
  // The pointer log is cleared here, so any pointer setting the clicked job makes shows up in the
  // check below.
  auto& pointer = static_cast<platform::InMemoryPointerSystem&>(platform::SystemPointer());
  pointer.liveLog.clear();
  // The restore cases return no path, so no dialog answer is queued.
  if (std::optional<fs::path> answer = c.prepare(root, programDir, files)) {
    static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs()).QueueAnswer(answer->wstring());
  }
  // The failing files are installed after the page opened, so only the clicked job uses them.
  pm::SetProcessImageFiles(&files);

  ASSERT_TRUE(hl::Click(Find(c.button)));
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty() && !frame->JobRunning(); }));
  ASSERT_TRUE(Settle());
  backend->Pump();

  ASSERT_EQ(messages.size(), 1u);
  // The check below fails if the filled text comes out equal to the id itself.
  const std::wstring expected = app::FillValues(kit::TextTable::Global().Get(c.textId), c.values);
  EXPECT_NE(expected, c.textId) << "the language has the text";
  EXPECT_EQ(messages[0].text, expected);
  for (const std::wstring& value : c.values) EXPECT_NE(messages[0].text.find(value), std::wstring::npos);
  EXPECT_FALSE(messages[0].progressBoxUp) << "shown after the job's progress box went";
  EXPECT_EQ(messages[0].boxesAtOnce, 1);
  // rfind(prefix, 0) == 0 tests whether the name starts with "restore".
  EXPECT_EQ(questions.size(), std::string(c.what).rfind("restore", 0) == 0 ? 1u : 0u) << "asked before a restore only";
  EXPECT_EQ(DeviceImage(), before);
  EXPECT_TRUE(pointer.liveLog.empty()) << "a restore that cannot happen leaves the pointer settings";
  EXPECT_EQ(page->GetConnected(), 1);
  EXPECT_TRUE(RootEnabled());
  EXPECT_EQ(halvren::mouse::VelkResetPending().load(), 0);
  // Only the save cases have an earlier file to check.
  if (std::string(c.what).rfind("save", 0) == 0) {
    // The earlier file of that name is whole and nothing was left beside it.
    std::ifstream earlier(root / "earlier.bin", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(earlier)), std::istreambuf_iterator<char>()),
              std::string(77, 'e'));
    for (const auto& entry : fs::directory_iterator(root)) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, VelkPageFileFailures, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.what;
  // Every non-alphanumeric character becomes '_', so "import of a 1000-byte file" becomes
  // import_of_a_1000_byte_file.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST_F(VelkPageFileFailures, ImportToADeviceThatWentShowsThePageAsAbsent) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  RecordMessages();
  // The current image has the device's own size, so the size check passes and the write itself
  // fails.
  std::vector<std::uint8_t> image = DeviceImage();
  std::ofstream(root / "whole.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                            static_cast<std::streamsize>(image.size()));
  static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs()).QueueAnswer((root / "whole.bin").wstring());
  // The device is unplugged after the file is ready and before the click.
  ASSERT_TRUE(emu::DeviceFiles(stateDir, emu::Family::Velk).SetPlugged(false));

  ASSERT_TRUE(hl::Click(Find(L"import_data_Velk")));
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty() && !frame->JobRunning() && !RootEnabled(); }));
  backend->Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, kit::TextTable::Global().Get(t::kNotConnected));
  EXPECT_FALSE(messages[0].progressBoxUp);
  // The failed write has the page read the device again, which finds it gone.
  PumpUntil([&] { return page->GetConnected() == 0; });
  EXPECT_EQ(page->GetConnected(), 0) << "the page shows the device's real state";
  EXPECT_FALSE(RootEnabled());
  EXPECT_EQ(halvren::mouse::VelkResetPending().load(), 0) << "no restart is awaited";
}

TEST_F(VelkPageFileFailures, AWholeFileIsImportedWithoutAMessage) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  RecordMessages();
  // The second default image is copied, and reading it back gives the cpiCount of 4 checked below.
  std::ifstream defaults(programDir / "VLDXVelkBData_Cfg2.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>());
  std::ofstream(root / "whole.bin", std::ios::binary) << bytes;
  static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs()).QueueAnswer((root / "whole.bin").wstring());
  ASSERT_TRUE(hl::Click(Find(L"import_data_Velk")));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(PumpUntil([&] { return halvren::mouse::VelkResetPending().load() == 0 && RootEnabled(); }));
  backend->Pump();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(page->Model().cpiCount, 4) << "the second default profile was read back";
}


// The messages are recorded before OpenPage, because the recovery and its message happen while the
// page opens.
TEST_F(VelkPageFileFailures, ARecoveryWithoutItsDefaultImageIsToldAndWritesNothing) {
  fs::remove(programDir / "VLDXVelkBData_Cfg1.bin");
  ASSERT_TRUE(emu::CorruptConfiguration(emu::DeviceFiles(stateDir, emu::Family::Velk)));
  const emu::Image before = DeviceImage();
  RecordMessages();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty(); }));
  backend->Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, app::FillValues(kit::TextTable::Global().Get(t::kDefaultMissing), {L"VLDXVelkBData_Cfg1.bin"}));
  EXPECT_FALSE(messages[0].progressBoxUp);
  EXPECT_EQ(DeviceImage(), before);
  // The page stays disabled after the recovery that could not run.
  EXPECT_FALSE(RootEnabled());
}

}  // namespace
}  // namespace velktest
