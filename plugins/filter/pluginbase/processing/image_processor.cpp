// The processor contract's shared operations: forwarding preparations, the sequential run and the valid-flag rule.
#include "processing/image_processor.h"

namespace VLAPIEX {

// Ignores both value lists and the trailing extra values, so a processor that needs them must
// override this form; only the record reaches Prepare.
void* CImageProcessor::PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList*,
                                         const CSDKValueList*, const void* record, const void*, CImage*) {
  return Prepare(source, destination, record);
}

void* CImageProcessor::PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList*,
                                         const CSDKValueList*, const void* record, int32_t) {
  return Prepare(source, destination, record);
}

void* CImageProcessor::PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList*,
                                         const CSDKValueList*, const void* record) {
  return Prepare(source, destination, record);
}

void* CImageProcessor::PrepareFromParams(CImage* source, CImage* destination, const CSDKValueList*,
                                         const CSDKValueDataList*, const CProcessingParams*, CImage*,
                                         const int64_t*) {
  return Prepare(source, destination, nullptr);
}

void* CImageProcessor::PrepareFromParams(CImage* source, CImage* destination, const CSDKValueDataList*,
                                         const CSDKValueList*, const CProcessingParams*, int32_t) {
  return Prepare(source, destination, nullptr);
}

void* CImageProcessor::PrepareFromSettings(CImage* source, CImage* destination, const CSDKValueDataList*,
                                           const CSDKValueList*, const void*, int32_t) {
  return Prepare(source, destination, nullptr);
}

// Prepare and FreeContext run exactly once per call, even when the source is null or has no tiles.
// Whatever Prepare returns, null included, is handed unchanged to every ProcessTile call and then
// to FreeContext.
bool CImageProcessor::RunSequential(CImage* source, CImage* destination, const void* parameters, bool onlyDirty) {
  bool allFinished = true;
  void* context = Prepare(source, destination, parameters);
  // Only the source decides the tile count; with a null source the loop does not run at all.
  const int32_t count = source != nullptr ? source->GetTileCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    CImageTile* sourceTile = source->GetTile(i);
    CImageTile* destinationTile = destination != nullptr ? destination->GetTile(i) : nullptr;
    // A destination with fewer tiles than the source is a caller error: stop at the first missing tile.
    if (sourceTile == nullptr || destinationTile == nullptr) break;
    // A skipped pair keeps its destination flag untouched.
    if (!IsSelected(sourceTile, destinationTile, onlyDirty)) continue;
    // The cancel argument is null, so the kernel processes the whole tile.
    if (ProcessTile(sourceTile, destinationTile, context, nullptr)) {
      // With no stop flag the destination simply takes the source's flag. For example, an invalid
      // source processed without onlyDirty leaves its destination not valid, even if the
      // destination was valid before.
      CopyValidFlag(sourceTile, destinationTile, nullptr);
    } else {
      // A refused tile is marked not valid so a later onlyDirty run selects it again; the loop
      // still goes on to the remaining pairs.
      destinationTile->SetValid(false);
      allFinished = false;
    }
  }
  // Also reached after the break, so a run cut short by a missing tile still frees its context.
  FreeContext(context);
  return allFinished;
}

bool CImageProcessor::ProcessTileThreaded(CImageTile* source, CImageTile* destination, void* context,
                                          const CancelFlag* cancel) {
  return ProcessTile(source, destination, context, cancel);
}

// Each call allocates a separate heap byte, so every context is distinct and non-null. It must be
// released with FreeEmptyContext, which matches new with delete.
void* CImageProcessor::PrepareEmptyContext() { return new uint8_t; }

void CImageProcessor::FreeEmptyContext(void* context) { delete static_cast<uint8_t*>(context); }

void CImageProcessor::ReleaseContextMemory(void* /*context*/) {}

bool CImageProcessor::IsSelected(const CImageTile* source, const CImageTile* destination, bool onlyDirty) {
  // For example, with onlyDirty a valid source over an already valid destination is skipped, and
  // so is an invalid source over an invalid destination.
  return !onlyDirty || (source->IsValid() && !destination->IsValid());
}

void CImageProcessor::CopyValidFlag(const CImageTile* source, CImageTile* destination, const CancelFlag* cancel) {
  // Any non-zero value counts as a stop; a null flag never stops.
  const bool stopped = cancel != nullptr && cancel->load(std::memory_order_acquire) != 0;
  destination->SetValid(stopped ? false : source->IsValid());
}

bool CImageProcessor::ProcessPair(CImageProcessor* processor, CImageTile* source, CImageTile* destination,
                                  void* context, const CancelFlag* cancel) {
  // A null tile is also rejected before any flag is touched.
  if (processor == nullptr || source == nullptr || destination == nullptr) return false;
  if (!processor->ProcessTileThreaded(source, destination, context, cancel)) {
    destination->SetValid(false);
    return false;
  }
  CopyValidFlag(source, destination, cancel);
  // A kernel may finish while the stop byte gets set. In that case CopyValidFlag has already
  // marked the destination not valid, and this returns false even though the kernel returned true.
  return cancel == nullptr || cancel->load(std::memory_order_acquire) == 0;
}

}  // namespace VLAPIEX
