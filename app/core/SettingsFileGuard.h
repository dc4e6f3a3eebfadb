#pragma once
// The user's settings file, as the application answers for it. Other
// processes refuse to write over a settings file they cannot read; the
// application is the one that tells the user, so it decides:
// - at start, before anything is written, a file it cannot read is the
//   user's to decide about: quit and mend it by hand (it stays as it is), or
//   go on with default settings (it is kept beside, under a name of its own);
// - while it runs, a file that turns unreadable (a typo saved by hand) is
//   said in a window at once; the settings in use stand, and they reach a
//   readable file at the latest when the application quits, the unreadable
//   one kept beside it;
// - a change that cannot be saved (a folder that cannot be written, a full
//   disk) is used all the same, held and saved by the next write that works:
//   at the next change, when the folder changes by another hand, at quit.
//   The user is told once, why and what helps, and again only after a write
//   has worked; Quit asks first while they still cannot be saved. Its own
//   writes (their temporary files) never start another write;
// - no file is kept beside that the user is not told of, first or then.
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"

namespace tv {
class FolderNames;
}

#include <QFileSystemWatcher>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>

#include <sys/types.h>

class SettingsFileGuard : public QObject {
  Q_OBJECT
 public:
  explicit SettingsFileGuard(QObject* parent = nullptr);
  ~SettingsFileGuard() override;

  // Before the application writes anything: false when the user chose to
  // quit. Watches the file from then on.
  bool checkAtStart();
  // Whether this start found settings it could not read, or said a file
  // kept beside by a write that was ended (its own first read may have
  // finished that write): the user has settings, kept beside the file, and
  // is no new user.
  bool foundSettingsKeptAside() const { return foundUnreadable_ || keptSaidAtStart_; }
  // Once the start has written what it writes: what is held then is its
  // own bookkeeping (the launch date, the first-launch flag, the modules'
  // first settings), no change of the user's.
  void startDone();
  // Before the user's Quit: changes of the user's held that still cannot be
  // saved are tried again, then the user chooses (Try Again, Quit Without
  // Saving, Cancel). False: the user chose not to quit. The start's own
  // bookkeeping alone asks nothing.
  bool confirmQuit();
  // At quit: settings in use reach a readable file, and changes held the file.
  void writeBackIfUnreadable();

  // Looks at the file now, as a change of it does (tests).
  Q_INVOKABLE void check();
  // Whether changes by other hands are seen as they come: false where the
  // system gave no inotify instance to watch with (tests; the log says so).
  bool watchesForOtherHands() const { return !noInstance_; }

  // Why a settings file cannot be saved, in plain words, and what helps
  // ("The disk it is on is full. Free some space on that disk."), as every
  // window of the application says it; `error` and `code` as the failed
  // write of `path` left them. A failure none of those says what the system
  // said.
  static QString whyNotSaved(const QString& path, const QString& error, int code);
  // Why a settings file cannot be read, from the reader's refusal, in the
  // window's words: where in the file (line and column) and what is wrong.
  static QString whyNotRead(const QString& refusal);

 private:
  bool canAsk() const;
  // What the folder holds that another hand may change: the folder, the
  // file, the names in it (but the files writers make for their own use,
  // tv::plist::isWritersOwnFile). Its own failed
  // writes leave it as it was.
  QByteArray folderState() const;
  // The text for a file that cannot be parsed or cannot be read now (%1
  // why, %2 the file), by `status`.
  QString explain(tv::UserDefaults::FileStatus status, const QString& why, const char* ifMalformed,
                  const char* ifUnreadable) const;
  // Watches what is there now; true when it had to start anew.
  bool watch();
  // The system gives no inotify instance (`refusal`, errno) to watch
  // `path` with: nothing is watched from then on, and the log says so once.
  void watchNothing(const QString& path, int refusal);
  void changed();
  void scheduleCheck();
  // After a write of the suite, on the main thread, in the order written;
  // `retried` for the guard's own write of what is held, no new change.
  void written(const tv::UserDefaults::WriteOutcome& outcome, bool retried);
  // Writes what is held, as the guard's own try.
  bool writeHeld();
  // Tells of changes held, once a write has failed.
  void tellUnsaved(const QString& why, int code);
  // At start, after Go On: the file could not be kept beside.
  void tellNotKept(const QString& why, int code);
  void cancelPendingCheck();
  void tellUnreadable(tv::UserDefaults::FileStatus status, const QString& why);
  // Files kept beside (full names), said in one window; once the user
  // answered it, their notes go and they are said no more. Closed unanswered
  // (a quit), the notes stay for the next look or start.
  void tellKept(const QStringList& kept, const QString& why);
  // Files kept beside by writes ended before they could say so, as a sweep
  // of any process noted them (and `alsoKept`, found by this process's own,
  // should its note be missing): all not yet said in a window up or
  // answered, said in one window. True when any was said. The notes are
  // read only when their names moved since the last look (or nothing tells
  // when they do), each note once, but those of files whose window is up.
  bool tellKeptByOthers(const QString& alsoKept);
  // Watches the names in the folder the notes are in now.
  void watchNotes();
  // Removes the notes of kept files the user has answered, off the main
  // thread; until then, looks pass them over.
  void forgetNotes(const QStringList& kept);
  // A change held for a lock held by another process is tried again a few
  // times, each later than the last: a holder that writes nothing changes no
  // folder to wake the guard. So is one held while the folder cannot be
  // watched. True while the user need not be told yet.
  bool retryWhileLockBusy(const tv::UserDefaults::WriteOutcome& outcome, bool retried);
  void cancelLockRetry();
  void noteReadable(tv::UserDefaults::FileStatus status);
  // Whether a change held is the user's: not one the start held as it is.
  bool holdsChangesOfTheUser() const;

  tv::UserDefaults suite_;
  QFileSystemWatcher* watcher_ = nullptr;
  tv::Clock* pendingClock_ = nullptr;
  long long pendingCheck_ = 0;
  bool foundUnreadable_ = false;
  bool keptSaidAtStart_ = false;  // the start said a file kept by a write that was ended
  bool told_ = false;        // the present episode of an unreadable file was said
  bool toldUnsaved_ = false;  // changes held since the last write that worked were said
  // The last kept file this run said in a window or noted to be said: one
  // a write tells of again is not said twice.
  QString lastKeptNotedOrSaid_;
  // Kept files named by a window of this run that is still up (their notes
  // stay), and those the user answered (a note of one found again goes
  // unsaid).
  QSet<QString> keptInWindowsUp_;
  QSet<QString> keptAnswered_;
  // Of those answered, the files whose notes are being removed.
  QSet<QString> keptNotesBeingRemoved_;
  // The names in the notes' folder, as the system tells them; how often a
  // note's moved, and how often when they were last read.
  tv::FolderNames* names_ = nullptr;
  QString notesFolder_;        // the folder watched, and its inode then
  ino_t notesFolderInode_ = 0;
  QByteArray notesPrefix_;
  bool notesRefused_ = false;  // the system would not watch that folder
  quint64 notesMoved_ = 0;
  quint64 notesLooked_ = 0;
  bool notesRead_ = false;     // they were read at that count
  QByteArray seenState_;     // folderState() at the last change looked at
  bool lastLookOk_ = true;   // the file could be read at the last look
  bool quitWithoutSaving_ = false;
  // What the start held of its own, until a write saves it.
  QList<tv::UserDefaults::UnsavedChange> startsOwn_;
  // What is watched, by path: the inode it had, so one renamed over or
  // made anew is watched again.
  QHash<QString, ino_t> watched_;
  // Of those, the paths the system would not watch, and whether the log said so.
  QSet<QString> unwatched_;
  bool toldUnwatched_ = false;
  // The system gave no inotify instance: nothing is watched.
  bool noInstance_ = false;
  int lockTries_ = 0;  // for the change held last
  tv::Clock* lockRetryClock_ = nullptr;
  long long lockRetry_ = 0;
};
