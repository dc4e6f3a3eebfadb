#pragma once
// Small, allocation-free readers for /proc and /sys files. A sample reads each
// file with one read into a buffer the caller keeps, and parses the numbers in
// place: the sampling path runs on every refresh tick.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yrread {

// A read buffer that keeps its memory between reads.
class Buffer {
 public:
  explicit Buffer(size_t initial = 8192) : data_(initial) {}
  // Reads the whole file at `path` (NUL-terminated) into the buffer. False when
  // it cannot be opened or read; the view is then empty.
  bool read(const char* path);
  // The same, relative to an open directory (openat).
  bool readAt(int dirfd, const char* relative);
  // Reads a file kept open again from its start (pread). A read that leaves
  // room in the buffer is taken as the whole file, as /proc and /sys files
  // come out in one read: one call per file.
  bool reread(int fd);
  std::string_view view() const { return {data_.data(), size_}; }

 private:
  bool readFd(int fd);
  std::vector<char> data_;
  size_t size_ = 0;
};

// A thread's own buffer for the stateless class methods.
Buffer& threadBuffer();

// Parses an unsigned decimal at `pos`, skipping leading blanks; advances `pos`.
// False when no digit is found.
bool parseU64(std::string_view text, size_t& pos, uint64_t& out);
bool parseI64(std::string_view text, size_t& pos, int64_t& out);
// A decimal with an optional fraction ("0.42").
bool parseDouble(std::string_view text, size_t& pos, double& out);
// Skips to the character after the next '\n'; false at the end.
bool nextLine(std::string_view text, size_t& pos);
// The value of "Name:   1234 kB" style lines; -1 when absent.
int64_t fieldValue(std::string_view text, std::string_view name);

// The whole file's first line, trimmed ("" when unreadable).
std::string readLine(const std::string& path);
// A cpu list such as "0-3,5,7-8" into the indices it names.
std::vector<int> parseCpuList(std::string_view text);

}  // namespace yrread
