/*
 * Gives tests shared ways to wait on the event loop, send keys and wheel turns, handle files, and
 * put the process into awkward states such as having no free descriptor. Waiting goes through
 * waitFor(), which processes events, so results queued to the main thread arrive meanwhile. The
 * scoped objects change the environment, limits, icon theme or message handler of the whole
 * process and undo it in their destructors; those that save a previous value must end in the
 * reverse order of their creation.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/PropertyList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <memory>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tvtest {

QString copyBundle(const QString& source, const QString& dir, const QString& name, const QVariantMap& info) {
  const QString target = dir + u'/' + name + QStringLiteral(".vkmbundle3");
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    // The source must come without a trailing slash: from "/a/B", the file "/a/B/Contents/x"
    // leaves "/Contents/x", which is joined straight onto the target.
    const QString dest = target + file.mid(source.size());
    QDir().mkpath(QFileInfo(dest).absolutePath());
    QFile::copy(file, dest);
    // Executables stay executable.
    QFile::setPermissions(dest, QFile(file).permissions());
  }
  // Without edits the copy stays byte for byte the bundle that was built.
  if (info.isEmpty()) return target;
  const QString plist = target + QStringLiteral("/Contents/Info.plist");
  QVariantMap map = tv::plist::readFile(plist).value.toMap();
  // An invalid value asks for its key to be removed; a valid one adds or replaces it.
  for (auto i = info.cbegin(); i != info.cend(); ++i) {
    if (i.value().isValid())
      map.insert(i.key(), i.value());
    else
      map.remove(i.key());
  }
  tv::plist::writeFile(plist, map);
  return target;
}


QString fixture(const QString& relative) { return QStringLiteral(TV_FIXTURES_DIR "/") + relative; }

QString buildDir() { return QStringLiteral(TV_BUILD_DIR); }
QString binDir() { return QStringLiteral(TV_BIN_DIR); }

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0, and what the last pass of events brought about still counts.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Each hop waits for an idle thread pool, then for the main queue to get past a marker. Work that
// a queued call hands back to the pool needs a further hop. The hops share one deadline, so a slow
// first one leaves less time for the rest.
void settle(int hops) {
  QDeadlineTimer deadline(kPatienceMs);
  auto left = [&] { return int(std::max<qint64>(0, deadline.remainingTime())); };
  for (int i = 0; i < hops; ++i) {
    if (!waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, left())) {
      ADD_FAILURE() << "the global queues were still busy after " << kPatienceMs << " ms";
      return;
    }
    // Queued behind everything queued so far; shared, as it may run after a timeout.
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    if (!waitFor([&] { return *ran; }, left())) {
      ADD_FAILURE() << "the main queue did not reach its end in " << kPatienceMs << " ms";
      return;
    }
  }
}

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

QWidget* wheelNotchOver(QWidget* w, int delta) {
  QWidget* window = w->window();
  const QPoint at = w->mapTo(window, w->rect().center());
  // The widget found may be a child of w or one lying over it, and it is the one that gets the
  // event. Null means the window has no child at that point.
  QWidget* under = window->childAt(at);
  if (!under) return nullptr;
  const QPointF local = under->mapFrom(window, at);
  QWheelEvent notch(local, under->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Marks the event as coming from the window system. It then goes to notify() directly, because
  // sendEvent() would clear the mark.
  QSpontaneKeyEvent::setSpontaneous(&notch);
  QApplication::instance()->notify(under, &notch);
  return under;
}

KeyStroke strikeKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  KeyStroke stroke;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  // Events start out accepted; ignored first, the press counts as accepted only if a handler says
  // so.
  press.ignore();
  QCoreApplication::sendEvent(target, &press);
  stroke.pressAccepted = press.isAccepted();
  // Read before the release is sent, which may itself hide or show the window. The target must
  // outlive the press.
  stroke.shownAfterPress = target->window()->isVisible();
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(target, &release);
  // Each modifier's own release still carries the ones let go after it.
  Qt::KeyboardModifiers held = modifiers;
  // For Ctrl+Shift, Control's release carries both modifiers, then Shift's carries Shift alone.
  for (const auto& [modifier, modifierKey] : {std::pair{Qt::ControlModifier, Qt::Key_Control},
                                               {Qt::ShiftModifier, Qt::Key_Shift},
                                               {Qt::AltModifier, Qt::Key_Alt},
                                               {Qt::MetaModifier, Qt::Key_Meta}}) {
    if (!(held & modifier)) continue;
    QKeyEvent up(QEvent::KeyRelease, modifierKey, held);
    QCoreApplication::sendEvent(target, &up);
    held &= ~modifier;
  }
  return stroke;
}

namespace {
qint64 cpuMs(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

qint64 threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }
qint64 processCpuMs() { return cpuMs(CLOCK_PROCESS_CPUTIME_ID); }

// qgetenv() gives the same empty bytes for an unset and an empty variable, so whether it was set
// is kept apart.
TempHome::TempHome() : hadPrevious_(qEnvironmentVariableIsSet("TALLYVANE_HOME")) {
  previous_ = qgetenv("TALLYVANE_HOME");
  qputenv("TALLYVANE_HOME", dir_.path().toUtf8());
}

TempHome::~TempHome() {
  if (hadPrevious_)
    qputenv("TALLYVANE_HOME", previous_);
  else
    qunsetenv("TALLYVANE_HOME");
}

// Empty on success, else the reason, which a test can show when it skips.
QString giveToAnotherUser(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::geteuid() == 0)
    return ::lchown(name.constData(), 65534, 65534) == 0 ? QString() : QString::fromLocal8Bit(strerror(errno));
  // Inside a namespace where the user is root and their subordinate ids are
  // mapped, id 1 is another user's outside it.
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("newuidmap")).isEmpty())
    return QStringLiteral("not root, and no unshare with newuidmap to give a file to another user");
  QProcess p;
  p.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-auto"), QStringLiteral("--map-root-user"),
                    QStringLiteral("chown"), QStringLiteral("-h"), QStringLiteral("1:1"), path});
  if (!p.waitForFinished(kPatienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QStringLiteral("not root, and no subordinate ids to give a file to another user: %1")
        .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
  // The exit code alone does not show that the owner changed, so it is read back. lstat looks at a
  // link itself, as chown -h changed the link and not its target.
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 || st.st_uid == ::geteuid())
    return QStringLiteral("not root, and the user namespace gave the file to no other user");
  return {};
}

QString whyNoOtherUser() {
  QTemporaryDir scratch;
  const QString probe = scratch.filePath(QStringLiteral("probe"));
  // A real attempt on an empty file answers the question, so it covers whatever
  // giveToAnotherUser() depends on.
  writeFile(probe, "");
  return giveToAnotherUser(probe);
}

void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

// A file that cannot be opened reads the same as an empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {
QMutex gLogMutex;
QStringList gLines;
// Captures alive now; guarded by gLogMutex, like the lines, since messages come from any thread.
int gCaptures = 0;
QtMessageHandler gPrevious = nullptr;

void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  {
    QMutexLocker lock(&gLogMutex);
    gLines << msg;
  }
  // Called after the lock is let go, so a slow handler does not hold up other threads that log.
  if (gPrevious) gPrevious(type, ctx, msg);
}
}  // namespace

LogCapture::LogCapture() {
  QMutexLocker lock(&gLogMutex);
  // Only the outermost capture clears the lines and installs the handler. A nested one shares the
  // list, so it also sees what was logged before it began.
  if (gCaptures++ == 0) {
    gLines.clear();
    gPrevious = qInstallMessageHandler(handler);
  }
}

LogCapture::~LogCapture() {
  QMutexLocker lock(&gLogMutex);
  if (--gCaptures == 0) qInstallMessageHandler(gPrevious);
}

QStringList LogCapture::lines() const {
  QMutexLocker lock(&gLogMutex);
  return gLines;
}

bool LogCapture::contains(const QString& part) const {
  // lines() returns a copy taken under the lock, so the search itself runs without it.
  for (const QString& l : lines())
    if (l.contains(part)) return true;
  return false;
}

ScopedIconTheme::ScopedIconTheme(const QMap<QString, QByteArray>& icons)
    : searchPaths_(QIcon::themeSearchPaths()), themeName_(QIcon::themeName()) {
  const QString theme = folder_.path() + QStringLiteral("/tvtest");
  writeFile(theme + QStringLiteral("/index.theme"),
            "[Icon Theme]\nName=tvtest\nDirectories=scalable/apps\n\n"
            "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nContext=Applications\nType=Scalable\n");
  for (auto it = icons.cbegin(); it != icons.cend(); ++it)
    writeFile(theme + QStringLiteral("/scalable/apps/") + it.key() + QStringLiteral(".svg"), it.value());
  // The index and the icons are on disk before the theme is named, so Qt finds them when it loads
  // the theme.
  QIcon::setThemeSearchPaths({folder_.path()});
  QIcon::setThemeName(QStringLiteral("tvtest"));
}

ScopedIconTheme::~ScopedIconTheme() {
  QIcon::setThemeName(themeName_);
  QIcon::setThemeSearchPaths(searchPaths_);
}

// Remembers whether the variable was set at all, so that one set to nothing comes back empty and
// not unset.
ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : name_(name), previous_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
  qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    qputenv(name_, previous_);
  else
    qunsetenv(name_);
}

}  // namespace tvtest

namespace tvtest {

NoFreeDescriptors::NoFreeDescriptors() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  previous_ = limit.rlim_cur;
  // open() returns the lowest free number, and the limit bars descriptors from that number up. If
  // it returns 7, then 0 to 6 are taken and 7 is refused, so the next open fails while those
  // already open go on working.
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(lowest);
  limit.rlim_cur = static_cast<rlim_t>(lowest);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

NoFreeDescriptors::~NoFreeDescriptors() {
  // The limits are read again so that the hard limit is passed back unchanged.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
  if (bytes <= 0) return;
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  previous_ = limit.rlim_cur;
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with EFBIG, which the code under test can handle.
  previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  EXPECT_TRUE(set_);
}

FileSizeLimit::~FileSizeLimit() {
  if (!set_) return;
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, previousHandler_);
}

// Shared by the test's thread and the watching thread. The path is set before that thread starts
// and stays as it is; the flags change while both run, hence atomics.
struct StuckFifo::Watch {
  QByteArray path;
  std::atomic<bool> stop{false};
  std::atomic<bool> rescued{false};
  std::thread thread;
};

StuckFifo::StuckFifo(const QString& path, int patienceMs) : watch_(std::make_unique<Watch>()) {
  watch_->path = QFile::encodeName(path);
  EXPECT_EQ(::mkfifo(watch_->path.constData(), 0600), 0) << path.toStdString();
  Watch* w = watch_.get();
  w->thread = std::thread([w, patienceMs] {
    QElapsedTimer waited;
    waited.start();
    while (!w->stop) {
      if (waited.elapsed() >= patienceMs) {
        // Opens only while a reader holds the FIFO open.
        const int fd = ::open(w->path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // A reader's open blocks until a writer comes, so taking the write end frees it and
        // closing that end gives it end of file. With no reader the open fails and is tried again
        // some 20 ms later.
        if (fd >= 0) {
          w->rescued = true;
          ::close(fd);
        }
      }
      QThread::msleep(20);
    }
  });
}

StuckFifo::~StuckFifo() {
  // The thread holds a plain pointer to the Watch, so it must be joined before the Watch is
  // destroyed.
  watch_->stop = true;
  watch_->thread.join();
  ::unlink(watch_->path.constData());
}

bool StuckFifo::rescued() const { return watch_->rescued; }

LockHolder::LockHolder(const QString& path, int patienceMs) {
  // Encoded before the fork: allocating in the child could hang on a lock that another thread
  // held.
  const QByteArray file = QFile::encodeName(path);
  int hold[2], ready[2];
  if (::pipe2(hold, O_CLOEXEC) != 0) return;
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    ::close(hold[0]);
    ::close(hold[1]);
    return;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only what is safe after a fork of a process with threads.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(hold[1]);
    ::close(ready[0]);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const char took = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    if (::write(ready[1], &took, 1) != 1 || !took) ::_exit(1);
    // Closing the parent's end of this pipe wakes the poll, which is why the child first closed
    // its own copy of that end. Its exit then drops the lock. Left alone, the child goes after
    // patienceMs.
    pollfd until{hold[0], POLLIN, 0};
    ::poll(&until, 1, patienceMs);
    ::_exit(0);
  }
  ::close(hold[0]);
  ::close(ready[1]);
  char took = 0;
  // The parent has closed its copy of the write end, so a child that dies without a word gives end
  // of file here and not an endless wait.
  const bool told = pid > 0 && ::read(ready[0], &took, 1) == 1;
  ::close(ready[0]);
  hold_ = hold[1];
  if (pid > 0 && told && took) {
    pid_ = pid;
    return;
  }
  ADD_FAILURE() << "no other process could lock " << path.toStdString();
  if (pid > 0) ::waitpid(pid, nullptr, 0);
}

LockHolder::~LockHolder() { release(); }

void LockHolder::release() {
  // Closed before the wait, since this is what lets the child exit; the other way round, waitpid
  // would last until the child's patience ran out. Both members are reset, so a second call does
  // nothing.
  if (hold_ >= 0) ::close(hold_);
  hold_ = -1;
  if (pid_ > 0) ::waitpid(pid_t(pid_), nullptr, 0);
  pid_ = -1;
}

}  // namespace tvtest
