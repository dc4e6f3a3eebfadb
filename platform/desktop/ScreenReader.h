#pragma once
// Whether a screen reader runs. AT-SPI publishes it as the property
// ScreenReaderEnabled of org.a11y.Status on the session bus (service
// org.a11y.Bus); it is asked asynchronously and kept, and a change the bus
// announces updates the kept answer, so asking never waits on the bus.
#include <QObject>
#include <atomic>

class QDBusMessage;

namespace tv {

namespace dbus {
class NameOwner;
}

class ScreenReader : public QObject {
  Q_OBJECT
 public:
  static ScreenReader& shared();

  // The kept answer; false until the first one arrives. Any thread. The first
  // call starts asking and listening.
  bool isEnabled();
  // Asks the bus again; enabledChanged follows when the answer differs.
  void refresh();

 signals:
  // On the main thread, when the kept answer changes.
  void enabledChanged(bool enabled);

 private:
  ScreenReader();
  void start();
  void setEnabled(bool enabled);
 private slots:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                         const QDBusMessage& message);

 private:
  std::atomic<bool> enabled_{false};
  std::atomic<bool> started_{false};
  dbus::NameOwner* bus_ = nullptr;  // who owns the accessibility bus's name
};

}  // namespace tv
