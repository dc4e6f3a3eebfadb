/*
 * Builds a made-up machine for the CPU module's tests and starts the module on it. The fixture's
 * /proc and /sys files are copied into temporary directories, and two environment variables point
 * readers there while a manual clock stands in as the current one. Tests then rewrite those copies
 * to add processes or take processors offline. The fake machine has to exist before the module
 * starts, so that the first readings come from the copies.
 */
#include "tests/cpu/CpuSupport.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "modules/cpu/VKMModuleController.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/FakeProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <unistd.h>

namespace cputest {

void loadBundle() {
  // The static makes the load happen once per test process; later calls only check the remembered
  // result again.
  static const bool loaded = [] {
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(QStringLiteral(TV_CPU_BUNDLE));
    return bundle && bundle->load();
  }();
  ASSERT_TRUE(loaded) << TV_CPU_BUNDLE;
}

// Whether the variable existed is noted before it is overwritten, so the destructor can tell an
// unset variable from an empty one.
ScopedEnv::ScopedEnv(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
  previous_ = qgetenv(name);
  qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    qputenv(name_, previous_);
  else
    qunsetenv(name_);
}

FakeMachine::FakeMachine(const QString& sysFixture, const QString& cpuinfo) {
  const QString from = tvtest::fixture(QStringLiteral("cpu/proc"));
  for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(from + u'/' + f, dir_.path() + u'/' + f);
  if (!cpuinfo.isEmpty())
    QFile::copy(tvtest::fixture(QStringLiteral("readings/") + cpuinfo + QStringLiteral("/cpuinfo")),
                dir_.path() + QStringLiteral("/cpuinfo"));
  proc_ = std::make_unique<ScopedEnv>("TALLYVANE_PROC_ROOT", dir_.path());
  const QString sys = tvtest::fixture(QStringLiteral("readings/") + sysFixture);
  QDirIterator it(sys, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    // The part of the path after the fixture's root keeps its leading slash, so the tree is
    // rebuilt unchanged under the temporary directory.
    tvtest::writeFile(sysDir_.path() + f.mid(sys.size()), tvtest::readFile(f));
  }
  sys_ = std::make_unique<ScopedEnv>("TALLYVANE_SYS_ROOT", sysDir_.path());
  tv::Clock::setCurrent(&clock_);
}

FakeMachine::~FakeMachine() { tv::Clock::setCurrent(nullptr); }

void FakeMachine::process(int pid, int ppid, const char* comm, double cpuSeconds, double start) {
  const long hz = ::sysconf(_SC_CLK_TCK);
  tvtest::writeProcess(dir_.path(), {.pid = pid,
                                     .ppid = ppid,
                                     .comm = comm,
                                     .userTicks = static_cast<quint64>(cpuSeconds * hz + 0.5),
                                     .startTicks = static_cast<quint64>(start * hz),
                                     .residentPages = 2500,
                                     .sharedPages = 2000});
}

void FakeMachine::setOnline(int count) {
  tvtest::writeFile(sysDir_.path() + QStringLiteral("/devices/system/cpu/online"),
                    "0-" + QByteArray::number(count - 1) + '\n');
  // The kernel lists only the online processors in /proc/stat.
  QByteArray stat;
  // Starting from the fixture, not the current copy, lets a later call bring processors back.
  for (const QByteArray& line : tvtest::readFile(tvtest::fixture(QStringLiteral("cpu/proc/stat"))).split('\n')) {
    bool numbered = false;
    // The total line "cpu " has no digits to parse, so it stays; with a count of 6, cpu6 and cpu7
    // are dropped.
    const int cpu = line.startsWith("cpu") ? line.mid(3, line.indexOf(' ') - 3).toInt(&numbered) : -1;
    if (line.isEmpty() || (numbered && cpu >= count)) continue;
    stat += line + '\n';
  }
  tvtest::writeFile(dir_.path() + QStringLiteral("/stat"), stat);
}

void FakeMachine::removeProcess(int pid) { QDir(dir_.path() + QStringLiteral("/%1").arg(pid)).removeRecursively(); }

std::unique_ptr<VKMModuleController> startModule() {
  loadBundle();
  auto module = std::make_unique<VKMModuleController>();
  module->init();
  module->initMainApp();
  module->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  drain();
  return module;
}

void drain() { tvtest::settle(); }

}  // namespace cputest
