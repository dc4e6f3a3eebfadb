/*
 * Loads small text files whole into a growable buffer and picks numbers out of them in place. A
 * read fills the buffer, view() exposes the bytes, and the parsers walk that text with a position
 * the caller owns, so calls can be chained along a line. A view lasts only until the buffer's next
 * read, which for the per-thread buffer includes any readLine call on that thread.
 */
#include "common/services/YRProcRead.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace yrread {

bool Buffer::read(const char* path) {
  size_ = 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = readFd(fd);
  ::close(fd);
  return ok;
}

bool Buffer::readAt(int dirfd, const char* relative) {
  size_ = 0;
  const int fd = ::openat(dirfd, relative, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = readFd(fd);
  ::close(fd);
  return ok;
}

// Unlike readFd, this stops at the first read that leaves room, without waiting for end of file:
// 300 bytes into an 8192-byte buffer is done after one pread. The explicit offset ignores the
// descriptor's own position, so no seek is needed between samples.
bool Buffer::reread(int fd) {
  size_ = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, data_.data() + size_, data_.size() - size_, static_cast<off_t>(size_));
    if (n < 0) {
      if (errno == EINTR) continue;
      size_ = 0;
      return false;
    }
    size_ += static_cast<size_t>(n);
    if (size_ < data_.size()) return true;
    // A full buffer cannot be told from a longer file, so it doubles and reads on from size_.
    data_.resize(data_.size() * 2);
  }
}

bool Buffer::readFd(int fd) {
  // /proc files come out of one read when the buffer is large enough; the loop
  // only grows the buffer for the rare file that is larger.
  for (;;) {
    if (size_ == data_.size()) data_.resize(data_.size() * 2);
    const ssize_t n = ::read(fd, data_.data() + size_, data_.size() - size_);
    if (n < 0) {
      if (errno == EINTR) continue;
      size_ = 0;
      return false;
    }
    if (n == 0) return true;
    size_ += static_cast<size_t>(n);
  }
}

Buffer& threadBuffer() {
  thread_local Buffer buffer(16384);
  return buffer;
}

bool parseU64(std::string_view text, size_t& pos, uint64_t& out) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  uint64_t v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    v = v * 10 + static_cast<uint64_t>(text[pos] - '0');
    ++pos;
  }
  out = v;
  return true;
}

bool parseI64(std::string_view text, size_t& pos, int64_t& out) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  uint64_t v = 0;
  if (!parseU64(text, pos, v)) return false;
  out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

bool parseDouble(std::string_view text, size_t& pos, double& out) {
  uint64_t whole = 0;
  if (!parseU64(text, pos, whole)) return false;
  double v = static_cast<double>(whole);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    double scale = 0.1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // For "0.42" this adds 4 * 0.1, then 2 * 0.01.
      v += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
  }
  out = v;
  return true;
}

bool nextLine(std::string_view text, size_t& pos) {
  const size_t nl = text.find('\n', pos);
  if (nl == std::string_view::npos) {
    pos = text.size();
    return false;
  }
  pos = nl + 1;
  // A newline as the last character also ends the walk, so "a\n" has one line and no empty second
  // one.
  return pos < text.size();
}

int64_t fieldValue(std::string_view text, std::string_view name) {
  size_t pos = 0;
  while (pos < text.size()) {
    // The name must start the line and be followed by a colon, so "voluntary_ctxt_switches" does
    // not match inside "nonvoluntary_ctxt_switches".
    if (text.compare(pos, name.size(), name) == 0 && pos + name.size() < text.size() &&
        text[pos + name.size()] == ':') {
      size_t p = pos + name.size() + 1;
      uint64_t v = 0;
      if (parseU64(text, p, v)) return static_cast<int64_t>(v);
      return -1;
    }
    if (!nextLine(text, pos)) break;
  }
  return -1;
}

std::string readLine(const std::string& path) {
  Buffer& b = threadBuffer();
  if (!b.read(path.c_str())) return {};
  std::string_view v = b.view();
  const size_t nl = v.find('\n');
  if (nl != std::string_view::npos) v = v.substr(0, nl);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\r' || v.back() == '\0')) v.remove_suffix(1);
  // Copied out, since the thread's next read overwrites these bytes.
  return std::string(v);
}

// Stops at the first thing that does not fit and keeps the indices found before it: "0-3,x" gives
// 0, 1, 2, 3. A trailing newline ends the list the same way.
std::vector<int> parseCpuList(std::string_view text) {
  std::vector<int> out;
  size_t pos = 0;
  while (pos < text.size()) {
    uint64_t a = 0;
    if (!parseU64(text, pos, a)) break;
    uint64_t b = a;
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      if (!parseU64(text, pos, b)) break;
    }
    // A malformed or absurd range is not trusted.
    if (b < a || b - a > 65536) break;
    for (uint64_t i = a; i <= b; ++i) out.push_back(static_cast<int>(i));
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      continue;
    }
    break;
  }
  return out;
}

}  // namespace yrread
