// The application of the copy that owns the single-instance mutex: while its filter window is open, a pipe server
// takes the images of copies started meanwhile. The mutex is given up once the server listens, or when the batch
// starts without the window having been shown, so that waiting copies go on (and, finding no server, run alone).
#pragma once

#include <memory>

#include "standalone/entry/instance_handover.h"
#include "standalone/entry/open_image_files.h"
#include "standalone/entry/pipe_server.h"
#include "standalone/standalone_plugin_application.h"

class CAddableStandalonePluginApplication : public CStandalonePluginApplication {
 public:
  // The hand-over object stays the entry's; received paths become image objects through `images`.
  CAddableStandalonePluginApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector,
                                      bool noDialog, CInstanceHandover& handover, CImageFileOperations& images);
  ~CAddableStandalonePluginApplication() override;

  void BeforeMainDialog() override {
    CStandalonePluginApplication::BeforeMainDialog();
    StartPipeServer();
  }
  void AfterMainDialog() override {
    StopPipeServer();
    CStandalonePluginApplication::AfterMainDialog();
  }
  bool RunBatch() override;

  // User-interface thread, right before the window's loop: the server listens, the mutex is given up, and
  // images added since the last time get their records.
  void StartPipeServer();
  // Right after the loop: the server ends; paths it took but whose message was not dispatched are added still.
  void StopPipeServer();
  bool IsPipeServerRunning() const { return pipeServer_ != nullptr; }

 private:
  CInstanceHandover& handover_;
  CImageFileOperations& images_;
  std::unique_ptr<CPipeServer> pipeServer_;
};
