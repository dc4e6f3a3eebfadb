#include "platform/core/Process.h"

#include "platform/core/PropertyList.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tv::process {
namespace {
std::atomic<Kind> gKind{Kind::Application};
QMutex gMutex;
QString gBundleId = QStringLiteral("com.brantholm.tallyvane");
QString gExtensionPoint;
}  // namespace

Kind kind() { return gKind.load(); }
void setKind(Kind k) { gKind.store(k); }

QString mainBundleIdentifier() {
  QMutexLocker lock(&gMutex);
  return gBundleId;
}
void setMainBundleIdentifier(const QString& identifier) {
  QMutexLocker lock(&gMutex);
  gBundleId = identifier;
}

namespace {
// The main bundle's Info.plist: the `.app` around an executable in
// Contents/MacOS, else the executable's folder (as tv::Bundle::mainBundle).
QString mainBundleInfoPlist() {
  QString dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
  if (dir.endsWith(QStringLiteral("/Contents/MacOS"))) dir = QFileInfo(QFileInfo(dir).absolutePath()).absolutePath();
  return dir + QStringLiteral("/Contents/Info.plist");
}
}  // namespace

QString extensionPointIdentifier() {
  {
    QMutexLocker lock(&gMutex);
    if (!gExtensionPoint.isEmpty()) return gExtensionPoint;
  }
  static const QString fromInfo = extensionPointIdentifierInInfoPlist(mainBundleInfoPlist());
  return fromInfo;
}

QString extensionPointIdentifierInInfoPlist(const QString& infoPlistPath) {
  const plist::ReadResult info = plist::readFile(infoPlistPath);
  if (info.status != plist::ReadStatus::Ok) return {};
  const QVariant extension = info.value.toMap().value(QStringLiteral("NSExtension"));
  if (plist::kindOf(extension) != plist::Kind::Dictionary) return {};
  const QVariant point = extension.toMap().value(QStringLiteral("NSExtensionPointIdentifier"));
  return plist::kindOf(point) == plist::Kind::String ? point.toString() : QString();
}
void setExtensionPointIdentifier(const QString& identifier) {
  QMutexLocker lock(&gMutex);
  gExtensionPoint = identifier;
}

bool isWidgetExtension() { return extensionPointIdentifier() == QStringLiteral("com.apple.widgetkit-extension"); }

}  // namespace tv::process

namespace tv::process {

void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

namespace {
int gSignalPipe[2] = {-1, -1};
std::atomic<bool> gTerminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The bound on a quit: one timer per signal, armed by the first signal that
// comes, which sends that signal again once the bound has passed (told apart
// from any other sender by SI_TIMER and its value). All made before a
// signal can come: the handler only arms and ends.
struct QuitBound {
  int signal = 0;
  timer_t timer{};
  bool made = false;
  char line[192]{};
  size_t lineSize = 0;
};
QuitBound gQuitBounds[std::size(kTerminationSignals)];
std::atomic<bool> gQuitBoundArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

void endUnanswered(const QuitBound& bound) {
  // Only what is safe in a signal handler: whatever the main thread holds
  // (Qt's locks, the log's) stays held.
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bound.line, bound.lineSize);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(bound.signal, &fallback, nullptr);
  // Pending until this handler returns, then the signal's own end.
  ::raise(bound.signal);
}

void onSignal(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  for (const QuitBound& bound : gQuitBounds) {
    if (bound.signal != signal || !bound.made) continue;
    if (info && info->si_code == SI_TIMER && info->si_value.sival_ptr == &bound) {
      endUnanswered(bound);
      errno = saved;
      return;
    }
    if (!gQuitBoundArmed.exchange(true)) {
      itimerspec when{};
      when.it_value.tv_sec = kQuitBoundMs / 1000;
      when.it_value.tv_nsec = long(kQuitBoundMs % 1000) * 1'000'000;
      ::timer_settime(bound.timer, 0, &when, nullptr);
    }
  }
  gTerminationRequested.store(true, std::memory_order_relaxed);
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

void makeQuitBounds() {
  for (size_t i = 0; i < std::size(kTerminationSignals); ++i) {
    QuitBound& bound = gQuitBounds[i];
    bound.signal = kTerminationSignals[i];
    const int length = std::snprintf(bound.line, sizeof bound.line,
                                     "The quit asked for by SIG%s has not ended in %d s (a bus daemon that does not "
                                     "answer can hold it); ending now, without it\n",
                                     sigabbrev_np(bound.signal), kQuitBoundMs / 1000);
    bound.lineSize = std::min(size_t(std::max(length, 0)), sizeof bound.line - 1);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = bound.signal;
    event.sigev_value.sival_ptr = &bound;
    bound.made = ::timer_create(CLOCK_MONOTONIC, &event, &bound.timer) == 0;
  }
}
}  // namespace

void onTerminationSignal(std::function<void(int)> handler) {
  if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
    unsigned char byte = 0;
    while (::read(gSignalPipe[0], &byte, 1) == 1) handler(byte);
  });
  makeQuitBounds();
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for (int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
}

bool terminationRequested() { return gTerminationRequested.load(std::memory_order_relaxed); }

void setTerminationRequested(bool requested) { gTerminationRequested.store(requested, std::memory_order_relaxed); }

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingDirectory);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  return process.startDetached();
}

void runOpenProgram(QProcess& process, int descriptor) {
  process.setProgram(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
  // Close-on-exec stays set here, so no other child inherits it.
  process.setChildProcessModifier([descriptor] { ::fcntl(descriptor, F_SETFD, 0); });
}

bool startDetachedAfter(double delaySeconds, const QString& program, const QStringList& arguments) {
  const QByteArray path = QFile::encodeName(program);
  if (path.isEmpty() || ::access(path.constData(), X_OK) != 0 || !QFileInfo(program).isFile()) return false;
  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls may run.
  std::vector<QByteArray> storage;
  storage.push_back(path);
  for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : storage) argv.push_back(b.data());
  argv.push_back(nullptr);
  const double delay = delaySeconds > 0 ? delaySeconds : 0;
  timespec wait;
  wait.tv_sec = static_cast<time_t>(delay);
  wait.tv_nsec = static_cast<long>((delay - static_cast<double>(wait.tv_sec)) * 1e9);

  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // A session of its own, then a grandchild that no one waits for: init
    // adopts it when this process ends.
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir("/") != 0) ::_exit(127);
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tv::process
