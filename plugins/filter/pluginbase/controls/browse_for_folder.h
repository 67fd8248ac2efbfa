// The folder chooser: a modal dialog of the toolkit's own controls, a tree of the file system's folders opened
// down to the current folder and an edit box with the chosen folder's path (which may be typed), with OK and
// Cancel. Sub-folders are read when their parent is first expanded. BrowseForFolder starts it at a path and,
// when a folder is chosen, hands the folder back with a trailing separator.
#pragma once

#include <deque>
#include <filesystem>
#include <string>

#include "controls/generic_dialog.h"
#include "controls/tree_control.h"

class CFilterLabel;
class CFolderChooserDialog;
class CTextBox;

// True with `path` set to the chosen folder (ending in a separator); false, with `path` unchanged, when the user
// cancels. `label` (may be null) is shown above the folders, followed by ":".
bool BrowseForFolder(std::u16string& path, CGenericDialog* dialog, const char16_t* label);

// The chosen folder's text: the folder with a separator added unless it already ends with one.
std::u16string FolderPathWithSeparator(const std::filesystem::path& folder);

// The chooser's tree: a choice shows the folder in the path box, an expansion reads the sub-folders.
class CFolderTree : public CTreeControl {
 public:
  CFolderTree(CGenericContainer* parent, CFolderChooserDialog* chooser);
  void OnSelectionChanged(bool byClick) override;
  void OnExpansionChanged() override;

 private:
  CFolderChooserDialog* chooser_;
};

class CFolderChooserDialog : public CGenericDialog {
 public:
  // Starts at the start path, or at its nearest existing parent folder.
  CFolderChooserDialog(const std::u16string& startPath, const char16_t* title);

  const std::filesystem::path& GetFolder() const { return folder_; }
  CFolderTree* GetTree() const { return tree_; }
  CTextBox* GetPathBox() const { return pathBox_; }
  // The folder an item of the tree stands for; empty for none.
  std::filesystem::path FolderOf(const CTreeItem* item) const;
  // The item of a folder among the rows read so far; null if it is not there.
  CTreeItem* FindFolder(const std::filesystem::path& folder);

  // The selected item's folder becomes the current one and its path fills the path box.
  void OnFolderSelected();
  // Reads the sub-folders of every expanded item that has not been read yet.
  void ReadExpandedFolders();

  void BuildContent() override;
  void CreateWindows(bool visible) override;
  // OK takes the folder typed into the path box when it exists, else the selected folder.
  bool CanAcceptOk() override;

 private:
  // An item for a folder under `parent`; a folder with sub-folders gets a mark child that stands for the
  // folders not read yet, so that it shows its expand triangle.
  CTreeItem* AddFolderItem(CTreeItem* parent, const std::filesystem::path& folder, const std::u16string& name);
  void ReadChildren(CTreeItem* item);
  void ShowPath();

  std::filesystem::path folder_;
  std::u16string title_;
  // Folders by the items' user data (an index here); deque: references stay valid as it grows.
  std::deque<std::filesystem::path> folders_;
  CFilterLabel* label_ = nullptr;
  CFolderTree* tree_ = nullptr;
  CTextBox* pathBox_ = nullptr;
};
