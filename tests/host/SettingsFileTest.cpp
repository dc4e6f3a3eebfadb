// The settings file as the application answers for it: a file it cannot read
// is said in its own window, with its icon; at start the user chooses to mend
// it (quit, the file as it was) or to go on (the file kept beside); while it
// runs, the settings in use reach a readable file at the latest at quit, and
// no other process replaces them meanwhile.
#include "app/core/HostApplication.h"
#include "app/core/SettingsFileGuard.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/services/VKMPreferences.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Alert.h"
#include "tests/host/HostSupport.h"
#include "tests/support/FailingCalls.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

#include <atomic>
#include <cstdarg>
#include <cstring>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

// Folders the system takes no watch of, as when the user's inotify watches
// are used up (`max_user_watches`): inotify_add_watch answers ENOSPC for
// them while a test sets them.
namespace refusedWatches {
QStringList paths;
}  // namespace refusedWatches

extern "C" int inotify_add_watch(int fd, const char* path, uint32_t mask) noexcept {
  static auto* system = reinterpret_cast<int (*)(int, const char*, uint32_t)>(::dlsym(RTLD_NEXT, "inotify_add_watch"));
  if (path && refusedWatches::paths.contains(QFile::decodeName(path))) {
    errno = ENOSPC;
    return -1;
  }
  return system(fd, path, mask);
}

// Sets a switch of the system's calls below while alive.
class SwitchedOn {
 public:
  explicit SwitchedOn(bool& on) : on_(on) { on_ = true; }
  ~SwitchedOn() { on_ = false; }
  SwitchedOn(const SwitchedOn&) = delete;
  SwitchedOn& operator=(const SwitchedOn&) = delete;

 private:
  bool& on_;
};

// No inotify instance, as where the user's are used up
// (`max_user_instances`): inotify_init and inotify_init1 answer EMFILE while
// a test refuses them.
namespace refusedInstances {
bool on = false;
struct Scope : SwitchedOn {
  Scope() : SwitchedOn(on) {}
};
}  // namespace refusedInstances

extern "C" int inotify_init1(int flags) noexcept {
  static auto* system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "inotify_init1"));
  if (refusedInstances::on) {
    errno = EMFILE;
    return -1;
  }
  return system(flags);
}

extern "C" int inotify_init() noexcept {
  static auto* system = reinterpret_cast<int (*)()>(::dlsym(RTLD_NEXT, "inotify_init"));
  if (refusedInstances::on) {
    errno = EMFILE;
    return -1;
  }
  return system();
}

// Links the system refuses, as a file system without second names does:
// linkat answers EPERM while a test refuses them.
namespace refusedLinks {
bool on = false;
struct Scope : SwitchedOn {
  Scope() : SwitchedOn(on) {}
};
}  // namespace refusedLinks

extern "C" int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
  static auto* system = reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(::dlsym(RTLD_NEXT, "linkat"));
  if (refusedLinks::on) {
    errno = EPERM;
    return -1;
  }
  return system(fromFd, from, toFd, to, flags);
}

// Reads of a folder and opens of notes in it (names with ".unsaid-"),
// counted while a test names the folder: the work a look at it does. And,
// always, the temporary files writes make (names with ".writing-").
namespace countedOpens {
std::atomic<bool> on{false};
QByteArray folder;
std::atomic<int> folderReads{0};
std::atomic<int> noteOpens{0};
std::atomic<int> writesTried{0};
// Where writes are counted while on: "<folder>/" (fixed storage: opens on
// any thread compare against it).
std::atomic<bool> writesCounted{false};
char writesFolder[4096];
// Called at each open of a note while counted.
std::function<void()> onNoteOpen;

void count(const char* name, int flags) {
  if (name && (flags & O_CREAT) && writesCounted && std::strncmp(name, writesFolder, std::strlen(writesFolder)) == 0 &&
      std::strstr(name, ".writing-"))
    ++writesTried;
  if (!on || !name) return;
  if ((flags & O_DIRECTORY) && folder == name) ++folderReads;
  if (!(flags & O_DIRECTORY) && std::strstr(name, ".unsaid-")) {
    ++noteOpens;
    if (onNoteOpen) onNoteOpen();
  }
}

struct Scope {
  explicit Scope(const QString& path) {
    folder = QFile::encodeName(path);
    folderReads = noteOpens = 0;
    on = true;
  }
  ~Scope() {
    on = false;
    onNoteOpen = {};
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

template <class Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}
}  // namespace countedOpens

extern "C" DIR* opendir(const char* name) {
  static auto* system = countedOpens::real<DIR*(const char*)>("opendir");
  countedOpens::count(name, O_DIRECTORY);
  return system(name);
}

// The mode an open is given where it may make a file, as the system reads it.
#define TV_COUNTED_OPEN(...)                                   \
  mode_t mode = 0;                                             \
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) { \
    va_list more;                                              \
    va_start(more, flags);                                     \
    mode = static_cast<mode_t>(va_arg(more, int));             \
    va_end(more);                                              \
  }                                                            \
  countedOpens::count(name, flags);                            \
  return system(__VA_ARGS__, mode);

extern "C" int open(const char* name, int flags, ...) {
  static auto* system = countedOpens::real<int(const char*, int, ...)>("open");
  TV_COUNTED_OPEN(name, flags)
}

extern "C" int open64(const char* name, int flags, ...) {
  static auto* system = countedOpens::real<int(const char*, int, ...)>("open64");
  TV_COUNTED_OPEN(name, flags)
}

extern "C" int openat(int folder, const char* name, int flags, ...) {
  static auto* system = countedOpens::real<int(int, const char*, int, ...)>("openat");
  TV_COUNTED_OPEN(folder, name, flags)
}

extern "C" int openat64(int folder, const char* name, int flags, ...) {
  static auto* system = countedOpens::real<int(int, const char*, int, ...)>("openat64");
  TV_COUNTED_OPEN(folder, name, flags)
}

#undef TV_COUNTED_OPEN

namespace {

class SettingsFile : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    makeAppBundle();
    tv::AlertPresenter::setRecording(true);
  }
  void TearDown() override {
    tv::AlertPresenter::setRecording(false);
    HostTest::TearDown();
  }
  static QString suite() { return VKMUserDefaults::appUserDefaults().filePath(); }
  static QString folder() { return QFileInfo(suite()).path(); }
  static QStringList kept() { return QDir(folder()).entryList({QFileInfo(suite()).fileName() + ".corrupt-*"}); }
  // The suite as the user had it, then a '>' deleted in a text editor.
  static QByteArray typoIn(const QVariantMap& settings) {
    QByteArray bytes = tv::plist::toXml(settings);
    bytes.remove(bytes.indexOf("</key>") + 5, 1);
    return bytes;
  }
  static QVariant stored(const QString& key) { return tv::plist::readFile(suite()).value.toMap().value(key); }
  static int saidWith(const QString& part) {
    int n = 0;
    for (const tv::Alert& a : tv::AlertPresenter::recorded()) n += a.informativeText.contains(part);
    return n;
  }
  static int titled(const QString& title) {
    int n = 0;
    for (const tv::Alert& a : tv::AlertPresenter::recorded()) n += a.messageText == title;
    return n;
  }
  // How often the path is said in `text`.
  static int pathsIn(const QString& text) { return int(text.count(suite())); }
  // The user's settings, and `count` files beside them kept by writes that
  // were ended, each noted: their full names.
  static QStringList keptAndNotedBesideSettings(int count) {
    tv::plist::writeFile(suite(), usersSettings());
    tvtest::writeFile(suite() + ".lock", "");
    QStringList keptFiles;
    for (int i = 0; i < count; ++i)
      keptFiles << hosttest::keptAndNoted(suite(), QString::number(1'600'000'000 + i), typoIn(usersSettings()));
    return keptFiles;
  }
  static const QVariantMap& usersSettings() {
    static const QVariantMap settings{{vkmhost::kLastLaunchDate, 1.6e9},
                                      {"vkmSlideInterval", qint64(2)},
                                      {"com.brantholm.vkmCPU", QVariantMap{{"showGraph", true}}}};
    return settings;
  }
};

// Counts the writes tried since it was made: each makes a temporary file.
// Counted as the files are opened, not through a watch of the system's,
// which a machine whose inotify instances are used up would refuse.
class WritesTried {
 public:
  explicit WritesTried(const QString& folder) {
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    qstrncpy(countedOpens::writesFolder, prefix.constData(), sizeof countedOpens::writesFolder);
    from_ = countedOpens::writesTried;
    countedOpens::writesCounted = true;
  }
  ~WritesTried() { countedOpens::writesCounted = false; }
  WritesTried(const WritesTried&) = delete;
  WritesTried& operator=(const WritesTried&) = delete;
  int count() const { return countedOpens::writesTried - from_; }

 private:
  int from_ = 0;
};

// Why a test of what the guard sees of other hands cannot run here: the
// system gave it no inotify instance (the log said so); empty where it did.
std::string whyUnwatched(const HostApplication& app) {
  if (app.settingsGuard()->watchesForOtherHands()) return {};
  return "the system gave the settings guard no inotify instance here (fs.inotify.max_user_instances is used "
         "up), so it sees no change by another hand, which this test is about";
}

}  // namespace

TEST_F(SettingsFile, AtStartTheUserMendsItByHandOrGoesOnWithItKept) {
  for (const int answer : {1, 0}) {
    const bool quits = answer == 1;
    SCOPED_TRACE(quits ? "quit" : "go on");
    QDir(folder()).removeRecursively();
    const QByteArray typo = typoIn(usersSettings());
    tvtest::writeFile(suite(), typo);
    tv::AlertPresenter::setRecording(true);
    tv::AlertPresenter::setRecordedAnswer(answer);
    tvtest::LogCapture log;
    auto app = std::make_unique<HostApplication>();
    EXPECT_EQ(app->start({}), !quits);

    ASSERT_EQ(tv::AlertPresenter::recorded().size(), quits ? 1 : 2);
    const tv::Alert said = tv::AlertPresenter::recorded()[0];
    EXPECT_EQ(said.icon, tv::Alert::Icon::Application);
    EXPECT_EQ(said.buttons.size(), 2);
    for (const QString& part : {suite(), QStringLiteral("line "), QStringLiteral("column "),
                                QStringLiteral("mend it by hand")})
      EXPECT_TRUE(said.informativeText.contains(part)) << part.toStdString() << " in " << said.informativeText.toStdString();
    // Why, in the window's words: the reader's raw text ("malformed XML:
    // ...") stood in it.
    const auto inWords = [](const QString& said) {
      return said.contains(QRegularExpression("The file's text breaks the settings format at line \\d+, column \\d+")) &&
             !said.contains("malformed", Qt::CaseInsensitive);
    };
    EXPECT_TRUE(inWords(said.informativeText)) << said.informativeText.toStdString();

    if (quits) {
      EXPECT_EQ(tvtest::readFile(suite()), typo);
      EXPECT_TRUE(kept().isEmpty());
      EXPECT_FALSE(app->delegate());
      app.reset();
      EXPECT_EQ(tvtest::readFile(suite()), typo) << "nothing written at the end either";
      EXPECT_TRUE(kept().isEmpty());
      continue;
    }
    ASSERT_EQ(kept().size(), 1);
    EXPECT_EQ(tvtest::readFile(folder() + "/" + kept()[0]), typo);
    EXPECT_EQ(tv::plist::readFile(suite()).status, tv::plist::ReadStatus::Ok);
    // Then the window names the kept file in full, and says why as the first did.
    EXPECT_TRUE(tv::AlertPresenter::recorded()[1].informativeText.contains(folder() + "/" + kept()[0]))
        << tv::AlertPresenter::recorded()[1].informativeText.toStdString();
    EXPECT_TRUE(inWords(tv::AlertPresenter::recorded()[1].informativeText))
        << tv::AlertPresenter::recorded()[1].informativeText.toStdString();
    EXPECT_FALSE(app->delegate()->wasItTheFirstLaunch()) << "a user with settings gets no tour";
    EXPECT_FALSE(app->delegate()->theWelcomeScreen());
    // What happened, in order.
    const QStringList lines = log.lines();
    const auto at = [&](const char* part) {
      for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(part)) return i;
      return -1;
    };
    EXPECT_GE(at("Cannot read the settings file"), 0);
    EXPECT_EQ(lines.filter("Cannot read").size(), 1) << "the typo, said once: " << lines.join('\n').toStdString();
    EXPECT_EQ(at("Refused a property list"), -1);
    EXPECT_LT(at("Cannot read the settings file"), at("Going on with default settings"));
    EXPECT_LT(at("Going on with default settings"), at("Kept the unreadable settings file"));
  }
}

TEST_F(SettingsFile, ATypoSavedWhileItRunsIsSaidAndTheSettingsInUseSurviveIt) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  if (const std::string why = whyUnwatched(*app); !why.empty()) GTEST_SKIP() << why;
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
  const QVariantMap held = VKMUserDefaults::appUserDefaults().dictionaryRepresentation();
  ASSERT_EQ(held.value("vkmSlideInterval"), QVariant(qint64(2)));

  // Saved with a typo by hand: said in the application's window, and in
  // one log line.
  tvtest::LogCapture log;
  const QByteArray typo = typoIn(held);
  tvtest::writeFile(suite(), typo);
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
  tvtest::settle();
  EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(log.contains("can no longer be read"));
  EXPECT_EQ(pathsIn(tv::AlertPresenter::recorded()[0].informativeText), 1);
  const tv::Alert said = tv::AlertPresenter::recorded()[0];
  EXPECT_EQ(said.icon, tv::Alert::Icon::Application);
  EXPECT_TRUE(said.informativeText.contains(suite()));
  EXPECT_TRUE(said.informativeText.contains("line ")) << said.informativeText.toStdString();

  // Another process refuses to write over it.
  QProcess other;
  other.start(tvtest::binDir() + "/tvsettings", {"set", "com.brantholm.vkmCPU", "showGraph", "false"});
  ASSERT_TRUE(other.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(other.exitCode(), 1) << other.readAllStandardError().constData();
  EXPECT_EQ(tvtest::readFile(suite()), typo);
  EXPECT_EQ(VKMUserDefaults::appUserDefaults().dictionaryRepresentation(), held);

  // At quit the settings in use take its place; the typo is kept beside.
  app.reset();
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite()).value, held));
  ASSERT_EQ(kept().size(), 1);
  const QString keptFile = folder() + "/" + kept()[0];
  EXPECT_EQ(tvtest::readFile(keptFile), typo);
  // Where it went was in the log alone, and the next start said nothing.
  // It says the kept file, by its full name.
  tv::AlertPresenter::setRecording(true);
  app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  EXPECT_EQ(titled("Tally Vane set its unreadable settings file aside"), 1);
  EXPECT_EQ(saidWith(keptFile), 1);
}

// A change made in the application while the file cannot be read is kept,
// and so is the file; the user learns where it went.
TEST_F(SettingsFile, AChangeWhileItCannotBeReadKeepsTheFileAndSaysWhere) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  const QByteArray typo = typoIn(usersSettings());
  tvtest::writeFile(suite(), typo);
  ASSERT_TRUE(VKMUserDefaults::appUserDefaults().setObject("vkmSlideInterval", qint64(5)));
  ASSERT_EQ(kept().size(), 1);
  EXPECT_EQ(tvtest::readFile(folder() + "/" + kept()[0]), typo);
  EXPECT_EQ(tv::plist::readFile(suite()).value.toMap().value("vkmSlideInterval"), QVariant(qint64(5)));
  // Said as it is kept, by its full name, before any look at the file.
  EXPECT_TRUE(tvtest::waitFor([] { return saidWith(folder() + "/" + kept()[0]) == 1; }));
}

// With the disk full (or the folder read-only), moving the refresh slider
// showed the new interval while the items went on at the old one, and a
// restart lost it; only the log said so. A change that cannot be saved is
// used, said once in the application's window, and saved by the next write
// that works, at the latest at quit.
TEST_F(SettingsFile, AChangeThatCannotBeSavedRunsIsSaidOnceAndIsSavedWhenItCan) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  VKMPreferences* p = app->preferences();
  VKMTimer* timer = app->mainController()->generalTimer();
  tvtest::LogCapture log;
  {
    tvtest::FileSizeLimit full(16);
    p->intervalUpdate()->setValue(10);
    p->intervalUpdate()->setValue(9);
  }
  EXPECT_EQ(timer->timerInterval(), 9.0f) << "what the preferences show runs";
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval"), QVariant(qint64(9)));
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(2)));
  ASSERT_TRUE(tvtest::waitFor([] { return saidWith("cannot be saved") > 0; }));
  tvtest::settle();
  EXPECT_EQ(saidWith("cannot be saved"), 1) << "said once";
  const tv::Alert said = tv::AlertPresenter::recorded().last();
  EXPECT_EQ(said.icon, tv::Alert::Icon::Application);
  EXPECT_TRUE(said.informativeText.contains(suite()));
  EXPECT_TRUE(said.informativeText.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << said.informativeText.toStdString();

  // Another process saves a setting of its own meanwhile: the change held
  // stays in use, on top of it.
  QThread::msleep(5);
  QVariantMap other = tv::plist::readFile(suite()).value.toMap();
  other.insert("vkmOther", qint64(1));
  ASSERT_TRUE(tv::plist::writeFile(suite(), other));
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval"), QVariant(qint64(9)));
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmOther"), QVariant(qint64(1)));

  // The next change that can be written saves it too, beside the other's.
  p->windowOpacity()->setValue(80);
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(9)));
  EXPECT_EQ(stored("vkmSlideOpacity"), QVariant(qint64(80)));
  EXPECT_EQ(stored("vkmOther"), QVariant(qint64(1)));
  EXPECT_TRUE(log.contains("can be written again"));

  // A failure after a write that worked is said again, and quitting saves it.
  {
    tvtest::FileSizeLimit full(16);
    p->intervalUpdate()->setValue(4);
  }
  ASSERT_TRUE(tvtest::waitFor([] { return saidWith("cannot be saved") == 2; }));
  EXPECT_EQ(timer->timerInterval(), 4.0f);
  app.reset();
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(4)));
}

// Started where the settings could not be written, the application held
// a module's whole dictionary for a change of one of its keys, and wrote it
// over `tvsettings set` of any key of that module once the file could be
// written again; a value saved there later was gone too. A change is held
// per setting, and a newer save of that setting wins.
TEST_F(SettingsFile, AHeldChangeCarriesNoOtherSettingAndYieldsToANewerSave) {
  const QString disk = QStringLiteral("com.brantholm.vkmDisk");
  tv::ManualClock clock;  // the guard looks at the file when the test says
  tvtest::ScopedClock use(clock);
  auto app = std::make_unique<HostApplication>();
  auto* modules = VKMPreferencesForModules::standardUserDefaults();
  {
    tvtest::FileSizeLimit full(16);
    ASSERT_TRUE(app->start({}));
    // The disk module's settings, as its start stores them.
    modules->setObject(qint64(0), "showGraph", disk);
    modules->setObject(qint64(2), "graphType", disk);
  }
  ASSERT_TRUE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());

  // Once the file can be written, another process stores a new key of the
  // module and one of the keys held.
  std::vector<std::unique_ptr<QProcess>> tools;
  for (const QStringList& arguments : {QStringList{"set", disk, "userKey", "7"}, QStringList{"set", disk, "showGraph", "1"}}) {
    tools.push_back(std::make_unique<QProcess>());
    tools.back()->start(tvtest::binDir() + "/tvsettings", arguments);
  }
  for (auto& tool : tools) {
    ASSERT_TRUE(tool->waitForFinished(tvtest::kPatienceMs));
    EXPECT_EQ(tool->exitCode(), 0) << tool->readAllStandardError().constData();
  }

  // The guard writes what it holds, as a change of the folder wakes it.
  tvtest::LogCapture log;
  app->settingsGuard()->check();
  EXPECT_FALSE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());
  const QVariantMap module = stored(disk).toMap();
  EXPECT_EQ(module.value("userKey"), QVariant(qint64(7)));
  EXPECT_EQ(module.value("showGraph"), QVariant(qint64(1))) << "the newer save";
  EXPECT_EQ(module.value("graphType"), QVariant(qint64(2))) << "held, and nobody saved it since";
  EXPECT_TRUE(stored(vkmhost::kLastLaunchDate).isValid()) << "the start's own writes";
  EXPECT_EQ(modules->objectForKey("showGraph", disk), QVariant(qint64(1)));
  EXPECT_TRUE(log.contains("the newer save stands")) << log.lines().join('\n').toStdString();
  app.reset();
  EXPECT_EQ(stored(disk).toMap(), module);
}

// The application took the suite's lock on its main thread without bound:
// another process holding it (a stopped editor, a script) froze it. A write
// waits a moment at most and its change is held; a lock let go changes no
// folder, so the change is tried again on its own, and saved once the lock
// is free. Let go soon, nothing is said; held on to, it is said once, with
// who holds it.
TEST_F(SettingsFile, ALockHeldElsewhereNeverStallsItAndTheChangeIsSavedOnceItIsFree) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  VKMPreferences* p = app->preferences();
  tvtest::settle();
  const auto changeTakes = [&](int opacity) {
    QElapsedTimer took;
    took.start();
    p->windowOpacity()->setValue(opacity);
    return took.elapsed();
  };
  const auto saved = [](int opacity) {
    return tvtest::waitFor([=] {
      return stored("vkmSlideOpacity") == QVariant(qint64(opacity)) && !VKMUserDefaults::appUserDefaults().hasUnsavedChanges();
    });
  };
  // What a write waits for the lock: a moment. The holder keeps it far
  // longer than the patience of a test, so a write that waited for it would
  // take that long.
  EXPECT_LE(VKMUserDefaults::appUserDefaults().lockPatience(), 250) << "the main thread waits a moment at most";
  {
    tvtest::LockHolder other(suite() + ".lock");
    ASSERT_TRUE(other.holds());
    const QByteArray before = tvtest::readFile(suite());
    EXPECT_LT(changeTakes(70), tvtest::kPatienceMs) << "the main thread never waits for the lock's holder";
    EXPECT_EQ(tvtest::readFile(suite()), before);
    EXPECT_TRUE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());
    EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideOpacity"), QVariant(qint64(70)));
  }
  ASSERT_TRUE(saved(70));
  tvtest::settle();
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());

  {
    tvtest::LockHolder other(suite() + ".lock");
    ASSERT_TRUE(other.holds());
    EXPECT_LT(changeTakes(60), tvtest::kPatienceMs);
    ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
    const tv::Alert said = tv::AlertPresenter::recorded().last();
    EXPECT_TRUE(said.informativeText.contains(QStringLiteral("pid %1").arg(other.pid()))) << said.informativeText.toStdString();
  }
  ASSERT_TRUE(saved(60));
  EXPECT_EQ(tv::AlertPresenter::recorded().size(), 1) << "said once";
}

// Go On over a file that could not be kept beside (a full disk, a folder
// that cannot be written) was followed by a window saying it would be kept
// and written. One window says what is true.
TEST_F(SettingsFile, GoingOnWhereTheFileCannotBeKeptBesideSaysSoOnce) {
  const QByteArray typo = typoIn(usersSettings());
  tvtest::writeFile(suite(), typo);
  auto app = std::make_unique<HostApplication>();
  {
    tvtest::FileSizeLimit full(16);
    ASSERT_TRUE(app->start({}));
    app->settingsGuard()->check();
    app->preferences()->intervalUpdate()->setValue(7);
    tvtest::settle();
  }
  const QList<tv::Alert> said = tv::AlertPresenter::recorded();
  ASSERT_EQ(said.size(), 2) << "the question, then what happened";
  EXPECT_TRUE(said[1].informativeText.contains("left as it is")) << said[1].informativeText.toStdString();
  EXPECT_TRUE(said[1].informativeText.contains("saved once the file can be written")) << said[1].informativeText.toStdString();
  // A mend by hand drops what was changed meanwhile: the window says so.
  EXPECT_TRUE(said[1].informativeText.contains("mended by hand first")) << said[1].informativeText.toStdString();
  EXPECT_TRUE(said[1].informativeText.contains("what you changed meanwhile is dropped"))
      << said[1].informativeText.toStdString();
  EXPECT_EQ(pathsIn(said[1].informativeText), 1) << said[1].informativeText.toStdString();
  EXPECT_EQ(tvtest::readFile(suite()), typo);
  EXPECT_TRUE(kept().isEmpty());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval"), QVariant(qint64(7)));

  // Once a write works, the file is kept beside and said with its full name.
  app->preferences()->windowOpacity()->setValue(70);
  ASSERT_EQ(kept().size(), 1);
  EXPECT_EQ(tvtest::readFile(folder() + "/" + kept()[0]), typo);
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(7)));
  ASSERT_TRUE(tvtest::waitFor([&] { return saidWith(folder() + "/" + kept()[0]) == 1; }));
}

// The watch went blind: after the settings folder was removed and made
// again, and after the application kept a file beside by its second name,
// a typo saved there was not seen until quit. Each way the file changes is
// seen, and no file is kept beside that the user was not told of.
TEST_F(SettingsFile, TheWatchFollowsTheFileThroughEveryChange) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  if (const std::string why = whyUnwatched(*app); !why.empty()) GTEST_SKIP() << why;
  const auto saveInPlace = [](const QByteArray& bytes) {
    QFile f(suite());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));  // as nano and >> do: the same file
    ASSERT_EQ(f.write(bytes), bytes.size());
  };
  int expected = 0;
  const auto saidAgain = [&] {
    ++expected;
    return tvtest::waitFor([&] { return titled("Tally Vane cannot read its settings file") == expected; });
  };

  // The folder removed and made again.
  QDir(QFileInfo(folder()).path()).removeRecursively();
  ASSERT_TRUE(tvtest::waitFor([] { return !VKMUserDefaults::appUserDefaults().object("vkmSlideInterval").isValid(); }));
  QDir().mkpath(folder());
  tvtest::writeFile(suite(), typoIn(usersSettings()));
  ASSERT_TRUE(saidAgain()) << "a typo in the folder made again";

  // The folder moved away, and a new one made in its place (the writes
  // before are seen first): the typo saved there, and the later ones below,
  // are seen.
  tv::plist::writeFile(suite(), usersSettings());
  tvtest::settle();
  app->settingsGuard()->check();
  ASSERT_TRUE(QDir().rename(folder(), folder() + ".old"));
  QDir().mkpath(folder());
  tvtest::writeFile(suite(), typoIn(usersSettings()));
  ASSERT_TRUE(saidAgain()) << "a typo in the folder made after the old one was moved away";

  // Mended, then a change keeps a new typo beside: the file in its place now
  // is another, and a typo saved in it is seen.
  tv::plist::writeFile(suite(), usersSettings());
  app->settingsGuard()->check();
  saveInPlace(typoIn(usersSettings()));
  ASSERT_TRUE(saidAgain()) << "a typo saved in place";
  ASSERT_TRUE(VKMUserDefaults::appUserDefaults().setObject("vkmSlideInterval", qint64(5)));
  ASSERT_EQ(kept().size(), 1);
  ASSERT_TRUE(tvtest::waitFor([&] { return saidWith(folder() + "/" + kept()[0]) == 1; }));
  saveInPlace(typoIn(usersSettings()));
  ASSERT_TRUE(saidAgain()) << "a typo saved in place after the file was kept beside";
}

// A typo the application had not said yet was kept beside at quit, with no
// window: it is left as it is, for the next start to ask about.
TEST_F(SettingsFile, AFileNobodyWasToldOfIsNotKeptBesideAtQuit) {
  tv::plist::writeFile(suite(), usersSettings());
  tv::ManualClock clock;  // the look after the change never comes
  tvtest::ScopedClock use(clock);
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  const QByteArray typo = typoIn(usersSettings());
  tvtest::writeFile(suite(), typo);
  app.reset();
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
  EXPECT_EQ(tvtest::readFile(suite()), typo);
  EXPECT_TRUE(kept().isEmpty());
}

// Go On after the file was mended while the window was up said "Going on
// with default settings" and kept the mended file beside. It is read, the
// log says so once, and nothing is kept.
TEST_F(SettingsFile, GoingOnAfterTheFileWasMendedMeanwhileUsesIt) {
  tvtest::writeFile(suite(), typoIn(usersSettings()));
  tv::AlertPresenter::setWhileRecordedAlertIsUp([](const tv::Alert&) { tv::plist::writeFile(suite(), usersSettings()); });
  tvtest::LogCapture log;
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tv::AlertPresenter::setWhileRecordedAlertIsUp({});
  EXPECT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_TRUE(kept().isEmpty());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("com.brantholm.vkmCPU"), usersSettings().value("com.brantholm.vkmCPU"));
  EXPECT_FALSE(log.contains("Going on with default settings"));
  EXPECT_EQ(log.lines().filter("can be read again").size(), 1) << log.lines().join('\n').toStdString();
  app.reset();
  EXPECT_TRUE(kept().isEmpty());
}

// A write ended as it kept the file beside (the new file in place, the old
// one under its kept name and, as a second name, under the writer's
// temporary name) left the next start to sweep the temporary name and say
// nothing of where the file that could not be read went. It says so, by
// its full name; said and answered, they are said no more (the quit notes
// none of them again).
TEST_F(SettingsFile, AFileKeptBesideByAWriteEndedMidwayIsSaidAtTheNextStart) {
  tv::plist::writeFile(suite(), usersSettings());
  const QByteArray typo = typoIn(usersSettings());
  QStringList keptFiles, temporaries;
  for (int i = 0; i < 5; ++i) {
    keptFiles << suite() + ".corrupt-160000000" + QString::number(i);
    tvtest::writeFile(keptFiles.last(), typo);
    temporaries << tv::plist::temporaryFileName(suite());
    ASSERT_EQ(::link(QFile::encodeName(keptFiles.last()).constData(), QFile::encodeName(temporaries.last()).constData()),
              0);
  }
  tvtest::writeFile(suite() + ".lock", "");
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(saidWith(QFileInfo(keptFiles[i]).fileName()), 1);
    EXPECT_FALSE(QFileInfo::exists(temporaries[i]));
    EXPECT_EQ(tvtest::readFile(keptFiles[i]), typo);
  }
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("com.brantholm.vkmCPU"), usersSettings().value("com.brantholm.vkmCPU"));
  app.reset();
  tv::AlertPresenter::setRecording(true);
  app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty()) << "said no more";
}

// A write killed as it kept a file beside, found by the settings tool (or a
// widget) before the application started again: the tool said it on its
// standard error, and the application never did. Whoever finds it leaves a
// note; the application says it once, at its next start or, running, at
// its next look, and never again.
TEST_F(SettingsFile, AFileKeptBesideFoundByAnotherProcessIsSaidOnceByTheApplication) {
  tv::plist::writeFile(suite(), usersSettings());
  tvtest::writeFile(suite() + ".lock", "");
  // What a write killed as it kept a typo beside leaves: the kept file's
  // second name under the writer's temporary name.
  const auto killedAsItKept = [&](const QString& keptFile) {
    tvtest::writeFile(keptFile, typoIn(usersSettings()));
    const QString temporary = tv::plist::temporaryFileName(suite());
    ASSERT_EQ(::link(QFile::encodeName(keptFile).constData(), QFile::encodeName(temporary).constData()), 0);
  };
  const auto toolReads = [] {
    QProcess tool;
    tool.start(tvtest::binDir() + "/tvsettings", {"get", "com.brantholm.vkmCPU"});
    EXPECT_TRUE(tool.waitForFinished(tvtest::kPatienceMs));
    return tool.readAllStandardError();
  };
  const QString first = suite() + ".corrupt-1600000000";
  killedAsItKept(first);
  EXPECT_TRUE(toolReads().contains(QFile::encodeName(first)));
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  EXPECT_EQ(saidWith(first), 1) << "said at the next start";

  const QString second = suite() + ".corrupt-1600000001";
  killedAsItKept(second);
  EXPECT_TRUE(toolReads().contains(QFile::encodeName(second)));
  EXPECT_TRUE(tvtest::waitFor([&] { return saidWith(second) == 1; })) << "said while it runs";
  tvtest::settle();
  EXPECT_EQ(saidWith(first), 1);
  EXPECT_EQ(saidWith(second), 1);
  app.reset();

  tv::AlertPresenter::setRecording(true);
  app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  EXPECT_EQ(saidWith(first) + saidWith(second), 0) << "not again";
  EXPECT_EQ(tvtest::readFile(first), typoIn(usersSettings()));
  EXPECT_EQ(tvtest::readFile(second), typoIn(usersSettings()));
}

// Any `.unsaid-` file beside the suite passed for a note: an empty
// `<suite>.unsaid-lock` had the window say the lock file was the settings
// kept aside. Only a note a sweep leaves is read; other files named so are
// the user's, unsaid and left as they are.
TEST_F(SettingsFile, OnlyANoteOfAKeptFileIsSaid) {
  tv::plist::writeFile(suite(), usersSettings());
  tvtest::writeFile(suite() + ".lock", "");
  tvtest::writeFile(suite() + ".unsaid-lock", "");
  tvtest::writeFile(suite() + ".unsaid-notes", "");
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  EXPECT_EQ(saidWith(suite() + ".lock"), 0);
  EXPECT_EQ(saidWith("kept as"), 0);
  EXPECT_TRUE(QFileInfo::exists(suite() + ".unsaid-lock"));
  EXPECT_TRUE(QFileInfo::exists(suite() + ".unsaid-notes"));
}


// Thousands of notes stalled the start for minutes: a window for each note,
// and each note said read the folder and every note again. All kept files
// found at one look are said in one window (the first few by name, how many
// more, and the folder they are in); the folder is read a few times
// whatever the count, and each note opened a few times.
TEST_F(SettingsFile, ThousandsOfKeptFilesAreSaidInOneWindow) {
  constexpr int kNotes = 3000;
  const QStringList keptFiles = keptAndNotedBesideSettings(kNotes);
  {
    countedOpens::Scope counted(folder());
    auto app = std::make_unique<HostApplication>();
    ASSERT_TRUE(app->start({}));
    tvtest::settle();
    EXPECT_LE(countedOpens::folderReads, 20) << "the folder is read a few times at start, whatever the count";
    EXPECT_LE(countedOpens::noteOpens, 2 * kNotes + 10);
  }
  const QString title = QStringLiteral("Tally Vane set its unreadable settings files aside");
  ASSERT_EQ(titled(title), 1);
  EXPECT_EQ(titled("Tally Vane set its unreadable settings file aside"), 0);
  QString text;
  for (const tv::Alert& a : tv::AlertPresenter::recorded())
    if (a.messageText == title) text = a.informativeText;
  EXPECT_TRUE(text.contains(folder())) << text.toStdString();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(text.contains(QFileInfo(keptFiles[i]).fileName())) << i;
  }
  EXPECT_FALSE(text.contains(QFileInfo(keptFiles[5]).fileName()));
  EXPECT_TRUE(text.contains(QLocale().toString(kNotes))) << text.toStdString();
  EXPECT_TRUE(text.contains("and " + QLocale().toString(kNotes - 5) + " more")) << text.toStdString();
  // A line that leads to a list is a sentence of its own, not a word left
  // alone ("as:").
  for (const QString& line : text.split('\n')) {
    if (line.endsWith(':')) {
      EXPECT_GE(line.count(' '), 2) << line.toStdString();
    }
  }
  EXPECT_TRUE(QDir(folder()).entryList({"*.unsaid-*"}).isEmpty()) << "each said once";
  EXPECT_EQ(tvtest::readFile(keptFiles.last()), typoIn(usersSettings()));
}

// A kept file's name with line breaks and markup stood in the window as
// lines and sentences of its own ("All is well: nothing was kept" read as
// the window's words). It is one line, its line breaks shown as escapes.
TEST_F(SettingsFile, AKeptFilesNameIsOneLineOfTheWindow) {
  tv::plist::writeFile(suite(), usersSettings());
  tvtest::writeFile(suite() + ".lock", "");
  const QString ending = QStringLiteral("1600000000\n\nAll is well: nothing was kept. <b>Go on");
  const QString keptFile = hosttest::keptAndNoted(suite(), ending, typoIn(usersSettings()));
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  ASSERT_EQ(titled("Tally Vane set its unreadable settings file aside"), 1);
  QString shown = keptFile;
  shown.replace('\n', "\\n");
  EXPECT_EQ(saidWith(shown), 1);
  EXPECT_EQ(saidWith("\nAll is well"), 0);
}

namespace {

// The windows up that say files kept beside, as the user sees them.
QList<QMessageBox*> keptWindows() {
  QList<QMessageBox*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->isVisible() && box->text().startsWith("Tally Vane set its unreadable settings file"))
      windows << box;
  return windows;
}

// The one window up that names `kept`, or none.
QMessageBox* keptWindowNaming(const QString& kept) {
  QMessageBox* found = nullptr;
  for (QMessageBox* box : keptWindows()) {
    if (!box->informativeText().contains(QFileInfo(kept).fileName())) continue;
    EXPECT_EQ(found, nullptr) << "said twice: " << kept.toStdString();
    found = box;
  }
  return found;
}

QString noteOf(const QString& kept) { return QString(kept).replace(".corrupt-", ".unsaid-corrupt-"); }

// Whether a window with this title is up.
bool windowUp(const QString& title) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.cbegin(), windows.cend(), [&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    return box && box->isVisible() && box->text() == title;
  });
}

}  // namespace

// The notes of kept files went as their window was put up: a kill, a crash
// or a logout a moment later, before anyone saw it, and those files were
// never said. A note goes once the user answered the window that names its
// file; until then a later look says none of them again, a file found
// meanwhile is said in a window of its own, and a quit with a window up
// (which closes every window) leaves its notes for the next start.
TEST_F(SettingsFile, AKeptFileIsSaidUntilTheUserAnswersItsWindow) {
  tv::AlertPresenter::setRecording(false);
  tv::plist::writeFile(suite(), usersSettings());
  tvtest::writeFile(suite() + ".lock", "");
  const QString first = hosttest::keptAndNoted(suite(), "1600000000", typoIn(usersSettings()));
  const QString second = hosttest::keptAndNoted(suite(), "1600000001", typoIn(usersSettings()));
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  if (const std::string why = whyUnwatched(*app); !why.empty()) GTEST_SKIP() << why;
  tvtest::settle();
  ASSERT_EQ(keptWindows().size(), 1);
  QPointer<QMessageBox> window = keptWindowNaming(first);
  ASSERT_TRUE(window);
  EXPECT_EQ(keptWindowNaming(second), window.data()) << "one window for all found at one look";
  for (const QString& kept : {first, second}) EXPECT_TRUE(QFileInfo::exists(noteOf(kept))) << "not seen yet";

  // Looked at again while it is up: nothing said twice.
  app->settingsGuard()->check();
  tvtest::settle();
  EXPECT_EQ(keptWindows().size(), 1);
  // One found meanwhile: said, alone, in a window of its own.
  const QString third = hosttest::keptAndNoted(suite(), "1600000002", typoIn(usersSettings()));
  ASSERT_TRUE(tvtest::waitFor([&] { return keptWindows().size() == 2; }));
  QPointer<QMessageBox> later = keptWindowNaming(third);
  ASSERT_TRUE(later);
  EXPECT_NE(later.data(), window.data());
  EXPECT_FALSE(later->informativeText().contains(QFileInfo(first).fileName()));

  window->buttons().first()->click();
  ASSERT_TRUE(tvtest::waitFor([&] { return !QFileInfo::exists(noteOf(first)) && !QFileInfo::exists(noteOf(second)); }));
  EXPECT_TRUE(QFileInfo::exists(noteOf(third))) << "its window is still up";
  app->settingsGuard()->check();
  tvtest::settle();
  EXPECT_EQ(keptWindows(), QList<QMessageBox*>{later.data()});

  // A quit closes every window, as this does: no answer of the user's.
  QApplication::closeAllWindows();
  app.reset();
  tvtest::settle();
  EXPECT_TRUE(QFileInfo::exists(noteOf(third)));
  EXPECT_TRUE(keptWindows().isEmpty());

  app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  ASSERT_EQ(keptWindows().size(), 1);
  ASSERT_TRUE(keptWindowNaming(third)) << "said again at the next start";
  EXPECT_FALSE(keptWindowNaming(first));
  keptWindowNaming(third)->buttons().first()->click();
  EXPECT_TRUE(tvtest::waitFor([&] { return !QFileInfo::exists(noteOf(third)); }));
  EXPECT_EQ(tvtest::readFile(third), typoIn(usersSettings()));
}

// A file kept beside as it ran was said in a window; a quit before the
// user answered it left it said to nobody, and the next start said nothing.
// It is said again at the next start, until the user answers.
TEST_F(SettingsFile, AFileKeptAsItRunsIsSaidAgainUntilTheUserAnswers) {
  tv::AlertPresenter::setRecording(false);
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::writeFile(suite(), typoIn(usersSettings()));
  ASSERT_TRUE(VKMUserDefaults::appUserDefaults().setObject("vkmSlideInterval", qint64(5)));
  ASSERT_EQ(kept().size(), 1);
  const QString keptFile = folder() + "/" + kept()[0];
  ASSERT_TRUE(tvtest::waitFor([&] { return keptWindowNaming(keptFile) != nullptr; }));
  QApplication::closeAllWindows();
  app.reset();
  tvtest::settle();

  app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  QPointer<QMessageBox> window = keptWindowNaming(keptFile);
  ASSERT_TRUE(window) << "said again at the next start";
  EXPECT_TRUE(window->informativeText().contains(keptFile)) << "by its full name";
  window->buttons().first()->click();
  ASSERT_TRUE(tvtest::waitFor([&] { return window.isNull(); }));
  app.reset();
  tvtest::settle();

  app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  EXPECT_FALSE(keptWindowNaming(keptFile)) << "answered, it is said no more";
  EXPECT_EQ(tvtest::readFile(keptFile), typoIn(usersSettings()));
}

// With tens of thousands of notes and their window up (unanswered), every
// look read the folder and every note again, about four times at start,
// and each change of the settings by another process (one not about notes)
// cost the application more than a second of work. The start reads each
// note once; a change of the settings, a typo saved and mended, reads no
// note and not the folder; a note that comes is read alone.
TEST_F(SettingsFile, ANoteIsReadOnceAndAChangeOfTheSettingsReadsNone) {
  tv::AlertPresenter::setRecording(false);
  constexpr int kNotes = 3000;
  keptAndNotedBesideSettings(kNotes);
  std::unique_ptr<HostApplication> app;
  {
    countedOpens::Scope counted(folder());
    app = std::make_unique<HostApplication>();
    ASSERT_TRUE(app->start({}));
    if (const std::string why = whyUnwatched(*app); !why.empty()) GTEST_SKIP() << why;
    tvtest::settle();
    ASSERT_EQ(keptWindows().size(), 1);
    EXPECT_EQ(countedOpens::noteOpens, kNotes) << "each note once at start";
    EXPECT_LE(countedOpens::folderReads, 3) << "the sweep's read, the watch's and the look's";
  }
  {
    countedOpens::Scope counted(folder());
    tvtest::LogCapture log;
    const auto savedByAnotherProcess = [&](const QByteArray& bytes) {
      tvtest::writeFile(suite() + ".other", bytes);
      ASSERT_EQ(::rename(QFile::encodeName(suite() + ".other").constData(), QFile::encodeName(suite()).constData()), 0);
    };
    savedByAnotherProcess(typoIn(usersSettings()));
    ASSERT_TRUE(tvtest::waitFor([] { return windowUp("Tally Vane cannot read its settings file"); }));
    savedByAnotherProcess(tv::plist::toXml(usersSettings()));
    ASSERT_TRUE(tvtest::waitFor([&] { return log.contains("can be read again"); }));
    app->settingsGuard()->check();
    tvtest::settle();
    EXPECT_EQ(countedOpens::noteOpens, 0);
    EXPECT_EQ(countedOpens::folderReads, 0);
  }
  {
    countedOpens::Scope counted(folder());
    const QString later = hosttest::keptAndNoted(suite(), "1700000000", typoIn(usersSettings()));
    ASSERT_TRUE(tvtest::waitFor([&] { return keptWindowNaming(later) != nullptr; }));
    EXPECT_EQ(countedOpens::noteOpens, 2) << "the new note, as it is written and as it is read";
    EXPECT_EQ(countedOpens::folderReads, 1);
  }
  QApplication::closeAllWindows();
}

// A logout's SIGTERM as the start read thousands of notes waited for the
// whole look. The look ends at the signal, says nothing, and leaves every
// note for the next start.
TEST_F(SettingsFile, ASigtermEndsTheLookAtTheNotes) {
  constexpr int kNotes = 1000;
  keptAndNotedBesideSettings(kNotes);
  std::unique_ptr<HostApplication> app;
  {
    countedOpens::Scope counted(folder());
    countedOpens::onNoteOpen = [] { tv::process::setTerminationRequested(true); };
    app = std::make_unique<HostApplication>();
    const bool started = app->start({});
    tvtest::settle();
    tv::process::setTerminationRequested(false);
    ASSERT_TRUE(started);
    EXPECT_EQ(countedOpens::noteOpens, 1) << "the look ends at the signal, and no other begins";
  }
  EXPECT_EQ(titled("Tally Vane set its unreadable settings files aside"), 0);
  EXPECT_EQ(QDir(folder()).entryList({"*.unsaid-corrupt-*"}).size(), kNotes) << "every note stays";
  // Not quitting after all: the next look reads them.
  app->settingsGuard()->check();
  tvtest::settle();
  EXPECT_EQ(titled("Tally Vane set its unreadable settings files aside"), 1);
}

// A write killed right before its trade, where links are refused, left its
// new file (the settings it was writing) under the kept name: the next
// start's first read finished the trade and said the kept file, but took
// the suite, without a launch date, for a first launch and showed the tour.
// That start is no first launch.
TEST_F(SettingsFile, AStartWhoseFirstReadFinishedATradeShowsNoTour) {
  const QByteArray typo = typoIn(usersSettings());
  tvtest::writeFile(suite(), typo);
  const tvtest::ChildCheck writer =
      tvtest::inChildWhereCallsFail({SYS_renameat2, 4, RENAME_EXCHANGE, tvtest::kKillsTheProcess}, [&] {
        refusedLinks::on = true;
        tv::UserDefaults settings(suite());
        settings.setKeepsMalformedFileAside(true);
        return settings.update([](QVariantMap&) {});
      });
  if (!writer.ran) GTEST_SKIP() << "to end a write at its trade: " << writer.why.toStdString();
  ASSERT_NE(writer.signal, 0) << "the write was ended at its trade";
  ASSERT_EQ(kept().size(), 1);
  const QString keptFile = folder() + "/" + kept()[0];
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  tvtest::settle();
  EXPECT_EQ(titled("Tally Vane cannot read its settings file"), 0) << "the trade was finished before it read";
  EXPECT_EQ(tvtest::readFile(keptFile), typo);
  EXPECT_EQ(saidWith(keptFile), 1);
  EXPECT_FALSE(app->delegate()->wasItTheFirstLaunch()) << "a user with settings gets no tour";
  EXPECT_FALSE(app->delegate()->theWelcomeScreen());
}

// The user's settings file with a typo, beside a newer readable kept file,
// where links are refused and no lock file exists yet: the application
// asked, and its first write traded the two as if a killed write had left
// them, so it started on the old kept file and said a write had kept the
// user's. It goes on as after any question: the typo kept beside anew, the
// old kept file as it was, default settings in use.
TEST_F(SettingsFile, ATypoBesideANewerKeptFileIsAskedAboutAndNoKeptFileTakesItsPlace) {
  const QByteArray typo = typoIn(usersSettings());
  tvtest::writeFile(suite(), typo);
  QVariantMap older = usersSettings();
  older.insert("vkmSlideInterval", qint64(9));
  const QByteArray olderBytes = tv::plist::toXml(older);
  const QString oldKept = suite() + ".corrupt-1600000000";
  tvtest::writeFile(oldKept, olderBytes);
  const timespec was[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
  const timespec later[2] = {{1'600'000'060, 0}, {1'600'000'060, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(suite()).constData(), was, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(oldKept).constData(), later, 0), 0);
  ASSERT_FALSE(QFileInfo::exists(suite() + ".lock"));
  refusedLinks::Scope refused;
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));  // Go On with Default Settings
  tvtest::settle();
  EXPECT_EQ(titled("Tally Vane cannot read its settings file"), 1) << "asked";
  EXPECT_EQ(tvtest::readFile(oldKept), olderBytes) << "the old kept file is as it was";
  EXPECT_EQ(saidWith(oldKept), 0);
  EXPECT_NE(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval"), QVariant(qint64(9)));
  const QStringList keptNow = kept();
  ASSERT_EQ(keptNow.size(), 2) << keptNow.join(' ').toStdString();
  const QString keptTypo = folder() + "/" + (keptNow[0] == QFileInfo(oldKept).fileName() ? keptNow[1] : keptNow[0]);
  EXPECT_EQ(tvtest::readFile(keptTypo), typo) << "the typo is kept beside";
  EXPECT_EQ(saidWith(keptTypo), 1);
}

// An outcome of the start's own write that came after the start was done
// (it is told on the main queue) cleared what the start held, though a
// later write of the start held its settings again: Quit then asked about
// the launch date alone.
TEST_F(SettingsFile, AStartsOutcomeThatComesLateLeavesWhatItHeldItsOwn) {
  tv::plist::writeFile(suite(), usersSettings());
  tv::AlertPresenter::setRecordedAnswer(1);  // Quit Without Saving, should it ask
  SettingsFileGuard guard;
  ASSERT_TRUE(guard.checkAtStart());
  tv::UserDefaults settings = VKMUserDefaults::appUserDefaults();
  ASSERT_TRUE(settings.setObject(vkmhost::kCurrentReleaseVersion, QStringLiteral("30000")));
  {
    tvtest::FileSizeLimit full(16);
    EXPECT_FALSE(settings.setObject(vkmhost::kLastLaunchDate, 1.7e9));
    guard.startDone();
    tvtest::settle();  // the outcomes of both are told now
    EXPECT_TRUE(guard.confirmQuit());
  }
  EXPECT_EQ(saidWith("If Tally Vane quits now"), 0);
}

// Mended by hand while it runs: the log says the file reads again, and that
// the application takes what it holds at its next start (it runs with the
// settings it started with; its preferences show those).
TEST_F(SettingsFile, AMendIsSaidWithWhenItTakesEffect) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  if (const std::string why = whyUnwatched(*app); !why.empty()) GTEST_SKIP() << why;
  tvtest::writeFile(suite(), typoIn(usersSettings()));
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
  tvtest::LogCapture log;
  QVariantMap mended = usersSettings();
  mended.insert("vkmSlideInterval", qint64(6));
  tv::plist::writeFile(suite(), mended);
  ASSERT_TRUE(tvtest::waitFor([&] { return log.contains("can be read again"); }));
  tvtest::settle();
  EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(log.lines().value(0).contains("at its next start")) << log.lines().value(0).toStdString();
  EXPECT_EQ(app->mainController()->generalTimer()->timerInterval(), 2.0f) << "what runs is what it started with";
}

// On a full disk (or a folder that cannot be written), with nobody touching
// anything, each failed write made and removed its temporary file in the
// watched folder, which woke the watch into the next write: one every
// 0.3 s, each logged. Its own temporary files wake nothing; the change
// held is tried again when another hand changes the folder, and a failure
// said once is not logged again.
TEST_F(SettingsFile, AFailedWriteIsTriedAgainOnlyWhenTheFolderChangesByAnotherHand) {
  tv::plist::writeFile(suite(), usersSettings());
  tv::ManualClock clock;  // the watch's look after a change comes when the test says
  tvtest::ScopedClock use(clock);
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  if (const std::string why = whyUnwatched(*app); !why.empty()) GTEST_SKIP() << why;
  // The looks after the start's own writes are done.
  tvtest::settle();
  clock.advance(1);
  tvtest::settle();
  tvtest::LogCapture log;
  WritesTried tried(folder());
  // Thirty seconds of the watch's looks, each after the events so far.
  const auto idle = [&] {
    for (int i = 0; i < 100; ++i) {
      tvtest::settle(2);
      clock.advance(0.3);
    }
    tvtest::settle();
  };
  {
    tvtest::FileSizeLimit full(16);
    app->preferences()->intervalUpdate()->setValue(9);
    // At most one more try, for a look the start's own writes left due.
    idle();
    const int failed = tried.count();
    EXPECT_GE(failed, 1);
    EXPECT_LE(failed, 2);
    idle();
    EXPECT_EQ(tried.count(), failed) << "no write while nobody touches anything";
    // Another hand changes the folder: the change held is tried again, and
    // the same failure is not logged again.
    tvtest::writeFile(folder() + "/notes.txt", "");
    ASSERT_TRUE(tvtest::waitFor([&] {
      clock.advance(0.3);
      return tried.count() == failed + 1;
    }));
    idle();
    EXPECT_EQ(tried.count(), failed + 1);
  }
  EXPECT_EQ(log.lines().filter("Cannot write").size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(2)));
  // Space again, and a change by another hand: saved.
  QFile::remove(folder() + "/notes.txt");
  ASSERT_TRUE(tvtest::waitFor([&] {
    clock.advance(0.3);
    return stored("vkmSlideInterval") == QVariant(qint64(9));
  }));
}

// At a start where nothing can be saved, the start's own bookkeeping failed,
// and a window said "Changes to the settings are in use", with the path
// twice and nothing to do; the log said it twice. One window says that the
// settings cannot be saved there, why, what the user changes becomes, with
// the path once; one log line.
TEST_F(SettingsFile, AStartWhereNothingCanBeSavedSaysWhatIsTrueOnce) {
  tv::plist::writeFile(suite(), usersSettings());
  tvtest::LogCapture log;
  auto app = std::make_unique<HostApplication>();
  {
    tvtest::FileSizeLimit full(16);
    ASSERT_TRUE(app->start({}));
    tvtest::settle();
  }
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  const tv::Alert said = tv::AlertPresenter::recorded()[0];
  EXPECT_EQ(said.messageText, "Tally Vane cannot save its settings");
  EXPECT_EQ(pathsIn(said.informativeText), 1) << said.informativeText.toStdString();
  for (const char* part : {"cannot be saved in", "File too large", "What you change in Tally Vane is used"})
    EXPECT_TRUE(said.informativeText.contains(part)) << part << " in " << said.informativeText.toStdString();
  EXPECT_FALSE(said.informativeText.contains("Changes to the settings are in use"));
  const QStringList lines = log.lines();
  EXPECT_EQ(lines.filter(suite()).size(), 1) << lines.join('\n').toStdString();
}

// Started on a file it could not read, with nothing savable (Go On over a
// typo on a full disk), the application held its start's own writes and the
// user's, each over nothing read; the user then mended the file by hand, and
// the next write put the values held over the mended ones. The mend stands,
// and one line says the changes held were dropped.
TEST_F(SettingsFile, ChangesHeldBeforeTheFileWasReadYieldToAMendByHand) {
  tvtest::writeFile(suite(), typoIn(usersSettings()));
  tv::ManualClock clock;  // the guard looks at the file when the test says
  tvtest::ScopedClock use(clock);
  auto app = std::make_unique<HostApplication>();
  {
    tvtest::FileSizeLimit full(16);
    ASSERT_TRUE(app->start({}));
    app->preferences()->intervalUpdate()->setValue(7);
  }
  ASSERT_TRUE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());
  QVariantMap mended = usersSettings();
  mended.insert("vkmSlideInterval", qint64(5));
  tvtest::LogCapture log;
  ASSERT_TRUE(tv::plist::writeFile(suite(), mended));
  app->settingsGuard()->check();
  EXPECT_FALSE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval"), QVariant(qint64(5)));
  // A change after the mend is saved beside it; quitting writes nothing over it.
  app->preferences()->windowOpacity()->setValue(70);
  EXPECT_EQ(stored("vkmSlideOpacity"), QVariant(qint64(70)));
  app.reset();
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(5)));
  EXPECT_EQ(stored(vkmhost::kLastLaunchDate), mended.value(vkmhost::kLastLaunchDate));
  EXPECT_EQ(stored("com.brantholm.vkmCPU"), mended.value("com.brantholm.vkmCPU"));
  EXPECT_TRUE(kept().isEmpty()) << "the mended file is no file to keep beside";
  EXPECT_EQ(log.lines().filter("dropped").size(), 1) << log.lines().join('\n').toStdString();
}

// On a folder where nothing can be saved, Quit asked at every quit that
// changes would be lost, though the user had changed nothing: only the
// start's own bookkeeping (its launch date, the first-launch flag) was held.
// It asks only while a change of the user's is held; the start's own is
// dropped without a word but one log line.
TEST_F(SettingsFile, QuitAsksOfTheUsersChangesOnly) {
  using Change = std::function<void(HostApplication&)>;
  struct Case {
    const char* what;
    bool fileAtStart;
    Change change;  // the user's, while nothing can be saved
    bool asks;
  };
  const Case cases[] = {
      {"nothing changed", true, [](HostApplication&) {}, false},
      {"nothing changed, no file yet", false, [](HostApplication&) {}, false},
      {"a preference", true, [](HostApplication& a) { a.preferences()->intervalUpdate()->setValue(9); }, true},
      {"a preference, no file yet", false, [](HostApplication& a) { a.preferences()->intervalUpdate()->setValue(9); },
       true},
      {"a module setting", true,
       [](HostApplication&) {
         VKMPreferencesForModules::standardUserDefaults()->setObject(false, "showGraph", "com.brantholm.vkmCPU");
       },
       true},
      {"a setting the start held, changed since", true,
       [](HostApplication&) { VKMUserDefaults::updateThePrefDicoWithDouble(1.7e9, vkmhost::kLastLaunchDate); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::TempHome fresh;  // and a store of its own, holding nothing
    if (c.fileAtStart) tv::plist::writeFile(suite(), usersSettings());
    const QByteArray before = tvtest::readFile(suite());
    tv::AlertPresenter::setRecording(true);
    tv::AlertPresenter::setRecordedAnswer(1);  // Quit Without Saving, where it asks
    auto app = std::make_unique<HostApplication>();
    tvtest::FileSizeLimit full(16);
    ASSERT_TRUE(app->start({}));
    tvtest::settle();
    ASSERT_TRUE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges()) << "the start's own writes";
    c.change(*app);
    tvtest::settle();
    tvtest::LogCapture log;
    app->mainController()->actionQuit(nullptr);
    EXPECT_EQ(saidWith("If Tally Vane quits now"), c.asks ? 1 : 0);
    app.reset();
    EXPECT_EQ(tvtest::readFile(suite()), before) << "nothing saved";
    EXPECT_EQ(log.lines().filter("Quitting without the changes held").size(), c.asks ? 1 : 0)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().filter("what the start wrote of its own").size(), c.asks ? 0 : 1)
        << log.lines().join('\n').toStdString();
  }
}

// Quit dropped changes held that could not be written with only a log line,
// though the window had promised to save them. The Quit item asks first:
// Try Again, Quit Without Saving, or Cancel. A logout or a kill does not ask.
TEST_F(SettingsFile, QuitAsksWhileChangesHeldCannotBeSaved) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  SettingsFileGuard* guard = app->settingsGuard();
  EXPECT_TRUE(guard->confirmQuit()) << "nothing held: no question";
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
  auto full = std::make_unique<tvtest::FileSizeLimit>(16);
  app->preferences()->intervalUpdate()->setValue(9);
  ASSERT_TRUE(tvtest::waitFor([] { return saidWith("cannot be saved") == 1; }));
  const auto asked = [] { return saidWith("If Tally Vane quits now"); };

  // The Quit item asks; Cancel keeps it running, the change held.
  tv::AlertPresenter::setRecordedAnswer(2);
  app->mainController()->actionQuit(nullptr);
  ASSERT_EQ(asked(), 1);
  const tv::Alert question = tv::AlertPresenter::recorded().last();
  EXPECT_EQ(question.buttons, QStringList({"Try Again", "Quit Without Saving", "Cancel"}));
  EXPECT_EQ(question.cancelButton, 2);
  EXPECT_EQ(pathsIn(question.informativeText), 1) << question.informativeText.toStdString();
  EXPECT_TRUE(question.informativeText.contains("File too large")) << question.informativeText.toStdString();
  EXPECT_TRUE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());

  // Try Again while it still fails asks again; once the disk has room, it saves.
  tv::AlertPresenter::setRecordedAnswer(0);
  int shown = 0;
  tv::AlertPresenter::setWhileRecordedAlertIsUp([&](const tv::Alert&) {
    if (++shown == 2) full.reset();
  });
  EXPECT_TRUE(guard->confirmQuit());
  tv::AlertPresenter::setWhileRecordedAlertIsUp({});
  EXPECT_EQ(asked(), 3);
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(9)));

  // Quit Without Saving: nothing written at the end, one line says so.
  full = std::make_unique<tvtest::FileSizeLimit>(16);
  app->preferences()->intervalUpdate()->setValue(4);
  tv::AlertPresenter::setRecordedAnswer(1);
  tvtest::LogCapture log;
  EXPECT_TRUE(guard->confirmQuit());
  app.reset();
  full.reset();
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(9)));
  EXPECT_EQ(log.lines().filter("Quitting without the changes held").size(), 1) << log.lines().join('\n').toStdString();
}

namespace {

// Refuses watches of `paths` while alive.
struct RefusedWatches {
  explicit RefusedWatches(const QStringList& paths) { refusedWatches::paths = paths; }
  ~RefusedWatches() { refusedWatches::paths.clear(); }
  RefusedWatches(const RefusedWatches&) = delete;
  RefusedWatches& operator=(const RefusedWatches&) = delete;
};

}  // namespace

// Where the settings folder (or the one above) could not be watched (the
// user's inotify watches used up), the guard took each look for a watch to
// renew, looked again after every write and wrote again: a write every
// 0.3 s on a full disk, for good. A change held is tried again on the
// bounded schedule of a lock held elsewhere, and the log says once that
// changes by other hands go unseen.
TEST_F(SettingsFile, WithoutAWatchAHeldChangeIsTriedAFewTimesOnly) {
  tv::plist::writeFile(suite(), usersSettings());
  tv::ManualClock clock;  // the guard's looks and tries come when the test says
  tvtest::ScopedClock use(clock);
  struct Case {
    const char* what;
    QStringList refused;
    bool noInstance = false;
  };
  const Case cases[] = {
      {"the settings folder", {folder()}},
      {"the folder above it", {QFileInfo(folder()).path()}},
      {"no inotify instance left", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritesTried tried(folder());
    tvtest::LogCapture log;
    RefusedWatches refused(c.refused);
    std::optional<refusedInstances::Scope> noInstance;
    if (c.noInstance) noInstance.emplace();
    auto app = std::make_unique<HostApplication>();
    int atStart = 0;
    {
      tvtest::FileSizeLimit full(16);
      ASSERT_TRUE(app->start({}));
      app->preferences()->intervalUpdate()->setValue(9);
      tvtest::settle();
      atStart = tried.count();
      // Thirty seconds idle.
      const auto idle = [&] {
        for (int i = 0; i < 100; ++i) {
          tvtest::settle(2);
          clock.advance(0.3);
        }
        tvtest::settle();
      };
      idle();
      EXPECT_LE(tried.count() - atStart, 8) << "writes tried in 30 s idle";
      EXPECT_GE(tried.count() - atStart, 1) << "the change held is tried again";
      // The last try of the schedule is due a little past half a minute.
      idle();
      const int tries = tried.count();
      idle();
      EXPECT_EQ(tried.count(), tries) << "no try past the last of the schedule";
    }
    EXPECT_EQ(log.lines().filter("not seen until").size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval"), QVariant(qint64(9)));
    // Then at the next change, once it can be written.
    app->preferences()->windowOpacity()->setValue(70);
    EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(9)));
    app.reset();
    tv::plist::writeFile(suite(), usersSettings());
    tv::AlertPresenter::setRecording(true);
  }
}

// The tries for a lock held elsewhere counted the start's own five or six
// writes: they were used up about 18 s after the start, and the user was
// told at once. Counted per change held, they cover half a minute: a lock
// let go within a few seconds goes unsaid, one let go after 20 s sees the
// change saved.
TEST_F(SettingsFile, ALockHeldAtStartIsWaitedOutForHalfAMinute) {
  struct Case {
    const char* what;
    double heldSeconds;
    bool said;
  };
  const Case cases[] = {
      {"let go after 2.5 s", 2.5, false},
      {"let go after 20 s", 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tv::plist::writeFile(suite(), usersSettings());
    tv::ManualClock clock;
    tvtest::ScopedClock use(clock);
    auto app = std::make_unique<HostApplication>();
    {
      tvtest::LockHolder other(suite() + ".lock");
      ASSERT_TRUE(other.holds());
      ASSERT_TRUE(app->start({}));
      app->preferences()->intervalUpdate()->setValue(9);
      ASSERT_TRUE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());
      for (double t = 0; t < c.heldSeconds; t += 0.25) {
        tvtest::settle(2);
        clock.advance(0.25);
      }
      tvtest::settle();
    }
    for (int i = 0; i < 160 && stored("vkmSlideInterval") != QVariant(qint64(9)); ++i) {
      tvtest::settle(2);
      clock.advance(0.25);
    }
    EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(9))) << "saved once the lock is free";
    EXPECT_FALSE(VKMUserDefaults::appUserDefaults().hasUnsavedChanges());
    EXPECT_EQ(titled("Tally Vane cannot save its settings"), c.said ? 1 : 0);
    app.reset();
    tv::AlertPresenter::setRecording(true);
  }
}

// Where the user's inotify instances were used up, the guard's folder watch
// was refused and nothing said so; Qt's watcher polled the paths unseen, and
// each look read the folder and every note. The log says it once; nothing
// is watched, so nothing is read while the application idles, and a change
// of the user's reads the folder once and no note a window names.
TEST_F(SettingsFile, WithoutAnInotifyInstanceTheLogSaysSoAndALookReadsTheFolderOnce) {
  tv::AlertPresenter::setRecording(false);
  constexpr int kNotes = 300;
  keptAndNotedBesideSettings(kNotes);
  tvtest::LogCapture log;
  std::unique_ptr<HostApplication> app;
  {
    refusedInstances::Scope noInstance;
    app = std::make_unique<HostApplication>();
    ASSERT_TRUE(app->start({}));
    tvtest::settle();
    EXPECT_FALSE(app->settingsGuard()->watchesForOtherHands());
    ASSERT_EQ(keptWindows().size(), 1);
    for (int change = 0; change < 3; ++change) {
      SCOPED_TRACE(change);
      countedOpens::Scope counted(folder());
      app->preferences()->intervalUpdate()->setValue(5 + change);
      tvtest::settle();
      // Long enough for a watcher that polls (once a second) to have looked.
      tvtest::spin(1500);
      tvtest::settle();
      EXPECT_EQ(countedOpens::folderReads, 1) << "the look after the write";
      EXPECT_EQ(countedOpens::noteOpens, 0) << "the notes of the window up are passed over";
    }
  }
  EXPECT_EQ(stored("vkmSlideInterval"), QVariant(qint64(7)));
  const QStringList said = log.lines().filter("inotify");
  ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(said[0].contains("fs.inotify.max_user_instances")) << said[0].toStdString();
  EXPECT_TRUE(said[0].contains("not seen until")) << said[0].toStdString();
  QApplication::closeAllWindows();
}
