#pragma once
// A bus daemon of a test's own, which the test may kill (a log-out ends the
// session bus): the tests' bus configuration, and where asked a service
// folder of the test's, so that a call to a name there starts its program.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tvtest {

class OwnBus {
 public:
  // `serviceFolder`: D-Bus service files the bus starts programs from; none
  // when empty.
  explicit OwnBus(const QString& serviceFolder = {});
  ~OwnBus();
  OwnBus(const OwnBus&) = delete;
  OwnBus& operator=(const OwnBus&) = delete;

  // Empty where no daemon could be started.
  QString address() const { return address_; }
  qint64 pid() const { return process_.processId(); }
  // Ends the daemon at once (SIGKILL) and waits for it.
  void kill();

 private:
  QTemporaryDir dir_;
  QProcess process_;
  QString address_;
};

}  // namespace tvtest
