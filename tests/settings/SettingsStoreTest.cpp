#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/support/FailingCalls.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString kModule = QStringLiteral("com.brantholm.vkmCPU");

// Uses the executable's own home: the shared group centre is made once per process.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(VKMUserDefaults::appUserDefaults().filePath());
    tv::Clock::setCurrent(&clock);
    token = tv::NotificationCenter::defaultCenter().addObserver(
        nullptr, vkm::kWidgetCenterToReload, [this](const tv::Notification& n) { reloads << n.object.toString(); });
  }
  void TearDown() override {
    tv::NotificationCenter::defaultCenter().removeObserver(token);
    tv::Clock::setCurrent(nullptr);
    tv::process::setKind(tv::process::Kind::Application);
  }
  QString notificationFile() const {
    return tv::paths::groupContainer(vkm::kAppGroupId) + "/Library/Notifications/YRWidgetSettingsDidChange";
  }
  QByteArray postedKey() const { return tvtest::readFile(notificationFile()); }

  tv::ManualClock clock;
  QStringList reloads;
  tv::NotificationCenter::Token token = 0;
};

}  // namespace

TEST(SettingsEquality, IsBeforeEqualAfterTable) {
  struct Row {
    const char* what;
    QVariant before, after;
    bool equal;
  } rows[] = {
      {"both nil", {}, {}, true},
      {"nil then value", {}, qint64(1), false},
      {"equal integers", qint64(3), qint64(3), true},
      {"integer and equal real", qint64(3), 3.0, false},
      {"equal reals", 3.0, 3.0, true},
      {"different numbers", qint64(3), qint64(4), false},
      {"bool and equal integer", true, qint64(1), false},
      {"equal bools", false, false, true},
      {"equal data", QByteArray("ab"), QByteArray("ab"), true},
      {"equal arrays", QVariantList{1, "x"}, QVariantList{1, "x"}, true},
      {"equal dictionaries", QVariantMap{{"a", 1}}, QVariantMap{{"a", 1}}, true},
      {"same string", QStringLiteral("s"), QStringLiteral("s"), false},
      {"same date", QDateTime::fromSecsSinceEpoch(5), QDateTime::fromSecsSinceEpoch(5), false},
  };
  for (const Row& r : rows) EXPECT_EQ(VKMPreferencesForModules::isBefore(r.before, r.after), r.equal) << r.what;
}

TEST_F(SettingsStore, AnnouncesRealChangesOnlyThenAsksForAReloadFiveSecondsLater) {
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  struct Step {
    const char* what;
    QVariant value;
    bool announced;
  } steps[] = {
      {"first write", qint64(2), true},
      {"equal number", qint64(2), false},
      {"equal number as a real, another kind", 2.0, true},
      {"equal real", 2.0, false},
      {"different number", qint64(3), true},
      {"bool of equal value", true, true},
      {"string", QStringLiteral("x"), true},
      {"same string again", QStringLiteral("x"), true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const QByteArray before = postedKey();
    reloads.clear();
    std::optional<bool> decided;
    store->setObject(s.value, "graphType", kModule, [&](bool scheduled) { decided = scheduled; });
    EXPECT_TRUE(tv::plist::equal(store->objectForKey("graphType", kModule), s.value));
    tvtest::settle();
    EXPECT_EQ(postedKey() != before, s.announced);
    EXPECT_EQ(decided, std::optional<bool>(s.announced));
    clock.advance(4.9);
    EXPECT_TRUE(reloads.isEmpty());
    clock.advance(0.2);
    EXPECT_EQ(reloads, s.announced ? QStringList{""} : QStringList{});
  }
}

TEST_F(SettingsStore, ExtensionProcessSchedulesTheReloadButPostsNothing) {
  tv::process::setKind(tv::process::Kind::Extension);
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  const QByteArray before = postedKey();
  store->setObject(qint64(7), "k", kModule);
  tvtest::settle();
  clock.advance(5.0);
  EXPECT_EQ(postedKey(), before);
  EXPECT_EQ(reloads, QStringList{""});
}

TEST_F(SettingsStore, ReadsAndRemovals) {
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  EXPECT_FALSE(store->objectForKey("k", "com.brantholm.vkmNone").isValid());
  store->removeObjectForKey("k", "com.brantholm.vkmNone");
  const QVariant dict = VKMUserDefaults::appUserDefaults().object("com.brantholm.vkmNone");
  EXPECT_EQ(dict.typeId(), QMetaType::QVariantMap);
  EXPECT_TRUE(dict.toMap().isEmpty());

  VKMUserDefaults::updateThePrefDicoWithDouble(2.5, "vkmSlideInterval");
  VKMUserDefaults::updateThePrefDico(1, "vkmApplicationType");
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval").toDouble(), 2.5);
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmApplicationType").typeId(), QMetaType::LongLong);
  BSWidget::reloadBSWidget("kind.x");
  EXPECT_EQ(reloads, QStringList{"kind.x"});
}

TEST_F(SettingsStore, MigrationMovesOldSettingsOnlyWhileTheSuiteFileIsMissing) {
  const QString old =
      tv::paths::containerData(vkm::kHostBundleId) + "/Library/Preferences/com.brantholm.tallyvane.plist";
  ASSERT_TRUE(tv::plist::writeFile(old, QVariantMap{{"vkmSlideInterval", qint64(5)}, {"old", true}}));
  EXPECT_EQ(VKMUserDefaults::preferencesGroupFilePath(), VKMUserDefaults::appUserDefaults().filePath());

  // The suite exists: nothing moves.
  VKMUserDefaults::updateThePrefDicoWithInteger(1, "vkmSlideInterval");
  VKMUserDefaults::transferLocalToGroupPreferencesIfNeeded();
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval").toLongLong(), 1);
  EXPECT_FALSE(VKMUserDefaults::getValueFromThePrefDico("old").isValid());

  // No suite yet: every old key is copied.
  QFile::remove(VKMUserDefaults::appUserDefaults().filePath());
  EXPECT_FALSE(VKMUserDefaults::urlPathToPreferencesGroup());
  VKMUserDefaults::transferLocalToGroupPreferencesIfNeeded();
  EXPECT_TRUE(VKMUserDefaults::urlPathToPreferencesGroup());
  EXPECT_EQ(VKMUserDefaults::getValueFromThePrefDico("vkmSlideInterval").toLongLong(), 5);
  EXPECT_TRUE(VKMUserDefaults::getValueFromThePrefDico("old").toBool());
  QFile::remove(old);
}

// Two processes of the settings tool: the watcher prints each changed value, the
// writer's reload request follows about five seconds after its change.
TEST(SettingsTool, TwoProcessesTalkThroughTheGroupContainer) {
  tvtest::TempHome home;
  const QString tool = tvtest::binDir() + "/tvsettings";
  QProcess watcher;
  watcher.start(tool, {"watch", kModule});
  ASSERT_TRUE(watcher.waitForStarted());
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.canReadLine(); }));
  EXPECT_TRUE(watcher.readLine().contains("watching"));

  // A key is printed as a JSON string: one holding " = " or a line break
  // reads back as itself.
  const QString key = QStringLiteral("update = Interval\nx");
  QProcess writer;
  writer.start(tool, {"set", kModule, key, "4"});
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.canReadLine(); }));
  const QByteArray line = watcher.readLine();
  EXPECT_TRUE(line.endsWith(R"( com.brantholm.vkmCPU "update = Interval\nx" = 4)" + QByteArray("\n")))
      << line.constData();
  ASSERT_TRUE(writer.waitForFinished(tvtest::kPatienceMs));
  // What the tool printed, each line without its time.
  const auto said = [](QProcess& p) {
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.section(u' ', 1);
    return lines.join(u'\n').toStdString();
  };
  const std::string setting = R"(com.brantholm.vkmCPU "update = Interval\nx")";
  EXPECT_EQ(said(writer), setting + " set to 4\nwidget reload requested (every widget)");

  // An equal number is not announced: the watcher stays silent, and the tool
  // says so in one line (it said "set to 4" first, as if it had changed).
  QProcess same;
  same.start(tool, {"set", kModule, key, "4"});
  ASSERT_TRUE(same.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(said(same), setting + " is 4 already: value unchanged, no reload requested");
  tvtest::spin(200);
  EXPECT_FALSE(watcher.canReadLine());

  // A real over the equal integer is another value in the file: it was
  // written, yet said to be unchanged. It is a change, said and announced
  // (its reload follows as any change's).
  QProcess real;
  real.start(tool, {"set", kModule, key, "4.0"});
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.canReadLine(); }));
  EXPECT_TRUE(watcher.readLine().endsWith(R"("update = Interval\nx" = 4.0)" + QByteArray("\n")));
  ASSERT_TRUE(tvtest::waitFor([&] { return real.canReadLine(); }));
  EXPECT_TRUE(real.readLine().endsWith(R"("update = Interval\nx" set to 4.0)" + QByteArray("\n")));
  real.kill();
  real.waitForFinished();
  watcher.kill();
  watcher.waitForFinished();
}

// Qt decodes a program's arguments without a leading U+FEFF: "\uFEFFk" set
// "k", and the value "k" held was lost.
TEST(SettingsTool, AKeyThatBeginsWithAByteOrderMarkIsAKeyOfItsOwn) {
  tvtest::TempHome home;
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(2), "k", kModule));
  const QString marked = QString(QChar(0xFEFF)) + u'k';
  QProcess writer;
  writer.start(tvtest::binDir() + "/tvsettings", {"set", kModule, marked, "1"});
  ASSERT_TRUE(writer.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
  const QVariantMap module =
      tv::plist::readFile(VKMUserDefaults::appUserDefaults().filePath()).value.toMap().value(kModule).toMap();
  EXPECT_EQ(module, (QVariantMap{{"k", qint64(2)}, {marked, qint64(1)}}));
}

// Whether another user can reach `path`: every folder down to it lets others pass.
bool othersCanReach(const QString& path) {
  for (QString p = QFileInfo(path).absoluteFilePath(); p != "/"; p = QFileInfo(p).path()) {
    struct stat st {};
    if (::stat(QFile::encodeName(p).constData(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
  }
  return true;
}

// A folder another user can reach, with a copy of the settings tool and of
// the build's libraries it loads (the ones it finds through its RPATH), so the
// tool starts as that user wherever the build lies (a 0700 home, a private
// temporary folder).
class ReachableCopy {
 public:
  ReachableCopy() {
    for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
      if (!othersCanReach(base)) continue;
      QByteArray pattern = QFile::encodeName(base + "/tvsettings-copy-XXXXXX");
      if (!::mkdtemp(pattern.data())) continue;
      root_ = QFile::decodeName(pattern);
      ::chmod(pattern.constData(), 0755);
      break;
    }
    if (root_.isEmpty()) return;
    const QString tool = tvtest::binDir() + "/tvsettings";
    QDir().mkpath(libraries());
    QFile::copy(tool, program());
    QProcess ldd;
    ldd.start("ldd", {tool});
    ldd.waitForFinished(tvtest::kPatienceMs);
    const QString build = QFileInfo(tvtest::buildDir()).canonicalFilePath() + "/";
    for (const QString& line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split('\n')) {
      const QString library = line.section("=> ", 1).section(" (", 0, 0).trimmed();
      if (QFileInfo(library).canonicalFilePath().startsWith(build))
        QFile::copy(library, libraries() + "/" + QFileInfo(library).fileName());
    }
  }
  ~ReachableCopy() {
    if (!root_.isEmpty()) QDir(root_).removeRecursively();
  }
  bool ok() const { return !root_.isEmpty() && QFileInfo(program()).isExecutable(); }
  QString root() const { return root_; }
  QString program() const { return root_ + "/tvsettings"; }
  QString libraries() const { return root_ + "/lib"; }

 private:
  QString root_;
};

// A suite its user cannot read: the tool's write fails loudly and replaces
// nothing, and a read says why instead of printing nothing. Root reads any
// file, so as root the tool runs as another user, from a copy that user can
// reach, on a home that user owns.
TEST(SettingsTool, AnUnreadableSuiteFailsReadsAndWritesAndKeepsTheSettings) {
  const bool asRoot = ::geteuid() == 0;
  const uid_t other = 65534;
  ReachableCopy copy;
  if (asRoot) { ASSERT_TRUE(copy.ok()) << "no folder others can reach for a copy of the tool"; }
  QTemporaryDir own;
  const QString home = asRoot ? copy.root() + "/home" : own.path();
  tvtest::ScopedEnv homeEnv("TALLYVANE_HOME", home);
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));
  ASSERT_TRUE(store->setObject(qint64(2), "b", kModule));
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  if (asRoot) { ASSERT_EQ(QProcess::execute("chown", {"-R", QString::number(other), home}), 0); }
  ::chmod(QFile::encodeName(suite).constData(), 0200);

  struct Case {
    QStringList arguments;
    const char* says;
  };
  const Case cases[] = {
      {{"set", kModule, "c", "3"}, "Permission denied"},
      {{"get", kModule}, "Permission denied"},
      {{"get", kModule, "a"}, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcess tool;
    if (asRoot) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("LD_LIBRARY_PATH", copy.libraries());
      tool.setProcessEnvironment(env);
      tool.setChildProcessModifier([] {
        if (::setgid(other) != 0 || ::setuid(other) != 0) ::_exit(99);
      });
    }
    tool.start(asRoot ? copy.program() : tvtest::binDir() + "/tvsettings", c.arguments);
    ASSERT_TRUE(tool.waitForFinished(tvtest::kPatienceMs)) << tool.errorString().toStdString();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = tool.readAllStandardError();
    EXPECT_EQ(tool.exitCode(), 1) << errors.constData();
    EXPECT_TRUE(errors.contains(c.says)) << errors.constData();
    EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
  }

  ::chmod(QFile::encodeName(suite).constData(), 0600);
  const QVariantMap module = tv::plist::readFile(suite).value.toMap().value(kModule).toMap();
  EXPECT_EQ(module.keys(), (QStringList{"a", "b"}));
}

namespace {

struct ToolRun {
  int exitCode = -1;
  QByteArray out, errors;
};

// What a run of the tool that has ended gave (-1 for a crash).
ToolRun finished(QProcess& p) {
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Runs the settings tools given together and waits for them all: a write
// that changes a value stays for its widget reload, five seconds, and the
// runs share that wait.
std::vector<ToolRun> runTools(const std::vector<QStringList>& runs) {
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const QStringList& arguments : runs) {
    processes.push_back(std::make_unique<QProcess>());
    processes.back()->start(tvtest::binDir() + "/tvsettings", arguments);
  }
  std::vector<ToolRun> results;
  for (auto& p : processes) {
    EXPECT_TRUE(p->waitForFinished(tvtest::kPatienceMs));
    results.push_back(finished(*p));
  }
  return results;
}

ToolRun runTool(const QStringList& arguments) { return runTools({arguments}).front(); }

// Why the tool cannot run with mounts of its own over `folder` here; empty
// when it can. Root may still be refused mounts (a container without the
// right to mount): a mount is tried for real, in mounts of its own.
QString whyNoMounts(const QByteArray& folder) {
  if (::geteuid() != 0) return "not root";
  const QString unshare = QStandardPaths::findExecutable("unshare");
  if (unshare.isEmpty()) return "no unshare";
  QProcess probe;
  probe.start(unshare, QStringList{"--mount", "--propagation", "private", "sh", "-c", "mount -t tmpfs tmpfs \"$0\"",
                                   QFile::decodeName(folder)});
  if (!probe.waitForFinished(tvtest::kPatienceMs) || probe.exitStatus() != QProcess::NormalExit ||
      probe.exitCode() != 0)
    return "mounts are refused here: " + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
  return {};
}

// The tool run with mounts of its own (nothing mounted outlives it), set up
// first by `mounts` in a shell, `folder` in $F; nullopt, with why, where the
// setup's mount was refused.
std::optional<ToolRun> runInMounts(const char* mounts, const QByteArray& folder, const QStringList& arguments,
                                   QString* why) {
  // The exit of a setup that could not mount, told from the tool's own.
  constexpr int kNotMounted = 77;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("F", QFile::decodeName(folder));
  p.setProcessEnvironment(env);
  p.start(QStandardPaths::findExecutable("unshare"),
          QStringList{"--mount", "--propagation", "private", "sh", "-c",
                      QStringLiteral("{ %1; } || exit %2; exec \"$0\" \"$@\"").arg(mounts).arg(kNotMounted),
                      tvtest::binDir() + "/tvsettings"} +
              arguments);
  EXPECT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
  if (p.exitCode() == kNotMounted) {
    *why = "the setup's mount was refused: " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return std::nullopt;
  }
  return finished(p);
}

// The tool run as root without root's right to pass over what the modes
// say (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH dropped, for it and
// anything it runs), as any other user runs; nullopt, with why, where that
// right cannot be dropped here.
std::optional<ToolRun> runWithoutRootsOverride(const QStringList& arguments, QString* why) {
  const QString setpriv = QStandardPaths::findExecutable("setpriv");
  if (setpriv.isEmpty()) {
    *why = "no setpriv to drop root's right to write anywhere";
    return std::nullopt;
  }
  const QStringList drop{"--inh-caps=-dac_override,-dac_read_search",
                         "--bounding-set=-dac_override,-dac_read_search", "--"};
  QProcess probe;
  probe.start(setpriv, drop + QStringList{"true"});
  if (!probe.waitForFinished(tvtest::kPatienceMs) || probe.exitStatus() != QProcess::NormalExit ||
      probe.exitCode() != 0) {
    *why = "root's right to write anywhere cannot be dropped here: " +
           QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    return std::nullopt;
  }
  QProcess p;
  p.start(setpriv, drop + QStringList{tvtest::binDir() + "/tvsettings"} + arguments);
  EXPECT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
  return finished(p);
}

// The folder of the settings file mounted anew on a full disk of its own,
// with what it held.
const char* const kFullDisk =
    "T=$(mktemp -d) && cp -a \"$F/.\" \"$T\" && mount -t tmpfs -o size=64k tmpfs \"$F\" && "
    "cp -a \"$T/.\" \"$F\" && rm -rf \"$T\" && { dd if=/dev/zero of=\"$F/filler\" bs=4k 2>/dev/null; true; }";

}  // namespace

// `set` over a suite with a typo set it aside, stored its one key and said
// the application's words: every other setting seemed gone. It is refused
// like `get`, in the tool's own words, and the file stays as it was.
TEST(SettingsTool, ASuiteWithATypoIsRefusedAndLeftAsItIs) {
  tvtest::TempHome home;
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  QByteArray typo = tvtest::readFile(suite);
  const qsizetype at = typo.indexOf("</key>");
  ASSERT_GT(at, 0);
  typo.remove(at + 5, 1);  // a '>' deleted in a text editor
  tvtest::writeFile(suite, typo);
  const QString folder = QFileInfo(suite).path();
  const QStringList before = QDir(folder).entryList(QDir::Files);

  for (const QStringList& arguments : {QStringList{"set", kModule, "c", "3"}, QStringList{"get", kModule},
                                       QStringList{"get", kModule, "a"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.errors.constData();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    for (const QByteArray& says : {QFile::encodeName(suite), QByteArray("line "), QByteArray("column "),
                                   QByteArray("Mend it in a text editor")})
      EXPECT_TRUE(run.errors.contains(says)) << says.constData() << " in " << run.errors.constData();
    EXPECT_FALSE(run.errors.contains("Cannot read the settings file")) << "the tool's words only";
    EXPECT_EQ(tvtest::readFile(suite), typo);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
  }
}

// Integers past qint64 became rounded reals (2^64 - 1 was stored as 2^64),
// text around a number ("12 ", " 12") or "inf" and "nan" became reals, and
// a string holding quotes or backslashes printed as no script could read
// back. Integers are stored exactly or refused, a real is only a decimal
// number with a point or an exponent, and strings print as JSON does.
TEST(SettingsTool, TypedValuesAreStoredByTheRuleAndPrintUnambiguously) {
  tvtest::TempHome home;
  struct Case {
    const char* typed;
    QVariant stored;  // invalid: refused
    const char* printed;
  };
  const Case cases[] = {
      {"18446744073709551615", QVariant(quint64(18446744073709551615ULL)), "18446744073709551615"},
      {"9223372036854775808", QVariant(quint64(9223372036854775808ULL)), "9223372036854775808"},
      {"-9223372036854775808", QVariant(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
      {"+7", QVariant(qint64(7)), "7"},
      {"18446744073709551616", QVariant(), nullptr},
      {"-9223372036854775809", QVariant(), nullptr},
      {"3.0", QVariant(3.0), "3.0"},
      {"1.5e300", QVariant(1.5e300), "1.5e+300"},
      {"+1.5", QVariant(1.5), "1.5"},
      {".5", QVariant(0.5), "0.5"},
      {"12.", QVariant(12.0), "12.0"},
      {"1E5", QVariant(1e5), "1e+05"},
      {"-0.0", QVariant(-0.0), "-0.0"},
      {"1e999", QVariant(), nullptr},
      {"1e-400", QVariant(), nullptr},
      {"true", QVariant(true), "true"},
      {"True", QVariant(QStringLiteral("True")), "\"True\""},
      {"12 ", QVariant(QStringLiteral("12 ")), "\"12 \""},
      {" 12", QVariant(QStringLiteral(" 12")), "\" 12\""},
      {"12\n", QVariant(QStringLiteral("12\n")), "\"12\\n\""},
      {"1.5\t", QVariant(QStringLiteral("1.5\t")), "\"1.5\\t\""},
      {"inf", QVariant(QStringLiteral("inf")), "\"inf\""},
      {"-infinity", QVariant(QStringLiteral("-infinity")), "\"-infinity\""},
      {"nan", QVariant(QStringLiteral("nan")), "\"nan\""},
      {"0x10", QVariant(QStringLiteral("0x10")), "\"0x10\""},
      {"1,5", QVariant(QStringLiteral("1,5")), "\"1,5\""},
      {"9007199254740993 ", QVariant(QStringLiteral("9007199254740993 ")), "\"9007199254740993 \""},
      {" 18446744073709551616", QVariant(QStringLiteral(" 18446744073709551616")), "\" 18446744073709551616\""},
  };
  std::vector<QStringList> sets;
  for (int i = 0; i < int(std::size(cases)); ++i)
    sets.push_back({"set", kModule, QStringLiteral("k%1").arg(i), cases[i].typed});
  const QString text = QStringLiteral("say \"hi\" \\ back\nand\ttab");
  sets.push_back({"set", kModule, "s", text, "--string"});
  const std::vector<ToolRun> ran = runTools(sets);

  const QVariantMap module =
      tv::plist::readFile(VKMUserDefaults::appUserDefaults().filePath()).value.toMap().value(kModule).toMap();
  std::vector<QStringList> gets;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.typed);
    const QString key = QStringLiteral("k%1").arg(i);
    if (!c.stored.isValid()) {
      EXPECT_EQ(ran[i].exitCode, 1);
      EXPECT_TRUE(ran[i].errors.contains("nothing was written")) << ran[i].errors.constData();
      EXPECT_FALSE(module.contains(key)) << module.value(key).toString().toStdString();
      continue;
    }
    EXPECT_EQ(ran[i].exitCode, 0) << ran[i].errors.constData();
    EXPECT_EQ(module.value(key).typeId(), c.stored.typeId());
    EXPECT_TRUE(tv::plist::equal(module.value(key), c.stored)) << module.value(key).toString().toStdString();
    gets.push_back({"get", kModule, key});
  }
  EXPECT_EQ(module.value("s").toString(), text);
  gets.push_back({"get", kModule, "s"});
  const std::vector<ToolRun> got = runTools(gets);
  int g = 0;
  for (const Case& c : cases) {
    if (!c.stored.isValid()) continue;
    EXPECT_EQ(got[g++].out.toStdString(), std::string(c.printed) + '\n') << c.typed;
  }
  EXPECT_EQ(got[g].out.toStdString(), std::string(R"("say \"hi\" \\ back\nand\ttab")") + '\n');
}

// Writers of one key at once: a writer that judged the change by reads of
// its own waited, without end, for a widget reload that no write of its own
// had scheduled. Each waits only for the reload its write scheduled; one
// that waits out its cap instead (and says so) fails too, however soon the
// cap ends it.
TEST(SettingsTool, WritersOfOneKeyAtOnceAllEnd) {
  tvtest::TempHome home;
  const QString tool = tvtest::binDir() + "/tvsettings";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 16; ++i) {
      writers.push_back(std::make_unique<QProcess>());
      writers.back()->start(tool, {"set", kModule, "k", i % 2 ? "1" : "2"});
    }
    QDeadlineTimer deadline(tvtest::kPatienceMs);
    for (auto& writer : writers) {
      EXPECT_TRUE(writer->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1))));
      const QByteArray out = writer->readAllStandardOutput();
      EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().constData();
      EXPECT_TRUE(out.contains("widget reload requested") || out.contains("value unchanged")) << out.constData();
      EXPECT_FALSE(out.contains("no widget reload came")) << out.constData();
    }
  }
}

// `set` while another process held the suite's lock (a stopped editor, a
// `flock` in a script) waited for ever. It waits a few seconds, then fails,
// says who holds the lock and writes nothing; `get` never waits for it.
TEST(SettingsTool, ALockHeldByAnotherProcessFailsTheWriteInBoundedTime) {
  tvtest::TempHome home;
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  ASSERT_TRUE(tv::plist::writeFile(suite, QVariantMap{{kModule, QVariantMap{{"k", qint64(1)}}}}));
  const QByteArray before = tvtest::readFile(suite);
  tvtest::LockHolder other(suite + ".lock");
  ASSERT_TRUE(other.holds());

  QProcess get;
  get.start(tvtest::binDir() + "/tvsettings", {"get", kModule, "k"});
  ASSERT_TRUE(get.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(get.exitCode(), 0);
  EXPECT_EQ(get.readAllStandardOutput(), "1\n");

  QElapsedTimer took;
  took.start();
  QProcess set;
  set.start(tvtest::binDir() + "/tvsettings", {"set", kModule, "k", "7"});
  ASSERT_TRUE(set.waitForFinished(tvtest::kPatienceMs)) << "still waiting for the lock";
  EXPECT_GE(took.elapsed(), tv::UserDefaults::kDefaultLockPatienceMs);
  EXPECT_EQ(set.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(set.exitCode(), 1);
  const QByteArray errors = set.readAllStandardError();
  for (const QByteArray& part : {QByteArray("another process (pid ") + QByteArray::number(other.pid()),
                                 QByteArray("holds the lock"), QFile::encodeName(suite) + ".lock",
                                 QByteArray("Nothing was written")})
    EXPECT_TRUE(errors.contains(part)) << part.constData() << " in " << errors.constData();
  EXPECT_TRUE(set.readAllStandardOutput().isEmpty());
  EXPECT_EQ(tvtest::readFile(suite), before);
}

namespace {

// Nested property-list values of every kind, the same for one seed.
class RandomValues {
 public:
  explicit RandomValues(unsigned seed) : engine_(seed) {}

  QVariant container(int depth) {
    QVariantList list;
    QVariantMap map;
    const bool isList = pick(2) == 0;
    for (int n = pick(5); n > 0; --n) {
      const QVariant item = depth > 0 && pick(4) == 0 ? container(depth - 1) : scalar();
      if (isList)
        list << item;
      else
        map.insert(string(), item);
    }
    return isList ? QVariant(list) : QVariant(map);
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
  QString string() {
    static const QString pieces[] = {"a", "Z", " ", "\"", "\\", "\n", "\t", "/",
                                     "=", "<", "&", "é",  "€",  "😀",  ",",  "]"};
    QString s;
    for (int n = pick(6); n > 0; --n) s += pieces[pick(int(std::size(pieces)))];
    return s;
  }
  QVariant scalar() {
    switch (pick(12)) {
      case 0:
        return bool(pick(2));
      case 1:
        return qint64(std::uniform_int_distribution<qint64>()(engine_));
      case 2:
        return quint64(std::uniform_int_distribution<quint64>(quint64(1) << 63)(engine_));
      case 3:
        return qint64(pick(2000) - 1000);
      case 4:
        return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(engine_), pick(2000) - 1000);
      case 5:
        return double(pick(100));
      case 6: {
        const double odd[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), -0.0, 5e-324};
        return odd[pick(int(std::size(odd)))];
      }
      case 7:
        return QDateTime::fromSecsSinceEpoch(std::uniform_int_distribution<qint64>(-2000000000, 4000000000)(engine_),
                                             Qt::UTC);
      case 8: {
        QByteArray data;
        for (int n = pick(9); n > 0; --n) data += char(pick(256));
        return data;
      }
      default:
        return string();
    }
  }

  std::mt19937 engine_;
};

// Whether `json`, read from the tool's `text`, is `value`; says what differs.
::testing::AssertionResult sameAs(const QJsonValue& json, const QVariant& value, const QByteArray& text) {
  const auto differs = [&] {
    return ::testing::AssertionFailure() << "stored " << value.toString().toStdString() << " (" << value.typeName()
                                         << "), read "
                                         << QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).constData();
  };
  switch (tv::plist::kindOf(value)) {
    case tv::plist::Kind::Bool:
      return json.isBool() && json.toBool() == value.toBool() ? ::testing::AssertionSuccess() : differs();
    case tv::plist::Kind::String:
      return json.isString() && json.toString() == value.toString() ? ::testing::AssertionSuccess() : differs();
    case tv::plist::Kind::Date:
      return json.toString() == value.toDateTime().toString(Qt::ISODate) ? ::testing::AssertionSuccess() : differs();
    case tv::plist::Kind::Data:
      return json.toString() == QString::fromLatin1(value.toByteArray().toBase64()) ? ::testing::AssertionSuccess()
                                                                                    : differs();
    case tv::plist::Kind::Number: {
      if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
        // Past what a JSON reader's numbers hold: the digits are in the text.
        const QByteArray digits = QByteArray::number(value.toULongLong());
        return json.isDouble() && text.contains(digits) ? ::testing::AssertionSuccess() : differs();
      }
      if (value.typeId() != QMetaType::Double)
        return json.isDouble() && json.toInteger() == value.toLongLong() ? ::testing::AssertionSuccess() : differs();
      const double d = value.toDouble();
      if (std::isnan(d)) return json.toString() == "nan" ? ::testing::AssertionSuccess() : differs();
      if (std::isinf(d)) return json.toString() == (d > 0 ? "inf" : "-inf") ? ::testing::AssertionSuccess() : differs();
      // Qt's reader reads -0.0 as 0: the sign is checked in the text below.
      return json.isDouble() && json.toDouble() == d ? ::testing::AssertionSuccess() : differs();
    }
    case tv::plist::Kind::Array: {
      const QVariantList list = value.toList();
      if (!json.isArray() || json.toArray().size() != list.size()) return differs();
      for (qsizetype i = 0; i < list.size(); ++i)
        if (auto r = sameAs(json.toArray().at(i), list.at(i), text); !r) return r;
      return ::testing::AssertionSuccess();
    }
    case tv::plist::Kind::Dictionary: {
      const QVariantMap map = value.toMap();
      const QJsonObject object = json.toObject();
      QStringList keys = object.keys();
      keys.sort();
      if (!json.isObject() || keys != map.keys()) return differs();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (auto r = sameAs(object.value(it.key()), it.value(), text); !r) return r;
      return ::testing::AssertionSuccess();
    }
    case tv::plist::Kind::Invalid:
      break;
  }
  return differs();
}

}  // namespace

// What `get` prints for a container is JSON: a JSON reader takes it back, a
// date inside as its ISO text, data as base64, a real JSON has no number for
// as its text, and integers past what JSON's reals hold in their digits.
TEST(SettingsTool, ContainersPrintAsJson) {
  tvtest::TempHome home;
  RandomValues random(20261216);
  QVariantMap values;
  values.insert("fixed", QVariantList{QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), QByteArray("AB"), qint64(1),
                                      "x", QVariantMap{{"k", true}}});
  const double infinity = std::numeric_limits<double>::infinity();
  values.insert("odd", QVariantList{infinity, -infinity, std::numeric_limits<double>::quiet_NaN(), -0.0, 3.0,
                                    quint64(18446744073709551615ULL), std::numeric_limits<qint64>::min()});
  for (int i = 0; i < 24; ++i) values.insert(QStringLiteral("r%1").arg(i), random.container(3));
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  ASSERT_TRUE(suite.update([&](QVariantMap& m) { m.insert(kModule, values); }));

  std::vector<QStringList> gets;
  for (const QString& key : values.keys()) gets.push_back({"get", kModule, key});
  const std::vector<ToolRun> got = runTools(gets);
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QString key = values.keys().at(i);
    SCOPED_TRACE(key.toStdString() + ": " + got[i].out.toStdString());
    EXPECT_EQ(got[i].exitCode, 0) << got[i].errors.constData();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + got[i].out + "]", &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(sameAs(document.array().at(0), values.value(key), got[i].out));
  }
  EXPECT_EQ(got[0].out.toStdString(), std::string(R"(["2020-01-01T00:00:00Z", "QUI=", 1, "x", {"k": true}])") + '\n');
  EXPECT_EQ(got[1].out.toStdString(),
            std::string(R"(["inf", "-inf", "nan", -0.0, 3.0, 18446744073709551615, -9223372036854775808])") + '\n');
}

// `get <module>` prints one line per key, the key as a JSON string: one
// holding " = " or a line break reads back as itself.
TEST(SettingsTool, TheKeysOfAModulePrintAsJsonStrings) {
  tvtest::TempHome home;
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  ASSERT_TRUE(suite.update([&](QVariantMap& m) {
    m.insert(kModule, QVariantMap{{"plain", qint64(1)}, {"a = b", "x"}, {"line\nbreak", true}, {"quote\"d", 2.5}});
  }));
  const ToolRun run = runTool({"get", kModule});
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
  EXPECT_EQ(run.out.toStdString(), R"("a = b" = "x"
"line\nbreak" = true
"plain" = 1
"quote\"d" = 2.5
)");
}

// A write that fails says so in the tool's words only: the settings layer's
// own log line stays out of its output, and the file stays as it was. It
// gave the path twice ("cannot write P: cannot write P: Read-only file
// system") and nothing to do: the path once, why in plain words, and what
// helps.
TEST(SettingsTool, AFailedWriteSaysOnlyTheToolsWords) {
  tvtest::TempHome home;
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  const QByteArray before = tvtest::readFile(suite);
  const QByteArray folder = QFile::encodeName(QFileInfo(suite).path());
  QString noMount = whyNoMounts(folder);
  const bool canMount = noMount.isEmpty();
  struct Case {
    const char* what;
    QStringList arguments;
    const char* mounts;  // "": none; else a shell's setup of $F, the folder
    const char* says;    // why and what helps
  };
  const Case cases[] = {
      {"a value no settings file holds", {"set", kModule, "s", QStringLiteral("a\u0001b"), "--string"}, "", ""},
      {"a key no settings file holds", {"set", kModule, QStringLiteral("k\u0001"), "1"}, "", ""},
      {"a folder that cannot be written", {"set", kModule, "b", "2"}, nullptr,
       "your user may not write in its folder. Nothing was written. Make the folder and the file writable for "
       "your user, then try again.\n"},
      {"a file system mounted read-only", {"set", kModule, "b", "2"},
       "mount --bind \"$F\" \"$F\" && mount -o remount,bind,ro \"$F\"",
       "the disk it is on is mounted read-only. Nothing was written. Make the folder writable (mount that disk for "
       "writing), then try again.\n"},
      {"a full disk", {"set", kModule, "b", "2"}, kFullDisk,
       "the disk it is on is full. Nothing was written. Free some space on that disk, then try again.\n"},
  };
  int folderCases = 0;
  // The cases that cannot run here, each with why.
  QStringList notRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun run;
    if (!c.mounts) {
      ::chmod(folder.constData(), 0500);
      QString why;
      // Root writes there all the same, unless it gives up that right.
      const std::optional<ToolRun> ran =
          ::geteuid() == 0 ? runWithoutRootsOverride(c.arguments, &why) : std::optional(runTool(c.arguments));
      ::chmod(folder.constData(), 0700);
      if (!ran) {
        notRun << QStringLiteral("%1 (%2)").arg(c.what, why);
        continue;
      }
      run = *ran;
    } else if (*c.mounts) {
      std::optional<ToolRun> mounted;
      if (canMount) mounted = runInMounts(c.mounts, folder, c.arguments, &noMount);
      if (!mounted) {
        notRun << QStringLiteral("%1 (%2)").arg(c.what, noMount);
        continue;
      }
      run = *mounted;
    } else {
      run = runTool(c.arguments);
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    const QByteArray says = "tvsettings: cannot write " + QFile::encodeName(suite) + ": ";
    EXPECT_TRUE(run.errors.startsWith(says)) << run.errors.constData();
    EXPECT_TRUE(run.errors.endsWith("Nothing was written.\n") || run.errors.contains("then try again.\n"))
        << run.errors.constData();
    EXPECT_EQ(run.errors.count(QFile::encodeName(suite)), 1) << "the path once: " << run.errors.constData();
    EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.constData();
    if (*c.says) {
      ++folderCases;
      EXPECT_EQ(run.errors.mid(says.size()), QByteArray(c.says));
    }
    EXPECT_EQ(tvtest::readFile(suite), before);
  }
  if (folderCases == 0) GTEST_SKIP() << "no failure of the folder could be made here: " << notRun.join("; ").toStdString();
  // The others ran: those that could not are said, each with why.
  for (const QString& c : notRun) std::printf("Not run here: %s\n", qPrintable(c));
  if (!notRun.isEmpty()) RecordProperty("notRun", notRun.join("; ").toStdString());
}

// `set` of the value a boolean or number already has changes nothing, and
// says so: on a full disk it failed with "Free some space" all the same, as
// if a write were needed. A value that differs still fails there, and a
// string still counts as a change.
TEST(SettingsTool, SetOfTheValueStoredWritesNothingSoAFullDiskDoesNotMatter) {
  tvtest::TempHome home;
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(0), "n", kModule));
  ASSERT_TRUE(store->setObject(true, "b", kModule));
  ASSERT_TRUE(store->setObject(1.5, "r", kModule));
  ASSERT_TRUE(store->setObject(QStringLiteral("text"), "s", kModule));
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  const QByteArray before = tvtest::readFile(suite);
  const QByteArray folder = QFile::encodeName(QFileInfo(suite).path());
  QString noMount = whyNoMounts(folder);
  if (!noMount.isEmpty()) GTEST_SKIP() << "no full disk can be made here: " << noMount.toStdString();
  const struct {
    QStringList arguments;
    int exitCode;
    const char* says;  // on stdout, or on stderr for a failure
  } cases[] = {
      {{"set", kModule, "n", "0"}, 0, "\"n\" is 0 already: value unchanged, no reload requested\n"},
      {{"set", kModule, "b", "true"}, 0, "\"b\" is true already: value unchanged, no reload requested\n"},
      {{"set", kModule, "r", "1.5"}, 0, "\"r\" is 1.5 already: value unchanged, no reload requested\n"},
      // A number stored otherwise (an integer for a real) is another file.
      {{"set", kModule, "r", "2"}, 1, "the disk it is on is full."},
      {{"set", kModule, "n", "0.0"}, 1, "the disk it is on is full."},
      {{"set", kModule, "n", "1"}, 1, "the disk it is on is full."},
      {{"set", kModule, "new", "0"}, 1, "the disk it is on is full."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const std::optional<ToolRun> run = runInMounts(kFullDisk, folder, c.arguments, &noMount);
    if (!run) GTEST_SKIP() << noMount.toStdString();
    EXPECT_EQ(run->exitCode, c.exitCode) << run->errors.constData();
    EXPECT_TRUE((c.exitCode == 0 ? run->out : run->errors).contains(c.says))
        << run->out.constData() << run->errors.constData();
    if (c.exitCode == 0) {
      EXPECT_EQ(run->out.count('\n'), 1) << run->out.constData();
      EXPECT_TRUE(run->errors.isEmpty()) << run->errors.constData();
    }
    EXPECT_EQ(tvtest::readFile(suite), before);
  }
}

// A write killed as it kept an unreadable file aside leaves the kept file's
// second name under its temporary name: `get` swept it and said nothing of
// where the file went. It names the kept file.
TEST(SettingsTool, GetThatFindsAFileKeptByAKilledWriteNamesIt) {
  tvtest::TempHome home;
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  ASSERT_TRUE(suite.update([&](QVariantMap& m) { m.insert(kModule, QVariantMap{{"a", qint64(1)}}); }));
  const QString keptFile = suite.filePath() + ".corrupt-1600000000";
  tvtest::writeFile(keptFile, "<plist><dict><key>typo</key");
  const QString temporary = tv::plist::temporaryFileName(suite.filePath());
  ASSERT_EQ(::link(QFile::encodeName(keptFile).constData(), QFile::encodeName(temporary).constData()), 0);
  const ToolRun run = runTool({"get", kModule, "a"});
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
  EXPECT_EQ(run.out, "1\n");
  EXPECT_TRUE(run.errors.contains(QFile::encodeName(keptFile))) << run.errors.constData();
  EXPECT_FALSE(QFileInfo::exists(temporary));
  EXPECT_TRUE(QFileInfo::exists(keptFile));
}

namespace {

// The exit of a tool run that could not refuse links, told from the tool's own.
constexpr int kNoFilter = 77;

// From here on (in a child, before it runs anything), the kernel refuses
// every link, as a file system without second names does; false where no
// filter can be installed. Safe between fork and exec.
bool refuseLinksFromHere() {
  bool refused = tvtest::failCallsFromHere({SYS_linkat, 0, 0, EPERM});
#ifdef SYS_link
  refused = refused && tvtest::failCallsFromHere({SYS_link, 0, 0, EPERM});
#endif
  return refused;
}

// Runs the settings tool where the kernel refuses every link, as a file
// system without second names does (or `fs.protected_hardlinks`, for a file
// of another user); nullopt where no seccomp filter can be installed.
std::optional<ToolRun> runToolWithoutLinks(const QStringList& arguments) {
  QProcess p;
  p.setChildProcessModifier([] {
    if (!refuseLinksFromHere()) ::_exit(kNoFilter);
  });
  p.start(tvtest::binDir() + "/tvsettings", arguments);
  EXPECT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == kNoFilter) return std::nullopt;
  return finished(p);
}

// Each file of `folder`: its name, owner, modification time and bytes.
std::vector<std::string> filesIn(const QString& folder) {
  std::vector<std::string> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    struct stat st {};
    ::lstat(QFile::encodeName(folder + "/" + name).constData(), &st);
    files.push_back(QStringLiteral("%1 (owner %2, %3.%4): ")
                        .arg(name)
                        .arg(st.st_uid)
                        .arg(st.st_mtim.tv_sec)
                        .arg(st.st_mtim.tv_nsec)
                        .toStdString() +
                    tvtest::readFile(folder + "/" + name).toStdString());
  }
  return files;
}

void setModified(const QString& path, const timespec& when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

// The user's settings file with a typo, beside a readable kept file as new
// as it or newer (one mended to copy values from, or kept by an earlier
// start), where links are refused: `get` and `set` took the pair for what a
// killed write leaves, traded them, exited 0 with the kept file's values
// and said a killed write had kept the file. Only a write's own record
// makes a trade: without one the file in place is the user's, refused, and
// both stay as they are.
namespace {

struct NeighbourCase {
  const char* what;
  int keptNewerBy;   // seconds; 0: exactly as new
  bool otherOwner;   // the kept file is another user's (root's, after a sudo)
  bool listInPlace;  // a property list in place that holds no settings
};

void checkNeighbour(const NeighbourCase& c) {
  for (const QStringList& arguments : {QStringList{"get", kModule}, QStringList{"set", kModule, "c", "3"}}) {
    SCOPED_TRACE(c.what + (" / " + arguments.join(' ')).toStdString());
    tvtest::TempHome home;
    auto* store = VKMPreferencesForModules::standardUserDefaults();
    ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));  // and the lock file with it
    const QString suite = VKMUserDefaults::appUserDefaults().filePath();
    const QString folder = QFileInfo(suite).path();
    QByteArray inPlace = tvtest::readFile(suite);
    if (c.listInPlace) {
      inPlace = tv::plist::toXml(QVariantList{qint64(1)});
    } else {
      inPlace.remove(inPlace.indexOf("</key>") + 5, 1);
    }
    tvtest::writeFile(suite, inPlace);
    const QString keptFile = suite + ".corrupt-1600000000";
    tvtest::writeFile(keptFile, tv::plist::toXml(QVariantMap{{kModule, QVariantMap{{"a", qint64(2)}}}}));
    setModified(suite, {1'600'000'000, 0});
    setModified(keptFile, {1'600'000'000 + c.keptNewerBy, 0});
    if (c.otherOwner) {
      ASSERT_EQ(tvtest::giveToAnotherUser(keptFile), QString());
    }
    const std::vector<std::string> before = filesIn(folder);
    const std::optional<ToolRun> run = runToolWithoutLinks(arguments);
    if (!run) GTEST_SKIP() << "no seccomp filter can be installed here to refuse links, as a file system without "
                              "second names does: every case of the table is skipped";
    EXPECT_EQ(run->exitCode, 1) << run->errors.constData();
    EXPECT_TRUE(run->out.isEmpty()) << run->out.constData();
    EXPECT_TRUE(run->errors.contains("cannot be read")) << run->errors.constData();
    EXPECT_FALSE(run->errors.contains("kept aside by a write")) << run->errors.constData();
    EXPECT_EQ(filesIn(folder), before) << "both files stay as they are";
  }
}

}  // namespace

TEST(SettingsTool, AUsersFileBesideANewerKeptFileIsNoLeftover) {
  const NeighbourCase cases[] = {
      {"a kept file newer than the typo", 60, false, false},
      {"a kept file exactly as new", 0, false, false},
      {"a list in place of the settings", 60, false, true},
  };
  for (const NeighbourCase& c : cases) checkNeighbour(c);
}

TEST(SettingsTool, AUsersFileBesideANewerKeptFileOfAnotherUserIsNoLeftover) {
  if (const QString why = tvtest::whyNoOtherUser(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  checkNeighbour({"a kept file of another user", 60, true, false});
}

// Where links are refused, a write keeping the user's unreadable file aside
// and killed right before its trade leaves its new file under the kept name
// and its record. The user then saved the file again, still unreadable, as
// editors do (a new file renamed over): `get` exited 0 with the killed
// write's settings, and `set` and the application's start likewise put the
// user's new file aside without a word of theirs. The record is for the file
// that was in place when it was written: the new save stays, refused as
// any unreadable file is; the write's own file and its record go.
TEST(SettingsTool, AnUnreadableSaveAfterAKilledTradeStaysInPlace) {
  for (const QStringList& arguments : {QStringList{"get", kModule}, QStringList{"set", kModule, "c", "3"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    tvtest::TempHome home;
    auto* store = VKMPreferencesForModules::standardUserDefaults();
    ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));
    const QString suite = VKMUserDefaults::appUserDefaults().filePath();
    const QString folder = QFileInfo(suite).path();
    QByteArray typo = tvtest::readFile(suite);
    typo.remove(typo.indexOf("</key>") + 5, 1);
    tvtest::writeFile(suite, typo);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      const bool filtered =
          refuseLinksFromHere() &&
          tvtest::failCallsFromHere({SYS_renameat2, 4, RENAME_EXCHANGE, tvtest::kKillsTheProcess});
      if (!filtered) ::_exit(kNoFilter);
      tv::UserDefaults settings(suite);
      settings.setKeepsMalformedFileAside(true);
      ::_exit(settings.setObject("written by the killed write", true) ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoFilter)
      GTEST_SKIP() << "no seccomp filter can be installed here to refuse links and end a write at its trade";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was ended at its trade";
    const QStringList records = QDir(folder).entryList({"*.trading-*"}, QDir::Files | QDir::Hidden);
    const QStringList kept = QDir(folder).entryList({"*.corrupt-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(records.size(), 1);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_TRUE(tv::plist::readFile(folder + "/" + kept[0]).value.toMap().contains("written by the killed write"));
    // Saved again by hand, still with a typo: a new file renamed over it.
    QByteArray savedAgain = typo;
    savedAgain.replace("<integer>1</integer>", "<integer>5</integer>");
    ASSERT_NE(savedAgain, typo);
    tvtest::writeFile(suite + ".edited", savedAgain);
    ASSERT_EQ(::rename(QFile::encodeName(suite + ".edited").constData(), QFile::encodeName(suite).constData()), 0);

    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.errors.constData();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    EXPECT_TRUE(run.errors.contains("cannot be read")) << run.errors.constData();
    EXPECT_FALSE(run.errors.contains("kept aside by a write")) << run.errors.constData();
    EXPECT_EQ(tvtest::readFile(suite), savedAgain) << "the user's save stays in place";
    EXPECT_TRUE(QDir(folder).entryList({"*.corrupt-*", "*.trading-*", "*.unsaid-*"}, QDir::Files | QDir::Hidden)
                    .isEmpty())
        << "the killed write's own file and record go: "
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
  }
}

// The same on a real file system without second names, where the test may
// mount one: a FAT image in mounts of its own.
TEST(SettingsTool, AUsersFileBesideANewerKeptFileIsNoLeftoverOnFat) {
  QString mkfs;
  for (const char* name : {"mkfs.vfat", "mkfs.fat"})
    if (mkfs.isEmpty()) mkfs = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
  const QString unshare = QStandardPaths::findExecutable("unshare");
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a FAT image takes root";
  if (mkfs.isEmpty()) GTEST_SKIP() << "no mkfs.vfat here (dosfstools)";
  if (unshare.isEmpty()) GTEST_SKIP() << "no unshare here";
  if (!tvtest::readFile("/proc/filesystems").contains("vfat")) GTEST_SKIP() << "this kernel has no vfat";
  tvtest::TempHome home;
  auto* store = VKMPreferencesForModules::standardUserDefaults();
  ASSERT_TRUE(store->setObject(qint64(1), "a", kModule));
  const QString suite = VKMUserDefaults::appUserDefaults().filePath();
  const QString folder = QFileInfo(suite).path();
  // What the image is to hold, staged beside it.
  QTemporaryDir stage;
  QByteArray typo = tvtest::readFile(suite);
  typo.remove(typo.indexOf("</key>") + 5, 1);
  const QByteArray kept = tv::plist::toXml(QVariantMap{{kModule, QVariantMap{{"a", qint64(2)}}}});
  tvtest::writeFile(stage.filePath("suite"), typo);
  tvtest::writeFile(stage.filePath("kept"), kept);
  const QString name = QFileInfo(suite).fileName();
  // Mounted over the settings folder, filled, the tool run, then each file
  // compared with what was put there: one line of the setup's, one of the
  // tool's exit and one of the comparison's.
  const QString script = QStringLiteral(
      "truncate -s 8M \"$S/image\" && \"$MKFS\" \"$S/image\" >/dev/null && mount -o loop \"$S/image\" \"$F\" || exit %1\n"
      "cp \"$S/suite\" \"$F/$N\" && cp \"$S/kept\" \"$F/$N.corrupt-1600000000\" && : > \"$F/$N.lock\" &&\n"
      "touch -d @1600000000 \"$F/$N\" && touch -d @1600000060 \"$F/$N.corrupt-1600000000\" || exit %1\n"
      "\"$TOOL\" \"$@\" 2>&1; echo \"exit $?\"\n"
      "cmp -s \"$S/suite\" \"$F/$N\" && cmp -s \"$S/kept\" \"$F/$N.corrupt-1600000000\" && echo same\n"
      "ls -A \"$F\"\n")
                             .arg(kNoFilter);
  for (const QStringList& arguments : {QStringList{"get", kModule}, QStringList{"set", kModule, "c", "3"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("S", stage.path());
    env.insert("F", folder);
    env.insert("N", name);
    env.insert("MKFS", mkfs);
    env.insert("TOOL", tvtest::binDir() + "/tvsettings");
    p.setProcessEnvironment(env);
    p.start(unshare, QStringList{"--mount", "--propagation", "private", "sh", "-c", script, "sh"} + arguments);
    ASSERT_TRUE(p.waitForFinished(tvtest::kPatienceMs));
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() == kNoFilter)
      GTEST_SKIP() << "a FAT image cannot be mounted here: " << p.readAllStandardError().constData();
    EXPECT_TRUE(out.contains("exit 1\n")) << out.constData();
    EXPECT_TRUE(out.contains("same\n")) << "both files stay as they are: " << out.constData();
    EXPECT_FALSE(out.contains(".trading-")) << out.constData();
    QFile::remove(stage.filePath("image"));
  }
}

// `get` of an id that names no module printed nothing and exited 0, as for a
// module without settings: a typo passed for an empty module. It is refused
// with the ids there are; an installed module without settings still answers.
// `set` of such an id said "set", asked the widgets to reload and stored a
// dictionary nothing reads: it is refused as `get` refuses it, and writes
// nothing.
TEST(SettingsTool, AnIdOfNoInstalledModuleIsRefused) {
  tvtest::TempHome home;
  // A module installed apart from the application, with no settings.
  const QString extra = QStringLiteral("com.example.vkmExtra");
  tvtest::writeFile(tv::paths::groupContainer(vkm::kAppGroupId) +
                        "/Library/Application Support/external-modules/vkmExtra.vkmbundle3/Contents/Info.plist",
                    tv::plist::toXml(QVariantMap{{"CFBundleIdentifier", extra}}));
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  ASSERT_TRUE(suite.update([&](QVariantMap& m) {
    m.insert(kModule, QVariantMap{{"a", qint64(1)}});
    m.insert("vkmSlideInterval", qint64(2));  // a setting of the application, not a module
    m.insert("com.brantholm.vkmGone", QVariantMap{{"a", qint64(3)}});  // left by a module no longer there
  }));
  const QByteArray stored = tvtest::readFile(suite.filePath());
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* out;
  };
  const Case cases[] = {
      {{"get", kModule}, 0, "\"a\" = 1\n"},
      {{"get", kModule, "a"}, 0, "1\n"},
      {{"get", extra}, 0, ""},
      {{"get", extra, "a"}, 0, "(none)\n"},
      {{"get", "com.brantholm.vkmNope"}, 1, ""},
      {{"get", "com.brantholm.vkmNope", "a"}, 1, ""},
      {{"get", "vkmSlideInterval"}, 1, ""},
      {{"get", "com.brantholm.vkmGone"}, 1, ""},
      {{"get", "com.brantholm.vkmcpu"}, 1, ""},
      {{"set", "com.brantholm.vkmMEMM", "oldSchoolNewSchool", "1"}, 1, ""},
      {{"set", "com.brantholm.vkmGone", "a", "4"}, 1, ""},
      {{"set", "vkmSlideInterval", "a", "5", "--string"}, 1, ""},
  };
  std::vector<QStringList> runs;
  for (const Case& c : cases) runs.push_back(c.arguments);
  const std::vector<ToolRun> ran = runTools(runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(ran[i].exitCode, c.exitCode) << ran[i].errors.constData();
    EXPECT_EQ(ran[i].out.toStdString(), c.out);
    if (c.exitCode == 0) continue;
    const QByteArray says = "no module \"" + c.arguments[1].toUtf8() + "\" is installed";
    EXPECT_TRUE(ran[i].errors.contains(says)) << ran[i].errors.constData();
    for (const QString& id : {kModule, extra})
      EXPECT_TRUE(ran[i].errors.contains("\n  " + id.toUtf8() + "\n")) << id.toStdString() << " in " << ran[i].errors.constData();
    // Word for word what `get` says of the id.
    if (c.arguments[0] == "set") {
      EXPECT_EQ(ran[i].errors, runTool({"get", c.arguments[1]}).errors);
    }
  }
  EXPECT_EQ(tvtest::readFile(suite.filePath()), stored) << "nothing written";
}
