#pragma once
// The per-module settings store: one dictionary per module id in the group suite.
// Every real change is announced to the other processes of the group at once and
// followed, 5 seconds later, by a widget-reload request.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class VKMPreferencesForModules : public QObject {
  Q_OBJECT
 public:
  static VKMPreferencesForModules* standardUserDefaults();

  Q_INVOKABLE QVariant objectForKey(const QString& key, const QString& bundleIdentifier) const;
  void removeObjectForKey(const QString& key, const QString& bundleIdentifier);
  // How long after an announced change the widget-reload request follows.
  static constexpr double kReloadDelaySeconds = 5.0;
  // Called on the main queue once the store has decided about one write:
  // whether it announced it and scheduled the widget reload.
  using Decided = std::function<void(bool reloadScheduled)>;
  // `value` must be valid.
  // False when the suite could not be written: nothing is announced, and
  // `decided` is never called (a store that holds changes keeps it in use).
  // A value the file holds already, stored just so, is not written again (so
  // a full disk does not fail it); it is announced or not as any write.
  bool setObject(const QVariant& value, const QString& key, const QString& bundleIdentifier, Decided decided = {});
  // Whether a stored value changed. Numbers, data, arrays and dictionaries compare
  // by content; strings and dates never compare equal, so each write of one is
  // announced; a bool and a number are different kinds, and so are an integer
  // and a real (1.0 over 1 is written as a real, and announced).
  static bool isBefore(const QVariant& before, const QVariant& after);
  void notifyChangesExternally();

 private:
  VKMPreferencesForModules() = default;
};

class BSWidget {
 public:
  static void reloadBSWidget();
  static void reloadBSWidget(const QString& kind);
};

namespace vkm {
inline const QString kWidgetSettingsDidChange = QStringLiteral("YRWidgetSettingsDidChange");
inline const QString kWidgetCenterToReload = QStringLiteral("YRWIDGETCENTERTORELOAD");
}  // namespace vkm
