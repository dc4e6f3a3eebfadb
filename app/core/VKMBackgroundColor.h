#pragma once
// The palette of the five window background colours and their accessible names.
#include <QColor>
#include <QString>

class VKMBackgroundColor {
 public:
  // The colour of a palette index; an invalid colour (none) outside 0...4.
  static QColor backgroundColor(qint64 index);
  // The localised accessible name of the index's colour; a null string outside 0...4.
  static QString accessibilityColorLabel(qint64 index);
};
