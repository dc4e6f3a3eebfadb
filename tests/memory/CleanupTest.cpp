// The clean-up's block: its cap (MemAvailable less the reserve, the cgroup
// room), the step and stop rules with injected effects (never real
// gigabytes), and the child itself on a fixture that allows a few MiB.
#include "modules/memory/VKMMemoryCleanup.h"
#include "tests/memory/MemSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

constexpr int64_t MiB = memclean::kMiB;
constexpr int64_t GiB = 1024 * MiB;

QString cleaner() {
  return QStringLiteral(TV_MEM_BUNDLE) + QStringLiteral("/Contents/MacOS/vkmMEMCleaner");
}

// A /proc with only a meminfo of these figures (MiB).
struct MemInfoRoot {
  MemInfoRoot(int64_t total, int64_t free, int64_t available, int64_t inactive) {
    tvtest::writeFile(dir.path() + "/meminfo", QStringLiteral("MemTotal: %1 kB\nMemFree: %2 kB\nMemAvailable: %3 kB\n"
                                                              "Inactive: %4 kB\n")
                                                   .arg(total * 1024)
                                                   .arg(free * 1024)
                                                   .arg(available * 1024)
                                                   .arg(inactive * 1024)
                                                   .toUtf8());
  }
  std::string root() const { return dir.path().toStdString(); }
  QTemporaryDir dir;
};

TEST(CleanupSize, CapsAtMemAvailableLessTheReserveAndAtTheCgroupRoom) {
  // The reserve is the larger of 10% of MemTotal and 256 MiB.
  EXPECT_EQ(memclean::reserveFor(1 * GiB), 256 * MiB);
  EXPECT_EQ(memclean::reserveFor(16 * GiB), 16 * GiB / 10);
  EXPECT_EQ(memclean::room(MemInfoRoot(16384, 2048, 8192, 4096).root(), "/nonexistent"), 8 * GiB - 16 * GiB / 10);
  EXPECT_EQ(memclean::room(MemInfoRoot(1024, 100, 200, 50).root(), "/nonexistent"), -56 * MiB);

  // user.slice allows 2 GiB and uses 1; its child scope has no limit of its own.
  const std::string tree = tvtest::fixture("readings/cgroup-limited").toStdString();
  EXPECT_EQ(memclean::cgroupRoom(tree + "/proc", tree + "/sys"), 1 * GiB);
  EXPECT_EQ(memclean::room(tree + "/proc", tree + "/sys"), 1 * GiB);
  // Without a cgroup file, or without the cgroup tree, nothing limits.
  EXPECT_EQ(memclean::cgroupRoom("/nonexistent", tree + "/sys"), memclean::kNoLimit);
  EXPECT_EQ(memclean::cgroupRoom(tree + "/proc", "/nonexistent"), memclean::kNoLimit);

  // Unreadable statistics: no room.
  EXPECT_LE(memclean::room("/nonexistent", "/nonexistent"), 0);
  // Moved roots never give more than the machine's own.
  EXPECT_LE(memclean::roomOnThisMachine(tree + "/proc", tree + "/sys"), memclean::room("/proc", "/sys"));
}

TEST(CleanupSize, ALimitWhoseUsageCannotBeReadLeavesNoRoom) {
  QTemporaryDir dir;
  tvtest::writeFile(dir.path() + "/proc/self/cgroup", "12:cpu:/x\n0::/box\n");
  tvtest::writeFile(dir.path() + "/sys/fs/cgroup/box/memory.max", "1073741824\n");
  EXPECT_EQ(memclean::cgroupRoom((dir.path() + "/proc").toStdString(), (dir.path() + "/sys").toStdString()), 0);
}

// Effects that record what the child would do.
struct Recorder {
  std::vector<int64_t> rooms;  // the room each reading gives, the last one repeated
  bool protects = true;
  bool maps = true;
  size_t readings = 0;
  std::vector<int64_t> steps;  // MiB
  int64_t mapped = 0;
  std::vector<char> block = std::vector<char>(1);

  memclean::Effects effects() {
    memclean::Effects e;
    e.protect = [this] { return protects; };
    e.map = [this](int64_t bytes) -> char* {
      mapped = bytes;
      return maps ? block.data() : nullptr;
    };
    e.room = [this] { return rooms[std::min(readings++, rooms.size() - 1)]; };
    e.write = [this](char*, int64_t bytes) { steps.push_back(bytes / MiB); };
    return e;
  }
};

TEST(CleanupFill, WritesIn64MiBStepsWhileTheNextStepFits) {
  struct Case {
    const char* name;
    int64_t bytes;
    std::vector<int64_t> rooms;
    std::vector<int64_t> steps;  // MiB
  };
  const Case cases[] = {
      {"room to spare", 150 * MiB, {GiB}, {64, 64, 22}},
      // The room shrinks as the block is written: the third step would cross the reserve.
      {"room runs out", 200 * MiB, {200 * MiB, 136 * MiB, 63 * MiB}, {64, 64}},
      {"no room from the start", 100 * MiB, {10 * MiB}, {}},
      {"an exact fit", 64 * MiB, {64 * MiB}, {64}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.rooms = c.rooms;
    const int64_t written = memclean::fill(c.bytes, r.effects());
    EXPECT_EQ(r.steps, c.steps) << c.name;
    int64_t sum = 0;
    for (int64_t step : c.steps) sum += step * MiB;
    EXPECT_EQ(written, sum) << c.name;
    EXPECT_EQ(r.mapped, c.bytes) << c.name;
  }
}

TEST(CleanupFill, WritesNothingUnprotectedOrUnmapped) {
  Recorder unprotected;
  unprotected.rooms = {GiB};
  unprotected.protects = false;
  EXPECT_EQ(memclean::fill(100 * MiB, unprotected.effects()), 0);
  EXPECT_EQ(unprotected.mapped, 0);  // not even mapped

  Recorder unmapped;
  unmapped.rooms = {GiB};
  unmapped.maps = false;
  EXPECT_EQ(memclean::fill(100 * MiB, unmapped.effects()), 0);
  EXPECT_TRUE(unmapped.steps.empty());
}

TEST(CleanupArguments, RoundTripAndRefuseAnythingElse) {
  memclean::Request request;
  request.bytes = 5 * MiB;
  request.parent = 4242;
  request.procRoot = "/tmp/a b/proc";
  memclean::Request back;
  ASSERT_TRUE(memclean::parseArguments(memclean::arguments(request), back));
  EXPECT_EQ(back.bytes, request.bytes);
  EXPECT_EQ(back.parent, 4242);
  EXPECT_EQ(back.procRoot, "/tmp/a b/proc");
  EXPECT_EQ(back.sysRoot, "/sys");
  const std::vector<std::vector<std::string>> bad{
      {},
      {"--bytes", "0", "--parent", "4242", "--proc-root", "/proc", "--sys-root", "/sys"},
      {"--bytes", "12x", "--parent", "4242", "--proc-root", "/proc", "--sys-root", "/sys"},
      {"--bytes", "12", "--parent", "1", "--proc-root", "/proc", "--sys-root", "/sys"},
      {"--bytes", "12", "--parent", "4242", "--proc-root", "relative", "--sys-root", "/sys"},
      {"--bytes", "12", "--bytes", "12", "--proc-root", "/proc", "--sys-root", "/sys"},
  };
  for (const auto& args : bad) EXPECT_FALSE(memclean::parseArguments(args, back)) << args.size();
}

// The real child, on a /proc that allows 4 MiB above the reserve.
struct ChildRun {
  QString out;
  int exitCode = -1;
};
ChildRun runChild(const QStringList& args) {
  QProcess child;
  child.start(cleaner(), args);
  EXPECT_TRUE(child.waitForFinished(tvtest::kPatienceMs));
  return {QString::fromUtf8(child.readAllStandardOutput()), child.exitCode()};
}

TEST(CleanupChild, MakesItselfTheFirstChoiceOfTheOomKillerAndWritesTheCappedBlock) {
  MemInfoRoot proc(1024, 100, 256 + 4, 50);
  const QString pid = QString::number(QCoreApplication::applicationPid());
  const QStringList base{"--parent", pid, "--proc-root", proc.dir.path(), "--sys-root", "/nonexistent"};

  ChildRun filled = runChild(QStringList{"--bytes", QString::number(4 * MiB)} + base);
  EXPECT_EQ(filled.exitCode, memclean::kExitFilled);
  EXPECT_EQ(filled.out, "oom_score_adj 1000\nwritten 4194304\n");

  // Asked for more than the room: the only step would cross the reserve.
  ChildRun tooBig = runChild(QStringList{"--bytes", QString::number(8 * MiB)} + base);
  EXPECT_EQ(tooBig.exitCode, memclean::kExitNothingWritten);
  EXPECT_TRUE(tooBig.out.endsWith("written 0\n")) << tooBig.out.toStdString();

  // Started by someone else than the parent it names: nothing written.
  QStringList wrongParent{"--bytes", QString::number(4 * MiB), "--parent", "999999", "--proc-root", proc.dir.path(),
                          "--sys-root", "/nonexistent"};
  EXPECT_EQ(runChild(wrongParent).exitCode, memclean::kExitNothingWritten);

  EXPECT_EQ(runChild({"--bytes"}).exitCode, memclean::kExitUsage);
}

}  // namespace
