// Skin-tone membership: three 256-entry tables saying how strongly a hue, a saturation and a luminance belong to
// the chosen skin tone (65535 fully, 0 not at all). Entry i is the curve's value at 256 * i, so a consumer looks a
// 0..65535 value up at value / 256 and takes the smallest of the three entries. The hue curve wraps around the hue
// circle. Built once per render from the skin-colour settings, then only read (any number of threads may read).
#pragma once

#include <cstdint>

#include "image/generic_spline.h"

namespace VLAPIEX {

class CColorToneMask : public CGenericSpline {
 public:
  static constexpr int kTableSize = 256;
  enum Table : int { kHueTable = 0, kSaturationTable = 1, kLuminanceTable = 2 };

  // Stored values 0; fill the tables with Reset, Build or CopyFrom before use.
  CColorToneMask() = default;
  virtual ~CColorToneMask() = default;

  virtual int32_t GetHue() const { return hue_; }
  virtual int32_t* GetHuePointer() { return &hue_; }
  virtual void SetHue(int32_t hue) { hue_ = hue; }
  virtual int32_t GetSaturation() const { return saturation_; }
  virtual int32_t* GetSaturationPointer() { return &saturation_; }
  virtual void SetSaturation(int32_t saturation) { saturation_ = saturation; }
  virtual int32_t GetLuminance() const { return luminance_; }
  virtual int32_t* GetLuminancePointer() { return &luminance_; }
  virtual void SetLuminance(int32_t luminance) { luminance_ = luminance; }
  virtual int32_t GetLatitude() const { return latitude_; }
  virtual int32_t* GetLatitudePointer() { return &latitude_; }
  virtual void SetLatitude(int32_t latitude) { latitude_ = latitude; }

  // Every table entry 0; the stored values stay.
  void Reset();
  // Stores the four values and fills the hue, saturation and luminance tables. Engine units: hue 0..65535 (a full
  // turn), saturation, luminance and latitude 0..57344, fuzziness 0..128. A latitude, or a hue half-width, below 1
  // has no defined curve: all three tables are then 0.
  void Build(int32_t hue, int32_t saturation, int32_t luminance, int32_t latitude, int32_t fuzziness);
  // Takes the other mask's four values (through its getters) and its tables.
  void CopyFrom(const CColorToneMask& other);

  const int32_t* GetTable(Table table) const { return tables_[table]; }
  int32_t GetEntry(Table table, int index) const { return tables_[table][index]; }
  // Hue half-width of the curve in hue units for a latitude and fuzziness (single precision, truncated).
  static int32_t HueHalfWidth(int32_t latitude, int32_t fuzziness);

 private:
  void FillTable(Table table, const double* x, const double* y, int n, bool clampNegative);

  int32_t tables_[3][kTableSize] = {};
  int32_t hue_ = 0;
  int32_t saturation_ = 0;
  int32_t luminance_ = 0;
  int32_t latitude_ = 0;
};

}  // namespace VLAPIEX
