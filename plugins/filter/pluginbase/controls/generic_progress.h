// CGenericProgress: the native progress bar. The range and the position live in the control and reach the
// window whenever it exists or is made again; the window takes them as 16-bit values.
#pragma once

#include <cstdint>

#include "controls/generic_control.h"

inline constexpr NativeClass kProgressClass{u"msctls_progress32", 0, 0};

class CGenericProgress : public CGenericControl {
 public:
  CGenericProgress(CGenericContainer* parent, const char16_t* text);

  void SetRange(int minimum, int maximum);
  void SetPos(int position);
  int GetPos() const { return position_; }
  int GetMinimum() const { return minimum_; }
  int GetMaximum() const { return maximum_; }

  const NativeClass* GetNativeClass() override;
  // Makes the window and sends it the stored range and position.
  void CreateNativeWindow() override;
  bool IsSelfPainted() override { return false; }

  // The message parameter of a range: the minimum in the low and the maximum in the high 16 bits.
  static intptr_t RangeParameter(int minimum, int maximum);

 private:
  void SendRange();
  void SendPos();

  int32_t position_ = 0;
  int32_t minimum_ = 0;
  int32_t maximum_ = 0;
};
