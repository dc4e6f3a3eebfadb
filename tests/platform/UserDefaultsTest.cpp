#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/FailingCalls.h"
#include "tests/support/StoredBooleans.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <iterator>
#include <functional>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class UserDefaultsTest : public tvtest::HomeTest {
 protected:
  QString path() const { return home.path() + "/Library/Preferences/test.suite.plist"; }
};

}  // namespace

TEST_F(UserDefaultsTest, SuiteLivesInTheGroupContainer) {
  EXPECT_EQ(tv::UserDefaults::suiteFilePath("G.example"),
            home.path() + "/Library/Group Containers/G.example/Library/Preferences/G.example.plist");
  tv::UserDefaults a = tv::UserDefaults::suite("G.example");
  tv::UserDefaults b = tv::UserDefaults::suite("G.example");
  ASSERT_TRUE(a.setObject("k", qint64(3)));
  EXPECT_EQ(b.object("k").toLongLong(), 3);
  EXPECT_TRUE(QFile::exists(a.filePath()));
}

TEST_F(UserDefaultsTest, SeesWritesOfOtherProcessesAndRemovals) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  // Another process replaces the file.
  QThread::msleep(5);
  ASSERT_TRUE(tv::plist::writeFile(path(), QVariantMap{{"a", qint64(2)}, {"b", true}}));
  EXPECT_EQ(d.object("a").toLongLong(), 2);
  EXPECT_TRUE(d.object("b").toBool());
  ASSERT_TRUE(d.removeObject("a"));
  EXPECT_FALSE(d.object("a").isValid());
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(tv::plist::readFile(path()).value.toMap().keys(), QStringList{"b"});
}

// Every form a boolean setting takes in the file reads by the one rule, and
// a missing one reads off.
TEST_F(UserDefaultsTest, BooleansReadByOneRule) {
  QVariantMap file;
  for (const tvtest::StoredBoolean& c : tvtest::storedBooleans()) file.insert(QString::fromLatin1(c.what), c.stored);
  ASSERT_TRUE(tv::plist::writeFile(path(), file));
  tv::UserDefaults d(path());
  for (const tvtest::StoredBoolean& c : tvtest::storedBooleans()) {
    EXPECT_EQ(d.boolForKey(QString::fromLatin1(c.what)), c.on) << c.what;
    EXPECT_EQ(tv::UserDefaults::boolValue(c.stored), c.on) << c.what;
  }
  EXPECT_FALSE(d.boolForKey(QStringLiteral("missing")));
  EXPECT_TRUE(tv::UserDefaults::boolValue(QVariant(int(3)))) << "numbers handed over in process";
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("n", qint64(0)));
  const auto increment = [this] {
    tv::UserDefaults mine(path());
    mine.update([](QVariantMap& m) { m["n"] = m.value("n").toLongLong() + 1; });
  };
  // Threads of this process, then separate processes: all go through the file lock.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) increment();
    });
  for (auto& t : threads) t.join();
  std::vector<pid_t> children;
  for (int c = 0; c < 3; ++c) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < 25; ++i) increment();
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  EXPECT_EQ(d.object("n").toLongLong(), 100 + 75);
}

// A process that had told nobody set an unreadable suite aside at its first
// write and stored its one key: every other setting seemed gone. A write is
// refused unless the process keeps such files aside, and then it keeps it.
TEST_F(UserDefaultsTest, AnUnreadableFileIsRefusedOrKeptNeverReplaced) {
  const QByteArray typo =
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>a</key\n\t<integer>1</integer>\n</dict>\n</plist>\n";
  for (const QByteArray& bad : {tvtest::readFile(tvtest::fixture("platform/truncated.plist")), typo}) {
    QDir(home.path()).removeRecursively();
    tvtest::writeFile(path(), bad);
    tvtest::LogCapture log;
    tv::UserDefaults d(path());
    EXPECT_FALSE(d.object("vkmSlideInterval").isValid());
    EXPECT_FALSE(d.synchronize());
    QString why;
    EXPECT_EQ(d.fileStatus(&why), tv::UserDefaults::FileStatus::Malformed);
    EXPECT_TRUE(log.contains("Cannot read the settings file"));
    EXPECT_EQ(tvtest::readFile(path()), bad) << "a read must leave the file alone";

    // Refused, and the reason says where.
    EXPECT_FALSE(d.setObject("k", true));
    EXPECT_TRUE(d.lastWriteError().contains(why)) << d.lastWriteError().toStdString();
    EXPECT_TRUE(log.contains("it is left as it is"));
    EXPECT_EQ(tvtest::readFile(path()), bad);
    EXPECT_TRUE(QDir(QFileInfo(path()).path()).entryList({"*.corrupt-*"}).isEmpty());

    // Kept aside once this process may: the new value stored.
    d.setKeepsMalformedFileAside(true);
    ASSERT_TRUE(d.setObject("k", true));
    const QStringList kept = QDir(QFileInfo(path()).path()).entryList({"*.corrupt-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(tvtest::readFile(QFileInfo(path()).path() + "/" + kept[0]), bad);
    EXPECT_TRUE(tv::UserDefaults(path()).object("k").toBool());
    EXPECT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Ok);
    d.setKeepsMalformedFileAside(false);
  }
  // The typo's place is named.
  tvtest::writeFile(path(), typo);
  QString why;
  ASSERT_EQ(tv::UserDefaults(path()).fileStatus(&why), tv::UserDefaults::FileStatus::Malformed);
  EXPECT_TRUE(why.contains("line 5")) << why.toStdString();
}

// A write that failed after the unreadable file had been set aside left no
// suite at all: the next read emptied the settings held and the next good
// write stored its own key alone. A failed write changes nothing: the file,
// its name and the values held stay as they were.
TEST_F(UserDefaultsTest, AWriteThatFailsOverAnUnreadableFileChangesNothing) {
  const QString folder = QFileInfo(path()).path();
  struct Case {
    const char* name;
    QVariant value;
    qint64 fileSizeLimit;  // 0: none
  };
  const Case cases[] = {
      {"a character XML cannot carry", QString(QChar(0x0001)), 0},
      {"a value past what a read takes", QString(9 * 1024 * 1024, QLatin1Char('x')), 0},
      {"a file the system will not let grow", QString(64 * 1024, QLatin1Char('x')), 16 * 1024},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suite = folder + "/case-" + QString::number(index++) + ".plist";
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    ASSERT_TRUE(d.setObject("a", qint64(1)));
    ASSERT_TRUE(d.setObject("b", QStringLiteral("x")));
    const QByteArray bad = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>2</integer>";
    tvtest::writeFile(suite, bad);
    ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    bool written = false;
    {
      tvtest::FileSizeLimit limit(c.fileSizeLimit);
      written = d.setObject("c", c.value);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(d.lastWriteError().isEmpty());
    EXPECT_EQ(tvtest::readFile(suite), bad);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before) << "nothing kept, nothing left";
    EXPECT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
    EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{"a", qint64(1)}, {"b", QStringLiteral("x")}}));
    // The next write that can be made keeps the file and stores them all.
    ASSERT_TRUE(d.setObject("c", qint64(3))) << d.lastWriteError().toStdString();
    EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite).value,
                                 QVariantMap{{"a", qint64(1)}, {"b", QStringLiteral("x")}, {"c", qint64(3)}}));
    QStringList holding;
    for (const QString& name : QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}))
      if (tvtest::readFile(folder + "/" + name) == bad) holding << name;
    EXPECT_EQ(holding.size(), 1);
  }
}

// What the suite's name leads to may be no file at all: a FIFO, or a link
// to a device or to a FIFO elsewhere. Keeping a second name of it copied
// /dev/zero without end, and the write then went through the link into the
// other folder. Such a name is moved aside whole, and the suite written anew
// in its place; what it led to is left as it was.
TEST_F(UserDefaultsTest, ASuiteThatIsNoRegularFileIsKeptByItsName) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  QTemporaryDir elsewhere;
  const QString otherFifo = elsewhere.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(otherFifo).constData(), 0600), 0);
  struct Case {
    const char* name;
    std::function<bool(const QByteArray&)> make;
    mode_t keptType;
  };
  const Case cases[] = {
      {"a FIFO", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }, S_IFIFO},
      {"a link to /dev/zero", [](const QByteArray& at) { return ::symlink("/dev/zero", at.constData()) == 0; },
       S_IFLNK},
      {"a link to a FIFO elsewhere",
       [&](const QByteArray& at) { return ::symlink(QFile::encodeName(otherFifo).constData(), at.constData()) == 0; },
       S_IFLNK},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suite = folder + "/case-" + QString::number(index++) + ".plist";
    ASSERT_TRUE(c.make(QFile::encodeName(suite)));
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
    const auto typeAt = [](const QString& p) {
      struct stat st {};
      return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? mode_t(st.st_mode & S_IFMT) : mode_t(0);
    };
    // A write that fails moves the name back.
    EXPECT_FALSE(d.setObject("bad", QString(QChar(0x0001))));
    EXPECT_EQ(typeAt(suite), c.keptType);
    EXPECT_TRUE(QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}, QDir::System | QDir::Files).isEmpty());
    bool written = false;
    {
      // A copy of a device without end fails here instead of filling the disk.
      tvtest::FileSizeLimit limit(1024 * 1024);
      written = d.setObject("k", true);
    }
    ASSERT_TRUE(written) << d.lastWriteError().toStdString();
    EXPECT_TRUE(QFileInfo(suite).isFile() && !QFileInfo(suite).isSymLink());
    EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite).value, QVariantMap{{"k", true}}));
    const QStringList kept = QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}, QDir::System | QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(typeAt(folder + "/" + kept[0]), c.keptType);
    EXPECT_EQ(typeAt(otherFifo), mode_t(S_IFIFO)) << "what a link led to is left as it was";
  }
}

// Two unreadable files within one second: the second could not be set aside
// under the name the first took, and the write was lost.
TEST_F(UserDefaultsTest, EveryUnreadableFileIsKeptUnderANameOfItsOwn) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  // Earlier files under the names this second and the next few would take.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (qint64 s = now - 1; s <= now + 5; ++s) tvtest::writeFile(path() + ".corrupt-" + QString::number(s), "earlier");
  tv::UserDefaults d(path());
  d.setKeepsMalformedFileAside(true);
  for (int round = 0; round < 2; ++round) {
    const QByteArray bad = "not a plist " + QByteArray::number(round);
    tvtest::writeFile(path(), bad);
    ASSERT_FALSE(d.synchronize()) << round;
    // What was read before stands.
    EXPECT_EQ(d.object("k"), round == 0 ? QVariant() : QVariant(qint64(round - 1)));
    ASSERT_TRUE(d.setObject("k", qint64(round))) << round;
    EXPECT_EQ(tv::UserDefaults(path()).object("k"), QVariant(qint64(round)));
    QStringList holding;
    for (const QString& name : QDir(folder).entryList({"*.corrupt-*"}))
      if (tvtest::readFile(folder + "/" + name) == bad) holding << name;
    EXPECT_EQ(holding.size(), 1) << round;
  }
  int earlier = 0;
  for (const QString& name : QDir(folder).entryList({"*.corrupt-*"}))
    earlier += tvtest::readFile(folder + "/" + name) == "earlier";
  EXPECT_EQ(earlier, 7) << "never over an earlier file";
}

// A write of what no read would take once succeeded: the next start set the
// file aside and began from defaults.
TEST_F(UserDefaultsTest, AWriteNoReadWouldTakeFailsAndKeepsTheFile) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  const QByteArray before = tvtest::readFile(path());
  tvtest::LogCapture log;
  // 2 MiB in memory, five bytes a character in XML.
  EXPECT_FALSE(d.setObject("many", QString(2 * 1024 * 1024, QLatin1Char('&'))));
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(d.lastWriteError().contains("larger than")) << d.lastWriteError().toStdString();
  EXPECT_TRUE(log.contains("Cannot write the settings file"));
  EXPECT_EQ(tvtest::readFile(path()), before);
  EXPECT_FALSE(d.object("many").isValid());
  EXPECT_EQ(d.object("a"), QVariant(qint64(1)));
  // The next write that fits works, and says so.
  ASSERT_TRUE(d.setObject("b", qint64(2)));
  EXPECT_TRUE(d.synchronize());
  EXPECT_TRUE(d.lastWriteError().isEmpty());
}

TEST_F(UserDefaultsTest, UnwritableFolderFailsWithALogLine) {
  // A file where the folder should be: no user, root included, can write there.
  tvtest::writeFile(home.path() + "/Library/Preferences", "in the way");
  tvtest::LogCapture log;
  tv::UserDefaults d(path());
  EXPECT_FALSE(d.setObject("k", qint64(1)));
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(log.contains("Cannot write the settings file"));
}

// One failed read (out of descriptors, no access) used to count as an empty
// suite: the next write kept only its own key.
TEST_F(UserDefaultsTest, AFailedReadKeepsTheLastValuesAndRefusesWrites) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  ASSERT_TRUE(d.setObject("b", qint64(2)));
  // Another process adds a key: the next read must go to the file.
  QThread::msleep(5);
  ASSERT_TRUE(tv::plist::writeFile(path(), QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}, {"x", qint64(3)}}));
  tvtest::LogCapture log;
  {
    tvtest::NoFreeDescriptors exhausted;
    EXPECT_EQ(d.object("a").toLongLong(), 1) << "the last good values stand";
    EXPECT_FALSE(d.setObject("c", qint64(4)));
    EXPECT_FALSE(d.synchronize());
  }
  EXPECT_TRUE(log.contains("Not writing the settings file") || log.contains("Cannot write the settings file"));
  // Readable again: the write goes through on top of everything.
  ASSERT_TRUE(d.setObject("c", qint64(4)));
  EXPECT_TRUE(d.synchronize());
  const QVariantMap stored = tv::plist::readFile(path()).value.toMap();
  EXPECT_EQ(stored.keys(), (QStringList{"a", "b", "c", "x"}));
}

// A suite replaced by one that cannot be read (a damaged copy, an editor's
// save in a form no reader takes) emptied the settings the running
// application held, and its next write stored only the one value it changed.
TEST_F(UserDefaultsTest, AnUnreadableSuiteNeverEmptiesTheSettingsHeld) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  ASSERT_TRUE(d.setObject("b", QStringLiteral("x")));
  const QByteArray bad = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>2</integer>";
  tvtest::writeFile(path(), bad);
  tvtest::LogCapture log;
  d.setKeepsMalformedFileAside(true);
  EXPECT_EQ(d.object("a"), QVariant(qint64(1)));
  EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{"a", qint64(1)}, {"b", QStringLiteral("x")}}));
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(log.contains("Cannot read the settings file"));
  EXPECT_EQ(tvtest::readFile(path()), bad);
  ASSERT_TRUE(d.setObject("c", qint64(3)));
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(path()).value,
                               QVariantMap{{"a", qint64(1)}, {"b", QStringLiteral("x")}, {"c", qint64(3)}}));
  const QString folder = QFileInfo(path()).path();
  const QStringList kept = QDir(folder).entryList({"*.corrupt-*"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(tvtest::readFile(folder + "/" + kept[0]), bad);
}

// Binary suites the reader could not read whole took gigabytes or crashed
// every start; suites no write could keep made every later change fail.
// Both are unreadable now: set aside at the next write, which is kept.
TEST_F(UserDefaultsTest, ASuiteThatCannotBeReadWholeOrKeptIsSetAside) {
  std::vector<tvtest::HostileList> cases{
      {"ten megabytes once written", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>s</key><string><![CDATA[" +
                                         QByteArray(2 * 1024 * 1024, '&') + "]]></string></dict></plist>"},
  };
  for (const tvtest::HostileList& h : tvtest::hostilePropertyLists()) cases.push_back(h);
  const QString folder = QFileInfo(path()).path();
  tvtest::MemoryCeiling ceiling;
  int index = 0;
  for (const tvtest::HostileList& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(home.path()).removeRecursively();
    // A suite of its own each: this process holds what it read of the others.
    const QString suite = folder + "/case-" + QString::number(index++) + ".plist";
    tvtest::writeFile(suite, c.bytes);
    tvtest::LogCapture log;
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    const qint64 start = tvtest::threadCpuMs();
    EXPECT_FALSE(d.object("k").isValid());
    EXPECT_LT(tvtest::threadCpuMs() - start, 5000) << "refused at once";
    EXPECT_FALSE(d.synchronize());
    EXPECT_TRUE(log.contains("Cannot read the settings file"));
    ASSERT_TRUE(d.setObject("k", true)) << d.lastWriteError().toStdString();
    ASSERT_TRUE(d.setObject("later", qint64(2))) << d.lastWriteError().toStdString();
    const QStringList kept = QDir(folder).entryList({"*.corrupt-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(tvtest::readFile(folder + "/" + kept[0]), c.bytes);
    EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite).value, QVariantMap{{"k", true}, {"later", qint64(2)}}));
  }
}

namespace {

// What killed writes leave: temporary files and records of a trade.
QStringList leftovers(const QString& suite) {
  const QString name = QFileInfo(suite).fileName();
  return QDir(QFileInfo(suite).path()).entryList({name + ".writing-*", name + ".trading-*"}, QDir::Files);
}

}  // namespace

// A kill between the temporary file and the rename left the file beside the
// suite for good; one per kill, hundreds of kilobytes each.
TEST_F(UserDefaultsTest, TheNextStartRemovesWhatAKilledWriteLeft) {
  ASSERT_TRUE(tv::plist::writeFile(path(), QVariantMap{{"k", true}}));
  for (int attempt = 0; attempt < 10 && leftovers(path()).isEmpty(); ++attempt) {
    const pid_t pid = fork();
    if (pid == 0) {
      tv::UserDefaults writer(path());
      for (qint64 i = 0;; ++i) writer.setObject("big", QString(4 * 1024 * 1024, QLatin1Char('a' + i % 26)));
    }
    QElapsedTimer t;
    t.start();
    while (leftovers(path()).isEmpty() && t.elapsed() < 10000) QThread::usleep(100);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_FALSE(leftovers(path()).isEmpty());
  // A file of the user's own that only looks like one stays.
  const QString own = path() + ".writing-backup";
  tvtest::writeFile(own, "keep");
  // This process starts: its first read of the suite clears the leftover.
  tv::UserDefaults d(path());
  EXPECT_TRUE(d.object("k").toBool());
  EXPECT_EQ(leftovers(path()), QStringList{QFileInfo(own).fileName()});
  EXPECT_EQ(tvtest::readFile(own), "keep");
}

// A write under way holds the suite's lock: its file is not a leftover.
TEST_F(UserDefaultsTest, ATemporaryFileOfAWriteUnderWayIsKept) {
  ASSERT_TRUE(tv::plist::writeFile(path(), QVariantMap{{"k", true}}));
  const QString temporary = tv::plist::temporaryFileName(path());
  tvtest::writeFile(temporary, "partial");
  const int lock = ::open(QFile::encodeName(path() + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  tv::UserDefaults d(path());
  EXPECT_TRUE(d.object("k").toBool());
  EXPECT_TRUE(QFile::exists(temporary)) << "removed while the suite was locked";
  ::close(lock);
  // That writer is gone without renaming it: the next write takes it away.
  ASSERT_TRUE(d.setObject("k", false));
  EXPECT_FALSE(QFile::exists(temporary));
}

// A change the file could not take (a full disk, a folder that cannot be
// written) was in use nowhere: the setting went back, and a restart lost it.
// A store that holds changes keeps each in use, on top of every later read
// of the file, until a write saves them all.
TEST_F(UserDefaultsTest, AChangeThatCannotBeSavedIsHeldUntilAWriteWorks) {
  tv::UserDefaults d(path());
  d.setHoldsUnsavedChanges(true);
  QList<bool> observed;
  d.setWriteObserver([&](const tv::UserDefaults::WriteOutcome& o) { observed << o.saved; });
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  ASSERT_TRUE(d.setObject("gone", qint64(1)));
  const QByteArray before = tvtest::readFile(path());
  tvtest::LogCapture log;
  {
    tvtest::FileSizeLimit full(16);
    EXPECT_FALSE(d.setObject("a", qint64(10)));
    EXPECT_FALSE(d.removeObject("gone"));
    EXPECT_FALSE(d.synchronize());
  }
  EXPECT_FALSE(d.lastWriteError().isEmpty());
  EXPECT_TRUE(d.hasUnsavedChanges());
  EXPECT_EQ(observed, (QList<bool>{true, true, false, false}));
  EXPECT_EQ(tvtest::readFile(path()), before);
  EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{"a", qint64(10)}}));

  // Another process writes meanwhile, leaving the settings held as they
  // were: its keys are read, the changes held stay on top.
  QThread::msleep(5);
  ASSERT_TRUE(tv::plist::writeFile(path(), QVariantMap{{"a", qint64(1)}, {"gone", qint64(1)}, {"b", qint64(3)}}));
  EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{"a", qint64(10)}, {"b", qint64(3)}}));

  // A value no file can hold is refused whole, and not held.
  EXPECT_FALSE(d.setObject("bad", QString(QChar(0x0001))));
  EXPECT_FALSE(d.object("bad").isValid());

  // The next write that works saves them, and the log says so.
  ASSERT_TRUE(d.setObject("c", qint64(4))) << d.lastWriteError().toStdString();
  EXPECT_FALSE(d.hasUnsavedChanges());
  EXPECT_TRUE(d.synchronize());
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(path()).value,
                               QVariantMap{{"a", qint64(10)}, {"b", qint64(3)}, {"c", qint64(4)}}));
  EXPECT_TRUE(log.contains("can be written again"));

  // A store that does not hold (the settings tool, the widgets) leaves the
  // values as they were.
  tv::UserDefaults other(QFileInfo(path()).path() + "/other.plist");
  ASSERT_TRUE(other.setObject("a", qint64(1)));
  {
    tvtest::FileSizeLimit full(16);
    EXPECT_FALSE(other.setObject("a", qint64(10)));
  }
  EXPECT_EQ(other.object("a"), QVariant(qint64(1)));
  EXPECT_FALSE(other.hasUnsavedChanges());
  d.setWriteObserver({});
}

// A module's settings are one dictionary under its id, and a change held
// was held per top-level key: the whole dictionary, written over another
// process's later save of any of its keys (a key added by `tvsettings set`
// was gone). A change is held per setting, and a setting another process
// saved after the change was held keeps that save.
TEST_F(UserDefaultsTest, AHeldChangeYieldsToANewerSaveOfItsSettingAndCarriesNoOther) {
  const QString mod = QStringLiteral("com.example.module");
  const QVariantMap saved{{mod, QVariantMap{{"showGraph", qint64(1)}, {"color", qint64(1)}}}, {"top", qint64(1)}};
  using Edit = std::function<void(QVariantMap&)>;
  const auto inModule = [&](const Edit& edit) {
    return [=](QVariantMap& m) {
      QVariantMap module = m.value(mod).toMap();
      edit(module);
      m.insert(mod, module);
    };
  };
  struct Case {
    const char* what;
    QVariantMap before;  // the file when the changes were held (empty: none)
    Edit other;          // another process's save after that
    QVariantMap after;   // the settings in use, then in the file
    bool yields;
  };
  const Case cases[] = {
      {"a new key of the module", saved, inModule([](QVariantMap& m) { m.insert("userKey", qint64(7)); }),
       {{mod, QVariantMap{{"showGraph", qint64(0)}, {"color", qint64(1)}, {"userKey", qint64(7)}}}, {"top", qint64(2)}},
       false},
      {"another key of the module", saved, inModule([](QVariantMap& m) { m.insert("color", qint64(9)); }),
       {{mod, QVariantMap{{"showGraph", qint64(0)}, {"color", qint64(9)}}}, {"top", qint64(2)}}, false},
      {"the module's key held", saved, inModule([](QVariantMap& m) { m.insert("showGraph", qint64(5)); }),
       {{mod, QVariantMap{{"showGraph", qint64(5)}, {"color", qint64(1)}}}, {"top", qint64(2)}}, true},
      {"the module's key held, removed", saved, inModule([](QVariantMap& m) { m.remove("showGraph"); }),
       {{mod, QVariantMap{{"color", qint64(1)}}}, {"top", qint64(2)}}, true},
      {"the module removed", saved, [&](QVariantMap& m) { m.remove(mod); }, {{"top", qint64(2)}}, true},
      {"the module replaced by a number", saved, [&](QVariantMap& m) { m.insert(mod, qint64(3)); },
       {{mod, qint64(3)}, {"top", qint64(2)}}, true},
      {"the key held", saved, [](QVariantMap& m) { m.insert("top", qint64(3)); },
       {{mod, QVariantMap{{"showGraph", qint64(0)}, {"color", qint64(1)}}}, {"top", qint64(3)}}, true},
      {"a key saved as it was", saved, [](QVariantMap& m) { m.insert("top", qint64(1)); },
       {{mod, QVariantMap{{"showGraph", qint64(0)}, {"color", qint64(1)}}}, {"top", qint64(2)}}, false},
      // The start on a folder that cannot be written: no file, the module's
      // dictionary made by the change held.
      {"no file then, a new key of the module", {}, inModule([](QVariantMap& m) { m.insert("userKey", qint64(7)); }),
       {{mod, QVariantMap{{"showGraph", qint64(0)}, {"userKey", qint64(7)}}}, {"top", qint64(2)}}, false},
      {"no file then, the module's key held", {}, inModule([](QVariantMap& m) { m.insert("showGraph", qint64(1)); }),
       {{mod, QVariantMap{{"showGraph", qint64(1)}}}, {"top", qint64(2)}}, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString suite = QFileInfo(path()).path() + "/case-" + QString::number(index++) + ".plist";
    if (!c.before.isEmpty()) {
      ASSERT_TRUE(tv::plist::writeFile(suite, c.before));
    }
    tv::UserDefaults d(suite);
    d.setHoldsUnsavedChanges(true);
    ASSERT_EQ(d.dictionaryRepresentation(), c.before);
    {
      tvtest::FileSizeLimit full(16);
      EXPECT_FALSE(d.update(inModule([](QVariantMap& m) { m.insert("showGraph", qint64(0)); })));
      EXPECT_FALSE(d.setObject("top", qint64(2)));
    }
    ASSERT_TRUE(d.hasUnsavedChanges());
    QVariantMap other = tv::plist::readFile(suite).value.toMap();
    c.other(other);
    ASSERT_TRUE(tv::plist::writeFile(suite, other));

    tvtest::LogCapture log;
    EXPECT_EQ(d.dictionaryRepresentation(), c.after) << "read";
    ASSERT_TRUE(d.update([](QVariantMap&) {})) << d.lastWriteError().toStdString();
    EXPECT_FALSE(d.hasUnsavedChanges());
    EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite).value, c.after)) << "written";
    EXPECT_EQ(log.contains("the newer save stands"), c.yields) << log.lines().join('\n').toStdString();
  }
}

// A change held before the file was ever read took the first value read as
// the one it was held over: the start's own writes, held while the file
// could not be read, then replaced the settings the user mended by hand
// (`top` 5 became the 2 held). Held with no value read, it yields to what a
// readable file holds, and one line says so.
TEST_F(UserDefaultsTest, AChangeHeldBeforeTheFileWasEverReadYieldsToAMend) {
  const QString mod = QStringLiteral("com.example.module");
  const QVariantMap mended{{"top", qint64(5)}, {mod, QVariantMap{{"showGraph", qint64(1)}}}};
  struct Case {
    const char* what;
    QByteArray atStart;  // the file as the process starts
    bool noDescriptors;  // nothing can be opened while it starts (else the disk is full)
  };
  const Case cases[] = {
      {"a file that cannot be parsed, on a full disk",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>top</key><integer>1</integer>", false},
      {"a file that cannot be opened", tv::plist::toXml(QVariantMap{{"top", qint64(1)}}), true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString suite = QFileInfo(path()).path() + "/unread-" + QString::number(index++) + ".plist";
    tvtest::writeFile(suite, c.atStart);
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    d.setHoldsUnsavedChanges(true);
    {
      std::optional<tvtest::NoFreeDescriptors> closed;
      std::optional<tvtest::FileSizeLimit> full;
      if (c.noDescriptors)
        closed.emplace();
      else
        full.emplace(16);
      // What a start writes: a top-level setting and a module's.
      EXPECT_FALSE(d.setObject("top", qint64(2)));
      EXPECT_FALSE(d.update([&](QVariantMap& m) { m.insert(mod, QVariantMap{{"showGraph", qint64(0)}}); }));
      EXPECT_EQ(d.object("top"), QVariant(qint64(2))) << "held, in use";
    }
    ASSERT_TRUE(d.hasUnsavedChanges());
    // Mended by hand.
    ASSERT_TRUE(tv::plist::writeFile(suite, mended));

    tvtest::LogCapture log;
    EXPECT_EQ(d.dictionaryRepresentation(), mended) << "read";
    EXPECT_FALSE(d.hasUnsavedChanges());
    ASSERT_TRUE(d.setObject("other", qint64(3))) << d.lastWriteError().toStdString();
    QVariantMap after = mended;
    after.insert("other", qint64(3));
    EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite).value, after)) << "written";
    const QStringList said = log.lines().filter("dropped");
    ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("top") && said[0].contains("showGraph")) << said[0].toStdString();
  }
}

// The lock was taken by a `flock` without bound: a writer waited for good
// behind a stopped editor or a script that held it. A write waits for it a
// bounded time, then fails and says who holds it; a store that holds
// changes holds this one, and the next write once it is free saves it.
TEST_F(UserDefaultsTest, AWriteWaitsForAnotherProcesssLockABoundedTime) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  EXPECT_EQ(d.lockPatience(), tv::UserDefaults::kDefaultLockPatienceMs);
  d.setHoldsUnsavedChanges(true);
  d.setLockPatience(200);
  QList<tv::UserDefaults::WriteOutcome> observed;
  d.setWriteObserver([&](const tv::UserDefaults::WriteOutcome& o) { observed << o; });
  const QByteArray before = tvtest::readFile(path());
  {
    tvtest::LockHolder other(path() + ".lock");
    ASSERT_TRUE(other.holds());
    // A read never waits for it.
    EXPECT_EQ(d.object("a"), QVariant(qint64(1)));
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(d.setObject("a", qint64(2)));
    EXPECT_GE(waited.elapsed(), 200);
    EXPECT_LT(waited.elapsed(), tvtest::kPatienceMs);
    QString holder;
    EXPECT_TRUE(d.lastWriteFoundLockBusy(&holder));
    EXPECT_TRUE(holder.startsWith(QStringLiteral("pid %1").arg(other.pid()))) << holder.toStdString();
    EXPECT_TRUE(d.lastWriteError().contains("another process")) << d.lastWriteError().toStdString();
    EXPECT_TRUE(d.lastWriteError().contains(QStringLiteral("pid %1").arg(other.pid())));
    ASSERT_EQ(observed.size(), 1);
    EXPECT_FALSE(observed[0].saved);
    EXPECT_TRUE(observed[0].lockBusy);
    EXPECT_EQ(tvtest::readFile(path()), before);
    EXPECT_TRUE(d.hasUnsavedChanges());
    EXPECT_EQ(d.object("a"), QVariant(qint64(2)));
  }
  ASSERT_TRUE(d.update([](QVariantMap&) {})) << d.lastWriteError().toStdString();
  EXPECT_FALSE(d.lastWriteFoundLockBusy());
  EXPECT_FALSE(observed.last().lockBusy);
  EXPECT_FALSE(d.hasUnsavedChanges());
  EXPECT_EQ(tv::plist::readFile(path()).value.toMap().value("a"), QVariant(qint64(2)));
  d.setWriteObserver({});
}

// One lock held elsewhere was logged twice when the second failure named
// its holder otherwise (another process took it over, or the system did
// not tell it that time): one failure, one line, until a write works.
TEST_F(UserDefaultsTest, ALockHeldElsewhereIsLoggedOnceWhoeverHoldsIt) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  d.setHoldsUnsavedChanges(true);
  d.setLockPatience(50);
  tvtest::LogCapture log;
  const auto lines = [&] { return log.lines().filter("Cannot write").size(); };
  QStringList holders;
  for (int i = 0; i < 2; ++i) {
    tvtest::LockHolder other(path() + ".lock");
    ASSERT_TRUE(other.holds());
    EXPECT_FALSE(d.setObject("a", qint64(2 + i)));
    QString holder;
    ASSERT_TRUE(d.lastWriteFoundLockBusy(&holder));
    holders << holder;
  }
  EXPECT_NE(holders[0], holders[1]) << "two holders, one after the other";
  EXPECT_EQ(lines(), 1) << log.lines().join('\n').toStdString();
  ASSERT_TRUE(d.update([](QVariantMap&) {}));
  {
    tvtest::LockHolder other(path() + ".lock");
    ASSERT_TRUE(other.holds());
    EXPECT_FALSE(d.setObject("a", qint64(5)));
  }
  EXPECT_EQ(lines(), 2) << "said again after a write that worked";
  d.setLockPatience(tv::UserDefaults::kDefaultLockPatienceMs);
}

// A `.lock` that could not be used let writers run unlocked: two of them
// lost each other's keys. A link was followed, and an empty file made where
// it pointed. A write that cannot take the lock fails, and says why.
TEST_F(UserDefaultsTest, AWriteThatCannotTakeTheLockFails) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  QTemporaryDir elsewhere;
  struct Case {
    const char* name;
    std::function<bool(const QByteArray&)> make;
    const char* why;
  };
  const QByteArray pointed = QFile::encodeName(elsewhere.filePath("pointed"));
  const Case cases[] = {
      {"a folder", [](const QByteArray& at) { return ::mkdir(at.constData(), 0700) == 0; }, "directory"},
      {"a FIFO", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }, "not a regular file"},
      {"a link to a file not there yet",
       [&](const QByteArray& at) { return ::symlink(pointed.constData(), at.constData()) == 0; }, "link"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suite = folder + "/case-" + QString::number(index++) + ".plist";
    tv::UserDefaults d(suite);
    ASSERT_TRUE(d.setObject("a", qint64(1)));
    const QByteArray before = tvtest::readFile(suite);
    ASSERT_TRUE(QFile::remove(suite + ".lock"));
    ASSERT_TRUE(c.make(QFile::encodeName(suite + ".lock")));
    tvtest::LogCapture log;
    EXPECT_FALSE(d.setObject("b", qint64(2)));
    EXPECT_TRUE(d.lastWriteError().contains("cannot lock")) << d.lastWriteError().toStdString();
    EXPECT_TRUE(d.lastWriteError().contains(c.why)) << d.lastWriteError().toStdString();
    EXPECT_TRUE(log.contains(".lock"));
    EXPECT_EQ(tvtest::readFile(suite), before);
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(pointed))) << "nothing made where a link points";
  }
}

// A suite that was a link to a big file elsewhere was copied whole to keep
// it: a gigabyte of a sparse file became a gigabyte in the settings folder.
// It is kept by its name, beside the file it is, and the link still leads
// to the settings.
TEST_F(UserDefaultsTest, KeepingABigFileAsideMovesItNeverCopies) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  // Another file system where there is one: a second name cannot cross to it.
  QTemporaryDir elsewhere(QFileInfo("/dev/shm").isWritable() ? "/dev/shm/tv-XXXXXX" : QDir::tempPath() + "/tv-XXXXXX");
  ASSERT_TRUE(elsewhere.isValid());
  const QString big = elsewhere.filePath("settings.plist");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.write("not a plist"));
    ASSERT_TRUE(f.resize(qint64(1) << 30));  // sparse
  }
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(big).constData(), &was), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(big).constData(), QFile::encodeName(path()).constData()), 0);
  tv::UserDefaults d(path());
  d.setKeepsMalformedFileAside(true);
  ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
  bool written = false;
  {
    tvtest::FileSizeLimit limit(1024 * 1024);
    written = d.setObject("k", true);
  }
  ASSERT_TRUE(written) << d.lastWriteError().toStdString();
  EXPECT_TRUE(QFileInfo(path()).isSymLink()) << "written through the link";
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(big).value, QVariantMap{{"k", true}}));
  const QString kept = d.lastKeptFile();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0) << kept.toStdString();
  EXPECT_EQ(st.st_ino, was.st_ino) << "the very file, not a copy";
  EXPECT_EQ(st.st_size, was.st_size);
  EXPECT_TRUE(QDir(folder).entryList({"*.corrupt-*"}).isEmpty()) << "nothing copied into the settings folder";
}

namespace {

// Saves `bytes` at `path` as an editor does: a new file renamed over it.
void saveByHand(const QString& path, const QByteArray& bytes) {
  const QString fresh = path + ".edit";
  tvtest::writeFile(fresh, bytes);
  ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData());
}

}  // namespace

// A file saved by hand while the unreadable one was being kept aside was
// replaced by the new suite and kept nowhere. Whatever the write replaces is
// what it keeps: each save by hand ends up in the suite's place or kept.
TEST_F(UserDefaultsTest, ASaveByHandWhileAFileIsKeptAsideIsKeptToo) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  tv::UserDefaults d(path());
  d.setKeepsMalformedFileAside(true);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    tvtest::writeFile(path(), "typo " + QByteArray::number(round));
    ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
    const QByteArray byHand = "saved by hand " + QByteArray::number(round);
    // The hand saves the moment a kept name appears.
    const int events = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO), 0);
    std::thread hand([&] {
      alignas(inotify_event) char buffer[4096];
      for (;;) {
        pollfd ready{events, POLLIN, 0};
        if (::poll(&ready, 1, tvtest::kPatienceMs) != 1) return;
        const ssize_t n = ::read(events, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
          if (e->len && QByteArray(e->name).contains(".corrupt-")) {
            saveByHand(path(), byHand);
            return;
          }
          at += ssize_t(sizeof(inotify_event)) + e->len;
        }
      }
    });
    const bool written = d.setObject("k", qint64(round));
    hand.join();
    ASSERT_TRUE(written) << d.lastWriteError().toStdString();
    ::close(events);
    QList<QByteArray> found{tvtest::readFile(path())};
    for (const QString& name : QDir(folder).entryList({"*.corrupt-*"})) found << tvtest::readFile(folder + "/" + name);
    EXPECT_TRUE(found.contains(byHand)) << "the save by hand is lost";
    EXPECT_TRUE(found.contains("typo " + QByteArray::number(round)));
  }
}

namespace {

// A rename that trades two names answers EINVAL, as where file systems lack it.
tvtest::ChildCheck withoutRenameExchange(const std::function<bool()>& check) {
  return tvtest::inChildWhereCallsFail({SYS_renameat2, 4, RENAME_EXCHANGE, EINVAL}, check);
}

}  // namespace

// Where names cannot be traded in one step (some network and FUSE file
// systems), a regular file is kept by a second name and anything else by
// its name, and a write that fails still changes nothing.
TEST_F(UserDefaultsTest, WithoutATradeOfNamesFilesAreStillKeptAside) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  const QByteArray bad = "not a plist";
  tvtest::writeFile(path(), bad);
  const QString fifo = folder + "/fifo.plist";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const tvtest::ChildCheck run = withoutRenameExchange([&] {
    // The stand-in holds: no trade of names here.
    const QByteArray a = QFile::encodeName(folder + "/a"), b = QFile::encodeName(folder + "/b");
    tvtest::writeFile(folder + "/a", "a");
    tvtest::writeFile(folder + "/b", "b");
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0 || errno != EINVAL)
      return false;
    bool ok = true;
    const auto expect = [&](bool condition, const char* what) {
      if (!condition) fprintf(stderr, "failed: %s\n", what);
      ok = ok && condition;
    };
    tv::UserDefaults regular(path());
    regular.setKeepsMalformedFileAside(true);
    expect(!regular.setObject("bad", QString(QChar(0x0001))), "a value no file holds is refused");
    expect(tvtest::readFile(path()) == bad, "the file is as it was");
    expect(regular.setObject("k", true), "the write works");
    expect(tvtest::readFile(regular.lastKeptFile()) == bad, "the file is kept");
    expect(tv::plist::equal(tv::plist::readFile(path()).value, QVariantMap{{"k", true}}), "the settings are written");
    tv::UserDefaults named(fifo);
    named.setKeepsMalformedFileAside(true);
    expect(named.setObject("k", true), "the write over a FIFO works");
    struct stat st {};
    expect(::lstat(QFile::encodeName(named.lastKeptFile()).constData(), &st) == 0 && S_ISFIFO(st.st_mode),
           "the FIFO is kept by its name");
    expect(QFileInfo(fifo).isFile(), "a file in its place");
    return ok;
  });
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_TRUE(run.passed) << run.why.toStdString();
}

// On a read-only file system with no lock file yet, a write said "No such
// file or directory": the second try to open the lock (read-only, for a file
// this process may only read) hid why the first failed.
TEST_F(UserDefaultsTest, AWriteOnAReadOnlyFileSystemSaysSo) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  tvtest::writeFile(path(), tv::plist::toXml(QVariantMap{{"a", qint64(1)}}));
  const QByteArray before = tvtest::readFile(path());
  // No file can be made: openat with O_CREAT answers EROFS.
  const tvtest::ChildCheck run = tvtest::inChildWhereCallsFail({SYS_openat, 2, O_CREAT, EROFS}, [&] {
    tv::UserDefaults d(path());
    const bool written = d.setObject("b", qint64(2));
    const QString why = d.lastWriteError();
    if (written || !why.contains(QString::fromLocal8Bit(strerror(EROFS))) || why.contains(strerror(ENOENT))) {
      fprintf(stderr, "failed: %s\n", qPrintable(why));
      return false;
    }
    return tvtest::readFile(path()) == before;
  });
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_TRUE(run.passed) << run.why.toStdString();
}

// The test's own stand-ins for the calls that give and take names: each goes
// on to the system's, unless a test answers in its place (`instead`), and a
// test may act the moment it returns (`after`). Unset, they only pass on.
namespace nameCalls {

struct Call {
  const char* what;
  const char* from;
  const char* to;
  unsigned flags;
};
std::function<std::optional<int>(const Call&)> instead;
std::function<void(const Call&, int result)> after;
// What a hook does with these calls goes to the system straight.
thread_local bool inHook = false;

template <class Real>
int run(const Call& call, Real real) {
  if (inHook || (!instead && !after)) return real();
  inHook = true;
  std::optional<int> answer;
  if (instead) answer = instead(call);
  const int result = answer ? *answer : real();
  const int error = errno;
  if (after) after(call, result);
  inHook = false;
  errno = error;
  return result;
}

template <class Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// Unset at the end of the scope, a failed ASSERT's early return too.
struct Scope {
  ~Scope() {
    instead = {};
    after = {};
  }
};

bool involves(const Call& call, const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  return (call.from && name == call.from) || (call.to && name == call.to);
}

}  // namespace nameCalls

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto* system = nameCalls::real<int(const char*, const char*)>("rename");
  return nameCalls::run({"rename", from, to, 0}, [&] { return system(from, to); });
}

extern "C" int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) noexcept {
  static auto* system = nameCalls::real<int(int, const char*, int, const char*, unsigned)>("renameat2");
  return nameCalls::run({"renameat2", from, to, flags}, [&] { return system(fromFd, from, toFd, to, flags); });
}

extern "C" int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
  static auto* system = nameCalls::real<int(int, const char*, int, const char*, int)>("linkat");
  return nameCalls::run({"linkat", from, to, 0}, [&] { return system(fromFd, from, toFd, to, flags); });
}

extern "C" int link(const char* from, const char* to) noexcept {
  static auto* system = nameCalls::real<int(const char*, const char*)>("link");
  return nameCalls::run({"linkat", from, to, 0}, [&] { return system(from, to); });
}

extern "C" int unlink(const char* name) noexcept {
  static auto* system = nameCalls::real<int(const char*)>("unlink");
  return nameCalls::run({"unlink", name, nullptr, 0}, [&] { return system(name); });
}

// A file made (its name given) and what is written to a file: steps a kill
// may come between. Opens that make no file pass on unseen.
namespace nameCalls {

int made(const char* name, int flags, const std::function<int()>& real) {
  if (!(flags & O_CREAT)) return real();
  return run({"open", name, nullptr, unsigned(flags)}, real);
}

// The name of the file open as `fd`.
QByteArray nameOf(int fd) {
  return QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget());
}

}  // namespace nameCalls

// The mode an open is given where it may make a file, as the system reads it.
#define TV_MODE_ARGUMENT(flags)                                 \
  mode_t mode = 0;                                              \
  if (((flags) & O_CREAT) || ((flags) & O_TMPFILE) == O_TMPFILE) { \
    va_list more;                                               \
    va_start(more, flags);                                      \
    mode = static_cast<mode_t>(va_arg(more, int));              \
    va_end(more);                                               \
  }

extern "C" int open(const char* name, int flags, ...) {
  static auto* system = nameCalls::real<int(const char*, int, ...)>("open");
  TV_MODE_ARGUMENT(flags)
  return nameCalls::made(name, flags, [&] { return system(name, flags, mode); });
}

extern "C" int open64(const char* name, int flags, ...) {
  static auto* system = nameCalls::real<int(const char*, int, ...)>("open64");
  TV_MODE_ARGUMENT(flags)
  return nameCalls::made(name, flags, [&] { return system(name, flags, mode); });
}

extern "C" int openat(int folder, const char* name, int flags, ...) {
  static auto* system = nameCalls::real<int(int, const char*, int, ...)>("openat");
  TV_MODE_ARGUMENT(flags)
  return nameCalls::made(name, flags, [&] { return system(folder, name, flags, mode); });
}

extern "C" int openat64(int folder, const char* name, int flags, ...) {
  static auto* system = nameCalls::real<int(int, const char*, int, ...)>("openat64");
  TV_MODE_ARGUMENT(flags)
  return nameCalls::made(name, flags, [&] { return system(folder, name, flags, mode); });
}

#undef TV_MODE_ARGUMENT

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  static auto* system = nameCalls::real<ssize_t(int, const void*, size_t)>("write");
  if (nameCalls::inHook || (!nameCalls::instead && !nameCalls::after) || fd <= 2) return system(fd, bytes, size);
  const QByteArray name = nameCalls::nameOf(fd);
  ssize_t written = -1;
  nameCalls::run({"write", name.constData(), nullptr, 0}, [&] {
    written = system(fd, bytes, size);
    return written < 0 ? -1 : 0;
  });
  return written;
}

extern "C" int fdatasync(int fd) noexcept {
  static auto* system = nameCalls::real<int(int)>("fdatasync");
  if (nameCalls::inHook || (!nameCalls::instead && !nameCalls::after)) return system(fd);
  const QByteArray name = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget());
  return nameCalls::run({"fdatasync", name.constData(), nullptr, 0}, [&] { return system(fd); });
}

extern "C" int flock(int fd, int operation) noexcept {
  static auto* system = nameCalls::real<int(int, int)>("flock");
  if (nameCalls::inHook || (!nameCalls::instead && !nameCalls::after)) return system(fd, operation);
  const QByteArray name = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget());
  return nameCalls::run({"flock", name.constData(), nullptr, unsigned(operation)},
                        [&] { return system(fd, operation); });
}

namespace {

// Where the file system lacks a call: it answers as such a file system does.
std::optional<int> lacking(int error) {
  errno = error;
  return -1;
}

}  // namespace

// The last steps of a plain write, each failing as the system may make it
// fail: the new file's flush to disk, its lock (unlocked, a sweep could take
// it for a killed writer's: its result was ignored, and the write went on
// unlocked), its rename in (another file system, a busy name, the disk).
// Nothing changes, the change is held, and the failure is said once.
TEST_F(UserDefaultsTest, AWriteThatFailsAtItsLastStepsChangesNothingAndHoldsTheChange) {
  struct Case {
    const char* call;
    int error;
  };
  const Case cases[] = {
      {"fdatasync", EIO}, {"flock", ENOLCK}, {"rename", EXDEV}, {"rename", EBUSY}, {"rename", EIO},
  };
  const QString folder = QFileInfo(path()).path();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::strerror(c.error));
    const QString suite = folder + "/last-" + QString::number(index++) + ".plist";
    tv::UserDefaults d(suite);
    d.setHoldsUnsavedChanges(true);
    ASSERT_TRUE(d.setObject("a", qint64(1)));
    const QByteArray before = tvtest::readFile(suite);
    tvtest::LogCapture log;
    {
      nameCalls::Scope scope;
      nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
        if (std::strcmp(call.what, c.call) != 0 || !QByteArray(call.from).contains(".writing-")) return std::nullopt;
        if (std::strcmp(call.what, "flock") == 0 && call.flags != LOCK_EX) return std::nullopt;
        return lacking(c.error);
      };
      EXPECT_FALSE(d.setObject("b", qint64(2)));
      EXPECT_FALSE(d.update([](QVariantMap&) {})) << "tried again";
    }
    EXPECT_EQ(d.lastWriteErrorCode(), c.error);
    EXPECT_TRUE(d.lastWriteError().contains(tv::errorText(c.error))) << d.lastWriteError().toStdString();
    EXPECT_EQ(tvtest::readFile(suite), before) << "nothing changed";
    EXPECT_TRUE(leftovers(suite).isEmpty());
    EXPECT_TRUE(d.hasUnsavedChanges());
    EXPECT_EQ(d.object("b"), QVariant(qint64(2))) << "the change held is in use";
    EXPECT_EQ(log.lines().filter("Cannot write").size(), 1) << log.lines().join('\n').toStdString();
    ASSERT_TRUE(d.update([](QVariantMap&) {})) << d.lastWriteError().toStdString();
    EXPECT_EQ(tv::plist::readFile(suite).value.toMap().value("b"), QVariant(qint64(2)));
  }
}

// The store took the file's signature from its name after its rename: a
// file saved by hand over it in that moment passed for its own write, was
// never read, and the next write replaced it (a typo without being kept).
// The signature is the written file's own: the save is read, or kept.
TEST_F(UserDefaultsTest, ASaveByHandRightAfterAWriteIsReadOrKept) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  const QByteArray valid = tv::plist::toXml(QVariantMap{{"hand", qint64(1)}});
  const QByteArray typo = "<plist><dict><key>hand</key";
  struct Case {
    const char* name;
    bool overUnreadable;  // the write keeps an unreadable file aside
    QByteArray byHand;
  };
  const Case cases[] = {
      {"a valid save after a plain write", false, valid},
      {"a valid save after a file was kept aside", true, valid},
      {"a typo saved after a file was kept aside", true, typo},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suite = folder + "/hand-" + QString::number(index++) + ".plist";
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    ASSERT_TRUE(d.setObject("a", qint64(1)));
    if (c.overUnreadable) {
      tvtest::writeFile(suite, "not a plist");
      ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
    }
    {
      nameCalls::Scope scope;
      bool saved = false;
      // The moment the write's new file takes the suite's name.
      nameCalls::after = [&](const nameCalls::Call& call, int result) {
        if (saved || result != 0 || std::strcmp(call.what, "linkat") == 0 || !nameCalls::involves(call, suite))
          return;
        saved = true;
        saveByHand(suite, c.byHand);
      };
      ASSERT_TRUE(d.setObject("b", qint64(2))) << d.lastWriteError().toStdString();
      ASSERT_TRUE(saved);
    }
    ASSERT_EQ(tvtest::readFile(suite), c.byHand);
    if (c.byHand == valid) {
      EXPECT_EQ(d.object("hand"), QVariant(qint64(1))) << "the save by hand is read";
      ASSERT_TRUE(d.setObject("c", qint64(3)));
      EXPECT_EQ(tv::plist::readFile(suite).value.toMap().value("hand"), QVariant(qint64(1)));
    } else {
      EXPECT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
      ASSERT_TRUE(d.setObject("c", qint64(3)));
      EXPECT_EQ(tvtest::readFile(d.lastKeptFile()), c.byHand) << "the save by hand is kept";
    }
  }
}

namespace {

// The names beside `suite` that hold `bytes`: the suite's own and the kept ones.
QStringList namesHolding(const QString& suite, const QByteArray& bytes) {
  const QString folder = QFileInfo(suite).path();
  QStringList names;
  if (QFileInfo(suite).isFile() && tvtest::readFile(suite) == bytes) names << QFileInfo(suite).fileName();
  for (const QString& name : QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}, QDir::Files))
    if (tvtest::readFile(folder + "/" + name) == bytes) names << name;
  return names;
}

// How a writer keeping a file aside in a child process ended.
enum class WriterEnd { Killed, Written, Failed };

// Keeps `suite` aside by a write in a child process, its name calls answered
// by `instead` where it answers (a file system that lacks a call), killed
// right after the call `killAfter` picks.
WriterEnd keepAsideInChild(const QString& suite,
                           const std::function<std::optional<int>(const nameCalls::Call&)>& instead,
                           const std::function<bool(const nameCalls::Call&, int)>& killAfter) {
  const pid_t child = ::fork();
  if (child < 0) return WriterEnd::Failed;
  if (child == 0) {
    nameCalls::instead = instead;
    nameCalls::after = [&](const nameCalls::Call& call, int result) {
      if (killAfter(call, result)) ::raise(SIGKILL);
    };
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    ::_exit(d.setObject("k", true) ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return WriterEnd::Killed;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? WriterEnd::Written : WriterEnd::Failed;
}

}  // namespace

// A writer killed as it kept an unreadable file aside lost it: after the
// trade of names it sat under the writer's temporary name, which the next
// process's sweep removes; where names could not be traded, its name moved
// first, and a kill then left no settings file at all, the next start
// beginning afresh and never saying where it went. A writer is killed right
// after each call that gives or takes a name, on each kind of file system:
// the unreadable bytes are always under the suite's name or a kept one, the
// suite's name always names a file, and what the next start finds (a plain
// read sweeps) is said.
TEST_F(UserDefaultsTest, AWriterKilledAtAnyStepOfKeepingAFileAsideLosesNothing) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  const QByteArray bad = "<plist><dict><key>typo</key";
  struct Case {
    const char* name;
    bool exchange;  // two names can be traded in one step
    bool links;     // a file can be given a second name
  };
  const Case cases[] = {
      {"a file system that does both", true, true},
      {"one that cannot trade names", false, true},
      {"one that gives no second names", true, false},
      {"one that does neither", false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool finished = false;
    for (int step = 1; step <= 60 && !finished; ++step) {
      SCOPED_TRACE(step);
      const QString suite = folder + "/kill-" + QString::number(index++) + ".plist";
      tvtest::writeFile(suite, bad);
      int calls = 0;
      const WriterEnd end = keepAsideInChild(
          suite,
          [&](const nameCalls::Call& call) -> std::optional<int> {
            if (!c.exchange && std::strcmp(call.what, "renameat2") == 0 && call.flags & RENAME_EXCHANGE)
              return lacking(EINVAL);
            if (!c.links && std::strcmp(call.what, "linkat") == 0) return lacking(EPERM);
            return std::nullopt;
          },
          [&](const nameCalls::Call& call, int) {
            return call.from && QByteArray(call.from).startsWith(QFile::encodeName(folder)) && ++calls == step;
          });
      const bool killed = end == WriterEnd::Killed;
      finished = !killed;
      if (!killed) {
        // Done before this step: the write worked, or failed changing nothing.
        const bool written = end == WriterEnd::Written;
        EXPECT_EQ(written, c.exchange || c.links) << "kept aside wherever the file system allows";
        if (!written) {
          EXPECT_EQ(tvtest::readFile(suite), bad);
          EXPECT_TRUE(QDir(folder).entryList({QFileInfo(suite).fileName() + ".*"}, QDir::Files | QDir::System)
                          .filter(QRegularExpression("\\.(corrupt|writing|trading)-"))
                          .isEmpty())
              << "a write that cannot keep the file changes nothing";
        }
      }
      struct stat st {};
      EXPECT_EQ(::lstat(QFile::encodeName(suite).constData(), &st), 0) << "the suite's name names a file";
      EXPECT_FALSE(namesHolding(suite, bad).isEmpty()) << "the unreadable file is under a name of its own";
      // The next start: a read sweeps what the writer left. A writer killed
      // after its last step left nothing to find: its write is whole.
      const bool leftBehind = !leftovers(suite).isEmpty();
      // Without second names, killed between the new file's kept name and
      // the trade: the settings it was writing are under a kept name.
      bool writtenUnderKeptName = false;
      for (const QString& name : QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}, QDir::Files))
        writtenUnderKeptName = writtenUnderKeptName ||
                               tv::plist::equal(tv::plist::readFile(folder + "/" + name).value, QVariantMap{{"k", true}});
      tv::UserDefaults next(suite);
      tv::UserDefaults::FileStatus status2;
      {
        // On the same file system.
        nameCalls::Scope scope;
        nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
          if (!c.exchange && std::strcmp(call.what, "renameat2") == 0 && call.flags & RENAME_EXCHANGE)
            return lacking(EINVAL);
          if (!c.links && std::strcmp(call.what, "linkat") == 0) return lacking(EPERM);
          return std::nullopt;
        };
        status2 = next.fileStatus();
      }
      // Where names can be traded, the next start makes the trade.
      if (writtenUnderKeptName && c.exchange) {
        EXPECT_EQ(status2, tv::UserDefaults::FileStatus::Ok) << "the settings the write left under a kept name";
        EXPECT_FALSE(next.lastKeptFile().isEmpty()) << "and what it replaced is said, as a kept file";
      }
      const QStringList holding = namesHolding(suite, bad);
      EXPECT_FALSE(holding.isEmpty()) << "the next start's sweep removed it";
      if (holding.isEmpty()) continue;
      if (status2 == tv::UserDefaults::FileStatus::Ok) {
        // Read, and what it replaced is kept: found, it is named.
        if (leftBehind || writtenUnderKeptName) {
          EXPECT_EQ(next.lastKeptFile(), folder + "/" + holding.value(0)) << "what was kept is said";
        }
        EXPECT_TRUE(tv::plist::equal(next.dictionaryRepresentation(), QVariantMap{{"k", true}}));
      } else {
        // Still unreadable where it was: the start says so, and its write
        // keeps it under one name.
        EXPECT_EQ(tvtest::readFile(suite), bad);
        next.setKeepsMalformedFileAside(true);
        if (c.exchange || c.links) {
          ASSERT_TRUE(next.setObject("k", true)) << next.lastWriteError().toStdString();
          EXPECT_EQ(namesHolding(suite, bad), QStringList{QFileInfo(next.lastKeptFile()).fileName()});
        }
      }
      EXPECT_TRUE(leftovers(suite).isEmpty());
    }
    EXPECT_TRUE(finished) << "the write ends within the steps tried";
  }
}

namespace {

// Where a writer of a file system without second names is killed: right
// after it made its record of the trade (before its content), after its new
// file took the kept name, after the trade.
enum class KilledAt { RecordMade, NewFileKept, Traded };

// A writer keeping `suite` aside where links are refused, killed at `at`;
// true when it was.
bool killKeepingWriterAt(const QString& suite, KilledAt at) {
  const WriterEnd end = keepAsideInChild(
      suite,
      [](const nameCalls::Call& call) -> std::optional<int> {
        if (std::strcmp(call.what, "linkat") == 0) return lacking(EPERM);
        return std::nullopt;
      },
      [at](const nameCalls::Call& call, int result) {
        const QByteArray from(call.from ? call.from : ""), to(call.to ? call.to : "");
        const bool renamed = std::strcmp(call.what, "renameat2") == 0 && result == 0;
        return (at == KilledAt::RecordMade && std::strcmp(call.what, "open") == 0 && from.contains(".trading-")) ||
               (at == KilledAt::NewFileKept && renamed && call.flags & RENAME_NOREPLACE && to.contains(".corrupt-")) ||
               (at == KilledAt::Traded && renamed && call.flags & RENAME_EXCHANGE);
      });
  return end == WriterEnd::Killed;
}

// The kept files beside `suite`, full names.
QStringList keptBeside(const QString& suite) {
  const QString folder = QFileInfo(suite).path();
  QStringList kept;
  for (const QString& name : QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}, QDir::Files))
    kept << folder + "/" + name;
  return kept;
}

}  // namespace

namespace {

// What the next start finds where a trade a write left is looked at.
enum class Found {
  Traded,    // the write's settings in place, what was there kept and said
  KeptSaid,  // the file in place stands; what the write kept is said
  Stands,    // the file in place stands, nothing is said
};

// What a writer killed at `at` (without second names) left beside a suite
// that held `inPlace`, after `since` changed it (the suite, its record),
// as the next start finds it.
struct TradeCase {
  const char* what;
  KilledAt at;
  QByteArray inPlace;
  std::function<void(const QString& suite, const QString& record)> since;
  Found found;
  bool newFileGoes = false;  // Stands: the write's own file under the kept name goes
  bool recordStays = false;
  bool inPlaceOfAnotherUser = false;  // the suite is another user's from the start
};

void checkTradeLeft(const TradeCase& c, int round) {
  SCOPED_TRACE(c.what);
  const QString group = QStringLiteral("Trade%1.example").arg(round);
  const QString suite = tv::UserDefaults::suiteFilePath(group);
  QDir().mkpath(QFileInfo(suite).path());
  tvtest::writeFile(suite, c.inPlace);
  if (c.inPlaceOfAnotherUser) {
    ASSERT_EQ(tvtest::giveToAnotherUser(suite), QString());
  }
  ASSERT_TRUE(killKeepingWriterAt(suite, c.at));
  const QStringList records = leftovers(suite).filter(".trading-");
  ASSERT_EQ(records.size(), 1);
  c.since(suite, QFileInfo(suite).path() + "/" + records[0]);
  const QStringList keptBefore = keptBeside(suite);
  ASSERT_EQ(keptBefore.size(), c.at == KilledAt::RecordMade ? 0 : 1);
  const QByteArray suiteBefore = tvtest::readFile(suite);
  const bool suiteWasThere = QFileInfo::exists(suite);
  const QByteArray keptBytesBefore = keptBefore.isEmpty() ? QByteArray() : tvtest::readFile(keptBefore[0]);

  tv::UserDefaults next = tv::UserDefaults::suite(group);
  next.fileStatus();
  // What the write kept (the user's file) is under the kept name, and said.
  const auto keptAndSaid = [&] {
    EXPECT_EQ(tvtest::readFile(keptBefore[0]), c.inPlace);
    EXPECT_EQ(keptBeside(suite), keptBefore) << "no other name is given";
    EXPECT_EQ(next.lastKeptFile(), keptBefore[0]) << "the kept file is said";
    EXPECT_EQ(next.keptFilesUnsaid(), keptBefore) << "and noted for the application";
  };
  switch (c.found) {
    case Found::Traded:
      EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite).value, QVariantMap{{"k", true}}));
      keptAndSaid();
      break;
    case Found::KeptSaid:
      EXPECT_EQ(tvtest::readFile(suite), suiteBefore) << "the file in place stands";
      keptAndSaid();
      break;
    case Found::Stands:
      EXPECT_EQ(QFileInfo::exists(suite), suiteWasThere);
      EXPECT_EQ(tvtest::readFile(suite), suiteBefore) << "the file in place stands";
      if (c.newFileGoes) {
        EXPECT_TRUE(keptBeside(suite).isEmpty()) << "the write's own file goes";
      } else {
        if (!keptBefore.isEmpty()) {
          EXPECT_EQ(tvtest::readFile(keptBefore[0]), keptBytesBefore);
        }
        EXPECT_EQ(keptBeside(suite), keptBefore) << "no other name is given";
      }
      EXPECT_TRUE(next.lastKeptFile().isEmpty());
      EXPECT_TRUE(next.keptFilesUnsaid().isEmpty());
      break;
  }
  EXPECT_EQ(leftovers(suite).size(), c.recordStays ? 1 : 0) << leftovers(suite).join(' ').toStdString();
}

const QByteArray kTypo = "<plist><dict><key>typo</key";
// Other unreadable bytes, as many.
const QByteArray kOtherTypo = "<plist><dict><key>TYPO</key";

// Writes `bytes` over `path` on its own inode (in place, or removed first
// and made anew where the file system gives the inode again), then sets its
// times back to what they were: only its change time tells it from before.
// A tick of the clock the file system stamps by passes first, so that time
// is another.
void rewriteWithItsTimes(const QString& path, const QByteArray& bytes, bool removedFirst) {
  const QByteArray name = QFile::encodeName(path);
  struct stat before {};
  ASSERT_EQ(::lstat(name.constData(), &before), 0);
  for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                       (now.tv_sec < before.st_ctim.tv_sec ||
                        (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec <= before.st_ctim.tv_nsec));)
    std::this_thread::yield();
  if (removedFirst) {
    ASSERT_EQ(::unlink(name.constData()), 0);
  }
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
  ::close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

// Without second names a write gives its new file the kept name, then trades
// it with what is in place. The sweep finished such a trade from what it
// found (the file in place unreadable, a newer kept file holding settings,
// a test link refused), each of which also happens without any killed
// write. It finishes only what the write's record names, in the state the
// write left: killed before the trade, the trade is made (a list in place is
// no settings either) while the file the record was written for is in
// place and still unreadable; killed after it, the kept file is said.
// An unreadable file saved by hand since was traded all the same (the
// record named no file in place): it stands, as a mend does, and the
// write's own file goes. A write of the suite after the trade, before any
// sweep, left the record matching neither file and the kept file unsaid:
// what the kept name holds is said. A kept name that is a link is none. A
// record matching neither file, with the file it names in place as it was,
// had what the kept name holds said as a file a write kept, though nothing
// was moved: a write that moved nothing kept nothing.
TEST_F(UserDefaultsTest, ATradeAWriteLeftIsFinishedOnlyAsItsRecordNames) {
  const QByteArray list = tv::plist::toXml(QVariantList{qint64(1)});
  const auto nothing = [](const QString&, const QString&) {};
  const QString outside = home.path() + "/elsewhere.plist";
  const TradeCase cases[] = {
      {"killed before the trade", KilledAt::NewFileKept, kTypo, nothing, Found::Traded},
      {"killed before the trade over a list", KilledAt::NewFileKept, list, nothing, Found::Traded},
      {"killed after the trade", KilledAt::Traded, kTypo, nothing, Found::Traded},
      {"killed as it made its record", KilledAt::RecordMade, kTypo, nothing, Found::Stands},
      {"the file mended since", KilledAt::NewFileKept, kTypo,
       [](const QString& suite, const QString&) {
         saveByHand(suite, tv::plist::toXml(QVariantMap{{"mended", true}}));
       },
       Found::Stands, true},
      {"an unreadable file saved by hand since", KilledAt::NewFileKept, kTypo,
       [](const QString& suite, const QString&) { saveByHand(suite, "<plist><dict><key>saved again</key"); },
       Found::Stands, true},
      {"the same unreadable bytes saved by hand since", KilledAt::NewFileKept, kTypo,
       [](const QString& suite, const QString&) { saveByHand(suite, kTypo); }, Found::Stands, true},
      {"the file removed since", KilledAt::NewFileKept, kTypo,
       [](const QString& suite, const QString&) { QFile::remove(suite); }, Found::Stands, true},
      // Device, inode, size and modification time as recorded: a user's call
      // sets them all back, but not the change time.
      {"another unreadable file written on its inode since, its times set back", KilledAt::NewFileKept, kTypo,
       [](const QString& suite, const QString&) { rewriteWithItsTimes(suite, kOtherTypo, false); }, Found::Stands,
       true},
      {"the file removed and made anew since, its times set back", KilledAt::NewFileKept, kTypo,
       [](const QString& suite, const QString&) { rewriteWithItsTimes(suite, kOtherTypo, true); }, Found::Stands,
       true},
      {"killed after the trade, the suite written again since", KilledAt::Traded, kTypo,
       [](const QString& suite, const QString&) {
         saveByHand(suite, tv::plist::toXml(QVariantMap{{"later", true}}));
       },
       Found::KeptSaid},
      {"killed after the trade, the kept name a link out of the folder since", KilledAt::Traded, kTypo,
       [&](const QString& suite, const QString&) {
         const QString keptFile = keptBeside(suite).value(0);
         tvtest::writeFile(outside, tvtest::readFile(keptFile));
         QFile::remove(keptFile);
         ASSERT_TRUE(QFile::link(outside, keptFile));
       },
       Found::Stands},
      {"a record whose digest matches neither file, the file in place as it names", KilledAt::NewFileKept, kTypo,
       [](const QString&, const QString& record) {
         QVariantMap fields = tv::plist::readFile(record).value.toMap();
         ASSERT_TRUE(fields.contains("sha256"));
         fields.insert("sha256", QCryptographicHash::hash("neither file", QCryptographicHash::Sha256));
         tvtest::writeFile(record, tv::plist::toXml(fields));
       },
       Found::Stands},
  };
  int round = 0;
  for (const TradeCase& c : cases) checkTradeLeft(c, round++);
}

// The sweep looked at the file in place by its name three times (is it the
// file the record names, can it be read, the trade): a save by hand between
// the first look and the trade was traded out all the same, and said as a
// file a write kept, a mended one too. The trade is made only of the file
// the sweep judged; a save by hand up to the trade stands, and the write's
// own file goes. After the trade the sweep compared device and inode only:
// a save in place (the same inode) was traded out all the same, and the
// killed write's settings took its place; so was one that keeps the size
// and sets the time back, which only what it holds tells.
TEST_F(UserDefaultsTest, ASaveByHandAsASweepFinishesATradeStands) {
  enum class How { ByRename, InPlace, InPlaceItsTimesSetBack };
  const struct {
    const char* what;
    QByteArray saved;
    How how;
  } cases[] = {
      {"saved again, still unreadable", "<plist><dict><key>saved again</key", How::ByRename},
      {"mended", tv::plist::toXml(QVariantMap{{"mended", true}}), How::ByRename},
      {"saved again in place, still unreadable", "<plist><dict><key>saved again</key", How::InPlace},
      {"mended in place", tv::plist::toXml(QVariantMap{{"mended", true}}), How::InPlace},
      {"saved in place as many bytes, its times set back", kOtherTypo, How::InPlaceItsTimesSetBack},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString group = QStringLiteral("SavedAsTraded%1.example").arg(round++);
    const QString suite = tv::UserDefaults::suiteFilePath(group);
    QDir().mkpath(QFileInfo(suite).path());
    tvtest::writeFile(suite, kTypo);
    ASSERT_TRUE(killKeepingWriterAt(suite, KilledAt::NewFileKept));
    ASSERT_EQ(keptBeside(suite).size(), 1);
    tv::UserDefaults next = tv::UserDefaults::suite(group);
    {
      nameCalls::Scope scope;
      bool saved = false;
      nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
        if (!saved && std::strcmp(call.what, "renameat2") == 0 && call.flags & RENAME_EXCHANGE) {
          saved = true;
          if (c.how == How::ByRename) {
            saveByHand(suite, c.saved);
          } else if (c.how == How::InPlace) {
            tvtest::writeFile(suite, c.saved);
          } else {
            rewriteWithItsTimes(suite, c.saved, false);
          }
        }
        return std::nullopt;
      };
      next.fileStatus();
      ASSERT_TRUE(saved) << "the sweep came to its trade";
    }
    EXPECT_EQ(tvtest::readFile(suite), c.saved) << "the save stays in place";
    EXPECT_TRUE(keptBeside(suite).isEmpty()) << "the write's own file goes, and nothing else is kept";
    EXPECT_TRUE(next.lastKeptFile().isEmpty());
    EXPECT_TRUE(next.keptFilesUnsaid().isEmpty());
    EXPECT_TRUE(leftovers(suite).isEmpty());
  }
}

// The same with files of another user: a kept file another user's since is
// none the write kept; a record of another user's is none of this user's
// writes, left as it is, and the log says so once. A suite of another
// user's (one a sudo wrote) is where second names are refused: the file a
// write traded out is that user's, and was said of nothing once the write
// was killed after its trade, nor by the application when another process's
// sweep had finished the trade. The file the record names is what the write
// kept, whoever owns it, and is said.
TEST_F(UserDefaultsTest, ATradeOfFilesOfAnotherUserIsFinishedOnlyAsItsRecordNames) {
  if (const QString why = tvtest::whyNoOtherUser(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const auto nothing = [](const QString&, const QString&) {};
  const auto giveAway = [](const QString& path) { ASSERT_EQ(tvtest::giveToAnotherUser(path), QString()); };
  const TradeCase cases[] = {
      {"the kept file another user's since", KilledAt::NewFileKept, kTypo,
       [&](const QString& suite, const QString&) { giveAway(keptBeside(suite).value(0)); }, Found::Stands},
      {"the record another user's", KilledAt::NewFileKept, kTypo,
       [&](const QString&, const QString& record) { giveAway(record); }, Found::Stands, false, true},
      {"the suite another user's, killed before the trade", KilledAt::NewFileKept, kTypo, nothing, Found::Traded,
       false, false, true},
      {"the suite another user's, killed after the trade", KilledAt::Traded, kTypo, nothing, Found::Traded, false,
       false, true},
  };
  int round = 100;
  for (const TradeCase& c : cases) checkTradeLeft(c, round++);
}

namespace {

// A writer keeping `suite` aside where files take second names, killed right
// after it gave what is in place its kept name; true when it was.
bool killKeepingWriterAfterItsLink(const QString& suite) {
  return keepAsideInChild(suite, {}, [](const nameCalls::Call& call, int result) {
           return std::strcmp(call.what, "linkat") == 0 && result == 0 && call.to &&
                  QByteArray(call.to).contains(".corrupt-");
         }) == WriterEnd::Killed;
}

}  // namespace

// Where files take second names a write gives what is in place its kept
// name first, then trades. Killed between, with the user's save by rename
// after it, that name was the kept file's only one: the sweep removed the
// writer's temporary file and nothing ever said it. A record ties the name
// to the write, and what it names is said; nothing else moves. Killed there
// with nothing saved since, the file is still in place: the name is taken
// back, so no later save leaves it unsaid; a save over the suite's name as
// it is taken back leaves the file kept, and said.
TEST_F(UserDefaultsTest, AKeptNameAWriteKilledBeforeItsTradeGaveIsSaidOrTakenBack) {
  enum class Then { SavedThenSwept, SweptThenSaved, SavedAsItIsTakenBack };
  const struct {
    const char* what;
    Then then;
  } cases[] = {
      {"saved by rename, then swept", Then::SavedThenSwept},
      {"swept, then saved by rename", Then::SweptThenSaved},
      {"saved by rename as the sweep takes the name back", Then::SavedAsItIsTakenBack},
  };
  const QByteArray save = tv::plist::toXml(QVariantMap{{"saved", true}});
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString suite = tv::UserDefaults::suiteFilePath(QStringLiteral("LinkedKept%1.example").arg(round++));
    QDir().mkpath(QFileInfo(suite).path());
    tvtest::writeFile(suite, kTypo);
    ASSERT_TRUE(killKeepingWriterAfterItsLink(suite));
    const QStringList keptThen = keptBeside(suite);
    ASSERT_EQ(keptThen.size(), 1);
    QStringList said;
    const auto sweep = [&] { tv::plist::removeLeftoverTemporaryFiles(suite, &said, true); };
    switch (c.then) {
      case Then::SavedThenSwept:
        saveByHand(suite, save);
        sweep();
        EXPECT_EQ(said, keptThen);
        EXPECT_EQ(keptBeside(suite), keptThen) << "nothing else is kept";
        EXPECT_EQ(tvtest::readFile(keptThen[0]), kTypo);
        break;
      case Then::SweptThenSaved:
        sweep();
        EXPECT_TRUE(said.isEmpty());
        EXPECT_EQ(tvtest::readFile(suite), kTypo) << "still in place, the user's to be asked about";
        EXPECT_TRUE(keptBeside(suite).isEmpty()) << "the name is taken back";
        saveByHand(suite, save);
        sweep();
        EXPECT_TRUE(said.isEmpty());
        EXPECT_TRUE(keptBeside(suite).isEmpty());
        break;
      case Then::SavedAsItIsTakenBack: {
        nameCalls::Scope scope;
        bool saved = false;
        nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
          if (!saved && std::strcmp(call.what, "unlink") == 0 && nameCalls::involves(call, keptThen[0])) {
            saved = true;
            saveByHand(suite, save);
          }
          return std::nullopt;
        };
        sweep();
        ASSERT_TRUE(saved) << "the sweep took the name back";
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(tvtest::readFile(said[0]), kTypo) << "the file is kept";
        EXPECT_EQ(keptBeside(suite), said);
        break;
      }
    }
    EXPECT_EQ(tv::plist::unsaidKeptFiles(suite), said) << "noted for the application";
    EXPECT_EQ(tvtest::readFile(suite), save) << "the save stays in place";
    EXPECT_TRUE(leftovers(suite).isEmpty()) << leftovers(suite).join(' ').toStdString();
  }
}

// The files a write makes beside the one it writes, for its own use (its
// temporary file, the record of a keeping step), are told from any name
// picked by hand, whatever the file: a watch of the folder passes over them.
TEST_F(UserDefaultsTest, AWritersOwnFilesAreToldFromNamesPickedByHand) {
  const QString suite = tv::UserDefaults::suiteFilePath(QStringLiteral("OwnFiles.example"));
  QDir().mkpath(QFileInfo(suite).path());
  tvtest::writeFile(suite, kTypo);
  ASSERT_TRUE(killKeepingWriterAfterItsLink(suite));
  QStringList own = leftovers(suite);
  ASSERT_TRUE(own.filter(".trading-").size() == 1) << own.join(' ').toStdString();
  QString temporary = QFileInfo(tv::plist::temporaryFileName(suite)).fileName();
  own << temporary << QFileInfo(tv::plist::temporaryFileName(QFileInfo(suite).path() + "/other")).fileName();
  for (const QString& name : own) EXPECT_TRUE(tv::plist::isWritersOwnFile(QFile::encodeName(name))) << name.toStdString();
  // The same, its last letter another.
  temporary.back() = temporary.back() == u'a' ? u'b' : u'a';
  const QString file = QFileInfo(suite).fileName();
  for (const QString& name : {file, file + ".writing-backup", file + ".writing-", temporary, file + ".corrupt-1600000000",
                              file + ".unsaid-corrupt-1600000000", QFileInfo(keptBeside(suite).value(0)).fileName()})
    EXPECT_FALSE(tv::plist::isWritersOwnFile(QFile::encodeName(name))) << name.toStdString();
}

// A process that swept before another's write was killed after giving the
// kept name uses that name again for its own keep, and says it: the killed
// write's record goes with its own, so no later sweep says the file twice.
TEST_F(UserDefaultsTest, AKeptNameUsedAgainIsSaidOnce) {
  const QString suite = tv::UserDefaults::suiteFilePath(QStringLiteral("KeptAgain.example"));
  QDir().mkpath(QFileInfo(suite).path());
  tvtest::writeFile(suite, kTypo);
  tvtest::writeFile(suite + ".lock", "");
  tv::UserDefaults d(suite);
  d.setKeepsMalformedFileAside(true);
  ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed) << "its sweep is done";
  ASSERT_TRUE(killKeepingWriterAfterItsLink(suite));
  const QStringList keptThen = keptBeside(suite);
  ASSERT_EQ(keptThen.size(), 1);
  ASSERT_TRUE(d.setObject("k", true)) << d.lastWriteError().toStdString();
  EXPECT_EQ(d.lastKeptFile(), keptThen[0]) << "the name given is used again";
  EXPECT_EQ(keptBeside(suite), keptThen);
  QStringList said;
  tv::plist::removeLeftoverTemporaryFiles(suite, &said, true);
  EXPECT_TRUE(said.isEmpty()) << said.join(' ').toStdString();
  EXPECT_TRUE(leftovers(suite).isEmpty()) << leftovers(suite).join(' ').toStdString();
  EXPECT_EQ(tvtest::readFile(keptThen[0]), kTypo);
}

// A FIFO in the suite's place, where second names are refused, is kept by
// its name through a trade. A sweep that finished such a trade left a note
// of it, but a note names only a regular file: it was never said, nor did it
// ever go. The sweep names the kept FIFO (its kept file, the log) and leaves
// no note.
TEST_F(UserDefaultsTest, AFifoATradeKeptLeavesNoNoteThatNeverGoes) {
  const QString group = QStringLiteral("FifoTrade.example");
  const QString suite = tv::UserDefaults::suiteFilePath(group);
  QDir().mkpath(QFileInfo(suite).path());
  ASSERT_EQ(::mkfifo(QFile::encodeName(suite).constData(), 0600), 0);
  ASSERT_TRUE(killKeepingWriterAt(suite, KilledAt::NewFileKept));
  tv::UserDefaults next = tv::UserDefaults::suite(group);
  EXPECT_EQ(next.fileStatus(), tv::UserDefaults::FileStatus::Ok) << "the trade is made";
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(next.lastKeptFile()).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is what was kept";
  EXPECT_TRUE(next.keptFilesUnsaid().isEmpty());
  EXPECT_TRUE(QDir(QFileInfo(suite).path()).entryList({"*.unsaid-*"}, QDir::Files | QDir::System).isEmpty())
      << "no note that nothing would ever say or remove";
  EXPECT_TRUE(leftovers(suite).isEmpty());
}

// A record that is a link, or another user's, is left as it is at every
// sweep, and the log says once which file is left and why.
TEST_F(UserDefaultsTest, ARecordThatIsALinkIsLeftAndSaidOnce) {
  const QString group = QStringLiteral("LinkedRecord.example");
  const QString suite = tv::UserDefaults::suiteFilePath(group);
  QDir().mkpath(QFileInfo(suite).path());
  tvtest::writeFile(suite, kTypo);
  ASSERT_TRUE(killKeepingWriterAt(suite, KilledAt::NewFileKept));
  const QString record = QFileInfo(suite).path() + "/" + leftovers(suite).filter(".trading-").value(0);
  const QString elsewhere = home.path() + "/record.xml";
  ASSERT_TRUE(QFile::rename(record, elsewhere));
  ASSERT_TRUE(QFile::link(elsewhere, record));
  const QStringList keptBefore = keptBeside(suite);
  tvtest::LogCapture log;
  for (int sweep = 0; sweep < 2; ++sweep) {
    QStringList kept;
    tv::plist::removeLeftoverTemporaryFiles(suite, &kept, true);
    EXPECT_TRUE(kept.isEmpty());
  }
  EXPECT_EQ(tvtest::readFile(suite), kTypo) << "nothing is traded";
  EXPECT_EQ(keptBeside(suite), keptBefore);
  EXPECT_TRUE(QFileInfo(record).isSymLink()) << "the link stays";
  EXPECT_EQ(log.lines().filter(QFileInfo(record).fileName()).size(), 1) << log.lines().join('\n').toStdString();
}

// Files of the user's named like a write's record or a sweep's note (a
// backup named so, notes of one's own) are the user's: never read as a
// record, never said as a kept file, never removed. Any `.unsaid-` file
// that was empty or held `<suite>.<anything>` passed for a note: an empty
// `.unsaid-lock` had the lock file said as kept settings, and an empty
// `.unsaid-notes` went at the first look. A note is only
// `<suite>.unsaid-corrupt-<ending>` holding exactly `<suite>.corrupt-<ending>`,
// a regular file of this user's.
TEST_F(UserDefaultsTest, FilesNamedLikeRecordsAndNotesAreTheUsers) {
  const QString group = QStringLiteral("Named.example");
  const QString suite = tv::UserDefaults::suiteFilePath(group);
  const QString name = QFileInfo(suite).fileName();
  QDir().mkpath(QFileInfo(suite).path());
  tvtest::writeFile(suite, "<plist><dict><key>typo</key");
  tvtest::writeFile(suite + ".lock", "");
  for (int i = 0; i <= 6; ++i)
    tvtest::writeFile(suite + ".corrupt-160000000" + QString::number(i), tv::plist::toXml(QVariantMap{{"k", true}}));
  const QString outside = home.path() + "/kept elsewhere";
  tvtest::writeFile(outside, "kept elsewhere");
  QFile::remove(suite + ".corrupt-1600000004");
  ASSERT_TRUE(QFile::link(outside, suite + ".corrupt-1600000004"));
  const QByteArray mine = tv::plist::toXml(QVariantMap{{"mine", true}});
  struct Own {
    QString file;
    QByteArray bytes;
  };
  const std::vector<Own> own{
      {suite + ".trading-backup", mine},
      {suite + ".trading-abcdefghijkl", mine},
      {suite + ".unsaid-corrupt-1600000000", mine},
      {suite + ".unsaid-lock", ""},
      {suite + ".unsaid-notes", ""},
      {suite + ".unsaid-corrupt-1600000001", ""},
      {suite + ".unsaid-corrupt-1600000002", (name + ".corrupt-1600000003").toUtf8()},
      {suite + ".unsaid-corrupt-1600000004", (name + ".corrupt-1600000004").toUtf8()},
      {suite + ".unsaid-corrupt-1600000005", (name + ".corrupt-1600000005\n").toUtf8()},
      {suite + ".unsaid-", (name + ".").toUtf8()},
  };
  for (const Own& file : own) tvtest::writeFile(file.file, file.bytes);
  // A link to what would be a note.
  tvtest::writeFile(home.path() + "/note", (name + ".corrupt-1600000006").toUtf8());
  ASSERT_TRUE(QFile::link(home.path() + "/note", suite + ".unsaid-corrupt-1600000006"));
  // One note as a sweep leaves it, and one whose kept file is gone.
  tvtest::writeFile(suite + ".unsaid-corrupt-1600000009", (name + ".corrupt-1600000009").toUtf8());
  tvtest::writeFile(suite + ".corrupt-1600000009", "typo");
  tvtest::writeFile(suite + ".unsaid-corrupt-1600000010", (name + ".corrupt-1600000010").toUtf8());

  tv::UserDefaults settings = tv::UserDefaults::suite(group);
  EXPECT_EQ(settings.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
  EXPECT_EQ(settings.keptFilesUnsaid(), QStringList{suite + ".corrupt-1600000009"});
  EXPECT_FALSE(QFileInfo::exists(suite + ".unsaid-corrupt-1600000010")) << "a note of a file gone goes";
  for (int i = 0; i <= 6; ++i) settings.keptFileSaid(suite + ".corrupt-160000000" + QString::number(i));
  settings.keptFileSaid(suite + ".lock");
  settings.keptFileSaid(suite + ".corrupt-1600000009");
  EXPECT_TRUE(settings.keptFilesUnsaid().isEmpty());
  for (const Own& file : own) {
    EXPECT_TRUE(QFileInfo::exists(file.file)) << file.file.toStdString();
    EXPECT_EQ(tvtest::readFile(file.file), file.bytes) << file.file.toStdString();
  }
  EXPECT_TRUE(QFileInfo(suite + ".unsaid-corrupt-1600000006").isSymLink());
}

// The sweep that finishes a trade a write left is a writer too: killed at
// any of its steps, the next start finishes what is left, loses nothing,
// and the kept file is noted once for the application. So where it leaves
// a file saved since in place (the write's own file goes), and where it
// says what a write kept before the suite was written again.
TEST_F(UserDefaultsTest, ASweepKilledAtAnyStepOfFinishingATradeLosesNothing) {
  const QByteArray typo = "<plist><dict><key>typo</key";
  const QByteArray savedAgain = "<plist><dict><key>saved again</key";
  const QVariantMap later{{"later", true}};
  struct Case {
    const char* what;
    KilledAt at;
    std::function<void(const QString& suite)> since;
    QByteArray inPlace;  // what the next start finds in place; empty: the write's settings
    bool said;           // what the write kept is said
  };
  const Case cases[] = {
      {"the trade finished", KilledAt::NewFileKept, [](const QString&) {}, {}, true},
      {"a file saved by hand since stands", KilledAt::NewFileKept,
       [&](const QString& suite) { saveByHand(suite, savedAgain); }, savedAgain, false},
      {"the kept file said after a later write", KilledAt::Traded,
       [&](const QString& suite) { saveByHand(suite, tv::plist::toXml(later)); }, tv::plist::toXml(later), true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool finished = false;
    for (int step = 1; step <= 40 && !finished; ++step) {
      SCOPED_TRACE(step);
      const QString group = QStringLiteral("Sweep%1.example").arg(round++);
      const QString suite = tv::UserDefaults::suiteFilePath(group);
      const QByteArray folder = QFile::encodeName(QFileInfo(suite).path());
      QDir().mkpath(QFileInfo(suite).path());
      tvtest::writeFile(suite, typo);
      ASSERT_TRUE(killKeepingWriterAt(suite, c.at));
      c.since(suite);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int calls = 0;
        nameCalls::after = [&](const nameCalls::Call& call, int) {
          if (call.from && QByteArray(call.from).startsWith(folder) && ++calls == step) ::raise(SIGKILL);
        };
        tv::UserDefaults sweeper = tv::UserDefaults::suite(group);
        sweeper.fileStatus();
        ::_exit(0);
      }
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      finished = !WIFSIGNALED(status);
      struct stat st {};
      EXPECT_EQ(::lstat(QFile::encodeName(suite).constData(), &st), 0) << "the suite's name names a file";
      if (c.said) {
        EXPECT_FALSE(namesHolding(suite, typo).isEmpty()) << "the unreadable file is under a name of its own";
      } else {
        EXPECT_EQ(tvtest::readFile(suite), c.inPlace) << "the file saved since stays in place";
      }
      tv::UserDefaults next = tv::UserDefaults::suite(group);
      next.fileStatus();
      if (c.inPlace.isEmpty()) {
        EXPECT_TRUE(tv::plist::equal(next.dictionaryRepresentation(), QVariantMap{{"k", true}}));
      } else {
        EXPECT_EQ(tvtest::readFile(suite), c.inPlace);
      }
      const QStringList holding = namesHolding(suite, typo);
      if (c.said) {
        ASSERT_EQ(holding.size(), 1);
        EXPECT_EQ(next.keptFilesUnsaid(), QStringList{QFileInfo(suite).path() + "/" + holding[0]});
      } else {
        EXPECT_TRUE(holding.isEmpty()) << "the file it was for is no more";
        EXPECT_TRUE(keptBeside(suite).isEmpty()) << "the write's own file goes";
        EXPECT_TRUE(next.keptFilesUnsaid().isEmpty());
      }
      EXPECT_TRUE(leftovers(suite).isEmpty());
    }
    EXPECT_TRUE(finished) << "the sweep ends within the steps tried";
  }
}

// The last way out of a save by hand made while a file was kept aside,
// where the save can be given no name and cannot go back in place: it is
// left under the writer's temporary name. The log said to copy it "before
// Tally Vane starts again", but the next sweep of any process (a widget,
// the settings tool) removed it first, and errno was read after the log
// line. It stays while the writer runs, and the failure says where and
// until when, with the failure's own errno.
TEST_F(UserDefaultsTest, ASaveByHandThatCanBeGivenNoNameStaysWhileTheWriterRuns) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  tvtest::writeFile(path(), "<plist><dict><key>typo</key");
  tv::UserDefaults d(path());
  d.setKeepsMalformedFileAside(true);
  ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
  const QByteArray byHand = "saved by hand";
  tvtest::LogCapture log;
  {
    nameCalls::Scope scope;
    bool saved = false, traded = false;
    nameCalls::after = [&](const nameCalls::Call& call, int result) {
      if (result != 0) return;
      if (!saved && std::strcmp(call.what, "linkat") == 0 && QByteArray(call.to).contains(".corrupt-")) {
        saved = true;
        saveByHand(path(), byHand);
      }
      traded = traded || (std::strcmp(call.what, "renameat2") == 0 && call.flags & RENAME_EXCHANGE);
    };
    // After the trade no name can be given or traded.
    nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
      const bool naming = std::strcmp(call.what, "rename") == 0 || std::strcmp(call.what, "renameat2") == 0 ||
                          std::strcmp(call.what, "linkat") == 0;
      if (traded && naming && QByteArray(call.from).startsWith(QFile::encodeName(folder))) return lacking(EIO);
      return std::nullopt;
    };
    EXPECT_FALSE(d.setObject("k", true));
    ASSERT_TRUE(traded);
  }
  EXPECT_EQ(d.lastWriteErrorCode(), EIO);
  // The file that was in place is kept, and its record left for a sweep to
  // say it: the write said only that it failed.
  const QStringList left = leftovers(path()).filter(".writing-");
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(leftovers(path()).filter(".trading-").size(), 1);
  const QString held = folder + "/" + left[0];
  EXPECT_EQ(tvtest::readFile(held), byHand);
  EXPECT_TRUE(d.lastWriteError().contains(held)) << d.lastWriteError().toStdString();
  EXPECT_TRUE(d.lastWriteError().contains("before Tally Vane quits")) << d.lastWriteError().toStdString();
  EXPECT_TRUE(log.contains("copy it elsewhere before Tally Vane quits")) << log.lines().join('\n').toStdString();
  // The sweep another process's next read makes leaves it.
  EXPECT_EQ(tv::plist::removeLeftoverTemporaryFiles(path()), 0);
  EXPECT_EQ(tvtest::readFile(held), byHand);
}

// The network's and the notifications' files are written by writeFile, as
// the suite: what killed writes of them left stayed for good. The first
// write of each in a process removes it; a write under way is left alone.
TEST_F(UserDefaultsTest, TheFirstWriteOfAnyFileRemovesWhatKilledWritesLeft) {
  const QString folder = home.path() + "/shared";
  for (const QString& file : {folder + "/group.net.plist", folder + "/Notifications/changed"}) {
    SCOPED_TRACE(file.toStdString());
    const QString left = tv::plist::temporaryFileName(file);
    tvtest::writeFile(left, "partial");
    const QString underWay = tv::plist::temporaryFileName(file);
    tvtest::writeFile(underWay, "partial");
    const int writer = ::open(QFile::encodeName(underWay).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    ASSERT_TRUE(tv::plist::writeFile(file, QVariantMap{{"k", true}}));
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(underWay));
    ::close(writer);
    EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(file).value, QVariantMap{{"k", true}}));
  }
}

// Files written by no suite's lock are swept unlocked: a sweep that came
// between a writer's new temporary file and its lock removed it, and the
// write failed. The writer takes another.
TEST_F(UserDefaultsTest, AWriteOutlivesASweepBeforeItLocksItsFile) {
  const QString file = home.path() + "/shared/group.net.plist";
  ASSERT_TRUE(tv::plist::writeFile(file, QVariantMap{{"k", false}}));
  nameCalls::Scope scope;
  int swept = 0;
  nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
    if (std::strcmp(call.what, "flock") == 0 && call.flags == LOCK_EX && QByteArray(call.from).contains(".writing-") &&
        swept == 0)
      swept += tv::plist::removeLeftoverTemporaryFiles(file);
    return std::nullopt;
  };
  QString error;
  EXPECT_TRUE(tv::plist::writeFile(file, QVariantMap{{"k", true}}, &error)) << error.toStdString();
  EXPECT_EQ(swept, 1) << "the sweep came at that moment";
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(file).value, QVariantMap{{"k", true}}));
  EXPECT_TRUE(leftovers(file).isEmpty());
}

// The way back from a step that failed after the trade of names (the kept
// name taken, say) traded back, and where that failed too, left the
// unreadable file under the writer's temporary name for the sweep, the new
// file in its place. A write that fails at any step changes nothing (the
// file in place, no name given, nothing left); one that works keeps it. A
// save by hand the trade took out of place, whose rename to a kept name
// failed, stayed under the writer's temporary name for the sweep while the
// write said it worked: it is kept, or back in place and the write fails.
TEST_F(UserDefaultsTest, AKeepingWriteThatFailsAtAnyStepLosesNothing) {
  const QString folder = QFileInfo(path()).path();
  QDir().mkpath(folder);
  const QByteArray bad = "<plist><dict><key>typo</key";
  struct Case {
    const char* name;
    const char* call;  // the call that fails with EIO: every one after the first trade, when none
    bool exchange, links;
    bool handSave = false;  // a save by hand the moment the kept name is given
    bool noLinkAfterTrade = false;  // no second name after the trade either
  };
  const Case cases[] = {
      {"the kept name cannot be given", "linkat", true, true},
      {"the trade of names fails", "renameat2", true, true},
      {"the new file cannot be renamed in", "rename", false, true},
      {"the kept name's trade fails, without second names", "renameat2", true, false},
      {"every rename after the trade fails", nullptr, true, true, true},
      {"every rename but a trade, and every second name, after the trade fails", nullptr, true, true, true, true},
  };
  const QByteArray byHand = "saved by hand";
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suite = folder + "/fail-" + QString::number(index++) + ".plist";
    tvtest::writeFile(suite, bad);
    tv::UserDefaults d(suite);
    d.setKeepsMalformedFileAside(true);
    ASSERT_EQ(d.fileStatus(), tv::UserDefaults::FileStatus::Malformed);
    bool written = true;
    {
      nameCalls::Scope scope;
      bool traded = false;
      bool saved = false;
      nameCalls::after = [&](const nameCalls::Call& call, int result) {
        if (c.handSave && !saved && result == 0 && std::strcmp(call.what, "linkat") == 0 && call.to &&
            QByteArray(call.to).contains(".corrupt-")) {
          saved = true;
          saveByHand(suite, byHand);
        }
      };
      nameCalls::instead = [&](const nameCalls::Call& call) -> std::optional<int> {
        const bool named = std::strcmp(call.what, "renameat2") == 0 || std::strcmp(call.what, "rename") == 0;
        if (!QByteArray(call.from).startsWith(QFile::encodeName(folder))) return std::nullopt;
        if (!c.exchange && named && call.flags & RENAME_EXCHANGE) return lacking(EINVAL);
        if (!c.links && std::strcmp(call.what, "linkat") == 0) return lacking(EPERM);
        if (!c.call) {
          if (traded && c.noLinkAfterTrade && std::strcmp(call.what, "linkat") == 0) return lacking(EIO);
          if (named && traded && !(c.noLinkAfterTrade && call.flags & RENAME_EXCHANGE)) return lacking(EIO);
          traded = traded || (named && call.flags & RENAME_EXCHANGE);
          return std::nullopt;
        }
        if (std::strcmp(call.what, c.call) == 0 && !(named && call.flags & RENAME_NOREPLACE)) return lacking(EIO);
        return std::nullopt;
      };
      written = d.setObject("k", true);
    }
    EXPECT_FALSE(namesHolding(suite, bad).isEmpty()) << "the unreadable file is under a name of its own";
    if (c.handSave) {
      // What the write kept and did not say (it said the save by hand, or
      // failed) is said by the next sweep, from the record it left.
      const QStringList records = leftovers(suite);
      ASSERT_EQ(records.size(), 1) << records.join(' ').toStdString();
      EXPECT_TRUE(records[0].contains(".trading-"));
      QStringList said;
      tv::plist::removeLeftoverTemporaryFiles(suite, &said);
      EXPECT_EQ(said, QStringList{folder + "/" + namesHolding(suite, bad).value(0)});
    }
    EXPECT_TRUE(leftovers(suite).isEmpty());
    if (c.handSave) {
      // The save by hand is kept (said as the kept file), or in place again.
      const QStringList hand = namesHolding(suite, byHand);
      ASSERT_EQ(hand.size(), 1) << "the save by hand is lost";
      EXPECT_EQ(hand[0] == QFileInfo(suite).fileName(), !written);
      if (written) {
        EXPECT_EQ(d.lastKeptFile(), folder + "/" + hand[0]);
      }
      const QStringList old = namesHolding(suite, bad);
      EXPECT_EQ(old.size(), 1);
      EXPECT_NE(old.value(0), QFileInfo(suite).fileName());
      if (!written) {
        EXPECT_TRUE(d.lastWriteError().contains(QString::fromLocal8Bit(strerror(EIO))));
      }
      continue;
    }
    if (written) {
      EXPECT_EQ(namesHolding(suite, bad), QStringList{QFileInfo(d.lastKeptFile()).fileName()});
      continue;
    }
    EXPECT_TRUE(d.lastWriteError().contains(QString::fromLocal8Bit(strerror(EIO)))) << d.lastWriteError().toStdString();
    EXPECT_EQ(tvtest::readFile(suite), bad);
    EXPECT_TRUE(QDir(folder).entryList({QFileInfo(suite).fileName() + ".corrupt-*"}, QDir::Files | QDir::System)
                    .isEmpty())
        << "a write that fails gives no name";
    ASSERT_TRUE(d.setObject("k", true)) << d.lastWriteError().toStdString();
    EXPECT_EQ(namesHolding(suite, bad), QStringList{QFileInfo(d.lastKeptFile()).fileName()});
  }
}
