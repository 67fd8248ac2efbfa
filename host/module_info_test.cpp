// A module's description read from its file: the tiny modules' property lists and terminologies to the last byte,
// damaged resources and files refused, the export rule, and the enabling expression.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/formats/elf_file.h"
#include "host/formats/enabling_expression.h"
#include "host/formats/module_info.h"
#include "host/formats/property_list.h"
#include "host/formats/terminology.h"
#include "host/testing/host_fixtures.h"
#include "hostapi/filter_record.h"
#include "hostapi/module_resources.h"

namespace vl::host {
namespace {

using testing::ReadTestModule;
using testing::TestModuleFolder;

// Opens the module as ELF and returns the bytes of the first section whose name matches exactly,
// read with a limit of 1 MiB. It returns an empty vector when no section has that name.
std::vector<std::uint8_t> SectionBytes(const std::filesystem::path& file, const std::string& name) {
  std::string error;
  auto elf = ElfFile::Open(file, error);
  for (const auto& section : elf->Sections()) {
    if (section.name == name) {
      return *elf->ReadSection(section, 1 << 20, error);
    }
  }
  return {};
}

// Wipes and remakes the folder, so entries left by an earlier run cannot change what a scan
// counts.
std::filesystem::path ScratchFolder(const std::string& name) {
  auto folder = testing::TestOutput("host-modules", name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Checks fields from both resources of the invert module. Its properties carry terminology id
// 16100, and the terminology found for it must have six parameters, of which the second and sixth
// are checked.
TEST(ModuleInfoTest, TheTinyFiltersResourcesReadToTheLastByte) {
  const ModuleInfo info = ReadTestModule("TinyInvert.8bf");
  EXPECT_EQ(info.kind, ModuleKind::kFilter);
  EXPECT_EQ(info.Name(), "Tiny Invert");
  EXPECT_EQ(info.properties.category, "Tests");
  EXPECT_EQ(info.properties.entry, "PluginMain");
  ASSERT_TRUE(info.properties.scripting);
  EXPECT_EQ(info.properties.scripting->eventClass, HOST_CODE('t', 'i', 'n', 'y'));
  EXPECT_EQ(info.properties.scripting->eventId, HOST_CODE('I', 'n', 'v', 'r'));
  EXPECT_EQ(info.properties.scripting->terminologyId, 16100);
  EXPECT_EQ(info.properties.scripting->scope, "5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1");
  ASSERT_TRUE(info.enabling);
  EXPECT_FALSE(info.properties.filterCases);
  const TerminologyEvent* event = info.ScriptingTerminology();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->name, "Tiny Invert");
  EXPECT_EQ(event->directType, HOST_CODE('#', 'I', 'm', 'R'));
  EXPECT_EQ(event->directFlags, 0xB000);
  ASSERT_EQ(event->parameters.size(), 6u);
  EXPECT_EQ(event->parameters[1].key, HOST_CODE('t', 'r', 'n', 's'));
  EXPECT_EQ(event->parameters[1].type, HOST_CODE('b', 'o', 'o', 'l'));
  EXPECT_EQ(event->parameters[5].name, "pass through");
}

TEST(ModuleInfoTest, AStringPaddedOnItsOwnIsAccepted) {
  // The tiny console pads its scope string to a multiple of 4 before the property's own padding.
  const ModuleInfo info = ReadTestModule("TinyConsole.8li");
  EXPECT_EQ(info.kind, ModuleKind::kAutomation);
  EXPECT_EQ(info.properties.entry, "AutoPluginMain");
  EXPECT_EQ(info.properties.scripting->scope, "8a3d61c0-2f47-4e9b-b5a8-c1d09e7f4a26");
  EXPECT_EQ(info.properties.persistent, 1);
  // The console's property list sits in a section named by its resource id, 16200, where the
  // invert module's uses 16100.
  const auto bytes = SectionBytes(TestModuleFolder() / "TinyConsole.8li", ".vlres.PIPL.16200");
  // 'hstm' (stored reversed): 14 bytes of codes and id, 37 of string padded to 40, the whole to 56, as the
  // automation console's own property.
  const std::string key = "mtsh";
  // The key is found in the raw bytes. Bytes 8 and 9 after it are read as a little-endian length.
  // Here 14 + 40 = 54 is padded to 56.
  auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
  ASSERT_NE(at, bytes.end());
  EXPECT_EQ(at[8] | (at[9] << 8), 56);
}

// Every prefix shorter than the whole, including the empty one, must fail, and so must the whole
// with one zero byte added. Together these show that each parser wants the exact length. Only the
// property list's error text is checked.
TEST(ModuleInfoTest, EveryTruncatedOrExtendedResourceIsRefused) {
  const auto file = TestModuleFolder() / "TinyInvert.8bf";
  const auto properties = SectionBytes(file, ".vlres.PIPL.16100");
  const auto terminology = SectionBytes(file, ".vlres.AETE.16100");
  ASSERT_FALSE(properties.empty());
  ASSERT_FALSE(terminology.empty());
  std::string error;
  ASSERT_TRUE(ParsePropertyList(properties, error)) << error;
  ASSERT_TRUE(ParseTerminology(terminology, error)) << error;
  // `first(size)` views a prefix of the bytes without copying them.
  for (std::size_t size = 0; size < properties.size(); ++size) {
    EXPECT_FALSE(ParsePropertyList(std::span(properties).first(size), error)) << size;
  }
  for (std::size_t size = 0; size < terminology.size(); ++size) {
    EXPECT_FALSE(ParseTerminology(std::span(terminology).first(size), error)) << size;
  }
  auto longer = properties;
  longer.push_back(0);
  EXPECT_FALSE(ParsePropertyList(longer, error));
  EXPECT_NE(error.find("after the last property"), std::string::npos) << error;
  longer = terminology;
  longer.push_back(0);
  EXPECT_FALSE(ParseTerminology(longer, error));
}

// The offsets follow from the first property at 10: vendor and key fill 10..17, the id 18..21, the
// length 22..25 and the value starts at 26. Byte 22 is the length's low byte, so 5 makes it
// unpadded. Byte 25 is its top byte, so 0x7F makes it far beyond the end. Byte 2 lies in the
// version field.
TEST(ModuleInfoTest, DamagedPropertiesAreRefusedWithTheirName) {
  const auto original = SectionBytes(TestModuleFolder() / "TinyInvert.8bf", ".vlres.PIPL.16100");
  // The first property ('kind') starts at byte 10: vendor, key, id, length, then the value.
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
    const char* expected;
  };
  const Case cases[] = {
      {"an id", 18, 1, "id other than 0"},
      {"a length past the end", 25, 0x7F, "beyond the end"},
      {"an unpadded length", 22, 5, "property 1"},
      {"an unknown kind", 26, 'X', "no 'kind'"},
      {"a second property list version", 2, 1, "version 0"},
  };
  // Each case damages a fresh copy, so exactly one byte differs from the good list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto damaged = original;
    damaged[c.at] = c.value;
    std::string error;
    EXPECT_FALSE(ParsePropertyList(damaged, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// Five files are written, of which only Good.8bf is expected to be read. The four others fail for
// different reasons: a bad terminology id, a cut file, a file that is not ELF, and an extra
// export.
TEST(ModuleInfoTest, DamagedModuleFilesAreRefused) {
  const auto folder = ScratchFolder("damaged-modules");
  const auto source = TestModuleFolder() / "TinyInvert.8bf";
  std::ifstream in(source, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto write = [&](const std::string& name, const std::vector<char>& content) {
    std::ofstream(folder / name, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  };
  // A terminology id in 'hstm' that names no terminology: patch the id where the scope string follows it.
  auto renamed = bytes;
  const std::string scope = "5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1";
  auto at = std::search(renamed.begin(), renamed.end(), scope.begin(), scope.end());
  ASSERT_NE(at, renamed.end());
  *(at - 2) = 0x12;
  write("Renumbered.8bf", renamed);
  // Sixty-four bytes cover the ELF64 header but not the section table it points to. Text.8bf is
  // seven bytes without the ELF magic.
  write("Truncated.8bf", std::vector<char>(bytes.begin(), bytes.begin() + 64));
  write("Text.8bf", std::vector<char>{'n', 'o', 't', ' ', 'E', 'L', 'F'});
  std::filesystem::copy_file(source, folder / "Good.8bf");
  std::filesystem::copy_file(std::filesystem::path(VL_HOST_REFUSED_MODULES) / "Exporting.refused",
                             folder / "Exporting.8bf");
  const testing::RemovedAtScopeEnd exportingCopy(folder / "Exporting.8bf");
  const ModuleScan scan = ScanModuleFolder(folder);
  ASSERT_EQ(scan.modules.size(), 1u);
  EXPECT_EQ(scan.modules[0].path.filename(), "Good.8bf");
  // The errors are matched index by index. The expected texts follow the files' names in order
  // (Exporting, Renumbered, Text, Truncated), and the scan's reports must come in that order too.
  ASSERT_EQ(scan.errors.size(), 4u);
  const char* expected[] = {"exports TinyExtra besides its entry", "which it does not have",
                            "is not an ELF file", "section table"};
  for (std::size_t index = 0; index < 4; ++index) {
    EXPECT_NE(scan.errors[index].find(expected[index]), std::string::npos) << scan.errors[index];
  }
}

// Entries named like modules that are no files are each skipped with a line naming them; a link loop among them
// (here the last entry) does not stop the folder's listing, and the module beside them is read.
TEST(ModuleInfoTest, EntriesThatAreNoFilesAreSkippedByName) {
  const auto folder = ScratchFolder("no-files");
  std::filesystem::copy_file(TestModuleFolder() / "TinyInvert.8bf", folder / "Good.8bf");
  std::filesystem::create_directory(folder / "Folder.8bf");
  ASSERT_EQ(::mkfifo((folder / "Fifo.8li").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", folder / "Device.8bf");
  std::filesystem::create_symlink("Nowhere", folder / "Dangling.8li");
  // A link naming itself forms the loop. The zz- prefix sorts it last, after the other entries of
  // the expected list.
  std::filesystem::create_symlink("zz-Loop.8bf", folder / "zz-Loop.8bf");
  const ModuleScan scan = ScanModuleFolder(folder);
  ASSERT_EQ(scan.modules.size(), 1u);
  EXPECT_EQ(scan.modules[0].path.filename(), "Good.8bf");
  // The non-files appear only in `skipped`, never in `errors`. `front()` is evaluated only when
  // the expectation fails, that is, when `errors` holds something.
  EXPECT_TRUE(scan.errors.empty()) << scan.errors.front();
  const std::vector<std::string> expected = {
      (folder / "Dangling.8li").string() + ": skipped: it is a symbolic link to nothing, not a module file",
      (folder / "Device.8bf").string() + ": skipped: it is a device, not a module file",
      (folder / "Fifo.8li").string() + ": skipped: it is a FIFO, not a module file",
      (folder / "Folder.8bf").string() + ": skipped: it is a folder, not a module file",
      (folder / "zz-Loop.8bf").string() + ": skipped: it is a symbolic link in a loop, not a module file",
  };
  EXPECT_EQ(scan.skipped, expected);
  // Read by name, a FIFO is refused without waiting for a writer.
  std::string error;
  EXPECT_FALSE(ReadModuleInfo(folder / "Fifo.8li", error));
  EXPECT_EQ(error, "is not a regular file");
}

TEST(ModuleInfoTest, SectionsWithoutANameAreNamedByTheirNumber) {
  // The table of section names itself has none: made too large to be read, it is named by its number.
  const auto folder = ScratchFolder("unnamed-section");
  std::ifstream in(TestModuleFolder() / "TinyInvert.8bf", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header is copied raw, so its fields are taken in the machine's own byte order.
  Elf64_Ehdr header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  // This is the section header of the name table: the section table's offset plus e_shstrndx
  // headers of sizeof(Elf64_Shdr) bytes.
  const std::size_t names = header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr);
  // 2^40 bytes is far above any read limit. The error must therefore name the section by its
  // number, since the table that would name it cannot be read.
  const std::uint64_t huge = std::uint64_t{1} << 40;
  std::memcpy(bytes.data() + names + offsetof(Elf64_Shdr, sh_size), &huge, sizeof huge);
  std::ofstream(folder / "Unnamed.8bf", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::string error;
  EXPECT_FALSE(ReadModuleInfo(folder / "Unnamed.8bf", error));
  EXPECT_EQ(error, "has a damaged table of section names (section number " + std::to_string(header.e_shstrndx) +
                       " is too large)");
}

// Each module must export one symbol only. TheTinyFiltersResourcesReadToTheLastByte and
// AStringPaddedOnItsOwnIsAccepted show that its entry is PluginMain or AutoPluginMain.
TEST(ModuleInfoTest, TheModulesExportTheirEntryOnly) {
  for (const char* file : {"TinyInvert.8bf", "TinyConsole.8li"}) {
    std::string error;
    auto elf = ElfFile::Open(TestModuleFolder() / file, error);
    ASSERT_TRUE(elf) << error;
    auto exported = elf->ExportedSymbols(error);
    ASSERT_TRUE(exported) << error;
    EXPECT_EQ(exported->size(), 1u) << file;
  }
}

TEST(ModuleInfoTest, EnablingExpressions) {
  const std::string filterExpression =
      "in (PSHOP_ImageMode, RGBMode, LabMode, GrayScaleMode, RGB48Mode, Gray16Mode, Lab48Mode) || "
      "(PSHOP_ImageMode == CMYKMode || PSHOP_ImageMode == MultichannelMode) && (PSHOP_NumTargetChannels == 1)";
  struct Case {
    std::string expression;
    EnablingFacts facts;
    bool enabled;
  };
  // The two CMYK cases differ only in the third fact, 1 against 4, which the
  // `PSHOP_NumTargetChannels == 1` clause turns into enabled and not enabled. Bitmap fits neither
  // branch. The selection flag alone decides between the two depth-16 cases.
  const Case cases[] = {
      {filterExpression, {kImageModeRGB, 8, 3, false}, true},
      {filterExpression, {kImageModeLab48, 16, 3, false}, true},
      {filterExpression, {kImageModeCMYK, 8, 1, false}, true},
      {filterExpression, {kImageModeCMYK, 8, 4, false}, false},
      {filterExpression, {kImageModeBitmap, 1, 1, false}, false},
      {"!PSHOP_HasActiveSelection && PSHOP_ImageDepth >= 16", {kImageModeRGB48, 16, 3, false}, true},
      {"!PSHOP_HasActiveSelection && PSHOP_ImageDepth >= 16", {kImageModeRGB48, 16, 3, true}, false},
      {"1 < 2 && 3 != 3 || true", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    std::string error;
    auto expression = EnablingExpression::Parse(c.expression, error);
    ASSERT_TRUE(expression) << error;
    EXPECT_EQ(expression->Evaluate(c.facts), c.enabled);
  }
  // Each text must be refused with an error that is not empty. The cases are an unfinished list,
  // an unknown name, a dangling operator, an unclosed parenthesis, two operands side by side, and
  // 100 nested openings.
  std::vector<std::string> bad = {"in (", "PSHOP_Unknown == 1", "1 &&", "(1", "1 2"};
  bad.push_back(std::string(100, '(') + "1");
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(EnablingExpression::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vl::host
