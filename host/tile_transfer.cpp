// Serving and taking back the pixels of filter requests. The common request (one plane, inside the document) is
// served in place (input from the layer, and output into the working plane) or as a copy of whole row segments; several
// planes are interleaved sample by sample, and padding fills what lies outside the document.
#include "host/tile_transfer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/os/row_bands.h"

namespace vl::host {

namespace {

// Column count of a rectangle whose right edge is exclusive; zero or negative when the rectangle
// is empty or inverted.
int Width(const HostRect16& rect) {
  return rect.right - rect.left;
}

// Row count, with the bottom edge exclusive like right; zero or negative for an empty rectangle.
int Height(const HostRect16& rect) {
  return rect.bottom - rect.top;
}

// Formats a rectangle for the error_ messages built by CheckRect.
std::string RectText(const HostRect16& rect) {
  return "(top " + std::to_string(rect.top) + ", left " + std::to_string(rect.left) + ", bottom " +
         std::to_string(rect.bottom) + ", right " + std::to_string(rect.right) + ")";
}

// A padding value 0..255 in the document's depth.
std::uint32_t PadSample(int padding, int depth) {
  // At depth 16, padding scales from 0..255 to 0..kMax16 and rounds to nearest: 0 stays 0 and 255
  // becomes exactly kMax16. At any other depth the value is used unchanged.
  return depth == 16 ? (static_cast<std::uint32_t>(padding) * kMax16 + 127) / 255 : static_cast<std::uint32_t>(padding);
}

// Writes through memcpy, so a 16-bit sample may land at an odd address inside an interleaved
// buffer; only the low bits of value are kept.
void StoreSample(std::uint8_t* at, std::uint32_t value, int bytesPerSample) {
  if (bytesPerSample == 2) {
    const auto sample = static_cast<std::uint16_t>(value);
    std::memcpy(at, &sample, 2);
  } else {
    *at = static_cast<std::uint8_t>(value);
  }
}

}  // namespace

// Compares every field except rowBytes, which follows from the rectangle and plane count and is
// filled only after serving.
bool TileTransfer::SameInput(const ServedInput& a, const ServedInput& b) {
  return a.rect.top == b.rect.top && a.rect.left == b.rect.left && a.rect.bottom == b.rect.bottom &&
         a.rect.right == b.rect.right && a.loPlane == b.loPlane && a.hiPlane == b.hiPlane && a.padding == b.padding;
}

// A rectangle with zero or negative width or height counts as no request, which is how the filter
// leaves out input, output or mask.
bool IsEmpty(const HostRect16& rect) {
  return rect.top >= rect.bottom || rect.left >= rect.right;
}

// working_ holds one slot per colour channel plus one for the transparency plane. heldInRange_
// starts at -1 ("not yet searched") for each slot.
TileTransfer::TileTransfer(Document& document, FilterRecord& record, bool writesOutsideSelection)
    : document_(document),
      layer_(document.CurrentLayer()),
      record_(record),
      writesOutsideSelection_(writesOutsideSelection),
      working_(static_cast<std::size_t>(document.ChannelCount()) + 1),
      heldInRange_(working_.size(), -1) {}

// Fills the record before the filter runs. filterRect covers the whole document, or the
// selection's bounding box when there is a selection. Request fields are cleared, and padding
// starts as kPaddingError, so a request outside the document fails until the filter sets a
// padding.
void TileTransfer::DescribeDocument() {
  FilterRecord& r = record_;
  r.imageMode = static_cast<std::int16_t>(document_.ImageMode());
  r.depth = static_cast<std::int16_t>(document_.Depth());
  r.imageSize.v = static_cast<std::int16_t>(document_.Height());
  r.imageSize.h = static_cast<std::int16_t>(document_.Width());
  r.planes = static_cast<std::int16_t>(document_.ChannelCount());
  r.filterRect = HostRect16{0, 0, static_cast<std::int16_t>(document_.Height()),
                            static_cast<std::int16_t>(document_.Width())};
  r.haveMask = document_.Selection().has_value() ? 1 : 0;
  if (const auto& selection = document_.Selection()) {
    // The selection's bounding box: rows and columns that hold a selected pixel.
    int top = document_.Height(), left = document_.Width(), bottom = 0, right = 0;
    // top starts at the height and bottom at 0, so a selection with no nonzero pixel leaves top >=
    // bottom. For example, a single selected pixel at x 3, y 5 gives {top 5, left 3, bottom 6,
    // right 4}.
    for (int y = 0; y < selection->Height(); ++y) {
      const std::uint8_t* row = selection->Row(y);
      for (int x = 0; x < selection->Width(); ++x) {
        if (row[x] != 0) {
          top = std::min(top, y);
          bottom = y + 1;
          left = std::min(left, x);
          right = std::max(right, x + 1);
        }
      }
    }
    // An all-zero selection yields an empty filterRect rather than an inverted one.
    r.filterRect = top < bottom ? HostRect16{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                                             static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right)}
                                : HostRect16{0, 0, 0, 0};
  }
  r.inLayerPlanes = r.outLayerPlanes = r.planes;
  r.inTransparencyMask = r.outTransparencyMask = layer_.transparency ? 1 : 0;
  r.bufferSpace = 0;
  // Reports a 1 GiB limit with no space yet in use.
  r.maxSpace = 1 << 30;
  r.inRect = r.outRect = r.maskRect = HostRect16{0, 0, 0, 0};
  r.inLoPlane = r.inHiPlane = r.outLoPlane = r.outHiPlane = 0;
  r.inputRate = r.maskRate = kHostFixedOne;
  r.inputPadding = r.maskPadding = kPaddingError;
  r.inData = r.outData = r.maskData = nullptr;
}

// True if any of the three rectangles is non-empty, meaning the filter has asked for something.
bool TileTransfer::HasRequest() const {
  return !IsEmpty(record_.inRect) || !IsEmpty(record_.outRect) || !IsEmpty(record_.maskRect);
}

// The transparency plane, at index ChannelCount, counts only when the filter asks for it and the
// layer has one. With three channels and transparency, planes 0..3 are valid.
int TileTransfer::PlaneLimit(bool transparency) const {
  return document_.ChannelCount() + (transparency && layer_.transparency ? 1 : 0);
}

// Index ChannelCount means the transparency plane. Callers keep plane within PlaneLimit, so the
// optional is dereferenced only when it is set.
const Plane& TileTransfer::Original(int plane) const {
  return plane < document_.ChannelCount() ? layer_.channels[static_cast<std::size_t>(plane)] : *layer_.transparency;
}

// A row comes from the working plane only after it has been copied there, and otherwise from the
// layer. Rows the filter has written whole but not yet completed are not visible here, which is
// why Serve completes them first.
const std::uint8_t* TileTransfer::CurrentRow(int plane, int y) const {
  const auto& working = working_[static_cast<std::size_t>(plane)];
  return working && working->copied[static_cast<std::size_t>(y)] ? working->plane.Row(y) : Original(plane).Row(y);
}

// Creates the working plane on first use, with no row marked copied and no written-whole spans.
TileTransfer::WorkingPlane& TileTransfer::WorkingOf(int plane) {
  const Plane& original = Original(plane);
  auto& working = working_[static_cast<std::size_t>(plane)];
  if (!working) {
    // Fresh memory, whose pages cost nothing until rows are copied into them.
    working.emplace(WorkingPlane{Plane(original.Width(), original.Height(), original.BytesPerSample()),
                                 std::vector<bool>(static_cast<std::size_t>(original.Height()), false),
                                 {}});
  }
  return *working;
}

// Fills the parts of row y that lie outside the filter's written spans from the original, leaving
// the filter's pixels in place. Sorting and taking max(from, right) handle spans that overlap. For
// example, width 10 with spans (2,5) and (4,7) copies columns 0..2 and 7..10. The span list is
// then freed by the swap.
void TileTransfer::CopyRowAroundWritten(ColumnSpans& written, const Plane& original, Plane& target, int y) {
  std::sort(written.begin(), written.end());
  const std::size_t bytesPerSample = static_cast<std::size_t>(original.BytesPerSample());
  std::uint8_t* row = target.Row(y);
  const std::uint8_t* source = original.Row(y);
  int from = 0;
  const auto copyUpTo = [&](int to) {
    if (to > from) {
      const std::size_t offset = static_cast<std::size_t>(from) * bytesPerSample;
      std::memcpy(row + offset, source + offset, static_cast<std::size_t>(to - from) * bytesPerSample);
    }
  };
  for (const auto& [left, right] : written) {
    copyUpTo(left);
    from = std::max(from, right);
  }
  copyUpTo(original.Width());
  ColumnSpans().swap(written);
}

// Makes rows top..bottom of the working plane hold the current image and returns that plane. When
// every row in the range is already copied, it returns at once.
Plane& TileTransfer::Working(int plane, int top, int bottom) {
  const Plane& original = Original(plane);
  WorkingPlane& working = WorkingOf(plane);
  std::vector<bool>& copied = working.copied;
  const auto uncopied = std::find(copied.begin() + top, copied.begin() + bottom, false);
  if (uncopied == copied.begin() + bottom) {
    return working.plane;
  }
  // The rows' pages are fresh, and this system takes milliseconds to clear each huge page on the thread that first
  // writes it: the rows are copied on several threads, so that the pages are faulted in side by side (a filter
  // handing back a band of a 24-megapixel photo waits a fraction of the time).
  const int first = static_cast<int>(uncopied - copied.begin());
  // Row bands are offsets from first. Rows already copied inside the range are skipped, so the
  // filter's earlier output is never overwritten.
  vl::os::ForEachRowBand(bottom - first, [&](int bandFirst, int bandEnd) {
    for (int y = first + bandFirst; y < first + bandEnd; ++y) {
      if (copied[static_cast<std::size_t>(y)]) {
        continue;
      }
      // A row with written-whole spans is filled only around them, because the filter has already
      // written its pixels into those columns.
      if (working.writtenWhole.empty() || working.writtenWhole[static_cast<std::size_t>(y)].empty()) {
        std::memcpy(working.plane.Row(y), original.Row(y), original.RowBytes());
      } else {
        CopyRowAroundWritten(working.writtenWhole[static_cast<std::size_t>(y)], original, working.plane, y);
      }
    }
  });
  // Rows are marked only after all bands finish, so the flags are never written from several
  // threads.
  std::fill(copied.begin() + first, copied.begin() + bottom, true);
  return working.plane;
}

// Serves the working plane for a rectangle the filter will write completely, so its columns are
// not copied now. Rows that are already copied need nothing. Any other row records the span, which
// Working later fills around. The span list is sized to the plane only when it is first needed.
Plane& TileTransfer::WorkingWrittenWhole(int plane, const HostRect16& rect) {
  WorkingPlane& working = WorkingOf(plane);
  for (int y = rect.top; y < rect.bottom; ++y) {
    if (working.copied[static_cast<std::size_t>(y)]) continue;
    if (working.writtenWhole.empty()) working.writtenWhole.resize(working.copied.size());
    working.writtenWhole[static_cast<std::size_t>(y)].emplace_back(rect.left, rect.right);
  }
  return working.plane;
}

// Edges are exclusive, so a rectangle ending at Width() or Height() is still inside.
bool TileTransfer::InsideDocument(const HostRect16& rect) const {
  return rect.top >= 0 && rect.left >= 0 && rect.bottom <= document_.Height() && rect.right <= document_.Width();
}

// Output may never reach outside the document (mayPad is false). Input and mask may, but only with
// a padding from kPaddingEdge up to 255 other than kPaddingError. On failure the reason is left in
// error_.
bool TileTransfer::CheckRect(const HostRect16& rect, std::int16_t padding, bool mayPad, const char* name) {
  if (InsideDocument(rect)) {
    return true;
  }
  if (!mayPad) {
    error_ = std::string(name) + " " + RectText(rect) + " reaches outside the document (" +
             std::to_string(document_.Width()) + " x " + std::to_string(document_.Height()) + ")";
    return false;
  }
  if (padding == kPaddingError || padding < kPaddingEdge || padding > 255) {
    error_ = std::string(name) + " " + RectText(rect) + " reaches outside the document (" +
             std::to_string(document_.Width()) + " x " + std::to_string(document_.Height()) +
             ") and its padding is " + std::to_string(padding) + ", not a value 0..255 or edge replication";
    return false;
  }
  return true;
}

// Also requires lo <= hi, so an empty plane range is rejected.
bool TileTransfer::CheckPlanes(int lo, int hi, bool transparency, const char* name) {
  const int limit = PlaneLimit(transparency);
  if (lo < 0 || hi < lo || hi >= limit) {
    error_ = std::string(name) + " planes " + std::to_string(lo) + " to " + std::to_string(hi) +
             " are out of range: the layer has planes 0 to " + std::to_string(limit - 1);
    return false;
  }
  return true;
}

// Runs once per filter request. It saves the request in last_, validates it, then serves input,
// output and mask in that order, and leaves output pending for TakeBack. Pointers for parts not
// asked for stay null.
std::int16_t TileTransfer::Serve() {
  FilterRecord& r = record_;
  last_ = TileRequest{r.inRect, r.outRect, r.maskRect, r.inLoPlane, r.inHiPlane, r.outLoPlane, r.outHiPlane};
  r.inData = r.outData = r.maskData = nullptr;
  const bool wantIn = !IsEmpty(r.inRect);
  const bool wantOut = !IsEmpty(r.outRect);
  // Without a selection, a mask request is ignored and maskData stays null.
  const bool wantMask = !IsEmpty(r.maskRect) && document_.Selection().has_value();
  if ((wantIn && r.inputRate != kHostFixedOne) || (wantMask && r.maskRate != kHostFixedOne)) {
    error_ = "a sampling rate other than 1.0 was asked for; the host serves full resolution only";
    return kHostUnsupported;
  }
  // The checks short-circuit, so error_ describes only the first failure.
  const bool valid = (!wantIn || (CheckRect(r.inRect, r.inputPadding, true, "inRect") &&
                                  CheckPlanes(r.inLoPlane, r.inHiPlane, r.inTransparencyMask != 0, "in"))) &&
                     (!wantOut || (CheckRect(r.outRect, 0, false, "outRect") &&
                                   CheckPlanes(r.outLoPlane, r.outHiPlane, r.outTransparencyMask != 0, "out"))) &&
                     (!wantMask || CheckRect(r.maskRect, r.maskPadding, true, "maskRect"));
  if (!valid) {
    return kHostBadParameters;
  }
  // Depth 8 gives 1 byte per sample and depth 16 gives 2.
  const std::int64_t bytesPerSample = document_.Depth() / 8;
  const auto tooLarge = [&](const HostRect16& rect, int planes, std::int64_t sampleBytes) {
    // Computed in 64 bits. For example, 30000 x 30000 with 3 planes at 8 bits is 2.7e9 bytes,
    // which is over INT32_MAX; 8000 x 8000 x 4 planes x 2 bytes is 5.12e8, which is within it.
    return std::int64_t{Width(rect)} * Height(rect) * planes * sampleBytes > INT32_MAX;
  };
  if ((wantIn && tooLarge(r.inRect, r.inHiPlane - r.inLoPlane + 1, bytesPerSample)) ||
      (wantOut && tooLarge(r.outRect, r.outHiPlane - r.outLoPlane + 1, bytesPerSample))) {
    error_ = "a request of more than 2 GiB";
    return kHostOutOfMemory;
  }
  const auto planeBytes = static_cast<std::int32_t>(bytesPerSample);
  // A 16-bit plane is served in place only if no sample exceeds kMax16. The copied path caps
  // samples at kMax16, so both paths give the filter the same values.
  if (wantIn && InsideDocument(r.inRect) && r.inLoPlane == r.inHiPlane &&
      (bytesPerSample == 1 || HeldInRange(r.inLoPlane))) {
    // One plane inside the document is served where the layer holds it: the run writes only its working planes,
    // so these rows stay as they were before the run, and the host's thread, which the filter waits on, copies
    // nothing (on a 24-megapixel photo, 72 MB between the filter's own copies, 144 MB at 16 bits for each time the
    // filter reads the photo).
    const Plane& plane = Original(r.inLoPlane);
    // Points at the rectangle's top-left sample, and rows are stepped by the layer plane's own row
    // length.
    r.inData =
        const_cast<std::uint8_t*>(plane.Row(r.inRect.top)) + static_cast<std::size_t>(r.inRect.left) * planeBytes;
    r.inRowBytes = static_cast<std::int32_t>(plane.RowBytes());
    r.inColumnBytes = r.inPlaneBytes = planeBytes;
  } else if (wantIn) {
    ServedInput input{r.inRect, r.inLoPlane, r.inHiPlane, r.inputPadding, 0};
    // Reads see the layer as it was before the run, so the buffer still answers the request it was filled for: a
    // filter handing back a tile plane by plane asks each time for the input beside it, and gets it without
    // another copy.
    if (!servedInput_ || !SameInput(*servedInput_, input)) {
      // The old description is dropped before inBuffer_ is refilled, so it never stands for the
      // buffer's new contents.
      servedInput_.reset();
      ServeRows(r.inRect, r.inLoPlane, r.inHiPlane, r.inputPadding, false, inBuffer_, input.rowBytes);
      servedInput_ = input;
    }
    r.inRowBytes = servedInput_->rowBytes;
    r.inData = inBuffer_.data();
    r.inColumnBytes = (r.inHiPlane - r.inLoPlane + 1) * planeBytes;
    r.inPlaneBytes = planeBytes;
  }
  // A single output plane is handed out in the working plane itself, so TakeBack has nothing to
  // copy. In written-whole mode its rows are not filled from the original now; Working fills
  // around them later.
  if (wantOut && r.outLoPlane == r.outHiPlane) {
    Plane& target = outputWrittenWhole_ ? WorkingWrittenWhole(r.outLoPlane, r.outRect)
                                        : Working(r.outLoPlane, r.outRect.top, r.outRect.bottom);
    r.outData = target.Row(r.outRect.top) + static_cast<std::size_t>(r.outRect.left) * planeBytes;
    r.outRowBytes = static_cast<std::int32_t>(target.RowBytes());
    r.outColumnBytes = r.outPlaneBytes = planeBytes;
    pending_ = Pending{r.outRect, r.outLoPlane, r.outHiPlane, true};
  } else if (wantOut) {
    // Rows that hold rectangles written whole are served from the working planes only once they are whole.
    for (int plane = r.outLoPlane; plane <= r.outHiPlane; ++plane) {
      const auto& working = working_[static_cast<std::size_t>(plane)];
      if (working && !working->writtenWhole.empty()) Working(plane, r.outRect.top, r.outRect.bottom);
    }
    // Reads from the working planes, so the filter sees its own earlier output; a zero padding is
    // passed because outRect lies inside the document.
    ServeRows(r.outRect, r.outLoPlane, r.outHiPlane, 0, true, outBuffer_, r.outRowBytes);
    r.outData = outBuffer_.data();
    r.outColumnBytes = (r.outHiPlane - r.outLoPlane + 1) * planeBytes;
    r.outPlaneBytes = planeBytes;
    // Not direct, so TakeBack copies outBuffer_ back into the working planes.
    pending_ = Pending{r.outRect, r.outLoPlane, r.outHiPlane, false};
  }
  if (wantMask) {
    ServeMask(r.maskRect, r.maskPadding);
    r.maskData = maskBuffer_.data();
    // One byte per mask pixel, so a row is as many bytes as the rectangle is wide.
    r.maskRowBytes = Width(r.maskRect);
  }
  return kHostNoError;
}

// Samples are interleaved: plane p at column x sits at x * columnBytes + (p - lo) *
// bytesPerSample. For example, 3 planes at 16 bits give columnBytes 6, and a width of 10 gives
// rowBytes 60. The buffer only grows, so it is reused across requests.
void TileTransfer::ServeRows(const HostRect16& rect, int lo, int hi, int padding, bool fromWorking,
                             std::vector<std::uint8_t>& buffer, std::int32_t& rowBytes) {
  const int planes = hi - lo + 1;
  const int bytesPerSample = document_.Depth() / 8;
  const int width = Width(rect);
  const int height = Height(rect);
  const std::size_t columnBytes = static_cast<std::size_t>(planes) * bytesPerSample;
  rowBytes = static_cast<std::int32_t>(static_cast<std::size_t>(width) * columnBytes);
  const std::size_t size = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
  if (buffer.size() < size) {
    buffer.resize(size);
  }
  const bool edge = padding == kPaddingEdge;
  // pad is unused under edge replication. Values below 0 reach PadSample as 0.
  const std::uint32_t pad = edge ? 0 : PadSample(std::max(padding, 0), document_.Depth());
  // The columns of the rectangle inside the document.
  const int insideLeft = std::clamp<int>(rect.left, 0, document_.Width());
  const int insideRight = std::clamp<int>(rect.right, 0, document_.Width());
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* out = buffer.data() + static_cast<std::size_t>(y - rect.top) * static_cast<std::size_t>(rowBytes);
    const bool rowInside = y >= 0 && y < document_.Height();
    // Clamping the row gives edge replication above and below the document. For rows padded with a
    // value, the row pointer is still valid but is not read.
    const int sourceRow = std::clamp(y, 0, document_.Height() - 1);
    for (int plane = lo; plane <= hi; ++plane) {
      const std::uint8_t* row = fromWorking ? CurrentRow(plane, sourceRow) : Original(plane).Row(sourceRow);
      std::uint8_t* first = out + static_cast<std::size_t>(plane - lo) * bytesPerSample;
      // For a single plane, the inside span is one contiguous copy, and the loop below fills only
      // the columns outside it.
      if (planes == 1 && rowInside && insideLeft < insideRight) {
        std::memcpy(first + static_cast<std::size_t>(insideLeft - rect.left) * bytesPerSample,
                    row + static_cast<std::size_t>(insideLeft) * bytesPerSample,
                    static_cast<std::size_t>(insideRight - insideLeft) * bytesPerSample);
      }
      for (int x = rect.left; x < rect.right; ++x) {
        const bool inside = rowInside && x >= insideLeft && x < insideRight;
        if (inside && planes == 1) {
          // Jumps to the last inside column, so ++x resumes at insideRight.
          x = insideRight - 1;  // copied above
          continue;
        }
        std::uint8_t* at = first + static_cast<std::size_t>(x - rect.left) * columnBytes;
        if (inside || edge) {
          const int sourceColumn = std::clamp(x, 0, document_.Width() - 1);
          std::memcpy(at, row + static_cast<std::size_t>(sourceColumn) * bytesPerSample,
                      static_cast<std::size_t>(bytesPerSample));
        } else {
          StoreSample(at, pad, bytesPerSample);
        }
      }
    }
  }
  // Samples above kMax16 are capped before the filter sees them.
  if (bytesPerSample == 2) {
    LimitSixteenBitSamples(buffer, size);
  }
}

// Makes one read-only pass to find the highest sample, and writes a second pass only when some
// sample exceeds kMax16.
void TileTransfer::LimitSixteenBitSamples(std::vector<std::uint8_t>& buffer, std::size_t size) {
  auto* samples = reinterpret_cast<std::uint16_t*>(buffer.data());
  const std::size_t count = size / 2;
  // Read once while the tile is still in the cache; written only in the rare case that it needs it. Blocks of a
  // fixed length, so that the compiler makes vector code of the search at every optimisation level.
  constexpr std::size_t kBlock = 64;
  std::uint16_t highest = 0;
  std::size_t index = 0;
  for (; index + kBlock <= count; index += kBlock) {
    std::uint16_t blockHighest = 0;
    for (std::size_t at = 0; at < kBlock; ++at) {
      blockHighest = std::max(blockHighest, samples[index + at]);
    }
    highest = std::max(highest, blockHighest);
  }
  for (; index < count; ++index) {
    highest = std::max(highest, samples[index]);
  }
  if (highest > kMax16) {
    for (index = 0; index < count; ++index) {
      samples[index] = std::min(samples[index], kMax16);
    }
  }
}

// Caches per plane whether every sample is at most kMax16: 1 means yes, and 0 means a sample is
// above it or the banded search did not report completion. Only 16-bit planes reach here, since
// the callers check the depth first.
bool TileTransfer::HeldInRange(int plane) {
  std::int8_t& known = heldInRange_[static_cast<std::size_t>(plane)];
  if (known < 0) {
    // Searched once for the run: the layer does not change before the run is committed.
    const Plane& original = Original(plane);
    std::atomic<bool> above{false};
    const bool searched = vl::os::ForEachRowBand(original.Height(), [&](int first, int end) {
      // Once any band finds a high sample, the atomic flag stops the other bands at their next
      // row.
      for (int y = first; y < end && !above; ++y) {
        const auto* samples = reinterpret_cast<const std::uint16_t*>(original.Row(y));
        std::uint16_t highest = 0;
        for (int x = 0; x < original.Width(); ++x) highest = std::max(highest, samples[x]);
        if (highest > kMax16) above = true;
      }
    });
    known = searched && !above ? 1 : 0;
  }
  return known == 1;
}

// Copies the selection one byte per pixel. Pixels outside the document take the nearest edge pixel
// under edge replication, and the padding value otherwise.
void TileTransfer::ServeMask(const HostRect16& rect, int padding) {
  const Plane& selection = *document_.Selection();
  const int width = Width(rect);
  maskBuffer_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(Height(rect)));
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* out = maskBuffer_.data() + static_cast<std::size_t>(y - rect.top) * width;
    for (int x = rect.left; x < rect.right; ++x) {
      const bool inside = y >= 0 && y < document_.Height() && x >= 0 && x < document_.Width();
      if (inside || padding == kPaddingEdge) {
        out[x - rect.left] = static_cast<std::uint8_t>(
            selection.At(std::clamp(x, 0, document_.Width() - 1), std::clamp(y, 0, document_.Height() - 1)));
      } else {
        out[x - rect.left] = static_cast<std::uint8_t>(padding);
      }
    }
  }
}

// Copies the last multi-plane output buffer back into the working planes. pending_ is cleared
// first, so a second call does nothing. Working completes the rows first, which keeps the columns
// outside the rectangle as they were.
void TileTransfer::TakeBack() {
  if (!pending_) {
    return;
  }
  const Pending pending = *pending_;
  pending_.reset();
  const int planes = pending.hiPlane - pending.loPlane + 1;
  const int bytesPerSample = document_.Depth() / 8;
  if (pending.direct) {
    return;  // written in place
  }
  const int width = Width(pending.rect);
  const std::size_t columnBytes = static_cast<std::size_t>(planes) * bytesPerSample;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * columnBytes;
  for (int plane = pending.loPlane; plane <= pending.hiPlane; ++plane) {
    Plane& target = Working(plane, pending.rect.top, pending.rect.bottom);
    for (int y = pending.rect.top; y < pending.rect.bottom; ++y) {
      const std::uint8_t* in = outBuffer_.data() + static_cast<std::size_t>(y - pending.rect.top) * rowBytes +
                               static_cast<std::size_t>(plane - pending.loPlane) * bytesPerSample;
      std::uint8_t* out = target.Row(y) + static_cast<std::size_t>(pending.rect.left) * bytesPerSample;
      if (bytesPerSample == 1) {
        if (planes == 1) {
          std::memcpy(out, in, static_cast<std::size_t>(width));
        } else {
          // Takes every columnBytes-th byte, picking this plane out of the interleaved samples.
          for (int x = 0; x < width; ++x) out[x] = in[static_cast<std::size_t>(x) * columnBytes];
        }
        continue;
      }
      auto* samples = reinterpret_cast<std::uint16_t*>(out);
      // The stride in 16-bit units: for 3 planes at 16 bits, columnBytes is 6 and step is 3.
      const std::size_t step = columnBytes / 2;
      const auto* source = reinterpret_cast<const std::uint16_t*>(in);
      for (int x = 0; x < width; ++x) {
        samples[x] = source[static_cast<std::size_t>(x) * step];
      }
    }
  }
}

// Discards the last buffered output without copying it back. Output served in place is already in
// the working plane and stays there.
void TileTransfer::DropPending() {
  pending_.reset();
}

// Ends the run. It takes back pending output, completes each working plane, and blends it with the
// original by selection weight unless the filter may write outside the selection. It then moves
// the result into the layer.
void TileTransfer::Commit() {
  TakeBack();
  // The layer's planes are about to be replaced, so the cached input no longer matches them.
  servedInput_.reset();
  const auto& selection = document_.Selection();
  for (std::size_t plane = 0; plane < working_.size(); ++plane) {
    if (!working_[plane]) {
      continue;
    }
    Plane& result = Working(static_cast<int>(plane), 0, document_.Height());
    if (selection && !writesOutsideSelection_) {
      const Plane& original = Original(static_cast<int>(plane));
      for (int y = 0; y < result.Height(); ++y) {
        const std::uint8_t* weights = selection->Row(y);
        for (int x = 0; x < result.Width(); ++x) {
          const std::uint32_t weight = weights[x];
          if (weight != 255) {
            // Rounded weighted mean. Weight 0 returns the original exactly. Weight 128 with
            // original 200 and result 100 gives (25400 + 12800 + 127) / 255 = 150.
            result.Set(x, y, (original.At(x, y) * (255 - weight) + result.At(x, y) * weight + 127) / 255);
          }
        }
      }
    }
    if (plane < static_cast<std::size_t>(document_.ChannelCount())) {
      layer_.channels[plane] = std::move(result);
    } else {
      *layer_.transparency = std::move(result);
    }
    // The working plane has been moved into the layer, so its slot is cleared and the next run
    // starts afresh.
    working_[plane].reset();
  }
}

}  // namespace vl::host
