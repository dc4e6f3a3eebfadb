// The stand-in for the network store: the default route, the services, the
// DNS servers, addresses, counters and hardware addresses.
#include "tests/network/NetworkTestSupport.h"

namespace {

using nettest::fixture;

// Holds the strings as a QVariantList rather than a QStringList, the form in which the store's
// list values are compared below.
QVariantList list(const QStringList& strings) {
  QVariantList v;
  for (const QString& s : strings) v << s;
  return v;
}

TEST(NetworkStore, TheDefaultRouteOfLowestMetricThatIsUpIsThePrimary) {
  // wlan0 comes first in the file but has the higher metric; tun0's route is down.
  const QList<tv::net::DefaultRoute> routes = tv::net::defaultRoutes(fixture(QStringLiteral("proc")));
  // Two routes, not three, show that the one that is down was dropped. The size is asserted
  // because the lines below index the list.
  ASSERT_EQ(routes.size(), 2);
  EXPECT_EQ(routes[0].device, QStringLiteral("eth0"));
  EXPECT_EQ(routes[0].gateway, QStringLiteral("192.168.1.1"));
  EXPECT_EQ(routes[1].device, QStringLiteral("wlan0"));
  EXPECT_EQ(routes[1].gateway, QStringLiteral("10.0.0.1"));

  nettest::Tree tree;
  nettest::Addresses addresses;
  // The store is handed a pointer to the addresses, so they are declared before it: locals are
  // destroyed in reverse order, and the store goes first.
  auto store = nettest::store(tree, &addresses);
  // The whole map is compared, so an extra key fails as well as a wrong value. A service is
  // identified by its device name, hence eth0 in both fields.
  EXPECT_EQ(store->valueForKey(QStringLiteral("State:/Network/Global/IPv4")),
            (QVariantMap{{QStringLiteral("PrimaryInterface"), QStringLiteral("eth0")},
                         {QStringLiteral("PrimaryService"), QStringLiteral("eth0")},
                         {QStringLiteral("Router"), QStringLiteral("192.168.1.1")}}));
  // Routed services first by metric, then the others by index; no loopback.
  EXPECT_EQ(store->valueForKey(QStringLiteral("Setup:/Network/Global/IPv4")).value(QStringLiteral("ServiceOrder")),
            list({QStringLiteral("eth0"), QStringLiteral("wlan0"), QStringLiteral("tun0")}));

  // No default route (or no file): no global state, and the order by index.
  auto none = nettest::store(tree, &addresses, QStringLiteral("proc-noroute"));
  EXPECT_TRUE(none->valueForKey(QStringLiteral("State:/Network/Global/IPv4")).isEmpty());
  EXPECT_EQ(none->valueForKey(QStringLiteral("Setup:/Network/Global/IPv4")).value(QStringLiteral("ServiceOrder")),
            list({QStringLiteral("eth0"), QStringLiteral("wlan0"), QStringLiteral("tun0")}));
  // A missing file gives a route with an empty device.
  EXPECT_TRUE(tv::net::primaryRoute(QStringLiteral("/nonexistent")).device.isEmpty());
}

TEST(NetworkStore, ServicesAreNamedByTheirAliasOrTheirDevice) {
  nettest::Tree tree;
  nettest::Addresses addresses;
  auto store = nettest::store(tree, &addresses);
  // An empty map means that the key has no value: the answer for loopback, an unknown device and a
  // name that is a path component. Without an alias, as for eth0, the device name fills both
  // fields.
  const struct {
    const char* key;
    QVariantMap expected;
  } cases[] = {
      {"Setup:/Network/Service/eth0/Interface",
       {{QStringLiteral("DeviceName"), QStringLiteral("eth0")}, {QStringLiteral("UserDefinedName"), QStringLiteral("eth0")}}},
      {"Setup:/Network/Service/wlan0/Interface",
       {{QStringLiteral("DeviceName"), QStringLiteral("wlan0")},
        {QStringLiteral("UserDefinedName"), QStringLiteral("Office Wi-Fi")}}},
      {"Setup:/Network/Service/lo/Interface", {}},
      {"Setup:/Network/Service/eth9/Interface", {}},
      {"Setup:/Network/Service/../Interface", {}},
      {"State:/Network/Service/eth0/DNS", {}},  // Linux keeps no DNS per service
  };
  for (const auto& c : cases) EXPECT_EQ(store->valueForKey(QString::fromLatin1(c.key)), c.expected) << c.key;
}

TEST(NetworkStore, DnsServersComeFromResolvConfOrBehindTheLocalStub) {
  const struct {
    const char* root;
    QStringList servers;
  } cases[] = {
      {"root", {QStringLiteral("192.168.1.1"), QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8")}},
      {"root-stub", {QStringLiteral("9.9.9.9")}},
      {"root-one", {QStringLiteral("10.0.0.1")}},
      {"no-such-root", {}},
  };
  // List equality includes order, so the servers must come back in the sequence given. A root that
  // does not exist yields an empty list.
  for (const auto& c : cases)
    EXPECT_EQ(tv::net::dnsServers(fixture(QString::fromLatin1(c.root))), c.servers) << c.root;

  nettest::Tree tree;
  nettest::Addresses addresses;
  EXPECT_TRUE(nettest::store(tree, &addresses, QStringLiteral("proc"), QStringLiteral("no-such-root"))
                  ->valueForKey(QStringLiteral("State:/Network/Global/DNS"))
                  .isEmpty());
}

TEST(NetworkStore, AddressesCountersAndHardwareAddresses) {
  nettest::Tree tree;
  nettest::Addresses addresses;
  // Two parallel lists: addresses first, then their masks in the same order. wlan0 gets no entry,
  // so its record must be empty.
  addresses.table.insert(QStringLiteral("eth0"), {{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21")},
                                                  {QStringLiteral("255.255.255.0"), QStringLiteral("255.255.0.0")}});
  auto store = nettest::store(tree, &addresses);
  const QVariantMap ipv4 = store->valueForKey(QStringLiteral("State:/Network/Interface/eth0/IPv4"));
  EXPECT_EQ(ipv4.value(QStringLiteral("Addresses")), list({QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21")}));
  EXPECT_EQ(ipv4.value(QStringLiteral("SubnetMasks")), list({QStringLiteral("255.255.255.0"), QStringLiteral("255.255.0.0")}));
  EXPECT_TRUE(store->valueForKey(QStringLiteral("State:/Network/Interface/wlan0/IPv4")).isEmpty());

  uint64_t rx = 0, tx = 0;
  // A 32-bit counter would wrap at 4,294,967,296 and read 658,067,456 here, so the exact
  // comparison below shows that the full value survives.
  tree.setCounters(QStringLiteral("eth0"), 5'000'000'000'000ULL, 7);  // beyond 32 bits
  ASSERT_TRUE(tv::net::interfaceCounters(tree.sys(), QStringLiteral("eth0"), &rx, &tx));
  EXPECT_EQ(rx, 5'000'000'000'000ULL);
  EXPECT_EQ(tx, 7u);
  // Failure is told by the return value, both for an absent device and for a name that would climb
  // a directory if joined to a path.
  EXPECT_FALSE(tv::net::interfaceCounters(tree.sys(), QStringLiteral("eth9"), &rx, &tx));
  EXPECT_FALSE(tv::net::interfaceCounters(tree.sys(), QStringLiteral("../eth0"), &rx, &tx));

  EXPECT_EQ(tv::net::hardwareAddress(tree.sys(), QStringLiteral("eth0")), QStringLiteral("52:54:00:AB:CD:EF"));
  // isNull is stricter than isEmpty: an empty but non-null string would fail.
  EXPECT_TRUE(tv::net::hardwareAddress(tree.sys(), QStringLiteral("tun0")).isNull());  // none
  EXPECT_TRUE(tv::net::hardwareAddress(tree.sys(), QStringLiteral("eth9")).isNull());
}

}  // namespace
