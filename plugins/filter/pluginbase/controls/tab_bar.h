// CTabBar: a row of tabs drawn by the toolkit, each a CTabStrip; selecting a tab shows that tab's page (a
// parameter group) and hides the others. The pages live in one content group that the bar places in its parent
// directly after itself. Tabs may carry a small close button (CTabCloseButton), shown on every tab when they all
// fit and otherwise only on the selected one. The bar has an owner-drawn window of its own, so that it paints
// itself and shows a tooltip per tab.
#pragma once

#include <cstdint>
#include <string>

#include "controls/generic_container.h"
#include "controls/push_button.h"

class CFilterParamGroup;
class CTabBar;
class CTabStrip;
class WinControlDC;

class CTabCloseButton : public CPushButton {
 public:
  CTabCloseButton(CTabBar* bar, CTabStrip* tab);

  // The bar's enabled state; the button's own hot and pressed flags.
  bool IsEnabled() override;
  bool IsHot() override { return hot_; }
  bool IsPressed() override { return pressed_; }
  // A click asks for the tab to close.
  void OnClick(POINT point) override;
  // A 5 x 5 cross, moved by a pixel while pressed, framed while hot.
  void PaintImage(ControlDraw& draw, const RECT& rect) override;

  CTabStrip* GetTab() const { return tab_; }
  bool GetPressedFlag() const { return pressed_; }
  void SetPressedFlag(bool pressed) { pressed_ = pressed; }
  bool GetHotFlag() const { return hot_; }
  void SetHotFlag(bool hot) { hot_ = hot; }
  bool GetCloseRequested() const { return closeRequested_; }
  void SetCloseRequested(bool requested) { closeRequested_ = requested; }

 private:
  CTabBar* bar_;
  CTabStrip* tab_;
  bool pressed_ = false;
  bool hot_ = false;
  bool closeRequested_ = false;
};

class CTabStrip : public CGenericControl {
 public:
  CTabStrip(CTabBar* bar, const char16_t* text, void* userData);

  // The tab itself does not change: these reach its page only.
  void SetVisible(bool visible) override;
  void Enable(bool enabled) override;
  void DestroyNativeWindow() override;

  void* GetUserData() const { return userData_; }
  CFilterParamGroup* GetPage() const { return page_; }
  void SetPage(CFilterParamGroup* page) { page_ = page; }
  CTabCloseButton& CloseButton() { return closeButton_; }
  // Whether the last paint showed the tab's close button.
  bool IsCloseShown() const { return closeShown_; }
  void SetCloseShown(bool shown) { closeShown_ = shown; }

 private:
  void* userData_;
  CFilterParamGroup* page_ = nullptr;
  CTabCloseButton closeButton_;
  bool closeShown_ = false;
};

class CTabBar : public CGenericContainer {
 public:
  explicit CTabBar(CGenericContainer* parent);

  virtual bool IsClosable() { return closable_; }
  virtual bool& ClosableRef() { return closable_; }
  virtual void SetClosable(bool closable) { closable_ = closable; }
  virtual bool HasTopLine() { return topLine_; }
  virtual bool& TopLineRef() { return topLine_; }
  virtual void SetTopLine(bool topLine) { topLine_ = topLine; }
  virtual CFilterParamGroup* GetContentGroup() { return contentGroup_; }
  virtual void SetContentGroup(CFilterParamGroup* group) { contentGroup_ = group; }
  // Nothing here: a bar that closes tabs does it in its own class.
  virtual void OnCloseTab(int index) { (void)index; }
  virtual void DrawTab(ControlDraw& draw, CTabStrip* tab, const std::u16string& text, const RECT& rect, bool selected,
                       int index);
  // The content group, made in the bar's parent (after the bar) when there is none; null without a parent.
  virtual CFilterParamGroup* EnsureContentGroup();
  virtual void SetContentHeight(int height);
  // A new last tab; with a page, an unframed group in the content group becomes its page. Null when refused.
  virtual CTabStrip* AddTab(const char16_t* text, void* userData, const char16_t* tooltip, bool withPage);
  // False for an index outside the tabs; otherwise shows only that tab's page.
  virtual bool SelectTab(int index);
  // The tab's user data (wantData) or its text; null for an index outside the tabs.
  virtual const void* GetTabText(int index, bool wantData);
  virtual int GetSelectedIndex() { return selected_; }
  virtual void SetSelectedIndex(int index) { selected_ = index; }

  const NativeClass* GetNativeClass() override;
  bool IsHitTestable() override { return true; }
  void CreateWindows(bool visible) override;
  void SetVisible(bool visible) override;
  const std::u16string& GetTooltip(POINT point) override;
  void Paint(ControlDraw& draw) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnMouseMove(POINT point) override;
  void OnMouseDrag(POINT point) override;
  void OnMouseLeave() override;
  void ShowContextMenu(POINT point) override;

  int GetTabCount() { return GetChildCount(); }
  CTabStrip* GetTab(int index);
  bool GetSelectionChanged() const { return selectionChanged_; }
  int GetFirstTabOffset() const { return firstTabOffset_; }
  int GetTabHeight() const { return tabHeight_; }
  void SetTabHeight(int height) { tabHeight_ = height; }
  int GetContentHeight() const { return contentHeight_; }
  // Places the tabs in the bar's client rectangle as a paint does (their rectangles and close buttons).
  void PlaceTabs(WinControlDC& draw);

 private:
  void Press(POINT point);
  CTabStrip* TabWithCloseButtonAt(POINT point);
  int TabIndexAt(POINT point);
  // Clears every tab's pressed and hot flags; true when one was set.
  bool ClearCloseFlags();
  // Gives each placed tab its own area of the dialog's tooltip, so the tip changes from tab to tab.
  void RegisterTabTooltips();

  bool closable_ = false;
  bool topLine_ = true;
  CFilterParamGroup* contentGroup_ = nullptr;
  int32_t selected_ = 0;
  bool selectionChanged_ = false;
  int32_t firstTabOffset_ = 6;
  int32_t tabHeight_ = 32;
  int32_t contentHeight_ = 0;
  int tooltipTabs_ = 0;  // tab areas given to the tooltip
};
