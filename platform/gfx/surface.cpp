// Surfaces are cairo image surfaces; this file is the only owner of their lifetime.
#include "platform/gfx/surface.h"

#include <cairo.h>

#include <utility>

namespace vl::gfx {

namespace {
// Keeps byte counts well inside 32 bits (cairo's limit) for any surface we agree to make.
constexpr int kMaxSide = 32767;
}  // namespace

// Sides outside 1 to 32767 leave surface_ null; format_ is still set, so Format() reports the
// requested format even for an invalid surface.
Surface::Surface(int width, int height, PixelFormat format) : format_(format) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  cairo_surface_t* surface = cairo_image_surface_create(
      format == PixelFormat::kArgb32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
  // A failed creation still returns a cairo object in an error state; it is released here so
  // surface_ stays null and width_ and height_ stay 0.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  surface_ = surface;
  width_ = width;
  height_ = height;
}

Surface::~Surface() {
  if (surface_) cairo_surface_destroy(surface_);
}

// The source is left null with zero size, so its destructor releases nothing.
Surface::Surface(Surface&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      format_(other.format_) {}

Surface& Surface::operator=(Surface&& other) noexcept {
  // On self-move, destroying first would free the very surface that is then taken back.
  if (this != &other) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = std::exchange(other.surface_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    format_ = other.format_;
  }
  return *this;
}

// Takes ownership in every case: a rejected surface is destroyed here, not left to the caller;
// null gives an invalid surface.
Surface Surface::Adopt(cairo_surface_t* surface) {
  Surface adopted;
  if (!surface) return adopted;
  bool image = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
               cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
  cairo_format_t format = image ? cairo_image_surface_get_format(surface) : CAIRO_FORMAT_INVALID;
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    cairo_surface_destroy(surface);
    return adopted;
  }
  adopted.surface_ = surface;
  adopted.width_ = cairo_image_surface_get_width(surface);
  adopted.height_ = cairo_image_surface_get_height(surface);
  adopted.format_ = format == CAIRO_FORMAT_ARGB32 ? PixelFormat::kArgb32 : PixelFormat::kRgb24;
  return adopted;
}

int Surface::Stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

std::uint8_t* Surface::Data() {
  if (!surface_) return nullptr;
  // Flushing before handing out the pointer finishes pending cairo drawing, so the bytes read are
  // current.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

const std::uint8_t* Surface::Data() const {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void Surface::MarkDirty() {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

std::uint32_t Surface::PixelAt(int x, int y) const {
  // Reads outside the surface, or on an invalid one, return 0. Rows start Stride() bytes apart,
  // which can be more than 4 * width.
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* row = Data() + static_cast<std::size_t>(y) * Stride();
  std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
  // RGB24 ignores the fourth byte, so alpha is forced to 255.
  if (format_ == PixelFormat::kRgb24) pixel |= 0xFF000000u;
  return pixel;
}

Color Surface::ColorAt(int x, int y) const {
  std::uint32_t pixel = PixelAt(x, y);
  unsigned alpha = pixel >> 24;
  if (alpha == 0) return 0;
  // Undoes premultiplication with rounding: alpha 128 and a stored 64 give (64 * 255 + 64) / 128 =
  // 128.
  auto channel = [alpha](unsigned premultiplied) { return (premultiplied * 255 + alpha / 2) / alpha; };
  return MakeRgb(channel(pixel >> 16 & 0xFF), channel(pixel >> 8 & 0xFF), channel(pixel & 0xFF));
}

void Surface::Clear(ArgbColor color) {
  if (!surface_) return;
  cairo_t* cr = cairo_create(surface_);
  // SOURCE replaces the pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, (color >> 16 & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        (color >> 24) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

bool Surface::WritePng(const std::string& path) const {
  if (!surface_) return false;
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace vl::gfx
