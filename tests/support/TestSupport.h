#pragma once
// Helpers every test executable shares: a temporary emulated home, fixture
// paths, waiting on the event loop, and a private D-Bus started by main().
#include "platform/core/Clock.h"

#include <gtest/gtest.h>
#include <QString>
#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;

namespace tvtest {

// Copies the bundle at `source` to DIR/NAME.vkmbundle3 and edits its
// Info.plist: each key of `info` is set, or removed when its value is invalid.
// Returns the copy's path.
QString copyBundle(const QString& source, const QString& dir, const QString& name, const QVariantMap& info = {});

// Absolute path of a file under tests/fixtures.
QString fixture(const QString& relative);

// The build tree, and its bin/ folder with the tools.
QString buildDir();
QString binDir();

// How long a test waits for an event before it calls its absence a fault:
// long enough for a machine whose every core is busy twice over. A wait ends
// as soon as its event comes, so only a real fault waits this long.
inline constexpr int kPatienceMs = 30000;

// Runs the event loop until `done` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kPatienceMs);
// Runs the main queue until every block queued on it before the call has run,
// and the blocks those queue in turn, `hops` deep; before each hop the global
// queues' work under way ends, so what it hands back runs too. Counts hops,
// never time: a busy machine only makes it slower. A test failure when that
// takes longer than kPatienceMs.
void settle(int hops = 8);
// Runs the event loop for `ms` milliseconds: a window for what must not happen.
// What must happen is waited for (waitFor, settle), never given a time.
void spin(int ms);

// One notch of the wheel (`delta`: down when negative) over the middle of
// `w`, delivered as the window system's are: spontaneous, to the widget under
// the pointer in w's window, then up until taken. That widget, or null.
QWidget* wheelNotchOver(QWidget* w, int delta = -120);

// A key struck as a keyboard sends it: the key's press and release to
// `target`, then the release of each modifier held with it. Whether the
// press was taken, and whether target's window still showed after it.
struct KeyStroke {
  bool pressAccepted = false;
  bool shownAfterPress = false;
};
KeyStroke strikeKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Processor time, in milliseconds, that this thread (or this whole process,
// every thread of it) has computed. A bound on work that must end "at once"
// is put on these, never on the wall clock: waiting for a turn on a busy
// machine does not count.
qint64 threadCpuMs();
qint64 processCpuMs();

// Points the emulated home at a fresh temporary folder for its lifetime.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool hadPrevious_;
};

// A test with its own emulated home.
class HomeTest : public ::testing::Test {
 protected:
  TempHome home;
};

// Address of the private bus that main() started ("" when dbus-daemon is missing).
QString privateBusAddress();
// Its daemon's process (0 without one): a test may stop it a moment.
qint64 privateBusPid();
// The X server main() started for an executable run with TV_TEST_XVFB=1 (":N"),
// which then runs on Qt's xcb platform; "" when there is none. TV_TEST_XVFB
// may give the screen's size instead ("1600x1000"; 1024x768 otherwise), and
// a window manager after it ("1600x1000,openbox").
QString x11Display();
// The window manager main() started on that server: "" once started, else
// why not (not asked for, not installed).
QString windowManagerMissing();
// The headless Wayland compositor (weston, with Xwayland) main() started for
// an executable run with TV_TEST_WAYLAND=1: its socket's path, and Xwayland's
// display as x11Display() (the executable runs on xcb through it). Empty,
// with waylandMissing() saying why, where none could start.
QString waylandDisplay();
QString waylandMissing();

// Stores each of a module's settings as its settings panes write them:
// strings as they are, numbers as integers. `Store` is a
// VKMPreferencesForModules (a template, so this library needs no VKMCommon).
template <class Store>
void storeModuleSettings(Store* store, const QVariantMap& settings, const QString& moduleId) {
  for (auto it = settings.cbegin(); it != settings.cend(); ++it)
    store->setObject(it.value().typeId() == QMetaType::QString ? it.value() : QVariant(it.value().toLongLong()),
                     it.key(), moduleId);
}

// Gives `path` to another user (uid and gid 65534 as root; without root, a
// subordinate id of the user's, through a user namespace where newuidmap
// maps them). Empty when it did, else why it cannot here, for the case that
// needs it to be skipped with that reason.
QString giveToAnotherUser(const QString& path);
// Why no file can be given to another user here (tried on a file of its
// own), empty where one can: the reason a case that needs it skips with.
QString whyNoOtherUser();

// Writes `text` to `path`, creating folders.
void writeFile(const QString& path, const QByteArray& text);
QByteArray readFile(const QString& path);

// Sets an environment variable for the scope's life (a reader's root, say).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  QByteArray previous_;
  bool had_;
};

// An icon theme of the test's own, made the application's for the scope's
// life (the theme and its search paths before come back after): `icons` maps
// names to SVG texts, kept as scalable application icons.
class ScopedIconTheme {
 public:
  explicit ScopedIconTheme(const QMap<QString, QByteArray>& icons);
  ~ScopedIconTheme();
  ScopedIconTheme(const ScopedIconTheme&) = delete;
  ScopedIconTheme& operator=(const ScopedIconTheme&) = delete;

 private:
  QTemporaryDir folder_;
  QStringList searchPaths_;
  QString themeName_;
};

// Installs `clock` as the process's clock for the scope's life and puts back
// the one before it on every way out, a failed ASSERT's early return too, so
// no later test reads a clock that is gone.
class ScopedClock {
 public:
  explicit ScopedClock(tv::Clock& clock) : previous_(tv::Clock::setCurrent(&clock)) {}
  ~ScopedClock() { tv::Clock::setCurrent(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  tv::Clock* previous_;
};

// While alive, the soft descriptor limit sits at the lowest free descriptor:
// every open, socket or accept of the process fails with EMFILE.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors();
  ~NoFreeDescriptors();
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

 private:
  unsigned long long previous_ = 0;
};

// While alive, no file of the process may grow past `bytes` (RLIMIT_FSIZE,
// its signal ignored): a write past it fails with EFBIG, as on a full disk.
// 0 leaves the limit as it is.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(qint64 bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool set_ = false;
  unsigned long long previous_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

// A FIFO at `path` that no reader may wait on. A reader still holding it
// open once `patienceMs` have passed would wait for a writer for good: the
// FIFO then opens and closes a writer once (the reader gets end of file and
// goes on) and says so in `rescued()`. Removed with the object.
class StuckFifo {
 public:
  explicit StuckFifo(const QString& path, int patienceMs = 5000);
  ~StuckFifo();
  StuckFifo(const StuckFifo&) = delete;
  StuckFifo& operator=(const StuckFifo&) = delete;
  bool rescued() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// Collects log lines (qInfo/qWarning) while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  QStringList lines() const;
  bool contains(const QString& part) const;
};

// Another process holding an exclusive lock (`flock`) on `path`, made if
// missing, as a stopped editor or a script would: from the constructor on,
// until `release()` or the object ends, and never longer than `patienceMs`,
// so a test of code that would wait for it for good ends all the same.
class LockHolder {
 public:
  explicit LockHolder(const QString& path, int patienceMs = 2 * kPatienceMs);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // Whether it took the lock.
  bool holds() const { return pid_ > 0; }
  qint64 pid() const { return pid_; }
  // Ends the holder: the lock is free once this returns.
  void release();

 private:
  qint64 pid_ = -1;
  int hold_ = -1;  // the holder ends when this end of its pipe closes
};

}  // namespace tvtest
