// Binary property lists: the object table walked once, without recursion,
// into Qt values.
#include "platform/core/PropertyListRules.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv::plist::detail {
namespace {

// Big-endian UTF-16 units, as they are: a surrogate without its other half
// stays one, and the string is refused for it.
QString fromUtf16BigEndian(const unsigned char* p, uint64_t units) {
  QString s(static_cast<qsizetype>(units), Qt::Uninitialized);
  QChar* c = s.data();
  for (uint64_t i = 0; i < units; ++i) c[i] = QChar(static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]));
  return s;
}

}  // namespace

// The binary format's object graph, walked once without recursion and read
// into Qt values as it goes. It fails closed: whatever it cannot read whole (a
// reference or offset size other than 1 to 8 bytes, a length that is no
// integer of up to 8 bytes, an offset or a reference outside its table, a
// kind that has no property-list value) is refused. An object referred to
// many times is a copy at each reference once read (and once written), so
// what it expands to is measured as such: every container's expanded object
// count and the XML a write would make of it (at least) are computed once,
// shared objects too, and added for each reference; its value is built once
// and shared. A cycle counts as too deep. Empty: read into `out`.
QString readBinary(const QByteArray& bytes, QVariant* out) {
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
  const QString tooDeep = nestedTooDeep();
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
      case Simple:  // false and true; null and fill have no property-list value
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
      // An integer object of 1, 2, 4 or 8 bytes.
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
  // A string holding what XML cannot carry (U+0000, other control
  // characters, a surrogate without its other half) could not be written
  // back, and an "ASCII" string holds bytes below 0x80 only. Each string
  // object is looked at once however often it is referred to: the XML bound
  // above caps what the walk reads before it stops.
  auto isText = [&](uint64_t index, const Object& o) {
    if ((o.kind != Ascii && o.kind != Utf16) || state[index] != Unseen) return true;
    state[index] = Done;
    const unsigned char* p = data + o.body;
    if (o.kind == Utf16) {
      const QString text = fromUtf16BigEndian(p, o.length);
      const QString bad = whyNotXmlText(text);
      if (!bad.isEmpty()) why = malformed(QStringLiteral("a string holding %1").arg(bad));
      return bad.isEmpty();
    }
    for (uint64_t i = 0; i < o.length; ++i) {
      if (p[i] >= 0x80) {
        why = malformed(QStringLiteral("an ASCII string holding the byte 0x%1").arg(uint(p[i]), 2, 16, QLatin1Char('0')));
        return false;
      }
      if (p[i] >= 0x20 || p[i] == '\t' || p[i] == '\n' || p[i] == '\r') continue;
      const QChar c(p[i]);
      if (const QString bad = whyNotXmlText(QStringView(&c, 1)); !bad.isEmpty()) {
        why = malformed(QStringLiteral("a string holding %1").arg(bad));
        return false;
      }
    }
    return true;
  };
  // Values, once read: containers when their walk is done (shared ones are
  // built once), scalars at each reference.
  std::vector<QVariant> values(count);
  auto scalar = [&](const Object& o) -> QVariant {
    const unsigned char* p = data + o.body;
    switch (o.kind) {
      case Simple:
        return o.length == 0x9;
      case Integer: {
        // Of 8 bytes, signed; shorter, unsigned; of 16, signed, and read
        // only where 64 bits hold it (up to 2^64-1, as unsigned).
        const unsigned n = 1u << o.length;
        if (n == 8) return static_cast<qint64>(be(p, 8));
        if (n < 8) return static_cast<qint64>(be(p, n));
        const uint64_t high = be(p, 8), low = be(p + 8, 8);
        if (high == 0) return integer(false, low);
        if (high == ~uint64_t(0) && (low >> 63) != 0) return static_cast<qint64>(low);
        why = malformed(QStringLiteral("an integer past 64 bits"));
        return {};
      }
      case Real: {
        const uint64_t bits = be(p, 1u << o.length);
        if (o.length == 2) {
          float f;
          const uint32_t b = static_cast<uint32_t>(bits);
          std::memcpy(&f, &b, sizeof f);
          return static_cast<double>(f);
        }
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
      case Date: {
        const uint64_t bits = be(p, 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        const QDateTime date = dateFromReferenceSeconds(d);
        if (!date.isValid()) why = malformed(QStringLiteral("a date outside the years 1 to 9999"));
        return date.isValid() ? QVariant(date) : QVariant();
      }
      case Data:
        return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(o.length));
      case Ascii:
        return QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(o.length));
      case Utf16:
        return fromUtf16BigEndian(p, o.length);
      default:
        why = malformed(QStringLiteral("an object of unknown kind"));
        return {};
    }
  };
  auto child = [&](uint64_t index) -> QVariant {
    Object o;
    readObject(index, &o);
    return isContainer(o) ? values[index] : scalar(o);
  };
  // Read again once its walk is done: every reference is known good.
  auto build = [&](const Frame& f) {
    Object o;
    readObject(f.object, &o);
    const auto ref = [&](uint64_t i) { return be(data + f.first + i * refSize, refSize); };
    if (o.kind == Dictionary) {
      QVariantMap map;
      for (uint64_t i = 0; i < f.keys; ++i) {
        const QVariant key = child(ref(i)), value = child(ref(f.keys + i));
        if (!key.isValid() || !value.isValid()) return false;
        map.insert(key.toString(), value);
      }
      values[f.object] = map;
    } else {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(f.n));
      for (uint64_t i = 0; i < f.n; ++i) {
        list.append(child(ref(i)));
        if (!list.back().isValid()) return false;
      }
      values[f.object] = list;
    }
    return true;
  };
  Object root;
  if (!readObject(top, &root)) return why;
  if (!isText(top, root)) return why;
  if (!isContainer(root)) {
    if (scalarXml(root, false).bytes > static_cast<uint64_t>(kMaxFileBytes)) return tooLarge;
    *out = scalar(root);
    return out->isValid() ? QString() : why;
  }
  enter(top, root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.n) {
      state[f.object] = Done;
      const uint64_t done = f.object;
      if (!build(f)) return why;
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
    if (!isText(child, o)) return why;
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
  *out = values[top];
  return {};
}

}  // namespace tv::plist::detail
