// The settings file as the application answers for it: a file it cannot read
// is said in its own window, with its icon; at start the user chooses to mend
// it (quit, the file as it was) or to go on (the file kept beside); while it
// runs, the settings in use reach a readable file at the latest at quit, and
// no other process replaces them meanwhile.
#include "app/core/HostApplication.h"
#include "app/core/VKMHostKeys.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/Alert.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <memory>

namespace {

class SettingsFile : public hosttest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    makeAppBundle();
    tv::AlertPresenter::setRecording(true);
  }
  void TearDown() override {
    tv::AlertPresenter::setRecording(false);
    HostTest::TearDown();
  }
  static QString suite() { return VKMUserDefaults::appUserDefaults().filePath(); }
  static QString folder() { return QFileInfo(suite()).path(); }
  static QStringList kept() { return QDir(folder()).entryList({QFileInfo(suite()).fileName() + ".corrupt-*"}); }
  // The suite as the user had it, then a '>' deleted in a text editor.
  static QByteArray typoIn(const QVariantMap& settings) {
    QByteArray bytes = tv::plist::toXml(settings);
    bytes.remove(bytes.indexOf("</key>") + 5, 1);
    return bytes;
  }
  static const QVariantMap& usersSettings() {
    static const QVariantMap settings{{vkmhost::kLastLaunchDate, 1.6e9},
                                      {"vkmSlideInterval", qint64(2)},
                                      {"com.brantholm.vkmCPU", QVariantMap{{"showGraph", true}}}};
    return settings;
  }
};

}  // namespace

TEST_F(SettingsFile, AtStartTheUserMendsItByHandOrGoesOnWithItKept) {
  for (const int answer : {1, 0}) {
    const bool quits = answer == 1;
    SCOPED_TRACE(quits ? "quit" : "go on");
    QDir(folder()).removeRecursively();
    const QByteArray typo = typoIn(usersSettings());
    tvtest::writeFile(suite(), typo);
    tv::AlertPresenter::setRecording(true);
    tv::AlertPresenter::setRecordedAnswer(answer);
    tvtest::LogCapture log;
    auto app = std::make_unique<HostApplication>();
    EXPECT_EQ(app->start({}), !quits);

    ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
    const tv::Alert said = tv::AlertPresenter::recorded()[0];
    EXPECT_EQ(said.icon, tv::Alert::Icon::Application);
    EXPECT_EQ(said.buttons.size(), 2);
    for (const QString& part : {suite(), QStringLiteral("line "), QStringLiteral("column "),
                                QStringLiteral("mend it by hand")})
      EXPECT_TRUE(said.informativeText.contains(part)) << part.toStdString() << " in " << said.informativeText.toStdString();

    if (quits) {
      EXPECT_EQ(tvtest::readFile(suite()), typo);
      EXPECT_TRUE(kept().isEmpty());
      EXPECT_FALSE(app->delegate());
      app.reset();
      EXPECT_EQ(tvtest::readFile(suite()), typo) << "nothing written at the end either";
      EXPECT_TRUE(kept().isEmpty());
      continue;
    }
    ASSERT_EQ(kept().size(), 1);
    EXPECT_EQ(tvtest::readFile(folder() + "/" + kept()[0]), typo);
    EXPECT_EQ(tv::plist::readFile(suite()).status, tv::plist::ReadStatus::Ok);
    EXPECT_FALSE(app->delegate()->wasItTheFirstLaunch()) << "a user with settings gets no tour";
    EXPECT_FALSE(app->delegate()->theWelcomeScreen());
    // What happened, in order.
    const QStringList lines = log.lines();
    const auto at = [&](const char* part) {
      for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(part)) return i;
      return -1;
    };
    EXPECT_GE(at("Cannot read the settings file"), 0);
    EXPECT_LT(at("Cannot read the settings file"), at("Going on with default settings"));
    EXPECT_LT(at("Going on with default settings"), at("Kept the unreadable settings file"));
  }
}

TEST_F(SettingsFile, ATypoSavedWhileItRunsIsSaidAndTheSettingsInUseSurviveIt) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  EXPECT_TRUE(tv::AlertPresenter::recorded().isEmpty());
  const QVariantMap held = VKMUserDefaults::appUserDefaults().dictionaryRepresentation();
  ASSERT_EQ(held.value("vkmSlideInterval"), QVariant(qint64(2)));

  // Saved with a typo by hand: said in the application's window.
  const QByteArray typo = typoIn(held);
  tvtest::writeFile(suite(), typo);
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::AlertPresenter::recorded().isEmpty(); }));
  const tv::Alert said = tv::AlertPresenter::recorded()[0];
  EXPECT_EQ(said.icon, tv::Alert::Icon::Application);
  EXPECT_TRUE(said.informativeText.contains(suite()));
  EXPECT_TRUE(said.informativeText.contains("line ")) << said.informativeText.toStdString();

  // Another process refuses to write over it.
  QProcess other;
  other.start(tvtest::binDir() + "/tvsettings", {"set", "com.brantholm.vkmCPU", "showGraph", "false"});
  ASSERT_TRUE(other.waitForFinished(tvtest::kPatienceMs));
  EXPECT_EQ(other.exitCode(), 1) << other.readAllStandardError().constData();
  EXPECT_EQ(tvtest::readFile(suite()), typo);
  EXPECT_EQ(VKMUserDefaults::appUserDefaults().dictionaryRepresentation(), held);

  // At quit the settings in use take its place; the typo is kept beside.
  app.reset();
  EXPECT_TRUE(tv::plist::equal(tv::plist::readFile(suite()).value, held));
  ASSERT_EQ(kept().size(), 1);
  EXPECT_EQ(tvtest::readFile(folder() + "/" + kept()[0]), typo);
}

// A change made in the application while the file cannot be read is kept,
// and so is the file; the user learns where it went.
TEST_F(SettingsFile, AChangeWhileItCannotBeReadKeepsTheFileAndSaysWhere) {
  tv::plist::writeFile(suite(), usersSettings());
  auto app = std::make_unique<HostApplication>();
  ASSERT_TRUE(app->start({}));
  const QByteArray typo = typoIn(usersSettings());
  tvtest::writeFile(suite(), typo);
  ASSERT_TRUE(VKMUserDefaults::appUserDefaults().setObject("vkmSlideInterval", qint64(5)));
  app->settingsGuard()->check();
  ASSERT_EQ(kept().size(), 1);
  EXPECT_EQ(tvtest::readFile(folder() + "/" + kept()[0]), typo);
  EXPECT_EQ(tv::plist::readFile(suite()).value.toMap().value("vkmSlideInterval"), QVariant(qint64(5)));
  bool saidWhere = false;
  for (const tv::Alert& a : tv::AlertPresenter::recorded()) saidWhere |= a.informativeText.contains(kept()[0]);
  EXPECT_TRUE(saidWhere);
}
