// For the console's tests: a host that records every action as a line of text and answers as the test sets it.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_host.h"

namespace console_testing {

class RecordingConsoleHost final : public CConsoleHost {
 public:
  bool PlayFilterEvent(const char* eventId, std::string_view presetBytes, bool interactive) override {
    calls.push_back(std::string("play ") + eventId + (interactive ? " dialog " : " silent ") +
                    std::string(presetBytes));
    if (whilePlaying) whilePlaying();
    return Answer("play");
  }
  bool GetCurrentLayerIndex(int32_t& index) override {
    calls.push_back("get layer");
    if (!Answer("get layer")) return false;
    index = currentLayer;
    return true;
  }
  bool GetCurrentDocumentIndex(int32_t& index) override {
    calls.push_back("get document");
    if (!Answer("get document")) return false;
    index = currentDocument;
    return true;
  }
  bool DuplicateCurrentLayer(int32_t documentIndex, const char* name) override {
    calls.push_back("duplicate layer into " + std::to_string(documentIndex) + " as " + Name(name));
    return Answer("duplicate layer");
  }
  bool DuplicateCurrentDocument(const char* name) override {
    calls.push_back("duplicate document as " + Name(name));
    return Answer("duplicate document");
  }
  bool SetCurrentLayerOpacity(int32_t percent) override {
    calls.push_back("opacity " + std::to_string(percent));
    return Answer("opacity");
  }
  bool SelectLayerByIndex(int32_t index) override {
    calls.push_back("select layer " + std::to_string(index));
    return Answer("select layer");
  }
  bool SelectDocument(int32_t index) override {
    calls.push_back("select document " + std::to_string(index));
    return Answer("select document");
  }

  std::vector<std::string> calls;
  // Actions ("play", "get layer", "duplicate document"...) that fail.
  std::set<std::string> failing;
  int32_t currentLayer = 3;
  int32_t currentDocument = 7;
  // What the played event does meanwhile (the filter's window saving its settings, say).
  std::function<void()> whilePlaying;

 private:
  bool Answer(const std::string& action) const { return failing.count(action) == 0; }
  static std::string Name(const char* name) { return name ? "'" + std::string(name) + "'" : "(none)"; }
};

}  // namespace console_testing
