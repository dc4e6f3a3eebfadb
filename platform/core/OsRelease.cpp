/*
 * Reads the fields of an os-release text and picks the system's name from them. parse goes line by
 * line, drops what is not KEY=value, and has unquote undo the shell quoting; name feeds it the
 * first of two files that opens, and does not try the second when that one lacks a NAME.
 */
#include "platform/core/OsRelease.h"

#include <QFile>
#include <QList>

namespace tv::osrelease {
namespace {

// A value as the shell would read it: quoted parts lose their quotes, a
// backslash in double quotes or outside quotes keeps the next character.
QString unquote(const QByteArray& raw) {
  QByteArray out;
  out.reserve(raw.size());
  // The quote now open, or 0 outside quotes. 'it'\''s' closes, takes the escaped quote, opens
  // again and gives it's.
  char quote = 0;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw.at(i);
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else out.append(c);
    } else if (c == '\\' && i + 1 < raw.size()) {
      // Inside single quotes a backslash is plain text, so that case is tested first.
      out.append(raw.at(++i));
    } else if (quote == '"') {
      if (c == '"') quote = 0;
      else out.append(c);
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else {
      out.append(c);
    }
  }
  return QString::fromUtf8(out);
}

bool isKey(const QByteArray& key) {
  if (key.isEmpty()) return false;
  for (const char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

QHash<QString, QString> parse(const QByteArray& text) {
  QHash<QString, QString> fields;
  const QList<QByteArray> lines = text.split('\n');
  for (const QByteArray& line : lines) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
    const qsizetype eq = trimmed.indexOf('=');
    // Covers no = at all (-1) and an empty key (0).
    if (eq <= 0) continue;
    const QByteArray key = trimmed.left(eq);
    if (!isKey(key)) continue;
    // A key given twice keeps its last value; further = signs stay in the value.
    fields.insert(QString::fromLatin1(key), unquote(trimmed.mid(eq + 1)));
  }
  return fields;
}

QString name(const QString& root) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(root + QLatin1String(path));
    // A small file; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QHash<QString, QString> fields = parse(file.read(64 * 1024));
    const QString value = fields.value(QStringLiteral("NAME")).trimmed();
    return value.isEmpty() ? QStringLiteral("Linux") : value;
  }
  return QString();
}

}  // namespace tv::osrelease
