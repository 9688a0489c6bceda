// GDI+ drawing for the Win32 backend: one GDI+ session per process, fonts with a face fallback,
// images (PNG, GIF frames) read from files or memory, and a canvas that paints into a device context.
#pragma once

#include "kit/win32/WinApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "kit/Backend.h"
#include "kit/Types.h"

namespace kit::win32 {

namespace gp = Gdiplus::DllExports;

// Starts GDI+ on first call; later calls return the same answer. Never shut down: GDI+ objects
// held in caches live as long as the process.
bool EnsureGdiplus();

// Fonts by description. A face that the system lacks would draw nothing, so a missing face falls
// back to one that exists (Tahoma, DejaVu Sans, Liberation Sans, Arial, then the generic sans face).
class FontStore {
 public:
  FontStore() = default;
  FontStore(const FontStore&) = delete;
  FontStore& operator=(const FontStore&) = delete;
  ~FontStore();

  Gdiplus::GpFont* Get(const FontSpec& fontSpec);
  // A GDI font of the same description, for native child windows (the editor). Owned by the store.
  HFONT GdiFont(const FontSpec& fontSpec);
  // The face actually used for a requested face name (for tests and diagnostics).
  std::wstring ResolvedFace(const std::wstring& face);

 private:
  Gdiplus::GpFontFamily* Family(const std::wstring& face);
  std::map<std::wstring, Gdiplus::GpFontFamily*> families_;  // key: lower-case requested face
  using Key = std::tuple<std::wstring, int, bool, bool, bool>;
  static Key KeyOf(const FontSpec& s) { return {s.face, s.size, s.bold, s.underline, s.italic}; }
  std::map<Key, Gdiplus::GpFont*> fonts_;
  std::map<Key, HFONT> gdiFonts_;
};

// A decoded image with its frames (a GIF has several; every other image has one).
class Image {
 public:
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  static std::unique_ptr<Image> FromFile(const std::wstring& path);
  static std::unique_ptr<Image> FromMemory(const void* data, size_t size);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return static_cast<int>(delaysMs_.size()); }
  // Delay of each frame in milliseconds (GIF frame delays; 0 when the file gives none).
  const std::vector<int>& FrameDelaysMs() const { return delaysMs_; }
  bool SelectFrame(int index);
  int ActiveFrame() const { return activeFrame_; }
  Gdiplus::GpImage* Native() const { return image_; }

 private:
  Image() = default;
  bool Init();
  IStream* stream_ = nullptr;  // GDI+ reads from it for the image's whole life
  Gdiplus::GpImage* image_ = nullptr;
  GUID frameDimension_{};
  int width_ = 0;
  int height_ = 0;
  int activeFrame_ = 0;
  std::vector<int> delaysMs_;
};

// Images by path, decoded once. A file that cannot be decoded is remembered as missing.
class ImageStore {
 public:
  Image* Get(const std::wstring& path);

 private:
  std::map<std::wstring, std::unique_ptr<Image>> images_;  // key: lower-case path
};

// One paint pass with GDI+ into a device context (normally the back buffer of a window).
class GdipCanvas : public Canvas {
 public:
  GdipCanvas(HDC dc, FontStore& fonts, ImageStore& images);
  ~GdipCanvas() override;
  GdipCanvas(const GdipCanvas&) = delete;
  GdipCanvas& operator=(const GdipCanvas&) = delete;

  bool Ready() const { return graphics_ != nullptr; }
  void FillRect(const Rect& rc, Color color) override;
  void FillGradient(const Rect& rc, Color from, Color to, bool vertical) override;
  void DrawBorder(const Rect& rc, Color color, int width, Size roundCorner) override;
  void DrawLine(Point from, Point to, Color color, int width) override;
  void DrawImage(const Rect& dest, const ImageDraw& image) override;
  void DrawText(const Rect& rc, const std::wstring& text, const FontSpec& font, Color color,
                std::uint32_t format) override;
  void PushClip(const Rect& rc) override;
  void PopClip() override;

 private:
  Gdiplus::GpGraphics* graphics_ = nullptr;
  FontStore& fonts_;
  ImageStore& images_;
  std::vector<Gdiplus::GpRegion*> clips_;
};

// Measures text with the same fonts and rules the canvas draws with (kit text format flags).
// `maxWidth` <= 0 means unlimited.
Size MeasureText(FontStore& fonts, const std::wstring& text, const FontSpec& font, int maxWidth,
                 std::uint32_t format);

}  // namespace kit::win32
