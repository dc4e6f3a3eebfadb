#pragma once
// The memory clean-up's sizing and filling, shared by the memory module and
// its clean-up child (plain C++: the child links no Qt).
//
// Writing a block makes the kernel drop cached and inactive file pages. On
// Linux the block must never ask for more than the machine can give without
// swapping: it is capped at MemAvailable less a reserve (the larger of 10% of
// MemTotal and 256 MiB) and at the room left under memory.max of the
// process's cgroup and its ancestors. The child fills it in 64 MiB steps and
// reads the room again before each one, stopping where the next step would
// not fit.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace memclean {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kStep = 64 * kMiB;
constexpr int64_t kMinReserve = 256 * kMiB;
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// Figures of <proc>/meminfo in bytes; -1 where a line is missing.
struct MemFigures {
  int64_t total = -1;
  int64_t free = -1;
  int64_t available = -1;
  int64_t inactive = -1;
};
// False when the file cannot be read.
bool readMemFigures(const std::string& procRoot, MemFigures& out);

// What the machine keeps back: the larger of 10% of MemTotal and 256 MiB.
int64_t reserveFor(int64_t total);
// The smallest room left under memory.max (less memory.current) of the
// cgroup v2 that <proc>/self/cgroup names and of its ancestors, under
// <sys>/fs/cgroup. kNoLimit where no limit is set; 0 where a limit is set but
// the usage cannot be read.
int64_t cgroupRoom(const std::string& procRoot, const std::string& sysRoot);
// MemAvailable less the reserve, at most the cgroup room. 0 or less means no
// room (so do unreadable statistics).
int64_t room(const std::string& procRoot, const std::string& sysRoot);
// room() under these roots, and never more than under the machine's own
// /proc and /sys: moved roots (tests, tools) must not make a block larger
// than the machine can give.
int64_t roomOnThisMachine(const std::string& procRoot, const std::string& sysRoot);

// The child's work with its effects injected.
struct Effects {
  // Makes the child the out-of-memory killer's first choice; false: write nothing.
  std::function<bool()> protect;
  // Maps the whole block; nullptr when it cannot.
  std::function<char*(int64_t bytes)> map;
  // The room now (see roomOnThisMachine()).
  std::function<int64_t()> room;
  // Writes pseudo-random words over one step of the block.
  std::function<void(char* at, int64_t bytes)> write;
};
// Protects, maps `bytes` and fills them step by step while each next step
// fits in the room. The bytes written: 0 when nothing was.
int64_t fill(int64_t bytes, const Effects& effects);

// The child's exit codes: written something (the host reports), wrote
// nothing (the clean-up ends without a report), bad arguments.
constexpr int kExitFilled = 0;
constexpr int kExitNothingWritten = 2;
constexpr int kExitUsage = 64;

// The child's request, passed as its argument list.
struct Request {
  int64_t bytes = 0;
  long parent = 0;  // the host's pid: the child stops when it is no longer its parent
  std::string procRoot = "/proc";
  std::string sysRoot = "/sys";
};
std::vector<std::string> arguments(const Request& request);
// False for anything but a complete, well-formed list.
bool parseArguments(const std::vector<std::string>& args, Request& out);

}  // namespace memclean
