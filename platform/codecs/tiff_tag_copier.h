// The tags of a TIFF file's first directory and of its Exif, GPS, Interoperability and global-parameters
// sub-directories, kept from the source and merged into the file written of it, so that resolution, camera data
// and descriptions survive a save. Tags that describe the pixel layout or point into the source file are never
// carried over: in the written file they would describe pixels that are not there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <vector>

struct CTiffEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  // The four value bytes as stored (the value itself, or the offset of the data block), and the offset decoded.
  uint8_t valueBytes[4] = {};
  uint32_t value = 0;
  // The data of a value larger than four bytes; empty otherwise.
  std::vector<uint8_t> data;
};

class CTiffTagCopier {
 public:
  using Directory = std::map<uint16_t, CTiffEntry>;

  // Empties the maps, then reads the first directory of the file and the sub-directories it points to.
  void Read(std::FILE* file);
  // The same from an Exif block (a JPEG's Exif payload, with or without its "Exif\0\0" name, or a PNG's eXIf chunk),
  // laid out as a TIFF file: its camera data and descriptions for a TIFF written of another format. Its resolution
  // is left out: the written file carries the picture's own (a JPEG's JFIF density, a PNG's pHYs), and the next
  // directory, the thumbnail's, is no further page.
  void ReadExifBlock(std::span<const uint8_t> block);
  // Says the pixels are upright: every orientation kept becomes 1, for a writer that turned the pixels upright
  // instead of storing them as the source did.
  void MarkUpright();
  // Keeps `bytes` as an UNDEFINED entry of the first directory, in place of any the source had: what a file of
  // another format held where a TIFF has a tag for it (a JPEG's IPTC records).
  void KeepBytes(uint16_t tag, std::span<const uint8_t> bytes);
  // Merges the kept tags into the open TIFF file (appending a new first directory). False when there is nothing
  // to merge or the file cannot be read or extended; the file may then have grown, but its first directory is the
  // one it had.
  bool Merge(std::FILE* file) const;
  void Reset();

  bool HasFirstDirectoryTags() const { return !firstDirectory_.empty(); }
  // The first directory names a further one: the file holds more than one page.
  bool HasMoreDirectories() const { return hasMoreDirectories_; }
  bool IsLittleEndian() const { return littleEndian_; }
  // The first directory's orientation (1 to 8); none when it gives none that is valid.
  std::optional<uint16_t> GetOrientation() const;
  // The first directory names one extra sample, an alpha by which the colour is stored multiplied.
  bool StoresAssociatedAlpha() const;
  const Directory& FirstDirectory() const { return firstDirectory_; }
  const std::map<uint16_t, Directory>& SubDirectories() const { return subDirectories_; }

  // Bytes per element of a TIFF field type; 0 for types that are not copied.
  static uint32_t TypeSize(uint16_t type);

 private:
  struct FileView {
    std::FILE* file = nullptr;
    uint64_t size = 0;
    bool littleEndian = false;
    uint64_t budget = 0;
  };
  static bool OpenView(std::FILE* file, FileView& view, uint32_t& firstOffset);
  // Reads the directory at the offset. With strict set, any entry that cannot be kept fails the read; otherwise
  // such entries are dropped. The source's first directory also fills the sub-directory map.
  bool ReadDirectory(FileView& view, uint64_t offset, Directory& directory, bool sourceFirst, bool strict,
                     uint32_t* nextOffset);

  bool littleEndian_ = false;
  bool hasMoreDirectories_ = false;
  Directory firstDirectory_;
  std::map<uint16_t, Directory> subDirectories_;
};
