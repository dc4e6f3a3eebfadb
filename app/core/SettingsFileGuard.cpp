#include "app/core/SettingsFileGuard.h"

#include "app/core/HostBundle.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/FolderNames.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/core/WriteFailure.h"
#include "platform/desktop/Alert.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

// An editor that writes in place empties the file first: a look this long
// after the last change sees what it saved.
constexpr double kSettleSeconds = 0.3;
// The main thread waits this long at most for another process's lock on a
// settings file; a write that cannot take it by then is held.
constexpr int kLockPatienceMs = 100;
// A change held for a lock held elsewhere (or while nothing tells of the
// folder's changes) is tried again after 0.5 s, 1 s, 2 s, ... this many
// times, about half a minute; the user is told of a lock once the first
// few tries failed, so a lock let go within a few seconds goes unsaid.
constexpr int kLockTries = 6;
constexpr int kQuietLockTries = 3;
constexpr double kFirstLockRetrySeconds = 0.5;
// A window of files kept beside names this many by name, and how many more.
constexpr qsizetype kKeptNamed = 5;

// Set on the main thread while the guard writes what is held (no change of
// its own): the write observer, called on the writer's thread, tells its
// tries from a new change.
thread_local bool guardWriting = false;

QString text(const char* english) { return host::localized(QString::fromUtf8(english)); }

// The text for `format`, its `%@` filled in order.
QString text(const char* format, const QStringList& args) {
  const std::vector<YRFormatArgument> filled(args.cbegin(), args.cend());
  return YRFormat::fillFormat(text(format), filled);
}

}  // namespace

SettingsFileGuard::SettingsFileGuard(QObject* parent)
    : QObject(parent),
      suite_(VKMUserDefaults::appUserDefaults()),
      // Writers' own files, made and gone again, are no change of the folder.
      names_(new tv::FolderNames(&tv::plist::isWritersOwnFile, this)) {
  connect(names_, &tv::FolderNames::moved, this, [this](const QList<QByteArray>& names) {
    // A note made, gone or written (or none known): the notes are read at
    // the next look; no other name has them read.
    if (names.isEmpty() || std::any_of(names.cbegin(), names.cend(),
                                       [this](const QByteArray& name) { return name.startsWith(notesPrefix_); })) {
      ++notesMoved_;
      scheduleCheck();
    }
    changed();
  });
}

SettingsFileGuard::~SettingsFileGuard() {
  suite_.setWriteObserver({});
  cancelPendingCheck();
  cancelLockRetry();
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
  return status == tv::UserDefaults::FileStatus::Malformed ? text(ifMalformed, {whyNotRead(why), file})
                                                           : text(ifUnreadable, {why, file});
}

QString SettingsFileGuard::whyNotRead(const QString& refusal) {
  const tv::plist::Refusal r = tv::plist::refusalOf(refusal);
  QString what = r.what;
  // The reader's phrase goes on the sentence: "Expected" as "expected", an
  // acronym as it is.
  if (what.size() > 1 && what[0].isUpper() && what[1].isLower()) what[0] = what[0].toLower();
  if (r.line > 0)
    return text("The file's text breaks the settings format at line %@, column %@ (or just before): %@.",
                {QLocale().toString(r.line), QLocale().toString(r.column), what});
  return text("The file's text is not in the settings format: %@.", {what});
}

QString SettingsFileGuard::whyNotSaved(const QString& path, const QString& error, int code) {
  const tv::WriteFailure failure = tv::judgeWriteFailure(code, error, path);
  if (failure.kind == tv::WriteFailure::Kind::Other) return text("The system says: %@.", {failure.detail});
  // The tool's words, as a sentence of the window's.
  QString reason = host::localized(failure.reason());
  reason[0] = reason[0].toUpper();
  return QStringLiteral("%1. %2.").arg(reason, host::localized(failure.remedy()));
}

QByteArray SettingsFileGuard::folderState() const {
  const QString file = suite_.filePath();
  const QString folder = QFileInfo(file).path();
  QByteArray state;
  for (const QString& path : {folder, file}) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
      state += "-;";
      continue;
    }
    state += QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(st.st_mode) + ':' +
             QByteArray::number(st.st_uid) + ':' + QByteArray::number(st.st_gid) + ';';
    // The folder's times move with every name made or removed in it, its
    // own temporary files' too: only the file's count.
    if (path == file)
      state += QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
               ':' + QByteArray::number(qlonglong(st.st_size)) + ';';
  }
  // The names in it, but writers' own files: as the system told them
  // (however many there are, none is read here), else read.
  if (names_->isWatching() && notesFolder_ == folder) return state + QByteArray::number(names_->state());
  const QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names)
    if (const QByteArray encoded = QFile::encodeName(name); !tv::plist::isWritersOwnFile(encoded))
      state += encoded + '/';
  return state;
}

void SettingsFileGuard::watchNotes() {
  if (noInstance_) return;
  const tv::plist::NotesPlace place = tv::plist::unsaidKeptFilesPlace(suite_.filePath());
  struct stat st {};
  const bool there = ::stat(QFile::encodeName(place.folder).constData(), &st) == 0;
  const bool same = there && place.folder == notesFolder_ && st.st_ino == notesFolderInode_;
  // Watched, or refused by the system, already: not asked again until the
  // folder is another.
  if (same && (names_->isWatching() || notesRefused_)) return;
  if (!there && !names_->isWatching() && notesFolder_.isEmpty()) return;
  notesFolder_ = there ? place.folder : QString();
  notesFolderInode_ = there ? st.st_ino : 0;
  notesPrefix_ = place.prefix;
  notesRefused_ = false;
  if (there)
    notesRefused_ = !names_->watch(place.folder);
  else
    names_->unwatch();
  // What moved meanwhile is not known.
  ++notesMoved_;
  if (notesRefused_ && !names_->hasInstance()) watchNothing(place.folder, names_->refusal());
}

void SettingsFileGuard::watchNothing(const QString& path, int refusal) {
  // Without an inotify instance a Qt watcher polls the paths, unseen, for
  // as long as it runs: nothing is watched at all. The guard looks after
  // its own writes, and tries a change held on its bounded schedule.
  noInstance_ = true;
  names_->unwatch();
  notesRefused_ = true;
  if (watcher_) {
    watcher_->disconnect(this);
    watcher_->deleteLater();
    watcher_ = nullptr;
  }
  watched_.clear();
  unwatched_.clear();
  if (toldUnwatched_) return;
  toldUnwatched_ = true;
  const QString why = refusal == EMFILE
                          ? QStringLiteral("this user's inotify instances are used up (fs.inotify.max_user_instances)")
                          : QStringLiteral("the system gives no inotify instance: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(refusal)));
  tv::log(QStringLiteral("Cannot watch %1: %2; changes to the settings by other hands are not seen until Tally "
                         "Vane starts again")
              .arg(path, why));
}

bool SettingsFileGuard::checkAtStart() {
  // The application's own defaults (window frames, dates of use) are no
  // settings a user keeps: one that cannot be read is kept beside, as ever.
  tv::UserDefaults::standard().setKeepsMalformedFileAside(true);
  // Writes run on the main thread, which must not stall on a lock another
  // process holds (a stopped editor, a script).
  tv::UserDefaults::standard().setLockPatience(kLockPatienceMs);
  suite_.setLockPatience(kLockPatienceMs);
  QString why;
  const QString keptBefore = suite_.lastKeptFile();
  const tv::UserDefaults::FileStatus status = suite_.fileStatus(&why);
  // A file its first read found kept by a write that was ended (its
  // sweep): said below with the others found, should its note be missing.
  const QString keptNow = suite_.lastKeptFile();
  const QString keptByTheFirstRead = keptNow != keptBefore ? keptNow : QString();
  foundUnreadable_ = status != tv::UserDefaults::FileStatus::Ok;
  if (foundUnreadable_) {
    int answer = 0;  // go on
    if (canAsk()) {
      tv::log(QStringLiteral("Asking what to do about the settings file that cannot be read"));
      answer = tv::AlertPresenter::runModal(
          {text("Tally Vane cannot read its settings file"),
           explain(status, why,
                   "%@\n\nThe file is kept as it is at:\n%@\n\nYou can mend it by hand in a text editor and start "
                   "Tally Vane again. Or go on with default settings: the file that cannot be read is then kept "
                   "beside it under a name of its own, which Tally Vane tells you.",
                   "%@\n\nThe file is at:\n%@\n\nUntil it can be read, Tally Vane uses default settings; the changes you "
                   "make are used but not saved. Once the file can be read, the settings in it stand, and Tally Vane "
                   "takes them at its next start."),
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
  // Mended while the window was up, it is read (and the layer's log says
  // so, before it keeps files aside): nothing to keep beside.
  const bool stillMalformed =
      status == tv::UserDefaults::FileStatus::Malformed && suite_.fileStatus() != tv::UserDefaults::FileStatus::Ok;
  suite_.setKeepsMalformedFileAside(true);
  suite_.setHoldsUnsavedChanges(true);
  if (stillMalformed) {
    tv::log(QStringLiteral("Going on with default settings"));
    // Kept beside at once, so the next start finds a file it reads; the
    // window names it in full.
    if (!suite_.update([](QVariantMap&) {})) {
      tellNotKept(suite_.lastWriteError(), suite_.lastWriteErrorCode());
    } else {
      QString keptWhy;
      lastKeptNotedOrSaid_ = suite_.lastKeptFile(&keptWhy);
      if (!lastKeptNotedOrSaid_.isEmpty()) {
        // Noted first: a quit before the user answers leaves it to be said again.
        suite_.noteKeptFile(lastKeptNotedOrSaid_);
        tellKept({lastKeptNotedOrSaid_}, whyNotRead(keptWhy));
      }
    }
  }
  // Before the first look, so that it is the only one until a note moves.
  watchNotes();
  keptSaidAtStart_ = tellKeptByOthers(keptByTheFirstRead);
  // Each write is looked at on the main thread, where the guard lives.
  suite_.setWriteObserver([self = QPointer<SettingsFileGuard>(this)](const tv::UserDefaults::WriteOutcome& outcome) {
    const bool retried = guardWriting;
    tv::dispatch::mainAsync([self, outcome, retried] {
      if (self) self->written(outcome, retried);
    });
  });
  watch();
  seenState_ = folderState();
  return true;
}

bool SettingsFileGuard::tellKeptByOthers(const QString& alsoKept) {
  // A write ended as it kept the file beside never said where: a sweep
  // found it, in this process or another (a widget, the settings tool).
  // All found at one look are said in one window.
  QStringList unsaid;
  QStringList found;
  if (!notesRead_ || notesMoved_ != notesLooked_ || !names_->isWatching()) {
    notesRead_ = true;
    notesLooked_ = notesMoved_;
    // A quit (a logout's SIGTERM) ends the look: what it did not say, the
    // next start says.
    const auto quitting = [] { return tv::process::terminationRequested(); };
    found = suite_.keptFilesUnsaid(
        [this](const QString& kept) {
          return keptInWindowsUp_.contains(kept) || keptNotesBeingRemoved_.contains(kept);
        },
        quitting);
    if (quitting()) {
      notesRead_ = false;
      return false;
    }
  }
  if (!alsoKept.isEmpty() && !found.contains(alsoKept)) found << alsoKept;
  QStringList answeredAgain;
  for (const QString& kept : found) {
    // Its window is up: said once the user answers it.
    if (keptInWindowsUp_.contains(kept) || keptNotesBeingRemoved_.contains(kept)) continue;
    if (keptAnswered_.contains(kept)) {
      answeredAgain << kept;
      continue;
    }
    unsaid << kept;
  }
  forgetNotes(answeredAgain);
  if (unsaid.isEmpty()) return false;
  lastKeptNotedOrSaid_ = unsaid.last();
  tellKept(unsaid, text("It could not be read, and was kept aside at a moment when Tally Vane could not tell you: "
                        "by a write that was ended, or as Tally Vane quit."));
  return true;
}

void SettingsFileGuard::tellNotKept(const QString& why, int code) {
  // The one thing said of it: no other window follows.
  told_ = toldUnsaved_ = true;
  tv::AlertPresenter::show(
      {text("Tally Vane cannot set its unreadable settings file aside"),
       text("The settings file that cannot be read is left as it is at:\n%@\n\n%@\n\nTally Vane goes on with "
            "default settings. What you change is used, and saved once the file can be written: then the file that "
            "cannot be read is kept beside it under a name of its own, which Tally Vane tells you. If the file is "
            "mended by hand first, it stands as you left it (Tally Vane takes its settings at its next start), and "
            "what you changed meanwhile is dropped.",
            {suite_.filePath(), whyNotSaved(suite_.filePath(), why, code)}),
       {},
       -1,
       tv::Alert::Icon::Application});
}

bool SettingsFileGuard::watch() {
  watchNotes();
  if (noInstance_) return false;
  const QString file = suite_.filePath();
  const QString folder = QFileInfo(file).path();
  bool renewed = false;
  // Folders made meanwhile are seen at the next round.
  for (int round = 0; round < 8; ++round) {
    // The file for a save in place; its folder for a file renamed over,
    // removed or made anew; the nearest folder above it, to see it moved
    // away, removed or made again (a folder's watch tells nothing of its
    // own move).
    QStringList wanted;
    QString above = QFileInfo(folder).path();
    while (!QFileInfo(above).isDir() && QFileInfo(above).path() != above) above = QFileInfo(above).path();
    wanted << above;
    if (QFileInfo(folder).isDir()) {
      wanted << folder;
      if (QFileInfo::exists(file)) wanted << file;
    }
    QHash<QString, ino_t> now;
    for (const QString& path : wanted) {
      struct stat st {};
      if (::stat(QFile::encodeName(path).constData(), &st) == 0) now.insert(path, st.st_ino);
    }
    const QStringList listed = watcher_ ? watcher_->files() + watcher_->directories() : QStringList();
    const bool current = watcher_ && now == watched_ && std::all_of(now.keyBegin(), now.keyEnd(), [&](const QString& p) {
                           return listed.contains(p) || unwatched_.contains(p);
                         });
    if (current) return renewed;
    // A path renamed over, removed or made anew is a new file to the
    // system. A watcher of its own from scratch: none of the old one's
    // state (a path it holds for a file gone, events of it still queued)
    // is left to keep it deaf. It takes an inotify instance: where none is
    // left, the first watcher is none at all, and a later one waits for the
    // next look (the old one still tells of the folder).
    if (const int refusal = tv::inotifyInstanceRefusal()) {
      if (!watcher_) watchNothing(folder, refusal);
      return renewed;
    }
    if (watcher_) {
      watcher_->disconnect(this);
      watcher_->deleteLater();
    }
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SettingsFileGuard::changed);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SettingsFileGuard::changed);
    watched_.clear();
    unwatched_.clear();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
      if (watcher_->addPath(it.key())) {
        watched_.insert(it.key(), it.value());
        continue;
      }
      // Gone meanwhile: the next round sees it. Still there, it cannot be
      // watched (the user's inotify watches used up): not tried again
      // until it is another file, or the guard would renew on every look.
      struct stat st {};
      if (::stat(QFile::encodeName(it.key()).constData(), &st) != 0 || st.st_ino != it.value()) continue;
      watched_.insert(it.key(), it.value());
      unwatched_.insert(it.key());
      if (!toldUnwatched_) {
        toldUnwatched_ = true;
        tv::log(QStringLiteral("Cannot watch %1 (the system takes no more watches): changes to the settings by other "
                               "hands are not seen until Tally Vane starts again")
                    .arg(it.key()));
      }
    }
    renewed = true;
  }
  return renewed;
}

void SettingsFileGuard::changed() {
  watch();
  // A write of its own that failed made and removed a temporary file: no
  // cause to look, nor to try the write again.
  const QByteArray state = folderState();
  if (state == seenState_) return;
  seenState_ = state;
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

void SettingsFileGuard::written(const tv::UserDefaults::WriteOutcome& outcome, bool retried) {
  // A write renames a new file in: that one is watched now, and looked
  // at, in case it changed before it was watched.
  if (watch()) scheduleCheck();
  if (!outcome.kept.isEmpty() && outcome.kept != lastKeptNotedOrSaid_) {
    // Said as it is kept; noted first, so that a quit before the user
    // answers leaves it to be said at the next start.
    lastKeptNotedOrSaid_ = outcome.kept;
    told_ = false;
    suite_.noteKeptFile(outcome.kept);
    tellKept({outcome.kept}, whyNotRead(outcome.keptWhy));
  }
  tellKeptByOthers({});
  // Its own write put a readable file in place: no mend to tell of.
  if (outcome.saved) lastLookOk_ = true;
  // A write saves everything held: what the start held and is held no
  // longer is saved. An outcome may come after the start is done, of a
  // write before a later one held its settings again: those stay its own.
  if (outcome.saved) {
    const QList<tv::UserDefaults::UnsavedChange> held = suite_.unsavedChanges();
    startsOwn_.removeIf([&](const tv::UserDefaults::UnsavedChange& change) { return !held.contains(change); });
  }
  const bool quiet = retryWhileLockBusy(outcome, retried);
  if (outcome.saved) {
    toldUnsaved_ = false;
  } else if (!quiet && !toldUnsaved_ && suite_.hasUnsavedChanges()) {
    toldUnsaved_ = true;
    tellUnsaved(outcome.error, outcome.errorCode);
  }
}

bool SettingsFileGuard::retryWhileLockBusy(const tv::UserDefaults::WriteOutcome& outcome, bool retried) {
  // Tries are counted per change held: the start's own few writes, each a
  // change, must not use them up.
  if (outcome.saved || !retried) lockTries_ = 0;
  // Without a watch, nothing says when the folder takes writes again.
  const bool blind = !unwatched_.isEmpty() || noInstance_;
  if (outcome.saved || !(outcome.lockBusy || blind) || !suite_.hasUnsavedChanges() || lockTries_ >= kLockTries)
    return false;
  cancelLockRetry();
  lockRetryClock_ = &tv::Clock::current();
  lockRetry_ = lockRetryClock_->startTimer(kFirstLockRetrySeconds * (1 << lockTries_), false,
                                           [self = QPointer<SettingsFileGuard>(this)] {
                                             if (!self) return;
                                             self->lockRetry_ = 0;
                                             if (self->suite_.hasUnsavedChanges()) self->writeHeld();
                                           });
  return ++lockTries_ <= kQuietLockTries && outcome.lockBusy;
}

bool SettingsFileGuard::writeHeld() {
  guardWriting = true;
  const bool saved = suite_.update([](QVariantMap&) {});
  guardWriting = false;
  return saved;
}

void SettingsFileGuard::cancelLockRetry() {
  // As cancelPendingCheck: only on the clock it was started on.
  if (lockRetry_ && lockRetryClock_ == &tv::Clock::current()) lockRetryClock_->cancelTimer(lockRetry_);
  lockRetry_ = 0;
}

void SettingsFileGuard::tellUnsaved(const QString& why, int code) {
  // The layer's line said it: the window alone here. What failed may be the
  // start's own bookkeeping, not a change of the user's.
  tv::AlertPresenter::show(
      {text("Tally Vane cannot save its settings"),
       text("The settings cannot be saved in:\n%@\n\n%@\n\nWhat you change in Tally Vane is used all the same, "
            "and saved once the file can be written: with your next change, or when Tally Vane quits.",
            {suite_.filePath(), whyNotSaved(suite_.filePath(), why, code)}),
       {},
       -1,
       tv::Alert::Icon::Application});
}

void SettingsFileGuard::noteReadable(tv::UserDefaults::FileStatus status) {
  const bool ok = status == tv::UserDefaults::FileStatus::Ok;
  // Mended: read now, but what the application runs with was taken at its start.
  if (ok && !lastLookOk_)
    tv::log(QStringLiteral("The settings file %1 can be read again; Tally Vane takes the settings in it at its next "
                           "start")
                .arg(suite_.filePath()));
  lastLookOk_ = ok;
}

void SettingsFileGuard::check() {
  tellKeptByOthers({});
  QString why;
  const tv::UserDefaults::FileStatus status = suite_.fileStatus(&why);
  noteReadable(status);
  if (status == tv::UserDefaults::FileStatus::Ok) {
    told_ = false;
    // The folder may take writes again: changes held go in as soon as it does.
    if (suite_.hasUnsavedChanges()) writeHeld();
    return;
  }
  if (told_) return;
  told_ = true;
  tellUnreadable(status, why);
}

void SettingsFileGuard::tellUnreadable(tv::UserDefaults::FileStatus status, const QString& why) {
  // The one line of it: the layer says nothing of a file this process
  // keeps beside.
  const QString file = suite_.filePath();
  tv::log(status == tv::UserDefaults::FileStatus::Malformed
              ? QStringLiteral("The settings file %1 can no longer be read (%2); the settings in use stand, and are "
                               "written in its place at the next change or at quit unless it is mended first")
                    .arg(file, why)
              : QStringLiteral("The settings file %1 can no longer be read (%2); the settings in use stand")
                    .arg(file, why));
  tv::AlertPresenter::show(
      {text("Tally Vane cannot read its settings file"),
       explain(status, why,
               "%@\n\nThe file is at:\n%@\n\nTally Vane goes on with the settings it uses and reads the file again "
               "once it is saved: you can mend it by hand in a text editor. Unless it is mended first, Tally Vane "
               "writes the settings it uses in its place when a setting changes or when it quits, and keeps the file "
               "that cannot be read beside it under a name of its own, which it tells you then (after a quit, at "
               "its next start).",
               "%@\n\nThe file is at:\n%@\n\nTally Vane goes on with the settings it uses; the changes you make are "
               "used, and saved once the file can be read."),
       {},
       -1,
       tv::Alert::Icon::Application});
}

void SettingsFileGuard::tellKept(const QStringList& kept, const QString& why) {
  // Said here, whoever found it; its note goes once the user has seen the
  // window, not as it is put up: a kill or a logout a moment later would
  // leave it said to nobody.
  for (const QString& file : kept) keptInWindowsUp_.insert(file);
  const auto answered = [this, kept](std::optional<int> answer) {
    for (const QString& file : kept) {
      keptInWindowsUp_.remove(file);
      if (answer) keptAnswered_.insert(file);
    }
    if (answer) forgetNotes(kept);
  };
  QString title, message;
  if (kept.size() == 1) {
    title = text("Tally Vane set its unreadable settings file aside");
    message = text(
        "%@\n\nThe settings file that could not be read is kept as:\n%@\n\nThe settings Tally Vane uses are "
        "written in its place. Take from the kept file what you need.",
        {why, tv::asOneLine(kept.first())});
  } else {
    // However many there are, one window: the first few by name, and how
    // many more, all in the folder of the settings file. Each name is one
    // line of it, whatever characters it holds.
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(kept.size(), kKeptNamed); ++i)
      names << tv::asOneLine(QFileInfo(kept[i]).fileName());
    if (kept.size() > kKeptNamed)
      names << text("and %@ more", {QLocale().toString(qlonglong(kept.size() - kKeptNamed))});
    title = text("Tally Vane set its unreadable settings files aside");
    message = text(
        "%@ settings files that could not be read were kept aside at moments when Tally Vane could not tell you "
        "(by writes that were ended, or as it quit). They are kept in this folder:\n%@\n\nTheir names are:\n%@"
        "\n\nThe settings Tally Vane uses are written in their place. Take from the kept files what you need.",
        {QLocale().toString(qlonglong(kept.size())), tv::asOneLine(QFileInfo(kept.first()).path()),
         names.join('\n')});
  }
  tv::AlertPresenter::show({title, message, {}, -1, tv::Alert::Icon::Application}, this, answered);
}

void SettingsFileGuard::forgetNotes(const QStringList& kept) {
  if (kept.isEmpty()) return;
  for (const QString& file : kept) keptNotesBeingRemoved_.insert(file);
  // Thousands of notes take seconds to remove (each a file); the
  // application goes on meanwhile, and a logout stops it: the notes left
  // are said at the next start. A quit waits for it.
  tv::dispatch::globalAsync(
      [suite = suite_, kept, self = QPointer<SettingsFileGuard>(this)]() mutable {
        for (const QString& file : kept) {
          if (tv::process::terminationRequested()) break;
          suite.keptFileSaid(file);
        }
        tv::dispatch::mainAsync([self, kept] {
          if (!self) return;
          for (const QString& file : kept) self->keptNotesBeingRemoved_.remove(file);
        });
      },
      tv::dispatch::Priority::Background);
}

void SettingsFileGuard::startDone() { startsOwn_ = suite_.unsavedChanges(); }

bool SettingsFileGuard::holdsChangesOfTheUser() const {
  const QList<tv::UserDefaults::UnsavedChange> held = suite_.unsavedChanges();
  return std::any_of(held.cbegin(), held.cend(),
                     [this](const tv::UserDefaults::UnsavedChange& change) { return !startsOwn_.contains(change); });
}

bool SettingsFileGuard::confirmQuit() {
  // The start's own bookkeeping is dropped at quit without a question.
  if (!holdsChangesOfTheUser()) return true;
  // The folder may take writes by now.
  if (suite_.update([](QVariantMap&) {})) return true;
  if (!canAsk()) return true;
  for (;;) {
    const int answer = tv::AlertPresenter::runModal(
        {text("Tally Vane cannot save its settings"),
         text(
             "Changes to the settings since they were last saved cannot be saved in:\n%@\n\n%@\n\nIf Tally Vane "
             "quits now, they are lost.",
             {suite_.filePath(), whyNotSaved(suite_.filePath(), suite_.lastWriteError(), suite_.lastWriteErrorCode())}),
         {text("Try Again"), text("Quit Without Saving"), text("Cancel")},
         2,
         tv::Alert::Icon::Application});
    if (answer == 0) {
      if (suite_.update([](QVariantMap&) {})) return true;
      continue;
    }
    if (answer == 1) {
      quitWithoutSaving_ = true;
      tv::log(QStringLiteral("Quitting without the changes held, as asked: they cannot be saved in %1 (%2)")
                  .arg(suite_.filePath(), suite_.lastWriteError()));
      return true;
    }
    return false;
  }
}

void SettingsFileGuard::writeBackIfUnreadable() {
  // A file kept beside that no window named yet (kept by a write of the
  // quit, whose outcome no event loop tells any more): noted, it is said at
  // the next start.
  const auto noteKeptUnsaid = [this] {
    const QString kept = suite_.lastKeptFile();
    if (kept.isEmpty() || kept == lastKeptNotedOrSaid_ || keptInWindowsUp_.contains(kept) ||
        keptAnswered_.contains(kept))
      return;
    lastKeptNotedOrSaid_ = kept;
    suite_.noteKeptFile(kept);
  };
  noteKeptUnsaid();
  const tv::UserDefaults::FileStatus status = suite_.fileStatus();
  const bool malformed = status == tv::UserDefaults::FileStatus::Malformed && suite_.keepsMalformedFileAside();
  if (malformed && !told_) {
    // Nobody was told of this file yet: it is not kept beside unseen. The
    // next start asks about it.
    tv::log(QStringLiteral("Quitting while the settings file %1 cannot be read; it is left as it is").arg(suite_.filePath()));
    return;
  }
  if (!malformed && (!suite_.hasUnsavedChanges() || quitWithoutSaving_)) return;
  // One line for what became of it (the layer's, for a file kept beside).
  const bool usersChanges = holdsChangesOfTheUser();
  if (suite_.update([](QVariantMap&) {})) {
    noteKeptUnsaid();
    if (!malformed) tv::log(QStringLiteral("Quitting: the changes held are saved in %1").arg(suite_.filePath()));
  } else if (usersChanges) {
    tv::log(QStringLiteral("Quitting without the changes held: they cannot be saved in %1 (%2)")
                .arg(suite_.filePath(), suite_.lastWriteError()));
  } else {
    tv::log(QStringLiteral("Quitting: what the start wrote of its own (the launch date and the like) cannot be saved "
                           "in %1 (%2), and is dropped")
                .arg(suite_.filePath(), suite_.lastWriteError()));
  }
}
