#include "platform/core/PropertyList.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::plist {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr qint64 kEpoch2001 = 978307200;

// A date is seconds since 2001 in the binary format; in XML, whole seconds.
// Invalid past what QDateTime keeps in milliseconds (or not a number).
QDateTime dateFrom2001(double seconds) {
  if (!(std::fabs(seconds) < 1e15)) return {};
  const auto whole = static_cast<qint64>(seconds);
  const auto micro = static_cast<qint64>((seconds - static_cast<double>(whole)) * 1e6);
  return QDateTime::fromMSecsSinceEpoch((kEpoch2001 + whole) * 1000 + micro / 1000, QTimeZone::utc());
}

// Big-endian UTF-16 units; a surrogate without its other half reads as
// U+FFFD, as Qt's decoders read one, so no two strings read as one.
QString fromUtf16BigEndian(const unsigned char* p, uint64_t units) {
  QString s(static_cast<qsizetype>(units), Qt::Uninitialized);
  QChar* c = s.data();
  for (uint64_t i = 0; i < units; ++i) c[i] = QChar(static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]));
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (c[i].isHighSurrogate() && i + 1 < s.size() && c[i + 1].isLowSurrogate())
      ++i;
    else if (c[i].isSurrogate())
      c[i] = QChar::ReplacementCharacter;
  }
  return s;
}

bool startsWith(const char* p, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

const char* find(const char* p, const char* end, const char* word) {
  const char* at = std::search(p, end, word, word + std::strlen(word));
  return at == end ? nullptr : at;
}

QString nestedTooDeep() { return QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// XML property lists, read in one pass with a stack of open containers (its
// depth is bounded before). A dictionary's keys go straight into its map.
// Leniency kept from the files written so far: the <plist> element is
// optional, whatever follows the top value is ignored, a key with no value
// before its dictionary closes is dropped, and a second key in a row is the
// first one's value.
class XmlReader {
 public:
  explicit XmlReader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}

  QVariant read() {
    struct Open {
      bool dictionary;
      QVariantMap map;
      QVariantList list;
      QString key;
      bool hasKey = false;
    };
    std::vector<Open> open;
    // Opened <plist> elements, and whether one holds a value yet.
    int plists = 0;
    bool hasContent = false;
    QVariant root;
    // Adds a finished value where it belongs; true once it is the top one.
    auto place = [&](QVariant value) {
      if (open.empty()) {
        root = std::move(value);
        return true;
      }
      Open& o = open.back();
      if (!o.dictionary) {
        o.list.append(std::move(value));
        return false;
      }
      if (!o.hasKey) {
        failed_ = true;
        return false;
      }
      o.map.insert(o.key, std::move(value));
      o.hasKey = false;
      return false;
    };
    while (!failed_) {
      while (p_ < end_ && isSpace(*p_)) ++p_;
      if (p_ == end_) break;
      if (*p_ != '<' || ++p_ == end_) return fail();
      if (*p_ == '?') {
        if (!skipQuotedPast("?>")) return fail();
        continue;
      }
      if (*p_ == '!') {
        if (startsWith(p_, end_, "!--")) {
          if (!skipPast("-->")) return fail();
        } else if (startsWith(p_, end_, "!DOCTYPE")) {
          if (!skipDoctype()) return fail();
        } else {
          return fail();
        }
        continue;
      }
      const char* name = p_;
      while (p_ < end_ && !isSpace(*p_) && *p_ != '<' && *p_ != '>') ++p_;
      QByteArray tag(name, p_ - name);
      while (p_ < end_ && *p_ != '<' && *p_ != '>') {
        if (!skipQuoted()) return fail();
        ++p_;
      }
      if (p_ == end_ || *p_ != '>') return fail();
      const bool empty = p_[-1] == '/';
      if (empty && tag.endsWith('/')) tag.chop(1);
      ++p_;
      if (tag == "plist") {
        if (empty) return fail();
        ++plists;
        hasContent = false;
        continue;
      }
      if (tag == "/plist") {
        if (!hasContent || plists == 0 || !open.empty()) return fail();
        --plists;
        continue;
      }
      if (tag == "/dict" || tag == "/array") {
        if (open.empty() || open.back().dictionary != (tag == "/dict")) return fail();
        Open done = std::move(open.back());
        open.pop_back();
        if (place(done.dictionary ? QVariant(std::move(done.map)) : QVariant(std::move(done.list)))) break;
        continue;
      }
      hasContent = true;
      if (tag == "dict" || tag == "array") {
        if (empty) {
          if (place(tag == "dict" ? QVariant(QVariantMap()) : QVariant(QVariantList()))) break;
        } else {
          open.push_back({tag == "dict", {}, {}, {}, false});
        }
        continue;
      }
      QVariant value;
      if (tag == "key" || tag == "string") {
        const QString text = empty ? QString() : QString::fromUtf8(content(tag, false, true));
        if (failed_) return {};
        if (tag == "key" && !open.empty() && open.back().dictionary && !open.back().hasKey) {
          open.back().key = text;
          open.back().hasKey = true;
          continue;
        }
        value = text;
      } else if (tag == "true" || tag == "false") {
        if (!empty) content(tag, true, false);
        value = tag == "true";
      } else if (tag == "integer") {
        const QByteArray text = empty ? QByteArray() : content(tag, true, false);
        const bool negative = text.startsWith('-');
        // Decimal, 0x hexadecimal or 0 octal; past 64 bits, the largest.
        const uint64_t magnitude =
            std::strtoull(text.constData() + (negative || text.startsWith('+') ? 1 : 0), nullptr, 0);
        value = static_cast<qint64>(negative ? 0 - magnitude : magnitude);
      } else if (tag == "real") {
        const QByteArray text = empty ? QByteArray() : content(tag, true, false);
        value = text.isEmpty() ? 0.0 : ::strtod_l(text.constData(), nullptr, cLocale());
      } else if (tag == "data") {
        value = empty ? QByteArray() : QByteArray::fromBase64(content(tag, true, false));
      } else if (tag == "date") {
        value = empty ? dateFrom2001(0) : date(content(tag, true, false));
      } else {
        return fail();
      }
      if (failed_ || !value.isValid()) return fail();
      if (place(std::move(value))) break;
    }
    if (failed_ || !open.empty()) return {};
    return root;
  }

 private:
  QVariant fail() {
    failed_ = true;
    return {};
  }

  bool skipPast(const char* word) {
    const char* at = find(p_, end_, word);
    if (!at) return false;
    p_ = at + std::strlen(word);
    return true;
  }

  // At a double quote, moves to the one that closes it: text in quotes may
  // hold a '>' or the end looked for.
  bool skipQuoted() {
    if (*p_ != '"') return true;
    p_ = static_cast<const char*>(std::memchr(p_ + 1, '"', size_t(end_ - p_ - 1)));
    return p_ != nullptr;
  }

  bool skipQuotedPast(const char* word) {
    for (; p_ < end_; ++p_) {
      if (startsWith(p_, end_, word)) {
        p_ += std::strlen(word);
        return true;
      }
      if (!skipQuoted()) return false;
    }
    return false;
  }

  // Its internal subset, if any, ends at "]>".
  bool skipDoctype() {
    for (p_ += 8; p_ < end_; ++p_) {
      if (*p_ == '>') {
        ++p_;
        return true;
      }
      if (*p_ == '[') return skipQuotedPast("]>");
      if (!skipQuoted()) return false;
    }
    return false;
  }

  // The text up to </tag>: comments left out, CDATA sections as they are,
  // entities replaced when asked for; no element inside.
  QByteArray content(const QByteArray& tag, bool skipLeadingSpace, bool entities) {
    if (skipLeadingSpace)
      while (p_ < end_ && isSpace(*p_)) ++p_;
    QByteArray text;
    for (;;) {
      const char* lt = static_cast<const char*>(std::memchr(p_, '<', size_t(end_ - p_)));
      if (!lt) return fail(), QByteArray();
      if (!append(&text, p_, lt, entities)) return fail(), QByteArray();
      p_ = lt + 1;
      if (startsWith(p_, end_, "!--")) {
        if (!skipPast("-->")) return fail(), QByteArray();
      } else if (startsWith(p_, end_, "![CDATA[")) {
        const char* close = find(p_ + 8, end_, "]]>");
        if (!close) return fail(), QByteArray();
        text.append(p_ + 8, close - p_ - 8);
        p_ = close + 3;
      } else if (p_ < end_ && *p_ == '/') {
        ++p_;
        if (!startsWith(p_, end_, tag.constData())) return fail(), QByteArray();
        p_ += tag.size();
        while (p_ < end_ && isSpace(*p_)) ++p_;
        if (p_ == end_ || *p_ != '>') return fail(), QByteArray();
        ++p_;
        return text;
      } else {
        return fail(), QByteArray();
      }
    }
  }

  // &amp; &lt; &gt; &apos; &quot; and character references; a NUL, a code
  // point past U+10FFFF or any other entity is malformed, a surrogate reads
  // as U+FFFD.
  static bool append(QByteArray* text, const char* p, const char* end, bool entities) {
    if (!entities) {
      text->append(p, end - p);
      return true;
    }
    while (p < end) {
      const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
      if (!amp) {
        text->append(p, end - p);
        return true;
      }
      text->append(p, amp - p);
      // One that ends the text stays as it is, as it always has.
      if (amp + 1 == end) {
        text->append('&');
        return true;
      }
      const char* semi = static_cast<const char*>(std::memchr(amp, ';', size_t(end - amp)));
      if (!semi || semi == amp + 1) return false;
      const QByteArray name(amp + 1, semi - amp - 1);
      static const std::pair<const char*, char> named[] = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
      // By its first letters, as files written by hand have long been read.
      const auto known =
          std::find_if(std::begin(named), std::end(named), [&](const auto& n) { return name.startsWith(n.first); });
      if (known != std::end(named)) {
        text->append(known->second);
      } else if (name.startsWith('#') && name.size() >= 2 && name.size() <= 8) {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        bool ok = false;
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || !std::all_of(name.cbegin() + (hex ? 2 : 1), name.cend(), [&](char c) {
              return hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
            }))
          return false;
        const char32_t c = QChar::isSurrogate(code) ? char32_t(QChar::ReplacementCharacter) : char32_t(code);
        text->append(QString::fromUcs4(&c, 1).toUtf8());
      } else {
        return false;
      }
      p = semi + 1;
    }
    return true;
  }

  // YYYY-MM-DDThh:mm:ssZ; what is not a date at all reads as 1970's start,
  // as it always has.
  static QVariant date(const QByteArray& text) {
    qint64 seconds = 0;
    if (text.size() >= 11 && text.size() < 32) {
      struct tm t {};
      ::strptime(text.constData(), "%Y-%m-%dT%H:%M:%SZ", &t);
      seconds = ::timegm(&t);
    }
    const QDateTime d = dateFrom2001(double(seconds - kEpoch2001));
    return d.isValid() ? QVariant(d) : QVariant();
  }

  static locale_t cLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
  }

  const char* p_;
  const char* end_;
  bool failed_ = false;
};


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
  return xmlWithinDepth(bytes) ? QString() : nestedTooDeep();
}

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
  // A string holding U+0000 (or a NUL byte) could not be written back: XML
  // holds no NUL. Each string object is looked at once however often it is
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
  // Values, once read: containers when their walk is done (shared ones are
  // built once), scalars at each reference.
  std::vector<QVariant> values(count);
  auto scalar = [&](const Object& o) -> QVariant {
    const unsigned char* p = data + o.body;
    switch (o.kind) {
      case Simple:
        return o.length == 0x9;
      case Integer: {
        // Of 16 bytes, the low 8; of 8, signed; shorter, unsigned.
        const unsigned n = 1u << o.length;
        return static_cast<qint64>(n == 16 ? be(p + 8, 8) : be(p, n));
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
        const QDateTime date = dateFrom2001(d);
        if (!date.isValid()) why = malformed(QStringLiteral("a date out of range"));
        return date.isValid() ? QVariant(date) : QVariant();
      }
      case Data:
        return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(o.length));
      case Ascii:
        return QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(o.length));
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
  if (!holdsNoNul(top, root)) return holdsNul;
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
  *out = values[top];
  return {};
}

// The XML a write makes: a tab a level, `<dict/>` and `<array/>` when empty,
// only &, < and > escaped, data in base64 lines of at most 76 columns
// (indented at most 8 levels), reals to 17 digits, dates in whole seconds.
// `ok` false: the value holds what is no property-list value. `levels`: how
// deep its containers nest, as a read of the XML counts them (empty ones
// aside).
class XmlWriter {
 public:
  QByteArray write(const QVariant& value, bool* ok, int* levels = nullptr) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
    ok_ = true;
    levels_ = 0;
    element(value, 0);
    out_ += "</plist>\n";
    *ok = ok_;
    if (levels) *levels = levels_;
    return std::move(out_);
  }

 private:
  void indent(int depth) { out_.append(depth, '\t'); }

  // A string is written up to a NUL character, which XML cannot hold.
  void text(const char* tag, const QString& s, int depth) {
    indent(depth);
    QByteArray utf8 = s.toUtf8();
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0) utf8.truncate(nul);
    out_ += '<';
    out_ += tag;
    out_ += '>';
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    for (const char* run = p; p < end; ++p) {
      const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
      if (entity) {
        out_.append(run, p - run);
        out_ += entity;
        run = p + 1;
      }
      if (p + 1 == end) out_.append(run, end - run);
    }
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
  }

  void simple(const char* tag, const QByteArray& body, int depth) {
    indent(depth);
    out_ += '<';
    out_ += tag;
    out_ += '>';
    out_ += body;
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
  }

  static QByteArray real(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    if (d == 0.0) return "0.0";
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 17);
    return QByteArray(buffer, r.ptr - buffer);
  }

  // Whole seconds, toward zero.
  void date(const QDateTime& when, int depth) {
    const qint64 seconds = (when.toMSecsSinceEpoch() - kEpoch2001 * 1000) / 1000 + kEpoch2001;
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    char buffer[64];
    const size_t n = ::gmtime_r(&t, &parts) ? std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts) : 0;
    if (n == 0) {
      indent(depth);
      out_ += "<date/>\n";
      return;
    }
    simple("date", QByteArray(buffer, static_cast<qsizetype>(n)), depth);
  }

  void data(const QByteArray& bytes, int depth) {
    indent(depth);
    out_ += "<data>\n";
    const int lineIndent = std::min(depth, 8);
    const qsizetype perLine = ((76 - lineIndent * 8) / 4) * 3;
    for (qsizetype at = 0; at < bytes.size(); at += perLine) {
      indent(lineIndent);
      out_ += bytes.mid(at, perLine).toBase64();
      out_ += '\n';
    }
    indent(depth);
    out_ += "</data>\n";
  }

  void element(const QVariant& v, int depth) {
    switch (kindOf(v)) {
      case Kind::Bool:
        indent(depth);
        out_ += v.toBool() ? "<true/>\n" : "<false/>\n";
        return;
      case Kind::Number:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
          simple("real", real(v.toDouble()), depth);
        else
          simple("integer", QByteArray::number(v.toLongLong()), depth);
        return;
      case Kind::String:
        text("string", v.toString(), depth);
        return;
      case Kind::Data:
        data(v.toByteArray(), depth);
        return;
      case Kind::Date:
        date(v.toDateTime(), depth);
        return;
      case Kind::Array: {
        const QVariantList list = v.toList();
        indent(depth);
        if (list.isEmpty()) {
          out_ += "<array/>\n";
          return;
        }
        out_ += "<array>\n";
        levels_ = std::max(levels_, depth + 1);
        for (const QVariant& item : list) element(item, depth + 1);
        indent(depth);
        out_ += "</array>\n";
        return;
      }
      case Kind::Dictionary: {
        const QVariantMap map = v.toMap();
        indent(depth);
        if (map.isEmpty()) {
          out_ += "<dict/>\n";
          return;
        }
        out_ += "<dict>\n";
        levels_ = std::max(levels_, depth + 1);
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
          text("key", it.key(), depth + 1);
          element(it.value(), depth + 1);
        }
        indent(depth);
        out_ += "</dict>\n";
        return;
      }
      case Kind::Invalid:
        break;
    }
    ok_ = false;
  }

  QByteArray out_;
  bool ok_ = true;
  int levels_ = 0;
};

QByteArray encode(const QVariant& value, bool* ok, int* levels = nullptr) {
  return XmlWriter().write(value, ok, levels);
}

// Why `value` cannot be written (empty when it can), with the XML it makes:
// nothing is written that a read would refuse. `isList` false: it holds a
// value that is no property-list value.
QString whyNotWritable(const QVariant& value, QByteArray* xml, bool* isList) {
  int levels = 0;
  *xml = encode(value, isList, &levels);
  if (!*isList) return QStringLiteral("holding a value that is not a property-list value");
  if (xml->size() > kMaxFileBytes) return QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
  // The writer counts the levels as a read of its XML would.
  return levels > kMaxDepth ? nestedTooDeep() : QString();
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
  const bool binary = bytes.startsWith("bplist00");
  QVariant value;
  if (binary) {
    const QString why = readBinary(bytes, &value);
    if (!why.isEmpty()) return refuse(why);
  } else {
    // XML holds no NUL character; NULs after the text (a C string's end
    // written with it) are left out.
    qsizetype size = bytes.size();
    while (size > 0 && bytes[size - 1] == '\0') --size;
    if (std::memchr(bytes.constData(), 0, static_cast<size_t>(size)))
      return refuse(QStringLiteral("malformed: a NUL character in XML"));
    const QString outOfBounds = xmlOutOfBounds(bytes);
    if (!outOfBounds.isEmpty()) return refuse(outOfBounds);
    value = XmlReader(QByteArray::fromRawData(bytes.constData(), size)).read();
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
