#include "platform/core/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// The binary format's object graph, walked once without recursion before
// libplist sees it. It fails closed: whatever it cannot read whole (a
// reference or offset size other than 1 to 8 bytes, a length that is no
// integer of up to 8 bytes, an offset or a reference outside its table, a
// kind libplist makes no value of) is refused, since libplist reads some of
// it anyway and then no bound below would hold. libplist copies an object
// for every reference to it, so what it builds is measured as it would be
// built: every container's expanded object count and the XML a write would
// make of it (at least) are computed once, shared objects too, and added for
// each reference. A cycle counts as too deep. Empty: within bounds.
QString binaryOutOfBounds(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const size_t size = static_cast<size_t>(bytes.size());
  const auto malformed = [](const QString& what) { return QStringLiteral("malformed: %1").arg(what); };
  if (size < 8 + 32) return malformed(QStringLiteral("shorter than its trailer"));
  const unsigned char* trailer = data + size - 32;
  const unsigned offsetSize = trailer[6], refSize = trailer[7];
  auto be = [](const unsigned char* p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
  };
  const uint64_t count = be(trailer + 8, 8), top = be(trailer + 16, 8), table = be(trailer + 24, 8);
  if (offsetSize == 0 || offsetSize > 8) return malformed(QStringLiteral("offset size %1").arg(offsetSize));
  if (refSize == 0 || refSize > 8) return malformed(QStringLiteral("reference size %1").arg(refSize));
  // Objects lie between the header and the offset table, the table before the trailer.
  if (table < 8 || table > size - 32 || count == 0 || count > (size - 32 - table) / offsetSize || top >= count)
    return malformed(QStringLiteral("a trailer that does not fit the file"));
  const QString tooDeep = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
  const QString tooMany = QStringLiteral("expands to more than %1 objects").arg(kMaxObjects);
  const QString tooLarge = QStringLiteral("expands to more than %1 bytes of XML").arg(kMaxFileBytes);
  // Every object is at least one; a table this long also keeps the
  // bookkeeping below small.
  if (count > static_cast<uint64_t>(kMaxObjects)) return tooMany;
  enum Kind : unsigned { Simple = 0x0, Integer = 0x1, Real = 0x2, Date = 0x3, Data = 0x4, Ascii = 0x5, Utf16 = 0x6,
                         Uid = 0x8, Array = 0xA, Set = 0xC, Dictionary = 0xD };
  struct Object {
    unsigned kind = 0;
    uint64_t length = 0;  // the low nibble, or the length that follows it
    uint64_t body = 0;    // where its contents start
  };
  QString why;
  // Reads object `index`'s marker and length, and checks that it lies whole
  // before the offset table.
  auto readObject = [&](uint64_t index, Object* o) {
    const uint64_t at = be(data + table + index * offsetSize, offsetSize);
    if (at < 8 || at >= table) {
      why = malformed(QStringLiteral("an object outside the object area"));
      return false;
    }
    o->kind = data[at] >> 4;
    o->length = data[at] & 0xF;
    o->body = at + 1;
    uint64_t unit = 0;  // bytes per unit of length
    switch (o->kind) {
      case Simple:  // false and true; libplist makes no value of null or fill
        if (o->length == 0x8 || o->length == 0x9) return true;
        why = malformed(QStringLiteral("an object of unknown kind"));
        return false;
      case Integer:
      case Real:
      case Date:
        if ((o->kind == Integer && o->length > 4) || (o->kind == Real && o->length != 2 && o->length != 3) ||
            (o->kind == Date && o->length != 3)) {
          why = malformed(QStringLiteral("a number of unknown size"));
          return false;
        }
        if ((uint64_t{1} << o->length) > table - o->body) {
          why = malformed(QStringLiteral("an object running into the offset table"));
          return false;
        }
        return true;
      case Data:
      case Ascii:
        unit = 1;
        break;
      case Utf16:
        unit = 2;
        break;
      case Array:
      case Set:
        unit = refSize;
        break;
      case Dictionary:
        unit = 2 * refSize;
        break;
      case Uid:
        why = malformed(QStringLiteral("a UID, which no write keeps"));
        return false;
      default:
        why = malformed(QStringLiteral("an object of unknown kind"));
        return false;
    }
    if (o->length == 0xF) {
      // An integer object of 1, 2, 4 or 8 bytes; libplist reads the low 8 bytes of a wider one.
      if (o->body >= table || (data[o->body] >> 4) != Integer || (data[o->body] & 0xF) > 3) {
        why = malformed(QStringLiteral("a length that is no integer of up to 8 bytes"));
        return false;
      }
      const unsigned n = 1u << (data[o->body] & 0xF);
      if (o->body + 1 + n > table) {
        why = malformed(QStringLiteral("an object running into the offset table"));
        return false;
      }
      o->length = be(data + o->body + 1, n);
      o->body += 1 + n;
    }
    if (o->length > (table - o->body) / unit) {
      why = malformed(QStringLiteral("an object running into the offset table"));
      return false;
    }
    return true;
  };
  auto isContainer = [](const Object& o) { return o.kind == Array || o.kind == Set || o.kind == Dictionary; };
  // The fewest bytes (and lines: a write indents each by a tab a level) a
  // write makes of a scalar, or of a dictionary key.
  struct Xml {
    uint64_t bytes, lines;
  };
  auto scalarXml = [](const Object& o, bool key) -> Xml {
    if (key) return {12 + o.length, 1};  // <key></key>
    switch (o.kind) {
      case Simple:
        return {o.length == 0x9 ? 8u : 9u, 1};  // <true/>, <false/>
      case Integer:
        return {21, 1};  // <integer>0</integer>
      case Real:
        return {15, 1};  // <real>0</real>
      case Date:
        return {34, 1};  // <date>2001-01-01T00:00:00Z</date>
      case Data:
        return {15 + (o.length + 2) / 3 * 4, 2};  // <data>, base64, </data>
      default:
        return {18 + o.length, 1};  // <string></string>, a byte a character at least
    }
  };
  enum : unsigned char { Unseen, Open, Done };
  // Per object: walk state, height, and (for containers, once done) the
  // objects, XML bytes and lines a copy of it expands to. Sums stop at the
  // bounds, so 32 bits hold them.
  std::vector<unsigned char> state(count, Unseen);
  std::vector<uint16_t> height(count, 0);
  std::vector<uint32_t> objects(count, 0), xml(count, 0), lines(count, 0);
  struct Frame {
    uint64_t object, first, n, keys, next;
  };
  std::vector<Frame> stack;
  // Adds a child's expansion, one level deeper, to the container being
  // walked; false past a bound.
  auto add = [&](uint64_t parent, uint64_t childObjects, Xml child) {
    const uint64_t o = objects[parent] + childObjects;
    const uint64_t b = xml[parent] + child.bytes + child.lines, l = lines[parent] + child.lines;
    if (o > static_cast<uint64_t>(kMaxObjects)) {
      why = tooMany;
      return false;
    }
    if (b > static_cast<uint64_t>(kMaxFileBytes)) {
      why = tooLarge;
      return false;
    }
    objects[parent] = static_cast<uint32_t>(o);
    xml[parent] = static_cast<uint32_t>(b);
    lines[parent] = static_cast<uint32_t>(l);
    return true;
  };
  auto enter = [&](uint64_t index, const Object& o) {
    if (stack.size() >= static_cast<size_t>(kMaxDepth)) return false;
    const bool dictionary = o.kind == Dictionary;
    state[index] = Open;
    objects[index] = 1;
    // <array>, </array> or <array/>; <dict>, </dict> or <dict/>
    xml[index] = o.length == 0 ? (dictionary ? 8 : 9) : (dictionary ? 15 : 17);
    lines[index] = o.length == 0 ? 1 : 2;
    stack.push_back({index, o.body, dictionary ? 2 * o.length : o.length, dictionary ? o.length : 0, 0});
    return true;
  };
  // libplist aborts on a string holding U+0000 and cuts an ASCII one short
  // at a NUL. Each string object is looked at once however often it is
  // referred to: the XML bound above caps what the walk reads before it
  // stops.
  const QString holdsNul = malformed(QStringLiteral("a string holding a NUL character"));
  auto holdsNoNul = [&](uint64_t index, const Object& o) {
    if ((o.kind != Ascii && o.kind != Utf16) || state[index] != Unseen) return true;
    state[index] = Done;
    const unsigned char* p = data + o.body;
    if (o.kind == Ascii) return std::memchr(p, 0, o.length) == nullptr;
    for (uint64_t i = 0; i < o.length; ++i)
      if (p[2 * i] == 0 && p[2 * i + 1] == 0) return false;
    return true;
  };
  Object root;
  if (!readObject(top, &root)) return why;
  if (!holdsNoNul(top, root)) return holdsNul;
  if (!isContainer(root))
    return scalarXml(root, false).bytes > static_cast<uint64_t>(kMaxFileBytes) ? tooLarge : QString();
  enter(top, root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.n) {
      state[f.object] = Done;
      const uint64_t done = f.object;
      stack.pop_back();
      if (!stack.empty()) {
        const uint64_t parent = stack.back().object;
        height[parent] = std::max<uint16_t>(height[parent], height[done] + 1);
        if (!add(parent, objects[done], {xml[done], lines[done]})) return why;
      }
      continue;
    }
    const uint64_t parent = f.object;
    const bool key = f.next < f.keys;
    const uint64_t child = be(data + f.first + f.next * refSize, refSize);
    ++f.next;
    Object o;
    if (child >= count) return malformed(QStringLiteral("a reference to no object"));
    if (!readObject(child, &o)) return why;
    if (key && o.kind != Ascii && o.kind != Utf16) return malformed(QStringLiteral("a dictionary key that is no string"));
    if (!holdsNoNul(child, o)) return holdsNul;
    if (!isContainer(o)) {
      if (!add(parent, 1, scalarXml(o, key))) return why;
      continue;
    }
    if (state[child] == Open) return tooDeep;
    if (state[child] == Unseen) {
      if (!enter(child, o)) return tooDeep;
      continue;  // walked first, added when done
    }
    if (stack.size() + height[child] > static_cast<size_t>(kMaxDepth)) return tooDeep;
    height[parent] = std::max<uint16_t>(height[parent], height[child] + 1);
    if (!add(parent, objects[child], {xml[child], lines[child]})) return why;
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
      // One pass: an array libplist built from the binary format has no
      // index, so each plist_array_get_item walks it from its start.
      plist_array_iter it = nullptr;
      plist_array_new_iter(node, &it);
      for (plist_t child = nullptr;;) {
        plist_array_next_item(node, it, &child);
        if (!child) break;
        list.append(fromNode(child));
      }
      free(it);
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

QByteArray encode(const QVariant& value, bool* ok) {
  bool good = true;
  Node node(toNode(value, &good));
  *ok = good;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(node.get(), &xml, &len);
  QByteArray out(xml, static_cast<qsizetype>(len));
  plist_to_xml_free(xml);
  return out;
}

// Why `value` cannot be written (empty when it can), with the XML it makes:
// nothing is written that a read would refuse. `isList` false: it holds a
// value that is no property-list value.
QString whyNotWritable(const QVariant& value, QByteArray* xml, bool* isList) {
  *xml = encode(value, isList);
  if (!*isList) return QStringLiteral("holding a value that is not a property-list value");
  if (xml->size() > kMaxFileBytes) return QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
  return xmlOutOfBounds(*xml);
}

// The writer's temporary files are "<file>.writing-" and twelve letters or
// digits: eight at random and four that follow from them and the file's name,
// so a name someone picked (`<file>.writing-backup`) is never taken for one.
// They are beside the file they replace, and locked (flock) while written:
// what a killed write leaves is told from a write under way by that lock.
constexpr char kTemporaryInfix[] = ".writing-";
constexpr int kTemporaryRandomLength = 8;
constexpr int kTemporaryCheckLength = 4;
constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTemporaryLetterCount = int(sizeof kTemporaryLetters) - 1;

// The four letters that follow from "<file>.writing-" and the random eight.
QByteArray temporaryCheck(const QByteArray& prefixAndRandom) {
  quint32 hash = 2166136261u;  // FNV-1a
  for (const char c : prefixAndRandom) hash = (hash ^ static_cast<quint8>(c)) * 16777619u;
  QByteArray check;
  for (int i = 0; i < kTemporaryCheckLength; ++i, hash /= kTemporaryLetterCount)
    check += kTemporaryLetters[hash % kTemporaryLetterCount];
  return check;
}

bool isTemporaryName(const QByteArray& name, const QByteArray& prefix) {
  const qsizetype checked = prefix.size() + kTemporaryRandomLength;
  if (name.size() != checked + kTemporaryCheckLength || !name.startsWith(prefix)) return false;
  return std::all_of(name.cbegin() + prefix.size(), name.cend(),
                     [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                     }) &&
         name.mid(checked) == temporaryCheck(name.left(checked));
}

// A link is written through: the file it names is replaced, not the link.
QString writeTarget(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) info.setFile(info.symLinkTarget());
  return info.filePath();
}

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Writes `bytes` to a temporary file that then replaces `path`: a reader sees
// the old file or the new one, never a part of either. An existing file keeps
// its permissions; one that cannot be written is refused.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error) {
  const QByteArray target = QFile::encodeName(writeTarget(path));
  const auto fail = [&](const QString& what) {
    if (error) *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  };
  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists && ::access(target.constData(), W_OK) != 0)
    return fail(QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = QFile::encodeName(temporaryFileName(QFile::decodeName(target)));
    // Private until it takes the existing file's permissions.
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(QStringLiteral("cannot create a file beside %1").arg(QFile::decodeName(target)));
  // Held until the rename: a start that finds it locked leaves it alone.
  ::flock(fd, LOCK_EX);
  const bool written = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) && writeAll(fd, bytes) &&
                       ::fdatasync(fd) == 0 && ::rename(temporary.constData(), target.constData()) == 0;
  const int saved = errno;
  if (!written) ::unlink(temporary.constData());
  ::close(fd);
  errno = saved;
  return written || fail(QStringLiteral("cannot write %1").arg(QFile::decodeName(target)));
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
  // Said once here: not every reader tells why it got nothing.
  const auto refuse = [&](const QString& why) {
    log(QStringLiteral("Refused a property list of %1 bytes: %2").arg(bytes.size()).arg(why));
    if (error) *error = why;
    return QVariant();
  };
  const bool binary = plist_is_binary(bytes.constData(), static_cast<uint32_t>(bytes.size()));
  // XML holds no NUL character: libplist aborts on one in a string and cuts a
  // key short at it. NULs after the text (a C string's end written with it)
  // are left out.
  qsizetype size = bytes.size();
  if (!binary) {
    while (size > 0 && bytes[size - 1] == '\0') --size;
    if (std::memchr(bytes.constData(), 0, static_cast<size_t>(size)))
      return refuse(QStringLiteral("malformed: a NUL character in XML"));
  }
  const QString outOfBounds = binary ? binaryOutOfBounds(bytes) : xmlOutOfBounds(bytes);
  if (!outOfBounds.isEmpty()) return refuse(outOfBounds);
  if (binary)
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(size), &root);
  else
    plist_from_xml(bytes.constData(), static_cast<uint32_t>(size), &root);
  if (!root) {
    if (error) *error = QStringLiteral("not a valid property list");
    return {};
  }
  QVariant value;
  {
    Node holder(root);
    value = fromNode(root);
  }
  if (!value.isValid()) {
    if (error) *error = QStringLiteral("not a valid property list");
    return {};
  }
  // What a write could not keep reads as malformed, so a suite holding it is
  // set aside at the next write instead of failing every write after it.
  QByteArray xml;
  bool isList = true;
  const QString unkeepable = whyNotWritable(value, &xml, &isList);
  if (!unkeepable.isEmpty()) return refuse(QStringLiteral("no write could keep it, %1").arg(unkeepable));
  return value;
}

QByteArray toXml(const QVariant& value, bool* ok) {
  bool good = true;
  QByteArray out = encode(value, &good);
  if (ok) *ok = good;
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

QByteArray toWritableXml(const QVariant& value, QString* error) {
  QByteArray xml;
  bool isList = true;
  const QString unwritable = whyNotWritable(value, &xml, &isList);
  if (unwritable.isEmpty()) return xml;
  if (error)
    *error = isList ? QStringLiteral("the property list would be %1").arg(unwritable)
                    : QStringLiteral("value is not a property list");
  return {};
}

bool writeFile(const QString& path, const QVariant& value, QString* error) {
  const QByteArray xml = toWritableXml(value, error);
  if (xml.isEmpty()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  return replaceFile(path, xml, error);
}

QString temporaryFileName(const QString& path) {
  QByteArray name = QFile::encodeName(QFileInfo(path).fileName()) + kTemporaryInfix;
  for (int i = 0; i < kTemporaryRandomLength; ++i)
    name += kTemporaryLetters[QRandomGenerator::global()->bounded(kTemporaryLetterCount)];
  name += temporaryCheck(name);
  return QFileInfo(path).dir().filePath(QFile::decodeName(name));
}

int removeLeftoverTemporaryFiles(const QString& path) {
  const QFileInfo target(writeTarget(path));
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  const QByteArray prefix = QFile::encodeName(target.fileName()) + kTemporaryInfix;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!isTemporaryName(name, prefix)) continue;
    // Non-blocking and not through a link: only a regular file of this user
    // is looked at further.
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    struct stat now {};
    // A writer holds its temporary file locked until it renames it: one that
    // can be locked is a killed writer's.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
      ++removed;
      log(QStringLiteral("Removed %1, left by a write that did not finish")
              .arg(QFile::decodeName(folder + '/' + name)));
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace tv::plist
