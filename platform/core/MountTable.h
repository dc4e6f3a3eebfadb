#pragma once
// The kernel's mount table as /proc/self/mountinfo gives it. Lines are parsed
// in place (views into the caller's buffer); only the fields that are read are
// unescaped, and only when asked.
#include <QByteArray>
#include <QStringList>
#include <string_view>

namespace tv::mounttable {

struct Entry {
  int mountId = -1;
  unsigned major = 0;
  unsigned minor = 0;
  std::string_view root;        // escaped, as in the file
  std::string_view mountPoint;  // escaped
  std::string_view fstype;
  std::string_view source;      // escaped; "none" and the like for virtual file systems
};

// Parses one line (without its '\n'); false for a malformed one.
bool parseLine(std::string_view line, Entry& out);

// Calls fn(const Entry&) for each well-formed line of a mountinfo text.
template <class Fn>
void forEach(std::string_view text, Fn&& fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    Entry entry;
    if (parseLine(text.substr(pos, end - pos), entry)) fn(entry);
    pos = end + 1;
  }
}

// Decodes the kernel's octal escapes ("\040" a blank, "\011", "\012", "\134").
QByteArray unescape(std::string_view field);

// The file of the mount table under tv::paths::procRoot().
QString mountInfoPath();

// The decoded mount points of a mountinfo text, in table order.
QStringList mountPoints(std::string_view text);

}  // namespace tv::mounttable
