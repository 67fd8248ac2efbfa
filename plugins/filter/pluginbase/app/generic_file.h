// The one class through which every file kept between runs is addressed: it builds a path inside the per-user
// settings tree (maker, product, version, subfolder; the folders are created on the way for a file to be written,
// not for one that is only read) and reads, writes, lists, tests and deletes files. Texts the system writes are UTF-16 little-endian without byte-order mark and
// without terminator; every write goes to a temporary file that is renamed over the target.
//
// The tree lies under the per-user configuration folder ($XDG_CONFIG_HOME, else ~/.config):
//   Quillmoren/VL3/3.0/Settings/        Preferences.xml, LastUsed.xml, the presets by default
//   Quillmoren/Velorette/3.0/Settings/  plugin_end.status
//   Quillmoren/Velorette/1.0/Settings/  presets of the older version, imported once
//   Quillmoren/LRVL/3.0/System/         the usage event logs
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char16_t kPathSeparator = u'/';
inline constexpr char16_t kDefaultMaker[] = u"Quillmoren";
// Files larger than this are not read: no settings file, preset or log comes near it.
inline constexpr int64_t kMaxReadBytes = 16 * 1024 * 1024;

class CGenericFile {
 public:
  CGenericFile() = default;
  explicit CGenericFile(std::u16string_view path) : path_(path) {}
  virtual ~CGenericFile() = default;

  virtual const std::u16string& GetPath() const { return path_; }
  virtual void SetPath(std::u16string_view path) { path_ = path; }
  // AppData/maker/product/version/subfolder[/name][.ext], creating the four folders in that order. Absent
  // (null) maker, product and version take their defaults ("Quillmoren", then the default product folders below).
  // False, with the path unchanged, when the configuration folder is unknown, when product or version is absent
  // and there are no default product folders, or when a folder of the chain cannot be made (a file in its place
  // included).
  virtual bool MakePath(const char16_t* subfolder, const char16_t* name = nullptr, const char16_t* ext = nullptr,
                        const char16_t* maker = nullptr, const char16_t* product = nullptr,
                        const char16_t* version = nullptr);
  // The same path without creating any folder: for files that are only read, so that a run leaves no empty folder.
  bool LocatePath(const char16_t* subfolder, const char16_t* name = nullptr, const char16_t* ext = nullptr,
                  const char16_t* maker = nullptr, const char16_t* product = nullptr,
                  const char16_t* version = nullptr);
  // Appends the full path of every regular file (no folder, FIFO, device or socket) of the folder named by the
  // path whose extension is ext, compared without letter case; ext "*" takes every file. Enumeration order; the
  // list is not cleared.
  virtual void ListFiles(std::vector<std::u16string>& list, std::u16string_view ext) const;
  // Replaces the file by the text as UTF-16LE. False when the file could not be written completely.
  virtual bool Write(std::u16string_view text) const;
  // The file as 8-bit text up to its first zero byte, one character per byte (bytes above 0x7F as Latin-1).
  // Both readers take regular files only: a FIFO or device in the file's place is refused without blocking.
  virtual bool ReadText(std::u16string& out) const;
  // The file as UTF-16LE up to its first zero character; an odd last byte is dropped, a byte-order mark kept.
  virtual bool ReadUnicodeText(std::u16string& out) const;
  virtual bool Exists() const;
  // Appends a separator unless the path is empty or ends in one, then the name.
  virtual void AppendToPath(std::u16string_view name);
  virtual void AppendExtension(std::u16string_view ext);
  // Deletes the file named by path, or by the object's own path when path is empty. Folders are not deleted.
  virtual bool Delete(std::u16string_view path = {}) const;
  // The file's bytes, with the same limits as the readers. False when it cannot be read.
  bool ReadBytes(std::string& bytes) const;
  // Renames the damaged file named by the path to "<name>.damaged-<UTC date and time>" beside it, so that it is
  // kept for the user while a fresh file takes its place; the new path, or empty when it could not be renamed.
  std::u16string SetAsideAsDamaged() const;

  std::u16string path_;

 private:
  bool BuildPath(const char16_t* subfolder, const char16_t* name, const char16_t* ext, const char16_t* maker,
                 const char16_t* product, const char16_t* version, bool createFolders);
};

// The message that names a damaged settings file, what applies instead and where the file was kept
// (SetAsideAsDamaged's result, empty when it could not be set aside).
std::u16string DamagedSettingsMessage(std::u16string_view what, std::u16string_view path, std::u16string_view aside,
                                      std::u16string_view instead);

// The product and version folders that a path made without them lies in: the filter's own ("VL3", "3.0") unless
// the hosting deliverable sets others. The automation console sets those of the filter whose settings it
// manages, and none while it manages none, so that it never reads or writes settings of a product by accident.
struct SettingsProductFolders {
  std::u16string product;
  std::u16string version;
};
void SetDefaultProductFolders(std::optional<SettingsProductFolders> folders);
std::optional<SettingsProductFolders> GetDefaultProductFolders();

// Bytes of a file as the readers above decode them: 8-bit text up to the first zero byte (Latin-1), and UTF-16LE
// up to the first zero character with an odd last byte dropped.
std::u16string DecodeByteText(std::string_view bytes);
std::u16string DecodeUnicodeText(std::string_view bytes);

// The machine's total physical memory in whole GiB, rounded to the nearest.
int GetPhysicalMemoryGiB();
// A byte count in whole GiB: converted to single precision, scaled by 2^-30, plus 0.5 in double, truncated.
int RoundToGiB(uint64_t bytes);
// The number of logical processors.
int GetProcessorCount();
// Whole seconds since 1970-01-01 UTC.
int64_t GetCurrentTimeSeconds();
