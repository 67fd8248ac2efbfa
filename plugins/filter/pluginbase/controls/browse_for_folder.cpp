// The folder chooser: listing sub-folders a page at a time, stepping into them and up, and the chosen path.
#include "controls/browse_for_folder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "controls/filter_label.h"
#include "controls/push_button.h"
#include "controls/text_box.h"
#include "platform/text/utf.h"

namespace {

constexpr int kUpCommand = 900;
constexpr int kPreviousCommand = 901;
constexpr int kNextCommand = 902;
constexpr int kFirstSlotCommand = 1000;
constexpr int kClientWidth = 360;
constexpr int kClientHeight = 400;
constexpr int kSlotTop = 86;
constexpr int kSlotPitch = 26;

std::filesystem::path ToPath(const std::u16string& text) {
  return std::filesystem::path(vl::text::Utf16ToUtf8(text));
}

std::u16string ToText(const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.string()); }

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The start path, or its nearest existing parent, or the root of the current folder.
std::filesystem::path StartFolder(const std::u16string& startPath) {
  std::filesystem::path candidate = ToPath(startPath);
  while (!candidate.empty()) {
    if (IsFolder(candidate)) return candidate;
    const std::filesystem::path parent = candidate.parent_path();
    if (parent == candidate) break;
    candidate = parent;
  }
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::filesystem::path("/") : current.root_path();
}

}  // namespace

std::u16string FolderPathWithSeparator(const std::filesystem::path& folder) {
  std::u16string text = ToText(folder);
  const char16_t separator = static_cast<char16_t>(std::filesystem::path::preferred_separator);
  if (text.empty() || (text.back() != u'/' && text.back() != u'\\')) text.push_back(separator);
  return text;
}

CFolderChooserDialog::CFolderChooserDialog(const std::u16string& startPath, const char16_t* title)
    : title_(title ? title : u"") {
  folder_ = StartFolder(startPath);
}

std::vector<std::u16string> CFolderChooserDialog::ShownFolders() const {
  std::vector<std::u16string> names;
  for (int i = 0; i < kSlots; ++i) {
    const size_t index = static_cast<size_t>(page_ * kSlots + i);
    if (index < subfolders_.size()) names.push_back(ToText(subfolders_[index].filename()));
  }
  return names;
}

void CFolderChooserDialog::Navigate(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied,
                                              error);
  if (error) return;
  std::vector<std::filesystem::path> found;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) break;
    std::error_code typeError;
    if (entries->is_directory(typeError)) found.push_back(entries->path());
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    std::string left = a.filename().string(), right = b.filename().string();
    std::transform(left.begin(), left.end(), left.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(right.begin(), right.end(), right.begin(), [](unsigned char c) { return std::tolower(c); });
    return left < right;
  });
  folder_ = folder;
  subfolders_ = std::move(found);
  page_ = 0;
  ShowPage();
}

void CFolderChooserDialog::ShowPage() {
  if (pathBox_ && pathBox_->HasNativeWindow()) vl::ui::SetWindowText(pathBox_->GetHwnd(), ToText(folder_));
  const std::vector<std::u16string> names = ShownFolders();
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    CPushButton* slot = slots_[static_cast<size_t>(i)];
    const bool used = i < static_cast<int>(names.size());
    slot->SetText(used ? names[static_cast<size_t>(i)].c_str() : u"");
    slot->SetTooltip(used ? names[static_cast<size_t>(i)].c_str() : u"");
    slot->SetVisible(used);
    slot->Invalidate(false, false);
  }
  const int pages = static_cast<int>((subfolders_.size() + kSlots - 1) / kSlots);
  if (previous_) previous_->Enable(page_ > 0);
  if (next_) next_->Enable(page_ + 1 < pages);
  if (up_) up_->Enable(folder_.has_parent_path() && folder_.parent_path() != folder_);
}

void CFolderChooserDialog::BuildContent() {
  label_ = AddFilterLabel(title_.c_str());
  if (label_) label_->SetRect(RECT{10, 8, 350, 26});
  pathBox_ = static_cast<CTextBox*>(AddChild(new CTextBox(this, ToText(folder_).c_str())));
  if (pathBox_) {
    pathBox_->SetMultiline(false);
    pathBox_->SetRect(RECT{10, 30, 350, 52});
  }
  auto addButton = [&](const char16_t* text, int command, RECT rect) {
    auto* button = static_cast<CPushButton*>(AddChild(new CPushButton(this, text)));
    if (!button) return button;
    button->SetCommandId(static_cast<unsigned>(command));
    button->SetFrameKind(1);
    button->SetRect(rect);
    return button;
  };
  up_ = addButton(u"Up", kUpCommand, RECT{10, 58, 80, 80});
  previous_ = addButton(u"<", kPreviousCommand, RECT{250, 58, 296, 80});
  next_ = addButton(u">", kNextCommand, RECT{304, 58, 350, 80});
  for (int i = 0; i < kSlots; ++i) {
    const int top = kSlotTop + i * kSlotPitch;
    CPushButton* slot = addButton(u"", kFirstSlotCommand + i, RECT{10, top, 350, top + 22});
    if (!slot) break;
    slot->SetStyleValue(0);  // names read from the left
    slots_.push_back(slot);
  }
  AddOkButton();
  AddCancelButton();
  Navigate(folder_);
}

void CFolderChooserDialog::CreateWindows(bool visible) {
  CGenericDialog::CreateWindows(visible);
  SetClientSize(kClientWidth, kClientHeight, true);
  // Placed again now that the windows exist, at the dialog's DPI.
  for (int i = 0; i < Controls().Count(); ++i) {
    CGenericControl* control = Controls().At(i);
    if (control != this) control->SetRect(control->GetRect());
  }
  LayoutButtonBar(nullptr, false);
  ShowPage();
}

void CFolderChooserDialog::EnableChildren(bool enabled) {
  CGenericDialog::EnableChildren(enabled);
  if (enabled) ShowPage();
}

bool CFolderChooserDialog::HandleAction(CGenericControl* sender, intptr_t parameter, int kind) {
  if (kind == kUpCommand) {
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) Navigate(folder_.parent_path());
    return true;
  }
  if (kind == kPreviousCommand || kind == kNextCommand) {
    const int pages = static_cast<int>((subfolders_.size() + kSlots - 1) / kSlots);
    page_ = std::clamp(page_ + (kind == kNextCommand ? 1 : -1), 0, std::max(0, pages - 1));
    ShowPage();
    return true;
  }
  if (kind >= kFirstSlotCommand && kind < kFirstSlotCommand + kSlots) {
    const size_t index = static_cast<size_t>(page_ * kSlots + (kind - kFirstSlotCommand));
    // A copy: stepping in replaces the list the path comes from.
    if (index < subfolders_.size()) Navigate(std::filesystem::path(subfolders_[index]));
    return true;
  }
  return CGenericDialog::HandleAction(sender, parameter, kind);
}

bool CFolderChooserDialog::CanAcceptOk() {
  if (pathBox_ && pathBox_->HasNativeWindow()) {
    std::filesystem::path typed = ToPath(vl::ui::GetWindowText(pathBox_->GetHwnd()));
    if (typed.is_relative()) typed = folder_ / typed;
    if (IsFolder(typed)) folder_ = typed.lexically_normal();
  }
  return CGenericDialog::CanAcceptOk();
}

bool BrowseForFolder(std::u16string& path, CGenericDialog* dialog, const char16_t* label) {
  const std::u16string start = path;
  std::u16string title;
  if (label && *label) title = std::u16string(label) + u":";
  CFolderChooserDialog chooser(start, title.c_str());
  if (!chooser.DoModal(dialog, u"Browse For Folder", false)) return false;
  // The folder's path has no separator at its end unless it is a root.
  std::filesystem::path chosen = chooser.GetFolder();
  if (chosen.has_relative_path() && !chosen.has_filename()) chosen = chosen.parent_path();
  path = FolderPathWithSeparator(chosen);
  return true;
}
