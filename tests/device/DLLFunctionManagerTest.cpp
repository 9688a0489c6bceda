// Loading the device libraries from a folder: none present, and only a Velk library that lacks
// one export.
#include "device/DLLFunctionManager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/NameBuffer.h"
#include "platform/ExecutableDir.h"

namespace {

using namespace halvren::device;

// The InitMCUDevice call of each family, with our ids.
struct InitCall {
  Family family;
  std::function<int32_t(const DLLFunctionManager&)> call;
};

const std::array<InitCall, kFamilyCount>& InitCalls() {
  static const std::array<InitCall, kFamilyCount> calls = {{
      {Family::Tarn,
       [](const DLLFunctionManager& m) {
         return m.Call(&TarnEntryPoints::InitMCUDevice, kCommonVendorId, kKeyboardProductId);
       }},
      {Family::Brisa,
       [](const DLLFunctionManager& m) {
         return m.Call(&BrisaEntryPoints::InitMCUDevice_Brisa, kCommonVendorId, kBrisaProductId);
       }},
      {Family::Brisa_Driver,
       [](const DLLFunctionManager& m) {
         return m.Call(&BrisaDriverEntryPoints::InitMCUDevice_Brisa_Driver, kCommonVendorId,
                       kBrisaProductId, 0, 0x05, 0xFF, 3);
       }},
      {Family::Velk,
       [](const DLLFunctionManager& m) {
         return m.Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId, 1);
       }},
      {Family::Dorn,
       [](const DLLFunctionManager& m) {
         return m.Call(&DornEntryPoints::InitMCUDevice_Dorn, kCommonVendorId, kMouseProductId, 1);
       }},
      {Family::Quill,
       [](const DLLFunctionManager& m) {
         return m.Call(&QuillEntryPoints::InitMCUDevice_Quill, kCommonVendorId, kMouseProductId, 1);
       }},
  }};
  return calls;
}

std::filesystem::path FreshEmptyFolder() {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("halvren_no_device_libraries_" + std::to_string(stamp));
  std::filesystem::create_directories(folder);
  return folder;
}

// Where the build puts the stand-in Velk library: beside the test program.
std::filesystem::path TestLibraryFolder() {
  return platform::ExecutableDirectory() / "device_test_libs";
}

TEST(DLLFunctionManager, WithNoLibraryEveryFamilyIsAbsentAndEveryCallFailsWithoutBeingMade) {
  const std::filesystem::path folder = FreshEmptyFolder();
  const DLLFunctionManager manager(folder);

  for (const InitCall& init : InitCalls()) {
    SCOPED_TRACE(std::string(Info(init.family).tag));
    EXPECT_FALSE(manager.IsLoaded(init.family));
    EXPECT_EQ(manager.ResolvedCount(init.family), 0u);
    EXPECT_EQ(init.call(manager), kMissingEntryPoint);
  }

  // Calls with output pointers leave the caller's values alone.
  int32_t profile = 5;
  EXPECT_NE(manager.Call(&TarnEntryPoints::Device_GetProFileIndex, &profile), kSuccess);
  EXPECT_EQ(profile, 5);
  int32_t status = 9;
  EXPECT_NE(manager.Call(&VelkEntryPoints::ReadDeviceData_Velk, &status), kSuccess);
  EXPECT_EQ(status, 9);

  // A missing keyboard macro write must read as failed under its own convention (only -1 fails).
  std::array<uint8_t, kWideNameBytes> name{};
  std::array<uint8_t, 144> data{};
  EXPECT_EQ(manager.Call(&TarnEntryPoints::Device_WriteMacroData, 0, name.data(), data.data()),
            kTarnMacroWriteFailed);
  // A missing read-all is a failure, not the "unusable configuration" answer of a present device.
  EXPECT_NE(manager.Call(&QuillEntryPoints::ReadDeviceData_Quill), kUnusableConfiguration);

  std::filesystem::remove_all(folder);
}

TEST(DLLFunctionManager, AFolderThatDoesNotExistLoadsNothing) {
  const DLLFunctionManager manager(FreshEmptyFolder() / "missing");
  for (Family family : kAllFamilies) EXPECT_FALSE(manager.IsLoaded(family));
}

TEST(DLLFunctionManager, TheProcessManagerIsOneAndLoadsFromTheProgramsFolder) {
  DLLFunctionManager& first = DLLFunctionManager::GetInstance();
  EXPECT_EQ(&first, &DLLFunctionManager::GetInstance());
  // Whatever device libraries lie beside this program are the ones loaded, and only those.
  const std::filesystem::path folder = platform::ExecutableDirectory();
  ASSERT_FALSE(folder.empty());
  for (Family family : kAllFamilies) {
    const std::string name = std::string(Info(family).libraryName);
    const bool present = std::filesystem::exists(folder / (name + ".dll")) ||
                         std::filesystem::exists(folder / (name + ".so"));
    EXPECT_EQ(first.IsLoaded(family), present) << name;
  }
}

class OnlyVelkLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(std::filesystem::exists(TestLibraryFolder() / "Norvela_Velk.dll") ||
                std::filesystem::exists(TestLibraryFolder() / "Norvela_Velk.so"))
        << "the stand-in library was not built into " << TestLibraryFolder();
  }
  const DLLFunctionManager manager_{TestLibraryFolder()};
};

TEST_F(OnlyVelkLibrary, OnlyThatFamilyResolvesAndOnlyItCanConnect) {
  for (const InitCall& init : InitCalls()) {
    SCOPED_TRACE(std::string(Info(init.family).tag));
    if (init.family == Family::Velk) {
      EXPECT_TRUE(manager_.IsLoaded(init.family));
      EXPECT_EQ(init.call(manager_), kSuccess);
    } else {
      EXPECT_FALSE(manager_.IsLoaded(init.family));
      EXPECT_EQ(manager_.ResolvedCount(init.family), 0u);
      EXPECT_EQ(init.call(manager_), kMissingEntryPoint);
    }
  }
}

TEST_F(OnlyVelkLibrary, TheMissingExportStaysNullAndItsCallFails) {
  EXPECT_EQ(manager_.ResolvedCount(Family::Velk), EntryPointCount(Family::Velk) - 1);
  EXPECT_EQ(manager_.Table().velk.Devcie_Set_Uart_Led_Data_Velk, nullptr);
  EXPECT_NE(manager_.Table().velk.Devcie_Get_Uart_Led_Data_Velk, nullptr);
  EXPECT_EQ(manager_.Call(&VelkEntryPoints::Devcie_Set_Uart_Led_Data_Velk, 0, 255, 0, 0),
            kMissingEntryPoint);
}

TEST_F(OnlyVelkLibrary, ArgumentsReachTheLibraryInContractOrder) {
  // Other ids do not open the device.
  EXPECT_NE(manager_.Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId,
                          kBrisaProductId, 0),
            kSuccess);
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::InitMCUDevice_Velk, kCommonVendorId, kMouseProductId,
                          1),
            kSuccess);
  int32_t status = -5;
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::ReadDeviceData_Velk, &status), kSuccess);
  EXPECT_EQ(status, 1);

  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_Set_CPI_Value_Velk, 3, 1600), kSuccess);
  int32_t value = 0;
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_Get_CPI_Value_Velk, 3, &value), kSuccess);
  EXPECT_EQ(value, 1600);
  EXPECT_NE(manager_.Call(&VelkEntryPoints::Device_Get_CPI_Value_Velk, 7, &value), kSuccess);
}

struct Seen {
  int32_t profile = -1;
  int32_t stage = -1;
  int calls = 0;
};

void HALVREN_DEVICE_CALL RecordChange(int32_t* profile, int32_t* stage, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->profile = *profile;
  seen->stage = *stage;
  ++seen->calls;
}

TEST_F(OnlyVelkLibrary, TheChangeCallbackComesBackWithItsContext) {
  Seen seen;
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_SetCallBack_Velk, &RecordChange,
                          static_cast<void*>(&seen)),
            kSuccess);
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_Set_Current_CPI_Gear_Velk, 4), kSuccess);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.profile, 2);
  EXPECT_EQ(seen.stage, 4);
  // The library keeps the callback: unregister so later tests do not call into this frame.
  manager_.Call(&VelkEntryPoints::Device_SetCallBack_Velk, ChangeCallback{nullptr},
                static_cast<void*>(nullptr));
}

TEST_F(OnlyVelkLibrary, AMacroNameReachesTheLibraryHighByteFirst) {
  // The name as it lies in memory: 'A', 'B' little-endian, then zeros.
  std::array<uint8_t, kMouseNameBytes> name{0x41, 0x00, 0x42, 0x00};
  std::array<uint8_t, 224> data{0x01};
  SwapUnitBytes(name);
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_Set_Macro_Data_Velk, -1, name.data(),
                          data.data(), 1),
            kSuccess);

  std::array<uint8_t, 18> received{};
  std::array<uint8_t, 256> receivedData{};
  int32_t id = 0;
  int32_t length = 0;
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_Get_Macro_Data_Velk, 0, received.data(),
                          receivedData.data(), &id, &length),
            kSuccess);
  const std::array<uint8_t, 18> expected{0x00, 0x41, 0x00, 0x42};
  EXPECT_EQ(received, expected);
  EXPECT_EQ(ReadNameHighByteFirst(received), u"AB");
}

}  // namespace

namespace {

// Several threads call one family's library (a job's worker, the UI thread's timer, a removal
// check): the manager lets one in at a time.
TEST_F(OnlyVelkLibrary, OneCallerAtATimeInsideAFamilysLibrary) {
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([this, t] {
      for (int i = 0; i < 300; ++i) manager_.Call(&VelkEntryPoints::Device_Set_CPI_Value_Velk, (t + i) % 7, i);
    });
  }
  for (std::thread& caller : callers) caller.join();
  int32_t overlaps = -1;
  ASSERT_EQ(manager_.Call(&VelkEntryPoints::Device_Get_CPI_Value_Velk, 100, &overlaps), kSuccess);
  EXPECT_EQ(overlaps, 0);
}

// A sequence held on the family's serial path: no other thread's call comes between its calls.
TEST_F(OnlyVelkLibrary, NoCallComesBetweenTheCallsOfAHeldSequence) {
  std::atomic<bool> done{false};
  std::thread other([&] {
    while (!done.load()) manager_.Call(&VelkEntryPoints::Device_Set_CPI_Value_Velk, 5, -1);
  });
  int mixed = 0;
  for (int i = 0; i < 200; ++i) {
    std::unique_lock<std::recursive_mutex> serial = manager_.Serial(Family::Velk);
    manager_.Call(&VelkEntryPoints::Device_Set_CPI_Value_Velk, 5, i);
    std::this_thread::yield();
    int32_t value = 0;
    manager_.Call(&VelkEntryPoints::Device_Get_CPI_Value_Velk, 5, &value);
    if (value != i) ++mixed;
  }
  done = true;
  other.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
