// Loading a shared library and looking up its exports by name.
// Windows: LoadLibraryExW / GetProcAddress. Elsewhere: dlopen / dlsym.
// Libraries opened here are never closed: their code stays mapped for the life of the process.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Opaque handle of an opened library; null when the library could not be opened.
using LibraryHandle = void*;

// File extension of shared libraries on this system, with the dot: ".dll" or ".so".
std::string_view SharedLibraryExtension();

// Opens the library at `file` (a full path: no search path is consulted). Returns null when the
// file is missing or cannot be loaded. Never shows a system error box.
LibraryHandle OpenLibrary(const std::filesystem::path& file);

// The address of the export `name` of `library`, or null when the handle is null or the export
// does not exist.
void* FindSymbol(LibraryHandle library, const char* name);

}  // namespace platform
