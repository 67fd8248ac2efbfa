// CValueHolder: the binding of a control to one value. The value is a definition's (CSDKValue, at its current
// index or at a given index) or a plain int; the holder reads and writes it, knows its range and its display
// style and builds the tooltip from the definition. It never owns what it points to and never clamps: callers do.
#pragma once

#include <cstdint>
#include <string>

class CSDKValue;

// Display styles: how the edit box shows the number, whether a slider adds a "%" label, and the tooltip form.
inline constexpr int kStylePlain = 0;
inline constexpr int kStylePercent = 1;
inline constexpr int kStyleSigned = 2;
inline constexpr int kStyleSignedPercent = 3;

class CValueHolder {
 public:
  // Over a definition; style -1 takes the definition's kind.
  CValueHolder(CSDKValue* definition, int style);
  // Over an int variable; style -1 becomes 0.
  CValueHolder(int32_t* variable, int style);
  // Nothing bound, style 0, index -1.
  CValueHolder();
  CValueHolder(const CValueHolder&) = delete;
  CValueHolder& operator=(const CValueHolder&) = delete;

  virtual int32_t GetRawMin() { return rawMin_; }
  virtual void SetRawMin(int32_t value) { rawMin_ = value; }
  virtual int32_t GetRawMax() { return rawMax_; }
  virtual void SetRawMax(int32_t value) { rawMax_ = value; }
  virtual int64_t GetIndex() { return index_; }
  virtual void SetIndex(int64_t index) { index_ = index; }
  virtual ~CValueHolder() = default;
  virtual CSDKValue* GetDefinition() { return definition_; }
  virtual void SetDefinition(CSDKValue* definition) { definition_ = definition; }
  // The definition's value at the index (the current one for -1), else the variable's; 0 with neither.
  virtual int32_t GetValue();
  // Writes where GetValue reads; dropped with neither.
  virtual void SetValue(int32_t value);
  virtual int32_t GetMax();
  virtual int32_t GetMin();
  // With a definition the definition keeps its value in that int; without one the holder's variable moves.
  virtual void SetValueStorage(int32_t* storage);
  virtual void SetStyle(int style) { style_ = style; }
  virtual int GetStyle() { return style_; }
  // Controls override it to report a changed value to their dialog.
  virtual void SyncValue() {}
  // "Name (min...max)" with the range times the step, "%" forms for the percent styles, the name alone for a
  // 0..1 value of the other styles; empty without a definition. Copied into out, truncated to capacity - 1
  // characters and terminated.
  virtual void BuildTooltip(char16_t* out, int capacity);

 private:
  CSDKValue* definition_ = nullptr;
  int32_t* variable_ = nullptr;
  int style_ = 0;
  int32_t rawMin_ = 0;
  int32_t rawMax_ = 0;
  int64_t index_ = -1;
};

// The tooltip as a string (capacity 300, as controls build it).
std::u16string BuildTooltipText(CValueHolder& holder);
