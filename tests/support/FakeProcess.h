#pragma once
// One process of a fake /proc tree, written as the kernel shows it: stat (with
// its process group and session) and statm.
#include <QByteArray>
#include <QString>

namespace tvtest {

struct FakeProcess {
  int pid = 0;
  int ppid = 1;
  QByteArray comm;  // the short name; empty leaves the process without a name
  // 0: the parent's, as a child has unless it starts a group or session of its
  // own; the process's own pid when the parent is not in the tree.
  int pgrp = 0;
  int session = 0;
  int tty = 0;
  quint64 userTicks = 0;
  quint64 systemTicks = 0;
  quint64 startTicks = 500;
  quint64 residentPages = 300;
  quint64 sharedPages = 0;
};

// Writes <root>/<pid>/stat and statm.
void writeProcess(const QString& root, const FakeProcess& process);

}  // namespace tvtest
