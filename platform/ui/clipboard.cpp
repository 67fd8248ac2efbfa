/*
 * Chooses the process clipboard through an atomic pointer that, while null, falls back to one
 * function-local in-memory clipboard. That clipboard guards its optional text with a mutex, so
 * after Clear there is no text, while SetText("") leaves an empty one.
 */
#include "platform/ui/clipboard.h"

#include <atomic>

namespace vl::ui {
namespace {

InMemoryClipboard& ProcessClipboard() {
  static InMemoryClipboard clipboard;
  return clipboard;
}

std::atomic<Clipboard*> installedClipboard{nullptr};

}  // namespace

bool InMemoryClipboard::SetText(std::u16string_view text) {
  std::lock_guard lock(mutex_);
  text_ = std::u16string(text);
  return true;
}

std::optional<std::u16string> InMemoryClipboard::GetText() {
  std::lock_guard lock(mutex_);
  return text_;
}

void InMemoryClipboard::Clear() {
  std::lock_guard lock(mutex_);
  text_.reset();
}

Clipboard& CurrentClipboard() {
  Clipboard* installed = installedClipboard.load();
  return installed ? *installed : ProcessClipboard();
}

void SetCurrentClipboard(Clipboard* clipboard) { installedClipboard.store(clipboard); }

}  // namespace vl::ui
