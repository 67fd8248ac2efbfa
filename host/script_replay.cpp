// Recording and replaying scripts of played events.
#include "host/script_replay.h"

#include "host/host.h"

namespace vl::host {

std::vector<ScriptEvent> RecordedScript(Host& host) {
  std::vector<ScriptEvent> events;
  for (const PlayedEvent& played : host.PlayedEvents()) {
    if (played.depth != 0) {
      continue;
    }
    ScriptEvent event;
    if (auto stringId = host.StringIdOf(played.event)) {
      event.event = *stringId;
    } else {
      event.event = played.event;
    }
    event.descriptor = played.descriptor;
    event.options = played.options;
    events.push_back(std::move(event));
  }
  return events;
}

bool ReplayScript(Host& host, const std::vector<ScriptEvent>& events, std::optional<std::int32_t> options,
                  std::string& error) {
  for (std::size_t index = 0; index < events.size(); ++index) {
    const ScriptEvent& event = events[index];
    const auto* stringId = std::get_if<std::string>(&event.event);
    const HostCode id = stringId != nullptr ? host.TypeIdOf(*stringId) : std::get<HostCode>(event.event);
    const std::int32_t result = host.Play(id, &event.descriptor, options.value_or(event.options), nullptr);
    if (result != kHostNoError) {
      error = "event " + std::to_string(index + 1) + " of the script: " +
              (host.Error().empty() ? "the result " + std::to_string(result) : host.Error());
      return false;
    }
  }
  return true;
}

}  // namespace vl::host
