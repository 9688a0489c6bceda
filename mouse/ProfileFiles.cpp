/*
 * Moves whole configuration images between a device and files, and provides the file layer those
 * transfers use. Transfers reach the disk only through an ImageFileSystem: normally the
 * function-local RealFiles, or another one set process-wide through an atomic slot. ReadWholeFile
 * is the exception and always uses the real files. Each transfer starts from Start, which leaves
 * status at Done, so only a failing step sets the answer. Device calls go through ImageDevice
 * callbacks. MouseImageDevice binds those callbacks to a MouseDevice by reference, so that device
 * must outlive every call made through them.
 */
#include "mouse/ProfileFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "device/ImageFamilies.h"

namespace halvren::mouse {

namespace fs = std::filesystem;

namespace {

// Comparing with std::errc uses the category's equivalence, so errno codes from FileErrorFromErrno
// and codes std::filesystem reports can both match; anything not listed becomes Other.
FileError FromCode(const std::error_code& code) {
  if (!code) return FileError::None;
  if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory) return FileError::Missing;
  if (code == std::errc::is_a_directory) return FileError::Folder;
  if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) {
    return FileError::NoPermission;
  }
  if (code == std::errc::no_space_on_device || code == std::errc::file_too_large) return FileError::DiskFull;
  if (code == std::errc::read_only_file_system) return FileError::ReadOnly;
  return FileError::Other;
}

class RealFiles final : public ImageFileSystem {
 public:
  FileError Read(const fs::path& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
                 std::uintmax_t* size) override {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // The folder test comes first because a folder also exists. When status itself failed, its
    // error says why; otherwise the file is simply missing.
    if (fs::is_directory(status)) return FileError::Folder;
    if (!fs::exists(status)) return error ? FromCode(error) : FileError::Missing;
    // The length the file system gives decides before a byte is read or a buffer is made.
    const std::uintmax_t length = fs::file_size(path, error);
    if (error) return FileError::Unreadable;
    // The length is handed out before the limit test, so a caller refused with TooLong still
    // learns it: a 4096-byte file with limit 2048 gives size 4096, and no buffer is made.
    if (size != nullptr) *size = length;
    if (length > limit) return FileError::TooLong;
    // Cleared so that an errno left by an earlier call is not blamed on this open; an errno of 0
    // or one that maps to Other is reported as Unreadable.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      const FileError why = FileErrorFromErrno(errno);
      return why == FileError::None || why == FileError::Other ? FileError::Unreadable : why;
    }
    std::vector<std::uint8_t> read(static_cast<std::size_t>(length), 0);
    // Reading exactly length bytes fails when the file shrank after file_size.
    if (length > 0 && !in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(length))) {
      return FileError::Unreadable;  // shorter than it said
    }
    // A file that grew meanwhile is not taken in part.
    if (in.peek() != std::ifstream::traits_type::eof()) {
      // The new length is unknown, so length + 1 serves as a lower bound. With limit 2048, a
      // 2048-byte file that grew gives size 2049 and TooLong; under a larger limit the answer is
      // Unreadable.
      if (size != nullptr) *size = length + 1;
      return length + 1 > limit ? FileError::TooLong : FileError::Unreadable;
    }
    // bytes is replaced only here, so on every failure the caller's vector keeps what it held.
    bytes = std::move(read);
    return FileError::None;
  }

  FileError Create(const fs::path& path, std::span<const std::uint8_t> bytes) override {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Failed();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Open, write with flush, and close are each checked, so an error that only appears when the
    // buffered bytes reach the file still counts as a failure.
    out.flush();
    if (!out) return Failed();
    out.close();
    if (out.fail()) return Failed();
    return FileError::None;
  }

  FileError Rename(const fs::path& from, const fs::path& to) override {
    std::error_code error;
    fs::rename(from, to, error);
    return FromCode(error);
  }

  bool Exists(const fs::path& path) override {
    std::error_code error;
    // symlink_status makes a link count as existing even when its target is gone, so
    // WriteFileAside will not pick that name. A status error answers false.
    return fs::exists(fs::symlink_status(path, error));
  }

  void Remove(const fs::path& path) override {
    std::error_code ignored;
    fs::remove(path, ignored);
  }

 private:
  static FileError Failed() {
    const FileError why = FileErrorFromErrno(errno);
    // A failing stream that left errno at 0 is still a failure, reported as Other.
    return why == FileError::None ? FileError::Other : why;
  }
};

std::atomic<ImageFileSystem*>& ProcessFilesSlot() {
  // Null means the real files are used. The slot does not own what it points at, so a double must
  // stay alive until it is cleared.
  static std::atomic<ImageFileSystem*> files{nullptr};
  return files;
}

ImageResult Start(ImageTransfer transfer, device::Family family, const fs::path& path) {
  ImageResult result;
  result.transfer = transfer;
  result.family = family;
  result.imageBytes = device::ImageOf(family).imageBytes;
  result.path = path;
  return result;
}

// After a failed device call: a device that no longer opens went during the transfer.
ImageStatus FailedCall(const ImageDevice& device) {
  // Only a second open tells the two cases apart. A device without an open call cannot be retried
  // and counts as DeviceFailed.
  return device.open && device.open() != 0 ? ImageStatus::DeviceLost : ImageStatus::DeviceFailed;
}

// Opens the device and gives it the checked image.
void GiveImage(const ImageDevice& device, std::vector<std::uint8_t>& image, std::int32_t mode, ImageResult& result) {
  if (!device.open || !device.give || device.open() != 0) {
    result.status = ImageStatus::DeviceAbsent;
    return;
  }
  result.status = device.give(image, mode) == 0 ? ImageStatus::Done : FailedCall(device);
}

}  // namespace

FileError FileErrorFromErrno(int error) {
  if (error == 0) return FileError::None;
  return FromCode(std::error_code(error, std::generic_category()));
}

ImageFileSystem& RealImageFiles() {
  static RealFiles files;
  return files;
}

ImageFileSystem& ProcessImageFiles() {
  ImageFileSystem* files = ProcessFilesSlot().load();
  // Loaded on every call, so a change made through SetProcessImageFiles applies to the next
  // transfer.
  return files != nullptr ? *files : RealImageFiles();
}

void SetProcessImageFiles(ImageFileSystem* files) { ProcessFilesSlot().store(files); }

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::size_t limit) {
  if (path.empty()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // Any failure, TooLong included, becomes nullopt.
  if (RealImageFiles().Read(path, bytes, limit, nullptr) != FileError::None) return std::nullopt;
  return bytes;
}

FileError WriteFileAside(ImageFileSystem& files, const fs::path& path, std::span<const std::uint8_t> bytes) {
  // An empty path, or one ending in a separator, names no file to replace.
  if (path.empty() || !path.has_filename()) return FileError::Missing;
  std::error_code error;
  if (fs::is_directory(path, error)) return FileError::Folder;
  // A name of its own beside the file, so that the rename stays on the same medium.
  std::random_device random;
  fs::path aside;
  // Up to 16 random suffixes are tried; "profile.bin" gives, for example,
  // "profile.bin.part482913". If all 16 are taken, the last one is used.
  for (int attempt = 0; attempt < 16; ++attempt) {
    aside = path;
    aside += L".part" + std::to_wstring(random() % 1000000u);
    if (!files.Exists(aside)) break;
  }
  FileError written = files.Create(aside, bytes);
  // The rename runs only after every byte was written, so the target holds either the old file or
  // the complete new one.
  if (written == FileError::None) written = files.Rename(aside, path);
  if (written != FileError::None) files.Remove(aside);
  return written;
}

bool WriteFileBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return WriteFileAside(ProcessImageFiles(), path, bytes) == FileError::None;
}

ImageResult ReadImageFile(device::Family family, const fs::path& path, ImageFileSystem& files,
                          std::vector<std::uint8_t>& image) {
  ImageResult result = Start(ImageTransfer::Import, family, path);
  if (path.empty()) {
    result.status = ImageStatus::NoPath;
    return result;
  }
  std::vector<std::uint8_t> bytes;
  std::uintmax_t size = 0;
  // The limit is the family's image size, so a longer file is refused before anything is read.
  result.file = files.Read(path, bytes, result.imageBytes, &size);
  if (result.file == FileError::TooLong) {
    // TooLong is a size verdict rather than a file fault. file is therefore cleared and the status
    // becomes WrongSize: a 4096-byte file for a 2048-byte family gives foundBytes 4096.
    result.file = FileError::None;
    result.status = ImageStatus::WrongSize;
    result.foundBytes = size;
    return result;
  }
  if (result.file != FileError::None) {
    result.status = ImageStatus::FileUnreadable;
    return result;
  }
  // A shorter file reads without error and is caught here: a 1000-byte file gives WrongSize with
  // foundBytes 1000.
  if (bytes.size() != result.imageBytes) {
    result.status = ImageStatus::WrongSize;
    result.foundBytes = bytes.size();
    return result;
  }
  image = std::move(bytes);
  return result;
}

ImageResult SaveDeviceImage(const ImageDevice& device, const fs::path& path, ImageFileSystem& files) {
  ImageResult result = Start(ImageTransfer::Save, device.family, path);
  if (path.empty()) {
    result.status = ImageStatus::NoPath;
    return result;
  }
  if (!device.open || !device.take || device.open() != 0) {
    result.status = ImageStatus::DeviceAbsent;
    return result;
  }
  std::vector<std::uint8_t> image(result.imageBytes, 0);
  const std::int32_t taken = device.take(image);
  // The pause follows every take, successful or not, before its result is judged.
  if (device.settle.count() > 0) std::this_thread::sleep_for(device.settle);
  if (taken != 0) {
    result.status = FailedCall(device);
    return result;
  }
  result.file = WriteFileAside(files, path, image);
  result.status = result.file == FileError::None ? ImageStatus::Done : ImageStatus::FileNotWritten;
  return result;
}

ImageResult WriteImageToDevice(const ImageDevice& device, const fs::path& path, std::int32_t mode,
                               ImageFileSystem& files) {
  std::vector<std::uint8_t> image;
  ImageResult result = ReadImageFile(device.family, path, files, image);
  // ReadImageFile marks every result Import. Mode 0 keeps that, and any other mode reports
  // Restore, failures included.
  result.transfer = mode == 0 ? ImageTransfer::Import : ImageTransfer::Restore;
  if (result.status != ImageStatus::Done) return result;
  GiveImage(device, image, mode, result);
  return result;
}

ImageResult RestoreDefaultImage(const ImageDevice& device, const fs::path& programFolder, int profile,
                                const std::function<void()>& beforeWrite, ImageFileSystem& files) {
  std::vector<std::uint8_t> image;
  ImageResult result = ReadImageFile(device.family, DefaultImagePath(device.family, programFolder, profile), files, image);
  result.transfer = ImageTransfer::Restore;
  if (result.status != ImageStatus::Done) return result;
  // Runs only after the default image was read and found exactly one image long, so a missing or
  // damaged image leaves the pointer settings alone.
  if (beforeWrite) beforeWrite();
  GiveImage(device, image, 1, result);
  return result;
}

fs::path DefaultImagePath(device::Family family, const fs::path& programFolder, int profile) {
  // Profiles count from 0 here and from 1 in DefaultImageName, so profile 0 asks for name 1. An
  // empty name gives an empty path, which ReadImageFile answers with NoPath.
  const std::wstring_view name = device::DefaultImageName(family, profile + 1);
  if (name.empty()) return {};
  return programFolder / fs::path(std::wstring(name));
}

ImageDevice MouseImageDevice(MouseDevice& device, const DeviceOpen& open) {
  ImageDevice bound;
  bound.family = device.family();
  // open is copied into the closure, but device is captured by reference.
  bound.open = [&device, open] { return device.InitMCUDevice(open.ids.vendor, open.ids.product, open.fireMacroFlag); };
  bound.take = [&device](std::span<std::uint8_t> image) {
    // A span of any other size is refused with -1 without calling the device.
    return image.size() == kImageBytes ? device.SaveConfiguration(image.data()) : -1;
  };
  bound.give = [&device](std::span<std::uint8_t> image, std::int32_t mode) {
    return image.size() == kImageBytes ? device.WriteConfiguration(image.data(), mode) : -1;
  };
  return bound;
}

ImageResult SaveImage(MouseDevice& device, const DeviceOpen& open, const fs::path& path) {
  return SaveDeviceImage(MouseImageDevice(device, open), path);
}

ImageResult WriteImageFile(MouseDevice& device, const DeviceOpen& open, const fs::path& path, std::int32_t mode) {
  return WriteImageToDevice(MouseImageDevice(device, open), path, mode);
}

ImageResult RestoreProfile(MouseDevice& device, const DeviceOpen& open, const fs::path& programFolder, int profile,
                           fs::path& imagePath, PointerSettings& pointer, platform::PointerSystem& pointerSystem) {
  // Set before anything else, so the caller has the path even when the restore fails.
  imagePath = DefaultImagePath(device.family(), programFolder, profile);
  // The reset's own result is dropped; only the image transfer decides the returned ImageResult.
  return RestoreDefaultImage(MouseImageDevice(device, open), programFolder, profile,
                             [&] { ResetPointerSettings(pointer, pointerSystem); });
}

}  // namespace halvren::mouse
