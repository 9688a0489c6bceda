// halvren-a11y: what screen readers and automation tools see of the running Halvren, from outside
// its process, through Microsoft Active Accessibility.
//
//   halvren-a11y tree                 every visible window of the program, with its accessible tree:
//                                     role, name, value, state, screen location, default action
//   halvren-a11y press NAME [NAME...] performs the default action of the element the names lead to
//                                     (each name among the descendants of the one before, without
//                                     case; the windows are tried topmost first), as a click would
//   halvren-a11y get NAME [NAME...]   prints the line of the element the names lead to (found as
//                                     press finds it), without its children, as tree prints it
//   --class CLASS                     the program's window class (default "Halvren")
//
// Exit codes: 0 done, 1 no such program window or element, 2 usage, 3 an accessibility call failed.
#include <cstdio>
#include <string>
#include <vector>

#include "kit/Strings.h"
#include "kit/win32/AccessClient.h"

namespace client = kit::win32::access_client;

namespace {

void Out(const std::wstring& text) {
  const std::string utf8 = kit::ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void Err(const std::wstring& text) {
  const std::string utf8 = kit::ToUtf8(text + L"\n");
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

int Usage() {
  Err(L"usage: halvren-a11y [--class CLASS] tree\n"
      L"       halvren-a11y [--class CLASS] press NAME [NAME...]\n"
      L"       halvren-a11y [--class CLASS] get NAME [NAME...]");
  return 2;
}

}  // namespace

int main() {
  std::vector<std::wstring> args = client::CommandLine();
  if (!args.empty()) args.erase(args.begin());
  std::wstring className = L"Halvren";
  if (args.size() >= 2 && args[0] == L"--class") {
    className = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  const std::wstring command = args[0];
  if (command != L"tree" && command != L"press" && command != L"get") return Usage();
  if (command != L"tree" && args.size() < 2) return Usage();

  client::Session com;
  const auto windows = client::ProgramWindows(className);
  if (windows.empty()) {
    Err(L"no window of class \"" + className + L"\"");
    return 1;
  }

  // The tree of one window; a window that cannot be read is reported and counted.
  int failed = 0;
  auto read = [&failed](client::WindowHandle w, client::Element& root) {
    std::wstring error;
    if (client::ReadTree(w, root, error)) return true;
    Err(L"window \"" + client::WindowTitle(w) + L"\": " + error);
    ++failed;
    return false;
  };

  if (command == L"tree") {
    for (auto* w : windows) {
      Out(L"window \"" + client::WindowTitle(w) + L"\" class " + client::WindowClass(w) + L"\n");
      client::Element root;
      if (read(w, root)) Out(client::Format(root));
    }
    std::fflush(stdout);
    return failed ? 3 : 0;
  }

  const std::vector<std::wstring> path(args.begin() + 1, args.end());
  if (command == L"get") {
    for (auto* w : windows) {
      client::Element root;
      if (!read(w, root)) continue;
      if (const client::Element* found = client::Find(root, path)) {
        client::Element line = *found;
        line.children.clear();
        Out(client::Format(line));
        std::fflush(stdout);
        return 0;
      }
    }
    std::wstring names;
    for (const auto& n : path) names += (names.empty() ? L"\"" : L" \"") + n + L"\"";
    Err(L"no element named " + names);
    return failed ? 3 : 1;
  }

  std::wstring lastError;
  bool callFailed = false;
  for (auto* w : windows) {
    std::wstring error;
    if (client::DoDefaultAction(w, path, error)) return 0;
    // A window without the element is no failure as long as another window has it.
    if (error.rfind(L"no element named", 0) != 0) callFailed = true;
    lastError = error;
  }
  Err(lastError);
  return callFailed ? 3 : 1;
}
