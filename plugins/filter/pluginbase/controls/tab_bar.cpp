// The tab bar: tabs and their pages, placing and drawing the tabs, close buttons and the mouse.
#include "controls/tab_bar.h"

#include <algorithm>
#include <vector>

#include "controls/control_draw.h"
#include "controls/dpi_units.h"
#include "controls/filter_param_group.h"
#include "controls/generic_dialog.h"
#include "controls/native_window.h"
#include "controls/win_control_dc.h"
#include "platform/ui/tooltip.h"

namespace {

// Width added to a tab that shows its close button, and reserved at the right of its text for that
// button.
constexpr int kCloseButtonWidth = 15;
constexpr int kTabGap = 3;

}  // namespace

CTabCloseButton::CTabCloseButton(CTabBar* bar, CTabStrip* tab) : CPushButton(bar, u""), bar_(bar), tab_(tab) {
  // Painted by the bar inside its tab: no window of its own.
  SetWantsNativeWindow(false);
}

// The close button has no enabled state of its own and follows the bar.
bool CTabCloseButton::IsEnabled() { return bar_->IsEnabled(); }

// Only records the request. CTabBar::OnLButtonUp reads it, clears it and closes the tab.
void CTabCloseButton::OnClick(POINT) { closeRequested_ = true; }

void CTabCloseButton::PaintImage(ControlDraw& draw, const RECT& rect) {
  RECT box = rect;
  if (pressed_) box = box.Offset(1, 1);
  const COLORREF color = IsEnabled() ? draw.ForegroundColor() : draw.PaletteColor3();
  const int x0 = box.left + (box.Width() - 5) / 2;
  const int y0 = box.top + (box.Height() - 5) / 2 - 1;
  draw.DrawLine(POINT{x0, y0}, POINT{x0 + 5, y0 + 5}, color);
  draw.DrawLine(POINT{x0 + 5, y0}, POINT{x0, y0 + 5}, color);
  if (hot_) draw.DrawRect(RECT{x0 - 3, y0 - 3, x0 + 9, y0 + 9}, color);
}

CTabStrip::CTabStrip(CTabBar* bar, const char16_t* text, void* userData)
    : CGenericControl(bar, text), userData_(userData), closeButton_(bar, this) {}

// The bar paints the tab itself, so showing, enabling and destroying a tab only reach its page. A
// tab without a page ignores them.
void CTabStrip::SetVisible(bool visible) {
  if (page_) page_->SetVisible(visible);
}

void CTabStrip::Enable(bool enabled) {
  if (page_) page_->Enable(enabled);
}

void CTabStrip::DestroyNativeWindow() {
  if (page_) page_->DestroyNativeWindow();
}

CTabBar::CTabBar(CGenericContainer* parent) : CGenericContainer(parent, nullptr) { SetHeight(35); }

CTabBar* CGenericContainer::AddTabBar() {
  return static_cast<CTabBar*>(AddChild(new CTabBar(this)));
}

const NativeClass* CTabBar::GetNativeClass() { return &kOwnerDrawButtonClass; }

// Tabs are the bar's children in order. An index out of range, -1 included, gives null, which
// SelectTab, GetTooltip and Paint rely on.
CTabStrip* CTabBar::GetTab(int index) {
  if (index < 0 || index >= GetTabCount()) return nullptr;
  return static_cast<CTabStrip*>(GetChildAt(index));
}

// Created once, for the first tab that wants a page: a frameless group without margin that holds
// every page and sits in the bar's parent. Without a parent there is none, and AddTab then adds
// the tab without a page.
CFilterParamGroup* CTabBar::EnsureContentGroup() {
  if (contentGroup_) return contentGroup_;
  CGenericContainer* parent = GetParent();
  if (!parent) return nullptr;
  auto* group = new CFilterParamGroup(parent, u"");
  group->SetMargin(0);
  group->SetFramed(false);
  group->SetHeight(contentHeight_);
  // Directly after the bar among the parent's children.
  CGenericControl* added = GetNextSibling() ? parent->InsertChild(GetNextSibling(), group) : parent->AddChild(group);
  contentGroup_ = static_cast<CFilterParamGroup*>(added);
  return contentGroup_;
}

void CTabBar::SetContentHeight(int height) {
  contentHeight_ = height;
  if (contentGroup_) contentGroup_->SetHeight(height);
}

CTabStrip* CTabBar::AddTab(const char16_t* text, void* userData, const char16_t* tooltip, bool withPage) {
  auto* tab = new CTabStrip(this, text, userData);
  tab->SetTooltip(tooltip);
  CFilterParamGroup* page = nullptr;
  if (withPage && EnsureContentGroup()) {
    page = contentGroup_->AddGroup(u"");
    if (page) {
      page->SetFramed(false);
      page->SetHAlign(kAlignFillOffsets);
      page->SetVAlign(kAlignNear);
      page->SetMargin(0);
      tab->SetPage(page);
    }
  }
  // The page just added is the content group's last child, which is why the last child is deleted.
  // The caller gets null.
  if (!AppendChild(tab)) {
    // A page without its tab would show for good: it goes with the refused tab.
    if (page) contentGroup_->DeleteChild(contentGroup_->GetChildCount() - 1);
    delete tab;
    return nullptr;
  }
  return tab;
}

bool CTabBar::SelectTab(int index) {
  const int count = GetTabCount();
  if (index < 0 || index >= count) return false;
  // Every page is hidden before the chosen one is shown, and a bad index changes nothing.
  // selectionChanged_ stays set until the next Paint.
  for (int i = 0; i < count; ++i) GetTab(i)->SetVisible(false);
  selected_ = index;
  CTabStrip* tab = GetTab(index);
  tab->SetVisible(true);
  if (tab->GetPage()) tab->GetPage()->Invalidate(false, false);
  selectionChanged_ = true;
  return true;
}

const void* CTabBar::GetTabText(int index, bool wantData) {
  CTabStrip* tab = GetTab(index);
  if (!tab) return nullptr;
  // Returns either the tab's user data or a pointer into its text, which stays valid only as long
  // as that string does. A bad index gives null.
  if (wantData) return tab->GetUserData();
  return tab->GetText().c_str();
}

void CTabBar::CreateWindows(bool visible) {
  // Children are created first, then the bar's own window. SetRect with the stored rectangle runs
  // last, once the window exists.
  CGenericContainer::CreateWindows(visible);
  // The window becomes a tool of the dialog's tooltip only with a tooltip of its own: a bar without one starts
  // with its first tab's, and the mouse then switches it tab by tab.
  for (int i = 0; i < GetTabCount() && tooltip_.empty(); ++i) tooltip_ = GetTab(i)->GetTooltip(POINT{0, 0});
  CreateNativeWindow();
  if (visible) Refresh();
  SetRect(rect_);
}

void CTabBar::SetVisible(bool visible) {
  CGenericControl::SetVisible(visible);
  const int count = GetTabCount();
  // Hiding the bar hides every page. Showing it shows the selected page and leaves the other pages
  // as they are.
  for (int i = 0; i < count; ++i) {
    if (!visible) GetTab(i)->SetVisible(false);
  }
  if (visible) {
    if (CTabStrip* selected = GetTab(selected_)) selected->SetVisible(true);
  }
}

const std::u16string& CTabBar::GetTooltip(POINT point) {
  if (CTabStrip* tab = GetTab(TabIndexAt(point))) return tab->GetTooltip(point);
  return CGenericControl::GetTooltip(point);
}

void CTabBar::PlaceTabs(WinControlDC& draw) {
  const RECT r = GetPaintRect();
  const int count = GetTabCount();
  std::vector<int> widths(static_cast<size_t>(count));
  std::vector<int> heights(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int width = 0, height = 0;
    draw.MeasureText(GetTab(i)->GetText(), fontKind_, width, height, false);
    widths[static_cast<size_t>(i)] = width;
    heights[static_cast<size_t>(i)] = height;
  }
  // A tab is tabHeight_ high, or its text height plus 6 when tabHeight_ is 0.
  auto tabHeightOf = [&](int i) { return tabHeight_ != 0 ? tabHeight_ : heights[static_cast<size_t>(i)] + 6; };
  // Close buttons appear only on a closable bar with two or more tabs. If the tabs fit with their
  // buttons, counting the first tab's offset plus text + d / 2 + 17 per tab, every tab shows one;
  // otherwise only the selected tab does.
  const bool closeButtons = closable_ && count >= 2;
  bool fit = false;
  if (closeButtons) {
    int need = firstTabOffset_;
    for (int i = 0; i < count; ++i) need += widths[static_cast<size_t>(i)] + tabHeightOf(i) / 2 + 17;
    fit = r.Width() >= need;
  }
  int x = r.left + firstTabOffset_;
  for (int i = 0; i < count; ++i) {
    CTabStrip* tab = GetTab(i);
    const int d = tabHeightOf(i);
    const bool shown = closeButtons && (fit || i == selected_);
    // For example, a 40 × 14 text on a bar that isn't closable gives d = 20, so the tab is 40 + 2
    // + 10 = 52 wide and 18 high, set on the bar's bottom edge, and the next tab starts 55 pixels
    // to the right.
    const int width = widths[static_cast<size_t>(i)] + (closable_ ? 0 : 2) + d / 2 + (shown ? kCloseButtonWidth : 0);
    const int top = r.bottom - (d - 2);
    tab->SetRect(RECT{x, top, x + width, top + d - 2});
    tab->SetCloseShown(shown);
    x += width + kTabGap;
  }
  RegisterTabTooltips();
}

// Keeps one tool per tab, with id index + 1 and the tab's rectangle in device pixels, and deletes
// tools left over from a larger earlier count. Without a dialog, a window of the bar or a live
// tooltip window, nothing is sent and the remembered count stays as it was.
void CTabBar::RegisterTabTooltips() {
  CGenericDialog* dialog = GetDialog();
  if (!dialog || !HasNativeWindow()) return;
  const HWND tooltipWindow = dialog->GetTooltipHwnd();
  if (!vl::ui::IsWindow(tooltipWindow)) return;
  const int count = GetTabCount();
  for (int i = 0; i < std::max(count, tooltipTabs_); ++i) {
    vl::ui::ToolInfo tool;
    tool.size = 72;
    tool.owner = GetHwnd();
    tool.id = static_cast<uintptr_t>(i + 1);
    if (i >= count) {
      vl::ui::SendMessage(tooltipWindow, vl::ui::TTM_DELTOOLW, 0, reinterpret_cast<intptr_t>(&tool));
      continue;
    }
    CTabStrip* tab = GetTab(i);
    tool.rect = RectToDevice(tab->GetRect(), GetDpiScale());
    // The text is held in a local so that the pointer stored in the tool stays valid through the
    // send.
    const std::u16string text = tab->GetTooltip(POINT{tab->GetRect().left, tab->GetRect().top});
    tool.text = text.c_str();
    vl::ui::SendMessage(tooltipWindow, vl::ui::TTM_ADDTOOLW, 0, reinterpret_cast<intptr_t>(&tool));
  }
  tooltipTabs_ = count;
}

void CTabBar::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT r = GetPaintRect();
  draw.SetClipRect(r);
  draw.FillRectColor(RECT{r.left, r.top, r.right, r.bottom - 1}, draw.PaletteColor5());
  if (topLine_) draw.DrawLine(POINT{r.left, r.top}, POINT{r.right, r.top}, draw.Darken(draw.PaletteColor5()));
  const int count = GetTabCount();
  if (count > 0) {
    // Tabs are placed again only with a WinControlDC, whose MeasureText PlaceTabs needs; otherwise
    // the last placement is kept.
    if (auto* context = dynamic_cast<WinControlDC*>(&draw)) PlaceTabs(*context);
    selectionChanged_ = false;
    // Tabs are drawn from last to first, so each one overlaps its right neighbour. The two base
    // lines come next, and the selected tab is drawn again on top of them.
    for (int i = count - 1; i >= 0; --i) {
      CTabStrip* tab = GetTab(i);
      DrawTab(draw, tab, tab->GetText(), tab->GetRect(), i == selected_, i);
    }
    draw.DrawLine(POINT{r.left, r.bottom - 1}, POINT{r.right, r.bottom - 1}, draw.PaletteColor10());
    if (IsEnabled()) draw.DrawLine(POINT{r.left, r.bottom - 2}, POINT{r.right, r.bottom - 2}, draw.PaletteColor9());
    if (CTabStrip* selected = GetTab(selected_)) {
      DrawTab(draw, selected, selected->GetText(), selected->GetRect(), true, selected_);
    }
  }
  draw.EndBuffer();
}

void CTabBar::DrawTab(ControlDraw& draw, CTabStrip* tab, const std::u16string& text, const RECT& t, bool selected,
                      int) {
  const COLORREF background = parent_ ? parent_->GetBackgroundColor(draw) : draw.BackgroundColor();
  draw.FillRectColor(t, background);
  const bool enabled = IsEnabled();
  // The outline is a polyline up the left side, along the top with cut corners and down the right
  // side, open at the bottom. out pushes it outward, so a selected, enabled tab gets a second
  // outline one pixel outside the first.
  auto outline = [&](int out, COLORREF color) {
    const POINT points[] = {{t.left - out, t.bottom - 1 - out}, {t.left - out, t.top - out},
                            {t.left + 1 - out, t.top - 1 - out}, {t.right - 1 + out, t.top - 1 - out},
                            {t.right + out, t.top - out},         {t.right + out, t.bottom - 1 - out}};
    for (int i = 0; i < 5; ++i) draw.DrawLine(points[i], points[i + 1], color);
  };
  outline(0, selected ? draw.PaletteColor10() : draw.PaletteColor9());
  if (selected && enabled) outline(1, draw.PaletteColor9());
  // Text is inset 5 pixels on a closable bar and 2 otherwise, and it stops short of the close
  // button. A selected, enabled tab shifts its text up and left by one.
  RECT textRect{t.left + (closable_ ? 5 : 2), t.top + 1, t.right - (tab->IsCloseShown() ? kCloseButtonWidth : 0),
                t.bottom};
  if (selected && enabled) textRect = textRect.Offset(-1, -1);
  draw.DrawTextInRect(text, fontKind_, textRect, enabled ? draw.ForegroundColor() : draw.PaletteColor3(), 1, false);
  if (tab->IsCloseShown()) {
    const RECT buttonRect{textRect.right, textRect.top, textRect.right + kCloseButtonWidth, textRect.bottom};
    // The close button's rectangle is set here, while painting, so the hit tests below use its
    // place from the last paint.
    tab->CloseButton().SetRect(buttonRect);
    tab->CloseButton().PaintImage(draw, buttonRect);
  }
}

CTabStrip* CTabBar::TabWithCloseButtonAt(POINT point) {
  if (!closable_) return nullptr;
  for (int i = 0; i < GetTabCount(); ++i) {
    CTabStrip* tab = GetTab(i);
    if (tab->IsCloseShown() && RectContains(tab->CloseButton().GetRect(), point)) return tab;
  }
  return nullptr;
}

int CTabBar::TabIndexAt(POINT point) {
  for (int i = 0; i < GetTabCount(); ++i) {
    if (RectContains(GetTab(i)->GetRect(), point)) return i;
  }
  return -1;
}

bool CTabBar::ClearCloseFlags() {
  bool wasSet = false;
  for (int i = 0; i < GetTabCount(); ++i) {
    CTabCloseButton& button = GetTab(i)->CloseButton();
    // Flags are cleared on every tab, even after one was found set. The result tells the caller
    // whether a repaint is needed.
    wasSet = wasSet || button.GetPressedFlag() || button.GetHotFlag();
    button.SetPressedFlag(false);
    button.SetHotFlag(false);
  }
  return wasSet;
}

// A press on a shown close button only presses that button. Anywhere else the press selects the
// tab under the point; when that succeeds, even for the tab already selected, the dialog's content
// is laid out again for its client size and redrawn.
void CTabBar::Press(POINT point) {
  SetFocus();
  if (CTabStrip* tab = TabWithCloseButtonAt(point)) {
    tab->CloseButton().SetPressedFlag(true);
    tab->CloseButton().OnLButtonDown(point);
    Invalidate(true, false);
    return;
  }
  if (SelectTab(TabIndexAt(point))) {
    Invalidate(true, false);
    if (CGenericDialog* dialog = GetDialog()) {
      const RECT client = dialog->GetClientRect();
      dialog->RelayoutContent(client.Width(), client.Height());
      dialog->OnResizeRedraw();
    }
  }
}

void CTabBar::OnLButtonDown(POINT point) { Press(point); }

void CTabBar::ShowContextMenu(POINT point) {
  // A right-click first acts like a press, so the tab under it is selected before the menu opens.
  Press(point);
  CGenericControl::ShowContextMenu(point);
}

// Over a shown close button the move only makes that button hot. Elsewhere it clears the hot and
// pressed flags, repainting if any was set, and takes the tooltip of whatever is under the mouse
// when it differs from the current one.
void CTabBar::OnMouseMove(POINT point) {
  if (CTabStrip* tab = TabWithCloseButtonAt(point)) {
    tab->CloseButton().SetHotFlag(true);
    tab->CloseButton().OnMouseMove(point);
    Invalidate(true, false);
    return;
  }
  if (ClearCloseFlags()) Invalidate(true, false);
  const std::u16string& text = GetTooltip(point);
  if (text != tooltip_) SetTooltip(std::u16string(text).c_str());
}

void CTabBar::OnMouseDrag(POINT point) { OnMouseMove(point); }

// A tab closes only when the release is over a close button whose pressed flag is set, and
// OnCloseTab gets that tab's current index. Any other release just clears the flags.
void CTabBar::OnLButtonUp(POINT point) {
  CTabStrip* tab = TabWithCloseButtonAt(point);
  if (tab && tab->CloseButton().GetPressedFlag()) {
    CTabCloseButton& button = tab->CloseButton();
    button.SetPressedFlag(false);
    button.OnLButtonUp(point);
    Invalidate(true, false);
    if (button.GetCloseRequested()) {
      button.SetCloseRequested(false);
      for (int i = 0; i < GetTabCount(); ++i) {
        if (GetTab(i) == tab) {
          OnCloseTab(i);
          break;
        }
      }
      Invalidate(true, false);
    }
    return;
  }
  if (ClearCloseFlags()) Invalidate(true, false);
}

void CTabBar::OnMouseLeave() {
  if (ClearCloseFlags()) Invalidate(true, false);
}
