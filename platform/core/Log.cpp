/*
 * Writes log lines and turns outside text into a form that fits on one of them; forLog cuts its
 * input first and then passes the rest through asOneLine.
 */
#include "platform/core/Log.h"

#include <QDebug>

#include <cstring>

namespace tv {
void log(const QString& line) { qInfo().noquote() << line; }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString asOneLine(QStringView input) {
  QString out;
  out.reserve(input.size() + 16);
  for (const QChar ch : input) {
    // U+2028 and U+2029 separate lines too; the width 2 is a minimum, so they come out with four
    // digits, as \x2028.
    const char16_t c = ch.unicode();
    if (c == u'\n') out += QLatin1String("\\n");
    else if (c == u'\r') out += QLatin1String("\\r");
    else if (c == u'\t') out += QLatin1String("\\t");
    else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029)
      out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else out += ch;
  }
  return out;
}

QString forLog(const QString& input) {
  qsizetype keep = std::min(input.size(), kMaxLoggedInput);
  // Never half a surrogate pair.
  if (keep < input.size() && keep > 0 && input.at(keep - 1).isHighSurrogate()) --keep;
  // Cut before escaping, so the limit counts input characters: 200 line breaks give 400 characters
  // of output.
  QString out = asOneLine(QStringView(input).left(keep));
  if (keep < input.size()) out += QStringLiteral("… (%1 characters)").arg(input.size());
  return out;
}
}  // namespace tv
