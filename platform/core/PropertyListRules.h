#pragma once
// What every property-list format shares: the values a list may hold, how
// its scalars read and write as text, and the formats' readers and writer.
// Private to tv::plist.
#include "platform/core/PropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace tv::plist::detail {

QString nestedTooDeep();  // why a value nested past kMaxDepth is refused
QString largerThanALimit();

// XML's white space: space, tab, line feed, carriage return. Scalars read
// over their whole text with it around, and no other.
constexpr bool isXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
QStringView trimmedXmlSpace(QStringView text);

// A surrogate pair starts at `i`: a high surrogate, then a low one. Any
// other surrogate stands alone, which no text holds.
constexpr bool isSurrogatePair(QStringView s, qsizetype i) {
  return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate();
}

// Text: every character XML 1.0 can carry (tab, line feed, carriage return,
// U+0020 to U+D7FF, U+E000 to U+FFFD, and U+10000 on as a surrogate pair).
// A string holding any other cannot be written, so no reader takes one:
// nothing is read that a write could not keep, and no two strings that
// differ read as one. Empty when `s` is such text; otherwise the first
// character that is not ("U+0001, which XML cannot carry").
QString whyNotXmlText(QStringView s);

// Integers are -2^63 to 2^64-1: qint64, and quint64 from 2^63 on.
bool isUnsignedInteger(const QVariant& v);  // of an unsigned type
// -1: a < b, 0: equal, 1: a > b, for two integers of any of the kinds.
int compareIntegers(const QVariant& a, const QVariant& b);
// From sign and magnitude; invalid past the range.
QVariant integer(bool negative, quint64 magnitude);
// Decimal (leading zeros too) or 0x hexadecimal, a sign before either, XML
// white space around: the whole text, else invalid.
QVariant integerFromText(QStringView text);
QByteArray integerText(const QVariant& v);

// Reals as the C locale's strtod reads them, the whole text (white space
// around); nothing for an empty text or junk.
std::optional<double> realFromText(QStringView text);
// Enough digits to read back the same double; -0.0, nan, +infinity too.
QByteArray realText(double d);

// Dates: UTC, in milliseconds, in the years 1 to 9999 (what the XML form
// writes in four digits). Invalid outside them.
QDateTime dateFromReferenceSeconds(double secondsSince2001);  // to the nearest millisecond
QDateTime dateFromText(QStringView text);                     // YYYY-MM-DDThh:mm:ssZ, nothing else
bool isDateInRange(const QDateTime& d);
QByteArray dateText(const QDateTime& d);  // the second it falls in

// The formats. Each reader answers empty and sets `out`, or why it refused.
QString readXml(const QByteArray& bytes, QVariant* out);
QString readBinary(const QByteArray& bytes, QVariant* out);

// The XML a write makes of `value`, or (with `out` null) only whether it
// can be made and how large it is, without making it. Stops at the first
// reason it cannot: a value that is no property-list value (`notAList`), a
// character XML cannot carry, a date outside the years, nesting past
// kMaxDepth, or (when `limit`) more than kMaxFileBytes.
struct XmlWrite {
  QString why;  // empty: written; else how the list would be ("nested deeper than 256 levels")
  bool notAList = false;
  qint64 size = 0;
};
XmlWrite writeXml(const QVariant& value, QByteArray* out, bool limit);

}  // namespace tv::plist::detail
