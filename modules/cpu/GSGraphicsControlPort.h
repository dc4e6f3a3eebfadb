#pragma once
// What graphics switching needs of the machine: the graphics-switching
// driver's user client (scalar method calls on a connection), the property
// dictionaries of the PCI display devices and display-reconfiguration events.
// The process uses one port; tests install a recording one.
#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>

class GSGraphicsControlPort {
 public:
  // A display changed; `flags` carries 8 when its mode was set.
  using ReconfigurationCallback = std::function<void(quint32 display, quint32 flags)>;
  static constexpr quint32 kSetModeFlag = 8;

  virtual ~GSGraphicsControlPort();

  // Finds the switching driver's service and opens a connection of type 0 to
  // it; 0 when there is no such service or it cannot be opened.
  virtual quint32 openConnection() = 0;
  virtual void closeConnection(quint32 connection) = 0;
  // One scalar method call; false when the call failed. `output` may be null.
  virtual bool callScalarMethod(quint32 connection, quint32 selector, const QList<quint64>& input,
                                quint64* output) = 0;
  // Properties of the PCI devices ("IOName", "model" as data, ...), in the
  // registry's order.
  virtual QList<QVariantMap> pciDevices() = 0;
  // Installs the display-reconfiguration callback (an empty one removes it).
  virtual void setReconfigurationCallback(ReconfigurationCallback callback) = 0;
  // The driver needs a moment after a switching policy change; the caller is
  // never the main thread.
  virtual void waitSeconds(double seconds);

  // The process's port: the Linux back-end unless one was installed.
  static std::shared_ptr<GSGraphicsControlPort> shared();
  static void setShared(std::shared_ptr<GSGraphicsControlPort> port);
};
