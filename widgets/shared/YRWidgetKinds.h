#pragma once
// The kinds, families, display names and descriptions of every widget
// extension: kinds are "com.brantholm.vkm." plus a short module name (".circle"
// for the circle widget), names "VKM " plus the module word, descriptions
// "Tally Vane " plus the module word plus " module.".
#include "platform/widgetkit/WidgetKit.h"

#include <QList>
#include <QString>
#include <vector>

struct YRWidgetKinds {
  QString extension;  // the module word ("Memory")
  QString regularKind;
  QList<tv::WidgetFamily> regularFamilies;
  QString circleKind;  // empty: no circle widget
  QList<tv::WidgetFamily> circleFamilies;
  QString displayName;
  QString description;
  QString circleDescription;
  // The regular widget's content sits on the widget background (the network
  // widget's containers paint their own).
  bool regularBackground = true;
};

// Bluetooth, battery, temperature, disk, network, CPU, memory.
const std::vector<YRWidgetKinds>& YRWidgetKindsTable();
// The row of a module word ("Memory"); null for another word.
const YRWidgetKinds* YRWidgetKindsFor(const QString& extension);
