// The folder chooser: a modal dialog of the toolkit's own controls that shows the current folder's path (which
// may be edited), a page of its sub-folders to step into, a button up to the parent folder, and OK and Cancel.
// BrowseForFolder starts it at a path and, when a folder is chosen, hands the folder back with a trailing
// separator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "controls/generic_dialog.h"

class CFilterLabel;
class CPushButton;
class CTextBox;

// True with `path` set to the chosen folder (ending in a separator); false, with `path` unchanged, when the user
// cancels. `label` (may be null) is shown above the folder, followed by ":".
bool BrowseForFolder(std::u16string& path, CGenericDialog* dialog, const char16_t* label);

// The chosen folder's text: the folder with a separator added unless it already ends with one.
std::u16string FolderPathWithSeparator(const std::filesystem::path& folder);

class CFolderChooserDialog : public CGenericDialog {
 public:
  static constexpr int kSlots = 10;

  // Starts at the start path, or at its nearest existing parent folder.
  CFolderChooserDialog(const std::u16string& startPath, const char16_t* title);

  const std::filesystem::path& GetFolder() const { return folder_; }
  // The sub-folders shown on the current page (names).
  std::vector<std::u16string> ShownFolders() const;
  CPushButton* GetSlot(int index) const { return slots_[static_cast<size_t>(index)]; }
  CPushButton* GetUpButton() const { return up_; }
  CPushButton* GetNextPageButton() const { return next_; }
  CTextBox* GetPathBox() const { return pathBox_; }

  // Steps into a folder (nothing when it cannot be listed).
  void Navigate(const std::filesystem::path& folder);

  void BuildContent() override;
  void CreateWindows(bool visible) override;
  bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override;
  // Activation enables every control again: the page buttons then take their state from the page.
  void EnableChildren(bool enabled) override;
  // OK takes the folder typed into the path box when it exists, else the current folder.
  bool CanAcceptOk() override;

 private:
  void ShowPage();

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> subfolders_;
  int page_ = 0;
  std::u16string title_;
  CFilterLabel* label_ = nullptr;
  CTextBox* pathBox_ = nullptr;
  CPushButton* up_ = nullptr;
  CPushButton* previous_ = nullptr;
  CPushButton* next_ = nullptr;
  std::vector<CPushButton*> slots_;
};
