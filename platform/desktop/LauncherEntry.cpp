/*
 * Puts a dock entry on the session bus, where setQuicklist hands a menu to the exporter and
 * broadcasts the same URI and properties that Query returns to a dock asking later.
 */
#include "platform/desktop/LauncherEntry.h"

#include "platform/desktop/BusConnect.h"

#include <QDBusObjectPath>

#include "platform/status/DBusMenuExporter.h"

namespace tv {

LauncherEntry::LauncherEntry(const QString& desktopFile, QObject* parent)
    : QObject(parent), desktopFile_(desktopFile), connection_(tv::dbus::sessionBus()) {
  // Without a bus exporter_ stays null, so setQuicklist does nothing and properties() is empty.
  if (!connection_.isConnected()) return;
  registered_ = connection_.registerObject(QString::fromLatin1(Path), this,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
  exporter_ = new DBusMenuExporter(connection_, QString::fromLatin1(QuicklistPath), this);
}

LauncherEntry::~LauncherEntry() {
  // Left to ~QObject, this child would outlive connection_ and the other members.
  delete exporter_;
  if (registered_) connection_.unregisterObject(QString::fromLatin1(Path));
}

QVariantMap LauncherEntry::properties() const {
  QVariantMap out;
  if (exporter_ && exporter_->menu())
    out.insert(QStringLiteral("quicklist"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(QuicklistPath))));
  return out;
}

void LauncherEntry::setQuicklist(Menu* menu) {
  if (!exporter_) return;
  exporter_->setMenu(menu);
  emit Update(appUri(), properties());
}

QString LauncherEntry::Query(QVariantMap& properties) {
  properties = this->properties();
  return appUri();
}

}  // namespace tv
