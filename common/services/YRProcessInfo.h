#pragma once
// The running processes and what one process is: name, sizes, threads, CPU
// time, start date, parent, icon. Read from /proc (tv::paths::procRoot()).
//
// The classes keep three kinds of state: the last listing's per-process
// figures, so that the ranking that follows a listing (CPU times, footprints of
// every process of the tree) does not read each file twice; the stat and statm
// files of the listed processes, kept open and read again by the next listing;
// and each process's name, executable and icon while its pid, start time and
// short name stay the same.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Top-level process id -> the processes that count in its entry: every
// descendant that is not an entry of its own (see runningParentProcessesisOnlyUser).
using YRProcessTree = QMap<int, QList<int>>;

class YRProcessInfo {
 public:
  static QString processNameForPid(int pid);
  static QString processShortNameForPid(int pid);
  static bool canReadProcessDataForPid(int pid);
  static quint64 processResidentSizeForPid(int pid);
  static quint64 processVirtualSizeForPid(int pid);
  static quint64 processMemorySizeForPid(int pid);
  static qint32 processNumberOfThreadsForPid(int pid);
  static double processTotalTimeForPid(int pid);
  static double coeffIntelARM();
  static bool isARM();
  static qint64 processTotalIdleWakeupForPid(int pid);
  static qint64 processTotalCPUGPUEnergyForPid(int pid);
  static double processAvgCPUSinceStartForPid(int pid);
  static QString processPathForPid(int pid);
  static QString processPathExeForPid(int pid);
  static QImage iconForPid(int pid);
  static QImage defaultIconForProcess();
  static void bringRunningAppToForegroundForPID(int pid);
  static QDateTime processStartDateForPid(int pid);
  static qint32 parentPidforPid(int pid);
  static qint64 processPowerForPid(int pid, const QVariant& configuration);

  // Process ids, the last of the kernel's table first; empty when /proc cannot be read.
  static QList<int> runningProcesses();
  static QList<int> runningUserProcesses();
  static QList<int> runningProcessesisOnlyUser(bool onlyUser);
  static YRProcessTree runningParentProcesses();
  static YRProcessTree runningUserParentProcesses();
  // One entry per top-level process, with every process under it that has no
  // entry of its own, in the list's order: each listed process is a key or in
  // exactly one list. A process is top-level when its parent is below 2 (and
  // the private module names none), is not listed, or is the desktop's
  // plumbing (service or session manager, panel, launcher, sandbox), or when
  // it leads a session of its own or is a shell's job.
  static YRProcessTree runningParentProcessesisOnlyUser(bool onlyUser);

  static QString bytesToReadbleString(double bytes);
  static QString VKMLoc(const QString& key);
  static void testingdata() {}

  // The number of processes the last listing saw when it is at most a few
  // seconds old, else -1 (the CPU sampler's task count reuses it).
  static int recentProcessCount();
};
