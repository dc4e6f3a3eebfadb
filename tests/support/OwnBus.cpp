/*
 * Writes a small bus configuration into a temporary folder, starts dbus-daemon on it and keeps the
 * address the daemon prints. A step that fails leaves the address empty. The destructor ends the
 * daemon through kill().
 */
#include "tests/support/OwnBus.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStandardPaths>

namespace tvtest {

OwnBus::OwnBus(const QString& serviceFolder) {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty() || !dir_.isValid()) return;
  const QString config = dir_.filePath(QStringLiteral("bus.conf"));
  QByteArray text =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n  <include>" TV_TEST_BUS_CONFIG
      "</include>\n";
  // Escaped, as a path with & or < would break the XML.
  if (!serviceFolder.isEmpty()) text += "  <servicedir>" + serviceFolder.toHtmlEscaped().toUtf8() + "</servicedir>\n";
  text += "</busconfig>\n";
  writeFile(config, text);
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // With --nofork the daemon stays the process started here, so pid() and kill() reach it.
  process_.start(daemon, {QStringLiteral("--config-file=") + config,
                          QStringLiteral("--address=unix:dir=") + dir_.path(), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
  if (!process_.waitForStarted(kPatienceMs)) return;
  // An exit ends the wait too; with no line to read, the address stays empty.
  waitFor([&] { return process_.canReadLine() || process_.state() != QProcess::Running; });
  address_ = QString::fromUtf8(process_.readLine()).trimmed();
}

OwnBus::~OwnBus() { kill(); }

void OwnBus::kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(kPatienceMs);
}

}  // namespace tvtest
