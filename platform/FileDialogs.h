// The common open and save file dialogs that choose image and macro files.
//
// The real dialogs (Windows) live in platform/win32/FileDialogs.cpp. Natively the process's dialogs
// are a ScriptedFileDialogs that answers from a script the test sets up.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace platform {

// What a file dialog is opened with. The defaults are the program's usual choice of binary files.
struct FileDialogRequest {
  std::wstring filterName = L"Bin File";
  std::wstring filterPattern = L"*.bin";
  std::wstring title = L"Please Seleted File";
  void* owner = nullptr;  // owner window (HWND on Windows); none when null
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen full path, or an empty string when the user cancels. The save dialog asks before
  // replacing an existing file and adds the extension ".bin" to a name typed without one.
  virtual std::wstring ChooseSaveFile(const FileDialogRequest& request) = 0;
  // The chosen existing file, or an empty string when the user cancels.
  virtual std::wstring ChooseOpenFile(const FileDialogRequest& request) = 0;
};

// The dialogs of this process: the system's on Windows, a ScriptedFileDialogs elsewhere.
FileDialogs& SystemFileDialogs();

// Answers from a script: each call takes the next queued answer (an empty answer is a cancel);
// with nothing queued it cancels. Every call is recorded.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  enum class Kind { Save, Open };
  struct Call {
    Kind kind;
    FileDialogRequest request;
  };

  void QueueAnswer(std::wstring path) { answers_.push_back(std::move(path)); }
  void QueueCancel() { answers_.emplace_back(); }
  const std::vector<Call>& Calls() const { return calls_; }
  std::size_t PendingAnswers() const { return answers_.size(); }
  void Clear() {
    answers_.clear();
    calls_.clear();
  }

  std::wstring ChooseSaveFile(const FileDialogRequest& request) override;
  std::wstring ChooseOpenFile(const FileDialogRequest& request) override;

 private:
  std::wstring Next(Kind kind, const FileDialogRequest& request);
  std::deque<std::wstring> answers_;
  std::vector<Call> calls_;
};

}  // namespace platform
