/*
 * Backs the library loader with dlopen and dlsym, and finds the executable folder through the
 * /proc/self/exe link.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/ExecutableDir.h"

namespace platform {

std::string_view SharedLibraryExtension() { return ".so"; }

LibraryHandle OpenLibrary(const std::filesystem::path& file) {
  if (file.empty()) return nullptr;
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved imports fails here
  // and returns null.
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return exe.parent_path();
}

}  // namespace platform
