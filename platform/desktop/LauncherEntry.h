#pragma once
// The application's entry in a dock or task manager, where Linux docks look
// for one: a com.canonical.Unity.LauncherEntry object on the session bus
// (read by KDE Plasma's task manager, the Ubuntu Dock and Plank) whose
// "quicklist" property names a com.canonical.dbusmenu menu, the entry's menu.
// Docks listen for its Update signal and may ask Query.
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "platform/menu/Menu.h"

namespace tv {

class DBusMenuExporter;

class LauncherEntry : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.Unity.LauncherEntry")
 public:
  static constexpr const char* Path = "/com/canonical/unity/launcherentry/tallyvane";
  static constexpr const char* QuicklistPath = "/com/canonical/unity/launcherentry/tallyvane/quicklist";

  // `desktopFile` names the application's desktop entry ("tallyvane.desktop").
  explicit LauncherEntry(const QString& desktopFile, QObject* parent = nullptr);
  ~LauncherEntry() override;

  bool isRegistered() const { return registered_; }
  // "application://" and the desktop entry's name: how docks match the entry.
  QString appUri() const { return QStringLiteral("application://") + desktopFile_; }
  QVariantMap properties() const;

  // The quick list (not owned); its changes reach the docks by themselves.
  void setQuicklist(Menu* menu);
  DBusMenuExporter* quicklistExporter() const { return exporter_; }

 public slots:
  // The entry's properties, for a dock that starts after us.
  QString Query(QVariantMap& properties);

 signals:
  void Update(const QString& appUri, const QVariantMap& properties);

 private:
  QString desktopFile_;
  QDBusConnection connection_;
  DBusMenuExporter* exporter_ = nullptr;
  bool registered_ = false;
};

}  // namespace tv
