// Settings files decoded as the application decodes them: UTF-16LE and 8-bit text, each up to its first zero.
// The input is put in a file and read through the file class, as Preferences.xml, LastUsed.xml and presets are.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/generic_file.h"
#include "fuzz/fuzz_input.h"
#include "platform/text/utf.h"

namespace {

// One file per process, removed when the process ends.
struct InputFile {
  InputFile()
      : path(std::filesystem::temp_directory_path() /
             ("vl_fuzz_settings_file_" + std::to_string(::getpid()) + ".xml")) {}
  ~InputFile() {
    std::error_code error;
    std::filesystem::remove(path, error);
  }
  std::filesystem::path path;
};

const std::filesystem::path& InputPath() {
  static const InputFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const CGenericFile file(vl::text::Utf8ToUtf16(InputPath().string()));
  std::u16string unicode, eightBit;
  vl::fuzz::Require(file.ReadUnicodeText(unicode), "a regular file reads as UTF-16");
  vl::fuzz::Require(file.ReadText(eightBit), "a regular file reads as 8-bit text");
  vl::fuzz::Require(unicode == vl::fuzz::UpToFirstZero(vl::fuzz::Utf16LeUnits(data, size)),
                    "UTF-16 text ends at its first zero");
  vl::fuzz::Require(eightBit.size() <= size && eightBit.find(u'\0') == std::u16string::npos,
                    "8-bit text ends at its first zero");
  for (size_t i = 0; i < eightBit.size(); ++i) vl::fuzz::Require(eightBit[i] == data[i], "bytes read as Latin-1");
  return 0;
}
