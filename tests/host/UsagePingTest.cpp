// The daily usage ping on a driven clock, and the update bridge's checkbox.
#include "app/core/HostBundle.h"
#include "app/core/OVAUpdater.h"
#include "app/core/nubrixTracker.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/OutsideServices.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <optional>

namespace {

using hosttest::HostTest;
// Drives the daily usage event from a hand-moved clock and reads the outcome from the shared
// analytics client's record. The fixture installs its clock before a test builds a tracker;
// advancing it lets the hourly checks run, and the tests then look at the record and the stored
// lastUsedDate. The client and the updater are shared objects, so the tests empty the record or
// compare with an earlier count.
constexpr double kHour = 3600;
constexpr double kStart = 1'750'000'000.0;

QDateTime at(double seconds) { return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC); }

class UsagePing : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    makeAppBundle();
    // The clock goes in before a tracker exists, and the record is emptied because the client
    // outlives the test.
    tv::Clock::setCurrent(&clock);
    tv::AnalyticsClient::sharedInstance().clearRecord();
  }
  void TearDown() override {
    // The clock is a fixture member, so the global pointer to it is dropped before the fixture is
    // destroyed.
    tv::Clock::setCurrent(nullptr);
    HostTest::TearDown();
  }
  static size_t sent() { return tv::AnalyticsClient::sharedInstance().sentEvents().size(); }
  static QVariant lastUsed() { return tv::UserDefaults::standard().object("lastUsedDate"); }

  tv::ManualClock clock{kStart};
};

TEST_F(UsagePing, SendsAtMostOneEventADayCheckedHourly) {
  struct Case {
    const char* what;
    std::optional<double> lastUsedDate;  // hours from the start, stored before it
    // Checks fall on whole hours and need more than 24 hours since the stored date. From -2, hour
    // 22 makes exactly 24 and is refused, while hour 23 makes 25 and sends; from 10, hour 34 is
    // refused and hour 35 sends.
    double firstSendAfter;                // hours after the start
  };
  const std::vector<Case> cases{
      {"never sent: the first check sends", std::nullopt, 1},
      {"23 hours old: the first check finds a day and a bit", -23 - 10 / kHour, 1},
      {"two hours old: a day after it, at the next check", -2, 23},
      {"in the future: a day after that date", 10, 35},
  };
  for (const Case& c : cases) {
    tvtest::TempHome caseHome;
    tv::AnalyticsClient::sharedInstance().clearRecord();
    const double start = clock.now();
    if (c.lastUsedDate) tv::UserDefaults::standard().setObject("lastUsedDate", at(start + *c.lastUsedDate * kHour));
    nubrixTracker tracker;
    EXPECT_EQ(sent(), 0u) << c.what;  // nothing at launch
    int hours = 0;
    // The cap of 48 lies above the longest expected wait of 35, so a tracker that never sends
    // fails the test instead of looping forever.
    while (sent() == 0 && hours < 48) {
      clock.advance(kHour);
      ++hours;
    }
    EXPECT_EQ(hours, c.firstSendAfter) << c.what;
    EXPECT_EQ(lastUsed().toDateTime(), at(clock.now())) << c.what;
    // Then once more a day later, not before.
    clock.advance(23 * kHour);
    EXPECT_EQ(sent(), 1u) << c.what;
    clock.advance(kHour);
    EXPECT_EQ(sent(), 1u) << c.what;  // exactly 24 hours is not more than a day
    clock.advance(kHour);
    EXPECT_EQ(sent(), 2u) << c.what;
    clock.advance(start + 1000 * kHour - clock.now());  // the next case starts later
  }
}

TEST_F(UsagePing, SendsTheApplicationsIdentifierAndVersion) {
  nubrixTracker tracker;
  EXPECT_TRUE(tracker.trackerStatus);
  EXPECT_EQ(tv::AnalyticsClient::sharedInstance().siteId(), "2");
  EXPECT_TRUE(tv::AnalyticsClient::sharedInstance().endpointPath().endsWith("/checkme/"));
  clock.advance(kHour);
  const auto events = tv::AnalyticsClient::sharedInstance().sentEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].category, "com.brantholm.tallyvane");
  EXPECT_EQ(events[0].action, "SW Version");
  EXPECT_EQ(events[0].name, "3.0.0");
  EXPECT_EQ(events[0].value, 1.0);
}

TEST_F(UsagePing, TheCheckboxFollowsAndSwitchesTheAutomaticChecks) {
  tv::SoftwareUpdater* updater = tv::SoftwareUpdater::sharedUpdater();
  updater->setAutomaticallyChecksForUpdates(true);
  QCheckBox box;
  OVAUpdater bridge;
  bridge.setBtnAutomaticallyCheck(&box);
  bridge.awakeFromNib();
  EXPECT_TRUE(box.isChecked());
  updater->setAutomaticallyChecksForUpdates(false);
  EXPECT_FALSE(box.isChecked());
  // The box is unchecked by now, so this click checks it and must turn the updater's setting back
  // on.
  box.click();
  EXPECT_TRUE(updater->automaticallyChecksForUpdates());
  const int before = updater->checksRequested();
  bridge.checkForUpdates(&box);
  EXPECT_EQ(updater->checksRequested(), before + 1);
}

}  // namespace
