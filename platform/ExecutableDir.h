// The folder that holds the running executable.
#pragma once

#include <filesystem>

namespace platform {

// Empty when the system does not tell.
std::filesystem::path ExecutableDirectory();

}  // namespace platform
