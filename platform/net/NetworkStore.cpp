/*
 * Answers questions about the machine's network state by reading Linux's /proc and /sys trees,
 * resolv.conf and getifaddrs(). File text goes into a per-thread buffer, through small parsers
 * working on views of it, and out as Qt values or numbers. Those views last only until the next
 * read through the same function on that thread, so each result is parsed or copied first.
 * DynamicStore::valueForKey() maps key strings to these readers, while KeptFile and InterfaceFiles
 * hold descriptors open between repeated reads.
 */
#include "platform/net/NetworkStore.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tv::net {
namespace {

// Reads a whole file into the thread's buffer, which keeps its memory: the
// route and counter files are read on every refresh.
bool readFile(const QString& path, std::string_view* out) {
  // The returned view points into this buffer, so the next readFile() on the thread overwrites or
  // moves it.
  thread_local std::vector<char> buffer(4096);
  const QByteArray native = path.toLocal8Bit();
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t size = 0;
  for (;;) {
    // Doubling keeps free room for the next read; a zero-length read would return 0 and look like
    // the end of the file.
    if (size == buffer.size()) buffer.resize(buffer.size() * 2);
    const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  *out = std::string_view(buffer.data(), size);
  return true;
}

}  // namespace

KeptFile::~KeptFile() { close(); }

void KeptFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Keeps the descriptor when the path is unchanged, so callers can set the path before each read
// without forcing a reopen. A new path closes the old file, and read() opens the new one on
// demand.
void KeptFile::setPath(const QString& path) {
  if (path == path_) return;
  close();
  path_ = path;
  native_ = path.toLocal8Bit();
}

bool KeptFile::read(std::string_view* out) {
  // /proc and /sys files are generated afresh by every read from offset 0, so
  // the file stays open between refreshes; a file that went away is opened again once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (fd_ < 0) fd_ = ::open(native_.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    // One buffer per thread serves all KeptFile objects, so reading a second file invalidates the
    // view of the first. It is separate from the one in readFile().
    thread_local std::vector<char> buffer(4096);
    size_t size = 0;
    bool ok = true;
    for (;;) {
      if (size == buffer.size()) buffer.resize(buffer.size() * 2);
      // pread takes its offset from size, which starts at 0 on each attempt, so no seek is needed
      // on the kept descriptor.
      const ssize_t n = ::pread(fd_, buffer.data() + size, buffer.size() - size, static_cast<off_t>(size));
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      size += static_cast<size_t>(n);
    }
    if (ok) {
      *out = std::string_view(buffer.data(), size);
      return true;
    }
    close();
  }
  return false;
}

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Returns a copy, so it outlives the shared buffer. An unreadable file and a blank first line both
// give an empty string, which callers treat as not given.
QString firstLine(const QString& path) {
  std::string_view text;
  if (!readFile(path, &text)) return {};
  const size_t end = text.find('\n');
  const std::string_view line = trimmed(end == std::string_view::npos ? text : text.substr(0, end));
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// At most eight digits are accepted because that fills 32 bits, and out is written only on
// success. "0003" gives 3.
bool parseHex(std::string_view s, quint32* out) {
  if (s.empty() || s.size() > 8) return false;
  quint32 v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    v = (v << 4) | static_cast<quint32>(d);
  }
  *out = v;
  return true;
}

bool parseDecimal(std::string_view s, uint64_t* out) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

// The fields of one whitespace-separated line, up to `max`.
int splitFields(std::string_view line, std::string_view* fields, int max) {
  int n = 0;
  size_t pos = 0;
  while (n < max) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size()) break;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    fields[n++] = line.substr(start, pos - start);
  }
  return n;
}

// The value's bytes in memory are the address. On a little-endian machine 0x0101A8C0 is stored as
// C0 A8 01 01, giving 192.168.1.1.
QString dotted(quint32 networkOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = networkOrder;
  if (!::inet_ntop(AF_INET, &a, text, sizeof text)) return {};
  return QString::fromLatin1(text);
}

QStringList nameservers(const QString& path) {
  QStringList servers;
  std::string_view text;
  if (!readFile(path, &text)) return servers;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view fields[2];
    if (splitFields(text.substr(pos, end - pos), fields, 2) == 2 && fields[0] == "nameserver")
      servers << QString::fromLatin1(fields[1].data(), static_cast<qsizetype>(fields[1].size()));
    pos = end + 1;
  }
  return servers;
}

QVariantList array(const QStringList& list) {
  QVariantList v;
  v.reserve(list.size());
  for (const QString& s : list) v << s;
  return v;
}

// The local stub address of systemd-resolved, which stands in resolv.conf in place of the upstream
// servers.
constexpr char kStub[] = "127.0.0.53";
const QString kGlobalIPv4 = QStringLiteral("State:/Network/Global/IPv4");
const QString kSetupIPv4 = QStringLiteral("Setup:/Network/Global/IPv4");
const QString kGlobalDNS = QStringLiteral("State:/Network/Global/DNS");
const QString kServicePrefix = QStringLiteral("Setup:/Network/Service/");
const QString kServiceSuffix = QStringLiteral("/Interface");
const QString kInterfacePrefix = QStringLiteral("State:/Network/Interface/");
const QString kInterfaceSuffix = QStringLiteral("/IPv4");

// The part of `key` between prefix and suffix, when it is a plain name.
QString middle(const QString& key, const QString& prefix, const QString& suffix) {
  // The size test rejects an empty name, and also a prefix and suffix that share one slash:
  // State:/Network/Interface/IPv4 has 29 characters, which is not more than 25 + 5.
  // State:/Network/Interface/eth0/IPv4 passes and gives eth0.
  if (!key.startsWith(prefix) || !key.endsWith(suffix) || key.size() <= prefix.size() + suffix.size()) return {};
  const QString name = key.mid(prefix.size(), key.size() - prefix.size() - suffix.size());
  if (name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String("..")) return {};
  return name;
}

}  // namespace

Ipv4Addresses systemAddresses(const QString& device) {
  Ipv4Addresses result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  const QByteArray name = device.toLocal8Bit();
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs() lists an entry per address, of several families, and ifa_addr may be null, so
    // that is tested before the family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name || name != a->ifa_name) continue;
    result.addresses << dotted(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    // An empty string stands in for an absent mask, keeping masks and addresses the same length so
    // that equal indexes belong together.
    result.masks << (a->ifa_netmask ? dotted(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr)
                                    : QString());
  }
  ::freeifaddrs(list);
  return result;
}

namespace {

QList<DefaultRoute> parseRoutes(std::string_view text) {
  QList<DefaultRoute> routes;
  size_t pos = text.find('\n');  // the header
  while (pos != std::string_view::npos && pos + 1 < text.size()) {
    const size_t start = pos + 1;
    pos = text.find('\n', start);
    const std::string_view line = text.substr(start, pos == std::string_view::npos ? text.size() - start : pos - start);
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::string_view f[8];
    if (splitFields(line, f, 8) < 8) continue;
    quint32 destination = 0, gateway = 0, flags = 0, mask = 0;
    uint64_t metric = 0;
    if (!parseHex(f[1], &destination) || !parseHex(f[2], &gateway) || !parseHex(f[3], &flags) ||
        !parseHex(f[7], &mask) || !parseDecimal(f[6], &metric))
      continue;
    constexpr quint32 kUp = 0x1, kGateway = 0x2;
    if (destination != 0 || mask != 0 || !(flags & kUp)) continue;
    DefaultRoute r;
    r.device = QString::fromLatin1(f[0].data(), static_cast<qsizetype>(f[0].size()));
    // The kernel prints the address as the number it stores, in network order.
    if ((flags & kGateway) && gateway != 0) r.gateway = dotted(gateway);
    r.metric = static_cast<quint32>(std::min<uint64_t>(metric, 0xffffffffu));
    routes << r;
  }
  // Stable, so routes of equal metric keep the kernel's order, and the first one serves as the
  // primary route.
  std::stable_sort(routes.begin(), routes.end(),
                   [](const DefaultRoute& a, const DefaultRoute& b) { return a.metric < b.metric; });
  return routes;
}

bool parseCounter(std::string_view text, uint64_t* out) { return parseDecimal(trimmed(text), out); }

// Six pairs of hexadecimal digits joined by colons, nothing else; upper-cased.
QString parseHardwareAddress(std::string_view text) {
  text = trimmed(text);
  if (text.size() != 17) return {};
  char out[18] = {};
  for (size_t i = 0; i < 17; ++i) {
    const char c = text[i];
    // Positions 2, 5, 8, 11 and 14 must be colons; the twelve others must be hexadecimal digits.
    if (i % 3 == 2) {
      if (c != ':') return {};
      out[i] = ':';
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
      out[i] = c;
    } else if (c >= 'a' && c <= 'f') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else {
      return {};
    }
  }
  return QString::fromLatin1(out, 17);
}

// Keeps the name to one folder below class/net: no slash, and no leading dot, which also rules out
// "." and "..".
bool plainName(const QString& device) {
  return !device.isEmpty() && !device.contains(u'/') && !device.startsWith(u'.');
}

}  // namespace

QList<DefaultRoute> defaultRoutes(const QString& procRoot) {
  std::string_view text;
  if (!readFile(procRoot + QStringLiteral("/net/route"), &text)) return {};
  return parseRoutes(text);
}

DefaultRoute primaryRoute(const QString& procRoot) {
  const QList<DefaultRoute> routes = defaultRoutes(procRoot);
  return routes.isEmpty() ? DefaultRoute() : routes.first();
}

QStringList dnsServers(const QString& root) {
  const QStringList servers = nameservers(root + QStringLiteral("/etc/resolv.conf"));
  // With the stub as the only entry, the upstream list is preferred; if that file is missing or
  // names no server, the stub itself is returned.
  if (servers.size() == 1 && servers.first() == QLatin1String(kStub)) {
    const QStringList upstream = nameservers(root + QStringLiteral("/run/systemd/resolve/resolv.conf"));
    if (!upstream.isEmpty()) return upstream;
  }
  return servers;
}

bool interfaceCounters(const QString& sysRoot, const QString& device, uint64_t* received, uint64_t* sent) {
  InterfaceFiles files;
  return files.counters(sysRoot, device, received, sent);
}

QString hardwareAddress(const QString& sysRoot, const QString& device) {
  InterfaceFiles files;
  return files.hardwareAddress(sysRoot, device);
}

// Points the three kept files at the device, opening nothing yet. A refused name leaves the
// previous device in place; an unchanged device and root keep the descriptors.
bool InterfaceFiles::follow(const QString& sysRoot, const QString& device) {
  if (!plainName(device)) return false;
  if (device != device_ || sysRoot != sysRoot_) {
    device_ = device;
    sysRoot_ = sysRoot;
    const QString folder = sysRoot + QStringLiteral("/class/net/") + device;
    received_.setPath(folder + QStringLiteral("/statistics/rx_bytes"));
    sent_.setPath(folder + QStringLiteral("/statistics/tx_bytes"));
    address_.setPath(folder + QStringLiteral("/address"));
  }
  return true;
}

bool InterfaceFiles::counters(const QString& sysRoot, const QString& device, uint64_t* received, uint64_t* sent) {
  if (!follow(sysRoot, device)) return false;
  std::string_view text;
  uint64_t rx = 0, tx = 0;
  // rx has to be parsed before sent_ is read, since both reads use the same buffer. The outputs
  // are set only after both succeed, so a failure leaves the caller's values untouched.
  if (!received_.read(&text) || !parseCounter(text, &rx)) return false;
  if (!sent_.read(&text) || !parseCounter(text, &tx)) return false;
  *received = rx;
  *sent = tx;
  return true;
}

QString InterfaceFiles::hardwareAddress(const QString& sysRoot, const QString& device) {
  if (!follow(sysRoot, device)) return {};
  std::string_view text;
  if (!address_.read(&text)) return {};
  return parseHardwareAddress(text);
}

DynamicStore::DynamicStore() : DynamicStore(Roots{paths::procRoot(), paths::sysRoot(), QString()}) {}

DynamicStore::DynamicStore(Roots roots, AddressSource addresses)
    : roots_(std::move(roots)), addresses_(addresses ? std::move(addresses) : AddressSource(systemAddresses)) {}

QList<DynamicStore::Service> DynamicStore::services() const {
  QList<Service> list;
  const QString net = roots_.sys + QStringLiteral("/class/net");
  const QStringList names = QDir(net).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QString& name : names) {
    // Loopback is no network service (ARPHRD_LOOPBACK; "lo" where no type is given).
    const QString type = firstLine(net + u'/' + name + QStringLiteral("/type"));
    if (type == QLatin1String("772") || (type.isEmpty() && name == QLatin1String("lo"))) continue;
    Service s;
    s.device = name;
    s.index = firstLine(net + u'/' + name + QStringLiteral("/ifindex")).toInt();
    list << s;
  }
  // Those with a default route first, by metric; then by index.
  const QList<DefaultRoute> routes = defaultRoutes(roots_.proc);
  // The rank is the device's first position among the sorted routes, or routes.size() if it has
  // none. With eth0 at metric 100 and wlan0 at 600, they rank 0 and 1, and a device without a
  // default route ranks 2.
  auto rank = [&routes](const Service& s) -> qsizetype {
    for (qsizetype i = 0; i < routes.size(); ++i)
      if (routes[i].device == s.device) return i;
    return routes.size();
  };
  std::stable_sort(list.begin(), list.end(), [&](const Service& a, const Service& b) {
    const qsizetype ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    return a.index < b.index;
  });
  return list;
}

// A service is a device here, so id is the folder name. Loopback is refused as in services(), and
// the name shown to users is the interface's alias or, without one, the id.
QVariantMap DynamicStore::serviceInterface(const QString& id) const {
  const QString folder = roots_.sys + QStringLiteral("/class/net/") + id;
  if (!QDir(folder).exists()) return {};
  const QString type = firstLine(folder + QStringLiteral("/type"));
  if (type == QLatin1String("772") || (type.isEmpty() && id == QLatin1String("lo"))) return {};
  QString alias = firstLine(folder + QStringLiteral("/ifalias"));
  if (alias.isEmpty()) alias = id;
  return {{QStringLiteral("DeviceName"), id}, {QStringLiteral("UserDefinedName"), alias}};
}

// Although const, this repoints and reads route_, so one store must not be queried from several
// threads at once. Unknown keys and absent data give an empty map, except that the service order
// is returned even when its list is empty.
QVariantMap DynamicStore::valueForKey(const QString& key) const {
  if (key == kGlobalIPv4) {
    route_.setPath(roots_.proc + QStringLiteral("/net/route"));
    std::string_view text;
    const QList<DefaultRoute> routes = route_.read(&text) ? parseRoutes(text) : QList<DefaultRoute>();
    const DefaultRoute r = routes.isEmpty() ? DefaultRoute() : routes.first();
    if (r.device.isEmpty()) return {};
    // The device name doubles as the service id, so the PrimaryService value fits between
    // kServicePrefix and kServiceSuffix to ask for that service's interface.
    QVariantMap v{{QStringLiteral("PrimaryInterface"), r.device}, {QStringLiteral("PrimaryService"), r.device}};
    if (!r.gateway.isEmpty()) v.insert(QStringLiteral("Router"), r.gateway);
    return v;
  }
  if (key == kSetupIPv4) {
    QStringList order;
    for (const Service& s : services()) order << s.device;
    return {{QStringLiteral("ServiceOrder"), array(order)}};
  }
  if (key == kGlobalDNS) {
    const QStringList servers = dnsServers(roots_.root);
    if (servers.isEmpty()) return {};
    return {{QStringLiteral("ServerAddresses"), array(servers)}};
  }
  if (const QString device = middle(key, kInterfacePrefix, kInterfaceSuffix); !device.isEmpty()) {
    const Ipv4Addresses a = addresses_(device);
    if (a.addresses.isEmpty()) return {};
    return {{QStringLiteral("Addresses"), array(a.addresses)}, {QStringLiteral("SubnetMasks"), array(a.masks)}};
  }
  if (const QString id = middle(key, kServicePrefix, kServiceSuffix); !id.isEmpty()) return serviceInterface(id);
  return {};
}

}  // namespace tv::net
