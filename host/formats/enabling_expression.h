// The enabling expression of a filter's property list: a small boolean language over the document's image mode,
// depth, targeted channels and selection that decides whether the filter is offered for the document.
// The grammar is at the top of hostapi/module_resources.h; anything outside it is a parse error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vl::host {

struct EnablingFacts {
  int imageMode = 0;
  int depth = 8;
  int targetChannels = 3;
  bool hasSelection = false;
};

class EnablingExpression {
 public:
  struct Node;

  // Null with `error` set (where and what) when the text is not an expression of the grammar.
  static std::optional<EnablingExpression> Parse(std::string_view text, std::string& error);

  EnablingExpression(EnablingExpression&&) noexcept;
  EnablingExpression& operator=(EnablingExpression&&) noexcept;
  ~EnablingExpression();

  bool Evaluate(const EnablingFacts& facts) const;

 private:
  explicit EnablingExpression(std::unique_ptr<Node> root);
  std::unique_ptr<Node> root_;
};

}  // namespace vl::host
