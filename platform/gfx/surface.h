// A block of pixels that can be drawn into: the off-screen image a window paints into and the backend presents, a
// bitmap made by the toolkit, or a decoded resource image. Four bytes per pixel, blue, green, red, alpha in
// memory; ARGB32 pixels are premultiplied by alpha, RGB24 pixels ignore the fourth byte (a 24-bit bitmap).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"

struct _cairo_surface;

namespace vl::gfx {

enum class PixelFormat { kArgb32, kRgb24 };

class Surface {
 public:
  Surface() = default;
  // A zero-filled surface (transparent black); IsValid() is false when the size is not positive or too large.
  Surface(int width, int height, PixelFormat format = PixelFormat::kArgb32);
  ~Surface();
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  bool IsValid() const { return surface_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  // Bytes from one row to the next (a multiple of 4).
  int Stride() const;

  // Direct pixel access. Drawing is finished before the pointer is returned; after writing through it, call
  // MarkDirty() before drawing onto or from the surface again.
  std::uint8_t* Data();
  const std::uint8_t* Data() const;
  void MarkDirty();

  // The pixel as stored (0xAARRGGBB, premultiplied; alpha reads 255 for RGB24) and as an un-premultiplied colour.
  std::uint32_t PixelAt(int x, int y) const;
  Color ColorAt(int x, int y) const;
  // Fills the whole surface with one ARGB value, replacing what was there.
  void Clear(ArgbColor color = 0);

  // Writes the surface as an 8-bit RGBA (or RGB) PNG file; false on failure.
  bool WritePng(const std::string& path) const;

  // The underlying cairo surface, for the drawing layer and the window backends only.
  _cairo_surface* CairoSurface() const { return surface_; }
  // Takes ownership of a cairo image surface (ARGB32 or RGB24); anything else gives an invalid surface.
  static Surface Adopt(_cairo_surface* surface);

 private:
  _cairo_surface* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::kArgb32;
};

}  // namespace vl::gfx
