#pragma once
// The intent to disconnect a Bluetooth device by name, and its response.
#include "platform/desktop/Intents.h"

#include <QString>

class YRDisconnectBTIntent : public tv::Intent {
  Q_OBJECT
  Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName)
 public:
  YRDisconnectBTIntent() = default;
  // Null when the intent names no device.
  QString deviceName() const { return deviceName_; }
  void setDeviceName(const QString& name) { deviceName_ = name; }

 private:
  QString deviceName_;
};

class YRDisconnectBTIntentResponse : public tv::IntentResponse {
  Q_OBJECT
 public:
  YRDisconnectBTIntentResponse() = default;
};
