/*
 * Builds paths in the per-user settings tree and carries out CGenericFile's file operations,
 * converting between the UTF-16 paths the class keeps and UTF-8 filesystem paths. BuildPath fills
 * an absent product and version from process-wide default folders guarded by a mutex. It then
 * appends maker, product, version and subfolder under the roaming application-data folder,
 * creating each folder when asked. Reads go through a size-limited regular-file reader and are
 * decoded as Latin-1 or UTF-16LE up to the first zero; writes encode UTF-16LE and replace the file
 * atomically.
 */
#include "app/generic_file.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "controls/base/text_tables.h"
#include "platform/os/atomic_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_set_aside.h"
#include "platform/os/physical_memory.h"
#include "platform/os/regular_file.h"
#include "platform/os/thread.h"
#include "platform/os/user_folders.h"
#include "platform/text/ascii.h"
#include "platform/text/utf.h"

namespace {

// None (an empty path, which names no file) for a name listed from bytes that are not UTF-8: spelt with U+FFFD it
// would name another file.
std::filesystem::path ToFileSystemPath(std::u16string_view path) {
  if (vl::text::HasUnpairedSurrogate(path)) return {};
  return std::filesystem::path(vl::text::Utf16ToUtf8(path));
}

// Treats the native path as UTF-8; BuildPath checks the round trip before trusting it.
std::u16string FromFileSystemPath(const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.string()); }

bool EndsWithSeparator(std::u16string_view path) {
  return !path.empty() && (path.back() == u'/' || path.back() == u'\\');
}

void JoinFolder(std::u16string& path, std::u16string_view name) {
  // A separator is added only between two non-empty parts: "/a/" plus "b" gives "/a/b", and an
  // empty path takes the name as is.
  if (!path.empty() && !EndsWithSeparator(path)) path.push_back(kPathSeparator);
  path += name;
}

// Creates one folder; an existing folder is fine, anything else in its place is not.
bool EnsureFolder(std::u16string_view path) {
  const std::filesystem::path folder = ToFileSystemPath(path);
  std::error_code error;
  // The creation error is not checked: the is_directory test on the same path alone decides the
  // result.
  std::filesystem::create_directory(folder, error);
  return std::filesystem::is_directory(folder, error);
}

const char16_t* OrDefault(const char16_t* text, const char16_t* fallback) {
  return text ? text : fallback;
}

// Paths are also made on the usage uploader's thread.
std::mutex& DefaultFoldersMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<SettingsProductFolders>& DefaultFolders() {
  // Starts as the filter's own product code and version from the text table; only
  // SetDefaultProductFolders changes it, and every access holds DefaultFoldersMutex.
  static std::optional<SettingsProductFolders> folders =
      SettingsProductFolders{T7[Text7::kProductCode], T7[Text7::kVersion]};
  return folders;
}

}  // namespace

bool CGenericFile::MakePath(const char16_t* subfolder, const char16_t* name, const char16_t* ext,
                            const char16_t* maker, const char16_t* product, const char16_t* version) {
  return BuildPath(subfolder, name, ext, maker, product, version, true);
}

bool CGenericFile::LocatePath(const char16_t* subfolder, const char16_t* name, const char16_t* ext,
                              const char16_t* maker, const char16_t* product, const char16_t* version) {
  return BuildPath(subfolder, name, ext, maker, product, version, false);
}

bool CGenericFile::BuildPath(const char16_t* subfolder, const char16_t* name, const char16_t* ext,
                             const char16_t* maker, const char16_t* product, const char16_t* version,
                             bool createFolders) {
  // A null subfolder fails at once, before any default is read.
  if (!subfolder) return false;
  std::optional<SettingsProductFolders> defaults;
  // The defaults are fetched only when needed, as a local copy, so the c_str pointers taken below
  // stay valid even if another thread changes the defaults.
  if (!product || !version) {
    defaults = GetDefaultProductFolders();
    if (!defaults) return false;
  }
  // When both were given, defaults stays empty and the null fallback is never used.
  product = OrDefault(product, defaults ? defaults->product.c_str() : nullptr);
  version = OrDefault(version, defaults ? defaults->version.c_str() : nullptr);
  maker = OrDefault(maker, kDefaultMaker);
  const std::optional<std::filesystem::path> appData = vl::os::RoamingAppDataFolder();
  if (!appData) return false;
  std::u16string path = FromFileSystemPath(*appData);
  // A folder name that is not UTF-8 would come back as another name: settings would go to a folder of their own.
  if (vl::text::Utf16ToUtf8(path) != appData->string()) return false;
  // Each folder is created inside the previous one, so the order matters; with createFolders false
  // only the string is built and the disk is untouched.
  for (const char16_t* folder : {maker, product, version, subfolder}) {
    JoinFolder(path, folder);
    if (createFolders && !EnsureFolder(path)) return false;
  }
  // path_ is assigned only after every folder step succeeded, so any failure above leaves the old
  // path.
  path_ = std::move(path);
  // An empty name or extension adds nothing, so MakePath(u"Settings", u"", u"") yields the folder
  // path itself.
  if (name && name[0] != 0) AppendToPath(name);
  if (ext && ext[0] != 0) AppendExtension(ext);
  return true;
}

void SetDefaultProductFolders(std::optional<SettingsProductFolders> folders) {
  const std::lock_guard<std::mutex> lock(DefaultFoldersMutex());
  DefaultFolders() = std::move(folders);
}

// Returns a copy, so the caller keeps its values after the lock is released.
std::optional<SettingsProductFolders> GetDefaultProductFolders() {
  const std::lock_guard<std::mutex> lock(DefaultFoldersMutex());
  return DefaultFolders();
}

void CGenericFile::ListFiles(std::vector<std::u16string>& list, std::u16string_view ext) const {
  std::error_code error;
  std::filesystem::directory_iterator entries(ToFileSystemPath(path_), error);
  // A missing or unlistable folder leaves the list untouched.
  if (error) return;
  std::u16string suffix = u".";
  suffix += ext;
  for (const std::filesystem::directory_entry& entry : entries) {
    // A FIFO, device or socket named like a preset is no preset: reading it would block or never end.
    if (!entry.is_regular_file(error)) continue;
    const std::u16string name = vl::text::BytesToUtf16(entry.path().filename().string());
    // The suffix includes the dot, so "xml" matches "a.xml", "B.XML" and ".xml" but not
    // "d.xml.bak"; "*" skips the test.
    if (ext != u"*" && !vl::text::EndsWithIgnoreAsciiCase(name, suffix)) continue;
    std::u16string path = path_;
    // Joined onto path_ as given, so a trailing separator on path_ is not doubled.
    JoinFolder(path, name);
    list.push_back(std::move(path));
  }
}

bool CGenericFile::Write(std::u16string_view text) const {
  if (path_.empty()) return false;
  std::string bytes;
  // Each UTF-16 unit is written low byte first: u"ab" becomes a,0,b,0 and U+20AC becomes AC 20,
  // with no mark and no terminator.
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return vl::os::WriteFileAtomically(ToFileSystemPath(path_), bytes);
}

bool CGenericFile::ReadBytes(std::string& bytes) const {
  if (path_.empty()) return false;
  // Files over kMaxReadBytes make the read fail rather than being cut short.
  return vl::os::ReadRegularFile(ToFileSystemPath(path_), kMaxReadBytes, bytes);
}

std::u16string CGenericFile::SetAsideAsDamaged() const {
  if (path_.empty()) return {};
  const std::optional<std::filesystem::path> aside = vl::os::SetFileAside(ToFileSystemPath(path_), "damaged");
  // An empty result means the rename failed; DamagedSettingsMessage reports that case separately.
  return aside ? FromFileSystemPath(*aside) : std::u16string();
}

std::u16string DamagedSettingsMessage(std::u16string_view what, std::u16string_view path, std::u16string_view aside,
                                      std::u16string_view instead) {
  // For example, "Preferences", a path P, an empty aside and "Defaults apply." give: Preferences
  // "P" is damaged and could not be set aside. Defaults apply.
  std::u16string message = std::u16string(what) + u" \"" + std::u16string(path) + u"\" is damaged";
  if (aside.empty()) {
    message += u" and could not be set aside";
  } else {
    message += u"; it was set aside as \"" + std::u16string(aside) + u"\"";
  }
  return message + u". " + std::u16string(instead);
}

std::u16string DecodeByteText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    // Stops at the first zero byte; each byte becomes the code point of the same value, which is
    // Latin-1.
    if (byte == 0) break;
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  }
  return text;
}

std::u16string DecodeUnicodeText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // The condition i + 1 < size stops before an odd last byte, which is dropped: "100" yields the
  // single unit 0x3031.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

bool CGenericFile::ReadText(std::u16string& out) const {
  std::string bytes;
  if (!ReadBytes(bytes)) return false;
  // out is assigned only after a successful read, so a failed read leaves it unchanged.
  out = DecodeByteText(bytes);
  return true;
}

bool CGenericFile::ReadUnicodeText(std::u16string& out) const {
  std::string bytes;
  if (!ReadBytes(bytes)) return false;
  out = DecodeUnicodeText(bytes);
  return true;
}

bool CGenericFile::Exists() const {
  if (path_.empty()) return false;
  std::error_code error;
  return std::filesystem::exists(ToFileSystemPath(path_), error);
}

void CGenericFile::AppendToPath(std::u16string_view name) { JoinFolder(path_, name); }

void CGenericFile::AppendExtension(std::u16string_view ext) {
  path_ += u'.';
  path_ += ext;
}

bool CGenericFile::Delete(std::u16string_view path) const {
  // An empty argument means the object's own path.
  const std::u16string_view target = path.empty() ? std::u16string_view(path_) : path;
  if (target.empty()) return false;
  const std::filesystem::path file = ToFileSystemPath(target);
  std::error_code error;
  // Folders are refused, even empty ones, which std::filesystem::remove would otherwise delete.
  if (std::filesystem::is_directory(file, error)) return false;
  return std::filesystem::remove(file, error);
}

int GetPhysicalMemoryGiB() { return RoundToGiB(vl::os::PhysicalMemoryBytes()); }

int RoundToGiB(uint64_t bytes) {
  // For example, 17179869184 bytes scale to exactly 16.0, which rounds to 16, while 16.6 GiB
  // rounds to 17.
  const float gib = static_cast<float>(bytes) * (1.0f / 1073741824.0f);
  // Adding 0.5 and truncating rounds to the nearest whole number for the non-negative values used
  // here.
  return static_cast<int>(static_cast<double>(gib) + 0.5);
}

int GetProcessorCount() { return vl::os::LogicalProcessorCount(); }

int64_t GetCurrentTimeSeconds() { return vl::os::CurrentClock().WallSeconds(); }
