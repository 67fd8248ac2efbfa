#include "standalone/entry/instance_handover.h"

#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#include "platform/ipc/instance_lock.h"
#include "platform/ipc/local_socket.h"
#include "platform/ipc/private_folder.h"
#include "platform/text/utf.h"
#include "standalone/entry/handover_message.h"

namespace {

constexpr const char* kFolderName = "quillmorenvelourette";
constexpr const char* kMutexName = "quillmorenvelourettemutex";
constexpr const char* kPipeName = "quillmorenvelourettepipe";

}  // namespace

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
  vl::ipc::InstanceLock::Opened opened{};
  auto mutex = vl::ipc::InstanceLock::Open(folder, kMutexName, opened);
  if (!mutex) return nullptr;
  role = opened == vl::ipc::InstanceLock::Opened::New ? Role::First : Role::Second;
  return std::unique_ptr<CInstanceHandover>(new CInstanceHandover(std::move(mutex), folder / kPipeName, settings));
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
