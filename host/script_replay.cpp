// Recording and replaying scripts of played events.
#include "host/script_replay.h"

#include <algorithm>

#include "host/host.h"

namespace vl::host {

namespace {

// The keys under which a filter run records the outputs it asks for, as the automation console reads them: the
// output (1 new layers, 2 new documents) and the preset documents, one output each, separated by zero bytes.
constexpr HostCode kKeyOutput = HOST_CODE('p', 'd', 'O', 'u');
constexpr HostCode kKeyPresetDocuments = HOST_CODE('p', 'd', 'R', 'w');

// The new layers or documents an event of a script will make.
std::optional<Host::NewOutputs> OutputsOf(const ScriptEvent& event) {
  if (const auto* id = std::get_if<HostCode>(&event.event); id != nullptr && *id == kEventDuplicate) {
    const Reference* target = FindValue<Reference>(event.descriptor, kKeyTarget);
    if (target == nullptr || target->parts.empty()) return std::nullopt;
    const HostCode made = target->parts.front().desiredClass;
    if (made != kClassLayer && made != kClassDocument) return std::nullopt;
    return Host::NewOutputs{made == kClassLayer ? kNewOutputLayers : kNewOutputDocuments, 1};
  }
  const std::int32_t* output = FindValue<std::int32_t>(event.descriptor, kKeyOutput);
  if (output == nullptr || (*output != kNewOutputLayers && *output != kNewOutputDocuments)) return std::nullopt;
  std::uint64_t documents = 0;
  if (const RawData* presets = FindValue<RawData>(event.descriptor, kKeyPresetDocuments)) {
    bool inDocument = false;
    for (const std::uint8_t byte : presets->bytes) {
      if (byte != 0 && !inDocument) ++documents;
      inDocument = byte != 0;
    }
  }
  return Host::NewOutputs{*output, std::max<std::uint64_t>(documents, 1)};
}

}  // namespace

std::vector<Host::NewOutputs> ScriptOutputs(const std::vector<ScriptEvent>& events) {
  std::vector<Host::NewOutputs> outputs;
  for (const ScriptEvent& event : events) {
    if (const std::optional<Host::NewOutputs> made = OutputsOf(event)) outputs.push_back(*made);
  }
  return outputs;
}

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
  // Each run asks for its own outputs as it comes; a script of many would make them one by one until the memory ran
  // out, and its end would save nothing: the whole script's are asked for first.
  if (const std::string problem = host.NewOutputsProblem(ScriptOutputs(events)); !problem.empty()) {
    error = "its events " + problem + "; none was made";
    return false;
  }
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
