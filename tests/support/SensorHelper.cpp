#include "tests/support/SensorHelper.h"

#include "tests/support/TestSupport.h"

#include <csignal>

namespace tvtest {

SensorHelper::SensorHelper(const QProcessEnvironment& extra) : extra_(extra) { process_.setProgram(path()); }

SensorHelper::~SensorHelper() { stop(); }

QString SensorHelper::path() {
  return buildDir() + QStringLiteral("/Tally Vane Helper.app/Contents/MacOS/tallyvane-helper");
}

bool SensorHelper::start(const std::function<bool()>& answers) {
  // The environment of the moment: a home or root the test set since.
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  all.insert(extra_);
  process_.setProcessEnvironment(all);
  process_.start();
  if (!process_.waitForStarted(kPatienceMs)) return false;
  return !answers || waitFor(answers);
}

void SensorHelper::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  // A helper the test stopped would never see the terminate.
  ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
  process_.terminate();
  if (!process_.waitForFinished(kPatienceMs)) {
    process_.kill();
    process_.waitForFinished(kPatienceMs);
  }
}

}  // namespace tvtest
