// The vl-host program: parses its command line, loads the modules and the document, plays what was asked, and
// saves the document's layers.
#include "host/host_program.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "host/formats/action_script.h"
#include "host/formats/byte_reader.h"
#include "host/formats/input_file.h"
#include "host/formats/module_info.h"
#include "host/formats/written_file.h"
#include "host/host.h"
#include "host/image_files.h"
#include "host/other_pictures.h"
#include "host/progress_window.h"
#include "host/script_replay.h"
#include "hostapi/action_suites.h"
#include "platform/os/end_by_signal.h"
#include "platform/os/file_location.h"
#include "platform/os/temporary_files.h"
#include "platform/os/termination_request.h"
#include "platform/os/thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/window_script.h"

namespace vl::host {

namespace {

// Idle ticks after start-up and after the events: enough for a module that plays its own event at the first
// idle moment, bounded for one that never stops listening.
constexpr int kIdleTicks = 10;

bool ParseInteger(const std::string& text, int& value) {
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size();
}

// What the host reads whole is bounded: a preset file as the program bounds its settings files, a window script
// (a few lines of input) far lower.
constexpr std::uint64_t kPresetLimit = 16u << 20;
constexpr std::uint64_t kWindowScriptLimit = 1u << 20;

// An empty script would offer the modules no scripted input at all: their windows would wait for a user who is
// not there. One that a module could not read would end the module's run as "bad parameters" or a cancel that
// says nothing of the script: it is read here first, as the modules will read it.
std::optional<std::string> ReadWindowScript(const std::filesystem::path& file, std::string& error) {
  auto script = ReadInputFile(file, kWindowScriptLimit, "a window script", error);
  if (!script) {
    error = file.string() + ": " + error;
    return std::nullopt;
  }
  if (script->empty()) {
    error = file.string() + ": is empty (a window script needs at least one step)";
    return std::nullopt;
  }
  if (!vl::ui::CheckWindowScript(*script, error)) {
    error = file.string() + ": " + error;
    return std::nullopt;
  }
  return script;
}

// A preset file as the automation console hands it over: one byte per text unit (the unit's low byte), up to the
// first zero. Presets are written as UTF-16LE text, here with or without a byte-order mark; a file of 8-bit text
// (UTF-8, with or without its mark) is taken as it is.
std::string PresetBytes(std::string_view file) {
  const auto starts = [&](std::string_view mark) { return file.substr(0, mark.size()) == mark; };
  std::size_t low = 0;
  if (starts("\xFF\xFE")) {
    file.remove_prefix(2);
  } else if (starts("\xFE\xFF")) {
    file.remove_prefix(2);
    low = 1;
  } else if (starts("\xEF\xBB\xBF")) {
    file.remove_prefix(3);
    return std::string(file.substr(0, file.find('\0')));
  } else if (file.size() < 2 || file[1] != '\0') {
    return std::string(file.substr(0, file.find('\0')));
  }
  std::string bytes;
  for (std::size_t at = 0; at + 1 < file.size(); at += 2) {
    if (file[at] == '\0' && file[at + 1] == '\0') {
      break;
    }
    bytes += file[at + low];
  }
  return bytes;
}

void RunIdle(Host& host) {
  for (int tick = 0; tick < kIdleTicks && host.HasIdleNotifiers(); ++tick) {
    host.Idle(1);
  }
}

std::string Describe(Host& host, const ModuleInfo& module) {
  std::string line = module.path.filename().string() + ": " +
                     (module.kind == ModuleKind::kFilter ? "filter" : "automation") + " \"" + module.Name() + "\"";
  if (!module.properties.category.empty()) {
    line += " in \"" + module.properties.category + "\"";
  }
  line += ", entry " + module.properties.entry;
  if (const auto& scripting = module.properties.scripting) {
    line += ", event " + CodeText(scripting->eventClass) + " " + CodeText(scripting->eventId);
    if (!scripting->scope.empty()) {
      line += ", scope \"" + scripting->scope + "\"";
    }
  }
  (void)host;
  return line;
}

// Where layer `layer` of document `document` is saved: the first document's bottom layer to the named file, every
// other layer beside it with the document's item index and the layer's number in its name.
std::filesystem::path LayerPath(const std::filesystem::path& save, std::size_t document, int itemIndex,
                                std::size_t layer) {
  if (document == 0 && layer == 0) {
    return save;
  }
  std::filesystem::path path = save;
  path.replace_filename(save.stem().string() + "-d" + std::to_string(itemIndex) + "-l" + std::to_string(layer + 1) +
                        save.extension().string());
  return path;
}

// The longest name LayerPath gives another layer of a run that makes `outputs` (new layers go into the first
// document, and new documents after them copy them); without outputs known, the first name beside OUTPUT.
std::filesystem::path LongestLayerName(const std::filesystem::path& save,
                                       const std::vector<Host::NewOutputs>& outputs) {
  std::uint64_t layers = 0;
  std::uint64_t documents = 0;
  for (const Host::NewOutputs& made : outputs) (made.kind == kNewOutputLayers ? layers : documents) += made.count;
  const std::filesystem::path lastLayer = LayerPath(save, 1, 1, std::max<std::uint64_t>(layers, 1));
  if (documents == 0) return lastLayer;
  const std::filesystem::path lastDocument = LayerPath(save, 1, static_cast<int>(1 + documents), layers);
  return lastDocument.native().size() > lastLayer.native().size() ? lastDocument : lastLayer;
}

// Whether `text` is a number LayerPath writes: decimal digits without a leading zero.
bool IsWrittenNumber(std::string_view text) {
  return !text.empty() && text.front() != '0' &&
         std::all_of(text.begin(), text.end(), [](char digit) { return digit >= '0' && digit <= '9'; });
}

// The files beside `save` whose names LayerPath could give another layer of a run: how many documents and layers
// the modules will make is known only once they made them, so every such name is asked about before the run.
std::vector<std::filesystem::path> TakenLayerNames(const std::filesystem::path& save) {
  const std::string stem = save.stem().string() + "-d";
  const std::string extension = save.extension().string();
  const std::filesystem::path folder = save.has_parent_path() ? save.parent_path() : std::filesystem::path(".");
  std::vector<std::filesystem::path> taken;
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    if (name.size() <= stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
      continue;
    }
    const std::string_view numbers =
        std::string_view(name).substr(stem.size(), name.size() - stem.size() - extension.size());
    const std::size_t layer = numbers.find("-l");
    if (layer != std::string_view::npos && IsWrittenNumber(numbers.substr(0, layer)) &&
        IsWrittenNumber(numbers.substr(layer + 2))) {
      taken.push_back(save.has_parent_path() ? folder / name : std::filesystem::path(name));
    }
  }
  std::sort(taken.begin(), taken.end());
  return taken;
}

constexpr const char* kLayerNameTaken =
    ": exists; the other layers are saved beside --save OUTPUT only under names no file has (move it away, or save "
    "under another name)";

// The names of saved files as a message lists them.
std::string NameList(const std::vector<std::filesystem::path>& names) {
  std::string list;
  for (const std::filesystem::path& name : names) list += (list.empty() ? "\"" : ", \"") + name.string() + "\"";
  return list;
}

constexpr const char* kLayerNameTooLong =
    ": another layer of the run may be saved under this name beside --save OUTPUT (give OUTPUT a shorter name)";

// Why another layer of the run cannot be saved under `path` beside OUTPUT (the text that follows the name); empty
// when it can.
std::string LayerNameProblem(const std::filesystem::path& path) {
  if (const std::string problem = NameLengthProblem(path); !problem.empty()) return ": " + problem + kLayerNameTooLong;
  std::error_code failure;
  if (std::filesystem::symlink_status(path, failure).type() != std::filesystem::file_type::not_found) {
    return kLayerNameTaken;
  }
  return {};
}

// Saves every layer of every document: the first document's bottom layer to `save`, the others beside it, none over a
// file (one that appeared during the run stops the save before anything is written). Saved over the file the photo
// was read from (`inputRead`), its layer replaces that file only as it was read: one changed or replaced since is
// left as it is, and nothing else is saved. A layer saved without the photo's colour profile is noted. A signal
// `request` takes stops the save after the layer in hand, and the lines say what was saved. False when the save
// did not go through to its end.
template <typename Fail, typename Note>
bool SaveLayers(const std::vector<std::unique_ptr<Document>>& documents, const std::filesystem::path& save,
                const std::optional<vl::os::FileLocation>& inputRead, const vl::os::TerminationRequest& request,
                std::ostream& out, const Fail& fail, const Note& note) {
  struct Saved {
    const Document* document;
    const Layer* layer;
    std::filesystem::path path;
  };
  std::vector<Saved> saves;
  bool refused = false;
  for (std::size_t index = 0; index < documents.size(); ++index) {
    const Document& document = *documents[index];
    for (std::size_t layer = 0; layer < document.Layers().size(); ++layer) {
      Saved saved{&document, &document.Layers()[layer], LayerPath(save, index, document.ItemIndex(), layer)};
      if (const std::string problem = saved.path == save ? std::string() : LayerNameProblem(saved.path);
          !problem.empty()) {
        fail(saved.path.string() + problem);
        refused = true;
      }
      saves.push_back(std::move(saved));
    }
  }
  if (refused) {
    fail("nothing was saved");
    return false;
  }
  std::string error;
  std::vector<std::filesystem::path> written;
  for (const Saved& saved : saves) {
    if (request.Signal() != 0) break;
    const bool overInput = saved.path == save && inputRead;
    const Existing existing = saved.path != save ? Existing::Keep()
                              : overInput        ? Existing::AsRead(*inputRead)
                                                 : Existing::Replace();
    if (SaveLayer(*saved.document, *saved.layer, saved.path, error, existing)) {
      written.push_back(saved.path);
      // On its way at once: a run ended by a signal or a module's crash must not take the line with it.
      out << "saved " << saved.path.string() << "\n" << std::flush;
      if (const std::string left = ProfileLeftOut(*saved.document, *saved.layer, saved.path); !left.empty()) {
        note(saved.path.string() + ": " + left);
      }
      if (!saved.layer->failedFilter.empty()) {
        fail(saved.path.string() + ": is saved without its retouch: the filter played on it failed (" +
             saved.layer->failedFilter + ")");
      }
    } else if (overInput && error == kChangedSinceRead) {
      // The run retouched the photo as it was: its other results are of that photo too.
      fail(saved.path.string() + ": is the input file, which " + error);
      fail("nothing was saved");
      return false;
    } else {
      fail(saved.path.string() + ": " + error);
    }
  }
  if (request.Signal() != 0) {
    // A signal that comes during the last layer's save finds every layer saved: the line says so, not "others".
    const bool every = written.size() == saves.size();
    fail("interrupted after saving " +
         (every ? std::string("every layer")
                : std::to_string(written.size()) + " of " + std::to_string(saves.size()) + " layers") +
         (written.empty() ? "" : " (" + NameList(written) + ")") + (every ? "" : "; the others were not saved"));
    return false;
  }
  return true;
}

// Whether two names lead to one file, existing (a hard link too) or to be made.
bool SameFile(const std::filesystem::path& one, const std::filesystem::path& other) {
  std::error_code failure;
  if (std::filesystem::equivalent(one, other, failure)) return true;
  std::error_code otherFailure;
  const std::filesystem::path oneName = std::filesystem::weakly_canonical(one, failure);
  const std::filesystem::path otherName = std::filesystem::weakly_canonical(other, otherFailure);
  return !failure && !otherFailure && oneName == otherName;
}

// Why an output of the run (the recorded script, the saved layer) would be written over a file the run reads or
// over the other output, losing a photo, a script or a result without a word; empty when none is. Only the photo
// itself may be saved over by its retouched layer.
std::string OutputClash(const HostCommandLine& line) {
  std::vector<std::pair<std::string, std::filesystem::path>> read;
  if (line.input) read.emplace_back("the input file", *line.input);
  if (line.replay) read.emplace_back("--replay", *line.replay);
  if (line.preset) read.emplace_back("--preset", *line.preset);
  if (line.selection) read.emplace_back("--selection", *line.selection);
  if (line.windowScript) read.emplace_back("--window-script", *line.windowScript);
  for (const auto& [name, file] : line.moduleWindowScripts) read.emplace_back("--window-script-for", file);
  const auto clash = [&](const std::filesystem::path& output, const char* option, bool photoAllowed) -> std::string {
    for (const auto& [what, file] : read) {
      if ((!photoAllowed || what != "the input file") && SameFile(output, file)) {
        return output.string() + ": is named by " + option + " and as " + what + ", which it would take the place of";
      }
    }
    return {};
  };
  if (line.record) {
    if (std::string problem = clash(*line.record, "--record", false); !problem.empty()) return problem;
    if (line.save && SameFile(*line.record, *line.save)) {
      return line.record->string() + ": is named by --record and by --save, and one would take the other's place";
    }
  }
  return line.save ? clash(*line.save, "--save", true) : std::string();
}

// Why the run did nothing where it was asked to: an automation module played without its window that played no
// event in turn (the console runs presets only from its window) changed nothing, and a save would hand back the
// photo untouched under the run's name; empty when every such play did something.
std::string IdleAutomationRun(Host& host, std::size_t playedBefore) {
  const std::vector<PlayedEvent>& played = host.PlayedEvents();
  for (std::size_t index = playedBefore; index < played.size(); ++index) {
    const PlayedEvent& event = played[index];
    if (event.depth != 0 || event.options != kPlayOptionSilent || event.eventsInside != 0) continue;
    for (const ModuleInfo* module : host.Modules()) {
      if (module->kind == ModuleKind::kAutomation && host.EventOf(*module) == event.event) {
        return module->Name() +
               ": played without its window, it played no event and changed nothing (play it with "
               "its window)";
      }
    }
  }
  return {};
}

// Whether the host's user played an event (a filter run, a module's event, a script's): the run made a result.
bool PlayedByTheUser(const Host& host) {
  const std::vector<PlayedEvent>& played = host.PlayedEvents();
  return std::any_of(played.begin(), played.end(), [](const PlayedEvent& event) { return event.depth == 0; });
}

// The options that take a value; every other argument starting with "--" is none of the host's.
constexpr std::string_view kValuedOptions[] = {
    "--plugins", "--about",  "--filter",    "--preset",        "--play",
    "--record",  "--replay", "--selection", "--window-script", "--window-script-for",
    "--save",    "--mode",   "--depth",     "--cancel-after"};

// A thread joined when it goes, on every way out of the scope that started it.
struct JoinedThread {
  std::thread thread;
  ~JoinedThread() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

void EndAtTerminationSignals() {
  // A handler in place keeps SDL from putting its own there (it takes only signals left to their default).
  struct sigaction action {};
  action.sa_handler = vl::os::EndBySignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

std::string HostUsage() {
  return "usage: vl-host --help\n"
         "       vl-host --plugins DIR --list\n"
         "       vl-host --plugins DIR --about NAME\n"
         "       vl-host --plugins DIR [--automation] [--replay SCRIPT] [--filter NAME [--preset FILE]]\n"
         "               [--play NAME] [--silent] [--record SCRIPT] [--mode rgb|grey|lab] [--depth 8|16]\n"
         "               [--selection MASK] [--cancel-after N] [--window-script FILE]\n"
         "               [--window-script-for NAME FILE]... INPUT [--save OUTPUT]\n";
}

std::optional<HostCommandLine> ParseHostCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  HostCommandLine line;
  std::set<std::string> givenOptions;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const auto value = [&]() -> std::optional<std::string> {
      if (index + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return std::nullopt;
      }
      return arguments[++index];
    };
    std::optional<std::string> given;
    if (argument == "--help") {
      line.help = true;
      return line;
    }
    if (argument == "--list") {
      line.list = true;
    } else if (argument == "--silent") {
      line.silent = true;
    } else if (argument == "--automation") {
      line.automation = true;
    } else if (argument.rfind("--", 0) == 0) {
      if (std::find(std::begin(kValuedOptions), std::end(kValuedOptions), argument) == std::end(kValuedOptions)) {
        error = "unknown option " + argument;
        return std::nullopt;
      }
      // The same option twice would have the last one win: the run or the file the other named would go without
      // a word.
      if (argument != "--window-script-for" && !givenOptions.insert(argument).second) {
        error = argument + " is given twice";
        return std::nullopt;
      }
      if (!(given = value())) {
        return std::nullopt;
      }
      int number = 0;
      if (argument == "--plugins") {
        line.plugins = *given;
      } else if (argument == "--about") {
        line.about = *given;
      } else if (argument == "--filter") {
        line.filter = *given;
      } else if (argument == "--preset") {
        line.preset = *given;
      } else if (argument == "--play") {
        line.play = *given;
      } else if (argument == "--record") {
        line.record = *given;
      } else if (argument == "--replay") {
        line.replay = *given;
      } else if (argument == "--selection") {
        line.selection = *given;
      } else if (argument == "--window-script") {
        line.windowScript = *given;
      } else if (argument == "--window-script-for") {
        auto file = value();
        if (!file) {
          return std::nullopt;
        }
        for (const auto& [name, script] : line.moduleWindowScripts) {
          if (name == *given) {
            error = "--window-script-for " + name + " is given twice";
            return std::nullopt;
          }
        }
        line.moduleWindowScripts.emplace_back(*given, *file);
      } else if (argument == "--save") {
        line.save = *given;
      } else if (argument == "--mode") {
        if (*given == "rgb") {
          line.mode = ColorMode::kRgb;
        } else if (*given == "grey" || *given == "gray") {
          line.mode = ColorMode::kGrey;
        } else if (*given == "lab") {
          line.mode = ColorMode::kLab;
        } else {
          error = "--mode is rgb, grey or lab, not " + *given;
          return std::nullopt;
        }
      } else if (argument == "--depth") {
        if (!ParseInteger(*given, number) || (number != 8 && number != 16)) {
          error = "--depth is 8 or 16, not " + *given;
          return std::nullopt;
        }
        line.depth = number;
      } else if (argument == "--cancel-after") {
        if (!ParseInteger(*given, number) || number < 0) {
          error = "--cancel-after is a number of requests, not " + *given;
          return std::nullopt;
        }
        line.cancelAfter = number;
      }
    } else if (!line.input) {
      line.input = argument;
    } else {
      error = "more than one input file: " + argument;
      return std::nullopt;
    }
  }
  if (line.plugins.empty()) {
    error = "--plugins DIR is required";
    return std::nullopt;
  }
  if (!line.list && line.about.empty() && !line.input) {
    error = "an input image is required";
    return std::nullopt;
  }
  // A listing or an about box is all such a run does: what else was asked would go undone with status 0.
  const bool runAsked = line.input || line.save || !line.filter.empty() || !line.play.empty() || line.replay ||
                        line.record || line.selection;
  if ((line.list || !line.about.empty()) && (runAsked || (line.list && !line.about.empty()))) {
    error = std::string(line.list ? "--list" : "--about") + " goes alone (with --plugins): no image, run or output";
    return std::nullopt;
  }
  if (line.preset && line.filter.empty()) {
    error = "--preset goes with --filter";
    return std::nullopt;
  }
  return line;
}

int RunHostProgram(const HostCommandLine& line, std::ostream& out, std::ostream& err, int* endingSignal) {
  std::string error;
  // Every file named here is the user's, whatever it looks like: no sweep of stale temporary files removes it.
  for (const std::optional<std::filesystem::path>& named :
       {line.input, line.save, line.selection, line.preset, line.record, line.replay, line.windowScript}) {
    if (named) vl::os::SpareFromSweep(*named);
  }
  for (const auto& [name, file] : line.moduleWindowScripts) vl::os::SpareFromSweep(file);
  HostOptions options;
  options.cancelAfterRequests = line.cancelAfter;
  if (line.windowScript) {
    auto script = ReadWindowScript(*line.windowScript, error);
    if (!script) {
      err << "vl-host: " << error << "\n";
      return 1;
    }
    options.windowScript = *script;
  }
  for (const auto& [name, file] : line.moduleWindowScripts) {
    auto script = ReadWindowScript(file, error);
    if (!script) {
      err << "vl-host: " << error << "\n";
      return 1;
    }
    options.windowScripts[name] = *script;
  }
  // With a display, a filter run shows its progress and the user's Escape cancels it.
  ProgressWindow progress(u"vl-host");
  if (vl::ui::DefaultBackendName() == "sdl") {
    options.userCancel = [&progress](std::int32_t done, std::int32_t total) { return progress.Update(done, total); };
    options.filterEnded = [&progress] { progress.End(); };
  }
  int status = 0;
  const auto fail = [&](const std::string& what) {
    err << "vl-host: " << what << "\n";
    status = 1;
  };

  Host host(options);
  ModuleScan scan = ScanModuleFolder(line.plugins);
  for (const std::string& refused : scan.errors) {
    fail(refused);
  }
  // Entries that are no module files are no modules either: said, and the run goes on without them.
  for (const std::string& skipped : scan.skipped) {
    err << "vl-host: " << skipped << "\n";
  }
  std::vector<std::string> errors;
  host.AddModules(std::move(scan.modules), errors);
  for (const std::string& refused : errors) {
    fail(refused);
  }
  const bool modulesRefused = status != 0;
  for (const auto& [name, file] : line.moduleWindowScripts) {
    if (host.FindModule(name) == nullptr) {
      fail(file.string() + ": no module named \"" + name + "\" in " + line.plugins.string());
    }
  }
  if (line.list) {
    for (const ModuleInfo* module : host.Modules()) {
      out << Describe(host, *module) << "\n";
    }
    return status;
  }
  const auto find = [&](const std::string& name, ModuleKind kind) -> const ModuleInfo* {
    const ModuleInfo* module = host.FindModule(name);
    if (module == nullptr || module->kind != kind) {
      fail(std::string(kind == ModuleKind::kFilter ? "no filter" : "no automation module") + " named \"" + name +
           "\" in " + line.plugins.string());
      return nullptr;
    }
    return module;
  };
  if (!line.about.empty()) {
    const ModuleInfo* module = host.FindModule(line.about);
    if (module == nullptr) {
      fail("no module named \"" + line.about + "\" in " + line.plugins.string());
    } else if (host.ShowAbout(*module) != kHostNoError) {
      fail(module->Name() + ": its about box failed" + (host.Error().empty() ? "" : ": " + host.Error()));
    }
    return status;
  }
  // What a module that cannot be read is (its name, kind and events) is in what could not be read: it may be the
  // filter named, the automation module that makes the outputs, or the one a script's event is for. The run is not
  // made without it, and the line says so: the refusals alone read like warnings beside a run that went on.
  if (status != 0) {
    fail(modulesRefused ? "the run was not made: a module refused above may be one it needs (mend it, or move it "
                          "out of " +
                              line.plugins.string() + ")"
                        : "the run was not made");
    return status;
  }

  // A script is read first: what its events make decides the names the run may save under.
  std::optional<std::vector<ScriptEvent>> script;
  if (line.replay && !(script = LoadScript(*line.replay, error))) {
    fail(line.replay->string() + ": " + error);
    return status;
  }
  // What the run makes is written at its end: a name that cannot take it is refused before the run.
  if (const std::string clash = OutputClash(line); !clash.empty()) {
    fail(clash);
    return status;
  }
  if (line.record) {
    if (const std::string problem = WriteProblem(*line.record); !problem.empty()) {
      fail(line.record->string() + ": " + problem);
      return status;
    }
  }
  if (line.save) {
    std::string problem = SavePathProblem(*line.save);
    if (problem.empty()) problem = WriteProblem(*line.save);
    if (!problem.empty()) {
      fail(line.save->string() + ": " + problem);
      return status;
    }
    // Only OUTPUT itself is named on the command line: no file beside it is written over.
    for (const std::filesystem::path& taken : TakenLayerNames(*line.save)) {
      fail(taken.string() + kLayerNameTaken);
    }
    // New layers and documents come from automation modules and scripts: the longest name one of them may be saved
    // under must fit in the folder, or the run's result would be refused at its end.
    if (line.automation || line.replay || !line.play.empty()) {
      const std::filesystem::path longest =
          LongestLayerName(*line.save, script ? ScriptOutputs(*script) : std::vector<Host::NewOutputs>());
      if (const std::string problem = NameLengthProblem(longest); !problem.empty()) {
        fail(longest.string() + ": " + problem + kLayerNameTooLong);
      }
    }
    if (status != 0) {
      return status;
    }
  }
  // Saved over the file it came from, the photo's layer replaces the file as it was read: one changed meanwhile (a
  // newer edit saved by another program) is left as it is now.
  std::error_code failure;
  const bool overInput = line.save && std::filesystem::equivalent(*line.input, *line.save, failure);
  vl::os::FileLocation readFrom;
  LoadOptions load{line.mode, line.depth};
  std::optional<Document> document;
  {
    // The filter's code is loaded beside the photo's decode: each keeps one thread busy for a good part of a run.
    JoinedThread loading;
    if (const ModuleInfo* named = line.filter.empty() ? nullptr : host.FindModule(line.filter);
        named != nullptr && named->kind == ModuleKind::kFilter) {
      loading.thread = vl::os::StartThread([&host, named] { host.LoadAhead(*named); });
    }
    document = LoadDocument(*line.input, load, error, overInput ? &readFrom : nullptr);
  }
  if (!document) {
    fail(line.input->string() + ": " + error);
    return 1;
  }
  if (line.save) {
    if (const std::string problem = LayerSaveProblem(document->Layers().front(), *line.save); !problem.empty()) {
      fail(line.save->string() + ": " + problem);
      return 1;
    }
    // Saved over the file it came from, the photo's layer would take the file's other pages or frames with it.
    if (overInput && HoldsOtherPictures(*line.input)) {
      fail(line.save->string() +
           ": is the input file, which holds more pages or frames than the one opened: saved over it, the others "
           "would be lost (save under another name)");
      return 1;
    }
  }
  if (line.selection) {
    auto selection = LoadSelection(*line.selection, document->Width(), document->Height(), error);
    if (!selection) {
      fail(line.selection->string() + ": " + error);
      return 1;
    }
    document->SetSelection(std::move(*selection));
  }
  host.AddDocument(std::move(*document));

  const ModuleInfo* filter = line.filter.empty() ? nullptr : find(line.filter, ModuleKind::kFilter);
  const ModuleInfo* played = line.play.empty() ? nullptr : find(line.play, ModuleKind::kAutomation);
  std::optional<Descriptor> preset;
  if (line.preset) {
    auto text = ReadInputFile(*line.preset, kPresetLimit, "a preset file", error);
    if (!text) {
      fail(line.preset->string() + ": " + error);
    } else {
      const std::string bytes = PresetBytes(*text);
      preset.emplace();
      preset->Put(HOST_CODE('p', 'd', 'R', 'w'), RawData{std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
      preset->Put(HOST_CODE('c', 'n', 'R', 'n'), std::int32_t{1});
    }
  }
  if (status != 0) {
    return status;
  }
  if (line.automation) {
    std::vector<std::string> startErrors;
    host.StartAutomation(startErrors);
    for (const std::string& failure : startErrors) {
      fail(failure);
    }
    RunIdle(host);
  }
  // A module's dialog without a display and without scripted input would wait for ever.
  const bool dialogs = !line.silent && (filter != nullptr || played != nullptr || line.replay);
  if (dialogs && vl::ui::DefaultBackendName() != "sdl" && !line.windowScript && line.moduleWindowScripts.empty()) {
    fail("there is no display for the modules' dialogs: run with --silent, or give their input with --window-script");
    return status;
  }
  const std::int32_t option = line.silent ? kPlayOptionSilent : kPlayOptionDisplay;
  bool ok = status == 0;
  const std::size_t playedBefore = host.PlayedEvents().size();
  if (ok && script &&
      !ReplayScript(host, *script, line.silent ? std::optional<std::int32_t>(kPlayOptionSilent) : std::nullopt,
                    error)) {
    fail(line.replay->string() + ": " + error);
    ok = false;
  }
  if (ok && filter != nullptr) {
    const Descriptor* given = preset ? &*preset : nullptr;
    std::int32_t result = 0;
    if (auto event = host.EventOf(*filter)) {
      result = host.Play(*event, given, option, nullptr);
    } else {
      result = host.RunFilter(*filter, line.silent ? kPlayDialogSilent : kPlayDialogDisplay, given, nullptr);
    }
    if (result != kHostNoError) {
      fail(host.Error().empty() ? filter->Name() + ": the result " + std::to_string(result) : host.Error());
      ok = false;
    }
  }
  if (ok && played != nullptr) {
    auto event = host.EventOf(*played);
    if (!event) {
      fail(played->Name() + ": has no event to play");
      ok = false;
    } else if (host.Play(*event, nullptr, option, nullptr) != kHostNoError) {
      fail(host.Error());
      ok = false;
    }
  }
  if (ok) {
    if (const std::string idle = IdleAutomationRun(host, playedBefore); !idle.empty()) {
      fail(idle);
      ok = false;
    }
  }
  RunIdle(host);
  host.ShutdownAutomation();
  for (const std::string& fault : host.Faults()) {
    fail("fault: " + fault);
  }
  for (const std::string& failure : host.FailedModuleEvents()) {
    fail(failure);
  }
  {
    // A script's log would otherwise end without a word on which files were written: a signal ends the run once
    // the file in hand is written, and the lines say which were.
    const vl::os::TerminationRequest request;
    bool saved = ok;
    if (ok && line.save) {
      saved = SaveLayers(host.Documents(), *line.save, overInput ? std::optional(readFrom) : std::nullopt, request, out,
                         fail, [&err](const std::string& what) { err << "vl-host: " << what << "\n"; });
    } else if (!ok && (line.save || line.record)) {
      err << "vl-host: nothing was saved\n";
    } else if (ok && PlayedByTheUser(host)) {
      // A run without an output is a check that it runs; its result goes, and the line says so.
      err << "vl-host: the result was not saved (no --save OUTPUT names a file for it)\n";
    }
    // A run that failed or was cancelled records nothing either, nor one whose photo was changed meanwhile: the
    // script of an earlier run under the name stays.
    if (line.record && request.Signal() != 0) {
      fail(line.record->string() + ": was not recorded: the run was interrupted");
    } else if (saved && line.record && !SaveScript(RecordedScript(host), *line.record, error)) {
      fail(line.record->string() + ": " + error);
    }
    if (endingSignal != nullptr) *endingSignal = request.Signal();
  }
  return status;
}

}  // namespace vl::host
