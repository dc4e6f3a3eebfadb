#pragma once
// The graphics cards' names and the relay of display-reconfiguration events:
// after a display's mode was set, the registered delegate hears which card is
// active (GPUDidChangeTo:, 0 integrated, 1 discrete), 0.5 seconds later, from
// the serial queue "com.brantholm.tallyvane.GPUChangeNotificationQueue".
// The names are read once per port.
#include <QObject>
#include <QString>
#include <QStringList>

namespace tv {
class SerialQueue;
}

class GSGPU {
 public:
  static QStringList getGPUNames();
  static QString integratedGPUName();
  static QString discreteGPUName();
  static bool isLegacyMachine();
  static bool is2010MacBookPro();

  // The delegate answers GPUDidChangeTo: (called by name).
  static void registerForGPUChangeNotifications(QObject* delegate);
  static void unRegisterForGPUChangeNotifications();
  static bool isRegistered();
  // The serial graphics queue while registered, else null.
  static tv::SerialQueue* queue();

  // What the display-reconfiguration callback does (the port calls it).
  static void displayReconfigured(quint32 display, quint32 flags);
};
