#include "standalone/entry/standalone_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "platform/text/utf.h"
#include "platform/ui/loop/message_queue.h"
#include "standalone/entry/pipe_server.h"
#include "standalone/entry/testing/fake_image_files.h"

namespace {

using Paths = std::vector<std::u16string>;

void RunOnThread(const std::function<void()>& body) { std::thread(body).join(); }

std::u16string Wide(const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.native()); }

class StandaloneEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vl_entry_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    settings_.folder = folder_;
    settings_.pauseMilliseconds = 0;
    settings_.pauseSpreadMilliseconds = 0;
    settings_.session = CHandoverSession{":71", "/home/u/.config"};
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  int Main(const Paths& arguments, CFakeImageFiles& host) {
    Paths all{u"Velourette3"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return StandaloneMain(all, host, settings_);
  }

  std::u16string WriteList(const std::string& bytes) {
    const std::filesystem::path list = folder_ / "list.txt";
    std::ofstream(list, std::ios::binary) << bytes;
    return Wide(list);
  }

  std::filesystem::path folder_;
  CInstanceHandover::Settings settings_;
};

TEST_F(StandaloneEntryTest, RunsTheApplicationWithTheCommandLinesChoices) {
  CFakeImageFiles host;
  EXPECT_EQ(Main({u"-p", u"3", u"-h", u"/p/a.jpg", u"/p/b.jpg"}, host), 0);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].presetSelector, 3);
  EXPECT_TRUE(host.runs[0].noDialog);
  // A run without the window renders its own images, without taking part in the hand-over.
  EXPECT_FALSE(host.runs[0].withHandover);
  EXPECT_EQ(host.runs[0].paths, (Paths{u"/p/a.jpg", u"/p/b.jpg"}));
  // Only the first image is loaded before the run.
  EXPECT_EQ(host.loaded, Paths{u"/p/a.jpg"});
  EXPECT_EQ(host.deleted, 2);
}

TEST_F(StandaloneEntryTest, TheFirstCopyOwnsTheMutexDuringItsRun) {
  CFakeImageFiles host;
  host.onRun = [&](CInstanceHandover* handover, std::vector<CFileStandaloneImage*>&) {
    EXPECT_TRUE(handover);
    // A copy started meanwhile finds the mutex.
    CInstanceHandover::Role role{};
    EXPECT_TRUE(CInstanceHandover::Create(settings_, role));
    EXPECT_EQ(role, CInstanceHandover::Role::Second);
    return 7;
  };
  EXPECT_EQ(Main({u"-x", u"relative.jpg"}, host), 7);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].presetSelector, -1);
  EXPECT_FALSE(host.runs[0].noDialog);
  EXPECT_TRUE(host.runs[0].withHandover);
  const std::u16string current = Wide(std::filesystem::current_path());
  EXPECT_EQ(host.runs[0].paths, Paths{current + u"/relative.jpg"});
  EXPECT_EQ(host.problems, Paths{u"Unknown option \"-x\" ignored."});
  // The mutex went with the run.
  CInstanceHandover::Role role{};
  EXPECT_TRUE(CInstanceHandover::Create(settings_, role));
  EXPECT_EQ(role, CInstanceHandover::Role::First);
}

TEST_F(StandaloneEntryTest, AWrongCommandLineEndsWithAMessageAndTouchesNothing) {
  const std::u16string usage =
      u"usage: Velourette3 [-h] [-p PRESET] [--] FILE...\n"
      u"       Velourette3 [-h] [-p PRESET] -l LISTFILE\n"
      u"       Velourette3 --help";
  const std::u16string noDisplay = u"There is no display to show the window on; -h retouches the photos without one.";
  const std::u16string list = WriteList("/p/a.jpg\n");
  const struct {
    Paths arguments;
    int status;
    std::u16string problem;
    bool display = true;
  } cases[] = {
      {{u"--bogus", u"/p/a.jpg"}, kExitWrongCommandLine, u"Unknown option \"--bogus\".\n" + usage},
      {{u"-h", u"--verbose", u"/p/a.jpg"}, kExitWrongCommandLine, u"Unknown option \"--verbose\".\n" + usage},
      {{u"-p", u"3"}, kExitWrongCommandLine, u"No image given.\n" + usage},
      // The window would wait for someone to press OK on a screen that is not there.
      {{u"/p/a.jpg"}, kExitWrongCommandLine, noDisplay, false},
      {{u"-p", u"3", u"-l", list}, kExitWrongCommandLine, noDisplay, false},
      {{u"-l", u"/nowhere/list.txt"}, kExitWrongCommandLine, noDisplay, false},
      {{}, kExitWrongCommandLine, u""},
      {{u"-h"}, kExitWrongCommandLine, u""},
      {{u"-p"}, kExitWrongCommandLine, u"The option \"-p\" needs a value."},
      {{u"/p/a.jpg", u"-l"}, 0, u""},
      {{u"-l"}, kExitWrongCommandLine, u"The option \"-l\" needs a value."},
      {{u"-p", u"x", u"/p/a.jpg"}, kExitWrongCommandLine, u"The preset id in \"-p x\" is not a whole number."},
      {{u"-l", u"/nowhere/list.txt"},
       kExitFileProblem,
       u"Cannot read the list file \"/nowhere/list.txt\": there is no such file."},
  };
  for (const auto& c : cases) {
    CFakeImageFiles host;
    host.display = c.display;
    EXPECT_EQ(Main(c.arguments, host), c.status);
    EXPECT_EQ(host.printed, u"");
    if (c.status == 0) continue;
    EXPECT_TRUE(host.runs.empty());
    EXPECT_EQ(host.created, 0);
    ASSERT_EQ(host.problems.size(), 1u);
    if (!c.problem.empty()) {
      EXPECT_EQ(host.problems[0], c.problem);
    }
  }
}

// "--help" prints the usage on standard output, whatever follows it, and nothing runs; without a display too, and
// so does "-h", which needs none.
TEST_F(StandaloneEntryTest, HelpPrintsTheUsageAndRunsNothing) {
  const struct {
    Paths arguments;
    bool display;
  } cases[] = {{{u"--help"}, true}, {{u"-h", u"--help", u"--bogus", u"/p/a.jpg"}, false}};
  for (const auto& c : cases) {
    CFakeImageFiles host;
    host.display = c.display;
    EXPECT_EQ(Main(c.arguments, host), 0);
    EXPECT_EQ(host.printed,
              u"usage: Velourette3 [-h] [-p PRESET] [--] FILE...\n"
              u"       Velourette3 [-h] [-p PRESET] -l LISTFILE\n"
              u"       Velourette3 --help\n");
    EXPECT_TRUE(host.problems.empty());
    EXPECT_EQ(host.created, 0);
  }
  CFakeImageFiles withoutDisplay;
  withoutDisplay.display = false;
  EXPECT_EQ(Main({u"-h", u"/p/a.jpg"}, withoutDisplay), 0);
  EXPECT_EQ(withoutDisplay.runs.size(), 1u);
  // A usage that could not be delivered (standard output on a full disk) is no success.
  CFakeImageFiles fullDisk;
  fullDisk.printWorks = false;
  EXPECT_EQ(Main({u"--help"}, fullDisk), 1);
  EXPECT_EQ(fullDisk.problems, std::vector<std::u16string>{u"The usage could not be written to standard output."});
}

TEST_F(StandaloneEntryTest, AListFileOpensOnlyItsEntries) {
  CFakeImageFiles host;
  // A line that is not UTF-8 goes to the run too, which refuses its photo by that name.
  const std::u16string list = WriteList("1\t/p/a.jpg\r\n/p/b.jpg\n\n/p/\xFF.jpg\n");
  EXPECT_EQ(Main({u"-p", u"5", u"-l", list, u"/p/extra.jpg"}, host), 0);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].paths, (Paths{u"/p/a.jpg", u"/p/b.jpg", u"", u"/p/\xDCFF.jpg"}));
  EXPECT_EQ(host.runs[0].presetSelector, 5);
  // A copy started with a list file takes no part in the hand-over.
  EXPECT_FALSE(host.runs[0].withHandover);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "quillmorenvelourettemutex"));

  CFakeImageFiles empty;
  const std::u16string nothing = WriteList("\xEF\xBB\xBF");
  EXPECT_EQ(Main({u"-l", nothing}, empty), kExitFileProblem);
  EXPECT_EQ(empty.problems, Paths{u"The list file \"" + nothing + u"\" names no image."});
  EXPECT_TRUE(empty.runs.empty());
}

// Every photo is tried until one opens. With the window the photos before it stay in the run, in their order, for
// the strip to show them struck out; without it they are named and left out. When none opens, each is named, and the
// window's user, who may read no terminal, is told in a message too.
TEST_F(StandaloneEntryTest, EveryImageIsTriedAndEachOneThatCannotBeOpenedIsNamed) {
  const std::u16string damaged = u"Cannot open the image \"/p/bad.jpg\": it is damaged or cut short.";
  const struct {
    const char* name;
    Paths arguments;
    int status;
    Paths problems;
    Paths leftOut;
    Paths run;  // the images the application runs with; none when nothing could be opened
    int toldNoneOpened;
  } cases[] = {
      {"the first of a list is empty", {u"-l", WriteList("\n/p/b.jpg\n")}, 0, {}, {}, {u"", u"/p/b.jpg"}, 0},
      {"the first cannot be read, with the window",
       {u"/p/bad.jpg", u"/p/b.jpg", u"/p/bad2.jpg"},
       0,
       {},
       {},
       {u"/p/bad.jpg", u"/p/b.jpg", u"/p/bad2.jpg"},
       0},
      {"the first cannot be read, with -h",
       {u"-h", u"/p/bad.jpg", u"/p/b.jpg", u"/p/bad2.jpg"},
       kExitFileProblem,
       {damaged},
       {u"/p/bad.jpg: it is damaged or cut short"},
       {u"/p/b.jpg", u"/p/bad2.jpg"},
       0},
      {"none can be read, with -h",
       {u"-h", u"/p/bad.jpg", u"/p/bad2.jpg"},
       kExitFileProblem,
       {damaged, u"Cannot open the image \"/p/bad2.jpg\"."},
       {u"/p/bad.jpg: it is damaged or cut short", u"/p/bad2.jpg: "},
       {},
       0},
      {"none can be read, with the window",
       {u"/p/bad.jpg", u"/p/bad2.jpg"},
       kExitFileProblem,
       {damaged, u"Cannot open the image \"/p/bad2.jpg\"."},
       {u"/p/bad.jpg: it is damaged or cut short", u"/p/bad2.jpg: "},
       {},
       1},
  };
  for (const auto& c : cases) {
    CFakeImageFiles host;
    host.unreadable = {u"/p/bad.jpg", u"/p/bad2.jpg"};
    EXPECT_EQ(Main(c.arguments, host), c.status) << c.name;
    EXPECT_EQ(host.problems, c.problems) << c.name;
    EXPECT_EQ(host.leftOut, c.leftOut) << c.name;
    EXPECT_EQ(host.toldNoneOpened, c.toldNoneOpened) << c.name;
    if (c.run.empty()) {
      EXPECT_TRUE(host.runs.empty()) << c.name;
    } else {
      ASSERT_EQ(host.runs.size(), 1u) << c.name;
      // Images after the first that opens are tried by the run.
      EXPECT_EQ(host.runs[0].paths, c.run) << c.name;
    }
    EXPECT_EQ(host.deleted, host.created) << c.name;
  }
}

TEST_F(StandaloneEntryTest, APhotoNamedSeveralTimesIsOpenedOnce) {
  std::filesystem::create_directories(folder_ / "dir");
  const std::filesystem::path photo = folder_ / "dir" / "t.jpg";
  std::ofstream(photo) << "photo";
  std::ofstream(folder_ / "dir" / "u.jpg") << "another photo";
  std::filesystem::create_symlink(photo, folder_ / "link.jpg");
  const std::u16string first = Wide(photo);
  CFakeImageFiles host;
  const Paths spellings{first, Wide(folder_ / "dir" / "." / "t.jpg"), Wide(folder_ / "dir" / ".." / "dir" / "t.jpg"),
                        Wide(folder_ / "link.jpg")};
  const std::u16string other = Wide(folder_ / "dir" / "u.jpg");
  EXPECT_EQ(Main({u"-h", first, spellings[0], spellings[1], spellings[2], spellings[3], other}, host), 0);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].paths, (Paths{first, other}));
}

// Two copies in one process: each opens its own lock files and socket, as two processes would. The first runs on a
// thread of its own that stands for its user-interface thread.
TEST_F(StandaloneEntryTest, ASecondCopyHandsItsPathsToTheFirstsWindow) {
  const std::u16string current = Wide(std::filesystem::current_path());
  CFakeImageFiles first;
  CFakeImageFiles second;
  int secondStatus = -1;
  std::thread::id handledOn;
  Paths openWhenHandled;
  first.onRun = [&](CInstanceHandover* handover, std::vector<CFileStandaloneImage*>& openImages) {
    const std::thread::id uiThread = std::this_thread::get_id();
    CPipeServer server;
    EXPECT_TRUE(server.Start(handover->PipePath(), [&](const Paths& paths) {
      handledOn = std::this_thread::get_id();
      AppendReceivedFiles(openImages, paths, first);
      for (const CFileStandaloneImage* image : openImages) openWhenHandled.push_back(image->path);
      vl::ui::PostQuitMessage(0);
    }));
    handover->ReleaseMutex();
    std::thread copy([&] { secondStatus = Main({u"/p/a.jpg", u"b.jpg", u"/p/a.jpg"}, second); });
    vl::ui::Message message;
    while (vl::ui::GetMessage(message) > 0) vl::ui::DispatchMessage(message);
    copy.join();
    EXPECT_EQ(handledOn, uiThread);
    server.Stop();
    return 0;
  };
  RunOnThread([&] { EXPECT_EQ(Main({u"/p/a.jpg"}, first), 0); });

  EXPECT_EQ(secondStatus, 0);
  EXPECT_TRUE(second.runs.empty());
  EXPECT_EQ(second.created, 0);
  // Its user learns where the photos went.
  EXPECT_EQ(second.problems, Paths{u"The images were handed over to the window already open."});
  // The path already open is not added again; the relative one arrives absolute.
  EXPECT_EQ(openWhenHandled, (Paths{u"/p/a.jpg", current + u"/b.jpg"}));
  // Received images are deleted with the others.
  EXPECT_EQ(first.deleted, first.created);
  EXPECT_EQ(first.loaded, Paths{u"/p/a.jpg"});
}

// The same user on another display or with another settings home: that start shows its own window, and the window
// already open gets nothing.
TEST_F(StandaloneEntryTest, ACopyOfAnotherSessionOpensItsOwnWindow) {
  CFakeImageFiles first;
  const CHandoverSession others[] = {{":72", "/home/u/.config"}, {":71", "/home/v/.config"}, {"", "/home/u/.config"}};
  std::vector<CFakeImageFiles> copies(std::size(others));
  first.onRun = [&](CInstanceHandover* handover, std::vector<CFileStandaloneImage*>&) {
    CPipeServer server;
    EXPECT_TRUE(server.Start(handover->PipePath(), [&](const Paths& paths) { ADD_FAILURE() << paths.size(); }));
    handover->ReleaseMutex();
    // The other copies are processes of their own, each with its own list of open images.
    const CInstanceHandover::Settings own = settings_;
    for (size_t index = 0; index < std::size(others); ++index) {
      settings_.session = others[index];
      EXPECT_EQ(Main({u"/p/b.jpg"}, copies[index]), 0);
    }
    settings_ = own;
    server.Stop();
    return 0;
  };
  EXPECT_EQ(Main({u"/p/a.jpg"}, first), 0);
  for (const CFakeImageFiles& copy : copies) {
    ASSERT_EQ(copy.runs.size(), 1u);
    // The first copy of its session: it owns that session's mutex and listens for its later starts.
    EXPECT_TRUE(copy.runs[0].withHandover);
    EXPECT_EQ(copy.runs[0].paths, Paths{u"/p/b.jpg"});
    EXPECT_TRUE(copy.problems.empty());
  }
  EXPECT_EQ(first.created, 1);
}

TEST_F(StandaloneEntryTest, ACopyStartedAfterTheWindowClosedRunsOnItsOwn) {
  // The first copy still runs (rendering, say): the mutex exists, is free, and nobody listens.
  CInstanceHandover::Role role{};
  const auto running = CInstanceHandover::Create(settings_, role);
  ASSERT_EQ(role, CInstanceHandover::Role::First);
  running->ReleaseMutex();
  CFakeImageFiles late;
  EXPECT_EQ(Main({u"/p/c.jpg"}, late), 0);
  ASSERT_EQ(late.runs.size(), 1u);
  EXPECT_FALSE(late.runs[0].withHandover);
  EXPECT_EQ(late.runs[0].paths, Paths{u"/p/c.jpg"});
}

}  // namespace
