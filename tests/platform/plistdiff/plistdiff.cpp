// Reads and writes property lists in batch through tv::plist, for the
// differential check against Python's plistlib (plistdiff.py beside it):
//
//   plistdiff read DIR    every DIR/NAME.plist read: NAME.canon, or NAME.refused
//   plistdiff write DIR   every DIR/NAME.canon written: NAME.out.plist, or NAME.refused
//
// The canonical form is text, one token a line, in prefix order:
//   dict N / key HEX + value (N times) / array N / true / false / int DECIMAL /
//   real HEX16 (the double's bits) or real nan / string HEX (UTF-8) /
//   data HEX / date MS (milliseconds since 1970, UTC).
// Exit 0 once every file has its answer; 2 when the harness itself is at
// fault (unreadable canonical text, a folder that cannot be written).
#include "platform/core/PropertyList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

bool isLowerHex(const QByteArray& text) {
  return text.size() % 2 == 0 &&
         std::all_of(text.cbegin(), text.cend(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// UTF-8 of every UTF-16 unit as it is: a surrogate without its other half is
// encoded alone (as Python's "surrogatepass" decodes it), so the check sees
// it rather than a replacement.
QByteArray utf8(const QString& s) {
  QByteArray out;
  out.reserve(s.size() * 3);
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t c = s.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), s.at(++i).unicode());
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What the project read, as canonical text. A Qt type the canonical form has
// no token for is written as "unknown TYPE", which the check reports.
void dump(const QVariant& v, QByteArray* out) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      *out += v.toBool() ? "true\n" : "false\n";
      return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::SChar:
      *out += "int " + QByteArray::number(v.toLongLong()) + '\n';
      return;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
      *out += "int " + QByteArray::number(v.toULongLong()) + '\n';
      return;
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      if (std::isnan(d)) {
        *out += "real nan\n";
        return;
      }
      quint64 bits;
      std::memcpy(&bits, &d, sizeof bits);
      *out += "real " + QByteArray::number(bits, 16).rightJustified(16, '0') + '\n';
      return;
    }
    case QMetaType::QString:
      *out += "string " + utf8(v.toString()).toHex() + '\n';
      return;
    case QMetaType::QByteArray:
      *out += "data " + v.toByteArray().toHex() + '\n';
      return;
    case QMetaType::QDateTime: {
      const QDateTime d = v.toDateTime();
      *out += d.isValid() ? "date " + QByteArray::number(d.toMSecsSinceEpoch()) + '\n' : QByteArray("date invalid\n");
      return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      const QVariantList list = v.toList();
      *out += "array " + QByteArray::number(list.size()) + '\n';
      for (const QVariant& item : list) dump(item, out);
      return;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap map = v.toMap();
      *out += "dict " + QByteArray::number(map.size()) + '\n';
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        *out += "key " + utf8(it.key()).toHex() + '\n';
        dump(it.value(), out);
      }
      return;
    }
    default:
      *out += QByteArray("unknown ") + (v.isValid() ? v.typeName() : "invalid") + '\n';
  }
}

// Canonical text back into a Qt value. `refusal` is set for a value the
// canonical form holds but a Qt value cannot (an integer past 64 bits);
// `broken` for text that is not canonical at all: the harness's fault.
class Canon {
 public:
  explicit Canon(const QByteArray& text) : lines_(text.split('\n')) {
    if (!lines_.isEmpty() && lines_.back().isEmpty()) lines_.removeLast();
  }

  QVariant read() {
    QVariant v = value();
    if (broken_.isEmpty() && refusal_.isEmpty() && at_ != lines_.size()) breaks("text after the value");
    return v;
  }
  QString refusal() const { return refusal_; }
  QString broken() const { return broken_; }

 private:
  bool failed() const { return !broken_.isEmpty() || !refusal_.isEmpty(); }
  QVariant breaks(const QString& why) {
    if (broken_.isEmpty()) broken_ = QStringLiteral("line %1: %2").arg(at_).arg(why);
    return {};
  }

  // A decimal of digits only, after an optional minus sign.
  static bool isDecimal(const QByteArray& text) {
    const qsizetype start = text.startsWith('-') ? 1 : 0;
    return text.size() > start && std::all_of(text.cbegin() + start, text.cend(), [](char c) { return c >= '0' && c <= '9'; });
  }

  std::optional<qint64> count(const QByteArray& text) {
    qint64 n = 0;
    const auto r = std::from_chars(text.cbegin(), text.cend(), n);
    if (!isDecimal(text) || r.ec != std::errc() || n < 0) return std::nullopt;
    return n;
  }

  std::optional<QString> string(const QByteArray& hex) {
    if (!isLowerHex(hex)) return std::nullopt;
    // A leading U+FEFF is a character of the value, not a byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString s = decoder(QByteArray::fromHex(hex));
    if (decoder.hasError()) return std::nullopt;
    return s;
  }

  QVariant value() {
    if (failed()) return {};
    if (at_ >= lines_.size()) return breaks(QStringLiteral("the text ends before its value"));
    const QByteArray line = lines_.at(at_++);
    const qsizetype space = line.indexOf(' ');
    const QByteArray token = space < 0 ? line : line.left(space);
    const QByteArray body = space < 0 ? QByteArray() : line.mid(space + 1);
    if (token == "true" || token == "false") {
      if (space >= 0) return breaks(QStringLiteral("text after a bool"));
      return token == "true";
    }
    if (space < 0) return breaks(QStringLiteral("no value on \"%1\"").arg(QString::fromUtf8(line)));
    if (token == "int") {
      if (!isDecimal(body)) return breaks(QStringLiteral("not an integer"));
      if (body.startsWith('-')) {
        qint64 n = 0;
        if (std::from_chars(body.cbegin(), body.cend(), n).ec == std::errc()) return QVariant::fromValue(n);
      } else {
        quint64 n = 0;
        if (std::from_chars(body.cbegin(), body.cend(), n).ec == std::errc())
          return n <= quint64(std::numeric_limits<qint64>::max()) ? QVariant::fromValue(qint64(n)) : QVariant::fromValue(n);
      }
      refusal_ = QStringLiteral("plistdiff: the integer %1 is outside -2^63..2^64-1").arg(QString::fromLatin1(body));
      return {};
    }
    if (token == "real") {
      if (body == "nan") return std::numeric_limits<double>::quiet_NaN();
      if (body.size() != 16 || !isLowerHex(body)) return breaks(QStringLiteral("not 16 hexadecimal digits"));
      const quint64 bits = body.toULongLong(nullptr, 16);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    if (token == "string") {
      const auto s = string(body);
      return s ? QVariant(*s) : breaks(QStringLiteral("not UTF-8 in hexadecimal"));
    }
    if (token == "data") {
      if (!isLowerHex(body)) return breaks(QStringLiteral("not hexadecimal"));
      return QByteArray::fromHex(body);
    }
    if (token == "date") {
      qint64 ms = 0;
      if (!isDecimal(body) || std::from_chars(body.cbegin(), body.cend(), ms).ec != std::errc())
        return breaks(QStringLiteral("not milliseconds"));
      const QDateTime d = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
      return d.isValid() ? QVariant(d) : breaks(QStringLiteral("a date Qt cannot hold"));
    }
    if (token == "array") {
      const auto n = count(body);
      if (!n) return breaks(QStringLiteral("not a count"));
      QVariantList list;
      for (qint64 i = 0; i < *n && !failed(); ++i) list.append(value());
      return list;
    }
    if (token == "dict") {
      const auto n = count(body);
      if (!n) return breaks(QStringLiteral("not a count"));
      QVariantMap map;
      for (qint64 i = 0; i < *n && !failed(); ++i) {
        if (at_ >= lines_.size() || (!lines_.at(at_).startsWith("key ") && lines_.at(at_) != "key"))
          return breaks(QStringLiteral("no key"));
        const QByteArray keyLine = lines_.at(at_++);
        const auto key = string(keyLine.mid(4));
        if (!key) return breaks(QStringLiteral("a key that is not UTF-8 in hexadecimal"));
        if (map.contains(*key)) return breaks(QStringLiteral("a key twice"));
        map.insert(*key, value());
      }
      return map;
    }
    return breaks(QStringLiteral("unknown token \"%1\"").arg(QString::fromUtf8(token)));
  }

  QList<QByteArray> lines_;
  qsizetype at_ = 0;
  QString refusal_;
  QString broken_;
};

bool save(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()) return true;
  std::fprintf(stderr, "plistdiff: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
  return false;
}

QStringList files(const QDir& dir, const QString& suffix) {
  return dir.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
}

int readAll(const QDir& dir) {
  for (const QString& file : files(dir, QStringLiteral(".plist"))) {
    const QString name = file.chopped(6);
    const tv::plist::ReadResult r = tv::plist::readFile(dir.filePath(file));
    bool saved;
    if (r.status == tv::plist::ReadStatus::Ok) {
      QByteArray canon;
      dump(r.value, &canon);
      saved = save(dir.filePath(name + QStringLiteral(".canon")), canon);
    } else {
      saved = save(dir.filePath(name + QStringLiteral(".refused")), r.error.toUtf8());
    }
    if (!saved) return 2;
  }
  return 0;
}

int writeAll(const QDir& dir) {
  for (const QString& file : files(dir, QStringLiteral(".canon"))) {
    const QString name = file.chopped(6);
    QFile in(dir.filePath(file));
    if (!in.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "plistdiff: cannot read %s\n", qPrintable(in.fileName()));
      return 2;
    }
    Canon canon(in.readAll());
    const QVariant value = canon.read();
    if (!canon.broken().isEmpty()) {
      std::fprintf(stderr, "plistdiff: %s: %s\n", qPrintable(file), qPrintable(canon.broken()));
      return 2;
    }
    QString error = canon.refusal();
    if (error.isEmpty() && tv::plist::writeFile(dir.filePath(name + QStringLiteral(".out.plist")), value, &error))
      continue;
    if (!save(dir.filePath(name + QStringLiteral(".refused")), error.toUtf8())) return 2;
  }
  return 0;
}

// Every refused read logs a line; the refusals' texts are in the .refused
// files already.
void quietInfo(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtInfoMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(quietInfo);
  const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
  if (mode != "read" && mode != "write") {
    std::fprintf(stderr, "usage: plistdiff read|write DIR\n");
    return 2;
  }
  const QDir dir(QFile::decodeName(argv[2]));
  if (!dir.exists()) {
    std::fprintf(stderr, "plistdiff: no folder %s\n", argv[2]);
    return 2;
  }
  return mode == "read" ? readAll(dir) : writeAll(dir);
}
