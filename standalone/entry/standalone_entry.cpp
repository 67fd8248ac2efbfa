#include "standalone/entry/standalone_entry.h"

#include "standalone/entry/command_line.h"
#include "standalone/entry/list_file.h"

namespace {

const std::u16string kUsage =
    u"No image given. Usage: Velourette3 [-h] [-p PRESET] FILE...  or  Velourette3 [-h] [-p PRESET] -l LISTFILE";

}  // namespace

int RunStandaloneApplication(int32_t presetSelector, bool noDialog, CInstanceHandover* handover,
                             CStandaloneEntryHost& host) {
  return host.RunApplication(presetSelector, noDialog, handover);
}

int OpenImagesAndRun(const std::vector<std::u16string>& paths, int32_t presetSelector, bool noDialog,
                     CInstanceHandover* handover, CStandaloneEntryHost& host) {
  std::vector<CFileStandaloneImage*> created;
  for (size_t index = 0; index < paths.size(); ++index) {
    CFileStandaloneImage* image = host.CreateImage();
    if (!image) break;
    created.push_back(image);
    OpenImageFiles.push_back(image);
  }
  bool loaded = !paths.empty() && created.size() == paths.size();
  for (size_t index = 0; loaded && index < paths.size(); ++index) {
    host.SetPath(created[index], paths[index]);
    // Only the first is loaded now; when it cannot be, nothing else is opened.
    if (index == 0 && !host.Load(created[0])) loaded = false;
  }
  if (!loaded && !paths.empty()) host.ReportProblem(u"Cannot open the image \"" + paths[0] + u"\".");
  const int status =
      loaded ? RunStandaloneApplication(presetSelector, noDialog, handover, host) : kExitFileProblem;
  // Images received from other copies are in the list too; the application that used them has gone.
  DeleteOpenImageFiles(host);
  return status;
}

int StandaloneMain(const std::vector<std::u16string>& arguments, CStandaloneEntryHost& host,
                   const CInstanceHandover::Settings& handoverSettings) {
  const CCommandLine line = CCommandLine::Parse(arguments);
  for (const std::u16string& option : line.ignoredOptions) {
    host.ReportProblem(u"Unknown option \"" + option + u"\" ignored.");
  }
  switch (line.problem) {
    case CCommandLine::Problem::MissingValue:
      host.ReportProblem(u"The option \"" + line.problemArgument + u"\" needs a value.");
      return kExitWrongCommandLine;
    case CCommandLine::Problem::NotANumber:
      host.ReportProblem(u"The preset id in \"" + line.problemArgument + u"\" is not a whole number.");
      return kExitWrongCommandLine;
    case CCommandLine::Problem::None:
      break;
  }
  if (line.listFile) {
    // A copy started with a list file runs on its own.
    std::vector<std::u16string> entries;
    if (!CListFile::Read(*line.listFile, entries)) {
      host.ReportProblem(u"Cannot read the list file \"" + *line.listFile + u"\".");
      return kExitFileProblem;
    }
    if (entries.empty()) {
      host.ReportProblem(u"The list file \"" + *line.listFile + u"\" names no image.");
      return kExitFileProblem;
    }
    return OpenImagesAndRun(entries, line.presetSelector, line.noDialog, nullptr, host);
  }
  if (line.paths.empty()) {
    host.ReportProblem(kUsage);
    return kExitWrongCommandLine;
  }
  std::vector<std::u16string> paths;
  paths.reserve(line.paths.size());
  for (const std::u16string& path : line.paths) paths.push_back(MakeAbsolutePath(path));
  // A run without the window renders its own images: handed to a window, they would wait for someone to press OK.
  if (line.noDialog) return OpenImagesAndRun(paths, line.presetSelector, true, nullptr, host);

  CInstanceHandover::Role role{};
  const std::unique_ptr<CInstanceHandover> handover = CInstanceHandover::Create(handoverSettings, role);
  switch (role) {
    case CInstanceHandover::Role::First:
      return OpenImagesAndRun(paths, line.presetSelector, false, handover.get(), host);
    case CInstanceHandover::Role::Second:
      if (handover->HandOver(paths)) return 0;
      return OpenImagesAndRun(paths, line.presetSelector, false, nullptr, host);
    case CInstanceHandover::Role::Alone:
      break;
  }
  return OpenImagesAndRun(paths, line.presetSelector, false, nullptr, host);
}
