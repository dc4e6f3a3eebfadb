/*
 * Builds throwaway power-supply and process trees in temporary directories, points environment
 * variables at them, and starts the battery module for a test. Each fake writes plain files when
 * called, so a test can change a supply or a process between refreshes. The environment is shared
 * by the whole process, so fakes of the same kind must end in reverse order of creation: each puts
 * back the value it found.
 */
#include "tests/battery/BatterySupport.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMModuleModelBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "tests/support/FakeProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

namespace battest {

// Keeps the pointer, not a copy, so the name must outlive the scope, as a string literal does.
EnvRoot::EnvRoot(const char* variable, const QString& root)
    : variable_(variable), previous_(qgetenv(variable)), had_(qEnvironmentVariableIsSet(variable)) {
  qputenv(variable, root.toUtf8());
}

EnvRoot::~EnvRoot() {
  // An unset variable and an empty one both read back as an empty array; the flag tells them
  // apart.
  if (had_)
    qputenv(variable_, previous_);
  else
    qunsetenv(variable_);
}

// The directory member is declared before the environment one, so its path exists here and the
// variable is restored before the folder is deleted.
FakeSys::FakeSys() : env_("TALLYVANE_SYS_ROOT", dir_.path()) { QDir(dir_.path()).mkpath("class/power_supply"); }

void FakeSys::supply(const QString& name, const QString& type,
                     std::initializer_list<std::pair<const char*, const char*>> attributes) {
  const QString base = dir_.path() + "/class/power_supply/" + name + '/';
  tvtest::writeFile(base + "type", type.toUtf8() + '\n');
  for (const auto& [attr, value] : attributes) {
    // Tests the first character, so a value may be empty but not null.
    if (*value) tvtest::writeFile(base + QLatin1String(attr), QByteArray(value) + '\n');
  }
}

void FakeSys::uevent(const QString& name, const QByteArray& lines) {
  QByteArray out;
  for (const QByteArray& line : lines.split('\n')) {
    const QByteArray l = line.trimmed();
    // "CAPACITY=85" becomes "POWER_SUPPLY_CAPACITY=85"; blank lines are dropped.
    if (!l.isEmpty()) out += "POWER_SUPPLY_" + l + '\n';
  }
  tvtest::writeFile(dir_.path() + "/class/power_supply/" + name + "/uevent", out);
}

void FakeSys::remove(const QString& name) { QDir(dir_.path() + "/class/power_supply/" + name).removeRecursively(); }

FakeProc::FakeProc() : env_("TALLYVANE_PROC_ROOT", dir_.path()) {}

void FakeProc::process(int pid, int ppid, const char* comm, quint64 ticks) {
  tvtest::writeProcess(dir_.path(), {.pid = pid, .ppid = ppid, .comm = comm, .userTicks = ticks});
}

void FakeProc::wakeups(int pid, quint64 switches) {
  tvtest::writeFile(dir_.path() + QStringLiteral("/%1/status").arg(pid),
                    QStringLiteral("Name:\tx\nState:\tS (sleeping)\nvoluntary_ctxt_switches:\t%1\n"
                                   "nonvoluntary_ctxt_switches:\t7\n")
                        .arg(switches)
                        .toUtf8());
}

void FakeProc::remove(int pid) { QDir(dir_.path() + QStringLiteral("/%1").arg(pid)).removeRecursively(); }

Module::Module() : controller(std::make_unique<VKMModuleControllerBATTERY>()) {
  controller->init();
  // Linked into the test, the classes live in the test's own bundle.
  controller->bundleIdentifier = bat::kModuleId;
  controller->initMainApp();
  controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
}

// Defaulted here because unique_ptr needs the complete controller type, which the header only
// forward declares.
Module::~Module() = default;

VKMViewsControllerBATTERY* Module::views() const { return controller->viewsController(); }
VKMModuleModelBATTERY* Module::model() const { return controller->model(); }

void drain() { tvtest::settle(); }

}  // namespace battest
