#include "standalone/entry/instance_handover.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <system_error>
#include <thread>

#include "platform/ipc/instance_lock.h"
#include "platform/ipc/local_socket.h"
#include "platform/ipc/private_folder.h"
#include "platform/os/user_folders.h"
#include "platform/text/utf.h"
#include "standalone/entry/handover_message.h"

namespace {

constexpr const char* kFolderName = "quillmorenvelourette";
constexpr const char* kMutexName = "quillmorenvelourettemutex";
constexpr const char* kPipeName = "quillmorenvelourettepipe";

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

CHandoverSession CHandoverSession::OfThisProcess() {
  CHandoverSession session;
  // The window system picks X or Wayland from these two; both say where a window of this copy would appear.
  const std::string x11 = EnvironmentValue("DISPLAY");
  const std::string wayland = EnvironmentValue("WAYLAND_DISPLAY");
  if (!x11.empty() || !wayland.empty()) session.display = x11 + "|" + wayland;
  if (const auto home = vl::os::SettingsHomeFolder()) {
    // Two spellings of one folder (a link, a trailing slash) are one settings home.
    std::error_code error;
    session.settingsHome = std::filesystem::weakly_canonical(*home, error);
    if (error) session.settingsHome = home->lexically_normal();
  }
  return session;
}

std::string CHandoverSession::Key() const {
  // 64-bit FNV-1a over both parts, a zero byte between them so that no two pairs run together.
  uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](const std::string& text) {
    for (const char byte : text) {
      hash ^= static_cast<unsigned char>(byte);
      hash *= 1099511628211ull;
    }
    hash *= 1099511628211ull;
  };
  add(display);
  add(settingsHome.native());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key(16, '0');
  for (size_t index = key.size(); index-- > 0; hash >>= 4) key[index] = kDigits[hash & 15];
  return key;
}

std::u16string MakeAbsolutePath(const std::u16string& path) {
  // A name that is not UTF-8 stays as it is: a round trip through the system's form would make it another name.
  if (path.empty() || vl::text::HasUnpairedSurrogate(path)) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(vl::text::Utf16ToUtf8(path), error);
  if (error) return path;
  return vl::text::Utf8ToUtf16(absolute.native());
}

std::unique_ptr<CInstanceHandover> CInstanceHandover::Create(const Settings& settings, Role& role) {
  role = Role::Alone;
  std::filesystem::path folder = settings.folder;
  if (folder.empty()) {
    const auto runtime = vl::ipc::PrivateRuntimeFolder(kFolderName);
    if (!runtime) return nullptr;
    folder = *runtime;
  }
  // The private folder is the user's; the names in it are the session's.
  const std::string key = (settings.session ? *settings.session : CHandoverSession::OfThisProcess()).Key();
  vl::ipc::InstanceLock::Opened opened{};
  auto mutex = vl::ipc::InstanceLock::Open(folder, std::string(kMutexName) + "-" + key, opened);
  if (!mutex) return nullptr;
  role = opened == vl::ipc::InstanceLock::Opened::New ? Role::First : Role::Second;
  return std::unique_ptr<CInstanceHandover>(
      new CInstanceHandover(std::move(mutex), folder / (std::string(kPipeName) + "-" + key), settings));
}

CInstanceHandover::CInstanceHandover(std::unique_ptr<vl::ipc::InstanceLock> mutex, std::filesystem::path pipePath,
                                     const Settings& settings)
    : mutex_(std::move(mutex)), pipePath_(std::move(pipePath)), settings_(settings) {}

CInstanceHandover::~CInstanceHandover() = default;

void CInstanceHandover::ReleaseMutex() {
  if (released_) return;
  mutex_->Release();
  released_ = true;
}

bool CInstanceHandover::HandOver(const std::vector<std::u16string>& paths) {
  if (!mutex_->Acquire()) return false;
  int pause = settings_.pauseMilliseconds;
  if (settings_.pauseSpreadMilliseconds > 0) {
    std::minstd_rand random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    pause += static_cast<int>(random() % static_cast<uint32_t>(settings_.pauseSpreadMilliseconds));
  }
  if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));

  bool taken = false;
  std::vector<std::u16string> absolute;
  absolute.reserve(paths.size());
  for (const std::u16string& path : paths) absolute.push_back(MakeAbsolutePath(path));
  std::string message;
  vl::ipc::ConnectStatus status{};
  if (CHandoverMessage::Encode(absolute, message)) {
    const int wait = settings_.pipeWaitMilliseconds;
    if (auto pipe = vl::ipc::ConnectLocal(pipePath_, wait, status)) {
      // Written is not yet taken: a copy that closes its window may drop a message it never read. Only the
      // running copy's answer lets this copy end without opening the paths itself, and only this copy's answer
      // to it lets the running copy open them: each path is opened by exactly one copy.
      char answer = 0;
      taken = pipe->Write(message.data(), message.size(), wait) == vl::ipc::IoStatus::Done &&
              pipe->Read(&answer, 1, wait, nullptr) == vl::ipc::IoStatus::Done && answer == kTaken &&
              pipe->Write(&kHandedOver, 1, wait) == vl::ipc::IoStatus::Done;
    }
  }
  mutex_->Release();
  return taken;
}
