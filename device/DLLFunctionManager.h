// The one owner of the six device libraries and of the table of their entry points.
//
//   auto& devices = halvren::device::DLLFunctionManager::GetInstance();
//   const auto& ids = devices.Identity().Ids(Family::Velk);
//   int32_t status = devices.Call(&VelkEntryPoints::InitMCUDevice_Velk, ids.vendor, ids.product, 1);
//
// Call() never calls through a null pointer: an entry point whose library or export is missing
// answers kMissingEntryPoint, which every caller treats as a failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "device/DeviceIds.h"
#include "device/EntryPoints.h"
#include "device/Families.h"

namespace halvren::device {

// The result of calling an entry point that does not exist. It is -1 so that it reads as a
// failure under every convention, including Device_WriteMacroData's (only -1 is a failure there).
inline constexpr std::int32_t kMissingEntryPoint = -1;

#define HALVREN_DEVICE_TABLE_MEMBER(name, params) fn::name name = nullptr;

// One struct of pointers per family, members named like the exports, in the contract's order.
struct TarnEntryPoints { HALVREN_TARN_ENTRY_POINTS(HALVREN_DEVICE_TABLE_MEMBER) };
struct BrisaEntryPoints { HALVREN_BRISA_ENTRY_POINTS(HALVREN_DEVICE_TABLE_MEMBER) };
struct BrisaDriverEntryPoints { HALVREN_BRISA_DRIVER_ENTRY_POINTS(HALVREN_DEVICE_TABLE_MEMBER) };
struct VelkEntryPoints { HALVREN_VELK_ENTRY_POINTS(HALVREN_DEVICE_TABLE_MEMBER) };
struct DornEntryPoints { HALVREN_DORN_ENTRY_POINTS(HALVREN_DEVICE_TABLE_MEMBER) };
struct QuillEntryPoints { HALVREN_QUILL_ENTRY_POINTS(HALVREN_DEVICE_TABLE_MEMBER) };

#undef HALVREN_DEVICE_TABLE_MEMBER

// The family whose library a group's entry points live in.
template <typename Group>
constexpr Family FamilyOfGroup() {
  if constexpr (std::is_same_v<Group, TarnEntryPoints>) return Family::Tarn;
  else if constexpr (std::is_same_v<Group, BrisaEntryPoints>) return Family::Brisa;
  else if constexpr (std::is_same_v<Group, BrisaDriverEntryPoints>) return Family::Brisa_Driver;
  else if constexpr (std::is_same_v<Group, VelkEntryPoints>) return Family::Velk;
  else if constexpr (std::is_same_v<Group, DornEntryPoints>) return Family::Dorn;
  else {
    static_assert(std::is_same_v<Group, QuillEntryPoints>, "not a family's entry-point group");
    return Family::Quill;
  }
}

// The whole table, grouped by family in the program's order.
struct EntryPointTable {
  TarnEntryPoints tarn;
  BrisaEntryPoints brisa;
  BrisaDriverEntryPoints brisaDriver;
  VelkEntryPoints velk;
  DornEntryPoints dorn;
  QuillEntryPoints quill;

  template <typename Group>
  const Group& Of() const {
    if constexpr (std::is_same_v<Group, TarnEntryPoints>) return tarn;
    else if constexpr (std::is_same_v<Group, BrisaEntryPoints>) return brisa;
    else if constexpr (std::is_same_v<Group, BrisaDriverEntryPoints>) return brisaDriver;
    else if constexpr (std::is_same_v<Group, VelkEntryPoints>) return velk;
    else if constexpr (std::is_same_v<Group, DornEntryPoints>) return dorn;
    else {
      static_assert(std::is_same_v<Group, QuillEntryPoints>, "not a family's entry-point group");
      return quill;
    }
  }
};

// The exported names of a family's entry points, in table order.
std::size_t EntryPointCount(Family family);
std::string_view EntryPointName(Family family, std::size_t index);

class DLLFunctionManager {
 public:
  // The process's manager. The first call loads the six libraries from the folder of the
  // executable; call it on the UI thread during start-up, before any device worker exists.
  // The manager is never destroyed and never unloads a library.
  static DLLFunctionManager& GetInstance();

  // A manager that loads the libraries from `folder` (tests; GetInstance uses the executable's
  // folder). Loading always succeeds: a missing library leaves its family's pointers null.
  explicit DLLFunctionManager(const std::filesystem::path& folder);

  DLLFunctionManager(const DLLFunctionManager&) = delete;
  DLLFunctionManager& operator=(const DLLFunctionManager&) = delete;

  // Calls the entry point `entry` of its family's group with `args`, or returns
  // kMissingEntryPoint without calling when its pointer is null:
  //   Call(&TarnEntryPoints::Device_GetProFileIndex, &profile)
  // The call goes through the family's serial path: no two threads are inside one family's
  // library at once.
  template <typename Group, typename Fn, typename... Args>
  std::int32_t Call(Fn Group::*entry, Args... args) const {
    static_assert(std::is_invocable_r_v<std::int32_t, Fn, Args...>,
                  "arguments do not match the entry point");
    const Fn function = table_.Of<Group>().*entry;
    if (function == nullptr) return kMissingEntryPoint;
    std::lock_guard<std::recursive_mutex> serial(serial_[FamilyIndex(FamilyOfGroup<Group>())]);
    return function(args...);
  }

  // The family's serial path, held over a whole sequence of calls (a read, a command, a removal
  // check) so that no call of another thread comes between them. Calls made while it is held go
  // through (the path is the holder's). Never held while waiting for the UI thread.
  std::unique_lock<std::recursive_mutex> Serial(Family family) const {
    return std::unique_lock<std::recursive_mutex>(serial_[FamilyIndex(family)]);
  }
  // The same, only when no other thread holds it now.
  std::unique_lock<std::recursive_mutex> TrySerial(Family family) const {
    return std::unique_lock<std::recursive_mutex>(serial_[FamilyIndex(family)], std::try_to_lock);
  }

  // Read access for checks ("is this entry point there?"); call through Call().
  const EntryPointTable& Table() const { return table_; }

  // Whether the family's library was found and opened.
  bool IsLoaded(Family family) const { return libraries_[FamilyIndex(family)] != nullptr; }
  // How many of the family's entry points were found.
  std::size_t ResolvedCount(Family family) const;

  // The USB ids passed to each family's InitMCUDevice. The main window replaces the Velk, Dorn
  // and Quill ids from the skin at start-up, before any device is opened.
  DeviceIdentity& Identity() { return identity_; }
  const DeviceIdentity& Identity() const { return identity_; }

  // Batch operations (a fixed sequence of Get or Set calls for one group of a family's settings,
  // true only when every call returned 0) belong beside the models whose values they move; they
  // are built on Call() and the name helpers of device/NameBuffer.h.

 private:
  void Load(Family family, const std::filesystem::path& folder);

  std::array<void*, kFamilyCount> libraries_{};  // indexed by Family, never closed
  mutable std::array<std::recursive_mutex, kFamilyCount> serial_;
  EntryPointTable table_;
  DeviceIdentity identity_;
};

}  // namespace halvren::device
