// The desktop clipboard's Unicode text. Until a window-system backend installs the real clipboard, the process
// uses an in-memory one, which is also what tests see.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vl::ui {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content by the text; false when the clipboard cannot be opened or refuses it.
  virtual bool SetText(std::u16string_view text) = 0;
  // The clipboard's text; nothing when it cannot be opened or holds no text.
  virtual std::optional<std::u16string> GetText() = 0;
};

class InMemoryClipboard final : public Clipboard {
 public:
  bool SetText(std::u16string_view text) override;
  std::optional<std::u16string> GetText() override;
  void Clear();

 private:
  std::mutex mutex_;
  std::optional<std::u16string> text_;
};

// The process's clipboard: the installed one, else a process-wide in-memory clipboard.
Clipboard& CurrentClipboard();
// Installs a clipboard (not owned); null goes back to the in-memory one.
void SetCurrentClipboard(Clipboard* clipboard);

}  // namespace vl::ui
