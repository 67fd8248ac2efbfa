#include "standalone/addable_standalone_plugin_application.h"

#include "controls/generic_dialog.h"

CAddableStandalonePluginApplication::CAddableStandalonePluginApplication(
    std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
    CInstanceHandover& handover, CImageFileOperations& images)
    : CStandalonePluginApplication(openImages, presetSelector, noDialog), handover_(handover), images_(images) {}

CAddableStandalonePluginApplication::~CAddableStandalonePluginApplication() {
  StopPipeServer();
  handover_.ReleaseMutex();
}

void CAddableStandalonePluginApplication::StartPipeServer() {
  if (pipeServer_) return;
  pipeServer_ = std::make_unique<CPipeServer>();
  // The handler runs on this thread, when its loop dispatches the message that carries the paths.
  pipeServer_->Start(handover_.PipePath(), [this](const std::vector<std::u16string>& paths) {
    if (AppendReceivedFiles(GetOpenImages(), paths, images_) == 0) return;
    if (auto* window = dynamic_cast<CGenericDialog*>(GetWindow())) window->PostUserMessage(0);
  });
  handover_.ReleaseMutex();
  AddDataProviders();
}

void CAddableStandalonePluginApplication::StopPipeServer() {
  if (!pipeServer_) return;
  pipeServer_->Stop();
  pipeServer_.reset();
}

bool CAddableStandalonePluginApplication::RunBatch() {
  // Without the window the server never ran: waiting copies must not wait for the whole batch.
  handover_.ReleaseMutex();
  return CStandalonePluginApplication::RunBatch();
}
