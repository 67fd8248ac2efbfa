// The vl-host program: its command line, a listing, a filter run from a file to a file, a recorded script replayed
// on another file, and errors that name the module or file.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/host_program.h"
#include "host/image_files.h"
#include "host/testing/host_fixtures.h"
#include "platform/os/replacement_file.h"
#include "platform/os/termination_signals.h"
#include "platform/ui/backend.h"

namespace vl::host {
namespace {

struct ProgramRun {
  int status = 0;
  std::string out;
  std::string err;
};

ProgramRun RunProgram(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--plugins", testing::TestModuleFolder().string()});
  std::string error;
  auto line = ParseHostCommandLine(arguments, error);
  if (!line) {
    return ProgramRun{2, "", error};
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunHostProgram(*line, out, err);
  return ProgramRun{status, out.str(), err.str()};
}

std::filesystem::path ProgramOutput(const std::string& name) {
  return testing::TestOutput("host-program", name);
}

std::string Portrait() {
  return (testing::TestDataFile("portrait.png")).string();
}

std::string WindowScript() {
  const auto script = ProgramOutput("window.txt");
  std::ofstream(script) << "10 key enter\n";
  return script.string();
}

std::string EmptyFile() {
  const auto file = ProgramOutput("empty.txt");
  std::ofstream{file};
  return file.string();
}

TEST(HostProgramTest, ListsTheModulesOfAFolder) {
  const ProgramRun run = RunProgram({"--list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("TinyInvert.8bf: filter \"Tiny Invert\" in \"Tests\", entry PluginMain, event 'tiny' "
                         "'Invr', scope \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("TinyConsole.8li: automation \"Tiny Console\""), std::string::npos) << run.out;
  for (const char* module : {"Tiny Invert", "Tiny Console"}) {
    const ProgramRun about = RunProgram({"--about", module});
    EXPECT_EQ(about.status, 0) << about.err;
  }
}

TEST(HostProgramTest, AFilterRunOnAFileAndItsScriptReplayedOnAnother) {
  const auto direct = ProgramOutput("direct.png");
  const auto script = ProgramOutput("run.script");
  ProgramRun run = RunProgram({"--filter", "Tiny Invert", "--silent", "--record", script.string(), Portrait(), "--save",
                        direct.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "saved " + direct.string() + "\n");
  std::string error;
  auto original = LoadDocument(Portrait(), {}, error);
  auto inverted = LoadDocument(direct, {}, error);
  ASSERT_TRUE(original && inverted) << error;
  EXPECT_EQ(inverted->CurrentLayer().channels[1].At(10, 20), 255 - original->CurrentLayer().channels[1].At(10, 20));

  // Replayed on the inverted file, the script inverts it back.
  const auto replayed = ProgramOutput("replayed.png");
  run = RunProgram({"--replay", script.string(), "--silent", direct.string(), "--save", replayed.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  auto back = LoadDocument(replayed, {}, error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->CurrentLayer().channels == original->CurrentLayer().channels);
}

TEST(HostProgramTest, NewLayersAreSavedBesideTheOutput) {
  // A run recorded with an output, replayed with the automation modules loaded: the tiny console answers it with a
  // new layer.
  const auto script = ProgramOutput("output.script");
  {
    std::ofstream(script) << "vl-host script 1\n"
                             "# the tiny filter, asked for an output\n"
                             "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n"
                             "  'tile' integer 64\n"
                             "  'outp' integer 1\n"
                             "end\n";
  }
  const auto saved = ProgramOutput("layers.png");
  const ProgramRun run =
      RunProgram({"--automation", "--replay", script.string(), "--silent", Portrait(), "--save", saved.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "saved " + saved.string() + "\nsaved " + ProgramOutput("layers-d1-l2.png").string() + "\n");
}

// A save over an existing file keeps its permissions and extended attributes, and leaves the files beside it alone
// however much their names look like the host's temporary files.
TEST(HostProgramTest, ASaveOverAFileKeepsItsAccessAndTouchesNothingBesideIt) {
  const std::filesystem::path folder = ProgramOutput("beside");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path result = folder / "result.png";
  std::ofstream(result) << "an older result";
  std::ofstream(folder / "report.odt") << "a report";
  ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
  const bool attributes = ::setxattr(result.c_str(), "user.comment", "keep", 4, 0) == 0;
  const char* besides[] = {"report.odt.tmp-a1b2c3", "result.png.tmp-backup", "result.png.tmp-velourette3-AbCdEf123456"};
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const char* name : besides) {
    std::ofstream(folder / name) << "the user's own";
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), anHourAgo, 0), 0);
  }

  const ProgramRun run = RunProgram({"--filter", "Tiny Invert", "--silent", Portrait(), "--save", result.string()});
  ASSERT_EQ(run.status, 0) << run.err;

  std::string error;
  EXPECT_TRUE(LoadDocument(result, {}, error)) << error;
  struct stat status {};
  ASSERT_EQ(::stat(result.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  char comment[8] = {};
  if (attributes) {
    EXPECT_EQ(::getxattr(result.c_str(), "user.comment", comment, sizeof(comment)), 4);
  }
  for (const char* name : besides) {
    std::ifstream kept(folder / name);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the user's own") << name;
  }
}

// SIGTERM ends the host at once, also once a module started the window system (which would have turned it into
// closing the module's windows as Cancel, after which the untouched document was saved as the result) and chained
// its own watcher over the host's handler; a save the host began leaves no temporary file.
TEST(HostProgramTest, ATerminationSignalEndsTheHostAtOnceWithoutATemporaryFile) {
  const std::filesystem::path folder = ProgramOutput("signalled");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::alarm(10);  // a handler that hears the signal again for ever ends the test on SIGALRM
    EndAtTerminationSignals();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ::_exit(3);
    vl::os::StartWatchingTerminationSignals();
    vl::os::ReplacementFile save(folder / "out.png");
    if (!save.IsOpen()) ::_exit(4);
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(HostProgramTest, ErrorsNameTheModuleOrFile) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* expected;
  };
  const Case cases[] = {
      {{"--filter", "Nothing", Portrait()}, 1, "no filter named \"Nothing\""},
      {{"--filter", "Tiny Console", Portrait()}, 1, "no filter named \"Tiny Console\""},
      {{"--filter", "Tiny Invert", "missing.png"}, 1, "missing.png: does not exist"},
      {{"--filter", "Tiny Invert", "--silent", "--cancel-after", "2", Portrait(), "--save",
        ProgramOutput("cancelled.png").string()},
       1,
       "Tiny Invert: cancelled"},
      {{"--replay", "missing.script", "--silent", Portrait()}, 1, "missing.script: cannot be read"},
      {{"--depth", "12", Portrait()}, 2, "--depth is 8 or 16"},
      {{"--preset", "p.xml", Portrait()}, 2, "--preset goes with --filter"},
      {{"--filter"}, 2, "--filter needs a value"},
      {{"--window-script-for", "Tiny Invert"}, 2, "--window-script-for needs a value"},
      {{"--window-script-for", "Nothing", WindowScript(), Portrait()}, 1, "no module named \"Nothing\""},
      {{"--window-script-for", "Tiny Invert", "missing.txt", Portrait()}, 1, "missing.txt: cannot be read"},
      {{"--window-script", ProgramOutput("").string(), Portrait()}, 1, "is not a file"},
      {{"--window-script", EmptyFile(), Portrait()}, 1, "is empty"},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", "out.xyz"}, 1, "out.xyz: has an extension"},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", "/no/such/folder/out.png"}, 1,
       "/no/such/folder/out.png: is in a folder that does not exist"},
      {{"--filter", "Tiny Invert", "--preset", ProgramOutput("").string(), Portrait()}, 1, "is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(ProgramOutput("cancelled.png"))) << "a cancelled run saves nothing";
  if (vl::ui::DefaultBackendName() != "sdl") {
    const ProgramRun run = RunProgram({"--filter", "Tiny Invert", Portrait()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no display for the modules' dialogs"), std::string::npos) << run.err;
    const ProgramRun scripted = RunProgram({"--filter", "Tiny Invert", "--window-script-for", "Tiny Invert",
                                            WindowScript(), Portrait()});
    EXPECT_EQ(scripted.status, 0) << scripted.err;
  }
}

}  // namespace
}  // namespace vl::host
