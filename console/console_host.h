// What the console asks of the host image editor, as a recorded script would: play a filter's event with a preset
// document, and the few host actions that find, duplicate and select the current layer or document and set a
// layer's opacity. Each reports success as a boolean; the callers show the errors. The module's implementation
// plays the host's events through its action suites; tests put a recording stand-in in its place.
#pragma once

#include <cstdint>
#include <string_view>

class CConsoleHost {
 public:
  virtual ~CConsoleHost() = default;

  // Plays the event of the string id, with the preset document's bytes and the console's mark when there are
  // bytes, else with no descriptor at all; with the filter's dialog when interactive, else silently. True when the
  // event ran or the user cancelled the dialog.
  virtual bool PlayFilterEvent(const char* eventId, std::string_view presetBytes, bool interactive) = 0;
  // The current layer's index as SelectLayerByIndex takes it (0 the bottom layer), or the current document's item
  // index as SelectDocument takes it; false, with the index unchanged, when the host does not tell.
  virtual bool GetCurrentLayerIndex(int32_t& index) = 0;
  virtual bool GetCurrentDocumentIndex(int32_t& index) = 0;
  // A copy of the current layer into the document of that item index (-1: the current document), named (null:
  // the host's own name); the copy becomes the current layer.
  virtual bool DuplicateCurrentLayer(int32_t documentIndex, const char* name) = 0;
  // A copy of the current document, named (null: the host's own name); the copy becomes the current document.
  virtual bool DuplicateCurrentDocument(const char* name) = 0;
  virtual bool SetCurrentLayerOpacity(int32_t percent) = 0;
  virtual bool SelectLayerByIndex(int32_t index) = 0;
  virtual bool SelectDocument(int32_t index) = 0;
};
