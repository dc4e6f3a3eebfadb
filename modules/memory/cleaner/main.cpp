// vkmMEMCleaner: the memory module's clean-up child. It holds the block that
// a clean-up writes, so that only this throw-away process can be ended for it
// and its exit releases the block.
//
//   vkmMEMCleaner --bytes N --parent PID --proc-root DIR --sys-root DIR
//
// It makes itself the out-of-memory killer's first choice and dies with its
// parent before it maps anything, then fills at most N bytes (see
// VKMMemoryCleanup.h). It prints its oom_score_adj as read back and the bytes
// written; the host ignores the output.
#include "modules/memory/VKMMemoryCleanup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

const char kOomScoreAdj[] = "/proc/self/oom_score_adj";

bool writeOomScoreAdj() {
  const int fd = ::open(kOomScoreAdj, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "1000", 4) == 4;
  return ::close(fd) == 0 && ok;
}

std::string readOomScoreAdj() {
  char text[32] = {};
  const int fd = ::open(kOomScoreAdj, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "?";
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  std::string value(text, n > 0 ? static_cast<size_t>(n) : 0);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value.empty() ? "?" : value;
}

void writeRandomWords(char* at, int64_t bytes) {
  auto* word = reinterpret_cast<uint32_t*>(at);
  const int64_t words = bytes / static_cast<int64_t>(sizeof(uint32_t));
  for (int64_t i = 0; i < words; ++i) word[i] = static_cast<uint32_t>(std::rand());
}

}  // namespace

int main(int argc, char** argv) {
  // Started from its open file (/proc/self/fd/N), it would go by that number.
  ::prctl(PR_SET_NAME, "vkmMEMCleaner");
  const std::vector<std::string> args(argv + 1, argv + argc);
  memclean::Request request;
  if (!memclean::parseArguments(args, request)) {
    std::fputs("usage: vkmMEMCleaner --bytes N --parent PID --proc-root DIR --sys-root DIR\n", stderr);
    return memclean::kExitUsage;
  }
  memclean::Effects effects;
  effects.protect = [&request] {
    if (!writeOomScoreAdj()) return false;
    // Dies with the host; a host already gone has made someone else the parent.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    return ::getppid() == request.parent;
  };
  effects.map = [](int64_t bytes) -> char* {
    void* block = ::mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<char*>(block);
  };
  effects.room = [&request] { return memclean::roomOnThisMachine(request.procRoot, request.sysRoot); };
  effects.write = writeRandomWords;

  const int64_t written = memclean::fill(request.bytes, effects);
  std::printf("oom_score_adj %s\nwritten %lld\n", readOomScoreAdj().c_str(), static_cast<long long>(written));
  std::fflush(stdout);
  // Exiting releases the block.
  return written > 0 ? memclean::kExitFilled : memclean::kExitNothingWritten;
}
