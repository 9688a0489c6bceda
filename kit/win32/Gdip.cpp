/*
 * Draws the kit's skins through the GDI+ flat API and keeps the fonts and images that drawing
 * needs. FontStore resolves a face list to a family and caches families by lower-cased face, and
 * GDI+ and GDI fonts by KeyOf of their spec; it deletes all of them when destroyed. ImageStore
 * caches decoded images, frame delays included, by normalised path. GdipCanvas wraps a Graphics
 * made on an HDC, draws fills, borders, lines, nine-grid images and text through the two stores,
 * and keeps a stack of saved clips for PushClip and PopClip. MeasureText measures with the same
 * fonts and string format on a memory DC.
 */
#include "kit/win32/Gdip.h"

#include "kit/FileLimits.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace kit::win32 {

using namespace Gdiplus;
namespace text = kit::text;
constexpr GpStatus kOk = Gdiplus::Ok;

bool EnsureGdiplus() {
  // Runs once per process: the start token is not kept, so GDI+ stays started until the process
  // ends, and a failed start is remembered rather than tried again.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == kOk;
  });
  return ok;
}

namespace {

// Used for cache keys only: towlower per character in the current C locale, so lookups ignore
// case.
std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// Null for an empty face or a family the system does not have; a family returned belongs to the
// caller, here the cache.
GpFontFamily* TryFamily(const std::wstring& face) {
  if (face.empty()) return nullptr;
  GpFontFamily* family = nullptr;
  if (gp::GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family) != kOk) return nullptr;
  return family;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fonts

FontStore::~FontStore() {
  // Fonts are deleted before the families they were made from.
  for (auto& [fontSpec, font] : fonts_)
    if (font) gp::GdipDeleteFont(font);
  for (auto& [fontSpec, font] : gdiFonts_)
    if (font) DeleteObject(font);
  for (auto& [face, family] : families_)
    if (family) gp::GdipDeleteFontFamily(family);
}

GpFontFamily* FontStore::Family(const std::wstring& face) {
  // The whole string, lists included, is the key: "Tahoma" and "tahoma" share an entry,
  // "Tahoma,Arial" has its own, and the answer is kept even when it is null.
  const std::wstring key = Lower(face);
  auto it = families_.find(key);
  if (it != families_.end()) return it->second;
  // A face may be a list ("Meiryo UI,IPAPGothic"): the first one the system has is taken, so that one
  // skin names the face of a script on Windows and the one a Linux system brings for Wine.
  GpFontFamily* family = nullptr;
  std::size_t start = 0;
  // Example: "Meiryo UI, IPAPGothic" tries "Meiryo UI", then "IPAPGothic" with its space trimmed.
  // A piece of only spaces trims to empty and is skipped, and an empty face yields one empty piece
  // and goes on to the fallbacks.
  while (!family && start <= face.size()) {
    std::size_t comma = face.find(L',', start);
    if (comma == std::wstring::npos) comma = face.size();
    std::wstring one = face.substr(start, comma - start);
    one.erase(0, one.find_first_not_of(L' '));
    one.erase(one.find_last_not_of(L' ') + 1);
    if (!one.empty()) family = TryFamily(one);
    start = comma + 1;
  }
  for (const wchar_t* fallback : {L"Tahoma", L"DejaVu Sans", L"Liberation Sans", L"Arial"}) {
    if (family) break;
    family = TryFamily(fallback);
  }
  if (!family) gp::GdipGetGenericFontFamilySansSerif(&family);
  families_[key] = family;
  return family;
}

// The face the system really gives, for example "Tahoma" when no listed face is installed; empty
// when GDI+ cannot start or the family name cannot be read.
std::wstring FontStore::ResolvedFace(const std::wstring& face) {
  if (!EnsureGdiplus()) return {};
  GpFontFamily* family = Family(face);
  if (!family) return {};
  WCHAR name[LF_FACESIZE] = {};
  if (gp::GdipGetFamilyName(family, name, LANG_NEUTRAL) != kOk) return {};
  return name;
}

HFONT FontStore::GdiFont(const FontSpec& fontSpec) {
  const Key key = KeyOf(fontSpec);
  auto it = gdiFonts_.find(key);
  if (it != gdiFonts_.end()) return it->second;
  LOGFONTW lf{};
  // A negative height asks GDI for the character height in pixels, the same measure as the
  // UnitPixel size that Get gives GDI+; sizes below 1 become 1.
  lf.lfHeight = -std::max(1, fontSpec.size);
  lf.lfWeight = fontSpec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = fontSpec.italic;
  lf.lfUnderline = fontSpec.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  // The face GDI+ resolved, so that GDI picks the same family. lstrcpynW cuts it to LF_FACESIZE -
  // 1 characters, and an empty face leaves the choice to GDI.
  const std::wstring face = ResolvedFace(fontSpec.face);
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  // A failed CreateFontIndirectW is kept as null, so it is not retried.
  gdiFonts_[key] = font;
  return font;
}

GpFont* FontStore::Get(const FontSpec& fontSpec) {
  const Key key = KeyOf(fontSpec);
  auto it = fonts_.find(key);
  // A font that could not be made is cached as null below and not retried; a GDI+ start failure
  // returns before anything is cached.
  if (it != fonts_.end()) return it->second;
  if (!EnsureGdiplus()) return nullptr;
  GpFontFamily* family = Family(fontSpec.face);
  GpFont* font = nullptr;
  if (family) {
    // Underline is kept in each try. For a bold italic Tahoma, bold|italic|underline fails and
    // bold|underline is taken; when all three fail the font stays null.
    const INT underline = fontSpec.underline ? FontStyleUnderline : 0;
    const INT bold = fontSpec.bold ? FontStyleBold : 0;
    const INT italic = fontSpec.italic ? FontStyleItalic : 0;
    // A face may lack a style (Tahoma has no italic): drop italic, then bold, rather than nothing.
    for (INT style : {bold | italic | underline, bold | underline, underline}) {
      const REAL size = static_cast<REAL>(std::max(1, fontSpec.size));
      if (gp::GdipCreateFont(family, size, style, UnitPixel, &font) == kOk) break;
      font = nullptr;
    }
  }
  fonts_[key] = font;
  return font;
}

// ---------------------------------------------------------------------------------------------
// Images

Image::~Image() {
  // The image is disposed before its stream is released, since GDI+ may read the stream for as
  // long as the image lives.
  if (image_) gp::GdipDisposeImage(image_);
  if (stream_) stream_->Release();
}

std::unique_ptr<Image> Image::FromFile(const std::wstring& path) {
  // Opened for reading with read sharing only, so a file that another handle has open for writing
  // is not read.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::vector<BYTE> bytes;
  LARGE_INTEGER size{};
  // A longer file is refused from its size, before a buffer is made for it.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
            static_cast<unsigned long long>(size.QuadPart) <= kSkinFileLimitBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // One ReadFile for the whole size, which must all arrive: a short read fails the load.
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
  }
  CloseHandle(file);
  if (!ok) return nullptr;
  // SHCreateMemStream copies the bytes into the stream, so the local buffer can go when this
  // returns.
  return FromMemory(bytes.data(), bytes.size());
}

std::unique_ptr<Image> Image::FromMemory(const void* data, size_t size) {
  // Sizes over 32 bits are refused because SHCreateMemStream takes the size as a UINT.
  if (!data || size == 0 || size > 0xFFFFFFFFu || !EnsureGdiplus()) return nullptr;
  std::unique_ptr<Image> image(new Image());
  image->stream_ = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  // On failure the unique_ptr deletes the half-made Image, whose destructor releases the stream.
  if (!image->stream_ || !image->Init()) return nullptr;
  return image;
}

bool Image::Init() {
  if (gp::GdipLoadImageFromStream(stream_, &image_) != kOk) {
    image_ = nullptr;
    return false;
  }
  UINT w = 0, h = 0;
  gp::GdipGetImageWidth(image_, &w);
  gp::GdipGetImageHeight(image_, &h);
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  // A zero-sized image fails here; FromMemory then drops the Image, and its destructor frees the
  // image and the stream.
  if (width_ <= 0 || height_ <= 0) return false;

  UINT frames = 1;
  UINT dimensions = 0;
  // Frames are counted along the first dimension the image reports; any failure, or a count of 0,
  // leaves a single frame.
  if (gp::GdipImageGetFrameDimensionsCount(image_, &dimensions) == kOk && dimensions > 0) {
    std::vector<GUID> list(dimensions);
    if (gp::GdipImageGetFrameDimensionsList(image_, list.data(), dimensions) == kOk) {
      frameDimension_ = list[0];
      if (gp::GdipImageGetFrameCount(image_, &frameDimension_, &frames) != kOk || frames == 0)
        frames = 1;
    }
  }
  // Each frame starts with a delay of 0 ms, which stays for any frame the delay property does not
  // cover.
  delaysMs_.assign(frames, 0);
  UINT itemSize = 0;
  if (frames > 1 && gp::GdipGetPropertyItemSize(image_, PropertyTagFrameDelay, &itemSize) == kOk &&
      itemSize >= sizeof(PropertyItem)) {
    // PropertyItem holds a pointer, so the buffer is made of 8-byte words: an itemSize of 20
    // rounds up to 3 words, 24 bytes.
    std::vector<std::uint64_t> buffer((itemSize + 7) / 8);  // aligned storage for the item
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    // No more delays are read than there are frames, nor than the item holds: a 3-frame image
    // whose item length is 8 reads two delays.
    if (gp::GdipGetPropertyItem(image_, PropertyTagFrameDelay, itemSize, item) == kOk &&
        item->value) {
      // One 32-bit value per frame, in hundredths of a second.
      const size_t count = std::min<size_t>(frames, item->length / 4);
      const auto* values = static_cast<const std::uint8_t*>(item->value);
      for (size_t i = 0; i < count; ++i) {
        // Little-endian bytes 0A 00 00 00 give 10 hundredths, stored as 100 ms; the cap of 100000
        // keeps the product, at most 1000000, within int.
        std::uint32_t v = values[4 * i] | (values[4 * i + 1] << 8) | (values[4 * i + 2] << 16) |
                          (static_cast<std::uint32_t>(values[4 * i + 3]) << 24);
        delaysMs_[i] = static_cast<int>(std::min<std::uint32_t>(v, 100000)) * 10;
      }
    }
  }
  return true;
}

bool Image::SelectFrame(int index) {
  if (index < 0 || index >= FrameCount()) return false;
  // Reselecting the active frame costs nothing, and a single-frame image needs no GDI+ call;
  // activeFrame_ changes only on success.
  if (index == activeFrame_) return true;
  if (FrameCount() > 1 &&
      gp::GdipImageSelectActiveFrame(image_, &frameDimension_, static_cast<UINT>(index)) != kOk)
    return false;
  activeFrame_ = index;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Image store

Image* ImageStore::Get(const std::wstring& path) {
  // The key ignores case and slash direction, so "Skin/a.PNG" and "skin\a.png" share one Image;
  // the file is still opened with the path as given.
  std::wstring key = Lower(path);
  for (auto& c : key)
    if (c == L'/') c = L'\\';
  auto it = images_.find(key);
  if (it != images_.end()) return it->second.get();
  auto image = Image::FromFile(path);
  Image* raw = image.get();
  // A failed load is stored as null, so a missing file is not read again on each draw.
  images_[key] = std::move(image);
  return raw;
}

// ---------------------------------------------------------------------------------------------
// Canvas

GdipCanvas::GdipCanvas(HDC dc, FontStore& fonts, ImageStore& images) : fonts_(fonts), images_(images) {
  if (!EnsureGdiplus() || gp::GdipCreateFromHDC(dc, &graphics_) != kOk) {
    graphics_ = nullptr;
    return;
  }
  // These are the resting modes. DrawBorder and DrawLine switch smoothing on and back to none, and
  // DrawImage switches interpolation to nearest-neighbour and back to bicubic.
  gp::GdipSetSmoothingMode(graphics_, SmoothingModeNone);
  gp::GdipSetTextRenderingHint(graphics_, TextRenderingHintAntiAliasGridFit);
  gp::GdipSetPixelOffsetMode(graphics_, PixelOffsetModeHalf);
  gp::GdipSetInterpolationMode(graphics_, InterpolationModeHighQualityBicubic);
}

GdipCanvas::~GdipCanvas() {
  // Regions still saved by a PushClip without its PopClip are freed here.
  for (GpRegion* region : clips_) gp::GdipDeleteRegion(region);
  if (graphics_) gp::GdipDeleteGraphics(graphics_);
}

void GdipCanvas::FillRect(const Rect& r, Color argb) {
  if (!graphics_ || r.Empty() || (argb >> 24) == 0) return;
  GpSolidFill* brush = nullptr;
  if (gp::GdipCreateSolidFill(argb, &brush) != kOk) return;
  gp::GdipFillRectangleI(graphics_, brush, r.left, r.top, r.Width(), r.Height());
  gp::GdipDeleteBrush(brush);
}

void GdipCanvas::FillGradient(const Rect& r, Color from, Color to, bool vertical) {
  if (!graphics_ || r.Empty()) return;
  GpLineGradient* brush = nullptr;
  // One pixel larger than the area, so that the last row or column gets exactly `to`.
  const GpRect area{r.left, r.top, r.Width() + (vertical ? 0 : 1), r.Height() + (vertical ? 1 : 0)};
  if (gp::GdipCreateLineBrushFromRectI(&area, from, to,
                                       vertical ? LinearGradientModeVertical : LinearGradientModeHorizontal,
                                       WrapModeTileFlipXY, &brush) != kOk)
    return;
  gp::GdipFillRectangleI(graphics_, brush, r.left, r.top, r.Width(), r.Height());
  gp::GdipDeleteBrush(brush);
}

void GdipCanvas::DrawBorder(const Rect& r, Color argb, int width, Size round) {
  if (!graphics_ || width <= 0 || r.Empty() || (argb >> 24) == 0) return;
  if (round.cx <= 0 || round.cy <= 0) {
    // Square borders are drawn inside the rectangle as four filled bands: pixel-exact.
    width = std::min(width, std::min(r.Width(), r.Height()) / 2 + 1);
    FillRect({r.left, r.top, r.right, r.top + width}, argb);
    FillRect({r.left, r.bottom - width, r.right, r.bottom}, argb);
    FillRect({r.left, r.top + width, r.left + width, r.bottom - width}, argb);
    FillRect({r.right - width, r.top + width, r.right, r.bottom - width}, argb);
    return;
  }
  GpPath* path = nullptr;
  GpPen* pen = nullptr;
  if (gp::GdipCreatePath(FillModeAlternate, &path) != kOk) return;
  // The pen is centred on the path, so the path is inset by half the pen: width 2 on a 100x40
  // rectangle at 0,0 gives x = y = 1, w = 98, h = 38.
  const REAL half = static_cast<REAL>(width) / 2.0f;
  const REAL x = r.left + half, y = r.top + half;
  const REAL w = r.Width() - static_cast<REAL>(width), h = r.Height() - static_cast<REAL>(width);
  // round gives the width and height of each corner's arc ellipse, capped at the path's own size.
  const REAL dx = std::min<REAL>(static_cast<REAL>(round.cx), w), dy = std::min<REAL>(static_cast<REAL>(round.cy), h);
  gp::GdipAddPathArc(path, x, y, dx, dy, 180, 90);
  gp::GdipAddPathArc(path, x + w - dx, y, dx, dy, 270, 90);
  gp::GdipAddPathArc(path, x + w - dx, y + h - dy, dx, dy, 0, 90);
  gp::GdipAddPathArc(path, x, y + h - dy, dx, dy, 90, 90);
  gp::GdipClosePathFigure(path);
  if (gp::GdipCreatePen1(argb, static_cast<REAL>(width), UnitPixel, &pen) == kOk) {
    gp::GdipSetSmoothingMode(graphics_, SmoothingModeAntiAlias);
    gp::GdipDrawPath(graphics_, pen, path);
    gp::GdipSetSmoothingMode(graphics_, SmoothingModeNone);
    gp::GdipDeletePen(pen);
  }
  gp::GdipDeletePath(path);
}

void GdipCanvas::DrawLine(Point from, Point to, Color argb, int width) {
  if (!graphics_ || width <= 0 || (argb >> 24) == 0) return;
  GpPen* pen = nullptr;
  if (gp::GdipCreatePen1(argb, static_cast<REAL>(width), UnitPixel, &pen) != kOk) return;
  // Horizontal and vertical lines stay aliased so they land on whole pixels; only slanted lines
  // are smoothed.
  const bool straight = from.x == to.x || from.y == to.y;
  if (!straight) gp::GdipSetSmoothingMode(graphics_, SmoothingModeAntiAlias);
  gp::GdipDrawLineI(graphics_, pen, from.x, from.y, to.x, to.y);
  if (!straight) gp::GdipSetSmoothingMode(graphics_, SmoothingModeNone);
  gp::GdipDeletePen(pen);
}

void GdipCanvas::DrawImage(const Rect& dest, const ImageDraw& draw) {
  if (!graphics_ || dest.Empty() || draw.fade == 0 || draw.path.empty()) return;
  Image* image = images_.Get(draw.path);
  if (!image) return;
  // The frame wraps around the frame count. A negative frame leaves a negative remainder, which
  // SelectFrame refuses, so the frame drawn last stays.
  if (image->FrameCount() > 1) image->SelectFrame(draw.frame % image->FrameCount());
  Rect src = draw.hasSource ? draw.source : Rect{0, 0, image->Width(), image->Height()};
  // A source rectangle outside the image is cut to it, and one with nothing left draws nothing.
  src = src.Intersect({0, 0, image->Width(), image->Height()});
  if (src.Empty()) return;

  GpImageAttributes* attributes = nullptr;
  if (gp::GdipCreateImageAttributes(&attributes) != kOk) return;
  // Stretched edges repeat their own pixels instead of blending with transparent black.
  gp::GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
  if (draw.fade < 255) {
    ColorMatrix m{};
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
    // Only the alpha entry is scaled: fade 128 multiplies each pixel's alpha by about 0.502.
    m.m[3][3] = static_cast<REAL>(draw.fade) / 255.0f;
    gp::GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &m, nullptr,
                                          ColorMatrixFlagsDefault);
  }
  if ((draw.mask >> 24) != 0) {
    // The key is matched with full alpha whatever alpha the mask carried, and the low and high
    // keys are equal, so exactly that one colour turns transparent.
    const ARGB key = draw.mask | 0xFF000000u;
    gp::GdipSetImageAttributesColorKeys(attributes, ColorAdjustTypeDefault, TRUE, key, key);
  }

  // Draws one source part into one destination part: stretched, or repeated when tiled.
  // `ex`, `ey`: also cover one more pixel to the right / below, at the same scale.
  auto part = [&](int dx1, int dy1, int dx2, int dy2, int sx1, int sy1, int sx2, int sy2, int ex = 0, int ey = 0) {
    // Empty parts on either side are skipped; a zero corner, or a destination smaller than its
    // corners, produces them.
    if (dx2 <= dx1 || dy2 <= dy1 || sx2 <= sx1 || sy2 <= sy1) return;
    const int sw = sx2 - sx1, sh = sy2 - sy1;
    if (!draw.xtiled && !draw.ytiled) {
      const REAL w = static_cast<REAL>(dx2 - dx1), h = static_cast<REAL>(dy2 - dy1);
      // The source extent grows in the same ratio as the destination: 4 source pixels into 8 with
      // ex 1 draw 9 pixels from 4.5 source pixels.
      gp::GdipDrawImageRectRect(graphics_, image->Native(), static_cast<REAL>(dx1), static_cast<REAL>(dy1), w + ex,
                                h + ey, static_cast<REAL>(sx1), static_cast<REAL>(sy1), sw * (w + ex) / w,
                                sh * (h + ey) / h, UnitPixel, attributes, nullptr, nullptr);
      return;
    }
    // A tiled axis steps by the source size; an untiled axis takes the whole destination in one
    // step, stretching the source across it.
    const int stepX = draw.xtiled ? sw : dx2 - dx1;
    const int stepY = draw.ytiled ? sh : dy2 - dy1;
    for (int y = dy1; y < dy2; y += stepY) {
      for (int x = dx1; x < dx2; x += stepX) {
        // Example: tiling across 25 pixels from a 10-pixel source gives tiles at 0, 10 and 20, the
        // last one 5 wide and taken from the first 5 source pixels.
        const int w = std::min(stepX, dx2 - x), h = std::min(stepY, dy2 - y);
        // A cut-off last tile takes the matching part of the source.
        const int cw = draw.xtiled ? w : sw, ch = draw.ytiled ? h : sh;
        gp::GdipDrawImageRectRectI(graphics_, image->Native(), x, y, w, h, sx1, sy1, cw, ch,
                                   UnitPixel, attributes, nullptr, nullptr);
      }
    }
  };

  const Rect& c = draw.corner;
  const int cl = std::max(0, c.left), ct = std::max(0, c.top);
  const int cr = std::max(0, c.right), cb = std::max(0, c.bottom);
  if (cl + ct + cr + cb == 0) {
    part(dest.left, dest.top, dest.right, dest.bottom, src.left, src.top, src.right, src.bottom);
  } else {
    // Smoothing would blend each part's edge pixels with what lies beside it and leave a visible
    // seam where two parts meet; the parts of a nine-grid are drawn pixel for pixel.
    gp::GdipSetInterpolationMode(graphics_, InterpolationModeNearestNeighbor);
    // Nine parts: corners keep their size, edges stretch one way, the middle both ways.
    const int dx[4] = {dest.left, dest.left + cl, dest.right - cr, dest.right};
    const int dy[4] = {dest.top, dest.top + ct, dest.bottom - cb, dest.bottom};
    const int sx[4] = {src.left, src.left + cl, src.right - cr, src.right};
    const int sy[4] = {src.top, src.top + ct, src.bottom - cb, src.bottom};
    // Grid lines for a destination of 0..100 with corners 4 and 6 wide are 0, 4, 94 and 100; the
    // source uses the same corner sizes, so corners keep their pixels.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        if (draw.hole && row == 1 && col == 1) continue;
        // Each part also covers the first pixel of the part after it (with that part's first source
        // pixel), so that the next part's edge, which GDI+ draws only partly covered, lands on
        // the right colour instead of on what was there before.
        const int ex = col < 2 && dx[col + 1] < dest.right && sx[col + 1] < src.right ? 1 : 0;
        const int ey = row < 2 && dy[row + 1] < dest.bottom && sy[row + 1] < src.bottom ? 1 : 0;
        part(dx[col], dy[row], dx[col + 1], dy[row + 1], sx[col], sy[row], sx[col + 1], sy[row + 1], ex, ey);
      }
    gp::GdipSetInterpolationMode(graphics_, InterpolationModeHighQualityBicubic);
  }
  gp::GdipDisposeImageAttributes(attributes);
}

namespace {

// kRight wins over kCenter and kBottom over kVCenter, since they are checked last. The caller
// deletes the format, and null means it could not be made.
GpStringFormat* MakeFormat(std::uint32_t format) {
  GpStringFormat* f = nullptr;
  if (gp::GdipCreateStringFormat(0, LANG_NEUTRAL, &f) != kOk) return nullptr;
  StringAlignment h = StringAlignmentNear;
  if (format & text::kCenter) h = StringAlignmentCenter;
  if (format & text::kRight) h = StringAlignmentFar;
  StringAlignment v = StringAlignmentNear;
  if (format & text::kVCenter) v = StringAlignmentCenter;
  if (format & text::kBottom) v = StringAlignmentFar;
  gp::GdipSetStringFormatAlign(f, h);
  gp::GdipSetStringFormatLineAlign(f, v);
  // Wrapping needs kWordBreak without kSingleLine; every other case is drawn on one line.
  const bool wrap = (format & text::kWordBreak) && !(format & text::kSingleLine);
  gp::GdipSetStringFormatFlags(f, wrap ? 0 : StringFormatFlagsNoWrap);
  gp::GdipSetStringFormatTrimming(
      f, (format & text::kEndEllipsis) ? StringTrimmingEllipsisCharacter : StringTrimmingNone);
  // As with the Win32 text flags: '&' marks a mnemonic unless told otherwise.
  gp::GdipSetStringFormatHotkeyPrefix(
      f, (format & text::kNoPrefix) ? HotkeyPrefixNone : HotkeyPrefixShow);
  return f;
}

}  // namespace

void GdipCanvas::DrawText(const Rect& r, const std::wstring& str, const FontSpec& fontSpec, Color argb,
                          std::uint32_t format) {
  if (!graphics_ || str.empty() || r.Empty() || (argb >> 24) == 0) return;
  GpFont* font = fonts_.Get(fontSpec);
  if (!font) return;
  GpStringFormat* f = MakeFormat(format);
  GpSolidFill* brush = nullptr;
  if (f && gp::GdipCreateSolidFill(argb, &brush) == kOk) {
    const RectF box{static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()),
                    static_cast<REAL>(r.Height())};
    gp::GdipDrawString(graphics_, str.c_str(), static_cast<INT>(str.size()), font, &box, f, brush);
    gp::GdipDeleteBrush(brush);
  }
  if (f) gp::GdipDeleteStringFormat(f);
}

void GdipCanvas::PushClip(const Rect& r) {
  if (!graphics_) return;
  GpRegion* saved = nullptr;
  // The current clip is saved before it is narrowed, so PopClip can put it back exactly; pushes
  // and pops pair in reverse order.
  if (gp::GdipCreateRegion(&saved) != kOk) return;
  gp::GdipGetClip(graphics_, saved);
  clips_.push_back(saved);
  // A negative width or height becomes 0, which clips everything away until the matching PopClip.
  gp::GdipSetClipRectI(graphics_, r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()),
                       CombineModeIntersect);
}

void GdipCanvas::PopClip() {
  if (!graphics_ || clips_.empty()) return;
  // Replace rather than intersect, so the saved clip returns in full.
  gp::GdipSetClipRegion(graphics_, clips_.back(), CombineModeReplace);
  gp::GdipDeleteRegion(clips_.back());
  clips_.pop_back();
}

Size MeasureText(FontStore& fonts, const std::wstring& str, const FontSpec& fontSpec, int maxWidth,
                 std::uint32_t format) {
  Size result;
  GpFont* font = fonts.Get(fontSpec);
  if (!font) return result;
  // A memory DC compatible with the screen serves as the surface, with the same text hint as the
  // canvas, so sizes match what DrawText draws.
  HDC dc = CreateCompatibleDC(nullptr);
  GpGraphics* graphics = nullptr;
  if (dc && gp::GdipCreateFromHDC(dc, &graphics) == kOk) {
    gp::GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit);
    // Measured as drawn, but left-aligned and without trimming.
    std::uint32_t f0 = format & (text::kWordBreak | text::kSingleLine | text::kNoPrefix);
    // Without a width limit, wrapping is dropped and the layout is 100000 pixels wide.
    if (maxWidth <= 0) f0 &= ~text::kWordBreak;
    GpStringFormat* f = MakeFormat(f0);
    const REAL limit = maxWidth > 0 ? static_cast<REAL>(maxWidth) : 100000.0f;
    const RectF layout{0, 0, limit, 100000.0f};
    RectF box{};
    // An empty text still has the height of a line.
    const std::wstring measured = str.empty() ? L" " : str;
    if (f && gp::GdipMeasureString(graphics, measured.c_str(), static_cast<INT>(measured.size()), font,
                                   &layout, f, &box, nullptr, nullptr) == kOk) {
      // Sizes round up: 12.3 becomes 13 and 12.0 stays 12. An empty text keeps the line height of
      // " " but gets a width of 0.
      result.cx = str.empty() ? 0 : static_cast<int>(box.Width + 0.999f);
      result.cy = static_cast<int>(box.Height + 0.999f);
    }
    if (f) gp::GdipDeleteStringFormat(f);
    gp::GdipDeleteGraphics(graphics);
  }
  if (dc) DeleteDC(dc);
  // When the font, the DC or the graphics cannot be made, the default Size is returned.
  return result;
}

}  // namespace kit::win32
