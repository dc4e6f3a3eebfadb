/*
 * Works out how much memory a clean-up block may take and fills that block in steps. room()
 * combines the meminfo figures with the cgroup limits, and fill() asks for the current room
 * through its effects before each write. The request travels as text: arguments() writes the list
 * that parseArguments() reads back, so their option names must stay alike.
 */
#include "modules/memory/VKMMemoryCleanup.h"

#include "common/services/YRProcRead.h"

#include <algorithm>
#include <charconv>

namespace memclean {

namespace {

// The file counts in units of 1024 bytes. A missing field stays exactly -1 instead of being scaled
// to -1024.
int64_t kib(std::string_view text, std::string_view name) {
  const int64_t v = yrread::fieldValue(text, name);
  return v < 0 ? -1 : v * 1024;
}

// "max" is no limit; a number is one; anything else reads as unknown (-1).
int64_t readLimit(const std::string& path) {
  const std::string line = yrread::readLine(path);
  if (line == "max") return kNoLimit;
  size_t pos = 0;
  int64_t v = -1;
  // The number must fill the whole line, so an empty line or trailing text counts as unknown.
  if (line.empty() || !yrread::parseI64(line, pos, v) || pos != line.size() || v < 0) return -1;
  return v;
}

// The cgroup v2 path of "0::/a/b" in <proc>/self/cgroup; empty when there is none.
std::string unifiedPath(const std::string& procRoot) {
  yrread::Buffer buffer(1024);
  if (!buffer.read((procRoot + "/self/cgroup").c_str())) return {};
  const std::string_view text = buffer.view();
  size_t pos = 0;
  do {
    // For the line "0::/a/b" this returns "/a/b"; a last line without a newline is taken to the
    // end of the text.
    if (text.compare(pos, 3, "0::") == 0) {
      const size_t end = text.find('\n', pos);
      return std::string(text.substr(pos + 3, end == std::string_view::npos ? end : end - pos - 3));
    }
  } while (yrread::nextLine(text, pos));
  return {};
}

// The whole text must be one number in range: "12a", an empty string and an overflowing value all
// fail.
bool parseNumber(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

bool readMemFigures(const std::string& procRoot, MemFigures& out) {
  yrread::Buffer buffer(4096);
  if (!buffer.read((procRoot + "/meminfo").c_str())) return false;
  const std::string_view text = buffer.view();
  out.total = kib(text, "MemTotal");
  out.free = kib(text, "MemFree");
  out.available = kib(text, "MemAvailable");
  out.inactive = kib(text, "Inactive");
  return true;
}

// 16 GiB keeps back about 1.6 GiB; for 2 GiB a tenth would be about 205 MiB, so the 256 MiB
// minimum applies.
int64_t reserveFor(int64_t total) { return std::max(total / 10, kMinReserve); }

int64_t cgroupRoom(const std::string& procRoot, const std::string& sysRoot) {
  std::string path = unifiedPath(procRoot);
  if (path.empty() || path.front() != '/' || path.find("/..") != std::string::npos) return kNoLimit;
  const std::string mount = sysRoot + "/fs/cgroup";
  int64_t room = kNoLimit;
  // From the process's own group up to (not including) the root group, which has no limit.
  while (path.size() > 1) {
    const std::string dir = mount + path;
    const int64_t limit = readLimit(dir + "/memory.max");
    if (limit >= 0 && limit != kNoLimit) {
      const int64_t used = readLimit(dir + "/memory.current");
      // A limit of 512 MiB with 500 MiB in use leaves 12 MiB; usage above the limit gives 0, not a
      // negative room.
      room = std::min(room, used < 0 || used == kNoLimit ? 0 : std::max<int64_t>(0, limit - used));
    }
    // "/a/b" becomes "/a" and then empty, which ends the walk. Ancestors count because their
    // limits bind the groups below them as well.
    path.erase(path.rfind('/'));
    if (path.empty()) break;
  }
  return room;
}

int64_t room(const std::string& procRoot, const std::string& sysRoot) {
  MemFigures m;
  if (!readMemFigures(procRoot, m) || m.total <= 0 || m.available < 0) return 0;
  // With 8 GiB in total and 2 GiB available, about 1.2 GiB remains after the reserve, or less if a
  // cgroup is tighter. The result is negative when less than the reserve is available.
  return std::min(m.available - reserveFor(m.total), cgroupRoom(procRoot, sysRoot));
}

int64_t roomOnThisMachine(const std::string& procRoot, const std::string& sysRoot) {
  const int64_t given = room(procRoot, sysRoot);
  // With the default roots the machine's own figures have just been read, so a second reading is
  // skipped.
  if (procRoot == "/proc" && sysRoot == "/sys") return given;
  return std::min(given, room("/proc", "/sys"));
}

int64_t fill(int64_t bytes, const Effects& effects) {
  // Protection comes before mapping, so no block exists unless the child has first been marked for
  // the out-of-memory killer.
  if (bytes <= 0 || !effects.protect()) return 0;
  char* block = effects.map(bytes);
  if (!block) return 0;
  int64_t written = 0;
  while (written < bytes) {
    const int64_t step = std::min(kStep, bytes - written);
    // Only the next step is compared, not the whole remainder, because the room is read afresh and
    // pages already written have lowered it. A block of 100 MiB takes a step of 64 and one of 36.
    if (step > effects.room()) break;
    effects.write(block + written, step);
    written += step;
  }
  return written;
}

std::vector<std::string> arguments(const Request& request) {
  return {"--bytes", std::to_string(request.bytes), "--parent", std::to_string(request.parent),
          "--proc-root", request.procRoot, "--sys-root", request.sysRoot};
}

bool parseArguments(const std::vector<std::string>& args, Request& out) {
  // Four name and value pairs, in any order; the fixed count also keeps args[i + 1] within the
  // list.
  if (args.size() != 8) return false;
  Request r;
  int64_t parent = 0;
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const std::string& value = args[i + 1];
    if (name == "--bytes") {
      if (!parseNumber(value, r.bytes) || r.bytes <= 0) return false;
    } else if (name == "--parent") {
      if (!parseNumber(value, parent) || parent <= 1) return false;
      r.parent = static_cast<long>(parent);
    } else if (name == "--proc-root" && !value.empty() && value.front() == '/') {
      r.procRoot = value;
    } else if (name == "--sys-root" && !value.empty() && value.front() == '/') {
      r.sysRoot = value;
    } else {
      return false;
    }
  }
  // A repeated option can fill the count while another is absent, so the two values without a
  // usable default are checked again.
  if (r.parent == 0 || r.bytes <= 0) return false;
  // Assigned only after every check, so a failed parse leaves the caller's request untouched.
  out = r;
  return true;
}

}  // namespace memclean
