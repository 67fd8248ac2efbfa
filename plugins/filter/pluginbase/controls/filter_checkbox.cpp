// Check boxes and preset buttons.
#include "controls/filter_checkbox.h"

#include "app/application.h"
#include "controls/control_draw.h"
#include "controls/generic_dialog.h"

CFilterCheckbox::CFilterCheckbox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition)
    : CFilterParameterButton(parent, text, definition, 0) {
  // Both constructors fix the height at 16 and set the second extra flag, whichever kind of value
  // the box is bound to.
  SetHeight(16);
  SetExtraFlag2(true);
}

CFilterCheckbox::CFilterCheckbox(CGenericContainer* parent, const char16_t* text, int32_t* variable)
    : CFilterParameterButton(parent, text, variable, 0) {
  SetHeight(16);
  SetExtraFlag2(true);
}

bool CFilterCheckbox::IsChecked() { return GetValue() == checkedValue_; }

void CFilterCheckbox::OnClick(POINT point) {
  // A disabled box neither changes its value nor runs the base button's click handling.
  if (!IsEnabled()) return;
  const int32_t value = GetValue();
  // A radio button writes and syncs only when its value differs, so clicking a radio that is
  // already checked reports nothing.
  if (radio_) {
    if (value != checkedValue_) {
      SetValue(checkedValue_);
      SyncValue();
    }
  } else {
    // Every value other than 1 becomes 1, including 2 and the negative mixed state; only 1 becomes
    // 0.
    SetValue(value == 1 ? 0 : 1);
    SyncValue();
  }
  // The base click runs after the value has been written and synced.
  CGenericButton::OnClick(point);
}

void CFilterCheckbox::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT paint = GetPaintRect();
  draw.FillRectColor(paint, GetBackgroundColor(draw));
  const int fontKind = GetFontKind();
  // Font kinds 7, 8 and 9 get a 12-pixel box; every other kind gets 14.
  const int size = (fontKind == 7 || fontKind == 8 || fontKind == 9) ? 12 : 14;
  // The box is centred vertically. In a 16-pixel-high rect with size 14, top is paint.top + 1.
  const int top = paint.top + (paint.Height() - size) / 2;
  const RECT box{paint.left + 1, top, paint.left + 1 + size, top + size};
  const bool enabled = IsEnabled();
  draw.DrawRect(box, draw.ColorFallback());
  draw.FillRectColor(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1},
                     enabled ? draw.PanelShade() : draw.Darken(draw.PanelShade()));
  const RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  const int32_t value = GetValue();
  // A positive value draws the check mark and a negative one the mixed fill; 0 leaves the box
  // empty.
  if (value > 0) {
    // The mark is two 45-degree strokes, down-right from start to low and then up-right to end.
    // With size 14, s is 11, so relative to inner's top-left corner start is (0,5), low is (3,8)
    // and end is (9,2).
    const int s = size - 3;
    const POINT start{inner.left - 1 + s / 8, inner.top + s / 2};
    const int bottomRow = inner.bottom - s / 8 - 1;
    const POINT low{start.x + (bottomRow - start.y), bottomRow};
    const int rightColumn = inner.right - s / 8;
    const POINT end{rightColumn, low.y - (rightColumn - low.x)};
    const COLORREF mark = enabled ? draw.ColorFallback() : draw.PaletteColor9();
    // Three polylines, each one pixel lower than the last, make the mark three pixels thick.
    for (int shift = 0; shift < 3; ++shift) {
      const POINT points[3] = {{start.x, start.y + shift}, {low.x, low.y + shift}, {end.x, end.y + shift}};
      draw.DrawPolyline(points, 3, mark);
    }
  } else if (value < 0) {
    draw.FillRectColor(inner, enabled ? draw.PaletteColor9() : draw.PaletteColor12());
  }
  // The text starts 5 pixels right of the box and takes the rest of the paint rect's width.
  const RECT textRect{box.left + size + 5, paint.top, paint.right, paint.bottom};
  draw.DrawTextInRect(GetText(), fontKind, textRect, enabled ? draw.Lighten(draw.ForegroundColor()) : draw.PaletteColor3(),
                      0, false);
  draw.EndBuffer();
}

CFilterPresetButton::CFilterPresetButton(CGenericContainer* parent, const char16_t* text, int32_t* variable)
    : CFilterCheckbox(parent, text, variable) {
  SetCheckedValue(-1);
  SetStyleValue(1);
}

void CFilterPresetButton::OnClick(POINT point) {
  if (!IsEnabled()) return;
  // The checked value is the preset number. -1 skips all preset handling and leaves only the
  // check-box click.
  const int32_t preset = GetCheckedValue();
  if (preset != -1) {
    CGenericDialog* dialog = GetDialog();
    CApplication* application = GetApplication();
    // Updating the selector and applying the preset need both the dialog and the application, but
    // the dialog alone is still told about the change.
    if (dialog && application) {
      // When the dialog has no parameter with the application's preset selector code, the preset
      // is still applied to the session.
      if (CSDKValue* selector = dialog->FindParameter(application->GetPresetSelectorCode())) {
        selector->SetValueAt(CSDKValueData::kCommonIndex, preset);
      }
      application->GetSession()->ApplyPreset(preset);
    }
    if (dialog) dialog->OnValuesChanged(0, false, true);
  }
  // For a radio button the check-box click then writes the preset number into the bound variable.
  // Without radio it toggles that variable like any check box.
  CFilterCheckbox::OnClick(point);
}

void CFilterPresetButton::Paint(ControlDraw& draw) {
  // The round and rounded faces fill with the text colour property and draw the text in its inverse; the other
  // faces would draw that inverse on their own light checked face, which the light theme leaves unreadable.
  const int frameKind = GetFrameKind();
  const bool filledFace = frameKind == 3 || frameKind == 4;
  // The text colour is set on every paint, so kNoTextColor clears the foreground colour once the
  // button is unchecked or its face is not filled.
  SetTextColor(IsChecked() && filledFace ? draw.ForegroundColor() : kNoTextColor);
  CGenericButton::Paint(draw);
}
