#include "standalone/standalone_window_host.h"

#include "standalone/standalone_plugin_application.h"

CImgBtnImageSource* CStandaloneWindowHost::GetImageSource() { return &application_; }

void CStandaloneWindowHost::SelectImage(int32_t index) { application_.SelectImage(index, true); }

void CStandaloneWindowHost::AddDataProviders() { application_.AddDataProviders(); }
