/*
 * Turns the bytes of a localisation table into a hash of keys and values. The bytes are first
 * tested for a property list, which goes to the property-list reader; anything else is decoded to
 * text and read by a one-pass parser. The parser keeps a single position that moves only forward,
 * and it stops at the first error with the entries read so far.
 */
#include "platform/bundle/StringsFile.h"

#include "platform/core/PropertyList.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace tv::strings {
namespace {

// The text of an old-style table: UTF-16 in the byte order its mark shows,
// else UTF-8. The mark is no text.
QString decode(const QByteArray& bytes) {
  const QStringConverter::Encoding encoding = bytes.startsWith("\xFF\xFE")   ? QStringConverter::Utf16LE
                                              : bytes.startsWith("\xFE\xFF") ? QStringConverter::Utf16BE
                                                                             : QStringConverter::Utf8;
  return QStringDecoder(encoding).decode(bytes);
}

// Whether the table is stored as a property list: binary, or XML in any
// encoding the property-list reader takes (a byte-order mark, UTF-16 without
// one). No old-style table starts with '<'.
bool isPropertyList(const QByteArray& bytes) {
  if (bytes.startsWith("bplist")) return true;
  // The length is capped at the array's size because first() must not be asked for more than there
  // is. A character cut in two at the end of the head does no harm, since only the first non-blank
  // one is looked at.
  const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 256));
  // The expected '<' lets UTF-16 without a mark be recognised by where its zero byte falls.
  QStringDecoder decoder(QStringConverter::encodingForData(head, u'<').value_or(QStringConverter::Utf8));
  const QString text = decoder.decode(head);
  const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
  return first != text.cend() && *first == u'<';
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The slash is a bare character, so comments are recognised only between tokens: a//b is read as
// one string.
bool isBareChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u':' || c == u'/' || c == u'-';
}

class Parser {
 public:
  explicit Parser(const QString& text) : s_(text) {}

  Table run() {
    Table t;
    for (;;) {
      if (!skipSpace()) return fail(t);
      // The end of the text is accepted only here, between entries, so an empty text gives an
      // empty table that is ok.
      if (pos_ >= s_.size()) return t;
      QString key, value;
      if (!token(&key)) return fail(t);
      if (!skipSpace()) return fail(t);
      // For "Done"; the key Done is stored with the value Done.
      if (peek() == u';') {
        ++pos_;
        t.entries.insert(key, key);
        continue;
      }
      if (peek() != u'=') return fail(t, QStringLiteral("expected '='"));
      ++pos_;
      if (!skipSpace() || !token(&value)) return fail(t);
      if (!skipSpace()) return fail(t);
      if (peek() != u';') return fail(t, QStringLiteral("expected ';'"));
      ++pos_;
      t.entries.insert(key, value);
    }
  }

 private:
  // Past the end this gives a null character, which matches none of the expected marks, so a text
  // cut short ends in an error instead of an overrun.
  QChar peek() const { return pos_ < s_.size() ? s_[pos_] : QChar(); }

  Table& fail(Table& t, const QString& why = {}) {
    t.ok = false;
    // A reason already left by skipSpace or token wins over the general one. For "a" "b" the
    // message is: expected '=' at offset 4.
    if (error_.isEmpty()) error_ = why.isEmpty() ? QStringLiteral("malformed entry") : why;
    t.error = QStringLiteral("%1 at offset %2").arg(error_).arg(pos_);
    return t;
  }

  // Skips blanks and comments; false on an unterminated comment.
  bool skipSpace() {
    while (pos_ < s_.size()) {
      const QChar c = s_[pos_];
      if (c.isSpace()) {
        ++pos_;
      } else if (c == u'/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == u'*') {
        const qsizetype end = s_.indexOf(QStringLiteral("*/"), pos_ + 2);
        // The position stays at the comment's opening, so the error's offset points there and not
        // at the end of the text.
        if (end < 0) {
          error_ = QStringLiteral("unterminated comment");
          return false;
        }
        pos_ = end + 2;
      } else if (c == u'/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == u'/') {
        const qsizetype end = s_.indexOf(u'\n', pos_);
        pos_ = end < 0 ? s_.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }

  // Callers skip blanks first. A bare string needs at least one character, while a quoted one may
  // be empty.
  bool token(QString* out) {
    if (peek() == u'"') return quoted(out);
    const qsizetype start = pos_;
    while (pos_ < s_.size() && isBareChar(s_[pos_])) ++pos_;
    if (pos_ == start) {
      error_ = QStringLiteral("expected a string");
      return false;
    }
    *out = s_.mid(start, pos_ - start);
    return true;
  }

  bool quoted(QString* out) {
    ++pos_;  // opening quote
    QString r;
    while (pos_ < s_.size()) {
      const QChar c = s_[pos_++];
      if (c == u'"') {
        *out = r;
        return true;
      }
      if (c != u'\\') {
        r.append(c);
        continue;
      }
      // A backslash as the last character leaves the loop and is reported as an unterminated
      // string.
      if (pos_ >= s_.size()) break;
      const QChar e = s_[pos_++];
      switch (e.unicode()) {
        case 'n':
          r.append(u'\n');
          break;
        case 't':
          r.append(u'\t');
          break;
        case 'r':
          r.append(u'\r');
          break;
        case 'a':
          r.append(QChar(7));
          break;
        case 'b':
          r.append(QChar(8));
          break;
        case 'f':
          r.append(QChar(12));
          break;
        case 'v':
          r.append(QChar(11));
          break;
        case 'U':
        case 'u': {
          int n = 0;
          uint code = 0;
          // Takes one to four hex digits: \U00e9 gives U+00E9, and \U41; stops at the semicolon
          // and gives A. Each escape makes one UTF-16 unit, so a character beyond U+FFFF needs two
          // escapes, one for each surrogate.
          while (n < 4 && pos_ < s_.size()) {
            const int d = hexValue(s_[pos_]);
            if (d < 0) break;
            code = code * 16 + static_cast<uint>(d);
            ++pos_;
            ++n;
          }
          // With no hex digit after it, the letter stands for itself.
          if (n == 0) {
            r.append(e);
          } else {
            r.append(QChar(static_cast<char16_t>(code)));
          }
          break;
        }
        default:
          if (e >= u'0' && e <= u'7') {
            uint code = e.unicode() - '0';
            // At most three octal digits: \101 is 1*64 + 0*8 + 1 = 65, the letter A, while \18 is
            // U+0001 followed by the digit 8.
            for (int n = 1; n < 3 && pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'7'; ++n)
              code = code * 8 + (s_[pos_++].unicode() - '0');
            r.append(QChar(static_cast<char16_t>(code)));
          } else {
            r.append(e);  // \" \\ \' and anything else stand for themselves
          }
      }
    }
    error_ = QStringLiteral("unterminated string");
    return false;
  }

  // Borrowed, so the text must outlive the parser.
  const QString& s_;
  qsizetype pos_ = 0;
  QString error_;
};

}  // namespace

Table parse(const QByteArray& bytes) {
  if (isPropertyList(bytes)) {
    Table t;
    QString error;
    const QVariant v = plist::parse(bytes, &error);
    // A failed read and a list whose root is no dictionary both end here; the reader's own message
    // is preferred when it gave one.
    if (v.typeId() != QMetaType::QVariantMap) {
      t.ok = false;
      t.error = error.isEmpty() ? QStringLiteral("not a dictionary") : error;
      return t;
    }
    const QVariantMap m = v.toMap();
    // Values that are not strings are left out, and the table still counts as ok.
    for (auto it = m.cbegin(); it != m.cend(); ++it)
      if (it.value().typeId() == QMetaType::QString) t.entries.insert(it.key(), it.value().toString());
    return t;
  }
  const QString text = decode(bytes);
  return Parser(text).run();
}

Table readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    Table t;
    t.ok = false;
    t.error = f.errorString();
    return t;
  }
  return parse(f.readAll());
}

}  // namespace tv::strings
