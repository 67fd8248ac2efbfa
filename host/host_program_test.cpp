// The vl-host program: its command line, a listing, a filter run from a file to a file, a recorded script replayed
// on another file, and errors that name the module or file.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_program.h"
#include "host/image_files.h"
#include "host/testing/host_fixtures.h"
#include "platform/gfx/test_support.h"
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

// vl-host itself, as a process (for what its main does, and for modules that end the process).
ProgramRun RunHostProcess(const std::vector<std::string>& arguments) {
  static int runs = 0;
  const std::filesystem::path out = testing::TestOutput("host-process", std::to_string(::getpid()) + "-" +
                                                                            std::to_string(++runs) + ".out");
  const std::filesystem::path err = std::filesystem::path(out).replace_extension(".err");
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(VL_HOST_PROGRAM)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(err.c_str(), "w", stderr) == nullptr) {
      ::_exit(126);
    }
    ::setenv("VL_UI_BACKEND", "headless", 1);
    ::execv(VL_HOST_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const auto read = [](const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  };
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read(out), read(err)};
}

ProgramRun RunProgram(std::vector<std::string> arguments,
                      const std::filesystem::path& plugins = testing::TestModuleFolder()) {
  arguments.insert(arguments.begin(), {"--plugins", plugins.string()});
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

TEST(HostProgramTest, HelpPrintsTheUsage) {
  const ProgramRun run = RunHostProcess({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, HostUsage());
  EXPECT_EQ(run.err, "");
  // A usage that could not be delivered is no success.
  const std::filesystem::path err = ProgramOutput("help-to-full-disk.err");
  const int status = std::system(("'" VL_HOST_PROGRAM "' --help >/dev/full 2>'" + err.string() + "'").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ostringstream said;
  said << std::ifstream(err).rdbuf();
  EXPECT_EQ(said.str(), "vl-host: the usage could not be written to standard output\n");
}

// A layer saved without the photo's colour profile (its format holds none; an RGB profile does not describe grey
// pixels) is saved, and the run says so.
TEST(HostProgramTest, ASaveWithoutThePhotosProfileSaysSo) {
  const auto profiled = ProgramOutput("profiled.png");
  Document document = testing::PatternDocument(ColorMode::kRgb, 8, 40, 32, false);
  document.SetColorProfile(vl::gfx::testing::WideGamutDisplayProfile());
  std::string error;
  ASSERT_TRUE(SaveLayer(document, document.CurrentLayer(), profiled, error)) << error;
  const struct {
    const char* save;
    std::vector<std::string> options;
    const char* said;
  } cases[] = {
      {"profiled.bmp",
       {},
       ": is saved without the photo's colour profile: files of its format are written without one"},
      {"profiled-grey.tif",
       {"--mode", "grey"},
       ": is saved without the photo's colour profile, which does not describe the pixels of its file"},
      {"profiled.tif", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    const auto saved = ProgramOutput(c.save);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {profiled.string(), "--save", saved.string()});
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "saved " + saved.string() + "\n");
    EXPECT_EQ(run.err, c.said ? "vl-host: " + saved.string() + c.said + "\n" : "");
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
  std::filesystem::remove(ProgramOutput("layers-d1-l2.png"));  // an earlier run's: never written over
  const ProgramRun run =
      RunProgram({"--automation", "--replay", script.string(), "--silent", Portrait(), "--save", saved.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "saved " + saved.string() + "\nsaved " + ProgramOutput("layers-d1-l2.png").string() + "\n");
}

// A module that ends the process during a call into it, by exit(0) or by a crash, is named with the call, and the
// status is not 0; nothing is saved.
TEST(HostProgramTest, AModuleThatEndsTheProcessIsNamedWithItsCall) {
  struct Case {
    int fault;
    int status;
    const char* how;
  };
  const Case cases[] = {{5, 1, " ended the process"}, {6, 128 + SIGSEGV, " crashed (SIGSEGV)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const auto script = ProgramOutput("ending.script");
    std::ofstream(script) << "vl-host script 1\n"
                             "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n"
                             "  'flt ' integer " << c.fault << "\n"
                             "end\n";
    const auto saved = ProgramOutput("ended.png");
    std::filesystem::remove(saved);
    const ProgramRun run = RunHostProcess({"--plugins", testing::TestModuleFolder().string(), "--replay",
                                           script.string(), "--silent", Portrait(), "--save", saved.string()});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "vl-host: Tiny Invert (" + (testing::TestModuleFolder() / "TinyInvert.8bf").string() + ")" +
                           c.how + " during its filter call (selector 3, start)\n");
    EXPECT_FALSE(std::filesystem::exists(saved));
  }
}

// Only --save OUTPUT itself is written over: a file that has the name another layer of the run could take is
// named and refused before the run, and nothing is saved.
TEST(HostProgramTest, AFileWithTheNameOfAnotherLayerIsRefusedBeforeTheRun) {
  const auto folder = ProgramOutput("taken");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto script = folder / "output.script";
  std::ofstream(script) << "vl-host script 1\n"
                           "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n"
                           "  'outp' integer 1\n"
                           "end\n";
  std::ofstream(folder / "b-d1-l2.png") << "another picture";
  std::ofstream(folder / "b-d3-l1.png") << "and another";
  std::ofstream(folder / "b-d01-l2.png") << "a name no layer takes";
  std::ofstream(folder / "b.png") << "replaced";
  const ProgramRun run = RunProgram({"--automation", "--replay", script.string(), "--silent", Portrait(), "--save",
                                     (folder / "b.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  std::string expected;
  for (const char* taken : {"b-d1-l2.png", "b-d3-l1.png"}) {
    expected += "vl-host: " + (folder / taken).string() +
                ": exists; the other layers are saved beside --save OUTPUT only under names no file has (move it "
                "away, or save under another name)\n";
  }
  EXPECT_EQ(run.err, expected);
  std::ostringstream kept;
  kept << std::ifstream(folder / "b-d1-l2.png").rdbuf() << std::ifstream(folder / "b.png").rdbuf();
  EXPECT_EQ(kept.str(), "another picturereplaced");
}

// A TIFF of one page with a second, grey page of 4 x 4 pixels behind it.
void WriteTwoPageTiff(const std::filesystem::path& file) {
  const Document first = testing::PatternDocument(ColorMode::kRgb, 8, 9, 7, false);
  std::string error;
  ASSERT_TRUE(SaveLayer(first, first.CurrentLayer(), file, error)) << error;
  TIFF* tiff = TIFFOpen(file.c_str(), "a");
  ASSERT_NE(tiff, nullptr);
  const bool written = testing::WriteTiffPage(tiff, 4, 4, 1, ORIENTATION_TOPLEFT,
                                              [](std::uint32_t, std::uint8_t* samples) { std::fill_n(samples, 4, 9); });
  TIFFClose(tiff);
  ASSERT_TRUE(written);
}

// A PNG of one picture with a further frame's chunk behind it, as an animated PNG holds them.
void WriteAnimatedPng(const std::filesystem::path& file) {
  const Document first = testing::PatternDocument(ColorMode::kRgb, 8, 9, 7, false);
  std::string error;
  ASSERT_TRUE(SaveLayer(first, first.CurrentLayer(), file, error)) << error;
  std::ostringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  std::string png = bytes.str();
  // Length 4, the type, and the frame's sequence number alone, then the CRC of type and data.
  std::string chunk("\0\0\0\4fdAT\0\0\0\1", 12);
  const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(chunk.data()) + 4, 8);
  for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>((crc >> shift) & 0xFF);
  png.insert(png.size() - 12, chunk);  // before IEND
  std::ofstream(file, std::ios::binary) << png;
}

// An output the save could not write (a folder, a link, a FIFO, a read-only file, a format without the photo's
// transparency, the input file itself when it holds more pages or frames than the one opened) is refused before the
// run, so that no run, with a dialog perhaps, is lost to its name, and no page to it; the script recorded goes the same
// way, and nothing is touched.
TEST(HostProgramTest, AnOutputThatCannotBeWrittenIsRefusedBeforeTheRun) {
  const std::filesystem::path folder = ProgramOutput("unwritable");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "folder.png");
  std::filesystem::create_symlink(Portrait(), folder / "link.png");
  ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0644), 0);
  std::ofstream(folder / "read-only.png") << "kept";
  ASSERT_EQ(::chmod((folder / "read-only.png").c_str(), 0444), 0);
  const std::filesystem::path record = folder / "run.script";
  const std::filesystem::path transparent = ProgramOutput("transparent.png");
  const Document withTransparency = testing::PatternDocument(ColorMode::kRgb, 8, 9, 7, true);
  std::string error;
  ASSERT_TRUE(SaveLayer(withTransparency, withTransparency.CurrentLayer(), transparent, error)) << error;
  const std::filesystem::path pages = ProgramOutput("pages.tif");
  WriteTwoPageTiff(pages);
  const std::filesystem::path frames = ProgramOutput("frames.png");
  WriteAnimatedPng(frames);
  const auto pagesBefore = std::filesystem::file_size(pages);
  const auto framesBefore = std::filesystem::file_size(frames);
  const char* const notAFile = "is taken by a link or something other than a file, which is not written through";
  struct Case {
    std::string input;
    std::vector<std::string> output;
    std::string expected;
  };
  const Case cases[] = {
      {Portrait(), {"--save", (folder / "folder.png").string()}, "folder.png: " + std::string(notAFile)},
      {Portrait(), {"--save", (folder / "link.png").string()}, "link.png: " + std::string(notAFile)},
      {Portrait(), {"--save", (folder / "fifo.png").string()}, "fifo.png: " + std::string(notAFile)},
      {Portrait(), {"--save", (folder / "read-only.png").string()}, "read-only.png: is read-only"},
      {Portrait(),
       {"--record", (folder / "folder.png").string(), "--save", (folder / "new.png").string()},
       "folder.png: " + std::string(notAFile)},
      {Portrait(),
       {"--record", (folder / "missing" / "run.script").string(), "--save", (folder / "new.png").string()},
       "missing/run.script: is in a folder that does not exist"},
      {Portrait(),
       {"--record", (folder / "folder.png").string() + "/", "--save", (folder / "new.png").string()},
       "folder.png/: names a folder, not a file"},
      {transparent.string(),
       {"--save", (folder / "flat.jpg").string()},
       "flat.jpg: names a format without transparency, and the layer has transparency (save it as PNG or TIFF)"},
      {frames.string(),
       {"--save", frames.string()},
       "is the input file, which holds more pages or frames than the one opened: saved over it, the others would be "
       "lost (save under another name)"},
      {pages.string(),
       {"--save", pages.string()},
       "is the input file, which holds more pages or frames than the one opened: saved over it, the others would be "
       "lost (save under another name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<std::string> arguments{"--filter", "Tiny Invert", "--silent", c.input};
    if (c.output.front() != "--record") arguments.insert(arguments.end(), {"--record", record.string()});
    arguments.insert(arguments.end(), c.output.begin(), c.output.end());
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(record)) << "the filter ran";
  }
  EXPECT_EQ(std::filesystem::file_size(pages), pagesBefore);
  EXPECT_EQ(std::filesystem::file_size(frames), framesBefore);
  std::ifstream kept(folder / "read-only.png");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.png"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"fifo.png", "folder.png", "link.png", "read-only.png"}));
}

// The recorded script and the saved layer take files of their own: named as a file the run reads, or as each other,
// they are refused before the run, under any spelling, and every file stays as it was.
TEST(HostProgramTest, AnOutputNamedAsAFileTheRunReadsIsRefused) {
  const std::filesystem::path folder = ProgramOutput("clash");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path photo = folder / "photo.png";
  std::filesystem::copy_file(Portrait(), photo);
  const std::filesystem::path script = folder / "run.script";
  std::ofstream(script) << "vl-host script 1\n"
                           "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n"
                           "end\n";
  const std::string other = (folder / "." / "other.png").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"--filter", "Tiny Invert", "--silent", "--record", photo.string(), photo.string(), "--save", other},
       photo.string() + ": is named by --record and as the input file, which it would take the place of"},
      {{"--filter", "Tiny Invert", "--silent", "--record", (folder / "other.png").string(), photo.string(), "--save",
        other},
       (folder / "other.png").string() + ": is named by --record and by --save, and one would take the other's place"},
      {{"--replay", script.string(), "--silent", photo.string(), "--save", script.string()},
       script.string() + ": is named by --save and as --replay, which it would take the place of"},
  };
  const auto read = [](const std::filesystem::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
  };
  const std::string photoBytes = read(photo);
  const std::string scriptBytes = read(script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vl-host: " + c.expected + "\n");
    EXPECT_EQ(read(photo), photoBytes);
    EXPECT_EQ(read(script), scriptBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "other.png"));
  }
}

// A photo saved over the file it came from replaces that file as it was read: a newer edit another program saved
// during the run (into the file, or as a new file renamed over its name) stays as it is, and the run says so and
// saves nothing else; untouched, the file is replaced. The change comes after every look the host takes at the
// file before its save: only the save's own tie to the file read keeps the edit.
TEST(HostProgramTest, AnInputChangedDuringTheRunIsNotSavedOver) {
  const auto photo = ProgramOutput("edited.png");
  const auto recorded = ProgramOutput("edited.script");
  const auto read = [](const std::filesystem::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
  };
  const std::string portrait = read(Portrait());
  struct Case {
    const char* how;
    int fault;          // the tiny filter's: 0 none, 7 writes into the file, 8 renames a new file over it
    std::string after;  // the photo's file after the run; empty: the retouch
  };
  const Case cases[] = {
      {"untouched", 0, ""},
      {"written into during the run", 7, portrait + "a newer edit"},
      {"replaced during the run", 8, "a newer edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const auto script = ProgramOutput("writing.script");
    std::ofstream(script) << "vl-host script 1\n"
                             "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n"
                             "  'flt ' integer "
                          << c.fault
                          << "\n"
                             "  'outp' integer "
                          << (c.fault == 0 ? 0 : 1)
                          << "\n"
                             "end\n";
    std::filesystem::copy_file(Portrait(), photo, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(recorded);
    std::filesystem::remove(ProgramOutput("edited-d1-l2.png"));
    ::setenv("VL_TINY_WRITTEN", photo.c_str(), 1);
    const ProgramRun run = RunProgram({"--automation", "--replay", script.string(), "--silent", "--record",
                                       recorded.string(), photo.string(), "--save", photo.string()});
    ::unsetenv("VL_TINY_WRITTEN");
    if (c.after.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(read(photo), portrait);
      EXPECT_TRUE(std::filesystem::exists(recorded));
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vl-host: " + photo.string() +
                           ": is the input file, which was changed or replaced since it was read: it is left as it "
                           "is now\nvl-host: nothing was saved\n");
    EXPECT_EQ(read(photo), c.after);
    // The new layer the run made of the old picture is not saved beside it, nor the run's script.
    EXPECT_FALSE(std::filesystem::exists(ProgramOutput("edited-d1-l2.png")));
    EXPECT_FALSE(std::filesystem::exists(recorded));
  }
}

// A file named to the host is the user's, however much it is one of the program's stale temporary files: as the input
// it is refused as such, and the save beside it leaves it where it is.
TEST(HostProgramTest, ANamedTemporaryFileOfTheProgramIsRefusedAsInputAndKept) {
  const std::filesystem::path folder = ProgramOutput("named-temporary");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(Portrait(), folder / "photo.png");
  const std::filesystem::path temporary = folder / "photo.png.tmp-velourette3-AbCdEf123456";
  std::filesystem::copy_file(Portrait(), temporary);
  if (::setxattr(temporary.c_str(), "user.velourette3.temporary-for", "photo.png", 9, 0) != 0)
    GTEST_SKIP() << "the file system keeps no extended attributes";
  // Left by a run killed an hour ago.
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, temporary.c_str(), anHourAgo, 0), 0);

  const ProgramRun run = RunProgram(
      {"--filter", "Tiny Invert", "--silent", temporary.string(), "--save", (folder / "result.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vl-host: " + temporary.string() +
                         ": is a temporary file Velourette 3 made while saving a photo, not a picture\n");
  EXPECT_TRUE(std::filesystem::exists(temporary));
  EXPECT_FALSE(std::filesystem::exists(folder / "result.png"));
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

// SIGTERM during a save ends the host once the layer in hand is saved: the lines on standard output, a pipe here,
// say which files were saved (each line on its way at once, not left in a buffer the signal would take with it),
// standard error how many of all (or that every layer was, when the signal came during the last one, and that the
// script asked for was not recorded), and the status is the signal's. The pipe is full when the host starts, so that
// its first line waits until the signal has come.
TEST(HostProgramTest, ASignalDuringTheSaveEndsItWithTheSavedFilesNamed) {
  const std::string event = "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n  'outp' integer ";
  struct Case {
    const char* name;
    std::string script;
    bool record;
    std::string said;  // after "vl-host: interrupted after saving ", with {saved} for the first layer's name
  };
  const Case cases[] = {
      {"layers", event + "1\nend\n" + event + "1\nend\n", false,
       "1 of 3 layers (\"{saved}\"); the others were not saved\n"},
      {"last", event + "0\nend\n", true,
       "every layer (\"{saved}\")\nvl-host: {record}: was not recorded: the run was interrupted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = ProgramOutput("interrupted") / c.name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto script = folder / "layers.script";
    std::ofstream(script) << "vl-host script 1\n" << c.script;
    const std::filesystem::path saved = folder / "o.png";
    const std::filesystem::path record = folder / "recorded.script";
    const std::filesystem::path err = folder / "err.txt";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int capacity = ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(static_cast<std::size_t>(capacity), '.');
    std::size_t filled = 0;
    for (ssize_t written = 0; written >= 0; filled += static_cast<std::size_t>(written > 0 ? written : 0)) {
      written = ::write(pipeEnds[1], filler.data(), filled < filler.size() ? filler.size() - filled : 1);
    }
    ::fcntl(pipeEnds[1], F_SETFL, 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      if (std::freopen(err.c_str(), "w", stderr) == nullptr) ::_exit(126);
      ::setenv("VL_UI_BACKEND", "headless", 1);
      const std::string plugins = testing::TestModuleFolder().string();
      const std::string portrait = Portrait();
      std::vector<const char*> argv = {VL_HOST_PROGRAM, "--plugins", plugins.c_str(),  "--automation", "--replay",
                                       script.c_str(),  "--silent",  portrait.c_str(), "--save",       saved.c_str()};
      if (c.record) argv.insert(argv.end(), {"--record", record.c_str()});
      argv.push_back(nullptr);
      ::execv(VL_HOST_PROGRAM, const_cast<char**>(argv.data()));
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The first layer is in place: the host is in its save, its line waiting for room in the pipe.
    for (int waited = 0; waited < 6000 && !std::filesystem::exists(saved); ++waited) ::usleep(10000);
    ::kill(child, SIGTERM);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(out.substr(filled), "saved " + saved.string() + "\n");
    std::string expected = "vl-host: interrupted after saving " + c.said;
    expected.replace(expected.find("{saved}"), 7, saved.string());
    if (const auto at = expected.find("{record}"); at != std::string::npos) expected.replace(at, 8, record.string());
    std::ostringstream said;
    said << std::ifstream(err).rdbuf();
    EXPECT_EQ(said.str(), expected);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(folder / "o-d1-l2.png"));
    EXPECT_FALSE(std::filesystem::exists(record));
  }
}

// A module that crashes as it is unloaded, after the save, ends the host by the crash and is named; the lines of what
// was saved have reached standard output (a file here, which the C library would otherwise fill in blocks).
TEST(HostProgramTest, TheSavedLinesOutliveAModuleThatCrashesWhenUnloaded) {
  const auto script = ProgramOutput("unloading.script");
  std::ofstream(script) << "vl-host script 1\n"
                           "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n  'flt ' integer 9\nend\n";
  const auto saved = ProgramOutput("unloaded.png");
  std::filesystem::remove(saved);
  const ProgramRun run = RunHostProcess({"--plugins", testing::TestModuleFolder().string(), "--replay", script.string(),
                                         "--silent", Portrait(), "--save", saved.string()});
  EXPECT_EQ(run.status, 128 + SIGSEGV);
  EXPECT_EQ(run.out, "saved " + saved.string() + "\n");
  EXPECT_EQ(run.err, "vl-host: Tiny Invert (" + (testing::TestModuleFolder() / "TinyInvert.8bf").string() +
                         ") crashed (SIGSEGV) during its unloading\n");
  EXPECT_TRUE(std::filesystem::exists(saved));
}

// A name longer than the output's folder takes, for OUTPUT, the recorded script or a name another layer of the run
// may be saved under beside OUTPUT, is refused before the run with that reason; a long OUTPUT of a run that makes no
// other layer is saved.
TEST(HostProgramTest, AnOutputNameTooLongForItsFolderIsRefusedBeforeTheRun) {
  const std::filesystem::path folder = ProgramOutput("long-names");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 10);
  const auto named = [&](long bytes, const char* extension) {
    return folder / (std::string(static_cast<std::size_t>(bytes) - std::strlen(extension), 'n') + extension);
  };
  const std::string tooLong = ", and its folder's file system takes names of at most " + std::to_string(longest);
  const std::filesystem::path fits = named(longest, ".png");
  // "-d1-l2" makes the first name of another layer 6 bytes longer.
  const std::filesystem::path fitsAlone = named(longest - 5, ".png");
  const std::filesystem::path derived = named(longest + 1, "-d1-l2.png");
  const auto script = folder / "layers.script";
  std::ofstream(script) << "vl-host script 1\n"
                           "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n  'outp' integer 1\nend\n";
  // A run recorded with New Document and ten presets: ten new documents, the last one's first layer "-d11-l1".
  const auto documents = folder / "documents.script";
  std::ofstream(documents) << "vl-host script 1\n"
                              "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n  'pdOu' integer 2\n"
                              "  'pdRw' data \"1\\x002\\x003\\x004\\x005\\x006\\x007\\x008\\x009\\x0010\"\nend\n";
  const std::filesystem::path fitsOneDocument = named(longest - 6, ".png");
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // empty: saved
  };
  const Case cases[] = {
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", named(longest + 1, ".png").string()},
       named(longest + 1, ".png").string() + ": has a name of " + std::to_string(longest + 1) + " bytes" + tooLong},
      {{"--filter", "Tiny Invert", "--silent", "--record", named(longest + 1, ".txt").string(), Portrait()},
       named(longest + 1, ".txt").string() + ": has a name of " + std::to_string(longest + 1) + " bytes" + tooLong},
      {{"--automation", "--replay", script.string(), "--silent", Portrait(), "--save", fitsAlone.string()},
       derived.string() + ": has a name of " + std::to_string(longest + 1) + " bytes" + tooLong +
           ": another layer of the run may be saved under this name beside --save OUTPUT (give OUTPUT a shorter "
           "name)"},
      {{"--automation", "--replay", documents.string(), "--silent", Portrait(), "--save", fitsOneDocument.string()},
       named(longest + 1, "-d11-l1.png").string() + ": has a name of " + std::to_string(longest + 1) + " bytes" +
           tooLong +
           ": another layer of the run may be saved under this name beside --save OUTPUT (give OUTPUT a shorter "
           "name)"},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", fits.string()}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const ProgramRun run = RunProgram(c.arguments);
    if (c.expected.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "saved " + fits.string() + "\n");
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vl-host: " + c.expected + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(fitsAlone));
  EXPECT_FALSE(std::filesystem::exists(fitsOneDocument));
}

// A file of the test's own with these bytes.
std::string Written(const std::string& name, std::string_view bytes) {
  const auto file = ProgramOutput(name);
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

// A file that holds `size` bytes without taking them on the disk.
std::string Sparse(const std::string& name, std::uintmax_t size) {
  const auto file = ProgramOutput(name);
  std::ofstream{file};
  std::filesystem::resize_file(file, size);
  return file.string();
}

// Inputs that are not what their option takes are refused with the file, the line or the key and what is wrong,
// before any module runs on them; what is only written differently (CR LF line ends) is read.
TEST(HostProgramTest, InputsAreBoundedAndTheirFaultsNamed) {
  const std::string filterEvent = "event \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"--replay", Written("nul.script", "vl-host script 1\n" + filterEvent + "  'tile' inte" + std::string(1, '\0') +
                                              "ger 8\nend\n"),
        "--silent", Portrait()},
       "nul.script: line 3, column 14: the byte 0x00, which a script does not hold (it is text; a string writes such a "
       "byte as \\x00)"},
      {{"--replay", Written("unknown.script", "vl-host script 1\nevent \"no-such-event\" silent\nend\n"), "--silent",
        Portrait()},
       "unknown.script: event 1 of the script: no module or host action answers the event \"no-such-event\""},
      {{"--replay", Sparse("huge.script", (16u << 20) + 1), "--silent", Portrait()},
       "huge.script: holds 17 MB, and a script is at most 16 MB"},
      {{"--filter", "Tiny Invert", "--preset", Sparse("huge.xml", std::uintmax_t{3} << 30), Portrait()},
       "huge.xml: holds 3072 MB, and a preset file is at most 16 MB"},
      {{"--window-script", Sparse("huge-window.txt", (1u << 20) + 1), Portrait()},
       "huge-window.txt: holds 2 MB, and a window script is at most 1 MB"},
      {{"--window-script", Written("negative.txt", "10 key tab\n-5 key enter\n"), Portrait()},
       "negative.txt: window script line 2: a wait of -5 ms: the milliseconds to wait are 0 or more"},
      {{"--window-script-for", "Tiny Invert", Written("binary.txt", std::string_view("\x7F" "ELF\x02\x01\x01\0", 8)),
        Portrait()},
       "binary.txt: window script line 1: the byte 0x7F at column 1: a window script is text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
  }
  const std::string crlf = Written("crlf.script", "vl-host script 1\r\n" + filterEvent.substr(0, filterEvent.size() - 1) +
                                                      "\r\n  'tile' integer 8\r\nend\r\n");
  const ProgramRun run = RunProgram({"--replay", crlf, "--silent", Portrait()});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(HostProgramTest, ErrorsNameTheModuleOrFile) {
  // A script of an earlier run, which a cancelled run recording under its name leaves as it is.
  const std::string earlierRun = "vl-host script 1\nevent \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\nend\n";
  const std::string keptScript = Written("kept.script", earlierRun);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* expected;
  };
  const Case cases[] = {
      {{"--filter", "Nothing", Portrait()}, 1, "no filter named \"Nothing\""},
      {{"--filter", "Tiny Console", Portrait()}, 1, "no filter named \"Tiny Console\""},
      {{"--filter", "Tiny Invert", "missing.png"}, 1, "missing.png: does not exist"},
      {{"--filter", "Tiny Invert", "--silent", "--cancel-after", "2", "--record", keptScript, Portrait(), "--save",
        ProgramOutput("cancelled.png").string()},
       1,
       "Tiny Invert: cancelled"},
      {{"--replay", "missing.script", "--silent", Portrait()}, 1, "missing.script: cannot be read"},
      {{"--depth", "12", Portrait()}, 2, "--depth is 8 or 16"},
      {{"--preset", "p.xml", Portrait()}, 2, "--preset goes with --filter"},
      {{"--filter"}, 2, "--filter needs a value"},
      {{"--window-script-for", "Tiny Invert"}, 2, "--window-script-for needs a value"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--list", "--filter", "Tiny Invert", "--silent", Portrait()}, 2, "--list goes alone"},
      {{"--about", "Tiny Invert", "--list"}, 2, "--list goes alone"},
      {{"--about", "Tiny Invert", Portrait(), "--save", ProgramOutput("about.png").string()}, 2, "--about goes alone"},
      {{"--plugins", "elsewhere", "--list"}, 2, "--plugins is given twice"},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", ProgramOutput("first.png").string(), "--save",
        ProgramOutput("second.png").string()},
       2,
       "--save is given twice"},
      {{"--filter", "Tiny Invert", "--filter", "Tiny Invert Twin", "--silent", Portrait()},
       2,
       "--filter is given twice"},
      {{"--window-script-for", "Tiny Invert", WindowScript(), "--window-script-for", "Tiny Invert", WindowScript(),
        Portrait()},
       2,
       "--window-script-for Tiny Invert is given twice"},
      {{"--window-script-for", "Nothing", WindowScript(), Portrait()}, 1, "no module named \"Nothing\""},
      {{"--window-script-for", "Tiny Invert", "missing.txt", Portrait()}, 1, "missing.txt: cannot be read"},
      {{"--window-script", ProgramOutput("").string(), Portrait()}, 1, "is not a file"},
      {{"--window-script", EmptyFile(), Portrait()}, 1, "is empty"},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", "out.xyz"}, 1, "out.xyz: has an extension"},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", "/no/such/folder/out.png"},
       1,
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
  std::ostringstream kept;
  kept << std::ifstream(keptScript).rdbuf();
  EXPECT_EQ(kept.str(), earlierRun) << "nor records anything";
  if (vl::ui::DefaultBackendName() != "sdl") {
    const ProgramRun run = RunProgram({"--filter", "Tiny Invert", Portrait()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no display for the modules' dialogs"), std::string::npos) << run.err;
    const ProgramRun scripted = RunProgram({"--filter", "Tiny Invert", "--window-script-for", "Tiny Invert",
                                            WindowScript(), Portrait()});
    EXPECT_EQ(scripted.status, 0) << scripted.err;
  }
}

TEST(HostProgramTest, AnAutomationModuleThatDoesNothingWithoutItsWindowSavesNothing) {
  // The tiny console, as the console, acts only in its window: played without it, it plays no event.
  const std::string consoleScript =
      Written("console.script", "vl-host script 1\nevent \"8a3d61c0-2f47-4e9b-b5a8-c1d09e7f4a26\" silent\nend\n");
  const auto saved = ProgramOutput("console.png");
  const auto recorded = ProgramOutput("console-run.script");
  const std::vector<std::vector<std::string>> idleRuns = {
      {"--automation", "--play", "Tiny Console", "--silent", "--record", recorded.string(), Portrait(), "--save",
       saved.string()},
      // The script's own option, silent, holds without --silent.
      {"--automation", "--replay", consoleScript, "--window-script", WindowScript(), Portrait(), "--save",
       saved.string()},
  };
  const auto copy = ProgramOutput("console-d2-l1.png");
  for (const auto& arguments : idleRuns) {
    for (const auto& file : {saved, recorded, copy}) std::filesystem::remove(file);
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Tiny Console: played without its window, it played no event and changed nothing"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("nothing was saved"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(recorded));
  }
  // With its window, or silently asked for a copy, it duplicates the document: that run is saved.
  const std::string copyScript =
      Written("console-copy.script",
              "vl-host script 1\nevent \"8a3d61c0-2f47-4e9b-b5a8-c1d09e7f4a26\" silent\n  'copy' integer "
              "1\nend\n");
  const std::vector<std::vector<std::string>> actingRuns = {
      {"--automation", "--play", "Tiny Console", "--window-script", WindowScript(), Portrait(), "--save",
       saved.string()},
      {"--automation", "--replay", copyScript, "--silent", Portrait(), "--save", saved.string()},
  };
  for (const auto& arguments : actingRuns) {
    std::filesystem::remove(copy);
    const ProgramRun shown = RunProgram(arguments);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "saved " + saved.string() + "\nsaved " + copy.string() + "\n");
  }
}

TEST(HostProgramTest, AResultWithoutAnOutputIsSaidNotToBeSaved) {
  const std::string filterScript =
      Written("unsaved.script", "vl-host script 1\nevent \"5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1\" silent\nend\n");
  const std::string notSaved = "vl-host: the result was not saved (no --save OUTPUT names a file for it)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--filter", "Tiny Invert", "--silent", Portrait()}, notSaved},
      {{"--filter", "Tiny Invert", "--silent", "--record", ProgramOutput("unsaved-run.script").string(), Portrait()},
       notSaved},
      {{"--replay", filterScript, "--silent", Portrait()}, notSaved},
      {{"--filter", "Tiny Invert", "--silent", Portrait(), "--save", ProgramOutput("kept.png").string()}, ""},
      {{Portrait()}, ""},  // a check that the photo opens: there is no result
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProgramRun run = RunProgram(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(HostProgramTest, AModuleThatCannotBeReadStopsTheRunWithAWord) {
  // The test modules beside a file named like a module that is none: what it is cannot be known.
  const std::filesystem::path folder = ProgramOutput("damaged-modules");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& module : std::filesystem::directory_iterator(testing::TestModuleFolder())) {
    std::filesystem::copy_file(module.path(), folder / module.path().filename());
  }
  std::ofstream(folder / "Damaged.8bf") << "not a module";
  const auto saved = ProgramOutput("damaged-run.png");
  std::filesystem::remove(saved);
  const ProgramRun run =
      RunProgram({"--filter", "Tiny Invert", "--silent", Portrait(), "--save", saved.string()}, folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Damaged.8bf"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the run was not made: a module refused above may be one it needs"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(saved));
  const ProgramRun listed = RunProgram({"--list"}, folder);
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.out.find("TinyInvert.8bf"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.err.find("the run was not made"), std::string::npos) << "a listing is no run: " << listed.err;
}

}  // namespace
}  // namespace vl::host
