// The macro library tool: shows library, group and single-macro files as text and converts them
// between families. main() only turns the command line into wide strings and calls RunMacroTool.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace halvren::macro {

// Exit codes.
inline constexpr int kToolOk = 0;
inline constexpr int kToolSomeRefused = 1;  // converted, but some macros could not be expressed
inline constexpr int kToolFailed = 2;       // bad command line, unreadable input, failed write

// args: the arguments after the program name. Output and messages are UTF-8.
int RunMacroTool(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err);

}  // namespace halvren::macro
