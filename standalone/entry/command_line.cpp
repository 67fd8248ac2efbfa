#include "standalone/entry/command_line.h"

#include <algorithm>
#include <cstddef>

#include "platform/text/decimal.h"

namespace {

// An option is "-" with one letter, one of the program's own letters followed by anything ("-hx" is "-h"), or "--"
// with or without a word. Any other argument that begins with "-" and goes on, such as "-x.jpg", is a file name.
bool IsOption(const std::u16string& argument) {
  if (argument.empty() || argument[0] != u'-') return false;
  if (argument.size() <= 2) return true;
  return argument[1] == u'-' || argument[1] == u'l' || argument[1] == u'p' || argument[1] == u'h';
}

}  // namespace

CCommandLine CCommandLine::Parse(const std::vector<std::u16string>& arguments) {
  CCommandLine line;
  size_t index = 1;
  while (index < arguments.size() && IsOption(arguments[index])) {
    const std::u16string& option = arguments[index];
    if (option == u"--") {
      ++index;
      break;
    }
    if (option == u"--help") {
      line.help = true;
      return line;
    }
    if (option.starts_with(u"--")) {
      // Taken for a photo's name it would be refused as a missing file, and a misspelt option would go unseen.
      line.problem = Problem::UnknownOption;
      line.problemArgument = option;
      return line;
    }
    const char16_t letter = option.size() > 1 ? option[1] : u'\0';
    if (letter == u'l' || letter == u'p') {
      if (index + 1 >= arguments.size()) {
        // The value is missing: nothing is left to be a path either.
        line.problem = Problem::MissingValue;
        line.problemArgument = option;
        return line;
      }
      const std::u16string& value = arguments[index + 1];
      if (letter == u'l') {
        line.listFile = value;
      } else {
        const vl::text::DecimalParse number = vl::text::ParseDecimalPrefix(value);
        if (number.consumed == 0 || number.consumed != value.size()) {
          line.problem = Problem::NotANumber;
          line.problemArgument = option + u" " + value;
          return line;
        }
        line.presetSelector = number.value;
      }
      index += 2;
    } else if (letter == u'h') {
      line.noDialog = true;
      ++index;
    } else {
      line.ignoredOptions.push_back(option);
      ++index;
    }
  }
  line.paths.assign(arguments.begin() + static_cast<std::ptrdiff_t>(std::min(index, arguments.size())),
                    arguments.end());
  return line;
}
