// Writes a module's property list and terminology bytes at compile time (module_resources.h gives the form), so
// that a C++ module states its resources as code and the compiler places the finished bytes in their section:
//
//   constexpr void WritePropertyList(hostapi::ResourceWriter& out) {
//     out.Int16(1); out.Int32(0); out.Int32(2);
//     auto kind = out.BeginProperty("8BIM", "kind"); out.Code("8BFM"); out.EndProperty(kind);
//     ...
//   }
//   HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(16001))
//   constexpr auto kPropertyList = hostapi::BuildResource<WritePropertyList>();
//
// BuildResource runs the writer twice: once to learn the size, once to fill an array of that size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hostapi {

class ResourceWriter {
 public:
  // Without an output the writer only counts.
  constexpr explicit ResourceWriter(std::uint8_t* output) : output_(output) {}

  constexpr std::size_t Size() const { return size_; }

  constexpr void Byte(std::uint8_t value) {
    if (output_ != nullptr) {
      output_[size_] = value;
    }
    ++size_;
  }
  constexpr void Int16(std::int32_t value) {
    Byte(static_cast<std::uint8_t>(value & 0xFF));
    Byte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  constexpr void Int32(std::int64_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      Byte(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
  }
  // A four-character code as its little-endian 32-bit number: the characters reversed.
  constexpr void Code(std::string_view code) {
    for (std::size_t index = 4; index-- > 0;) {
      Byte(index < code.size() ? static_cast<std::uint8_t>(code[index]) : 0);
    }
  }
  // One length byte, then the characters (at most 255).
  constexpr void ByteString(std::string_view text) {
    Byte(static_cast<std::uint8_t>(text.size()));
    for (char character : text) {
      Byte(static_cast<std::uint8_t>(character));
    }
  }
  // The characters and a zero byte.
  constexpr void CString(std::string_view text) {
    for (char character : text) {
      Byte(static_cast<std::uint8_t>(character));
    }
    Byte(0);
  }
  // Zero bytes up to a multiple of `alignment` counted from `start`.
  constexpr void PadFrom(std::size_t start, std::size_t alignment) {
    while ((size_ - start) % alignment != 0) {
      Byte(0);
    }
  }

  // A property's head with its length left open; EndProperty pads the value to a multiple of 4 and writes the
  // length. Returns what EndProperty needs.
  constexpr std::size_t BeginProperty(std::string_view vendor, std::string_view key) {
    Code(vendor);
    Code(key);
    Int32(0);
    const std::size_t lengthAt = size_;
    Int32(0);
    return lengthAt;
  }
  constexpr void EndProperty(std::size_t lengthAt) {
    const std::size_t valueStart = lengthAt + 4;
    PadFrom(valueStart, 4);
    const std::size_t length = size_ - valueStart;
    if (output_ != nullptr) {
      for (int byte = 0; byte < 4; ++byte) {
        output_[lengthAt + byte] = static_cast<std::uint8_t>((length >> (8 * byte)) & 0xFF);
      }
    }
  }

  // --- The common pieces of a property list.
  // The head: int16 1, version 0, the number of properties that follow.
  constexpr void PropertyListHead(std::int32_t count) {
    Int16(1);
    Int32(0);
    Int32(count);
  }
  // A property whose value is a code ('kind'), a byte string ('name', 'catg'), a C string ('8664', 'enbl') or an
  // int32 ('vers', 'prst').
  constexpr void CodeProperty(std::string_view vendor, std::string_view key, std::string_view code) {
    const std::size_t property = BeginProperty(vendor, key);
    Code(code);
    EndProperty(property);
  }
  constexpr void ByteStringProperty(std::string_view vendor, std::string_view key, std::string_view text) {
    const std::size_t property = BeginProperty(vendor, key);
    ByteString(text);
    EndProperty(property);
  }
  constexpr void CStringProperty(std::string_view vendor, std::string_view key, std::string_view text) {
    const std::size_t property = BeginProperty(vendor, key);
    CString(text);
    EndProperty(property);
  }
  constexpr void IntegerProperty(std::string_view vendor, std::string_view key, std::int64_t value) {
    const std::size_t property = BeginProperty(vendor, key);
    Int32(value);
    EndProperty(property);
  }
  // '8BIM' 'hstm': the scripting event (class, id), its terminology's id and its scope string, which some
  // modules pad to a multiple of 4 on its own before the value is padded.
  constexpr void ScriptingProperty(std::string_view eventClass, std::string_view eventId, std::int32_t terminologyId,
                                   std::string_view scope, bool padScope) {
    const std::size_t property = BeginProperty("8BIM", "hstm");
    Int32(0);
    Code(eventClass);
    Code(eventId);
    Int16(terminologyId);
    const std::size_t scopeStart = size_;
    CString(scope);
    if (padScope) PadFrom(scopeStart, 4);
    EndProperty(property);
  }

  // --- The common pieces of a terminology with one suite of one event.
  // The head (int16 1, version 1.0, language and script 0) and the suite up to its event count of 1.
  constexpr void TerminologyHead(std::string_view suiteName, std::string_view suiteDescription,
                                 std::string_view suiteCode) {
    Int16(1);
    Byte(1);
    Byte(0);
    Int16(0);
    Int16(0);
    Int16(1);
    ByteString(suiteName);
    ByteString(suiteDescription);
    Code(suiteCode);
    Int16(1);  // level
    Int16(1);  // version
    Int16(1);  // events
  }
  // An event with no reply and an image reference as its direct parameter, up to its parameter count.
  constexpr void EventHead(std::string_view name, std::string_view description, std::string_view eventClass,
                           std::string_view eventId) {
    ByteString(name);
    ByteString(description);
    Code(eventClass);
    Code(eventId);
    Code("null");
    ByteString("");
    Int16(0);
    Code("#ImR");
    ByteString("");
    Int16(0xB000);
  }
  // A parameter of the event: name, keyword, type, description and flags.
  constexpr void EventParameter(std::string_view name, std::string_view keyword, std::string_view type,
                                std::string_view description, std::int32_t flags) {
    ByteString(name);
    Code(keyword);
    Code(type);
    ByteString(description);
    Int16(flags);
  }

 private:
  std::uint8_t* output_;
  std::size_t size_ = 0;
};

template <void (*Write)(ResourceWriter&)>
constexpr auto BuildResource() {
  constexpr std::size_t size = [] {
    ResourceWriter counter(nullptr);
    Write(counter);
    return counter.Size();
  }();
  std::array<std::uint8_t, size> bytes{};
  ResourceWriter writer(bytes.data());
  Write(writer);
  return bytes;
}

}  // namespace hostapi
