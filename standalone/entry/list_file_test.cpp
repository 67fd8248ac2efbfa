#include "standalone/entry/list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/utf.h"

namespace {

using Entries = std::vector<std::u16string>;

TEST(ListFile, TakesOneEntryPerLine) {
  const std::string longName = "/photos/" + std::string(3000, 'n') + ".jpg";
  const struct {
    std::string bytes;
    Entries entries;
  } cases[] = {
      {"", {}},
      {"a.jpg", {u"a.jpg"}},
      {"a.jpg\nb.jpg\n", {u"a.jpg", u"b.jpg"}},
      {"a.jpg\r\nb.jpg\r\n", {u"a.jpg", u"b.jpg"}},
      // The text after the first TAB is the path; a line without TAB is taken whole.
      {"12\t/p/a b.jpg\n/p/c.jpg\n", {u"/p/a b.jpg", u"/p/c.jpg"}},
      {"1\t2\t/p/x.jpg\n", {u"2\t/p/x.jpg"}},
      {"\t\n", {u""}},
      // Empty lines give empty entries (which cannot be loaded).
      {"\n\na\n", {u"", u"", u"a"}},
      {"\r\n", {u""}},
      // Only a CR before the line feed is part of the line end.
      {"a\rb\n", {u"a\rb"}},
      {"a\r", {u"a\r"}},
      {"/f\xC3\xB6to/\xE5\x86\x99\xE7\x9C\x9F.jpg\n", {u"/f\u00F6to/\u5199\u771F.jpg"}},
      {"/\xF0\x9F\x93\xB7.png", {u"/\U0001F4F7.png"}},
      // Lines that are not UTF-8 keep their bytes apart from every UTF-8 name, so that their photos are refused by
      // name; so does a NUL, which no file name holds.
      {"good\n\xFF\xFEwrong\nalso\n", {u"good", u"\xDCFF\xDCFEwrong", u"also"}},
      {"\xC3(\n", {u"\xDCC3("}},
      {std::string("nul\0name\nok\n", 12), {u"nul\xDC00name", u"ok"}},
      // A byte order mark is skipped at the start of the file only.
      {"\xEF\xBB\xBF/p/a.jpg\r\n\xEF\xBB\xBF/p/b.jpg\r\n", {u"/p/a.jpg", u"\uFEFF/p/b.jpg"}},
      {"\xEF\xBB\xBF"
       "7\t/p/a.jpg",
       {u"/p/a.jpg"}},
      {"\xEF\xBB\xBF", {}},
      // Long lines are read whole, however long.
      {longName + "\n" + longName, {vl::text::Utf8ToUtf16(longName), vl::text::Utf8ToUtf16(longName)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CListFile::Parse(c.bytes), c.entries) << c.bytes.substr(0, 40);
  }
}

// A list is a regular file of a bounded size: anything else is neither waited for (a FIFO), read without end
// (a device) or read whole (a photo given by mistake), and the reason is said.
TEST(ListFile, ReadsARegularFileOnlyAndSaysWhyNot) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vl_list_file_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path list = folder / "l\xC3\xAFst.txt";
  std::ofstream(list, std::ios::binary) << "3\t/a.jpg\r\n/b.jpg";
  Entries entries;
  std::u16string failure = u"before";
  ASSERT_TRUE(CListFile::Read(vl::text::Utf8ToUtf16(list.native()), entries, &failure));
  EXPECT_EQ(entries, (Entries{u"/a.jpg", u"/b.jpg"}));
  EXPECT_EQ(failure, u"before");

  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::ofstream(folder / "big.txt").close();
  std::filesystem::resize_file(folder / "big.txt", uint64_t{3} << 30);
  std::ofstream(folder / "over.txt").close();
  std::filesystem::resize_file(folder / "over.txt", CListFile::kMaxBytes + 1);
  std::ofstream(folder / "locked.txt") << "/a.jpg\n";
  std::filesystem::permissions(folder / "locked.txt", std::filesystem::perms::none);
  std::filesystem::create_symlink("loop", folder / "loop");
  const std::u16string wide = vl::text::Utf8ToUtf16(folder.native());
  const struct {
    std::u16string path;
    std::u16string reason;
  } cases[] = {
      {wide + u"/missing", u"there is no such file"},
      {wide + u"/l\u00EFst.txt/below", u"there is no such file"},
      {wide, u"it is a folder, not a file"},
      {wide + u"/fifo", u"it is a FIFO, a device or a socket, not a file"},
      {u"/dev/zero", u"it is a FIFO, a device or a socket, not a file"},
      {wide + u"/big.txt", u"it is larger than 64 MB, far more than a list of photos takes"},
      {wide + u"/over.txt", u"it is larger than 64 MB, far more than a list of photos takes"},
      // The system refuses to open these: the read never began.
      {wide + u"/loop", u"it cannot be read"},
      {wide + u"/" + std::u16string(300, u'n'), u"it cannot be read"},
      {wide + u"/\xDCFF.txt", u"its name is not UTF-8 text, and such a name cannot be opened"},
      // root reads it all the same.
      {wide + u"/locked.txt", ::geteuid() == 0 ? u"" : u"you may not read it"},
  };
  for (const auto& c : cases) {
    if (c.reason.empty()) continue;
    entries = {u"kept"};
    failure.clear();
    EXPECT_FALSE(CListFile::Read(c.path, entries, &failure)) << vl::text::Utf16ToUtf8(c.path);
    EXPECT_EQ(failure, c.reason) << vl::text::Utf16ToUtf8(c.path);
    EXPECT_EQ(entries, Entries{u"kept"});
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
