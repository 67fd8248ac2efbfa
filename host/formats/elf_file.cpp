// ELF sections and exported symbols of a module file, read with positioned reads and checked bounds.
#include "host/formats/elf_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace vl::host {

namespace {

// A table of `count` entries of `entrySize` bytes at `offset` lies inside a file of `fileSize` bytes.
bool TableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize) {
  // The division keeps count * entrySize from overflowing 64 bits: with fileSize 1000 and
  // entrySize 64, any count above 15 fails before the multiplication. An entry size of 0 skips the
  // test and gives size 0.
  if (entrySize != 0 && count > fileSize / entrySize) {
    return false;
  }
  const std::uint64_t size = count * entrySize;
  // The offset is checked first so that fileSize - offset cannot wrap, and size is compared with
  // that remainder rather than adding offset + size. Example: offset 960 and size 64 in a
  // 1000-byte file gives 64 > 40, so it is refused.
  return offset <= fileSize && size <= fileSize - offset;
}

// The zero-terminated name at `at` of a string table.
std::optional<std::string> NameAt(const std::vector<std::uint8_t>& table, std::uint64_t at) {
  if (at >= table.size()) {
    return std::nullopt;
  }
  // The terminator is searched for only within the table, so a name that runs to the end without
  // one yields null.
  const void* end = std::memchr(table.data() + at, 0, table.size() - at);
  if (end == nullptr) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(table.data() + at), reinterpret_cast<const char*>(end));
}

// 64 << 20 = 67108864 bytes, the cap on each string or symbol section read through ReadSection
// here.
constexpr std::uint64_t kStringTableLimit = 64u << 20;

// A section as errors name it: by its name, or by its number when it has none (the table of names itself, or a
// section whose name is empty).
std::string SectionText(const ElfFile::Section& section) {
  // Example: the name table itself, read before any name is known, appears as "section number 5".
  return "section " + (section.name.empty() ? "number " + std::to_string(section.index) : section.name);
}

}  // namespace

std::optional<ElfFile> ElfFile::Open(const std::filesystem::path& path, std::string& error) {
  // O_NONBLOCK: a FIFO would otherwise hold the reader until someone writes to it.
  vl::os::FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!descriptor.IsOpen()) {
    error = std::string("cannot be opened: ") + std::strerror(errno);
    return std::nullopt;
  }
  auto file = Read(descriptor.Get(), error);
  if (file) {
    // The descriptor is handed over only after Read succeeds. descriptor_ already holds the same
    // number, so moving the owner does not change what is read.
    file->owned_ = std::move(descriptor);
  }
  return file;
}

std::optional<ElfFile> ElfFile::Read(int descriptor, std::string& error) {
  struct stat status {};
  // fstat of the descriptor, not the path, so the size bounding every later read belongs to the
  // file actually read.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "is not a regular file";
    return std::nullopt;
  }
  ElfFile file(descriptor, static_cast<std::uint64_t>(status.st_size));

  Elf64_Ehdr header{};
  // ReadAt refuses a file shorter than the header, so such a file is reported as not ELF.
  if (!file.ReadAt(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    error = "is not an ELF file";
    return std::nullopt;
  }
  // The tables below are filled by copying raw bytes into Elf64 structures, so only this one
  // class, byte order and version is interpreted.
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_ident[EI_VERSION] != EV_CURRENT) {
    error = "is not a 64-bit little-endian ELF file";
    return std::nullopt;
  }
  if (header.e_type != ET_DYN) {
    error = "is not a shared library";
    return std::nullopt;
  }
  // The entry size must equal Elf64_Shdr so that the table can be read as an array. The name-table
  // index must name an existing section. TableFits bounds the whole table inside the file.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx == SHN_UNDEF ||
      header.e_shstrndx >= header.e_shnum ||
      !TableFits(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr), file.fileSize_)) {
    error = "has a damaged section table";
    return std::nullopt;
  }
  std::vector<Elf64_Shdr> table(header.e_shnum);
  if (!file.ReadAt(header.e_shoff, table.data(), table.size() * sizeof(Elf64_Shdr))) {
    error = "has a section table that cannot be read";
    return std::nullopt;
  }
  // Names stay empty here because the name table has not been read yet. Errors about that table
  // therefore name it by number.
  std::vector<Section> sections;
  for (const Elf64_Shdr& entry : table) {
    Section section;
    section.index = sections.size();
    section.type = entry.sh_type;
    section.offset = entry.sh_offset;
    section.size = entry.sh_size;
    section.link = entry.sh_link;
    section.entrySize = entry.sh_entsize;
    sections.push_back(std::move(section));
  }
  file.sections_ = sections;
  auto names = file.ReadSection(sections[header.e_shstrndx], kStringTableLimit, error);
  if (!names) {
    error = "has a damaged table of section names (" + error + ")";
    return std::nullopt;
  }
  // Each sh_name is an offset into the name table; one offset outside it refuses the whole file.
  for (std::size_t index = 0; index < table.size(); ++index) {
    auto name = NameAt(*names, table[index].sh_name);
    if (!name) {
      error = "has a section name outside its table of names";
      return std::nullopt;
    }
    file.sections_[index].name = std::move(*name);
  }
  return file;
}

bool ElfFile::ReadAt(std::uint64_t offset, void* buffer, std::uint64_t size) const {
  // The bounds are checked with an entry size of 1 before any read.
  if (!TableFits(offset, size, 1, fileSize_)) {
    return false;
  }
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(descriptor_, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // A read of 0 bytes means the end of the file was reached, for example when the file shrank
    // after fstat, and it fails instead of looping forever. EINTR is retried; a short read
    // continues from where it stopped.
    if (got <= 0) {
      return false;
    }
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::uint64_t>(got);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ElfFile::ReadSection(const Section& section, std::uint64_t limit,
                                                              std::string& error) const {
  // A NOBITS section has no bytes in the file; its offset and size do not describe file content.
  if (section.type == SHT_NOBITS) {
    error = SectionText(section) + " holds no bytes in the file";
    return std::nullopt;
  }
  // The limit is checked before the vector is allocated, so a huge stated size never becomes an
  // allocation.
  if (section.size > limit) {
    error = SectionText(section) + " is too large";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(section.size);
  if (!ReadAt(section.offset, bytes.data(), bytes.size())) {
    error = SectionText(section) + " reaches outside the file";
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<std::string>> ElfFile::ExportedSymbols(std::string& error) const {
  std::vector<std::string> exported;
  for (const Section& section : sections_) {
    if (section.type != SHT_DYNSYM) {
      continue;
    }
    // Entries must be whole Elf64_Sym records, and the link must name an existing section, which
    // holds the names.
    if (section.entrySize != sizeof(Elf64_Sym) || section.link >= sections_.size() ||
        section.size % sizeof(Elf64_Sym) != 0) {
      error = "has a damaged dynamic symbol table";
      return std::nullopt;
    }
    auto names = ReadSection(sections_[section.link], kStringTableLimit, error);
    auto symbols = ReadSection(section, kStringTableLimit, error);
    // If only one read fails, `error` holds its message. If both fail, the second call's message
    // is kept.
    if (!names || !symbols) {
      return std::nullopt;
    }
    for (std::size_t at = 0; at < symbols->size(); at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      // Each entry is copied out of the byte buffer instead of being viewed in place.
      std::memcpy(&symbol, symbols->data() + at, sizeof symbol);
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      // Undefined symbols are skipped; these are imports, and the table's null first entry is one
      // of them. Local bindings are skipped, as are hidden and internal visibility.
      if (symbol.st_shndx == SHN_UNDEF ||
          (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) {
        continue;
      }
      // Names are looked up only for the symbols that are kept, so a bad name on a skipped symbol
      // is never noticed.
      auto name = NameAt(*names, symbol.st_name);
      if (!name) {
        error = "has a symbol name outside its table of names";
        return std::nullopt;
      }
      exported.push_back(std::move(*name));
    }
  }
  return exported;
}

}  // namespace vl::host
