// CRichEdit: a read-only, scrollable viewer of a rich-text document taken from the program's "RTF" resources,
// shown at three quarters size between indents of 128 twips. Live instances are counted process-wide: the viewer's
// library is needed while any exists.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "controls/generic_control.h"

inline constexpr NativeClass kRichEditClass{u"RichEdit20A", 0x00200804, 0};

class CRichEdit : public CGenericControl {
 public:
  CRichEdit(CGenericContainer* parent, const char16_t* text);
  ~CRichEdit() override;

  // Stores the resource name and shows the resource at once when the window exists.
  void SetRtfResource(const char* name);
  const std::string& GetRtfResource() const { return resourceName_; }
  // Shows a rich-text document in the window (nothing without one): the text, then select all, the indents, the
  // caret at the start and the zoom.
  void ShowRtf(std::span<const uint8_t> document);

  const NativeClass* GetNativeClass() override;
  void CreateNativeWindow() override;
  bool IsSelfPainted() override { return false; }

  static int GetInstanceCount();

 private:
  void ShowResource();

  std::string resourceName_;
};
