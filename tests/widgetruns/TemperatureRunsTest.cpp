// The temperature widget on the real temperature module and sensor helper
// serving a hwmon fixture (a package at 45 °C, cores at 44.5 and 43 °C, a board
// sensor at 38 °C, a drive at −5 °C): in the test's process through the bridge,
// and as its extension process renders the helper's states.
#include "common/services/VKMHelperObject.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "platform/core/Clock.h"
#include "tests/support/SensorHelper.h"
#include "tests/support/TestSupport.h"
#include "tests/widgetruns/WidgetRunsSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/temperature/YRWidgetTempViews.h"

#include <gmock/gmock.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <memory>
#include <QTemporaryDir>

namespace {

using namespace tv::ui;

class TemperatureRuns : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), tvtest::fixture(QStringLiteral("readings/sys-hwmon")));
    env.insert(QStringLiteral("TALLYVANE_APPLICATIONS"), tvtest::buildDir());
  }
  void TearDown() override { stopHelper(); }
  void startHelper() {
    helper = std::make_unique<tvtest::SensorHelper>(env);
    tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
    ASSERT_TRUE(helper->start(VKMHelperObject::isHelperRunning));
  }
  void stopHelper() {
    if (helper) helper->stop();
  }
  // A machine without hwmon sensors, for the helper and for the module here.
  struct WithoutSensors {
    explicit WithoutSensors(QProcessEnvironment& env)
        : sys(machine.filePath(QStringLiteral("sys"))),
          made(QDir().mkpath(sys + QStringLiteral("/class/hwmon"))),
          root("TALLYVANE_SYS_ROOT", sys),
          apps("TALLYVANE_APPLICATIONS", tvtest::buildDir()) {
      env.insert(QStringLiteral("TALLYVANE_SYS_ROOT"), sys);
    }
    QTemporaryDir machine;
    QString sys;
    bool made;
    tvtest::ScopedEnv root, apps;
  };
  // The client asks the helper at most once a second.
  static bool canAsk(VKMXPCRequesterObject* client) {
    return tv::Clock::current().monotonic() - client->lastRequest() >= 1.0;
  }
  // The shared client keeps the last answer; with no helper running a request
  // fails and clears it, so no answer of an earlier test is left.
  static bool forgetEarlierAnswers(VKMXPCRequesterObject* client) {
    return tvtest::waitFor([client] {
      if (client->hasSensorsReply() && canAsk(client)) client->updateData();
      return !client->hasSensorsReply();
    });
  }
  QProcessEnvironment env;
  std::unique_ptr<tvtest::SensorHelper> helper;
};

QStringList texts(const std::vector<YRWidgetTmpData>& sensors, bool titles) {
  QStringList out;
  for (const YRWidgetTmpData& s : sensors) out << (titles ? s.title.value_or(QString()) : s.valueText());
  return out;
}

TEST_F(TemperatureRuns, TheHelpersSensorsReachTheWidgetHottestFirstInTheLocalesUnit) {
  tvtest::ScopedEnv root("TALLYVANE_SYS_ROOT", env.value(QStringLiteral("TALLYVANE_SYS_ROOT")));
  tvtest::ScopedEnv apps("TALLYVANE_APPLICATIONS", tvtest::buildDir());
  startHelper();
  YRWidgetTempModel m(wt::makeBridge(QStringLiteral("vkmTEMP"), QStringLiteral(TV_MODULE_BUNDLES_DIR)));
  ASSERT_TRUE(m.objcShortcut->module());
  struct LocaleGuard {
    QLocale before;
    ~LocaleGuard() { QLocale::setDefault(before); }
  } guard;
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  // The module asks the helper at each refresh and shows the last reply.
  EXPECT_TRUE(tvtest::waitFor(
      [&] {
        m.objcShortcut->updateModel();
        m.updateData();
        return m.data.size() == 5;
      },
      20000));
  const QStringList order{"CPU Package id 0", "CPU Core 4", "CPU Core 0", "nct6798 1", "Composite"};
  EXPECT_EQ(texts(m.sensorsForDisplay(5), true), order);
  // 44.5 rounds to even, as in the host's panel.
  EXPECT_EQ(texts(m.sensorsForDisplay(5), false), (QStringList{"45°C", "44°C", "43°C", "38°C", "-5°C"}));
  EXPECT_EQ(m.hottestSensor().title, order.front());
  EXPECT_EQ(layout(temperature::YRWidgetViewMedium{m}.body(), {364, 170}).textsOf(QStringLiteral("row.title")), order);

  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  m.updateData();
  EXPECT_EQ(texts(m.sensorsForDisplay(5), false), (QStringList{"113°F", "112°F", "109°F", "100°F", "23°F"}));

  // Once the helper is gone the module empties and every view says so.
  stopHelper();
  EXPECT_TRUE(tvtest::waitFor(
      [&] {
        m.objcShortcut->updateModel();
        m.updateData();
        return m.data.empty();
      },
      20000));
  EXPECT_EQ(layout(temperature::YRWidgetViewMedium{m}.body(), {364, 170}).linesOf(QStringLiteral("message")),
            QStringList{QStringLiteral("Helper Not Running!")});
}

// The ink width of a message as the views set it, at 2 pixels a point.
int messageWidth(const QString& text) {
  const View v = Text(text).font(Font::system(16, tv::fontWeight::Medium, true));
  const QImage image = render(v, {400, 60}, 2, Qt::white).convertToFormat(QImage::Format_ARGB32);
  return wr::inkBounds(image, image.rect(), Qt::transparent).width();
}

// Which of the helper's messages the medium snapshot shows, by the width of
// its one line of ink below the title row.
QString messageIn(const QString& dir) {
  const QImage medium = wr::snapshot(dir, QStringLiteral("com.brantholm.vkm.tmp"), QStringLiteral("medium"));
  if (medium.isNull()) return QStringLiteral("(no image)");
  const QColor background = wr::backgroundOf(medium);
  const QRect below = medium.rect().adjusted(20, 90, -20, -10);
  if (wr::inkBands(medium, below, background).size() != 1) return QStringLiteral("(not one line)");
  const int width = wr::inkBounds(medium, below, background).width();
  QString best;
  int distance = 8;  // pixels: a closer match or none
  for (const char* m : {"Contacting Helper", "Helper Not Running!", "Download Helper", "Update Helper", "No Sensors Found"}) {
    const int d = std::abs(messageWidth(QString::fromLatin1(m)) - width);
    if (d < distance) {
      distance = d;
      best = QString::fromLatin1(m);
    }
  }
  return best.isEmpty() ? QStringLiteral("(a line %1 pixels wide)").arg(width) : best;
}

// The message of an extension's first drawing while the helper runs. The
// extension's ping of the helper has a quarter of a second, which a loaded
// machine can let pass, and then reads as "not running": it is started again.
QString firstMessage(const std::function<QString()>& render) {
  QString message;
  QDeadlineTimer patience(tvtest::kPatienceMs);
  do message = messageIn(render());
  while (message == QLatin1String("Helper Not Running!") && !patience.hasExpired());
  return message;
}

TEST_F(TemperatureRuns, TheExtensionShowsTheSensorsOrWhatTheHelperNeeds) {
  QTemporaryDir out;
  const auto run = [&](const char* name, const QStringList& args, const QProcessEnvironment& e) {
    const QString dir = out.filePath(QLatin1String(name));
    QString output;
    EXPECT_TRUE(wr::renderExtension(QStringLiteral("VKM_TEMP_WidgetExtension"), dir, args, e, &output))
        << name << output.toStdString();
    return dir;
  };
  QProcessEnvironment noBundle = env;
  noBundle.insert(QStringLiteral("TALLYVANE_APPLICATIONS"), out.filePath(QStringLiteral("no-apps")));
  EXPECT_EQ(messageIn(run("no-bundle", {}, noBundle)), QStringLiteral("Download Helper"));
  EXPECT_EQ(messageIn(run("stopped", {}, env)), QStringLiteral("Helper Not Running!"));

  startHelper();
  EXPECT_EQ(firstMessage([&] { return run("first", {}, env); }), QStringLiteral("Contacting Helper"));
  const QString warm = run("warm", {QStringLiteral("--warmup"), QStringLiteral("5")}, env);
  // Five rows under the title in small and medium, the hottest in the ring.
  for (const char* family : {"small", "medium"}) {
    const QImage image = wr::snapshot(warm, QStringLiteral("com.brantholm.vkm.tmp"), QLatin1String(family));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(wr::inkBands(image, image.rect().adjusted(20, 90, -20, -10), wr::backgroundOf(image)).size(), 5)
        << family;
  }
  const QImage circle = wr::snapshot(warm, QStringLiteral("com.brantholm.vkm.tmp.circle"), QStringLiteral("small"));
  EXPECT_FALSE(wr::boundsWhere(circle, [](QColor c) { return c.blue() > 200 && c.red() < 90; }).isNull());
}

// A machine without hwmon sensors: the helper runs and answers with none.
// Until its answer the widget waits for it; then it says none were found.
TEST_F(TemperatureRuns, AHelperThatFindsNoSensorsIsSaidToHaveFoundNone) {
  const WithoutSensors machine(env);
  ASSERT_TRUE(machine.made);
  VKMXPCRequesterObject* client = VKMXPCRequesterObject::shared();
  ASSERT_TRUE(forgetEarlierAnswers(client));
  startHelper();
  YRWidgetTempModel m(wt::makeBridge(QStringLiteral("vkmTEMP"), QStringLiteral(TV_MODULE_BUNDLES_DIR)));
  ASSERT_TRUE(m.objcShortcut->module());
  // Answers are stored on this thread, and nothing below runs its event loop
  // until the wait for "No Sensors Found": none can arrive in between. The
  // ping that tells a running helper may time out on a busy machine, so it is
  // asked again until the helper answers it.
  QString beforeAnswer;
  QDeadlineTimer patience(tvtest::kPatienceMs);
  do beforeAnswer = m.objcShortcut->helperIssueText();
  while (beforeAnswer == QLatin1String("Helper Not Running!") && !patience.hasExpired());
  ASSERT_FALSE(client->hasSensorsReply());
  EXPECT_EQ(beforeAnswer, QStringLiteral("Contacting Helper"));
  EXPECT_TRUE(tvtest::waitFor(
      [&] {
        m.objcShortcut->updateModel();
        m.updateData();
        return m.objcShortcut->helperIssueText() == QLatin1String("No Sensors Found");
      },
      20000))
      << m.objcShortcut->helperIssueText().toStdString();
  EXPECT_TRUE(m.data.empty());
  EXPECT_EQ(layout(temperature::YRWidgetViewMedium{m}.body(), {364, 170}).linesOf(QStringLiteral("message")),
            QStringList{QStringLiteral("No Sensors Found")});

  // The extension's process: its first drawing waits for the answer, or says
  // it when it came in time; a warmed-up one knows.
  QTemporaryDir out;
  const auto run = [&](const char* name, const QStringList& args) {
    const QString dir = out.filePath(QLatin1String(name));
    QString output;
    EXPECT_TRUE(wr::renderExtension(QStringLiteral("VKM_TEMP_WidgetExtension"), dir, args, env, &output))
        << name << output.toStdString();
    return dir;
  };
  EXPECT_THAT(firstMessage([&] { return run("first", {}); }),
              testing::AnyOf(QStringLiteral("Contacting Helper"), QStringLiteral("No Sensors Found")));
  EXPECT_EQ(messageIn(run("warm", {QStringLiteral("--warmup"), QStringLiteral("5")})), QStringLiteral("No Sensors Found"));
}

// Its prompt waited for the refresh after the helper's answer: started before
// the helper, the widget said "Contacting Helper" for two minutes (two
// refreshes a minute apart) while the panel said "No Sensors Found". It says
// what the helper answered from the next drawing on.
TEST_F(TemperatureRuns, ThePromptFollowsTheHelpersAnswerWithoutAnotherRefresh) {
  const WithoutSensors machine(env);
  ASSERT_TRUE(machine.made);
  YRWidgetTempModel m(wt::makeBridge(QStringLiteral("vkmTEMP"), QStringLiteral(TV_MODULE_BUNDLES_DIR)));
  ASSERT_TRUE(m.objcShortcut->module());
  VKMXPCRequesterObject* client = VKMXPCRequesterObject::shared();
  const auto refresh = [&] {
    m.objcShortcut->updateModel();
    m.updateData();
  };
  // No helper yet: a refresh's request fails, and no earlier answer is left.
  ASSERT_TRUE(tvtest::waitFor([&] {
    if (canAsk(client)) refresh();
    return !client->hasSensorsReply() && m.objcShortcut->helperIssueText() == QLatin1String("Helper Not Running!");
  }));

  startHelper();
  ASSERT_TRUE(tvtest::waitFor([client] { return canAsk(client); }));
  // One refresh: the module shows what it had (nothing) and asks the helper.
  refresh();
  EXPECT_TRUE(m.data.empty());
  ASSERT_TRUE(tvtest::waitFor([&] { return client->hasSensorsReply(); }));
  EXPECT_EQ(m.objcShortcut->helperIssueText().toStdString(), "No Sensors Found");
  EXPECT_EQ(layout(temperature::YRWidgetViewMedium{m}.body(), {364, 170}).linesOf(QStringLiteral("message")),
            QStringList{QStringLiteral("No Sensors Found")});
}

}  // namespace
