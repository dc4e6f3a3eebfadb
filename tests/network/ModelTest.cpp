// The network model: the interface record, the rates, the placeholder and the
// interface menu, on the fixture trees with a manual clock.
#include "modules/network/VKMNETKeys.h"
#include "platform/menu/Menu.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

using nettest::ModelTest;
using NetworkModel = ModelTest;

// A missing key also reads as 0 here, so a zero rate alone does not prove that the field was
// published.
double in(const QVariantMap& r) { return r.value(net::kDeltaIn).toDouble(); }
double out(const QVariantMap& r) { return r.value(net::kDeltaOut).toDouble(); }

// The steps build on each other: each one is measured against the counters and the time of the
// step before, so a row cannot be moved or removed without recalculating the next.
TEST_F(NetworkModel, RatesFollowTheCountersOverTheElapsedTime) {
  const struct {
    const char* name;
    // A rate is the difference divided by this time, for instance (4000 - 1000) / 1.5 = 2000, and
    // is cut to a whole number, so 1 byte in 3 s gives 0.
    double seconds;  // since the previous refresh
    quint64 received, sent;
    double rateIn, rateOut;
  } steps[] = {
      {"first refresh: no previous totals", 0, 1000, 2000, 0, 0},
      {"3000 bytes in 1.5 s", 1.5, 4000, 2000 + 4500, 2000, 3000},
      {"a counter that went down (reset)", 1, 500, 6600, 0, 100},
      {"the reset total is the new reference", 2, 1500, 6600, 500, 0},
      {"fractions are cut", 3, 1501, 6601, 0, 0},
      {"a total of 0", 1, 0, 6601, 0, 0},
      {"a previous total of 0", 1, 800, 7601, 0, 1000},
  };
  // Both directions are judged separately: when the received total falls from 4000 to 500 its rate
  // is 0, while the sent total still yields 100. A previous total of 0 counts as no reference,
  // which is why 800 received after 0 gives no rate in the last row.
  for (const auto& s : steps) {
    clock.advance(s.seconds);
    tree.setCounters(QStringLiteral("eth0"), s.received, s.sent);
    const QVariantMap r = refresh();
    EXPECT_EQ(in(r), s.rateIn) << s.name;
    EXPECT_EQ(out(r), s.rateOut) << s.name;
    // The totals are published as read, even after a reset, when the rate is held at 0.
    EXPECT_EQ(r.value(net::kTotalIn).toLongLong(), qint64(s.received)) << s.name;
    EXPECT_EQ(r.value(net::kTotalOut).toLongLong(), qint64(s.sent)) << s.name;
  }
}

TEST_F(NetworkModel, ASwitchedInterfaceStartsAtZero) {
  refresh();
  clock.advance(1);
  tree.setCounters(QStringLiteral("eth0"), 9000, 9000);
  tree.setCounters(QStringLiteral("wlan0"), 9000, 9000);
  // eth0 went from 1000 to 9000 within one second.
  EXPECT_EQ(in(refresh()), 8000);
  model->setSelectedInterface(QStringLiteral("Office Wi-Fi"));
  clock.advance(1);
  tree.setCounters(QStringLiteral("wlan0"), 10000, 10000);
  QVariantMap r = refresh();
  EXPECT_EQ(r.value(net::kDeviceName), QStringLiteral("Office Wi-Fi"));
  // Without a fresh start this would be 1000, since both the last eth0 total and the earlier wlan0
  // total were 9000. The first refresh after a switch only sets the reference.
  EXPECT_EQ(in(r), 0);
  clock.advance(1);
  tree.setCounters(QStringLiteral("wlan0"), 10100, 10000);
  // From here the rate is taken against wlan0's own previous total, 10100 - 10000 over one second.
  EXPECT_EQ(in(refresh()), 100);
  // Back to automatic: eth0 again, from zero.
  model->setSelectedInterface(QStringLiteral("Automatic"));
  clock.advance(1);
  r = refresh();
  EXPECT_EQ(r.value(net::kDeviceName), QStringLiteral("eth0"));
  EXPECT_EQ(in(r), 0);
}

TEST_F(NetworkModel, TheRecordOfThePrimaryInterface) {
  const QVariantMap r = refresh();
  // The full record has 14 fields and the placeholder only 9, so a reader must expect some keys to
  // be absent.
  EXPECT_EQ(r.size(), 14);
  EXPECT_EQ(r.value(net::kChosenInterface), QStringLiteral(""));  // nothing picked yet
  EXPECT_EQ(r.value(net::kDeviceName), QStringLiteral("eth0"));
  EXPECT_EQ(r.value(net::kLocalIP), QStringLiteral("192.168.1.20"));
  EXPECT_EQ(r.value(net::kSubnetMasks), QStringLiteral("255.255.255.0"));
  EXPECT_EQ(r.value(net::kMACAddress), QStringLiteral("52:54:00:AB:CD:EF"));
  EXPECT_EQ(r.value(net::kRouter), QStringLiteral("192.168.1.1"));
  EXPECT_EQ(r.value(net::kDNS1), QStringLiteral("192.168.1.1"));
  EXPECT_EQ(r.value(net::kDNS2), QStringLiteral("1.1.1.1"));
  EXPECT_EQ(r.value(net::kPublicIP), QStringLiteral("-"));  // no lookup service set
  // The record carries a pointer to the model's own menu, not a copy of it.
  EXPECT_EQ(r.value(net::kInterfaceMenu).value<QObject*>(), model->interfaceMenu());
}

// The name servers are the same whichever interface is chosen, while address, hardware address and
// router depend on the choice. Missing values come as text, "N/A", "Error!" or "-", and not as
// empty fields.
TEST_F(NetworkModel, FieldsOfOtherInterfaces) {
  restart(QStringLiteral("proc"), QStringLiteral("root-one"));
  const struct {
    const char* choice;
    const char* device, *address, *mac, *router, *dns1, *dns2;
  } cases[] = {
      // The router belongs to the primary service only; one DNS server leaves DNS2 "-".
      {"Office Wi-Fi", "Office Wi-Fi", "10.0.0.7", "DE:AD:BE:EF:00:01", "-", "10.0.0.1", "-"},
      // No address and no hardware address.
      {"tun0", "tun0", "N/A", "Error!", "-", "10.0.0.1", "-"},
      {"eth0", "eth0", "192.168.1.20", "52:54:00:AB:CD:EF", "192.168.1.1", "10.0.0.1", "-"},
  };
  for (const auto& c : cases) {
    model->setSelectedInterface(QString::fromLatin1(c.choice));
    const QVariantMap r = refresh();
    EXPECT_EQ(r.value(net::kChosenInterface).toString(), QString::fromLatin1(c.choice));
    EXPECT_EQ(r.value(net::kDeviceName).toString(), QString::fromLatin1(c.device)) << c.choice;
    EXPECT_EQ(r.value(net::kLocalIP).toString(), QString::fromLatin1(c.address)) << c.choice;
    EXPECT_EQ(r.value(net::kMACAddress).toString(), QString::fromLatin1(c.mac)) << c.choice;
    EXPECT_EQ(r.value(net::kRouter).toString(), QString::fromLatin1(c.router)) << c.choice;
    EXPECT_EQ(r.value(net::kDNS1).toString(), QString::fromLatin1(c.dns1)) << c.choice;
    EXPECT_EQ(r.value(net::kDNS2).toString(), QString::fromLatin1(c.dns2)) << c.choice;
  }
  // With no such directory to read from, both name servers fall back to "-" and the refresh still
  // gives a record.
  restart(QStringLiteral("proc"), QStringLiteral("no-such-root"));
  const QVariantMap r = refresh();
  EXPECT_EQ(r.value(net::kDNS1), QStringLiteral("-"));
  EXPECT_EQ(r.value(net::kDNS2), QStringLiteral("-"));
}

TEST_F(NetworkModel, ThePlaceholderWhenNoInterfaceHasCounters) {
  // The placeholder keeps the totals and rates as zeros and still hands out the interface menu, so
  // a panel can offer another choice while there is nothing to measure.
  const auto expectPlaceholder = [this](const QVariantMap& r, const QString& device) {
    EXPECT_EQ(r.size(), 9);
    EXPECT_EQ(r.value(net::kTotalIn).toLongLong(), 0);
    EXPECT_EQ(r.value(net::kTotalOut).toLongLong(), 0);
    EXPECT_EQ(in(r), 0.0);
    EXPECT_EQ(out(r), 0.0);
    EXPECT_EQ(r.value(net::kLocalIP), QStringLiteral("-"));
    EXPECT_EQ(r.value(net::kPublicIP), QStringLiteral("-"));
    EXPECT_EQ(r.value(net::kDeviceName).toString(), device);
    EXPECT_EQ(r.value(net::kInterfaceMenu).value<QObject*>(), model->interfaceMenu());
  };
  // No primary interface, nothing chosen: the device name is empty.
  restart(QStringLiteral("proc-noroute"));
  expectPlaceholder(refresh(), QString());
  // The selection may be empty but is never a null string here, a difference that comparing with
  // QString() would not show.
  EXPECT_FALSE(model->selectedInterface().isNull());
  // A chosen service that vanished.
  restart();
  model->setSelectedInterface(QStringLiteral("Office Wi-Fi"));
  tree.remove(QStringLiteral("wlan0"));
  // A chosen interface that has gone is still named in the record; the model does not fall back to
  // eth0, although eth0 has counters.
  expectPlaceholder(refresh(), QStringLiteral("Office Wi-Fi"));
  model->setSelectedInterface(QStringLiteral("Gone"));
  // A name that was never in the list is treated in the same way as one that vanished.
  expectPlaceholder(refresh(), QStringLiteral("Gone"));
}

TEST_F(NetworkModel, TheInterfaceMenuListsTheServicesInOrder) {
  tv::Menu* menu = model->interfaceMenu();
  ASSERT_TRUE(menu);
  QStringList titles;
  // Separators are written as "--" so that their position is compared along with the titles.
  for (tv::MenuItem* item : menu->items()) titles << (item->isSeparatorItem() ? QStringLiteral("--") : item->title());
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Automatic"), QStringLiteral("--"), QStringLiteral("eth0"),
                                 QStringLiteral("Office Wi-Fi"), QStringLiteral("tun0")}));
  // The menu shows the service's title, while the counters lie under the kernel's device name;
  // this lookup leads from one to the other and gives an empty string for an unknown title.
  EXPECT_EQ(model->keyForValue(QStringLiteral("Office Wi-Fi")), QStringLiteral("wlan0"));
  EXPECT_EQ(model->keyForValue(QStringLiteral("Nothing")), QString(QLatin1String("")));
  // The table is built once: a service that appears later is not listed.
  QDir().mkpath(tree.sys() + QStringLiteral("/class/net/eth1/statistics"));
  // The refresh gives the model a chance to notice the new directory, without which the next two
  // checks would prove nothing.
  refresh();
  // Still five: "Automatic", the separator and the three services found at the start.
  EXPECT_EQ(menu->numberOfItems(), 5);
  EXPECT_FALSE(model->interfaceNameDescription().contains(QStringLiteral("eth1")));
}

}  // namespace
