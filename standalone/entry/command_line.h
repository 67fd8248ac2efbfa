// The standalone program's command line: options first ("-l" list file, "-p" preset id, "-h" run without the
// window), then the image paths. An option is chosen by the character after its "-"; "--" ends the options, and so
// does the first argument that is no option: it and all after it are paths. An argument such as "-x.jpg" (a "-",
// a letter the program does not know and more) is a path, not an option. Among the options, "--help" asks for the
// usage, and any other word after "--" is a wrong command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CCommandLine {
 public:
  enum class Problem {
    None,
    MissingValue,   // "-l" or "-p" as the last argument
    NotANumber,     // the value of "-p" is not a decimal integer
    UnknownOption,  // "--" and a word other than "help"
  };

  // `arguments` as the process received them, the program name first.
  static CCommandLine Parse(const std::vector<std::u16string>& arguments);

  // The last "-l" value; when present the paths are not used.
  std::optional<std::u16string> listFile;
  // -1 when no "-p" was given.
  int32_t presetSelector = -1;
  bool noDialog = false;
  // "--help" was given: nothing after it counts.
  bool help = false;
  std::vector<std::u16string> paths;
  // Options of letters the program does not know, in order; they are skipped.
  std::vector<std::u16string> ignoredOptions;
  Problem problem = Problem::None;
  // The option (with its value, if any) that the problem is about.
  std::u16string problemArgument;
};
