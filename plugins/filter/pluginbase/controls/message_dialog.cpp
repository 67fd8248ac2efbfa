// The message dialog: its title, its content of icon, text and buttons, its size and the copy command.
#include "controls/message_dialog.h"

#include <algorithm>

#include "controls/clipboard_text.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/push_button.h"
#include "controls/base/text_tables.h"

namespace {

// This value is both the text column's width and the width that EstimateLines divides by.
constexpr int kTextColumnWidth = 350;

struct KindLook {
  const char16_t* prefix;
  int imageKey;
  const char16_t* tooltip;
};

// Kinds 1 to 3 give a title prefix, an image key and a tooltip. Any other kind gives nulls, so the
// title stays the bare caption, and a non-zero unknown kind still gets an icon with image 0 and an
// empty tooltip.
KindLook LookOf(int kind) {
  switch (kind) {
    case 1: return KindLook{T7[Text7::kErrorPrefix], 2108, T7[Text7::kError]};
    case 2: return KindLook{T7[Text7::kWarningPrefix], 10023, T7[Text7::kWarning]};
    case 3: return KindLook{T7[Text7::kInfoPrefix], 10003, T7[Text7::kInfo]};
    default: return KindLook{nullptr, 0, nullptr};
  }
}

void Relabel(CGenericControl* button, const char16_t* text) {
  // A missing button is ignored, so callers may relabel whichever side the button set created.
  if (!button) return;
  button->SetText(text);
  button->SetTooltip(text);
}

void StyleBarButton(CGenericButton* button) {
  button->SetFrameKind(4);
  button->SetHeight(34);
  button->SetPadding(3);
}

}  // namespace

void CCopyToClipboardButton::OnClick(POINT) {
  // On any dialog that is not a message dialog the cast fails and the click does nothing.
  if (auto* dialog = dynamic_cast<CMessageDialog*>(GetDialog())) dialog->CopyMessage();
}

CCopyToClipboardButton* CGenericContainer::AddCopyToClipboardButton(const char16_t* text) {
  return static_cast<CCopyToClipboardButton*>(AddChild(new CCopyToClipboardButton(this, text)));
}

CMessageDialog::CMessageDialog(std::u16string message, std::u16string caption, int kind, int buttonSet,
                               CApplication* application, bool copyButton)
    : message_(std::move(message)), buttonSet_(buttonSet), kind_(kind), copyButton_(copyButton) {
  SetApplication(application);
  const KindLook look = LookOf(kind);
  // Example: kind 2 with the caption "Velourette 3" gives "Warning: Velourette 3".
  title_ = look.prefix ? std::u16string(look.prefix) + caption : std::move(caption);
}

int CMessageDialog::RunModal(CGenericDialog* owner, bool resizable) {
  DoModal(owner, title_.c_str(), resizable);
  return GetResult();
}

void CMessageDialog::CopyMessage() { SetClipboardText(message_.c_str()); }

int CMessageDialog::EstimateLines(const std::u16string& message, int textWidth) {
  // A ceiling division plus one line per line feed: 600 pixels give (600 + 349) / 350 = 2 lines,
  // 348 give 1, and an empty message gives 0.
  const int wrapped = (textWidth + kTextColumnWidth - 1) / kTextColumnWidth;
  return wrapped + static_cast<int>(std::count(message.begin(), message.end(), u'\n'));
}

void CMessageDialog::BuildContent() {
  CFilterParamGroup* outer = AddBodyGroup();
  if (!outer) return;
  // A 3 by 3 blank control spaces the content from the top of the body.
  if (CGenericControl* blank = outer->AddChild(new CGenericControl(outer, u""))) {
    blank->SetWidth(3);
    blank->SetHeight(3);
  }

  // A row: the icon column, then the text column.
  contentGroup_ = outer->AddGroup(u"");
  if (!contentGroup_) return;
  contentGroup_->SetFramed(false);
  contentGroup_->SetMargin(0);
  contentGroup_->SetDirection(kLayoutRight);
  contentGroup_->SetHAlign(kAlignCentre);

  // Kind 0 gets no icon column, and the text column then sits alone in the row.
  if (kind_ != 0) {
    CFilterParamGroup* iconColumn = contentGroup_->AddGroup(u"");
    if (iconColumn) {
      iconColumn->SetFramed(false);
      iconColumn->SetMargin(0);
      iconColumn->SetWidth(50);
      iconColumn->SetVAlign(kAlignFill);
      icon_ = static_cast<CMessageButton*>(iconColumn->AddChild(new CMessageButton(iconColumn, u"")));
      if (icon_) {
        const KindLook look = LookOf(kind_);
        icon_->SetFrameKind(3);
        icon_->SetHAlign(kAlignCentre);
        icon_->SetVAlign(kAlignCentre);
        icon_->SetWidth(50);
        icon_->SetHeight(50);
        icon_->SetMargin(0);
        icon_->SetPadding(3);
        icon_->SetDrawMode(2);
        icon_->SetImageId(look.imageKey);
        icon_->SetTooltip(look.tooltip ? look.tooltip : u"");
      }
    }
  }

  CFilterParamGroup* textColumn = contentGroup_->AddGroup(u"");
  if (!textColumn) return;
  textColumn->SetFramed(false);
  textColumn->SetMargin(0);
  textColumn->SetWidth(kTextColumnWidth);
  textColumn->SetDirection(kLayoutOverlay);
  label_ = textColumn->AddFilterLabel(message_.c_str());
  if (label_) {
    label_->SetWidth(kTextColumnWidth);
    const int lines = EstimateLines(message_, label_->GetTextWidth());
    // Only more than one line changes the label: word wrap is set and the height is multiplied, so
    // two lines of an 18-pixel label make 36.
    if (lines > 1) {
      label_->SetWordWrap(true);
      label_->SetHeight(lines * label_->GetHeight());
    }
    label_->SetHAlign(kAlignCentre);
    label_->SetVAlign(kAlignCentre);
    // The column keeps 80 pixels beyond the label's height.
    textColumn->SetHeight(label_->GetHeight() + 80);
  }

  CPushButton* okSide = nullptr;
  CPushButton* cancelSide = nullptr;
  // OK appears for sets 0, 2 and 4, and Cancel for sets 1 to 4; any other set creates neither.
  if (buttonSet_ == 0 || buttonSet_ == 2 || buttonSet_ == 4) okSide = AddOkButton();
  if (buttonSet_ >= 1 && buttonSet_ <= 4) cancelSide = AddCancelButton();
  for (CPushButton* button : {okSide, cancelSide}) {
    if (!button) continue;
    StyleBarButton(button);
    button->SetTextColor(0x00FFFFFF);
  }
  // Close, Yes and No only relabel the existing sides, so Close and No remain the Cancel side.
  if (buttonSet_ == 3) Relabel(cancelSide, T7[Text7::kClose]);
  if (buttonSet_ == 4) {
    Relabel(okSide, T7[Text7::kYes]);
    Relabel(cancelSide, T7[Text7::kNo]);
  }
  // Override texts are applied last, so they win over the set's labels.
  if (!okText_.empty()) Relabel(okSide, okText_.c_str());
  if (!cancelText_.empty()) Relabel(cancelSide, cancelText_.c_str());

  if (copyButton_) {
    CGenericContainer* bar = GetButtonContainer();
    // Without a button container, the copy button goes into the dialog itself.
    if (!bar) bar = this;
    if (CCopyToClipboardButton* copy = bar->AddCopyToClipboardButton(T7[Text7::kCopyToClipboard])) {
      copy->SetWidth(90);
      copy->SetHeight(22);
      AddBarButton(copy);
      StyleBarButton(copy);
      // Styling has set the height to 34; the final width is 140.
      copy->SetWidth(140);
    }
  }
}

void CMessageDialog::CreateWindows(bool visible) {
  CGenericDialog::CreateWindows(visible);
  // When BuildContent stopped before making a label, the size and the layout are left alone.
  if (!label_) return;
  // Example: a 350-wide one-line label 18 high gives a client of 450 by 178; two lines, 36 high,
  // give 450 by 196.
  SetClientSize(label_->GetWidth() + 100, label_->GetHeight() + 160, true);
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
}
