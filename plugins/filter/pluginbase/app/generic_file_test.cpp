/*
 * Tests CGenericFile against a scoped settings root. It covers creating the folder chain and
 * failing on it, refusing a configuration folder whose name is not UTF-8, the default product
 * folders and path joining. It also covers listing by extension, the UTF-16LE write format, both
 * read decodings, the read size limit, FIFOs, existence and deletion, and the machine queries. The
 * one test that changes the process-wide default folders restores them before it ends.
 */
#include "app/generic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/testing/settings_root.h"
#include "platform/os/clock.h"
#include "platform/text/utf.h"

namespace {

using vl::testing::ReadFileBytes;
using vl::testing::ScopedSettingsRoot;
using vl::testing::WriteFileBytes;
using vl::text::Utf16ToUtf8;
using vl::text::Utf8ToUtf16;

TEST(GenericFile, MakePathCreatesTheFolderChain) {
  ScopedSettingsRoot root;
  CGenericFile folder;
  ASSERT_TRUE(folder.MakePath(u"Settings"));
  EXPECT_EQ(Utf16ToUtf8(folder.GetPath()), root.SettingsFolder().string());
  EXPECT_TRUE(std::filesystem::is_directory(root.SettingsFolder()));
  ASSERT_TRUE(folder.MakePath(u"Settings"));  // again: nothing changes

  CGenericFile preferences;
  ASSERT_TRUE(preferences.MakePath(u"Settings", u"Preferences", u"xml"));
  EXPECT_EQ(Utf16ToUtf8(preferences.GetPath()), (root.SettingsFolder() / "Preferences.xml").string());
  CGenericFile bare;
  // An empty name and extension add nothing, so the path equals the bare folder.
  ASSERT_TRUE(bare.MakePath(u"Settings", u"", u""));
  EXPECT_EQ(bare.GetPath(), folder.GetPath());

  CGenericFile status;
  // An explicit maker, product and version bypass the defaults and place the file under another
  // product's folders.
  ASSERT_TRUE(status.MakePath(u"Settings", u"plugin_end", u"status", u"Quillmoren", u"Velorette", u"3.0"));
  EXPECT_EQ(Utf16ToUtf8(status.GetPath()), (root.Folder("Velorette", "3.0", "Settings") / "plugin_end.status").string());
}

TEST(GenericFile, MakePathFailsOnAFileInTheChainAndKeepsThePath) {
  ScopedSettingsRoot root;
  // A plain file named like the maker folder makes the first creation step fail.
  WriteFileBytes(root.Root() / "Quillmoren", "not a folder");
  CGenericFile file(u"/previous");
  EXPECT_FALSE(file.MakePath(u"Settings"));
  // The path is untouched because BuildPath assigns path_ only after every step succeeded.
  EXPECT_EQ(file.GetPath(), u"/previous");
}

// A settings root whose name is not UTF-8 would be spelt with U+FFFD and become another folder: no settings then.
TEST(GenericFile, ASettingsRootThatIsNotUtf8GivesNoPath) {
  ScopedSettingsRoot root;
  // The name holds a byte that is not valid UTF-8.
  const std::filesystem::path odd = root.Root() / "caf\xE9";
  std::filesystem::create_directories(odd);
  ::setenv("XDG_CONFIG_HOME", odd.c_str(), 1);
  CGenericFile file;
  EXPECT_FALSE(file.MakePath(u"Settings", u"Preferences", u"xml"));
  EXPECT_FALSE(file.LocatePath(u"Settings", u"Preferences", u"xml"));
  // The U+FFFD spelling of the folder name must not have been created.
  EXPECT_FALSE(std::filesystem::exists(root.Root() / "caf\xEF\xBF\xBD"));
  // Neither LocatePath nor the failed MakePath created anything inside it.
  EXPECT_TRUE(std::filesystem::is_empty(odd));
}

TEST(GenericFile, PathsWithoutProductTakeTheDefaultProductFolders) {
  ScopedSettingsRoot root;
  // The process-wide defaults are saved here and restored at the end, so later tests still see VL3
  // and 3.0.
  const std::optional<SettingsProductFolders> saved = GetDefaultProductFolders();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->product, u"VL3");
  EXPECT_EQ(saved->version, u"3.0");
  SetDefaultProductFolders(SettingsProductFolders{u"Other", u"2.1"});
  CGenericFile file(u"/previous");
  ASSERT_TRUE(file.MakePath(u"Settings", u"Preferences", u"xml"));
  EXPECT_EQ(Utf16ToUtf8(file.GetPath()), (root.Folder("Other", "2.1", "Settings") / "Preferences.xml").string());
  // Without defaults only a path that names its product and version can be made.
  SetDefaultProductFolders(std::nullopt);
  EXPECT_FALSE(file.MakePath(u"Settings", u"Preferences", u"xml"));
  // A product alone is not enough: the version is absent and there are no defaults to supply it.
  EXPECT_FALSE(file.MakePath(u"Settings", nullptr, nullptr, nullptr, u"VL3"));
  // The failed calls kept the path made earlier.
  EXPECT_EQ(Utf16ToUtf8(file.GetPath()), (root.Folder("Other", "2.1", "Settings") / "Preferences.xml").string());
  EXPECT_TRUE(file.MakePath(u"Settings", nullptr, nullptr, nullptr, u"VL3", u"3.0"));
  SetDefaultProductFolders(saved);
}

TEST(GenericFile, PathJoining) {
  CGenericFile file;
  file.AppendToPath(u"name");
  EXPECT_EQ(file.GetPath(), u"name");
  file.SetPath(u"/a/");
  file.AppendToPath(u"b");
  EXPECT_EQ(file.GetPath(), u"/a/b");
  file.AppendToPath(u"c");
  file.AppendExtension(u"xml");
  EXPECT_EQ(file.GetPath(), u"/a/b/c.xml");
}

TEST(GenericFile, ListsFilesByExtensionWithoutLetterCase) {
  ScopedSettingsRoot root;
  const auto folder = root.Root() / "list";
  // Only a.xml, B.XML and .xml should match "xml"; the folder dir.xml is skipped as not a regular
  // file.
  for (const char* name : {"a.xml", "B.XML", "c.hwv", "noext", ".xml", "d.xml.bak"}) WriteFileBytes(folder / name, "x");
  std::filesystem::create_directories(folder / "dir.xml");
  CGenericFile file(Utf8ToUtf16(folder.string() + "/"));  // a trailing separator is not doubled
  // The pre-filled entry shows that ListFiles appends without clearing the list.
  std::vector<std::u16string> list{u"kept"};
  file.ListFiles(list, u"xml");
  // Enumeration order is unspecified, so only the appended part is sorted before comparing.
  std::sort(list.begin() + 1, list.end());
  const std::u16string prefix = Utf8ToUtf16(folder.string()) + u"/";
  EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", prefix + u".xml", prefix + u"B.XML", prefix + u"a.xml"}));
  std::vector<std::u16string> all;
  file.ListFiles(all, u"*");
  // Six regular files; the folder is excluded even for "*".
  EXPECT_EQ(all.size(), 6u);
  CGenericFile missing(u"/nonexistent/folder");
  std::vector<std::u16string> none;
  missing.ListFiles(none, u"xml");
  EXPECT_TRUE(none.empty());
}

TEST(GenericFile, WritesUtf16WithoutMarkOrTerminator) {
  ScopedSettingsRoot root;
  const auto path = root.Root() / "ab.txt";
  CGenericFile file(Utf8ToUtf16(path.string()));
  ASSERT_TRUE(file.Write(u"ab"));
  EXPECT_EQ(ReadFileBytes(path), std::string("a\0b\0", 4));
  ASSERT_TRUE(file.Write(u"\u20ac"));
  // Write replaces the file, so the earlier four bytes are gone.
  EXPECT_EQ(ReadFileBytes(path), std::string("\xAC\x20", 2));
  // The parent folder does not exist, and Write does not create it.
  CGenericFile unwritable(Utf8ToUtf16((root.Root() / "missing" / "x.txt").string()));
  EXPECT_FALSE(unwritable.Write(u"x"));
}

TEST(GenericFile, ReadsBothEncodings) {
  ScopedSettingsRoot root;
  struct Case {
    std::string bytes;
    std::u16string unicode;
    std::u16string eightBit;
  };
  // Each row gives the file bytes, the UTF-16LE reading and the 8-bit reading; the 8-bit reading
  // stops at the first zero byte, the other at the first zero unit.
  const Case cases[] = {
      {std::string("a\0b\0", 4), u"ab", u"a"},
      {"100", u"\u3031", u"100"},  // odd last byte dropped
      {std::string("\xFF\xFE" "a\0", 4), u"\uFEFFa", u"\u00FF\u00FE" u"a"},
      {std::string("x\0\0\0y\0", 6), u"x", u"x"},
      {"", u"", u""},
  };
  for (const Case& c : cases) {
    const auto path = root.Root() / "read.bin";
    WriteFileBytes(path, c.bytes);
    CGenericFile file(Utf8ToUtf16(path.string()));
    // The outputs start non-empty to prove that each successful read overwrites them.
    std::u16string unicode = u"old", eightBit = u"old";
    ASSERT_TRUE(file.ReadUnicodeText(unicode));
    ASSERT_TRUE(file.ReadText(eightBit));
    EXPECT_EQ(unicode, c.unicode);
    EXPECT_EQ(eightBit, c.eightBit);
  }
  CGenericFile missing(Utf8ToUtf16((root.Root() / "missing").string()));
  std::u16string out = u"unchanged";
  EXPECT_FALSE(missing.ReadText(out));
  EXPECT_FALSE(missing.ReadUnicodeText(out));
  // Failed reads leave the output as it was.
  EXPECT_EQ(out, u"unchanged");
}

TEST(GenericFile, RefusesToReadHugeFiles) {
  ScopedSettingsRoot root;
  const auto path = root.Root() / "huge.xml";
  WriteFileBytes(path, "x");
  // One byte past kMaxReadBytes is enough for both readers to refuse.
  std::filesystem::resize_file(path, kMaxReadBytes + 1);
  CGenericFile file(Utf8ToUtf16(path.string()));
  std::u16string out;
  EXPECT_FALSE(file.ReadText(out));
  EXPECT_FALSE(file.ReadUnicodeText(out));
}

TEST(GenericFile, FifosAreNeitherListedNorRead) {
  ScopedSettingsRoot root;
  const auto folder = root.Root() / "fifo";
  WriteFileBytes(folder / "a.xml", "x");
  const auto fifo = folder / "Preferences.xml";
  // A FIFO with a preset's name: the listing must skip it and both readers must refuse it without
  // blocking.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::u16string> list;
  CGenericFile(Utf8ToUtf16(folder.string())).ListFiles(list, u"xml");
  EXPECT_EQ(list, std::vector<std::u16string>{Utf8ToUtf16((folder / "a.xml").string())});
  CGenericFile file(Utf8ToUtf16(fifo.string()));
  std::u16string out = u"unchanged";
  EXPECT_FALSE(file.ReadUnicodeText(out));
  EXPECT_FALSE(file.ReadText(out));
  EXPECT_EQ(out, u"unchanged");
}

TEST(GenericFile, ExistsAndDelete) {
  ScopedSettingsRoot root;
  const auto path = root.Root() / "gone.xml";
  WriteFileBytes(path, "x");
  CGenericFile file(Utf8ToUtf16(path.string()));
  EXPECT_TRUE(file.Exists());
  // Exists also holds for a folder.
  EXPECT_TRUE(CGenericFile(Utf8ToUtf16(root.Root().string())).Exists());
  EXPECT_TRUE(file.Delete());
  EXPECT_FALSE(file.Exists());
  // A second delete fails because the file is gone.
  EXPECT_FALSE(file.Delete());
  // An object with no path has nothing to delete.
  EXPECT_FALSE(CGenericFile().Delete());
  WriteFileBytes(path, "x");
  EXPECT_TRUE(CGenericFile().Delete(Utf8ToUtf16(path.string())));
  std::filesystem::create_directories(root.Root() / "folder");
  // A folder named explicitly is refused as well.
  EXPECT_FALSE(file.Delete(Utf8ToUtf16((root.Root() / "folder").string())));
}

TEST(GenericFile, MachineQueries) {
  EXPECT_GE(GetPhysicalMemoryGiB(), 0);
  // Exactly 16 GiB.
  EXPECT_EQ(RoundToGiB(17'179'869'184), 16);
  // 16.6 GiB rounds up and 16.4 GiB rounds down.
  EXPECT_EQ(RoundToGiB(static_cast<uint64_t>(16.6 * 1073741824.0)), 17);
  EXPECT_EQ(RoundToGiB(static_cast<uint64_t>(16.4 * 1073741824.0)), 16);
  EXPECT_GE(GetProcessorCount(), 1);
  // The manual clock holds a time in milliseconds; whole seconds drop the trailing 999.
  vl::os::ManualClock clock(1'700'000'000'999);
  vl::os::ScopedClock scoped(clock);
  EXPECT_EQ(GetCurrentTimeSeconds(), 1'700'000'000);
}

}  // namespace
