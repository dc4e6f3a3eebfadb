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
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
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
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kSignals = std::size(kTerminationSignals);

// Set once, on the main thread, before any signal is caught; read by the
// handler and the watch. Plain data: the watch may still run while the
// process's static objects are destroyed.
bool gCaught = false;
int gSignalPipe[2] = {-1, -1};  // the signal's number, for the event loop
int gPingPipe[2] = {-1, -1};    // the watch's questions to the event loop
int gCame = -1;                 // an eventfd, readable once a signal came
int gBoundMs = kQuitBoundMs;
clockid_t gMainThreadClock{};
bool gMainThreadClockKnown = false;
struct sigaction gAtStart[kSignals];  // as the process started
struct EndLine {
  char text[192];
  size_t size;
};
EndLine gEndLines[kSignals];

std::atomic<bool> gTerminationRequested{false};
std::atomic<int> gFirstSignal{0};
// Bumped each time the event loop answers the watch.
std::atomic<unsigned> gAnswers{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set in a signal handler");

// The main thread has run when its processor time grew by this much: a
// thread that waits (a lock, a read that does not end) gains none, and one
// that works gains it in a moment however busy the machine is (a thread
// given 1 % of a processor gains 40 ms in 4 s).
constexpr std::int64_t kRanNs = 1'000'000;

void onSignal(int signal) {
  const int saved = errno;
  int none = 0;
  gFirstSignal.compare_exchange_strong(none, signal);
  gTerminationRequested.store(true, std::memory_order_relaxed);
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(gCame, &one, sizeof one);
  const unsigned char byte = static_cast<unsigned char>(signal);
  n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

std::int64_t nowNs(clockid_t clock) {
  timespec t{};
  if (::clock_gettime(clock, &t) != 0) return -1;
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Ends the process by `signal`'s own action, with its line: nothing here
// takes a lock the main thread may hold (the allocator's, Qt's, the log's).
[[noreturn]] void endUnanswered(int signal) {
  for (size_t i = 0; i < kSignals; ++i)
    if (kTerminationSignals[i] == signal)
      [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, gEndLines[i].text, gEndLines[i].size);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// The watch: idle until the first signal, then it asks the event loop a
// question each slice and looks at the main thread's processor time. The
// main thread answers while its loop turns or waits in its poll (the
// question wakes it), and runs while it works outside the loop (the start
// before the loop, the teardown after it); it is stuck where it does
// neither for the bound.
void watch() {
  pollfd came{gCame, POLLIN, 0};
  while (::poll(&came, 1, -1) <= 0)
    if (errno != EINTR) return;
  const int signal = gFirstSignal.load();
  const std::int64_t boundNs = std::int64_t(gBoundMs) * 1'000'000;
  const std::int64_t sliceNs = std::min<std::int64_t>(100'000'000, boundNs / 8);
  const auto ran = [] { return gMainThreadClockKnown ? nowNs(gMainThreadClock) : -1; };
  std::int64_t lastSign = nowNs(CLOCK_MONOTONIC);
  unsigned answers = gAnswers.load();
  std::int64_t cpu = ran();
  for (;;) {
    const unsigned char question = 0;
    [[maybe_unused]] const ssize_t n = ::write(gPingPipe[1], &question, 1);
    const timespec slice{0, long(sliceNs)};
    ::nanosleep(&slice, nullptr);
    const std::int64_t now = nowNs(CLOCK_MONOTONIC);
    const unsigned answersNow = gAnswers.load();
    const std::int64_t cpuNow = ran();
    if (answersNow != answers || (cpu >= 0 && cpuNow - cpu >= kRanNs)) {
      lastSign = now;
      answers = answersNow;
      cpu = cpuNow;
    } else if (now - lastSign >= boundNs) {
      endUnanswered(signal);
    }
  }
}
}  // namespace

void catchTerminationSignals(int boundMs) {
  if (gCaught) return;
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(gPingPipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
      (gCame = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0)
    return;
  gBoundMs = boundMs > 0 ? boundMs : kQuitBoundMs;
  gMainThreadClockKnown = ::pthread_getcpuclockid(::pthread_self(), &gMainThreadClock) == 0;
  for (size_t i = 0; i < kSignals; ++i) {
    const int length = std::snprintf(gEndLines[i].text, sizeof gEndLines[i].text,
                                     "The quit asked for by SIG%s cannot go on: the main thread has not answered "
                                     "for %g s; ending now, without the rest of it\n",
                                     sigabbrev_np(kTerminationSignals[i]), gBoundMs / 1000.0);
    gEndLines[i].size = std::min(size_t(std::max(length, 0)), sizeof gEndLines[i].text - 1);
  }
  // The watch takes no signal: they go to threads that can hear them.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread(watch).detach();
    gCaught = true;
  } catch (const std::system_error&) {
    // No quit without its bound: the signals keep their own action.
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!gCaught) {
    for (const int fd : {gSignalPipe[0], gSignalPipe[1], gPingPipe[0], gPingPipe[1], gCame}) ::close(fd);
    gSignalPipe[0] = gSignalPipe[1] = gPingPipe[0] = gPingPipe[1] = gCame = -1;
    return;
  }

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals; ++i) {
    const int signal = kTerminationSignals[i];
    ::sigaction(signal, nullptr, &gAtStart[i]);
    // Ignored by whoever started us (nohup, a shell's background job): so
    // it stays. A logout's SIGTERM is always heard.
    if (signal != SIGTERM && gAtStart[i].sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void onTerminationSignal(std::function<void(int)> handler) {
  catchTerminationSignals();
  static bool handled = false;
  if (!gCaught || std::exchange(handled, true)) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
    unsigned char byte = 0;
    while (::read(gSignalPipe[0], &byte, 1) == 1) handler(byte);
  });
  auto* answers = new QSocketNotifier(gPingPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(answers, &QSocketNotifier::activated, answers, [] {
    unsigned char questions[64];
    while (::read(gPingPipe[0], questions, sizeof questions) > 0) {
    }
    gAnswers.fetch_add(1);
  });
}

bool terminationRequested() { return gTerminationRequested.load(std::memory_order_relaxed); }

void setTerminationRequested(bool requested) { gTerminationRequested.store(requested, std::memory_order_relaxed); }

int terminationSignal() { return gFirstSignal.load(); }

int terminationDescriptor() { return gCaught ? gCame : -1; }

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
    // As this process found them: the program is not ours to quit.
    if (gCaught)
      for (size_t i = 0; i < kSignals; ++i) ::sigaction(kTerminationSignals[i], &gAtStart[i], nullptr);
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
