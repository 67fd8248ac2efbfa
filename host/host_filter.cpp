// Filter runs: the filter record of a run, the selectors in the host's order, advanceState, the abort test and
// progress, and the properties the host answers.
#include <cstdint>
#include <exception>
#include <iterator>
#include <map>
#include <string>

#include "host/formats/byte_reader.h"
#include "host/host.h"
#include "host/host_internals.h"
#include "host/interface_tables.h"
#include "hostapi/module_resources.h"

namespace vl::host {

namespace {

const char* ModeName(const Document& document) {
  switch (document.Mode()) {
    case ColorMode::kGrey:
      return "greyscale";
    case ColorMode::kRgb:
      return "RGB";
    case ColorMode::kLab:
      return "Lab";
  }
  return "";
}

// The filter case of the current layer: 1 flat, 2 flat with a selection, 4 transparency, 5 with a selection.
int FilterCaseOf(const Document& document) {
  // currentDocument_ below zero means no document is open, so the check comes before documents_ is
  // indexed.
  const bool transparency = document.CurrentLayer().transparency.has_value();
  const bool selection = document.Selection().has_value();
  // Worked: a layer with transparency and a selection gives 5, one with neither gives 1; 3 is
  // never returned.
  return transparency ? (selection ? 5 : 4) : (selection ? 2 : 1);
}

FilterCase CaseOf(const ModuleInfo& filter, const Document& document) {
  const auto& cases = filter.properties.filterCases;
  // The cases table is indexed by the case minus one, so case 5 reads entry 4 and case 1 reads
  // entry 0; a filter without a table gets a value-initialized FilterCase.
  return cases ? (*cases)[static_cast<std::size_t>(FilterCaseOf(document) - 1)] : FilterCase{};
}

// The mode bit of a 16-bit mode is that of its 8-bit mode.
int BaseMode(int imageMode) {
  // 16-bit modes map to their 8-bit mode, so one bit in the modes bitmap covers both depths; any
  // other mode is returned unchanged.
  switch (imageMode) {
    case kImageModeGray16:
      return kImageModeGrayScale;
    case kImageModeRGB48:
      return kImageModeRGB;
    case kImageModeLab48:
      return kImageModeLab;
  }
  return imageMode;
}

// A filter's result as the user reads it: the code, and what it means when it is one of the interface's.
std::string ResultText(std::int16_t result) {
  // Built once on first use; a code not in the table gives only "the result N" with no meaning in
  // parentheses.
  static const std::map<std::int16_t, const char*> kMeanings = {
      {kHostReadError, "a parameter could not be read"},
      {kHostOutOfMemory, "out of memory"},
      {kHostWrongType, "a parameter of the wrong type"},
      {kHostParameterMissing, "a parameter is missing"},
      {kHostBadParameters, "bad parameters"},
      {kHostUnsupported, "the document is not supported"},
      {kHostBadHandle, "an unknown handle"},
      {kHostNoOutputMaker, "nobody makes the new layers or documents it asks for"}};
  const auto meaning = kMeanings.find(result);
  return "the result " + std::to_string(result) +
         (meaning != kMeanings.end() ? std::string(" (") + meaning->second + ")" : std::string());
}

// The message a module wrote for kHostReportString: up to its zero (or the buffer's end), control bytes (which
// could steer a terminal) shown as '?'.
std::string ReportedText(const char (&written)[kErrorStringSize]) {
  std::string text;
  // Stops at the first zero or after kErrorStringSize bytes, so an unterminated buffer is not read
  // past its end.
  for (std::size_t at = 0; at < kErrorStringSize && written[at] != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(written[at]);
    // Bytes below 0x20 and the byte 0x7F become '?'; bytes from 0x80 up pass unchanged, so
    // multibyte UTF-8 text survives.
    text += byte >= 0x20 && byte != 0x7F ? static_cast<char>(byte) : '?';
  }
  // An empty message, including one whose first byte is zero, is replaced by a fixed text so the
  // error never ends right after the colon.
  return text.empty() ? "it failed without saying why" : text;
}

// A filter call as it is named when the module ends the process during it.
std::string SelectorCall(std::int16_t selector) {
  static const char* const kNames[] = {"about", "parameters", "prepare", "start", "continue", "finish"};
  // Worked: selector 3 gives "its filter call (selector 3, start)"; a negative or larger selector
  // gives only the number, and kNames is then not indexed.
  const bool known = selector >= 0 && selector < static_cast<std::int16_t>(std::size(kNames));
  return "its filter call (selector " + std::to_string(selector) +
         (known ? std::string(", ") + kNames[selector] : std::string()) + ")";
}

}  // namespace

bool Host::FilterEnabled(const ModuleInfo& filter, std::string& why) const {
  if (currentDocument_ < 0) {
    why = "there is no document";
    return false;
  }
  const Document& document = *documents_[static_cast<std::size_t>(currentDocument_)];
  // Built once for the mode messages below, e.g. "RGB 16-bit".
  const std::string what = std::string(ModeName(document)) + " " + std::to_string(document.Depth()) + "-bit";
  if (filter.kind != ModuleKind::kFilter) {
    why = "is not a filter";
    return false;
  }
  // An enabling expression, when present, decides alone; the modes bitmap is used only without
  // one, and a filter with neither passes this step.
  if (filter.enabling) {
    EnablingFacts facts{document.ImageMode(), document.Depth(), document.ChannelCount(),
                        document.Selection().has_value()};
    if (!filter.enabling->Evaluate(facts)) {
      why = "is not offered for " + what + " documents (its enabling expression)";
      return false;
    }
  } else if (const auto& modes = filter.properties.modes) {
    const int mode = BaseMode(document.ImageMode());
    // The modes bitmap puts the lowest mode in the most significant bit: mode 9 tests byte 1
    // against 0x40, and mode 3 tests byte 0 against 0x10.
    if (((*modes)[static_cast<std::size_t>(mode / 8)] & (0x80 >> (mode % 8))) == 0) {
      why = "is not offered for " + what + " documents (its image modes)";
      return false;
    }
  }
  const FilterCase filterCase = CaseOf(filter, document);
  // A case with no handling on either the input or the output side refuses the filter for this
  // layer.
  if (filterCase.inputHandling == kFilterHandlingNone || filterCase.outputHandling == kFilterHandlingNone) {
    why = "is not offered for this layer (its filter case " + std::to_string(FilterCaseOf(document)) + ")";
    return false;
  }
  const Layer& layer = document.CurrentLayer();
  // Only a layer with transparency is scanned, and only when its case does not accept blank data;
  // the loops stop at the first sample that is not zero, so a visible layer usually costs a single
  // read.
  if (layer.transparency && (filterCase.flags & kFilterCaseWorksWithBlankData) == 0) {
    bool blank = true;
    for (int y = 0; y < document.Height() && blank; ++y) {
      for (int x = 0; x < document.Width() && blank; ++x) {
        blank = layer.transparency->At(x, y) == 0;
      }
    }
    if (blank) {
      why = "cannot filter the layer: it is transparent everywhere";
      return false;
    }
  }
  return true;
}

std::int16_t Host::RunFilter(const ModuleInfo& filter, std::int16_t playInfo, const Descriptor* played,
                             Descriptor* recorded) {
  // error_ is cleared first so the tail of the run can tell whether an earlier step already
  // explained a failure.
  error_.clear();
  Document* document = CurrentDocument();
  ModuleState* module = StateOf(filter);
  std::string why;
  // Only one run at a time: filter_ is the run that AdvanceState, TestAbort, ReportProgress and
  // the properties act on, and a nested run would replace it.
  if (filter_ != nullptr) {
    error_ = filter.Name() + ": cannot run while " + filter_->module.info.Name() + " is running";
    return kHostBadParameters;
  }
  // When the document or module state is missing, the || stops before FilterEnabled, why stays
  // empty and the fixed text is used.
  if (document == nullptr || module == nullptr || !FilterEnabled(filter, why)) {
    error_ = filter.Name() + ": " + (why.empty() ? "there is no document" : why);
    return kHostUnsupported;
  }
  // Checked before loading, so an oversize document never reaches the module.
  if (document->Width() > kMaxDocumentSide || document->Height() > kMaxDocumentSide) {
    error_ = filter.Name() + ": the document is larger than " + std::to_string(kMaxDocumentSide) + " pixels a side";
    return kHostBadParameters;
  }
  // EnsureLoaded sets its own error text, such as the refusal of a module changed after it was
  // read, so none is written here.
  if (!EnsureLoaded(*module)) {
    return kHostBadParameters;
  }
  const FilterCase filterCase = CaseOf(filter, *document);
  // The case is fetched again because its flags decide whether the transfer may write outside the
  // selection.
  ActiveFilter active(*module, *document, (filterCase.flags & kFilterCaseWritesOutsideSelection) != 0);
  active.transfer.DescribeDocument();
  // DescribeDocument fills the record's rectangles; a selection of all zeros leaves filterRect
  // empty, and that is refused before any selector is called.
  if (active.record.filterRect.top >= active.record.filterRect.bottom) {
    error_ = filter.Name() + ": the selection is empty";
    return kHostBadParameters;
  }
  FilterRecord& record = active.record;
  record.sSPBasic = BasicSuiteTable();
  record.plugInRef = reinterpret_cast<SPPluginRef>(module);
  record.hostSig = HOST_CODE('V', 'L', 'H', 'S');
  record.abortProc = AbortProcedure();
  record.progressProc = ProgressProcedure();
  record.advanceState = AdvanceStateProcedure();
  record.displayPixels = DisplayPixelsProcedure();
  record.propertyProcs = PropertyProcsTable();
  record.handleProcs = HandleProcsTable();
  record.descriptorParameters = &active.parameters;
  // errorString points into active, so a message the module writes for kHostReportString is read
  // back from active.errorString at the end of the run.
  record.errorString = active.errorString;
  DescriptorParameters& parameters = active.parameters;
  parameters.descriptorParametersVersion = 1;
  parameters.playInfo = playInfo;
  parameters.readDescriptorProcs = ReadDescriptorProcsTable();
  parameters.writeDescriptorProcs = WriteDescriptorProcsTable();
  // Played settings become a handle the module reads; its serial is kept so the end of the run can
  // recognise that handle even if its address is reused.
  if (played != nullptr) {
    active.playedHandle = MakeDescriptorHandle(*this, *played, module);
    active.playedSerial = objects_.handles.SerialOf(active.playedHandle);
    parameters.descriptor = active.playedHandle;
  }

  // From here on filter_ points at a local; no return lies between this line and the line that
  // clears it.
  filter_ = &active;
  const auto entry = reinterpret_cast<FilterEntryProc>(module->library->Entry());
  // Each call is logged in counters_.selectors, and ModuleCall names the call with SelectorCall's
  // text in case the process ends inside it. An exception escaping the entry becomes a fault and
  // kHostBadParameters.
  const auto call = [&](std::int16_t selector) -> std::int16_t {
    counters_.selectors.push_back(selector);
    std::int16_t result = 0;
    ModuleCall moduleCall(*this, *module, SelectorCall(selector));
    try {
      entry(selector, &record, &module->filterData, &result);
    } catch (...) {
      Fault("an exception left its entry (selector " + std::to_string(selector) + ")");
      result = kHostBadParameters;
    }
    return result;
  };
  // Parameters, prepare and start each run only when the call before them returned kHostNoError.
  std::int16_t result = call(kFilterSelectorParameters);
  if (result == kHostNoError) {
    result = call(kFilterSelectorPrepare);
  }
  bool started = false;
  if (result == kHostNoError) {
    result = call(kFilterSelectorStart);
    // started records whether start succeeded; finish is called only then.
    started = result == kHostNoError;
  }
  // The request the filter leaves on returning is served before each continue call.
  while (result == kHostNoError) {
    // TakeBack collects what the filter wrote for its last request and the next request it left in
    // the record. The cancel threshold applies only while another request is pending, so a filter
    // that finishes exactly at the threshold is not cancelled.
    active.transfer.TakeBack();
    if (active.cancelled || (options_.cancelAfterRequests && active.requestsServed >= *options_.cancelAfterRequests &&
                             active.transfer.HasRequest())) {
      active.cancelled = true;
      result = kHostUserCanceled;
      break;
    }
    if (!active.transfer.HasRequest()) {
      break;
    }
    // The injected failure drops the pending request and returns options_.failWith; with a
    // threshold of 4, exactly 4 requests are served.
    if (options_.failAfterRequests && active.requestsServed >= *options_.failAfterRequests) {
      active.transfer.DropPending();
      result = options_.failWith;
      break;
    }
    // A request the transfer refuses becomes both a fault and the run's error, and ends the loop;
    // finish still follows if start succeeded.
    result = active.transfer.Serve();
    if (result != kHostNoError) {
      Fault(active.transfer.Error());
      error_ = filter.Name() + ": " + active.transfer.Error();
      break;
    }
    ++active.requestsServed;
    counters_.requests.push_back(active.transfer.LastRequest());
    result = call(kFilterSelectorContinue);
  }
  // Finish runs after any ending, including cancel and failure; its own result counts only when
  // nothing failed before it.
  if (started) {
    const std::int16_t finished = call(kFilterSelectorFinish);
    if (result == kHostNoError) {
      result = finished;
    }
  }
  // A cancel the filter ignored still ends the run as cancelled, so nothing is committed below.
  if (active.cancelled && result == kHostNoError) {
    result = kHostUserCanceled;
  }
  // filter_ is cleared before filterEnded is called; runs refused earlier return above and never
  // reach that callback.
  filter_ = nullptr;
  if (options_.filterEnded) {
    options_.filterEnded();
  }

  // What the filter wrote back for the host to record; the played handle, when still there, is the host's again.
  // (A handle made after the played one was disposed may have its address: the serial tells them apart.)
  HostHandle written = parameters.descriptor;
  // Worked: the same address with another serial means the played handle was freed and a new
  // handle reused its memory, so the new handle is treated as written.
  const bool writtenIsPlayed =
      written != nullptr && written == active.playedHandle && objects_.handles.SerialOf(written) == active.playedSerial;
  // A newly written handle is read into recorded when the caller asked for it, and in either case
  // it is taken from the handle table. With nothing new written, the played settings are recorded
  // again, or an empty descriptor when none were played.
  if (written != nullptr && !writtenIsPlayed) {
    std::string error;
    auto descriptor = ReadDescriptorHandle(*this, written, error);
    if (!descriptor) {
      faults_.push_back(filter.Name() + ": wrote back " + error);
    } else if (recorded != nullptr) {
      *recorded = std::move(*descriptor);
    }
    objects_.handles.Take(written);
  } else if (recorded != nullptr) {
    *recorded = played != nullptr ? *played : Descriptor{};
  }
  // A played handle the filter left in place is taken from the table as well.
  if (writtenIsPlayed) {
    objects_.handles.Take(written);
  }
  // Reports what the module still holds after the run; the tests see a kept suite or a leftover
  // descriptor as one fault each.
  CheckLeftovers(*module, true);

  // Only a successful run commits the transfer to the layer; any other result leaves the document
  // as it was.
  if (result == kHostNoError) {
    active.transfer.Commit();
  } else if (error_.empty() && result == kHostReportString) {
    error_ = filter.Name() + ": " + ReportedText(active.errorString);
  } else if (error_.empty() && !active.refusal.empty()) {
    error_ = filter.Name() + ": " + active.refusal;
  } else if (error_.empty()) {
    error_ = filter.Name() + (result == kHostUserCanceled ? ": cancelled" : ": ended with " + ResultText(result));
  }
  return result;
}

std::int16_t Host::AdvanceState() {
  ActiveFilter* active = filter_;
  ++counters_.advanceStateCalls;
  // Only the module of the active run may call; a call from another module, or one made outside a
  // run, is a fault.
  if (active == nullptr || CallingModule() != &active->module) {
    Fault("advanceState outside its filter run");
    return kHostBadParameters;
  }
  // Unlike the continue loop, the threshold here applies whether or not a request is pending,
  // because it is tested before TakeBack.
  if (options_.cancelAfterRequests && active->requestsServed >= *options_.cancelAfterRequests) {
    active->cancelled = true;
  }
  if (active->cancelled) {
    // After a cancel nothing more is taken back or served; the run will leave the document as it was.
    active->transfer.DropPending();
    // With the data pointers nulled, the filter is left with no buffers for a request that will
    // not be taken back.
    active->record.inData = active->record.outData = active->record.maskData = nullptr;
    return kHostUserCanceled;
  }
  if (options_.failAfterRequests && active->requestsServed >= *options_.failAfterRequests) {
    active->transfer.DropPending();
    active->record.inData = active->record.outData = active->record.maskData = nullptr;
    return options_.failWith;
  }
  active->transfer.TakeBack();
  if (!active->transfer.HasRequest()) {
    // With no request pending, success is returned with all three buffers null.
    active->record.inData = active->record.outData = active->record.maskData = nullptr;
    return kHostNoError;
  }
  // Serve fills the record's buffers for the new request; a refusal is a fault, and its code goes
  // back to the filter.
  const std::int16_t result = active->transfer.Serve();
  if (result != kHostNoError) {
    Fault(active->transfer.Error());
    return result;
  }
  ++active->requestsServed;
  counters_.requests.push_back(active->transfer.LastRequest());
  return kHostNoError;
}

bool Host::TestAbort() {
  ++counters_.abortTests;
  if (filter_ == nullptr) {
    return false;
  }
  // userCancel is asked with -1, -1 because an abort test carries no progress numbers; once set,
  // cancelled stays true for the rest of the run.
  if (options_.userCancel && options_.userCancel(-1, -1)) {
    filter_->cancelled = true;
  }
  return filter_->cancelled;
}

void Host::ReportProgress(std::int32_t done, std::int32_t total) {
  // Every report is logged, even outside a run; only during a run can userCancel cancel.
  counters_.progress.emplace_back(done, total);
  if (filter_ != nullptr && options_.userCancel && options_.userCancel(done, total)) {
    filter_->cancelled = true;
  }
}

std::int16_t Host::SetProperty(HostCode signature, HostCode key, std::int32_t index, std::intptr_t value) {
  // Watch suspension is stored whether or not a run is active; the other two keys apply only
  // during a run and otherwise fall through to undefined.
  if (signature == kPropertySignatureHost && key == kPropertyWatchSuspension) {
    watchSuspension_ = value;
    return kHostNoError;
  }
  if (signature == kPropertySignatureHost && key == kPropertyOutputWrittenWhole && filter_ != nullptr) {
    filter_->transfer.SetOutputWrittenWhole(value != 0);
    return kHostNoError;
  }
  if (signature == kPropertySignatureHost && key == kPropertyNewOutputs && filter_ != nullptr) {
    // value is checked before it is narrowed to int32: zero, negatives and anything above
    // INT32_MAX are faults.
    if (value < 1 || value > INT32_MAX) {
      Fault("asked for " + std::to_string(value) + " new outputs");
      return kHostBadParameters;
    }
    // CheckNewOutputs may store a refusal in the run; RunFilter reports it if the run fails
    // without another error.
    return CheckNewOutputs(filter_->module, index, static_cast<std::int32_t>(value), filter_->refusal);
  }
  return kHostPropertyUndefined;
}

std::int16_t Host::GetProperty(HostCode signature, HostCode key, std::int32_t /*index*/, std::intptr_t* value) {
  if (signature == kPropertySignatureHost && key == kPropertyWatchSuspension && value != nullptr) {
    *value = watchSuspension_;
    return kHostNoError;
  }
  // 1 when outputs are made for the module, else 0; the index is ignored for both keys.
  if (signature == kPropertySignatureHost && key == kPropertyNewOutputs && value != nullptr && filter_ != nullptr) {
    *value = OutputsMadeFor(filter_->module) ? 1 : 0;
    return kHostNoError;
  }
  return kHostPropertyUndefined;
}

}  // namespace vl::host
