// Why a write of a settings file failed, judged for its user: the windows
// and the tool say it in plain words, with what helps, and the log says a
// failure once however often the write is tried again.
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WriteFailure.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class WriteFailureTest : public tvtest::HomeTest {
 protected:
  QString path() const { return home.path() + "/Library/Preferences/test.suite.plist"; }
  QString folder() const { return QFileInfo(path()).path(); }
};

// Runs `check` in a child of its own mounts (so nothing mounted outlives
// it): 0 when it held, 1 when not, 2 when the child could not have them.
int inOwnMounts(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool fillUp(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
  if (fd < 0) return false;
  const QByteArray block(4096, 'x');
  while (::write(fd, block.constData(), block.size()) > 0) {
  }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

}  // namespace

TEST_F(WriteFailureTest, AFailedWriteIsJudgedByWhatHelps) {
  tv::UserDefaults d(path());
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  const QByteArray where = QFile::encodeName(folder());
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<bool()> setUp;  // in the child, before the write
    tv::WriteFailure::Kind kind;
  };
  const Case cases[] = {
      {"a full disk", true,
       [&] {
         return ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") == 0 &&
                tv::plist::writeFile(path(), QVariantMap{{"a", qint64(1)}}) && fillUp(folder());
       },
       tv::WriteFailure::Kind::DiskFull},
      {"a file system mounted read-only", true,
       [&] {
         return ::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                ::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
       },
       tv::WriteFailure::Kind::ReadOnlyFileSystem},
      {"a folder the user may not write", false, [&] { return ::chmod(where.constData(), 0500) == 0; },
       tv::WriteFailure::Kind::NotPermitted},
  };
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot != (::geteuid() == 0)) continue;  // root writes where its user may not
    const int result = inOwnMounts([&] {
      if (!c.setUp()) ::_exit(2);
      tv::UserDefaults in(path());
      if (in.setObject("b", qint64(2))) return false;
      const tv::WriteFailure failure = tv::judgeWriteFailure(in.lastWriteErrorCode(), in.lastWriteError(), path());
      fprintf(stderr, "%s: %s\n", c.what, qPrintable(failure.detail));
      return failure.kind == c.kind && !failure.detail.contains(folder());
    });
    ::chmod(where.constData(), 0700);
    if (result == 2) continue;
    ++ran;
    EXPECT_EQ(result, 0);
  }
  // What the system says past these is said as it is, the path cut to the
  // file's name.
  {
    tvtest::FileSizeLimit full(16);
    EXPECT_FALSE(d.setObject("c", QString(64, u'c')));
  }
  const tv::WriteFailure other = tv::judgeWriteFailure(d.lastWriteErrorCode(), d.lastWriteError(), path());
  EXPECT_EQ(other.kind, tv::WriteFailure::Kind::Other);
  EXPECT_EQ(other.detail, "cannot write test.suite.plist: " + tv::errorText(EFBIG));
  if (ran == 0) GTEST_SKIP() << "no mount namespace of its own here, and root writes where its user may not";
}

// A change held and tried again logged "Cannot write…" at every try. A
// failure is logged once, and again once a write has worked.
TEST_F(WriteFailureTest, AFailureIsLoggedOnceHoweverOftenItIsTried) {
  tv::UserDefaults d(path());
  d.setHoldsUnsavedChanges(true);
  ASSERT_TRUE(d.setObject("a", qint64(1)));
  tvtest::LogCapture log;
  const auto lines = [&] { return log.lines().filter("Cannot write").size(); };
  {
    tvtest::FileSizeLimit full(16);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(d.setObject("b", QString(64 + i, u'b')));
  }
  EXPECT_EQ(lines(), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(d.setObject("c", qint64(3)));
  {
    tvtest::FileSizeLimit full(16);
    EXPECT_FALSE(d.setObject("d", QString(64, u'd')));
  }
  EXPECT_EQ(lines(), 2) << log.lines().join('\n').toStdString();
}

// The judgement went by the end of the failure's text, which a path or a
// message of another wording could end as well: it goes by errno alone.
TEST(WriteFailure, IsJudgedByTheSystemsNumberNotItsWords) {
  const QString path = "/home/u/Library/Preferences/a.plist";
  struct Case {
    int code;
    QString error;
    tv::WriteFailure::Kind kind;
  };
  const Case cases[] = {
      {ENOSPC, "cannot write " + path + ": " + tv::errorText(ENOSPC), tv::WriteFailure::Kind::DiskFull},
      {ENOSPC, "cannot create a file beside " + path + ": kein Platz", tv::WriteFailure::Kind::DiskFull},
      {EDQUOT, "cannot write " + path + ": quota", tv::WriteFailure::Kind::QuotaExceeded},
      {EROFS, "cannot lock " + path + ".lock: " + tv::errorText(EROFS), tv::WriteFailure::Kind::ReadOnlyFileSystem},
      {EACCES, "cannot write " + path + ": x", tv::WriteFailure::Kind::NotPermitted},
      {EPERM, "cannot write " + path + ": x", tv::WriteFailure::Kind::NotPermitted},
      {0, "the settings file cannot be read: " + tv::errorText(EACCES), tv::WriteFailure::Kind::Other},
      {EIO, "cannot write " + path + ": " + tv::errorText(EIO), tv::WriteFailure::Kind::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.toStdString());
    const tv::WriteFailure failure = tv::judgeWriteFailure(c.code, c.error, path);
    EXPECT_EQ(failure.kind, c.kind);
    EXPECT_FALSE(failure.detail.contains(path));
    // One reason and one help for each kind; the system's words for the rest.
    EXPECT_EQ(failure.remedy().isEmpty(), c.kind == tv::WriteFailure::Kind::Other);
    if (c.kind == tv::WriteFailure::Kind::Other) {
      EXPECT_EQ(failure.reason(), failure.detail);
    }
  }
}
