/*
 * Turns rewrites of files in the group folder into selector calls on local observers. Two tables
 * share the notification name as key: the observer entries and the file watchers, whose delegate
 * is this object. Adding the first observer of a name creates its file and watcher; a reported
 * change queues the calls on the main thread. Sleep drops the watchers but keeps the entries, from
 * which waking rebuilds them. The tables have no lock.
 */
#include "common/services/YRGroupNotificationCenter.h"

#include "common/modules/VKMConstants.h"
#include "common/services/YRFileCoord.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Perform.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SleepMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

YRGroupNotificationCenter::YRGroupNotificationCenter() {
  initFilesAndFolder();
  auto& workspace = tv::NotificationCenter::workspaceCenter();
  // The synchronous hop completes the pause on the main thread before this callback returns.
  workspace.addObserver(this, tv::kWorkspaceWillSleep, [this](const tv::Notification&) {
    tv::dispatch::mainSync([this] { pauseNotificationCenter(); });
  });
  workspace.addObserver(this, tv::kWorkspaceDidWake, [this](const tv::Notification&) {
    tv::dispatch::mainSync([this] { wakeNotificationCenter(); });
  });
}

YRGroupNotificationCenter::~YRGroupNotificationCenter() { qDeleteAll(fileCoordsNames_); }

YRGroupNotificationCenter* YRGroupNotificationCenter::defaultCenter() {
  // The static initialiser runs once even if several threads ask first. Construction is sent to
  // the main thread, so the object belongs to that thread.
  static YRGroupNotificationCenter* center = [] {
    YRGroupNotificationCenter* c = nullptr;
    tv::dispatch::mainSync([&c] { c = new YRGroupNotificationCenter; });
    return c;
  }();
  return center;
}

QString YRGroupNotificationCenter::generateRandomInternalRef() {
  // The alphabet is the system's own, "XZY" included.
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZY0123456789";
  QString out;
  out.reserve(20);
  // The alphabet has 26 + 26 + 10 = 62 characters; the modulus also keeps the terminating zero of
  // the array out of reach.
  for (int i = 0; i < 20; ++i) out.append(QLatin1Char(kLetters[QRandomGenerator::global()->generate() % 62]));
  return out;
}

QString YRGroupNotificationCenter::notificationsFolderURL() const {
  return tv::paths::groupContainer(vkm::kAppGroupId) + QStringLiteral("/Library/Notifications");
}

QString YRGroupNotificationCenter::urlForNotificationName(const QString& name) const {
  return notificationsFolderURL() + QLatin1Char('/') + name;
}

bool YRGroupNotificationCenter::isNotificationFolderExist() const {
  return QFileInfo(notificationsFolderURL()).isDir();
}

void YRGroupNotificationCenter::initFilesAndFolder() {
  if (!isNotificationFolderExist()) QDir().mkpath(notificationsFolderURL());
  // Checked again after the attempt to create the folder. While this is false, posting and adding
  // observers do nothing.
  isValid_ = isNotificationFolderExist();
}

void YRGroupNotificationCenter::postNotificationName(const QString& name) { postNotificationName(name, QVariant()); }

void YRGroupNotificationCenter::postNotificationName(const QString& name, const QVariant& userInfo) {
  if (name.isEmpty() || !isValid_) return;
  QVariantMap content;
  if (userInfo.isValid()) content.insert(QStringLiteral("userInfo"), userInfo);
  // A fresh key makes the content differ on each post, even when the same name is posted twice
  // with equal userInfo.
  content.insert(QStringLiteral("randomKey"), generateRandomInternalRef());
  tv::plist::writeFile(urlForNotificationName(name), content);
}

void YRGroupNotificationCenter::addDefaultNotificationFileIfNotExisting(const QString& name) {
  const QString path = urlForNotificationName(name);
  // An existing file is left alone because rewriting it would count as a post. The link test is
  // needed as well, since exists() follows links and reports false for a dangling one.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return;
  tv::plist::writeFile(path, QVariantMap{{QStringLiteral("randomKey"), generateRandomInternalRef()}});
}

// The name must have no watcher yet: insert would overwrite the stored pointer, and the old
// watcher would never be deleted.
YRFileCoord* YRGroupNotificationCenter::makeWatcher(const QString& name) {
  auto* coord = new YRFileCoord(urlForNotificationName(name));
  coord->setDelegate(this);
  fileCoordsNames_.insert(name, coord);
  return coord;
}

void YRGroupNotificationCenter::addObserver(QObject* observer, const QByteArray& selector, const QString& name) {
  if (selector.isEmpty() || !observer || name.isEmpty() || !isValid_) return;
  // Sleep pauses the watches of the files, which only observers have: a
  // process that only posts needs no sleep watch.
  tv::startSleepMonitor();
  // Comes before makeWatcher so that the file is already there when watching starts.
  addDefaultNotificationFileIfNotExisting(name);
  auto it = notificationNames_.find(name);
  if (it == notificationNames_.end()) {
    notificationNames_.insert(name, {Entry{selector, observer}});
    makeWatcher(name);
    return;
  }
  // The same observer and selector register once; the same observer with another selector gets a
  // second entry and a second call.
  for (const Entry& e : *it)
    if (e.observer == observer && e.selector == selector) return;
  it->push_back(Entry{selector, observer});
}

void YRGroupNotificationCenter::fileDidChangeForNotificationName(const QString& name) {
  // The call runs later, when the center may already be destroyed; the guarded pointer then reads
  // null.
  QPointer<YRGroupNotificationCenter> self(this);
  tv::dispatch::mainAsync([self, name] {
    if (!self) return;
    // A copy, because a called observer may add or remove entries. One removed during this round
    // is still called if it is alive.
    const std::vector<Entry> entries = self->notificationNames_.value(name);
    for (const Entry& e : entries) {
      QObject* observer = e.observer.data();
      if (observer && tv::responds(observer, e.selector)) tv::perform(observer, e.selector);
    }
  });
}

void YRGroupNotificationCenter::removeObserver(QObject* observer, const QString& name) {
  if (!observer || name.isEmpty()) return;
  auto it = notificationNames_.find(name);
  // Removal is by name: every present observer of the name goes.
  if (it != notificationNames_.end()) std::erase_if(*it, [](const Entry& e) { return !e.observer.isNull(); });
  if (YRFileCoord* coord = fileCoordsNames_.take(name)) {
    coord->remove();
    delete coord;
  }
}

void YRGroupNotificationCenter::removeObserver(QObject* observer) {
  if (!observer) return;
  // Only this observer's entries go (and those of observers already destroyed);
  // other observers of the same names keep theirs.
  for (auto it = notificationNames_.begin(); it != notificationNames_.end();) {
    std::erase_if(*it, [observer](const Entry& e) { return e.observer == observer || e.observer.isNull(); });
    // Erasing the emptied list marks its name as unused, which the loop below relies on to find
    // watchers to stop.
    it = it->empty() ? notificationNames_.erase(it) : std::next(it);
  }
  for (auto it = fileCoordsNames_.begin(); it != fileCoordsNames_.end();) {
    if (notificationNames_.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->remove();
    delete it.value();
    it = fileCoordsNames_.erase(it);
  }
}

// Leaves notificationNames_ untouched, since wakeNotificationCenter recreates one watcher for each
// name in it.
void YRGroupNotificationCenter::pauseNotificationCenter() {
  for (YRFileCoord* coord : std::as_const(fileCoordsNames_)) {
    coord->remove();
    delete coord;
  }
  fileCoordsNames_.clear();
}

void YRGroupNotificationCenter::wakeNotificationCenter() {
  // A wake without a preceding pause still finds watchers; they are dropped first because
  // makeWatcher would overwrite their pointers.
  if (!fileCoordsNames_.isEmpty()) pauseNotificationCenter();
  for (auto it = notificationNames_.cbegin(); it != notificationNames_.cend(); ++it) makeWatcher(it.key());
}

// Counts entries, not distinct objects: one observer with two selectors gives 2, and destroyed
// observers count until their entries are erased. An unknown name gives 0.
int YRGroupNotificationCenter::observerCount(const QString& name) const {
  return static_cast<int>(notificationNames_.value(name).size());
}
