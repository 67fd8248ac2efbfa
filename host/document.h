// The host's documents: a picture of one colour mode and depth with layers (name, planar pixels, optional
// transparency, opacity), a current layer and an optional selection. Pixels are planar, one plane per channel,
// rows top first without padding: what a filter asks for one plane at a time is then a copy of whole rows.
// 8-bit samples are 0..255; 16-bit samples are the host's 16-bit range 0..32768.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vl::host {

enum class ColorMode { kGrey, kRgb, kLab };

// The largest side the host takes: filter rectangles are 16-bit.
constexpr int kMaxDocumentSide = 30000;
constexpr std::uint16_t kMax16 = 32768;

// One channel of a layer: width x height samples of 1 or 2 bytes, in the system's pixel memory (zero-filled, huge
// pages for large planes: a 24-megapixel plane costs a few dozen page faults, not thousands).
class Plane {
 public:
  Plane() = default;
  // Zero-filled; throws std::bad_alloc when there is no memory for it.
  Plane(int width, int height, int bytesPerSample);
  Plane(const Plane& other);
  Plane& operator=(const Plane& other);
  Plane(Plane&&) noexcept = default;
  Plane& operator=(Plane&&) noexcept;
  ~Plane();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BytesPerSample() const { return bytesPerSample_; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * bytesPerSample_; }
  std::uint8_t* Row(int y) { return bytes_.get() + RowBytes() * static_cast<std::size_t>(y); }
  const std::uint8_t* Row(int y) const { return bytes_.get() + RowBytes() * static_cast<std::size_t>(y); }
  // The sample at (x, y) as a number, and setting it.
  std::uint32_t At(int x, int y) const;
  void Set(int x, int y, std::uint32_t value);
  void Fill(std::uint32_t value);
  // Whether every sample is at least `value` (a transparency plane opaque everywhere: 255, or kMax16 in 16 bits).
  bool AllAtLeast(std::uint32_t value) const;

  bool operator==(const Plane& other) const;

 private:
  struct FreePixels {
    void operator()(std::uint8_t* pixels) const;
  };
  std::size_t Size() const { return RowBytes() * static_cast<std::size_t>(height_); }

  int width_ = 0;
  int height_ = 0;
  int bytesPerSample_ = 1;
  std::unique_ptr<std::uint8_t[], FreePixels> bytes_;
};

struct Layer {
  std::string name;
  std::vector<Plane> channels;        // 1 (grey) or 3 (RGB, Lab)
  std::optional<Plane> transparency;  // 0 transparent .. 255 (or 32768) opaque
  double opacity = 100.0;             // percent
  // Why a filter a module played on this layer failed; the layer is then as it was made. Empty when none did.
  std::string failedFilter;
};

// What the file a document was opened from said about its photo beyond the pixels (camera, date, author, place,
// keywords, comments): known only to the image files, which write it again with the document's layers.
struct FileMetadata;

class Document {
 public:
  Document(std::string name, ColorMode mode, int depth, int width, int height);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  ColorMode Mode() const { return mode_; }
  int Depth() const { return depth_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ChannelCount() const { return mode_ == ColorMode::kGrey ? 1 : 3; }
  // The filter record's image mode number for this mode and depth.
  int ImageMode() const;
  std::uint32_t MaxSample() const { return depth_ == 16 ? kMax16 : 255; }

  // A new layer of this document's size, filled with `fill` in every channel (transparency optional).
  Layer MakeLayer(std::string name, std::uint32_t fill, bool withTransparency) const;
  std::vector<Layer>& Layers() { return layers_; }
  const std::vector<Layer>& Layers() const { return layers_; }
  // Adds a layer above the current one (or as the first) and makes it current; its planes must fit the document.
  void AddLayer(Layer layer);
  int CurrentLayerIndex() const { return current_; }
  void SelectLayer(int index) { current_ = index; }
  Layer& CurrentLayer() { return layers_.at(static_cast<std::size_t>(current_)); }
  const Layer& CurrentLayer() const { return layers_.at(static_cast<std::size_t>(current_)); }

  // The selection: one 8-bit plane of the document's size, 0 unselected .. 255 selected.
  const std::optional<Plane>& Selection() const { return selection_; }
  void SetSelection(std::optional<Plane> selection) { selection_ = std::move(selection); }

  // The ICC profile of the file the document was opened from (empty: none), written with its layers so that their
  // colours keep their meaning.
  const std::vector<std::uint8_t>& ColorProfile() const { return colorProfile_; }
  void SetColorProfile(std::vector<std::uint8_t> profile) { colorProfile_ = std::move(profile); }
  // The file's metadata (null: none), shared by the copies of a document.
  const std::shared_ptr<const FileMetadata>& GetFileMetadata() const { return fileMetadata_; }
  void SetFileMetadata(std::shared_ptr<const FileMetadata> metadata) { fileMetadata_ = std::move(metadata); }

  // The item index the action system reports ('ItmI'): set when the host takes the document.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index) { itemIndex_ = index; }

 private:
  std::string name_;
  ColorMode mode_;
  int depth_;
  int width_;
  int height_;
  std::vector<Layer> layers_;
  int current_ = -1;
  std::optional<Plane> selection_;
  std::vector<std::uint8_t> colorProfile_;
  std::shared_ptr<const FileMetadata> fileMetadata_;
  int itemIndex_ = 0;
};

}  // namespace vl::host
