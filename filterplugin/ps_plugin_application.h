// CPSPluginApplication: the application of one host call of the filter module. Its image is the host's document
// (through CImagePSDataProvider), read tile by tile into the engine's working images; its settings come from the
// last-used file and then from the script parameters the host plays, which also say whether the filter window
// is shown; its result is written back into the layer (or, for output on a new layer or document, left to the
// automation console that made them), and after a run with the window its parameters go back to the host to be
// recorded.
#pragma once

#include <cstdint>
#include <memory>

#include "app/application.h"
#include "hostapi/filter_record.h"
#include "retouch/engine/retouch_function_slot.h"

namespace velourette {

class CImageTileData;
class CImagePSDataProvider;
class CPluginCall;

class CPSPluginApplication : public CApplication {
 public:
  // The smallest side the filter works on.
  static constexpr int32_t kMinimumSide = 256;

  // The application of that host call, which outlives it.
  explicit CPSPluginApplication(CPluginCall& call);
  ~CPSPluginApplication() override;

  // Attaches the retouch function this call made, kept typed for the render.
  bool AttachRetouchFunction(std::unique_ptr<VLAPIEX::CVLFunction> function) {
    return retouchFunction_.Attach(*this, std::move(function));
  }
  bool AttachFunction(std::unique_ptr<CApplicationFunction> function) override {
    retouchFunction_.Replacing(function.get());
    return CApplication::AttachFunction(std::move(function));
  }

  // The last-used values, then the script parameters over them (and the silent flag from the host's play mode),
  // then those values as the session's start values.
  void LoadLastUsed() override;
  // The last-used values, and the script parameters for the host unless the run was silent.
  bool SaveLastUsed() override;
  void CreateDataProviders() override;
  // The working image of the document (destination: tiles made, not read), in the document's depth or 8 bits,
  // with four channels when the layer has transparency or alpha is asked for; the selection into the mask image
  // when one is given and the document has one. Null (with the function's message) below the minimum size, and
  // when a read is cancelled or fails.
  VLAPIEX::CImage* GetSourceImage(bool destination, bool force8Bits, VLAPIEX::CImage* mask, bool forceAlpha) override;
  // In a run without the window, the tiles of the last source GetSourceImage made, when it has 16 bits, are read
  // again from the host, which keeps the document as it was until the filter ends (the result goes to planes of
  // its own): with the same conversions, on the host's thread and the processors the render leaves idle. An 8-bit
  // source weighs half the working image, and reading it twice more made a 24-megapixel run through the host about
  // a twentieth slower.
  bool RereadsSourceTiles(const VLAPIEX::CImage& source) const override;
  bool ReadSourceTileAgain(VLAPIEX::CImage& source, int32_t index, int32_t processors) override;
  // The render at the document's depth, written into the layer; nothing when the result goes to a new layer or
  // document (the console's work). False when cancelled or when the host or the document failed it.
  bool Render() override;
  void AfterMainDialog() override;
  bool ShouldProcessImage() override;
  bool WritesRenderedTiles() const override { return true; }

  // Run From Console ('cnRn') is 1.
  bool IsConsoleRun();
  // Reads the played script parameters into the session and sets the silent flag; true when they read cleanly.
  bool ReadScriptParametersSlot();
  // Writes the script parameters for the host to record; true when they were written cleanly.
  bool WriteScriptParametersSlot();
  // Stops the engine and drops its queued work.
  void ReleaseEngineJobs();

  CImagePSDataProvider* GetPSDataProvider();
  // The filter record of the host call (null in an about call).
  FilterRecord* GetFilterRecord() const;
  // A code the host call reports instead of a plain cancel: the first host error met, or the run's own
  // (a document the silent run cannot take). 0 when there is none.
  int16_t GetRunError() const { return runError_; }
  void SetHostFailure(int16_t code) {
    if (runError_ == 0) runError_ = code;
  }

 private:
  CPluginCall& call_;
  VLAPIEX::CRetouchFunctionSlot retouchFunction_;
  int16_t runError_ = 0;
  // The played parameters set the output option.
  bool outputPlayed_ = false;
  // The preset documents the played parameters carry.
  int32_t playedDocuments_ = 0;
  // How the last source was read (what ReadSourceTileAgain reads again), and the transfer buffers of the tiles
  // read again, kept from one to the next.
  struct SourceForm {
    const VLAPIEX::CImage* image = nullptr;
    int32_t typeCode = 0;
    int32_t channels = 3;
    bool force8Bits = false;
    // The layer's transparency fills the fourth channel (else it is opaque).
    bool withTransparency = false;
    // Read straight into the tiles' rows, without the transfer buffers.
    bool straight = false;
  };
  SourceForm sourceForm_;
  std::unique_ptr<CImageTileData> rereadData_;

  // A run whose result goes to new layers or documents (made by an automation module from what it records) tells
  // the host how many it asks for; false, with the host's refusal as the run's error, when they will not be made.
  bool AskForNewOutputs();
  // Reads one tile of the source from the host in the form GetSourceImage set (and the selection into the mask's
  // tile when one is given); false when the host cancels or fails.
  bool ReadSourceTile(CImagePSDataProvider& provider, CImageTileData& data, VLAPIEX::CImageTile* tile,
                      VLAPIEX::CImageTile* maskTile) const;
};

}  // namespace velourette
