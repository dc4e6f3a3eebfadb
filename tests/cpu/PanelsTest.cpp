// The panels: uptime texts, the labels' place with and without the graph, the
// top-five rows and what clearing them does, and the overview tile's colour.
#include "common/kit/YRFormat.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMModuleController.h"
#include "modules/cpu/VKMStatusbarCompactview.h"
#include "modules/cpu/VKMStatusbarExpandedview.h"
#include "modules/cpu/VKMStatusbarOverviewView.h"
#include "modules/cpu/VKMStatusbarview.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Color.h"
#include "platform/gui/View.h"
#include "tests/cpu/CpuSupport.h"

#include <QLabel>

namespace {

class Panels : public tvtest::HomeTest {
 protected:
  cputest::FakeMachine machine;
  std::unique_ptr<VKMModuleController> module;
  VKMStatusbarExpandedview* expanded = nullptr;
  VKMStatusbarCompactview* compact = nullptr;

  void SetUp() override {
    module = cputest::startModule();
    expanded = qobject_cast<VKMStatusbarExpandedview*>(module->statusbarStandAloneView());
    compact = qobject_cast<VKMStatusbarCompactview*>(module->statusbarCombinedView());
    ASSERT_TRUE(expanded && compact);
  }

  static QVariantMap entry(const char* name, qint64 pid, const char* value) {
    return {{cpu::kEntryName, name}, {cpu::kEntryPid, pid}, {cpu::kEntryAvgCpuTime, value}};
  }
  QStringList rows() const {
    QStringList out;
    for (const cpu::ProcessRow& r : expanded->procRows) out << r.label->stringValue() + '=' + r.value->stringValue();
    return out;
  }
};

TEST_F(Panels, WritesTheUptime) {
  auto uptime = [](qint64 month, qint64 day, qint64 hour, qint64 minute) {
    YRDateComponents c;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    return QVariant::fromValue(c);
  };
  const struct {
    QVariant value;
    const char* text;
  } cases[] = {{uptime(1, 0, 3, 0), "1 month 3h"},
               {uptime(0, 0, 0, 45), " 45m"},
               {uptime(2, 1, 1, 1), "2 months 1d 1h 1m"},
               {uptime(0, 12, 0, 0), " 12d"},
               {uptime(0, 0, 0, 0), ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(expanded->componentToTimeString(c.value), c.text);
    EXPECT_EQ(compact->componentToTimeString(c.value), c.text);
  }
}

TEST_F(Panels, MoveTheLabelsDownWithoutTheGraph) {
  const struct {
    qint64 shown;
    double expanded, compact;
  } cases[] = {{1, 45, 45}, {0, 12, 6}, {1, 45, 45}};
  for (const auto& c : cases) {
    tv::NotificationCenter::defaultCenter().post(cpu::kShowGraph, QVariant(c.shown));
    EXPECT_EQ(expanded->labelBottomConstraint(), c.expanded);
    EXPECT_EQ(compact->labelBottomConstraint(), c.compact);
    EXPECT_EQ(expanded->cpuGraph->isHidden(), c.shown == 0);
    // The label block sits that far above the panel's bottom edge.
    EXPECT_EQ(tv::View::frameOf(expanded->userCPULabel->parentWidget()).y(), c.expanded);
  }
}

TEST_F(Panels, FillAndClearOnlyTheListedRows) {
  QWidget window;
  expanded->setParent(&window);
  window.show();
  QVariantMap data{{"userCPU", 0.25f}, {"systemCPU", 0.125f}, {"idleCPU", 0.625f}, {"tasksCount", 312.0f},
                   {"threadsCount", 1200.0f}, {"loadAverage0", 1.5f}, {"loadAverage1", 0.75f}, {"loadAverage2", 0.5f}};
  QVariantList five;
  for (int i = 0; i < 5; ++i) five << entry("p", 100 + i, "1.0%");
  data.insert(cpu::kTopMemProcess, five);
  expanded->setModelData(data);
  expanded->updateView();
  EXPECT_EQ(expanded->userCPULabel->stringValue(), "25.0%");
  EXPECT_EQ(expanded->tasksLabel->stringValue(), "312");
  EXPECT_EQ(expanded->threadsLabel->stringValue(), "1200");
  EXPECT_EQ(expanded->loadAvgLabel2->stringValue(), "0.75");
  EXPECT_FALSE(expanded->procRows.at(4).image->pixmap().isNull());  // the default icon

  data.insert(cpu::kTopMemProcess, QVariantList{entry("zsh", 7, "12.5%"), entry("-", 8, "3.0%")});
  expanded->setModelData(data);
  expanded->updateView();
  EXPECT_EQ(rows(), QStringList({"zsh=12.5%", "-=3.0%", "p=1.0%", "p=1.0%", "p=1.0%"}));
  data.remove(cpu::kTopMemProcess);  // a cycle without the list or the count leaves them
  data.remove(QStringLiteral("tasksCount"));
  expanded->setModelData(data);
  expanded->updateView();
  EXPECT_EQ(rows().first(), "zsh=12.5%");
  EXPECT_EQ(expanded->tasksLabel->stringValue(), "312");
  data.insert(cpu::kTopMemProcess, QVariantList{entry("zsh", 7, "12.5%"), entry("-", 8, "3.0%")});
  expanded->setModelData(data);
  expanded->removeFromSuperview();  // leaving the window clears
  EXPECT_EQ(rows(), QStringList({"-=-", "-=-", "p=1.0%", "p=1.0%", "p=1.0%"}));
  EXPECT_EQ(expanded->userCPULabel->stringValue(), "-");
  EXPECT_TRUE(expanded->procRows.at(0).image->pixmap().isNull());
}

// The icon square of a row as the panel draws it: one colour when no icon is drawn.
bool drawsAnIcon(QWidget* panel, const cpu::ProcessRow& row) {
  const QImage image = panel->grab().toImage();
  const QRect square(row.image->mapTo(panel, QPoint(0, 0)), row.image->size());
  const QRgb background = image.pixel(square.topLeft());
  for (int y = square.top(); y <= square.bottom(); ++y)
    for (int x = square.left(); x <= square.right(); ++x)
      if (image.pixel(x, y) != background) return true;
  return false;
}

// A panel opened again shows nothing of an earlier showing as current: the
// rows and the task count it kept go before it is first drawn, and the figures
// are those of the current sample, or none where that sample is older than a
// refresh (2 s by default).
TEST_F(Panels, OpenAgainWithoutTheRowsAndCountsOfTheirLastShowing) {
  QWidget window;
  expanded->setParent(&window);
  window.resize(300, 400);
  window.show();
  const QVariantMap current{{"userCPU", 0.5f}, {"loadAverage0", 0.25f}, {"threadsCount", 900.0f}};
  QVariantMap last{{"userCPU", 1.0f}, {"tasksCount", 178.0f}, {"loadAverage0", 3.0f}, {"threadsCount", 400.0f}};
  last.insert(cpu::kTopMemProcess, QVariantList{entry("spinner", 7, "100.0%"), entry("bash", 8, "1.0%")});
  const struct {
    const char* name;
    double hidden;       // seconds the panel was closed
    QVariantMap sample;  // what a refresh brought while it was closed, 1 s before it opened
    QStringList rows;
    const char* tasks;
    const char* user;
    const char* load;
  } cases[] = {
      {"refreshed while closed", 45, current, {"-=-", "-=-"}, "-", "50.0%", "0.25"},
      {"no refresh since", 45, {}, {"-=-", "-=-"}, "-", "-", "-"},
      {"opened again within a refresh", 1.5, last, {"spinner=100.0%", "bash=1.0%"}, "178", "100.0%", "3.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expanded->setModelData(last);
    expanded->updateView();
    ASSERT_EQ(rows().first(), "spinner=100.0%");
    ASSERT_TRUE(drawsAnIcon(expanded, expanded->procRows.first()));
    window.hide();
    machine.clock().advance(c.hidden - 1);
    if (!c.sample.isEmpty()) expanded->setModelData(c.sample);
    machine.clock().advance(1);
    window.show();
    // Its first drawing: nothing has run since it was shown.
    EXPECT_EQ(rows().mid(0, 2), c.rows);
    EXPECT_EQ(rows().at(2), "-=-");
    EXPECT_EQ(drawsAnIcon(expanded, expanded->procRows.first()), c.rows.first() != "-=-");
    EXPECT_EQ(expanded->tasksLabel->stringValue(), c.tasks);
    EXPECT_EQ(expanded->userCPULabel->stringValue(), c.user);
    EXPECT_EQ(expanded->loadAvgLabel->stringValue(), c.load);
  }
  expanded->setParent(nullptr);
}

// A second of a nice -n 19 build (tests/fixtures/readings/stat-niced: 22
// user ticks, 518 niced, 258 system, 2 idle of 800): the panel's three shares
// add up to the whole, and what is not idle is the load the item shows.
TEST_F(Panels, TheSharesOfANicedLoadAddUpToTheLoadTheItemShows) {
  const auto stat = [&](const char* name) {
    tvtest::writeFile(machine.procRoot() + QStringLiteral("/stat"),
                      tvtest::readFile(tvtest::fixture(QStringLiteral("readings/stat-niced/") + QLatin1String(name))));
  };
  QWidget window, holder;
  expanded->setParent(&window);
  window.resize(300, 400);
  window.show();
  auto* item = qobject_cast<VKMStatusbarview*>(module->statusbarView());
  ASSERT_TRUE(item);
  QWidget* itemHolder = item->parentWidget();
  item->setParent(&holder);
  item->show();
  holder.show();
  tv::NotificationCenter::defaultCenter().post(cpu::kIconStatusChanged, QVariant(qint64(1)));
  stat("before");
  module->updateModel();
  module->updateViews();
  cputest::drain();
  stat("after");
  module->updateModel();
  module->updateViews();
  cputest::drain();

  const auto percent = [](const QString& text) {
    EXPECT_TRUE(text.endsWith(u'%')) << text.toStdString();
    return QLocale().toDouble(text.chopped(1));
  };
  EXPECT_EQ(expanded->userCPULabel->stringValue(), "67.5%");
  const double user = percent(expanded->userCPULabel->stringValue());
  const double system = percent(expanded->systemCPULabel->stringValue());
  const double idle = percent(expanded->idleCPULabel->stringValue());
  EXPECT_NEAR(system, 32.25, 0.06);
  EXPECT_NEAR(user + system + idle, 100.0, 0.15);
  EXPECT_EQ(item->percentageLabel()->textString(), "100%");
  EXPECT_NEAR(percent(item->percentageLabel()->textString()), 100.0 - idle, 0.5);
  item->setParent(itemHolder);
  expanded->setParent(nullptr);
}

TEST_F(Panels, OverviewTileTurnsRedOnTheLastCoreExamined) {
  VKMStatusbarOverviewView tile;
  tile.setCpuCoresInformation({{"physicalcpu", qint64(2)}, {"logicalcpu", qint64(2)}});
  QColor red = tv::systemColors::red();
  red.setAlphaF(0.8f);
  const struct {
    qint64 mode;
    float core0, core1;
    bool red;
  } cases[] = {{0, 0.1f, 0.1f, false}, {2, 0.9f, 0.1f, false}, {2, 0.1f, 0.9f, true}, {1, 0.1f, 0.8f, true}};
  for (const auto& c : cases) {
    tile.menuBarCoresDisplayedDidChange({cpu::kCoresDisplayed, QVariant(c.mode), {}});
    tile.setModelData({{"userCPU", 0.4f}, {"systemCPU", 0.05f}, {"userCPUAll0", c.core0}, {"userCPUAll1", c.core1},
                       {"userCPUPhy0", c.core0}, {"userCPUPhy1", c.core1}});
    tile.updateFields();
    tile.updateGaugeColor();
    EXPECT_EQ(tile.innerColor(), c.red ? red : QColor()) << c.mode;
    EXPECT_EQ(tile.stringValue(), "45%");
  }
}

}  // namespace
