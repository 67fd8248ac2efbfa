// Components: windowless pieces drawn inside one control and placed in that control's coordinates (a text label,
// a slider bar, a numeric edit box, a value drop-down box). They have no children, tooltip or window; the owner
// control creates them, gives them rectangles when it is placed, paints them from its own paint, forwards mouse
// and key events after its own hit test, and deletes them. Value components read and write their number through
// the owner's CValueHolder, so every component of one control shows the same value.
#pragma once

#include <cstdint>
#include <string>

#include "controls/generic_control.h"

class CValueHolder;

class CControlComponent {
 public:
  explicit CControlComponent(CGenericControl* owner) : owner_(owner) {}
  CControlComponent(const CControlComponent&) = delete;
  CControlComponent& operator=(const CControlComponent&) = delete;
  virtual ~CControlComponent() = default;

  virtual RECT GetRect() { return rect_; }
  virtual void SetRect(const RECT& rect) { rect_ = rect; }
  // The rectangle moved by the origin of the owner's paint rectangle: what hit tests and paints use.
  virtual RECT GetOwnerRect();
  virtual void Paint(ControlDraw& draw) { (void)draw; }
  virtual void OnMouseUp(POINT point) { (void)point; }
  virtual void OnMouseDown(POINT point) { (void)point; }
  virtual void OnMouseMove(POINT point) { (void)point; }
  virtual bool OnSetCursor(POINT point) {
    (void)point;
    return false;
  }
  virtual bool OnKeyDown(uint32_t key) {
    (void)key;
    return false;
  }
  // Edges included.
  virtual bool HitTest(POINT point);
  virtual bool GetFlag() { return flag_; }
  virtual void SetFlag(bool flag) { flag_ = flag; }
  // The owner's text, style value (as alignment) and font kind; null or 0 without an owner.
  virtual const std::u16string* GetText();
  virtual int GetAlignment();
  virtual int GetFontKind();
  virtual CGenericControl* GetOwner() { return owner_; }

 protected:
  // Text colour of a component: the theme's foreground, lightened while the owner is hot, palette colour 3 while
  // it is disabled.
  COLORREF TextColor(ControlDraw& draw);

  bool flag_ = false;
  RECT rect_{};
  CGenericControl* owner_;
};

class CLabel : public CControlComponent {
 public:
  explicit CLabel(CGenericControl* owner) : CControlComponent(owner) {}

  // Single-line text, centred vertically, in the owner's font kind.
  void Paint(ControlDraw& draw) override;
  // The label's own text when it has one, else the owner's.
  const std::u16string* GetText() override;
  // The label's own alignment unless it is -1, else the owner's style value.
  int GetAlignment() override;
  // Null clears the text.
  virtual void SetText(const char16_t* text);
  virtual void SetAlignment(int alignment) { alignment_ = alignment; }

 private:
  std::u16string text_;
  int alignment_ = -1;
};

class CValueComponent : public CControlComponent {
 public:
  CValueComponent(CGenericControl* owner, CValueHolder* holder) : CControlComponent(owner), holder_(holder) {}

  virtual CValueHolder* GetValueHolder() { return holder_; }
  virtual void SetValueHolder(CValueHolder* holder) { holder_ = holder; }
  // Through the holder, without clamping; 0 and nothing without one.
  virtual int32_t GetValue();
  virtual void SetValue(int32_t value);

 private:
  CValueHolder* holder_;
};

// The size of a text in a font kind on the drawing context (logical units); a rough estimate when the context
// cannot measure.
void MeasureComponentText(ControlDraw& draw, std::u16string_view text, int fontKind, int& width, int& height);
