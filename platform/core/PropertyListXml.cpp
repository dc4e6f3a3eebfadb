// XML property lists: read with Qt's XML stream reader, written by hand in
// the form files have always had.
#include "platform/core/PropertyListRules.h"

#include "platform/core/Log.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv::plist::detail {
namespace {

const char kMalformed[] = "malformed: ";
QString malformed(const QString& what) { return QLatin1String(kMalformed) + what; }

// A place in the document as a text editor shows it: lines from 1, the
// column of a character from 1 (0: the line's start, before its first one).
// A line ends with a line feed, a carriage return and line feed, or a
// carriage return alone, as XML reads them.
struct Place {
  qint64 line = 1;
  qint64 column = 0;
};

// The place just after `text`, read from `from`.
Place after(QStringView text, Place from = {}) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
      ++from.line;
      from.column = 0;
    } else if (c != u'\r') {
      ++from.column;
    }
  }
  return from;
}

// The place of the character at `index` of `text`.
Place placeOf(QStringView text, qsizetype index) {
  Place place = after(text.first(index));
  ++place.column;
  return place;
}

// `place` in a text that begins at `origin` of the document.
Place inDocument(Place place, Place origin) {
  return place.line <= 1 ? Place{origin.line, origin.column + place.column}
                         : Place{origin.line + place.line - 1, place.column};
}

// Where the stream reader stopped, its text beginning at `origin`.
Place readerPlace(const QXmlStreamReader& xml, Place origin) {
  return inDocument({xml.lineNumber(), xml.columnNumber()}, origin);
}

// A refusal with the place where it was noticed, for a person mending the
// file by hand. The reader notices some faults only past them (a '>' missing
// at a line's end shows at the next line), so the place says so. Columns
// count from 1, as editors show them: a reader that stopped at a line's
// start, before its first character, points at that character.
const char kPlaceFormat[] = " (at or just before line %1, column %2)";
QString at(const QString& why, Place place) {
  return (why + QLatin1String(kPlaceFormat))
      .arg(place.line)
      .arg(std::max<qint64>(place.column, 1));
}

const char kMalformedXml[] = "malformed XML: ";

// The stream reader's reason, which may quote what it stopped at (a control
// character too), without its closing period: a position follows it.
QString readerError(const QXmlStreamReader& xml) {
  QString reason = xml.errorString();
  if (reason.endsWith(u'.')) reason.chop(1);
  return QLatin1String(kMalformedXml) + forLog(reason);
}

// The place of the first byte of `data` that is no text for a new `decoder`,
// or the first that ends a sequence that is none: the shortest start of the
// data that does not decode ends there.
Place placeOfUndecodable(QByteArrayView data, const QStringDecoder& decoder) {
  const auto decodes = [&](qsizetype n) {
    QStringDecoder fresh(decoder.name());
    const QString text = fresh.decode(data.first(n));  // decoded only when made a string
    return !fresh.hasError();
  };
  qsizetype good = 0, bad = data.size();  // the first `good` bytes decode, the first `bad` do not
  while (bad - good > 1) {
    const qsizetype mid = good + (bad - good) / 2;
    (decodes(mid) ? good : bad) = mid;
  }
  QStringDecoder fresh(decoder.name());
  const QString text = fresh.decode(data.first(good));
  Place place = after(text);
  ++place.column;
  return place;
}

// What a refusal, which is logged, quotes of the document.
QString quoted(QStringView text) { return QStringLiteral("\"%1\"").arg(forLog(text.toString())); }

// The text of the document: the encoding its byte-order mark or its first
// bytes show (UTF-16, UTF-32), else the one its declaration names, else
// UTF-8. Bytes that are no text in that encoding are refused, never read as
// replacement characters.
QString decode(const QByteArray& bytes, QString* text) {
  QByteArrayView data(bytes);
  std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data, u'<');
  QString name;
  if (!encoding || *encoding == QStringConverter::Utf8) {
    // NULs after a byte-wide text: a C string's end written with it.
    while (!data.isEmpty() && data.back() == '\0') data.chop(1);
  }
  Place declared;  // where the declaration ends
  if (!encoding) {
    QByteArrayView head = data;
    while (!head.isEmpty() && isXmlSpace(char16_t(head.front()))) head = head.sliced(1);
    const Place origin = after(QString::fromLatin1(data.first(data.size() - head.size())));
    QXmlStreamReader declaration(QByteArray::fromRawData(head.data(), head.size()));
    const bool read = declaration.readNext() == QXmlStreamReader::StartDocument;
    declared = readerPlace(declaration, origin);
    if (!read) return at(readerError(declaration), declared);  // it quotes the declaration
    name = declaration.documentEncoding().toString();
  }
  QStringDecoder decoder = encoding            ? QStringDecoder(*encoding)
                           : name.isEmpty()    ? QStringDecoder(QStringConverter::Utf8)
                                               : QStringDecoder(name.toLatin1().constData());
  if (!decoder.isValid())
    return at(malformed(QStringLiteral("an encoding it cannot read, %1").arg(forLog(name))), declared);
  *text = decoder.decode(data);
  if (decoder.hasError())
    return at(malformed(QStringLiteral("bytes that are no text in %1")
                            .arg(name.isEmpty() ? QString::fromLatin1(decoder.name()) : forLog(name))),
              placeOfUndecodable(data, decoder));
  // UTF-16 decodes a surrogate without its other half as it is, and the
  // reader would take it as '?'.
  const QStringView decoded(*text);
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    if (isSurrogatePair(decoded, i))
      ++i;
    else if (decoded[i].isSurrogate())
      return at(malformed(QStringLiteral("text holding %1").arg(whyNotXmlText(decoded.sliced(i, 1)))),
                placeOf(decoded, i));
  }
  return {};
}

// The XML stream reader of Qt 6.4 compares each attribute of an element with
// every earlier one, and each attribute a document type declares likewise:
// 40,000 attributes of one element take 4 s, and an 8 MiB file holds far
// more. So before it reads, a document is refused whose element carries more
// attributes than any list needs, or whose document type declares anything
// of its own (no property list does; that also leaves no entity to expand).
// Comments, CDATA sections and processing instructions end where XML says
// they end; a tag holds no '<', not even in a quoted value.
constexpr int kMaxAttributes = 64;

// `where`: the index of the '<' that opens what is refused.
QString whyNotShapedLikeAList(QStringView text, qsizetype* where) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  const auto skipPast = [&](QStringView close, qsizetype from) {
    const qsizetype at = text.indexOf(close, from);
    i = at < 0 ? n : at + close.size();
  };
  while ((i = text.indexOf(u'<', i)) >= 0) {
    *where = i;
    const QStringView at = text.sliced(i);
    if (at.startsWith(u"<!--")) {
      skipPast(u"-->", i + 4);
    } else if (at.startsWith(u"<![CDATA[")) {
      skipPast(u"]]>", i + 9);
    } else if (at.startsWith(u"<?")) {
      skipPast(u"?>", i + 2);
    } else if (at.startsWith(u"<!DOCTYPE")) {
      // Its literals are quoted; a '[' outside them opens declarations.
      for (i += 9; i < n && text[i] != u'>' && text[i] != u'<'; ++i) {
        if (text[i] == u'[') return malformed(QStringLiteral("a document type with declarations of its own"));
        if (text[i] == u'"' || text[i] == u'\'') {
          const qsizetype close = text.indexOf(text[i], i + 1);
          if (close < 0) return {};  // the reader refuses it
          i = close;
        }
      }
    } else if (at.startsWith(u"</") || at.startsWith(u"<!")) {
      i += 2;
    } else {
      // A start tag: one '=' for each attribute, outside its quoted values.
      int attributes = 0;
      for (++i; i < n && text[i] != u'>' && text[i] != u'<'; ++i) {
        if (text[i] == u'"' || text[i] == u'\'') {
          const qsizetype close = text.indexOf(text[i], i + 1);
          if (close < 0) return {};
          i = close;
        } else if (text[i] == u'=' && ++attributes > kMaxAttributes) {
          return malformed(QStringLiteral("an element with more than %1 attributes").arg(kMaxAttributes));
        }
      }
    }
  }
  return {};
}

// One pass of the stream reader with a stack of open containers, each
// counted as it opens: nothing it reads, in whatever form XML allows, is
// nested deeper than kMaxDepth. A dictionary's keys go straight into its map.
// Leniency kept from the files written so far: the <plist> element is
// optional, a key with no value before its dictionary closes is dropped, and
// a second key in a row is the first one's value.
class XmlReader {
 public:
  // `origin`: where `text` begins in the document.
  XmlReader(const QString& text, Place origin) : xml_(text), origin_(origin) { xml_.setNamespaceProcessing(false); }

  QString read(QVariant* out) {
    while (!xml_.atEnd()) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          if (const QString why = startElement(); !why.isEmpty()) return where(why);
          break;
        case QXmlStreamReader::EndElement:
          if (const QString why = endElement(); !why.isEmpty()) return where(why);
          break;
        case QXmlStreamReader::Characters:
          if (!xml_.isWhitespace())
            return where(malformed(QStringLiteral("text outside a value, %1").arg(quoted(xml_.text()))));
          break;
        case QXmlStreamReader::EntityReference:
          return where(unknownEntity());
        case QXmlStreamReader::Invalid:
          return where(xmlError());
        default:  // the declaration, the document type, comments, processing instructions
          break;
      }
    }
    if (xml_.hasError()) return where(xmlError());
    if (!root_.isValid()) return where(malformed(QStringLiteral("no value")));
    *out = std::move(root_);
    return {};
  }

 private:
  struct Open {
    bool dictionary;
    QVariantMap map;
    QVariantList list;
    QString key;
    bool hasKey = false;
  };

  // Where the reader stopped.
  QString where(const QString& why) const { return at(why, readerPlace(xml_, origin_)); }

  QString xmlError() const { return readerError(xml_); }

  QString unknownEntity() const {
    return malformed(QStringLiteral("an entity it does not know, &%1;").arg(forLog(xml_.name().toString())));
  }

  // Adds a finished value where it belongs.
  QString place(QVariant value) {
    if (open_.empty()) {
      if (root_.isValid()) return malformed(QStringLiteral("a second value at the top"));
      root_ = std::move(value);
      return {};
    }
    Open& o = open_.back();
    if (!o.dictionary) {
      o.list.append(std::move(value));
      return {};
    }
    if (!o.hasKey) return malformed(QStringLiteral("a value without a key"));
    o.map.insert(o.key, std::move(value));
    o.hasKey = false;
    return {};
  }

  QString startElement() {
    const QStringView tag = xml_.qualifiedName();
    if (tag == u"plist") {
      if (!open_.empty() || root_.isValid() || inPlist_) return malformed(QStringLiteral("a <plist> inside a value"));
      inPlist_ = true;
      return {};
    }
    if (tag == u"dict" || tag == u"array") {
      if (open_.size() >= size_t(kMaxDepth)) return nestedTooDeep();
      open_.push_back({tag == u"dict", {}, {}, {}, false});
      return {};
    }
    enum Scalar { Key, String, True, False, Integer, Real, Date, Data };
    static const std::pair<QStringView, Scalar> kScalars[] = {
        {u"key", Key},         {u"string", String}, {u"true", True}, {u"false", False},
        {u"integer", Integer}, {u"real", Real},     {u"date", Date}, {u"data", Data}};
    const auto known = std::find_if(std::begin(kScalars), std::end(kScalars), [&](const auto& s) { return s.first == tag; });
    if (known == std::end(kScalars))
      return malformed(QStringLiteral("an element it does not know, <%1>").arg(forLog(tag.toString())));
    const QStringView name = known->first;
    QString text;
    if (const QString why = elementText(name, &text); !why.isEmpty()) return why;
    QVariant value;
    switch (known->second) {
      case Key:
      case String:
        // What XML cannot carry never gets here (the decoding and the stream
        // reader refuse it), and parse's write check would refuse it too.
        if (known->second == Key && !open_.empty() && open_.back().dictionary && !open_.back().hasKey) {
          open_.back().key = std::move(text);
          open_.back().hasKey = true;
          return {};
        }
        value = std::move(text);
        break;
      case True:
      case False:
        if (!trimmedXmlSpace(text).isEmpty())
          return malformed(QStringLiteral("text inside <%1/>, %2").arg(name, quoted(text)));
        value = known->second == True;
        break;
      case Integer:
        value = integerFromText(text);
        if (!value.isValid())
          return malformed(QStringLiteral("an integer that is none from -2^63 to 2^64-1, %1").arg(quoted(text)));
        break;
      case Real: {
        const std::optional<double> real = realFromText(text);
        if (!real) return malformed(QStringLiteral("a real that is no number, %1").arg(quoted(text)));
        value = *real;
        break;
      }
      case Date:
        value = dateFromText(text);
        if (!value.toDateTime().isValid())
          return malformed(QStringLiteral("a date that is no YYYY-MM-DDThh:mm:ssZ of the years 1 to 9999, %1")
                               .arg(quoted(text)));
        break;
      case Data:
        value = data(text);
        if (!value.isValid()) return malformed(QStringLiteral("data that is no base64"));
        break;
    }
    return place(std::move(value));
  }

  QString endElement() {
    const QStringView tag = xml_.qualifiedName();
    if (tag == u"plist") {
      if (!root_.isValid()) return malformed(QStringLiteral("a <plist> without a value"));
      inPlist_ = false;
      return {};
    }
    // The reader pairs tags: this one closes the innermost container.
    Open done = std::move(open_.back());
    open_.pop_back();
    return place(done.dictionary ? QVariant(std::move(done.map)) : QVariant(std::move(done.list)));
  }

  // The text of the element just opened, up to its end: text and CDATA
  // sections joined, comments and processing instructions left out, no
  // element inside.
  QString elementText(QStringView name, QString* text) {
    for (;;) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::Characters:
          text->append(xml_.text());
          break;
        case QXmlStreamReader::EndElement:
          return {};
        case QXmlStreamReader::StartElement:
          return malformed(QStringLiteral("an element inside <%1>").arg(name));
        case QXmlStreamReader::EntityReference:
          return unknownEntity();
        case QXmlStreamReader::Invalid:
          return xmlError();
        default:
          break;
      }
    }
  }

  // Base64 as writers write it: groups of four characters, the last padded
  // with one or two '=' (none missing, none inside), XML white space
  // anywhere between.
  static QVariant data(const QString& text) {
    QByteArray base64;
    base64.reserve(text.size());
    for (const QChar c : text) {
      if (isXmlSpace(c.unicode())) continue;
      if (c.unicode() >= 0x80) return {};
      base64 += char(c.unicode());
    }
    if (base64.size() % 4 != 0) return {};
    // Strict decoding refuses '=' anywhere but in the last two places.
    auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return {};
    return std::move(decoded.decoded);
  }

  QXmlStreamReader xml_;
  Place origin_;
  std::vector<Open> open_;
  QVariant root_;
  bool inPlist_ = false;
};

// The XML a write makes: a tab a level, `<dict/>` and `<array/>` when empty,
// `&`, `<`, `>` and a carriage return escaped, data in base64 lines of at most
// 76 columns (indented at most 8 levels), reals to 17 digits, dates in whole
// seconds. Counting only (no `out`), it makes nothing.
class XmlWriter {
 public:
  XmlWriter(QByteArray* out, bool limit) : out_(out), limit_(limit) {}

  XmlWrite write(const QVariant& value) {
    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n");
    element(value, 0);
    put("</plist>\n");
    result_.size = size_;
    if (!result_.why.isEmpty() && out_) out_->clear();
    return result_;
  }

 private:
  bool stopped() const { return !result_.why.isEmpty(); }

  void stop(const QString& why) {
    if (!stopped()) result_.why = why;
  }

  // Counted first: past the limit nothing more is made.
  bool grow(qsizetype n) {
    if (stopped()) return false;
    size_ += n;
    if (limit_ && size_ > kMaxFileBytes) stop(largerThanALimit());
    return !stopped() && out_;
  }

  void put(const char* s, qsizetype n) {
    if (grow(n)) out_->append(s, n);
  }
  void put(const char* s) { put(s, qsizetype(std::strlen(s))); }
  void put(const QByteArray& s) { put(s.constData(), s.size()); }

  void indent(int depth) {
    if (grow(depth)) out_->append(depth, '\t');
  }

  void simple(const char* tag, const QByteArray& body, int depth) {
    indent(depth);
    put("<");
    put(tag);
    put(">");
    put(body);
    put("</");
    put(tag);
    put(">\n");
  }

  // The text of a string or key, its characters checked first.
  void text(const char* tag, const QString& s, int depth) {
    if (const QString why = whyNotXmlText(s); !why.isEmpty()) return stop(QStringLiteral("holding %1").arg(why));
    indent(depth);
    put("<");
    put(tag);
    put(">");
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
      const char16_t c = s[i].unicode();
      n += c == u'&' ? 5 : c == u'<' || c == u'>' ? 4 : c == u'\r' ? 5 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
      if (isSurrogatePair(s, i)) ++i, ++n;  // four bytes
    }
    if (grow(n)) {
      const QByteArray utf8 = s.toUtf8();
      const char* p = utf8.constData();
      const char* end = p + utf8.size();
      const char* run = p;
      for (; p < end; ++p) {
        const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '\r' ? "&#13;"
                                                                                                       : nullptr;
        if (!entity) continue;
        out_->append(run, p - run);
        out_->append(entity);
        run = p + 1;
      }
      out_->append(run, end - run);
    }
    put("</");
    put(tag);
    put(">\n");
  }

  void data(const QByteArray& bytes, int depth) {
    indent(depth);
    put("<data>\n");
    const int lineIndent = std::min(depth, 8);
    const qsizetype perLine = ((76 - lineIndent * 8) / 4) * 3;
    for (qsizetype at = 0; at < bytes.size() && !stopped(); at += perLine) {
      const qsizetype chunk = std::min(perLine, bytes.size() - at);
      indent(lineIndent);
      if (grow((chunk + 2) / 3 * 4 + 1)) {
        out_->append(QByteArray::fromRawData(bytes.constData() + at, chunk).toBase64());
        out_->append('\n');
      }
    }
    indent(depth);
    put("</data>\n");
  }

  // `depth`: the containers around `v`; a container past kMaxDepth of them
  // is refused before it is walked, so the walk goes no deeper.
  void element(const QVariant& v, int depth) {
    if (stopped()) return;
    switch (kindOf(v)) {
      case Kind::Bool:
        indent(depth);
        put(v.toBool() ? "<true/>\n" : "<false/>\n");
        return;
      case Kind::Number:
        if (isReal(v))
          simple("real", realText(v.toDouble()), depth);
        else
          simple("integer", integerText(v), depth);
        return;
      case Kind::String:
        text("string", v.toString(), depth);
        return;
      case Kind::Data:
        data(v.toByteArray(), depth);
        return;
      case Kind::Date: {
        const QDateTime when = v.toDateTime();
        if (!isDateInRange(when)) return stop(QStringLiteral("holding a date outside the years 1 to 9999"));
        if (out_)
          simple("date", dateText(when), depth);
        else
          grow(depth + 34);  // <date>YYYY-MM-DDThh:mm:ssZ</date>\n
        return;
      }
      case Kind::Array: {
        if (depth >= kMaxDepth) return stop(nestedTooDeep());
        const QVariantList list = v.toList();
        indent(depth);
        if (list.isEmpty()) return put("<array/>\n");
        put("<array>\n");
        for (const QVariant& item : list) element(item, depth + 1);
        indent(depth);
        put("</array>\n");
        return;
      }
      case Kind::Dictionary: {
        if (depth >= kMaxDepth) return stop(nestedTooDeep());
        const QVariantMap map = v.toMap();
        indent(depth);
        if (map.isEmpty()) return put("<dict/>\n");
        put("<dict>\n");
        for (auto it = map.cbegin(); it != map.cend() && !stopped(); ++it) {
          text("key", it.key(), depth + 1);
          element(it.value(), depth + 1);
        }
        indent(depth);
        put("</dict>\n");
        return;
      }
      case Kind::Invalid:
        break;
    }
    result_.notAList = true;
    stop(QStringLiteral("holding a value that is not a property-list value"));
  }

  QByteArray* out_;
  bool limit_;
  qint64 size_ = 0;
  XmlWrite result_;
};

}  // namespace

QString readXml(const QByteArray& bytes, QVariant* out) {
  QString text;
  if (const QString why = decode(bytes, &text); !why.isEmpty()) return why;
  // A blank line before the declaration, as hand-edited files have: XML
  // wants none, and nothing is read otherwise for it.
  qsizetype blank = 0;
  while (blank < text.size() && isXmlSpace(text[blank].unicode())) ++blank;
  const Place origin = after(QStringView(text).first(blank));
  if (blank > 0) text.remove(0, blank);
  qsizetype refused = 0;
  if (const QString why = whyNotShapedLikeAList(text, &refused); !why.isEmpty())
    return at(why, inDocument(placeOf(text, refused), origin));
  // The reader keeps a copy of its own: this one goes before the values grow.
  XmlReader reader(text, origin);
  text = QString();
  return reader.read(out);
}

XmlWrite writeXml(const QVariant& value, QByteArray* out, bool limit) { return XmlWriter(out, limit).write(value); }

}  // namespace tv::plist::detail

namespace tv::plist {

Refusal refusalOf(const QString& error) {
  Refusal r;
  r.what = error;
  // The place at() adds, taken off the end: its text, its numbers for %1 and %2.
  static const QRegularExpression place = [] {
    const QString format = QString::fromLatin1(detail::kPlaceFormat);
    const qsizetype line = format.indexOf(QLatin1String("%1")), column = format.indexOf(QLatin1String("%2"));
    return QRegularExpression(QRegularExpression::escape(format.left(line)) + QStringLiteral("(\\d+)") +
                              QRegularExpression::escape(format.mid(line + 2, column - line - 2)) +
                              QStringLiteral("(\\d+)") + QRegularExpression::escape(format.mid(column + 2)) + u'$');
  }();
  if (const QRegularExpressionMatch m = place.match(r.what); m.hasMatch()) {
    r.line = m.captured(1).toLongLong();
    r.column = m.captured(2).toLongLong();
    r.what.truncate(m.capturedStart());
  }
  for (const char* lead : {detail::kMalformedXml, detail::kMalformed})
    if (r.what.startsWith(QLatin1String(lead))) {
      r.what.remove(0, qsizetype(strlen(lead)));
      break;
    }
  return r;
}

}  // namespace tv::plist
