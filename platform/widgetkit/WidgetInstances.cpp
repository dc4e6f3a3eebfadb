/*
 * Stores one intent per widget kind and instance as a property list, and holds the name of the
 * instance the process shows. Loading, storing and removing first get their path from filePath and
 * give up when it is empty, so an invalid name never reaches the disk. The current name sits apart
 * behind a mutex: the store does not consult it, and callers pass the instance themselves.
 */
#include "platform/widgetkit/WidgetInstances.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace tv {
namespace {

const QString kClassKey = QStringLiteral("IntentClassName");
const QString kParametersKey = QStringLiteral("Parameters");

QMutex& instanceMutex() {
  static QMutex m;
  return m;
}
// Hands out a reference to the shared string, so instanceMutex must be held for as long as it is
// used.
QString& instanceName() {
  static QString name = kDefaultWidgetInstance;
  return name;
}

}  // namespace

QString currentWidgetInstance() {
  QMutexLocker lock(&instanceMutex());
  return instanceName();
}

void setCurrentWidgetInstance(const QString& name) {
  QMutexLocker lock(&instanceMutex());
  instanceName() = name;
}

bool isValidWidgetInstanceName(const QString& name) {
  // Without the leading dot rule a kind of ".." would pass the character check below and lead out
  // of the Widgets folder.
  if (name.isEmpty() || name.size() > 200 || name.startsWith(u'.')) return false;
  // isLetterOrNumber accepts letters beyond ASCII; the bound of 128 shuts them out, so "é" fails.
  for (QChar c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_') return false;
  return true;
}

QString WidgetInstanceStore::filePath(const QString& kind, const QString& instance) const {
  if (!isValidWidgetInstanceName(kind) || !isValidWidgetInstanceName(instance)) return {};
  return paths::groupContainer(groupId_) + QStringLiteral("/Widgets/") + kind + u'/' + instance +
         QStringLiteral(".plist");
}

std::optional<IntentValue> WidgetInstanceStore::load(const QString& kind, const QString& instance) const {
  const QString path = filePath(kind, instance);
  if (path.isEmpty()) return std::nullopt;
  const plist::ReadResult read = plist::readFile(path);
  if (plist::kindOf(read.value) != plist::Kind::Dictionary) return std::nullopt;
  const QVariantMap map = read.value.toMap();
  const QVariant name = map.value(kClassKey);
  const QVariant parameters = map.value(kParametersKey);
  if (plist::kindOf(name) != plist::Kind::String) return std::nullopt;
  // A missing parameters key is accepted and yields an empty map; a value of another type rejects
  // the whole file.
  if (parameters.isValid() && plist::kindOf(parameters) != plist::Kind::Dictionary) return std::nullopt;
  return IntentValue{name.toString(), parameters.toMap()};
}

bool WidgetInstanceStore::store(const QString& kind, const QString& instance, const IntentValue& intent,
                                QString* error) const {
  const QString path = filePath(kind, instance);
  if (path.isEmpty()) {
    if (error) *error = QStringLiteral("not a valid widget kind or instance name");
    return false;
  }
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error) *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
    return false;
  }
  return plist::writeFile(path, QVariantMap{{kClassKey, intent.className}, {kParametersKey, intent.parameters}},
                          error);
}

bool WidgetInstanceStore::remove(const QString& kind, const QString& instance) const {
  const QString path = filePath(kind, instance);
  if (path.isEmpty()) return false;
  // A file already gone counts as removed, so a second call also returns true.
  return !QFileInfo::exists(path) || QFile::remove(path);
}

}  // namespace tv
