#pragma once
// The sensor helper of the build tree as a process of the test's own, for
// the object's life: started on request, ended (woken first, should the test
// have stopped it) when the object goes.
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>

namespace tvtest {

class SensorHelper {
 public:
  // `extra` is added to this process's environment as it is at start().
  explicit SensorHelper(const QProcessEnvironment& extra = {});
  ~SensorHelper();
  SensorHelper(const SensorHelper&) = delete;
  SensorHelper& operator=(const SensorHelper&) = delete;

  // Starts the helper and waits until `answers` holds (the client's own
  // check, say VKMHelperObject::isHelperRunning), within kPatienceMs.
  bool start(const std::function<bool()>& answers);
  // Ends it and waits for its end; nothing when it does not run.
  void stop();
  QProcess& process() { return process_; }
  static QString path();

 private:
  QProcessEnvironment extra_;
  QProcess process_;
};

}  // namespace tvtest
