// CMessageDialog: the toolkit's modal message box, built from its own controls so that it follows the colour
// theme. It shows one message with an optional kind icon (error, warning, information) beside it, a title of
// the kind's prefix and a caption, one of five button sets, and optionally a "Copy to Clipboard" button.
#pragma once

#include <string>

#include "controls/generic_button.h"
#include "controls/generic_dialog.h"

class CFilterLabel;
class CFilterParamGroup;

// The kind icon: a button that only shows an image.
class CMessageButton : public CGenericButton {
 public:
  CMessageButton(CGenericContainer* parent, const char16_t* text) : CGenericButton(parent, text) {}
  ~CMessageButton() override = default;
};

// Puts its dialog's message on the clipboard.
class CCopyToClipboardButton : public CGenericButton {
 public:
  CCopyToClipboardButton(CGenericContainer* parent, const char16_t* text) : CGenericButton(parent, text) {}
  ~CCopyToClipboardButton() override = default;
  void OnClick(POINT point) override;
};

class CMessageDialog : public CGenericDialog {
 public:
  // kind: 0 none, 1 error, 2 warning, 3 information. buttonSet: 0 OK, 1 Cancel, 2 OK and Cancel, 3 Close,
  // 4 Yes and No; any other value shows neither.
  CMessageDialog(std::u16string message, std::u16string caption, int kind, int buttonSet, CApplication* application,
                 bool copyButton);
  ~CMessageDialog() override = default;

  // Runs the dialog modally with its title; 1 for OK, 2 for Cancel.
  int RunModal(CGenericDialog* owner, bool resizable);
  // Puts the message on the clipboard as Unicode text; nothing visible happens when that fails.
  virtual void CopyMessage();

  void BuildContent() override;
  // After the windows exist: the client size from the label, centred, and the layout.
  void CreateWindows(bool visible) override;

  // Texts that replace the OK-side and Cancel-side buttons' texts and tooltips when not empty.
  void SetOkText(std::u16string text) { okText_ = std::move(text); }
  void SetCancelText(std::u16string text) { cancelText_ = std::move(text); }

  const std::u16string& GetTitle() const { return title_; }
  const std::u16string& GetMessage() const { return message_; }
  CFilterLabel* GetLabel() const { return label_; }
  CMessageButton* GetIcon() const { return icon_; }
  CFilterParamGroup* GetContentGroup() const { return contentGroup_; }
  // Lines of the message as the label shows them: its width at 6 pixels per character over 350, plus one per
  // line feed.
  static int EstimateLines(const std::u16string& message, int textWidth);

 private:
  CFilterParamGroup* contentGroup_ = nullptr;
  CMessageButton* icon_ = nullptr;
  CFilterLabel* label_ = nullptr;
  std::u16string message_;
  std::u16string title_;
  int buttonSet_ = 0;
  int kind_ = 0;
  std::u16string okText_;
  std::u16string cancelText_;
  bool copyButton_ = false;
};
