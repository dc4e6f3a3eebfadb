/*
 * Splits mountinfo lines into fields and decodes the mount points among them. parseLine takes the
 * fields in their fixed order with nextField, which shortens the rest of the line as it goes, so a
 * skipped field still needs its call. The views in an Entry point into the caller's text, which
 * must outlive them.
 */
#include "platform/core/MountTable.h"

#include "platform/core/Paths.h"

namespace tv::mounttable {
namespace {

// Cuts the next blank-separated field off `rest`.
std::string_view nextField(std::string_view& rest) {
  const size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const size_t end = rest.find(' ');
  std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return field;
}

bool parseUnsigned(std::string_view text, unsigned& out) {
  if (text.empty()) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so the 64-bit value cannot itself overflow: 4294967295 passes,
    // 4294967296 does not.
    if (value > 0xffffffffULL) return false;
  }
  out = static_cast<unsigned>(value);
  return true;
}

}  // namespace

// A false return can leave out partly filled, so its fields count only after true.
bool parseLine(std::string_view line, Entry& out) {
  std::string_view rest = line;
  unsigned id = 0;
  if (!parseUnsigned(nextField(rest), id)) return false;
  nextField(rest);  // parent id
  const std::string_view number = nextField(rest);
  const size_t colon = number.find(':');
  if (colon == std::string_view::npos || !parseUnsigned(number.substr(0, colon), out.major) ||
      !parseUnsigned(number.substr(colon + 1), out.minor))
    return false;
  out.root = nextField(rest);
  out.mountPoint = nextField(rest);
  nextField(rest);  // mount options
  // Optional fields ("shared:1", "master:2") end at a lone "-".
  for (;;) {
    const std::string_view field = nextField(rest);
    // The line ended before the lone "-", so it is malformed.
    if (field.empty()) return false;
    if (field == "-") break;
  }
  out.fstype = nextField(rest);
  out.source = nextField(rest);
  out.mountId = static_cast<int>(id);
  return !out.mountPoint.empty() && !out.fstype.empty();
}

QByteArray unescape(std::string_view field) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(field.size()));
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    // A first digit up to 3 keeps the value in one byte (\377 is 255); a backslash not followed by
    // three such digits stays as it is.
    if (c == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' &&
        field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      // \134 gives 64 + 24 + 4 = 92, a backslash.
      out.append(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
      i += 3;
    } else {
      out.append(c);
    }
  }
  return out;
}

QString mountInfoPath() { return tv::paths::procRoot() + QStringLiteral("/self/mountinfo"); }

QStringList mountPoints(std::string_view text) {
  QStringList points;
  forEach(text, [&](const Entry& e) { points.append(QString::fromUtf8(unescape(e.mountPoint))); });
  return points;
}

}  // namespace tv::mounttable
