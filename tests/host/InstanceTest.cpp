// The application as a process: one instance per user; a second start hands
// its arguments over and exits.
#include "app/core/VKMHostKeys.h"
#include "common/modules/VKMConstants.h"
#include "platform/core/PropertyList.h"
#include "tests/host/HostSupport.h"
#include "tests/support/ApplicationRun.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts the application of `run` with `arguments`, as a user would.
void start(QProcess& app, const tvtest::ApplicationRun& run, const QStringList& arguments = {}) {
  app.setProcessEnvironment(run.environment());
  app.start(tvtest::ApplicationRun::executable(), arguments);
}

// Starts the application of `run` and waits until it runs, which is once its
// socket answers. Generous: under a full parallel test run a start can take
// several seconds.
::testing::AssertionResult startRunning(QProcess& app, const tvtest::ApplicationRun& run) {
  start(app, run);
  if (!app.waitForStarted(tvtest::kPatienceMs)) return ::testing::AssertionFailure() << "did not start";
  if (!tvtest::waitFor([&] { return QFileInfo::exists(run.socketPath()); }, 30000))
    return ::testing::AssertionFailure() << "no socket: " << app.readAllStandardError().toStdString();
  return ::testing::AssertionSuccess();
}

// Waits until `app` has logged that it ignored the argument; the log so far
// in `heard`.
bool heardIgnored(QProcess& app, const QString& argument, QByteArray* heard) {
  return tvtest::waitFor(
      [&] {
        *heard += app.readAllStandardError();
        return heard->contains("Ignored the argument \"" + argument.toUtf8() + "\"");
      },
      30000);
}

TEST(Instance, ASecondStartHandsOverAndExits) {
  const tvtest::ApplicationRun run;
  QProcess first;
  ASSERT_TRUE(startRunning(first, run));

  QProcess second;
  start(second, run, {"--not-an-option"});
  // It waits up to a minute for a first one still starting, and must end then.
  ASSERT_TRUE(second.waitForFinished(120000)) << second.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // The first one heard it.
  QByteArray heard;
  EXPECT_TRUE(heardIgnored(first, "--not-an-option", &heard)) << heard.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  first.waitForFinished(5000);
}

// A start while another process held the settings lock (a stopped editor,
// a script) stalled in its first write of the settings, and a second start
// waited a minute for an answer that never came. The start's writes are
// held, the second start is handed over, and what was held is saved once
// the lock is free, at the latest at quit.
TEST(Instance, WhileAnotherProcessHoldsTheSettingsLockASecondStartIsHandedOver) {
  const tvtest::ApplicationRun run;
  const QString suite = run.settingsFile();
  QDir().mkpath(QFileInfo(suite).path());
  tvtest::LockHolder other(suite + ".lock");
  ASSERT_TRUE(other.holds());
  QProcess first;
  ASSERT_TRUE(startRunning(first, run));

  QProcess second;
  QElapsedTimer t;
  t.start();
  start(second, run, {"--not-an-option"});
  ASSERT_TRUE(second.waitForFinished(120000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_LT(t.elapsed(), 20000);
  QByteArray heard;
  EXPECT_TRUE(heardIgnored(first, "--not-an-option", &heard)) << heard.toStdString();
  EXPECT_FALSE(QFileInfo::exists(suite)) << "nothing written under another's lock";

  // Saved at the latest at quit.
  other.release();
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(tvtest::kPatienceMs));
  EXPECT_TRUE(tv::plist::readFile(suite).value.toMap().contains("lastLaunchDate"));
}

// A settings suite holding a NUL in a string ended every start (libplist
// aborted), one nested 50,000 levels deep where a count of tags missed them
// crashed it, and one holding a long array (or 40,000 dictionary keys of one
// hash bucket, or an element of 200,000 attributes) kept the start busy for a
// minute or more:
// the start runs on, sets the suite aside, and hands a second start over.
TEST(Instance, ACraftedSuiteIsSetAsideAndTheStartRunsOn) {
  const QList<QByteArray> crafted{"a NUL in an XML string",
                                  "U+0000 in a UTF-16 string",
                                  "an array of 200,000 items",
                                  "40,000 colliding keys",
                                  "40,000 colliding keys in XML",
                                  "50,000 levels that look empty",
                                  "50,000 levels behind closings in processing instructions",
                                  "200,000 attributes of one element"};
  for (const tvtest::HostileList& h : tvtest::hostilePropertyLists()) {
    if (!crafted.contains(h.name)) continue;
    SCOPED_TRACE(h.name);
    const tvtest::ApplicationRun run;
    tvtest::writeFile(run.settingsFile(), h.bytes);
    QProcess first;
    ASSERT_TRUE(startRunning(first, run));
    QProcess second;
    QElapsedTimer t;
    t.start();
    start(second, run);
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);
    // Generous for a loaded machine; the long array held it for 40 s.
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_TRUE(tvtest::waitFor([&] { return !QDir(run.settingsFolder()).entryList({"*.corrupt-*"}).isEmpty(); }, 30000));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
  }
}

// A suite saved with a typo while the application ran: another process's
// write set it aside and stored its own key alone, and the application then
// took that for its settings. Now nothing else writes over it, and the
// settings the application held take its place when it quits.
TEST(Instance, SettingsHeldWhenTheSuiteTurnsUnreadableAreWrittenAtQuit) {
  const tvtest::ApplicationRun run;
  const QString suite = run.settingsFile();
  QProcess app;
  ASSERT_TRUE(startRunning(app, run));
  // The launch's own writes are in once the socket answers.
  QVariantMap held;
  ASSERT_TRUE(tvtest::waitFor([&] {
    held = tv::plist::readFile(suite).value.toMap();
    return held.contains("lastLaunchDate");
  }));
  QByteArray typo = tvtest::readFile(suite);
  held = tv::plist::parse(typo).toMap();
  typo.remove(typo.indexOf("</key>") + 5, 1);
  {
    // Under the suite's lock, as its writers take it: a write of the start
    // still under way would replace the typo unseen.
    const int lock = ::open(QFile::encodeName(suite + ".lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    tvtest::writeFile(suite, typo);
    ::close(lock);
  }
  // Said at once; or, where a write of its start came after the typo, kept.
  // Where the system gave it no inotify instance, it sees no other hand.
  QByteArray heard;
  ASSERT_TRUE(tvtest::waitFor([&] {
    heard += app.readAllStandardError();
    return heard.contains("can no longer be read") || heard.contains("Kept the unreadable settings file") ||
           heard.contains("inotify instances are used up");
  })) << heard.constData();
  if (heard.contains("inotify instances are used up")) {
    tvtest::endsOnSigterm(app);
    GTEST_SKIP() << "the system gave the application no inotify instance here (fs.inotify.max_user_instances is "
                    "used up), so it sees no typo saved by another hand, which this test is about";
  }
  app.terminate();
  ASSERT_TRUE(app.waitForFinished(30000));
  EXPECT_EQ(app.exitCode(), 0);
  const QVariantMap after = tv::plist::readFile(suite).value.toMap();
  for (auto it = held.cbegin(); it != held.cend(); ++it)
    EXPECT_TRUE(tv::plist::equal(after.value(it.key()), it.value())) << it.key().toStdString();
  const QStringList kept = QDir(QFileInfo(suite).path()).entryList({"*.corrupt-*"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(tvtest::readFile(QFileInfo(suite).path() + "/" + kept[0]), typo);
}

// A FIFO or a folder at the instance lock held nobody, and every start ran
// anyway: two instances in one home. The lock is made a lock again.
TEST(Instance, WhatIsNoLockInTheLocksPlaceNeverGivesTwoInstances) {
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    const tvtest::ApplicationRun run;
    const QByteArray lock = QFile::encodeName(run.socketPath() + ".lock");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(run.socketPath()).path()));
    ::chmod(QFile::encodeName(QFileInfo(run.socketPath()).path()).constData(), 0700);
    ASSERT_EQ(qstrcmp(kind, "fifo") == 0 ? ::mkfifo(lock.constData(), 0600) : ::mkdir(lock.constData(), 0700), 0);
    QProcess first;
    ASSERT_TRUE(startRunning(first, run));
    QProcess second;
    start(second, run, {"--not-an-option"});
    ASSERT_TRUE(second.waitForFinished(120000)) << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << "handed over";
    QByteArray heard;
    EXPECT_TRUE(heardIgnored(first, "--not-an-option", &heard)) << heard.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
  }
}

// A running instance that does not answer for a while (stopped, or busy on
// a loaded machine) got a second, permanent instance beside it: a later start
// waits for its answer instead.
TEST(Instance, ALaterStartWaitsForABusyInstanceInsteadOfRunningBesideIt) {
  const tvtest::ApplicationRun run;
  QProcess first;
  ASSERT_TRUE(startRunning(first, run));
  const auto firstPid = static_cast<pid_t>(first.processId());
  ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);

  QProcess second;
  start(second, run, {"--while-it-was-stopped"});
  ASSERT_TRUE(second.waitForStarted(tvtest::kPatienceMs));
  // Stopped for longer than a start used to wait (2 s): the later start is
  // still waiting, not running on its own.
  QElapsedTimer stopped;
  stopped.start();
  QByteArray said;
  tvtest::waitFor(
      [&] {
        said += second.readAllStandardError();
        return second.state() != QProcess::Running || stopped.elapsed() > 4000;
      },
      30000);
  ::kill(firstPid, SIGCONT);
  ASSERT_FALSE(said.contains("starting anyway")) << said.toStdString();
  ASSERT_TRUE(second.waitForFinished(120000))
      << "a second instance runs; the first "
      << (first.state() == QProcess::Running
              ? std::string("runs")
              : "ended (" + std::string(first.exitStatus() == QProcess::CrashExit ? "signal " : "status ") +
                    std::to_string(first.exitCode()) + "; it said: " + first.readAllStandardError().toStdString() + ")")
      << "; the second said: " << (said + second.readAllStandardError()).toStdString();
  EXPECT_EQ(second.exitCode(), 0) << (said + second.readAllStandardError()).toStdString();
  QByteArray heard;
  EXPECT_TRUE(heardIgnored(first, "--while-it-was-stopped", &heard)) << heard.toStdString();
  first.terminate();
  first.waitForFinished(10000);
}

// A logout (SIGTERM), Ctrl-C (SIGINT) and a closed terminal (SIGHUP) quit as
// the Quit item does: status 0 and the instance socket gone. A start whose
// arguments the running instance refuses says so and fails.
TEST(Instance, SignalsQuitCleanlyAndARefusedStartFails) {
  const tvtest::ApplicationRun run;
  const QProcessEnvironment& env = run.environment();
  const QString exe = tvtest::ApplicationRun::executable();
  const QString socket = run.socketPath();

  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QProcess app;
    app.setProcessEnvironment(env);
    // As a terminal starts it, whatever this run ignores (one ignored as it
    // starts stays ignored: nohup, a shell's background job).
    app.setChildProcessModifier([] {
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGHUP, SIG_DFL);
    });
    app.start(exe, {});
    ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
    ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(socket); }));
    if (signal == SIGTERM) {
      // Too long to hand over: refused, and the later start fails instead of
      // running as a second instance.
      QProcess later;
      later.setProcessEnvironment(env);
      later.start(exe, QStringList(6, "tallyvane://auth?code=" + QString(100000, QLatin1Char('c'))));
      ASSERT_TRUE(later.waitForFinished(tvtest::kPatienceMs));
      EXPECT_EQ(later.exitCode(), 1);
      EXPECT_TRUE(later.readAllStandardError().contains("refused this start")) ;
    }
    ::kill(static_cast<pid_t>(app.processId()), signal);
    ASSERT_TRUE(app.waitForFinished(tvtest::kPatienceMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    EXPECT_FALSE(QFileInfo::exists(socket));
  }
}

// Thousands of files kept beside by writes that were ended, each noted for
// the application to say: its start stalled for minutes (a window for each,
// every note read again for each) and a logout's SIGTERM went unanswered
// meanwhile. Then the notes went as the window was put up, and a SIGTERM a
// moment later left those files said to nobody. SIGTERM, as the start looks
// at the notes or with the window up, ends it cleanly and leaves every note
// for the next start.
TEST(Instance, ASigtermWhileKeptFilesAreSaidEndsItAndLeavesEveryNote) {
  constexpr int kNotes = 3000;
  for (const bool windowUp : {false, true}) {
    SCOPED_TRACE(windowUp ? "with the window up" : "as the notes are looked at");
    const tvtest::ApplicationRun run;
    const QString folder = run.settingsFolder();
    const QString suite = run.settingsFile();
    tvtest::writeFile(suite, tv::plist::toXml(QVariantMap{{"vkmSlideInterval", qint64(2)}}));
    tvtest::writeFile(suite + ".lock", "");
    for (int i = 0; i < kNotes; ++i)
      hosttest::keptAndNoted(suite, QString::number(1'600'000'000 + i), "<plist><dict><key>typo</key");
    const auto notes = [&] { return QDir(folder).entryList({"*.unsaid-corrupt-*"}, QDir::Files).size(); };
    // The look begins as the first note is opened.
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (events < 0)
      GTEST_SKIP() << "no inotify instance to see the notes opened by (" << std::strerror(errno)
                   << "; fs.inotify.max_user_instances may be used up)";
    ASSERT_GE(::inotify_add_watch(events, QFile::encodeName(folder).constData(), IN_OPEN), 0);
    QProcess app;
    start(app, run);
    ASSERT_TRUE(app.waitForStarted(5000));
    const bool looking = tvtest::waitFor([&] {
      alignas(inotify_event) char buffer[8192];
      bool seen = false;
      ssize_t n;
      while ((n = ::read(events, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(at);
          seen = seen || (e->len && std::strstr(e->name, ".unsaid-corrupt-"));
          at += sizeof(inotify_event) + e->len;
        }
      }
      return seen || app.state() != QProcess::Running;
    });
    ::close(events);
    ASSERT_TRUE(looking);
    // The window is up before the start writes its launch date.
    if (windowUp) {
      ASSERT_TRUE(tvtest::waitFor([&] {
        return tv::plist::readFile(suite).value.toMap().contains(vkmhost::kLastLaunchDate) ||
               app.state() != QProcess::Running;
      }));
    }
    ASSERT_EQ(app.state(), QProcess::Running);
    ASSERT_TRUE(tvtest::endsOnSigterm(app)) << "SIGTERM was not answered";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    EXPECT_EQ(notes(), kNotes) << "nobody saw the window";
  }
}

// Starts of `run` with a system temporary folder (TMPDIR) of their own.
struct OwnTemporaryFolder {
  explicit OwnTemporaryFolder(const tvtest::ApplicationRun& run) : tmp(run.path() + "/tmp"), env(run.environment()) {
    QDir().mkpath(tmp);
    env.insert("TMPDIR", tmp);
  }
  // The application's own folders in it.
  QStringList folders() const { return QDir(tmp).entryList({"tallyvane-*"}, QDir::Dirs | QDir::NoDotAndDotDot); }
  void start(QProcess& app) const {
    app.setProcessEnvironment(env);
    app.start(tvtest::ApplicationRun::executable(), {});
  }
  QString tmp;
  QProcessEnvironment env;
};

// A killed instance cannot remove its temporary folder; the next start does,
// and keeps its own. (Killed between making the folder and locking it, it
// leaves one that goes only once it is old: tests/platform/PathsTest.cpp.)
TEST(Instance, TheNextStartRemovesTheTemporaryFolderOfAKilledOne) {
  const tvtest::ApplicationRun run;
  const OwnTemporaryFolder own(run);
  const auto folders = [&] { return own.folders(); };

  QProcess killed;
  own.start(killed);
  ASSERT_TRUE(killed.waitForStarted(tvtest::kPatienceMs));
  ASSERT_TRUE(tvtest::waitFor(
      [&] {
        const QStringList made = folders();
        return QFileInfo::exists(run.socketPath()) && made.size() == 1 &&
               QFileInfo::exists(own.tmp + "/" + made[0] + "/.owner.lock");
      },
      30000));
  const QStringList left = folders();
  killed.kill();
  ASSERT_TRUE(killed.waitForFinished(tvtest::kPatienceMs));
  ASSERT_EQ(folders(), left);

  QProcess next;
  own.start(next);
  ASSERT_TRUE(next.waitForStarted(tvtest::kPatienceMs));
  // Its own folder is made once it runs.
  EXPECT_TRUE(tvtest::waitFor([&] { return !folders().contains(left[0]) && folders().size() == 1; }, 30000))
      << folders().join(", ").toStdString();
  next.terminate();
  EXPECT_TRUE(next.waitForFinished(tvtest::kPatienceMs));
  EXPECT_TRUE(folders().isEmpty()) << "a clean quit removes its own";
}

// Another user may rename entries of a shared temporary folder without the
// sticky bit: a folder of this user's put under the name of the running
// one's folder is not removed at its quit.
TEST(Instance, AFolderSwappedIntoTheTemporaryFoldersNameSurvivesTheQuit) {
  const tvtest::ApplicationRun run;
  const OwnTemporaryFolder temporary(run);
  const QString tmp = temporary.tmp;
  const auto folders = [&] { return temporary.folders(); };

  QProcess app;
  temporary.start(app);
  ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(run.socketPath()) && folders().size() == 1; }, 30000));
  const QString name = tmp + "/" + folders()[0];
  const QString own = tmp + "/projects";
  tvtest::writeFile(own + "/notes.txt", "keep");
  ::chmod(QFile::encodeName(own).constData(), 0700);
  ASSERT_TRUE(QDir().rename(name, tmp + "/moved-away"));
  ASSERT_TRUE(QDir().rename(own, name));

  app.terminate();
  ASSERT_TRUE(app.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_EQ(tvtest::readFile(name + "/notes.txt"), "keep");
  EXPECT_TRUE(QDir(tmp + "/moved-away").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) << "its own folder is emptied where it is";
}

}  // namespace
