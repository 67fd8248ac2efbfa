/*
 * Copies preset files from their folders into one destination folder for the preset dialogs.
 * CopyPresetFiles runs the whole job. HasNameClash compares the bare names of the sources with the
 * names the destination lists, and only a clash brings up the yes/no question that decides
 * overwrite. CopyPresetFilesInto then reads each source whole, checks that it parses as a preset
 * and writes the same bytes under the same name. PresetCopyReport turns the tally into the closing
 * message.
 */
#include "filterui/presetdialogs/copy_preset_files.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/generic_file.h"
#include "app/preset.h"
#include "app/preset_file.h"
#include "filterui/presetdialogs/preset_dialog_look.h"
#include "platform/os/atomic_file.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_messages.h"

namespace {

// The part after the last separator. A path without a separator comes back whole, so a bare name
// maps to itself.
std::u16string FileName(const std::u16string& path) {
  std::u16string name;
  SplitPathAtLastBackslash(path, name, true);
  return name;
}

}  // namespace

void SplitPathAtLastBackslash(const std::u16string& path, std::u16string& out, bool after) {
  // rfind finds the last separator, so "/a/b/c.xml" splits at index 4. With after this gives
  // "c.xml"; without it gives "/a/b/", keeping the separator.
  const size_t separator = path.rfind(kPathSeparator);
  // With no separator, out is set to the whole path in both modes, replacing whatever out held.
  if (separator == std::u16string::npos) {
    out = path;
  } else {
    // A path that ends in the separator yields an empty name when after is set.
    out = after ? path.substr(separator + 1) : path.substr(0, separator + 1);
  }
}

bool HasNameClash(const std::vector<std::u16string>& sources, const std::u16string& destination) {
  std::vector<std::u16string> present;
  // Takes what the destination lists under the pattern "*". The tests expect folders not to count.
  CGenericFile(destination).ListFiles(present, u"*");
  // Reduced in place to bare names, so the check below compares name with name whatever folders
  // they came from.
  for (std::u16string& path : present) path = FileName(path);
  // Plain case-sensitive equality, so "mine_two.xml" in the destination does not clash with a
  // source "Mine_Two.xml". An empty source list gives false.
  return std::any_of(sources.begin(), sources.end(), [&](const std::u16string& source) {
    return std::find(present.begin(), present.end(), FileName(source)) != present.end();
  });
}

PresetCopyResult CopyPresetFilesInto(const std::vector<std::u16string>& sources, const std::u16string& destination,
                                     bool overwrite, CApplication& application) {
  PresetCopyResult result;
  for (const std::u16string& source : sources) {
    const std::u16string name = FileName(source);
    std::string bytes;
    // A source that cannot be read is skipped silently: it is neither counted nor named in
    // notPresets.
    if (!CGenericFile(source).ReadBytes(bytes)) continue;
    // The bytes checked are the bytes written: the file cannot change in between.
    CPreset preset(&application);
    // Only whether parsing succeeds matters here; the parsed preset is dropped at the end of the
    // iteration.
    if (!CPresetFile::ReadPreset(preset, bytes, false)) {
      result.notPresets.push_back(name);
      continue;
    }
    CGenericFile target(destination);
    target.AppendToPath(name);
    // The atomic writers take a std::filesystem::path, so the UTF-16 path is converted to UTF-8
    // first.
    const std::filesystem::path targetPath(vl::text::Utf16ToUtf8(target.GetPath()));
    // Without overwrite the new-file writer is used, so a taken name keeps its file. After a
    // declined clash the test expects 2 of 3 files copied.
    const bool written = overwrite ? vl::os::WriteFileAtomically(targetPath, bytes)
                                   : vl::os::WriteNewFileAtomically(targetPath, bytes);
    // A failed write, including one refused because the name is taken, is neither counted nor
    // named in the report.
    if (written) ++result.copied;
  }
  return result;
}

std::u16string PresetCopyReport(const PresetCopyResult& result) {
  // The singular is used only for exactly one; 0 and 2 both read "files".
  std::u16string report = vl::text::FormatInteger(result.copied);
  report += result.copied == 1 ? u" file copied" : u" files copied";
  // Each non-preset gets its own line, quoted, in source order.
  for (const std::u16string& name : result.notPresets) {
    report += u"\n'";
    report += name;
    report += u"' is not a preset file and was not copied.";
  }
  return report;
}

void CopyPresetFiles(const std::vector<std::u16string>& sources, const std::u16string& destination,
                     CGenericDialog* owner, CApplication& application) {
  bool overwrite = false;
  // The question is asked at most once per run. Without a clash, overwrite stays false and the
  // new-file writer is used.
  if (HasNameClash(sources, destination)) {
    // Only an explicit Yes overwrites; any other answer keeps the existing files.
    overwrite = ShowPresetMessage(owner,
                                  u"There are already some presets with the same names in the destination folder, "
                                  u"overwrite?",
                                  vl::ui::MB_YESNO | vl::ui::MB_ICONQUESTION) == vl::ui::IDYES;
  }
  const PresetCopyResult result = CopyPresetFilesInto(sources, destination, overwrite, application);
  // The report is shown whatever happened, even when no file was copied.
  ShowPresetMessage(owner, PresetCopyReport(result), vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
}
