/*
 * Builds the surroundings the memory tests run in. A FakeProc points TALLYVANE_PROC_ROOT at its
 * own temporary folder for as long as it lives, and tests add processes to that folder as files.
 * startModule loads the bundle, takes a new controller through its start-up calls and drains the
 * event loop before handing it over.
 */
#include "tests/memory/MemSupport.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/FakeProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

namespace memtest {

void loadBundle() {
  // The static runs the load once per test program and keeps its result, so after a failure every
  // later call fails the assertion without trying again.
  static const bool loaded = [] {
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(QStringLiteral(TV_MEM_BUNDLE));
    return bundle && bundle->load();
  }();
  ASSERT_TRUE(loaded) << TV_MEM_BUNDLE;
}

// had_ tells an unset variable from an empty one, since qgetenv returns an empty array for both.
FakeProc::FakeProc() : had_(qEnvironmentVariableIsSet("TALLYVANE_PROC_ROOT")) {
  previous_ = qgetenv("TALLYVANE_PROC_ROOT");
  const QString from = tvtest::fixture(QStringLiteral("readings/proc-memory"));
  for (const char* f : {"meminfo", "vmstat"})
    QFile::copy(from + u'/' + QLatin1String(f), dir_.path() + u'/' + QLatin1String(f));
  qputenv("TALLYVANE_PROC_ROOT", dir_.path().toUtf8());
}

// This body runs before dir_ is destroyed, so the variable is put back before the folder is
// removed.
FakeProc::~FakeProc() {
  if (had_)
    qputenv("TALLYVANE_PROC_ROOT", previous_);
  else
    qunsetenv("TALLYVANE_PROC_ROOT");
}

void FakeProc::process(int pid, int ppid, const char* comm, quint64 residentPages, quint64 sharedPages) {
  tvtest::writeProcess(dir_.path(), {.pid = pid,
                                     .ppid = ppid,
                                     .comm = comm,
                                     .userTicks = 10,
                                     .systemTicks = 5,
                                     .residentPages = residentPages,
                                     .sharedPages = sharedPages});
}

void FakeProc::vanishing(int pid, quint64 residentPages) {
  // 100 resident pages give "200 100 0 10 0 900 0": size, resident, then no shared pages.
  tvtest::writeFile(dir_.path() + QStringLiteral("/%1/statm").arg(pid),
                    QStringLiteral("%1 %2 0 10 0 900 0\n").arg(residentPages * 2).arg(residentPages).toUtf8());
}

QVariantMap sample() {
  // Wired, app and compressed add up to 8.5 GiB used; the other 7.5 of 16 GiB make the 47%
  // available that the menu-bar tests expect.
  return {{mem::kWired, 2 * kGiB},     {mem::kApp, 6 * kGiB},       {mem::kCompress, 0.5 * kGiB},
          {mem::kFree, 3 * kGiB},      {mem::kInactive, 2 * kGiB},  {mem::kActive, 5 * kGiB},
          {mem::kCache, 3.5 * kGiB},   {mem::kTotal, 16 * kGiB},    {mem::kPressure, 40.0},
          {mem::kTotalSwap, 4 * kGiB}, {mem::kSwapUsed, 1 * kGiB},  {mem::kPageIns, 1234567.0},
          {mem::kPageOut, 89.0}};
}

std::unique_ptr<VKMModuleControllerMEM> startModule() {
  loadBundle();
  auto module = std::make_unique<VKMModuleControllerMEM>();
  module->init();
  module->initMainApp();
  module->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  drain();
  return module;
}

void drain() { tvtest::settle(); }

}  // namespace memtest
