#include "platform/core/FolderNames.h"

#include "platform/core/FolderEntries.h"

#include <QFile>
#include <QHashFunctions>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tv {
namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                             IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

}  // namespace

FolderNames::FolderNames(std::function<bool(QByteArrayView)> ignored, QObject* parent)
    : QObject(parent), ignored_(std::move(ignored)) {}

FolderNames::~FolderNames() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderNames::watch(const QString& folder) {
  unwatch();
  if (fd_ < 0) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      refusal_ = errno;
      return false;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderNames::read);
  }
  folder_ = folder;
  // The watch first: a name made as the folder is read is in the one or
  // told by the other.
  watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kEvents);
  if (watch_ < 0) {
    refusal_ = errno;
    return false;
  }
  refusal_ = 0;
  readAll();
  return true;
}

void FolderNames::unwatch() {
  if (watch_ >= 0) ::inotify_rm_watch(fd_, watch_);
  watch_ = -1;
  names_.clear();
  state_ = 0;
}

void FolderNames::readAll() {
  names_.clear();
  state_ = 0;
  forEachName(AT_FDCWD, QFile::encodeName(folder_).constData(), [this](QByteArrayView name) {
    take(name, true);
    return true;
  });
}

void FolderNames::take(QByteArrayView name, bool in) {
  if (ignored_ && ignored_(name)) return;
  // 64 bits of Qt's hash: names that differ are told apart, short of chance.
  const quint64 print = qHash(name);
  // Each name counts once, however often it is told of.
  if (in ? names_.contains(print) : !names_.remove(print)) return;
  if (in) names_.insert(print);
  state_ ^= print;
}

void FolderNames::read() {
  alignas(inotify_event) char buffer[16 * 1024];
  QList<QByteArray> names;
  bool lost = false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (const char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        lost = true;
        continue;
      }
      // Events of a watch replaced since are of another folder.
      if (watch_ < 0 || event->wd != watch_) continue;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The folder went, or was moved away: whatever is under its name
        // now is another, unwatched until watched again.
        if (!(event->mask & IN_IGNORED)) ::inotify_rm_watch(fd_, watch_);
        watch_ = -1;
        names_.clear();
        state_ = 0;
        lost = true;
        continue;
      }
      if (!event->len) continue;
      const QByteArrayView name(event->name, qstrnlen(event->name, event->len));
      if (event->mask & (IN_CREATE | IN_MOVED_TO)) take(name, true);
      if (event->mask & (IN_DELETE | IN_MOVED_FROM)) take(name, false);
      names << name.toByteArray();
    }
  }
  if (lost && watch_ >= 0) readAll();
  if (lost) names.clear();
  if (lost || !names.isEmpty()) emit moved(names);
}

int inotifyInstanceRefusal() {
  const int fd = ::inotify_init1(IN_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace tv
