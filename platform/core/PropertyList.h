#pragma once
// Property-list values as Qt values, and property-list files.
//
// dictionary = QVariantMap, array = QVariantList, bool, qint64, double, QString,
// QByteArray (data), QDateTime (date). A bool is never a number; an integer and a
// real are both numbers and compare by value.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tv::plist {

enum class Kind { Invalid, Bool, Number, String, Data, Date, Array, Dictionary };

Kind kindOf(const QVariant& value);
bool isPropertyList(const QVariant& value);  // deep check

// Deep, type-strict equality: bool vs number differ, 1 and 1.0 are equal.
bool equal(const QVariant& a, const QVariant& b);

// Parses XML or binary property-list bytes. Invalid QVariant and an error text
// on failure.
QVariant parse(const QByteArray& bytes, QString* error = nullptr);
QByteArray toXml(const QVariant& value, bool* ok = nullptr);

enum class ReadStatus { Ok, Missing, Unreadable, Malformed };
struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  QVariant value;
  QString error;
};
ReadResult readFile(const QString& path);
// Writes an XML property list to a temporary file that then replaces `path`.
bool writeFile(const QString& path, const QVariant& value, QString* error = nullptr);

}  // namespace tv::plist
