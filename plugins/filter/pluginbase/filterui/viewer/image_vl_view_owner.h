// What the filter's preview view asks of the product window beyond the filter window base: turning a picked
// colour into the four skin-colour values, the colour readout, the switch from the Pick to the Expand toggle, the
// mask preview box, and whether a colour is a skin hue. The window implements it and hands itself to the view
// together with its CGenericFilterMob (values, notices, colour-mode state), so the view needs no window code.
#pragma once

#include <cstdint>

class CImageMaskView;
class CSDKValueDataList;

class CImageVLViewOwner {
 public:
  virtual ~CImageVLViewOwner() = default;
  // Colours are packed 0x00BBGGRR, red in the lowest byte, as controls pass them to each other.
  virtual bool IsSkinHue(int32_t colour) = 0;
  // Sets hue, saturation, luminance and latitude from the colour: mode 1 picks it, mode 2 widens the current
  // values to include it. Into the list when one is given, else into the session's parameters.
  virtual void PickMaskColour(int32_t colour, int mode, CSDKValueDataList* values) = 0;
  // The colour readout; null clears it.
  virtual void UpdateStatusTexts(const int32_t* colour) = 0;
  // After a pick with auto-switch on: the Pick toggle goes off and the Expand toggle on.
  virtual void SwitchPickToExpand() = 0;
  // The mask preview box of the skin-mask group, or null when the panel has none.
  virtual CImageMaskView* GetMaskPreviewBox() = 0;
};
