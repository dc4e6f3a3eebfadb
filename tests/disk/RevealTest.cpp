// Revealing a volume: the file manager's D-Bus service gets the mount point as
// one URI; without it the folder goes to xdg-open as one argument.
#include "modules/disk/VKMDiskPermissions.h"
#include "modules/disk/VKMDisksUnitView.h"
#include "platform/bundle/Workspace.h"
#include "tests/disk/DiskTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Each call is kept as one string, the kind of call, a space, then the URIs joined with spaces, so
// a test can check the method and its arguments together. The class info is needed because Qt
// would otherwise export the slots under an interface name derived from the class.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList calls;
 public slots:
  void ShowFolders(const QStringList& uris, const QString&) { calls << "folders " + uris.join(' '); }
  void ShowItems(const QStringList& uris, const QString&) { calls << "items " + uris.join(' '); }
};

const char kConnection[] = "tvtest-fake-filemanager";

// Holds the well-known name just as long as the object lives, so a scope decides whether a file
// manager is present. The object is registered before the name, so a caller that sees the name
// also finds the object; `ok` stays false if either step fails.
class FileManagerOnBus {
 public:
  FileManagerOnBus() : bus_(QDBusConnection::connectToBus(tvtest::privateBusAddress(), kConnection)) {
    ok = bus_.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots) &&
         bus_.registerService("org.freedesktop.FileManager1");
  }
  ~FileManagerOnBus() {
    bus_.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus(kConnection);
  }
  FakeFileManager manager;
  bool ok = false;

 private:
  QDBusConnection bus_;
};

TEST(DiskReveal, AMountPointWithQuotesAndSemicolonsIsOneArgument) {
  QTemporaryDir root;
  const QString point = root.path() + "/Stick \"A\"; rm -rf ~";
  ASSERT_TRUE(QDir().mkpath(point));
  VKMDisksUnitView row;
  row.setVolumePath(point);
  ASSERT_EQ(row.contextMenu()->actions().size(), 1);
  EXPECT_EQ(row.contextMenu()->actions().first()->text(), "Show in File Manager");
  {
    FileManagerOnBus fm;
    ASSERT_TRUE(fm.ok);
    // Without a grant the mount point is shown selected.
    VKMDiskPermissions::sharedInstance().setBookmarkData({});
    row.actionOpenInFinder();
    ASSERT_TRUE(tvtest::waitFor([&] { return !fm.manager.calls.isEmpty(); }));
    // Full encoding turns the spaces of the path into %20, so a space in the record can only be a
    // separator.
    EXPECT_EQ(fm.manager.calls.last(), "items " + QUrl::fromLocalFile(point).toString(QUrl::FullyEncoded));
    // With a grant and a readable mount point it is opened.
    VKMDiskPermissions::sharedInstance().setBookmarkData(root.path().toUtf8());
    row.actionOpenInFinder();
    ASSERT_TRUE(tvtest::waitFor([&] { return fm.manager.calls.size() == 2; }));
    // section(' ', 1) drops the leading "folders" word and leaves the URI, which must decode to
    // the very path.
    EXPECT_EQ(QUrl(fm.manager.calls.last().section(' ', 1)).toLocalFile(), point);
    EXPECT_TRUE(fm.manager.calls.last().startsWith("folders "));
    VKMDiskPermissions::sharedInstance().setBookmarkData({});
  }
  // No file manager service: xdg-open with the folder as its one argument.
  ASSERT_TRUE(tvtest::waitFor([] {
    return !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.FileManager1").value();
  }));
  QList<QStringList> launched;
  // The launcher writes to the local `launched`, so it is taken away again before the skip and the
  // assertions below can leave the function.
  tv::Workspace::shared().setLauncher([&](const QString& program, const QStringList& arguments, const QString&) {
    launched << (QStringList{program} + arguments);
    return true;
  });
  row.actionOpenInFinder();
  tvtest::waitFor([&] { return !launched.isEmpty(); });
  tv::Workspace::shared().setLauncher(nullptr);
  if (QStandardPaths::findExecutable("xdg-open").isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
  ASSERT_EQ(launched.size(), 1);
  EXPECT_TRUE(launched.first().first().endsWith("xdg-open"));
  EXPECT_EQ(launched.first().mid(1), QStringList{point});
}

}  // namespace

#include "RevealTest.moc"
