#include "app/core/SettingsFileGuard.h"

#include "app/core/HostBundle.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/desktop/Alert.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace {

// An editor that writes in place empties the file first: a look this long
// after the last change sees what it saved.
constexpr double kSettleSeconds = 0.3;

QString text(const char* english) { return host::localized(QString::fromUtf8(english)); }

}  // namespace

SettingsFileGuard::SettingsFileGuard(QObject* parent)
    : QObject(parent), suite_(VKMUserDefaults::appUserDefaults()) {
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SettingsFileGuard::changed);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &SettingsFileGuard::changed);
}

SettingsFileGuard::~SettingsFileGuard() { cancelPendingCheck(); }

void SettingsFileGuard::cancelPendingCheck() {
  // Only while the clock it was started on is still the clock: a test may
  // have put in another since, and ended the first. A check that is not
  // cancelled finds the guard gone, or looks once more.
  if (pendingCheck_ && pendingClock_ == &tv::Clock::current()) pendingClock_->cancelTimer(pendingCheck_);
  pendingCheck_ = 0;
}

bool SettingsFileGuard::canAsk() const {
  // Nobody sees a window on these platforms, and nobody could answer one.
  const QString platform = QGuiApplication::platformName();
  return tv::AlertPresenter::isRecording() ||
         (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"));
}

QString SettingsFileGuard::explain(tv::UserDefaults::FileStatus status, const QString& why, const char* ifMalformed,
                                   const char* ifUnreadable) const {
  const QString file = suite_.filePath();
  return status == tv::UserDefaults::FileStatus::Malformed
             ? text(ifMalformed).arg(why, file, QFileInfo(file).fileName())
             : text(ifUnreadable).arg(why, file);
}

bool SettingsFileGuard::checkAtStart() {
  // The application's own defaults (window frames, dates of use) are no
  // settings a user keeps: one that cannot be read is kept beside, as ever.
  tv::UserDefaults::standard().setKeepsMalformedFileAside(true);
  QString why;
  const tv::UserDefaults::FileStatus status = suite_.fileStatus(&why);
  foundUnreadable_ = status != tv::UserDefaults::FileStatus::Ok;
  if (foundUnreadable_) {
    int answer = 0;  // go on
    if (canAsk()) {
      tv::log(QStringLiteral("Asking what to do about the settings file that cannot be read"));
      answer = tv::AlertPresenter::runModal(
          {text("Tally Vane cannot read its settings file"),
           explain(status, why,
                   "%1\n\nThe file is kept as it is at:\n%2\n\nYou can mend it by hand in a text editor and start "
                   "Tally Vane again. Or go on with default settings: the file that cannot be read is then kept "
                   "beside it under a name of its own (%3.corrupt-…).",
                   "%1\n\nThe file is at:\n%2\n\nUntil it can be read, Tally Vane uses default settings and keeps no "
                   "change you make."),
           {text("Go On with Default Settings"), text("Quit")},
           1,
           tv::Alert::Icon::Application});
    } else {
      tv::log(QStringLiteral("No window can be shown to ask about it: going on with default settings"));
    }
    if (answer == 1) {
      tv::log(QStringLiteral("Quitting as asked; the settings file %1 is left as it is").arg(suite_.filePath()));
      return false;
    }
  }
  suite_.setKeepsMalformedFileAside(true);
  if (status == tv::UserDefaults::FileStatus::Malformed) {
    tv::log(QStringLiteral("Going on with default settings"));
    // Kept beside at once, so the next start finds a file it reads.
    suite_.update([](QVariantMap&) {});
    seenKept_ = suite_.lastKeptFile();
  }
  watch();
  return true;
}

void SettingsFileGuard::watch() {
  const QString file = suite_.filePath();
  QDir().mkpath(QFileInfo(file).path());
  // The folder for a file replaced by a rename, the file for one written in place.
  watcher_.addPath(QFileInfo(file).path());
  if (QFileInfo::exists(file)) watcher_.addPath(file);
}

void SettingsFileGuard::changed() {
  // A file replaced by a rename is no longer watched: watch its successor.
  const QString file = suite_.filePath();
  if (QFileInfo::exists(file) && !watcher_.files().contains(file)) watcher_.addPath(file);
  cancelPendingCheck();
  pendingClock_ = &tv::Clock::current();
  // A cancel reaches the system clock's timer later: the guard may be gone.
  pendingCheck_ = pendingClock_->startTimer(kSettleSeconds, false, [self = QPointer<SettingsFileGuard>(this)] {
    if (!self) return;
    self->pendingCheck_ = 0;
    self->check();
  });
}

void SettingsFileGuard::check() {
  QString why;
  const tv::UserDefaults::FileStatus status = suite_.fileStatus(&why);
  QString keptWhy;
  const QString kept = suite_.lastKeptFile(&keptWhy);
  if (kept != seenKept_) {
    // A write of the application kept it before it was said.
    seenKept_ = kept;
    told_ = false;
    tellKept(kept, keptWhy);
  }
  if (status == tv::UserDefaults::FileStatus::Ok) {
    told_ = false;
    return;
  }
  if (told_) return;
  told_ = true;
  tellUnreadable(status, why);
}

void SettingsFileGuard::tellUnreadable(tv::UserDefaults::FileStatus status, const QString& why) {
  const QString file = suite_.filePath();
  tv::log(status == tv::UserDefaults::FileStatus::Malformed
              ? QStringLiteral("The settings file %1 can no longer be read; the settings in use stand, and are written "
                               "in its place at the next change or at quit unless it is mended first")
                    .arg(file)
              : QStringLiteral("The settings file %1 can no longer be read; the settings in use stand").arg(file));
  tv::AlertPresenter::show(
      {text("Tally Vane cannot read its settings file"),
       explain(status, why,
               "%1\n\nThe file is at:\n%2\n\nTally Vane goes on with the settings it uses and reads the file again "
               "once it is saved: you can mend it by hand in a text editor. Unless it is mended first, Tally Vane "
               "writes the settings it uses in its place when a setting changes or when it quits, and keeps the file "
               "that cannot be read beside it under a name of its own (%3.corrupt-…).",
               "%1\n\nThe file is at:\n%2\n\nTally Vane goes on with the settings it uses, and keeps no change you "
               "make until the file can be read."),
       {},
       -1,
       tv::Alert::Icon::Application});
}

void SettingsFileGuard::tellKept(const QString& kept, const QString& why) {
  tv::AlertPresenter::show(
      {text("Tally Vane could not read its settings file"),
       text("%1\n\nThe file that could not be read is kept as:\n%2\n\nThe settings Tally Vane uses are written in its "
            "place. Take from the kept file what you need.")
           .arg(why, kept),
       {},
       -1,
       tv::Alert::Icon::Application});
}

void SettingsFileGuard::writeBackIfUnreadable() {
  if (suite_.fileStatus() != tv::UserDefaults::FileStatus::Malformed || !suite_.keepsMalformedFileAside()) return;
  tv::log(QStringLiteral("Quitting while the settings file %1 cannot be read: the settings in use go in its place")
              .arg(suite_.filePath()));
  suite_.update([](QVariantMap&) {});
}
