// The vl-host program: parses its command line, loads the modules and the document, plays what was asked, and
// saves the document's layers.
#include "host/host_program.h"

#include <pthread.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <fstream>
#include <sstream>

#include "host/formats/action_script.h"
#include "host/formats/byte_reader.h"
#include "host/formats/module_info.h"
#include "host/host.h"
#include "host/image_files.h"
#include "host/progress_window.h"
#include "host/script_replay.h"
#include "hostapi/action_suites.h"
#include "platform/os/temporary_files.h"
#include "platform/ui/backend.h"

namespace vl::host {

namespace {

// Idle ticks after start-up and after the events: enough for a module that plays its own event at the first
// idle moment, bounded for one that never stops listening.
constexpr int kIdleTicks = 10;

bool ParseInteger(const std::string& text, int& value) {
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size();
}

std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& error) {
  // (A folder opens as a stream of nothing: it would pass for an empty file.)
  std::error_code failure;
  if (!std::filesystem::is_regular_file(file, failure)) {
    error = file.string() + (std::filesystem::exists(file, failure) ? ": is not a file" : ": cannot be read");
    return std::nullopt;
  }
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  if (!stream) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  return text.str();
}

// An empty script would offer the modules no scripted input at all: their windows would wait for a user who is
// not there.
std::optional<std::string> ReadWindowScript(const std::filesystem::path& file, std::string& error) {
  auto script = ReadText(file, error);
  if (script && script->empty()) {
    error = file.string() + ": is empty (a window script needs at least one step)";
    return std::nullopt;
  }
  return script;
}

// A preset file as the automation console hands it over: UTF-16LE text (the form presets are written in) narrowed
// to the low byte of each unit, up to the first zero; a file of 8-bit text is taken as it is.
std::string PresetBytes(const std::string& file) {
  std::string bytes;
  const bool wide = file.size() >= 2 && file[1] == '\0';
  if (!wide) {
    return file.substr(0, file.find('\0'));
  }
  for (std::size_t at = 0; at + 1 < file.size(); at += 2) {
    if (file[at] == '\0' && file[at + 1] == '\0') {
      break;
    }
    bytes += file[at];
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

}  // namespace

namespace {

// Ends the process as the signal's default handling does, after removing what a save of ours began to write. It
// never returns: a handler that a module's window system chained over it and that puts itself back afterwards
// would otherwise hear the signal again for ever.
void EndAtOnce(int signal) {
  vl::os::RemoveTemporaryFilesNow();
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

void EndAtTerminationSignals() {
  // A handler in place keeps SDL from putting its own there (it takes only signals left to their default).
  struct sigaction action {};
  action.sa_handler = EndAtOnce;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

std::string HostUsage() {
  return "usage: vl-host --plugins DIR --list\n"
         "       vl-host --plugins DIR --about NAME\n"
         "       vl-host --plugins DIR [--automation] [--replay SCRIPT] [--filter NAME [--preset FILE]]\n"
         "               [--play NAME] [--silent] [--record SCRIPT] [--mode rgb|grey|lab] [--depth 8|16]\n"
         "               [--selection MASK] [--cancel-after N] [--window-script FILE]\n"
         "               [--window-script-for NAME FILE]... INPUT [--save OUTPUT]\n";
}

std::optional<HostCommandLine> ParseHostCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  HostCommandLine line;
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
    if (argument == "--list") {
      line.list = true;
    } else if (argument == "--silent") {
      line.silent = true;
    } else if (argument == "--automation") {
      line.automation = true;
    } else if (argument.rfind("--", 0) == 0) {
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
      } else {
        error = "unknown option " + argument;
        return std::nullopt;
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
  if (line.preset && line.filter.empty()) {
    error = "--preset goes with --filter";
    return std::nullopt;
  }
  return line;
}

int RunHostProgram(const HostCommandLine& line, std::ostream& out, std::ostream& err) {
  std::string error;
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
  std::vector<std::string> errors;
  host.AddModules(std::move(scan.modules), errors);
  for (const std::string& refused : errors) {
    fail(refused);
  }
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

  if (line.save) {
    if (const std::string problem = SavePathProblem(*line.save); !problem.empty()) {
      fail(line.save->string() + ": " + problem);
      return status;
    }
  }
  LoadOptions load{line.mode, line.depth};
  auto document = LoadDocument(*line.input, load, error);
  if (!document) {
    fail(line.input->string() + ": " + error);
    return 1;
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
    auto text = ReadText(*line.preset, error);
    if (!text) {
      fail(error);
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
  if (ok && line.replay) {
    auto script = LoadScript(*line.replay, error);
    if (!script) {
      fail(line.replay->string() + ": " + error);
      ok = false;
    } else if (!ReplayScript(host, *script, line.silent ? std::optional<std::int32_t>(kPlayOptionSilent) : std::nullopt,
                             error)) {
      fail(line.replay->string() + ": " + error);
      ok = false;
    }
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
  RunIdle(host);
  host.ShutdownAutomation();
  for (const std::string& fault : host.Faults()) {
    fail("fault: " + fault);
  }
  for (const std::string& failure : host.FailedModuleEvents()) {
    fail(failure);
  }
  if (line.record && !SaveScript(RecordedScript(host), *line.record, error)) {
    fail(line.record->string() + ": " + error);
  }
  if (ok && line.save) {
    const auto& documents = host.Documents();
    for (std::size_t index = 0; index < documents.size(); ++index) {
      const Document& saved = *documents[index];
      for (std::size_t layer = 0; layer < saved.Layers().size(); ++layer) {
        const auto path = LayerPath(*line.save, index, saved.ItemIndex(), layer);
        if (SaveLayer(saved, saved.Layers()[layer], path, error)) {
          out << "saved " << path.string() << "\n";
        } else {
          fail(path.string() + ": " + error);
        }
      }
    }
  } else if (!ok && line.save) {
    err << "vl-host: nothing was saved\n";
  }
  return status;
}

}  // namespace vl::host
