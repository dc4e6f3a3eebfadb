// The network widget: its typed reads of the network module's record, the
// rows of both sizes and their layout, and the public address as a widget
// process sees it (the one the application stored).
#include "common/kit/YRFormat.h"
#include "modules/network/VKMNETKeys.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/network/YRWidgetNetViews.h"

#include <QTemporaryDir>
#include <algorithm>
#include <tuple>

namespace {

using namespace tv::ui;

QString bytes(double n) { return YRFormat::doubleCapacityToString(n); }

// A complete record that the tests alter one key at a time. The counters are 5 GiB (5368709120
// bytes) in and 300 MiB (314572800 bytes) out; the cast to qint64 comes before the shift because 5
// << 30 does not fit a 32-bit int. The rate netdeltaIN has no row in either size.
QVariantMap record() {
  return {{QStringLiteral("device_name"), QStringLiteral("Office Wi-Fi")},
          {QStringLiteral("netPublicIP"), QStringLiteral("203.0.113.7")},
          {QStringLiteral("netLocalIP"), QStringLiteral("192.168.1.20")},
          {QStringLiteral("nettotalIN"), qint64(5) << 30},
          {QStringLiteral("nettotalOUT"), qint64(300) << 20},
          {QStringLiteral("Router"), QStringLiteral("192.168.1.1")},
          {QStringLiteral("DNS1"), QStringLiteral("192.168.1.1")},
          {QStringLiteral("DNS2"), QStringLiteral("9.9.9.9")},
          {QStringLiteral("ActiveMACAddress"), QStringLiteral("52:54:00:12:34:56")},
          {QStringLiteral("subNetMasks"), QStringLiteral("255.255.255.0")},
          {QStringLiteral("netdeltaIN"), 1200.0}};
}

QStringList values(const std::vector<YRWidgetNetRow>& rows) {
  QStringList out;
  for (const YRWidgetNetRow& r : rows) out << r.value;
  return out;
}

TEST(NetRows, TitlesAndOrderInBothSizesWithoutTheSubnetMask) {
  const YRWidgetNetData d = YRWidgetNetData::fromModelData(record());
  // The mask must have been read from the record; otherwise its absence from the rows, checked at
  // the end, would prove nothing about how the rows are chosen.
  ASSERT_EQ(d.subNetMasks, QStringLiteral("255.255.255.0"));
  const std::vector<YRWidgetNetRow> small = YRWidgetNetSmallRows(d);
  // Both addresses carry the title "IP" in the small size, so their order alone tells them apart:
  // the public one first, then the local one.
  const std::vector<YRWidgetNetRow> expectedSmall{{"Interface", "Office Wi-Fi"},
                                                  {"IP", "203.0.113.7"},
                                                  {"IP", "192.168.1.20"},
                                                  {"Upload", bytes(300.0 * 1048576)},
                                                  {"Download", bytes(5.0 * 1073741824)}};
  EXPECT_EQ(small, expectedSmall);
  const std::vector<YRWidgetNetRow> medium = YRWidgetNetMediumRows(d);
  // The router and the first DNS server share an address in the record and still get a row each:
  // rows are not merged when their values are equal.
  const std::vector<YRWidgetNetRow> expectedMedium{{"Interface", "Office Wi-Fi"},
                                                   {"Public IP", "203.0.113.7"},
                                                   {"Local IP", "192.168.1.20"},
                                                   {"Upload", bytes(300.0 * 1048576)},
                                                   {"Download", bytes(5.0 * 1073741824)},
                                                   {"Router", "192.168.1.1"},
                                                   {"DNS", "192.168.1.1"},
                                                   {"DNS", "9.9.9.9"},
                                                   {"MAC Address", "52:54:00:12:34:56"}};
  EXPECT_EQ(medium, expectedMedium);
  for (const auto* rows : {&small, &medium}) EXPECT_FALSE(values(*rows).contains(QStringLiteral("255.255.255.0")));
}

TEST(NetRows, CountersAreUnsigned64BitAndAnAbsentOneReadsAsZeroBytes) {
  const QString zero = bytes(0);
  const quint64 big = 5'000'000'000ULL;  // above 2^32
  struct Case {
    const char* name;
    QVariant value;
    std::optional<quint64> counter;
    QString text;
  };
  // A value that is no unsigned count leaves the counter absent, and an absent counter prints like
  // a true zero; the counter column keeps the two apart where the text cannot. The value 2^63 is
  // passed as quint64 because it is one more than the largest qint64.
  const Case cases[] = {
      {"a string", QStringLiteral("1234"), std::nullopt, zero},
      {"negative", qint64(-5), std::nullopt, zero},
      {"missing", QVariant(), std::nullopt, zero},
      {"above 2^32", qint64(big), big, bytes(double(big))},
      {"above 2^63", quint64(1) << 63, quint64(1) << 63, bytes(double(quint64(1) << 63))},
      {"zero", qint64(0), 0, zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap m = record();
    m.remove(QStringLiteral("nettotalIN"));
    // The key was removed above, so the invalid variant of the "missing" case leaves the record
    // without it, instead of storing an empty value.
    if (c.value.isValid()) m.insert(QStringLiteral("nettotalIN"), c.value);
    const YRWidgetNetData d = YRWidgetNetData::fromModelData(m);
    EXPECT_EQ(d.nettotalIN, c.counter);
    const std::vector<YRWidgetNetRow> rows = YRWidgetNetSmallRows(d);
    // Row 4 of the small size is the download, the counter under test. Row 3, the upload, comes
    // from the other counter and must stay as it was.
    EXPECT_EQ(rows[4].value, c.text);
    // The other rows do not suffer from it.
    EXPECT_EQ(rows[3].value, bytes(300.0 * 1048576));
    EXPECT_EQ(rows[0].value, QStringLiteral("Office Wi-Fi"));
  }
  // Shows that the case above 2^32 can fail at all: cut to 32 bits, 5000000000 becomes 705032704,
  // and the two must not print alike.
  EXPECT_NE(bytes(double(big)), bytes(double(big & 0xFFFFFFFFULL)));
  // A text field of another kind is absent too.
  QVariantMap m = record();
  m.insert(QStringLiteral("device_name"), 7);
  EXPECT_EQ(YRWidgetNetSmallRows(YRWidgetNetData::fromModelData(m))[0].value, QStringLiteral("-"));
}

class NetWidget : public tvtest::HomeTest {
 protected:
  // A model on the stand-in network module publishing `figures`.
  std::unique_ptr<YRWidgetNetModel> model(const QVariantMap& figures, const QString& folder = {}) {
    auto m = std::make_unique<YRWidgetNetModel>(wt::makeBridge(
        QStringLiteral("vkmNET"), folder.isEmpty() ? QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR) : folder));
    const QString file = dir.filePath(QStringLiteral("net.plist"));
    tv::plist::writeFile(file, figures);
    wt::setModelDataFile(*m->objcShortcut, file);
    m->init();
    // The data file is set and the model initialised before this point. The module is refreshed
    // first, and updateData() then copies its record; the other way round, the model would copy
    // what was there before the file was read.
    m->objcShortcut->updateModel();
    m->updateData();
    return m;
  }
  QTemporaryDir dir;
  const QSizeF small{170, 170}, medium{364, 170};
};

TEST_F(NetWidget, BothViewsKeepTheirRowsInsideThePaddingAtOneSize) {
  auto m = model(record());
  const Layout s = layout(network::YRWidgetViewSmall{*m}.body(), small);
  EXPECT_TRUE(s.frameOf(QStringLiteral("titleRow")));
  EXPECT_EQ(s.textsOf(QStringLiteral("row.title")), (QStringList{"Interface", "IP", "IP", "Upload", "Download"}));
  const Layout l = layout(network::YRWidgetViewMedium{*m}.body(), medium);
  EXPECT_FALSE(l.frameOf(QStringLiteral("titleRow")));
  EXPECT_EQ(l.textsOf(QStringLiteral("row.title")), (QStringList{"Interface", "Public IP", "Local IP", "Upload",
                                                                 "Download", "Router", "DNS", "DNS", "MAC Address"}));
  // Nine lines are taller than the medium widget's room in any font; a font
  // with taller lines than this one is a shorter widget here.
  const QSizeF shorter(small.width(), 150);
  // Less height with the same font puts the same pressure on the rows as taller lines at the full
  // height, so shrinking is exercised whatever fonts the machine has.
  const Layout ss = layout(network::YRWidgetViewSmall{*m}.body(), shorter);
  const std::tuple<const char*, const Layout*, QSizeF> views[] = {
      {"small", &s, small}, {"medium", &l, medium}, {"small, taller lines", &ss, shorter}};
  for (const auto& [name, layout, size] : views) {
    SCOPED_TRACE(name);
    const std::vector<QRectF> rows = layout->framesOf(QStringLiteral("row"));
    ASSERT_FALSE(rows.empty());
    // The room left by 16 points of padding on each side: 138 by 138 points for the small widget,
    // 332 by 138 for the medium one.
    const QRectF content = QRectF(QPointF(0, 0), size).adjusted(16, 16, -16, -16);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(content.contains(rows[i])) << "row " << i << " at " << rows[i].top() << ".." << rows[i].bottom();
      if (i > 0) {
        // Rows may touch. The allowance of 0.01 points absorbs rounding in the summed line heights
        // without letting a visible overlap through.
        EXPECT_LE(rows[i - 1].bottom(), rows[i].top() + 0.01) << "rows overlap at " << i;
      }
    }
  }
  // Shrunk to fit, every title has one size and every value one (in the
  // small view a long name may shrink further to fit its width).
  for (const char* tag : {"row.title", "row.value"}) {
    const std::vector<double> sizes = l.fontSizesOf(QLatin1String(tag));
    // Counting the sizes equal to the first one and expecting the full number means that they are
    // identical; rows shrunk one by one would differ.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), sizes.front()), qsizetype(sizes.size())) << tag;
  }
  for (const QString& value : l.textsOf(QStringLiteral("row.value")))
    EXPECT_FALSE(value.endsWith(QChar(0x2026))) << qPrintable(value);
  // The small view too: the widest addresses (15 characters) and counters
  // past 100 GB shrink rather than lose digits or their unit.
  QVariantMap longest = record();
  longest.insert(QStringLiteral("netPublicIP"), QStringLiteral("203.113.207.250"));
  longest.insert(QStringLiteral("netLocalIP"), QStringLiteral("192.168.178.200"));
  longest.insert(QStringLiteral("nettotalIN"), qint64(115) << 30);
  longest.insert(QStringLiteral("nettotalOUT"), qint64(999) << 30);
  auto wide = model(longest);
  const QStringList values = layout(network::YRWidgetViewSmall{*wide}.body(), small).textsOf(QStringLiteral("row.value"));
  // The interface name at index 0 is left out, since a long name may be shortened. Upload comes
  // before download, so 999 GiB stands ahead of 115 GiB although the record was filled the other
  // way round.
  EXPECT_EQ(values.mid(1, 4), (QStringList{"203.113.207.250", "192.168.178.200", bytes(999.0 * 1073741824),
                                           bytes(115.0 * 1073741824)}));
}

TEST_F(NetWidget, WithoutAModuleTextsAreDashesAndCountersZeroBytes) {
  // The full record is written to the file all the same, but with no module to read it none of its
  // values may appear in the rows.
  auto m = model(record(), dir.filePath(QStringLiteral("no-modules")));
  EXPECT_FALSE(m->objcShortcut->hasModelData());
  const QString zero = bytes(0);
  EXPECT_EQ(layout(network::YRWidgetViewSmall{*m}.body(), small).textsOf(QStringLiteral("row.value")),
            (QStringList{"-", "-", "-", zero, zero}));
  EXPECT_EQ(layout(network::YRWidgetViewMedium{*m}.body(), medium).textsOf(QStringLiteral("row.value")),
            (QStringList{"-", "-", "-", zero, zero, "-", "-", "-", "-"}));
}

TEST_F(NetWidget, TheModelLogsItsEndThenTheBases) {
  tvtest::LogCapture log;
  // The model is destroyed at once by reset() on the temporary pointer, so its closing lines are
  // in the log before they are read.
  model(record()).reset();
  const QStringList lines = log.lines();
  const qsizetype own = lines.indexOf(QStringLiteral("VKM-WIDGET DEINIT YRWidgetNetModel"));
  ASSERT_GE(own, 0) << qPrintable(lines.join(u'\n'));
  // C++ runs the derived destructor's body before the base's, which fixes the order of the two
  // lines; own + 1 also demands that nothing is logged between them.
  EXPECT_EQ(lines.indexOf(QStringLiteral("VKM-DEINIT YRCommonWidget")), own + 1);
}

// The real network module inside a widget process, on the fixture's /sys with
// addresses the test sets: it never asks a lookup service, it reads the
// application's file once per local address.
class NetWidgetModule : public nettest::ClockTest {
 protected:
  void SetUp() override {
    // The identifier belongs to the process, not to this fixture. It is set before the controller
    // exists, so the module is a widget's from its first step, and TearDown() clears it, or later
    // tests in the same process would run as widgets too.
    tv::process::setExtensionPointIdentifier(QStringLiteral("com.apple.widgetkit-extension"));
    addresses.table.insert(QStringLiteral("eth0"),
                           {{QStringLiteral("192.168.1.20")}, {QStringLiteral("255.255.255.0")}});
    auto* controller = new VKMModuleControllerNET;
    controller->init();
    controller->bundleIdentifier = net::kModuleId;
    controller->model()->initStore(nettest::store(tree, &addresses));
    auto bridge = wt::makeBridge(QStringLiteral("vkmNET"), dir.filePath(QStringLiteral("no-modules")));
    bridge->addModule(net::kModuleId, controller);
    widget = std::make_unique<YRWidgetNetModel>(std::move(bridge));
    widget->init();
  }
  void TearDown() override { tv::process::setExtensionPointIdentifier(QString()); }
  // A refresh as a timeline request makes one; the module's cycle ends on
  // the main queue.
  QStringList refresh() {
    widget->objcShortcut->updateModel();
    widget->updateData();
    tvtest::settle();
    // Read after settling, because the module finishes its cycle on the main queue. The medium
    // rows are used for their fixed places: 0 interface, 1 public address, 2 local address, 3
    // upload, 4 download, 8 hardware address.
    return values(YRWidgetNetMediumRows(widget->data));
  }
  // Plays the application's part by writing the address where the module looks for it. The folder
  // is created first, since writing a file does not create its parents.
  static void store(const QString& address) {
    const QString path = VKMModuleModelNET::urlPathToPreferencesNET();
    QDir().mkpath(QFileInfo(path).path());
    tv::plist::writeFile(path, QVariantMap{{QStringLiteral("public_ip"), address}});
  }
  QTemporaryDir dir;
  nettest::Tree tree;
  nettest::Addresses addresses;
  std::unique_ptr<YRWidgetNetModel> widget;
};

TEST_F(NetWidgetModule, APublicAddressStoredLaterShowsOnlyOnceTheLocalAddressChanges) {
  nettest::LookupServer server;
  nettest::setServiceURL(server.base());
  // Received bytes come first, then sent ones: 5000000000 has to appear as the download in row 4
  // and 1024 as the upload in row 3.
  tree.setCounters(QStringLiteral("eth0"), 5'000'000'000ULL, 1024);

  QStringList rows = refresh();
  EXPECT_EQ(rows[0], QStringLiteral("eth0"));
  EXPECT_EQ(rows[1], QStringLiteral("Error!"));  // nothing stored yet
  EXPECT_EQ(rows[2], QStringLiteral("192.168.1.20"));
  EXPECT_EQ(rows[3], bytes(1024));
  EXPECT_EQ(rows[4], bytes(5e9));
  EXPECT_EQ(rows[8], QStringLiteral("52:54:00:AB:CD:EF"));

  store(QStringLiteral("203.0.113.7"));
  EXPECT_EQ(refresh()[1], QStringLiteral("Error!"));  // same local address: not read again

  // A new local address is what makes the module read the file again. The stored address has been
  // there since before the previous refresh, so this change alone explains the new text in row 1.
  addresses.table[QStringLiteral("eth0")].addresses = {QStringLiteral("192.168.1.30")};
  rows = refresh();
  EXPECT_EQ(rows[1], QStringLiteral("203.0.113.7"));
  EXPECT_EQ(rows[2], QStringLiteral("192.168.1.30"));
  // Leaves time for a late request to reach the server; checked at once, an empty list could
  // merely mean that the request was still on its way.
  tvtest::spin(50);
  EXPECT_TRUE(server.paths.isEmpty());  // a widget never asks the service
}

TEST_F(NetWidgetModule, TheModulesPlaceholderPassesThroughForAnInterfaceWithoutStatistics) {
  // The address table still lists eth0 with its local address, yet the row shows "-": without the
  // interface in the tree, its address is not used.
  tree.remove(QStringLiteral("eth0"));
  const QString zero = bytes(0);
  // The module's placeholder names the chosen interface (none: an empty text)
  // and has no router, DNS or hardware address.
  EXPECT_EQ(refresh(), (QStringList{"", "-", "-", zero, zero, "-", "-", "-", "-"}));
}

}  // namespace
