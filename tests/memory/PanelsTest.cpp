// The panels: the label styles, the graph's room, the process rows and their
// tooltips, clearing, and no writes while hidden (but for a style switch).
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMModuleControllerMEM.h"
#include "modules/memory/VKMStatusbarCompactviewMEM.h"
#include "modules/memory/VKMStatusbarExpandedviewMEM.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "tests/memory/MemSupport.h"

#include <QLabel>

namespace {

class Panels : public tvtest::HomeTest {
 protected:
  memtest::FakeProc proc;
  std::unique_ptr<VKMModuleControllerMEM> module;
  VKMStatusbarExpandedviewMEM* expanded = nullptr;
  VKMStatusbarCompactviewMEM* compact = nullptr;
  QWidget window;

  void SetUp() override {
    tvtest::HomeTest::SetUp();
    module = memtest::startModule();
    expanded = qobject_cast<VKMStatusbarExpandedviewMEM*>(module->statusbarStandAloneView());
    compact = qobject_cast<VKMStatusbarCompactviewMEM*>(module->statusbarCombinedView());
    ASSERT_TRUE(expanded && compact);
  }
  void TearDown() override {
    expanded->setParent(nullptr);
    tvtest::HomeTest::TearDown();
  }
  void openExpanded() {
    expanded->setParent(&window);
    window.resize(300, 400);
    window.show();
  }
  static QVariantMap entry(const char* name, qint64 pid, const char* size, const QVariant& children = {}) {
    QVariantMap e{{mem::kEntryName, name}, {mem::kEntryPid, pid}, {mem::kEntryRealSize, size}};
    if (children.isValid()) e.insert(mem::kEntrySubprocesses, children);
    return e;
  }
  static QVariantMap withList(const QVariantList& list) {
    QVariantMap s = memtest::sample();
    s.insert(mem::kTopMemProcess, list);
    return s;
  }
  QStringList rows() const {
    QStringList out;
    for (const VKMProcessRow& r : expanded->procRows) out << r.label->stringValue() + '=' + r.value->stringValue();
    return out;
  }
  QStringList figures() const {
    QStringList out;
    for (tv::TextField* l : {expanded->pressureMemLabelTitle, expanded->pressureMemLabel, expanded->appMemLabelTitle,
                             expanded->appMemLabel, expanded->wiredLabelTitle, expanded->wiredLabel,
                             expanded->compressedMemLabelTitle, expanded->compressedMemLabel})
      out << l->stringValue();
    return out;
  }
  static void post(const QString& name, qint64 value) {
    tv::NotificationCenter::defaultCenter().post(name, QVariant(value));
    memtest::drain();
  }
};

TEST_F(Panels, RetitleAndRefillForTheLabelStyleEvenWhenHidden) {
  openExpanded();
  expanded->setModelData(memtest::sample());
  expanded->updateView();
  EXPECT_EQ(figures(), QStringList({"Memory Pressure", "40%", "App Memory", "6.0 GB", "Wired", "2.0 GB", "Compressed",
                                    "512 MB"}));
  EXPECT_EQ(expanded->pageInsMemLabel->stringValue(), QLocale().toString(qint64(1234567)));
  EXPECT_EQ(expanded->usedMemLabel->stringValue(), "8.5 GB");
  EXPECT_EQ(expanded->totalMemLabel->stringValue(), "16.0 GB");
  EXPECT_EQ(expanded->cacheMemLabel->stringValue(), "3.5 GB");
  EXPECT_EQ(expanded->swapMemLabel->stringValue(), "1.0 GB");
  // The old style, with the panel closed: written at once all the same.
  window.hide();
  post(mem::kOldSchoolNewSchool, 1);
  EXPECT_TRUE(expanded->isOldSchool());
  EXPECT_EQ(figures(), QStringList({"Free", "3.0 GB", "Inactive", "2.0 GB", "Wired", "2.0 GB", "Active", "5.0 GB"}));
  EXPECT_EQ(compact->pressureMemLabelTitle->stringValue(), "Free");
  post(mem::kOldSchoolNewSchool, 0);
  EXPECT_EQ(figures().first(), "Memory Pressure");
}

TEST_F(Panels, AHiddenPanelDoesNotUpdate) {
  // Loading announced the style, which filled the labels from an empty sample.
  const QString before = expanded->pressureMemLabel->stringValue();
  const QString compactBefore = compact->wiredLabel->stringValue();
  expanded->setModelData(memtest::sample());
  expanded->updateView();
  compact->setModelData(memtest::sample());
  compact->updateView();
  EXPECT_EQ(expanded->pressureMemLabel->stringValue(), before);
  EXPECT_EQ(compact->wiredLabel->stringValue(), compactBefore);
  openExpanded();
  expanded->updateView();
  EXPECT_EQ(expanded->pressureMemLabel->stringValue(), "40%");
}

TEST_F(Panels, MakeRoomForTheGraph) {
  const struct {
    qint64 shown;
    double expanded, compact;
  } cases[] = {{1, 45, 45}, {0, 12, 6}, {1, 45, 45}};
  for (const auto& c : cases) {
    post(mem::kShowGraph, c.shown);
    EXPECT_EQ(expanded->labelBottomConstraint(), c.expanded);
    EXPECT_EQ(compact->labelBottomConstraint(), c.compact);
    EXPECT_EQ(expanded->cpuGraph->isHidden(), c.shown == 0);
    // The label block sits that far above the panel's bottom edge.
    EXPECT_EQ(tv::View::frameOf(expanded->pressureMemLabel->parentWidget()).y(), c.expanded);
    EXPECT_EQ(tv::View::frameOf(compact->pressureMemLabel->parentWidget()).y(), c.compact);
  }
}

TEST_F(Panels, FillListedRowsKeepTheRestAndClear) {
  openExpanded();
  const QVariantList five = {entry("a", 1, "1 MB", QVariantList{"x - (11)", "y - (12)"}), entry("b", 2, "2 MB"),
                             entry("c", 3, "3 MB"), entry("d", 4, "4 MB"), entry("e", 5, "5 MB")};
  expanded->setModelData(withList(five));
  expanded->updateView();
  EXPECT_EQ(rows(), QStringList({"a=1 MB", "b=2 MB", "c=3 MB", "d=4 MB", "e=5 MB"}));
  const VKMProcessRow& first = expanded->procRows.first();
  EXPECT_EQ(first.label->toolTip(), "== Sub-Processes ==\nx - (11)\ny - (12)");
  EXPECT_EQ(first.value->toolTip(), first.label->toolTip());
  EXPECT_EQ(first.image->toolTip(), first.label->toolTip());
  EXPECT_FALSE(first.image->pixmap().isNull());
  // No children: the heading alone.
  expanded->setModelData(withList({entry("f", 6, "6 MB", QVariantList{}), entry("g", 7, "7 MB", QVariantList{}),
                                   entry("h", 8, "8 MB", QVariantList{})}));
  expanded->updateView();
  EXPECT_EQ(rows(), QStringList({"f=6 MB", "g=7 MB", "h=8 MB", "d=4 MB", "e=5 MB"}));
  EXPECT_EQ(first.label->toolTip(), "== Sub-Processes ==");
  // A refresh without the list leaves the rows alone.
  expanded->setModelData(memtest::sample());
  expanded->updateView();
  EXPECT_EQ(rows().first(), "f=6 MB");
  // Removed from its window: the figures and the rows of the current list go.
  expanded->setModelData(withList({entry("f", 6, "6 MB"), entry("g", 7, "7 MB")}));
  expanded->updateView();
  expanded->removeFromSuperview();
  EXPECT_EQ(rows(), QStringList({"-=-", "-=-", "h=8 MB", "d=4 MB", "e=5 MB"}));
  EXPECT_TRUE(first.image->pixmap().isNull());
  EXPECT_EQ(expanded->pressureMemLabel->stringValue(), "-");
  EXPECT_EQ(expanded->totalMemLabel->stringValue(), "-");
  // Shown again with the same processes: their icons come back with them.
  openExpanded();
  expanded->setModelData(withList({entry("f", 6, "6 MB"), entry("g", 7, "7 MB")}));
  expanded->updateView();
  EXPECT_EQ(rows().first(), "f=6 MB");
  EXPECT_FALSE(first.image->pixmap().isNull());
}

// Opened again, the panel lists nothing of its last showing: the rows (and
// the children their tool tips named) go before it is first drawn, and the
// figures are the current sample's, or none where that sample is older than a
// refresh (2 s by default). The module's next refresh brings the list.
TEST_F(Panels, OpenAgainWithoutTheRowsOfTheirLastShowing) {
  tv::ManualClock clock;
  tvtest::ScopedClock useClock(clock);
  openExpanded();
  QVariantMap current = memtest::sample();
  current.insert(mem::kTotal, 32 * memtest::kGiB);
  const struct {
    const char* name;
    QVariantMap sample;  // what a refresh brought while it was closed, 1 s before it opened
    const char* total;
  } cases[] = {{"refreshed while closed", current, "32.0 GB"}, {"no refresh since", {}, "-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expanded->setModelData(withList({entry("bash", 1, "803 MB", QVariantList{"child - (2)"}), entry("b", 3, "2 MB")}));
    expanded->updateView();
    ASSERT_EQ(rows().first(), "bash=803 MB");
    window.hide();
    clock.advance(29);
    if (!c.sample.isEmpty()) expanded->setModelData(c.sample);
    clock.advance(1);
    window.show();
    EXPECT_EQ(rows(), QStringList(5, "-=-"));
    EXPECT_EQ(expanded->procRows.first().label->toolTip(), "");
    EXPECT_TRUE(expanded->procRows.first().image->pixmap().isNull());
    EXPECT_EQ(expanded->totalMemLabel->stringValue(), c.total);
  }
}

TEST_F(Panels, LabelFromJoinsTheChildLines) {
  EXPECT_EQ(VKMStatusbarExpandedviewMEM::labelFrom({}), "== Sub-Processes ==");
  EXPECT_EQ(VKMStatusbarExpandedviewMEM::labelFrom({"a - (1)"}), "== Sub-Processes ==\na - (1)");
}

TEST_F(Panels, RendersTheFiguresAndTheGraph) {
  post(mem::kShowGraph, 1);
  openExpanded();
  expanded->setModelData(withList({entry("editor", 1, "1.2 GB")}));
  expanded->updateView();
  const QImage image = tv::renderToImage(expanded, 1);
  EXPECT_EQ(image.width(), 270);
  EXPECT_EQ(image.height(), int(8 + 15 * 18 + 45));
}

}  // namespace
