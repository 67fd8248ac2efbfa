// Writing and strictly reading the text form of descriptors.
#include "host/formats/descriptor_text.h"

#include <charconv>
#include <cstdio>

#include "host/formats/byte_reader.h"
#include "hostapi/action_suites.h"

namespace vl::host {

namespace {

bool Printable(unsigned character) {
  // Only ASCII 0x20 through 0x7E passes; QuotedBytes writes every other byte as \xHH.
  return character >= 0x20 && character < 0x7F;
}

template <typename Number>
bool ParseNumber(const std::string& token, Number& value) {
  auto [end, failure] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The whole token must be consumed, so "12x" fails; out of range also fails, for example
  // "3000000000" for an int32.
  return failure == std::errc() && end == token.data() + token.size();
}

std::string FormatDouble(double value) {
  char text[40];
  // Seventeen significant digits let a double come back exactly when ParseNumber reads it.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void WriteIndent(int indent, std::string& out) {
  out.append(static_cast<std::size_t>(indent), ' ');
}

// One line per part, in stored order; any form that is neither enumerated nor index is written as
// offset.
void WriteReference(const Reference& reference, int indent, std::string& out) {
  for (const ReferencePart& part : reference.parts) {
    WriteIndent(indent, out);
    out += CodeText(part.desiredClass);
    if (part.form == kReferenceFormEnumerated) {
      out += " enumerated " + CodeText(part.enumType) + " " + CodeText(part.enumValue);
    } else if (part.form == kReferenceFormIndex) {
      out += " index " + std::to_string(part.number);
    } else {
      out += " offset " + std::to_string(part.number);
    }
    out += "\n";
  }
}

// Bounds the recursion of ReadItems through nested objects.
constexpr int kMaxNesting = 32;

}  // namespace

// Quote and backslash get a backslash, and other unprintable bytes become uppercase \xHH: the
// bytes a, ", 0x0A come out as "a\"\x0A", exactly the escapes TokenizeLine undoes.
std::string QuotedBytes(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char character : bytes) {
    if (character == '"' || character == '\\') {
      out += '\\';
      out += static_cast<char>(character);
    } else if (Printable(character)) {
      out += static_cast<char>(character);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", character);
      out += escape;
    }
  }
  return out + "\"";
}

// Each level indents two more spaces; a reference or an object opens a block whose "end" sits at
// the indent of its key, which is how ReadItems finds where the block stops.
void WriteDescriptorText(const Descriptor& descriptor, int indent, std::string& out) {
  for (const DescriptorItem& item : descriptor.Items()) {
    WriteIndent(indent, out);
    out += CodeText(item.key) + " ";
    const DescriptorValue& value = item.value;
    if (auto* integer = std::get_if<std::int32_t>(&value)) {
      out += "integer " + std::to_string(*integer) + "\n";
    } else if (auto* unitFloat = std::get_if<UnitFloat>(&value)) {
      out += "unitfloat " + CodeText(unitFloat->unit) + " " + FormatDouble(unitFloat->value) + "\n";
    } else if (auto* boolean = std::get_if<bool>(&value)) {
      out += std::string("boolean ") + (*boolean ? "true" : "false") + "\n";
    } else if (auto* enumerated = std::get_if<Enumerated>(&value)) {
      out += "enumerated " + CodeText(enumerated->type) + " " + CodeText(enumerated->value) + "\n";
    } else if (auto* text = std::get_if<Text>(&value)) {
      out += "string " + QuotedBytes(text->bytes) + "\n";
    } else if (auto* data = std::get_if<RawData>(&value)) {
      // Raw data is written just like a string; on reading, only the type word tells the two
      // apart.
      out += "data " + QuotedBytes(std::string_view(reinterpret_cast<const char*>(data->bytes.data()),
                                                   data->bytes.size())) + "\n";
    } else if (auto* reference = std::get_if<Reference>(&value)) {
      out += "reference\n";
      WriteReference(*reference, indent + 2, out);
      WriteIndent(indent, out);
      out += "end\n";
    } else if (auto* object = std::get_if<ObjectValue>(&value)) {
      out += "object " + CodeText(object->classId) + "\n";
      WriteDescriptorText(object->descriptor, indent + 2, out);
      WriteIndent(indent, out);
      out += "end\n";
    }
  }
}

// Splits on space, tab and CR; a string token keeps its opening quote as a marker, without the
// closing quote and with escapes decoded, which is why callers test front() == '"' and take
// substr(1).
bool TokenizeLine(std::string_view line, std::vector<std::string>& tokens, std::string& error) {
  tokens.clear();
  std::size_t at = 0;
  while (at < line.size()) {
    const char character = line[at];
    if (character == ' ' || character == '\t' || character == '\r') {
      ++at;
    } else if (character == '\'') {
      // Only the closing quote at the sixth place is checked, so "'tile'" passes, "'ab'" fails,
      // and the four characters between may include spaces.
      if (line.size() < at + 6 || line[at + 5] != '\'') {
        error = "a code is four characters between single quotes";
        return false;
      }
      tokens.emplace_back(line.substr(at, 6));
      at += 6;
    } else if (character == '"') {
      // Because of the marker, the empty string "" gives the one-character token "\"", which still
      // differs from a bare word.
      std::string token = "\"";
      ++at;
      for (;;) {
        if (at >= line.size()) {
          error = "a string without its closing quote";
          return false;
        }
        const char next = line[at++];
        if (next == '"') {
          break;
        }
        if (next != '\\') {
          token += next;
          continue;
        }
        if (at < line.size() && (line[at] == '"' || line[at] == '\\')) {
          token += line[at++];
          continue;
        }
        unsigned value = 0;
        // Exactly two hex digits in either case: from_chars must stop at at + 3, so \x4 followed
        // by a quote fails.
        if (at + 3 > line.size() || line[at] != 'x' ||
            std::from_chars(line.data() + at + 1, line.data() + at + 3, value, 16).ptr != line.data() + at + 3) {
          error = "an escape in a string is \\\", \\\\ or \\x and two hex digits";
          return false;
        }
        token += static_cast<char>(value);
        at += 3;
      }
      tokens.push_back(std::move(token));
    } else {
      const std::size_t start = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
        ++at;
      }
      tokens.emplace_back(line.substr(start, at - start));
    }
  }
  return true;
}

std::optional<HostCode> DescriptorTextReader::ParseCode(const std::string& token) {
  // The quoted form reads its four characters verbatim; the other form needs exactly eight hex
  // digits after 0x, so "0x1" fails. These are the two forms CodeText writes.
  if (token.size() == 6 && token.front() == '\'' && token.back() == '\'') {
    return HOST_CODE(token[1], token[2], token[3], token[4]);
  }
  HostCode code = 0;
  if (token.size() == 10 && token.compare(0, 2, "0x") == 0) {
    auto [end, failure] = std::from_chars(token.data() + 2, token.data() + 10, code, 16);
    if (failure == std::errc() && end == token.data() + 10) {
      return code;
    }
  }
  return std::nullopt;
}

std::string DescriptorTextReader::Where(std::size_t line) const {
  return "line " + std::to_string(firstLineNumber_ + line) + ": ";
}

std::optional<Reference> DescriptorTextReader::ReadReference(std::size_t& next, std::string& error) {
  Reference reference;
  std::vector<std::string> tokens;
  // On success, next ends up on the line after "end", so the caller resumes past the whole block.
  for (; next < lines_.size(); ++next) {
    if (!TokenizeLine(lines_[next], tokens, error)) {
      error = Where(next) + error;
      return std::nullopt;
    }
    if (tokens.size() == 1 && tokens[0] == "end") {
      ++next;
      return reference;
    }
    ReferencePart part;
    auto desiredClass = tokens.empty() ? std::nullopt : ParseCode(tokens[0]);
    bool ok = desiredClass.has_value() && tokens.size() >= 3;
    if (ok) {
      part.desiredClass = *desiredClass;
      // An enumerated part needs four tokens; an index or offset part needs three, with the number
      // in int32 range.
      if (tokens[1] == "enumerated" && tokens.size() == 4) {
        auto type = ParseCode(tokens[2]);
        auto value = ParseCode(tokens[3]);
        ok = type && value;
        part.form = kReferenceFormEnumerated;
        part.enumType = type.value_or(0);
        part.enumValue = value.value_or(0);
      } else if ((tokens[1] == "index" || tokens[1] == "offset") && tokens.size() == 3) {
        part.form = tokens[1] == "index" ? kReferenceFormIndex : kReferenceFormOffset;
        ok = ParseNumber(tokens[2], part.number);
      } else {
        ok = false;
      }
    }
    if (!ok) {
      error = Where(next) + "not a reference part ('Clss' enumerated 'type' 'valu', index N or offset N)";
      return std::nullopt;
    }
    reference.parts.push_back(part);
  }
  // The lines ran out before a lone "end".
  error = Where(next) + "a reference without its \"end\"";
  return std::nullopt;
}

std::optional<Descriptor> DescriptorTextReader::ReadItems(std::size_t& next, bool untilEnd, std::string& error) {
  // depth_ counts the open calls; the top level is depth 1, so at most 31 objects can nest inside
  // it.
  if (++depth_ > kMaxNesting) {
    error = Where(next) + "objects nested too deeply";
    return std::nullopt;
  }
  Descriptor descriptor;
  std::vector<std::string> tokens;
  while (next < lines_.size()) {
    const std::size_t line = next++;
    if (!TokenizeLine(lines_[line], tokens, error)) {
      error = Where(line) + error;
      return std::nullopt;
    }
    if (tokens.empty()) {
      continue;
    }
    // "end" closes a block only when one is open; at the top level it fails as a key code below.
    if (tokens.size() == 1 && tokens[0] == "end" && untilEnd) {
      --depth_;
      return descriptor;
    }
    auto key = ParseCode(tokens[0]);
    if (!key || tokens.size() < 2) {
      error = Where(line) + "an item is a key code, a type and a value";
      return std::nullopt;
    }
    // A repeated key is rejected, because Put would otherwise quietly replace the earlier value.
    if (descriptor.Has(*key)) {
      error = Where(line) + "the key " + tokens[0] + " appears twice";
      return std::nullopt;
    }
    const std::string& type = tokens[1];
    const std::size_t arguments = tokens.size() - 2;
    bool ok = false;
    // Each branch puts its value before ok is checked; when ok is false the error return below
    // drops the whole descriptor.
    if (type == "integer" && arguments == 1) {
      std::int32_t value = 0;
      ok = ParseNumber(tokens[2], value);
      descriptor.Put(*key, value);
    } else if (type == "unitfloat" && arguments == 2) {
      auto unit = ParseCode(tokens[2]);
      double value = 0;
      ok = unit && ParseNumber(tokens[3], value);
      descriptor.Put(*key, UnitFloat{unit.value_or(0), value});
    } else if (type == "boolean" && arguments == 1) {
      ok = tokens[2] == "true" || tokens[2] == "false";
      descriptor.Put(*key, tokens[2] == "true");
    } else if (type == "enumerated" && arguments == 2) {
      auto enumType = ParseCode(tokens[2]);
      auto value = ParseCode(tokens[3]);
      ok = enumType && value;
      descriptor.Put(*key, Enumerated{enumType.value_or(0), value.value_or(0)});
    } else if ((type == "string" || type == "data") && arguments == 1 && tokens[2].front() == '"') {
      ok = true;
      const std::string bytes = tokens[2].substr(1);
      if (type == "string") {
        descriptor.Put(*key, Text{bytes});
      } else {
        descriptor.Put(*key, RawData{std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
      }
    } else if (type == "reference" && arguments == 0) {
      // ReadReference moves next past its own "end".
      auto reference = ReadReference(next, error);
      if (!reference) {
        return std::nullopt;
      }
      ok = true;
      descriptor.Put(*key, std::move(*reference));
    } else if (type == "object" && arguments == 1) {
      auto classId = ParseCode(tokens[2]);
      if (!classId) {
        error = Where(line) + "an object names its class code";
        return std::nullopt;
      }
      // The nested call consumes every line through its own "end" and advances next.
      auto object = ReadItems(next, true, error);
      if (!object) {
        return std::nullopt;
      }
      ok = true;
      descriptor.Put(*key, ObjectValue{*classId, std::move(*object)});
    }
    // An unknown type, a wrong count of arguments and a value that does not parse all end here,
    // and the message quotes the whole line.
    if (!ok) {
      error = Where(line) + "not a value of a type this host knows: " + std::string(lines_[line]);
      return std::nullopt;
    }
  }
  if (untilEnd) {
    // The lines ran out while an "end" was still expected.
    error = Where(next) + "an object without its \"end\"";
    return std::nullopt;
  }
  --depth_;
  return descriptor;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  // Splits on LF only, so a CR stays at the end of its line; "a\nb\n" gives two lines, "a\n\nb"
  // gives three, and empty text gives none. The views point into text, which must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<Descriptor> ParseDescriptorText(std::string_view text, std::string& error) {
  const auto lines = SplitLines(text);
  // The whole text is read as items with no closing "end", and lines are numbered from 1.
  DescriptorTextReader reader(lines, 1);
  std::size_t next = 0;
  return reader.ReadItems(next, false, error);
}

}  // namespace vl::host
