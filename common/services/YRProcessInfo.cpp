#include "common/services/YRProcessInfo.h"

#include "common/kit/YRFormat.h"
#include "common/services/YRProcRead.h"
#include "common/services/YRProcessExtraManager.h"
#include "common/services/YRSystemInfo.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Paths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// What one listing read of one process.
struct Record {
  int pid = 0;
  int ppid = -1;
  int pgrp = -1, session = -1;  // process group and session ids
  uint64_t utime = 0, stime = 0, start = 0;
  int threads = 0;
  uint64_t vmPages = 0, rssPages = 0, sharedPages = 0;  // statm's
  int64_t statRssPages = -1;  // the resident pages stat gave; -1 when it gave none
  char comm[17] = {0};
  bool hasStat = false;
  bool hasStatm = false;
};

struct Snapshot {
  std::string root;
  std::chrono::steady_clock::time_point taken;
  std::vector<Record> records;  // by pid, ascending; empty for a plain id listing
  int total = 0;                // processes seen, whoever owns them
};

std::mutex gSnapshotMutex;
std::shared_ptr<const Snapshot> gSnapshot;

// Per-process figures of a listing answer later questions for this long: the
// ranking that follows a listing runs in the same refresh.
constexpr std::chrono::milliseconds kRecordsFresh{500};
constexpr std::chrono::seconds kCountFresh{5};

long ticksPerSecond() {
  static const long hz = [] {
    const long v = ::sysconf(_SC_CLK_TCK);
    return v > 0 ? v : 100;
  }();
  return hz;
}

uint64_t pageSize() {
  static const uint64_t size = [] {
    const long v = ::sysconf(_SC_PAGESIZE);
    return static_cast<uint64_t>(v > 0 ? v : 4096);
  }();
  return size;
}

std::string procRoot() { return tv::paths::procRoot().toStdString(); }

// "pid (comm) S ppid ... utime stime ... num_threads . starttime vsize rss".
bool parseStat(std::string_view t, Record& r) {
  const size_t open = t.find('(');
  const size_t close = t.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  const std::string_view comm = t.substr(open + 1, std::min<size_t>(close - open - 1, 16));
  std::memcpy(r.comm, comm.data(), comm.size());
  r.comm[comm.size()] = 0;
  size_t pos = close + 1;
  while (pos < t.size() && t[pos] == ' ') ++pos;
  if (pos >= t.size()) return false;
  ++pos;  // state
  int64_t f[21];  // fields 4 .. 24
  for (int i = 0; i < 19; ++i)
    if (!yrread::parseI64(t, pos, f[i])) return false;
  r.ppid = static_cast<int>(f[0]);
  r.pgrp = static_cast<int>(f[1]);
  r.session = static_cast<int>(f[2]);
  r.utime = static_cast<uint64_t>(std::max<int64_t>(0, f[10]));
  r.stime = static_cast<uint64_t>(std::max<int64_t>(0, f[11]));
  r.threads = static_cast<int>(f[16]);
  r.start = static_cast<uint64_t>(std::max<int64_t>(0, f[18]));
  // vsize and rss: the same counters statm shows (rss in pages; 0 without an
  // address space); enough to tell whether the process has memory.
  if (yrread::parseI64(t, pos, f[19]) && yrread::parseI64(t, pos, f[20]) && f[20] >= 0) r.statRssPages = f[20];
  r.hasStat = true;
  return true;
}

bool parseStatm(std::string_view t, Record& r) {
  size_t pos = 0;
  if (!yrread::parseU64(t, pos, r.vmPages) || !yrread::parseU64(t, pos, r.rssPages) ||
      !yrread::parseU64(t, pos, r.sharedPages))
    return false;
  r.hasStatm = true;
  return true;
}

// Reads stat and/or statm of one process; `dirfd` is /proc.
void readRecord(int dirfd, int pid, bool stat, bool statm, Record& r, yrread::Buffer& buffer) {
  char path[32];
  r.pid = pid;
  if (stat) {
    std::snprintf(path, sizeof path, "%d/stat", pid);
    if (buffer.readAt(dirfd, path)) parseStat(buffer.view(), r);
  }
  if (statm) {
    std::snprintf(path, sizeof path, "%d/statm", pid);
    if (buffer.readAt(dirfd, path)) parseStatm(buffer.view(), r);
  }
}

bool isPid(const char* name, int* pid) {
  if (name[0] < '1' || name[0] > '9') return false;
  long v = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return false;
  }
  *pid = static_cast<int>(v);
  return true;
}

// What listings keep between them: the process table's folder, open, and for
// each listed process its own folder and the stat (and, once asked, statm)
// files in it, open too, so that the next listing asks the owner with one
// fstat and reads each file with one pread instead of a path lookup, open,
// read and close. Everything kept for a process stays bound to it: once it
// has ended, reading a kept file fails (ESRCH) even when a new process has
// taken its pid, and what was kept is let go and the pid looked at again by
// path. The folder's owner is asked live (a process may change its user or
// become undumpable at any time); a kept folder of an ended process answers
// root, which for a user other than root is taken as a sign to look again by
// path too. Files are kept only on a real proc file system (the files of a
// copied tree could be replaced behind an open descriptor) and for at most
// half the descriptors the process may open.
class Lister {
 public:
  ~Lister() { reset(); }

  // Opens (or rewinds) the table at `root`; false when it cannot be read.
  DIR* open(const std::string& root) {
    if (dir_ && root == root_) {
      ::rewinddir(dir_);
      return dir_;
    }
    reset();
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    dir_ = ::fdopendir(fd);
    if (!dir_) {
      ::close(fd);
      return nullptr;
    }
    root_ = root;
    struct statfs fs {};
    keep_ = ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    return dir_;
  }

  // Whether the process `pid` belongs in the listing, with what the listing
  // keeps of it in `r`: with `onlyUser`, the processes of this user that have
  // resident memory (kernel threads and zombies have none); with `figures`,
  // their stat. Listings ask in ascending pid order (the table's own), so the
  // kept files are found by a cursor; `finish` closes those of processes no
  // longer asked.
  bool read(int pid, bool onlyUser, bool figures, Record& r, yrread::Buffer& buffer) {
    r.pid = pid;
    if (!onlyUser && !figures) return true;
    if (!reading_) {
      reading_ = true;
      cursor_ = 0;
      next_.clear();
      limit_ = descriptorAllowance();
      uid_ = ::getuid();
    }
    Kept k{pid};
    while (cursor_ < kept_.size() && kept_[cursor_].pid < pid) drop(kept_[cursor_++]);
    if (cursor_ < kept_.size() && kept_[cursor_].pid == pid) k = kept_[cursor_++];
    Answer listed = readProcess(k, onlyUser, figures, r, buffer);
    if (listed == Answer::Stale) {
      // What was kept belonged to a process that has ended: look again.
      drop(k);
      k = Kept{pid};
      r = Record{};
      r.pid = pid;
      listed = readProcess(k, onlyUser, figures, r, buffer);
      if (listed == Answer::Stale) {
        drop(k);
        k = Kept{pid};
      }
    }
    if (keep_ && k.holds()) next_.push_back(k);
    return !onlyUser || listed == Answer::Yes;
  }

  void finish() {
    if (!reading_) return;
    reading_ = false;
    while (cursor_ < kept_.size()) drop(kept_[cursor_++]);
    kept_.swap(next_);
    next_.clear();
  }

  // A file of a process of the last listing (its memory figures, statm, or
  // its status), read when first asked through what the listing kept of it
  // and kept open from then on. `NotListed` when the last listing of `root`
  // did not keep the process (read it by path); `Ended` when the process that
  // listing saw has ended.
  enum class File { Statm, Status };
  enum class Read { Done, Ended, NotListed };
  Read readKept(const std::string& root, int pid, File file, yrread::Buffer& buffer) {
    if (!dir_ || root != root_ || reading_) return Read::NotListed;
    const auto it = std::lower_bound(kept_.begin(), kept_.end(), pid, [](const Kept& k, int p) { return k.pid < p; });
    if (it == kept_.end() || it->pid != pid) return Read::NotListed;
    const Answer a = file == File::Statm ? readFile(*it, it->statm, "statm", buffer) : readFile(*it, it->status, "status", buffer);
    return a == Answer::Yes ? Read::Done : Read::Ended;
  }

  int dirfd() const { return ::dirfd(dir_); }

 private:
  struct Kept {
    int pid = 0;
    int dir = -1;  // the process's own folder
    int stat = -1;
    int statm = -1;
    int status = -1;  // once asked (the wake-ups)
    bool empty = false;   // no resident memory at the last listing
    bool byPath = false;  // root's while this user is not root: a kept folder could not tell
    bool holds() const { return dir >= 0 || stat >= 0 || statm >= 0 || status >= 0 || empty || byPath; }
  };
  // Yes / No: listed or not; Stale: a kept file belongs to a process that has ended.
  enum class Answer { Yes, No, Stale };

  Answer readProcess(Kept& k, bool onlyUser, bool figures, Record& r, yrread::Buffer& buffer) {
    if (onlyUser) {
      // A process without memory last time (a kernel thread never has any) is
      // looked at through its statm first, which drops it again at once.
      if (k.empty) {
        const Answer a = readFile(k, k.statm, "statm", buffer);
        if (a != Answer::Yes) return a;
        if (parseStatm(buffer.view(), r) && r.rssPages == 0) return Answer::No;
      }
      uid_t owner = 0;
      const Answer a = ownerOf(k, owner);
      if (a != Answer::Yes) return a;
      if (owner != uid_) return Answer::No;
    }
    if (figures) {
      const Answer a = readFile(k, k.stat, "stat", buffer);
      if (a == Answer::Stale) return a;
      if (a == Answer::Yes) parseStat(buffer.view(), r);
    }
    if (!onlyUser) return Answer::Yes;
    // Whether it has resident memory: stat says so when it was read; statm otherwise.
    if (!r.hasStatm && (!r.hasStat || r.statRssPages < 0)) {
      const Answer a = readFile(k, k.statm, "statm", buffer);
      if (a == Answer::Stale) return a;
      if (a == Answer::Yes) parseStatm(buffer.view(), r);
    }
    const uint64_t resident = r.hasStatm ? r.rssPages : r.hasStat && r.statRssPages > 0 ? uint64_t(r.statRssPages) : 0;
    k.empty = resident == 0;
    if (k.empty) {
      // Only its statm is looked at from now on.
      closeFd(k.dir);
      closeFd(k.stat);
      closeFd(k.status);
    }
    return resident != 0 ? Answer::Yes : Answer::No;
  }

  // The owner of the process's folder, asked now; No when it has gone.
  Answer ownerOf(Kept& k, uid_t& owner) {
    struct stat st;
    if (k.dir >= 0) {
      if (::fstat(k.dir, &st) != 0 || (st.st_uid == 0 && uid_ != 0)) return Answer::Stale;
      owner = st.st_uid;
      return Answer::Yes;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%d", k.pid);
    if (keep_ && !k.byPath && open_ < limit_) {
      const int fd = ::openat(dirfd(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return Answer::No;
      if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Answer::No;
      }
      owner = st.st_uid;
      if (st.st_uid == 0 && uid_ != 0) {
        ::close(fd);
        k.byPath = true;
      } else {
        k.dir = fd;
        ++open_;
      }
      return Answer::Yes;
    }
    if (::fstatat(dirfd(), name, &st, 0) != 0) return Answer::No;
    owner = st.st_uid;
    k.byPath = st.st_uid == 0 && uid_ != 0;
    return Answer::Yes;
  }

  static size_t descriptorAllowance() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    return std::min<size_t>(limit.rlim_cur / 2, 16384);
  }

  // Reads one file of the process into `buffer`: through its kept descriptor,
  // else opened in its kept folder (Stale when either fails: the process has
  // ended), else by path (No when it cannot be read).
  Answer readFile(Kept& k, int& fd, const char* name, yrread::Buffer& buffer) {
    if (fd >= 0) return buffer.reread(fd) ? Answer::Yes : Answer::Stale;
    int opened = -1;
    if (k.dir >= 0) {
      opened = ::openat(k.dir, name, O_RDONLY | O_CLOEXEC);
    } else {
      char path[32];
      std::snprintf(path, sizeof path, "%d/%s", k.pid, name);
      opened = ::openat(dirfd(), path, O_RDONLY | O_CLOEXEC);
    }
    const Answer failed = k.dir >= 0 ? Answer::Stale : Answer::No;
    if (opened < 0) return failed;
    const bool ok = buffer.reread(opened);
    if (ok && keep_ && open_ < limit_) {
      fd = opened;
      ++open_;
    } else {
      ::close(opened);
    }
    return ok ? Answer::Yes : failed;
  }

  void closeFd(int& fd) {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
    --open_;
  }
  void drop(Kept& k) {
    closeFd(k.dir);
    closeFd(k.stat);
    closeFd(k.statm);
    closeFd(k.status);
  }

  void reset() {
    for (Kept& k : kept_) drop(k);
    kept_.clear();
    if (dir_) ::closedir(dir_);
    dir_ = nullptr;
    root_.clear();
  }

  DIR* dir_ = nullptr;
  std::string root_;
  bool keep_ = false;
  bool reading_ = false;
  uid_t uid_ = 0;
  size_t limit_ = 0;
  size_t open_ = 0;
  size_t cursor_ = 0;
  std::vector<Kept> kept_;  // ascending pids
  std::vector<Kept> next_;
};

std::mutex gListerMutex;
Lister& lister() {
  static Lister* l = new Lister;  // lives to the end: listings may run during exit
  return *l;
}

// One pass over /proc. With `onlyUser`, keeps the processes owned by this user
// that have resident memory; with `figures`, reads stat of every kept process
// and publishes it for the questions that follow.
std::shared_ptr<Snapshot> sample(bool onlyUser, bool figures, bool* ok) {
  auto snap = std::make_shared<Snapshot>();
  snap->root = procRoot();
  *ok = false;
  std::lock_guard listing(gListerMutex);
  Lister& l = lister();
  DIR* dir = l.open(snap->root);
  if (!dir) return snap;
  yrread::Buffer& buffer = yrread::threadBuffer();
  snap->records.reserve(1024);
  while (const dirent* e = ::readdir(dir)) {
    int pid = 0;
    if (!isPid(e->d_name, &pid)) continue;
    ++snap->total;
    Record r;
    // stat and statm are readable for everyone's processes: the owner decides.
    if (!l.read(pid, onlyUser, figures, r, buffer)) continue;
    snap->records.push_back(r);
  }
  l.finish();
  if (!std::is_sorted(snap->records.begin(), snap->records.end(),
                      [](const Record& a, const Record& b) { return a.pid < b.pid; }))
    std::sort(snap->records.begin(), snap->records.end(), [](const Record& a, const Record& b) { return a.pid < b.pid; });
  snap->taken = std::chrono::steady_clock::now();
  *ok = true;
  {
    std::lock_guard lock(gSnapshotMutex);
    gSnapshot = snap;
  }
  return snap;
}

std::shared_ptr<const Snapshot> freshSnapshot(std::chrono::steady_clock::duration maxAge) {
  std::shared_ptr<const Snapshot> snap;
  {
    std::lock_guard lock(gSnapshotMutex);
    snap = gSnapshot;
  }
  if (!snap || std::chrono::steady_clock::now() - snap->taken > maxAge) return nullptr;
  if (snap->root != procRoot()) return nullptr;
  return snap;
}

// The figures of one process: from a fresh listing when it read them, else
// from the files now. Listings read statm only to tell whether a process has
// memory; its memory figures are read when asked, through what the listing
// kept of the process.
bool record(int pid, bool wantStat, bool wantStatm, Record& out) {
  if (pid < 0) return false;
  if (auto snap = freshSnapshot(kRecordsFresh)) {
    auto it = std::lower_bound(snap->records.begin(), snap->records.end(), pid,
                               [](const Record& r, int p) { return r.pid < p; });
    if (it != snap->records.end() && it->pid == pid && (!wantStat || it->hasStat)) {
      out = *it;
      if (!wantStatm || out.hasStatm) return true;
      std::lock_guard listing(gListerMutex);
      yrread::Buffer& buffer = yrread::threadBuffer();
      switch (lister().readKept(snap->root, pid, Lister::File::Statm, buffer)) {
        case Lister::Read::Done:
          return parseStatm(buffer.view(), out);
        case Lister::Read::Ended:
          return false;
        case Lister::Read::NotListed:
          break;
      }
    }
  }
  const std::string root = procRoot();
  const int dirfd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return false;
  readRecord(dirfd, pid, wantStat, wantStatm, out, yrread::threadBuffer());
  ::close(dirfd);
  return (!wantStat || out.hasStat) && (!wantStatm || out.hasStatm);
}

QString readLink(int pid, const char* what) {
  const QString path = tv::paths::procRoot() + QStringLiteral("/%1/").arg(pid) + QLatin1String(what);
  const std::string p = path.toStdString();
  char buffer[4096];
  const ssize_t n = ::readlink(p.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  QString target = QString::fromUtf8(buffer, n);
  // A program run from memory has no path to name it; the process's own
  // name says more.
  if (target.startsWith(QLatin1String("/memfd:"))) return {};
  // The kernel marks an executable replaced on disk this way.
  if (target.endsWith(QLatin1String(" (deleted)"))) target.chop(10);
  return target;
}

// What a process's executable says of it (its path, the name taken from it,
// its icon), kept while the process stays the same: same pid, start time and
// short name. A new process on a reused pid has another start time; an exec
// keeps both but changes the short name.
struct Identity {
  uint64_t start = 0;
  char comm[17] = {0};
  QString exe;
  QString name;
  QImage icon;
  bool hasIcon = false;
};

std::mutex gIdentityMutex;
std::string gIdentitiesRoot;
QHash<int, Identity>& identities() {
  static auto* table = new QHash<int, Identity>;  // lives to the end, like the listing
  return *table;
}
constexpr qsizetype kIdentitiesKept = 4096;

bool sameProcess(const Identity& id, const Record& r) { return id.start == r.start && std::strcmp(id.comm, r.comm) == 0; }

// The identity of `pid`, read on first use; false when its stat cannot be read.
bool identity(int pid, Identity& out) {
  Record r;
  if (pid <= 0 || !record(pid, true, false, r) || r.ppid < 0) return false;
  const std::string root = procRoot();
  std::lock_guard lock(gIdentityMutex);
  QHash<int, Identity>& table = identities();
  if (root != gIdentitiesRoot) {
    table.clear();
    gIdentitiesRoot = root;
  }
  const auto it = table.constFind(pid);
  if (it != table.cend() && sameProcess(*it, r)) {
    out = *it;
    return true;
  }
  Identity id;
  id.start = r.start;
  std::memcpy(id.comm, r.comm, sizeof id.comm);
  id.exe = readLink(pid, "exe");
  id.name = QFileInfo(id.exe).fileName();
  if (id.name.isEmpty()) id.name = QString::fromUtf8(r.comm);
  if (table.size() >= kIdentitiesKept) table.clear();
  table.insert(pid, id);
  out = id;
  return true;
}

void keepIcon(int pid, const Identity& of, const QImage& icon) {
  std::lock_guard lock(gIdentityMutex);
  const auto it = identities().find(pid);
  if (it == identities().end() || it->start != of.start || std::strcmp(it->comm, of.comm) != 0) return;  // another process by now
  it->icon = icon;
  it->hasIcon = true;
}

double readBootTime(const std::string& root) {
  yrread::Buffer& b = yrread::threadBuffer();
  const std::string path = root + "/stat";
  if (!b.read(path.c_str())) return -1;
  const std::string_view t = b.view();
  const size_t at = t.find("\nbtime ");
  if (at == std::string_view::npos) return -1;
  size_t pos = at + 7;
  uint64_t v = 0;
  if (!yrread::parseU64(t, pos, v)) return -1;
  return static_cast<double>(v);
}

// The boot time, read at most once a second: a ranking by average asks it for
// every process, and only a change of the clock moves it.
double bootTime() {
  static std::mutex mutex;
  static std::string root;
  static std::chrono::steady_clock::time_point read;
  static double value = -1;
  const std::string now = procRoot();
  const auto t = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex);
  if (value < 0 || now != root || t - read > std::chrono::seconds(1)) {
    value = readBootTime(now);
    root = now;
    read = t;
  }
  return value;
}

// What a process is to the ones it starts. The desktop's plumbing starts
// applications rather than being part of them: the service manager, the
// session's leader and manager and the scripts that start a session, panels,
// menus, docks and run dialogs, and sandboxes that wrap one application. What
// they start is an entry of its own. A shell's commands are too when it runs
// them as jobs (in process groups of their own: an interactive shell); a
// script's commands count in the script's entry.
enum class ProcessKind : uint8_t { Unknown, Other, Starter, Shell };

// Short names as stat gives them: the first 15 bytes of the executable's name.
std::string_view shortName(std::string_view name) { return name.substr(0, 15); }

ProcessKind kindOf(const char* comm) {
  static const auto* const kinds = [] {
    auto* table = new std::unordered_map<std::string_view, ProcessKind>;
    for (std::string_view name : {
             // service and session managers, and what starts a session
             "systemd", "dbus-daemon", "dbus-run-session", "gnome-session-binary", "gnome-session",
             "gdm-x-session", "gdm-wayland-session", "xfce4-session", "lxqt-session", "lxsession",
             "mate-session", "cinnamon-session", "ksmserver", "startplasma-x11", "startplasma-wayland",
             "plasma_session", "x-session-manager", "Xsession", "startlxqt", "startxfce4", "startlxde",
             "xinit", "im-launch",
             // panels, menus, docks, run dialogs and desktops that start applications
             "lxqt-panel", "xfce4-panel", "wrapper-2.0", "mate-panel", "lxpanel", "plasmashell",
             "gnome-shell", "cinnamon", "budgie-panel", "krunner", "lxqt-runner", "xfce4-appfinder",
             "xfdesktop", "tint2", "plank", "openbox", "fluxbox", "icewm",
             // sandboxes
             "bwrap", "firejail"})
      table->emplace(shortName(name), ProcessKind::Starter);
    for (std::string_view name : {"sh", "bash", "dash", "zsh", "fish", "ksh", "mksh", "tcsh", "csh", "ash"})
      table->emplace(name, ProcessKind::Shell);
    return table;
  }();
  const std::string_view name(comm);
  // Xfce's panel plug-ins run in wrappers named after panel and plug-in ("panel-1-whiskermenu").
  if (name.size() > 7 && name.substr(0, 6) == "panel-" && name[6] >= '0' && name[6] <= '9') return ProcessKind::Starter;
  const auto it = kinds->find(name);
  return it != kinds->end() ? it->second : ProcessKind::Other;
}

}  // namespace

QString YRProcessInfo::processNameForPid(int pid) {
  Identity id;
  if (identity(pid, id)) return id.name;
  if (pid != 0) {
    const QString path = readLink(pid, "exe");
    const QString name = QFileInfo(path).fileName();
    if (!name.isEmpty()) return name;
  }
  return processShortNameForPid(pid);
}

QString YRProcessInfo::processShortNameForPid(int pid) {
  Record r;
  if (!record(pid, true, false, r) || r.ppid < 0) return {};
  return QString::fromUtf8(r.comm);
}

bool YRProcessInfo::canReadProcessDataForPid(int pid) { return processResidentSizeForPid(pid) != 0; }

quint64 YRProcessInfo::processResidentSizeForPid(int pid) {
  Record r;
  return record(pid, false, true, r) ? r.rssPages * pageSize() : 0;
}

quint64 YRProcessInfo::processVirtualSizeForPid(int pid) {
  Record r;
  return record(pid, false, true, r) ? r.vmPages * pageSize() : 0;
}

quint64 YRProcessInfo::processMemorySizeForPid(int pid) {
  // The process's own memory: resident pages less those backed by files or
  // shared memory (statm's "shared"), i.e. its anonymous resident pages.
  Record r;
  if (!record(pid, false, true, r)) return 0;
  return (r.rssPages > r.sharedPages ? r.rssPages - r.sharedPages : 0) * pageSize();
}

qint32 YRProcessInfo::processNumberOfThreadsForPid(int pid) {
  Record r;
  return record(pid, true, false, r) ? r.threads : 0;
}

double YRProcessInfo::processTotalTimeForPid(int pid) {
  Record r;
  if (!record(pid, true, false, r)) return 0.0;
  return static_cast<double>(r.utime + r.stime) / static_cast<double>(ticksPerSecond()) * coeffIntelARM();
}

double YRProcessInfo::coeffIntelARM() {
  // Linux reports CPU time in clock ticks on every processor kind: no
  // time-base factor applies.
  return 1.0;
}

bool YRProcessInfo::isARM() { return YRSystemInfo::isARM(); }

qint64 YRProcessInfo::processTotalIdleWakeupForPid(int pid) {
  // Linux counts no idle wake-ups. The times the process's main thread went to
  // sleep and was woken again (its voluntary context switches) stand in: one
  // small file per process, where summing every thread's would read one each.
  // A process of the last listing is read through the status file kept for
  // it (one pread); another, or a new process on the pid of one that ended,
  // by path.
  if (pid <= 0) return -1;
  const std::string root = procRoot();
  yrread::Buffer& buffer = yrread::threadBuffer();
  {
    std::lock_guard listing(gListerMutex);
    if (lister().readKept(root, pid, Lister::File::Status, buffer) == Lister::Read::Done)
      return yrread::fieldValue(buffer.view(), "voluntary_ctxt_switches");
  }
  const std::string path = root + '/' + std::to_string(pid) + "/status";
  if (!buffer.read(path.c_str())) return -1;
  return yrread::fieldValue(buffer.view(), "voluntary_ctxt_switches");
}

qint64 YRProcessInfo::processTotalCPUGPUEnergyForPid(int) {
  return -1;  // nor a per-process energy figure
}

double YRProcessInfo::processAvgCPUSinceStartForPid(int pid) {
  const QDateTime start = processStartDateForPid(pid);
  if (!start.isValid()) return -1.0;
  const double age = QDateTime::currentMSecsSinceEpoch() / 1000.0 - start.toMSecsSinceEpoch() / 1000.0;
  if (!(age > 0)) return -1.0;
  return processTotalTimeForPid(pid) / age;
}

QString YRProcessInfo::processPathForPid(int pid) {
  const QString p = readLink(pid, "cwd");
  return p.isEmpty() ? QString() : p;
}

QString YRProcessInfo::processPathExeForPid(int pid) {
  const QString p = readLink(pid, "exe");
  return p.isEmpty() ? QString() : p;
}

QImage YRProcessInfo::iconForPid(int pid) {
  // An application's icon is the one of the desktop entry that runs its
  // executable; a process no entry runs gets the default picture. Icons are
  // only looked up on the GUI thread, where the icon theme lives.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QThread::currentThread() == QCoreApplication::instance()->thread()) {
    Identity id;
    const bool known = identity(pid, id);
    if (known && id.hasIcon) return id.icon.isNull() ? defaultIconForProcess() : id.icon;
    const QString exe = known ? id.exe : readLink(pid, "exe");
    const QImage image = exe.isEmpty() ? QImage() : tv::Workspace::shared().iconForExecutable(exe);
    if (known) keepIcon(pid, id, image);
    if (!image.isNull()) return image;
  }
  return defaultIconForProcess();
}

QImage YRProcessInfo::defaultIconForProcess() {
  // A plain window glyph, drawn once: a process that is not an application.
  static const QImage icon = [] {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(3, 5, 26, 22);
    p.setPen(QPen(QColor(90, 90, 96), 1.5));
    p.setBrush(QColor(236, 236, 240));
    p.drawRoundedRect(frame, 3, 3);
    p.setBrush(QColor(120, 120, 128));
    p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), 5));
    p.setPen(QPen(QColor(60, 60, 66), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 15), QPointF(12, 18.5));
    p.drawLine(QPointF(12, 18.5), QPointF(8, 22));
    p.drawLine(QPointF(14, 22), QPointF(21, 22));
    return image;
  }();
  return icon;
}

void YRProcessInfo::bringRunningAppToForegroundForPID(int) {
  // The desktop offers no way to raise another process's window by pid.
}

QDateTime YRProcessInfo::processStartDateForPid(int pid) {
  Record r;
  if (!record(pid, true, false, r) || r.ppid < 0) return {};
  const double boot = bootTime();
  if (boot < 0) return {};
  const qint64 seconds = static_cast<qint64>(boot) + static_cast<qint64>(r.start / static_cast<uint64_t>(ticksPerSecond()));
  return QDateTime::fromSecsSinceEpoch(seconds);
}

qint32 YRProcessInfo::parentPidforPid(int pid) {
  Record r;
  if (!record(pid, true, false, r) || r.ppid < 0) return -1;
  return r.ppid;
}

qint64 YRProcessInfo::processPowerForPid(int, const QVariant&) { return 0; }

QList<int> YRProcessInfo::runningProcesses() { return runningProcessesisOnlyUser(false); }
QList<int> YRProcessInfo::runningUserProcesses() { return runningProcessesisOnlyUser(true); }

QList<int> YRProcessInfo::runningProcessesisOnlyUser(bool onlyUser) {
  bool ok = false;
  const auto snap = sample(onlyUser, false, &ok);
  QList<int> out;
  if (!ok) return out;
  out.reserve(static_cast<qsizetype>(snap->records.size()));
  for (auto it = snap->records.rbegin(); it != snap->records.rend(); ++it) out.push_back(it->pid);
  return out;
}

YRProcessTree YRProcessInfo::runningParentProcesses() { return runningParentProcessesisOnlyUser(false); }
YRProcessTree YRProcessInfo::runningUserParentProcesses() { return runningParentProcessesisOnlyUser(true); }

YRProcessTree YRProcessInfo::runningParentProcessesisOnlyUser(bool onlyUser) {
  bool ok = false;
  const auto snap = sample(onlyUser, true, &ok);
  YRProcessTree tree;
  if (!ok) return tree;
  const auto& records = snap->records;  // ascending pids; the list is the reverse
  const int n = static_cast<int>(records.size());
  auto indexOf = [&records](int pid) {
    auto it = std::lower_bound(records.begin(), records.end(), pid, [](const Record& r, int p) { return r.pid < p; });
    return it != records.end() && it->pid == pid ? static_cast<int>(it - records.begin()) : -1;
  };
  // What each listed parent is, looked up once and only for parents.
  std::vector<ProcessKind> kinds(records.size(), ProcessKind::Unknown);
  auto kindAt = [&](int i) {
    if (kinds[i] == ProcessKind::Unknown) kinds[i] = kindOf(records[i].comm);
    return kinds[i];
  };

  // Whom each process counts under: its parent, unless it has an entry of its own (-1).
  std::vector<int> under(records.size(), -1);
  for (int i = 0; i < n; ++i) {
    const Record& r = records[i];
    int parent = r.hasStat ? r.ppid : -1;
    const bool named = parent < 2;
    if (named) {
      parent = YRProcessExtraManager::extraParentForPid(r.pid);
      if (parent < 2 || parent == r.pid) continue;
    }
    // A parent outside the list (another user's process) leaves the process
    // at the top, so it does not vanish.
    const int p = indexOf(parent);
    if (p < 0) continue;
    if (!named) {
      // Started by the desktop's plumbing, detached into a session of its
      // own, or run by a shell as a job of its own: an entry of its own.
      const ProcessKind kind = kindAt(p);
      if (kind == ProcessKind::Starter || (r.session == r.pid && r.pid > 0)) continue;
      if (kind == ProcessKind::Shell && r.pgrp != records[p].pgrp) continue;
    }
    under[i] = p;
  }

  // Each process counts in the entry of its nearest ancestor with one. A loop
  // (pids reused while the table was read) is cut where it closes.
  constexpr int kUnset = -1, kOnPath = -2;
  std::vector<int> rootOf(records.size(), kUnset);
  std::vector<int> path;
  for (int i = 0; i < n; ++i) {
    int j = i;
    while (rootOf[j] == kUnset && under[j] >= 0) {
      rootOf[j] = kOnPath;
      path.push_back(j);
      j = under[j];
    }
    int root = j;
    if (rootOf[j] == kOnPath)
      under[j] = -1;
    else if (rootOf[j] >= 0)
      root = rootOf[j];
    rootOf[j] = root;
    for (int k : path) rootOf[k] = root;
    path.clear();
  }
  for (int i = 0; i < n; ++i)
    if (rootOf[i] == i) tree.insert(records[i].pid, {});
  for (int i = n - 1; i >= 0; --i)
    if (rootOf[i] != i) tree[records[rootOf[i]].pid].push_back(records[i].pid);
  return tree;
}

QString YRProcessInfo::bytesToReadbleString(double bytes) { return YRFormat::doubleCapacityToString(bytes); }

QString YRProcessInfo::VKMLoc(const QString& key) { return YRFormat::VKMLoc(key); }

int YRProcessInfo::recentProcessCount() {
  const auto snap = freshSnapshot(kCountFresh);
  return snap ? snap->total : -1;
}
