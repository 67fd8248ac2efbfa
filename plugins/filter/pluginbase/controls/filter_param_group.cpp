// Parameter groups: placement and measuring, the caption band and its buttons, the looks, and collapsing with the
// state kept in the preferences.
#include "controls/filter_param_group.h"

#include <algorithm>

#include "app/application.h"
#include "app/preference_codes.h"
#include "app/values/four_char_code.h"
#include "controls/control_draw.h"
#include "controls/control_paint.h"
#include "controls/generic_dialog.h"
#include "controls/native_window.h"
#include "controls/push_button.h"
#include "controls/shared_fonts.h"
#include "platform/text/ascii.h"

namespace {

constexpr uint32_t kToggleDelayMs = 200;
// prCg is a non-negative int: bits 0 to 30.
constexpr int kCollapseBitLimit = 31;

// Columns fill from the top or from the bottom, rows from the left or from the right; each is measured and inset
// the same way whichever end it packs against.
bool IsColumn(int direction) { return direction == kLayoutDown || direction == kLayoutUp; }
bool IsRow(int direction) { return direction == kLayoutRight || direction == kLayoutLeft; }

// Null when there is no application or no preferences. RegisterCollapseBit then treats every bit
// as clear and SetExpanded stores nothing.
CSDKValue* CollapsePreference(CGenericControl* control) {
  CApplication* application = control->GetApplication();
  if (!application || !application->GetPreferences()) return nullptr;
  return application->GetPreferences()->FindByKey(PreferenceCode::kCollapsedGroups);
}

}  // namespace

CFilterParamGroupCaption::CFilterParamGroupCaption(CFilterParamGroup* group)
    : CGenericContainer(group, u""), group_(group) {
  // The group, not the layout, gives the band its height: SetRect of the group places it from
  // GetCaptionHeight.
  SetHeight(0);
}

void CFilterParamGroupCaption::SetRect(const RECT& rect) {
  CGenericControl::SetRect(rect);
  LayoutChildren(&rect, direction_, group_->GetSpacing(), nullptr, nullptr, false);
}

COLORREF CFilterParamGroupCaption::GetBackgroundColor(ControlDraw& draw) {
  // The caption's own look wins when set. For example, with look -1 in a look-0 group the band
  // colour is used, while an own look 1 gives palette colour 8 and a group look 1 gives the
  // group's background.
  switch (look_ >= 0 ? look_ : group_->GetLook()) {
    case 0: return group_->GetCaptionBandColour(draw);
    case 1: return look_ >= 0 ? draw.PaletteColor8() : group_->GetBackgroundColor(draw);
    case 2:
    case 4: return look_ >= 0 ? draw.PaletteColor7() : group_->GetBackgroundColor(draw);
    default: return group_->GetBackgroundColor(draw);
  }
}

// SetExpanded deletes collapseTimer_, this very object, as its first step; group_ has already been
// read by then.
void CFilterParamGroupTimer::OnTimer() { group_->SetExpanded(!group_->IsExpanded()); }

CFilterParamGroup::CFilterParamGroup(CGenericContainer* parent, const char16_t* caption)
    : CGenericContainer(parent, caption) {
  SetMargin(5);
  SetFontKind(kFontBold12);
  // A group without caption text has caption_ null, so AddCaptionButton, AddCaptionChild and
  // AddCaptionStrip all return null for it.
  if (!text_.empty()) {
    caption_ = static_cast<CFilterParamGroupCaption*>(AddChild(new CFilterParamGroupCaption(this)));
  }
}

// Stopping the timer here keeps OnTimer from toggling a destroyed group.
CFilterParamGroup::~CFilterParamGroup() { DeleteCollapseTimer(); }

CFilterParamGroup* CFilterParamGroup::AddGroup(const char16_t* caption) {
  return static_cast<CFilterParamGroup*>(AddChild(new CFilterParamGroup(this, caption)));
}

CImagePushButton* CFilterParamGroup::AddCaptionButton(unsigned commandId, int imageId, int disabledImageId,
                                                      const char16_t* tooltip) {
  if (!caption_) return nullptr;
  auto* button = new CImagePushButton(caption_, u"");
  button->SetWidth(17);
  button->SetHeight(17);
  button->SetVAlign(kAlignCentre);
  button->SetCommandId(commandId);
  button->SetImageId(imageId);
  button->SetDisabledImageId(disabledImageId);
  button->SetTooltip(tooltip);
  return static_cast<CImagePushButton*>(caption_->AddChild(button));
}

CGenericControl* CFilterParamGroup::AddCaptionChild(CGenericControl* control) {
  if (!caption_) {
    // The caller's control is owned from here on, so it is freed even when it cannot be added.
    delete control;
    return nullptr;
  }
  return caption_->AddChild(control);
}

CFilterParamGroup* CFilterParamGroup::AddCaptionStrip() {
  if (!GetCaption()) return nullptr;
  // The empty caption text gives the strip no caption of its own, so its GetCaptionHeight is 0 and
  // it fills the band. Look 4 makes its background palette colour 7.
  auto* strip = static_cast<CFilterParamGroup*>(AddCaptionChild(new CFilterParamGroup(GetCaption(), u"")));
  if (!strip) return nullptr;
  strip->SetFramed(false);
  strip->SetLook(4);
  // Left direction with far alignment packs the strip's controls against the band's right edge.
  strip->SetDirection(kLayoutLeft);
  strip->SetHAlign(kAlignFar);
  strip->SetVAlign(kAlignFillOffsets);
  strip->SetMargin(2);
  strip->SetFrameInset(0);
  return strip;
}

void CFilterParamGroup::SetCaptionDirection(int direction) {
  if (caption_) caption_->SetCaptionDirection(direction);
}

COLORREF CFilterParamGroup::GetCaptionColour(ControlDraw& draw) {
  CGenericDialog* dialog = GetDialog();
  // The root group's caption takes the dialog's background so that it blends into the dialog.
  if (dialog && dialog->GetRootGroup() == this) return DialogBackgroundColor(draw);
  return draw.PaletteColor6();
}

COLORREF CFilterParamGroup::GetCaptionBandColour(ControlDraw& draw) { return draw.PaletteColor9(); }

int CFilterParamGroup::GetCaptionHeight() {
  // This height drives InnerRect, the height of a collapsed group, the caption's band and the
  // click band for double clicks. For look 2 it grows from 26 to 32 once AddCaptionButton or
  // AddCaptionChild has added something.
  if (!framed_ || text_.empty()) return 0;
  switch (look_) {
    case 0: return 26;
    case 1: return 22;
    case 2: return (caption_ && caption_->GetChildCount() > 0) ? 32 : 26;
    case 4: return 56;
    case 5: return 48;
    default: return 0;
  }
}

const NativeClass* CFilterParamGroup::GetNativeClass() { return &kOwnerDrawStaticClass; }

void CFilterParamGroup::CreateWindows(bool visible) {
  // The native window comes first, so the children's windows are created inside it.
  CreateNativeWindow();
  CGenericContainer::CreateWindows(visible);
  windowsShown_ = true;
  RegisterCollapseBit();
  // Applies expanded_ to the children: a group folded by its bit shows only its caption.
  SetVisible(IsVisible());
  // Captured so that visibility is applied again only when this second registration is what folds
  // the group.
  const bool wasExpanded = expanded_;
  RegisterCollapseBit();
  // The second bit may fold the group after its visibility was applied: the children must hide then too.
  if (wasExpanded && !expanded_) SetVisible(IsVisible());
}

// Non-collapsible groups take no bit. The counter is shared by all groups of one dialog, so bits
// follow the order of registration. With no dialog, or once 31 bits are taken, collapseBit_ stays
// -1 and prCg is neither read nor written. A clear bit never reopens a group; for example, bits
// 0b101 with collapseBit_ 2 test 4 & 5, which is non-zero, so the group folds.
void CFilterParamGroup::RegisterCollapseBit() {
  if (!collapsible_) return;
  if (CGenericDialog* dialog = GetDialog()) {
    int& counter = dialog->CollapseBitCounterRef();
    if (counter < kCollapseBitLimit) collapseBit_ = counter++;
  }
  if (collapseBit_ < 0) return;
  const CSDKValue* preference = CollapsePreference(this);
  const int32_t bits = preference ? preference->GetValue() : 0;
  if (bits & (int32_t{1} << collapseBit_)) expanded_ = false;
}

void CFilterParamGroup::SetVisible(bool visible) {
  CGenericControl::SetVisible(visible);
  // The caption container follows the group's own visibility, while every other child shows only
  // when the group is expanded and visible. Nested groups apply the same rule in turn.
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) {
    if (child == caption_) {
      child->SetVisible(visible);
    } else {
      child->SetVisible(expanded_ && visible);
    }
  }
}

void CFilterParamGroup::Enable(bool enabled) {
  // Children receive the same gated state, so a group that is not allowed to enable keeps its
  // contents disabled too.
  const bool effective = enabled && IsEnableAllowed();
  CGenericControl::Enable(effective);
  EnableChildren(effective);
}

void CFilterParamGroup::DeleteCollapseTimer() {
  // Stop runs before the timer is freed; calling this without a timer does nothing.
  if (collapseTimer_) collapseTimer_->Stop();
  collapseTimer_.reset();
}

void CFilterParamGroup::MarkLayout(bool mark) {
  layoutMark_ = mark;
  // Marks every enclosing group, skipping containers of other types, so that their SetRect does
  // not stop early when their own rectangle is unchanged. Their content still has to be laid out
  // again.
  for (CGenericContainer* ancestor = parent_; ancestor; ancestor = ancestor->GetParent()) {
    if (auto* group = dynamic_cast<CFilterParamGroup*>(ancestor)) group->layoutMark_ = mark;
  }
}

void CFilterParamGroup::SetExpanded(bool expanded) {
  // The first step, because the pending timer may be the caller and is destroyed here.
  DeleteCollapseTimer();
  expanded_ = expanded;
  SetVisible(IsVisible());
  CGenericDialog* dialog = GetDialog();
  MarkLayout(true);
  if (dialog) {
    const RECT client = dialog->GetClientRect();
    // The whole dialog is laid out again at its client size, because the group's height changed.
    dialog->RelayoutContent(client.Width(), client.Height());
  }
  MarkLayout(false);
  if (collapseBit_ >= 0) {
    if (CSDKValue* preference = CollapsePreference(this)) {
      int32_t bits = preference->GetValue();
      const int32_t bit = int32_t{1} << collapseBit_;
      // Expanding clears the group's bit and collapsing sets it; for example, collapseBit_ 3 with
      // bits 0 collapses to 8.
      bits = expanded ? (bits & ~bit) : (bits | bit);
      preference->SetValue(bits);
    }
  }
  // Last, so the dialog sees the new layout and the stored state.
  if (dialog) dialog->OnGroupToggled(this);
}

void CFilterParamGroup::SetExpandedFlag(bool expanded) {
  DeleteCollapseTimer();
  expanded_ = expanded;
  SetVisible(IsVisible());
}

void CFilterParamGroup::ToggleLater() {
  if (collapseTimer_) {
    DeleteCollapseTimer();
  } else {
    collapseTimer_ = std::make_unique<CFilterParamGroupTimer>(this);
    collapseTimer_->Start(kToggleDelayMs);
  }
  // Repaints so that DrawArrow shows the state the pending toggle will reach, or the old state
  // again after a cancel.
  Invalidate(true, false);
}

void CFilterParamGroup::OnLButtonUp(POINT point) {
  if (!collapsible_) return;
  // arrowBox_ comes from the last PaintDecoration, and a paint that drew no arrow leaves it empty.
  if (RectContains(arrowBox_, point)) ToggleLater();
}

void CFilterParamGroup::OnDoubleClick(POINT point) {
  if (!collapsible_) return;
  const RECT paint = GetPaintRect();
  // Any point in the caption band counts, not just the arrow; with a caption height of 0 the band
  // is empty.
  const RECT band{paint.left, paint.top, paint.right, paint.top + GetCaptionHeight()};
  if (RectContains(band, point)) ToggleLater();
}

bool CFilterParamGroup::CollapseOthers(bool recursive) {
  std::vector<CGenericControl*> children;
  // Copies the singly linked siblings into a vector so they can be walked from the last.
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) children.push_back(child);
  // Visits indexes size-1 down to 1 and never index 0, the first child, which holds the caption
  // container when there is one. With 4 children it tries 3, 2, then 1, and stops at the first
  // collapse.
  for (size_t i = children.size(); i-- > 1;) {
    auto* group = dynamic_cast<CFilterParamGroup*>(children[i]);
    if (!group || group->IsKeptOpen()) continue;
    // The recursion goes only one level down, because a child searches its own children without
    // recursive.
    if (recursive && group->CollapseOthers(false)) return true;
    if (group->IsCollapsible() && group->IsExpanded()) {
      group->SetExpanded(false);
      return true;
    }
  }
  return false;
}

// For example, a framed top-down column with frameInset_ 5, farInset_ -1 and look 0 with text
// turns (0,0,200,100) into left 5, right 195 and top 26. The bottom is left alone; GetLayoutHeight
// adds the far inset below instead.
RECT CFilterParamGroup::InnerRect(const RECT& rect) {
  RECT inner = rect;
  // The lead offset comes before the first child, at whichever end the stack starts.
  switch (direction_) {
    case kLayoutDown: inner.top += leadOffset_; break;
    case kLayoutUp: inner.bottom -= leadOffset_; break;
    case kLayoutRight: inner.left += leadOffset_; break;
    case kLayoutLeft: inner.right -= leadOffset_; break;
    default: break;
  }
  if (framed_ || contentInset_) {
    if (IsColumn(direction_)) {
      inner.left += frameInset_;
      inner.right -= frameInset_;
      // A column packed at the bottom keeps below it the room a top-down column leaves there.
      if (direction_ == kLayoutUp) inner.bottom -= FarInset();
    } else if (IsRow(direction_)) {
      inner.top += frameInset_;
      inner.bottom -= FarInset();
    }
  }
  inner.top += GetCaptionHeight();
  return inner;
}

void CFilterParamGroup::LayoutContent(const RECT& inner, RECT* bounds) {
  // Locking keeps the caption container out of the stack of children; SetRect unlocks it
  // afterwards to place it over the band.
  if (caption_) caption_->SetLayoutLocked(true);
  LayoutChildren(&inner, direction_, spacing_, bounds, nullptr, false);
  if (caption_) caption_->SetLayoutLocked(false);
}

void CFilterParamGroup::SetRect(const RECT& rect) {
  CGenericDialog* dialog = GetDialog();
  const bool root = dialog && dialog->GetRootGroup() == this;
  // Unchanged rectangles are skipped, except for the dialog's root group and groups marked by
  // MarkLayout during a toggle.
  if (!root && rect == rect_ && !layoutMark_) return;
  CGenericControl::SetRect(rect);
  LayoutContent(InnerRect(rect), nullptr);
  if (caption_) {
    RECT band{rect.left, rect.top, rect.right, rect.top + GetCaptionHeight()};
    // Look 0 insets the band by 1 pixel at the top and bottom and 2 at the right, and look 2 by 3
    // at the top, 1 at the right and 4 at the bottom. For example, look 2 at top 0 with height 32
    // gives a band from 3 to 28.
    if (look_ == 0) band = RECT{band.left, band.top + 1, band.right - 2, band.bottom - 1};
    if (look_ == 2) band = RECT{band.left, band.top + 3, band.right - 1, band.bottom - 4};
    caption_->UnlockLayout();
    caption_->SetRect(band);
    caption_->Invalidate(false, false);
  }
  Invalidate(false, false);
}

int CFilterParamGroup::GetLayoutHeight() {
  // A collapsed group is only as tall as its caption, which is 0 without a caption text.
  if (!expanded_) return GetCaptionHeight();
  if (height_ > 0) return height_;
  if (IsColumn(direction_)) {
    RECT bounds;
    // Measures by laying the children out at the current rectangle, so their positions are updated
    // as a side effect.
    LayoutContent(InnerRect(rect_), &bounds);
    const int content = bounds.bottom >= bounds.top ? bounds.bottom - bounds.top : 0;
    // For example, 60 pixels of content, caption 26, lead 0 and a far inset of 5 give 91.
    return GetCaptionHeight() + content + leadOffset_ + ((framed_ || contentInset_) ? FarInset() : 0);
  }
  if (IsRow(direction_)) {
    int tallest = GetCaptionHeight();
    for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) {
      // Rows ignore the caption height unless it exceeds every child, and the caption container is
      // not skipped here.
      tallest = std::max(tallest, child->GetLayoutHeight() + 2 * child->GetMargin());
    }
    return tallest;
  }
  if (direction_ == kLayoutOverlay) return GetCaptionHeight() + LargestChild(false);
  return height_;
}

int CFilterParamGroup::LargestChild(bool widths) {
  int largest = 0;
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) {
    if (child == caption_) continue;
    const int size = widths ? child->GetLayoutWidth() : child->GetLayoutHeight();
    largest = std::max(largest, size + 2 * child->GetMargin());
  }
  return largest;
}

int CFilterParamGroup::GetLayoutWidth() {
  if (width_ > 0) return width_;
  if (IsRow(direction_)) {
    RECT bounds;
    LayoutContent(InnerRect(rect_), &bounds);
    const int content = bounds.right >= bounds.left ? bounds.right - bounds.left : 0;
    // Only one frame inset is added across, while InnerRect insets rows only at the top and
    // bottom.
    return content + leadOffset_ + ((framed_ || contentInset_) ? frameInset_ : 0);
  }
  if (direction_ == kLayoutOverlay) return LargestChild(true);
  if (IsColumn(direction_)) {
    int widest = 0;
    for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) {
      widest = std::max(widest, child->GetLayoutWidth() + 2 * child->GetMargin());
    }
    // A framed column adds spacing_ once to its widest child with margins.
    return widest + ((framed_ || contentInset_) ? spacing_ : 0);
  }
  return width_;
}

COLORREF CFilterParamGroup::GetBackgroundColor(ControlDraw& draw) {
  COLORREF color = GetCaptionColour(draw);
  // An unframed group takes its parent's background, as the caption strip does.
  if (!framed_ && parent_) color = parent_->GetBackgroundColor(draw);
  if (look_ == 0 || look_ == 5) return color;
  CGenericDialog* dialog = GetDialog();
  // Other looks take the parent's colour only when nested below the root group. Only looks outside
  // 1, 2 and 4 keep it, because those three return palette colours.
  if (parent_ && parent_ != dialog && !(dialog && parent_ == dialog->GetRootGroup())) {
    color = parent_->GetBackgroundColor(draw);
  }
  switch (look_) {
    case 1: return draw.PaletteColor8();
    case 2:
    case 4: return draw.PaletteColor7();
    default: return color;
  }
}

void CFilterParamGroup::Paint(ControlDraw& draw) {
  if (IsVisible()) PaintDecoration(draw);
}

void CFilterParamGroup::DrawArrow(ControlDraw& draw, const RECT& box, COLORREF color) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  // A pending toggle already shows the state it will reach.
  const bool showExpanded = collapseTimer_ ? !expanded_ : expanded_;
  POINT points[4];
  // Expanded gives a down-pointing triangle 10 pixels wide; collapsed gives a right-pointing one
  // 10 pixels tall, both centred in the box.
  if (showExpanded) {
    points[0] = POINT{cx - 5, cy - 2};
    points[1] = POINT{cx + 5, cy - 2};
    points[2] = POINT{cx, cy + 3};
  } else {
    points[0] = POINT{cx - 2, cy - 5};
    points[1] = POINT{cx - 2, cy + 5};
    points[2] = POINT{cx + 3, cy};
  }
  // Closes the outline for the polyline; the fill needs only the three corners.
  points[3] = points[0];
  draw.FillPolygon(points, 3, color);
  draw.DrawPolyline(points, 4, color);
}

void CFilterParamGroup::PaintDecoration(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT w = GetPaintRect();
  const int h = GetCaptionHeight();
  const COLORREF background = GetBackgroundColor(draw);
  const COLORREF textColor = IsEnabled() ? draw.ForegroundColor() : draw.PaletteColor3();
  const int alignment = GetStyleValue();
  const bool hasText = !text_.empty();
  // Cleared on each paint, so a look that draws no arrow also makes clicks on the old arrow
  // position miss.
  arrowBox_ = RECT{};
  // The arrow box at the band's left (of the given width) and the text after it, or 10 pixels in.
  auto captionText = [&](const RECT& band, int boxWidth, int fontKind, bool upper) {
    // A look without a caption band (look 3, or an unframed group) has nowhere to put arrow and text.
    if (band.Height() <= 0) return;
    RECT textRect = band;
    if (collapsible_) {
      arrowBox_ = RECT{band.left, band.top, band.left + boxWidth, band.bottom};
      DrawArrow(draw, arrowBox_, textColor);
      textRect.left = arrowBox_.right;
    } else {
      textRect.left += 10;
    }
    // Upper case applies only to looks 4 and 5, as the calls below pass it.
    const std::u16string text = upper ? vl::text::AsciiUpper(text_) : text_;
    draw.DrawTextInRect(text, fontKind, textRect, textColor, alignment, false);
  };
  switch (look_) {
    case 0:
    case 3:
      if (hasText) {
        draw.DrawRect(w, draw.Darken(draw.PaletteColor9()));
        draw.FillRectColor(RECT{w.left, w.top, w.right - 1, w.bottom - 1}, background);
        draw.FillRectColor(RECT{w.left, w.top, w.right, w.top + 1},
                           draw.Blend(draw.PaletteColor9(), draw.Lighten(draw.PaletteColor9()), 0.5f));
        // The band ends one pixel higher when the group is collapsed.
        const RECT band{w.left, w.top + 1, w.right, w.top + h - (expanded_ ? 0 : 1)};
        draw.FillRectColor(band, draw.PaletteColor9());
        // The arrow box is square: as wide as the band is tall.
        captionText(band, band.Height(), GetFontKind(), false);
      } else {
        draw.FillRectColor(w, background);
        if (look_ == 3 && captionRule_) draw.DrawRect(w, draw.ColorFallback());
      }
      break;
    case 1:
      draw.FillRectColor(w, background);
      if (hasText) {
        const RECT band{w.left, w.top, w.right, w.top + h};
        draw.FillRectColor(band, parent_ ? parent_->GetBackgroundColor(draw) : GetCaptionColour(draw));
        captionText(band, band.Height(), GetFontKind(), false);
      }
      if (expanded_) {
        RECT frame = w;
        draw.DrawDoubleFrame(frame, true, false, GetCaptionColour(draw));
      }
      break;
    case 2:
    case 4: {
      draw.FillRectColor(w, background);
      const bool upper = look_ == 4;
      RECT band{w.left + 10, w.top + 1, w.right, w.top + h};
      if (hasText) captionText(band, band.Height(), 4, upper);
      // Look 2 always draws the etched lines; look 4 draws them only with captionRule_.
      const bool etched = look_ == 2 || captionRule_;
      if (etched) {
        if (expanded_) draw.DrawRect(RECT{w.left, w.top, w.right - 1, band.bottom}, draw.Darken(background));
        draw.DrawRect(RECT{w.left + 1, w.top + 1, w.right, band.bottom + 1}, draw.Lighten(background));
      }
      if (framed_ && (look_ == 2 || captionRule_)) {
        draw.DrawRect(w, draw.Darken(draw.Darken(draw.PaletteColor10())));
      }
      break;
    }
    case 5: {
      draw.FillRectColor(w, background);
      const RECT band{w.left, w.top, w.right, w.top + h};
      // The caption container follows the group's look 5 into its default case, so this matches
      // the background unless the caption was given a look of its own.
      draw.FillRectColor(band, caption_ ? caption_->GetBackgroundColor(draw) : background);
      // The arrow box is half the band's height wide.
      if (hasText) captionText(band, band.Height() / 2, GetFontKind(), true);
      if (collapsible_ && expanded_) draw.DrawRect(w, draw.PaletteColor10());
      break;
    }
    default:
      draw.FillRectColor(w, background);
      break;
  }
  draw.EndBuffer();
}
