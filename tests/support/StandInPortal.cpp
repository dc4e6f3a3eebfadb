/*
 * Puts an object with a Read slot on the bus through BusService and keeps the scheme it answers in
 * an atomic. setScheme stores a new value and, if asked, sends the change signal over the
 * service's own connection.
 */
#include "tests/support/StandInPortal.h"

#include "tests/support/BusService.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <atomic>

namespace tvtest {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
}  // namespace

class StandInPortal::Settings : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  std::atomic<uint> scheme{0};
 public slots:
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    // The inner variant holds the number and the outer one holds that variant; SettingChanged
    // carries a single layer.
    if (nameSpace == kNamespace && key == kKey) return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme.load())));
    return QDBusVariant(QVariant());
  }
};

StandInPortal::StandInPortal(uint scheme) : settings_(new Settings) {
  // Set before the service exists, so the first Read already answers it.
  settings_->scheme = scheme;
  service_ = std::make_unique<BusService>(settings_, QStringLiteral("org.freedesktop.portal.Desktop"), kPath);
}

StandInPortal::~StandInPortal() = default;

bool StandInPortal::ok() const { return service_->ok(); }

void StandInPortal::setScheme(uint scheme, bool announce) {
  // Stored before the signal goes out, so a client that reads on hearing it gets the new value.
  settings_->scheme = scheme;
  if (!announce) return;
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
  signal << kNamespace << kKey << QVariant::fromValue(QDBusVariant(scheme));
  service_->connection().send(signal);
}

}  // namespace tvtest

#include "StandInPortal.moc"
