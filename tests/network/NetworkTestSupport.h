#pragma once
// A writable copy of the network fixture (so counters can move), a model
// started on it with a manual clock, and a loopback lookup service.
#include "modules/network/VKMModuleControllerNET.h"
#include "modules/network/VKMModuleModelNET.h"
#include "platform/core/Clock.h"
#include "platform/net/NetworkStore.h"
#include "tests/support/TestSupport.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

namespace nettest {

// tests/fixtures/network: /sys with eth0 (default route, metric 100), wlan0
// ("Office Wi-Fi", default route, metric 600), tun0 (no hardware address) and
// lo; /proc with those routes; roots with three DNS servers (root), the
// resolved stub (root-stub) and one server (root-one).
QString fixture(const QString& relative = {});

// A copy of the fixture's /sys tree whose counters tests move.
class Tree {
 public:
  Tree();
  QString sys() const { return dir_.path() + QStringLiteral("/sys"); }
  void setCounters(const QString& device, quint64 received, quint64 sent);
  void remove(const QString& device);

 private:
  QTemporaryDir dir_;
};

// IPv4 addresses by device; tests change them between refreshes.
struct Addresses {
  QHash<QString, tv::net::Ipv4Addresses> table;
  tv::net::AddressSource source();
};

// A store on the tree, a proc root of the fixture and a DNS root.
std::unique_ptr<tv::net::DynamicStore> store(const Tree& tree, Addresses* addresses,
                                             const QString& proc = QStringLiteral("proc"),
                                             const QString& root = QStringLiteral("root"));

// The network module as the host starts it, on the tree: init, the store,
// initMainApp, then (unless `load` is false) the settings store.
struct Module {
  Module(Tree& tree, Addresses& addresses, bool load = true);
  ~Module();
  void setVkmPreferencesDefault();
  std::unique_ptr<VKMModuleControllerNET> controller;
};

// The clock every test here runs on.
class ClockTest : public tvtest::HomeTest {
 protected:
  ClockTest() { tv::Clock::setCurrent(&clock); }
  ~ClockTest() override { tv::Clock::setCurrent(nullptr); }
  tv::ManualClock clock;
};

// A model on the tree (eth0 at 192.168.1.20/24 unless a test changes it).
class ModelTest : public ClockTest {
 protected:
  void SetUp() override;
  void restart(const QString& proc = QStringLiteral("proc"), const QString& root = QStringLiteral("root"));
  QVariantMap refresh();

  Tree tree;
  Addresses addresses;
  std::unique_ptr<VKMModuleModelNET> model;
};

// An HTTP server on 127.0.0.1 that answers each GET with `body`, or holds it
// while `hold` is set.
class LookupServer : public QObject {
  Q_OBJECT
 public:
  LookupServer();
  QString base() const;
  QByteArray body = "203.0.113.7";
  bool hold = false;
  QStringList paths;              // the request paths, in order
  QList<QPointer<QTcpSocket>> held;
  void answer(QTcpSocket* socket, const QByteArray& body);

 private:
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> pending_;
};

// Sets the module's lookup service.
void setServiceURL(const QString& url);

}  // namespace nettest
