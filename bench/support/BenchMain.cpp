/*
 * Prepares the process a benchmark program runs in, then hands over to Google Benchmark. The
 * process kind, extension point, home directory and Qt platform are set before the application
 * object is created, so code that reads them from then on finds these settings. Two helpers serve
 * the benchmarks themselves: one counts processes, the other times an external command.
 */
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

extern char** environ;

namespace tvbench {

int run(int argc, char** argv, const Process& process) {
  if (process.kind_) tv::process::setKind(*process.kind_);
  if (!process.extensionPoint_.isEmpty()) tv::process::setExtensionPointIdentifier(process.extensionPoint_);
  // Declared before app, so the directory is removed only after the application object is gone.
  std::optional<QTemporaryDir> home;
  if (process.privateHome_) {
    home.emplace();
    qputenv("TALLYVANE_HOME", home->path().toUtf8());
  }
  std::unique_ptr<QCoreApplication> app;
  if (process.gui_) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  runSelected(argc, argv);
  return 0;
}

void runSelected(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

int processCount() {
  int n = 0;
  DIR* d = ::opendir("/proc");
  // If /proc cannot be opened the loop ends at once and the count is 0.
  while (const dirent* e = d ? ::readdir(d) : nullptr)
    if (e->d_name[0] >= '1' && e->d_name[0] <= '9') ++n;
  if (d) ::closedir(d);
  return n;
}

void spawnEach(benchmark::State& state, std::vector<const char*> command) {
  command.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, command[0], &actions, nullptr, const_cast<char**>(command.data()), environ) != 0) {
      const std::string missing = std::string(command[0]) + " is not installed";
      state.SkipWithError(missing.c_str());
      // SkipWithError does not leave the loop by itself.
      break;
    }
    // Waiting makes each pass cover the command's whole run and leaves no zombie behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace tvbench
