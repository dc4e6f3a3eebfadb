#include "common/modules/VKMConstants.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>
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
      {"integer and equal real", qint64(3), 3.0, true},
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
      {"equal number as real", 2.0, false},
      {"different number", qint64(3), true},
      {"bool of equal value", true, true},
      {"string", QStringLiteral("x"), true},
      {"same string again", QStringLiteral("x"), true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const QByteArray before = postedKey();
    reloads.clear();
    store->setObject(s.value, "graphType", kModule);
    EXPECT_TRUE(tv::plist::equal(store->objectForKey("graphType", kModule), s.value));
    tvtest::settle();
    EXPECT_EQ(postedKey() != before, s.announced);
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

  QProcess writer;
  writer.start(tool, {"set", kModule, "updateInterval", "4"});
  ASSERT_TRUE(tvtest::waitFor([&] { return watcher.canReadLine(); }));
  EXPECT_TRUE(watcher.readLine().contains("com.brantholm.vkmCPU updateInterval = 4"));
  ASSERT_TRUE(writer.waitForFinished(tvtest::kPatienceMs));
  const QByteArray writerLog = writer.readAllStandardOutput();
  EXPECT_TRUE(writerLog.contains("widget reload requested (kind \"\")")) << writerLog.constData();

  // An equal number is not announced: the watcher stays silent.
  QProcess same;
  same.start(tool, {"set", kModule, "updateInterval", "4"});
  ASSERT_TRUE(same.waitForFinished(tvtest::kPatienceMs));
  EXPECT_TRUE(same.readAllStandardOutput().contains("value unchanged"));
  tvtest::spin(200);
  EXPECT_FALSE(watcher.canReadLine());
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
    results.push_back({p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, p->readAllStandardOutput(),
                       p->readAllStandardError()});
  }
  return results;
}

ToolRun runTool(const QStringList& arguments) { return runTools({arguments}).front(); }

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
// and a string holding quotes or backslashes printed as no script could read
// back. Integers are stored exactly or refused; strings print as JSON does.
TEST(SettingsTool, IntegersAreStoredExactlyAndValuesPrintUnambiguously) {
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
  };
  std::vector<QStringList> sets;
  for (int i = 0; i < int(std::size(cases)); ++i) sets.push_back({"set", kModule, QStringLiteral("k%1").arg(i), cases[i].typed});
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
      EXPECT_TRUE(ran[i].errors.contains("past 64 bits")) << ran[i].errors.constData();
      EXPECT_FALSE(module.contains(key));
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
    EXPECT_EQ(got[g++].out.trimmed(), QByteArray(c.printed)) << c.typed;
  }
  EXPECT_EQ(got[g].out.trimmed(), QByteArray(R"("say \"hi\" \\ back\nand\ttab")"));
}
