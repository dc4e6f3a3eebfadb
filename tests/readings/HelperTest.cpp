#include "common/services/VKMHelperMissing.h"
#include "common/services/VKMHelperObject.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "helper/HwmonSensors.h"
#include "platform/core/Clock.h"
#include "platform/ipc/LocalService.h"
#include "tests/readings/ReadingsSupport.h"
#include "tests/support/SensorHelper.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QThread>
#include <QThreadPool>
#include <csignal>
#include <cstring>
#include <sys/types.h>

namespace {

QVariantMap entry(const char* type, const char* title, const char* unit, double value, double max, double min) {
  return {{QStringLiteral("type"), QString::fromLatin1(type)},   {QStringLiteral("title"), QString::fromLatin1(title)},
          {QStringLiteral("unit"), QString::fromUtf8(unit)},      {QStringLiteral("value"), value},
          {QStringLiteral("maxvalue"), max},                      {QStringLiteral("minvalue"), min}};
}

TEST(Hwmon, EveryInputWithProcessorSensorsUnderTheirKeys) {
  const QVariantMap sensors = helper::hwmonSensors(tvtest::fixture(QStringLiteral("readings/sys-hwmon")));
  const QVariantMap expected = {
      {QStringLiteral("TC0P"), entry("temperature", "CPU Package id 0", "°C", 45.0, 84.0, 0)},
      {QStringLiteral("TC0C"), entry("temperature", "CPU Core 0", "°C", 43.0, 0, 0)},
      {QStringLiteral("TC1C"), entry("temperature", "CPU Core 4", "°C", 44.5, 0, 0)},
      {QStringLiteral("nct6798:fan1"), entry("fans", "Fan 1", "rpm", 1180, 2400, 300)},
      {QStringLiteral("nct6798:temp1"), entry("temperature", "nct6798 1", "°C", 38.0, 0, 0)},
      {QStringLiteral("nvme:temp1"), entry("temperature", "Composite", "°C", -5.0, 0, 0)},
  };
  EXPECT_EQ(sensors, expected);  // the fan that does not answer is left out
  EXPECT_TRUE(helper::hwmonSensors(QStringLiteral("/nonexistent")).isEmpty());
}

// A /sys tree whose hwmon folders are numbered as `order` says: order[i] is
// the hwmon number of chip i.
QString hwmonTree(const QString& root, const std::vector<int>& order) {
  struct Chip {
    const char* name;  // nullptr: no name file
    const char* device;
    std::vector<std::pair<const char*, const char*>> files;
  };
  const Chip chips[] = {
      {"coretemp", "coretemp.0", {{"temp1_label", "Package id 0"}, {"temp1_input", "51000"},
                                  {"temp2_label", "Core 0"}, {"temp2_input", "50000"}}},
      {"coretemp", "coretemp.1", {{"temp1_label", "Package id 1"}, {"temp1_input", "61000"},
                                  {"temp2_label", "Core 0"}, {"temp2_input", "60000"}}},
      {nullptr, "0000:00:1f.3", {{"temp1_input", "30000"}}},
      {nullptr, nullptr, {{"temp1_input", "20000"}}},
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const QString folder = root + QStringLiteral("/class/hwmon/hwmon%1").arg(order[i]);
    QDir().mkpath(folder);
    if (chips[i].name) tvtest::writeFile(folder + "/name", QByteArray(chips[i].name) + "\n");
    if (chips[i].device) {
      const QString device = root + "/devices/platform/" + QString::fromLatin1(chips[i].device);
      QDir().mkpath(device);
      QFile::link(device, folder + "/device");
    }
    for (const auto& [file, text] : chips[i].files) tvtest::writeFile(folder + "/" + file, QByteArray(text) + "\n");
  }
  return root;
}

TEST(Hwmon, ARenumberingAtBootChangesNoKey) {
  QTemporaryDir one, two;
  const QVariantMap first = helper::hwmonSensors(hwmonTree(one.path(), {0, 1, 2, 3}));
  const QVariantMap second = helper::hwmonSensors(hwmonTree(two.path(), {3, 2, 0, 1}));
  auto valueOf = [](const QVariantMap& sensors, const char* key) {
    return sensors.value(QString::fromLatin1(key)).toMap().value(QStringLiteral("value")).toDouble();
  };
  EXPECT_EQ(first.keys(), (QStringList{"0000:00:1f.3:temp1", "TC0C", "TC0P", "TC1C", "TC1P", "hwmon3:temp1"}));
  EXPECT_EQ(valueOf(first, "TC0P"), 51.0);
  EXPECT_EQ(valueOf(first, "TC1C"), 60.0);
  for (const char* key : {"0000:00:1f.3:temp1", "TC0C", "TC0P", "TC1C", "TC1P"})
    EXPECT_EQ(valueOf(second, key), valueOf(first, key)) << key;
  // Only a chip with neither a name nor a device goes by its folder.
  EXPECT_TRUE(second.contains(QStringLiteral("hwmon1:temp1")));
}

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

// The real helper on a private socket (a temporary home), reading fixtures.
class HelperTest : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    sys = std::make_unique<readings::ScopedEnv>("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("readings/sys-hwmon")));
    apps = std::make_unique<readings::ScopedEnv>("TALLYVANE_APPLICATIONS", tvtest::buildDir());
    tv::Clock::setCurrent(&clock);
    // One ping has a loaded machine's time to answer: a helper that answers
    // only now and then must not pass.
    VKMHelperObject::setPingTimeout(tvtest::kPatienceMs / 1000.0);
  }
  void TearDown() override {
    stopHelper();
    VKMHelperObject::setPingTimeout(VKMHelperObject::kPingTimeout);
    tv::Clock::setCurrent(nullptr);
  }
  static QString helperPath() { return tvtest::SensorHelper::path(); }
  void startHelper() { ASSERT_TRUE(sensorHelper.start(VKMHelperObject::isHelperRunning)); }
  void stopHelper() { sensorHelper.stop(); }
  // A refresh of the client, one second after the previous one.
  void tick(VKMXPCRequesterObject& client) {
    clock.advance(1.0);
    client.updateData();
  }
  // The pid a running helper gives for `label`: one ping, one answer.
  static int answeredPid(const QString& label) { return VKMHelperObject::pidOfAppPresentInLaunchDForBundleID(label); }
  // What `view` says once its own ping (one) has answered.
  static bool saysAfterItsPing(VKMHelperMissing& view, const char* title) {
    if (!QThreadPool::globalInstance()->waitForDone(tvtest::kPatienceMs)) return false;
    tvtest::settle();
    return view.btnHelperNotRunning()->text() == QLatin1String(title);
  }
  static bool isNil(const QVariant& v) { return !v.isValid(); }
  static bool isEmptyMap(const QVariant& v) { return v.isValid() && v.toMap().isEmpty(); }

  tv::ManualClock clock;
  tvtest::SensorHelper sensorHelper;
  QProcess& helperProcess = sensorHelper.process();
  std::unique_ptr<readings::ScopedEnv> sys, apps;
};

TEST_F(HelperTest, TheClientReadsTheHelpersDictionaries) {
  ASSERT_NO_FATAL_FAILURE(startHelper());
  EXPECT_TRUE(VKMHelperObject::isHelperDownloaded());
  EXPECT_TRUE(VKMHelperObject::isHelperUpToDate());
  EXPECT_EQ(VKMHelperObject::bundleVersionHelper(), QStringLiteral("20230402"));
  EXPECT_EQ(answeredPid(QStringLiteral("vkmsmchelper3")), static_cast<int>(helperProcess.processId()));
  EXPECT_EQ(VKMHelperObject::pidOfAppPresentInLaunchDForBundleID(QStringLiteral("other")), -1);
  EXPECT_TRUE(VKMHelperObject::helperSocketPath().startsWith(home.path()));

  VKMXPCRequesterObject client;
  // One request is checked: it has the time a loaded machine may take.
  client.setRequestTimeout(tvtest::kPatienceMs / 1000.0);
  client.updateData();  // less than a second after creation: refused
  EXPECT_EQ(client.analyzeServiceConnection(), nullptr);
  EXPECT_TRUE(isNil(client.sensorsTemperatureDictionary()));

  tick(client);
  const auto first = client.analyzeServiceConnection();
  ASSERT_NE(first, nullptr);
  client.updateData();  // the second module of the same tick: served by the same request
  EXPECT_EQ(client.analyzeServiceConnection(), first);
  ASSERT_TRUE(tvtest::waitFor([&] { return client.sensorsTemperatureDictionary().isValid(); }));
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.isUpdating(); }));
  const QVariantMap temps = client.sensorsTemperatureDictionary().toMap();
  const QVariantMap fans = client.sensorsFansDictionary().toMap();
  EXPECT_EQ(temps.size(), 5);
  EXPECT_DOUBLE_EQ(temps.value(QStringLiteral("TC0P")).toMap().value(QStringLiteral("value")).toDouble(), 45.0);
  EXPECT_EQ(fans.keys(), QStringList{QStringLiteral("nct6798:fan1")});
  EXPECT_TRUE(isEmptyMap(client.xpcSystemProfileBlueToothDictionary()));
  EXPECT_TRUE(first->isInvalidated());

  // Ticks one second apart are each served.
  tick(client);
  EXPECT_NE(client.analyzeServiceConnection(), first);
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.isUpdating(); }));
}

TEST(SensorClient, RepliesAreSortedByType) {
  VKMXPCRequesterObject client;
  const QVariantMap reply = {
      {QStringLiteral("TC0P"), QVariantMap{{QStringLiteral("type"), QStringLiteral("temperature")}}},
      {QStringLiteral("F0"), QVariantMap{{QStringLiteral("type"), QStringLiteral("fans")}}},
      {QStringLiteral("V0"), QVariantMap{{QStringLiteral("type"), QStringLiteral("voltage")}}},
      {QStringLiteral("odd"), QStringLiteral("not an entry")},
  };
  client.updateFans(reply);
  client.updateTemp(reply);
  EXPECT_EQ(client.sensorsFansDictionary().toMap().keys(), QStringList{QStringLiteral("F0")});
  EXPECT_EQ(client.sensorsTemperatureDictionary().toMap().keys(), QStringList{QStringLiteral("TC0P")});
}

TEST_F(HelperTest, AHelperThatStallsEmptiesTheReadingsAfterTheTimeout) {
  ASSERT_NO_FATAL_FAILURE(startHelper());
  VKMXPCRequesterObject client;
  // The answers this test waits for may take a loaded machine's time; only
  // the stalled helper's request is to time out soon.
  client.setRequestTimeout(tvtest::kPatienceMs / 1000.0);
  tick(client);
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.sensorsFansDictionary().toMap().isEmpty(); }));
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.isUpdating(); }));

  // An error empties all three, the Bluetooth answer of an earlier reply too.
  client.setXpcSystemProfileBlueToothDictionary(QVariantMap{{QStringLiteral("aa-bb"), QVariantMap{}}});
  {
    VKMHelperMissing view;  // learns that the helper runs
    // Its title reads the same before any answer: its ping finishes first.
    ASSERT_TRUE(saysAfterItsPing(view, "Contacting Helper"));
  }
  ::kill(static_cast<pid_t>(helperProcess.processId()), SIGSTOP);
  client.setRequestTimeout(0.3);
  VKMHelperObject::setPingTimeout(0.3);
  // Its socket is there, but nothing answers: a job without a pid.
  EXPECT_EQ(VKMHelperObject::pidOfAppPresentInLaunchDForBundleID(vkm::kHelperServiceName), 0);
  EXPECT_FALSE(VKMHelperObject::isHelperRunning());
  {
    // The view does not wait for the stalled helper (asking synchronously would
    // answer "not running"): it shows the last answer known, then its own.
    VKMHelperMissing view;
    EXPECT_EQ(view.btnHelperNotRunning()->text(), QStringLiteral("Contacting Helper"));
    EXPECT_TRUE(tvtest::waitFor(
        [&] { return view.btnHelperNotRunning()->text() == QLatin1String("Helper Not Running!"); }));
  }
  tick(client);
  EXPECT_TRUE(client.isUpdating());
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.isUpdating(); }));
  ASSERT_TRUE(tvtest::waitFor([&] { return isEmptyMap(client.sensorsFansDictionary()); }));
  EXPECT_TRUE(isEmptyMap(client.sensorsTemperatureDictionary()));
  EXPECT_TRUE(isEmptyMap(client.xpcSystemProfileBlueToothDictionary()));

  // Once it answers again, so do the readings.
  ::kill(static_cast<pid_t>(helperProcess.processId()), SIGCONT);
  client.setRequestTimeout(tvtest::kPatienceMs / 1000.0);
  VKMHelperObject::setPingTimeout(tvtest::kPatienceMs / 1000.0);
  tick(client);
  ASSERT_TRUE(tvtest::waitFor([&] { return !client.sensorsFansDictionary().toMap().isEmpty(); }));
}

TEST_F(HelperTest, ARequestStillWaitingOutlivesItsRequester) {
  // A module's client can go (a module unloaded, a widget's model dropped)
  // while its request waits for a stalled helper. The request's ending must
  // not touch the client: here the client's memory is scribbled over as soon
  // as it is destroyed, so any such touch reads garbage or crashes.
  ASSERT_NO_FATAL_FAILURE(startHelper());
  ::kill(static_cast<pid_t>(helperProcess.processId()), SIGSTOP);
  alignas(VKMXPCRequesterObject) unsigned char room[sizeof(VKMXPCRequesterObject)];
  auto* client = new (room) VKMXPCRequesterObject();
  client->setRequestTimeout(0.5);
  tick(*client);
  ASSERT_TRUE(client->isUpdating());
  QThread::msleep(150);  // the request is now waiting for the helper's answer
  client->~VKMXPCRequesterObject();
  std::memset(room, 0xA5, sizeof room);

  // The request times out, ends on its own and posts its reset to the main
  // queue, which finds the client gone.
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(tvtest::kPatienceMs));
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  ::kill(static_cast<pid_t>(helperProcess.processId()), SIGCONT);
}

TEST_F(HelperTest, AnOutdatedOrMissingHelperIsNeverAsked) {
  QTemporaryDir folder;
  const QString bundle = folder.filePath(QStringLiteral("Old Helper.app"));
  tvtest::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleIdentifier</key><string>com.brantholm.tallyvanepluginsmanager3</string>"
                    "<key>CFBundleVersion</key><string>20230401</string></dict></plist>\n");
  readings::ScopedEnv old("TALLYVANE_APPLICATIONS", folder.path());
  EXPECT_TRUE(VKMHelperObject::isHelperDownloaded());
  EXPECT_FALSE(VKMHelperObject::isHelperUpToDate());
  EXPECT_EQ(VKMHelperMissing().btnHelperNotRunning()->text(), QStringLiteral("Update Helper"));

  VKMXPCRequesterObject client;
  tick(client);
  EXPECT_EQ(client.analyzeServiceConnection(), nullptr);
  EXPECT_FALSE(client.isUpdating());
  EXPECT_TRUE(isEmptyMap(client.sensorsTemperatureDictionary()));
  EXPECT_TRUE(isEmptyMap(client.sensorsFansDictionary()));
  EXPECT_TRUE(isEmptyMap(client.xpcSystemProfileBlueToothDictionary()));

  // Not installed at all: the button leads to the download page.
  readings::ScopedEnv none("TALLYVANE_APPLICATIONS", folder.filePath(QStringLiteral("empty")));
  EXPECT_FALSE(VKMHelperObject::isHelperDownloaded());
  EXPECT_FALSE(VKMHelperObject::bundleVersionHelper().isValid());
  VKMHelperMissing view;
  EXPECT_EQ(view.btnHelperNotRunning()->text(), QStringLiteral("Download Helper"));
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  view.btnHelperNotRunning()->click();
  EXPECT_TRUE(tvtest::waitFor([&] { return !catcher.opened.isEmpty(); }));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.first().scheme(), QStringLiteral("https"));
  EXPECT_TRUE(catcher.opened.first().path().endsWith(QLatin1String("tallyvane/plugins3/")));
}

TEST_F(HelperTest, TheButtonStartsAHelperThatIsNotRunning) {
  VKMHelperMissing view;
  EXPECT_TRUE(tvtest::waitFor(
      [&] { return view.btnHelperNotRunning()->text() == QLatin1String("Helper Not Running!"); }));
  view.resize(300, view.sizeHint().height());
  EXPECT_EQ(view.sizeHint().height(), 52);
  const QImage image = view.grab().toImage();
  EXPECT_EQ(image.height(), 52);
  const QRect button = view.btnHelperNotRunning()->geometry();
  EXPECT_NEAR(button.center().x(), 150, 1);
  EXPECT_LE(button.height(), 52);

  view.actionForButton();
  ASSERT_TRUE(tvtest::waitFor([] { return VKMHelperObject::isHelperRunning(); }));
  VKMHelperMissing running;
  EXPECT_TRUE(saysAfterItsPing(running, "Contacting Helper"));
  // A second helper for the same user leaves at once.
  QProcess second;
  second.start(helperPath(), {});
  ASSERT_TRUE(second.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(second.exitCode(), 0);
  const int pid = answeredPid(vkm::kHelperServiceName);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGTERM);
  // It removes its socket on the way out.
  EXPECT_TRUE(tvtest::waitFor([] { return !QFile::exists(VKMHelperObject::helperSocketPath()); }));
}

}  // namespace

#include "HelperTest.moc"
