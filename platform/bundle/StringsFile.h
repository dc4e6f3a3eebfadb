#pragma once
// Localisation tables in the Apple ".strings" format: `"key" = "value";` entries
// with C comments, backslash escapes (\n, \t, \", \\, \Uxxxx, octal), unquoted
// keys and values made of letters, digits and _ . $ : / -, and `"key";` for a
// value equal to its key. UTF-8, or UTF-16 of either byte order with a
// byte-order mark. A table stored as a property list (a dictionary of
// strings), binary or XML in any encoding the property-list reader takes, is
// read as one.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace tv::strings {

struct Table {
  QHash<QString, QString> entries;
  bool ok = true;  // false when the text was malformed; `entries` holds what came before
  QString error;
};

Table parse(const QByteArray& bytes);
Table readFile(const QString& path);

}  // namespace tv::strings
