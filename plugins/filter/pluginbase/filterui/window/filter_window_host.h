// What the product filter window asks of the program that hosts it and that lives above it: the strip of open
// images beside the preview (made by the host, which alone knows its images) and the switch between them, the
// images a second start of the program handed over, and a short text that names the host in the usage reports.
// The standalone program implements it with its strip; the filter plug-in has no open images to switch between and
// offers the output options instead. Without a host the window has neither and reports an empty host text.
#pragma once

#include <cstdint>
#include <string>

class CFilterParamGroup;

class CFilterWindowHost {
 public:
  virtual ~CFilterWindowHost() = default;
  // Adds the strip of open images to the group (owned by it); false when the host has none.
  virtual bool AddImageStrip(CFilterParamGroup* group) = 0;
  // The open images and the index of the one being edited.
  virtual int32_t GetImageCount() = 0;
  virtual int32_t GetCurrentImageIndex() = 0;
  // The image last clicked in the strip.
  virtual int32_t GetStripSelection() = 0;
  virtual bool IsStripIndexVisible(int32_t index) = 0;
  virtual void PageStrip(bool forward) = 0;
  // The strip counts the open images again and lays itself out (recount), or only redraws.
  virtual void UpdateStrip(bool recount) = 0;
  // Makes the image current, keeping the values of the one left with it. False when it cannot be opened: the
  // image being edited stays current and highlighted, and the user has been told why.
  virtual bool SelectImage(int32_t index) = 0;
  // Gives the images received since the last call their data providers.
  virtual void AddDataProviders() = 0;
  virtual std::u16string GetHostText() = 0;
  // The filter writes into the host's layer: the window offers Same Layer, New Layer and Output Mask (bound to
  // the output values) in the place of the strip.
  virtual bool HasOutputOptions() = 0;
  // Whether the host will have the new layer or document made that the output options ask for (an automation
  // module of the host makes them from what the run records); the window warns before OK when it will not.
  virtual bool MakesNewOutputs() = 0;
  // The document's colour mode for the usage reports ("RGB", "LAB"); empty when the host does not tell.
  virtual std::u16string GetColourModeText() = 0;
};
