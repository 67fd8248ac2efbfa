// The smoothing's per-level base thresholds.
#include "retouch/params/processing_params.h"

void BuildLevelThresholdTable(SmoothingSettings& settings) {
  // One base table for every portrait size, dark to bright.
  static constexpr int32_t kBase[11] = {64, 128, 160, 192, 220, 220, 220, 220, 192, 160, 128};
  for (int i = 0; i < SmoothingSettings::kLevelCapacity; ++i) {
    SmoothingLevelRecord& record = settings.levels[i];
    record.entryCount = 11;
    record.level = i;
    const int lumaShift = i > 1 ? i - 1 : i;
    for (int j = 0; j < 11; ++j) {
      record.entries[j][0] = (kBase[j] * 3) >> lumaShift;
      record.entries[j][1] = record.entries[j][2] = (kBase[j] * 3) >> (i + 1);
    }
  }
  settings.tablesBuilt = 1;
  settings.levelCount = kPyramidDepth;
}
