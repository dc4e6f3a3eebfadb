// The public address: the answer's filter, the service address, one lookup at
// a time against a loopback server, the file and the widget's read.
#include "modules/network/VKMNETKeys.h"
#include "modules/network/VKMPublicIPLookup.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/network/NetworkTestSupport.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

namespace {

using nettest::ModelTest;
using PublicIP = ModelTest;

TEST(PublicIPAnswer, TheBodyIsFilteredByItsLength) {
  const struct {
    const char* name;
    QByteArray body;
    QString text;
  } cases[] = {
      {"a dotted address", "203.0.113.7", QStringLiteral("203.0.113.7")},
      {"15 characters and a line break: taken for IPv6", "203.100.113.107\n", QStringLiteral("203100113107")},
      {"IPv6, upper-cased", "2001:db8::ff00:42:8329\n", QStringLiteral("2001:DB8::FF00:42:8329")},
      {"short junk keeps digits and dots", "<b>1.2</b>", QStringLiteral("1.2")},
      {"long junk keeps hexadecimal digits and colons", "<html>not found</html>", QStringLiteral("FD")},
      {"empty", "", QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(VKMPublicIPLookup::filterBody(c.body), c.text) << c.name;
}

TEST(PublicIPAnswer, OnlyHttpsOrLoopbackHttpIsAsked) {
  const struct {
    const char* base;
    const char* request;  // empty: refused
  } cases[] = {
      {"https://ip.example.org", "https://ip.example.org/appsupport/getip/getip.php"},
      {"https://ip.example.org/tv/", "https://ip.example.org/tv/appsupport/getip/getip.php"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/appsupport/getip/getip.php"},
      {"http://localhost/x", "http://localhost/x/appsupport/getip/getip.php"},
      {"http://ip.example.org", ""},
      {"ftp://ip.example.org", ""},
      {"https://user:secret@ip.example.org", ""},
      {"not a url", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VKMPublicIPLookup::requestURL(QString::fromLatin1(c.base)).toString(), QString::fromLatin1(c.request))
        << c.base;
}

// What the host last wrote for the widgets, once its writes ended.
QString fileValue(const VKMModuleModelNET& model) {
  EXPECT_TRUE(tvtest::waitFor([&] { return !model.isWritingIPFile(); }));
  const tv::plist::ReadResult r = tv::plist::readFile(VKMModuleModelNET::urlPathToPreferencesNET());
  return r.value.toMap().value(QStringLiteral("public_ip")).toString();
}

TEST_F(PublicIP, OneLookupPerLocalAddressAndTheAnswerInTheRecordAndTheFile) {
  nettest::LookupServer server;
  nettest::setServiceURL(server.base());
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("N/A"));  // pending
  ASSERT_TRUE(tvtest::waitFor([&] { return !model->isFindingPublicIP(); }));
  EXPECT_EQ(server.paths, QStringList{QStringLiteral("/appsupport/getip/getip.php")});
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("203.0.113.7"));
  EXPECT_EQ(fileValue(*model), QStringLiteral("203.0.113.7"));
  // The same address asks nothing more.
  refresh();
  tvtest::spin(50);
  EXPECT_EQ(server.paths.size(), 1);
  // A new one asks once.
  server.body = "198.51.100.2";
  addresses.table[QStringLiteral("eth0")].addresses = {QStringLiteral("192.168.1.30")};
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("N/A"));
  ASSERT_TRUE(tvtest::waitFor([&] { return !model->isFindingPublicIP(); }));
  EXPECT_EQ(server.paths.size(), 2);
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("198.51.100.2"));
}

// The widgets' file was written in the refresh, before its record: a disk
// slow to write it (a start on a busy machine) left the network section
// blank, and every refresh meanwhile was skipped.
TEST_F(PublicIP, TheRecordNeverWaitsForTheWidgetsFile) {
  QSemaphore disk;
  QStringList written;
  QMutex writtenMutex;
  VKMModuleModelNET::setIPFileWriterForTesting([&](const QString& text) {
    disk.tryAcquire(1, tvtest::kPatienceMs);
    QMutexLocker lock(&writtenMutex);
    written << text;
  });
  const QVariantMap record = refresh();
  {
    QMutexLocker lock(&writtenMutex);
    EXPECT_TRUE(written.isEmpty()) << "the record waited for the disk";
  }
  EXPECT_EQ(record.value(net::kPublicIP), QStringLiteral("-"));
  EXPECT_EQ(record.value(net::kLocalIP), QStringLiteral("192.168.1.20"));
  // A refresh while the disk is still busy is not skipped.
  addresses.table[QStringLiteral("eth0")].addresses = {QStringLiteral("192.168.1.30")};
  EXPECT_EQ(refresh().value(net::kLocalIP), QStringLiteral("192.168.1.30"));
  disk.release(2);
  EXPECT_TRUE(tvtest::waitFor([&] { return !model->isWritingIPFile(); }));
  VKMModuleModelNET::setIPFileWriterForTesting({});
  QMutexLocker lock(&writtenMutex);
  // Each text in its order, the last one last.
  ASSERT_FALSE(written.isEmpty());
  EXPECT_EQ(written.last(), QStringLiteral("-"));
}

// A disk that does not answer held the model's end, and so the menu's Quit,
// for as long as it did not; and the write ran on Qt's pool, which the
// application's end waits for.
TEST_F(PublicIP, TheModelsEndWaitsABoundedTimeForTheWidgetsFile) {
  QSemaphore disk, wrote;
  VKMModuleModelNET::setIPFileWriterForTesting([&](const QString&) {
    // Far longer than any bound of the model's: released by the test.
    disk.tryAcquire(1, 4 * tvtest::kPatienceMs);
    wrote.release();
  });
  refresh();
  ASSERT_TRUE(model->isWritingIPFile());
  model.reset();
  // The model went while the disk still held the write.
  EXPECT_FALSE(wrote.tryAcquire()) << "the model's end waited for the disk";
  // Nothing the application's end waits for holds it either.
  EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(tvtest::kPatienceMs)) << "the write is on Qt's pool";
  EXPECT_FALSE(wrote.tryAcquire());
  disk.release();
  EXPECT_TRUE(wrote.tryAcquire(1, tvtest::kPatienceMs));
  VKMModuleModelNET::setIPFileWriterForTesting({});
}

TEST_F(PublicIP, ASlowServerHasOneLookupInFlightAndANewAddressDropsIt) {
  nettest::LookupServer server;
  server.hold = true;
  nettest::setServiceURL(server.base());
  for (int i = 0; i < 4; ++i) {
    refresh();
    tvtest::spin(30);
  }
  ASSERT_TRUE(tvtest::waitFor([&] { return server.held.size() == 1; }));
  tvtest::spin(50);
  EXPECT_EQ(server.paths.size(), 1);
  EXPECT_TRUE(model->isFindingPublicIP());

  // The address changes while the answer is outstanding: a new lookup starts,
  // and the old answer, arriving late, is neither stored nor written.
  addresses.table[QStringLiteral("eth0")].addresses = {QStringLiteral("192.168.1.30")};
  refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return server.held.size() == 2; }));
  server.answer(server.held[0], "203.0.113.7");
  tvtest::spin(100);
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("N/A"));
  EXPECT_FALSE(QFile::exists(VKMModuleModelNET::urlPathToPreferencesNET()));
  server.answer(server.held[1], "198.51.100.2");
  ASSERT_TRUE(tvtest::waitFor([&] { return !model->isFindingPublicIP(); }));
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("198.51.100.2"));
  EXPECT_EQ(fileValue(*model), QStringLiteral("198.51.100.2"));
  EXPECT_EQ(server.paths.size(), 2);
}

TEST_F(PublicIP, ATimeoutReadsErrorAndTheNextAddressAsksAgain) {
  nettest::LookupServer server;
  server.hold = true;
  nettest::setServiceURL(server.base());
  refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return server.held.size() == 1; }));
  clock.advance(9.9);
  tvtest::spin(20);
  EXPECT_TRUE(model->isFindingPublicIP());
  clock.advance(0.2);
  EXPECT_FALSE(model->isFindingPublicIP());
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("Error!"));
  EXPECT_EQ(fileValue(*model), QStringLiteral("Error!"));
  // An error is an answer: the same address does not ask again.
  refresh();
  tvtest::spin(50);
  EXPECT_EQ(server.paths.size(), 1);
}

TEST_F(PublicIP, ABodyBeyondOneKibibyteIsCut) {
  nettest::LookupServer server;
  server.body = QByteArray(4000, '7');
  nettest::setServiceURL(server.base());
  refresh();
  ASSERT_TRUE(tvtest::waitFor([&] { return !model->isFindingPublicIP(); }));
  EXPECT_EQ(refresh().value(net::kPublicIP).toString(), QString(1024, u'7'));
}

TEST_F(PublicIP, WithoutAServiceNothingIsAskedAndTheAnswerIsADash) {
  nettest::LookupServer server;
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("-"));
  EXPECT_FALSE(model->isFindingPublicIP());
  EXPECT_EQ(fileValue(*model), QStringLiteral("-"));
  // A plain http service elsewhere is refused: an error, nothing sent.
  nettest::setServiceURL(QStringLiteral("http://192.0.2.1/"));
  addresses.table[QStringLiteral("eth0")].addresses = {QStringLiteral("192.168.1.30")};
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("Error!"));
  tvtest::spin(50);
  EXPECT_TRUE(server.paths.isEmpty());
}

TEST_F(PublicIP, AWidgetReadsTheHostsFile) {
  nettest::LookupServer server;
  nettest::setServiceURL(server.base());
  model->setIsWidgetBS(true);
  // No file yet.
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("Error!"));
  EXPECT_EQ(model->getIPFromMain(), QStringLiteral("Error!"));
  // The host wrote one; a new local address reads it at once, with no request.
  model->setIPFromMain(QStringLiteral("203.0.113.7"));
  addresses.table[QStringLiteral("eth0")].addresses = {QStringLiteral("192.168.1.30")};
  EXPECT_EQ(refresh().value(net::kPublicIP), QStringLiteral("203.0.113.7"));
  tvtest::spin(50);
  EXPECT_TRUE(server.paths.isEmpty());

  // The widget kind comes from the process's extension point.
  tv::process::setExtensionPointIdentifier(QStringLiteral("com.apple.widgetkit-extension"));
  VKMModuleModelNET widget;
  widget.init();
  EXPECT_TRUE(widget.isWidgetBS());
  tv::process::setExtensionPointIdentifier(QString());
  VKMModuleModelNET host;
  host.init();
  EXPECT_FALSE(host.isWidgetBS());
}

// A write of the address file that failed gave the file's path twice
// ("cannot write P: cannot write P: File too large"): once.
TEST_F(PublicIP, AFailedWriteOfTheFileNamesItOnce) {
  const QString path = VKMModuleModelNET::urlPathToPreferencesNET();
  ASSERT_FALSE(path.isEmpty());
  tvtest::LogCapture log;
  {
    tvtest::FileSizeLimit full(16);
    model->setIPFromMain(QStringLiteral("203.0.113.7"));
  }
  const QStringList lines = log.lines().filter(QStringLiteral("Network:"));
  ASSERT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_EQ(lines[0].count(path), 1) << lines[0].toStdString();
}

}  // namespace
