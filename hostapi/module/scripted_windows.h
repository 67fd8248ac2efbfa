// The windows of a module's call under a test host: when the host offers a window script (the window script suite),
// the windows the module opens while this object lives run on the headless window system and virtual time, and the
// script's steps are their input. Under any other host nothing changes.
#pragma once

#include <optional>
#include <string>

#include "hostapi/sp_suites.h"
#include "platform/ui/headless_backend.h"

namespace hostapi {

class CScriptedWindows {
 public:
  explicit CScriptedWindows(SPBasicSuite* basic);
  CScriptedWindows(const CScriptedWindows&) = delete;
  CScriptedWindows& operator=(const CScriptedWindows&) = delete;

  bool IsScripted() const { return session_.has_value(); }
  // Why the host's script could not be read (the windows then run without input); empty when it was read.
  const std::string& GetError() const { return error_; }

 private:
  std::optional<vl::ui::HeadlessSession> session_;
  std::string error_;
};

}  // namespace hostapi
