#pragma once
// The Linux back-end of the graphics-control port. Linux offers no user-level
// switch of the card that drives the displays (a hybrid pair is switched per
// application with PRIME offload, not for the whole session), so there is no
// switching driver to open: the machine never counts as a switchable pair and
// every driver call fails. The PCI display devices come from /sys/class/drm;
// display reconfiguration from Qt's screens (added, removed, resized or a
// new refresh rate), delivered on the main thread.
#include "modules/cpu/GSGraphicsControlPort.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class QScreen;

class GSGraphicsControlLinux : public QObject, public GSGraphicsControlPort {
  Q_OBJECT
 public:
  GSGraphicsControlLinux();
  ~GSGraphicsControlLinux() override;

  quint32 openConnection() override { return 0; }
  void closeConnection(quint32) override {}
  bool callScalarMethod(quint32, quint32, const QList<quint64>&, quint64*) override { return false; }
  QList<QVariantMap> pciDevices() override;
  void setReconfigurationCallback(ReconfigurationCallback callback) override;

 private:
  void watch(QScreen* screen);
  void changed(QScreen* screen);
  void disconnectAll();

  ReconfigurationCallback callback_;
  QList<QMetaObject::Connection> connections_;
};
