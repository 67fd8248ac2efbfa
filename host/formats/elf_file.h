// A module file read as ELF without loading it: its section table, the bytes of a named section, and the
// symbols it exports. Every offset and size the file states is checked against the file before it is used; a
// file that is not a 64-bit little-endian ELF file, or whose tables reach outside it, is refused with a reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_descriptor.h"

namespace vl::host {

class ElfFile {
 public:
  struct Section {
    std::size_t index = 0;
    std::string name;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
    std::uint64_t entrySize = 0;
  };

  // Reads the header and the section table; null with `error` set when the file is not one we can read.
  static std::optional<ElfFile> Open(const std::filesystem::path& path, std::string& error);
  // The same from a regular file open for reading, which stays open for as long as the ElfFile is used.
  static std::optional<ElfFile> Read(int descriptor, std::string& error);

  const std::vector<Section>& Sections() const { return sections_; }
  // The bytes of a section stored in the file (at most `limit` bytes long); null with `error` set otherwise.
  std::optional<std::vector<std::uint8_t>> ReadSection(const Section& section, std::uint64_t limit,
                                                       std::string& error) const;
  // The names of the symbols the file defines for other objects to bind to (global, weak or unique, default or
  // protected visibility), in table order; null with `error` set when the table is damaged.
  std::optional<std::vector<std::string>> ExportedSymbols(std::string& error) const;

 private:
  ElfFile(int descriptor, std::uint64_t fileSize) : descriptor_(descriptor), fileSize_(fileSize) {}
  bool ReadAt(std::uint64_t offset, void* buffer, std::uint64_t size) const;

  // The file opened by Open; Read's belongs to the caller.
  vl::os::FileDescriptor owned_;
  int descriptor_ = -1;
  std::uint64_t fileSize_ = 0;
  std::vector<Section> sections_;
};

}  // namespace vl::host
