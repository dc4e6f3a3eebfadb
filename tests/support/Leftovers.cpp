#include "tests/support/Leftovers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace tvtest {

namespace {

int gSweepFd = -1;  // the executable's end of the pipe to the sweeper
pid_t gSweeper = -1;

// Whether the NUL-separated environment holds `entry` (NAME=VALUE) whole.
bool environHolds(const std::string& environ, const std::string& entry) {
  for (size_t at = 0; at < environ.size();) {
    const size_t end = environ.find('\0', at);
    const size_t length = (end == std::string::npos ? environ.size() : end) - at;
    if (length == entry.size() && environ.compare(at, length, entry) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

std::vector<pid_t> marked(const std::string& entry, pid_t spare) {
  std::vector<pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (const dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end || pid == ::getpid() || pid == spare) continue;
    const std::string path = "/proc/" + std::string(e->d_name) + "/environ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string environ;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && environ.size() < (1u << 20)) environ.append(buffer, size_t(n));
    ::close(fd);
    if (environHolds(environ, entry)) out.push_back(pid_t(pid));
  }
  ::closedir(proc);
  return out;
}

void pause(int ms) {
  const timespec t{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&t, nullptr);
}

// SIGTERM, a few seconds to go, then SIGKILL; rounds repeat for what the
// dying start on their way out.
void sweep(const std::string& entry, pid_t spare) {
  for (int round = 0; round < 5; ++round) {
    std::vector<pid_t> left = marked(entry, spare);
    if (left.empty()) return;
    for (const pid_t pid : left) ::kill(pid, SIGTERM);
    for (int waited = 0; waited < 3000 && !left.empty(); waited += 50) {
      pause(50);
      left = marked(entry, spare);
    }
    for (const pid_t pid : left) ::kill(pid, SIGKILL);
    for (int waited = 0; waited < 3000 && !marked(entry, spare).empty(); waited += 50) pause(50);
  }
}

[[noreturn]] void runSweeper(int fd, pid_t executable, const std::string& entry) {
  ::prctl(PR_SET_NAME, "tvtest-sweeper");
  // A Ctrl-C or a SIGTERM to the whole group must leave the sweeper to sweep.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_IGN);
  // Nor may it hold the executable's output open for whoever reads it.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  // Until the executable asks (a byte) or is gone (end of file, or a new parent).
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 500) > 0) break;
    if (::getppid() != executable) break;
  }
  sweep(entry, ::getppid() == executable ? executable : 0);
  ::_exit(0);
}

}  // namespace

void startLeftoverSweeper() {
  if (gSweeper > 0) return;
  char mark[64];
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::snprintf(mark, sizeof mark, "%d-%lld-%ld", int(::getpid()), static_cast<long long>(now.tv_sec), now.tv_nsec);
  ::setenv(kRunMarkVariable, mark, 1);
  const std::string entry = std::string(kRunMarkVariable) + "=" + mark;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t executable = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[1]);
    runSweeper(fds[0], executable, entry);
  }
  ::close(fds[0]);
  if (child < 0) {
    ::close(fds[1]);
    return;
  }
  gSweepFd = fds[1];
  gSweeper = child;
}

void sweepLeftovers() {
  if (gSweeper <= 0) return;
  const char go = 1;
  (void)!::write(gSweepFd, &go, 1);
  ::close(gSweepFd);
  gSweepFd = -1;
  while (::waitpid(gSweeper, nullptr, 0) < 0 && errno == EINTR) {
  }
  gSweeper = -1;
}

}  // namespace tvtest
