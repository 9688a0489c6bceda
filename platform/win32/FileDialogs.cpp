// The common save and open dialogs of Windows.
#include "platform/FileDialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <array>

namespace platform {
namespace {

// "Bin File\0*.bin\0\0": a filter list of one entry, double-null terminated.
std::wstring FilterList(const FileDialogRequest& request) {
  std::wstring list = request.filterName;
  list.push_back(L'\0');
  list += request.filterPattern;
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

class Win32FileDialogs final : public FileDialogs {
 public:
  std::wstring ChooseSaveFile(const FileDialogRequest& request) override {
    return Run(request, true);
  }
  std::wstring ChooseOpenFile(const FileDialogRequest& request) override {
    return Run(request, false);
  }

 private:
  static std::wstring Run(const FileDialogRequest& request, bool save) {
    const std::wstring filter = FilterList(request);
    std::array<wchar_t, MAX_PATH> file{};  // 260 characters, empty at the start
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = static_cast<HWND>(request.owner);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = request.title.c_str();
    BOOL chosen = FALSE;
    if (save) {
      ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
      ofn.lpstrDefExt = L"bin";  // whatever filter the caller passed
      chosen = GetSaveFileNameW(&ofn);
    } else {
      ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
      chosen = GetOpenFileNameW(&ofn);
    }
    if (!chosen) return {};
    file.back() = L'\0';
    return std::wstring(file.data());
  }
};

}  // namespace

FileDialogs& SystemFileDialogs() {
  static Win32FileDialogs dialogs;
  return dialogs;
}

}  // namespace platform
