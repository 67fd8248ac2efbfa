#include "platform/os/replacement_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/os/atomic_file.h"
#include "platform/os/extended_attributes.h"
#include "platform/os/file_descriptor.h"
#include "platform/os/temporary_files.h"
#include "platform/os/testing/file_folder_test.h"
#include "platform/os/testing/posix_acl.h"

namespace vl::os {
namespace {

class ReplacementFileTest : public testing::FileFolderTest {
 protected:
  int FileCount() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }
  // Opens the file as a photo is opened for reading, and fixes where it lies.
  static FileLocation Opened(const std::filesystem::path& path) {
    FileLocation location;
    std::FILE* stream = OpenLocatedFile(path, location);
    EXPECT_NE(stream, nullptr) << path;
    if (stream) std::fclose(stream);
    return location;
  }

  // The file's extended attributes (its ACL among them), in name order.
  static std::vector<ExtendedAttribute> AttributesOf(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::optional<std::vector<ExtendedAttribute>> attributes = ReadExtendedAttributes(file.Get());
    EXPECT_TRUE(attributes.has_value()) << path;
    if (!attributes) return {};
    std::sort(attributes->begin(), attributes->end(),
              [](const ExtendedAttribute& a, const ExtendedAttribute& b) { return a.name < b.name; });
    return *attributes;
  }
};

TEST_F(ReplacementFileTest, CommitReplacesTheTargetKeepingItsMode) {
  const auto target = Write("photo.jpg", "old photo");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  {
    ReplacementFile file(Opened(target));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.TemporaryPath().parent_path(), std::filesystem::canonical(folder_));
    std::fputs("new photo", file.Stream());
    // Reworked through the stream, as the metadata step does.
    ASSERT_EQ(std::fseek(file.Stream(), 4, SEEK_SET), 0);
    std::fputs("PHOTO+exif", file.Stream());
    EXPECT_EQ(Read(target), "old photo");
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(target), "new PHOTO+exif");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FileCount(), 1);
}

// A photo comes back with its permission bits, ACL and extended attributes as they were (with an ACL the group bits
// of the mode are the ACL's mask, not the group's rights); a photo without an ACL takes none from its folder's
// default ACL.
TEST_F(ReplacementFileTest, TheNewFileKeepsThePermissionsAclAndAttributes) {
  const auto withAcl = Write("acl.jpg", "old photo");
  const auto plain = Write("plain.jpg", "old photo");
  for (const auto& path : {withAcl, plain}) ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  using testing::AclEntry;
  const std::string acl = testing::NobodyMayWriteAcl();
  // Every new file of the folder would let nobody read and write it.
  const std::string folderDefault =
      testing::PosixAcl({{AclEntry::kOwner, 7}, {AclEntry::kUser, 7, 65534}, {AclEntry::kGroup, 5},
                         {AclEntry::kMask, 7}, {AclEntry::kOthers, 5}});
  if (::setxattr(withAcl.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      ::setxattr(folder_.c_str(), "system.posix_acl_default", folderDefault.data(), folderDefault.size(), 0) != 0)
    GTEST_SKIP() << "the file system keeps no ACLs";
  ASSERT_EQ(::setxattr(withAcl.c_str(), "user.comment", "keep", 4, 0), 0);
  for (const auto& path : {withAcl, plain}) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const auto attributes = AttributesOf(path);
    {
      ReplacementFile file(Opened(path));
      ASSERT_TRUE(file.IsOpen());
      std::fputs("new photo", file.Stream());
      ASSERT_TRUE(file.Commit()) << file.GetRefusalDetail();
    }
    EXPECT_EQ(Read(path), "new photo");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << path;
    EXPECT_EQ(AttributesOf(path), attributes) << path;
  }
  EXPECT_EQ(AttributesOf(withAcl).size(), 2u);
  EXPECT_EQ(FileCount(), 2);
}

// A writer who may not give the new file the photo's group (a group they are not in) would open the photo to their
// own group: the photo stays as it is and the refusal says why.
TEST_F(ReplacementFileTest, ANewFileThatCannotKeepTheGroupIsNotPutInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root makes a photo of a group its writer is not in";
  std::filesystem::create_directory(folder_ / "shared");
  std::filesystem::permissions(folder_ / "shared", std::filesystem::perms::all);
  const auto photo = Write("shared/photo.jpg", "old photo");
  ASSERT_EQ(::chown(photo.c_str(), 65534, 54321), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    int outcome = 0;
    {
      ReplacementFile file(Opened(photo));
      if (file.IsOpen()) std::fputs("new photo", file.Stream());
      if (!file.IsOpen()) outcome = 11;
      else if (file.Commit()) outcome = 12;
      else if (file.GetRefusal() != ReplacementFile::Refusal::AccessNotKept || file.GetRefusalDetail() != "group")
        outcome = 13;
    }
    ::_exit(outcome);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read(photo), "old photo");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "shared"), {}), 1);
}

// A name as long as a file name may be (250 bytes, two to a letter) leaves no room for the temporary ending: the
// temporary file takes a shortened name, cut between letters, and the photo is still replaced.
TEST_F(ReplacementFileTest, AFileWithTheLongestNameIsReplacedToo) {
  std::string name;
  for (int letter = 0; letter < 123; ++letter) name += "\xC3\xA9";
  name += ".jpg";
  const auto target = Write(name, "old photo");
  {
    ReplacementFile file(Opened(target));
    ASSERT_TRUE(file.IsOpen()) << static_cast<int>(file.GetRefusal());
    const std::string temporary = file.TemporaryPath().filename().string();
    EXPECT_LE(temporary.size(), size_t{NAME_MAX});
    const std::string shortened = temporary.substr(0, temporary.find(kTemporaryInfix));
    EXPECT_EQ(shortened.size() % 2, 0u) << "cut inside a letter";
    EXPECT_EQ(name.rfind(shortened, 0), 0u);
    std::fputs("new photo", file.Stream());
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(target), "new photo");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplacementFileTest, ARestartedFileHoldsOnlyWhatWasWrittenAfterwards) {
  const auto target = Write("photo.tif", "old photo");
  {
    ReplacementFile file(Opened(target));
    ASSERT_TRUE(file.IsOpen());
    std::fputs("half of a longer photo", file.Stream());
    ASSERT_TRUE(file.Restart());
    std::fputs("new photo", file.Stream());
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(target), "new photo");
}

TEST_F(ReplacementFileTest, AnUncommittedFileLeavesTheTargetAndNoTrace) {
  const auto target = Write("photo.tif", "old photo");
  {
    ReplacementFile file(Opened(target));
    ASSERT_TRUE(file.IsOpen());
    std::fputs("half a photo", file.Stream());
  }
  EXPECT_EQ(Read(target), "old photo");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplacementFileTest, ALinkNamedAtOpeningIsFollowedThenOnly) {
  const auto target = Write("photo.png", "old photo");
  std::filesystem::create_symlink(target, folder_ / "link.png");
  ReplacementFile file(Opened(folder_ / "link.png"));
  ASSERT_TRUE(file.IsOpen());
  std::fputs("new photo", file.Stream());
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.png"));
  EXPECT_EQ(Read(target), "new photo");
}

// Whatever happens to the photo's name or folder after it was read, the file found there afterwards is kept
// as it is and nothing is written through a link.
TEST_F(ReplacementFileTest, ATargetChangedAfterOpeningIsNeitherReplacedNorWrittenThrough) {
  const auto outside = std::filesystem::path(folder_.string() + "_outside");
  std::filesystem::create_directories(outside);
  const auto victim = outside / "bashrc";
  const struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& photo)> change;
    // What must be found at the photo's name afterwards.
    const char* kept;
    // Once the folder is open, the photo is replaced in it wherever the folder goes, never through a link.
    bool beforeTheSaveOnly = false;
  } cases[] = {
      {"swapped for a link",
       [&](const auto& photo) {
         std::filesystem::remove(photo);
         std::filesystem::create_symlink(victim, photo);
       },
       "victim's file"},
      {"replaced by another file",
       [&](const auto& photo) {
         const auto other = Write("new.jpg", "a newer photo");
         std::filesystem::rename(other, photo);
       },
       "a newer photo"},
      {"rewritten in place", [&](const auto& photo) { std::ofstream(photo, std::ios::binary) << "rewritten!"; },
       "rewritten!"},
      {"rewritten in place with its old size and times",
       [&](const auto& photo) {
         struct stat before {};
         ASSERT_EQ(::stat(photo.c_str(), &before), 0);
         AfterTheChangeTimeOf(before);
         std::ofstream(photo, std::ios::binary) << "old PHOTO";
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
       },
       "old PHOTO"},
      {"removed", [](const auto& photo) { std::filesystem::remove(photo); }, ""},
      {"folder replaced by a link",
       [&](const auto& photo) {
         std::filesystem::rename(folder_ / "album", folder_ / "album.moved");
         std::filesystem::create_directory_symlink(outside, folder_ / "album");
         std::filesystem::copy_file(folder_ / "album.moved" / photo.filename(), outside / photo.filename(),
                                    std::filesystem::copy_options::overwrite_existing);
       },
       "old photo", true},
  };
  for (const bool whileWriting : {false, true}) {
    for (const Case& c : cases) {
      if (whileWriting && c.beforeTheSaveOnly) continue;
      const std::string label = std::string(c.name) + (whileWriting ? " while writing" : " before the save");
      std::filesystem::remove_all(folder_ / "album");
      std::filesystem::remove_all(folder_ / "album.moved");
      std::filesystem::create_directories(folder_ / "album");
      std::ofstream(victim, std::ios::binary) << "victim's file";
      const auto photo = Write("album/photo.jpg", "old photo");
      const FileLocation opened = Opened(photo);
      bool committed = false;
      ReplacementFile::Refusal refusal{};
      {
        if (!whileWriting) c.change(photo);
        ReplacementFile file(opened);
        if (file.IsOpen()) {
          std::fputs("retouched", file.Stream());
          if (whileWriting) c.change(photo);
          committed = file.Commit();
        }
        refusal = file.GetRefusal();
      }
      EXPECT_FALSE(committed) << label;
      EXPECT_EQ(refusal, ReplacementFile::Refusal::Changed) << label;
      EXPECT_EQ(Read(victim), "victim's file") << label;
      EXPECT_EQ(Read(photo), c.kept) << label;
      for (const auto& place : {folder_, outside}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(place))
          EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << label << ": " << entry.path();
      }
    }
  }
  std::filesystem::remove_all(outside);
}

TEST_F(ReplacementFileTest, AReadOnlyFileIsRefusedAsReadOnlyAlsoForRoot) {
  const auto target = Write("photo.jpg", "old photo");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  ReplacementFile file(Opened(target));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetRefusal(), ReplacementFile::Refusal::ReadOnly);
  EXPECT_EQ(Read(target), "old photo");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplacementFileTest, RootGivesTheNewFileTheOriginalsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const auto target = Write("photo.jpg", "old photo");
  ASSERT_EQ(::chown(target.c_str(), 12345, 23456), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  ReplacementFile file(Opened(target));
  ASSERT_TRUE(file.IsOpen());
  std::fputs("new photo", file.Stream());
  ASSERT_TRUE(file.Commit());
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
  EXPECT_EQ(status.st_mode & 07777, 0664u);
}

TEST_F(ReplacementFileTest, AReadOnlyFolderGivesNoFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const auto target = Write("photo.jpg", "old photo");
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ReplacementFile file(Opened(target));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetRefusal(), ReplacementFile::Refusal::NoTemporaryFile);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Read(target), "old photo");
}

TEST_F(ReplacementFileTest, ANewFileIsMadeOnlyWhereNothingAppeared) {
  std::filesystem::create_symlink(Write("elsewhere.jpg", "elsewhere"), folder_ / "link.jpg");
  EXPECT_FALSE(LocateForWriting(folder_ / "link.jpg").has_value()) << "a link is never written through";
  EXPECT_EQ(ReplacementFile(folder_ / "link.jpg").GetRefusal(), ReplacementFile::Refusal::NotAFile);
  {
    ReplacementFile byPath(folder_ / "by-path.png");
    std::fputs("made by its path", byPath.Stream());
    ASSERT_TRUE(byPath.Commit());
  }
  EXPECT_EQ(Read(folder_ / "by-path.png"), "made by its path");

  const std::optional<FileLocation> fresh = LocateForWriting(folder_ / "fresh.png");
  ASSERT_TRUE(fresh.has_value());
  {
    ReplacementFile file(*fresh);
    std::fputs("made", file.Stream());
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(folder_ / "fresh.png"), "made");

  const std::optional<FileLocation> raced = LocateForWriting(folder_ / "raced.png");
  ASSERT_TRUE(raced.has_value());
  ReplacementFile file(*raced);
  std::fputs("made", file.Stream());
  Write("raced.png", "appeared meanwhile");
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Read(folder_ / "raced.png"), "appeared meanwhile");
}

// A new file, made by a replacement or a whole-file write, gets the permissions any program's new file gets under the
// user's umask: one who keeps his files to himself does not find his photos and presets readable by everyone.
TEST_F(ReplacementFileTest, ANewFileHasThePermissionsTheUmaskAllows) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{027}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    const std::string suffix = std::to_string(mask) + ".png";
    const mode_t previous = ::umask(mask);
    {
      ReplacementFile file(folder_ / ("replacement-" + suffix));
      std::fputs("made", file.Stream());
      EXPECT_TRUE(file.Commit());
    }
    EXPECT_TRUE(WriteFileAtomically(folder_ / ("whole-" + suffix), "made"));
    EXPECT_TRUE(WriteNewFileAtomically(folder_ / ("new-" + suffix), "made"));
    ::umask(previous);
    for (const char* made : {"replacement-", "whole-", "new-"}) {
      struct stat status {};
      ASSERT_EQ(::stat((folder_ / (made + suffix)).c_str(), &status), 0) << made;
      EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << made;
    }
  }
}

// Only what a killed run of this program provably left is removed: a file of the temporary form whose mark names
// a file beside it, older than this run and locked by no running copy; a temporary file made for a name too long
// to take the ending whole is one of them. Whatever merely looks like one stays.
TEST_F(ReplacementFileTest, OnlyStaleTemporaryFilesOfThisProgramAreRemoved) {
  if (!KeepsAttributes()) GTEST_SKIP() << "the file system keeps no extended attributes";
  const auto photo = Write("photo.jpg", "photo");
  std::string longName(240, 'n');
  longName += ".jpg";
  Write(longName, "photo");
  Write("notes.txt", "notes");
  Write("other.jpg", "photo");
  for (const std::string& name : {std::string("photo.jpg"), longName}) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Killed half-way: no destructor runs.
      ReplacementFile file(Opened(folder_ / name));
      if (!file.IsOpen()) ::_exit(1);
      std::fputs("half a photo", file.Stream());
      std::fflush(file.Stream());
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    if (entry.path().filename().string().find(kTemporaryInfix) != std::string::npos) stale.push_back(entry.path());
  }
  ASSERT_EQ(stale.size(), 2u);

  const auto mark = [](const std::filesystem::path& path, const std::string& madeFor) {
    ASSERT_EQ(::setxattr(path.c_str(), kTemporaryMark, madeFor.data(), madeFor.size(), 0), 0) << path;
  };
  const char* kept[] = {"notes.txt.tmp-draft1", "photo.jpg.tmp-backup", "photo.jpg.tmp-AbC123",
                        "photo.jpg.tmp-velourette3-AbCdEf123456", "photo.jpg.tmp-velourette3-Marked4Other",
                        "photo.jpg.copy", "gone.jpg.tmp-velourette3-GoneGoneGone",
                        "photo.jpg.tmp-velourette3-LockedLocked", "photo.jpg.tmp-velourette3-FreshFresh12"};
  for (const char* name : kept) Write(name, "someone else's");
  mark(folder_ / "photo.jpg.tmp-velourette3-Marked4Other", "other.jpg");
  mark(folder_ / "photo.jpg.copy", "photo.jpg");
  mark(folder_ / "gone.jpg.tmp-velourette3-GoneGoneGone", "gone.jpg");
  mark(folder_ / "photo.jpg.tmp-velourette3-LockedLocked", "photo.jpg");
  mark(folder_ / "photo.jpg.tmp-velourette3-FreshFresh12", "photo.jpg");
  std::filesystem::create_directory(folder_ / "photo.jpg.tmp-velourette3-FolderFolder");
  std::filesystem::create_symlink(photo, folder_ / "photo.jpg.tmp-velourette3-ALinkALinkAB");
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    if (entry.path().filename() == "photo.jpg.tmp-velourette3-FreshFresh12") continue;
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), anHourAgo, AT_SYMLINK_NOFOLLOW), 0) << entry.path();
  }
  // A copy that runs still writes this one.
  const int locked = ::open((folder_ / "photo.jpg.tmp-velourette3-LockedLocked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);
  RemoveStaleReplacements(Opened(photo));
  ::close(locked);
  for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "photo.jpg.tmp-velourette3-FolderFolder"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "photo.jpg.tmp-velourette3-ALinkALinkAB"));
  EXPECT_EQ(Read(photo), "photo");
  EXPECT_EQ(Read(folder_ / longName), "photo");
}

// A save ended by SIGINT or SIGTERM leaves the photo as it was and no temporary file beside it; a handler the
// program had installed gets the signal instead, and the program ends its own way.
TEST_F(ReplacementFileTest, ASignalDuringTheSaveLeavesNoTemporaryFile) {
  const auto target = Write("photo.tif", "old photo");
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const bool ownHandler : {false, true}) {
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        static volatile sig_atomic_t handled = 0;
        if (ownHandler) std::signal(signal, [](int) { handled = 1; });
        // Held back until the wait: a signal that came between the test of the flag and a pause would be missed.
        sigset_t blocked, waiting;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        ::sigprocmask(SIG_BLOCK, &blocked, &waiting);
        {
          ReplacementFile file(Opened(target));
          std::fputs("half a photo", file.Stream());
          std::fflush(file.Stream());
          if (::write(ready[1], "!", 1) != 1) ::_exit(1);
          while (!handled) ::sigsuspend(&waiting);
        }
        ::_exit(7);
      }
      ASSERT_GT(child, 0);
      char byte = 0;
      ASSERT_EQ(::read(ready[0], &byte, 1), 1);
      ::close(ready[0]);
      ::close(ready[1]);
      ASSERT_EQ(::kill(child, signal), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (ownHandler) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      }
      EXPECT_EQ(Read(target), "old photo");
      EXPECT_EQ(FileCount(), 1) << "signal " << signal << (ownHandler ? " to a handler" : "");
    }
  }
}

// Between saves the signals are as the program left them: SDL, started after a settings file was written, must
// find the default action to turn SIGTERM and SIGINT into closing the window.
TEST_F(ReplacementFileTest, TheSignalHandlersStayOnlyWhileATemporaryFileExists) {
  const auto handlerOf = [](int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(action.sa_sigaction)
                                          : reinterpret_cast<void*>(action.sa_handler);
  };
  const auto target = Write("photo.tif", "old photo");
  void* const terminate = handlerOf(SIGTERM);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    void* const before = handlerOf(signal);
    {
      ReplacementFile first(Opened(target));
      ASSERT_TRUE(first.IsOpen());
      {
        ReplacementFile second(Opened(target));
        EXPECT_NE(handlerOf(signal), before);
      }
      EXPECT_NE(handlerOf(signal), before) << "one temporary file is left";
    }
    EXPECT_EQ(handlerOf(signal), before) << signal;
  }
  ASSERT_TRUE(WriteFileAtomically(folder_ / "settings.xml", "<settings/>"));
  EXPECT_EQ(handlerOf(SIGTERM), terminate);
}

}  // namespace
}  // namespace vl::os
