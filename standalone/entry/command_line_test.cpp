#include "standalone/entry/command_line.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

namespace {

using Args = std::vector<std::u16string>;

TEST(CommandLine, ReadsOptionsThenPaths) {
  const struct {
    Args arguments;
    std::optional<std::u16string> listFile;
    int32_t preset;
    bool noDialog;
    Args paths;
    Args ignored;
    CCommandLine::Problem problem;
  } cases[] = {
      {{u"prog", u"-p", u"3", u"-h", u"a.jpg"}, {}, 3, true, {u"a.jpg"}, {}, CCommandLine::Problem::None},
      {{u"prog", u"-x", u"a.jpg"}, {}, -1, false, {u"a.jpg"}, {u"-x"}, CCommandLine::Problem::None},
      // "--" ends the options: what follows is a path even when it looks like an option.
      {{u"prog", u"-", u"--", u"a"}, {}, -1, false, {u"a"}, {u"-"}, CCommandLine::Problem::None},
      {{u"prog", u"-h", u"--", u"-p", u"--"}, {}, -1, true, {u"-p", u"--"}, {}, CCommandLine::Problem::None},
      // A file name that begins with "-" and a letter the program has no option for.
      {{u"prog", u"-x.jpg", u"-y.jpg"}, {}, -1, false, {u"-x.jpg", u"-y.jpg"}, {}, CCommandLine::Problem::None},
      {{u"prog", u"-h", u"-1.tif"}, {}, -1, true, {u"-1.tif"}, {}, CCommandLine::Problem::None},
      // Paths start at the first argument without "-"; later options are paths.
      {{u"prog", u"a", u"-h", u"b"}, {}, -1, false, {u"a", u"-h", u"b"}, {}, CCommandLine::Problem::None},
      {{u"prog", u"-l", u"list.txt", u"extra.jpg"}, u"list.txt", -1, false, {u"extra.jpg"}, {},
       CCommandLine::Problem::None},
      {{u"prog", u"-l", u"one", u"-l", u"two"}, u"two", -1, false, {}, {}, CCommandLine::Problem::None},
      {{u"prog", u"-p", u"-1", u"x"}, {}, -1, false, {u"x"}, {}, CCommandLine::Problem::None},
      {{u"prog", u"-p", u"1936024898", u"x"}, {}, 1936024898, false, {u"x"}, {}, CCommandLine::Problem::None},
      // The character after "-" chooses: a longer option counts as its first letter.
      {{u"prog", u"-hx", u"x"}, {}, -1, true, {u"x"}, {}, CCommandLine::Problem::None},
      // A value is taken as it stands, even when it looks like an option.
      {{u"prog", u"-l", u"-h", u"x"}, u"-h", -1, false, {u"x"}, {}, CCommandLine::Problem::None},
      {{u"prog", u"", u"x"}, {}, -1, false, {u"", u"x"}, {}, CCommandLine::Problem::None},
      {{u"prog"}, {}, -1, false, {}, {}, CCommandLine::Problem::None},
      {{}, {}, -1, false, {}, {}, CCommandLine::Problem::None},
      {{u"prog", u"-h"}, {}, -1, true, {}, {}, CCommandLine::Problem::None},
      // A missing value leaves nothing to be a path.
      {{u"prog", u"-h", u"-p"}, {}, -1, true, {}, {}, CCommandLine::Problem::MissingValue},
      {{u"prog", u"-l"}, {}, -1, false, {}, {}, CCommandLine::Problem::MissingValue},
      {{u"prog", u"-p", u"three", u"a"}, {}, -1, false, {}, {}, CCommandLine::Problem::NotANumber},
      {{u"prog", u"-p", u"3x", u"a"}, {}, -1, false, {}, {}, CCommandLine::Problem::NotANumber},
      {{u"prog", u"-p", u"", u"a"}, {}, -1, false, {}, {}, CCommandLine::Problem::NotANumber},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& argument : c.arguments) shown += "[" + vl::text::Utf16ToUtf8(argument) + "]";
    const CCommandLine line = CCommandLine::Parse(c.arguments);
    EXPECT_EQ(line.listFile, c.listFile) << shown;
    EXPECT_EQ(line.presetSelector, c.preset) << shown;
    EXPECT_EQ(line.noDialog, c.noDialog) << shown;
    EXPECT_EQ(line.paths, c.paths) << shown;
    EXPECT_EQ(line.ignoredOptions, c.ignored) << shown;
    EXPECT_EQ(line.problem, c.problem) << shown;
  }
}

// "--help" asks for the usage and any other word after "--" is refused, among the options only: after "--", after
// the first path or as an option's value such an argument is what it is there.
TEST(CommandLine, TakesHelpAndRefusesOtherWordsAfterTwoDashes) {
  const struct {
    Args arguments;
    bool help;
    CCommandLine::Problem problem;
    std::u16string problemArgument;
    Args paths;
  } cases[] = {
      {{u"prog", u"--help"}, true, CCommandLine::Problem::None, u"", {}},
      {{u"prog", u"-h", u"--help", u"--bogus", u"a.jpg"}, true, CCommandLine::Problem::None, u"", {}},
      {{u"prog", u"--bogus", u"a.jpg"}, false, CCommandLine::Problem::UnknownOption, u"--bogus", {}},
      {{u"prog", u"-p", u"3", u"--Help"}, false, CCommandLine::Problem::UnknownOption, u"--Help", {}},
      {{u"prog", u"---"}, false, CCommandLine::Problem::UnknownOption, u"---", {}},
      {{u"prog", u"--", u"--help", u"--bogus"}, false, CCommandLine::Problem::None, u"", {u"--help", u"--bogus"}},
      {{u"prog", u"a.jpg", u"--help"}, false, CCommandLine::Problem::None, u"", {u"a.jpg", u"--help"}},
      {{u"prog", u"-l", u"--help", u"a.jpg"}, false, CCommandLine::Problem::None, u"", {u"a.jpg"}},
  };
  for (const auto& c : cases) {
    const CCommandLine line = CCommandLine::Parse(c.arguments);
    const std::string shown = vl::text::Utf16ToUtf8(c.arguments[1]);
    EXPECT_EQ(line.help, c.help) << shown;
    EXPECT_EQ(line.problem, c.problem) << shown;
    EXPECT_EQ(line.problemArgument, c.problemArgument) << shown;
    EXPECT_EQ(line.paths, c.paths) << shown;
  }
}

TEST(CommandLine, NamesTheArgumentAProblemIsAbout) {
  EXPECT_EQ(CCommandLine::Parse({u"prog", u"-h", u"-p"}).problemArgument, u"-p");
  EXPECT_EQ(CCommandLine::Parse({u"prog", u"-p", u"abc", u"x"}).problemArgument, u"-p abc");
}

}  // namespace
