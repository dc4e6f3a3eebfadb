#pragma once
// UDisks2 as the project's python3-dbusmock template fakes it
// (tests/fixtures/dbusmock/udisks2.py), on the private bus that main() starts
// (its system-bus address points there). Alive while the object is. The fake
// records every Unmount, PowerOff, Eject and Delete as "METHOD OBJECT-PATH".
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tvtest {

class FakeUDisks {
 public:
  static constexpr const char* kRoot = "/org/freedesktop/UDisks2";

  FakeUDisks();
  ~FakeUDisks();
  FakeUDisks(const FakeUDisks&) = delete;
  FakeUDisks& operator=(const FakeUDisks&) = delete;

  bool ok() const { return ok_; }
  // Ends the fake now; the bus has dropped its name on return.
  void stop();
  static QString blockPath(const QString& name) { return QStringLiteral("%1/block_devices/%2").arg(kRoot, name); }
  static QString drivePath(const QString& name) { return QStringLiteral("%1/drives/%2").arg(kRoot, name); }

  bool addDrive(const QString& name, bool canPowerOff, bool ejectable);
  // props: "Drive", "Table" (object paths as strings), "Loop" (bool), "MountPoints" (strings).
  bool addBlock(const QString& name, const QVariantMap& props);
  bool setMountPoints(const QString& blockName, const QStringList& points);
  // From now on `method` fails with the D-Bus error `name`; an empty name mends it.
  bool setError(const QString& method, const QString& name, const QString& message = {});
  QStringList calls();
  bool clearCalls();

 private:
  QVariant call(const QString& method, const QVariantList& args);
  QProcess process_;
  bool ok_ = false;
};

}  // namespace tvtest
