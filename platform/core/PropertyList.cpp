#include "platform/core/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::plist {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr qint64 kEpoch2001 = 978307200;

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// libplist builds and frees its trees recursively, so nesting is measured on
// the bytes before it sees them.

bool startsWith(const char* p, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// Containers are <array> and <dict>; comments and CDATA sections are skipped,
// so text inside them can neither add nor hide a level.
bool xmlWithinDepth(const QByteArray& bytes) {
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  int depth = 0;
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
    if (startsWith(p, end, "<!--")) {
      const char* close = std::search(p + 4, end, "-->", "-->" + 3);
      if (close == end) return true;  // unterminated: the parser refuses it
      p = close + 3;
      continue;
    }
    if (startsWith(p, end, "<![CDATA[")) {
      const char* close = std::search(p + 9, end, "]]>", "]]>" + 3);
      if (close == end) return true;
      p = close + 3;
      continue;
    }
    const bool closing = p + 1 < end && p[1] == '/';
    const char* name = p + (closing ? 2 : 1);
    const bool container = startsWith(name, end, "array") || startsWith(name, end, "dict");
    const char* gt = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
    if (!gt) return true;
    if (container) {
      if (closing)
        depth = std::max(0, depth - 1);
      else if (gt[-1] != '/' && ++depth > kMaxDepth)
        return false;
    }
    p = gt + 1;
  }
  return true;
}

QString xmlOutOfBounds(const QByteArray& bytes) {
  return xmlWithinDepth(bytes) ? QString() : QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
}

// The binary format's object graph, walked once without recursion. libplist
// copies an object for every reference to it, so what it builds is measured
// as it would be built: every container's expanded object count and payload
// are computed once (shared objects too) and added for each reference. A
// cycle counts as too deep. Empty: within bounds, or malformed in a way the
// parser refuses itself.
QString binaryOutOfBounds(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const size_t size = static_cast<size_t>(bytes.size());
  if (size < 8 + 32) return {};
  const unsigned char* trailer = data + size - 32;
  const unsigned offsetSize = trailer[6], refSize = trailer[7];
  auto be = [](const unsigned char* p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
  };
  const uint64_t count = be(trailer + 8, 8), top = be(trailer + 16, 8), table = be(trailer + 24, 8);
  if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || top >= count || table >= size ||
      count > (size - table) / offsetSize)
    return {};
  const QString tooDeep = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
  const QString tooMany = QStringLiteral("expands to more than %1 objects").arg(kMaxObjects);
  const QString tooLarge = QStringLiteral("expands to more than %1 bytes").arg(kMaxExpandedBytes);
  // Every object is at least one; a table this long also keeps the
  // bookkeeping below small.
  if (count > static_cast<uint64_t>(kMaxObjects)) return tooMany;
  auto offsetOf = [&](uint64_t i) { return be(data + table + i * offsetSize, offsetSize); };
  // An object's length field: the low nibble, or an integer object after it.
  auto lengthAt = [&](uint64_t at, uint64_t* length, uint64_t* start) {
    *length = data[at] & 0xF;
    *start = at + 1;
    if (*length != 0xF) return true;
    if (*start >= size || (data[*start] >> 4) != 0x1) return false;
    const unsigned bytesOfLength = 1u << (data[*start] & 0xF);
    if (bytesOfLength > 8 || *start + 1 + bytesOfLength > size) return false;
    *length = be(data + *start + 1, bytesOfLength);
    *start += 1 + bytesOfLength;
    return true;
  };
  // The payload a reference to a scalar object copies (at most the file's size:
  // a longer one the parser refuses).
  auto payloadOf = [&](uint64_t object) -> uint64_t {
    const uint64_t at = offsetOf(object);
    if (at >= size) return 0;
    const unsigned kind = data[at] >> 4, low = data[at] & 0xF;
    uint64_t length = 0, start = 0;
    switch (kind) {
      case 0x1:  // integer
      case 0x2:  // real
        return low < 4 ? 1u << low : 16;
      case 0x3:  // date
        return 8;
      case 0x4:  // data
      case 0x5:  // ASCII string
      case 0x6:  // UTF-16 string
      case 0x7:  // UTF-8 string
        if (!lengthAt(at, &length, &start)) return 0;
        return std::min<uint64_t>(length, size) * (kind == 0x6 ? 2 : 1);
      case 0x8:  // UID
        return low + 1u;
      default:
        return 0;
    }
  };
  // The references of a container: where they start and how many there are.
  auto refsOf = [&](uint64_t object, uint64_t* first, uint64_t* n) {
    const uint64_t at = offsetOf(object);
    if (at >= size) return false;
    const unsigned kind = data[at] >> 4;
    if (kind != 0xA && kind != 0xC && kind != 0xD) return false;
    uint64_t length = 0, start = 0;
    if (!lengthAt(at, &length, &start)) return false;
    if (kind == 0xD) length *= 2;  // keys and values
    if (length > (size - start) / refSize) return false;
    *first = start;
    *n = length;
    return true;
  };
  enum : unsigned char { Unseen, Open, Done };
  // Per object: walk state, height, and (for containers, once done) the
  // objects and payload bytes a copy of it expands to. Sums stop at the
  // bounds, so 32 bits hold them.
  std::vector<unsigned char> state(count, Unseen);
  std::vector<uint16_t> height(count, 0);
  std::vector<uint32_t> objects(count, 0), payload(count, 0);
  struct Frame {
    uint64_t object, first, n, next;
  };
  std::vector<Frame> stack;
  // Adds a child's expansion to the container being walked; false past a bound.
  QString why;
  auto add = [&](uint64_t parent, uint64_t childObjects, uint64_t childPayload) {
    const uint64_t o = objects[parent] + childObjects, p = payload[parent] + childPayload;
    if (o > static_cast<uint64_t>(kMaxObjects)) {
      why = tooMany;
      return false;
    }
    if (p > static_cast<uint64_t>(kMaxExpandedBytes)) {
      why = tooLarge;
      return false;
    }
    objects[parent] = static_cast<uint32_t>(o);
    payload[parent] = static_cast<uint32_t>(p);
    return true;
  };
  auto enter = [&](uint64_t object) {
    uint64_t first = 0, n = 0;
    if (!refsOf(object, &first, &n)) {
      state[object] = Done;
      return true;
    }
    if (stack.size() >= static_cast<size_t>(kMaxDepth)) return false;
    state[object] = Open;
    objects[object] = 1;
    stack.push_back({object, first, n, 0});
    return true;
  };
  if (!enter(top)) return tooDeep;
  if (stack.empty())  // a scalar at the top
    return payloadOf(top) > static_cast<uint64_t>(kMaxExpandedBytes) ? tooLarge : QString();
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.n) {
      state[f.object] = Done;
      const uint64_t done = f.object;
      stack.pop_back();
      if (!stack.empty()) {
        const uint64_t parent = stack.back().object;
        height[parent] = std::max<uint16_t>(height[parent], height[done] + 1);
        if (!add(parent, objects[done], payload[done])) return why;
      }
      continue;
    }
    const uint64_t parent = f.object;
    const uint64_t child = be(data + f.first + f.next * refSize, refSize);
    ++f.next;
    if (child >= count) continue;  // the parser refuses it
    if (state[child] == Open) return tooDeep;
    if (state[child] == Unseen) {
      if (!enter(child)) return tooDeep;
      if (state[child] == Open) continue;  // a container: walked first, added when done
    }
    uint64_t first = 0, n = 0;
    if (!refsOf(child, &first, &n)) {
      if (!add(parent, 1, payloadOf(child))) return why;
      continue;
    }
    if (stack.size() + height[child] > static_cast<size_t>(kMaxDepth)) return tooDeep;
    height[parent] = std::max<uint16_t>(height[parent], height[child] + 1);
    if (!add(parent, objects[child], payload[child])) return why;
  }
  return {};
}

QVariant fromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return QVariant(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return QVariant(static_cast<qint64>(v));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return QVariant(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* s = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &s);
      else
        plist_get_key_val(node, &s);
      QString out = QString::fromUtf8(s ? s : "");
      free(s);
      return out;
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      return QByteArray(p, static_cast<qsizetype>(len));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      qint64 ms = (kEpoch2001 + sec) * 1000 + usec / 1000;
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case PLIST_ARRAY: {
      QVariantList list;
      uint32_t n = plist_array_get_size(node);
      list.reserve(n);
      for (uint32_t i = 0; i < n; ++i) list.append(fromNode(plist_array_get_item(node, i)));
      return list;
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, it, &key, &child);
        if (!key) break;
        map.insert(QString::fromUtf8(key), fromNode(child));
        free(key);
      }
      free(it);
      return map;
    }
    default:
      return {};
  }
}

plist_t toNode(const QVariant& v, bool* ok) {
  switch (kindOf(v)) {
    case Kind::Bool:
      return plist_new_bool(v.toBool());
    case Kind::Number:
      if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return plist_new_real(v.toDouble());
      return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case Kind::String:
      return plist_new_string(v.toString().toUtf8().constData());
    case Kind::Data: {
      QByteArray b = v.toByteArray();
      return plist_new_data(b.constData(), static_cast<uint64_t>(b.size()));
    }
    case Kind::Date: {
      qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kEpoch2001 * 1000;
      qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
      return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((ms - sec * 1000) * 1000));
    }
    case Kind::Array: {
      plist_t arr = plist_new_array();
      for (const QVariant& item : v.toList()) plist_array_append_item(arr, toNode(item, ok));
      return arr;
    }
    case Kind::Dictionary: {
      plist_t dict = plist_new_dict();
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        plist_dict_set_item(dict, it.key().toUtf8().constData(), toNode(it.value(), ok));
      return dict;
    }
    case Kind::Invalid:
      break;
  }
  if (ok) *ok = false;
  return plist_new_string("");
}

}  // namespace

Kind kindOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Number;
    case QMetaType::QString:
      return Kind::String;
    case QMetaType::QByteArray:
      return Kind::Data;
    case QMetaType::QDateTime:
      return Kind::Date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return Kind::Array;
    case QMetaType::QVariantMap:
      return Kind::Dictionary;
    default:
      return Kind::Invalid;
  }
}

bool isPropertyList(const QVariant& v) {
  switch (kindOf(v)) {
    case Kind::Invalid:
      return false;
    case Kind::Array:
      for (const QVariant& item : v.toList())
        if (!isPropertyList(item)) return false;
      return true;
    case Kind::Dictionary: {
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!isPropertyList(it.value())) return false;
      return true;
    }
    default:
      return true;
  }
}

bool equal(const QVariant& a, const QVariant& b) {
  const Kind ka = kindOf(a);
  if (ka != kindOf(b)) return false;
  switch (ka) {
    case Kind::Invalid:
      return !a.isValid() && !b.isValid();
    case Kind::Bool:
      return a.toBool() == b.toBool();
    case Kind::Number: {
      const bool fa = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float;
      const bool fb = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Float;
      if (!fa && !fb) return a.toLongLong() == b.toLongLong();
      return a.toDouble() == b.toDouble();
    }
    case Kind::String:
      return a.toString() == b.toString();
    case Kind::Data:
      return a.toByteArray() == b.toByteArray();
    case Kind::Date:
      return a.toDateTime() == b.toDateTime();
    case Kind::Array: {
      const QVariantList la = a.toList(), lb = b.toList();
      if (la.size() != lb.size()) return false;
      for (qsizetype i = 0; i < la.size(); ++i)
        if (!equal(la[i], lb[i])) return false;
      return true;
    }
    case Kind::Dictionary: {
      const QVariantMap ma = a.toMap(), mb = b.toMap();
      if (ma.size() != mb.size()) return false;
      for (auto it = ma.cbegin(); it != ma.cend(); ++it) {
        auto jt = mb.constFind(it.key());
        if (jt == mb.cend() || !equal(it.value(), jt.value())) return false;
      }
      return true;
    }
  }
  return false;
}

QVariant parse(const QByteArray& bytes, QString* error) {
  plist_t root = nullptr;
  if (bytes.isEmpty()) {
    if (error) *error = QStringLiteral("empty file");
    return {};
  }
  const bool binary = plist_is_binary(bytes.constData(), static_cast<uint32_t>(bytes.size()));
  const QString outOfBounds = binary ? binaryOutOfBounds(bytes) : xmlOutOfBounds(bytes);
  if (!outOfBounds.isEmpty()) {
    // Said once here: not every reader tells why it got nothing.
    log(QStringLiteral("Refused a property list of %1 bytes: %2").arg(bytes.size()).arg(outOfBounds));
    if (error) *error = outOfBounds;
    return {};
  }
  if (binary)
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
  else
    plist_from_xml(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) {
    if (error) *error = QStringLiteral("not a valid property list");
    return {};
  }
  Node holder(root);
  return fromNode(root);
}

QByteArray toXml(const QVariant& value, bool* ok) {
  bool good = true;
  Node node(toNode(value, &good));
  if (ok) *ok = good;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(node.get(), &xml, &len);
  QByteArray out(xml, static_cast<qsizetype>(len));
  plist_to_xml_free(xml);
  return out;
}

ReadResult readFile(const QString& path) {
  ReadResult r;
  RegularFile file(path);
  if (file.status() == RegularFile::Status::Missing) return r;
  if (!file.isOpen()) {
    r.status = file.status() == RegularFile::Status::NotRegular ? ReadStatus::Malformed : ReadStatus::Unreadable;
    r.error = file.error();
    return r;
  }
  const int fd = file.descriptor();
  const auto fail = [&](ReadStatus status, const QString& why) {
    r.status = status;
    r.error = why;
    return r;
  };
  const struct stat& st = file.info();
  if (st.st_size > kMaxFileBytes)
    return fail(ReadStatus::Malformed, QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
  // Read up to one byte past the cap: a file that grew meanwhile is refused too.
  QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ReadStatus::Unreadable, QString::fromLocal8Bit(std::strerror(errno)));
    done += n;
    if (done == bytes.size() && done <= kMaxFileBytes) bytes.resize(std::min<qsizetype>(done * 2, kMaxFileBytes + 1));
  }
  if (done > kMaxFileBytes) {
    r.status = ReadStatus::Malformed;
    r.error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    return r;
  }
  bytes.truncate(done);
  r.value = parse(bytes, &r.error);
  r.status = r.value.isValid() ? ReadStatus::Ok : ReadStatus::Malformed;
  return r;
}

bool writeFile(const QString& path, const QVariant& value, QString* error) {
  bool ok = true;
  const QByteArray xml = toXml(value, &ok);
  if (!ok) {
    if (error) *error = QStringLiteral("value is not a property list");
    return false;
  }
  // Nothing is written that a read would refuse.
  const QString outOfBounds = xml.size() > kMaxFileBytes ? QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes)
                                                         : xmlOutOfBounds(xml);
  if (!outOfBounds.isEmpty()) {
    if (error) *error = QStringLiteral("the property list would be %1").arg(outOfBounds);
    return false;
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace tv::plist
