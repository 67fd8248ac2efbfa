// The console's application: it serves only for presets, preferences and settings paths. It shows no filter
// window and no About box, renders nothing, reads no host image and keeps no usage statistics; the console's
// dialog makes one to hold the theme of its own controls and one to hold the managed filter's presets.
#pragma once

#include "app/application.h"

class CConsoleApplication : public CApplication {
 public:
  void ShowAbout() override {}
  // The run sequence has nothing to do here.
  bool Run() override { return true; }
  bool ShowMainDialog() override { return false; }
};
