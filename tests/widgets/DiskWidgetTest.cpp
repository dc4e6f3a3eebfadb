// The disk widget: the chosen volume's ring and texts, the volume rows with
// their bars, the setting that chooses the used or the free share, and what
// the views show without a module or with malformed records.
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/core/PropertyList.h"
#include "platform/gui/Color.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/disk/YRWidgetDiskViews.h"
#include "widgets/shared/YRWidgetCommonViews.h"

#include <QSet>
#include <QTemporaryDir>

namespace {

using namespace tv::ui;

constexpr double GB = 1e9;

// The match is on value and kind together: 1, 1.0 and true select the used share, while the text
// "1" does not, although QVariant could convert it to a number. An unset value and other numbers
// such as 2, -1 or 0.5 fall to the free share.
TEST(DiskMenuBarDisplay, OnlyExactlyOneOrTrueShowsTheUsedShare) {
  const std::pair<QVariant, bool> cases[] = {
      {qint64(1), true},     {true, true},          {1.0, true},        {qint64(0), false}, {false, false},
      {qint64(2), false},    {QVariant(), false},   {QStringLiteral("1"), false},         {-1, false},
      {0.5, false},
  };
  for (const auto& [setting, used] : cases)
    EXPECT_EQ(YRWidgetDiskModel::displayShowUsedFor(setting), used) << qPrintable(setting.toString());
}

TEST(DiskSelectedVolume, RingPercentageAndCapacityText) {
  struct Case {
    const char* name;
    std::optional<double> free, storage;
    std::optional<bool> showUsed;
    double ring;
    const char* percent;
    const char* capacity;
  };
  // With 100 GB free of 400 GB the used share is (400 - 100) / 400 = 0.75 and the free share 100 /
  // 400 = 0.25. A ring of exactly 1 is written "-" instead of "100%", whether the volume is full,
  // untouched or unknown, whereas 0 is still written "0%". The capacity text tells these apart: a
  // missing figure gives "-", a known zero gives "0 MB".
  const Case cases[] = {
      {"used share", 100 * GB, 400 * GB, true, 0.75, "75%", "100.0 GB of 400.0 GB"},
      {"free share (0 and 2)", 100 * GB, 400 * GB, false, 0.25, "25%", "100.0 GB of 400.0 GB"},
      {"before any refresh: used", 100 * GB, 400 * GB, std::nullopt, 0.75, "75%", "100.0 GB of 400.0 GB"},
      {"full volume, used", 0, 400 * GB, true, 1, "-", "0 MB of 400.0 GB"},
      {"nothing used, free", 400 * GB, 400 * GB, false, 1, "-", "400.0 GB of 400.0 GB"},
      {"nothing used, used", 400 * GB, 400 * GB, true, 0, "0%", "400.0 GB of 400.0 GB"},
      {"free missing", std::nullopt, 400 * GB, true, 1, "-", "-"},
      {"capacity missing", 100 * GB, std::nullopt, false, 1, "-", "-"},
      {"capacity 0", 0, 0, true, 1, "-", "0 MB of 0 MB"},
      {"rounding", 58 * GB, 100 * GB, true, 0.42, "42%", "58.0 GB of 100.0 GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YRWidgetSelectedDiskData d;
    d.selectedFree = c.free;
    d.selectedStorage = c.storage;
    d.displayShowUsed = c.showUsed;
    // The shares come from floating-point division, for example (100 - 58) / 100 for 0.42, so they
    // are compared with a tolerance; the texts are compared exactly.
    EXPECT_NEAR(d.ringFraction(), c.ring, 1e-12);
    EXPECT_EQ(d.percentText(), QLatin1String(c.percent));
    EXPECT_EQ(d.capacityText(), QLatin1String(c.capacity));
  }
}

TEST(DiskVolumeRecord, CapacityTextBarFractionAndTypedFields) {
  struct Case {
    const char* name;
    std::optional<double> free, total;
    const char* capacity;
    const char* free_;
    double bar;
  };
  // The unit is chosen before rounding: 999999999 bytes lie just below 1e9, stay in megabytes and
  // round to "1000 MB" instead of "1.0 GB". The bar is (total - free) / total and drops to 0 when
  // a figure is absent or the total is 0, which avoids a division by zero. It is not clamped: -5
  // GB free of 10 GB gives (10 + 5) / 10 = 1.5.
  const Case cases[] = {
      {"both", 120.5 * GB, 500.3 * GB, "120.5 GB of 500.3 GB", "120.5 GB", (500.3 - 120.5) / 500.3},
      {"terabytes", 1.5e12, 4e12, "1.5 TB of 4.0 TB", "1.5 TB", 0.625},
      {"megabytes", 999999999, 2 * GB, "1000 MB of 2.0 GB", "1000 MB", (2 * GB - 999999999) / (2 * GB)},
      {"free absent", std::nullopt, 500 * GB, "-", "-", 0},
      {"total absent", 100 * GB, std::nullopt, "-", "100.0 GB", 0},
      {"total 0", 0, 0, "0 MB of 0 MB", "0 MB", 0},
      // A negative count stays in megabytes.
      {"negative free", -5 * GB, 10 * GB, "-5000 MB of 10.0 GB", "-5000 MB", 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YRWidgetDiskData d;
    d.free = c.free;
    d.total = c.total;
    EXPECT_EQ(d.capacityText(), QLatin1String(c.capacity));
    EXPECT_EQ(d.freeText(), QLatin1String(c.free_));
    EXPECT_NEAR(d.barFraction(), c.bar, 1e-12);
  }

  // Each field is read on its own: a mistyped one leaves only itself absent.
  // The module stores "ejectable" as a bool.
  const YRWidgetDiskData r = YRWidgetDiskModel::diskDataFromDictionary(QVariantMap{
      {QStringLiteral("name"), QStringLiteral("Data")},
      {QStringLiteral("path"), 42},
      {QStringLiteral("volumeUUID"), QStringLiteral("0a1b")},
      {QStringLiteral("total"), QStringLiteral("500")},
      {QStringLiteral("free"), 100 * GB},
      {QStringLiteral("ejectable"), true},
  });
  EXPECT_EQ(r.name, QStringLiteral("Data"));
  EXPECT_FALSE(r.path);
  EXPECT_EQ(r.volume, QStringLiteral("0a1b"));
  // The text "500" is not converted to a number, so the total counts as absent while the free
  // figure beside it is still read.
  EXPECT_FALSE(r.total);
  EXPECT_EQ(r.free, 100 * GB);
  // The field holds a number, so the stored true has to arrive as 1; a reader that took integers
  // alone would leave it absent.
  EXPECT_EQ(r.ejectable, 1);
  EXPECT_FALSE(r.devicePath);
  // No dictionary at all gives a default record with its fields absent, the same result that a
  // list entry of the wrong kind produces further down.
  EXPECT_EQ(YRWidgetDiskModel::diskDataFromDictionary(std::nullopt), YRWidgetDiskData{});

  // The whole record is a row's identity: records differing in any field differ.
  YRWidgetDiskData other = r;
  other.devicePath = QStringLiteral("/dev/sdb1");
  EXPECT_NE(other, r);
  // The set needs hash and equality to agree: the second r must fall together with the first,
  // while other, which differs in devicePath alone, stays separate. That makes two entries out of
  // three.
  const QSet<YRWidgetDiskData> rows{r, other, r};
  EXPECT_EQ(rows.size(), 2);
}

class DiskWidget : public tvtest::HomeTest {
 protected:
  // The stand-in disk module with `figures` as its data; "menuBarDisplay" set
  // unless invalid.
  std::unique_ptr<YRWidgetDiskModel> model(const QVariantMap& figures, const QVariant& menuBarDisplay = {},
                                           const QString& folder = QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR)) {
    // The file name is fixed, so a second call within one test overwrites the figures of the
    // first. A model built earlier keeps the records it has already copied.
    const QString file = dir.filePath(QStringLiteral("disk.plist"));
    tv::plist::writeFile(file, figures);
    auto m = std::make_unique<YRWidgetDiskModel>(wt::makeBridge(QStringLiteral("vkmDisk"), folder));
    // The setting has to be in the preferences before updateData() below, because that call copies
    // it into selectedData.displayShowUsed. An invalid variant writes nothing, which leaves the
    // key unset and lets a test look at the default.
    if (menuBarDisplay.isValid()) setMenuBarDisplay(*m, menuBarDisplay);
    wt::setModelDataFile(*m->objcShortcut, file);
    // The order matters: the module takes in the figures first, then updateData() copies them from
    // the module into data and selectedData. Swapped, the model would copy the state from before
    // the file was read.
    m->objcShortcut->updateModel();
    m->updateData();
    return m;
  }
  // The value is filed under the module's own bundle identifier, the place the widget reads it
  // from. No refresh follows, so a test can change the setting behind a model that is already
  // filled.
  static void setMenuBarDisplay(YRWidgetDiskModel& m, const QVariant& value) {
    m.objcShortcut->preferences()->setObject(value, QStringLiteral("menuBarDisplay"),
                                             m.objcShortcut->moduleBundleIdentifier());
  }
  static QVariantMap volume(const QString& name, double free, double total) {
    return {{QStringLiteral("name"), name}, {QStringLiteral("free"), free}, {QStringLiteral("total"), total},
            {QStringLiteral("path"), QStringLiteral("/mnt/") + name}};
  }
  // Volume i is named "vol" plus i and has i + 1 GB free of 20 GB, so the names reveal the order
  // of the rows and the first row's value is "1.0 GB". Counts up to 20 keep the free space within
  // the capacity.
  static QVariantMap volumes(int count) {
    QVariantList list;
    for (int i = 0; i < count; ++i)
      list.append(volume(QStringLiteral("vol%1").arg(i), (i + 1) * GB, 20 * GB));
    return {{QStringLiteral("disks"), list}};
  }
  // The pixel colour at a point in points of an image rendered at scale 2.
  static QColor at(const QImage& image, const QPointF& p) { return image.pixelColor(int(p.x() * 2), int(p.y() * 2)); }

  QTemporaryDir dir;
  // Widget sizes in points. Images are rendered at scale 2, and at() doubles its coordinates to
  // match; a test that renders at another scale would sample the wrong pixels.
  const QSizeF small{170, 170}, medium{364, 170}, large{364, 382};
};

TEST_F(DiskWidget, TheSettingIsReadAtEachRefresh) {
  const QVariantMap chosen{{QStringLiteral("selectedFree"), 100 * GB},
                           {QStringLiteral("selectedStorage"), 400 * GB},
                           {QStringLiteral("selectedBusy"), 300 * GB}};
  // The invalid variant stands for a setting that was never written. After a refresh it reads as
  // false, not as absent, so such a widget shows the free share.
  const std::pair<QVariant, bool> cases[] = {{qint64(1), true},   {true, true},  {qint64(0), false},
                                             {qint64(2), false},  {QVariant(), false},
                                             {QStringLiteral("1"), false}};
  for (const auto& [setting, used] : cases) {
    auto m = model(chosen, setting);
    EXPECT_EQ(m->selectedData.displayShowUsed, used) << qPrintable(setting.toString());
    EXPECT_EQ(m->selectedData.selectedBusy, 300 * GB);
    EXPECT_EQ(m->selectedData.percentText(), used ? QStringLiteral("75%") : QStringLiteral("25%"));
  }
}

TEST_F(DiskWidget, SmallAndMediumListTheFirstThreeVolumesLargeUpToEight) {
  // Five volumes lie below the large view's limit of eight and ten lie above it, so the large view
  // is seen both listing everything and cutting off.
  for (const int count : {5, 10}) {
    SCOPED_TRACE(count);
    auto m = model(volumes(count));
    // The model keeps the full list, even ten entries; the limits of three and eight rows belong
    // to the views.
    ASSERT_EQ(m->data.size(), size_t(count));
    const std::tuple<View, QSizeF, int, QString> views[] = {
        {disk::YRWidgetViewSmall{*m}.body(), small, 3, QStringLiteral("1.0 GB")},
        {disk::YRWidgetViewMedium{*m}.body(), medium, 3, QStringLiteral("1.0 GB of 20.0 GB")},
        {disk::YRWidgetViewLarge{*m}.body(), large, std::min(count, 8), QStringLiteral("1.0 GB of 20.0 GB")}};
    for (const auto& [view, size, rows, firstValue] : views) {
      const Layout l = layout(view, size);
      QStringList titles;
      for (int i = 0; i < rows; ++i) titles << QStringLiteral("vol%1").arg(i);
      EXPECT_EQ(l.textsOf(QStringLiteral("row.title")), titles);
      EXPECT_EQ(l.textsOf(QStringLiteral("row.value")).value(0), firstValue);
      EXPECT_TRUE(l.frameOf(QStringLiteral("titleRow")));
      // Every bar lies inside the widget's padding, below the title row.
      const std::vector<QRectF> bars = l.framesOf(QStringLiteral("bar"));
      // The count is asserted before the loop, because an empty list of bars would let the checks
      // inside pass without testing anything.
      ASSERT_EQ(bars.size(), size_t(rows));
      for (const QRectF& bar : bars) {
        EXPECT_EQ(bar.height(), disk::YRWidgetProgressBar::kHeight);
        EXPECT_GE(bar.top(), l.frameOf(QStringLiteral("titleRow"))->bottom());
        EXPECT_LE(bar.bottom(), size.height() - kDefaultPadding);
        EXPECT_EQ(bar.width(), size.width() - 2 * kDefaultPadding);
      }
    }
  }
}

// A long volume name gives way to its free space: the figure keeps its unit.
TEST_F(DiskWidget, TheSmallListKeepsTheFreeSpaceWhole) {
  auto m = model({{QStringLiteral("disks"), QVariantList{volume(QStringLiteral("Photographs and Videos Archive"),
                                                                 300.25 * GB, 4000 * GB)}}});
  // At 170 points the long name and the figure do not both fit on one line. The value must equal
  // the model's full text, while the title ends in U+2026, the ellipsis that marks shortened text.
  const Layout l = layout(disk::YRWidgetViewSmall{*m}.body(), small);
  EXPECT_EQ(l.textsOf(QStringLiteral("row.value")), QStringList{m->data[0].freeText()});
  EXPECT_TRUE(l.textsOf(QStringLiteral("row.value")).first().endsWith(QStringLiteral(" GB")));
  EXPECT_TRUE(l.textsOf(QStringLiteral("row.title")).first().endsWith(QChar(0x2026)));
}

TEST_F(DiskWidget, MalformedRecordsShowPlaceholdersAndEmptyBars) {
  // volume() fills in both figures, so the key is removed afterwards. That makes the capacity
  // absent, which reads differently from a capacity of 0: "-" as against "0 MB".
  QVariantMap noCapacity = volume(QStringLiteral("nocap"), 5 * GB, 0);
  noCapacity.remove(QStringLiteral("total"));
  QVariantMap noName = volume(QString(), 5 * GB, 10 * GB);
  noName.remove(QStringLiteral("name"));
  auto m = model({{QStringLiteral("disks"), QVariantList{QStringLiteral("not a volume"), noCapacity, noName}}});
  // The plain string is not skipped: it keeps its place as a default record, so three entries give
  // three rows and the later ones do not move up.
  ASSERT_EQ(m->data.size(), 3u);
  EXPECT_EQ(m->data[0], YRWidgetDiskData{});

  const Layout s = layout(disk::YRWidgetViewSmall{*m}.body(), small);
  EXPECT_EQ(s.textsOf(QStringLiteral("row.title")), (QStringList{"_", "nocap", "_"}));
  // The small view shows the free space alone, so the volume without a capacity still reads "5.0
  // GB". The medium view needs both figures for its text and shows "-" for the same volume.
  EXPECT_EQ(s.textsOf(QStringLiteral("row.value")), (QStringList{"-", "5.0 GB", "5.0 GB"}));
  const Layout md = layout(disk::YRWidgetViewMedium{*m}.body(), medium);
  EXPECT_EQ(md.textsOf(QStringLiteral("row.value")), (QStringList{"-", "-", "5.0 GB of 10.0 GB"}));
  const std::vector<QRectF> fills = md.framesOf(QStringLiteral("bar.fill"));
  // A bar with nothing to show still has a fill frame, of width 0, so fills and bars can be paired
  // by index. The third volume has 5 GB of 10 GB used and fills half its bar.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].width(), 0);
  EXPECT_EQ(fills[1].width(), 0);
  EXPECT_DOUBLE_EQ(fills[2].width(), md.framesOf(QStringLiteral("bar"))[2].width() / 2);

  // "disks" of another kind is no list.
  auto odd = model({{QStringLiteral("disks"), QVariantMap{{QStringLiteral("name"), QStringLiteral("x")}}}});
  EXPECT_TRUE(odd->data.empty());
}

TEST_F(DiskWidget, BarsTurnOrangeFromEightyPercentAndRedFromNinety) {
  // Used shares 0.79, 0.85 and 0.9, and an empty volume.
  QVariantList list{volume(QStringLiteral("a"), 21 * GB, 100 * GB), volume(QStringLiteral("b"), 15 * GB, 100 * GB),
                    volume(QStringLiteral("c"), 10 * GB, 100 * GB)};
  auto m = model({{QStringLiteral("disks"), list}});
  const View v = disk::YRWidgetViewMedium{*m}.body();
  const Layout l = layout(v, medium);
  const QImage image = render(v, medium, 2);
  const std::vector<QRectF> fills = l.framesOf(QStringLiteral("bar.fill"));
  const std::vector<QRectF> bars = l.framesOf(QStringLiteral("bar"));
  ASSERT_EQ(fills.size(), 3u);
  const QColor colours[] = {tv::systemColors::blue(), tv::systemColors::orange(), tv::systemColors::red()};
  // The shares follow from the free figures: (100 - 21) / 100 = 0.79, (100 - 15) / 100 = 0.85 and
  // (100 - 10) / 100 = 0.9. The last lies exactly on the limit and must already be red.
  const double shares[] = {0.79, 0.85, 0.9};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(fills[i].width(), bars[i].width() * shares[i], 1e-9);
    EXPECT_EQ(at(image, fills[i].center()), colours[i]) << shares[i];
    // Past the fill lies the faint track, in no warning colour.
    const QColor track = at(image, QPointF(bars[i].right() - 3, bars[i].center().y()));
    // The longest fill stops at nine tenths of its bar, so a point 3 points from the right end
    // lies on the track in all three rows.
    for (const QColor& c : colours) EXPECT_NE(track, c);
  }

  // A share of 0 draws the track alone.
  auto empty = model({{QStringLiteral("disks"), QVariantList{volume(QStringLiteral("e"), 100 * GB, 100 * GB)}}});
  const View ev = disk::YRWidgetViewMedium{*empty}.body();
  const QRectF bar = layout(ev, medium).framesOf(QStringLiteral("bar")).front();
  const QImage emptyImage = render(ev, medium, 2);
  // Both points lie 6 points in from an end. Any fill would start at the left and colour the first
  // one, so equal colours mean that nothing is drawn over the track.
  EXPECT_EQ(at(emptyImage, QPointF(bar.left() + 6, bar.center().y())),
            at(emptyImage, QPointF(bar.right() - 6, bar.center().y())));
}

TEST_F(DiskWidget, TheCircleColoursFollowTheSettingAsItIsWhenDrawn) {
  // 95 % used: with "used" chosen the ring is 0.95 of the circle.
  const QVariantMap chosen{{QStringLiteral("selectedFree"), 5 * GB}, {QStringLiteral("selectedStorage"), 100 * GB}};
  auto m = model(chosen, qint64(1));
  // Lays out and renders afresh at each call, so it sees the setting as it is at that moment. The
  // sample lies 2 points inside the ring's outer edge and 3 points right of twelve o'clock, where
  // the arc begins; the 5 % arc further down, 18 degrees, has to reach it too. The smaller side is
  // the diameter, since the frame need not be square.
  const auto topColour = [&] {
    const View v = disk::YRWidgetViewCircleSmall{*m}.body();
    const QRectF ring = *layout(v, small).frameOf(QStringLiteral("ring"));
    const double d = std::min(ring.width(), ring.height());
    return at(render(v, small, 2), QPointF(ring.center().x() + 3, ring.center().y() - d / 2 + 2));
  };
  const Layout l = layout(disk::YRWidgetViewCircleSmall{*m}.body(), small);
  EXPECT_EQ(l.linesOf(QStringLiteral("percent")), QStringList{QStringLiteral("95%")});
  EXPECT_EQ(l.linesOf(QStringLiteral("capacity")), QStringList{QStringLiteral("5.0 GB of 100.0 GB")});
  EXPECT_TRUE(l.frameOf(QStringLiteral("badge")));
  EXPECT_EQ(topColour(), tv::systemColors::red());

  // The setting changes after the last refresh: the same ring (the model's
  // share) in the plain colours, where 0.95 is no warning.
  setMenuBarDisplay(*m, qint64(0));
  // The model still holds the used share of 0.95 from its last refresh, so the change of colour
  // below comes from the setting alone.
  EXPECT_EQ(m->selectedData.ringFraction(), 0.95);
  EXPECT_EQ(topColour(), tv::systemColors::blue());
  // At the next refresh the ring shows the free share, 5 %: red.
  m->updateData();
  EXPECT_EQ(layout(disk::YRWidgetViewCircleSmall{*m}.body(), small).linesOf(QStringLiteral("percent")),
            QStringList{QStringLiteral("5%")});
  EXPECT_EQ(topColour(), tv::systemColors::red());
}

TEST_F(DiskWidget, WithoutAModuleOrItsEntriesTheListsAreEmptyAndTheRingFull) {
  // The folder does not exist inside the temporary one, so the bridge finds no module to load, and
  // the file written by model() has no reader.
  auto m = model({}, {}, dir.filePath(QStringLiteral("no-modules")));
  EXPECT_FALSE(m->objcShortcut->hasModelData());
  EXPECT_TRUE(m->data.empty());
  EXPECT_FALSE(m->selectedData.selectedFree);
  EXPECT_FALSE(m->selectedData.selectedStorage);
  // The refresh stores false even without a module. The distinction matters because a record that
  // was never refreshed has no value here and counts as showing the used share.
  EXPECT_EQ(m->selectedData.displayShowUsed, false);
  for (const auto& [view, size] : {std::pair{disk::YRWidgetViewSmall{*m}.body(), small},
                                   std::pair{disk::YRWidgetViewLarge{*m}.body(), large}}) {
    const Layout l = layout(view, size);
    EXPECT_TRUE(l.frameOf(QStringLiteral("titleRow")));
    EXPECT_TRUE(l.framesOf(QStringLiteral("bar")).empty());
  }
  const View c = disk::YRWidgetViewCircleSmall{*m}.body();
  const Layout l = layout(c, small);
  EXPECT_EQ(l.linesOf(QStringLiteral("percent")), QStringList{QStringLiteral("-")});
  EXPECT_EQ(l.linesOf(QStringLiteral("capacity")), QStringList{QStringLiteral("-")});
  // A full ring in blue: at twelve and at six o'clock.
  const QRectF ring = *l.frameOf(QStringLiteral("ring"));
  const double d = std::min(ring.width(), ring.height());
  const QImage image = render(c, small, 2);
  EXPECT_EQ(at(image, QPointF(ring.center().x() + 3, ring.center().y() - d / 2 + 2)), tv::systemColors::blue());
  // Six o'clock is half way round, so colour there as well as at the top rules out a short arc
  // that merely begins at twelve.
  EXPECT_EQ(at(image, QPointF(ring.center().x(), ring.center().y() + d / 2 - 2)), tv::systemColors::blue());

  // A module whose data lacks the entries, showing the used share: the full
  // ring is a full used share, red.
  auto bare = model({}, qint64(1));
  // Having model data means that a module answers, not that its dictionary holds anything: here
  // the dictionary is empty and the result is still true.
  EXPECT_TRUE(bare->objcShortcut->hasModelData());
  const View bc = disk::YRWidgetViewCircleSmall{*bare}.body();
  EXPECT_EQ(layout(bc, small).linesOf(QStringLiteral("percent")), QStringList{QStringLiteral("-")});
  // The ring's centre and diameter are reused from the layout above, which holds because the same
  // view is laid out at the same size. The missing figures give a share of 1, which is past the
  // red limit once it counts as used.
  EXPECT_EQ(at(render(bc, small, 2), QPointF(ring.center().x() + 3, ring.center().y() - d / 2 + 2)),
            tv::systemColors::red());
}

}  // namespace
