// Replays inputs through a fuzz target without the fuzzing engine: every file of the folders (or the files) named
// on the command line is handed to the target once. A failed property aborts, so the run fails.
//
// Memory is bounded as libFuzzer bounds it: "-rss_limit_mb=N" before the inputs fails the run when one input
// makes the process ask for more than N megabytes in one allocation (libFuzzer's -malloc_limit_mb, which takes the
// same value) or raises its peak resident memory above N megabytes; the input is named. A parser that allocates
// what a few bytes of input declare passes a replay without a bound, and costs the user gigabytes. Other options
// in libFuzzer's form are accepted and ignored.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size);

namespace {

// 0: no bound. Read by the allocation hooks, which may run on any thread.
std::atomic<size_t> allocationLimit{0};
// The input being replayed, for the report; a fixed buffer, since the report is written from inside an allocation.
char currentInput[4096] = "(before the first input)";

void WriteAll(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// Allocation-free: it runs inside the allocator.
[[noreturn]] void ReportAllocation(size_t size) {
  char number[32];
  int digits = 0;
  char reversed[32];
  do {
    reversed[digits++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size > 0);
  for (int index = 0; index < digits; ++index) number[index] = reversed[digits - 1 - index];
  number[digits] = '\0';
  WriteAll("==replay== out-of-memory: an allocation of ");
  WriteAll(number);
  WriteAll(" bytes exceeds -rss_limit_mb, on input ");
  WriteAll(currentInput);
  WriteAll("\n");
  std::abort();
}

void CheckAllocation(size_t size) {
  const size_t limit = allocationLimit.load(std::memory_order_relaxed);
  if (limit != 0 && size > limit) ReportAllocation(size);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VL_REPLAY_SANITIZED 1
#endif
#endif

#ifdef VL_REPLAY_SANITIZED
// The sanitizers own the allocator and report each allocation to a hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void InstallAllocationWatch() {
  __sanitizer_install_malloc_and_free_hooks([](const volatile void*, size_t size) { CheckAllocation(size); },
                                            nullptr);
}

}  // namespace
#else
// The C library's allocator under its own names: the functions below stand in front of it for the whole process,
// the decoders' libraries included, and hand every request on.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
  CheckAllocation(size);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  CheckAllocation(count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  CheckAllocation(size);
  return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
  CheckAllocation(size);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  CheckAllocation(size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  CheckAllocation(size);
  void* pointer = __libc_memalign(alignment, size);
  if (!pointer && size != 0) return ENOMEM;
  *result = pointer;
  return 0;
}
}

namespace {

// Beyond the checks, the address space is bounded as well, so that a runaway replay fails instead of taking the
// machine's memory from everything else that runs (sanitizers reserve terabytes of address space and are left
// alone).
void InstallAllocationWatch() {
  const size_t limit = allocationLimit.load(std::memory_order_relaxed);
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t used = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) used = std::strtoull(line.c_str() + 7, nullptr, 10) << 10;
  }
  rlimit bound{};
  if (used == 0 || ::getrlimit(RLIMIT_AS, &bound) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(used + 4 * limit);
  if (bound.rlim_cur == RLIM_INFINITY || bound.rlim_cur > wanted) {
    bound.rlim_cur = wanted;
    ::setrlimit(RLIMIT_AS, &bound);
  }
}

}  // namespace
#endif

namespace {

size_t rssLimitMegabytes = 0;

void Replay(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  std::snprintf(currentInput, sizeof(currentInput), "%s", path.c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (rssLimitMegabytes == 0) return;
  rusage usage{};
  // ru_maxrss is in kilobytes, and only grows: the input that pushes it over the limit is the one named.
  if (::getrusage(RUSAGE_SELF, &usage) == 0 && static_cast<size_t>(usage.ru_maxrss) / 1024 > rssLimitMegabytes) {
    std::fprintf(stderr, "==replay== out-of-memory: peak resident memory %ld MB exceeds -rss_limit_mb=%zu, on %s\n",
                 usage.ru_maxrss / 1024, rssLimitMegabytes, path.c_str());
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument(argv[i]);
    if (argument.rfind("-rss_limit_mb=", 0) == 0) {
      rssLimitMegabytes = std::strtoull(argument.c_str() + std::strlen("-rss_limit_mb="), nullptr, 10);
      allocationLimit.store(rssLimitMegabytes << 20, std::memory_order_relaxed);
      InstallAllocationWatch();
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-') continue;
    const std::filesystem::path path(argument);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) Replay(file), ++replayed;
    } else if (std::filesystem::is_regular_file(path, error)) {
      Replay(path);
      ++replayed;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
