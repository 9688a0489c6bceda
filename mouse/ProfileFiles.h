// Configuration image files: a device's whole configuration kept as a file exactly as the library
// hands it out (2048 bytes; 40960 for Brisa_Driver, see device/ImageFamilies.h), and the default
// profile images beside the executable.
//
// The transfers are written once for every family over ImageDevice (the family's open, take and
// give calls, as its page binds them) and ImageFileSystem (the files, which tests replace to make
// a disk full or a file unreadable). Each returns an ImageResult that says what went wrong in
// enough detail to tell the user (mouse/ImageFileMessages.h):
//
//   SaveDeviceImage      open -> take the image -> wait -> write the file aside, rename it over
//   WriteImageToDevice   check the file's size -> read it whole -> open -> give the image
//                        (a refused give: open again to tell a refusal from a device that went)
//
// Nothing reaches the device unless the file is exactly one image long, and a file is replaced
// whole or not at all.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "device/DeviceIds.h"
#include "device/Families.h"
#include "mouse/MouseDevice.h"
#include "mouse/PointerSettings.h"

namespace halvren::mouse {

// The image size of Velk, Dorn and Quill.
inline constexpr std::size_t kImageBytes = 2048;

// ---- Files ------------------------------------------------------------------------------------

// Why a file could not be read or written.
enum class FileError {
  None,
  Missing,       // no such file, or its folder does not exist
  Folder,        // a folder in the file's place
  NoPermission,  // access denied
  DiskFull,      // no space left on the medium
  ReadOnly,      // a read-only medium
  Unreadable,    // opened, but the bytes could not be read
  TooLong,       // longer than the reader takes: not read
  Other,
};

// The error of a failed system call (errno value).
FileError FileErrorFromErrno(int error);

// The file operations image files need. RealImageFiles() does them; tests put a double in their
// place through SetProcessImageFiles.
class ImageFileSystem {
 public:
  virtual ~ImageFileSystem() = default;
  // The whole file into `bytes`, or why not. A file longer than `limit` is not read, and nothing
  // is allocated for it: the answer is TooLong, and `size` (when given) holds its length.
  virtual FileError Read(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
                         std::uintmax_t* size) = 0;
  // Creates `path`, which does not exist yet, and writes every byte to the medium. On failure
  // whatever was created is left for the caller to remove.
  virtual FileError Create(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) = 0;
  // Renames `from` over `to` (a file `to` is replaced in one step).
  virtual FileError Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual bool Exists(const std::filesystem::path& path) = 0;
  virtual void Remove(const std::filesystem::path& path) = 0;
};

ImageFileSystem& RealImageFiles();
// The files the image commands use: the real ones unless a test set others (null restores them).
ImageFileSystem& ProcessImageFiles();
void SetProcessImageFiles(ImageFileSystem* files);

// Longest file ReadWholeFile takes unless told: far beyond every image and side file.
inline constexpr std::size_t kWholeFileLimitBytes = 1u << 20;

// The whole file, or nothing when it cannot be opened or read (a folder cannot) or is longer than
// `limit` bytes (then it is not read at all).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit = kWholeFileLimitBytes);
// Replaces the file whole or not at all: the bytes go to a new file beside it, which is then
// renamed over it. On failure the new file is removed and an earlier file of that name is kept.
FileError WriteFileAside(ImageFileSystem& files, const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same with the process's files; true when written.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// ---- Image transfers --------------------------------------------------------------------------

enum class ImageTransfer { Save, Import, Restore };

enum class ImageStatus {
  Done,
  NoPath,          // no file chosen, or no such default profile
  FileUnreadable,  // the file to write to the device cannot be read (ImageResult::file says why)
  WrongSize,       // the file is not one image long; nothing reaches the device
  DeviceAbsent,    // the device did not open
  DeviceFailed,    // the library refused to hand out or take the image (the device still answers)
  DeviceLost,      // the call failed and the device no longer opens: it went during the transfer
  FileNotWritten,  // the image was taken but the file could not be written (ImageResult::file says why)
};

struct ImageResult {
  ImageStatus status = ImageStatus::Done;
  ImageTransfer transfer = ImageTransfer::Import;
  device::Family family = device::Family::Velk;
  FileError file = FileError::None;  // FileUnreadable, FileNotWritten
  std::uintmax_t foundBytes = 0;     // WrongSize: the file's length
  std::size_t imageBytes = 0;        // the family's image size
  std::filesystem::path path;

  bool Succeeded() const { return status == ImageStatus::Done; }
  // The device may hold other settings than the page shows, or be gone: the page reads it again.
  bool DeviceStateUnknown() const {
    return status == ImageStatus::DeviceAbsent || status == ImageStatus::DeviceFailed ||
           status == ImageStatus::DeviceLost;
  }
  friend bool operator==(const ImageResult& result, ImageStatus status) { return result.status == status; }
};

// A family's image calls, as its page binds them; each answers the library's status (0 success).
struct ImageDevice {
  device::Family family = device::Family::Velk;
  std::function<std::int32_t()> open;
  // Fills the buffer (the family's image size, zeroed) with the device's image.
  std::function<std::int32_t(std::span<std::uint8_t> image)> take;
  // Writes the image to the device; mode 0 for a file the user chose, 1 for a default image.
  std::function<std::int32_t(std::span<std::uint8_t> image, std::int32_t mode)> give;
  // The pause between taking the image and writing the file.
  std::chrono::milliseconds settle{100};
};

// Checks that `path` is one image of `family` long and reads it. A longer file is refused from its
// size alone, before anything is read. On success `image` holds it.
ImageResult ReadImageFile(device::Family family, const std::filesystem::path& path, ImageFileSystem& files,
                          std::vector<std::uint8_t>& image);

// Device image -> file.
ImageResult SaveDeviceImage(const ImageDevice& device, const std::filesystem::path& path,
                            ImageFileSystem& files = ProcessImageFiles());
// File -> device with write mode 0 (Import) or 1 (Restore, a default image).
ImageResult WriteImageToDevice(const ImageDevice& device, const std::filesystem::path& path, std::int32_t mode,
                               ImageFileSystem& files = ProcessImageFiles());
// Default image `profile` (0 to 2) of the device's family in `programFolder` -> device with write
// mode 1. `beforeWrite` runs once the image has been read and found whole, before the device is
// opened (the restore's reset of the pointer settings); a missing or damaged image changes nothing.
ImageResult RestoreDefaultImage(const ImageDevice& device, const std::filesystem::path& programFolder, int profile,
                                const std::function<void()>& beforeWrite = {},
                                ImageFileSystem& files = ProcessImageFiles());

// The default image of profile 0, 1 or 2 of a family in the program's folder; empty for another
// profile.
std::filesystem::path DefaultImagePath(device::Family family, const std::filesystem::path& programFolder,
                                       int profile);

// ---- Velk, Dorn and Quill ---------------------------------------------------------------------

// How the device is opened before an image moves.
struct DeviceOpen {
  device::UsbIds ids;
  std::int32_t fireMacroFlag = 1;
};

// The image calls of a Velk, Dorn or Quill device.
ImageDevice MouseImageDevice(MouseDevice& device, const DeviceOpen& open);

// Device image -> file (opens the device, reads the image, waits 100 ms, writes the file).
ImageResult SaveImage(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& path);
// File -> device with write mode 0 (a file the user chose) or 1 (a default image). A file whose
// size is not kImageBytes is refused before the device is opened. The device restarts after a
// successful write.
ImageResult WriteImageFile(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& path,
                           std::int32_t mode);

// Restores default profile `profile` (0 to 2): imagePath = its default image; the image is read
// and checked, the pointer settings go back to their defaults, then the image is written with
// write mode 1. A missing or damaged default image changes nothing. The same with profile 0
// recovers a device whose stored configuration is unusable.
ImageResult RestoreProfile(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& programFolder,
                           int profile, std::filesystem::path& imagePath, PointerSettings& pointer,
                           platform::PointerSystem& pointerSystem);

}  // namespace halvren::mouse
