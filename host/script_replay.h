// Recording the events the host's user plays as a script, and replaying a script on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/formats/action_script.h"
#include "host/host.h"

namespace vl::host {

// The events of the host's user played so far, in order.
std::vector<ScriptEvent> RecordedScript(Host& host);

// The new layers and documents the events will make, in order: a filter run recorded with an output one per preset
// document it carries (at least one), the host's duplicate of the current layer or document one.
std::vector<Host::NewOutputs> ScriptOutputs(const std::vector<ScriptEvent>& events);

// Plays the events in order (with `options` instead of their own when given); stops at the first that fails,
// with `error` naming it. A script whose new layers and documents the memory available would not hold beside the
// work on them is refused before its first event (Host::NewOutputsProblem).
bool ReplayScript(Host& host, const std::vector<ScriptEvent>& events, std::optional<std::int32_t> options,
                  std::string& error);

}  // namespace vl::host
