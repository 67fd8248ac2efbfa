// CGenericControl: the base of every control of the toolkit and of the dialog itself. A control is a plain object
// with a rectangle in logical units (96-DPI pixels, relative to its dialog's client area), texts, layout
// properties and flags; it owns its children (a chain: the first child, then each child's next sibling). Many
// leaf controls also own one native child window that the toolkit creates, positions and subclasses; containers
// are windowless. Native windows are placed in device pixels: logical coordinates times the DPI factors.
#pragma once

#include <cstdint>
#include <string>

#include "controls/dpi_scale.h"
#include "platform/gfx/display.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/loop/message.h"
#include "platform/ui/window.h"

class CApplication;
class CContextMenuProvider;
class CGenericControl;
class CGenericControlOwner;
class CGenericContainer;
class CGenericDialog;
class ControlDraw;

using COLORREF = vl::gfx::Color;
using RECT = vl::gfx::Rect;
using POINT = vl::gfx::Point;
using HWND = vl::ui::WindowHandle;

// The class of the native window a control owns: the window class, its style bits and extended style bits.
struct NativeClass {
  const char16_t* className;
  uint32_t style;
  uint32_t exStyle;
};

// A click point travels as an action's pointer-sized parameter.
inline intptr_t PointToParameter(POINT point) {
  return static_cast<intptr_t>(static_cast<uint64_t>(static_cast<uint32_t>(point.x)) |
                               static_cast<uint64_t>(static_cast<uint32_t>(point.y)) << 32);
}
inline POINT ParameterToPoint(intptr_t parameter) {
  const auto bits = static_cast<uint64_t>(parameter);
  return POINT{static_cast<int32_t>(bits & 0xFFFFFFFFu), static_cast<int32_t>(bits >> 32)};
}

// Receives actions: clicks (kind = command id, parameter = point), chosen menu commands and value changes.
class CControlActionHandler {
 public:
  virtual ~CControlActionHandler() = default;
  // True when the action was consumed.
  virtual bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) = 0;
};

class CGenericControl : public CControlActionHandler {
 public:
  // Records the parent; only AddChild or InsertChild on the parent links the control into the tree. A null text
  // gives an empty text.
  explicit CGenericControl(CGenericContainer* parent = nullptr, const char16_t* text = nullptr);
  CGenericControl(const CGenericControl&) = delete;
  CGenericControl& operator=(const CGenericControl&) = delete;

  // Offers the action to the own action handler, then to the parent; without a parent the action is consumed.
  bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override;
  // Deletes the first child and the next sibling (and so the chains behind them), releases the context-menu
  // provider and destroys the native window.
  ~CGenericControl() override;

  // Children.
  virtual int GetMaxChildren();
  virtual bool AppendChild(CGenericControl* child);
  // AppendChild; on refusal deletes the child and returns null.
  virtual CGenericControl* AddChild(CGenericControl* child);
  virtual bool InsertChildBefore(CGenericControl* sibling, CGenericControl* child);
  virtual CGenericControl* InsertChild(CGenericControl* sibling, CGenericControl* child);
  virtual CGenericControl* DetachChild(int index);
  virtual bool DeleteChild(int index);
  virtual CGenericControl* GetChildAt(int index);
  virtual int GetChildCount();
  virtual CGenericControl* GetFirstChild();
  virtual void SetFirstChild(CGenericControl* child);
  virtual void SetLayoutLocked(bool locked);
  virtual bool IsLayoutLocked();
  virtual void UnlockLayout();

  // Native window.
  virtual const NativeClass* GetNativeClass();
  virtual void CreateNativeWindow();
  virtual vl::ui::WindowProc GetPreviousWindowProc();
  virtual bool WantsNativeWindow();
  virtual void SetWantsNativeWindow(bool wants);
  virtual bool IsSelfPainted();

  // Geometry.
  virtual void SetRect(const RECT& rect);
  virtual void SetSize(int width, int height);
  virtual void MoveTo(int x, int y);
  virtual void OffsetBy(int dx, int dy);
  virtual RECT& GetRect();
  virtual void SetText(const char16_t* text);
  virtual const std::u16string& GetText();
  virtual void SetTooltip(const char16_t* text);
  virtual const std::u16string& GetTooltip(POINT point);
  virtual void CopyRect(RECT& rect);
  virtual int GetTextWidth();
  virtual int GetControlId();
  virtual void SetCommandId(unsigned id);
  virtual unsigned GetCommandId();
  virtual HWND GetHwnd();
  virtual bool HasNativeWindow();
  virtual void SetFontKind(int kind);
  virtual int GetFontKind();
  virtual void SetStyleValue(int value);
  virtual int GetStyleValue();
  virtual HWND GetDialogHwnd();
  virtual HWND GetOuterHwnd();
  virtual CGenericDialog* GetDialog();
  // The dialog that holds the control, as far as a control needs it; null outside a dialog.
  virtual CGenericControlOwner* GetControlOwner();
  // The DPI factors of the dialog that holds the control; 1 outside a dialog.
  virtual DpiScale GetDpiScale();
  virtual CApplication* GetApplication();
  virtual CGenericControl* GetNativeParent();
  // The window rectangle moved to the origin: device pixels for a windowed control.
  virtual RECT GetClientRect();
  // Screen rectangle of the native window in device pixels; the logical rectangle without one.
  virtual RECT GetWindowRect();
  // What paint code draws in, in logical units: the scroll origin and the window's size divided by the DPI
  // factors; the logical rectangle without a window.
  virtual RECT GetPaintRect();
  virtual RECT GetScreenRect();
  virtual void CreateWindows(bool visible);
  virtual void DestroyNativeWindow();
  virtual void Refresh();
  virtual void RefreshIfValueBound();
  virtual void SetVisible(bool visible);
  virtual void RestoreVisibility();
  virtual void Enable(bool enabled);
  virtual void SetEnableAllowed(bool allowed);
  virtual bool IsEnableAllowed();
  virtual void SetShown(bool shown);
  virtual bool IsShown();
  virtual void Invalidate(bool updateNow, bool erase);
  virtual void SetResourceCursor(int id);
  virtual bool IsVisible();
  virtual bool IsEnabled();
  virtual bool IsHot();
  virtual bool HasFocus();
  virtual void SetFocus();
  virtual bool ContainsPoint(POINT point);
  virtual bool IsValueBound();
  virtual bool IsTabStop();
  virtual int GetLayoutHeight();
  virtual int GetLayoutWidth();
  virtual bool IsHitTestable();
  virtual bool SuppressesTooltip();
  virtual bool IsCaptured();
  virtual void CaptureMouse();
  virtual void ReleaseMouse();
  virtual bool GetHot();
  virtual void SetHot(bool hot);
  virtual int GetUserValue();
  virtual void SetUserValue(int value);
  virtual void OpenContextMenu(POINT point);
  virtual bool IsMenuItemEnabled(int commandId);
  virtual bool IsMenuItemChecked(int commandId);
  // Null keeps the item's text.
  virtual const char16_t* GetMenuItemText(int commandId);
  virtual COLORREF GetBackgroundColor(ControlDraw& draw);
  virtual void SetChildValue(int value);

  // Input, called by the dialog's routing with points in the control's window coordinates divided by the DPI
  // factors.
  virtual void OnMouseMove(POINT point);
  virtual void OnMouseDrag(POINT point);
  virtual void OnLButtonDown(POINT point);
  virtual void OnLButtonUp(POINT point);
  virtual void ShowContextMenu(POINT point);
  virtual void OnRButtonUp(POINT point);
  virtual void OnMouseLeave();
  virtual void OnMouseEnter();
  virtual void OnDoubleClick(POINT point);
  virtual void OnMouseWheel(POINT point, int delta);
  virtual void OnStep(POINT point, int amount);
  virtual void OnClick(POINT point);
  virtual bool OnKeyDown(uint32_t key);
  virtual bool OnKeyUp(uint32_t key);
  virtual bool OnSetCursor(POINT point);

  virtual void Paint(ControlDraw& draw);
  virtual void PaintDecoration(ControlDraw& draw);
  virtual void OnColorProfileChanged();
  virtual bool IsColorManaged();
  virtual vl::gfx::MonitorId MonitorFromPoint(POINT screenPoint);

  // Cursors: the resource cursors are remembered through SetResourceCursor, the system ones are not.
  virtual void SetCursorOpenHand();
  virtual void SetCursorClosedHand();
  virtual void SetCursorPointingHand();
  virtual void SetCursorCrosshair();
  virtual void SetCursorZoomIn();
  virtual void SetCursorZoomOut();
  virtual void SetCursorMagnifier();
  virtual void SetCursorArrow();
  virtual void SetCursorWait();
  virtual void SetCursorIBeam();
  virtual void SetCursorSizeWE();
  virtual void SetCursorSizeNS();
  virtual void SetCursorGrab();
  virtual void SetCursorPicker();
  virtual void SetCursorPickerPlus();
  virtual void SetCursorPickerRing();

  virtual void NotifyDescendants(bool flag);
  virtual void OnFocusChanged(bool gained);
  virtual void OnDialogClick();

  // Layout properties.
  virtual int GetHAlign();
  virtual void SetHAlign(int value);
  virtual int GetVAlign();
  virtual void SetVAlign(int value);
  virtual int GetWidth();
  virtual void SetWidth(int value);
  virtual int GetHeight();
  virtual void SetHeight(int value);
  virtual int GetMargin();
  virtual void SetMargin(int value);
  virtual int GetPadding();
  virtual void SetPadding(int value);
  virtual int GetLeft();
  virtual void SetLeft(int value);
  virtual int GetTop();
  virtual void SetTop(int value);
  virtual int GetRight();
  virtual void SetRight(int value);
  virtual int GetBottom();
  virtual void SetBottom(int value);
  virtual POINT GetScrollOrigin();
  virtual void SetScrollOrigin(POINT origin);
  virtual bool GetExtraFlag1();
  virtual void SetExtraFlag1(bool value);
  virtual bool GetExtraFlag2();
  virtual void SetExtraFlag2(bool value);
  virtual bool GetExtraFlag3();
  virtual void SetExtraFlag3(bool value);
  virtual CControlActionHandler* GetActionHandler();
  virtual void SetActionHandler(CControlActionHandler* handler);

  // Not in the table of operations.
  // Sets the text and redraws the control.
  void SetTextAndRedraw(const char16_t* text) {
    SetText(text);
    Invalidate(true, false);
  }
  CGenericContainer* GetParent() const { return parent_; }
  CGenericControl* GetNextSibling() const { return nextSibling_; }
  void SetNextSibling(CGenericControl* sibling) { nextSibling_ = sibling; }
  // Replaces the context-menu provider, releasing the previous one.
  void SetContextMenuProvider(CContextMenuProvider* provider);
  CContextMenuProvider* GetContextMenuProvider() const { return contextMenuProvider_; }
  int GetCursorId() const { return cursorId_; }
  // The monitor whose colour profile was last loaded for the control (colour-managed controls).
  vl::gfx::MonitorId GetColorMonitor() const { return colorMonitor_; }
  void SetColorMonitor(vl::gfx::MonitorId monitor) { colorMonitor_ = monitor; }
  int GetAlignmentStyle() const { return alignmentStyle_; }
  void SetAlignmentStyle(int style) { alignmentStyle_ = style; }
  // The native control id to attach to an existing dialog item instead of creating a window (before creation).
  void SetControlId(int id) { controlId_ = id; }
  // The window procedure the subclass procedure replaced.
  void SetPreviousWindowProc(vl::ui::WindowProc proc) { previousWindowProc_ = proc; }
  // The dialog's tooltip window (dialogs only).
  HWND GetTooltipHwnd() const { return tooltipWindow_; }
  void SetTooltipHwnd(HWND window) { tooltipWindow_ = window; }
  // Stores the native window without creating it (the dialog stores its own).
  void SetHwnd(HWND window) { nativeWindow_ = window; }

 protected:
  // Registers the control in its dialog's collection (Part of CreateWindows).
  void RegisterWithDialog();

  HWND nativeWindow_ = HWND::None;
  HWND tooltipWindow_ = HWND::None;
  int cursorId_ = 0;
  unsigned commandId_ = 0;
  int controlId_ = 0;
  RECT rect_{};
  std::u16string text_;
  std::u16string tooltip_;
  int styleValue_ = 0;
  int fontKind_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool enableAllowed_ = true;
  bool shown_ = true;
  vl::gfx::MonitorId colorMonitor_ = 0;
  int alignmentStyle_ = 3;
  bool layoutLocked_ = false;
  int userValue_ = 0;
  int childValue_ = 0;
  bool hot_ = false;
  CGenericControl* firstChild_ = nullptr;
  CGenericContainer* parent_ = nullptr;
  CGenericControl* nextSibling_ = nullptr;
  bool nativeWindowWanted_ = true;
  CContextMenuProvider* contextMenuProvider_ = nullptr;
  vl::ui::WindowProc previousWindowProc_ = nullptr;
  int hAlign_ = 0;
  int vAlign_ = 0;
  int width_ = 0;
  int height_ = 0;
  int margin_ = 0;
  int padding_ = 0;
  int left_ = 0;
  int top_ = 0;
  int right_ = 0;
  int bottom_ = 0;
  POINT scrollOrigin_{0, 0};
  bool extraFlag1_ = false;
  bool extraFlag2_ = false;
  bool extraFlag3_ = false;
  CControlActionHandler* actionHandler_ = nullptr;
};
