/*
 * Turns each family's X-macro list of entry points into a table of exported names and into
 * per-group Resolve and CountResolved overloads, which fill and inspect the manager's entry-point
 * table. The constructor runs Load for each family in kAllFamilies. Load opens the family's shared
 * library from a folder, records the handle in libraries_ and looks up every member of the
 * family's group in table_ by its exported name. GetInstance builds one process-wide manager from
 * the executable's folder on first use. EntryPointCount and EntryPointName read the name tables,
 * and ResolvedCount counts the non-null pointers of a group.
 */
#include "device/DLLFunctionManager.h"

#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/ExecutableDir.h"

namespace halvren::device {

namespace {

// Turns each list item's name into a string, so every name array holds the exports in the same
// order as the members of the matching entry-point struct.
#define HALVREN_DEVICE_NAME(name, params) #name,
constexpr std::string_view kTarnNames[] = {HALVREN_TARN_ENTRY_POINTS(HALVREN_DEVICE_NAME)};
constexpr std::string_view kBrisaNames[] = {HALVREN_BRISA_ENTRY_POINTS(HALVREN_DEVICE_NAME)};
constexpr std::string_view kBrisaDriverNames[] = {
    HALVREN_BRISA_DRIVER_ENTRY_POINTS(HALVREN_DEVICE_NAME)};
constexpr std::string_view kVelkNames[] = {HALVREN_VELK_ENTRY_POINTS(HALVREN_DEVICE_NAME)};
constexpr std::string_view kDornNames[] = {HALVREN_DORN_ENTRY_POINTS(HALVREN_DEVICE_NAME)};
constexpr std::string_view kQuillNames[] = {HALVREN_QUILL_ENTRY_POINTS(HALVREN_DEVICE_NAME)};
#undef HALVREN_DEVICE_NAME

struct NameList {
  const std::string_view* names;
  std::size_t count;
};

// N is deduced from the array type, so a list's count always matches its number of names.
template <std::size_t N>
constexpr NameList ListOf(const std::string_view (&names)[N]) {
  return {names, N};
}

// The code after the switch runs only for a value outside the six enumerators, and it gives an
// empty list.
constexpr NameList Names(Family family) {
  switch (family) {
    case Family::Tarn: return ListOf(kTarnNames);
    case Family::Brisa: return ListOf(kBrisaNames);
    case Family::Brisa_Driver: return ListOf(kBrisaDriverNames);
    case Family::Velk: return ListOf(kVelkNames);
    case Family::Dorn: return ListOf(kDornNames);
    case Family::Quill: return ListOf(kQuillNames);
  }
  return {nullptr, 0};
}

// Looks up every entry point of one family's list in `library` (null leaves them all null).
#define HALVREN_DEVICE_RESOLVE(name, params) \
  group.name = reinterpret_cast<fn::name>(platform::FindSymbol(library, #name));

// Defines one Resolve overload per group type; Load picks the overload through the type of the
// table_ member it passes.
#define HALVREN_DEVICE_RESOLVER(Group, LIST) \
  void Resolve(Group& group, void* library) { LIST(HALVREN_DEVICE_RESOLVE) }
HALVREN_DEVICE_RESOLVER(TarnEntryPoints, HALVREN_TARN_ENTRY_POINTS)
HALVREN_DEVICE_RESOLVER(BrisaEntryPoints, HALVREN_BRISA_ENTRY_POINTS)
HALVREN_DEVICE_RESOLVER(BrisaDriverEntryPoints, HALVREN_BRISA_DRIVER_ENTRY_POINTS)
HALVREN_DEVICE_RESOLVER(VelkEntryPoints, HALVREN_VELK_ENTRY_POINTS)
HALVREN_DEVICE_RESOLVER(DornEntryPoints, HALVREN_DORN_ENTRY_POINTS)
HALVREN_DEVICE_RESOLVER(QuillEntryPoints, HALVREN_QUILL_ENTRY_POINTS)
#undef HALVREN_DEVICE_RESOLVER
#undef HALVREN_DEVICE_RESOLVE

#define HALVREN_DEVICE_COUNT(name, params) count += group.name != nullptr ? 1 : 0;
#define HALVREN_DEVICE_COUNTER(Group, LIST) \
  std::size_t CountResolved(const Group& group) { \
    std::size_t count = 0;                        \
    LIST(HALVREN_DEVICE_COUNT)                    \
    return count;                                 \
  }
HALVREN_DEVICE_COUNTER(TarnEntryPoints, HALVREN_TARN_ENTRY_POINTS)
HALVREN_DEVICE_COUNTER(BrisaEntryPoints, HALVREN_BRISA_ENTRY_POINTS)
HALVREN_DEVICE_COUNTER(BrisaDriverEntryPoints, HALVREN_BRISA_DRIVER_ENTRY_POINTS)
HALVREN_DEVICE_COUNTER(VelkEntryPoints, HALVREN_VELK_ENTRY_POINTS)
HALVREN_DEVICE_COUNTER(DornEntryPoints, HALVREN_DORN_ENTRY_POINTS)
HALVREN_DEVICE_COUNTER(QuillEntryPoints, HALVREN_QUILL_ENTRY_POINTS)
#undef HALVREN_DEVICE_COUNTER
#undef HALVREN_DEVICE_COUNT

}  // namespace

std::size_t EntryPointCount(Family family) { return Names(family).count; }

std::string_view EntryPointName(Family family, std::size_t index) {
  const NameList list = Names(family);
  // An index at or past the count gives an empty view instead of reading past the array; for
  // example, index 12 for Tarn, whose list has 12 names.
  return index < list.count ? list.names[index] : std::string_view{};
}

// The function-local static is initialised once, on the first call, even when several threads make
// that call at once.
DLLFunctionManager& DLLFunctionManager::GetInstance() {
  // Created once and deliberately never destroyed: library callbacks may still arrive while the
  // process ends.
  static DLLFunctionManager* const instance = new DLLFunctionManager(platform::ExecutableDirectory());
  return *instance;
}

DLLFunctionManager::DLLFunctionManager(const std::filesystem::path& folder) {
  for (Family family : kAllFamilies) Load(family, folder);
}

void DLLFunctionManager::Load(Family family, const std::filesystem::path& folder) {
  void* library = nullptr;
  // An empty folder opens nothing: the handle stays null and every pointer of the family is looked
  // up against null.
  if (!folder.empty()) {
    std::string fileName(Info(family).libraryName);
    fileName += platform::SharedLibraryExtension();
    library = platform::OpenLibrary(folder / fileName);
  }
  // The handle is stored even when opening failed, so a null handle is what IsLoaded reports as
  // not loaded.
  libraries_[FamilyIndex(family)] = library;
  switch (family) {
    case Family::Tarn: Resolve(table_.tarn, library); break;
    case Family::Brisa: Resolve(table_.brisa, library); break;
    case Family::Brisa_Driver: Resolve(table_.brisaDriver, library); break;
    case Family::Velk: Resolve(table_.velk, library); break;
    case Family::Dorn: Resolve(table_.dorn, library); break;
    case Family::Quill: Resolve(table_.quill, library); break;
  }
}

std::size_t DLLFunctionManager::ResolvedCount(Family family) const {
  switch (family) {
    case Family::Tarn: return CountResolved(table_.tarn);
    case Family::Brisa: return CountResolved(table_.brisa);
    case Family::Brisa_Driver: return CountResolved(table_.brisaDriver);
    case Family::Velk: return CountResolved(table_.velk);
    case Family::Dorn: return CountResolved(table_.dorn);
    case Family::Quill: return CountResolved(table_.quill);
  }
  return 0;
}

}  // namespace halvren::device
