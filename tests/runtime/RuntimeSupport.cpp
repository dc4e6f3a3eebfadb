#include "tests/runtime/RuntimeSupport.h"

#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace rt {

QString buildDir() { return tvtest::buildDir(); }

QString demoBundlePath() {
  return buildDir() + QStringLiteral("/testbundles/vkmDemo.vkmbundle3");
}

QString unlinkableLibraryPath() { return buildDir() + QStringLiteral("/tests/runtime-fixtures/unlinkable"); }

QString moduleHostPath() { return buildDir() + QStringLiteral("/bin/tvmodulehost"); }

QString copyDemoBundle(const QString& dir, const QString& name, const QVariantMap& info) {
  const QString source = demoBundlePath();
  const QString target = dir + u'/' + name + QStringLiteral(".vkmbundle3");
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString dest = target + file.mid(source.size());
    QDir().mkpath(QFileInfo(dest).absolutePath());
    QFile::copy(file, dest);
  }
  const QString plist = target + QStringLiteral("/Contents/Info.plist");
  QVariantMap map = tv::plist::readFile(plist).value.toMap();
  for (auto i = info.cbegin(); i != info.cend(); ++i) {
    if (i.value().isValid())
      map.insert(i.key(), i.value());
    else
      map.remove(i.key());
  }
  tv::plist::writeFile(plist, map);
  return target;
}

}  // namespace rt
