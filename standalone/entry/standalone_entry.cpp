#include "standalone/entry/standalone_entry.h"

#include "standalone/entry/command_line.h"
#include "standalone/entry/list_file.h"

#include "platform/os/temporary_files.h"
#include "platform/text/utf.h"

namespace {

const std::u16string kUsage =
    u"No image given. Usage: Velourette3 [-h] [-p PRESET] [--] FILE...  or  Velourette3 [-h] [-p PRESET] -l LISTFILE";

}  // namespace

int RunStandaloneApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
                             CInstanceHandover* handover, CStandaloneEntryHost& host) {
  return host.RunApplication(openImages, presetSelector, noDialog, handover);
}

int OpenImagesAndRun(const std::vector<std::u16string>& paths, int32_t presetSelector, bool noDialog,
                     CInstanceHandover* handover, CStandaloneEntryHost& host) {
  // A photo named twice, under any spelling, is opened once: retouched twice, it would be smoothed twice over.
  const std::vector<std::u16string> distinct = DistinctImagePaths(paths);
  std::vector<CFileStandaloneImage*> openImages;
  bool created = true;
  for (const std::u16string& path : distinct) {
    CFileStandaloneImage* image = host.CreateImage();
    if (!image) {
      created = false;
      break;
    }
    host.SetPath(image, path);
    openImages.push_back(image);
  }
  // Every file is tried: one that cannot be opened is named and left out, and the first that opens leads.
  bool anyFailed = !created;
  std::u16string failure;
  while (created && !openImages.empty() && !host.Load(openImages.front(), &failure)) {
    host.ReportProblem(u"Cannot open the image \"" + host.GetPath(openImages.front()) + u"\"" +
                       (failure.empty() ? u"" : u": " + failure) + u".");
    failure.clear();
    host.DeleteImage(openImages.front());
    openImages.erase(openImages.begin());
    anyFailed = true;
  }
  int status = kExitFileProblem;
  if (created && !openImages.empty()) {
    status = RunStandaloneApplication(openImages, presetSelector, noDialog, handover, host);
    if (anyFailed && status == 0) status = kExitFileProblem;
  }
  // Images received from other copies are in the list too; the application that used them has gone.
  DeleteOpenImageFiles(openImages, host);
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
    if (!vl::text::HasUnpairedSurrogate(*line.listFile)) vl::os::SpareFromSweep(vl::text::Utf16ToUtf8(*line.listFile));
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
      if (handover->HandOver(paths)) {
        // Said even on success: a script or a terminal user would otherwise see a start that ends at once and
        // silently, with the photos in a window somewhere else.
        host.ReportProblem(paths.size() == 1 ? u"The image was handed over to the window already open."
                                             : u"The images were handed over to the window already open.");
        return 0;
      }
      return OpenImagesAndRun(paths, line.presetSelector, false, nullptr, host);
    case CInstanceHandover::Role::Alone:
      break;
  }
  return OpenImagesAndRun(paths, line.presetSelector, false, nullptr, host);
}
