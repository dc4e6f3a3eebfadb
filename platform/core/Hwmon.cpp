/*
 * Lists the hardware monitor folders under a given sysfs root, finds the numbered inputs of one
 * kind in each, and reads their files as text or whole numbers. hasFanReading runs that chain and
 * stops at the first fan file that gives a number, so a speed of 0 counts too.
 */
#include "platform/core/Hwmon.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace tv::hwmon {

QStringList chipFolders(const QString& sysRoot) {
  return QDir(sysRoot + QStringLiteral("/class/hwmon"))
      .entryList({QStringLiteral("hwmon*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QList<int> inputs(const QDir& chip, const QString& kind) {
  const QRegularExpression re(QStringLiteral("^%1(\\d+)_input$").arg(kind));
  QList<int> out;
  for (const QString& name : chip.entryList(QDir::Files | QDir::System)) {
    const auto m = re.match(name);
    if (m.hasMatch()) out << m.captured(1).toInt();
  }
  // By name fan10_input comes before fan2_input; sorted as numbers, 2 comes before 10.
  std::sort(out.begin(), out.end());
  return out;
}

QString readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.read(256)).trimmed();
}

bool readNumber(const QString& path, qint64* out) {
  const QString text = readText(path);
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  // On failure *out keeps its old value; a null out just asks whether the file holds a number.
  if (ok && out) *out = v;
  return ok;
}

bool hasFanReading(const QString& sysRoot) {
  const QDir root(sysRoot + QStringLiteral("/class/hwmon"));
  for (const QString& folder : chipFolders(sysRoot)) {
    const QDir chip(root.filePath(folder));
    for (int n : inputs(chip, QStringLiteral("fan")))
      if (readNumber(chip.filePath(QStringLiteral("fan%1_input").arg(n)), nullptr)) return true;
  }
  return false;
}

}  // namespace tv::hwmon
