// The rich-text viewer: counted instances, its resource and how a document is put into the window.
#include "controls/rich_edit.h"

#include "platform/ui/edit_control.h"
#include "platform/ui/rich_text_control.h"
#include "resources/resource_table.h"

namespace {

// Live CRichEdit objects; each constructor adds one and the destructor removes it, whether or not
// a native window was ever created.
int instanceCount = 0;

}  // namespace

CRichEdit::CRichEdit(CGenericContainer* parent, const char16_t* text) : CGenericControl(parent, text) {
  ++instanceCount;
}

CRichEdit::~CRichEdit() { --instanceCount; }

int CRichEdit::GetInstanceCount() { return instanceCount; }

const NativeClass* CRichEdit::GetNativeClass() { return &kRichEditClass; }

void CRichEdit::CreateNativeWindow() {
  CGenericControl::CreateNativeWindow();
  // A resource named before the window existed is shown now, since SetRtfResource could not show
  // it then.
  if (!resourceName_.empty()) ShowResource();
}

void CRichEdit::SetRtfResource(const char* name) {
  // A null name clears the stored name, so a later window creation shows no resource.
  resourceName_ = name ? name : "";
  if (HasNativeWindow()) ShowResource();
}

void CRichEdit::ShowResource() {
  const vl::resources::Resource* resource = vl::resources::FindResource("RTF", resourceName_);
  // An unknown name leaves whatever the window already shows.
  if (!resource) return;
  ShowRtf(resource->bytes);
}

void CRichEdit::ShowRtf(std::span<const uint8_t> document) {
  if (!HasNativeWindow()) return;
  // The document's bytes as they are, one character each: the viewer reads the rich text itself.
  std::u16string bytes;
  bytes.reserve(document.size());
  for (uint8_t byte : document) {
    // A zero byte ends the document; anything after it is not passed on.
    if (byte == 0) break;
    bytes.push_back(static_cast<char16_t>(byte));
  }
  vl::ui::SetWindowText(nativeWindow_, bytes);
  // Selecting everything makes the indents apply to every paragraph; the selection is then
  // collapsed to the start.
  vl::ui::SendMessage(nativeWindow_, vl::ui::EM_SETSEL, 0, -1);
  vl::ui::ParaFormat format;
  format.mask = vl::ui::PFM_STARTINDENT | vl::ui::PFM_RIGHTINDENT;
  format.startIndent = 128;
  format.rightIndent = 128;
  vl::ui::SendMessage(nativeWindow_, vl::ui::EM_SETPARAFORMAT, 0, reinterpret_cast<intptr_t>(&format));
  vl::ui::SendMessage(nativeWindow_, vl::ui::EM_SETSEL, 0, 0);
  vl::ui::SendMessage(nativeWindow_, vl::ui::EM_SETZOOM, 3, 4);
}
