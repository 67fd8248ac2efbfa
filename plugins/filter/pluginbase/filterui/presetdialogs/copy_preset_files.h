// Copying preset files between folders for the preset manager's Import and Export: byte for byte, under the same
// file names. The user is asked once before files of the same name are overwritten and is told how many files
// were copied; a file that holds no preset document is named in that report and not copied.
#pragma once

#include <string>
#include <vector>

class CApplication;
class CGenericDialog;

struct PresetCopyResult {
  int copied = 0;
  // Names of the source files that held no preset document.
  std::vector<std::u16string> notPresets;
};

// With after, the text behind the last path separator ("/"); without it, the text up to and including it. A path
// without a separator is returned whole either way.
void SplitPathAtLastBackslash(const std::u16string& path, std::u16string& out, bool after);
// True when a source's file name equals the name of a file in the destination folder (letter case counts).
bool HasNameClash(const std::vector<std::u16string>& sources, const std::u16string& destination);
// Copies each source into the folder under its own name. Without overwrite a name that is taken is never
// replaced, not even by a file that appears while copying; with it, the target is replaced through a temporary
// file. A source is first read whole and checked to be a preset document of the application's parameters.
PresetCopyResult CopyPresetFilesInto(const std::vector<std::u16string>& sources, const std::u16string& destination,
                                     bool overwrite, CApplication& application);
// The report: the count followed by " file copied" or " files copied", then one line per file that is no preset.
std::u16string PresetCopyReport(const PresetCopyResult& result);
// The whole copy run over the dialog: the overwrite question when names clash, the copy, the report.
void CopyPresetFiles(const std::vector<std::u16string>& sources, const std::u16string& destination,
                     CGenericDialog* owner, CApplication& application);
