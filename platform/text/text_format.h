// printf-style formatting straight into wide text: Printf(u"%d of %s", 3, name).
// Conversions: d i u x X o c s f F e E g G and %%, with flags, width and precision; length modifiers are
// accepted and ignored (arguments carry their own width). %s takes wide text, %c a wide character.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vl::text {

class FormatArg {
 public:
  template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, char16_t>) && (!std::is_same_v<T, bool>)
  FormatArg(T value) {  // NOLINT: implicit by design
    if constexpr (std::is_signed_v<T>) value_ = static_cast<int64_t>(value);
    else value_ = static_cast<uint64_t>(value);
  }
  FormatArg(bool value) : value_(int64_t{value ? 1 : 0}) {}
  FormatArg(double value) : value_(value) {}
  FormatArg(char16_t value) : value_(value) {}
  FormatArg(std::u16string_view value) : value_(value) {}
  FormatArg(const std::u16string& value) : value_(std::u16string_view(value)) {}
  FormatArg(const char16_t* value) : value_(std::u16string_view(value ? value : u"")) {}

  const auto& Value() const { return value_; }

 private:
  std::variant<int64_t, uint64_t, double, char16_t, std::u16string_view> value_;
};

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args);

template <typename... Args>
std::u16string Printf(std::u16string_view format, const Args&... args) {
  return FormatText(format, {FormatArg(args)...});
}

}  // namespace vl::text
