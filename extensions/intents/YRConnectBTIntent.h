#pragma once
// The intent to connect a Bluetooth device by name, and its response.
#include "platform/desktop/Intents.h"

#include <QString>

class YRConnectBTIntent : public tv::Intent {
  Q_OBJECT
  Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName)
 public:
  YRConnectBTIntent() = default;
  // Null when the intent names no device.
  QString deviceName() const { return deviceName_; }
  void setDeviceName(const QString& name) { deviceName_ = name; }

 private:
  QString deviceName_;
};

class YRConnectBTIntentResponse : public tv::IntentResponse {
  Q_OBJECT
 public:
  YRConnectBTIntentResponse() = default;
};
