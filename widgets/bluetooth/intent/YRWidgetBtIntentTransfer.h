#pragma once
// `btIntentList` in the group suite: the devices of the Bluetooth widget's last
// refresh as compact UTF-8 JSON in a data value, [{"identifier": ..., "display":
// ...}, ...], a member left out when its value is absent. The widget model
// writes it on every refresh; the device-selection command reads it.
#include "widgets/bluetooth/intent/YRWidgetBtIntentData.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <optional>

namespace tv {
class UserDefaults;
}

class YRWidgetBtIntentTransfer {
 public:
  static inline const QString kKey = QStringLiteral("btIntentList");

  // Stores the list under the key, at once; nothing is stored when it cannot
  // be encoded, so the previous value stays.
  static void saveDevices(const QList<YRWidgetBtIntentData>& devices);
  // The stored list; empty when missing, not data, or not an array of objects
  // whose two members are optional strings.
  static QList<YRWidgetBtIntentData> loadDevices();

  // The JSON text, or nothing when a value cannot be encoded.
  static std::optional<QByteArray> encode(const QList<YRWidgetBtIntentData>& devices);
  static QList<YRWidgetBtIntentData> decode(const QVariant& stored);

  // The group suite; the process's standard defaults where the group's
  // container cannot be made.
  static tv::UserDefaults store();
};
