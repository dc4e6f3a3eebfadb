#pragma once
// What every benchmark executable shares: the process it runs in and the
// process count its counters report.
#include "platform/core/Process.h"

#include <QString>
#include <optional>
#include <vector>

namespace benchmark {
class State;
}

namespace tvbench {

// How a benchmark's process starts; by default a QApplication on the
// offscreen platform (unless QT_QPA_PLATFORM names another), the home and the
// process kind left as they are.
struct Process {
  // A QCoreApplication instead: no platform at all.
  Process& noGui() {
    gui_ = false;
    return *this;
  }
  // TALLYVANE_HOME at a temporary folder for the run, so nothing reads or
  // writes the user's own settings.
  Process& privateHome() {
    privateHome_ = true;
    return *this;
  }
  Process& kind(tv::process::Kind kind) {
    kind_ = kind;
    return *this;
  }
  // A widget extension's process of that extension point.
  Process& extension(const QString& extensionPoint) {
    kind_ = tv::process::Kind::Extension;
    extensionPoint_ = extensionPoint;
    return *this;
  }

  bool gui_ = true;
  bool privateHome_ = false;
  std::optional<tv::process::Kind> kind_;
  QString extensionPoint_;
};

// Sets the process up, runs the benchmarks the command line selects and
// returns main()'s status.
int run(int argc, char** argv, const Process& process = Process());

// Runs the selected benchmarks in a process already set up.
void runSelected(int& argc, char** argv);

// The process folders in /proc now.
int processCount();

// Starts the command (found on PATH, its output to /dev/null) and waits for
// it, once per iteration: what a shell tool costs for comparable work. The
// state is marked skipped when the command cannot be started.
void spawnEach(benchmark::State& state, std::vector<const char*> command);

}  // namespace tvbench
