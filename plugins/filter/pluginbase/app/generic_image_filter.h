// The image engine as the application sees it: the application stores and deletes it, and the parameter
// definition asks it to prepare its smoothing tables once the parameters exist. The retouching pipeline's engine
// implements it.
#pragma once

#include <cstdint>

// The engine's processing parameter record; defined by the retouching pipeline.
class CProcessingParams;

class CGenericImageFilter {
 public:
  virtual int32_t GetIntProperty() const { return intProperty_; }
  virtual void SetIntProperty(int32_t value) { intProperty_ = value; }
  virtual ~CGenericImageFilter() = default;
  // The final render; waits for completion.
  virtual bool Process() = 0;
  virtual void Cancel() = 0;
  // Rebuilds the per-level threshold records of the smoothing; true.
  virtual bool PrepareSmoothingTables() = 0;
  virtual CProcessingParams* GetParameterBlock() = 0;

 private:
  int32_t intProperty_ = 0;
};
