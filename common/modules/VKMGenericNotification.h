#pragma once
// The base of a module's notification object; each module names its subclass.
#include <QObject>

class VKMGenericNotification : public QObject {
  Q_OBJECT
 public:
  VKMGenericNotification() = default;
};
