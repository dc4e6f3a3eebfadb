#pragma once
// The group suite that holds every setting, and the host's helpers for its
// global keys.
#include "platform/core/UserDefaults.h"

#include <QString>
#include <QVariant>

class VKMUserDefaults {
 public:
  // A new handle on the group suite; all handles see the same values.
  static tv::UserDefaults appUserDefaults();
  static QVariant getValueFromThePrefDico(const QString& key);
  static void updateThePrefDico(qint64 value, const QString& key);
  static void updateThePrefDicoWithInteger(qint64 value, const QString& key);
  static void updateThePrefDicoWithDouble(double value, const QString& key);
  static void updateThePrefDicoWithObject(const QVariant& object, const QString& key);
  static void updateThePrefArrayWithObject(const QVariant& object, const QString& key);
  // Moves the settings of versions before the group suite into it, once.
  static void transferLocalToGroupPreferencesIfNeeded();
  static bool urlPathToPreferencesGroup();
  // The suite's backing file, derived from the sandbox's Application Support
  // folder five levels up; empty when there is none.
  static QString preferencesGroupFilePath();
};
