// CGenericContainer: a control that lays out its children and passes state changes (visibility, enabling,
// invalidation, window creation) on to them. Containers have no native window of their own.
#pragma once

#include <vector>

#include "app/values/four_char_code.h"
#include "controls/generic_control.h"

class CBlankControl;
class COKButton;
class CCancelButton;
class CCopyToClipboardButton;
class CFilterLabel;
class CFilterSlider;
class CPushButton;
class CSDKValueList;
class CStaticBox;
class CTabBar;

// Layout directions of LayoutChildren.
inline constexpr int kLayoutDown = 0;
inline constexpr int kLayoutRight = 1;
inline constexpr int kLayoutOverlay = 2;
inline constexpr int kLayoutUp = 3;
inline constexpr int kLayoutLeft = 4;
// Alignment on one axis: fill less the margin, near side, far side, centred, fill between the extra offsets,
// and "this axis is not laid out".
inline constexpr int kAlignFill = 0;
inline constexpr int kAlignNear = 1;
inline constexpr int kAlignFar = 2;
inline constexpr int kAlignCentre = 3;
inline constexpr int kAlignFillOffsets = 4;
inline constexpr int kAlignSkip = 99;

class CGenericContainer : public CGenericControl {
 public:
  explicit CGenericContainer(CGenericContainer* parent = nullptr, const char16_t* text = nullptr);

  void UnlockLayout() override;
  void CreateWindows(bool visible) override;
  void Refresh() override;
  void RefreshIfValueBound() override;
  void SetVisible(bool visible) override;
  void RestoreVisibility() override;
  void Enable(bool enabled) override;
  void SetShown(bool shown) override;
  void Invalidate(bool updateNow, bool erase) override;
  void NotifyDescendants(bool flag) override;

  virtual CGenericControl* GetCapturedControl();
  virtual void SetCapturedControl(CGenericControl* control);
  // Places the children in `area` (null: the client rectangle, which starts at (0, 0)) stacked in `direction`
  // with `spacing` after each placed child. With `bounds` nothing moves: the union of the rectangles that would be
  // assigned is returned there, from (32767, 32767, -32767, -32767). With `subset` only the listed children are
  // laid out; `reverse` visits them in the opposite order.
  virtual void LayoutChildren(const RECT* area, int direction, int spacing, RECT* bounds,
                              const std::vector<CGenericControl*>* subset, bool reverse);
  virtual void EnableChildren(bool enabled);

  // An OK or Cancel push button with this container as parent, added as a child; null when refused.
  COKButton* AddOkButton(const char16_t* text);
  CCancelButton* AddCancelButton(const char16_t* text);
  // A label, a copy button and a tab bar with this container as parent, added as the last child; null when
  // refused.
  CFilterLabel* AddFilterLabel(const char16_t* text);
  CCopyToClipboardButton* AddCopyToClipboardButton(const char16_t* text);
  CTabBar* AddTabBar();
  // A push button and a static box (whose text is its tooltip) with this container as parent, added as the last
  // child; null when refused.
  CPushButton* AddPushButton(const char16_t* text);
  CStaticBox* AddStaticBox(const char16_t* text);
  // An empty control of size x size, added as the last child; null when refused.
  CBlankControl* AddSpacer(int size);
  // A slider bound to the value with that code in `values`, labelled with `text` or, when null, the value's name;
  // signed when the value's minimum is below 0, with a "%" label when asked. The slider (null when the code is
  // absent or the slider is refused) is also written to `out` when given.
  CFilterSlider* AddFilterSlider(CFilterSlider** out, const char16_t* text, FourCharCode code, bool percent,
                                 CSDKValueList* values);

 protected:
  CGenericControl* capturedControl_ = nullptr;
};
