// What screen readers say: every "Access…" key the code asks a strings table
// for has its text there, so no raw key is ever read out.
#include "platform/bundle/StringsFile.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString kSource = QStringLiteral(TV_SOURCE_DIR);

// The table a key asked for at `line` of `file` (relative to the source)
// comes from: a module's or widget's own, unless the line asks the main
// bundle; the application's otherwise.
QString tableFor(const QString& file, const QString& line) {
  static const QRegularExpression own(QStringLiteral("^(modules|widgets)/([^/]+)/"));
  const QRegularExpressionMatch m = own.match(file);
  if (m.hasMatch() && !line.contains(QLatin1String("mainBundleLocalizedString")))
    return QStringLiteral("%1/%2/resources/en.lproj/Localizable.strings").arg(m.captured(1), m.captured(2));
  return QStringLiteral("app/resources/en.lproj/Localizable.strings");
}

TEST(AccessLabels, EveryKeyTheCodeAsksForHasItsText) {
  static const QRegularExpression key(QStringLiteral("\"(Access[A-Z][A-Za-z0-9]*)\""));
  QHash<QString, tv::strings::Table> tables;
  int asked = 0;
  const char* const folders[] = {"app", "common", "platform", "modules", "widgets", "widgetcommon", "extensions", "tools"};
  for (const char* folder : folders) {
    QDirIterator it(kSource + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      const QString relative = path.mid(kSource.size() + 1);
      int number = 0;
      while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        ++number;
        for (const QRegularExpressionMatch& m : key.globalMatch(line)) {
          const QString table = tableFor(relative, line);
          if (!tables.contains(table)) tables.insert(table, tv::strings::readFile(kSource + u'/' + table));
          ++asked;
          EXPECT_FALSE(tables.value(table).entries.value(m.captured(1)).trimmed().isEmpty())
              << m.captured(1).toStdString() << " (" << relative.toStdString() << ':' << number << ") in "
              << table.toStdString();
        }
      }
    }
  }
  // The scan found the code's keys at all.
  EXPECT_GT(asked, 20);
}

}  // namespace
