// Parses the enabling expression by recursive descent into a tree, once per module, and evaluates it against a
// document's facts. Precedence as in C: ! above comparisons above && above ||.
#include "host/formats/enabling_expression.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "hostapi/filter_record.h"

namespace vl::host {

// One shape serves every kind. kNumber uses number; kFact uses fact; kNot has one child; kBinary
// has op and two children; kIn has the tested value first and its candidates after it. A default
// node is the number 0, which is what error paths return as a placeholder.
struct EnablingExpression::Node {
  enum class Kind { kNumber, kFact, kNot, kBinary, kIn };
  enum class Fact { kImageMode, kDepth, kTargetChannels, kHasSelection };
  Kind kind = Kind::kNumber;
  std::int64_t number = 0;
  Fact fact = Fact::kImageMode;
  std::string op;
  std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = EnablingExpression::Node;

struct NamedNumber {
  const char* name;
  int value;
};

// "true" and "false" sit with the mode names, so they parse as the numbers 1 and 0.
constexpr NamedNumber kModeNames[] = {
    {"BitmapMode", kImageModeBitmap},     {"GrayScaleMode", kImageModeGrayScale},
    {"IndexedMode", kImageModeIndexed},   {"RGBMode", kImageModeRGB},
    {"CMYKMode", kImageModeCMYK},         {"HSLMode", kImageModeHSL},
    {"HSBMode", kImageModeHSB},           {"MultichannelMode", kImageModeMultichannel},
    {"DuotoneMode", kImageModeDuotone},   {"LabMode", kImageModeLab},
    {"Gray16Mode", kImageModeGray16},     {"RGB48Mode", kImageModeRGB48},
    {"Lab48Mode", kImageModeLab48},       {"true", 1},
    {"false", 0}};

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // One Or expression must take all of the text. The position is reported from 1, so a failure at
  // offset 0 reads "at character 1".
  std::unique_ptr<Node> Whole(std::string& error) {
    auto root = Or();
    SkipSpace();
    if (error_.empty() && position_ != text_.size()) {
      Fail("unexpected text");
    }
    if (!error_.empty()) {
      error = "enabling expression: " + error_ + " at character " + std::to_string(errorAt_ + 1);
      return nullptr;
    }
    return root;
  }

 private:
  void Fail(const std::string& what) {
    // Only the first failure is kept; failures raised while the recursion unwinds would point at a
    // later place.
    if (error_.empty()) {
      error_ = what;
      errorAt_ = position_;
    }
  }
  void SkipSpace() {
    while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) {
      ++position_;
    }
  }
  bool Accept(std::string_view token) {
    SkipSpace();
    // A literal prefix match after skipping spaces. Callers try longer tokens before shorter ones
    // where one starts the other.
    if (text_.substr(position_, token.size()) == token) {
      position_ += token.size();
      return true;
    }
    return false;
  }
  void Expect(std::string_view token) {
    if (!Accept(token)) {
      Fail("expected '" + std::string(token) + "'");
    }
  }
  std::unique_ptr<Node> Binary(std::string op, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kBinary;
    node->op = std::move(op);
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return node;
  }

  // The loops in Or and And build left-nested trees: "a || b || c" becomes ((a || b) || c).
  std::unique_ptr<Node> Or() {
    auto left = And();
    while (error_.empty() && Accept("||")) {
      left = Binary("||", std::move(left), And());
    }
    return left;
  }
  std::unique_ptr<Node> And() {
    auto left = Comparison();
    while (error_.empty() && Accept("&&")) {
      left = Binary("&&", std::move(left), Comparison());
    }
    return left;
  }
  // At most one comparison is read, with unary operands. In "1 < 2 < 3" the text "< 3" is left
  // over, and Whole reports "unexpected text".
  std::unique_ptr<Node> Comparison() {
    auto left = Unary();
    // Two-character operators first, so that "<=" is not read as "<".
    for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
      if (error_.empty() && Accept(op)) {
        return Binary(op, std::move(left), Unary());
      }
    }
    return left;
  }
  std::unique_ptr<Node> Unary() {
    // A bound on nesting keeps a hostile expression from exhausting the stack.
    if (++depth_ > kMaxDepth) {
      Fail("nested too deeply");
      return std::make_unique<Node>();
    }
    auto node = UnaryBody();
    --depth_;
    return node;
  }
  std::unique_ptr<Node> UnaryBody() {
    if (Accept("!")) {
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::kNot;
      node->children.push_back(Unary());
      return node;
    }
    return Primary();
  }
  std::unique_ptr<Node> Primary() {
    auto node = std::make_unique<Node>();
    SkipSpace();
    if (Accept("(")) {
      node = Or();
      Expect(")");
      return node;
    }
    const std::size_t start = position_;
    while (position_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_')) {
      ++position_;
    }
    const std::string_view word = text_.substr(start, position_ - start);
    if (word.empty()) {
      Fail("expected a value");
      return node;
    }
    // A word that starts with a digit must be all digits. "12ab" fails with the position reset to
    // the word's start. The number is checked before each digit: once it exceeds 1e9 the next
    // digit fails, so no value above 1e10 + 9 is built.
    if (std::isdigit(static_cast<unsigned char>(word[0]))) {
      for (char digit : word) {
        if (!std::isdigit(static_cast<unsigned char>(digit)) || node->number > 1'000'000'000) {
          position_ = start;
          Fail("not a number");
          return node;
        }
        node->number = node->number * 10 + (digit - '0');
      }
      return node;
    }
    // "in" is a prefix form, tested before the names: "in(PSHOP_ImageMode, RGBMode, CMYKMode)"
    // takes at least one item. "in()" fails with "expected a value".
    if (word == "in") {
      node->kind = Node::Kind::kIn;
      Expect("(");
      node->children.push_back(Or());
      while (error_.empty() && Accept(",")) {
        node->children.push_back(Or());
      }
      Expect(")");
      return node;
    }
    static constexpr std::pair<std::string_view, Node::Fact> kFacts[] = {
        {"PSHOP_ImageMode", Node::Fact::kImageMode},
        {"PSHOP_ImageDepth", Node::Fact::kDepth},
        {"PSHOP_NumTargetChannels", Node::Fact::kTargetChannels},
        {"PSHOP_HasActiveSelection", Node::Fact::kHasSelection}};
    // Fact names are matched exactly and with case, then mode names; any other word is "unknown
    // name", reported at the word's start.
    for (const auto& [name, fact] : kFacts) {
      if (word == name) {
        node->kind = Node::Kind::kFact;
        node->fact = fact;
        return node;
      }
    }
    for (const auto& named : kModeNames) {
      if (word == named.name) {
        node->number = named.value;
        return node;
      }
    }
    position_ = start;
    Fail("unknown name '" + std::string(word) + "'");
    return node;
  }

  static constexpr int kMaxDepth = 64;

  std::string_view text_;
  std::size_t position_ = 0;
  int depth_ = 0;
  std::string error_;
  std::size_t errorAt_ = 0;
};

// Evaluation is recursive over the tree. Logical and comparison nodes give 0 or 1, and || and &&
// evaluate their right side only when the left side leaves the result open.
std::int64_t Value(const Node& node, const EnablingFacts& facts) {
  switch (node.kind) {
    case Node::Kind::kNumber:
      return node.number;
    case Node::Kind::kFact:
      switch (node.fact) {
        case Node::Fact::kImageMode:
          return facts.imageMode;
        case Node::Fact::kDepth:
          return facts.depth;
        case Node::Fact::kTargetChannels:
          return facts.targetChannels;
        case Node::Fact::kHasSelection:
          return facts.hasSelection ? 1 : 0;
      }
      return 0;
    case Node::Kind::kNot:
      return Value(*node.children[0], facts) == 0 ? 1 : 0;
    case Node::Kind::kIn: {
      // With the RGB mode as the fact, in(PSHOP_ImageMode, RGBMode, CMYKMode) evaluates 1 when it
      // reaches the second child; a list of only the first item gives 0.
      const std::int64_t value = Value(*node.children[0], facts);
      for (std::size_t index = 1; index < node.children.size(); ++index) {
        if (Value(*node.children[index], facts) == value) {
          return 1;
        }
      }
      return 0;
    }
    case Node::Kind::kBinary: {
      const std::int64_t left = Value(*node.children[0], facts);
      if (node.op == "||") {
        return (left != 0 || Value(*node.children[1], facts) != 0) ? 1 : 0;
      }
      if (node.op == "&&") {
        return (left != 0 && Value(*node.children[1], facts) != 0) ? 1 : 0;
      }
      const std::int64_t right = Value(*node.children[1], facts);
      // The bool results convert to 1 or 0 through the int64 return type.
      if (node.op == "==") return left == right;
      if (node.op == "!=") return left != right;
      if (node.op == "<") return left < right;
      if (node.op == "<=") return left <= right;
      if (node.op == ">") return left > right;
      // The parser produces only six comparison operators, so the remaining one here is ">=".
      return left >= right;
    }
  }
  return 0;
}

}  // namespace

// These are defined here, where Node is complete, because destroying a unique_ptr<Node> needs the
// full type.
EnablingExpression::EnablingExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
EnablingExpression::EnablingExpression(EnablingExpression&&) noexcept = default;
EnablingExpression& EnablingExpression::operator=(EnablingExpression&&) noexcept = default;
EnablingExpression::~EnablingExpression() = default;

std::optional<EnablingExpression> EnablingExpression::Parse(std::string_view text, std::string& error) {
  Parser parser(text);
  auto root = parser.Whole(error);
  if (!root) {
    return std::nullopt;
  }
  return EnablingExpression(std::move(root));
}

bool EnablingExpression::Evaluate(const EnablingFacts& facts) const {
  // Any non-zero value means the filter is offered: "PSHOP_ImageDepth" alone is true for depth 8.
  return Value(*root_, facts) != 0;
}

}  // namespace vl::host
