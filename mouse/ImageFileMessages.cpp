/*
 * Turns the outcome of an image transfer into the text id and "%n" values shown to the user. The
 * text is chosen from the status, and for file errors also from the file error and from whether
 * the transfer was a restore.
 */
#include "mouse/ImageFileMessages.h"

namespace halvren::mouse {

namespace {

UserMessage Text(const wchar_t* id, std::vector<std::wstring> values = {}) { return {id, std::move(values)}; }

std::wstring FileName(const ImageResult& result) { return result.path.filename().wstring(); }

}  // namespace

std::optional<UserMessage> MessageFor(const ImageResult& result) {
  namespace t = image_text;
  // A restore reads the default image, so its file failures name that file rather than a file the
  // user chose.
  const bool restore = result.transfer == ImageTransfer::Restore;
  switch (result.status) {
    case ImageStatus::Done:
    case ImageStatus::NoPath: return std::nullopt;
    case ImageStatus::FileUnreadable:
      if (restore) return Text(result.file == FileError::Missing ? t::kDefaultMissing : t::kDefaultDamaged, {FileName(result)});
      return Text(result.file == FileError::Folder ? t::kFolder : t::kUnreadable);
    case ImageStatus::WrongSize:
      if (restore) return Text(t::kDefaultDamaged, {FileName(result)});
      // %1 is the byte count found in the file and %2 the count the image takes.
      return Text(t::kWrongSize, {std::to_wstring(result.foundBytes), std::to_wstring(result.imageBytes)});
    case ImageStatus::DeviceAbsent: return Text(t::kNotConnected);
    case ImageStatus::DeviceFailed:
      return Text(result.transfer == ImageTransfer::Save ? t::kNotTaken : t::kRefused);
    case ImageStatus::DeviceLost: return Text(t::kDeviceLost);
    case ImageStatus::FileNotWritten:
      switch (result.file) {
        case FileError::NoPermission: return Text(t::kNoPermission);
        case FileError::DiskFull: return Text(t::kDiskFull);
        case FileError::ReadOnly: return Text(t::kReadOnly);
        // Any file error without its own text, including none at all, gets the general write
        // failure.
        default: return Text(t::kNotWritten);
      }
  }
  // Reached only when the status holds none of the values listed above.
  return std::nullopt;
}

}  // namespace halvren::mouse
