// Playing events: a module's event (a filter run or an automation module's "Do It") or one of the host's own
// (duplicate, select, set), then recording it and reporting it to the notifiers; and Get of an object's item index.
#include <algorithm>

#include "host/copy_budget.h"
#include "host/formats/byte_reader.h"
#include "host/host.h"
#include "host/host_internals.h"
#include "hostapi/automation.h"
#include "platform/os/physical_memory.h"

namespace vl::host {

namespace {

// Events played inside the calls of other events: deeper than this is a module playing itself without end.
constexpr int kMaxPlayDepth = 8;

// True only for a reference part that names the current object of `desiredClass`: the enumerated
// form with the ordinal type and the target value. Parts given by index, offset or any other form
// are never a target here.
bool IsTarget(const ReferencePart& part, HostCode desiredClass) {
  return part.desiredClass == desiredClass && part.form == kReferenceFormEnumerated && part.enumType == kTypeOrdinal &&
         part.enumValue == kEnumTarget;
}

// Raises a counter for its lifetime and lowers it on every way out. The early returns in PlayEvent
// after the guard is made therefore still leave playDepth_ as it was.
struct DepthGuard {
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  int& depth_;
};

}  // namespace

// The current document and its layer index are taken before playing because the event itself may
// select another layer or document. A failure then still marks the layer the filter worked on.
std::int32_t Host::Play(HostCode event, const Descriptor* descriptor, std::int32_t options, Descriptor* result) {
  Document* document = CurrentDocument();
  const int layer = document != nullptr ? document->CurrentLayerIndex() : -1;
  const std::int32_t outcome = PlayEvent(event, descriptor, options, result);
  // A user's cancel is not a failure. Plays made by the host's user (depth 0) report only through
  // the returned result.
  if (outcome != kHostNoError && outcome != kHostUserCanceled && ModuleCallDepth() > 0) {
    // PlayEvent's own reason is used when it set one. Otherwise the event's text and the bare
    // result are used, e.g. "\"x\": the result -25".
    const std::string why = error_.empty() ? EventText(event) + ": the result " + std::to_string(outcome) : error_;
    failedModuleEvents_.push_back("an event played by " + CallingModule()->info.Name() + " failed: " + why);
    // A module makes an output (a layer, a document) and then plays the filter on it: one whose filter failed is
    // kept as it was made, and is told apart from the others when it is saved.
    const ModuleState* played = ModuleForEvent(event);
    // Only when the event belongs to a filter module is the layer marked. The index is the one
    // captured before the play, and the document is checked non-null because the layer is then -1.
    if (document != nullptr && played != nullptr && played->info.kind == ModuleKind::kFilter) {
      document->Layers().at(static_cast<std::size_t>(layer)).failedFilter = why;
    }
  }
  return outcome;
}

// The steps run in this order: the error is cleared, the options are checked, the nesting depth is
// limited, then the event is dispatched. Only a successful play is recorded and reported.
std::int32_t Host::PlayEvent(HostCode event, const Descriptor* descriptor, std::int32_t options, Descriptor* result) {
  error_.clear();
  // Only the display and silent options are accepted. Any other value is counted as a module's
  // fault and refused.
  if (options != kPlayOptionDisplay && options != kPlayOptionSilent) {
    Fault("Play with the option " + std::to_string(options) + " (1 dialog, 2 silent)");
    return kHostBadParameters;
  }
  // The check comes before the guard. With kMaxPlayDepth 8, eight plays may be under way inside
  // each other, and the ninth nested one fails.
  if (playDepth_ >= kMaxPlayDepth) {
    error_ = "events played inside each other more than " + std::to_string(kMaxPlayDepth) + " deep";
    return kHostEventFailed;
  }
  DepthGuard depth(playDepth_);
  // Nested plays push their entries before the outer one does, so the growth of played_ during
  // this call counts every event carried out inside it, at any depth. For example, a "Do It" that
  // plays two filters is recorded after them with eventsInside 2.
  const std::size_t playedBefore = played_.size();
  // The recorded descriptor starts as a copy of the one played. It stays as that copy for host
  // events and automation modules, and for filters that write nothing back.
  Descriptor recorded = descriptor != nullptr ? *descriptor : Descriptor{};
  // A module's event is recorded and reported under EventOf, which may differ from the code it was
  // played with.
  HostCode reported = event;
  std::int32_t outcome = kHostNoError;
  if (event == kEventDuplicate || event == kEventSelect || event == kEventSet) {
    // Host events change the document, so they are refused while a filter run is in progress, e.g.
    // a filter playing 'Dplc' from inside its own call.
    if (filter_ != nullptr) {
      error_ = "the document cannot change while " + filter_->module.info.Name() + " runs";
      return kHostEventFailed;
    }
    outcome = PlayHostEvent(event, descriptor);
  } else if (ModuleState* module = ModuleForEvent(event)) {
    reported = *EventOf(module->info);
    if (module->info.kind == ModuleKind::kFilter) {
      // The play option becomes the filter's dialog mode: display maps to the displayed dialog,
      // silent to the silent one.
      outcome = RunFilter(module->info, options == kPlayOptionDisplay ? kPlayDialogDisplay : kPlayDialogSilent,
                          descriptor, &recorded);
    } else {
      outcome = CallAutomation(*module, kCallerActions, kSelectorDoIt,
                               options == kPlayOptionDisplay ? kPlayDialogDisplay : kPlayDialogSilent, descriptor);
    }
  } else {
    error_ = "no module or host action answers the event " + EventText(event);
    return kHostErrorNoEvent;
  }
  // A failed event is neither recorded nor reported. Entries already pushed by events nested
  // inside it remain in played_.
  if (outcome != kHostNoError) {
    return outcome;
  }
  const auto eventsInside = static_cast<int>(played_.size() - playedBefore);
  // ModuleCallDepth() is stored as the depth: 0 when the host's user played the event.
  played_.push_back(PlayedEvent{reported, recorded, options, ModuleCallDepth(), eventsInside});
  // The caller receives the recorded descriptor only for a module's event. A host event answers an
  // empty descriptor.
  if (result != nullptr) {
    *result = ModuleForEvent(event) != nullptr ? recorded : Descriptor{};
  }
  Notify(reported, &recorded, options);
  return kHostNoError;
}

// Checks shared by the three host events: a document exists, a descriptor is given, and a
// non-empty reference sits under the target key. Select, SetLayerOpacity and the duplicates rely
// on these and dereference the target without checking again.
std::int32_t Host::PlayHostEvent(HostCode event, const Descriptor* descriptor) {
  if (CurrentDocument() == nullptr) {
    error_ = CodeText(event) + ": there is no document";
    return kHostEventFailed;
  }
  if (descriptor == nullptr) {
    error_ = CodeText(event) + " without a descriptor";
    return kHostParameterMissing;
  }
  const Reference* target = FindValue<Reference>(*descriptor, kKeyTarget);
  if (target == nullptr || target->parts.empty()) {
    error_ = CodeText(event) + " without a reference under 'null'";
    return kHostParameterMissing;
  }
  if (event == kEventSelect) {
    return Select(*descriptor);
  }
  if (event == kEventSet) {
    return SetLayerOpacity(*descriptor);
  }
  // 'Dplc' picks what to copy by the class of the reference's first part: a document, or anything
  // else as a layer.
  return target->parts.front().desiredClass == kClassDocument ? DuplicateDocument(*descriptor)
                                                              : DuplicateLayer(*descriptor);
}

// The source must be the current layer, alone or followed by the current document. The destination
// under kKeyTo is optional; without it the copy goes into the same document.
std::int32_t Host::DuplicateLayer(const Descriptor& descriptor) {
  const Reference& source = *FindValue<Reference>(descriptor, kKeyTarget);
  if (!IsTarget(source.parts.front(), kClassLayer) ||
      (source.parts.size() > 1 && !IsTarget(source.parts[1], kClassDocument)) || source.parts.size() > 2) {
    error_ = "'Dplc': only the current layer of the current document is duplicated";
    return kHostUnsupported;
  }
  Document& from = *CurrentDocument();
  Document* into = &from;
  if (const Reference* to = FindValue<Reference>(descriptor, kKeyTo)) {
    const ReferencePart& part = to->parts.empty() ? ReferencePart{} : to->parts.front();
    if (part.desiredClass != kClassDocument ||
        (part.form != kReferenceFormIndex && !IsTarget(part, kClassDocument))) {
      error_ = "'Dplc': the layer goes into a document given as the current one or by its item index";
      return kHostUnsupported;
    }
    if (part.form == kReferenceFormIndex) {
      into = nullptr;
      // The loop has no break, so when several documents carry the same item index the last one is
      // used.
      for (auto& document : documents_) {
        if (document->ItemIndex() == part.number) {
          into = document.get();
        }
      }
      if (into == nullptr) {
        error_ = "'Dplc': there is no document " + std::to_string(part.number);
        return kHostEventFailed;
      }
    }
  }
  // A layer is only copied into a document of equal width, height, mode and depth.
  if (into->Width() != from.Width() || into->Height() != from.Height() || into->Mode() != from.Mode() ||
      into->Depth() != from.Depth()) {
    error_ = "'Dplc': the target document differs in size, mode or depth";
    return kHostEventFailed;
  }
  // A result of zero means not even one copy of the layer fits in the memory available beside the
  // work on the target document.
  if (CopiesThatFit(LayerBytes(from.CurrentLayer()), *into, AvailableMemory()) == 0) {
    error_ = "'Dplc': a copy of the layer needs " + MegabytesText(LayerBytes(from.CurrentLayer())) +
             ", and the memory available holds none beside the work on it";
    return kHostOutOfMemory;
  }
  Layer copy = from.CurrentLayer();
  // The copy does not inherit the mark of a failed filter from its source.
  copy.failedFilter.clear();
  const Text* name = FindValue<Text>(descriptor, kKeyName);
  // A non-empty name given in the descriptor wins. Otherwise " copy" is appended, e.g.
  // "Background" becomes "Background copy".
  copy.name = name != nullptr && !name->bytes.empty() ? name->bytes : copy.name + " copy";
  into->AddLayer(std::move(copy));
  return kHostNoError;
}

// Only a reference made of exactly the current document is accepted.
std::int32_t Host::DuplicateDocument(const Descriptor& descriptor) {
  const Reference& source = *FindValue<Reference>(descriptor, kKeyTarget);
  if (source.parts.size() != 1 || !IsTarget(source.parts.front(), kClassDocument)) {
    error_ = "'Dplc': only the current document is duplicated";
    return kHostUnsupported;
  }
  if (CopiesThatFit(DocumentBytes(*CurrentDocument()), *CurrentDocument(), AvailableMemory()) == 0) {
    error_ = "'Dplc': a copy of the document needs " + MegabytesText(DocumentBytes(*CurrentDocument())) +
             ", and the memory available holds none beside the work on it";
    return kHostOutOfMemory;
  }
  Document copy = *CurrentDocument();
  // Each copied layer loses its failed-filter mark, so the copy is not treated as a failed output.
  for (Layer& layer : copy.Layers()) layer.failedFilter.clear();
  const Text* name = FindValue<Text>(descriptor, kKeyName);
  copy.SetName(name != nullptr && !name->bytes.empty() ? name->bytes : copy.Name() + " copy");
  // AddDocument makes the copy the current document and gives it the next item index.
  AddDocument(std::move(copy));
  return kHostNoError;
}

// A figure given in the options, as tests give, replaces what the system reports.
std::uint64_t Host::AvailableMemory() const {
  return options_.availableMemory ? *options_.availableMemory : vl::os::AvailableMemoryBytes();
}

// True when any notifier belongs to a started automation module and listens either to all events
// or to this filter's event. A filter without an event is matched only by listeners to all events.
bool Host::OutputsMadeFor(const ModuleState& filter) {
  const std::optional<HostCode> event = EventOf(filter.info);
  return std::any_of(notifiers_.begin(), notifiers_.end(), [&](const Notifier& notifier) {
    return notifier.module->started && notifier.module->info.kind == ModuleKind::kAutomation &&
           (notifier.event == kEventAll || (event && notifier.event == *event));
  });
}

// Failures are checked in this order: an unknown kind or no document, then no listening automation
// module, then memory. Each copy is sized as the current layer or the whole document.
std::int16_t Host::CheckNewOutputs(const ModuleState& filter, std::int32_t kind, std::int32_t count,
                                   std::string& why) {
  const Document* document = CurrentDocument();
  if ((kind != kNewOutputLayers && kind != kNewOutputDocuments) || document == nullptr) {
    why = "asked for new outputs of the kind " + std::to_string(kind) + " (1 layers, 2 documents)";
    return kHostBadParameters;
  }
  // For example, a count of 3 layers reads "3 new layers" and a count of 1 document reads "1 new
  // document".
  const std::string what = std::to_string(count) + (kind == kNewOutputLayers ? " new layer" : " new document") +
                           (count == 1 ? "" : "s");
  if (!OutputsMadeFor(filter)) {
    why = "asks for " + what + ", which only an automation module makes, and none is listening (vl-host loads them "
          "with --automation)";
    return kHostNoOutputMaker;
  }
  const std::uint64_t bytes =
      kind == kNewOutputLayers ? LayerBytes(document->CurrentLayer()) : DocumentBytes(*document);
  const std::uint64_t fit = CopiesThatFit(bytes, *document, AvailableMemory());
  if (static_cast<std::uint64_t>(count) > fit) {
    why = "asks for " + what + " of " + MegabytesText(bytes) + " each, and the memory available holds " +
          std::to_string(fit) + " of them beside the work on them";
    return kHostOutOfMemory;
  }
  return kHostNoError;
}

// Outputs are sized one by one in the order asked. Each new layer also grows the document, because
// later new documents copy it with those layers. Example: with a 10 MB layer, a 30 MB document and
// [2 layers, 1 document], the needs are 10, 20 and 50 MB, 80 MB in all; with 40 MB of room, fit is
// 2.
std::string Host::NewOutputsProblem(const std::vector<NewOutputs>& outputs) {
  const Document* document = CurrentDocument();
  // With no document there is nothing to size, and no problem is reported.
  if (document == nullptr) return {};
  const std::uint64_t layerBytes = LayerBytes(document->CurrentLayer());
  std::uint64_t documentBytes = DocumentBytes(*document);
  const std::uint64_t room = RoomForCopies(*document, AvailableMemory());
  std::uint64_t needed = 0;
  std::uint64_t fit = 0;
  std::uint64_t layers = 0;
  std::uint64_t documents = 0;
  for (const NewOutputs& asked : outputs) {
    const bool layer = asked.kind == kNewOutputLayers;
    (layer ? layers : documents) += asked.count;
    for (std::uint64_t made = 0; made < asked.count; ++made) {
      needed += layer ? layerBytes : documentBytes;
      if (layer) documentBytes += layerBytes;
      // Needs only grow, so fit counts the outputs asked for first that fit together.
      if (needed <= room) ++fit;
    }
  }
  if (needed <= room) return {};
  const auto counted = [](std::uint64_t count, const char* what) {
    return std::to_string(count) + " new " + what + (count == 1 ? "" : "s");
  };
  // The wording names only documents, only layers, or both, e.g. "2 new layers and 1 new
  // document".
  const std::string what = layers == 0      ? counted(documents, "document")
                           : documents == 0 ? counted(layers, "layer")
                                            : counted(layers, "layer") + " and " + counted(documents, "document");
  return "make " + what + " of " + MegabytesText(needed) + " in all, and the memory available holds " +
         std::to_string(fit) + " of them beside the work on them";
}

std::int32_t Host::Select(const Descriptor& descriptor) {
  const ReferencePart& part = FindValue<Reference>(descriptor, kKeyTarget)->parts.front();
  Document& document = *CurrentDocument();
  // Selecting what is already current succeeds without changing anything.
  if (IsTarget(part, kClassLayer) || IsTarget(part, kClassDocument)) {
    return kHostNoError;
  }
  if (part.desiredClass == kClassLayer && part.form == kReferenceFormIndex) {
    // A layer index must lie between 0 and the count of layers minus one.
    if (part.number < 0 || part.number >= static_cast<int>(document.Layers().size())) {
      error_ = "'slct': the document has no layer " + std::to_string(part.number);
      return kHostEventFailed;
    }
    document.SelectLayer(part.number);
    return kHostNoError;
  }
  if (part.desiredClass == kClassDocument && part.form == kReferenceFormOffset) {
    // The offset form names a document by its item index, as Get reports it.
    for (std::size_t index = 0; index < documents_.size(); ++index) {
      if (documents_[index]->ItemIndex() == part.number) {
        // Only the current document changes; its layers and their selection stay as they were.
        currentDocument_ = static_cast<int>(index);
        return kHostNoError;
      }
    }
    error_ = "'slct': there is no document " + std::to_string(part.number);
    return kHostEventFailed;
  }
  error_ = "'slct' selects a layer by index or a document by offset";
  return kHostUnsupported;
}

std::int32_t Host::SetLayerOpacity(const Descriptor& descriptor) {
  const ReferencePart& part = FindValue<Reference>(descriptor, kKeyTarget)->parts.front();
  const ObjectValue* object = FindValue<ObjectValue>(descriptor, kKeyTo);
  // Only one form is served: the current layer as target, and a layer object under kKeyTo.
  if (!IsTarget(part, kClassLayer) || object == nullptr || object->classId != kClassLayer) {
    error_ = "'setd' sets the current layer's properties given as a layer object under 'T   '";
    return kHostUnsupported;
  }
  const UnitFloat* opacity = FindValue<UnitFloat>(object->descriptor, kKeyOpacity);
  // The object may hold exactly one key: an opacity in percent.
  if (opacity == nullptr || object->descriptor.Count() != 1 || opacity->unit != kUnitPercent) {
    error_ = "'setd' sets a layer's opacity ('Opct' in '#Prc') and nothing else";
    return kHostUnsupported;
  }
  // The range test is written negated so that NaN is refused too.
  if (!(opacity->value >= 0.0 && opacity->value <= 100.0)) {
    error_ = "'setd': an opacity outside 0 to 100 %";
    return kHostBadParameters;
  }
  CurrentDocument()->CurrentLayer().opacity = opacity->value;
  return kHostNoError;
}

// The error is cleared first so that Error() shows only this call's reason.
std::int32_t Host::Get(const Reference& reference, Descriptor& result) {
  error_.clear();
  Document* document = CurrentDocument();
  if (document == nullptr) {
    error_ = "Get: there is no document";
    return kHostEventFailed;
  }
  if (reference.parts.size() == 1 && IsTarget(reference.parts.front(), kClassLayer)) {
    // A layer's item index counts from 1, so the layer at index 0 reports 1.
    result.Put(kKeyItemIndex, static_cast<std::int32_t>(document->CurrentLayerIndex() + 1));
    return kHostNoError;
  }
  if (reference.parts.size() == 1 && IsTarget(reference.parts.front(), kClassDocument)) {
    // A document reports its ItemIndex, the same number that Select's offset form looks up.
    result.Put(kKeyItemIndex, static_cast<std::int32_t>(document->ItemIndex()));
    return kHostNoError;
  }
  error_ = "Get answers for the current layer or document";
  return kHostUnsupported;
}

}  // namespace vl::host
