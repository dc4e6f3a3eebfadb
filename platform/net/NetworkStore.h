#pragma once
// A stand-in for the system-configuration dynamic store, answering the keys the
// network module reads, from Linux: the default route of /proc/net/route, the
// interfaces of /sys/class/net, their IPv4 addresses (getifaddrs) and the DNS
// servers of resolv.conf. Linux keeps no store of network services: each
// interface but loopback is one service, named by its ifalias or else its name,
// and every service shows the global DNS servers.
//
// Keys answered (the rest read as nil, an empty map):
//   "State:/Network/Global/IPv4"               PrimaryInterface, PrimaryService, Router
//   "Setup:/Network/Global/IPv4"               ServiceOrder (default-route services first, by
//                                              metric, then by interface index)
//   "Setup:/Network/Service/<id>/Interface"    DeviceName, UserDefinedName
//   "State:/Network/Global/DNS"                ServerAddresses
//   "State:/Network/Interface/<device>/IPv4"   Addresses, SubnetMasks
// A service's id is its interface's name.
//
// The interface counters and hardware address are not in the store: the free
// functions below read them from the kernel's interface list.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tv::net {

struct Ipv4Addresses {
  QStringList addresses;
  QStringList masks;
};
// Where IPv4 addresses come from; tests replace it.
using AddressSource = std::function<Ipv4Addresses(const QString& device)>;
// The addresses getifaddrs lists for the interface, in its order.
Ipv4Addresses systemAddresses(const QString& device);

struct DefaultRoute {
  QString device;   // empty: no default route
  QString gateway;  // dotted; empty for a route without a gateway
  quint32 metric = 0;
};
// The IPv4 default routes of <procRoot>/net/route that are up, lowest metric first.
QList<DefaultRoute> defaultRoutes(const QString& procRoot);
// The first of them, or an empty route.
DefaultRoute primaryRoute(const QString& procRoot);

// The nameservers of <root>/etc/resolv.conf; where that names only the local
// stub of systemd-resolved (127.0.0.53), those of
// <root>/run/systemd/resolve/resolv.conf, the servers the stub forwards to.
QStringList dnsServers(const QString& root);

// The 64-bit byte counters of <sysRoot>/class/net/<device>/statistics; false
// when the device has none (it is not in the list).
bool interfaceCounters(const QString& sysRoot, const QString& device, uint64_t* received, uint64_t* sent);
// The hardware address of <sysRoot>/class/net/<device>/address upper-cased
// ("0A:1B:..."), or a null string unless it is six bytes.
QString hardwareAddress(const QString& sysRoot, const QString& device);

// A /proc or /sys file kept open and read again from its start on each read,
// which spares the path lookup of an open on every refresh.
class KeptFile {
 public:
  KeptFile() = default;
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  ~KeptFile();
  void setPath(const QString& path);  // closes the file when the path changes
  // The whole file, in a buffer of the thread's that the next read reuses.
  bool read(std::string_view* out);
  void close();

 private:
  QString path_;
  QByteArray native_;
  int fd_ = -1;
};

// The counters and hardware address of one interface at a time, its files
// kept open between refreshes. One thread at a time.
class InterfaceFiles {
 public:
  bool counters(const QString& sysRoot, const QString& device, uint64_t* received, uint64_t* sent);
  QString hardwareAddress(const QString& sysRoot, const QString& device);

 private:
  bool follow(const QString& sysRoot, const QString& device);
  QString sysRoot_, device_;
  KeptFile received_, sent_, address_;
};

class DynamicStore {
 public:
  struct Roots {
    QString proc;  // /proc
    QString sys;   // /sys
    QString root;  // the file system's root, for /etc and /run
  };
  // Roots from tv::paths, "/" for the rest, addresses from getifaddrs.
  DynamicStore();
  explicit DynamicStore(Roots roots, AddressSource addresses = {});

  // A copy of the store's dictionary for `key`; empty where the store has none.
  // One thread at a time (the route file is kept open).
  QVariantMap valueForKey(const QString& key) const;

  const Roots& roots() const { return roots_; }

 private:
  struct Service {
    QString device;
    int index = 0;
  };
  QList<Service> services() const;
  QVariantMap serviceInterface(const QString& id) const;

  Roots roots_;
  AddressSource addresses_;
  mutable KeptFile route_;
};

}  // namespace tv::net
