// The folder chooser: the folder tree read on demand, the path box and the chosen path.
#include "controls/browse_for_folder.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "controls/filter_label.h"
#include "controls/push_button.h"
#include "controls/text_box.h"
#include "platform/text/utf.h"
#include "platform/ui/window.h"

namespace {

// The dialog's client size, applied in CreateWindows after the windows exist.
constexpr int kClientWidth = 360;
constexpr int kClientHeight = 400;
// User data of the mark child that stands for sub-folders not read yet.
constexpr intptr_t kUnreadMark = -1;

// Paths and UI text meet through UTF-8: the path is built from, and read back as, a UTF-8 string.
std::filesystem::path ToPath(const std::u16string& text) {
  return std::filesystem::path(vl::text::Utf16ToUtf8(text));
}

std::u16string ToText(const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.string()); }

// The error_code overload makes an unreadable or missing path count as no folder instead of
// throwing. An empty path is never a folder.
bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The start path, or its nearest existing parent, or the root of the current folder.
std::filesystem::path StartFolder(const std::u16string& startPath) {
  // Climbs parent by parent to the first existing folder, e.g. "/tmp/a/missing/deeper" gives
  // "/tmp/a" when only that exists. A relative single name has an empty parent, which also ends
  // the loop.
  std::filesystem::path candidate = ToPath(startPath).lexically_normal();
  while (!candidate.empty()) {
    if (IsFolder(candidate)) break;
    const std::filesystem::path parent = candidate.parent_path();
    // A path that is its own parent is a root that is no folder. Clearing it sends control to the
    // fallback below.
    if (parent == candidate) {
      candidate.clear();
      break;
    }
    candidate = parent;
  }
  if (candidate.empty()) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // Falls back to "/" when the current folder cannot be read.
    candidate = error ? std::filesystem::path("/") : current.root_path();
  }
  // Without a trailing separator: "a/b/" names the same folder as "a/b".
  if (candidate.has_relative_path() && !candidate.has_filename()) candidate = candidate.parent_path();
  return candidate;
}

// Sub-folders sorted by name without case; unreadable folders have none.
std::vector<std::filesystem::path> SubFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  // A folder that cannot be opened gives an empty list. An error while stepping keeps the entries
  // found so far.
  std::filesystem::directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied,
                                              error);
  if (error) return found;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) break;
    std::error_code typeError;
    // An entry whose type cannot be read is left out.
    if (entries->is_directory(typeError)) found.push_back(entries->path());
  }
  // Folds each byte of the UTF-8 name, so only ASCII letters lose case; "Alpha", "beta", "gamma"
  // sort in that order.
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    return lower(a.filename().string()) < lower(b.filename().string());
  });
  return found;
}

// Returns at the first sub-folder, so deciding whether to draw a triangle never reads a whole
// folder.
bool HasSubFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied,
                                              error);
  if (error) return false;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return false;
    std::error_code typeError;
    if (entries->is_directory(typeError)) return true;
  }
  return false;
}

// The mark is told apart only by its user data, never by its text.
bool IsUnreadMark(const CTreeItem& item) { return item.GetUserData() == kUnreadMark; }

}  // namespace

std::u16string FolderPathWithSeparator(const std::filesystem::path& folder) {
  std::u16string text = ToText(folder);
  const char16_t separator = static_cast<char16_t>(std::filesystem::path::preferred_separator);
  // Either separator counts as an ending, so "C:\" stays as it is. Otherwise the platform's
  // preferred one is added, e.g. "/tmp/presets" becomes "/tmp/presets/".
  if (text.empty() || (text.back() != u'/' && text.back() != u'\\')) text.push_back(separator);
  return text;
}

CFolderTree::CFolderTree(CGenericContainer* parent, CFolderChooserDialog* chooser)
    : CTreeControl(parent, u" ", true, false), chooser_(chooser) {}

void CFolderTree::OnSelectionChanged(bool) { chooser_->OnFolderSelected(); }
void CFolderTree::OnExpansionChanged() { chooser_->ReadExpandedFolders(); }

CFolderChooserDialog::CFolderChooserDialog(const std::u16string& startPath, const char16_t* title)
    : folder_(StartFolder(startPath)), title_(title ? title : u"") {}

std::filesystem::path CFolderChooserDialog::FolderOf(const CTreeItem* item) const {
  // The mark (-1), any other negative value or an index past the list gives an empty path, which
  // callers treat as no folder.
  if (!item || item->GetUserData() < 0 || static_cast<size_t>(item->GetUserData()) >= folders_.size()) return {};
  return folders_[static_cast<size_t>(item->GetUserData())];
}

CTreeItem* CFolderChooserDialog::AddFolderItem(CTreeItem* parent, const std::filesystem::path& folder,
                                               const std::u16string& name) {
  // The item's user data is its index here. folders_ only grows, so indexes of deleted items never
  // point at another folder.
  folders_.push_back(folder);
  CTreeItem* item = parent->AddChild(name, static_cast<intptr_t>(folders_.size() - 1));
  // The mark cannot be selected, so selecting can never land on a row without a folder.
  if (HasSubFolder(folder)) item->AddChild(u"", kUnreadMark)->SetSelectable(false);
  return item;
}

void CFolderChooserDialog::ReadChildren(CTreeItem* item) {
  // Reads only while the mark is the sole child. Items already read, and folders without
  // sub-folders, are left alone, so expanding again never reads twice.
  if (item->GetChildCount() != 1 || !IsUnreadMark(*item->GetChild(0))) return;
  item->DeleteChildren();
  for (const std::filesystem::path& sub : SubFolders(FolderOf(item))) {
    AddFolderItem(item, sub, ToText(sub.filename()));
  }
}

void CFolderChooserDialog::ReadExpandedFolders() {
  if (!tree_) return;
  // The rows are rebuilt first so that they match the tree. The expanded items are collected
  // before any reading, because ReadChildren changes the tree the rows describe.
  tree_->BuildVisibleRows();
  std::vector<CTreeItem*> expanded;
  for (const TreeRow& row : tree_->Rows()) {
    if (row.item->IsExpanded()) expanded.push_back(row.item);
  }
  for (CTreeItem* item : expanded) ReadChildren(item);
  tree_->Invalidate(true, false);
}

CTreeItem* CFolderChooserDialog::FindFolder(const std::filesystem::path& folder) {
  if (!tree_) return nullptr;
  struct Finder : CTreeItemFinder {
    Finder(CFolderChooserDialog* d, std::filesystem::path f) : dialog(d), wanted(std::move(f)) {}
    // Exact path equality: "/tmp/a" and "/tmp/a/" do not match.
    bool Accept(CTreeItem* item) override { return dialog->FolderOf(item) == wanted; }
    CFolderChooserDialog* dialog;
    std::filesystem::path wanted;
  };
  Finder finder(this, folder);
  return tree_->Root().FindItem(finder);
}

void CFolderChooserDialog::ShowPath() {
  // Before the windows exist, the box shows the text it was built with.
  if (pathBox_ && pathBox_->HasNativeWindow()) vl::ui::SetWindowText(pathBox_->GetHwnd(), ToText(folder_));
}

void CFolderChooserDialog::OnFolderSelected() {
  const std::filesystem::path chosen = FolderOf(tree_ ? tree_->GetSelectedItem() : nullptr);
  // No selection, or a row without a folder, leaves the current folder as it is.
  if (chosen.empty()) return;
  folder_ = chosen;
  ShowPath();
}

void CFolderChooserDialog::BuildContent() {
  label_ = AddFilterLabel(title_.c_str());
  if (label_) label_->SetRect(RECT{10, 8, 350, 26});
  tree_ = static_cast<CFolderTree*>(AddChild(new CFolderTree(this, this)));
  if (tree_) {
    // The file system from its root, opened down to the start folder.
    const std::filesystem::path root = folder_.root_path().empty() ? std::filesystem::path("/") : folder_.root_path();
    CTreeItem* item = AddFolderItem(&tree_->Root(), root, ToText(root));
    std::filesystem::path walked = root;
    // For "/tmp/a": "/" is expanded and read, its child "/tmp" is found, then "/tmp/a". The walk
    // stops at the deepest folder that is found.
    for (const std::filesystem::path& part : folder_.relative_path()) {
      // Skips the empty part that a trailing separator yields.
      if (part.empty()) continue;
      item->SetExpanded(true);
      ReadChildren(item);
      walked /= part;
      CTreeItem* next = nullptr;
      for (CTreeItem& child : item->Children()) {
        if (FolderOf(&child) == walked) next = &child;
      }
      if (!next) break;
      item = next;
    }
    // The last folder reached is also opened, so its sub-folders show at once.
    item->SetExpanded(true);
    ReadChildren(item);
    tree_->SetRect(RECT{10, 30, 350, 320});
    tree_->SelectItem(item, false, false);
  }
  pathBox_ = static_cast<CTextBox*>(AddChild(new CTextBox(this, ToText(folder_).c_str())));
  if (pathBox_) {
    pathBox_->SetMultiline(false);
    pathBox_->SetRect(RECT{10, 326, 350, 348});
  }
  AddOkButton();
  AddCancelButton();
}

void CFolderChooserDialog::CreateWindows(bool visible) {
  CGenericDialog::CreateWindows(visible);
  SetClientSize(kClientWidth, kClientHeight, true);
  // Placed again now that the windows exist, at the dialog's DPI.
  for (int i = 0; i < Controls().Count(); ++i) {
    CGenericControl* control = Controls().At(i);
    // Setting each control's own rectangle again places its window at the dialog's DPI.
    if (control != this) control->SetRect(control->GetRect());
  }
  LayoutButtonBar(nullptr, false);
  ShowPath();
  if (tree_) tree_->EnsureVisible(nullptr);
}

bool CFolderChooserDialog::CanAcceptOk() {
  if (pathBox_ && pathBox_->HasNativeWindow()) {
    std::filesystem::path typed = ToPath(vl::ui::GetWindowText(pathBox_->GetHwnd()));
    // A relative entry is taken under the current folder, e.g. "gamma" typed at the root gives
    // root/gamma. Text that names no folder keeps the current folder.
    if (typed.is_relative()) typed = folder_ / typed;
    if (IsFolder(typed)) folder_ = typed.lexically_normal();
  }
  return CGenericDialog::CanAcceptOk();
}

bool BrowseForFolder(std::u16string& path, CGenericDialog* dialog, const char16_t* label) {
  const std::u16string start = path;
  std::u16string title;
  // e.g. "Preset Location" is shown as "Preset Location:". A null or empty label shows no title.
  if (label && *label) title = std::u16string(label) + u":";
  CFolderChooserDialog chooser(start, title.c_str());
  // On cancel, `path` is left untouched.
  if (!chooser.DoModal(dialog, u"Browse For Folder", false)) return false;
  // The folder's path has no separator at its end unless it is a root.
  std::filesystem::path chosen = chooser.GetFolder();
  // e.g. "/tmp/a/" becomes "/tmp/a", so the separator is added once below. Roots keep theirs.
  if (chosen.has_relative_path() && !chosen.has_filename()) chosen = chosen.parent_path();
  path = FolderPathWithSeparator(chosen);
  return true;
}
