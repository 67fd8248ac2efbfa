#include "standalone/entry/standalone_entry.h"

#include "standalone/entry/command_line.h"
#include "standalone/entry/list_file.h"

#include "platform/os/temporary_files.h"
#include "platform/text/utf.h"

namespace {

const std::u16string kUsage =
    u"usage: Velourette3 [-h] [-p PRESET] [--] FILE...\n"
    u"       Velourette3 [-h] [-p PRESET] -l LISTFILE\n"
    u"       Velourette3 --help";

}  // namespace

int RunStandaloneApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
                             CInstanceHandover* handover, CStandaloneEntryHost& host) {
  return host.RunApplication(openImages, presetSelector, noDialog, handover);
}

int OpenImagesAndRun(const std::vector<std::u16string>& paths, int32_t presetSelector, bool noDialog,
                     CInstanceHandover* handover, CStandaloneEntryHost& host) {
  // A photo named twice, under any spelling, is opened once: retouched twice, it would be smoothed twice over.
  std::vector<OtherImageName> otherNames;
  const std::vector<std::u16string> distinct = DistinctImagePaths(paths, {}, &otherNames);
  for (const OtherImageName& other : otherNames) host.NoteOtherName(other.photo, other.otherName);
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
  // Every file is tried until one opens, which leads. With the window those before it stay in the strip, struck
  // out, and are named with the batch's end like any photo of it that fails; without it they are named now and left
  // out, and so are all of them when none opens.
  size_t first = 0;
  std::vector<std::u16string> failures;
  for (; created && first < openImages.size(); ++first) {
    std::u16string failure;
    if (host.Load(openImages[first], &failure)) break;
    failures.push_back(failure);
  }
  const bool noneOpened = first == openImages.size();
  const size_t leftOut = noneOpened || noDialog ? first : 0;
  for (size_t index = 0; index < leftOut; ++index) {
    const std::u16string path = host.GetPath(openImages[index]);
    host.ReportProblem(u"Cannot open the image \"" + path + u"\"" +
                       (failures[index].empty() ? u"" : u": " + failures[index]) + u".");
    host.ImageLeftOut(path, failures[index]);
    host.DeleteImage(openImages[index]);
  }
  openImages.erase(openImages.begin(), openImages.begin() + static_cast<std::ptrdiff_t>(leftOut));
  if (noneOpened && leftOut > 0 && !noDialog) host.TellNoImageOpened();
  int status = kExitFileProblem;
  if (created && !openImages.empty()) {
    status = RunStandaloneApplication(openImages, presetSelector, noDialog, handover, host);
    if (leftOut > 0 && status == 0) status = kExitFileProblem;
  }
  // Images received from other copies are in the list too; the application that used them has gone.
  DeleteOpenImageFiles(openImages, host);
  return status;
}

int StandaloneMain(const std::vector<std::u16string>& arguments, CStandaloneEntryHost& host,
                   const CInstanceHandover::Settings& handoverSettings) {
  const CCommandLine line = CCommandLine::Parse(arguments);
  if (line.help) {
    if (host.Print(kUsage + u"\n")) return 0;
    host.ReportProblem(u"The usage could not be written to standard output.");
    return 1;
  }
  for (const std::u16string& option : line.ignoredOptions) {
    host.ReportProblem(u"Unknown option \"" + option + u"\" ignored.");
  }
  switch (line.problem) {
    case CCommandLine::Problem::UnknownOption:
      host.ReportProblem(u"Unknown option \"" + line.problemArgument + u"\".\n" + kUsage);
      return kExitWrongCommandLine;
    case CCommandLine::Problem::MissingValue:
      host.ReportProblem(u"The option \"" + line.problemArgument + u"\" needs a value.");
      return kExitWrongCommandLine;
    case CCommandLine::Problem::NotANumber:
      host.ReportProblem(u"The preset id in \"" + line.problemArgument + u"\" is not a whole number.");
      return kExitWrongCommandLine;
    case CCommandLine::Problem::None:
      break;
  }
  if (!line.noDialog && (line.listFile || !line.paths.empty()) && !host.HasDisplay()) {
    // The window would wait unseen for someone to press OK.
    host.ReportProblem(u"There is no display to show the window on; -h retouches the photos without one.");
    return kExitWrongCommandLine;
  }
  if (line.listFile) {
    // A copy started with a list file runs on its own.
    std::vector<std::u16string> entries;
    if (!vl::text::HasUnpairedSurrogate(*line.listFile)) vl::os::SpareFromSweep(vl::text::Utf16ToUtf8(*line.listFile));
    std::u16string failure;
    if (!CListFile::Read(*line.listFile, entries, &failure)) {
      host.ReportProblem(u"Cannot read the list file \"" + *line.listFile + u"\": " + failure + u".");
      return kExitFileProblem;
    }
    if (entries.empty()) {
      host.ReportProblem(u"The list file \"" + *line.listFile + u"\" names no image.");
      return kExitFileProblem;
    }
    return OpenImagesAndRun(entries, line.presetSelector, line.noDialog, nullptr, host);
  }
  if (line.paths.empty()) {
    host.ReportProblem(u"No image given.\n" + kUsage);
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
