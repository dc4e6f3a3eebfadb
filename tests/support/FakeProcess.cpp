/*
 * Writes the stat and statm text for one process, taking its group and session from the parent's
 * stat file unless they are given. A parent must therefore be written before its children.
 */
#include "tests/support/FakeProcess.h"

#include "tests/support/TestSupport.h"

#include <QFile>

namespace tvtest {

namespace {

// The process group and session of a process already written, {0, 0} when none is.
std::pair<int, int> groupAndSession(const QString& root, int pid) {
  QFile file(root + QStringLiteral("/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {0, 0};
  const QByteArray text = file.readAll();
  // A name may itself hold spaces or brackets, so splitting starts after the last ')'. "7 (a b) S
  // 1 5 6" leaves S, 1, 5, 6, and the result is {5, 6}.
  const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');  // state ppid pgrp session
  return f.size() > 3 ? std::pair{f[2].toInt(), f[3].toInt()} : std::pair{0, 0};
}

}  // namespace

void writeProcess(const QString& root, const FakeProcess& p) {
  auto [pgrp, session] = groupAndSession(root, p.ppid);
  // An explicit value wins over the parent's, and the process's own pid fills what is still zero.
  if (p.pgrp) pgrp = p.pgrp;
  if (p.session) session = p.session;
  if (!pgrp) pgrp = p.pid;
  if (!session) session = p.pid;
  const QString dir = root + QStringLiteral("/%1/").arg(p.pid);
  // The virtual size is made up as twice the resident one, in bytes here and in pages in statm:
  // 300 resident pages give 2457600 here and 600 there.
  const QString stat = QStringLiteral("%1 (%2) S %3 %4 %5 %6 -1 4194560 100 0 0 0 %7 %8 0 0 20 0 1 0 %9 %10 %11 "
                                      "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n")
                           .arg(p.pid)
                           .arg(QString::fromUtf8(p.comm))
                           .arg(p.ppid)
                           .arg(pgrp)
                           .arg(session)
                           .arg(p.tty)
                           .arg(p.userTicks)
                           .arg(p.systemTicks)
                           .arg(p.startTicks)
                           .arg(p.residentPages * 2 * 4096)
                           .arg(p.residentPages);
  writeFile(dir + QStringLiteral("stat"), stat.toUtf8());
  writeFile(dir + QStringLiteral("statm"),
            QStringLiteral("%1 %2 %3 10 0 900 0\n").arg(p.residentPages * 2).arg(p.residentPages).arg(p.sharedPages).toUtf8());
}

}  // namespace tvtest
