// The pixels of one filter run: what advanceState serves for the filter record's request (inData, outData,
// maskData from the target layer, its transparency and the selection, with padding outside the document) and
// what it takes back from outData. Written planes go to working copies of the layer's planes, row by row as rows
// are first written: a filter hands its result over tile by tile and frees each as it goes, so the copies grow
// while its own memory shrinks instead of all at once beside it. The document itself changes only when the run
// is committed (the rows never written copied then), which also applies the selection
// (unless the filter writes outside it). Reads always see the layer as it was before the run. A request for one
// output plane is served in place: outData points into the working plane, so nothing is copied to serve it or to
// take it back, and so is one input plane inside the document, from the layer itself (a 16-bit plane that holds
// no sample above the range). 16-bit samples above 32768 that a module wrote stay as they are and are served (and
// saved) as 32768. While the filter says it writes its output rectangles whole, such a one-plane request is served
// without the layer's rows copied in: only the parts of a row that no such rectangle covered are copied, when the
// row is next served otherwise or at the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/document.h"
#include "hostapi/filter_record.h"

namespace vl::host {

struct TileRequest {
  HostRect16 inRect{};
  HostRect16 outRect{};
  HostRect16 maskRect{};
  std::int16_t inLoPlane = 0;
  std::int16_t inHiPlane = 0;
  std::int16_t outLoPlane = 0;
  std::int16_t outHiPlane = 0;
};

class TileTransfer {
 public:
  // `writesOutsideSelection`: the filter case's flag; without it the selection limits what the run changes.
  TileTransfer(Document& document, FilterRecord& record, bool writesOutsideSelection);

  // Fills the record's document fields (mode, depth, size, planes, filter rectangle, transparency, selection).
  void DescribeDocument();
  // True when the record asks for anything (a non-empty inRect, outRect or maskRect).
  bool HasRequest() const;
  // Takes back what the filter wrote for the previous request.
  void TakeBack();
  // Serves the record's current request: kHostNoError, or an error with Error() saying why.
  std::int16_t Serve();
  // Forgets the request served last, so nothing more is taken back (a cancelled run).
  void DropPending();
  // Whether the filter writes every sample of each output rectangle it asks for from now on.
  void SetOutputWrittenWhole(bool whole) { outputWrittenWhole_ = whole; }
  const std::string& Error() const { return error_; }
  const TileRequest& LastRequest() const { return last_; }

  // Puts the written planes into the layer (through the selection).
  void Commit();

 private:
  struct Pending {
    HostRect16 rect{};
    int loPlane = 0;
    int hiPlane = 0;
    bool direct = false;  // outData points into the working plane itself
  };

  // The input request inBuffer_ holds, and the row length it was served with.
  struct ServedInput {
    HostRect16 rect{};
    int loPlane = 0;
    int hiPlane = 0;
    int padding = 0;
    std::int32_t rowBytes = 0;
  };
  static bool SameInput(const ServedInput& a, const ServedInput& b);

  // A plane the run writes, which of its rows hold the layer's where the run did not write (copied when first
  // written), and per row not copied yet the columns (left, right) of the rectangles written whole in it (none
  // until the first such rectangle).
  using ColumnSpans = std::vector<std::pair<int, int>>;
  struct WorkingPlane {
    Plane plane;
    std::vector<bool> copied;
    std::vector<ColumnSpans> writtenWhole;
  };

  int PlaneLimit(bool transparency) const;
  const Plane& Original(int plane) const;
  // Row y of the plane as the run has it so far.
  const std::uint8_t* CurrentRow(int plane, int y) const;
  // The working copy of the plane, rows top to bottom copied from the layer where they were not yet.
  Plane& Working(int plane, int top, int bottom);
  // The working copy of the plane for a request the filter writes whole: nothing is copied into the rectangle.
  Plane& WorkingWrittenWhole(int plane, const HostRect16& rect);
  WorkingPlane& WorkingOf(int plane);
  // Copies row y from the layer into the working plane but for the columns written whole.
  static void CopyRowAroundWritten(ColumnSpans& written, const Plane& original, Plane& target, int y);
  bool CheckRect(const HostRect16& rect, std::int16_t padding, bool mayPad, const char* name);
  bool CheckPlanes(int lo, int hi, bool transparency, const char* name);
  void ServeRows(const HostRect16& rect, int lo, int hi, int padding, bool fromWorking,
                 std::vector<std::uint8_t>& buffer, std::int32_t& rowBytes);
  void ServeMask(const HostRect16& rect, int padding);
  // 16-bit samples a module wrote above the host's range are served as its maximum.
  static void LimitSixteenBitSamples(std::vector<std::uint8_t>& buffer, std::size_t size);
  // The rectangle lies wholly within the document: nothing of it is padding.
  bool InsideDocument(const HostRect16& rect) const;
  // No 16-bit sample of the layer's plane lies above the host's range: its rows can be served as they are.
  bool HeldInRange(int plane);

  Document& document_;
  Layer& layer_;
  FilterRecord& record_;
  bool writesOutsideSelection_;
  std::vector<std::optional<WorkingPlane>> working_;
  // Per plane of the layer: whether HeldInRange, -1 while not yet searched.
  std::vector<std::int8_t> heldInRange_;
  std::vector<std::uint8_t> inBuffer_;
  std::optional<ServedInput> servedInput_;
  std::vector<std::uint8_t> outBuffer_;
  std::vector<std::uint8_t> maskBuffer_;
  std::optional<Pending> pending_;
  bool outputWrittenWhole_ = false;
  TileRequest last_;
  std::string error_;
};

bool IsEmpty(const HostRect16& rect);

}  // namespace vl::host
