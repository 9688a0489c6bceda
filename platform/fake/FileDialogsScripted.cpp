/*
 * Both dialogs draw from one shared queue through Next, so saves and opens use up answers in the
 * order they are called.
 */
#include "platform/FileDialogs.h"

namespace platform {

std::wstring ScriptedFileDialogs::Next(Kind kind, const FileDialogRequest& request) {
  calls_.push_back({kind, request});
  // The call is recorded before this check, so an unscripted call still shows in Calls as a
  // cancel.
  if (answers_.empty()) return {};
  std::wstring answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::wstring ScriptedFileDialogs::ChooseSaveFile(const FileDialogRequest& request) {
  return Next(Kind::Save, request);
}

std::wstring ScriptedFileDialogs::ChooseOpenFile(const FileDialogRequest& request) {
  return Next(Kind::Open, request);
}

}  // namespace platform
