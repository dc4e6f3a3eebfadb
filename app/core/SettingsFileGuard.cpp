#include "app/core/SettingsFileGuard.h"

#include "app/core/HostBundle.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/desktop/Alert.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>

#include <sys/stat.h>

namespace {

// An editor that writes in place empties the file first: a look this long
// after the last change sees what it saved.
constexpr double kSettleSeconds = 0.3;

QString text(const char* english) { return host::localized(QString::fromUtf8(english)); }

}  // namespace

SettingsFileGuard::SettingsFileGuard(QObject* parent)
    : QObject(parent), suite_(VKMUserDefaults::appUserDefaults()) {}

SettingsFileGuard::~SettingsFileGuard() {
  suite_.setWriteObserver({});
  cancelPendingCheck();
}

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
                   "%1\n\nThe file is at:\n%2\n\nUntil it can be read, Tally Vane uses default settings; the changes you "
                   "make are used, and saved once it can be read."),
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
  suite_.setHoldsUnsavedChanges(true);
  if (status == tv::UserDefaults::FileStatus::Malformed) {
    // Mended while the window was up, it is read (and the log says so):
    // nothing to keep beside.
    if (suite_.fileStatus() != tv::UserDefaults::FileStatus::Ok) {
      tv::log(QStringLiteral("Going on with default settings"));
      // Kept beside at once, so the next start finds a file it reads.
      if (!suite_.update([](QVariantMap&) {})) tellNotKept(suite_.lastWriteError());
      seenKept_ = suite_.lastKeptFile();
    }
  }
  // A write ended as it kept the file beside never said where: the first
  // read found it.
  QString keptWhy;
  const QString found = suite_.lastKeptFile(&keptWhy);
  if (!found.isEmpty() && found != seenKept_) {
    seenKept_ = found;
    tellKept(found, keptWhy);
  }
  // Each write is looked at on the main thread, where the guard lives.
  suite_.setWriteObserver([self = QPointer<SettingsFileGuard>(this)](const tv::UserDefaults::WriteOutcome& outcome) {
    tv::dispatch::mainAsync([self, outcome] {
      if (self) self->written(outcome);
    });
  });
  watch();
  return true;
}

void SettingsFileGuard::tellNotKept(const QString& why) {
  // The one thing said of it: no other window follows.
  told_ = toldUnsaved_ = true;
  tv::log(QStringLiteral("The settings file %1 cannot be kept beside (%2); it is left as it is, and changes are not "
                         "saved until it can be")
              .arg(suite_.filePath(), why));
  tv::AlertPresenter::show({text("Tally Vane cannot keep its settings file beside"),
                            text("%1\n\nThe file that cannot be read is left as it is at:\n%2\n\nTally Vane goes on "
                                 "with default settings. The changes you make are used, but not saved until the file "
                                 "can be kept beside and written: then the file that cannot be read is kept beside it "
                                 "under a name of its own (%3.corrupt-…).")
                                .arg(why, suite_.filePath(), QFileInfo(suite_.filePath()).fileName()),
                            {},
                            -1,
                            tv::Alert::Icon::Application});
}

bool SettingsFileGuard::watch() {
  const QString file = suite_.filePath();
  const QString folder = QFileInfo(file).path();
  bool renewed = false;
  // Folders made meanwhile are seen at the next round.
  for (int round = 0; round < 8; ++round) {
    // The file for a save in place; its folder for a file renamed over,
    // removed or made anew; while the folder is missing, the nearest folder
    // above it, to see it made again.
    QStringList wanted;
    if (QFileInfo(folder).isDir()) {
      wanted << folder;
      if (QFileInfo::exists(file)) wanted << file;
    } else {
      QString above = QFileInfo(folder).path();
      while (!QFileInfo(above).isDir() && QFileInfo(above).path() != above) above = QFileInfo(above).path();
      wanted << above;
    }
    QHash<QString, ino_t> now;
    for (const QString& path : wanted) {
      struct stat st {};
      if (::stat(QFile::encodeName(path).constData(), &st) == 0) now.insert(path, st.st_ino);
    }
    const QStringList listed = watcher_ ? watcher_->files() + watcher_->directories() : QStringList();
    const bool current = watcher_ && now == watched_ &&
                         std::all_of(now.keyBegin(), now.keyEnd(), [&](const QString& p) { return listed.contains(p); });
    if (current) return renewed;
    // A path renamed over, removed or made anew is a new file to the
    // system. A watcher of its own from scratch: none of the old one's
    // state (a path it holds for a file gone, events of it still queued)
    // is left to keep it deaf.
    if (watcher_) {
      watcher_->disconnect(this);
      watcher_->deleteLater();
    }
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SettingsFileGuard::changed);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SettingsFileGuard::changed);
    watched_.clear();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
      if (watcher_->addPath(it.key())) watched_.insert(it.key(), it.value());
    renewed = true;
  }
  return renewed;
}

void SettingsFileGuard::changed() {
  watch();
  scheduleCheck();
}

void SettingsFileGuard::scheduleCheck() {
  cancelPendingCheck();
  pendingClock_ = &tv::Clock::current();
  // A cancel reaches the system clock's timer later: the guard may be gone.
  pendingCheck_ = pendingClock_->startTimer(kSettleSeconds, false, [self = QPointer<SettingsFileGuard>(this)] {
    if (!self) return;
    self->pendingCheck_ = 0;
    self->check();
  });
}

void SettingsFileGuard::written(const tv::UserDefaults::WriteOutcome& outcome) {
  // A write renames a new file in: that one is watched now, and looked
  // at, in case it changed before it was watched.
  if (watch()) scheduleCheck();
  if (!outcome.kept.isEmpty() && outcome.kept != seenKept_) {
    // Said as it is kept.
    seenKept_ = outcome.kept;
    told_ = false;
    tellKept(outcome.kept, outcome.keptWhy);
  }
  if (outcome.saved) {
    toldUnsaved_ = false;
  } else if (!toldUnsaved_ && suite_.hasUnsavedChanges()) {
    toldUnsaved_ = true;
    tellUnsaved(outcome.error);
  }
}

void SettingsFileGuard::tellUnsaved(const QString& why) {
  tv::log(QStringLiteral("Changes to the settings are in use but cannot be saved in %1 (%2); they are held and saved "
                         "by the next write that works")
              .arg(suite_.filePath(), why));
  tv::AlertPresenter::show(
      {text("Tally Vane cannot save its settings"),
       text("%1\n\nChanges to the settings are in use, but they cannot be saved in:\n%2\n\nTally Vane keeps them "
            "and saves them with the next change, or when it quits, once the file can be written.")
           .arg(why, suite_.filePath()),
       {},
       -1,
       tv::Alert::Icon::Application});
}

void SettingsFileGuard::check() {
  QString why;
  const tv::UserDefaults::FileStatus status = suite_.fileStatus(&why);
  if (status == tv::UserDefaults::FileStatus::Ok) {
    told_ = false;
    // The folder may take writes again: changes held go in as soon as it does.
    if (suite_.hasUnsavedChanges()) suite_.update([](QVariantMap&) {});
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
               "%1\n\nThe file is at:\n%2\n\nTally Vane goes on with the settings it uses; the changes you make are "
               "used, and saved once the file can be read."),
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
  const tv::UserDefaults::FileStatus status = suite_.fileStatus();
  const bool malformed = status == tv::UserDefaults::FileStatus::Malformed && suite_.keepsMalformedFileAside();
  if (malformed && !told_) {
    // Nobody was told of this file yet: it is not kept beside unseen. The
    // next start asks about it.
    tv::log(QStringLiteral("Quitting while the settings file %1 cannot be read; it is left as it is").arg(suite_.filePath()));
    return;
  }
  if (!malformed && !suite_.hasUnsavedChanges()) return;
  tv::log(malformed ? QStringLiteral("Quitting while the settings file %1 cannot be read: the settings in use go in its "
                                     "place")
                          .arg(suite_.filePath())
                    : QStringLiteral("Quitting with changes held: saving them in %1").arg(suite_.filePath()));
  if (!suite_.update([](QVariantMap&) {}))
    tv::log(QStringLiteral("The changes held cannot be saved: %1").arg(suite_.lastWriteError()));
}
