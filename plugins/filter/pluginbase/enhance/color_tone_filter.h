// The colour-tone curves of the enhancement stage: a hue-shift and a saturation curve over the hue circle (from
// Tint and Warmth) and a tone curve over lightness (from Brightness and Contrast). Each is a cubic spline through a
// few control points, sampled into 65,536 integers, so that the tile kernels only look values up. One filter per
// worker context; the tables are built once, then only read, so the contexts of a run (and of later runs with the
// same amounts) may share one set of them.
#pragma once

#include <cstdint>
#include <memory>

#include "image/generic_spline.h"
#include "smoothing/smooth_filter_params.h"

namespace VLAPIEX {

class CColorToneFilter : public CGenericSpline, public CSmoothFilterObject {
 public:
  static constexpr int32_t kTableSize = 65536;

  // Null tables, tint and warmth 0, owning nothing.
  CColorToneFilter() = default;
  CColorToneFilter(const CColorToneFilter&) = delete;
  CColorToneFilter& operator=(const CColorToneFilter&) = delete;
  ~CColorToneFilter() override;

  // Hue shift per 16-bit hue, in hue units (65536 = 360 degrees).
  virtual int32_t* GetHueTable() const { return tables_[kHue]; }
  virtual void SetHueTable(int32_t* table) { tables_[kHue] = table; }
  // Saturation change per 16-bit hue; a kernel scales saturation by ((entry >> 3) + 1024) / 1024.
  virtual int32_t* GetSaturationTable() const { return tables_[kSaturation]; }
  virtual void SetSaturationTable(int32_t* table) { tables_[kSaturation] = table; }
  // Allocated and zeroed with the others; nothing fills or reads it.
  virtual int32_t* GetSpareTable() const { return tables_[kSpare]; }
  virtual void SetSpareTable(int32_t* table) { tables_[kSpare] = table; }
  // Lightness shift per 16-bit lightness.
  virtual int32_t* GetToneTable() const { return tables_[kTone]; }
  virtual void SetToneTable(int32_t* table) { tables_[kTone] = table; }
  virtual int32_t GetTint() const { return tint_; }
  virtual int32_t* TintRef() { return &tint_; }
  virtual void SetTint(int32_t tint) { tint_ = tint; }
  virtual int32_t GetWarmth() const { return warmth_; }
  virtual int32_t* WarmthRef() { return &warmth_; }
  virtual void SetWarmth(int32_t warmth) { warmth_ = warmth; }

  // Frees the tables this filter allocated and starts from four zeroed ones. False, with no tables, when the
  // memory cannot be had.
  bool Allocate();
  // Frees what Allocate made and nulls the four pointers; a table handed in through a setter is never freed.
  // Tables shared with other filters are freed with the last of them.
  void FreeTables();
  // Reads the tables, tint and warmth of a built filter that allocated its own, and keeps those tables alive for as
  // long as this filter holds them. Neither filter may build into the tables afterwards. False, with no tables,
  // when built has no tables of its own.
  bool ShareTables(const CColorToneFilter& built);
  bool OwnsTables() const { return ownsTables_; }

  // Fills the hue table from the seven hue values and the saturation table from the seven saturation values, one
  // value per sector of the hue circle (see the source for the knots). False when a table is missing.
  bool BuildHueCurves(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7, int32_t u1,
                      int32_t u2, int32_t u3, int32_t u4, int32_t u5, int32_t u6, int32_t u7);
  // Fills the tone table from a contrast and a brightness amount. False when the table is missing.
  bool BuildToneCurves(int32_t contrast, int32_t brightness);

 private:
  enum Table : int { kHue = 0, kSaturation = 1, kSpare = 2, kTone = 3 };

  int32_t* tables_[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t tint_ = 0;
  int32_t warmth_ = 0;
  bool ownsTables_ = false;
  // What Allocate made, possibly shared by other filters: the setters may point the tables elsewhere, but only this
  // storage is ever freed.
  std::shared_ptr<int32_t[]> storage_;
};

}  // namespace VLAPIEX
