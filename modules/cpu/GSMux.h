#pragma once
// The graphics-switching driver: one process-wide connection to its user
// client through the graphics-control port. Every query answers NO and every
// change does nothing while the connection is closed.
#include <QtGlobal>

class GSMux {
 public:
  enum Mode { ModeIntegrated = 0, ModeDiscrete = 1, ModeDynamic = 2 };

  static bool switcherOpen();
  static void switcherClose();
  // Forcing a card (0 or 1) waits a second for the driver: never call it on
  // the main thread. YES when a connection exists (also for an unknown mode,
  // which does nothing).
  static bool setMode(int mode);
  static bool isUsingIntegratedGPU();
  static bool isUsingDiscreteGPU();
  static bool isUsingDynamicSwitching();
  static bool isUsingOldStyleSwitchPolicy();
  static bool isOnIntegratedOnlyMode();
  static bool isOnDiscreteOnlyMode();

  static bool isOpen();

 private:
  static bool setFeature(quint64 feature, quint64 value);
  static bool getFeature(quint64 feature, quint64* value);
};
